/*
 * Runs the output-file commands end to end through invoke_command, with a temporary folder as the
 * disk and a fake platform in place of dialogs and the file manager. Each test sends JSON text and
 * checks both the answer and its effect: bytes on disk, titles shown or folders opened. The answer
 * kind carries the main distinction. A malformed request or unknown command is refused, while a
 * well-formed one that the system cannot carry out fails with an error text. A cancelled dialog is
 * neither: it is ok with a null result.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <nlohmann/json.hpp>

#include "core/commands/command_table.h"
#include "core/files/file_io.h"
#include "fake_platform.h"
#include "system_error_texts.h"
#include "temp_folder.h"

namespace kerfwise {
namespace {

using nlohmann::json;
using Kind = CommandAnswer::Kind;
using Names = std::vector<std::string>;

// The category comes last only so that it can default to DXF; in the saved path it sits between
// job and file name. All texts must be valid UTF-8, because dump() throws on anything else.
std::string save_args(const std::filesystem::path& base, const std::string& customer,
                      const std::string& job, const std::string& file_name,
                      const std::string& content, const std::string& category = "DXF") {
  return json{{"baseFolder", base.string()}, {"customer", customer},  {"job", job},
              {"category", category},        {"fileName", file_name}, {"content", content}}
      .dump();
}

// GoogleTest builds a new fixture for each test, so files and platform settings never carry over
// between tests. Within one test they do, which is why loops may have to reset them.
class OutputFiles : public ::testing::Test {
 protected:
  CommandAnswer invoke(std::string_view name, std::string_view args) {
    return invoke_command(name, args, platform);
  }
  TempFolder folder;
  FakePlatform platform;
};

TEST_F(OutputFiles, SavesIntoTheOutputFolderTree) {
  // The base folder does not exist yet: it is created with everything under it.
  const auto base = folder / "CNC Output";
  const auto answer =
      invoke("save_output_file", save_args(base, "Smith / Jones", "Kitchen: Phase 2?",
                                           "Smith - Kitchen - MDF.dxf", "0\nSECTION\n"));
  ASSERT_EQ(answer.kind, Kind::ok) << answer.error;
  // Each name is cleaned by itself before joining, so the slash in "Smith / Jones" becomes an
  // underscore instead of adding a folder level.
  const auto expected =
      base / "Smith _ Jones" / "Kitchen_ Phase 2_" / "DXF" / "Smith - Kitchen - MDF.dxf";
  EXPECT_EQ(answer.result, expected.string());
  EXPECT_EQ(read_bytes(expected), "0\nSECTION\n");
}

TEST_F(OutputFiles, SaveNamesFollowTheSanitiser) {
  struct Case {
    std::string customer, job, category, file_name;
    std::string relative;  // expected path under the base folder
  };
  // Separators are replaced before outer full stops are trimmed: "../../escape.txt" becomes
  // ".._.._escape.txt", then "_.._escape.txt", and stays inside Labels. A part with nothing left,
  // such as " . ", becomes "Untitled". The first two rows end at the same path, so the second save
  // replaces the first.
  const Case cases[] = {
      {"Smith/Jones", "Bath", "DXF", "a.dxf", "Smith_Jones/Bath/DXF/a.dxf"},
      {"Smith:Jones", "Bath", "DXF", "a.dxf", "Smith_Jones/Bath/DXF/a.dxf"},
      {"", " . ", "...", "  ", "Untitled/Untitled/Untitled/Untitled"},
      {"S", "J", "Reports", "report.txt.", "S/J/Reports/report.txt"},
      {"S", "J", "Jobs", ".env", "S/J/Jobs/env"},
      {"S", "J", "Labels", "../../escape.txt", "S/J/Labels/_.._escape.txt"},
  };
  for (const Case& c : cases) {
    const auto answer = invoke("save_output_file", save_args(folder.path(), c.customer, c.job,
                                                             c.file_name, "x", c.category));
    ASSERT_EQ(answer.kind, Kind::ok) << answer.error;
    // The table writes paths with forward slashes; make_preferred turns them into the platform's
    // separator, which the answer uses.
    EXPECT_EQ(answer.result, (folder / c.relative).make_preferred().string());
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / c.relative)) << c.relative;
  }
}

TEST_F(OutputFiles, SavingAgainReplacesTheFileAndEmptyContentIsAFile) {
  // Only the content varies, so all three saves aim at the same path.
  const auto args = [&](const std::string& content) {
    return save_args(folder.path(), "Smith", "Kitchen", "labels.txt", content, "Labels");
  };
  ASSERT_EQ(invoke("save_output_file", args("first")).kind, Kind::ok);
  ASSERT_EQ(invoke("save_output_file", args("second")).kind, Kind::ok);
  const auto labels = folder.path() / "Smith" / "Kitchen" / "Labels";
  EXPECT_EQ(read_bytes(labels / "labels.txt"), "second");
  // The listing must hold the one name, so a save may leave no temporary or numbered second copy
  // behind.
  EXPECT_EQ(folder_entries(labels), Names{"labels.txt"});

  // An empty string counts as content given. Only a missing key is refused, as the bridge test
  // below shows.
  ASSERT_EQ(invoke("save_output_file", args("")).kind, Kind::ok);
  EXPECT_EQ(std::filesystem::file_size(labels / "labels.txt"), 0u);
}

TEST_F(OutputFiles, FailedSaveKeepsThePreviousFile) {
  const auto args = save_args(folder.path(), "Smith", "Kitchen", "job.json", "{}", "Jobs");
  ASSERT_EQ(invoke("save_output_file", args).kind, Kind::ok);
  const auto jobs = folder.path() / "Smith" / "Kitchen" / "Jobs";
  // The first save built the folders. These bytes differ from the "{}" being saved, so the later
  // check can tell a kept file from a replaced one.
  write_bytes(jobs / "job.json", "the good job file");

  // Set up only once the good file is in place, and in force until the test ends. ENOSPC is error
  // 28 on Linux, hence the number in the expected text.
  ScopedWriteFault fault(ScopedWriteFault::Stage::write, ENOSPC, 2);
  const auto answer = invoke("save_output_file", args);
  EXPECT_EQ(answer.kind, Kind::failed);
  EXPECT_EQ(answer.error, "No space left on device (os error 28)");
  EXPECT_EQ(read_bytes(jobs / "job.json"), "the good job file");
  EXPECT_EQ(folder_entries(jobs), Names{"job.json"});
}

TEST_F(OutputFiles, FolderThatCannotBeCreatedFailsWithTheSystemText) {
  // A plain file stands where the base folder should be, so no customer folder can be created
  // beneath it.
  write_bytes(folder / "plain file", "");
  const auto answer =
      invoke("save_output_file", save_args(folder / "plain file", "Smith", "K", "a.dxf", "x"));
  EXPECT_EQ(answer.kind, Kind::failed);
  EXPECT_EQ(answer.error, system_error_text(SystemError::file_in_the_way_of_a_folder));
}

TEST_F(OutputFiles, BridgeRefusesBadRequestsAndWritesNothing) {
  struct Case {
    std::string name, args, refusal;
  };
  const auto base = (folder / "out").string();
  json without_content = json::parse(save_args(folder / "out", "S", "J", "a.dxf", "x"));
  without_content.erase("content");
  // Copied after the erase, then given a number, so the two requests differ only in a missing
  // against a wrongly typed content.
  json number_content = without_content;
  number_content["content"] = 3;
  const Case cases[] = {
      {"save_output_file", without_content.dump(),
       "invalid args `content` for command `save_output_file`: missing required key"},
      {"save_output_file", number_content.dump(),
       "invalid args `content` for command `save_output_file`: expected a string, found a "
       "number"},
      // Arguments are read in order: the first bad one is named.
      {"save_output_file", R"({"customer":1,"baseFolder":null})",
       "invalid args `baseFolder` for command `save_output_file`: expected a string, found null"},
      {"open_containing_folder", "{}",
       "invalid args `path` for command `open_containing_folder`: missing required key"},
      {"save_output_file", "null",
       "invalid args for command `save_output_file`: the arguments must be a JSON object, found "
       "null"},
      {"Save_Output_File", "{}", "unknown command `Save_Output_File`"},
      {"pick_and_store_part_files_typo", "{}", "unknown command `pick_and_store_part_files_typo`"},
  };
  for (const Case& c : cases) {
    const auto answer = invoke(c.name, c.args);
    EXPECT_EQ(answer.kind, Kind::refused) << c.args;
    EXPECT_EQ(answer.error, c.refusal);
  }
  // The first two requests name this base folder and are otherwise complete. Its absence shows
  // that arguments are checked before any folder is created.
  EXPECT_FALSE(std::filesystem::exists(base));
}

// No picks are set, so both dialogs count as cancelled.
TEST_F(OutputFiles, CancelledPickersAnswerNullEvenWithExtraKeys) {
  for (const char* args : {"{}", R"({"unexpected":1,"title":"x"})"}) {
    for (const char* name : {"pick_output_folder", "pick_production_list_file"}) {
      const auto answer = invoke(name, args);
      EXPECT_EQ(answer.kind, Kind::ok) << name << answer.error;
      EXPECT_TRUE(answer.result.is_null()) << name;
    }
  }
  // Two argument texts times two commands give four dialogs, in loop order. The "title" key sent
  // by the page does not change the title shown.
  EXPECT_EQ(platform.dialog_titles,
            (Names{"Choose Kerfwise Output Folder", "Import Part Production List",
                   "Choose Kerfwise Output Folder", "Import Part Production List"}));
}

TEST_F(OutputFiles, PickOutputFolderAnswersThePath) {
  // The folder is never created on disk; the picked path is answered as it is.
  platform.picks = {folder / "CNC Output"};
  const auto answer = invoke("pick_output_folder", "{}");
  ASSERT_EQ(answer.kind, Kind::ok);
  EXPECT_EQ(answer.result, (folder / "CNC Output").string());
}

TEST_F(OutputFiles, PickProductionListFileAnswersTheTextAsStored) {
  // Holds a byte order mark, CRLF line ends and a two-byte letter, each of which must come back
  // unchanged.
  const std::string text = "\xEF\xBB\xBFPart,Qty\r\nT\xC3\xBCr,2\r\n";
  write_bytes(folder / "Order 118.csv", text);
  platform.picks = {folder / "Order 118.csv"};
  const auto answer = invoke("pick_production_list_file", "{}");
  ASSERT_EQ(answer.kind, Kind::ok) << answer.error;
  // Comparing dumped text also checks key order. A plain json object would sort "content" before
  // "fileName" and not match.
  EXPECT_EQ(answer.result.dump(),
            nlohmann::ordered_json({{"fileName", "Order 118.csv"}, {"content", text}}).dump());
  ASSERT_EQ(platform.last_filters.size(), 1u);
  EXPECT_EQ(platform.last_filters[0].name, "Spreadsheet Export");
  EXPECT_EQ(platform.last_filters[0].extensions, (Names{"csv", "tsv", "txt"}));

  // A lone FC byte is a letter in Latin-1 but invalid in UTF-8, so the file is rejected rather
  // than converted.
  write_bytes(folder / "latin1.csv", "Part,Qty\r\nT\xFCr,2\r\n");
  platform.picks = {folder / "latin1.csv"};
  auto refused = invoke("pick_production_list_file", "{}");
  EXPECT_EQ(refused.kind, Kind::failed);
  EXPECT_EQ(refused.error, "stream did not contain valid UTF-8");

  // A picked file that has vanished is a failure, unlike a cancelled dialog, which answers null.
  platform.picks = {folder / "gone.csv"};
  auto missing = invoke("pick_production_list_file", "{}");
  EXPECT_EQ(missing.kind, Kind::failed);
  EXPECT_EQ(missing.error, system_error_text(SystemError::missing_file));
}

TEST_F(OutputFiles, OpenContainingFolderOpensTheRightFolder) {
  const auto dxf = folder / "Smith" / "Kitchen" / "DXF";
  std::filesystem::create_directories(dxf);
  write_bytes(dxf / "a.dxf", "x");

  struct Case {
    std::string path;
    std::optional<std::filesystem::path> opened;  // nullopt: fails with `error`
    std::string error;
  };
  // An existing folder opens itself; any other path opens its parent, if that exists. A bare
  // "a.dxf" has no parent part, so it gets a different error from a parent that was deleted.
  const Case cases[] = {
      {(dxf / "a.dxf").string(), dxf, ""},
      {dxf.string(), dxf, ""},
      // A file that is not there yet still opens its folder.
      {(dxf / "not yet saved.dxf").string(), dxf, ""},
      {(folder / "Deleted" / "a.dxf").string(), std::nullopt, "The output folder does not exist."},
      {"", std::nullopt, "Could not determine containing folder."},
      {"a.dxf", std::nullopt, "Could not determine containing folder."},
  };
  for (const Case& c : cases) {
    // The fake keeps adding to this list, so without the reset the second row would see two
    // folders.
    platform.opened_folders.clear();
    const auto answer = invoke("open_containing_folder", json{{"path", c.path}}.dump());
    if (c.opened) {
      ASSERT_EQ(answer.kind, Kind::ok) << c.path << ": " << answer.error;
      EXPECT_TRUE(answer.result.is_null());
      EXPECT_EQ(platform.opened_folders, std::vector<std::filesystem::path>{*c.opened}) << c.path;
    } else {
      EXPECT_EQ(answer.kind, Kind::failed) << c.path;
      EXPECT_EQ(answer.error, c.error) << c.path;
      EXPECT_TRUE(platform.opened_folders.empty()) << c.path;
    }
  }

  // Set after the loop because it stays on the platform. The folder exists here, so the failure
  // comes from the file manager, and its text is passed on unchanged.
  platform.file_manager_error = "No such file or directory (os error 2)";
  const auto answer = invoke("open_containing_folder", json{{"path", dxf.string()}}.dump());
  EXPECT_EQ(answer.kind, Kind::failed);
  EXPECT_EQ(answer.error, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace kerfwise
