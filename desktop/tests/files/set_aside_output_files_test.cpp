#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/commands/command_table.h"
#include "fake_platform.h"
#include "system_error_texts.h"
#include "temp_folder.h"

namespace kerfwise {
namespace {

using nlohmann::json;
using Kind = CommandAnswer::Kind;
using Names = std::vector<std::string>;

class SetAside : public ::testing::Test {
 protected:
  // Sets aside DXF files of the job "Smith / Kitchen" under the temporary folder.
  CommandAnswer set_aside(const Names& names, const std::string& build = "2027-01-04 15.42.05") {
    json files = json::array();
    for (const std::string& name : names)
      files.push_back({{"category", "DXF"}, {"fileName", name}});
    const json args{{"baseFolder", folder.path().string()},
                    {"customer", "Smith"},
                    {"job", "Kitchen"},
                    {"files", files},
                    {"build", build}};
    return invoke_command("set_aside_output_files", args.dump(), platform);
  }
  std::filesystem::path dxf() const { return folder / "Smith" / "Kitchen" / "DXF"; }
  std::filesystem::path aside(const std::string& build = "2027-01-04 15.42.05") const {
    return dxf() / "Earlier builds" / build;
  }
  void write_dxf(const std::string& name, const std::string& content) {
    std::filesystem::create_directories(dxf());
    write_bytes(dxf() / name, content);
  }

  TempFolder folder;
  FakePlatform platform;
};

TEST_F(SetAside, MovesTheNamedFilesIntoTheBuildsFolderAndLeavesTheRest) {
  write_dxf("K - MDF - Sheet 1 of 2.dxf", "new sheet 1");
  write_dxf("K - MDF - Sheet 3 of 3.dxf", "old sheet 3");
  write_dxf("K - MDF - Sheet 1 of 3.dxf", "old sheet 1");
  write_dxf("cut by hand.dxf", "not ours");

  const auto answer =
      set_aside({"K - MDF - Sheet 3 of 3.dxf", "K - MDF - Sheet 1 of 3.dxf", "never saved.dxf"});
  ASSERT_EQ(answer.kind, Kind::ok) << answer.error;
  // A name with no file is passed over without a word.
  EXPECT_EQ(
      answer.result.dump(),
      nlohmann::ordered_json({{"setAside",
                               {{{"fileName", "K - MDF - Sheet 3 of 3.dxf"},
                                 {"path", (aside() / "K - MDF - Sheet 3 of 3.dxf").string()}},
                                {{"fileName", "K - MDF - Sheet 1 of 3.dxf"},
                                 {"path", (aside() / "K - MDF - Sheet 1 of 3.dxf").string()}}}},
                              {"failed", json::array()}})
          .dump());
  EXPECT_EQ(folder_entries(dxf()),
            (Names{"Earlier builds", "K - MDF - Sheet 1 of 2.dxf", "cut by hand.dxf"}));
  EXPECT_EQ(read_bytes(aside() / "K - MDF - Sheet 3 of 3.dxf"), "old sheet 3");
  EXPECT_EQ(read_bytes(aside() / "K - MDF - Sheet 1 of 3.dxf"), "old sheet 1");
  EXPECT_EQ(read_bytes(dxf() / "cut by hand.dxf"), "not ours");
}

TEST_F(SetAside, NothingToMoveMakesNoFolder) {
  write_dxf("K - MDF.dxf", "x");
  const auto answer = set_aside({"gone.dxf"});
  ASSERT_EQ(answer.kind, Kind::ok) << answer.error;
  EXPECT_EQ(answer.result.dump(), R"({"setAside":[],"failed":[]})");
  EXPECT_EQ(folder_entries(dxf()), Names{"K - MDF.dxf"});
}

TEST_F(SetAside, ATakenNameIsNumberedAndNothingIsReplaced) {
  std::filesystem::create_directories(aside());
  write_bytes(aside() / "K - Sheet 2 of 2.dxf", "set aside before");
  write_bytes(aside() / "K - Sheet 2 of 2 (2).dxf", "and again");
  write_dxf("K - Sheet 2 of 2.dxf", "now");
  const auto answer = set_aside({"K - Sheet 2 of 2.dxf"});
  ASSERT_EQ(answer.kind, Kind::ok) << answer.error;
  EXPECT_EQ(answer.result["setAside"][0]["path"], (aside() / "K - Sheet 2 of 2 (3).dxf").string());
  EXPECT_EQ(read_bytes(aside() / "K - Sheet 2 of 2.dxf"), "set aside before");
  EXPECT_EQ(read_bytes(aside() / "K - Sheet 2 of 2 (2).dxf"), "and again");
  EXPECT_EQ(read_bytes(aside() / "K - Sheet 2 of 2 (3).dxf"), "now");
}

TEST_F(SetAside, NamesAreMadeSafeAsTheWriterMakesThemAndFoldersStay) {
  // The writer saved "../x.dxf" as "_x.dxf" inside the DXF folder; the same name finds it
  // there and nothing outside the folder is reached.
  write_dxf("_x.dxf", "saved under a safe name");
  write_bytes(folder / "Smith" / "Kitchen" / "x.dxf", "outside the DXF folder");
  std::filesystem::create_directories(dxf() / "a folder.dxf");
  const auto answer = set_aside({"../x.dxf", "a folder.dxf"}, "build: 3/4");
  ASSERT_EQ(answer.kind, Kind::ok) << answer.error;
  ASSERT_EQ(answer.result["setAside"].size(), 1u);
  EXPECT_EQ(read_bytes(aside("build_ 3_4") / "_x.dxf"), "saved under a safe name");
  EXPECT_EQ(read_bytes(folder / "Smith" / "Kitchen" / "x.dxf"), "outside the DXF folder");
  EXPECT_TRUE(std::filesystem::is_directory(dxf() / "a folder.dxf"));
}

TEST_F(SetAside, AFileThatCannotMoveStaysAndIsNamed) {
  write_dxf("K - Sheet 3 of 3.dxf", "old");
  // A file where the builds folder would go: no folder can be made there.
  write_bytes(dxf() / "Earlier builds", "in the way");
  const auto answer = set_aside({"K - Sheet 3 of 3.dxf"});
  ASSERT_EQ(answer.kind, Kind::ok) << answer.error;
  EXPECT_TRUE(answer.result["setAside"].empty());
  ASSERT_EQ(answer.result["failed"].size(), 1u);
  EXPECT_EQ(answer.result["failed"][0]["fileName"], "K - Sheet 3 of 3.dxf");
  EXPECT_EQ(answer.result["failed"][0]["error"],
            system_error_text(SystemError::file_in_the_way_of_a_folder));
  EXPECT_EQ(read_bytes(dxf() / "K - Sheet 3 of 3.dxf"), "old");
}

TEST_F(SetAside, BadRequestsAreRefused) {
  struct Case {
    std::string args, refusal;
  };
  const Case cases[] = {
      {R"({"baseFolder":"/x","customer":"S","job":"J","build":"b"})",
       "invalid args `files` for command `set_aside_output_files`: missing required key"},
      {R"({"baseFolder":"/x","customer":"S","job":"J","files":[{"category":"DXF"}],"build":"b"})",
       "invalid args `files` for command `set_aside_output_files`: item 0, member `fileName`: "
       "missing required key"},
      {R"({"baseFolder":"/x","customer":"S","job":"J","files":[]})",
       "invalid args `build` for command `set_aside_output_files`: missing required key"},
  };
  for (const Case& c : cases) {
    const auto answer = invoke_command("set_aside_output_files", c.args, platform);
    EXPECT_EQ(answer.kind, Kind::refused) << c.args;
    EXPECT_EQ(answer.error, c.refusal);
  }
}

}  // namespace
}  // namespace kerfwise
