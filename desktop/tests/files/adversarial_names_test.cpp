// Names that try to leave their folder, or that no file system can hold, as the customer, job,
// category, file and material names of the commands that save, run through kerfwise-cli: each
// call either saves inside its own folder of the output tree or fails with a text (the page
// then hands the file over as a download), and nothing is ever written anywhere else.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "core/text/path_text.h"
#include "system_error_texts.h"
#include "temp_folder.h"

namespace kerfwise {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Name {
  const char* label;
  std::string text;
};

std::vector<Name> adversarial_names() {
  return {
      {"parent folder", ".."},
      {"device name", "CON"},
      {"separators", "a/b\\c"},
      {"trailing full stop", "Smith."},
      {"300 characters", std::string(300, 'n')},
      {"right-to-left marks", "\xE2\x80\x8FSmith\xE2\x80\xAE"},
      {"NUL", std::string("Smith\0Jones", 11)},
  };
}

// Every regular file under `root`, outside the runner's own files and the Part Library.
std::vector<fs::path> written_files(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path relative = entry.path().lexically_relative(root);
    if (!entry.is_regular_file() || relative.parent_path().empty()) continue;
    if (*relative.begin() == "app-data") continue;
    files.push_back(relative);
  }
  return files;
}

class AdversarialNames : public testing::Test {
 protected:
  // Runs one command with its arguments on standard input, so a NUL reaches it intact.
  CliRun run(const std::string& command, const Json& args) {
    return run_cli({"--app-data", path_to_text(folder / "app-data"), command, "-"}, folder.path(),
                   args.dump());
  }

  // A call succeeded with its file `depth` folders below the output folder, or failed with a
  // text; a name with a NUL always fails, with the system's text for a name it cannot hold.
  void expect_saved_inside_or_refused(const CliRun& result, const std::string& name,
                                      std::size_t depth) {
    const std::vector<fs::path> files = written_files(folder.path());
    if (name.find('\0') != std::string::npos) {
      EXPECT_EQ(result.status, 1);
      EXPECT_NE(result.err.find(system_error_text(SystemError::invalid_name)), std::string::npos)
          << result.err;
    }
    if (result.status != 0) {
      EXPECT_EQ(result.status, 1);
      EXPECT_FALSE(result.err.empty());
      EXPECT_TRUE(files.empty()) << files.front();
      return;
    }
    ASSERT_EQ(files.size(), 1u);
    const fs::path& file = files.front();
    EXPECT_EQ(*file.begin(), "out") << file;
    EXPECT_EQ(std::distance(file.begin(), file.end()), static_cast<std::ptrdiff_t>(depth + 1))
        << file;
  }

  TempFolder folder;
};

TEST_F(AdversarialNames, SavedOutputFilesStayInTheirCategoryFolder) {
  for (const Name& name : adversarial_names()) {
    for (const char* role : {"customer", "job", "category", "fileName"}) {
      SCOPED_TRACE(std::string(name.label) + " as " + role);
      Json args = {{"baseFolder", path_to_text(folder / "out")},
                   {"customer", "Smith"},
                   {"job", "Kitchen"},
                   {"category", "DXF"},
                   {"fileName", "cut list.dxf"},
                   {"content", "0\nEOF\n"}};
      args[role] = name.text;
      const CliRun result = run("save_output_file", args);
      // base / customer / job / category / file
      expect_saved_inside_or_refused(result, name.text, 4);
      if (result.status == 0) {
        const fs::path saved = path_from_text(Json::parse(result.out).get<std::string>());
        EXPECT_EQ(read_bytes(saved), "0\nEOF\n");
      }
      fs::remove_all(folder / "out");
    }
  }
}

TEST_F(AdversarialNames, PartJobFilesStayInTheirJobFolder) {
  write_bytes(folder / "Bracket.dxf",
              "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n");
  const CliRun stored = run_cli({"--app-data", path_to_text(folder / "app-data"), "--pick",
                                 path_to_text(folder / "Bracket.dxf"), "pick_and_store_part_files"},
                                folder.path());
  ASSERT_EQ(stored.status, 0) << stored.err;
  const std::string key = Json::parse(stored.out)[0]["libraryKey"];
  fs::remove(folder / "Bracket.dxf");

  for (const Name& name : adversarial_names()) {
    for (const char* role : {"customer", "job", "material"}) {
      SCOPED_TRACE(std::string(name.label) + " as " + role);
      Json request = {
          {"libraryKey", key}, {"partNumber", "Bracket"}, {"quantity", 2}, {"material", "Maple"}};
      Json args = {{"customer", "Smith"},
                   {"job", "Kitchen"},
                   {"spacing", 1},
                   {"outputFolder", path_to_text(folder / "out")}};
      if (std::string_view(role) == "material") {
        request["material"] = name.text;
      } else {
        args[role] = name.text;
      }
      args["requests"] = Json::array({request});
      // output folder / customer / job / DXF / file
      expect_saved_inside_or_refused(run("build_part_library_job", args), name.text, 4);
      fs::remove_all(folder / "out");
    }
  }
}

}  // namespace
}  // namespace kerfwise
