// The loopback host over real HTTP: only the page that holds this start's key, asking by the
// host's own address from its own origin, gets a command run; every refusal runs nothing.
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>
#include <thread>
#include <vector>

#include "core/commands/bridge_request.h"
#include "core/text/path_text.h"
#include "fake_platform.h"
#include "httplib.h"
#include "loopback_key.h"
#include "one_time_documents.h"
#include "request_checks.h"
#include "temp_folder.h"

namespace kerfwise::browser_host {
namespace {

class LoopbackServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_.app_data = folder_.path() / "data";
    auto key = new_loopback_key();
    ASSERT_TRUE(key) << key.error();
    key_ = *key;
    auto server = LoopbackServer::start(platform_, key_, {});
    ASSERT_TRUE(server) << server.error();
    server_ = std::move(*server);
  }

  std::string own_host() const { return "127.0.0.1:" + std::to_string(server_->port()); }

  // A save into the temporary folder: what a refused request must not write.
  std::string save_body() const {
    return nlohmann::json{{"baseFolder", path_to_text(folder_.path() / "out")},
                          {"customer", "Smith"},
                          {"job", "Kitchen"},
                          {"category", "DXF"},
                          {"fileName", "MDF.dxf"},
                          {"content", "0\nEOF\n"}}
        .dump();
  }
  std::filesystem::path saved_file() const {
    return folder_.path() / "out" / "Smith" / "Kitchen" / "DXF" / "MDF.dxf";
  }

  httplib::Result post(const std::string& path, const httplib::Headers& headers,
                       const std::string& body) {
    httplib::Client client("127.0.0.1", server_->port());
    return client.Post(path.c_str(), headers, body, "application/json");
  }

  TempFolder folder_;
  FakePlatform platform_;
  std::string key_;
  std::unique_ptr<LoopbackServer> server_;
};

TEST_F(LoopbackServerTest, RefusesEveryRequestWithoutTheKeyOrFromElsewhereAndWritesNothing) {
  struct Case {
    const char* what;
    httplib::Headers headers;
  };
  const std::string origin = own_origin(server_->port());
  const std::string wrong_key = std::string(key_.size(), key_.front() == 'a' ? 'b' : 'a');
  const Case cases[] = {
      {"no key", {{"Origin", origin}}},
      {"an empty key", {{kKeyHeader, ""}, {"Origin", origin}}},
      {"a wrong key", {{kKeyHeader, wrong_key}, {"Origin", origin}}},
      {"the key cut short", {{kKeyHeader, key_.substr(0, 16)}, {"Origin", origin}}},
      {"another site's Origin", {{kKeyHeader, key_}, {"Origin", "http://evil.example"}}},
      {"the null Origin", {{kKeyHeader, key_}, {"Origin", "null"}}},
      {"another port's Origin", {{kKeyHeader, key_}, {"Origin", own_origin(1)}}},
      {"a rebound Host",
       {{kKeyHeader, key_}, {"Host", "evil.example:" + std::to_string(server_->port())}}},
      {"localhost as Host",
       {{kKeyHeader, key_}, {"Host", "localhost:" + std::to_string(server_->port())}}},
  };
  for (const Case& test : cases) {
    const auto result =
        post(std::string(kCommandPathPrefix) + "save_output_file", test.headers, save_body());
    ASSERT_TRUE(result) << test.what;
    EXPECT_EQ(result->status, 403) << test.what;
    EXPECT_FALSE(result->has_header("Access-Control-Allow-Origin")) << test.what;
    EXPECT_FALSE(std::filesystem::exists(saved_file())) << test.what;
  }
  // A later start's hand-over is keyed the same way.
  const auto window = post("/kerfwise/window", {{kKeyHeader, wrong_key}}, "");
  ASSERT_TRUE(window);
  EXPECT_EQ(window->status, 403);
}

TEST_F(LoopbackServerTest, TheRightKeyRunsTheCommandAndAnswersItsResultOrError) {
  const httplib::Headers headers = {{kKeyHeader, key_}, {"Origin", own_origin(server_->port())}};
  const auto saved =
      post(std::string(kCommandPathPrefix) + "save_output_file", headers, save_body());
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->status, 200);
  const auto answer = nlohmann::json::parse(saved->body);
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["value"], path_to_text(saved_file()));
  EXPECT_TRUE(std::filesystem::exists(saved_file()));

  // The command's own refusals travel as its error text, not as an HTTP failure.
  const auto refused = post(std::string(kCommandPathPrefix) + "save_output_file", headers, "{}");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 200);
  const auto error = nlohmann::json::parse(refused->body);
  EXPECT_EQ(error["ok"], false);
  EXPECT_EQ(error["error"].get<std::string>().rfind("invalid args", 0), 0u) << refused->body;
}

TEST_F(LoopbackServerTest, ServesThePageWithItsBridgeAndAPolicyToItsOwnAddressOnly) {
  httplib::Client client("127.0.0.1", server_->port());
  const auto page = client.Get("/");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<script src=\"/kerfwise/bridge.js\"></script>"), std::string::npos);
  EXPECT_LT(page->body.find("/kerfwise/bridge.js"), page->body.find("app/main.js\"></script>"));
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("script-src 'self'"),
            std::string::npos);
  EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_FALSE(page->has_header("Access-Control-Allow-Origin"));

  const auto module = client.Get("/app/main.js");
  ASSERT_TRUE(module);
  EXPECT_EQ(module->status, 200);
  EXPECT_EQ(module->get_header_value("Content-Type").rfind("text/javascript", 0), 0u);
  const auto bridge = client.Get("/kerfwise/bridge.js");
  ASSERT_TRUE(bridge);
  EXPECT_NE(bridge->body.find("kerfwiseBridge"), std::string::npos);

  EXPECT_EQ(client.Get("/../CMakeLists.txt")->status, 404);
  EXPECT_EQ(client.Get("/", {{"Host", "evil.example:" + std::to_string(server_->port())}})->status,
            403);
  const auto preflight = client.Options(std::string(kCommandPathPrefix) + "save_output_file",
                                        {{"Origin", "http://evil.example"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 403);
  EXPECT_FALSE(preflight->has_header("Access-Control-Allow-Origin"));
}

TEST_F(LoopbackServerTest, TheAddressNamesThePortAndTheKeyInItsFragment) {
  const std::string address = server_->address();
  EXPECT_EQ(address.rfind("http://127.0.0.1:", 0), 0u);
  const auto parsed = parse_host_address(address);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->port, server_->port());
  EXPECT_EQ(parsed->key, key_);
  EXPECT_EQ(address.find('?'), std::string::npos);
  EXPECT_EQ(ask_for_window(address), std::nullopt);
}

// A print view's markup is served once, to whoever has its address, under a policy that lets
// nothing in it run; an address withdrawn or past its time serves nothing.
TEST(LoopbackServerPrinting, ADocumentIsServedOnceWithoutScriptsAndNotAfterItsTime) {
  FakePlatform platform;
  OneTimeDocuments documents;
  auto key = new_loopback_key();
  ASSERT_TRUE(key);
  auto server = LoopbackServer::start(platform, *key, {}, {}, &documents);
  ASSERT_TRUE(server) << server.error();
  const std::string origin = own_origin((*server)->port());
  httplib::Client client("127.0.0.1", (*server)->port());
  const auto path_of = [&](const Expected<std::string>& address) {
    EXPECT_TRUE(address);
    EXPECT_EQ(address->rfind(origin + kOneTimePathPrefix, 0), 0u) << *address;
    return address->substr(origin.size());
  };

  const std::string html = "<!doctype html><p>Smith Kitchen</p>";
  const std::string first = path_of(documents.offer(html, std::chrono::minutes(1)));
  const std::string second = path_of(documents.offer(html, std::chrono::minutes(1)));
  EXPECT_NE(first, second);
  EXPECT_EQ(first.size(), std::string_view(kOneTimePathPrefix).size() + 64);
  const auto served = client.Get(first);
  ASSERT_TRUE(served);
  ASSERT_EQ(served->status, 200);
  EXPECT_EQ(served->body, html);
  EXPECT_EQ(served->get_header_value("Content-Type").rfind("text/html", 0), 0u);
  EXPECT_NE(served->get_header_value("Content-Security-Policy").find("script-src 'none'"),
            std::string::npos);
  EXPECT_EQ(served->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(client.Get(first)->status, 404) << "served once";
  // Another host name (a rebinding page) is refused before the document is taken.
  EXPECT_EQ(
      client.Get(second, {{"Host", "evil.example:" + std::to_string((*server)->port())}})->status,
      403);
  documents.withdraw(origin + second);
  EXPECT_EQ(client.Get(second)->status, 404) << "withdrawn";
  const std::string expired = path_of(documents.offer(html, std::chrono::milliseconds(0)));
  EXPECT_EQ(client.Get(expired)->status, 404) << "expired";
  EXPECT_EQ(client.Get(std::string(kOneTimePathPrefix) + std::string(64, '0'))->status, 404);
}

// A command the host serves itself is found ahead of the command table, behind the same checks.
TEST(LoopbackServerPrinting, AnOwnCommandIsServedAheadOfTheTableBehindTheKey) {
  FakePlatform platform;
  auto key = new_loopback_key();
  ASSERT_TRUE(key);
  std::vector<std::string> calls;
  OwnCommands own;
  own.emplace("print_labels_to_pdf", [&calls](std::string_view args) {
    calls.emplace_back(args);
    return BridgeAnswer{true, "\"printed\""};
  });
  auto server = LoopbackServer::start(platform, *key, {}, std::move(own));
  ASSERT_TRUE(server) << server.error();
  httplib::Client client("127.0.0.1", (*server)->port());
  const std::string path = std::string(kCommandPathPrefix) + "print_labels_to_pdf";
  const auto refused = client.Post(path, {{kKeyHeader, "0"}}, "{}", "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  EXPECT_TRUE(calls.empty());
  const auto served = client.Post(path, {{kKeyHeader, *key}}, "{\"a\":1}", "application/json");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, R"({"ok":true,"value":"printed"})");
  EXPECT_EQ(calls, std::vector<std::string>{"{\"a\":1}"});
}

// A long command holds only its own request: the page's files and its ping are answered
// meanwhile, and the next command waits for its turn.
TEST(LoopbackServerPrinting, ALongCommandBlocksNeitherPageFilesNorThePingAndKeepsTheOrder) {
  FakePlatform platform;
  auto key = new_loopback_key();
  ASSERT_TRUE(key);
  std::mutex mutex;
  std::vector<std::string> log;
  const auto note = [&](std::string what) {
    const std::lock_guard lock(mutex);
    log.push_back(std::move(what));
  };
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  OwnCommands own;
  own.emplace("long_one", [&](std::string_view) {
    note("long started");
    started.set_value();
    released.wait();
    note("long ended");
    return BridgeAnswer{true, "\"long\""};
  });
  own.emplace("quick_one", [&](std::string_view) {
    note("quick");
    return BridgeAnswer{true, "\"quick\""};
  });
  std::atomic<int> pings = 0;
  ServerEvents events;
  events.page_seen = [&] { ++pings; };
  auto server = LoopbackServer::start(platform, *key, events, std::move(own));
  ASSERT_TRUE(server) << server.error();
  const int port = (*server)->port();
  const auto command = [&](const std::string& name) {
    return std::async(std::launch::async, [port, name, &key] {
      httplib::Client client("127.0.0.1", port);
      const auto result = client.Post(std::string(kCommandPathPrefix) + name, {{kKeyHeader, *key}},
                                      "{}", "application/json");
      return result ? result->body : std::string("no answer");
    });
  };

  auto long_answer = command("long_one");
  started.get_future().wait();
  auto quick_answer = command("quick_one");
  httplib::Client client("127.0.0.1", port);
  const auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  const auto ping = client.Post("/kerfwise/alive", {{kKeyHeader, *key}}, "", "text/plain");
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->status, 200);
  EXPECT_EQ(pings, 1);
  release.set_value();

  EXPECT_EQ(long_answer.get(), R"({"ok":true,"value":"long"})");
  EXPECT_EQ(quick_answer.get(), R"({"ok":true,"value":"quick"})");
  EXPECT_EQ(log, (std::vector<std::string>{"long started", "long ended", "quick"}));
}

TEST(RequestChecks, AnOversizedBodyIsRefusedBeforeAnythingRuns) {
  TempFolder folder;
  FakePlatform platform;
  platform.picks = {folder.path()};
  const LoopbackIdentity identity{4242, std::string(64, 'a')};
  RequestFacts facts;
  const std::string host = "127.0.0.1:4242";
  facts.host = host;
  facts.key = identity.key;
  facts.body_size = kMaxBridgeRequestBytes + 1;
  const HttpAnswer answer =
      serve_command_request(identity, facts, "pick_output_folder", "{}", platform);
  EXPECT_EQ(answer.status, 413);
  EXPECT_TRUE(platform.dialog_titles.empty());

  facts.body_size = 2;
  const HttpAnswer allowed =
      serve_command_request(identity, facts, "pick_output_folder", "{}", platform);
  EXPECT_EQ(allowed.status, 200);
  EXPECT_EQ(platform.dialog_titles.size(), 1u);
}

TEST(LoopbackKey, EachStartHasAFreshKeyOf256Bits) {
  const auto first = new_loopback_key();
  const auto second = new_loopback_key();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->size(), 64u);
  EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(*first, *second);
}

}  // namespace
}  // namespace kerfwise::browser_host
