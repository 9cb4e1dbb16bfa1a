// The notes thread on the device's model through a request function the test gives: what it sends from
// start to Stop, its wait for a busy model at the end, and the end without a model.
#include "engine/notes/notes_thread.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/notice.h"
#include "engine/testing/fake_services.h"

namespace tavro::engine {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A Korean meeting noted in English (ko-en); line 12 opens a topic ("다음 안건").
const std::vector<NotesInput::NotesItem> kLines = {
    {.source = "안녕하세요 여러분", .target = "Hello everyone", .speaker_name = "Mina", .id = 11},
    {.source = "다음 안건은 예산입니다", .target = "Next item is the budget", .speaker_name = "Mina", .id = 12},
    {.source = "네", .target = "Yes", .speaker_name = "Tom", .id = 13},
};

// The answer: a topic at line 12 and a decision that no line cites.
constexpr std::string_view kAnswer =
    R"({"topics": [{"title": "Budget", "line": 12}], "decisions": [{"text": "Buy a boat", "lines": []}]})";

// Reduces an event to one word, so that a test can compare a whole run as a list in order. An
// unexpected event becomes "other" and makes such a comparison fail instead of going unseen.
std::string kind_of(const Event& event) {
  if (const auto* notice = std::get_if<Event::Notice>(&event.value)) {
    return std::string(notice_name(notice_kind(notice->notice)));
  }
  if (std::holds_alternative<Event::Notes>(event.value)) return "notes";
  if (std::holds_alternative<Event::FinalNotes>(event.value)) return "final";
  return "other";
}

// Plays the session around the thread: a test queues messages through send(), hands the other ends
// over with inputs(), and reads what came out of events_rx. The device function records what it
// was asked in requests and limits.
class NotesThreadTest : public ::testing::Test {
 protected:
  NotesThreadTest() {
    config.pack = LanguagePair{.source = "ko", .target = "en"};
    // Must not be empty, or model_step() ends the thread at once. With a device function the path
    // is tested for nothing else.
    config.translation.model_path = "translate.gguf";
  }

  // ASSERT_TRUE returns from this helper only, so a failed send marks the test as failed but does
  // not leave its body.
  void send(NotesInput input) { ASSERT_TRUE(input_tx.send(std::move(input))); }

  // Moves input_rx out, so it can be called once in a test. input_tx stays with the fixture and
  // the channel therefore stays open: the thread has to end by Stop, the stop flag or a missing
  // model, not by a closed channel.
  NotesThreadInputs inputs() {
    return NotesThreadInputs{.config = session_config_clone(config),
                             .pack = config.pack,
                             .input = std::move(input_rx),
                             .events = events_tx,
                             .stop = stop,
                             .pace = kNotesPaceCancellable};
  }

  // Gives the same answer to every request. The vectors have no lock, so a test may read them only
  // after notes_thread_main() has returned or its thread was joined.
  ModelFunction device() {
    return [this](std::string_view, std::string_view request, std::int32_t limit) -> ModelAnswer {
      requests.emplace_back(request);
      limits.push_back(limit);
      return std::string(kAnswer);
    };
  }

  // Takes the events out of the channel, so a second call returns only what was sent since.
  std::vector<Event> events() {
    std::vector<Event> all;
    while (auto event = events_rx.try_recv()) all.push_back(std::move(*event));
    return all;
  }

  base::ManualClock clock;
  SessionConfig config;
  SharedFlag stop = make_flag(false);
  base::Sender<NotesInput> input_tx;
  base::Receiver<NotesInput> input_rx;
  base::Sender<Event> events_tx;
  base::Receiver<Event> events_rx;
  std::vector<std::string> requests;
  std::vector<std::int32_t> limits;

  void SetUp() override {
    std::tie(input_tx, input_rx) = base::unbounded_channel<NotesInput>();
    std::tie(events_tx, events_rx) = base::unbounded_channel<Event>();
  }
};

TEST_F(NotesThreadTest, LinesBecomeNotesAndStopGivesTheFinalNotes) {
  // The glossary goes in first, so it is already in glossary_ when the first round runs.
  send(NotesInput{NotesInput::GlossaryText{"Mina"}});
  for (const auto& line : kLines) send(NotesInput{line});
  send(NotesInput{NotesInput::Stop{}});
  LiveNotes notes(NotesSetup{.device = device(), .clock = &clock});
  notes.notes_thread_main(inputs());  // everything is queued: it runs to the end here

  const std::vector<Event> sent = events();
  std::vector<std::string> kinds;
  for (const Event& event : sent) kinds.push_back(kind_of(event));
  // The cue of line 12 made a round due with two lines; the final update took the last line.
  EXPECT_EQ(kinds, (std::vector<std::string>{"notes-loading", "notes-ready", "notes", "final"}));
  // Has to be an ASSERT, because the checks below index sent[2] and sent[3].
  ASSERT_EQ(sent.size(), 4U);
  const MeetingNotes expected{.topics = {{.title = "Budget", .line = 12}}};
  EXPECT_EQ(std::get<Event::Notes>(sent[2].value).notes, expected);
  EXPECT_EQ(std::get<Event::FinalNotes>(sent[3].value).notes, expected);
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests[0].find("[12] Mina: 다음 안건은 예산입니다 | Next item is the budget"), std::string::npos);
  EXPECT_NE(requests[0].find("Maybe opening a topic: 12"), std::string::npos);
  EXPECT_EQ(limits[0], 256);
}

TEST_F(NotesThreadTest, WithoutAModelOnlyTheLoadingNoticeIsSent) {
  // inputs() clones config only when it is called, so the thread sees the path cleared here
  // although the constructor had set it.
  config.translation.model_path.clear();
  send(NotesInput{kLines[0]});
  send(NotesInput{NotesInput::Stop{}});
  LiveNotes notes(NotesSetup{.device = device(), .clock = &clock});
  notes.notes_thread_main(inputs());
  const std::vector<Event> sent = events();
  // The line and the Stop stay unread: run() returns before its loop, and so there are no final
  // notes either.
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(kind_of(sent[0]), "notes-loading");
  EXPECT_TRUE(requests.empty());
}

TEST_F(NotesThreadTest, ABusyModelHoldsTheFinalNotesBackAtMostTheFinalWait) {
  for (const auto& line : kLines) send(NotesInput{line});
  send(NotesInput{NotesInput::Stop{}});
  // A model that is busy at every test blocks the rounds in run(), so all three lines are still
  // waiting when Stop arrives and meeting_end() starts its wait.
  LiveNotes notes(NotesSetup{.device = device(), .busy = [] { return true; }, .clock = &clock});
  const base::SteadyTime start = clock.now();
  std::thread thread([&] { notes.notes_thread_main(inputs()); });

  std::optional<Event> final;
  // 2000 steps of 50 ms allow 100 s of clock time, well over the 15 s wait, and the loop ends
  // early once the final notes arrive. The short receive gives the other thread a chance to run
  // between two steps.
  for (int i = 0; i < 2000 && !final; ++i) {
    clock.advance(milliseconds(50));
    while (auto event = events_rx.recv_for(milliseconds(1))) {
      if (std::holds_alternative<Event::FinalNotes>(event->value)) final = std::move(*event);
    }
  }
  // The join comes before the checks because the device function would write requests on that
  // thread.
  thread.join();
  ASSERT_TRUE(final);
  EXPECT_GE(clock.now() - start, seconds(15));
  // Still busy: the final update asks nothing, and the notes close empty.
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(std::get<Event::FinalNotes>(final->value).notes, MeetingNotes{});
}

TEST_F(NotesThreadTest, TheStopFlagEndsTheThreadWithoutFinalNotes) {
  // The flag is up before the start. model_step() with a device function does not look at it, so
  // both notices still go out, but the loop in run() is not entered and the queued Stop is not
  // read.
  raise_flag(stop);
  send(NotesInput{NotesInput::Stop{}});
  LiveNotes notes(NotesSetup{.device = device(), .clock = &clock});
  notes.notes_thread_main(inputs());
  std::vector<std::string> kinds;
  for (const Event& event : events()) kinds.push_back(kind_of(event));
  EXPECT_EQ(kinds, (std::vector<std::string>{"notes-loading", "notes-ready"}));
}

TEST_F(NotesThreadTest, AFailedLoadIsReportedAndTriedAgainOnUpdateNowWhileLinesAreKept) {
  testing::FakeEngine fake;
  int loads = 0;
  // Without a device function model_step() takes the path through load. The backend counts its
  // calls and fails each time, and its message has to arrive unchanged as the reason.
  NotesSetup setup{
      .load = {.translation = fake.translation,
               .backend = [&loads](const RunningModelRef&, const SessionConfig&,
                                   base::Sender<Event>&) -> Result<std::unique_ptr<translate::EngineBackend>> {
                 ++loads;
                 return fail(ErrorKind::Unavailable, "the model file is damaged");
               }},
      .clock = &clock};
  for (const auto& line : kLines) send(NotesInput{line});
  send(NotesInput{NotesInput::UpdateNow{}});
  send(NotesInput{NotesInput::Stop{}});
  LiveNotes notes(std::move(setup));
  notes.notes_thread_main(inputs());

  std::vector<std::string> kinds;
  std::vector<std::string> reasons;
  for (const Event& event : events()) {
    kinds.push_back(kind_of(event));
    if (const auto* notice = std::get_if<Event::Notice>(&event.value)) {
      if (const auto* unavailable = std::get_if<Notice::NotesUnavailable>(&notice->notice.value)) {
        reasons.push_back(unavailable->reason);
      }
    }
  }
  // The first pair comes from the start, the second from UpdateNow. Unavailable is not None, so
  // the thread lives on to read Stop, which finds no model and sends empty final notes.
  EXPECT_EQ(kinds, (std::vector<std::string>{"notes-loading", "notes-unavailable", "notes-loading", "notes-unavailable",
                                             "final"}));
  EXPECT_EQ(reasons, (std::vector<std::string>(2, "the model file is damaged")));
  EXPECT_EQ(loads, 2);
}

}  // namespace
}  // namespace tavro::engine
