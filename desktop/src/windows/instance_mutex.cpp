#include "windows/instance_mutex.h"

#include <string>

namespace kerfwise::windows {

namespace {

std::wstring namespaced(std::wstring_view name) {
  if (name.starts_with(L"Local\\") || name.starts_with(L"Global\\")) return std::wstring(name);
  return L"Local\\" + std::wstring(name);
}

}  // namespace

InstanceMutex::InstanceMutex(std::wstring_view name) {
  // Not inheritable: a started browser must not keep the mutex alive after we end.
  handle_.reset(CreateMutexW(nullptr, FALSE, namespaced(name).c_str()));
  const DWORD error = GetLastError();
  // Access denied means the object exists but was made by someone we may not open it for;
  // any other failure leaves us unable to tell, and starting is better than refusing.
  first_ = !(error == ERROR_ALREADY_EXISTS || (!handle_ && error == ERROR_ACCESS_DENIED));
}

}  // namespace kerfwise::windows
