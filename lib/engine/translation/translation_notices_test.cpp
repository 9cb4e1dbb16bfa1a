/*
 * Checks the payload of the ready notice, its log line and the reaction to falling behind. The
 * payload is tested directly on hand-filled server records, while the notices go through a real
 * channel that is closed, drained and filtered. The tests for falling behind share one route table
 * between fixture and translator, so they can read from outside what the check changed.
 */
#include "engine/translation/translation_notices.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/bare_translator.h"
#include "engine/testing/fake_services.h"
#include "translate/cloud_translator.h"
#include "translate/config/engine_status.h"

namespace tavro::engine {
namespace {

using std::chrono::seconds;

// Keeps the order of the events and passes over every other kind, so a count of the result counts
// notices alone.
std::vector<Notice> notices_of(const std::vector<Event>& events) {
  std::vector<Notice> notices;
  for (const Event& event : events) {
    if (const auto* notice = std::get_if<Event::Notice>(&event.value)) notices.push_back(notice->notice);
  }
  return notices;
}

TEST(BackendWordTest, EachBackendHasItsWordAndNoneHasNone) {
  struct Case {
    std::optional<translate::ServerBackend> backend;
    std::optional<std::string> word;
  };
  const Case cases[] = {{translate::ServerBackend::Cpu, "cpu"},       {translate::ServerBackend::Cuda, "cuda"},
                        {translate::ServerBackend::Vulkan, "vulkan"}, {translate::ServerBackend::Metal, "metal"},
                        {translate::ServerBackend::OtherGpu, "gpu"},  {std::nullopt, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(backend_word(c.backend), c.word);
}

// Every row is called with the Cuda backend, so "cuda" stands in each expected payload, even
// beside a device called Vulkan0: the backend word is not derived from the device. Members an
// expected payload leaves out keep their defaults, so the comparison also proves that nothing else
// was filled in.
TEST(TranslationReadyPayloadTest, TheModelRecordGivesDeviceModelAndFallback) {
  struct Case {
    const char* what;
    std::optional<translate::ServerDevice> device;
    std::optional<std::string> model;
    std::optional<translate::EngineStatus> status;
    bool memory_model = false;
    Notice::TranslationReady expected;
  };
  using Fallback = Notice::TranslationFallback;
  const Case cases[] = {
      {"nothing known", std::nullopt, std::nullopt, std::nullopt, false, {.backend = "cuda"}},
      {"a device is named by its description",
       translate::ServerDevice{"Vulkan0", "NVIDIA GeForce RTX 4070"},
       std::nullopt,
       std::nullopt,
       false,
       {.device = "NVIDIA GeForce RTX 4070", .backend = "cuda"}},
      {"a device without a description by its identifier",
       translate::ServerDevice{"Vulkan0", ""},
       std::nullopt,
       std::nullopt,
       false,
       {.device = "Vulkan0", .backend = "cuda"}},
      {"a model opened from memory and the reason it runs elsewhere",
       std::nullopt,
       "tavro-small",
       translate::EngineStatus::GpuChosen,
       false,
       {.backend = "cuda", .model = "tavro-small", .fallback = Fallback{.reason = translate::EngineStatus::GpuChosen}}},
      {"a configured model of the program's own gives way to the base model",
       std::nullopt,
       std::nullopt,
       translate::EngineStatus::TavroModel,
       true,
       {.backend = "cuda", .fallback = Fallback{.reason = translate::EngineStatus::TavroModel, .base_model = true}}},
  };
  for (const Case& c : cases) {
    translate::ServerHandle server;
    server.chosen_device = c.device;
    server.model_name = c.model;
    // The reason is set only when the row has a status; otherwise the record has none and the
    // payload must have no fallback.
    if (c.status) server.fallback_reason = translate::in_process_reason(*c.status, c.memory_model);
    EXPECT_EQ(translation_ready_payload(server, translate::ServerBackend::Cuda), c.expected) << c.what;
  }
}

TEST(TranslationReadyNoticeTest, AnEngineNotAsConfiguredIsReportedOnStandardErrorToo) {
  struct Case {
    std::optional<translate::EngineStatus> status;
    std::string log;
  };
  // The first row expects an empty log, so a normal start must write nothing at all to the
  // standard error.
  const Case cases[] = {{std::nullopt, ""},
                        {translate::EngineStatus::InAppOff, "translation: not as configured: in-app-off\n"}};
  for (const Case& c : cases) {
    base::ManualClock clock;
    auto server = std::make_shared<translate::ServerHandle>();
    if (c.status) server->fallback_reason = translate::in_process_reason(*c.status, false);
    translate::Translator translator = testing::bare_translator(server, clock);
    auto [tx, rx] = base::unbounded_channel<Event>();

    ::testing::internal::CaptureStderr();
    translation_ready_notice(translator, tx);
    // Reading the text also ends the capture. That has to happen in each round, since GoogleTest
    // allows only one capture of this stream at a time.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.log);

    tx.reset();
    const std::vector<Notice> notices = notices_of(testing::drain_events(rx));
    // An ASSERT, not an EXPECT, because the next line reads the first element; the null check
    // below guards the pointer in the same way.
    ASSERT_EQ(notices.size(), 1u);
    const auto* ready = std::get_if<Notice::TranslationReady>(&notices[0].value);
    ASSERT_NE(ready, nullptr);
    EXPECT_FALSE(ready->backend.has_value());  // no log and no program folder: the engine reports none
    EXPECT_EQ(ready->fallback.has_value(), c.status.has_value());
  }
}

class FallingBehindTest : public ::testing::Test {
 protected:
  // The translator gets the same table the fixture holds, not a copy, so a switch turned by the
  // check can be seen through `routes`.
  FallingBehindTest() {
    translator.backend().routes = routes;
    routes->device_fast = true;  // a paced pair stays on the device while the device keeps up
  }

  base::ManualClock clock;
  std::shared_ptr<translate::BoostRoutes> routes = std::make_shared<translate::BoostRoutes>(
      std::vector<translate::Route>{{"en", "ko", translate::RouteValue::Pace}});
  // Declared after the clock because its initializer uses it, and members are initialized in the
  // order of declaration.
  translate::Translator translator = testing::bare_translator(std::make_shared<translate::ServerHandle>(), clock);
};

TEST_F(FallingBehindTest, OnlyAFindingDropsTheKeptDraftTurnsTheRoutesAndTellsTheApplication) {
  struct Case {
    const char* what;
    std::uint64_t waiting;
    bool drafting;
    std::optional<bool> notice;  // drafts_off of the notice; none: no notice
  };
  // The first two rows differ only in the number of lines waiting, 1 against 3, so that number
  // alone turns the answer. The third is just as far behind but has no drafts to switch off: the
  // notice still goes, with false.
  const Case cases[] = {
      {"keeping up", 1, true, std::nullopt},
      {"behind with drafts on: they go off", 3, true, true},
      {"behind with drafts already off", 3, false, false},
  };
  for (const Case& c : cases) {
    PaceState pace;
    pace.drafting = c.drafting;
    // The table lives through all the cases. Without this reset the third would find the switch
    // already on from the second and prove nothing.
    routes->device_behind = false;
    std::optional<Command::LineDraft> kept = Command::LineDraft{.line_id = 9, .text = "we are"};
    auto [tx, rx] = base::unbounded_channel<Event>();
    const base::SteadyTime now = clock.now();

    // The oldest line has waited six seconds in every case, so a long wait with a single line in
    // the queue is not yet a finding.
    falling_behind_check(translator, pace, kept, c.waiting, WaitingItem{.number = 4, .since = now - seconds(6)},
                         std::nullopt, tx, now);

    tx.reset();
    const std::vector<Notice> notices = notices_of(testing::drain_events(rx));
    // No finding must leave everything alone: the draft is kept and the paced pair stays on the
    // device, which is fast and not marked as behind.
    if (!c.notice) {
      EXPECT_TRUE(notices.empty()) << c.what;
      EXPECT_TRUE(kept.has_value()) << c.what;
      EXPECT_FALSE(translate::boost_route_allows(*routes, "en-ko")) << c.what;
      continue;
    }
    ASSERT_EQ(notices.size(), 1u) << c.what;
    EXPECT_EQ(notices[0], Notice{Notice::FallingBehind{.drafts_off = *c.notice}}) << c.what;
    EXPECT_FALSE(kept.has_value()) << c.what;
    // The device is behind now, so the paced pair may go to the cloud although the device is fast.
    EXPECT_TRUE(translate::boost_route_allows(*routes, "en-ko")) << c.what;
    // Holds for both remaining rows: drafts were switched off by this check or were off before it.
    EXPECT_FALSE(pace.drafting) << c.what;
  }
}

// Falling behind must be reported even when there is no table to switch. The kept draft is empty
// too, so dropping it has to work with nothing there.
TEST_F(FallingBehindTest, WithoutARouteTableTheNoticeStillGoes) {
  // Clears only the translator's pointer; the fixture still owns its table.
  translator.backend().routes.reset();
  PaceState pace;
  pace.drafting = true;
  std::optional<Command::LineDraft> kept;
  auto [tx, rx] = base::unbounded_channel<Event>();
  const base::SteadyTime now = clock.now();
  falling_behind_check(translator, pace, kept, 5, WaitingItem{.number = 1, .since = now - seconds(9)}, std::nullopt, tx,
                       now);
  tx.reset();
  EXPECT_EQ(notices_of(testing::drain_events(rx)),
            std::vector<Notice>{Notice{Notice::FallingBehind{.drafts_off = true}}});
}

}  // namespace
}  // namespace tavro::engine
