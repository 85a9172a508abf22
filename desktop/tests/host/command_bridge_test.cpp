// The window's bridge: answers come back in the order the page asked, whether a command ran on
// a worker, on the GUI thread or in the window itself, and a worker's command sees the data
// folder the window's platform names.
#include "command_bridge.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "temp_folder.h"

namespace kerfwise::host {
namespace {

using nlohmann::json;

struct Answered {
  int id;
  bool ok;
  json value;
};

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "kerfwise_host_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// A layout of many odd pieces: long enough that quicker requests behind it would overtake it
// if the bridge let them.
QString long_layout() {
  json pieces = json::array();
  for (int i = 0; i < 1500; ++i) {
    pieces.push_back({{"id", "p" + std::to_string(i)},
                      {"width", 5 + (i * 37) % 29 + 0.13 * (i % 11)},
                      {"length", 9 + (i * 53) % 61 + 0.29 * (i % 13)}});
  }
  const json request = {{"sheets", {{{"width", 49}, {"length", 97}}}},
                        {"pieces", pieces},
                        {"spacing", 0.25},
                        {"margin", 0.5},
                        {"cuts", "free"},
                        {"rotation", true},
                        {"timeLimitMs", 2000}};
  return QString::fromStdString(request.dump());
}

TEST(CommandBridge, AnswersInArrivalOrderWhereverEachCommandRuns) {
  application();
  TempFolder data;
  FakePlatform platform;
  platform.app_data = data.path();
  std::filesystem::create_directories(data / "part-library");
  std::filesystem::copy_file(
      std::filesystem::path(KERFWISE_DXF_SAMPLES) / "dxfjs__squareandcircle.dxf",
      data / "part-library" / "square.dxf");
  CommandBridge bridge(platform);
  // The window's own command answers a turn of the event loop later.
  bridge.add_host_command(QStringLiteral("print_labels"),
                          [&bridge](const QString&, const CommandBridge::Reply& reply) {
                            QTimer::singleShot(0, &bridge, [reply] { reply(true, "\"printed\""); });
                          });
  std::vector<Answered> answers;
  QObject::connect(&bridge, &CommandBridge::answered,
                   [&answers](int id, bool ok, const QString& text) {
                     answers.push_back({id, ok, json::parse(text.toStdString())});
                   });

  const struct {
    const char* name;
    QString args;
    bool ok;
  } requests[] = {
      {"lay_out_sheets", long_layout(), true},                            // worker
      {"read_job_snapshot", "{}", true},                                  // GUI thread
      {"print_labels", "{}", true},                                       // the window
      {"preview_library_part", R"({"libraryKey": "square.dxf"})", true},  // worker, data folder
      {"no_such_command", "{}", false},                                   // refused at once
      {"lay_out_sheets", R"({"sheets": []})", false},                     // worker, refused
  };
  int id = 0;
  for (const auto& request : requests) {
    bridge.invoke(++id, QString::fromLatin1(request.name), request.args);
  }
  while (answers.size() < std::size(requests)) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }

  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(requests[i].name);
    EXPECT_EQ(answers[i].id, static_cast<int>(i) + 1);
    EXPECT_EQ(answers[i].ok, requests[i].ok) << answers[i].value.dump();
  }
  EXPECT_FALSE(answers[0].value["sheets"].empty());
  EXPECT_EQ(answers[2].value, "printed");
  EXPECT_EQ(answers[4].value, "unknown command `no_such_command`");
  // The worker's preview found the drawing in the data folder the window's platform names.
  EXPECT_GT(answers[3].value["width"].get<double>(), 0);
}

}  // namespace
}  // namespace kerfwise::host
