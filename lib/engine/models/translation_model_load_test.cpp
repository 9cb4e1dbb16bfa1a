/*
 * Tests loading a session's translator against SharingModels, a test double that counts the users
 * and starts of its engines and can be told to fail or to raise a stop. The fixture passes one
 * configuration, stop flag and service set to load(), and the tests change these before calling
 * it. Most checks compare user counts before and after model_hold_release, because a count that
 * stays too high means a load kept an engine it should have given back. The last two tests go
 * through translation_handover and the loader, and read the command channel to see what the worker
 * would get.
 */
#include "engine/models/translation_model_load.h"

#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "engine/models/handle_model.h"
#include "engine/models/live_warm_share.h"
#include "engine/testing/sharing_models.h"

namespace tavro::engine {
namespace {

using testing::SharingModels;

class TranslationModelLoadTest : public ::testing::Test {
 protected:
  // The receiver is kept as a member so that tests can read the notices a load sends.
  TranslationModelLoadTest() {
    config_.pack = {.source = "en", .target = "ko"};
    config_.translation.model_path = "/models/translate.gguf";
    services_.translation = engine_;
    auto [events_tx, events_rx] = base::unbounded_channel<Event>();
    events_ = std::move(events_tx);
    events_rx_ = std::move(events_rx);
  }

  // The slot comes from the test, which can therefore look at what the load left in it and release
  // it.
  TranslatorLoad load(TranslationModelHold& slot) {
    return translation_model_load(config_, events_, slot, stop_, services_);
  }

  // The same object as services_.translation, so counts read here and failures set here concern
  // the engines that load() uses.
  std::shared_ptr<SharingModels> engine_ = std::make_shared<SharingModels>();
  TranslationLoadServices services_;
  SessionConfig config_;
  // Read anew by load() at each call, so a test may replace it with a fresh flag between loads.
  SharedFlag stop_ = make_flag(false);
  base::Sender<Event> events_;
  base::Receiver<Event> events_rx_;
};

TEST_F(TranslationModelLoadTest, TheTranslatorServesThePairOverTheSharedEngineKeptInTheSlot) {
  TranslationModelHold slot;
  TranslatorLoad outcome = load(slot);
  auto* loaded = std::get_if<TranslatorLoad::Loaded>(&outcome.result);
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->translator, nullptr);
  EXPECT_EQ(loaded->translator->translator.pack.id, "en-ko");
  auto* held = dynamic_cast<HandleModel*>(slot.current().get());
  ASSERT_NE(held, nullptr);
  // Both sides must name the same running engine; a translator over another one would go on using
  // an engine the slot does not keep.
  EXPECT_EQ(loaded->translator->translator.backend().engine.engine(), held->handle.engine());
  const RunningModelRef engine = slot.current();
  // One user, the slot: the translator does not count as a second. After the release the count is
  // 0 although the translator still exists.
  EXPECT_EQ(engine_->users(engine), 1);
  model_hold_release(slot, *engine_);
  EXPECT_EQ(engine_->users(engine), 0);
}

TEST_F(TranslationModelLoadTest, EveryLoadBuildsTheConfigurationsCloudPart) {
  config_.cloud = CloudTranslation{.api_key = " key "};
  // Two rounds, because a cloud part used up or moved out by the first load would be missing in
  // the second.
  for (int round = 0; round < 2; ++round) {
    TranslationModelHold slot;
    TranslatorLoad outcome = load(slot);
    auto* loaded = std::get_if<TranslatorLoad::Loaded>(&outcome.result);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->translator, nullptr);
    const translate::EngineBackend& backend = loaded->translator->translator.backend();
    ASSERT_NE(backend.cloud, nullptr) << round;
    EXPECT_FALSE(backend.cloud->through_token_source());
    model_hold_release(slot, *engine_);
  }
  // A key of blanks counts as no key. The load still succeeds, with the device alone and a notice
  // in place of an error.
  config_.cloud = CloudTranslation{.api_key = "  "};
  TranslationModelHold slot;
  TranslatorLoad outcome = load(slot);
  auto* loaded = std::get_if<TranslatorLoad::Loaded>(&outcome.result);
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->translator, nullptr);
  EXPECT_EQ(loaded->translator->translator.backend().cloud, nullptr) << "no key: the device alone";
  // Takes the oldest event, so the match below also shows that the two rounds with a key sent no
  // notice before this one.
  auto event = events_rx_.try_recv();
  ASSERT_TRUE(event);
  EXPECT_EQ(*event, Event{Event::Notice{Notice{Notice::CloudUnavailable{.reason = "no API key"}}}});
  model_hold_release(slot, *engine_);
}

TEST_F(TranslationModelLoadTest, TheConfigurationsSpeedClassSetsTheRouteTablesFastDeviceFlagAtTheStart) {
  struct Case {
    std::uint8_t tier;
    bool before;  // the flag as the table had it
    bool fast;
  };
  // For tiers 0 to 2 the flag starts opposite to the expected value, so a load that fails to write
  // it is caught. The two unset rows start from true and from false, which shows that the table's
  // own value is left alone.
  const Case cases[] = {{0, false, true},
                        {1, true, false},
                        {2, true, false},
                        {kSpeedTierUnset, true, true},
                        {kSpeedTierUnset, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.tier) << " " << c.before);
    auto routes = std::make_shared<translate::BoostRoutes>();
    routes->device_fast = c.before;
    // Holds the round's routes by reference; the next round replaces it before loading again, so
    // it is not called after they are gone.
    services_.backend = [&](const RunningModelRef& engine, const SessionConfig&,
                            base::Sender<Event>&) -> Result<std::unique_ptr<translate::EngineBackend>> {
      auto backend = handle_engine_backend(engine);
      // The test keeps its own reference to the table and can read the flag after the load has
      // moved the backend into the translator.
      if (backend) (*backend)->routes = routes;
      return backend;
    };
    config_.speed_tier = c.tier;
    TranslationModelHold slot;
    ASSERT_TRUE(std::holds_alternative<TranslatorLoad::Loaded>(load(slot).result));
    EXPECT_EQ(routes->device_fast.load(), c.fast);
    model_hold_release(slot, *engine_);
  }
}

TEST_F(TranslationModelLoadTest, TheGlossaryIsLooserExactlyForKorean) {
  struct Case {
    LanguagePair pack;
    bool korean;
  };
  // The third pair has "ko" as its target and still expects false: the heard language decides, not
  // the presence of Korean in the pair.
  const Case cases[] = {{{"ko", "en"}, true}, {{"en", "ko"}, false}, {{"ja", "ko"}, false}};
  for (const Case& c : cases) {
    config_.pack = c.pack;
    config_.glossary_primary = "Minsu (민수)";
    // Calls the builder directly, with no engine start or slot. The cast to a reference throws if
    // the test model is of another kind, where a pointer cast would give null.
    auto built = session_translator_build(
        config_,
        std::make_unique<translate::EngineBackend>(dynamic_cast<HandleModel&>(*SharingModels::handle_model()).handle));
    ASSERT_TRUE(built) << c.pack.source << ": " << built.error().message;
    EXPECT_EQ((*built)->translator.glossary.korean_source, c.korean) << c.pack.source;
  }
  // A regional code is not cut down to "ko", so the lookup fails and the message carries the
  // joined code unchanged.
  config_.pack = {"ko-KR", "en"};
  auto none = session_translator_build(config_, std::make_unique<translate::EngineBackend>(
                                                    dynamic_cast<HandleModel&>(*SharingModels::handle_model()).handle));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, "no language pack serves ko-KR-en");
}

TEST_F(TranslationModelLoadTest, SessionsShareOneEngineUnlessOneAsksForAPrivateOne) {
  int privates = 0;
  // Bypasses engine_, so a private start shows in this counter and not in the shared engine's
  // users.
  services_.private_engine = [&](const translate::EngineConfig&,
                                 const SharedFlag&) -> std::expected<RunningModelRef, translate::TranslationError> {
    ++privates;
    return SharingModels::handle_model();
  };
  TranslationModelHold first;
  TranslationModelHold second;
  // The private starter is already set, but engine_sharing is not yet kPrivateEngine, so both
  // loads take the shared engine and its count reaches 2.
  ASSERT_TRUE(std::holds_alternative<TranslatorLoad::Loaded>(load(first).result));
  ASSERT_TRUE(std::holds_alternative<TranslatorLoad::Loaded>(load(second).result));
  EXPECT_EQ(first.current(), second.current());
  EXPECT_EQ(engine_->users(first.current()), 2);

  config_.engine_sharing = kPrivateEngine;
  TranslationModelHold own;
  ASSERT_TRUE(std::holds_alternative<TranslatorLoad::Loaded>(load(own).result));
  EXPECT_EQ(privates, 1);
  EXPECT_NE(own.current(), first.current());

  // With a warm-up share the engine must outlive the session: it is the shared one after all.
  config_.warm_share = LiveWarmShare::warm_share_new();
  TranslationModelHold warm;
  ASSERT_TRUE(std::holds_alternative<TranslatorLoad::Loaded>(load(warm).result));
  // Still 1 although engine_sharing remains kPrivateEngine: the share takes precedence over the
  // request for a private engine.
  EXPECT_EQ(privates, 1);
  EXPECT_EQ(warm.current(), first.current());
  model_hold_release(first, *engine_);
  model_hold_release(second, *engine_);
  model_hold_release(warm, *engine_);
}

TEST_F(TranslationModelLoadTest, AStopBeforeOrDuringTheStartCancelsAndReleasesEverything) {
  {
    // With the flag up beforehand, the load ends before asking for an engine, hence no starts.
    raise_flag(stop_);
    TranslationModelHold slot;
    EXPECT_TRUE(std::holds_alternative<EngineLoad::Cancelled>(load(slot).result));
    EXPECT_EQ(engine_->starts, 0);
  }
  {
    stop_ = make_flag(false);
    // The double raises the very flag that load() passes on, so the start succeeds and the stop is
    // first noticed when the hold is to keep the engine.
    engine_->raise_on_start = stop_;  // the engine came up, but the session was dropped meanwhile
    TranslationModelHold slot;
    EXPECT_TRUE(std::holds_alternative<EngineLoad::Cancelled>(load(slot).result));
    EXPECT_EQ(slot.current(), nullptr);
    // stop_ is up by now and would cancel this start as well, so it gets a flag of its own.
    SharedFlag fresh = make_flag(false);
    auto engine = engine_->shared_engine_start(config_.translation, fresh);
    ASSERT_TRUE(engine);
    // Had the cancelled load left its user behind, the count would be 2.
    EXPECT_EQ(engine_->users(*engine), 1);  // only the one just taken
  }
}

TEST_F(TranslationModelLoadTest, AFailedStartGivesTheEngineErrorsText) {
  engine_->failures = {translate::TranslationError::server("the model file is missing")};
  TranslationModelHold slot;
  TranslatorLoad outcome = load(slot);
  auto* failed = std::get_if<EngineLoad::Failed>(&outcome.result);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->error, "translation server: the model file is missing");
  // The error returns before the hold is reached, so the slot stays empty.
  EXPECT_EQ(slot.current(), nullptr);
}

TEST_F(TranslationModelLoadTest, TheWarmUpShareKeepsItsOwnUserOfTheEngine) {
  auto share = LiveWarmShare::warm_share_new();
  config_.warm_share = share;
  TranslationModelHold slot;
  ASSERT_TRUE(std::holds_alternative<TranslatorLoad::Loaded>(load(slot).result));
  const RunningModelRef engine = slot.current();
  // One user is the slot and one is the share. Releasing the slot leaves 1, and discarding the
  // share brings it to 0.
  EXPECT_EQ(engine_->users(engine), 2);
  EXPECT_TRUE(share->warm_engine_matches(config_.translation));
  EXPECT_EQ(share->warm_status(), kWarmHeld);
  model_hold_release(slot, *engine_);  // the session ends
  EXPECT_EQ(engine_->users(engine), 1);
  share->warm_discard();
  EXPECT_EQ(engine_->users(engine), 0);
  EXPECT_EQ(share->warm_status(), kWarmEmpty);
}

TEST_F(TranslationModelLoadTest, TheHandoverSendsTheTranslatorToTheWorker) {
  auto [commands_tx, commands_rx] = base::unbounded_channel<Command>();
  RecognitionLinks links{.events = events_,
                         .commands = commands_tx,
                         .stop = stop_,
                         .model_hold = std::make_shared<TranslationModelHold>()};
  auto go_on = translation_handover(config_, links, services_);
  ASSERT_TRUE(go_on);
  EXPECT_TRUE(*go_on);
  auto command = commands_rx.try_recv();
  ASSERT_TRUE(command);
  auto* ready = std::get_if<Command::TranslatorReady>(&command->value);
  ASSERT_NE(ready, nullptr);
  ASSERT_NE(ready->translator, nullptr);
  EXPECT_NE(translator_in(*ready->translator), nullptr);
  model_hold_release(*links.model_hold, *engine_);

  // This entry is spent on one start: the load for the unknown pair below gets past the engine and
  // fails at the pack.
  engine_->failures = {translate::TranslationError::server("no room")};
  auto failed = translation_handover(config_, links, services_);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "translation server: no room");
  EXPECT_EQ(failed.error().kind, ErrorKind::Unavailable) << "another start may serve";

  // A pair the built-in table has no pack for fails the same way on every start: the session is told so.
  config_.pack = {.source = "en", .target = "xx"};
  auto no_pack = translation_handover(config_, links, services_);
  ASSERT_FALSE(no_pack);
  EXPECT_EQ(no_pack.error(), (Error{ErrorKind::Unsupported, "no language pack serves en-xx"}));
  // The engine had started and was in the hold before the pack lookup failed, so it has to be
  // released even after a failed hand-over.
  model_hold_release(*links.model_hold, *engine_);
  // Restored so that the stop is the one obstacle left for the last hand-over.
  config_.pack = {.source = "en", .target = "ko"};

  raise_flag(stop_);
  auto stopped = translation_handover(config_, links, services_);
  ASSERT_TRUE(stopped);
  // A stop is a value of false and not an error, which lets the caller tell it from a failure.
  EXPECT_FALSE(*stopped);
  // The first command was taken out above, so an empty channel shows that neither the failed nor
  // the stopped hand-overs sent one.
  EXPECT_FALSE(commands_rx.try_recv());
}

TEST_F(TranslationModelLoadTest, TheLoaderForALentRecognizerHandsOverOnlyWhenTheSessionTranslates) {
  auto [commands_tx, commands_rx] = base::unbounded_channel<Command>();
  RecognitionLinks links{.events = events_,
                         .commands = commands_tx,
                         .stop = stop_,
                         .model_hold = std::make_shared<TranslationModelHold>()};
  TranslationLoader loader = session_translation_loader(services_);
  config_.translation_off = true;
  // True with no start and no command: a session without translation goes on loading.
  EXPECT_EQ(loader(config_, links), true);
  EXPECT_FALSE(commands_rx.try_recv());
  EXPECT_EQ(engine_->starts.load(), 0);
  config_.translation_off = false;
  // The same loader is used again; it reads translation_off from the configuration at each call,
  // not when it was made.
  EXPECT_EQ(loader(config_, links), true);
  EXPECT_TRUE(commands_rx.try_recv());
  model_hold_release(*links.model_hold, *engine_);
}

}  // namespace
}  // namespace tavro::engine
