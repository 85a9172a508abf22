// What only Windows does to paths, names, errors and the file manager. Compiled for Windows
// only; the cross build runs it under Wine.
#if defined(_WIN32)

#include <gtest/gtest.h>
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "core/app_identity.h"
#include "core/commands/command_table.h"
#include "core/files/file_io.h"
#include "core/files/open_containing_folder.h"
#include "core/files/start_file_manager.h"
#include "core/part_library/store.h"
#include "core/text/path_text.h"
#include "fake_platform.h"
#include "temp_folder.h"

namespace kerfwise {
namespace {

using Kind = CommandAnswer::Kind;
namespace fs = std::filesystem;

// The system's message for a code as Windows words it, or as Wine does: the two differ in
// wording, and both differ from the C runtime's ("No such file or directory").
struct SystemText {
  int code;
  const char* windows;
  const char* wine;
};
constexpr SystemText kFileNotFound{2, "The system cannot find the file specified.",
                                   "File not found."};
constexpr SystemText kPathNotFound{3, "The system cannot find the path specified.",
                                   "Path not found."};
constexpr SystemText kAccessDenied{5, "Access is denied.", "Access denied."};
constexpr SystemText kAlreadyExists{183, "Cannot create a file when that file already exists.",
                                    "File already exists."};
constexpr SystemText kInvalidName{
    123, "The filename, directory name, or volume label syntax is incorrect.", "Invalid name."};

void expect_system_text(const std::string& text, const SystemText& expected,
                        const std::string& before = "") {
  const std::string code = " (os error " + std::to_string(expected.code) + ")";
  EXPECT_TRUE(text == before + expected.windows + code || text == before + expected.wine + code)
      << text;
}

std::string save_args(const std::string& base, const std::string& customer, const std::string& job,
                      const std::string& file_name, const std::string& content) {
  return nlohmann::json{{"baseFolder", base}, {"customer", customer},  {"job", job},
                        {"category", "DXF"},  {"fileName", file_name}, {"content", content}}
      .dump();
}

// Names as the system lists them (read as UTF-16), as UTF-8.
std::vector<std::string> listed_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(path_to_text(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

class WindowsFiles : public ::testing::Test {
 protected:
  CommandAnswer save(const std::string& base, const std::string& customer, const std::string& job,
                     const std::string& file_name, const std::string& content = "x") {
    return invoke_command("save_output_file", save_args(base, customer, job, file_name, content),
                          platform);
  }
  TempFolder folder;
  FakePlatform platform;
};

TEST_F(WindowsFiles, SavesUnderDriveLetterBaseFoldersWithEitherSeparator) {
  // The temporary folder is a drive-letter path such as C:\users\me\Temp\kerfwise-test-1.
  const std::string base = path_to_text(folder.path());
  ASSERT_EQ(base.substr(1, 2), ":\\");
  std::string forward = base;
  std::replace(forward.begin(), forward.end(), '\\', '/');

  struct Case {
    std::string base, expected;
  };
  const Case cases[] = {
      {base + "\\Back", base + "\\Back\\Smith _ Jones\\Kitchen_ Phase 2_\\DXF\\a.dxf"},
      // The base folder is used exactly as passed; Windows takes either separator.
      {forward + "/Forward", forward + "/Forward\\Smith _ Jones\\Kitchen_ Phase 2_\\DXF\\a.dxf"},
      {base + "\\Trailing\\", base + "\\Trailing\\Smith _ Jones\\Kitchen_ Phase 2_\\DXF\\a.dxf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    const CommandAnswer answer = save(c.base, "Smith / Jones", "Kitchen: Phase 2?", "a.dxf");
    ASSERT_EQ(answer.kind, Kind::ok) << answer.error;
    EXPECT_EQ(answer.result, c.expected);
    EXPECT_EQ(read_bytes(path_from_text(c.expected)), "x");
  }
}

TEST_F(WindowsFiles, UncAndMissingDriveBaseFoldersFailWithTheSystemText) {
  const char* bases[] = {"\\\\kerfwise-no-such-host\\share\\CNC Output", "Q:\\CNC Output"};
  for (const char* base : bases) {
    SCOPED_TRACE(base);
    const CommandAnswer answer = save(base, "Smith", "Kitchen", "a.dxf");
    ASSERT_EQ(answer.kind, Kind::failed);
    // Windows answers "network path not found" or "path not found" depending on the network
    // set-up; the text is the system's either way.
    EXPECT_NE(answer.error.find(" (os error "), std::string::npos) << answer.error;
    EXPECT_EQ(answer.error.find("No such file"), std::string::npos) << answer.error;
  }
}

TEST_F(WindowsFiles, NonAsciiNamesAreUtf16OnDiskAndUtf8InAnswers) {
  struct Case {
    std::string customer, job, file_name, folder_name, saved_name;
  };
  const Case cases[] = {
      {"M\xC3\xBCller",
       "K\xC3\xBC"
       "che",
       "Gr\xC3\xBC\xC3\x9F"
       "e.dxf",
       "M\xC3\xBCller",
       "Gr\xC3\xBC\xC3\x9F"
       "e.dxf"},
      {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1", "\xE5\x8E\xA8\xE6\x88\xBF",
       "\xE6\xA9\xB1.dxf", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1", "\xE6\xA9\xB1.dxf"},
      // Outside the Basic Multilingual Plane: a surrogate pair in UTF-16.
      {"Wood \xF0\x9F\xAA\xB5", "J", "Log \xF0\x9F\xAA\xB5.dxf", "Wood \xF0\x9F\xAA\xB5",
       "Log \xF0\x9F\xAA\xB5.dxf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.customer);
    const std::string base = path_to_text(folder / "Out");
    const CommandAnswer answer = save(base, c.customer, c.job, c.file_name, "0\r\nEOF\r\n");
    ASSERT_EQ(answer.kind, Kind::ok) << answer.error;
    const std::string expected =
        base + "\\" + c.folder_name + "\\" + c.job + "\\DXF\\" + c.saved_name;
    EXPECT_EQ(answer.result, expected);
    EXPECT_EQ(read_bytes(path_from_text(expected)), "0\r\nEOF\r\n");
    EXPECT_EQ(listed_names(path_from_text(base + "\\" + c.folder_name + "\\" + c.job + "\\DXF")),
              std::vector<std::string>{c.saved_name});
    // The wide name on disk is the UTF-16 form of the text.
    EXPECT_EQ(GetFileAttributesW(path_from_text(expected).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  }
}

TEST_F(WindowsFiles, TrailingFullStopsAndBlanksLeaveNamesWindowsCanFindAgain) {
  const std::string base = path_to_text(folder / "Out");
  struct Case {
    std::string customer, file_name, expected_relative;
  };
  const Case cases[] = {
      {"Smith", "report.txt.", "Smith\\J\\DXF\\report.txt"},
      // The sanitiser leaves " Smith " here; Windows would store " Smith" and then not find
      // " Smith \J", so the blank that Windows drops is dropped first.
      {". Smith .", "a.dxf", " Smith\\J\\DXF\\a.dxf"},
      {"Smith", "report.txt .", "Smith\\J\\DXF\\report.txt"},
      {"Smith", ". . .", "Smith\\J\\DXF\\Untitled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.customer + " / " + c.file_name);
    const CommandAnswer answer = save(base, c.customer, "J", c.file_name);
    ASSERT_EQ(answer.kind, Kind::ok) << answer.error;
    EXPECT_EQ(answer.result, base + "\\" + c.expected_relative);
    EXPECT_EQ(read_bytes(path_from_text(base + "\\" + c.expected_relative)), "x");
  }
}

TEST_F(WindowsFiles, NamesWindowsRefusesFailWithTheSystemTextAndTouchNothingElse) {
  const std::string base = path_to_text(folder / "Out");
  ASSERT_EQ(save(base, "Smith", "J", "good.dxf", "the good drawing").kind, Kind::ok);
  const fs::path good = folder / "Out" / "Smith" / "J" / "DXF" / "good.dxf";

  struct Case {
    std::string customer, file_name;
    const SystemText* text;  // nullptr: any system text
  };
  const Case cases[] = {
      // Control characters survive the sanitiser but are no part of a Windows name.
      {"Smith", "good\x01.dxf", &kInvalidName},
      {"Tab\there", "good.dxf", &kInvalidName},
      // Device names are not treated specially; Windows refuses them as folders.
      {"CON", "good.dxf", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.customer + " / " + c.file_name);
    const CommandAnswer answer = save(base, c.customer, "J", c.file_name, "a new drawing");
    ASSERT_EQ(answer.kind, Kind::failed);
    if (c.text) {
      expect_system_text(answer.error, *c.text);
    } else {
      EXPECT_NE(answer.error.find(" (os error "), std::string::npos) << answer.error;
    }
    EXPECT_EQ(read_bytes(good), "the good drawing");
    EXPECT_EQ(listed_names(good.parent_path()), std::vector<std::string>{"good.dxf"});
    EXPECT_EQ(listed_names(folder / "Out"), std::vector<std::string>{"Smith"});
  }
}

TEST_F(WindowsFiles, OperatingSystemErrorsUseWindowsCodesAndMessages) {
  write_bytes(folder / "file.txt", "x");
  fs::create_directories(folder / "app" / "part-library" / "1-0-Folder.dxf");
  platform.app_data = folder / "app";

  expect_system_text(write_file_atomically(folder / "missing" / "a.txt", "x").value_or(""),
                     kPathNotFound);
  expect_system_text(read_utf8_file(folder / "missing.csv").error(), kFileNotFound);
  // A folder where a stored copy should be is refused by DeleteFileW.
  const Expected<bool> deleted = delete_library_part_file(platform, "1-0-Folder.dxf");
  ASSERT_FALSE(deleted);
  expect_system_text(deleted.error(), kAccessDenied);
  EXPECT_TRUE(fs::is_directory(folder / "app" / "part-library" / "1-0-Folder.dxf"));

  // A file in the way of a folder.
  const CommandAnswer answer =
      invoke_command("save_output_file",
                     save_args(path_to_text(folder / "file.txt"), "S", "J", "a", "x"), platform);
  ASSERT_EQ(answer.kind, Kind::failed);
  expect_system_text(answer.error, kAlreadyExists);
}

TEST_F(WindowsFiles, KerfwiseCliTakesUnicodeArgumentsAndWritesBytesUnchanged) {
  // Outside the ANSI code page of any one Windows language: only the wide command line holds
  // them.
  const std::string customer = "M\xC3\xBCller \xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1";
  const std::string base = path_to_text(folder.path()) + "\\Out \xE6\xA9\xB1";
  const std::string content = "\xEF\xBB\xBFPart,Qty\r\nT\xC3\xBCr,2\r\n{\n  \"job\": 1\n}\n";
  const CliRun run = run_cli({"save_output_file", save_args(base, customer, "J", "a.csv", content)},
                             folder.path());
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string saved = base + "\\" + customer + "\\J\\DXF\\a.csv";
  // One line feed after the JSON: standard output is not in text mode.
  EXPECT_EQ(run.out, nlohmann::json(saved).dump() + "\n");
  EXPECT_EQ(read_bytes(path_from_text(saved)), content);
}

TEST_F(WindowsFiles, DataFolderIsUnderRoamingAppData) {
  wchar_t appdata[32768];
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", appdata, 32768);
  ASSERT_GT(length, 0u);
  const fs::path expected = fs::path(std::wstring(appdata, length)) / L"com.kerfwise.desktop";
  EXPECT_EQ(default_app_data_folder(), expected);
  EXPECT_TRUE(default_app_data_folder().is_absolute());
}

TEST_F(WindowsFiles, ExplorerGetsTheFolderAsOneQuotedArgument) {
  struct Case {
    std::wstring folder, command_line;
  };
  const Case cases[] = {
      {L"C:\\CNC Output\\Smith _ Jones\\DXF", L"explorer \"C:\\CNC Output\\Smith _ Jones\\DXF\""},
      // Without quotes explorer would take the comma as the end of the path.
      {L"C:\\Jobs\\Smith, Jones", L"explorer \"C:\\Jobs\\Smith, Jones\""},
      // A closing backslash would otherwise escape the closing quote.
      {L"C:\\", L"explorer \"C:\\\\\""},
      {L"\\\\server\\share\\CNC Output", L"explorer \"\\\\server\\share\\CNC Output\""},
      {L"C:\\Auftr\u00e4ge\\M\u00fcller \U0001FAB5",
       L"explorer \"C:\\Auftr\u00e4ge\\M\u00fcller \U0001FAB5\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(path_to_text(c.folder));
    std::vector<ProcessCommand> started;
    const auto error = start_file_manager(fs::path(c.folder), [&](const ProcessCommand& command) {
      started.push_back(command);
      return std::optional<std::string>();
    });
    EXPECT_EQ(error, std::nullopt);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].command_line, c.command_line);
    // Found by its full path in the Windows folder, never in the working folder.
    EXPECT_TRUE(started[0].program.is_absolute());
    EXPECT_EQ(started[0].program.filename(), L"explorer.exe");
  }

  // The quoting is the one Windows programs undo.
  int count = 0;
  wchar_t** split = CommandLineToArgvW(
      (L"explorer " + quote_windows_argument(L"C:\\a b\\\"q\"\\")).c_str(), &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::wstring(split[1]), L"C:\\a b\\\"q\"\\");
  LocalFree(split);
}

TEST_F(WindowsFiles, AProgramThatCannotStartAnswersTheSystemText) {
  ProcessCommand missing;
  missing.program = folder / "no-such-program.exe";
  missing.command_line = L"no-such-program";
  expect_system_text(start_detached(missing).value_or(""), kFileNotFound);

  // open_containing_folder passes the platform's text on unchanged.
  fs::create_directories(folder / "Jobs");
  platform.file_manager_error = start_detached(missing);
  const auto opened = open_containing_folder(folder / "Jobs" / "a.dxf", platform);
  ASSERT_FALSE(opened);
  expect_system_text(opened.error(), kFileNotFound);
}

TEST_F(WindowsFiles, ContainingFolderOfWindowsPaths) {
  fs::create_directories(folder / "Jobs" / "DXF");
  const std::string jobs = path_to_text(folder / "Jobs");
  std::string forward = jobs;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  struct Case {
    std::string path, opened, error;
  };
  const Case cases[] = {
      {jobs + "\\DXF\\a.dxf", jobs + "\\DXF", ""},
      {forward + "/DXF/a.dxf", forward + "/DXF", ""},
      {jobs + "\\DXF\\a.dxf\\", jobs + "\\DXF", ""},
      {jobs + "\\DXF", jobs + "\\DXF", ""},
      {"C:\\", "C:\\", ""},
      {"\\\\kerfwise-no-such-host\\share\\a.dxf", "", "The output folder does not exist."},
      {"", "", "Could not determine containing folder."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    platform.opened_folders.clear();
    const auto opened = open_containing_folder(path_from_text(c.path), platform);
    if (c.error.empty()) {
      ASSERT_TRUE(opened) << opened.error();
      ASSERT_EQ(platform.opened_folders.size(), 1u);
      EXPECT_EQ(path_to_text(platform.opened_folders[0]), c.opened);
    } else {
      ASSERT_FALSE(opened);
      EXPECT_EQ(opened.error(), c.error);
      EXPECT_TRUE(platform.opened_folders.empty());
    }
  }
}

}  // namespace
}  // namespace kerfwise

#endif
