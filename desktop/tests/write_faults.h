// The write failures the tests provoke in write_file_atomically, with the texts they answer.
#pragma once

#include <cerrno>
#include <cstddef>

#include "core/files/file_io.h"

namespace kerfwise {

struct WriteFaultCase {
  const char* name;
  ScopedWriteFault::Stage stage;
  int error;
  std::size_t bytes_before_failure;
  const char* text;
};

inline constexpr WriteFaultCase kWriteFaultCases[] = {
    {"write fails at once", ScopedWriteFault::Stage::write, ENOSPC, 0,
     "No space left on device (os error 28)"},
    {"write fails part-way", ScopedWriteFault::Stage::write, EIO, 3,
     "Input/output error (os error 5)"},
    {"rename fails", ScopedWriteFault::Stage::rename, EACCES, 0, "Permission denied (os error 13)"},
};

}  // namespace kerfwise
