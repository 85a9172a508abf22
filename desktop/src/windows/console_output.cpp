#include "windows/console_output.h"

#include <windows.h>

#include <cstdio>

namespace kerfwise::windows {

namespace {

bool leads_somewhere(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Points one standard output stream at the console. The C runtime keeps a descriptor of its own
// for each stream, so both the Windows handle and the stream are reopened. Unbuffered: the few
// lines written must show at once, and the C runtime has no line buffering.
void reopen(DWORD which, FILE* stream) {
  if (!std::freopen("CONOUT$", "w", stream)) return;
  std::setvbuf(stream, nullptr, _IONBF, 0);
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  // Kept for the life of the process as the standard handle.
  if (console != INVALID_HANDLE_VALUE) SetStdHandle(which, console);
}

}  // namespace

void attach_parent_console() {
  const bool out = leads_somewhere(STD_OUTPUT_HANDLE);
  const bool err = leads_somewhere(STD_ERROR_HANDLE);
  if (out && err) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!out) reopen(STD_OUTPUT_HANDLE, stdout);
  if (!err) reopen(STD_ERROR_HANDLE, stderr);
}

}  // namespace kerfwise::windows
