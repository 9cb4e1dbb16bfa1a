#include "program/program_event_followers.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assist/testing/fake_camera_writer.h"
#include "context/glossary/pack_choice.h"
#include "core/app.h"
#include "core/state/app_state.h"
#include "core/state/kept_lines.h"
#include "core/state/my_speech.h"
#include "core/testing/test_app.h"
#include "engine_host/event_fanout.h"
#include "engine_host/testing/host_test_support.h"
#include "privacy/personal.h"
#include "settings/record.h"

namespace tavro::app::program {
namespace {

using engine::Event;
using engine::Notice;
using nlohmann::json;

Event followed_line(std::uint64_t id, std::string target) {
  return Event{Event::Line{.id = id,
                           .source = "hello",
                           .target = std::move(target),
                           .lang = "en-ko",
                           .pair = {.source = "en", .target = "ko"}}};
}

// A host run's fanout over the program's list, with the run number of the App's kept lines.
struct ProgramRun {
  explicit ProgramRun(const settings::Settings& settings)
      : app(t.make_with(settings)),
        run(app.state().kept_lines.with(
            [](core::KeptLines& kept) noexcept { return core::kept_lines_next_run(kept); })),
        followers(program_event_followers(app, run)),
        fanout(app, followers, app.state().engine.cells(), {}) {}

  std::vector<json> sent() const { return engine_host::testing::engine_payloads(t.emitter); }

  core::testing::TestApp t;
  core::App& app;
  std::uint64_t run;
  core::EventFollowers followers;
  engine_host::HostFanout fanout;
};

// The order the list holds: what adds to a payload comes before what others see, and the masking before
// every follower that gets what others may see, so that no unmasked detail reaches them.
TEST(ProgramEventFollowers, TheMaskingComesAfterThePhonesAndBeforeWhatOthersSee) {
  core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  std::vector<std::string> names;
  for (const core::EventFollower& follower : program_event_followers(app, 1)) names.push_back(follower.name);
  const auto at = [&](const char* name) { return std::ranges::find(names, name) - names.begin(); };
  ASSERT_LT(at("kept_lines"), static_cast<std::ptrdiff_t>(names.size()));
  EXPECT_LT(at("speed_tier"), at("run_records"));  // what recording decided is recorded with the notice
  EXPECT_LT(at("phones_room"), at("personal_masking"));
  for (const char* shown : {"nearby_room", "kept_lines"}) {
    EXPECT_LT(at("personal_masking"), at(shown)) << shown;
  }
}

// With masking on, the kept lines and the slot's status hold the masked copy, while the pages get the payload
// as it came (they hide the details themselves and can show them).
TEST(ProgramEventFollowers, WithMaskingOnTheRecordsKeepTheMaskedCopyAndThePagesThePayload) {
  settings::Settings settings = settings::settings_default();
  settings.mask_personal = true;
  ProgramRun host(settings);
  host.fanout.fanout_handle(followed_line(5, "call 010-1234-5678 now"));
  host.fanout.fanout_handle(engine::session_failure("no access to kim@example.com"));

  const std::vector<json> sent = host.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["target"], "call 010-1234-5678 now");
  EXPECT_EQ(sent[0]["run"], host.run);
  const core::KeptLines kept = host.app.state().kept_lines.copy();
  ASSERT_EQ(kept.lines.count(5), 1u);
  EXPECT_EQ(kept.lines.at(5)["target"], "call \u2022\u2022\u2022\u2022 now");
  EXPECT_EQ(kept.lines.at(5)["run"], host.run);
  EXPECT_EQ(kept.lines.at(5), *privacy::personal_masked(sent[0], true));
  ASSERT_TRUE(sent[1].dump().find("kim@example.com") != std::string::npos);
  EXPECT_EQ(host.app.state().engine.cells().status->copy(), privacy::personal_masked(sent[1], true));
}

TEST(ProgramEventFollowers, WithMaskingOffTheRecordsKeepThePayloadItself) {
  ProgramRun host(settings::settings_default());
  host.fanout.fanout_handle(followed_line(2, "call 010-1234-5678 now"));
  EXPECT_EQ(host.app.state().kept_lines.copy().lines.at(2), host.sent().at(0));
}

// A line of a run the kept lines moved past still gets its run, but is not kept.
TEST(ProgramEventFollowers, ALineOfAnOlderRunIsNotKept) {
  ProgramRun host(settings::settings_default());
  host.app.state().kept_lines.with([](core::KeptLines& kept) noexcept { (void)core::kept_lines_next_run(kept); });
  host.fanout.fanout_handle(followed_line(3, "hi"));
  EXPECT_TRUE(host.app.state().kept_lines.copy().lines.empty());
  EXPECT_EQ(host.sent().at(0)["run"], host.run);
}

// The virtual camera carries the user's own speech: the meeting's lines and its end never reach it.
TEST(ProgramEventFollowers, TheMeetingsCaptionsNeverReachARunningCamera) {
  ProgramRun host(settings::settings_default());
  int stops = 0;
  const auto camera = std::make_shared<assist::testing::FakeCameraWriter>(stops);
  assist::camera_state(host.app.state()).writer.replace(camera);
  host.fanout.fanout_handle(followed_line(2, "what the others said"));
  host.fanout.fanout_handle(engine::session_failure("the microphone went"));
  EXPECT_TRUE(camera->painted.empty());
  assist::camera_state(host.app.state()).writer.replace(nullptr);  // let go while the count lives
}

// A pack the session turned on by what it heard joins the heard packs once, after the pages have the notice.
TEST(ProgramEventFollowers, APackOnNoticeJoinsTheHeardPacksOnce) {
  ProgramRun host(settings::settings_default());
  host.fanout.fanout_handle(engine::notice_event(Notice::PackOn{.id = "finance"}));
  host.fanout.fanout_handle(engine::notice_event(Notice::PackOn{.id = "it"}));
  host.fanout.fanout_handle(engine::notice_event(Notice::PackOn{.id = "finance"}));
  EXPECT_EQ(context::heard_packs(host.app).copy(), (std::vector<std::string>{"finance", "it"}));
}

// The speed tier's notice carries what recording the reading decided.
TEST(ProgramEventFollowers, TheSpeedTierNoticeCarriesWhatRecordingItDecided) {
  ProgramRun host(settings::settings_default());
  host.fanout.fanout_handle(engine::notice_event(Notice::TranslationSpeed{.tier = engine::SpeedTier::Slow}));
  EXPECT_EQ(host.sent().at(0)["settled"], false);
  EXPECT_EQ(host.sent().at(0)["offer_cloud"], false);
}

// My speech answers in the language a line of the meeting was heard in.
TEST(ProgramEventFollowers, ALineOfTheMeetingSetsMySpeechsPack) {
  ProgramRun host(settings::settings_default());
  host.fanout.fanout_handle(followed_line(1, "hi"));
  const auto pack = host.app.state().assist.my_speech.pack->copy();
  core::Guarded<std::optional<translate::LanguagePack>> english;
  ASSERT_TRUE(core::my_speech_pack_update(english, "en"));
  ASSERT_TRUE(pack.has_value());
  EXPECT_EQ(pack->id, english.copy()->id);
}

}  // namespace
}  // namespace tavro::app::program
