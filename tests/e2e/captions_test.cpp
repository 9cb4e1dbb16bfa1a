// Sessions that only caption, from end to end: espeak-ng speech read as a recording through the real voice
// detector and the session loop to the real caption worker. With translation off the lines are shown as heard
// (two voices get their speakers' labels from the real speakers thread); a session with the application's
// recognizer and a pack drafts each line on the fake llama-server, which answers by prompt; with notes on, the
// notes thread loads the session's model on that server itself and keeps only what a line says.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/captions/caption_worker.h"
#include "engine/controls.h"
#include "engine/live_session.h"
#include "engine/notes/notes_thread.h"
#include "engine/notice.h"
#include "engine/speakers/speaker_thread.h"
#include "engine/testing/fake_services.h"
#include "engine/testing/server_engine.h"
#include "scripted_session.h"
#include "test_paths.h"
#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::lines_of;
using testing::Sentence;
using translate::testing::reply;

const std::vector<std::string>& kCaptionsTexts = testing::kSpokenTexts;

// LoopAsApplicationRecognizer: stands in for the application's recognizer, whose restart loop would hear the
// session's sound: it runs the session loop over the session's recording.
class LoopAsApplicationRecognizer final : public Boost {
 public:
  explicit LoopAsApplicationRecognizer(std::shared_ptr<SessionLoop> loop) : loop_(std::move(loop)) {}

  std::unique_ptr<BoostRecognition> start_boost_recognition(const SessionConfig&, std::unique_ptr<asr::Recognizer>&,
                                                            base::Sender<Event>) override {
    return nullptr;
  }

  void recognizer_restart_loop(const std::shared_ptr<SystemRecognizer>&, const SessionConfig& config,
                               RecognitionLinks& links) override {
    SessionConfig own = session_config_clone(config);
    std::optional<WarmLoan> loan;
    auto models = loop_->models_load(own, links, loan);
    if (!models) return;
    (void)loop_->live_session_run(*models, own, links, nullptr);
  }

 private:
  std::shared_ptr<SessionLoop> loop_;
};

template <class T>
std::size_t count_of(const std::vector<Event>& seen) {
  return static_cast<std::size_t>(std::count_if(
      seen.begin(), seen.end(), [](const Event& event) { return std::holds_alternative<T>(event.value); }));
}

// caption_services: a session over a recording with `recognizer`'s words, to the caption worker; no notes thread.
EngineServices caption_services(testing::FakeEngine& fake, testing::RecognizerMaker recognizer) {
  EngineServices services = testing::recording_services(fake, std::move(recognizer));
  services.caption_worker = std::make_shared<LiveCaptionWorker>();
  services.notes = nullptr;
  return services;
}

class CaptionsEndToEnd : public testing::SpokenSessionTest {
 protected:
  testing::RecognizerMaker scripted() const {
    return [sentences = sentences_] { return std::make_unique<testing::ScriptedRecognizer>(sentences); };
  }

  template <class T>
  static std::function<bool(const std::vector<Event>&)> one() {
    return [](const std::vector<Event>& seen) { return count_of<T>(seen) > 0; };
  }

  // NotesRun: a caption-only session with notes on and its events so far.
  struct NotesRun {
    LiveSession session;
    base::Receiver<Event> events;
    Controls controls;
    std::vector<Event> seen;
  };

  // notes_run: a caption-only session whose notes thread loads the model of `translation` itself, as the
  // program's does, asked for notes once its first line came; none when it cannot start (a test failure).
  std::optional<NotesRun> notes_run(const translate::EngineConfig& translation, bool paced) {
    EngineServices engine = caption_services(fake_, scripted());
    auto engines = std::make_shared<testing::ServerEngine>();
    engine.translation = engines;
    engine.notes = std::make_shared<LiveNotes>(NotesSetup{.load = {.translation = engines}});
    SessionConfig config = testing::recording_config(recording_, paced);
    config.translation_off = true;
    config.notes = true;
    config.translation = translation;
    auto session = live_session_start(std::move(config), engine);
    EXPECT_TRUE(session) << session.error().message;
    if (!session) return std::nullopt;
    base::Receiver<Event> events = session->events();
    Controls controls = *live_session_controls(*session);
    NotesRun run{std::move(*session), std::move(events), std::move(controls), {}};
    testing::collect_until(run.events, run.seen, testing::lines_in(1));
    controls_take_notes(run.controls);
    return run;
  }

  testing::FakeEngine fake_;
};

TEST_F(CaptionsEndToEnd, WithTranslationOffTheSentencesAreShownAsHeardAndTheEndComesWithTheListening) {
  // The worker's clock never moves: its grace after a Stop cannot pass, only the end of listening fires the gate.
  base::ManualClock clock;
  clock.set_wall(base::system_clock().wall_now());
  testing::FakeEngine fake;
  EngineServices engine = caption_services(fake, scripted());
  engine.caption_worker = std::make_shared<LiveCaptionWorker>(clock);
  // Paced: still playing when the session is asked to end.
  SessionConfig config = testing::recording_config(recording_, /*paced=*/true);
  config.translation_off = true;
  auto session = live_session_start(std::move(config), engine);
  ASSERT_TRUE(session) << session.error().message;
  base::Receiver<Event> events = session->events();
  std::optional<Controls> controls = *live_session_controls(*session);

  std::vector<Event> seen;
  testing::collect_until(events, seen, testing::lines_in(kCaptionsTexts.size()));
  const std::vector<Event::Line> shown = lines_of(seen);
  ASSERT_EQ(shown.size(), kCaptionsTexts.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(shown[i].source, kCaptionsTexts[i]);
    EXPECT_EQ(shown[i].target, kCaptionsTexts[i]);
    EXPECT_EQ(shown[i].pair, (Lang{"en", "en"}));
    EXPECT_FALSE(shown[i].via) << "made on the device";
    EXPECT_FALSE(shown[i].error);
    if (i > 0) {
      EXPECT_GT(shown[i].id, shown[i - 1].id);
    }
  }

  controls_retranslate(*controls, shown[1].id);
  testing::collect_until(events, seen, one<Event::NotRetranslated>());
  EXPECT_THAT(seen, ::testing::Contains(Event{
                        Event::NotRetranslated{.id = shown[1].id, .reason = NotRetranslatedReason::NoStrongerModel}}));

  // A Stop while listening goes on (the listening thread keeps going until the session is asked to end): the
  // worker holds it, as its answer to a later request shows, and sends nothing for it yet.
  constexpr std::uint64_t kNoLine = 1'000'000;
  ASSERT_TRUE(controls->commands.send(Command::Finish{}));
  controls_retranslate(*controls, kNoLine);
  testing::collect_until(events, seen, [](const std::vector<Event>& got) {
    return std::ranges::any_of(got, [](const Event& event) {
      const auto* answer = std::get_if<Event::NotRetranslated>(&event.value);
      return answer != nullptr && answer->id == kNoLine;
    });
  });
  EXPECT_EQ(count_of<Event::FinalNotes>(seen), 0u);

  // The session is asked to end: listening ends, the gate fires at once, and without a notes thread the worker
  // sends the final notes itself, with nothing in them.
  controls_finish(*controls);
  testing::collect_until(events, seen, one<Event::FinalNotes>());
  controls.reset();  // the worker waits on its clock: only the closing of its channel ends it
  live_session_stop(*session);
  for (Event& event : testing::drain_events(events)) seen.push_back(std::move(event));
  EXPECT_EQ(count_of<Event::FinalNotes>(seen), 1u);
  for (const Event& event : seen) {
    if (const auto* notes = std::get_if<Event::FinalNotes>(&event.value)) {
      EXPECT_EQ(*notes, Event::FinalNotes{});
    }
  }
  EXPECT_EQ(count_of<Event::Line>(seen), kCaptionsTexts.size()) << "no line twice";
  EXPECT_THAT(testing::failures(seen), IsEmpty());
}

TEST_F(CaptionsEndToEnd, WithTheApplicationsRecognizerAndAPackTheLinesAreDraftedOnTheSessionsModel) {
  const std::vector<std::string> targets = {"오늘 날씨가 좋아요.", "정오에 다시 만나요.", "보고서를 가져오세요."};
  nlohmann::json script = nlohmann::json::array();
  for (std::size_t i = 0; i < kCaptionsTexts.size(); ++i) {
    script.push_back(reply({"Sentence to translate: " + kCaptionsTexts[i]}, {targets[i]}));
  }
  replies(script);

  testing::FakeEngine fake;
  EngineServices engine = caption_services(fake, scripted());
  engine.translation = std::make_shared<testing::ServerEngine>();
  engine.boost = std::make_shared<LoopAsApplicationRecognizer>(engine.session_loop);
  SessionConfig config = testing::recording_config(recording_);
  config.system_recognizer = std::make_shared<SystemRecognizer>();
  config.translation = folder.config();
  auto session = live_session_start(std::move(config), engine);
  ASSERT_TRUE(session) << session.error().message;
  ASSERT_EQ(session->pipeline(), Pipeline::Captions);
  base::Receiver<Event> events = session->events();
  Controls controls = *live_session_controls(*session);

  std::vector<Event> seen;
  testing::collect_until(events, seen, testing::lines_in(kCaptionsTexts.size()));
  controls_finish(controls);
  live_session_stop(*session);
  for (Event& event : testing::drain_events(events)) seen.push_back(std::move(event));
  EXPECT_THAT(testing::failures(seen), IsEmpty());

  const std::vector<Event::Line> shown = lines_of(seen);
  ASSERT_EQ(shown.size(), kCaptionsTexts.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(shown[i].source, kCaptionsTexts[i]);
    EXPECT_EQ(shown[i].target, targets[i]);
    EXPECT_EQ(shown[i].pair, (Lang{"en", "ko"}));
    EXPECT_EQ(shown[i].lang, "en-ko");
    EXPECT_FALSE(shown[i].error);
    EXPECT_FALSE(shown[i].untranslated);
  }
}

// notice_names: the names of the notices among `seen`, in their order.
std::vector<std::string> notice_names(const std::vector<Event>& seen) {
  std::vector<std::string> names;
  for (const Event& event : seen) {
    if (const auto* notice = std::get_if<Event::Notice>(&event.value)) {
      names.emplace_back(notice_name(notice_kind(notice->notice)));
    }
  }
  return names;
}

TEST_F(CaptionsEndToEnd, WithTranslationOffTheNotesThreadKeepsOnlyTheTopicThatWasSaid) {
  // The second sentence is heard as one that moves to a new topic.
  sentences_[1].text = "Moving on to the budget, we will meet again at noon.";
  // Line ids are the session's own: whichever id the budget line has, the answer cites it for the topic, and a
  // decision that no line supports.
  nlohmann::json script = nlohmann::json::array();
  for (int id = 0; id < 64; ++id) {
    const nlohmann::json answer = {
        {"topics", {{{"title", "The budget"}, {"line", id}}}},
        {"decisions", {{{"text", "Double the budget"}, {"lines", nlohmann::json::array()}}}}};
    script.push_back(reply({"New lines:", "[" + std::to_string(id) + "] " + sentences_[1].text}, {answer.dump()}));
  }
  replies(script);

  std::optional<NotesRun> run = notes_run(folder.config(), /*paced=*/true);
  ASSERT_TRUE(run);
  base::Receiver<Event>& events = run->events;
  std::vector<Event>& seen = run->seen;
  testing::collect_until(events, seen, [](const std::vector<Event>& got) {
    return lines_of(got).size() >= kCaptionsTexts.size() && !testing::notes_in<Event::Notes>(got).empty();
  });
  const std::vector<Event::Line> shown = lines_of(seen);
  ASSERT_EQ(shown.size(), kCaptionsTexts.size());
  EXPECT_EQ(shown[1].source, sentences_[1].text);

  const std::vector<std::string> notices = notice_names(seen);
  const auto loading = std::ranges::find(notices, "notes-loading");
  ASSERT_NE(loading, notices.end());
  EXPECT_NE(std::find(loading, notices.end(), "notes-ready"), notices.end());
  EXPECT_EQ(std::ranges::find(notices, "notes-unavailable"), notices.end());

  const std::vector<MeetingNotes> live = testing::notes_in<Event::Notes>(seen);
  ASSERT_FALSE(live.empty());
  ASSERT_EQ(live.back().topics.size(), 1u);
  EXPECT_EQ(live.back().topics[0].title, "The budget");
  EXPECT_EQ(live.back().topics[0].line, shown[1].id);
  EXPECT_THAT(live.back().decisions, IsEmpty()) << "no line says it";

  // At the end the notes thread makes the final notes, which keep the topic.
  controls_finish(run->controls);
  testing::collect_until(events, seen, one<Event::FinalNotes>());
  live_session_stop(run->session);
  for (Event& event : testing::drain_events(events)) seen.push_back(std::move(event));
  const std::vector<MeetingNotes> final = testing::notes_in<Event::FinalNotes>(seen);
  ASSERT_EQ(final.size(), 1u);
  ASSERT_EQ(final[0].topics.size(), 1u);
  EXPECT_EQ(final[0].topics[0].title, "The budget");
  EXPECT_THAT(final[0].decisions, IsEmpty());
  EXPECT_THAT(testing::failures(seen), IsEmpty());
}

#if defined(TAVRO_LLAMA_SERVER) && defined(TAVRO_TINY_LLAMA)
TEST_F(CaptionsEndToEnd, WithTheRealServerTheNotesStayEmptyAndTheFinalNotesStillArrive) {
  // The tiny model's text is gibberish: no answer reads as notes, so no round changes them.
  sentences_[1].text = "Moving on to the budget, we will meet again at noon.";
  translate::EngineConfig translation;
  translation.server_path = TAVRO_LLAMA_SERVER;
  translation.model_path = TAVRO_TINY_LLAMA;
  translation.threads = 2;
  translation.context_size = 2048;  // the notes prompt and its 700 tokens of answer
  translation.start_timeout = std::chrono::seconds(60);
  std::optional<NotesRun> run = notes_run(translation, /*paced=*/false);
  ASSERT_TRUE(run);
  base::Receiver<Event>& events = run->events;
  std::vector<Event>& seen = run->seen;
  testing::collect_until(events, seen, [](const std::vector<Event>& got) {
    return lines_of(got).size() >= kCaptionsTexts.size() && std::ranges::count(notice_names(got), "notes-ready") > 0;
  });
  controls_take_notes(run->controls);  // one more round, on every line
  controls_finish(run->controls);
  testing::collect_until(events, seen, one<Event::FinalNotes>());
  live_session_stop(run->session);
  for (Event& event : testing::drain_events(events)) seen.push_back(std::move(event));

  EXPECT_EQ(lines_of(seen).size(), kCaptionsTexts.size());
  EXPECT_THAT(testing::notes_in<Event::Notes>(seen), IsEmpty());
  const std::vector<MeetingNotes> final = testing::notes_in<Event::FinalNotes>(seen);
  ASSERT_EQ(final.size(), 1u);
  EXPECT_EQ(final[0], MeetingNotes{});
  EXPECT_THAT(testing::failures(seen), IsEmpty());
}
#endif

#ifdef TAVRO_SPEAKER_MODELS

TEST(CaptionsWithSpeakersEndToEnd, TwoAlternatingVoicesAreShownAsSpeakersOneAndTwo) {
  auto voices = testing::two_voice_recording();
  if (!voices && voices.error().kind != ErrorKind::Internal) GTEST_SKIP() << voices.error().message;
  ASSERT_TRUE(voices) << voices.error().message;
  const std::vector<testing::Turn> turns = voices->turns;

  testing::FakeEngine fake;
  EngineServices services =
      caption_services(fake, [turns] { return std::make_unique<testing::TurnRecognizer>(turns); });
  services.speakers = std::make_shared<SpeakerThread>();

  SessionConfig config =
      testing::recording_config(std::make_shared<const std::vector<float>>(std::move(voices->samples)));
  config.translation_off = true;
  config.speakers =
      SpeakerSettings{.model = std::string(TAVRO_SPEAKER_MODELS) + "/angle.onnx", .voices = true, .names = true};
  auto session = live_session_start(std::move(config), services);
  ASSERT_TRUE(session) << session.error().message;
  base::Receiver<Event> events = session->events();
  Controls controls = *live_session_controls(*session);

  std::vector<Event> seen;
  testing::collect_until(events, seen, testing::lines_in(turns.size()));
  controls_finish(controls);
  live_session_stop(*session);
  for (Event& event : testing::drain_events(events)) seen.push_back(std::move(event));
  EXPECT_THAT(testing::failures(seen), IsEmpty());

  // Each line's speaker as the pages would show it: its own label, unless a later "labelled" event changed it.
  std::vector<std::uint64_t> ids;
  std::map<std::uint64_t, std::optional<std::uint32_t>> speakers;
  std::vector<Event::Merge> merged;
  for (const Event& event : seen) {
    if (const auto* line = std::get_if<Event::Line>(&event.value)) {
      EXPECT_EQ(line->pair, (Lang{"en", "en"}));
      ids.push_back(line->id);
      speakers[line->id] = line->speaker;
    } else if (const auto* labelled = std::get_if<Event::Labelled>(&event.value)) {
      for (const Event::LineSpeaker& relabel : labelled->lines) speakers[relabel.line] = relabel.speaker;
      merged.insert(merged.end(), labelled->merged.begin(), labelled->merged.end());
    }
  }
  ASSERT_EQ(ids.size(), turns.size());
  std::vector<std::optional<std::uint32_t>> shown;
  for (std::uint64_t id : ids) shown.push_back(speakers[id]);
  EXPECT_THAT(shown, ElementsAre(1u, 2u, 1u, 2u, 1u, 2u));
  EXPECT_THAT(merged, IsEmpty());
}

#endif

}  // namespace
}  // namespace tavro::engine
