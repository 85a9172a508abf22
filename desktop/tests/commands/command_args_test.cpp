/*
 * Checks how CommandArgs turns the JSON text of a command into typed values, or into one refusal
 * text. build_request assembles a request from raw JSON fragments, read_build reads it through a
 * single CommandArgs, and two tables compare the values read and the exact refusals. The reading
 * calls hand back plain values and the refusal is looked at once at the end, so the order of the
 * reads decides which fault is reported when a request has several.
 */
#include "core/commands/command_args.h"

#include <gtest/gtest.h>

namespace kerfwise {
namespace {

// The request of a Part Library build, with one member replaced by `patch`.
std::string build_request(const std::string& spacing, const std::string& output_folder,
                          const std::string& quantity) {
  // The fragments are inserted as they are: 3 becomes a number and "3" with its quotes a string.
  // An empty output folder leaves the key out altogether, which is a different request from one
  // that says null.
  std::string text = R"({"customer":"Smith","job":"Kitchen","spacing":)" + spacing;
  if (!output_folder.empty()) text += R"(,"outputFolder":)" + output_folder;
  // The member `extra` is one that read_build never asks for; requests carrying it must still be
  // accepted.
  text += R"(,"requests":[{"libraryKey":"k.dxf","partNumber":"P1","material":"MDF","quantity":)" +
          quantity + R"(,"extra":true}]})";
  return text;
}

struct BuildArgs {
  double spacing;
  std::optional<std::string> output_folder;
  std::uint32_t quantity;
};

// Reads a build request in the order the bridge does.
Expected<BuildArgs> read_build(std::string_view text) {
  auto args = CommandArgs::parse("build_part_library_job", text);
  // Text that is not JSON, or not an object, fails here, before there is an argument to name.
  if (!args) return Failure{args.error()};
  // The value is dropped, but the read still checks that the key is there and holds a string.
  args->string("customer");
  args->string("job");
  BuildArgs read{};
  read.spacing = args->number("spacing");
  read.output_folder = args->string_or_null("outputFolder");
  // Reading goes on after a refusal, so objects() must give something that can be looped over even
  // when `requests` is missing or of the wrong type.
  for (ArgReader& request : args->objects("requests")) {
    request.string("libraryKey");
    request.string("partNumber");
    read.quantity = request.whole_number("quantity");
    request.string("material");
  }
  // The first refusal is the one kept: {"job":"K"} lacks customer, spacing and requests, and
  // customer is named. Until this check the values in `read` mean nothing.
  if (args->refusal()) return fail(*args->refusal());
  return read;
}

TEST(CommandArgs, AcceptsWhatTheBridgeAccepts) {
  struct Case {
    std::string spacing, output_folder, quantity;
    double want_spacing;
    std::optional<std::string> want_folder;
    std::uint32_t want_quantity;
  };
  // 4294967295 is the largest 32-bit quantity; the table of refusals has the number after it. A
  // folder that is null and one that is left out both read as no folder.
  const Case cases[] = {
      {"3", R"("/out")", "2", 3.0, "/out", 2},
      {"0.25", "null", "0", 0.25, std::nullopt, 0},
      {"-1.5e0", "", "4294967295", -1.5, std::nullopt, 4294967295u},
      // A whole value written with a zero fraction is still that whole number.
      {"1", "", "3.0", 1.0, std::nullopt, 3},
      {"1", "", "1e2", 1.0, std::nullopt, 100},
  };
  for (const Case& c : cases) {
    const std::string text = build_request(c.spacing, c.output_folder, c.quantity);
    auto read = read_build(text);
    ASSERT_TRUE(read.ok()) << text << ": " << read.error();
    EXPECT_EQ(read->spacing, c.want_spacing) << text;
    EXPECT_EQ(read->output_folder, c.want_folder) << text;
    EXPECT_EQ(read->quantity, c.want_quantity) << text;
  }
}

TEST(CommandArgs, RefusesNamingTheArgumentAndTheCommand) {
  struct Case {
    std::string request;
    std::string refusal;
  };
  // It starts with the backquote that closes the argument's name, so each case writes only the
  // opening one.
  const std::string cmd = "` for command `build_part_library_job`: ";
  // A fault inside the array is reported under the outer argument `requests`, followed by the
  // item, counted from 0, and the member.
  const Case cases[] = {
      {build_request(R"("3")", "", "1"),
       "invalid args `spacing" + cmd + "expected a number, found a string"},
      {build_request("null", "", "1"),
       "invalid args `spacing" + cmd + "expected a number, found null"},
      {build_request("1", "3", "1"),
       "invalid args `outputFolder" + cmd + "expected a string or null, found a number"},
      {build_request("1", "", "2.5"),
       "invalid args `requests" + cmd +
           "item 0, member `quantity`: expected a whole number from 0 to 4294967295, found 2.5"},
      {build_request("1", "", "-1"),
       "invalid args `requests" + cmd +
           "item 0, member `quantity`: expected a whole number from 0 to 4294967295, found -1"},
      {build_request("1", "", R"("3")"),
       "invalid args `requests" + cmd +
           "item 0, member `quantity`: expected a whole number from 0 to 4294967295, found a "
           "string"},
      {build_request("1", "", "4294967296"),
       "invalid args `requests" + cmd +
           "item 0, member `quantity`: expected a whole number from 0 to 4294967295, found "
           "4294967296"},
      {build_request("1", "", "-0.5"),
       "invalid args `requests" + cmd +
           "item 0, member `quantity`: expected a whole number from 0 to 4294967295, found -0.5"},
      {R"({"customer":"S","job":"K","spacing":1,"requests":[{"libraryKey":"k","partNumber":"P","material":"M"}]})",
       "invalid args `requests" + cmd + "item 0, member `quantity`: missing required key"},
      {R"({"customer":"S","job":"K","spacing":1,"requests":[7]})",
       "invalid args `requests" + cmd + "expected an array of objects, item 0 is a number"},
      {R"({"customer":"S","job":"K","spacing":1,"requests":{}})",
       "invalid args `requests" + cmd + "expected an array of objects, found an object"},
      {R"({"job":"K"})", "invalid args `customer" + cmd + "missing required key"},
      {R"({"customer":null})", "invalid args `customer" + cmd + "expected a string, found null"},
      {R"([])",
       "invalid args for command `build_part_library_job`: the arguments must be a JSON object, "
       "found an array"},
      {R"({"customer":)",
       "invalid args for command `build_part_library_job`: the arguments are not valid JSON"},
  };
  for (const Case& c : cases) {
    auto read = read_build(c.request);
    ASSERT_FALSE(read.ok()) << c.request;
    EXPECT_EQ(read.error(), c.refusal) << c.request;
  }
}

}  // namespace
}  // namespace kerfwise
