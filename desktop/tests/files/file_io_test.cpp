/*
 * Tests saving, reading and UTF-8 checking with real files in temporary folders, and the
 * conversion of paths to text. A save returns no value on success and an error text on failure; a
 * read returns the content or an error text. After saves, the tests also list the folder, so that
 * a temporary file left behind is noticed. Write failures come from a shared table of faults, each
 * active only inside its own block.
 */
#include "core/files/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "system_error_texts.h"
#include "temp_folder.h"
#include "write_faults.h"

namespace kerfwise {
namespace {

using Names = std::vector<std::string>;

TEST(WriteFileAtomically, CreatesAndReplacesWholeFiles) {
  TempFolder folder;
  const auto target = folder / "report.txt";

  // The CR LF must arrive unchanged, which rules out writing in text mode on Windows, where each
  // line feed would gain another CR.
  EXPECT_EQ(write_file_atomically(target, "first\r\nline"), std::nullopt);
  EXPECT_EQ(read_bytes(target), "first\r\nline");

  // Shorter than the old content, so any bytes left over from it would show.
  EXPECT_EQ(write_file_atomically(target, "2"), std::nullopt);
  EXPECT_EQ(read_bytes(target), "2");

  // Empty content must leave an empty file, not remove the file or skip the save.
  EXPECT_EQ(write_file_atomically(target, ""), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(std::filesystem::file_size(target), 0u);
  EXPECT_EQ(folder_entries(folder.path()), Names{"report.txt"});
}

TEST(WriteFileAtomically, FailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile) {
  for (const WriteFaultCase& c : kWriteFaultCases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps one case's leftovers out of the next one's listing.
    TempFolder folder;
    const auto target = folder / "Smith - Kitchen - MDF.dxf";
    write_bytes(target, "the good old drawing");
    {
      // The inner block ends the fault before the old file is read back and the folder is listed.
      ScopedWriteFault fault(c.stage, c.error, c.bytes_before_failure);
      EXPECT_EQ(write_file_atomically(target, "a new drawing that never lands"), c.text);
    }
    EXPECT_EQ(read_bytes(target), "the good old drawing");
    EXPECT_EQ(folder_entries(folder.path()), Names{"Smith - Kitchen - MDF.dxf"});

    // A failed first save creates nothing at all.
    const auto fresh = folder / "fresh.txt";
    {
      ScopedWriteFault fault(c.stage, c.error, c.bytes_before_failure);
      EXPECT_TRUE(write_file_atomically(fresh, "content").has_value());
    }
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_EQ(folder_entries(folder.path()), Names{"Smith - Kitchen - MDF.dxf"});
  }
}

TEST(WriteFileAtomically, ReportsTheSystemErrorWhenTheFolderIsMissing) {
  TempFolder folder;
  // Missing parent folders are not created by a save; the caller has to do that first.
  EXPECT_EQ(write_file_atomically(folder / "missing" / "a.txt", "x"),
            system_error_text(SystemError::missing_folder));
}

TEST(WriteFileAtomically, ADirectoryInTheWayIsAnErrorAndStaysADirectory) {
  TempFolder folder;
  // The inner folder shows that the contents survive too, not just a directory of the same name.
  std::filesystem::create_directories(folder / "report.txt" / "inside");
  EXPECT_TRUE(write_file_atomically(folder / "report.txt", "x").has_value());
  EXPECT_TRUE(std::filesystem::is_directory(folder / "report.txt" / "inside"));
  EXPECT_EQ(folder_entries(folder.path()), Names{"report.txt"});
}

TEST(ReadUtf8File, KeepsEveryCharacterAndRefusesOtherEncodings) {
  TempFolder folder;
  // The byte-order mark counts as content: the reader returns it, and callers that don't want it
  // must remove it.
  const std::string bom_csv = "\xEF\xBB\xBFPart,Qty\r\nB\xC3\xA4nk,2\r\n";
  write_bytes(folder / "bom.csv", bom_csv);
  auto read = read_utf8_file(folder / "bom.csv");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, bom_csv);

  // "Bänk" saved in a single-byte code page.
  write_bytes(folder / "latin1.csv", "Part,Qty\r\nB\xE4nk,2\r\n");
  auto refused = read_utf8_file(folder / "latin1.csv");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "stream did not contain valid UTF-8");

  // Large files are read and checked in pieces; a character across two pieces is whole, and a
  // bad byte at the very end is still found.
  std::string large(std::size_t{3} << 20, 'x');
  // The euro sign across the first two piece boundaries (pieces of 1 MiB).
  large.replace((std::size_t{1} << 20) - 1, 3, "\xE2\x82\xAC");
  // The first euro sign has one byte before its boundary and two after, this one two before and
  // one after, so both ways to split three bytes are covered. Replacing three bytes with three
  // keeps the size at exactly 3 MiB.
  large.replace((std::size_t{2} << 20) - 2, 3, "\xE2\x82\xAC");
  write_bytes(folder / "large.dxf", large);
  auto large_read = read_utf8_file(folder / "large.dxf");
  ASSERT_TRUE(large_read.ok()) << large_read.error();
  EXPECT_EQ(*large_read, large);
  // The added byte starts a three-byte character that never comes. It lies just past the third
  // full piece, so an unfinished character at the end of the file must be refused as well.
  write_bytes(folder / "large-latin1.dxf", large + "\xE4");
  EXPECT_FALSE(read_utf8_file(folder / "large-latin1.dxf").ok());

  auto missing = read_utf8_file(folder / "missing.csv");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), system_error_text(SystemError::missing_file));

  // On Linux a directory can be opened for reading and fails only at the first read, so errors
  // from reading must be reported as well as those from opening.
  auto directory = read_utf8_file(folder.path());
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error(), system_error_text(SystemError::folder_in_the_way_of_a_file));
}

TEST(IsValidUtf8, AcceptsOnlyStrictUtf8) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ASCII", true},
      {"\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80", true},  // ä € emoji
      {"\xF4\x8F\xBF\xBF", true},                        // U+10FFFF
      {"\xE4", false},                                   // single-byte ä
      {"\xC0\xAF", false},                               // overlong "/"
      {"\xE0\x80\xAF", false},                           // overlong "/"
      {"\xED\xA0\x80", false},                           // surrogate
      {"\xF4\x90\x80\x80", false},                       // above U+10FFFF
      {"\xE2\x82", false},                               // cut short
      {"\x80", false},                                   // stray continuation byte
  };
  // Long ASCII runs are skipped word by word: the same bytes after one must judge the same.
  for (const std::string prefix : {"", "0\r\nLINE\r\n 10\r\n"}) {
    // The longer prefix has 14 bytes. With words of 8 bytes, one word is skipped whole and the
    // tested bytes begin inside the second.
    for (const Case& c : cases) {
      EXPECT_EQ(is_valid_utf8(prefix + c.bytes), c.valid) << prefix << c.bytes;
      // With text after it, a sequence that is cut short must be refused because of the next
      // character, not just because the input ends.
      EXPECT_EQ(is_valid_utf8(prefix + c.bytes + prefix), c.valid) << prefix << c.bytes;
    }
  }
}

#if defined(_WIN32)
TEST(PathToText, ReplacesWhatIsNotUnicode) {
  // Windows paths are UTF-16 that may hold unpaired surrogates.
  EXPECT_EQ(path_to_text(std::filesystem::path(L"C:\\jobs\\K\u00fcche \U0001FAB5.dxf")),
            "C:\\jobs\\K\xC3\xBC"
            "che \xF0\x9F\xAA\xB5.dxf");
  // These two halves would form U+1FAB5 if they stood together. The x between them leaves each
  // unpaired, so each becomes its own U+FFFD, which is EF BF BD in UTF-8.
  const wchar_t lone[] = {L'K', 0xD83E, L'x', 0xDEB5, 0};
  EXPECT_EQ(path_to_text(std::filesystem::path(lone)), "K\xEF\xBF\xBDx\xEF\xBF\xBD");
  EXPECT_EQ(path_to_text(path_from_text("C:\\CNC Output\\M\xC3\xBCller")),
            "C:\\CNC Output\\M\xC3\xBCller");
}
#else
// POSIX paths are plain bytes that need not be UTF-8. The literals are split before "che" because
// c is a hex digit and would be taken into the escape before it.
TEST(PathToText, ReplacesWhatIsNotUnicode) {
  EXPECT_EQ(path_to_text(std::filesystem::path("/jobs/K\xC3\xBC"
                                               "che.dxf")),
            "/jobs/K\xC3\xBC"
            "che.dxf");
  // Each broken sequence becomes one replacement character.
  EXPECT_EQ(path_to_text(std::filesystem::path("/jobs/K\xFC"
                                               "che\xE2\x82.dxf")),
            "/jobs/K\xEF\xBF\xBD"
            "che\xEF\xBF\xBD.dxf");
  // Valid UTF-8 must survive the way to a path and back unchanged.
  EXPECT_EQ(path_to_text(path_from_text("/CNC Output/M\xC3\xBCller")), "/CNC Output/M\xC3\xBCller");
}
#endif

}  // namespace
}  // namespace kerfwise
