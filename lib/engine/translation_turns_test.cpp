// The translation worker's turn loop against the fake llama-server answering by prompt.
#include "engine/translation_turns.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "engine/loaded_translator.h"
#include "translate/testdata/translator_fixture.h"

namespace tavro::engine {
namespace {

using translate::testing::reply;
using std::chrono::seconds;

// Put before a line's source text, this gives the key of the scripted replies for finished lines;
// the draft test keys its reply on the bare partial text.
const std::string kSentence = "Sentence to translate: ";

// Builds a line with no language set and with the same instant as captured and sent. The instant
// is always read from the system clock, even when the worker runs on another one.
FinishedLine finished(std::uint64_t id, std::string text) {
  const auto nanos =
      std::chrono::duration_cast<std::chrono::nanoseconds>(base::system_clock().wall_now().time_since_epoch()).count();
  // Splits one nanosecond count into whole seconds and the remainder: 1'500'000'000 becomes 1 s
  // and 500'000'000 ns, so nanos stays below one second.
  const Instant now{.seconds = static_cast<std::uint64_t>(nanos / 1'000'000'000),
                    .nanos = static_cast<std::uint32_t>(nanos % 1'000'000'000)};
  return FinishedLine{.text = std::move(text), .captured = now, .sent = now, .line_id = id, .main_pair = false};
}

// Runs a real worker on its own thread and keeps the opposite ends of its two channels. Both
// channels exist from construction on, so a test may queue commands before start() and know that
// the worker finds them all waiting.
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
    // The reset must come before the join: a worker that was never told to finish would go on
    // waiting for commands, and the join would never return. Joining here also ends the thread
    // before the worker, the channels and the base fixture it uses are destroyed.
    commands.reset();  // the loss of every sender ends the loop by itself
    if (thread_.joinable()) thread_.join();
  }

  // Call at most once per test, since it moves the worker's channel ends out of the fixture. Set
  // pace beforehand. The fixture keeps no handle on the stop flag, so a test ends the loop through
  // commands or by dropping the sender.
  void start(base::Clock& worker_clock = base::system_clock()) {
    TranslationWorkerInputs inputs;
    inputs.commands = std::move(command_rx_);
    inputs.events = std::move(event_tx_);
    inputs.stop = std::make_shared<std::atomic<bool>>(false);
    inputs.viewing = std::make_shared<std::atomic<bool>>(false);
    inputs.pace = pace;
    worker_ = std::make_unique<LiveTranslationWorker>(worker_clock);
    // The lambda is mutable because the inputs are moved on out of its capture.
    thread_ = std::thread(
        [this, inputs = std::move(inputs)]() mutable { worker_->translation_worker(std::move(inputs)); });
  }

  // A failed ASSERT_TRUE returns from this helper only; the test is marked as failed but runs on.
  void send(Command command) { ASSERT_TRUE(commands.send(std::move(command))); }
  void hand_translator() { send(Command::TranslatorReady{std::make_unique<LoadedTranslator>(make())}); }

  // until: the events received up to and including the first of kind T (at most 10 s).
  template <class T>
  std::vector<Event> until() {
    // Events ahead of the wanted one are returned too, so none is lost, and the next call
    // continues right behind it. The time limit starts anew for each event. On a timeout the
    // failure is recorded and the shorter list returned, so callers check sizes before indexing.
    std::vector<Event> seen;
    for (;;) {
      auto event = events.recv_for(seconds(10));
      if (!event) {
        ADD_FAILURE() << "no event of the kind waited for";
        return seen;
      }
      // The kind is read before the event is moved into the list.
      const bool last = std::holds_alternative<T>(event->value);
      seen.push_back(std::move(*event));
      if (last) return seen;
    }
  }

  template <class T>
  static std::vector<T> only(const std::vector<Event>& seen) {
    std::vector<T> found;
    for (const Event& event : seen) {
      if (const T* kind = std::get_if<T>(&event.value)) found.push_back(*kind);
    }
    return found;
  }

  PaceState pace;
  base::Sender<Command> commands;
  base::Receiver<Event> events;

 private:
  base::Receiver<Command> command_rx_;
  base::Sender<Event> event_tx_;
  // The thread runs a member function of this object, so it must live until the join.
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
  // Default-built events supply the variant index of each kind, so the expected order doesn't
  // depend on how the kinds are numbered.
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
  // This is the target language of the en-ko pair, so the text serves as its own translation and
  // no request is sent.
  own.language = "ko";
  send(Command::Line{own});
  const auto lines = only<Event::Line>(until<Event::Line>());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].target, "안녕하세요.");
  EXPECT_TRUE(sent().empty());
}

TEST_F(TranslationWorkerTest, APackOnOfferIsTurnedOnByTheLineThatHearsItOnce) {
  const translate::GlossaryPack places{
      .id = "places", .entries = {{.source = "Seoul"}, {.source = "Busan"}, {.source = "Jeju Island"}}};
  start();
  // Commands are handled in arrival order, so the offer has to precede the lines that mention its
  // names.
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
  // Both lines name all three places, so a second switch-on would add another element here and
  // fail the match.
  EXPECT_THAT(packs_on, ::testing::ElementsAre("places"));
  EXPECT_THAT(sent().front()[0].text, ::testing::HasSubstr("Jeju Island"));  // its names reach the prompt
}

TEST_F(TranslationWorkerTest, AFailedRequestGivesTheLineTheErrorText) {
  // The scripted HTTP 500 must not swallow the line: it still arrives, marked untranslated, with
  // an error and an empty target.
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
  // With a translator at hand, the absence of requests below can't be put down to a missing one.
  hand_translator();
  send(Command::Finish{});
  send(Command::RecognitionEnded{});
  send(Command::Line{finished(5, "Too late.")});
  start();  // all four are handled in the first turn, the wind-down comes after them
  const std::vector<Event> seen = until<Event::FinalNotes>();
  EXPECT_THAT(only<Event::Discard>(seen), ::testing::ElementsAre(Event::Discard{.id = 5}));
  EXPECT_TRUE(only<Event::Line>(seen).empty());
  EXPECT_TRUE(sent().empty());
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

// Finishing without the end of recognition: the worker waits the grace (longer after ExtendFinish), then
// winds down; both without a translator.
struct GraceCase {
  bool extend;
  // Written as a literal, so changing the matching grace constant makes the test fail.
  std::chrono::seconds grace;
};

// GoogleTest finds this by argument lookup and prints the text in place of the raw bytes of the
// case.
void PrintTo(const GraceCase& c, std::ostream* os) { *os << (c.extend ? "after ExtendFinish" : "plain"); }

class FinishGrace : public TranslationWorkerTest, public ::testing::WithParamInterface<GraceCase> {};

TEST_P(FinishGrace, TheFinalNotesComeOnlyOnceTheGraceHasPassed) {
  if (GetParam().extend) send(Command::ExtendFinish{});
  send(Command::Finish{});
  send(Command::Finish{});  // a second Finish keeps the first instant
  start(clock);
  // Time may move only once the worker waits on the clock; otherwise it could take its Finish
  // instant after the advance and the grace would end later than expected. Plain case: 7 s pass
  // without an event, then one more second reaches 8 s. Extended: 19 s, then 20 s.
  clock.await_waiters(1);
  clock.advance(GetParam().grace - seconds(1));
  clock.await_waiters(1);
  EXPECT_FALSE(events.try_recv().has_value());
  clock.advance(seconds(1));
  const std::vector<Event> seen = until<Event::FinalNotes>();
  // No translator was handed over, so no engine notices precede the final notes.
  EXPECT_EQ(seen.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(TranslationWorker, FinishGrace,
                         ::testing::Values(GraceCase{false, seconds(8)}, GraceCase{true, seconds(20)}),
                         [](const ::testing::TestParamInfo<GraceCase>& info) {
                           // Test names allow only letters, digits and underscores, so the printed
                           // text with its space can't serve here.
                           return std::string(info.param.extend ? "AfterExtendFinish" : "Plain");
                         });

}  // namespace
}  // namespace tavro::engine
