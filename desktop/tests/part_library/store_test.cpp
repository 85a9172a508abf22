/*
 * Runs the part library's store and delete commands against a throwaway folder and checks both the
 * JSON answers and the files left on disk. Commands go in through `invoke_command` as JSON text,
 * while a fake platform supplies the picked files, the app data folder and the clock, so no dialog
 * opens and keys come out predictable. A test writes its drawings and sets the platform's fields
 * first, then runs a command. The last test sends a folder of sample drawings down the same path.
 */
#include "core/part_library/store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/commands/command_table.h"
#include "core/dxf/dxf_reader.h"
#include "core/files/file_io.h"
#include "core/platform.h"
#include "core/text/utf8.h"
#include "system_error_texts.h"

namespace kerfwise {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Tests set `chosen`, `app_data` and `millis` before a command and read the dialog title and
// filters back afterwards. The folder and single-file pickers answer with no choice.
class FakePlatform : public Platform {
 public:
  std::vector<fs::path> chosen;
  fs::path app_data;
  // The clock stands still, so the expected keys below can spell this number out.
  std::int64_t millis = 1700000000123;
  std::string dialog_title;
  std::vector<FileFilter> dialog_filters;

  std::optional<fs::path> pick_folder(std::string_view) override { return std::nullopt; }
  std::optional<fs::path> pick_file(std::string_view, const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
  std::vector<fs::path> pick_files(std::string_view title,
                                   const std::vector<FileFilter>& filters) override {
    dialog_title = title;
    dialog_filters = filters;
    return chosen;
  }
  std::optional<std::string> open_file_manager(const fs::path&) override { return std::nullopt; }
  fs::path app_data_folder() override { return app_data; }
  std::int64_t now_millis() override { return millis; }
};

// Binary mode stops Windows from translating CR LF, which would hide a changed line end. A file
// that cannot be opened reads as an empty string, so comparing it with a drawing's text still
// fails.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary: it is flushed and closed when this statement ends, so the next one
// can read the bytes.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A square of lines from (0, 0) to (4, 2), CR LF line ends, with a handle.
const std::string kSquare =
    "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n5\r\n2A\r\n10\r\n0\r\n20\r\n0\r\n11\r\n4\r\n"
    "21\r\n2\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
const std::string kInsert =
    "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nBLK\n10\n5\n20\n5\n0\nENDSEC\n0\nEOF\n";

class PartLibraryStore : public testing::Test {
 protected:
  void SetUp() override {
    // Unique per run and test: other checkouts may run these tests at the same time.
    root_ = fs::temp_directory_path() /
            ("kerfwise-store-" + std::to_string(std::random_device{}()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "chosen");
    // Only named here, not created, so a test can tell whether the store made the folder.
    platform_.app_data = root_ / "app-data";
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path chosen_file(const std::string& name, const std::string& bytes) {
    const fs::path path = root_ / "chosen" / name;
    write_bytes(path, bytes);
    return path;
  }
  fs::path library() const { return platform_.app_data / "part-library"; }

  // The store's two commands as the bridge serves them: the JSON result or the failure text.
  Expected<Json> answer_of(std::string_view command, const Json& args) {
    CommandAnswer answer = invoke_command(command, args.dump(), platform_);
    // A refused command and a failed one both become plain failure text here; a test that must
    // tell them apart calls `invoke_command` itself.
    if (answer.kind != CommandAnswer::Kind::ok) return fail(answer.error);
    return std::move(answer.result);
  }
  // The explicit object matters: a default `Json` is null and would be sent as "null" instead of
  // "{}".
  Expected<Json> pick_and_store() { return answer_of("pick_and_store_part_files", Json::object()); }
  Expected<Json> delete_stored(std::string_view key) {
    return answer_of("delete_library_part_file", {{"libraryKey", key}});
  }

  fs::path root_;
  FakePlatform platform_;
};

TEST_F(PartLibraryStore, CancelledDialogAnswersAnEmptyArrayAndCreatesNothing) {
  const Expected<Json> records = pick_and_store();
  ASSERT_TRUE(records.ok()) << records.error();
  EXPECT_EQ(records->dump(), "[]");
  EXPECT_EQ(platform_.dialog_title, "Add DXF Parts to Kerfwise Part Library");
  ASSERT_EQ(platform_.dialog_filters.size(), 1u);
  EXPECT_EQ(platform_.dialog_filters[0].name, "DXF Files");
  EXPECT_EQ(platform_.dialog_filters[0].extensions, (std::vector<std::string>{"dxf", "DXF"}));
  EXPECT_FALSE(fs::exists(platform_.app_data));
}

TEST_F(PartLibraryStore, StoresByteForByteCopiesUnderKeysAndAnswersRecordsInOrder) {
  const fs::path shelf = chosen_file("Shelf.left.dxf", kSquare);
#if defined(_WIN32)
  // Windows refuses ":" and "?" in a name; blanks around the stem still need trimming.
  const std::string odd_name = " A;B .dxf", odd_stem = " A;B ", odd_key = "1700000000123-2-A;B.dxf";
#else
  // The stem " A:B? " loses its outer blanks and has ":" and "?" replaced, giving "A_B_" in the
  // key, while the record keeps the file name and part number as picked.
  const std::string odd_name = " A:B? .dxf", odd_stem = " A:B? ",
                    odd_key = "1700000000123-2-A_B_.dxf";
#endif
  const fs::path odd = chosen_file(odd_name, kInsert);
  // The same file is picked twice: clock and name are equal, so only the position in the middle of
  // the key keeps the two copies apart.
  platform_.chosen = {shelf, shelf, odd};

  const Expected<Json> records = pick_and_store();
  ASSERT_TRUE(records.ok()) << records.error();
  ASSERT_EQ(records->size(), 3u);
  // Comparing the dumped text also pins the order of the fields, which `ordered_json` keeps as
  // inserted. The one LINE runs from (0, 0) to (4, 2), hence width 4.0, height 2.0 and one entity.
  EXPECT_EQ((*records)[0].dump(),
            R"({"libraryKey":"1700000000123-0-Shelf.left.dxf","fileName":"Shelf.left.dxf",)"
            R"("partNumber":"Shelf.left","width":4.0,"height":2.0,"entityCount":1,)"
            R"("entityTypes":["LINE"],"warnings":[],"supported":true})");
  EXPECT_EQ((*records)[1]["libraryKey"], "1700000000123-1-Shelf.left.dxf");
  // An unsupported drawing is still stored and gets a record, with the reasons in `warnings` and a
  // zero size because no bounding box was found.
  EXPECT_EQ((*records)[2].dump(),
            R"({"libraryKey":")" + odd_key + R"(","fileName":")" + odd_name +
                R"(",)"
                R"("partNumber":")" +
                odd_stem +
                R"(","width":0.0,"height":0.0,"entityCount":1,)"
                R"("entityTypes":["INSERT"],"warnings":["Part Library v1 cannot safely translate )"
                R"(these DXF entity types yet: INSERT. Re-save/explode the part to basic lines, )"
                R"(arcs, circles, polylines, ellipses, or splines.","Could not determine a 2D )"
                R"(bounding box for this drawing."],"supported":false})");
  EXPECT_EQ(file_bytes(library() / "1700000000123-0-Shelf.left.dxf"), kSquare);
  EXPECT_EQ(file_bytes(library() / "1700000000123-1-Shelf.left.dxf"), kSquare);
  EXPECT_EQ(file_bytes(library() / odd_key), kInsert);
}

TEST_F(PartLibraryStore, KeysNamesAndStems) {
  EXPECT_EQ(library_key(5, 0, "Side"), "5-0-Side.dxf");
  // Slashes become underscores and the leading dots go, so this stem cannot lead out of the
  // library folder.
  EXPECT_EQ(library_key(1700000000123, 12, "../etc/x"), "1700000000123-12-_etc_x.dxf");
  EXPECT_EQ(library_key(1, 1, " . "), "1-1-Untitled.dxf");

  // The key drops a leading dot, and a name without an extension still gets ".dxf". The path
  // ending in ".." gives no usable name, so the error goes by its place in the list: index 2 is
  // "Part-3", counted from one.
  platform_.chosen = {chosen_file(".hidden", kSquare), chosen_file("NoDot", kSquare),
                      root_ / "chosen" / ".."};
  const Expected<Json> records = pick_and_store();
  ASSERT_FALSE(records.ok());  // the last path is a folder: reading it fails
  // `rfind` at position 0 tests for the prefix only; the system's reason after it differs between
  // platforms.
  EXPECT_EQ(records.error().rfind("Could not read Part-3.dxf: ", 0), 0u) << records.error();
  EXPECT_TRUE(fs::exists(library() / "1700000000123-0-hidden.dxf"));
  EXPECT_TRUE(fs::exists(library() / "1700000000123-1-NoDot.dxf"));
}

TEST_F(PartLibraryStore, FailureTextsAndWhatStaysBehind) {
  const fs::path good = chosen_file("Good.dxf", kSquare);
  const fs::path empty_section =
      chosen_file("Bracket.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  // The byte 0xF6 is a letter in Latin-1 but cannot occur in UTF-8. The escape ends there because
  // "l" is not a hex digit.
  const fs::path latin1 =
      chosen_file("Latin.dxf", "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nK\xF6ln\n");
  const fs::path after = chosen_file("After.dxf", kSquare);

  struct Case {
    const char* name;
    std::vector<fs::path> chosen;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"analysis failure",
       {good, empty_section, after},
       "Bracket.dxf: No ENTITIES section was found in this DXF."},
      {"not UTF-8",
       {good, latin1, after},
       "Could not read Latin.dxf: stream did not contain valid UTF-8"},
      {"missing file",
       {good, root_ / "chosen" / "Gone.dxf", after},
       "Could not read Gone.dxf: " + system_error_text(SystemError::missing_file)},
  };
  for (const Case& c : cases) {
    // The clock does not move, so each case stores "Good.dxf" under the same key; a copy left from
    // the case before would hide a missing one.
    fs::remove_all(platform_.app_data);
    platform_.chosen = c.chosen;
    const Expected<Json> records = pick_and_store();
    ASSERT_FALSE(records.ok()) << c.name;
    EXPECT_EQ(records.error(), c.message) << c.name;
    // The file before the failing one keeps its copy; the failing one and those after it are
    // neither copied nor looked at.
    std::vector<std::string> stored;
    for (const auto& entry : fs::directory_iterator(library())) {
      stored.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(stored, std::vector<std::string>{"1700000000123-0-Good.dxf"}) << c.name;
  }
}

TEST_F(PartLibraryStore, FolderClockAndCopyFailures) {
  platform_.chosen = {chosen_file("Good.dxf", kSquare)};

  // Joined to "part-library", an empty path would name a folder in the working directory, so the
  // store must answer with an error instead.
  platform_.app_data = fs::path();
  Expected<Json> records = pick_and_store();
  ASSERT_FALSE(records.ok());
  EXPECT_EQ(records.error(), "unknown path");

  platform_.app_data = chosen_file("not-a-folder", "x");
  records = pick_and_store();
  ASSERT_FALSE(records.ok());
  EXPECT_EQ(records.error(), system_error_text(SystemError::file_in_the_way_of_a_folder));

  platform_.app_data = root_ / "app-data";
  platform_.millis = -1;
  records = pick_and_store();
  ASSERT_FALSE(records.ok());
  EXPECT_EQ(records.error(), "second time provided was later than self");

  platform_.millis = 42;
  {
    const ScopedWriteFault fault(ScopedWriteFault::Stage::write, ENOSPC, 3);
    records = pick_and_store();
  }
  ASSERT_FALSE(records.ok());
  EXPECT_EQ(records.error(),
            "Could not copy Good.dxf into the Part Library: No space left on device (os error 28)");
  // A copy that failed part way must not stay under its key, where it could pass for a whole
  // drawing.
  EXPECT_FALSE(fs::exists(library() / "42-0-Good.dxf"));
}

TEST_F(PartLibraryStore, DeleteStaysInsideTheLibraryFolder) {
  fs::create_directories(library());
  write_bytes(library() / "7-0-Side.dxf", kSquare);
  write_bytes(platform_.app_data / "victim.dxf", kSquare);
  // Sits where the cleaned-up form of "../victim.dxf" points, so the checks below show which of
  // the two files the delete hit.
  write_bytes(library() / "_victim.dxf", kSquare);

  Expected<Json> answer = delete_stored("7-0-Side.dxf");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_TRUE(answer->is_null());
  EXPECT_FALSE(fs::exists(library() / "7-0-Side.dxf"));
  answer = delete_stored("7-0-Side.dxf");  // twice: nothing to do
  EXPECT_TRUE(answer.ok());

  // "../victim.dxf" becomes "_victim.dxf" inside the folder; the file outside stays.
  answer = delete_stored("../victim.dxf");
  EXPECT_TRUE(answer.ok());
  EXPECT_TRUE(fs::exists(platform_.app_data / "victim.dxf"));
  EXPECT_FALSE(fs::exists(library() / "_victim.dxf"));
  // A key of nothing but dots must remove neither the library folder nor its parent.
  EXPECT_TRUE(delete_stored("..").ok());
  EXPECT_TRUE(fs::exists(library()));

  // The folder has content, so the last check on it would notice a recursive delete.
  fs::create_directories(library() / "Folder.dxf" / "inside");
  answer = delete_stored("Folder.dxf");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), system_error_text(SystemError::folder_in_the_way_of_a_file));
  EXPECT_TRUE(fs::exists(library() / "Folder.dxf" / "inside"));

  fs::remove_all(platform_.app_data);
  EXPECT_TRUE(delete_stored("x.dxf").ok());
  EXPECT_TRUE(fs::is_directory(library()));  // located, and so created
}

TEST_F(PartLibraryStore, ServedThroughTheCommandTable) {
  platform_.chosen = {chosen_file("Good.dxf", kSquare)};
  CommandAnswer answer = invoke_command("pick_and_store_part_files", R"({"extra":1})", platform_);
  ASSERT_EQ(answer.kind, CommandAnswer::Kind::ok) << answer.error;
  EXPECT_EQ(answer.result[0]["libraryKey"], "1700000000123-0-Good.dxf");

  answer = invoke_command("delete_library_part_file",
                          R"({"libraryKey":"1700000000123-0-Good.dxf"})", platform_);
  ASSERT_EQ(answer.kind, CommandAnswer::Kind::ok) << answer.error;
  EXPECT_TRUE(answer.result.is_null());
  EXPECT_FALSE(fs::exists(library() / "1700000000123-0-Good.dxf"));

  // A value of the wrong type is `refused`, whereas the unknown argument `extra` above did no
  // harm.
  answer = invoke_command("delete_library_part_file", R"({"libraryKey":5})", platform_);
  EXPECT_EQ(answer.kind, CommandAnswer::Kind::refused);
  EXPECT_EQ(answer.error.rfind("invalid args", 0), 0u) << answer.error;
}

// Drawings from real CAD programs and other readers' test suites: every one that is UTF-8
// stores, or fails with the file name and one of the reader's messages. A few are pinned to
// what they hold: line ends, polylines with SEQEND, an empty ENTITIES section, a Latin-1 text.
TEST_F(PartLibraryStore, EverySampleDrawingStoresOrFailsWithAReaderMessage) {
  // File name to outcome: "supported W x H", "unsupported", or the error text.
  const std::map<std::string, std::string> known = {
      {"dxfjs__squareandcircle.dxf", "supported 10 x 10"},
      {"dxfjs__lwpolylines.dxf", "supported 80 x 120"},
      {"jbview__solidtid23.dxf", "supported 50 x 20"},
      {"dxfjs__hatches.dxf", "unsupported"},
      {"ezdxf__small_r14.dxf", "ezdxf__small_r14.dxf: No ENTITIES section was found in this DXF."},
      {"ezdxf__ASCII_R12.dxf",
       "Could not read ezdxf__ASCII_R12.dxf: stream did not contain valid UTF-8"},
  };
  const fs::path samples = KERFWISE_DXF_SAMPLES;
  ASSERT_TRUE(fs::is_directory(samples)) << samples;
  std::size_t drawings = 0;
  // Counts the pinned samples that were met; a renamed or removed one would otherwise drop its
  // check without a failure.
  std::size_t pinned = 0;
  for (const auto& entry : fs::directory_iterator(samples)) {
    std::string extension = entry.path().extension().string();
    if (extension != ".dxf" && extension != ".DXF") continue;
    ++drawings;
    const std::string name = entry.path().filename().string();
    const std::string bytes = file_bytes(entry.path());
    fs::remove_all(platform_.app_data);
    platform_.chosen = {entry.path()};
    const Expected<Json> records = pick_and_store();
    std::string outcome;
    if (records.ok()) {
      ASSERT_EQ(records->size(), 1u) << name;
      const Json& record = (*records)[0];
      EXPECT_EQ(record["fileName"], name);
      EXPECT_EQ(file_bytes(library() / record["libraryKey"].get<std::string>()), bytes) << name;
      std::ostringstream text;
      // Stream output leaves out trailing zeros, so a width of 10.0 prints as "10" and can match
      // "supported 10 x 10".
      if (record["supported"].get<bool>()) {
        text << "supported " << record["width"].get<double>() << " x "
             << record["height"].get<double>();
      } else {
        text << "unsupported";
      }
      outcome = text.str();
    } else if (!is_valid_utf8(bytes)) {
      // The sample's own bytes decide which error is due: invalid UTF-8 must be reported as
      // unreadable, not with a reader message.
      outcome = records.error();
      EXPECT_EQ(outcome, "Could not read " + name + ": stream did not contain valid UTF-8");
    } else {
      outcome = records.error();
      const std::string prefix = name + ": ";
      ASSERT_EQ(outcome.rfind(prefix, 0), 0u) << outcome;
      const std::string message = outcome.substr(prefix.size());
      // The group code message goes on after a space, so only its start is compared; the other
      // three must match in full.
      const bool reader_message =
          message == kBinaryDxfMessage || message == kNoEntitiesSectionMessage ||
          message == kNoDrawableEntitiesMessage ||
          message.rfind(std::string(kInvalidGroupCodeMessage) + " ", 0) == 0;
      EXPECT_TRUE(reader_message) << name << ": " << message;
    }
    if (const auto it = known.find(name); it != known.end()) {
      ++pinned;
      EXPECT_EQ(outcome, it->second) << name;
    }
  }
  // Adding or removing a sample means changing this number, which also catches an incomplete
  // samples folder.
  EXPECT_EQ(drawings, 31u);
  EXPECT_EQ(pinned, known.size());
}

}  // namespace
}  // namespace kerfwise
