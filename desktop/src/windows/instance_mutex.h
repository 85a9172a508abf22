// One Kerfwise per user: a named mutex in the session's namespace, held for the life of the
// object. The first holder sees first(); every later start sees that one is already running.
#pragma once

#include <string_view>

#include "windows/unique_handle.h"

namespace kerfwise::windows {

class InstanceMutex {
 public:
  // `name` may carry its namespace ("Local\Kerfwise"); without one it is put in Local\.
  explicit InstanceMutex(std::wstring_view name);

  // True when no other process (or object) held the mutex when this one was made.
  bool first() const { return first_; }

 private:
  UniqueHandle handle_;
  bool first_ = true;
};

}  // namespace kerfwise::windows
