// A recent job's file read again by its path: the text as saved, nothing for a file that is
// gone, and a reason for what cannot be read as a job file.
#include "core/files/job_file.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/commands/command_table.h"
#include "core/text/path_text.h"
#include "fake_platform.h"
#include "temp_folder.h"

namespace kerfwise {
namespace {

using Kind = CommandAnswer::Kind;

CommandAnswer read(const std::filesystem::path& path, FakePlatform& platform) {
  return invoke_command("read_job_file", nlohmann::json{{"path", path_to_text(path)}}.dump(),
                        platform);
}

TEST(ReadJobFile, AnswersTheTextOrNothingWhenTheFileIsGone) {
  TempFolder folder;
  FakePlatform platform;
  const auto customer = folder / path_from_text("Müller");
  const auto file =
      customer / path_from_text("Küche 23 1-2") / "Jobs" / path_from_text("Müller - Küche.json");
  std::filesystem::create_directories(file.parent_path());
  const std::string text =
      "{\r\n  \"job\": { \"customer\": \"Müller\", \"name\": \"Küche 23 1/2\\\"\" }\r\n}";
  write_bytes(file, text);

  const auto found = read(file, platform);
  ASSERT_EQ(found.kind, Kind::ok) << found.error;
  EXPECT_EQ(found.result, text);

  std::filesystem::remove(file);
  const auto gone = read(file, platform);
  ASSERT_EQ(gone.kind, Kind::ok) << gone.error;
  EXPECT_TRUE(gone.result.is_null());
  // Its folder gone too.
  std::filesystem::remove_all(customer);
  EXPECT_TRUE(read(file, platform).result.is_null());
}

TEST(ReadJobFile, RefusesAFolderTextThatIsNoUtf8AndAMissingPath) {
  TempFolder folder;
  FakePlatform platform;
  const auto folder_answer = read(folder.path(), platform);
  EXPECT_EQ(folder_answer.kind, Kind::failed);
  EXPECT_EQ(folder_answer.error, path_to_text(folder.path()) + " is a folder");

  const auto binary = folder / "Smith - Kitchen.json";
  write_bytes(binary, "{\"job\":\"\xff\xfe\"}");
  const auto not_text = read(binary, platform);
  EXPECT_EQ(not_text.kind, Kind::failed);
  EXPECT_EQ(not_text.error, "stream did not contain valid UTF-8");

  const auto refused = invoke_command("read_job_file", "{}", platform);
  EXPECT_EQ(refused.kind, Kind::refused);
  EXPECT_NE(refused.error.find("invalid args"), std::string::npos) << refused.error;
}

}  // namespace
}  // namespace kerfwise
