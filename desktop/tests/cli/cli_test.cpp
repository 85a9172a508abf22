// Runs the real kerfwise-cli binary as a shop's script would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "core/app_identity.h"
#include "core/commands/command_table.h"
#include "core/text/path_text.h"
#include "temp_folder.h"

namespace kerfwise {
namespace {

// Each test gets its own scratch folder. It serves both as the place for the files a test prepares
// or checks and as the scratch folder of run_cli, which writes its stdin, stdout and stderr files
// there, so a test must not use those three names itself.
class Cli : public ::testing::Test {
 protected:
  // Every run overwrites the same three stream files, but CliRun holds copies of the text, so an
  // earlier result can still be checked after a later run.
  CliRun run(const std::vector<std::string>& arguments, const std::string& input = "") {
    return run_cli(arguments, folder.path(), input);
  }
  TempFolder folder;
};

TEST_F(Cli, SavesTheExampleFileAndPrintsItsPath) {
  // The test does not create this folder, so the command has to make the whole chain of folders
  // below it.
  const auto base = folder / "CNC Output";
  const nlohmann::json args = {{"baseFolder", path_to_text(base)},
                               {"customer", "Smith / Jones"},
                               {"job", "Kitchen: Phase 2?"},
                               {"category", "DXF"},
                               {"fileName", "Smith - Kitchen - MDF.dxf"},
                               {"content", "x"}};
  const auto saved = run({"save_output_file", args.dump()});
  EXPECT_EQ(saved.status, 0) << saved.err;
  // Characters that cannot stand in a folder name turn into underscores one for one, and the
  // spaces around them stay: "Smith / Jones" gives "Smith _ Jones" and "Kitchen: Phase 2?" gives
  // "Kitchen_ Phase 2_".
  const auto path =
      base / "Smith _ Jones" / "Kitchen_ Phase 2_" / "DXF" / "Smith - Kitchen - MDF.dxf";
  // The answer is a JSON string, so the path is expected in quotes and with its escapes, such as
  // doubled backslashes on Windows.
  EXPECT_EQ(saved.out, nlohmann::json(path_to_text(path)).dump() + "\n");
  EXPECT_EQ(saved.err, "");
  EXPECT_EQ(read_bytes(path), "x");
}

TEST_F(Cli, KeepsTheJobSnapshotInTheDataFolderGiven) {
  const std::string data = path_to_text(folder / "data");
  // The snapshot is passed as a string that happens to hold JSON. It must come back byte for byte,
  // with the non-ASCII letter intact, and not be parsed and written anew.
  const std::string content = R"({"sequence":4,"document":{"job":{"customer":"Müller"}}})";
  // Nothing has been saved yet and the data folder does not exist: that is an answer of null with
  // status 0, not a failure.
  const auto before = run({"--app-data", data, "read_job_snapshot"});
  EXPECT_EQ(before.status, 0) << before.err;
  EXPECT_EQ(before.out, "null\n");
  const auto saved = run({"--app-data", data, "save_job_snapshot", "-"},
                         nlohmann::json{{"content", content}}.dump());
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out, "null\n");
  EXPECT_EQ(read_bytes(folder / "data" / "job-snapshot.json"), content);
  // This is a new process, so the text can only come from the file in the data folder. Printed as
  // an answer, it is escaped once more as a JSON string.
  const auto after = run({"--app-data", data, "read_job_snapshot"});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.out, nlohmann::json(content).dump() + "\n");
}

// Status 0 means the command answered, 1 that it ran and failed, and 2 that the request was
// refused for its name or arguments. With 1 and 2 nothing goes to standard output, so a script
// never takes a message for a result.
TEST_F(Cli, ExitStatusTellsResultFailureAndRefusal) {
  write_bytes(folder / "Order 7.csv", "P1,2\n");
  // The byte FC is a u-umlaut in Latin-1 but cannot occur in UTF-8, so reading this file as text
  // must fail.
  write_bytes(folder / "latin1.csv", "T\xFCr,2\n");
  const std::string csv = path_to_text(folder / "Order 7.csv");
  const std::string folder_text = path_to_text(folder.path());
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string out, err;
  };
  // Without --pick a dialog command answers null, and with two picks the first one is used. With
  // --no-open the folder goes to standard error, while standard output still carries the command's
  // null.
  const Case cases[] = {
      {{"pick_output_folder"}, "", 0, "null\n", ""},
      {{"--pick", folder_text, "--pick", "/elsewhere", "pick_output_folder", "{}"},
       "",
       0,
       nlohmann::json(folder_text).dump() + "\n",
       ""},
      {{"--pick", csv, "pick_production_list_file", "-"},
       R"({"ignored": true})",
       0,
       R"({"fileName":"Order 7.csv","content":"P1,2\n"})"
       "\n",
       ""},
      {{"--pick", path_to_text(folder / "latin1.csv"), "pick_production_list_file"},
       "",
       1,
       "",
       "stream did not contain valid UTF-8\n"},
      {{"--no-open", "open_containing_folder", "-"},
       nlohmann::json{{"path", csv}}.dump(),
       0,
       "null\n",
       folder_text + "\n"},
      {{"open_containing_folder", R"({"path":""})"},
       "",
       1,
       "",
       "Could not determine containing folder.\n"},
      {{"Pick_Output_Folder"}, "", 2, "", "unknown command `Pick_Output_Folder`\n"},
      {{"open_containing_folder", "[1]"},
       "",
       2,
       "",
       "invalid args for command `open_containing_folder`: the arguments must be a JSON object, "
       "found an array\n"},
      {{"open_containing_folder", R"({"path":7})"},
       "",
       2,
       "",
       "invalid args `path` for command `open_containing_folder`: expected a string, found a "
       "number\n"},
  };
  for (const Case& c : cases) {
    const auto result = run(c.arguments, c.input);
    const std::string where = c.arguments.back();
    EXPECT_EQ(result.status, c.status) << where << ": " << result.err;
    EXPECT_EQ(result.out, c.out) << where;
    EXPECT_EQ(result.err, c.err) << where;
  }
}

#if !defined(_WIN32)
// A desktop without a file manager: its opener exits with status 3 at once. The command used
// to answer success all the same.
TEST_F(Cli, OpenContainingFolderAnswersAFileManagerThatCannotStart) {
  const auto bin = folder / "bin";
  std::filesystem::create_directories(bin);
  // The script needs nothing from PATH: its shell is named in full, and echo and exit are built
  // into the shell.
  write_bytes(bin / "xdg-open", "#!/bin/sh\necho 'no method available' >&2\nexit 3\n");
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  // Copied into a string because the pointer from getenv may no longer be valid after setenv.
  const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // PATH holds this one folder, so a real xdg-open on the machine cannot be found in its place.
  setenv("PATH", bin.c_str(), 1);
  const auto result =
      run({"open_containing_folder", nlohmann::json{{"path", folder.path().string()}}.dump()});
  // The change affects the whole test process, so it is undone before the results are checked.
  setenv("PATH", saved_path.c_str(), 1);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "no method available\nNo file manager was found (xdg-open exit status 3).\n");
}
#endif

TEST_F(Cli, HelpAndWrongCommandLines) {
  const auto help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // With a start position of 0, rfind can match only at the very beginning, so a result of 0 means
  // that the output starts with this text.
  EXPECT_EQ(
      help.out.rfind("Usage: kerfwise-cli [--app-data DIR] [--pick PATH]... [--no-open] COMMAND "
                     "[ARGS_JSON | -]\n",
                     0),
      0u);
  // Every command the table serves is listed, each on a line of its own.
  for (const std::string_view name : command_names())
    EXPECT_NE(help.out.find("\n  " + std::string(name) + "\n"), std::string::npos) << name;

  // --version wins wherever it stands among the options, as --help does.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--version"}, {"--no-open", "--version", "pick_output_folder"}}) {
    const auto version = run(arguments);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.out.rfind("kerfwise-cli (Kerfwise) " + std::string(kVersion) + "\n", 0), 0u)
        << version.out;
  }

  // In turn: no command, an option without its value, an unknown option, and one argument too many
  // after the JSON.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {}, {"--pick"}, {"--bogus", "pick_output_folder"}, {"pick_output_folder", "{}", "x"}}) {
    const auto wrong = run(arguments);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    // After a mistake the usage goes to standard error; --help prints it on standard output.
    EXPECT_NE(wrong.err.find("Usage: kerfwise-cli"), std::string::npos);
  }
}

}  // namespace
}  // namespace kerfwise
