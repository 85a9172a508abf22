// The durable copy of the job document, through the two commands the page sends: written whole
// into the data folder, never half-replaced, and read back as the page handed it.
#include "core/files/job_snapshot.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/commands/command_table.h"
#include "core/files/file_io.h"
#include "fake_platform.h"
#include "system_error_texts.h"
#include "temp_folder.h"
#include "write_faults.h"

namespace kerfwise {
namespace {

using Kind = CommandAnswer::Kind;
using Names = std::vector<std::string>;

constexpr char kSnapshotName[] = "job-snapshot.json";

class JobSnapshot : public ::testing::Test {
 protected:
  JobSnapshot() { platform.app_data = folder / "data" / "Kerfwise"; }

  CommandAnswer save(const std::string& content) {
    return invoke_command("save_job_snapshot", nlohmann::json{{"content", content}}.dump(),
                          platform);
  }
  CommandAnswer read() { return invoke_command("read_job_snapshot", "{}", platform); }
  std::filesystem::path snapshot() const { return platform.app_data / kSnapshotName; }

  TempFolder folder;
  FakePlatform platform;
};

TEST_F(JobSnapshot, IsWrittenIntoTheDataFolderAndReadBackAsHandedOver) {
  // Before the first write there is no copy, and no folder either: that is no failure.
  const auto none = read();
  ASSERT_EQ(none.kind, Kind::ok) << none.error;
  EXPECT_TRUE(none.result.is_null());

  const std::string first = R"({"sequence":1,"document":{"job":{"customer":"Acme"}}})";
  const std::string second =
      R"({"sequence":2,"document":{"job":{"customer":"Müller – Küche 23 1/2\""}}})";
  for (const std::string& content : {first, second}) {
    const auto saved = save(content);
    ASSERT_EQ(saved.kind, Kind::ok) << saved.error;
    EXPECT_TRUE(saved.result.is_null());
    const auto back = read();
    ASSERT_EQ(back.kind, Kind::ok) << back.error;
    EXPECT_EQ(back.result, content);
  }
  EXPECT_EQ(job_snapshot_path(platform), snapshot());
  EXPECT_EQ(read_bytes(snapshot()), second);
  EXPECT_EQ(folder_entries(platform.app_data), Names{kSnapshotName});
}

TEST_F(JobSnapshot, AFailedWriteKeepsTheEarlierCopyWhole) {
  const std::string good = R"({"sequence":7,"document":{"rows":[]}})";
  ASSERT_EQ(save(good).kind, Kind::ok);
  for (const WriteFaultCase& c : kWriteFaultCases) {
    SCOPED_TRACE(c.name);
    CommandAnswer answer;
    {
      ScopedWriteFault fault(c.stage, c.error, c.bytes_before_failure);
      answer = save(R"({"sequence":8,"document":{"rows":["never lands"]}})");
    }
    EXPECT_EQ(answer.kind, Kind::failed);
    EXPECT_EQ(answer.error, c.text);
    EXPECT_EQ(read().result, good);
    EXPECT_EQ(folder_entries(platform.app_data), Names{kSnapshotName});
  }
}

TEST_F(JobSnapshot, WhatCannotBeReadOrWrittenAnswersAnErrorText) {
  // The engine never looks inside the copy: text that is no document is the page's to refuse.
  std::filesystem::create_directories(platform.app_data);
  write_bytes(snapshot(), "{\"sequence\":3,\"docu");
  EXPECT_EQ(read().result, "{\"sequence\":3,\"docu");

  write_bytes(snapshot(), "{\"job\":\"T\xFCr\"}");
  const auto latin1 = read();
  EXPECT_EQ(latin1.kind, Kind::failed);
  EXPECT_EQ(latin1.error, "stream did not contain valid UTF-8");

  // A folder where the copy belongs stays a folder.
  std::filesystem::remove(snapshot());
  std::filesystem::create_directory(snapshot());
  const auto folder_read = read();
  EXPECT_EQ(folder_read.kind, Kind::failed);
  EXPECT_EQ(folder_read.error, system_error_text(SystemError::folder_in_the_way_of_a_file));
  EXPECT_EQ(save("{}").kind, Kind::failed);
  EXPECT_TRUE(std::filesystem::is_directory(snapshot()));

  // A file where the data folder belongs.
  write_bytes(folder / "data-file", "x");
  platform.app_data = folder / "data-file" / "Kerfwise";
  const auto blocked = save("{}");
  EXPECT_EQ(blocked.kind, Kind::failed);
  EXPECT_EQ(blocked.error, system_error_text(SystemError::file_in_the_way_of_a_folder));
  EXPECT_EQ(read_bytes(folder / "data-file"), "x");

  const auto no_content = invoke_command("save_job_snapshot", "{}", platform);
  EXPECT_EQ(no_content.kind, Kind::refused);
  EXPECT_EQ(no_content.error,
            "invalid args `content` for command `save_job_snapshot`: missing required key");
}

}  // namespace
}  // namespace kerfwise
