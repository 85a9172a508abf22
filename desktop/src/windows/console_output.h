// Output of a GUI program to the console it was started from.
#pragma once

namespace kerfwise::windows {

// A GUI program started from cmd or PowerShell has no standard output of its own. This attaches
// to the parent's console and points the standard handles (and the C runtime's stdout and
// stderr) at it, so --version, --help and --no-browser print where they were typed. Handles
// that already lead somewhere (a pipe, a file, a terminal under Wine) are left alone; without a
// parent console nothing changes.
void attach_parent_console();

}  // namespace kerfwise::windows
