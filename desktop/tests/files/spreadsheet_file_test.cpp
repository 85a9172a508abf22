#include "core/files/spreadsheet_file.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/commands/command_table.h"
#include "core/text/base64.h"
#include "fake_platform.h"
#include "system_error_texts.h"
#include "temp_folder.h"

namespace kerfwise {
namespace {

using nlohmann::json;
using Kind = CommandAnswer::Kind;

// Every byte value, so a sign or a dropped zero shows.
std::string all_bytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

TEST(Base64, EncodesAndDecodesEveryLength) {
  const std::pair<std::string, std::string> known[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bytes, text] : known) {
    EXPECT_EQ(base64_encode(bytes), text);
    EXPECT_EQ(base64_decode(text), bytes) << text;
  }
  const std::string bytes = all_bytes();
  for (std::size_t length = 0; length <= 6; ++length) {
    const std::string part = bytes.substr(250 - length, length + 3);
    EXPECT_EQ(base64_decode(base64_encode(part)), part);
  }
  EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
}

TEST(Base64, RefusesTextThatIsNotPaddedBase64) {
  for (const char* text :
       {"Zg", "Zg=", "Z===", "Zg=a", "Zm=v", "Zm9v\nYmFy", "Zm9v YmFy", "Zm9*", "Zg==Zm8="}) {
    EXPECT_EQ(base64_decode(text), std::nullopt) << text;
  }
}

class SpreadsheetFiles : public ::testing::Test {
 protected:
  CommandAnswer invoke(std::string_view name, const json& args) {
    return invoke_command(name, args.dump(), platform);
  }
  TempFolder folder;
  FakePlatform platform;
};

TEST_F(SpreadsheetFiles, PickAnswersTheBytesWholeAndNamesTheDialogByPurpose) {
  // A workbook is binary: NUL bytes and bytes that are no UTF-8 come through unchanged.
  const std::string bytes = "PK\x03\x04" + all_bytes();
  write_bytes(folder / "Smith Kitchen.xlsx", bytes);
  platform.picks = {folder / "Smith Kitchen.xlsx"};
  const auto answer = invoke("pick_spreadsheet_file", json::object());
  ASSERT_EQ(answer.kind, Kind::ok) << answer.error;
  EXPECT_EQ(answer.result["fileName"], "Smith Kitchen.xlsx");
  EXPECT_EQ(answer.result["size"], bytes.size());
  EXPECT_EQ(base64_decode(answer.result["contentBase64"].get<std::string>()), bytes);
  ASSERT_EQ(platform.last_filters.size(), 1u);
  EXPECT_EQ(platform.last_filters[0].extensions,
            (std::vector<std::string>{"xlsx", "ods", "csv", "tsv", "txt"}));

  EXPECT_EQ(invoke("pick_spreadsheet_file", {{"purpose", "productionList"}}).kind, Kind::ok);
  EXPECT_EQ(invoke("pick_spreadsheet_file", {{"purpose", "cutList"}}).kind, Kind::ok);
  EXPECT_EQ(platform.dialog_titles,
            (std::vector<std::string>{"Import Cut List", "Import Part Production List",
                                      "Import Cut List"}));

  platform.picks.clear();
  const auto cancelled = invoke("pick_spreadsheet_file", json::object());
  EXPECT_EQ(cancelled.kind, Kind::ok);
  EXPECT_TRUE(cancelled.result.is_null());

  const auto refused = invoke("pick_spreadsheet_file", {{"purpose", "labels"}});
  EXPECT_EQ(refused.kind, Kind::refused);
  EXPECT_EQ(refused.error,
            "invalid args `purpose` for command `pick_spreadsheet_file`: expected \"cutList\" or "
            "\"productionList\", found \"labels\"");
}

TEST_F(SpreadsheetFiles, PickRefusesFilesPastTheLimitAndReportsReadFailures) {
  const auto big = folder / "Whole Year.csv";
  write_bytes(big, "");
  std::filesystem::resize_file(big, kMostSpreadsheetBytes + 1);
  platform.picks = {big};
  const auto refused = invoke("pick_spreadsheet_file", json::object());
  EXPECT_EQ(refused.kind, Kind::failed);
  EXPECT_EQ(refused.error,
            "\"Whole Year.csv\" is larger than 20 MB; Kerfwise imports smaller files.");

  std::filesystem::resize_file(big, kMostSpreadsheetBytes);
  const auto at_limit = invoke("pick_spreadsheet_file", json::object());
  ASSERT_EQ(at_limit.kind, Kind::ok) << at_limit.error;
  EXPECT_EQ(at_limit.result["size"], kMostSpreadsheetBytes);

  platform.picks = {folder / "gone.xlsx"};
  const auto missing = invoke("pick_spreadsheet_file", json::object());
  EXPECT_EQ(missing.kind, Kind::failed);
  EXPECT_EQ(missing.error, system_error_text(SystemError::missing_file));
}

TEST_F(SpreadsheetFiles, SaveWritesBase64ContentAsBytesAndKeepsTheEarlierFileOnBadInput) {
  const json place = {{"baseFolder", folder.path().string()},
                      {"customer", "Smith"},
                      {"job", "Kitchen"},
                      {"category", "Reports"},
                      {"fileName", "Smith - Kitchen - Cut List.xlsx"}};
  const auto target = folder / "Smith" / "Kitchen" / "Reports" / "Smith - Kitchen - Cut List.xlsx";
  const std::string bytes = all_bytes();
  json args = place;
  args["contentBase64"] = base64_encode(bytes);
  const auto saved = invoke("save_output_file", args);
  ASSERT_EQ(saved.kind, Kind::ok) << saved.error;
  EXPECT_EQ(saved.result, target.string());
  EXPECT_EQ(read_bytes(target), bytes);

  struct Case {
    json extra;
    std::string error;
  };
  const Case cases[] = {
      {{{"contentBase64", "not base64!"}},
       "invalid args `contentBase64` for command `save_output_file`: not base64 text"},
      {{{"contentBase64", "Zm9v"}, {"content", "foo"}},
       "invalid args for command `save_output_file`: give `content` or `contentBase64`, not "
       "both"},
      {{{"contentBase64", 12}},
       "invalid args `contentBase64` for command `save_output_file`: expected a string or null, "
       "found a number"},
  };
  for (const Case& c : cases) {
    json bad = place;
    bad.update(c.extra);
    const auto answer = invoke("save_output_file", bad);
    EXPECT_EQ(answer.kind, Kind::refused) << c.extra.dump();
    EXPECT_EQ(answer.error, c.error);
    EXPECT_EQ(read_bytes(target), bytes) << c.extra.dump();
  }
}

}  // namespace
}  // namespace kerfwise
