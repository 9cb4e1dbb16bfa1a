// Where server_start runs the model, and the protocol's requests to a model in this process.
#include "translate/server/server_start.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/stop_flag.h"
#include "translate/server/server_protocol.h"
#include "translate/testing/fake_model.h"
#include "translate/testing/server_test_support.h"

namespace tavro::translate {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::FakeModel;
using testing::FakeScript;

// The last turn is the user's, not the assistant's, so FakeModel has no prefill to repeat and its
// answer is just the script's pieces joined.
const std::vector<ChatMessage> kServerStartChat = {{"Translate into German.", ChatRole::System},
                                                   {"Good morning", ChatRole::User}};

// Each test gets its own server folder, runtime and script. The installed opener hands the script
// to a FakeModel, so a test steers the model and looks at it through `script` while the engine
// owns the model itself.
class ServerStart : public ::testing::Test {
 protected:
  // The order matters: a generation still held would keep its worker thread alive, so the hold is
  // released before the wait. Both happen in the destructor's body, while the members that the
  // workers and the opener use still exist.
  ~ServerStart() override {
    script->release();
    EXPECT_TRUE(testing::wait_workers_gone());
  }

  // install: an opener that gives the fake model, or fails with `fails`.
  void install(std::optional<TranslationError> fails = std::nullopt) {
    // `fails` is captured by value because the opener runs later, in server_start, when install
    // has already returned. `this` is enough for the rest, since the runtime that keeps the opener
    // is a member too.
    runtime.opener_install([this, fails](const EngineConfig&, auto, const auto&) -> Opened {
      ++opened;
      if (fails) return std::unexpected(*fails);
      return std::make_unique<FakeModel>(script);
    });
  }

  EngineConfig config(bool wanted, bool only) const {
    EngineConfig config = folder.config();
    config.in_process_wanted = wanted;
    config.in_process_only = only;
    return config;
  }

  std::expected<std::shared_ptr<ServerHandle>, TranslationError> start(const EngineConfig& config) {
    return server_start(config, stop, runtime);
  }

  testing::FakeLlamaServerFolder folder;
  // Passed explicitly in place of the default in_process_runtime(), so an installed opener or a
  // recorded status does not carry over into other tests.
  InProcessRuntime runtime;
  std::shared_ptr<FakeScript> script = std::make_shared<FakeScript>();
  // Counts the opener's calls, failed ones included; 0 shows that the model was not even tried in
  // this process.
  int opened = 0;
  base::StopFlag stop{false};
};

TEST_F(ServerStart, InThisProcessWithTheInstalledOpener) {
  install();
  EngineConfig wanted = config(true, false);
  // Four bytes are enough for a model here, as the installed opener ignores the configuration it
  // is given. The name is what the handle must report below.
  wanted.memory_model = MemoryModel{"tavro-small", std::make_shared<const std::vector<std::uint8_t>>(4, 0)};
  auto server = start(wanted);
  ASSERT_TRUE(server.has_value()) << server.error().display();
  const ServerHandle& handle = **server;
  ASSERT_TRUE(handle.worker);
  EXPECT_FALSE(handle.child);
  EXPECT_EQ(handle.api_key, "");
  EXPECT_EQ(handle.base_address, "");
  EXPECT_EQ(handle.model_name, "tavro-small");
  EXPECT_EQ(handle.fallback_reason, std::nullopt);
  EXPECT_FALSE(handle.adapter_loaded);
  // No ggml library beside the fake server: the backend is unknown.
  EXPECT_EQ(handle.timeouts(), request_timeouts_new(wanted.request_timeout, std::nullopt));
  EXPECT_EQ(runtime.live_models(), 1);
  EXPECT_TRUE(folder.record("start.json").empty()) << "no server child was started";
}

TEST_F(ServerStart, AFailedStartInThisProcessFallsBackToTheServer) {
  install(TranslationError::server("cannot load the model"));
  auto server = start(config(true, false));
  ASSERT_TRUE(server.has_value()) << server.error().display();
  ASSERT_TRUE((*server)->child);
  EXPECT_FALSE((*server)->worker);
  // The text nests two prefixes: server_start's own, then "translation server: " from the error's
  // display text. The false is memory_model.has_value(), as this configuration sets no model in
  // memory.
  EXPECT_EQ((*server)->fallback_reason,
            (InProcessReason{"translation in this process failed: translation server: cannot load the model", false,
                             EngineStatus::CannotLoad}));
  EXPECT_TRUE(server_state(**server).has_value());
}

TEST_F(ServerStart, ThisProcessRequiredButNotPossible) {
  struct Case {
    const char* what;
    bool installed;
    std::optional<TranslationError> fails;
    TranslationError error;
  };
  const Case cases[] = {
      {"no opener", false, std::nullopt, TranslationError::server("this build cannot translate in its own process")},
      {"the opener fails", true, TranslationError::server("cannot load the model"),
       TranslationError::server("cannot load the model")},
      {"stopped", true, TranslationError::stopped(), TranslationError::stopped()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh runtime for each case keeps the first one truly without an opener and later ones
    // free of the opener before them.
    InProcessRuntime own;
    if (c.installed) {
      // Only cases with `installed` set reach this dereference, so each of those must give an
      // error in `fails`.
      own.opener_install([&c](const EngineConfig&, auto, const auto&) -> Opened { return std::unexpected(*c.fails); });
    }
    auto server = server_start(config(false, true), stop, own);
    ASSERT_FALSE(server.has_value());
    EXPECT_EQ(server.error(), c.error);
  }
  // A stopped start that may fall back does not fall back either.
  install(TranslationError::stopped());
  // The stop flag itself stays false; Stopped comes from the opener alone. This shows that the
  // kind of error decides, and the missing start.json shows that no child was launched.
  auto stopped = start(config(true, false));
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error(), TranslationError::stopped());
  EXPECT_TRUE(folder.record("start.json").empty());
}

TEST_F(ServerStart, ARecordedStatusSendsWantedConfigurationsToTheServerButNotRequiredOnes) {
  install();
  // The status stays in the runtime for both starts below. A wanted configuration yields to it and
  // goes to the server with the matching reason, while a required one is opened in this process
  // all the same.
  runtime.status_set(EngineStatus::StoppedAnswering);
  auto server = start(config(true, false));
  ASSERT_TRUE(server.has_value()) << server.error().display();
  EXPECT_TRUE((*server)->child);
  EXPECT_EQ((*server)->fallback_reason, in_process_reason(EngineStatus::StoppedAnswering, false));
  // Checked before the second start, which does call the opener and would raise the count.
  EXPECT_EQ(opened, 0);

  auto required = start(config(false, true));
  ASSERT_TRUE(required.has_value()) << required.error().display();
  EXPECT_TRUE((*required)->worker);
}

TEST_F(ServerStart, TheProtocolSendsRequestsToTheModelInThisProcess) {
  install();
  auto server = start(config(false, true));
  ASSERT_TRUE(server.has_value());
  ServerHandle& handle = **server;
  // Set after the start, which works because the fake reads its pieces during each generation, not
  // when it is opened.
  script->pieces = {"Guten ", "Morgen"};

  auto whole = server_chat(handle, kServerStartChat, 300);
  ASSERT_TRUE(whole.has_value()) << whole.error().display();
  EXPECT_EQ(*whole, (ChatAnswer{"Guten Morgen", false}));
  EXPECT_TRUE(handle.warm.load());

  std::vector<std::string> pieces;
  auto sunk =
      server_chat_to_sink(handle, kServerStartChat, 300, [&](std::string_view piece) { pieces.emplace_back(piece); });
  ASSERT_TRUE(sunk.has_value());
  // The leading "" is the empty prefill, which the fake passes on before its first piece.
  EXPECT_THAT(pieces, ElementsAre("", "Guten ", "Morgen")) << "in pieces, as the model makes them";

  // A stop test that says stop at once is not an error: the result holds a value, and that value
  // is an empty optional.
  EXPECT_EQ(server_chat_stream(handle, kServerStartChat, 300, [] { return true; }), StreamResult(std::nullopt));
  auto streamed = server_chat_stream(handle, kServerStartChat, 300, {});
  // Two layers are checked: the outer value means no error, the inner one that the answer was not
  // stopped.
  ASSERT_TRUE(streamed.has_value() && streamed->has_value());
  EXPECT_EQ((*streamed)->text, "Guten Morgen");

  EXPECT_TRUE(server_state(handle).has_value());
  HealthReport health = server_health_check(handle);
  EXPECT_EQ(health.kind, HealthReport::Kind::Answering);
  EXPECT_FALSE(health.busy);

  // Has to come last, because the handle outlives its worker's stop but cannot serve again: state
  // and chat both give the same error from here on, and the health check reports Down.
  in_process_stop(*handle.worker);
  const TranslationError stopped = TranslationError::server("translation in this process was stopped");
  auto state = server_state(handle);
  ASSERT_FALSE(state.has_value());
  EXPECT_EQ(state.error(), stopped);
  EXPECT_EQ(server_health_check(handle).kind, HealthReport::Kind::Down);
  EXPECT_EQ(server_chat(handle, kServerStartChat, 300), ChatResult(std::unexpected(stopped)));
}

}  // namespace
}  // namespace tavro::translate
