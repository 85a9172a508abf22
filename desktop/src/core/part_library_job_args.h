// The arguments of build_part_library_job as the bridge accepts them.
#pragma once

#include "core/command_args.h"
#include "core/expected.h"
#include "core/part_library_job.h"

namespace kerfwise {

// Reads customer, job, spacing, outputFolder and requests, in that order; each request needs
// libraryKey, partNumber, quantity (a whole number from 0 to 4294967295) and material. The
// first missing or mistyped argument refuses the call with an "invalid args" text.
Expected<PartLibraryJob> read_part_library_job_args(const CommandArgs& args);

}  // namespace kerfwise
