// The server child and its protocol against the fake llama-server of testing/, started exactly as the real
// server is started.
#include <unistd.h>

#include <cstdlib>
#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/stop_flag.h"
#include "test_paths.h"
#include "translate/config/request_flag.h"
#include "translate/server/chat_body.h"
#include "translate/server/server_handle.h"
#include "translate/server/server_protocol.h"
#include "translate/testing/server_test_support.h"

namespace tavro::translate {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// The word "secret" in the user line lets a test search error texts for leaked request content.
const std::vector<ChatMessage> kServerFakeMessages = {{"Translate into Korean.", ChatRole::System},
                                                      {"secret meeting line", ChatRole::User}};

// Makes one line of an event stream: "a" gives data: {"choices":[{"delta":{"content":"a"}}]}.
// dump() escapes quotes and line breaks, so the content cannot split the line.
std::string server_fake_data(const std::string& content) {
  return "data: " + json{{"choices", {{{"delta", {{"content", content}}}}}}}.dump();
}

// Each test gets its own folder and a stop flag that is not set. Tests talk to a real child
// process, and steer it by writing a script and reading back what it recorded.
class FakeServer : public ::testing::Test {
 protected:
  // The script is written before the child starts, so it governs the start too; a later
  // folder_.script() changes the answers of a running server. A failed start is reported here and
  // gives null, so callers must assert the pointer before they use it.
  std::shared_ptr<ServerHandle> start(const json& script = json::object()) {
    folder_.script(script);
    auto server = server_child_start(folder_.config(), stop_);
    EXPECT_TRUE(server.has_value()) << (server ? "" : server.error().display());
    return server ? *server : nullptr;
  }

  testing::FakeLlamaServerFolder folder_;
  base::StopFlag stop_{false};
};

TEST_F(FakeServer, StartsWithTheFixedCommandLineAndWaitsForHealth) {
  ::setenv("LLAMA_ARG_API_KEY_FILE", "/tmp/key", 1);
  ::setenv("GGML_VK_VISIBLE_DEVICES", "1", 1);
  // The first two health checks get a 503, which must count as "not ready yet" and not as a
  // failure. The two variables are set in this process only to see whether the child inherits
  // them.
  auto server = start({{"health_503", 2}});
  ::unsetenv("LLAMA_ARG_API_KEY_FILE");
  ::unsetenv("GGML_VK_VISIBLE_DEVICES");
  ASSERT_TRUE(server);

  const json started = folder_.record("start.json");
  const EngineConfig config = folder_.config();
  const std::vector<std::string> argv = {config.server_path.string(),
                                         "-m",
                                         config.model_path.string(),
                                         "-ngl",
                                         "99",
                                         "-t",
                                         "4",
                                         "-c",
                                         "8192",
                                         "--reasoning-budget",
                                         "0",
                                         "--cache-ram",
                                         "256",
                                         "--ctx-checkpoints",
                                         "4",
                                         "--host",
                                         "127.0.0.1",
                                         "--port",
                                         "0"};
  // Order and number of the arguments are compared as well, so a new or moved option in the server
  // command has to be entered here too.
  EXPECT_THAT(started["argv"].get<std::vector<std::string>>(), ElementsAreArray(argv));
  // The key reaches the child through its environment only; the variables that would override it are gone.
  EXPECT_EQ(started["env"]["LLAMA_API_KEY"], server->api_key);
  EXPECT_EQ(server->api_key.size(), 32u);
  EXPECT_TRUE(started["env"]["LLAMA_ARG_API_KEY_FILE"].is_null());
  EXPECT_TRUE(started["env"]["GGML_VK_VISIBLE_DEVICES"].is_null());
  // The child reports its own pid. Equal numbers show that the handle holds the server itself and
  // not some process in between, which matters when the handle kills it.
  EXPECT_EQ(server->child->pid(), started["pid"].get<int>());

  EXPECT_TRUE(server->base_address.starts_with("http://127.0.0.1:")) << server->base_address;
  // The command line asks for port 0, which lets the system pick a free one. The real port is
  // therefore known only from the child's log.
  EXPECT_EQ(server->base_address, "http://127.0.0.1:" + std::to_string(*server->log->port()));
  const std::vector<json> requests = folder_.requests();
  ASSERT_EQ(requests.size(), 3u);  // 503, 503, 200
  for (const json& request : requests) {
    EXPECT_EQ(request["path"], "/health");
    EXPECT_EQ(request["authorization"], "");  // "/health" goes without the key
  }
  // No backend library beside the program and none in its log: the time-outs of an unknown backend.
  EXPECT_EQ(server->timeouts(), (RequestTimeouts{5s, 30s, 5s}));
  EXPECT_FALSE(server->chosen_device || server->adapter_loaded || server->warm.load());
}

TEST_F(FakeServer, LearnsTheBackendFromItsLogAndSurvivesInvalidUtf8) {
  // A JSON string cannot carry invalid UTF-8, so the script spells the two bytes out as text. Each
  // bad byte must come back as one U+FFFD, with the rest of the line intact.
  auto server = start({{"stderr",
                        {"load_backend: loaded CPU backend from libggml-cpu.so", "bad \\xff\\xfe bytes",
                         "ggml_vulkan: Found 1 Vulkan devices:"}}});
  ASSERT_TRUE(server);
  // The line about the CPU backend comes first, yet the Vulkan line decides. Taking the first
  // backend named would give the wrong time-outs.
  EXPECT_EQ(server_backend(*server), ServerBackend::Vulkan);
  EXPECT_EQ(server->timeouts(), (RequestTimeouts{5s, 15s, 5s}));
  const std::deque<std::string> lines = server->log->recent_lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "bad \uFFFD\uFFFD bytes");
}

TEST_F(FakeServer, StartFailures) {
  // The child exits before it is ready. Both of its lines must be in the error, which works
  // because the wait lets the log reach its end before it builds the text.
  folder_.script({{"stderr", {"error: cannot load the model", "bye"}}, {"exit_code", 1}});
  auto exited = server_child_start(folder_.config(), stop_);
  ASSERT_FALSE(exited.has_value());
  EXPECT_EQ(exited.error().display(),
            "translation server: exited with exit code: 1: error: cannot load the model\nbye");

  EngineConfig relative = folder_.config();
  relative.server_path = "llama-server";
  // The field text lacks the "translation server: " that display() puts in front, which is why the
  // expected strings in this test differ in their beginning.
  EXPECT_EQ(server_child_start(relative, stop_).error().text,
            "cannot start llama-server: the program path must be absolute");
  EngineConfig missing = folder_.config();
  missing.server_path = folder_.path() / "no-such-server";
  // Only the part up to the colon is compared; the reason that follows is left open.
  EXPECT_THAT(server_child_start(missing, stop_).error().text,
              HasSubstr("cannot start " + missing.server_path.string() + ": "));
}

TEST_F(FakeServer, ASilentChildTimesOutInsteadOfHanging) {
  // A silent child never names its port, so no health request is sent and only the clock can end
  // the wait. The limit of 120.5 s is not a whole number of seconds, to show how the message
  // rounds.
  folder_.script({{"silent", true}});
  EngineConfig config = folder_.config();
  config.start_timeout = 120500ms;
  base::ManualClock clock;
  // The start blocks in the manual clock's sleep until this thread advances it, so it has to run
  // on a thread of its own.
  auto started = std::async(std::launch::async, [&] { return server_child_start(config, stop_, std::nullopt, clock); });
  // Waiting for the sleeper comes first because the start time is read from the same clock: an
  // advance made before that reading would not count towards the limit.
  clock.await_waiters(1);  // polling for the port
  clock.advance(120s);
  clock.await_waiters(1);  // 120 s is not yet 120.5 s
  clock.advance(500ms);
  auto server = started.get();
  ASSERT_FALSE(server.has_value());
  // 120.5 s is cut to 120, not rounded up. Nothing follows the last colon because the child wrote
  // nothing to stderr.
  EXPECT_EQ(server.error().display(), "translation server: not ready after 120 s: ");
}

TEST_F(FakeServer, AStopFlagSetBeforeTheWaitStops) {
  // The flag does not prevent the spawn, since no device is configured and the wait is then the
  // first to look at it. The child is started and ended again when its handle is dropped.
  stop_ = 1;
  folder_.script(json::object());
  auto server = server_child_start(folder_.config(), stop_);
  ASSERT_FALSE(server.has_value());
  EXPECT_TRUE(server.error().is_stopped());
  // The child may be killed before it writes its record. The default 0 stands for that case, in
  // which there is no pid to check.
  const int pid = folder_.record("start.json").value("pid", 0);
  if (pid != 0) {  // it got as far as writing it
    EXPECT_TRUE(testing::process_gone(pid));
  }
}

TEST_F(FakeServer, PinsTheDeviceTheListNames) {
  // The configured " geforce " fits only the description of the second device, after trimming and
  // without regard to case. The child must then be given the name "Vulkan1".
  const std::string devices =
      "Available devices:\n  Vulkan0: AMD Radeon (16368 MiB, 16000 MiB free)\n"
      "  Vulkan1: NVIDIA GeForce RTX 4070 (12282 MiB, 11000 MiB free)\n";
  folder_.script({{"devices", devices}});
  EngineConfig config = folder_.config();
  config.device_name = " geforce ";
  ::setenv("GGML_VK_VISIBLE_DEVICES", "0", 1);
  auto server = server_child_start(config, stop_);
  ::unsetenv("GGML_VK_VISIBLE_DEVICES");
  ASSERT_TRUE(server.has_value()) << server.error().display();
  ASSERT_TRUE((*server)->chosen_device.has_value());
  EXPECT_EQ((*server)->chosen_device->name, "Vulkan1");
  // The listing must run without the variable just as the server does. If one of them saw fewer
  // devices than the other, the same name could mean different hardware.
  EXPECT_TRUE(folder_.record("list_devices.json")["GGML_VK_VISIBLE_DEVICES"].is_null());
  const auto argv = folder_.record("start.json")["argv"].get<std::vector<std::string>>();
  // Guards the two index accesses below, which would read past the end of a shorter list.
  ASSERT_GE(argv.size(), 3u);
  EXPECT_EQ(argv[1], "--device");
  EXPECT_EQ(argv[2], "Vulkan1");

  // "(none)" on stdout, and ggml's "load_backend: loaded CPU backend from ..." on stderr, which is no device.
  folder_.script(json::object());
  config.device_name = "Arc";
  auto none = server_child_start(config, stop_);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().display(), "translation server: no device named \"Arc\"; found: none");
}

TEST_F(FakeServer, WholeChatAnswers) {
  auto server = start();
  ASSERT_TRUE(server);
  // A case has either an answer or an error text; error is compared only when answer is empty. The
  // field warm is the state expected after the call: a 200 with valid JSON sets it even if there
  // is no content, while a 500 or unreadable text does not.
  struct Case {
    const char* what;
    int status;
    const char* body;  // the answer as the server writes it
    std::optional<ChatAnswer> answer;
    std::string error;
    bool warm;
  };
  const Case cases[] = {
      {"mark and white space removed, cut by the token limit", 200,
       R"({"choices":[{"finish_reason":"length","message":{"content":" 안녕하세요\u3000<end_of_turn>"}}]})",
       ChatAnswer{"안녕하세요", true}, "", true},
      {"only the mark", 200, R"({"choices":[{"finish_reason":"stop","message":{"content":"<end_of_turn>"}}]})",
       ChatAnswer{"", false}, "", true},
      {"null content", 200, R"({"choices":[{"message":{"content":null}}],"timings":{"predicted_per_second":42.5}})",
       std::nullopt,
       R"(translation request: no content in {"choices":[{"message":{"content":null}}],"timings":{"predicted_per_second":42.5}})",
       true},
      {"empty choices", 200, R"({"choices":[]})", std::nullopt, R"(translation request: no content in {"choices":[]})",
       true},
      {"not JSON", 200, "<html>oops</html>", std::nullopt, "translation request: the JSON text is not valid", false},
      {"server error", 500, R"({"error":{"code":500,"message":"failed"}})", std::nullopt,
       R"(translation request: HTTP 500: {"error":{"code":500,"message":"failed"}})", false},
      {"server error, not JSON", 503, "busy", std::nullopt, "translation request: HTTP 503: the JSON text is not valid",
       false},
  };
  for (const Case& c : cases) {
    // Without this reset a case that leaves the flag set would hide that the next one fails to set
    // it, or make a case that expects false fail.
    server->warm = false;
    folder_.script({{"chat", {{"status", c.status}, {"body", c.body}}}});
    ChatResult answer = server_chat(*server, kServerFakeMessages, 300);
    if (c.answer) {
      ASSERT_TRUE(answer.has_value()) << c.what << ": " << answer.error().display();
      EXPECT_EQ(*answer, *c.answer) << c.what;
    } else {
      ASSERT_FALSE(answer.has_value()) << c.what;
      EXPECT_EQ(answer.error().display(), c.error) << c.what;
    }
    EXPECT_EQ(server->warm.load(), c.warm) << c.what;
  }
  // Only the "null content" case carries timings. The cases after it have none and must leave the
  // value as it is. 42.5 is exact in binary, so comparing with == holds.
  EXPECT_EQ(server->tokens_per_second.load(), 42.5f);  // a 200 answer without content still reports its speed

  // What went over the wire: the body, the key and the content type.
  const json request = folder_.requests().back();
  EXPECT_EQ(request["path"], "/v1/chat/completions");
  EXPECT_EQ(request["method"], "POST");
  EXPECT_EQ(request["authorization"], "Bearer " + server->api_key);
  EXPECT_EQ(request["content_type"], "application/json; charset=utf-8");
  // Compared as parsed JSON, so the order of the keys does not matter. The last two arguments say
  // that this is no stream and that no adapter is to be turned off.
  EXPECT_EQ(request["body"], chat_body(kServerFakeMessages, 300, false, false));

  // An answer in an error text is cut short, and the request's lines never appear in one.
  const json long_error = {{"error", std::string(5000, 'x') + " secret"}};
  folder_.script({{"chat", {{"status", 500}, {"body", long_error}}}});
  ChatResult failed = server_chat(*server, kServerFakeMessages, 300);
  ASSERT_FALSE(failed.has_value());
  // size() counts bytes, and the ellipsis takes three in UTF-8: the limit is 10 + 160 + 3 = 173
  // bytes. The "secret" after 5000 other characters must have been cut off.
  EXPECT_LE(failed.error().text.size(), std::string("HTTP 500: ").size() + 160 + std::string("…").size());
  EXPECT_THAT(failed.error().text, Not(HasSubstr("secret")));
}

// Runs through three combinations: flag 1 without an adapter, flag 1 with one, and flag 0 with
// one. Only the second may change the request body.
TEST_F(FakeServer, TheAdapterIsTurnedOffOnlyWhenOneIsLoaded) {
  auto server = start();
  ASSERT_TRUE(server);
  thread_request_flag_set(1);
  ASSERT_TRUE(server_chat(*server, kServerFakeMessages, 10).has_value());
  EXPECT_EQ(folder_.requests().back()["body"], chat_body(kServerFakeMessages, 10, false, false));
  server->adapter_loaded = true;
  ASSERT_TRUE(server_chat(*server, kServerFakeMessages, 10).has_value());
  EXPECT_EQ(folder_.requests().back()["body"], chat_body(kServerFakeMessages, 10, false, true));
  // The flag belongs neither to the fixture nor to the server, so it would outlast this test if it
  // stayed at 1.
  thread_request_flag_set(0);
  ASSERT_TRUE(server_chat(*server, kServerFakeMessages, 10).has_value());
  EXPECT_EQ(folder_.requests().back()["body"], chat_body(kServerFakeMessages, 10, false, false));
}

TEST_F(FakeServer, ChatTimeOutsFollowTheWarmFlag) {
  auto server = start({{"chat", {{"delay_ms", 2000}}}});
  ASSERT_TRUE(server);
  // Set after the start, since the start fills it from the configuration. The answer is delayed by
  // 2 s, so 100 ms is sure to run out.
  server->first_request_timeout = 100ms;
  ChatResult late = server_chat(*server, kServerFakeMessages, 10);
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(late.error().kind, TranslationError::Kind::Request);
  EXPECT_THAT(late.error().text, HasSubstr("timed out"));
  // A request that timed out leaves the engine cold, so the next one still gets the time-out for
  // first requests.
  EXPECT_FALSE(server->warm.load());

  server->set_timeouts({1s, 3s, 1s});
  EXPECT_EQ(chat_request_timeout(*server), 100ms);  // first_request_timeout until warm
  // A request time-out of 1 s does not carry over to these two checks, which get 10 s and 2 s. In
  // the other direction 45 s, further down, becomes 30 s for both.
  EXPECT_EQ(health_timeout(*server), 10s);
  EXPECT_EQ(slots_timeout(*server), 2s);
  server->warm = true;
  EXPECT_EQ(chat_request_timeout(*server), 1s);
  server->set_timeouts({45s, 90s, 45s});
  EXPECT_EQ(health_timeout(*server), 30s);
  EXPECT_EQ(slots_timeout(*server), 30s);
}

TEST_F(FakeServer, StreamedAnswers) {
  auto server = start();
  ASSERT_TRUE(server);
  struct Case {
    const char* what;
    json stream;
    std::optional<ChatAnswer> answer;
    std::string error;
  };
  // The delta is empty: this line adds no text and only reports that the token limit ended the
  // answer.
  const std::string cut = R"(data: {"choices":[{"finish_reason":"length","delta":{}}]})";
  // The first case shows that the pieces are joined into one text without the mark and the outer
  // spaces. Empty choices give an empty answer here, whereas a whole answer with empty choices is
  // an error. A stream without its closing line is also an error, so a partial text is never taken
  // for a full one.
  const Case cases[] = {
      {"pieces joined and cleaned",
       {{"lines", {server_fake_data(" 안녕"), server_fake_data("하세요 <end_of_turn>"), "data: [DONE]"}}},
       ChatAnswer{"안녕하세요"},
       ""},
      {"crlf lines, done without a space",
       {{"crlf", true}, {"lines", {server_fake_data("a"), server_fake_data("b"), "data:[DONE]"}}},
       ChatAnswer{"ab"},
       ""},
      {"cut by the token limit", {{"lines", {server_fake_data("a"), cut, "data: [DONE]"}}}, ChatAnswer{"a", true}, ""},
      {"empty choices", {{"lines", {R"(data: {"choices":[]})", "data: [DONE]"}}}, ChatAnswer{""}, ""},
      {"ends without done",
       {{"lines", {server_fake_data("a")}}},
       std::nullopt,
       "translation request: the answer stream broke off before its end"},
      {"invalid UTF-8",
       {{"lines", {server_fake_data("a"), "data: \\xff"}}},
       std::nullopt,
       "translation request: an answer line is not valid UTF-8"},
      {"not JSON", {{"lines", {"data: <html>"}}}, std::nullopt, "translation request: the JSON text is not valid"},
      {"server error", {{"status", 500}}, std::nullopt, "translation request: HTTP 500"},
  };
  for (const Case& c : cases) {
    folder_.script({{"stream", c.stream}});
    // The empty last argument means that there is no stop test, so the stream runs to its end.
    StreamResult answer = server_chat_stream(*server, kServerFakeMessages, 120, {});
    if (c.answer) {
      ASSERT_TRUE(answer.has_value()) << c.what << ": " << answer.error().display();
      // The result has two layers: the outer one holds an error, the inner one is empty when the
      // caller stopped the stream. Both have to be checked before the answer is read.
      ASSERT_TRUE(answer->has_value()) << c.what;
      EXPECT_EQ(**answer, *c.answer) << c.what;
    } else {
      ASSERT_FALSE(answer.has_value()) << c.what;
      EXPECT_EQ(answer.error().display(), c.error) << c.what;
    }
  }
  EXPECT_FALSE(server->warm.load());  // streamed answers never make the engine warm
  EXPECT_EQ(folder_.requests().back()["body"], chat_body(kServerFakeMessages, 120, true, false));
}

TEST_F(FakeServer, AStopTestEndsAStreamBetweenLines) {
  auto server = start({{"stream", {{"lines", {server_fake_data("a"), server_fake_data("b"), "data: [DONE]"}}}}});
  ASSERT_TRUE(server);
  // The health checks of the start are recorded too, so the count is compared with this earlier
  // one and not with zero.
  const std::size_t before = folder_.requests().size();
  // A stop is not an error: the outer layer has a value and the inner one is empty.
  StreamResult at_once = server_chat_stream(*server, kServerFakeMessages, 120, [] { return true; });
  ASSERT_TRUE(at_once.has_value());
  EXPECT_FALSE(at_once->has_value());
  EXPECT_EQ(folder_.requests().size(), before);  // nothing was sent

  int asked = 0;
  // The first question comes before the request is sent, so the third falls within the stream. The
  // test says yes only once; a count that is still 3 shows that it was not asked again afterwards.
  StreamResult stopped = server_chat_stream(*server, kServerFakeMessages, 120, [&] { return ++asked == 3; });
  ASSERT_TRUE(stopped.has_value());
  EXPECT_FALSE(stopped->has_value());
  EXPECT_EQ(asked, 3);
}

TEST_F(FakeServer, ToSinkGivesTheWholeAnswerOnce) {
  auto server = start();
  ASSERT_TRUE(server);
  std::vector<std::string> pieces;
  ChatResult answer = server_chat_to_sink(*server, kServerFakeMessages, 10,
                                          [&](std::string_view piece) { pieces.emplace_back(piece); });
  ASSERT_TRUE(answer.has_value());
  // The sink gets the complete text in one piece, here the answer that the fake gives without a
  // chat script.
  EXPECT_THAT(pieces, ElementsAreArray({"fake answer"}));
  folder_.script({{"chat", {{"status", 500}, {"body", json::object()}}}});
  EXPECT_FALSE(server_chat_to_sink(*server, kServerFakeMessages, 10,
                                   [&](std::string_view piece) { pieces.emplace_back(piece); }));
  // The failed request must not have called the sink, so the one piece of the first call is still
  // alone.
  EXPECT_EQ(pieces.size(), 1u);
}

TEST_F(FakeServer, HealthReports) {
  auto server = start();
  ASSERT_TRUE(server);
  struct Case {
    const char* what;
    json script;
    HealthReport::Kind kind;
  };
  // "slots" is a list of successive answers, each an array of slots. A slot without
  // "is_processing" counts as idle. Any HTTP answer that makes no sense is Unreadable, even a 500;
  // only a missing answer is Unresponsive.
  const Case cases[] = {
      {"no slots", {{"slots", {json::array()}}}, HealthReport::Kind::Answering},
      {"idle slots",
       {{"slots", {{{{"id", 0}, {"is_processing", false}}, {{"id", 1}}}}}},
       HealthReport::Kind::Answering},
      {"not JSON", {{"slots_raw", "busy"}}, HealthReport::Kind::Unreadable},
      {"not an array", {{"slots_raw", R"({"slots":[]})"}}, HealthReport::Kind::Unreadable},
      {"another status", {{"slots_status", 500}}, HealthReport::Kind::Unreadable},
      {"no answer", {{"slots_drop", true}}, HealthReport::Kind::Unresponsive},
  };
  for (const Case& c : cases) {
    folder_.script(c.script);
    const HealthReport report = server_health_check(*server);
    EXPECT_EQ(report.kind, c.kind) << c.what;
    EXPECT_FALSE(report.busy) << c.what;
    if (c.kind == HealthReport::Kind::Unresponsive) {
      EXPECT_THAT(report.text, ::testing::StartsWith("its request loop does not answer: ")) << c.what;
    }
  }
  const json slots = folder_.requests().back();
  EXPECT_EQ(slots["path"], "/slots");
  // Unlike "/health", "/slots" is asked with the key.
  EXPECT_EQ(slots["authorization"], "Bearer " + server->api_key);
}

TEST_F(FakeServer, ABusySlotIsPolledForThreeSeconds) {
  auto server = start();
  ASSERT_TRUE(server);
  const json busy = json::array({{{"id", 0}, {"is_processing", true}}});
  const json idle = json::array({{{"id", 0}, {"is_processing", false}}});
  // Counts over the whole test, so the second half has to add the three requests of the first.
  // Other paths, such as the start's "/health", are left out.
  auto slot_requests = [&] {
    std::size_t n = 0;
    for (const json& request : folder_.requests()) n += request["path"] == "/slots";
    return n;
  };

  // Two busy answers cause two pauses of 250 ms, and the third request finds the slot idle.
  folder_.script({{"slots", {busy, busy, idle}}});
  base::ManualClock clock;
  auto freed = std::async(std::launch::async, [&] { return server_health_check(*server, clock); });
  for (int i = 0; i < 2; ++i) {
    clock.await_waiters(1);
    clock.advance(250ms);
  }
  HealthReport report = freed.get();
  EXPECT_EQ(report.kind, HealthReport::Kind::Answering);
  EXPECT_FALSE(report.busy);
  EXPECT_EQ(slot_requests(), 3u);

  // The last answer in the list is repeated, so a single busy one keeps the slot busy for good.
  folder_.script({{"slots", {busy}}});
  auto stays = std::async(std::launch::async, [&] { return server_health_check(*server, clock); });
  for (int i = 0; i < 12; ++i) {  // 250 ms apart until the 3 s have passed
    // Each advance waits until the check sleeps again. Two advances during one sleep would merge
    // two polls into one and spoil the count.
    clock.await_waiters(1);
    clock.advance(250ms);
  }
  report = stays.get();
  // A slot that stays busy is no fault: the server still counts as answering, and busy is reported
  // beside it.
  EXPECT_EQ(report.kind, HealthReport::Kind::Answering);
  EXPECT_TRUE(report.busy);
  // Polls at 0, 250, ... 3000 ms make 13 requests: one at the start and one after each of the 12
  // pauses.
  EXPECT_EQ(slot_requests(), 3u + 13u);
}

TEST_F(FakeServer, AServerThatDiesMidStream) {
  // The child ends after sending one of the three lines, so the client has "a" but no closing
  // line.
  auto server = start(
      {{"stream", {{"lines", {server_fake_data("a"), server_fake_data("b"), "data: [DONE]"}}, {"crash_after", 1}}}});
  ASSERT_TRUE(server);
  StreamResult answer = server_chat_stream(*server, kServerFakeMessages, 120, {});
  ASSERT_FALSE(answer.has_value());  // not "a" as if it were the whole answer
  // The stream itself reports only a failed request. That the server has died is found out by
  // server_state below.
  EXPECT_EQ(answer.error().kind, TranslationError::Kind::Request);

  // Asking for the state before the process has ended could still find it running.
  ASSERT_TRUE(testing::process_gone(server->child->pid()));
  const std::size_t sent = folder_.requests().size();
  auto state = server_state(*server);
  ASSERT_FALSE(state.has_value());
  EXPECT_TRUE(state.error().display().starts_with("translation server: exited with exit code: 3: "))
      << state.error().display();
  EXPECT_EQ(folder_.requests().size(), sent);  // no "/health" for a child that has gone
  const HealthReport report = server_health_check(*server);
  EXPECT_EQ(report.kind, HealthReport::Kind::Down);
  ASSERT_TRUE(report.error.has_value());
  // The health report must pass on the same error as server_state, so that both give the user one
  // explanation.
  EXPECT_EQ(*report.error, state.error());
}

TEST_F(FakeServer, StoppingEndsTheChild) {
  auto server = start();
  ASSERT_TRUE(server);
  ASSERT_TRUE(server_state(*server).has_value());
  const int pid = server->child->pid();
  child_stop(*server->child);
  // With a wait of 0 ms the process must already be gone when child_stop returns.
  EXPECT_TRUE(testing::process_gone(pid, 0ms));  // reaped by the stop
  // The exit status has to stay readable after the child was reaped, because later state checks
  // build their message from it.
  ASSERT_TRUE(child_exit_status(server->child.get()).has_value());
  EXPECT_EQ(exit_status_text(*child_exit_status(server->child.get())), "signal: 9");
  auto state = server_state(*server);
  ASSERT_FALSE(state.has_value());
  EXPECT_TRUE(state.error().text.starts_with("exited with signal: 9: "));

  auto dropped = start();
  ASSERT_TRUE(dropped);
  const int dropped_pid = dropped->child->pid();
  // The handle owns the child, so giving up the last reference must end the process without a call
  // to child_stop.
  dropped.reset();  // the last reference
  EXPECT_TRUE(testing::process_gone(dropped_pid, 0ms));
}

// The test cannot end its own process to see what happens, so a helper program takes that part: it
// starts a server, prints the server's pid on its first line and is then killed.
TEST_F(FakeServer, TheChildEndsWithTheProgram) {
  folder_.script(json::object());
  base::ChildOptions options;
  options.program = TAVRO_SERVER_HOLDER;
  options.args = {folder_.config().server_path.string(), folder_.config().model_path.string()};
  options.stdout_mode = base::Stdio::Pipe;
  auto holder = base::start_child(options);
  ASSERT_TRUE(holder.has_value());
  base::UniqueFd out = holder->take_stdout();
  // Reading stops at the line break or when the pipe ends. If nothing came, atoi gives 0 and the
  // assertion below shows the text.
  std::string line;
  char c = 0;
  while (::read(out.get(), &c, 1) == 1 && c != '\n') line += c;
  const int pid = std::atoi(line.c_str());
  ASSERT_GT(pid, 0) << "the holder printed: " << line;
  // The server must be alive at this point, or its absence at the end would prove nothing.
  ASSERT_FALSE(testing::process_gone(pid, 0ms));
  ASSERT_TRUE(holder->kill().has_value());
  ASSERT_TRUE(holder->wait().has_value());
  // wait() covers only the holder, as the server is not a child of this process. Its end may come
  // slightly later, so no wait of 0 ms is demanded here.
  EXPECT_TRUE(testing::process_gone(pid));
}

TEST(ServerExitStatus, Texts) {
  EXPECT_EQ(exit_status_text({.code = 1}), "exit code: 1");
  // A negative code is shown as its unsigned 32-bit value in hexadecimal: 4294967296 - 1073741819
  // = 3221225477, which is 0xc0000005.
  EXPECT_EQ(exit_status_text({.code = -1073741819}), "exit code: 0xc0000005");
  EXPECT_EQ(exit_status_text({.signal = 9}), "signal: 9");
  EXPECT_FALSE(child_exit_status(nullptr).has_value());  // in this process: never exited
}

}  // namespace
}  // namespace tavro::translate
