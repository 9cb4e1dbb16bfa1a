/*
 * Checks the speakers thread against a scripted tracker and a manual clock, so that labels,
 * failures and time are all chosen by the test. In the usual path a test fills in the script,
 * queues requests through run, and compares the returned updates, the slot, the notices and the
 * script's counters. The script is shared by the fixture and every tracker opened from it, so its
 * records outlast a tracker that the thread drops. The two tests about ending the thread build
 * their own channels, because there the request sender has to stay open.
 */
#include "engine/speakers/speaker_thread.h"

#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/log.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The scripted tracker reads the voice from the samples: every sample of a stretch holds its voice label (0:
// no voice), and its length is its duration.
std::vector<float> voice(VoiceLabel label, double seconds) {
  // Adding 0.5 rounds to the nearest sample, so a product that lands just under a whole number
  // does not lose one: 1.45 s gives 23200 samples.
  return std::vector<float>(static_cast<std::size_t>(seconds * 16000.0 + 0.5), static_cast<float>(label));
}

// What the scripted trackers should do and what was asked of them. Counters add up over several
// runs within one test.
struct Script {
  // Counts failed opens too.
  int opens = 0;
  int open_failures = 0;  // the next opens that fail
  // How many of the next label calls fail; counted down by label.
  int label_failures = 0;
  int matches = 0;
  std::vector<float> matched_first;  // the first sample of every stretch matched
  // The answer of nearest for each voice, in order of preference; a voice without an entry has no
  // neighbours.
  std::map<VoiceLabel, std::vector<VoiceLabel>> nearest;
  std::deque<std::vector<std::pair<VoiceLabel, VoiceLabel>>> merges;  // taken after each label
  // Merges asked for through the tracker's merge; unlike logged, this list is not emptied, so a
  // test can read it after the run.
  std::vector<std::pair<VoiceLabel, VoiceLabel>> user_merges;
  // Merges of both kinds waiting for take_merges: those scripted in merges and those made by the
  // user.
  std::vector<std::pair<VoiceLabel, VoiceLabel>> logged;
};

class ScriptedTracker final : public VoiceTracker {
 public:
  explicit ScriptedTracker(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  Result<std::optional<VoiceLabel>> label(std::span<const float> samples) override {
    // A failing call returns before the merges queue is touched, so each entry there belongs to a
    // successful label.
    if (script_->label_failures > 0) {
      --script_->label_failures;
      return fail(ErrorKind::Internal, "speaker model failed: scripted");
    }
    if (!script_->merges.empty()) {
      for (auto pair : script_->merges.front()) script_->logged.push_back(pair);
      script_->merges.pop_front();
    }
    return of(samples);
  }
  Result<std::optional<VoiceLabel>> match(std::span<const float> samples) override {
    ++script_->matches;
    script_->matched_first.push_back(samples.empty() ? 0.0f : samples.front());
    return of(samples);
  }
  bool merge(VoiceLabel retired, VoiceLabel kept) override {
    script_->user_merges.emplace_back(retired, kept);
    script_->logged.emplace_back(retired, kept);
    return true;
  }
  std::vector<VoiceLabel> nearest(VoiceLabel voice) const override {
    auto found = script_->nearest.find(voice);
    return found == script_->nearest.end() ? std::vector<VoiceLabel>{} : found->second;
  }
  // Reads the first sample of both sides, so neither may be empty; split_check makes sure of that
  // before it calls.
  Result<bool> differ(std::span<const float> before, std::span<const float> after) override {
    return before.front() != after.front();
  }
  // Hands the list over and leaves an empty one behind, so a merge is reported once.
  std::vector<std::pair<VoiceLabel, VoiceLabel>> take_merges() override { return std::exchange(script_->logged, {}); }

 private:
  // Reverses voice(): a first sample of 7.0 is label 7, while 0.0 or no samples at all mean that
  // nobody was recognised.
  static std::optional<VoiceLabel> of(std::span<const float> samples) {
    if (samples.empty() || samples.front() == 0.0f) return std::nullopt;
    return static_cast<VoiceLabel>(samples.front());
  }
  std::shared_ptr<Script> script_;
};

}  // namespace

// Stands outside the unnamed namespace because GoogleTest finds it by argument-dependent lookup,
// which would not look in there; failures then print the fields instead of raw bytes.
void PrintTo(const SpeakerUpdate& update, std::ostream* out) {
  *out << "{line " << update.line_id << ", current ";
  if (update.current) {
    *out << *update.current;
  } else {
    *out << "none";
  }
  *out << ", lines";
  for (const auto& entry : update.lines) *out << " (" << entry.line << ", " << entry.speaker << ")";
  *out << ", merged";
  for (const auto& entry : update.merged) *out << " (" << entry.retired << ", " << entry.kept << ")";
  *out << "}";
}

namespace {

SpeakerRequest line(std::uint64_t id, std::vector<float> samples) {
  return SpeakerRequest{SpeakerRequest::LineAudio{.line_id = id, .samples = std::move(samples)}};
}
SpeakerRequest stretch(std::uint64_t id, std::vector<float> samples) {
  return SpeakerRequest{SpeakerRequest::StretchAudio{.line_id = id, .samples = std::move(samples)}};
}
SpeakerRequest consent(bool voices) { return SpeakerRequest{SpeakerRequest::Consent{voices, true}}; }
// Takes speaker numbers as the user sees them, not the tracker's voice labels.
SpeakerRequest merge(std::uint32_t retired, std::uint32_t kept) {
  return SpeakerRequest{SpeakerRequest::Merge{retired, kept}};
}

// The line being answered carries its speaker in current; lines holds just earlier lines whose
// number is new or changed.
SpeakerUpdate update(std::uint64_t id, std::optional<std::uint32_t> current, std::vector<Event::LineSpeaker> lines = {},
                     std::vector<Event::Merge> merged = {}) {
  return SpeakerUpdate{.lines = std::move(lines), .merged = std::move(merged), .current = current, .line_id = id};
}

// A run of the thread on the test's own thread: the requests are queued, the senders dropped, and the thread
// drains them (all in one batch) and ends.
class SpeakerThreadTest : public ::testing::Test {
 protected:
  std::vector<SpeakerUpdate> run(std::vector<SpeakerRequest> requests) {
    auto [requests_tx, requests_rx] = base::unbounded_channel<SpeakerRequest>();
    auto [updates_tx, updates_rx] = base::unbounded_channel<SpeakerUpdate>();
    for (auto& request : requests) EXPECT_TRUE(requests_tx.send(std::move(request)));
    // Closing the channel is what ends the run: the thread finishes the batch, sees Closed and
    // returns. With the sender alive it would go on waiting for requests.
    requests_tx.reset();
    thread_main(std::move(requests_rx), std::move(updates_tx));
    std::vector<SpeakerUpdate> updates;
    while (auto next = updates_rx.try_recv()) updates.push_back(std::move(*next));
    return updates;
  }

  // Each call makes a new SpeakerThread, so tracker, numbering and the once-only report start
  // afresh, while script, slot and notices carry over.
  void thread_main(base::Receiver<SpeakerRequest> requests, base::Sender<SpeakerUpdate> updates) {
    SpeakerThread thread(opener(), clock);
    thread.speaker_thread_main(
        SpeakerThreadInputs{.settings = settings,
                            .requests = std::move(requests),
                            .updates = std::move(updates),
                            .slot = slot,
                            .stop = stop,
                            .speakers_unavailable = [this](std::string_view reason) { notices.emplace_back(reason); }});
  }

  VoiceTrackerOpen opener() {
    return [script = script](const std::filesystem::path&,
                             std::optional<std::uint32_t>) -> Result<std::unique_ptr<VoiceTracker>> {
      // Counted before the failure check, so opens shows attempts and not successes.
      ++script->opens;
      if (script->open_failures > 0) {
        --script->open_failures;
        return fail(ErrorKind::NotFound, "speaker model: voices.onnx not found");
      }
      return std::make_unique<ScriptedTracker>(script);
    };
  }

  // guess: the slot as (line, speaker).
  std::optional<std::pair<std::uint64_t, std::uint32_t>> guess() {
    std::lock_guard lock(slot->mutex);
    if (!slot->current) return std::nullopt;
    return std::pair{slot->line_id, *slot->current};
  }
  void set_guess(std::uint64_t line, std::uint32_t speaker) {
    std::lock_guard lock(slot->mutex);
    slot->line_id = line;
    slot->current = speaker;
  }

  // The four lines of two voices after which numbering starts (voice 7 gets 1, voice 9 gets 2).
  static std::vector<SpeakerRequest> two_voices() {
    std::vector<SpeakerRequest> requests;
    requests.push_back(line(1, voice(7, 2.0)));
    requests.push_back(line(2, voice(7, 1.5)));
    requests.push_back(line(3, voice(9, 1.0)));
    requests.push_back(line(4, voice(9, 2.5)));
    return requests;
  }

  base::ManualClock clock;
  std::shared_ptr<Script> script = std::make_shared<Script>();
  // expected_participants stays unset, which selects the numbering that makes voices qualify
  // first.
  SpeakerSettings settings{.model = "voices.onnx", .voices = true, .names = true};
  std::shared_ptr<SpeakerSlot> slot = std::make_shared<SpeakerSlot>();
  SharedFlag stop = make_flag(false);
  std::vector<std::string> notices;
};

TEST_F(SpeakerThreadTest, NumberingStartsOnceTwoVoicesQualifyAndListsTheEarlierLines) {
  EXPECT_THAT(run(two_voices()), ElementsAre(update(1, std::nullopt), update(2, std::nullopt), update(3, std::nullopt),
                                             update(4, 2, {{1, 1}, {2, 1}, {3, 2}})));
  EXPECT_EQ(script->opens, 1);
}

TEST_F(SpeakerThreadTest, AVoiceQualifiesWithThreeSecondsOverTwoLongLines) {
  struct Case {
    const char* name;
    std::vector<double> lines;  // voice 7's lines, after voice 9 qualified
    bool starts;
  };
  // The first case reaches exactly 3.0 s, so the bound is inclusive. The second misses it by 0.1
  // s, and in the third the 0.5 s line is too short to count as a second long one.
  const std::vector<Case> cases = {
      {"three lines of 1.0 s", {1.0, 1.0, 1.0}, true},
      {"2.9 s over two lines", {1.45, 1.45}, false},
      {"3.5 s with one long line", {3.0, 0.5}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SpeakerRequest> requests;
    // Two lines of 1.5 s qualify voice 9 beforehand, so whether numbering starts depends on voice
    // 7 alone.
    requests.push_back(line(1, voice(9, 1.5)));
    requests.push_back(line(2, voice(9, 1.5)));
    std::uint64_t id = 3;
    for (double seconds : c.lines) requests.push_back(line(id++, voice(7, seconds)));
    const auto updates = run(std::move(requests));
    ASSERT_EQ(updates.size(), c.lines.size() + 2);
    EXPECT_EQ(updates.back().current.has_value(), c.starts);
  }
}

TEST_F(SpeakerThreadTest, OneVoiceAloneNeverGetsANumber) {
  std::vector<SpeakerRequest> requests;
  // Sixty seconds of one voice are far beyond the three it needs, so only the lack of a second
  // voice holds the number back.
  for (std::uint64_t id = 1; id <= 20; ++id) requests.push_back(line(id, voice(5, 3.0)));
  for (const auto& answer : run(std::move(requests))) {
    EXPECT_EQ(answer.current, std::nullopt);
    EXPECT_THAT(answer.lines, IsEmpty());
  }
}

TEST_F(SpeakerThreadTest, ANewVoiceShowsItsNearestNumberUntilItQualifies) {
  script->nearest[3] = {9, 7};
  auto requests = two_voices();
  requests.push_back(line(5, voice(3, 1.0)));
  requests.push_back(line(6, voice(3, 1.0)));
  requests.push_back(line(7, voice(3, 1.0)));
  const auto updates = run(std::move(requests));
  ASSERT_EQ(updates.size(), 7u);
  EXPECT_EQ(updates[4], update(5, 2));
  EXPECT_EQ(updates[5], update(6, 2));
  // The third line brings voice 3 to 3.0 s; it gets number 3, and the two lines shown as 2 are
  // corrected.
  EXPECT_EQ(updates[6], update(7, 3, {{5, 3}, {6, 3}}));
}

TEST_F(SpeakerThreadTest, WithAnExpectedCountEveryVoiceIsNumberedAtOnce) {
  settings.expected_participants = 3;
  auto requests = two_voices();
  requests.push_back(line(5, voice(3, 1.0)));
  const auto updates = run(std::move(requests));
  ASSERT_EQ(updates.size(), 5u);
  EXPECT_EQ(updates[3], update(4, 2, {{1, 1}, {2, 1}, {3, 2}}));
  // Voice 3 is numbered after a single second of speech; without the count it would have to
  // qualify first.
  EXPECT_EQ(updates[4], update(5, 3));
}

TEST_F(SpeakerThreadTest, EmptyAudioIsAnsweredWithoutAModelAndCarriesPendingMerges) {
  EXPECT_THAT(run({line(1, {}), line(2, {})}), ElementsAre(update(1, std::nullopt), update(2, std::nullopt)));
  EXPECT_EQ(script->opens, 0);

  auto requests = two_voices();
  requests.push_back(merge(1, 2));
  requests.push_back(line(5, {}));
  const auto updates = run(std::move(requests));
  ASSERT_EQ(updates.size(), 5u);
  EXPECT_EQ(updates[4], update(5, std::nullopt, {{1, 2}, {2, 2}}, {{1, 2}}));
}

TEST_F(SpeakerThreadTest, MergesChangeNothingUntilTheNextAnswerAndNumbersAreNotReused) {
  base::LogCapture log;
  auto requests = two_voices();
  // Merging a number into itself does nothing: it reaches neither the tracker nor the log.
  requests.push_back(merge(2, 2));
  // Number 5 was not given to a voice, so this merge is refused and leaves the one line in the
  // log.
  requests.push_back(merge(5, 1));
  requests.push_back(merge(1, 2));
  requests.push_back(line(5, voice(9, 1.0)));
  requests.push_back(line(6, voice(4, 1.0)));  // a new voice without a nearest one: the next number
  const auto updates = run(std::move(requests));
  ASSERT_EQ(updates.size(), 6u);
  EXPECT_EQ(updates[4], update(5, 2, {{1, 2}, {2, 2}}, {{1, 2}}));
  // Number 1 was retired by the merge and is not handed out again, so voice 4 becomes 3.
  EXPECT_EQ(updates[5], update(6, 3));
  // The tracker is asked in its own labels: numbers 1 and 2 stand for voices 7 and 9.
  EXPECT_THAT(script->user_merges, ElementsAre(std::pair<VoiceLabel, VoiceLabel>{7, 9}));
  EXPECT_THAT(log.lines(),
              ElementsAre("tavro-engine: speakers 5 and 1 were not merged: no voice for one of the labels"));
}

TEST_F(SpeakerThreadTest, TheTrackersOwnMergesRelabelTheLines) {
  script->merges = {{}, {}, {}, {}, {{9, 7}}};
  auto requests = two_voices();
  requests.push_back(line(5, voice(7, 1.0)));
  const auto updates = run(std::move(requests));
  ASSERT_EQ(updates.size(), 5u);
  EXPECT_EQ(updates[4], update(5, 1, {{3, 1}, {4, 1}}, {{2, 1}}));
}

TEST_F(SpeakerThreadTest, OnlyTheNewestStretchOfABatchIsMatched) {
  auto requests = two_voices();
  requests.push_back(stretch(5, voice(9, 1.5)));
  requests.push_back(stretch(5, voice(9, 3.0)));
  requests.push_back(stretch(6, voice(7, 1.5)));
  (void)run(std::move(requests));
  EXPECT_EQ(script->matches, 1);
  EXPECT_EQ(guess(), (std::pair<std::uint64_t, std::uint32_t>{6, 1}));
}

TEST_F(SpeakerThreadTest, WithoutVoicesNothingIsLabelled) {
  settings.voices = false;
  // A guess placed in advance shows that a stretch leaves the slot alone when voices are off from
  // the start; consent(false) would have emptied it.
  set_guess(2, 4);
  auto [reply_tx, reply_rx] = base::unbounded_channel<bool>();
  auto requests = two_voices();
  requests.push_back(stretch(5, voice(9, 2.0)));
  requests.push_back(SpeakerRequest{SpeakerRequest::SplitCheck{.reply = std::move(reply_tx),
                                                               .before = voice(7, 1.0),
                                                               .after = voice(9, 1.0),
                                                               .deadline = clock.now() + std::chrono::seconds(1)}});
  for (const auto& answer : run(std::move(requests))) EXPECT_EQ(answer.current, std::nullopt);
  EXPECT_EQ(script->opens, 0);
  EXPECT_EQ(guess(), (std::pair<std::uint64_t, std::uint32_t>{2, 4}));
  // The two sides differ, but without a tracker the check still gets a reply, and that reply is
  // false.
  EXPECT_EQ(reply_rx.try_recv(), false);
}

TEST_F(SpeakerThreadTest, SplitChecksAnswerBeforeTheirDeadline) {
  struct Case {
    const char* name;
    std::vector<float> before;
    std::vector<float> after;
    std::chrono::seconds left;
    std::optional<bool> answer;  // none: the channel closes without one
  };
  // With zero seconds left the deadline equals the current time, which already counts as passed;
  // that check gets no reply even though its voices differ.
  const std::vector<Case> cases = {
      {"different voices", voice(7, 1.0), voice(9, 1.0), std::chrono::seconds(1), true},
      {"the same voice", voice(7, 1.0), voice(7, 1.0), std::chrono::seconds(1), false},
      {"an empty side", voice(7, 1.0), {}, std::chrono::seconds(1), false},
      {"the deadline passed", voice(7, 1.0), voice(9, 1.0), std::chrono::seconds(0), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [reply_tx, reply_rx] = base::unbounded_channel<bool>();
    (void)run({SpeakerRequest{SpeakerRequest::SplitCheck{
        .reply = std::move(reply_tx), .before = c.before, .after = c.after, .deadline = clock.now() + c.left}}});
    auto answer = reply_rx.try_recv();
    if (c.answer) {
      EXPECT_EQ(answer, *c.answer);
    } else {
      ASSERT_FALSE(answer);
      // Closed, and not merely empty, proves that the thread let go of the reply sender, so an
      // asker would not be left waiting.
      EXPECT_EQ(answer.error(), base::RecvError::Closed);
    }
  }
}

TEST_F(SpeakerThreadTest, SwitchingVoicesOffForgetsTheNumbers) {
  script->open_failures = 1;
  auto requests = two_voices();  // line 1 fails to load the model
  requests.push_back(stretch(4, voice(9, 2.0)));
  requests.push_back(consent(false));  // drops the stretch of this batch and empties the slot
  requests.push_back(line(5, voice(9, 2.0)));
  requests.push_back(consent(true));
  requests.push_back(line(6, voice(11, 2.0)));
  requests.push_back(line(7, voice(11, 2.0)));
  requests.push_back(line(8, voice(12, 2.0)));
  requests.push_back(line(9, voice(12, 2.0)));
  set_guess(1, 1);
  const auto updates = run(std::move(requests));
  ASSERT_EQ(updates.size(), 9u);
  EXPECT_EQ(updates[0], update(1, std::nullopt));
  EXPECT_EQ(updates[4], update(5, std::nullopt));
  EXPECT_EQ(updates[8], update(9, 2, {{6, 1}, {7, 1}, {8, 2}}));
  // Voices are on again when the batch ends, so the stretch would be matched here if switching off
  // had not dropped it.
  EXPECT_EQ(script->matches, 0);
  EXPECT_EQ(guess(), std::nullopt);
  EXPECT_EQ(script->opens, 3);
  EXPECT_THAT(notices, ElementsAre("speaker model: voices.onnx not found"));
}

TEST_F(SpeakerThreadTest, OnlyTheFirstModelFailureIsReported) {
  script->label_failures = 2;
  const auto updates = run({line(1, voice(7, 2.0)), line(2, voice(7, 2.0)), line(3, voice(7, 2.0))});
  ASSERT_EQ(updates.size(), 3u);
  // A failed label still yields an answer, just without a speaker, so the count of updates matches
  // the count of lines.
  EXPECT_EQ(updates[0], update(1, std::nullopt));
  EXPECT_THAT(notices, ElementsAre("speaker model failed: scripted"));
}

TEST_F(SpeakerThreadTest, EndsWhenTheUpdatesCannotBeDelivered) {
  auto [requests_tx, requests_rx] = base::unbounded_channel<SpeakerRequest>();
  auto [updates_tx, updates_rx] = base::unbounded_channel<SpeakerUpdate>();
  // With the receiver gone the first answer cannot be sent, which makes handle return false and
  // ends the run.
  updates_rx.reset();
  ASSERT_TRUE(requests_tx.send(line(1, voice(7, 1.0))));
  thread_main(std::move(requests_rx), std::move(updates_tx));  // returns although requests_tx is still open
  EXPECT_TRUE(requests_tx.is_closed());
}

TEST_F(SpeakerThreadTest, EndsOnTheStopFlagAfterAQuietWait) {
  auto [requests_tx, requests_rx] = base::unbounded_channel<SpeakerRequest>();
  auto [updates_tx, updates_rx] = base::unbounded_channel<SpeakerUpdate>();
  // Needs a real thread, since the body blocks on the clock until this test moves it.
  std::thread body([&, rx = std::move(requests_rx), tx = std::move(updates_tx)]() mutable {
    thread_main(std::move(rx), std::move(tx));
  });
  // The thread must be waiting before time moves; otherwise it would set its deadline from the
  // advanced clock and join would hang.
  clock.await_waiters(1);
  // Raised before the clock moves: a thread that woke to an unset flag would begin another wait
  // that nothing here ends.
  raise_flag(stop);
  clock.advance(kSpeakerReceiveWait);
  body.join();
  EXPECT_TRUE(requests_tx.is_closed());
}

}  // namespace
}  // namespace tavro::engine
