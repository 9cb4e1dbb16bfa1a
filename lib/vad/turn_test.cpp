/*
 * Exercises the end-of-turn checks from the inside out. The TurnCheck tests call turn_check on a
 * slot whose far channel ends the test holds, DetectorWithTurns puts the same slot into a detector
 * fed with scripted probabilities, and TurnWorker replaces it with the real thread and small
 * fixture models. The order is the same throughout: an End event offers a request, a reply is put
 * into the channel, and the next check or push consumes it. The waveform and inference functions
 * are also tested directly.
 */
#include "vad/turn.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/thread.h"
#include "test_paths.h"
#include "vad/testing/detector_inside.h"
#include "vad/testing/scripted_scorer.h"
#include "vad/units.h"

namespace tavro::vad {
namespace {

std::filesystem::path turn_fixture(const char* name) { return std::filesystem::path(TAVRO_TURN_FIXTURES) / name; }

// A slot whose worker is the test itself: it holds the other end of both channels.
struct TestWorker {
  TestWorker() {
    // Capacity 1 matches what TurnSlot expects, so a second offer finds the channel full until the
    // test takes the first. No thread drains the channels, which lets a test decide exactly when
    // the worker is busy, answers or stays silent.
    auto [request_tx, request_rx] = base::bounded_channel<TurnRequest>(1);
    auto [reply_tx, reply_rx] = base::bounded_channel<TurnReply>(1);
    slot = std::make_unique<TurnSlot>(std::move(request_tx), std::move(reply_rx), base::Thread{});
    requests = std::move(request_rx);
    replies = std::move(reply_tx);
  }
  // answer: takes the waiting request and replies to it with `result`.
  std::uint64_t answer(Result<float> result) {
    // ASSERT_TRUE cannot be used in a function that returns a value, hence EXPECT_TRUE and an
    // early return. The 0 matches no request, because ids start at 1. The reply channel also holds
    // one message, so an earlier reply must have been consumed by a check first.
    auto request = requests.try_recv();
    EXPECT_TRUE(request) << "no request waiting";
    if (!request) return 0;
    EXPECT_TRUE(replies.try_send(TurnReply{std::move(result), request->id}));
    return request->id;
  }

  std::unique_ptr<TurnSlot> slot;
  base::Receiver<TurnRequest> requests;
  base::Sender<TurnReply> replies;
};

class TurnCheck : public ::testing::Test {
 protected:
  // With the threshold fixed at 0.5, a frame counts as silence for a verdict below 0.35.
  TurnVerdict check(VadEvent event, float p) { return turn_check(*worker.slot, event, p, 0.5f, &utterance); }

  TestWorker worker;
  // The non-zero start makes a copied pending_start distinguishable from its default of 0.
  Utterance utterance{std::vector<float>(4000, 0.1f), 4096};
};

TEST_F(TurnCheck, AnEndOffersTheLastEightSecondsWithRisingIds) {
  utterance.samples.resize(kTurnSamples + 2000);
  // Each sample holds its own index, so the first value sent tells how much was dropped: 130,000 −
  // 128,000 = 2000. Floats hold integers of this size exactly.
  std::iota(utterance.samples.begin(), utterance.samples.end(), 0.0f);
  EXPECT_EQ(check(VadEvent::End, 0.1f), TurnVerdict::NoVerdict);
  const TurnSlot& slot = *worker.slot;
  EXPECT_TRUE(slot.pending);
  EXPECT_TRUE(slot.awaiting);
  EXPECT_EQ(slot.pending_id, 1u);
  EXPECT_EQ(slot.pending_start, 4096u);
  auto request = worker.requests.try_recv();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->id, 1u);
  ASSERT_EQ(request->samples.size(), kTurnSamples);
  EXPECT_EQ(request->samples.front(), 2000.0f);
  EXPECT_EQ(request->samples.back(), utterance.samples.back());

  // The first request was taken but not answered. A new End may still ask again, since only a full
  // or closed channel or a missing utterance prevents an offer.
  check(VadEvent::End, 0.1f);
  EXPECT_EQ(worker.requests.try_recv()->id, 2u);
}

struct VerdictCase {
  const char* name;
  float reply;
  bool same_id;
  VadEvent event;
  float p;
  std::uint64_t start_shift;  // the utterance's start moved (the collector cut it)
  TurnVerdict verdict;
  bool still_pending;
};

class TurnVerdicts : public TurnCheck, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(TurnVerdicts, OnlyAFreshAnswerForTheSameUtteranceInSilenceCounts) {
  const VerdictCase& c = GetParam();
  check(VadEvent::End, 0.1f);
  const std::uint64_t id = worker.answer(c.reply);
  // The reply carries id 1 while the slot is made to wait for id 8, as when an answer to an older
  // request arrives late. It is taken from the channel, but the request stays pending.
  if (!c.same_id) {
    // Replace the answer with one for another request.
    worker.slot->pending_id = id + 7;
  }
  // The pending request remembers start 4096. A shift of 512 makes the utterance start at 4608, so
  // the answer no longer belongs to it.
  utterance.start += c.start_shift;
  EXPECT_EQ(check(c.event, c.p), c.verdict);
  EXPECT_EQ(worker.slot->pending, c.still_pending);
  EXPECT_EQ(worker.slot->replies.size(), 0u);  // every waiting reply is taken, used or not
}

// A probability of exactly 0.5 is NotFinished because the comparison is strict. A frame at 0.4 is
// below the speech threshold of 0.5 but not below 0.35, so the answer is discarded. Discarded
// answers still clear the pending flag, except the one with a foreign id.
INSTANTIATE_TEST_SUITE_P(
    Cases, TurnVerdicts,
    ::testing::Values(
        VerdictCase{"finished", 0.9f, true, VadEvent::None, 0.1f, 0, TurnVerdict::Finished, false},
        VerdictCase{"exactly_half", 0.5f, true, VadEvent::None, 0.1f, 0, TurnVerdict::NotFinished, false},
        VerdictCase{"not_finished", 0.2f, true, VadEvent::None, 0.1f, 0, TurnVerdict::NotFinished, false},
        VerdictCase{"between_thresholds", 0.9f, true, VadEvent::None, 0.4f, 0, TurnVerdict::NoVerdict, false},
        VerdictCase{"loud_frame", 0.9f, true, VadEvent::None, 0.6f, 0, TurnVerdict::NoVerdict, false},
        VerdictCase{"speech_started", 0.9f, true, VadEvent::Start, 0.1f, 0, TurnVerdict::NoVerdict, false},
        VerdictCase{"utterance_cut", 0.9f, true, VadEvent::None, 0.1f, 512, TurnVerdict::NoVerdict, false},
        VerdictCase{"other_request", 0.9f, false, VadEvent::None, 0.1f, 0, TurnVerdict::NoVerdict, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurnCheck, AnErrorReplyEndsTheRequestsForGood) {
  check(VadEvent::End, 0.1f);
  worker.answer(fail(ErrorKind::Internal, "invalid endpoint probability"));
  EXPECT_EQ(check(VadEvent::None, 0.1f), TurnVerdict::NoVerdict);
  EXPECT_TRUE(worker.slot->requests.is_closed());
  EXPECT_EQ(worker.requests.try_recv().error(), base::RecvError::Closed);  // the worker's loop would end

  EXPECT_EQ(check(VadEvent::End, 0.1f), TurnVerdict::NoVerdict);
  EXPECT_FALSE(worker.slot->pending);
  // An End after the channel has closed uses up no id, unlike an offer dropped because the channel
  // is full, which does.
  EXPECT_EQ(worker.slot->next_id, 1u);
}

TEST_F(TurnCheck, RequestsAreDroppedWhileTheWorkerIsBusyOrThereIsNoUtterance) {
  check(VadEvent::End, 0.1f);  // id 1 waits in the channel: the worker has not taken it
  check(VadEvent::End, 0.1f);  // id 2 finds the channel full
  // The dropped offer must not overwrite the pending id, or the answer to request 1, which is
  // still on its way, would be refused.
  EXPECT_EQ(worker.slot->pending_id, 1u);
  EXPECT_EQ(worker.slot->next_id, 2u);
  EXPECT_EQ(worker.requests.try_recv()->id, 1u);
  EXPECT_EQ(worker.requests.try_recv().error(), base::RecvError::Empty);

  EXPECT_EQ(turn_check(*worker.slot, VadEvent::End, 0.1f, 0.5f, nullptr), TurnVerdict::NoVerdict);
  EXPECT_TRUE(worker.slot->awaiting);
  EXPECT_EQ(worker.requests.try_recv().error(), base::RecvError::Empty);
}

// A detector with scripted probabilities and a test worker attached.
class DetectorWithTurns : public ::testing::Test {
 protected:
  DetectorWithTurns()
      : detector(
            voice_detector_with_scorer(std::make_unique<testing::ScriptedScorer>(script), VadConfig{}, 1000, 12000)) {
    // The raw pointer is taken before ownership moves to the detector. It stays usable until the
    // slot is replaced or the detector is destroyed, while `worker` keeps the opposite channel
    // ends.
    slot = worker.slot.get();
    turn_slot_install(detector, std::move(worker.slot));
  }

  std::optional<Utterance> push(float p) {
    // The probability is queued before the push so that the scorer returns it for this very frame;
    // the samples themselves do not matter.
    script->next.push_back(p);
    auto step = voice_detector_push(detector, frame);
    EXPECT_TRUE(step);
    ++frames;
    return step ? std::move(step->utterance) : std::nullopt;
  }
  // speak_then_end: speech, then quiet frames up to and including the end frame.
  void speak_then_end() {
    // The first quiet frame only marks a possible end. The eleventh lies ten frames, or 320 ms,
    // after it, which is enough for the End event. That last push also offers the request, so a
    // test can answer straight away.
    for (int i = 0; i < 5; ++i) push(0.0f);
    for (int i = 0; i < 10; ++i) push(0.9f);
    for (int i = 0; i < 11; ++i) push(0.0f);
    ASSERT_FALSE(detector.in_speech());
  }

  std::shared_ptr<testing::ScoreScript> script = std::make_shared<testing::ScoreScript>();
  VoiceDetector detector;
  TestWorker worker;
  TurnSlot* slot = nullptr;
  std::vector<float> frame = std::vector<float>(kFrameSamples, 0.1f);
  int frames = 0;
};

TEST_F(DetectorWithTurns, FinishedClosesTheUtteranceAtOnce) {
  speak_then_end();
  // The start is read before the next push, because closing the utterance empties the one being
  // assembled.
  const std::uint64_t start = detector.current().start;
  worker.answer(0.9f);
  auto closed = push(0.0f);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->start, start);
  EXPECT_TRUE(detector.current().samples.empty());
  EXPECT_FALSE(slot->pending);
  EXPECT_FALSE(slot->awaiting);
  EXPECT_EQ(detector.pause_limit_ms(), 1000u);
  for (int i = 0; i < 40; ++i) EXPECT_FALSE(push(0.0f));  // nothing left to close later
}

TEST_F(DetectorWithTurns, NotFinishedStretchesThePauseAndACapCannotShortenIt) {
  speak_then_end();
  worker.answer(0.2f);
  EXPECT_FALSE(push(0.0f));  // frame 1 after the end
  EXPECT_EQ(detector.pause_limit_ms(), 1800u);
  // The cap of 700 ms is ignored since the limit in force, 1800 ms, is above the base of 1000 ms.
  voice_detector_cap(detector, 700);
  EXPECT_EQ(detector.pause_limit_ms(), 1800u);
  // Frames are 32 ms long: 56 of them make 1792 ms, still short of 1800, and the 57th brings the
  // pause to 1824 ms.
  for (int i = 2; i < 57; ++i) ASSERT_FALSE(push(0.0f)) << i;
  EXPECT_TRUE(push(0.0f));  // the 57th frame after the end
  EXPECT_EQ(detector.pause_limit_ms(), 1000u);
}

TEST_F(DetectorWithTurns, SwitchingChecksOffReturnsToTheFixedPause) {
  speak_then_end();
  worker.answer(0.2f);
  push(0.0f);
  ASSERT_EQ(detector.pause_limit_ms(), 1800u);
  // The limit falls back in the middle of the pause, without waiting for a new Start or a closed
  // utterance.
  voice_detector_set_turn_checks(detector, false);
  EXPECT_EQ(detector.pause_limit_ms(), 1000u);
  EXPECT_FALSE(slot->pending);
  EXPECT_FALSE(slot->awaiting);
  for (int i = 0; i < 40; ++i) push(0.0f);  // closes on the fixed pause; the worker is not asked
  EXPECT_EQ(slot->next_id, 1u);
}

TEST_F(DetectorWithTurns, ResetKeepsTheWorkerAndItsIds) {
  speak_then_end();
  voice_detector_reset(detector);
  EXPECT_EQ(testing::DetectorInside::turn_slot(detector), slot);
  EXPECT_FALSE(slot->pending);
  // The reset leaves messages in the channels. Request 1 has to be taken here, or it would fill
  // the channel and the offer with id 2 would be dropped.
  EXPECT_TRUE(worker.requests.try_recv());  // the worker took request 1
  speak_then_end();
  EXPECT_EQ(worker.requests.try_recv()->id, 2u);
}

TEST(TurnWaveform, PadsInFrontAndNormalisesTheWholeBuffer) {
  std::vector<float> buffer;
  turn_waveform(std::vector<float>(1000, 1.0f), buffer);
  ASSERT_EQ(buffer.size(), kTurnSamples);
  // For samples that are 0 or 1 the variance is mean × (1 − mean). With 1000 ones in 128,000
  // samples the mean is 0.0078125 and the deviation about 0.088, so the padding becomes about
  // −0.089 and the audio about 11.27.
  const double mean = 1000.0 / kTurnSamples;
  const double deviation = std::sqrt(mean * (1 - mean) + 1e-7);
  EXPECT_FLOAT_EQ(buffer.front(), static_cast<float>(-mean / deviation));
  EXPECT_FLOAT_EQ(buffer[kTurnSamples - 1001], static_cast<float>(-mean / deviation));
  EXPECT_FLOAT_EQ(buffer[kTurnSamples - 1000], static_cast<float>((1 - mean) / deviation));
  EXPECT_FLOAT_EQ(buffer.back(), static_cast<float>((1 - mean) / deviation));

  std::vector<float> long_audio(kTurnSamples + 500, 0.0f);
  // What remains is pure silence with variance 0. The added 1e-7 keeps the division from being
  // 0/0, so the result is exactly zero; a single 5.0 left in would show.
  std::fill(long_audio.begin(), long_audio.begin() + 500, 5.0f);  // only the first 500 fall off
  turn_waveform(long_audio, buffer);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](float x) { return x == 0.0f; }));
}

TEST(TurnProbability, TheTinyModelsAnswerThroughTheFeatureGraph) {
  struct Case {
    const char* model;
    std::optional<float> probability;
    std::optional<Error> error;
  };
  const Case cases[] = {
      {"finished.onnx", 0.9f, std::nullopt},
      {"unfinished.onnx", 0.2f, std::nullopt},
      {"invalid.onnx", std::nullopt, Error{ErrorKind::Internal, "invalid endpoint probability"}},
  };
  // At 2.5 s the audio is shorter than the model's 8 s, so the inference also goes through the
  // padding.
  const std::vector<float> speech(40000, 0.25f);
  for (const auto& c : cases) {
    auto model = turn_model_load(turn_fixture(c.model));
    ASSERT_TRUE(model) << c.model << ": " << model.error().message;
    auto p = turn_probability(*model, speech);
    if (c.probability) {
      ASSERT_TRUE(p) << c.model << ": " << p.error().message;
      EXPECT_FLOAT_EQ(*p, *c.probability);
    } else {
      ASSERT_FALSE(p) << c.model;
      EXPECT_EQ(p.error(), *c.error);
    }
  }

  // Loading does not compare input names, so the mismatch surfaces at the first inference.
  auto wrong = turn_model_load(turn_fixture("wrong_input.onnx"));
  ASSERT_TRUE(wrong);
  auto refused = turn_probability(*wrong, speech);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::InvalidInput);  // the runtime's own text about the input name
}

bool endpoint_running() {
  auto names = base::live_thread_names();
  return std::find(names.begin(), names.end(), "endpoint") != names.end();
}

// Looks at the queue's size without taking the reply, which is left for the next push. Call it
// only after an End has offered a request, since the loop waits until a reply arrives.
void await_reply(VoiceDetector& detector) {
  while (testing::DetectorInside::turn_slot(detector)->replies.size() == 0) std::this_thread::yield();
}

class TurnWorker : public DetectorWithTurns {};

TEST_F(TurnWorker, AnswersOnItsOwnThreadAndEndsWithTheDetector) {
  ASSERT_TRUE(turn_model_start(detector, turn_fixture("finished.onnx")));  // replaces the test's slot
  // Compares addresses only: the test's slot was replaced, so `slot` must not be dereferenced
  // after this start.
  EXPECT_NE(testing::DetectorInside::turn_slot(detector), slot);
  EXPECT_TRUE(endpoint_running());
  speak_then_end();
  await_reply(detector);
  auto closed = push(0.0f);
  EXPECT_TRUE(closed);  // finished: closed on the frame after the answer came

  { VoiceDetector gone = std::move(detector); }  // stops and joins the worker
  EXPECT_FALSE(endpoint_running());
}

TEST_F(TurnWorker, AFailedStartLeavesTheAttachedWorker) {
  ASSERT_TRUE(turn_model_start(detector, turn_fixture("unfinished.onnx")));
  const TurnSlot* attached = testing::DetectorInside::turn_slot(detector);
  auto missing = turn_model_start(detector, "/nonexistent/smart-turn-v3.1-cpu.onnx");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            (Error{ErrorKind::NotFound, "the model file does not exist: /nonexistent/smart-turn-v3.1-cpu.onnx"}));
  EXPECT_EQ(testing::DetectorInside::turn_slot(detector), attached);
  EXPECT_TRUE(endpoint_running());

  // A whole turn shows that the old worker still answers, not merely that its slot is attached:
  // 0.2 from the model stretches the pause.
  speak_then_end();
  await_reply(detector);
  push(0.0f);
  EXPECT_EQ(detector.pause_limit_ms(), 1800u);
}

TEST_F(TurnWorker, AnInferenceErrorStopsFurtherRequests) {
  ASSERT_TRUE(turn_model_start(detector, turn_fixture("invalid.onnx")));
  speak_then_end();
  await_reply(detector);
  EXPECT_FALSE(push(0.0f));
  EXPECT_TRUE(testing::DetectorInside::turn_slot(detector)->requests.is_closed());
  EXPECT_EQ(detector.pause_limit_ms(), 1000u);
  // The worker's loop has ended; the detector keeps its fixed pause and makes no more requests.
  for (int i = 0; i < 40; ++i) push(0.0f);
  // The 40 frames before this (1280 ms) outlast the fixed pause, so this is a new utterance whose
  // End meets the closed channel.
  speak_then_end();
  EXPECT_FALSE(testing::DetectorInside::turn_slot(detector)->pending);
}

}  // namespace
}  // namespace tavro::vad
