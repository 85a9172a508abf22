// The offcut inventory through the real kerfwise-cli, as scripts and two windows use it: each
// run is a process of its own on the same file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli_runner.h"
#include "core/stock/sqlite_db.h"
#include "core/text/path_text.h"
#include "stock/first_schema.h"
#include "temp_folder.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#endif

namespace kerfwise {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class OffcutsCli : public ::testing::Test {
 protected:
  // Runs one command on the inventory and answers its result; a failure fails the test.
  json ok(const std::string& command, const json& args, const fs::path& scratch = {}) {
    const CliRun run = run_command(command, args, scratch);
    EXPECT_EQ(run.status, 0) << command << ": " << run.err;
    return run.status == 0 ? json::parse(run.out) : json();
  }
  CliRun run_command(const std::string& command, const json& args, fs::path scratch = {}) {
    if (scratch.empty()) scratch = folder.path();
    return run_cli({"--app-data", path_to_text(data()), command, "-"}, scratch, args.dump());
  }
  std::vector<std::string> codes() {
    std::vector<std::string> found;
    const json listed = ok("list_offcuts", {{"units", "mm"}});
    for (const json& record : listed["offcuts"]) found.push_back(record["code"]);
    return found;
  }
  fs::path data() const { return folder / "data"; }

  TempFolder folder;
};

json offcut(const std::string& material, double width, double length, json more = {}) {
  json record = {{"material", material}, {"width", width}, {"length", length}};
  if (more.is_object()) record.update(more);
  return record;
}

TEST_F(OffcutsCli, MarkJobCutAndUndoRoundTrip) {
  const json added = ok(
      "add_offcuts",
      {{"units", "in"}, {"offcuts", {offcut("Birch 3/4", 24, 48.5), offcut("MDF 3/4", 30, 30)}}});
  EXPECT_EQ(added["offcuts"][0]["code"], "OC-000001");
  EXPECT_EQ(added["notice"], nullptr);

  const json marked =
      ok("mark_job_cut",
         {{"job", "Smith Kitchen"},
          {"units", "in"},
          {"used", {"OC-000001"}},
          {"leftovers",
           {offcut("Birch 3/4", 12, 24.25, {{"sheet", 1}}), offcut("Birch 3/4", 14, 20)}}});
  EXPECT_EQ(marked["removed"][0]["code"], "OC-000001");
  EXPECT_EQ(marked["removed"][0]["length"], 48.5);
  EXPECT_EQ(marked["added"][0]["code"], "OC-000003");
  EXPECT_EQ(marked["added"][0]["job"], "Smith Kitchen");
  EXPECT_EQ(marked["added"][0]["sheet"], 1);
  EXPECT_EQ(codes(), (std::vector<std::string>{"OC-000003", "OC-000004", "OC-000002"}));

  const json birch = ok("list_offcuts", {{"units", "mm"}, {"material", "Birch 3/4"}})["offcuts"];
  EXPECT_EQ(birch[0]["width"], 304.8);
  EXPECT_EQ(birch[0]["length"], 615.95);

  const json undone = ok("undo_mark_job_cut", json::object());
  EXPECT_EQ(undone["job"], "Smith Kitchen");
  EXPECT_EQ(undone["restored"][0]["code"], "OC-000001");
  EXPECT_EQ(undone["removed"].size(), 2u);
  EXPECT_EQ(codes(), (std::vector<std::string>{"OC-000001", "OC-000002"}));

  const CliRun again = run_command("undo_mark_job_cut", json::object());
  EXPECT_NE(again.status, 0);
  EXPECT_NE(again.err.find("There is no Mark as Cut to undo."), std::string::npos) << again.err;

  // The page's undo of a removal sends the records back as they were answered.
  const json removed = ok("remove_offcuts", {{"codes", {"OC-000002"}}, {"units", "in"}});
  json restore = removed["removed"];
  ok("add_offcuts", {{"units", "in"}, {"offcuts", restore}});
  const json back = ok("list_offcuts", {{"units", "in"}, {"material", "MDF 3/4"}})["offcuts"];
  EXPECT_EQ(back, removed["removed"]);
}

TEST_F(OffcutsCli, TwoWritersAtOnceLoseAndDuplicateNothing) {
  constexpr int kEach = 200;
  auto writer = [this](const std::string& material, const fs::path& scratch) {
    for (int i = 0; i < kEach; ++i) {
      // A folder per run: on Windows a process started by the other thread at that moment
      // inherits this run's open files and may still hold them when the next run begins.
      const fs::path own = scratch / std::to_string(i);
      fs::create_directories(own);
      // The arguments on the command line: under Wine, standard input read by two programs
      // started at once has come back garbled.
      const json args = {{"units", "mm"}, {"offcuts", {offcut(material, 100 + i, 200)}}};
      const CliRun run =
          run_cli({"--app-data", path_to_text(data()), "add_offcuts", args.dump()}, own);
      if (run.status != 0) ADD_FAILURE() << material << " " << i << ": " << run.err;
    }
  };
  // Both start on no file at all, so they also race to make it.
  std::thread first(writer, "MDF", folder / "first");
  std::thread second(writer, "Birch", folder / "second");
  first.join();
  second.join();

  const json listed = ok("list_offcuts", {{"units", "mm"}})["offcuts"];
  ASSERT_EQ(listed.size(), 2u * kEach);
  std::set<std::string> distinct;
  std::set<double> mdf_widths;
  for (const json& record : listed) {
    distinct.insert(record["code"].get<std::string>());
    if (record["material"] == "MDF") mdf_widths.insert(record["width"].get<double>());
  }
  EXPECT_EQ(distinct.size(), 2u * kEach);
  EXPECT_EQ(mdf_widths.size(), static_cast<std::size_t>(kEach));
}

TEST_F(OffcutsCli, MigratesTheFirstSchema) {
  fs::create_directories(data());
  {
    auto opened = sql::Database::open(data() / "offcuts.sqlite");
    ASSERT_TRUE(std::holds_alternative<sql::Database>(opened));
    ASSERT_FALSE(std::get<sql::Database>(opened).exec(kFirstSchema));
  }
  const json listed = ok("list_offcuts", {{"units", "mm"}, {"material", "MDF"}});
  ASSERT_EQ(listed["offcuts"].size(), 1u);
  EXPECT_EQ(listed["offcuts"][0],
            json::parse(R"({"code":"OC-000007","material":"MDF","width":600.5,"length":1200,
              "thickness":null,"grain":"length","job":"Smith","sheet":3,"added":"2026-05-01",
              "note":""})"));
  EXPECT_TRUE(fs::exists(data() / "offcuts.sqlite.bak-v1"));
  const json added = ok("add_offcuts", {{"units", "mm"}, {"offcuts", {offcut("MDF", 5, 5)}}});
  EXPECT_EQ(added["offcuts"][0]["code"], "OC-000010");
}

#if !defined(_WIN32)

TEST_F(OffcutsCli, AWriterKilledMidTransactionLeavesTheInventoryAsItWas) {
  ok("add_offcuts", {{"units", "mm"}, {"offcuts", {offcut("MDF", 1, 1), offcut("MDF", 2, 2)}}});
  const std::vector<std::string> before = codes();

  // So many offcuts in one change that SQLite writes pages to the WAL well before it commits.
  json many = json::array();
  for (int i = 0; i < 60000; ++i) many.push_back(offcut("Birch", 1 + i, 500));
  write_bytes(folder / "many.json", json{{"units", "mm"}, {"offcuts", many}}.dump());

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, (folder / "many.json").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  const std::string program = KERFWISE_CLI_PATH;
  const std::string data_text = path_to_text(data());
  std::vector<std::string> words = {program, "--app-data", data_text, "add_offcuts", "-"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), &files, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);

  const fs::path wal = data() / "offcuts.sqlite-wal";
  bool in_transaction = false;
  int status = 0;
  for (;;) {
    std::error_code error;
    if (fs::exists(wal, error) && fs::file_size(wal, error) > 1024 * 1024) {
      in_transaction = true;
      kill(child, SIGKILL);
      break;
    }
    if (waitpid(child, &status, WNOHANG) == child) {
      child = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (child) waitpid(child, &status, 0);
  ASSERT_TRUE(in_transaction) << "the writer ended before it could be stopped";
  ASSERT_TRUE(WIFSIGNALED(status));

  EXPECT_EQ(codes(), before);
  const json next = ok("add_offcuts", {{"units", "mm"}, {"offcuts", {offcut("MDF", 3, 3)}}});
  EXPECT_EQ(next["offcuts"][0]["code"], "OC-000003");
  EXPECT_EQ(next["notice"], nullptr);
}

#endif

}  // namespace
}  // namespace kerfwise
