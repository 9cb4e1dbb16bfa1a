// The translation worker's turn loop against the fake llama-server answering by prompt.
#include "engine/translation/translation_turns.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <future>
#include <thread>

#include "engine/translation/behind_rules.h"
#include "engine/models/handle_engine.h"
#include "engine/models/loaded_translator.h"
#include "engine/publish/speaker_labels.h"
#include "engine/translation/speed_probe.h"
#include "engine/testing/fake_services.h"
#include "engine/translation/restart/translation_health.h"
#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

using translate::testing::reply;
using std::chrono::seconds;

const std::string kSentence = "Sentence to translate: ";

// stream_piece: one line of a streamed answer as the server sends it.
std::string stream_piece(const std::string& content) {
  return "data: " + nlohmann::json{{"choices", {{{"delta", {{"content", content}}}}}}}.dump();
}

// instant: `clock`'s wall time `ago` back, as a line carries it.
Instant instant(const base::Clock& clock, base::Duration ago = {}) {
  const auto nanos =
      std::chrono::duration_cast<std::chrono::nanoseconds>((clock.wall_now() - ago).time_since_epoch()).count();
  return Instant{.seconds = static_cast<std::uint64_t>(nanos / 1'000'000'000),
                 .nanos = static_cast<std::uint32_t>(nanos % 1'000'000'000)};
}

// finished: a plain line captured and sent `ago` back on `clock`.
FinishedLine finished(std::uint64_t id, std::string text, const base::Clock& clock = base::system_clock(),
                      base::Duration ago = {}) {
  const Instant at = instant(clock, ago);
  return FinishedLine{.text = std::move(text), .captured = at, .sent = at, .line_id = id, .main_pair = false};
}

class TranslationWorkerTest : public translate::testing::TranslatorTest {
 protected:
  TranslationWorkerTest() {
    auto [command_tx, command_rx] = base::unbounded_channel<Command>();
    commands = std::move(command_tx);
    command_rx_ = std::move(command_rx);
    auto [event_tx, event_rx] = base::unbounded_channel<Event>();
    events = std::move(event_rx);
    event_tx_ = std::move(event_tx);
  }

  ~TranslationWorkerTest() override {
    if (restartable_ && !restart_released_) restart_go_.set_value();
    commands.reset();  // the loss of every sender ends the loop by itself
    if (thread_.joinable()) thread_.join();
  }

  // restartable: the worker can restart its engine; the restart's engine start waits for release_restart()
  // and then hands over a second fake server, which answers as `restarted` scripts it.
  void restartable() {
    restartable_ = true;
    translation_ = std::make_shared<testing::FakeTranslationEngine>(std::make_shared<testing::Journal>());
    engine_starter_ = [this, go = restart_go_.get_future().share()](const translate::EngineConfig&)
        -> std::expected<RunningEngineRef, translate::TranslationError> {
      go.wait();
      auto handle = translate::shared_engine_get(restarted.config(), translate::UserKind::Session, stop, list);
      if (!handle) return std::unexpected(handle.error());
      return std::make_shared<HandleEngine>(std::move(*handle));
    };
  }

  void release_restart() {
    restart_released_ = true;
    restart_go_.set_value();
  }

  void start(base::Clock& worker_clock = base::system_clock()) {
    TranslationWorkerInputs inputs;
    inputs.commands = std::move(command_rx_);
    inputs.events = std::move(event_tx_);
    inputs.stop = std::make_shared<std::atomic<bool>>(false);
    inputs.viewing = std::make_shared<std::atomic<bool>>(viewing);
    inputs.pace = pace;
    if (speaker_rx_) inputs.speaker_updates = std::move(*speaker_rx_);
    inputs.threads = system_thread_starter();
    inputs.engine_slot = std::make_shared<SharedEngineSlot>();
    inputs.translation = translation_;
    inputs.engine_starter = engine_starter_;
    worker_ = std::make_unique<LiveTranslationWorker>(worker_clock);
    thread_ = std::thread(
        [this, inputs = std::move(inputs)]() mutable { worker_->translation_worker(std::move(inputs)); });
  }

  // line_requests: the chat requests after the warm-up, which every installed translator sends first.
  std::vector<std::vector<translate::ChatMessage>> line_requests() const {
    std::vector<std::vector<translate::ChatMessage>> all = sent();
    const std::vector<int> limits = sent_limits();
    if (all.empty()) {
      ADD_FAILURE() << "the translator was not warmed up";
      return all;
    }
    EXPECT_EQ(limits.front(), kWarmUpTokens);
    EXPECT_THAT(all.front().back().text, ::testing::HasSubstr(std::string(kWarmUpLine)));
    all.erase(all.begin());
    return all;
  }

  // draft_requested: the fake has received a streamed request (real time, bounded: the fake is another
  // process).
  bool draft_requested() const {
    const auto deadline = std::chrono::steady_clock::now() + seconds(20);
    for (;;) {
      for (const nlohmann::json& request : folder.requests()) {
        if (request["body"].get<std::string>().find("\"stream\": true") != std::string::npos) return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // let_answer_go: a held streamed answer goes on.
  void let_answer_go() const { std::ofstream(folder.path() / "go") << ""; }

  void send(Command command) { ASSERT_TRUE(commands.send(std::move(command))); }
  void hand_translator() { send(Command::TranslatorReady{std::make_unique<LoadedTranslator>(make())}); }
  void hand_translator(translate::Translator translator) {
    send(Command::TranslatorReady{std::make_unique<LoadedTranslator>(std::move(translator))});
  }

  // with_speakers: the worker runs beside a speakers thread whose answers the test sends.
  base::Sender<SpeakerUpdate>& with_speakers() {
    auto [tx, rx] = base::unbounded_channel<SpeakerUpdate>();
    speakers = std::move(tx);
    speaker_rx_ = std::move(rx);
    return speakers;
  }

  // settled: every event the worker has sent once it sleeps on the manual clock again.
  std::vector<Event> settled() {
    clock.await_waiters(1);
    std::vector<Event> seen;
    while (auto event = events.try_recv()) seen.push_back(std::move(*event));
    return seen;
  }

  // advance: moves the manual clock on in turns of at most the longest wait, collecting the events.
  std::vector<Event> advance(base::Duration by) {
    std::vector<Event> seen;
    while (by > base::Duration{0}) {
      const base::Duration step = std::min<base::Duration>(by, kTurnWaitLimit);
      clock.advance(step);
      by -= step;
      std::vector<Event> more = settled();
      seen.insert(seen.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return seen;
  }

  // until: the events received up to and including the first of kind T (at most 10 s).
  template <class T>
  std::vector<Event> until() {
    return until_event([](const Event& event) { return std::holds_alternative<T>(event.value); });
  }

  // until_notice: the events received up to and including the first notice of kind N.
  template <class N>
  std::vector<Event> until_notice() {
    return until_event([](const Event& event) {
      const auto* notice = std::get_if<Event::Notice>(&event.value);
      return notice != nullptr && std::holds_alternative<N>(notice->notice.value);
    });
  }

  // lines_until: the events up to the `count`th line event.
  std::vector<Event> lines_until(std::size_t count) {
    std::vector<Event> seen;
    while (only<Event::Line>(seen).size() < count) {
      std::vector<Event> more = until<Event::Line>();
      if (more.empty()) break;
      seen.insert(seen.end(), more.begin(), more.end());
    }
    return seen;
  }

  template <class Last>
  std::vector<Event> until_event(const Last& last_one) {
    std::vector<Event> seen;
    for (;;) {
      auto event = events.recv_for(seconds(10));
      if (!event) {
        ADD_FAILURE() << "no event of the kind waited for";
        return seen;
      }
      const bool last = last_one(*event);
      seen.push_back(std::move(*event));
      if (last) return seen;
    }
  }

  template <class N>
  static std::vector<N> notices(const std::vector<Event>& seen) {
    std::vector<N> found;
    for (const Event::Notice& notice : only<Event::Notice>(seen)) {
      if (const N* kind = std::get_if<N>(&notice.notice.value)) found.push_back(*kind);
    }
    return found;
  }

  template <class T>
  static std::vector<T> only(const std::vector<Event>& seen) {
    std::vector<T> found;
    for (const Event& event : seen) {
      if (const T* kind = std::get_if<T>(&event.value)) found.push_back(*kind);
    }
    return found;
  }

  translate::testing::FakeLlamaServerFolder restarted;  // the engine a restart brings up
  PaceState pace;
  bool viewing = false;
  base::Sender<Command> commands;
  base::Receiver<Event> events;
  base::Sender<SpeakerUpdate> speakers;

 private:
  bool restartable_ = false;
  bool restart_released_ = false;
  std::promise<void> restart_go_;
  std::shared_ptr<TranslationEngine> translation_;
  EngineStarter engine_starter_;
  std::optional<base::Receiver<SpeakerUpdate>> speaker_rx_;
  base::Receiver<Command> command_rx_;
  base::Sender<Event> event_tx_;
  std::unique_ptr<LiveTranslationWorker> worker_;
  std::thread thread_;
};

TEST_F(TranslationWorkerTest, LinesWaitForTheTranslatorThenArriveInOrderEachWithItsTiming) {
  replies({reply({kSentence + "One."}, {"하나."}), reply({kSentence + "Two."}, {"둘."})});
  start();
  send(Command::Line{finished(0, "One.")});
  send(Command::Line{finished(1, "Two.")});
  hand_translator();
  std::vector<Event> seen = until<Event::Timing>();
  std::vector<Event> rest = until<Event::Timing>();
  seen.insert(seen.end(), rest.begin(), rest.end());

  std::vector<std::size_t> kinds;
  for (const Event& event : seen) kinds.push_back(event.value.index());
  const std::size_t notice = Event::Kind(Event::Notice{}).index(), line = Event::Kind(Event::Line{}).index(),
                    timing = Event::Kind(Event::Timing{}).index();
  EXPECT_THAT(kinds, ::testing::ElementsAre(notice, notice, line, timing, line, timing));
  const auto lines = only<Event::Line>(seen);
  EXPECT_EQ(lines[0].id, 0u);
  EXPECT_EQ(lines[0].source, "One.");
  EXPECT_EQ(lines[0].target, "하나.");
  EXPECT_EQ(lines[1].target, "둘.");
  EXPECT_EQ(lines[1].lang, "en-ko");
  EXPECT_FALSE(lines[1].error.has_value());
  EXPECT_EQ(only<Event::Timing>(seen)[1].id, 1u);
  const auto notices = only<Event::Notice>(seen);
  EXPECT_TRUE(std::holds_alternative<Notice::TranslationWarming>(notices[0].notice.value));
  EXPECT_TRUE(std::holds_alternative<Notice::TranslationReady>(notices[1].notice.value));
}

TEST_F(TranslationWorkerTest, ALineOfItsOwnLanguageKeepsItsTextAndAsksNoModel) {
  start();
  hand_translator();
  FinishedLine own = finished(4, "안녕하세요.");
  own.language = "ko";
  send(Command::Line{own});
  const auto lines = only<Event::Line>(until<Event::Line>());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].target, "안녕하세요.");
  EXPECT_TRUE(line_requests().empty());
}

TEST_F(TranslationWorkerTest, APackOnOfferIsTurnedOnByTheLineThatHearsItOnce) {
  const translate::GlossaryPack places{
      .id = "places", .entries = {{.source = "Seoul"}, {.source = "Busan"}, {.source = "Jeju Island"}}};
  start();
  send(Command::GlossaryFiles{.packs = {places}});
  send(Command::Line{finished(1, "We flew from Seoul to Busan and then Jeju Island.")});
  send(Command::Line{finished(2, "Seoul Busan Jeju Island again.")});
  hand_translator();
  std::vector<Event> seen = until<Event::Line>();
  std::vector<Event> second = until<Event::Line>();
  seen.insert(seen.end(), second.begin(), second.end());
  std::vector<std::string> packs_on;
  for (const Event::Notice& notice : only<Event::Notice>(seen)) {
    if (const auto* on = std::get_if<Notice::PackOn>(&notice.notice.value)) packs_on.push_back(on->id);
  }
  EXPECT_THAT(packs_on, ::testing::ElementsAre("places"));
  EXPECT_THAT(line_requests().front()[0].text, ::testing::HasSubstr("Jeju Island"));  // its names reach the prompt
}

TEST_F(TranslationWorkerTest, AFailedRequestGivesTheLineTheErrorText) {
  folder.script({{"chat", {{"status", 500}, {"body", "broken"}}}});
  start();
  hand_translator();
  send(Command::Line{finished(2, "Hello.")});
  const auto lines = only<Event::Line>(until<Event::Line>());
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_TRUE(lines[0].error.has_value());
  EXPECT_FALSE(lines[0].error->empty());
  EXPECT_TRUE(lines[0].untranslated);
  EXPECT_EQ(lines[0].target, "");
}

TEST_F(TranslationWorkerTest, ALineAfterRecognitionEndedIsDiscardedAndTheSessionWindsDown) {
  hand_translator();
  send(Command::Finish{});
  send(Command::RecognitionEnded{});
  send(Command::Line{finished(5, "Too late.")});
  start();  // all four are handled in the first turn, the wind-down comes after them
  const std::vector<Event> seen = until<Event::FinalNotes>();
  EXPECT_THAT(only<Event::Discard>(seen), ::testing::ElementsAre(Event::Discard{.id = 5}));
  EXPECT_TRUE(only<Event::Line>(seen).empty());
  EXPECT_TRUE(line_requests().empty());
}

TEST_F(TranslationWorkerTest, APartialIsDraftedButARetractedOneIsNot) {
  replies({reply({"We are going to ship"}, {"우리는 출시할 거예요"})});
  pace.drafting = true;
  start();
  send(Command::Partial{.text = "The old plan was fine", .line_id = 2, .heard_seconds = 2.0f});
  send(Command::Retract{.line_id = 2});
  hand_translator();
  send(Command::Partial{.text = "We are going to ship", .line_id = 3, .heard_seconds = 2.0f});
  const auto drafts = only<Event::Draft>(until<Event::Draft>());
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].id, 3u);
  EXPECT_EQ(drafts[0].source, "We are going to ship");
  EXPECT_EQ(drafts[0].target, "우리는 출시할 거예요");
  EXPECT_EQ(drafts[0].lang, (Lang{"en", "ko"}));
  EXPECT_FALSE(drafts[0].delay_ms.has_value());  // the partial had no capture instant
}

// A second partial draft of a line must not take back what the first one showed: an answer that does not
// continue the first translation is sent only when it says at least as much.
struct SecondDraftCase {
  const char* name;
  const char* answer;
  bool shown;
};

void PrintTo(const SecondDraftCase& c, std::ostream* os) { *os << c.name; }

class SecondPartialDraft : public TranslationWorkerTest, public ::testing::WithParamInterface<SecondDraftCase> {};

constexpr const char* kFirstDraft = "우리는 출시할 거예요. 곧 출시해요.";  // two sentence ends

TEST_P(SecondPartialDraft, IsSentOnlyWhenItDoesNotShrinkTheFirst) {
  // The longer line first: the fake takes the first reply whose texts all occur in the request.
  replies({reply({"We are going to ship it on Friday"}, {GetParam().answer}),
           reply({"We are going to ship"}, {kFirstDraft})});
  pace.drafting = true;
  translate::Translator translator = make();
  translator.prefix_context = false;  // the answer is the model's own, not started from the first draft
  hand_translator(std::move(translator));
  send(Command::Partial{.text = "We are going to ship", .line_id = 3, .heard_seconds = 2.0f});
  start(clock);
  const auto first = only<Event::Draft>(settled());
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].target, kFirstDraft);

  send(Command::Partial{.text = "We are going to ship it on Friday", .line_id = 3, .heard_seconds = 3.0f});
  const auto second = only<Event::Draft>(advance(std::chrono::milliseconds(1)));
  ASSERT_EQ(line_requests().size(), 2u);  // both drafts asked the model
  if (!GetParam().shown) {
    EXPECT_TRUE(second.empty());
    return;
  }
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].source, "We are going to ship it on Friday");
  EXPECT_EQ(second[0].target, GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    TranslationWorker, SecondPartialDraft,
    ::testing::Values(SecondDraftCase{"FewerSentenceEnds", "금요일에 우리는 그것을 출시할 예정이에요", false},
                      SecondDraftCase{"AsManyEndsFewerCharacters", "출시해요. 곧요.", false},
                      SecondDraftCase{"MoreSentenceEnds", "금요일에 출시해요. 확실해요. 정말로요.", true},
                      SecondDraftCase{"ContinuesTheFirst", "우리는 출시할 거예요. 곧 금요일에", true}),
    [](const ::testing::TestParamInfo<SecondDraftCase>& info) { return std::string(info.param.name); });

// A retraction that arrives while the partial is being drafted: the fake holds the draft's answer until
// the test has sent it. The engine has a second user, as in a session with listeners: a draft on a shared
// engine gives way only to another request, so the retraction is seen only once the answer is in.
class RetractWhileDrafting : public TranslationWorkerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RetractWhileDrafting, SuppressesThatDraft) {
  const bool retracted = GetParam();
  folder.script({{"stream", {{"lines", {stream_piece("우리는 출시할 거예요"), "data: [DONE]"}}, {"hold_after", 1}}}});
  const translate::EngineHandle other_user = engine();
  pace.drafting = true;
  hand_translator();
  send(Command::Partial{.text = "We are going to ship", .line_id = 3, .heard_seconds = 2.0f});
  start(clock);
  ASSERT_TRUE(draft_requested());
  if (retracted) send(Command::Retract{.line_id = 3});
  let_answer_go();
  const auto drafts = only<Event::Draft>(settled());
  if (retracted) {
    EXPECT_TRUE(drafts.empty());
    return;
  }
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].target, "우리는 출시할 거예요");
}

INSTANTIATE_TEST_SUITE_P(TranslationWorker, RetractWhileDrafting, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Retracted" : "NotRetracted");
                         });

TEST_F(TranslationWorkerTest, ALineGetsItsTimingWithTheFiguresOfTheModelsGate) {
  replies({reply({kSentence + "Hello."}, {"안녕하세요."})});
  FinishedLine line = finished(6, "Hello.", base::system_clock(), std::chrono::milliseconds(300));
  line.sent = instant(base::system_clock(), std::chrono::milliseconds(100));
  send(Command::Line{line});
  hand_translator();
  start();
  const auto timings = only<Event::Timing>(until<Event::Timing>());
  ASSERT_EQ(timings.size(), 1u);
  EXPECT_EQ(timings[0].id, 6u);
  EXPECT_NEAR(timings[0].handed_ms, 200, 2);
  EXPECT_GE(timings[0].queued_ms, 300u);
  ASSERT_TRUE(timings[0].gate.has_value());
  EXPECT_EQ(timings[0].gate->requests, 1u);
  EXPECT_GE(timings[0].gate->to_gate_ms, timings[0].queued_ms);
  EXPECT_TRUE(timings[0].ran);
}

// Joining: the worker's clock is the manual one, so that the speakers thread's answers and the holds are
// timed by the test.
TEST_F(TranslationWorkerTest, AnUnfinishedLineIsJoinedWithItsContinuationAndHeardAgain) {
  replies({reply({kSentence + "so we decided to ship on Friday."}, {"그래서 금요일에 출시하기로 했어요."})});
  FinishedLine first = finished(1, "so we decided", clock);
  first.heard = false;
  first.from = 3.0;
  first.to = 4.0;
  FinishedLine second = finished(2, "to ship on Friday.", clock);
  second.heard = true;
  second.from = 4.5;
  second.to = 6.0;
  hand_translator();
  send(Command::Line{first});
  send(Command::Line{second});
  start(clock);
  const std::vector<Event> seen = settled();
  EXPECT_THAT(only<Event::Discard>(seen), ::testing::ElementsAre(Event::Discard{.id = 2}));
  EXPECT_THAT(only<Event::Heard>(seen),
              ::testing::ElementsAre(Event::Heard{.id = 1, .from = 3.0, .to = 6.0, .mark = true}));
  const auto lines = only<Event::Line>(seen);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].id, 1u);
  EXPECT_EQ(lines[0].source, "so we decided to ship on Friday.");
  EXPECT_EQ(lines[0].target, "그래서 금요일에 출시하기로 했어요.");
}

TEST_F(TranslationWorkerTest, AJoinReachesPastAnAsideWhichFollowsTheJoinedLine) {
  hand_translator();
  send(Command::Line{finished(1, "so we decided", clock)});
  send(Command::Line{finished(2, "yeah", clock)});
  send(Command::Line{finished(3, "to ship on Friday.", clock)});
  start(clock);
  std::vector<Event> seen = settled();
  while (only<Event::Line>(seen).size() < 2) {
    std::vector<Event> more = settled();
    seen.insert(seen.end(), more.begin(), more.end());
  }
  EXPECT_THAT(only<Event::Discard>(seen), ::testing::ElementsAre(Event::Discard{.id = 3}));
  EXPECT_TRUE(only<Event::Heard>(seen).empty());  // the lines carried no heard mark
  const auto lines = only<Event::Line>(seen);
  EXPECT_EQ(lines[0].id, 1u);
  EXPECT_EQ(lines[0].source, "so we decided to ship on Friday.");
  EXPECT_EQ(lines[1].id, 2u);
  EXPECT_EQ(lines[1].source, "yeah");
}

TEST_F(TranslationWorkerTest, LinesOfTwoSpeakersAreTranslatedApart) {
  base::Sender<SpeakerUpdate>& answers = with_speakers();
  ASSERT_TRUE(answers.send(SpeakerUpdate{.current = 1, .line_id = 1}));
  ASSERT_TRUE(answers.send(SpeakerUpdate{.current = 2, .line_id = 2}));
  hand_translator();
  send(Command::Line{finished(1, "so we decided", clock)});
  send(Command::Line{finished(2, "to ship on Friday.", clock)});
  start(clock);
  std::vector<Event> seen = settled();
  while (only<Event::Line>(seen).size() < 2) {
    std::vector<Event> more = settled();
    seen.insert(seen.end(), more.begin(), more.end());
  }
  const auto lines = only<Event::Line>(seen);
  EXPECT_EQ(lines[0].source, "so we decided");
  EXPECT_EQ(lines[0].speaker, 1u);
  EXPECT_EQ(lines[1].source, "to ship on Friday.");
  EXPECT_EQ(lines[1].speaker, 2u);
  EXPECT_TRUE(only<Event::Discard>(seen).empty());
}

TEST_F(TranslationWorkerTest, ALateAnswerForTheFirstLineIsWaitedForThenTakenFromTheSecond) {
  base::Sender<SpeakerUpdate>& answers = with_speakers();
  ASSERT_TRUE(answers.send(SpeakerUpdate{.current = 3, .line_id = 2}));
  hand_translator();
  send(Command::Line{finished(1, "so we decided", clock)});
  send(Command::Line{finished(2, "to ship on Friday.", clock)});
  start(clock);
  clock.await_waiters(1);  // waiting for the first line's answer
  EXPECT_TRUE(only<Event::Line>(advance(kSpeakerAnswerWait - std::chrono::milliseconds(1))).empty());
  const auto lines = only<Event::Line>(advance(std::chrono::milliseconds(1)));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].source, "so we decided to ship on Friday.");
  EXPECT_EQ(lines[0].speaker, 3u);
}

// Holding: an unfinished line with nothing after it waits a moment for its continuation, longer while the
// next line is being spoken.
struct HoldCase {
  bool speaking;
  base::Duration hold;
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << (c.speaking ? "while speaking" : "quiet"); }

class HoldUnfinished : public TranslationWorkerTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldUnfinished, TheLineIsTranslatedOnlyOnceTheHoldHasPassed) {
  const base::Duration sent_ago = std::chrono::seconds(1);
  hand_translator();
  send(Command::Line{finished(1, "so we decided", clock, sent_ago)});
  if (GetParam().speaking) send(Command::Partial{.text = "and then", .line_id = 2});
  start(clock);
  EXPECT_TRUE(only<Event::Line>(settled()).empty());
  EXPECT_TRUE(only<Event::Line>(advance(GetParam().hold - sent_ago - std::chrono::milliseconds(1))).empty());
  const auto lines = only<Event::Line>(advance(std::chrono::milliseconds(1)));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].source, "so we decided");
}

TEST_F(TranslationWorkerTest, WindingDownHoldsNoLine) {
  hand_translator();
  send(Command::Line{finished(1, "so we decided", clock)});
  send(Command::Finish{});
  send(Command::RecognitionEnded{});
  start(clock);
  EXPECT_EQ(only<Event::Line>(settled()).size(), 1u);  // at once
}

INSTANTIATE_TEST_SUITE_P(TranslationWorker, HoldUnfinished,
                         ::testing::Values(HoldCase{false, kHoldUnfinished}, HoldCase{true, kHoldWhileSpeaking}),
                         [](const ::testing::TestParamInfo<HoldCase>& info) {
                           return std::string(info.param.speaking ? "WhileSpeaking" : "Quiet");
                         });

// Viewing with the cloud: plain lines share one cloud request, up to four of them.
class BatchTest : public TranslationWorkerTest {
 protected:
  BatchTest() { viewing = true; }

  translate::testing::FakeCloud& cloud_translator(std::vector<translate::CloudResult> answers) {
    translator_ = make();
    translate::testing::FakeCloud& cloud = with_cloud(*translator_);
    cloud.takes = {};
    cloud.answers = std::move(answers);
    return cloud;
  }

  void hand_over() { hand_translator(std::move(*translator_)); }

  std::optional<translate::Translator> translator_;
};

TEST_F(BatchTest, AFewLinesWaitForMoreUntilTheirMomentHasPassed) {
  translate::testing::FakeCloud& cloud = cloud_translator({std::string("1. 하나.\n2. 둘.\n3. 셋.")});
  hand_over();
  for (std::uint64_t id = 1; id <= 3; ++id) send(Command::Line{finished(id, "Line " + std::to_string(id), clock)});
  start(clock);
  EXPECT_TRUE(only<Event::Line>(settled()).empty());
  EXPECT_TRUE(only<Event::Line>(advance(kBatchWait - std::chrono::milliseconds(1))).empty());
  const std::vector<Event> seen = advance(std::chrono::milliseconds(1));
  const auto lines = only<Event::Line>(seen);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].target, "셋.");
  EXPECT_EQ(cloud.calls.size(), 1u);
  EXPECT_TRUE(only<Event::Timing>(seen).empty());
}

TEST_F(BatchTest, FourLinesGoAtOnceAndAFifthWaitsForTheNextBatch) {
  translate::testing::FakeCloud& cloud =
      cloud_translator({std::string("1. 하나.\n2. 둘.\n3. 셋.\n4. 넷."), std::string("다섯.")});
  hand_over();
  for (std::uint64_t id = 1; id <= 5; ++id) send(Command::Line{finished(id, "Line " + std::to_string(id), clock)});
  start(clock);
  EXPECT_EQ(only<Event::Line>(settled()).size(), 4u);
  EXPECT_EQ(cloud.calls.size(), 1u);
  const auto fifth = only<Event::Line>(advance(kBatchWait));
  ASSERT_EQ(fifth.size(), 1u);
  EXPECT_EQ(fifth[0].target, "다섯.");
  EXPECT_EQ(cloud.calls.size(), 2u);
}

TEST_F(BatchTest, AFailedBatchIsTranslatedLineByLineAndNotBatchedAgain) {
  translate::testing::FakeCloud& cloud = cloud_translator(
      {std::unexpected(translate::CloudError{"cloud down"}), std::string("하나."), std::string("둘.")});
  hand_over();
  send(Command::Line{finished(1, "One.", clock, std::chrono::seconds(2))});
  send(Command::Line{finished(2, "Two.", clock, std::chrono::seconds(2))});
  start(clock);
  std::vector<Event> seen = settled();
  std::vector<Event> more = advance(kTurnWaitLimit);
  seen.insert(seen.end(), more.begin(), more.end());
  const auto lines = only<Event::Line>(seen);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].target, "하나.");
  EXPECT_EQ(lines[1].target, "둘.");
  EXPECT_EQ(only<Event::Timing>(seen).size(), 2u);  // single lines have their timing
  ASSERT_EQ(cloud.calls.size(), 3u);
  EXPECT_THAT(cloud.calls[2].back().text, ::testing::Not(::testing::HasSubstr("1. ")));
}

TEST_F(BatchTest, WindingDownSendsTheLastFewLinesWithoutWaitingForMore) {
  translate::testing::FakeCloud& cloud = cloud_translator({std::string("1. 하나.\n2. 둘.")});
  hand_over();
  send(Command::Line{finished(1, "Line 1", clock)});
  send(Command::Line{finished(2, "Line 2", clock)});
  send(Command::Finish{});
  send(Command::RecognitionEnded{});
  start(clock);
  EXPECT_EQ(only<Event::Line>(settled()).size(), 2u);  // at once, in one request
  EXPECT_EQ(cloud.calls.size(), 1u);
}

TEST_F(BatchTest, ListenersGetTheirTranslationsOfBatchedLines) {
  replies({reply({kSentence + "One."}, {"一つ。"}), reply({kSentence + "Two."}, {"二つ。"})});
  cloud_translator({std::string("1. 하나.\n2. 둘.")});
  translator_->backend().routes = std::make_shared<translate::BoostRoutes>();
  translator_->backend().routes->set("en-ja", 1);  // the listeners' pair stays on the device
  hand_over();
  send(Command::ListenerPacks{.packs = {LanguagePair{.source = "en", .target = "ja"}}});
  send(Command::Line{finished(1, "One.", clock, std::chrono::seconds(2))});
  send(Command::Line{finished(2, "Two.", clock, std::chrono::seconds(2))});
  start(clock);
  const std::vector<Event> seen = settled();
  EXPECT_EQ(only<Event::Line>(seen).size(), 2u);
  EXPECT_THAT(only<Event::Also>(seen),
              ::testing::ElementsAre(Event::Also{.id = 1, .lang = "ja", .text = "一つ。"},
                                     Event::Also{.id = 2, .lang = "ja", .text = "二つ。"}));
}

TEST_F(TranslationWorkerTest, ListenersReadTheLinesOfEitherLanguageOfTheSession) {
  replies({reply({kSentence + "안녕하세요."}, {"こんにちは。"}),
           reply({kSentence + "Good morning.", "Simplified Chinese"}, {"早上好。"}),
           reply({kSentence + "Good morning."}, {"좋은 아침입니다."})});
  hand_translator();
  send(Command::ListenerPacks{.packs = {LanguagePair{.source = "ko", .target = "ja"},
                                        LanguagePair{.source = "en", .target = "zh"}}});
  FinishedLine own = finished(4, "안녕하세요.");
  own.language = "ko";
  send(Command::Line{own});
  send(Command::Line{finished(5, "Good morning.")});
  start();
  std::vector<Event> seen = until<Event::Also>();
  std::vector<Event> more = until<Event::Also>();
  seen.insert(seen.end(), more.begin(), more.end());
  const auto lines = only<Event::Line>(seen);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].target, "안녕하세요.");  // heard in the target language: its own translation
  EXPECT_EQ(lines[1].target, "좋은 아침입니다.");
  EXPECT_THAT(only<Event::Also>(seen),
              ::testing::ElementsAre(Event::Also{.id = 4, .lang = "ja", .text = "こんにちは。"},
                                     Event::Also{.id = 5, .lang = "zh", .text = "早上好。"}));
  EXPECT_EQ(line_requests().size(), 3u);  // each listener reads only the lines of its own source
}

// Swapped languages: the translator follows the new pair, also when the swap came before the translator.
class LanguagesSwap : public TranslationWorkerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LanguagesSwap, TheNextLineIsTranslatedInTheNewPair) {
  replies({reply({kSentence + "회의를 시작할게요."}, {"Let's start the meeting."})});
  const bool before_translator = GetParam();
  auto swap = [&] {
    auto pair = std::make_unique<LanguagePair>(LanguagePair{.source = "ko", .target = "en"});
    send(Command::LanguagesSwapped{.pack = std::move(pair)});
  };
  if (before_translator) swap();
  hand_translator();
  if (!before_translator) swap();
  send(Command::Line{finished(3, "회의를 시작할게요.")});
  start();
  const auto lines = only<Event::Line>(until<Event::Line>());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].lang, "ko-en");
  EXPECT_EQ(lines[0].target, "Let's start the meeting.");
}

INSTANTIATE_TEST_SUITE_P(TranslationWorker, LanguagesSwap, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "BeforeTheTranslator" : "WithTheTranslator");
                         });

// Finishing without the end of recognition: the worker waits the grace (longer after ExtendFinish), then
// winds down; both without a translator.
struct GraceCase {
  bool extend;
  std::chrono::seconds grace;
};

void PrintTo(const GraceCase& c, std::ostream* os) { *os << (c.extend ? "after ExtendFinish" : "plain"); }

class FinishGrace : public TranslationWorkerTest, public ::testing::WithParamInterface<GraceCase> {};

TEST_P(FinishGrace, TheFinalNotesComeOnlyOnceTheGraceHasPassed) {
  if (GetParam().extend) send(Command::ExtendFinish{});
  send(Command::Finish{});
  send(Command::Finish{});  // a second Finish keeps the first instant
  start(clock);
  clock.await_waiters(1);
  clock.advance(GetParam().grace - seconds(1));
  clock.await_waiters(1);
  EXPECT_FALSE(events.try_recv().has_value());
  clock.advance(seconds(1));
  const std::vector<Event> seen = until<Event::FinalNotes>();
  EXPECT_EQ(seen.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(TranslationWorker, FinishGrace,
                         ::testing::Values(GraceCase{false, seconds(8)}, GraceCase{true, seconds(20)}),
                         [](const ::testing::TestParamInfo<GraceCase>& info) {
                           return std::string(info.param.extend ? "AfterExtendFinish" : "Plain");
                         });

// A restart: the second failed request in a row restarts the engine; the lines that come while it restarts
// are not sent to it, and once it is back the next line is translated again.
TEST_F(TranslationWorkerTest, TwoFailedRequestsRestartTheEngineAndTheRestartedOneTranslatesAgain) {
  folder.script({{"chat", {{"status", 500}, {"body", "broken"}}}});
  restartable();
  start();
  hand_translator();
  send(Command::Line{finished(1, "One.")});
  send(Command::Line{finished(2, "Two.")});
  send(Command::Line{finished(3, "Three.")});
  const std::vector<Event> seen = lines_until(3);
  const auto lines = only<Event::Line>(seen);
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_TRUE(lines[0].error && lines[1].error && lines[2].error);
  EXPECT_THAT(*lines[0].error, ::testing::Not(::testing::HasSubstr(kLineRestartingText)));  // only counted
  EXPECT_EQ(*lines[1].error, std::string(kLineRestartingText) + ": " + *lines[0].error);
  EXPECT_EQ(*lines[2].error, kLineRestartingText);
  const auto restarting = notices<Notice::TranslationRestarting>(seen);
  ASSERT_EQ(restarting.size(), 1u);
  EXPECT_EQ(restarting[0].reason, std::string(kNotAnsweringPrefix) + *lines[0].error);
  EXPECT_EQ(line_requests().size(), 2u);  // the third line never reached the engine

  restarted.script({{"replies", nlohmann::json::array({reply({kSentence + "Four."}, {"넷."})})}});
  release_restart();
  (void)until_notice<Notice::TranslationRestored>();
  send(Command::Line{finished(4, "Four.")});
  const auto after = only<Event::Line>(until<Event::Line>());
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].target, "넷.");
  EXPECT_FALSE(after[0].error.has_value());
  EXPECT_EQ(line_requests().size(), 2u);  // the failed engine was asked nothing more
}

// Warm-up failures: the engine's own state tells a hiccup from a broken engine.
TEST_F(TranslationWorkerTest, AWarmUpRefusedByARunningEngineStillMakesTheTranslatorReady) {
  replies({reply({kSentence + std::string(kWarmUpLine)}, {"busy"}, 500), reply({kSentence + "One."}, {"하나."})});
  restartable();
  start();
  hand_translator();
  send(Command::Line{finished(1, "One.")});
  const std::vector<Event> seen = until<Event::Line>();
  EXPECT_EQ(notices<Notice::TranslationReady>(seen).size(), 1u);
  EXPECT_TRUE(notices<Notice::TranslationRestarting>(seen).empty());
  const auto lines = only<Event::Line>(seen);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].target, "하나.");
  EXPECT_FALSE(lines[0].error.has_value());
  EXPECT_EQ(line_requests().size(), 1u);
}

TEST_F(TranslationWorkerTest, AWarmUpOnABrokenEngineRestartsItAndTheRestartAnnouncesTheTranslator) {
  restartable();
  translate::Translator translator = make();
  const int pid = folder.record("start.json")["pid"].get<int>();
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_TRUE(translate::testing::process_gone(pid));
  start();
  hand_translator(std::move(translator));
  send(Command::Line{finished(1, "One.")});
  const std::vector<Event> seen = until<Event::Line>();
  EXPECT_EQ(notices<Notice::TranslationWarming>(seen).size(), 1u);
  EXPECT_TRUE(notices<Notice::TranslationReady>(seen).empty());  // not ready until the engine is back
  const auto restarting = notices<Notice::TranslationRestarting>(seen);
  ASSERT_EQ(restarting.size(), 1u);
  EXPECT_THAT(restarting[0].reason, ::testing::HasSubstr("exited"));
  const auto lines = only<Event::Line>(seen);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].error, std::string(kLineRestartingText));

  restarted.script({{"replies", nlohmann::json::array({reply({kSentence + "Two."}, {"둘."})})}});
  release_restart();
  const std::vector<Event> back = until_notice<Notice::TranslationReady>();
  EXPECT_EQ(notices<Notice::TranslationRestored>(back).size(), 1u);  // restored first, then ready
  send(Command::Line{finished(2, "Two.")});
  const auto after = only<Event::Line>(until<Event::Line>());
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].target, "둘.");
}

// Falling behind: five waiting lines skip the front one, unless the session winds down and every line left
// is translated. The lines are captured after the translator was ready, so that no mark protects them.
struct SkipCase {
  const char* name;
  bool finishing;
  std::size_t skipped;
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class SkipWhenBehind : public TranslationWorkerTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipWhenBehind, FiveWaitingLinesSkipTheFrontOne) {
  const std::vector<std::string> texts = {"One.", "Two.", "Three.", "Four.", "Five."};
  const std::vector<std::string> korean = {"하나.", "둘.", "셋.", "넷.", "다섯."};
  nlohmann::json answers = nlohmann::json::array();
  for (std::size_t i = 0; i < texts.size(); ++i) answers.push_back(reply({kSentence + texts[i]}, {korean[i]}));
  replies(answers);
  hand_translator();
  for (std::uint64_t id = 1; id <= texts.size(); ++id) {
    send(Command::Line{finished(id, texts[id - 1], clock, -seconds(1))});
  }
  if (GetParam().finishing) {
    send(Command::Finish{});
    send(Command::RecognitionEnded{});
  }
  start(clock);
  std::vector<Event> seen = settled();
  while (only<Event::Line>(seen).size() < texts.size()) {
    std::vector<Event> more = settled();
    seen.insert(seen.end(), more.begin(), more.end());
  }
  const auto lines = only<Event::Line>(seen);
  std::size_t skipped = 0;
  for (const Event::Line& line : lines) {
    if (line.error == kFellBehindText) ++skipped;
  }
  EXPECT_EQ(skipped, GetParam().skipped);
  EXPECT_EQ(lines[0].error == kFellBehindText, GetParam().skipped > 0);
  EXPECT_EQ(line_requests().size(), texts.size() - GetParam().skipped);
}

INSTANTIATE_TEST_SUITE_P(TranslationWorker, SkipWhenBehind,
                         ::testing::Values(SkipCase{"Talking", false, 1}, SkipCase{"Finishing", true, 0}),
                         [](const ::testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

// Requests whose meeting work the session lacks: each gets its "cannot" answer at once, with the model
// loaded, and asks the model nothing.
struct AbsentCase {
  const char* name;
  Command (*command)();
  Event answer;
};

void PrintTo(const AbsentCase& c, std::ostream* os) { *os << c.name; }

class RequestWithoutItsWork : public TranslationWorkerTest, public ::testing::WithParamInterface<AbsentCase> {};

TEST_P(RequestWithoutItsWork, IsAnsweredAsUnavailable) {
  hand_translator();
  start();
  (void)until_notice<Notice::TranslationReady>();
  send(GetParam().command());
  const std::vector<Event> seen = until_event([](const Event& event) { return !std::holds_alternative<Event::Notice>(event.value); });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), GetParam().answer);
  EXPECT_TRUE(line_requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    TranslationWorker, RequestWithoutItsWork,
    ::testing::Values(
        AbsentCase{"Ask", [] { return Command{Command::Ask{.text = "Who decides?", .question_id = 7}}; },
                   Event{Event::Answer{.id = 7, .question = "Who decides?", .outcome = {AnswerOutcome::Unavailable{}}}}},
        AbsentCase{"Reply", [] { return Command{Command::Reply{.text = "Sounds good"}}; },
                   Event{Event::Reply{.written = "Sounds good", .error = std::string(kRequestsAbsentText)}}},
        AbsentCase{"Recall", [] { return Command{Command::Recall{.span = seconds(60)}}; }, Event{Event::Recall{}}},
        AbsentCase{"Retranslate", [] { return Command{Command::Retranslate{.line = 4}}; },
                   Event{Event::NotRetranslated{.id = 4, .reason = NotRetranslatedReason::Forgotten}}},
        AbsentCase{"RetranslateText", [] { return Command{Command::RetranslateText{.line = 5, .text = "Fixed."}}; },
                   Event{Event::NotRetranslated{.id = 5, .reason = NotRetranslatedReason::Forgotten}}},
        AbsentCase{"SpeakToType", [] { return Command{Command::SpeakToType{.lines = {6}}}; },
                   Event{Event::NotRetranslated{.id = 6, .reason = NotRetranslatedReason::Forgotten}}}),
    [](const ::testing::TestParamInfo<AbsentCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::engine
