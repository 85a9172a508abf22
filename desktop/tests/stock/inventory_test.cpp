// The offcut inventory against real SQLite files in a scratch data folder.
#include "core/stock/inventory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "stock/first_schema.h"
#include "temp_folder.h"

namespace kerfwise {
namespace {

namespace fs = std::filesystem;

NewOffcut offcut_of(std::string material, double width, double length,
                    LengthUnit unit = LengthUnit::millimetres) {
  NewOffcut offcut;
  offcut.material = std::move(material);
  offcut.width = width;
  offcut.length = length;
  offcut.unit = unit;
  return offcut;
}

std::vector<std::string> codes_of(const std::vector<Offcut>& offcuts) {
  std::vector<std::string> codes;
  for (const Offcut& offcut : offcuts) codes.push_back(offcut.code);
  return codes;
}

// Runs statements on a file directly, as an older or newer program would have left it.
void run_sql(const fs::path& path, const std::string& sql) {
  auto opened = sql::Database::open(path);
  ASSERT_TRUE(std::holds_alternative<sql::Database>(opened));
  const auto error = std::get<sql::Database>(opened).exec(sql);
  ASSERT_FALSE(error) << error->message;
}

class InventoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.app_data = folder / "data";
    platform.millis = 1799000000000;  // 2027-01-03 (UTC)
  }
  Inventory open() {
    Expected<Inventory> inventory = Inventory::open(platform);
    EXPECT_TRUE(inventory) << (inventory ? "" : inventory.error());
    return std::move(*inventory);
  }
  std::vector<Offcut> all() {
    auto listed = open().list(std::nullopt);
    EXPECT_TRUE(listed) << (listed ? "" : listed.error());
    return listed ? *listed : std::vector<Offcut>{};
  }
  fs::path file() const { return platform.app_data / kInventoryFileName; }

  TempFolder folder;
  FakePlatform platform;
};

TEST_F(InventoryTest, SizesComeBackAsTypedAndCodesAreNeverGivenTwice) {
  NewOffcut birch = offcut_of("Birch Ply", 23.875, 30.5, LengthUnit::inches);
  birch.thickness = 0.75;
  birch.grain = Grain::along_length;
  birch.job = "Smith";
  birch.sheet = 2;
  const auto added = open().add({birch, offcut_of("MDF", 600.1, 1220)});
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(codes_of(*added), (std::vector<std::string>{"OC-000001", "OC-000002"}));

  const auto listed = all();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].width, 23.875);
  EXPECT_EQ(listed[0].unit, LengthUnit::inches);
  EXPECT_EQ(listed[0].added, "2027-01-03");
  EXPECT_EQ(listed[0].sheet, 2);
  const Offcut metric = in_unit(listed[0], LengthUnit::millimetres);
  EXPECT_EQ(metric.width, 606.425);
  EXPECT_EQ(metric.thickness, 19.05);
  EXPECT_EQ(listed[1].width, 600.1);

  // A removed offcut's code is not given again, and it can come back with it.
  const auto removed = open().remove({"OC-000002"});
  ASSERT_TRUE(removed) << removed.error();
  const auto next = open().add({offcut_of("MDF", 100, 200)});
  ASSERT_TRUE(next) << next.error();
  EXPECT_EQ(next->front().code, "OC-000003");
  NewOffcut back = offcut_of("MDF", 600.1, 1220);
  back.code = "OC-000002";
  back.added = "2026-12-01";
  const auto restored = open().add({back});
  ASSERT_TRUE(restored) << restored.error();
  EXPECT_EQ(all()[1].added, "2026-12-01");
  EXPECT_EQ(codes_of(all()), (std::vector<std::string>{"OC-000001", "OC-000002", "OC-000003"}));

  // Restored codes past the counter keep later codes past them.
  back.code = "OC-000041";
  ASSERT_TRUE(open().add({back}));
  EXPECT_EQ(open().add({offcut_of("MDF", 1, 1)})->front().code, "OC-000042");

  const auto mdf = open().list(std::string("MDF"));
  ASSERT_TRUE(mdf);
  EXPECT_EQ(mdf->size(), 4u);
}

TEST_F(InventoryTest, EditChangesOneOffcutInTheAskedUnit) {
  ASSERT_TRUE(open().add({offcut_of("MDF", 600, 1200)}));
  OffcutEdit edit;
  edit.unit = LengthUnit::inches;
  edit.width = 20;
  edit.note = "by the door";
  const auto edited = open().edit("OC-000001", edit);
  ASSERT_TRUE(edited) << edited.error();
  EXPECT_EQ(edited->before.width, 600);
  // Both sizes read back exactly in the unit each was typed in.
  const Offcut after = all().front();
  EXPECT_EQ(in_unit(after, LengthUnit::inches).width, 20);
  EXPECT_EQ(in_unit(after, LengthUnit::millimetres).length, 1200);
  EXPECT_EQ(after.note, "by the door");

  // An offcut typed in inches edited in millimetres keeps its inch sizes too.
  NewOffcut inches = offcut_of("Birch", 23.875, 47.5, LengthUnit::inches);
  ASSERT_TRUE(open().add({inches}));
  edit.unit = LengthUnit::millimetres;
  edit.width = 301.7;
  ASSERT_TRUE(open().edit("OC-000002", edit));
  const Offcut birch = all().front();
  EXPECT_EQ(in_unit(birch, LengthUnit::inches).length, 47.5);
  EXPECT_EQ(in_unit(birch, LengthUnit::millimetres).width, 301.7);
}

TEST_F(InventoryTest, MarkCutUndoesOnlyTheLatestMarkOnce) {
  ASSERT_TRUE(open().add({offcut_of("MDF", 600, 1200), offcut_of("MDF", 500, 500)}));
  const auto first = open().mark_job_cut("Kitchen 1", {"OC-000001"}, {offcut_of("MDF", 300, 900)});
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(codes_of(first->removed), std::vector<std::string>{"OC-000001"});
  EXPECT_EQ(first->added.front().job, "Kitchen 1");
  EXPECT_EQ(codes_of(all()), (std::vector<std::string>{"OC-000002", "OC-000003"}));

  const auto second = open().mark_job_cut("Kitchen 2", {"OC-000003"},
                                          {offcut_of("MDF", 250, 400), offcut_of("MDF", 200, 300)});
  ASSERT_TRUE(second) << second.error();
  const auto undone = open().undo_mark_job_cut();
  ASSERT_TRUE(undone) << undone.error();
  EXPECT_EQ(undone->job, "Kitchen 2");
  EXPECT_EQ(codes_of(undone->restored), std::vector<std::string>{"OC-000003"});
  EXPECT_EQ(codes_of(undone->removed), (std::vector<std::string>{"OC-000004", "OC-000005"}));
  EXPECT_EQ(codes_of(all()), (std::vector<std::string>{"OC-000002", "OC-000003"}));

  // The mark before the latest is no longer undoable, nor is the latest twice.
  const auto again = open().undo_mark_job_cut();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "There is no Mark as Cut to undo.");
  EXPECT_EQ(codes_of(all()), (std::vector<std::string>{"OC-000002", "OC-000003"}));
}

TEST_F(InventoryTest, BadInputChangesNothing) {
  struct Case {
    const char* name;
    std::function<std::optional<std::string>(Inventory&)> run;  // the failure text
    const char* says;
  };
  auto error_of = [](const auto& result) -> std::optional<std::string> {
    if (result) return std::nullopt;
    return result.error();
  };
  auto with = [](NewOffcut offcut, auto change) {
    change(offcut);
    return offcut;
  };
  const NewOffcut good = offcut_of("MDF", 100, 100);
  const std::vector<Case> cases = {
      {"zero width",
       [&](Inventory& i) {
         return error_of(i.add({good, offcut_of("MDF", 0, 100)}));
       },
       "offcut 2: width must be greater than 0, found 0"},
      {"negative length", [&](Inventory& i) { return error_of(i.add({offcut_of("MDF", 10, -5)})); },
       "offcut 1: length must be greater than 0, found -5"},
      {"no material", [&](Inventory& i) { return error_of(i.add({offcut_of(" ", 10, 10)})); },
       "offcut 1: no material given"},
      {"zero thickness",
       [&](Inventory& i) {
         return error_of(i.add({with(good, [](NewOffcut& o) { o.thickness = 0.0; })}));
       },
       "offcut 1: thickness must be greater than 0, found 0"},
      {"restoring a code that is there",
       [&](Inventory& i) {
         return error_of(i.add({good, with(good, [](NewOffcut& o) { o.code = "OC-000001"; })}));
       },
       "offcut 2: offcut OC-000001 is already in the inventory, so it cannot be restored."},
      {"removing an unknown code",
       [&](Inventory& i) {
         return error_of(i.remove({"OC-000001", "OC-000099"}));
       },
       "There is no offcut OC-000099 in the inventory."},
      {"editing an unknown code",
       [&](Inventory& i) { return error_of(i.edit("OC-000099", OffcutEdit{})); },
       "There is no offcut OC-000099 in the inventory."},
      {"editing to a zero size",
       [&](Inventory& i) {
         OffcutEdit edit;
         edit.length = 0.0;
         return error_of(i.edit("OC-000001", edit));
       },
       "length must be greater than 0, found 0"},
      {"marking with a used offcut that is gone",
       [&](Inventory& i) {
         return error_of(i.mark_job_cut("K", {"OC-000001", "OC-000001"}, {good}));
       },
       "Offcut OC-000001 is no longer in the inventory: it was used or removed since the layout "
       "was made."},
      {"marking with a bad leftover",
       [&](Inventory& i) {
         return error_of(i.mark_job_cut("K", {"OC-000001"}, {offcut_of("", 10, 10)}));
       },
       "leftover 1: no material given"},
      {"undo with no mark", [&](Inventory& i) { return error_of(i.undo_mark_job_cut()); },
       "There is no Mark as Cut to undo."},
  };
  ASSERT_TRUE(open().add({good, offcut_of("Birch", 200, 300)}));
  const std::vector<Offcut> before = all();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Inventory inventory = open();
    EXPECT_EQ(c.run(inventory), std::optional<std::string>(c.says));
    const std::vector<Offcut> after = all();
    EXPECT_EQ(codes_of(after), codes_of(before));
    EXPECT_EQ(after.front().width, before.front().width);
  }
  // Nothing refused took a code.
  EXPECT_EQ(open().add({good})->front().code, "OC-000003");
}

TEST_F(InventoryTest, MigratesTheFirstSchemaAfterCopyingItAside) {
  fs::create_directories(platform.app_data);
  run_sql(file(), kFirstSchema);

  const auto listed = all();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1].code, "OC-000007");
  EXPECT_EQ(listed[1].width, 600.5);
  EXPECT_EQ(listed[1].unit, LengthUnit::millimetres);
  EXPECT_EQ(listed[1].grain, Grain::along_length);
  EXPECT_EQ(listed[1].job, "Smith");
  EXPECT_EQ(listed[1].sheet, 3);
  EXPECT_EQ(listed[1].added, "2026-05-01");
  EXPECT_EQ(listed[1].thickness, std::nullopt);
  EXPECT_EQ(open().add({offcut_of("MDF", 1, 1)})->front().code, "OC-000010");
  ASSERT_TRUE(open().mark_job_cut("K", {"OC-000009"}, {}));
  ASSERT_TRUE(open().undo_mark_job_cut());

  // The copy is the first schema's file as it was.
  const fs::path backup = platform.app_data / "offcuts.sqlite.bak-v1";
  ASSERT_TRUE(fs::exists(backup));
  auto copy = sql::Database::open(backup);
  ASSERT_TRUE(std::holds_alternative<sql::Database>(copy));
  auto& db = std::get<sql::Database>(copy);
  EXPECT_EQ(std::get<std::int64_t>(db.query_int("PRAGMA user_version")), 1);
  EXPECT_EQ(std::get<std::int64_t>(db.query_int("SELECT count(*) FROM offcuts")), 2);
}

TEST_F(InventoryTest, ADamagedFileIsSetAsideAndANewOneStarted) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
  };
  const std::vector<Case> cases = {
      {"not a database", [](const fs::path& path) { write_bytes(path, "offcuts, one a line\n"); }},
      {"a page overwritten",
       [](const fs::path& path) {
         std::string bytes = read_bytes(path);
         // The table's pages follow the first; the first keeps the file recognisable.
         for (std::size_t i = 4096 + 8; i < bytes.size(); ++i) bytes[i] = '\x5a';
         write_bytes(path, bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(platform.app_data);
    std::vector<NewOffcut> many(50, offcut_of("MDF", 100, 100));
    ASSERT_TRUE(open().add(many));
    c.damage(file());
    const std::string damaged = read_bytes(file());

    Expected<Inventory> reopened = Inventory::open(platform);
    ASSERT_TRUE(reopened) << reopened.error();
    const std::string aside = "offcuts.sqlite.damaged-20270103-181320";
    EXPECT_EQ(reopened->notice(), "The offcut inventory was damaged; it was set aside as " + aside +
                                      " and a new one started.");
    EXPECT_EQ(read_bytes(platform.app_data / aside), damaged);
    EXPECT_TRUE(reopened->list(std::nullopt)->empty());
    EXPECT_EQ(reopened->add({offcut_of("MDF", 1, 1)})->front().code, "OC-000001");
    // Told once: the new file is sound.
    EXPECT_EQ(open().notice(), std::nullopt);
  }
}

TEST_F(InventoryTest, AFileFromANewerVersionIsRefusedAndLeftAsItIs) {
  ASSERT_TRUE(open().add({offcut_of("MDF", 100, 100)}));
  run_sql(file(), "PRAGMA user_version = 3");
  const std::string bytes = read_bytes(file());
  const Expected<Inventory> refused = Inventory::open(platform);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("was made by a newer version of Kerfwise (schema 3; this "
                                 "version reads up to 2). It was left as it is"),
            std::string::npos)
      << refused.error();
  EXPECT_EQ(read_bytes(file()), bytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(platform.app_data), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kerfwise
