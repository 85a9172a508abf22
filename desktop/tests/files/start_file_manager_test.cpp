// Starting the file manager on POSIX systems: a start that fails at once is reported, one that
// keeps running counts as started.
#if !defined(_WIN32)

#include "core/files/start_file_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace kerfwise {
namespace {

using namespace std::chrono_literals;

TEST(StartFileManager, AFailedStartIsReportedAndARunningOneIsNot) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {{"true"}, std::nullopt},
      // xdg-open's answer on a desktop with nothing to open folders with.
      {{"sh", "-c", "exit 3"}, "No file manager was found (sh exit status 3)."},
      {{"sh", "-c", "exit 4"}, "The file manager could not open the folder (sh exit status 4)."},
      {{"sh", "-c", "kill -TERM $$"},
       "The file manager could not open the folder (sh ended by signal 15)."},
      // Still running when the watch ends: a file manager in the foreground.
      {{"sleep", "1"}, std::nullopt},
      {{"kerfwise-no-such-program"}, "No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    ProcessCommand command{c.arguments.front(), c.arguments, 300ms};
    EXPECT_EQ(start_detached(command), c.error);
  }
}

TEST(StartFileManager, OpensTheFolderWithTheDesktopOpenerWatchedForAWhile) {
  std::vector<ProcessCommand> started;
  const auto error = start_file_manager("/jobs/Smith Jones/DXF", [&](const ProcessCommand& c) {
    started.push_back(c);
    return std::optional<std::string>("No file manager was found (xdg-open exit status 3).");
  });
  EXPECT_EQ(error, "No file manager was found (xdg-open exit status 3).");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].arguments.back(), "/jobs/Smith Jones/DXF");
  EXPECT_GT(started[0].watch, 0ms);
}

}  // namespace
}  // namespace kerfwise

#endif
