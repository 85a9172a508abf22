// The texts of the system errors the tests provoke, as this system words them: the C library's
// on POSIX systems; on Windows its own codes, worded by the system (windows_files_test checks
// that wording against Windows' and Wine's).
#pragma once

#include <string>
#include <system_error>

#include "core/files/os_error.h"

namespace kerfwise {

enum class SystemError {
  missing_file,                 // opening a file that is not there
  missing_folder,               // creating a file in a folder that is not there
  file_in_the_way_of_a_folder,  // creating a folder where a file is
  folder_in_the_way_of_a_file,  // reading or deleting a folder as a file
  invalid_name,                 // a name with a NUL inside
};

inline std::string system_error_text(SystemError error) {
#if defined(_WIN32)
  int code = 0;
  switch (error) {
    case SystemError::missing_file:
      code = 2;  // ERROR_FILE_NOT_FOUND
      break;
    case SystemError::missing_folder:
      code = 3;  // ERROR_PATH_NOT_FOUND
      break;
    case SystemError::file_in_the_way_of_a_folder:
      code = 183;  // ERROR_ALREADY_EXISTS
      break;
    case SystemError::folder_in_the_way_of_a_file:
      code = 5;  // ERROR_ACCESS_DENIED
      break;
    case SystemError::invalid_name:
      code = 123;  // ERROR_INVALID_NAME
      break;
  }
  return os_error_text(std::error_code(code, std::system_category()));
#else
  switch (error) {
    case SystemError::missing_file:
    case SystemError::missing_folder:
      return "No such file or directory (os error 2)";
    case SystemError::file_in_the_way_of_a_folder:
      return "Not a directory (os error 20)";
    case SystemError::folder_in_the_way_of_a_file:
      return "Is a directory (os error 21)";
    case SystemError::invalid_name:
      return "Invalid argument (os error 22)";
  }
  return "";
#endif
}

}  // namespace kerfwise
