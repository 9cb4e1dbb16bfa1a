/*
 * Checks the move to the CPU with recognizers that report a chosen speed and load functions that
 * record what they were asked. The tests start from conditions that all hold and switch off one at
 * a time. They read the outcome from the set, the event channel and the captured log.
 */
#include "engine/models/face_to_face.h"

#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asr/whisper/whisper.h"
#include "base/log.h"
#include "engine/notice.h"
#include "engine/testing/speed_recognizer.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;

using testing::SpeedRecognizer;

FaceToFaceConditions all_hold() {
  return {.translates = true,
          .in_process_translation = true,
          .engine_usable = true,
          .share_on = true,
          .loaded_kind = asr::RecognizerKind::Whisper};
}

// Takes what is queued without waiting and drops events of other kinds. The events are consumed,
// so a second call sees just what was sent after the first.
std::vector<Notice> notices(base::Receiver<Event>& rx) {
  std::vector<Notice> out;
  while (auto event = rx.try_recv()) {
    if (auto* notice = std::get_if<Event::Notice>(&event->value)) out.push_back(notice->notice);
  }
  return out;
}

TEST(FaceToFaceMoveDue, NeedsEveryConditionAndAnInProcessRecognizer) {
  EXPECT_TRUE(face_to_face_move_due(all_hold()));
  auto c = all_hold();
  c.translates = false;
  EXPECT_FALSE(face_to_face_move_due(c));
  c = all_hold();
  c.share_on = false;
  EXPECT_FALSE(face_to_face_move_due(c));
  c = all_hold();
  c.loaded_kind = asr::RecognizerKind::Nemotron;
  EXPECT_FALSE(face_to_face_move_due(c));
  // The other conditions still hold from the reset above, so the kind alone changes the answer.
  c.loaded_kind = asr::RecognizerKind::Parakeet;
  EXPECT_TRUE(face_to_face_move_due(c));
}

TEST(FaceToFaceCpuMove, MovesOnceWhenTheShareComesOnAndTellsHowFastItIs) {
  auto [tx, rx] = base::unbounded_channel<Event>();
  RecognizerSet set{.main = std::make_unique<SpeedRecognizer>(asr::DeviceSpeed::RealTime)};
  // A non-empty `others` is what makes the move ask for a check accelerator.
  set.others.push_back(std::make_unique<SpeedRecognizer>(asr::DeviceSpeed::RealTime));
  int loads = 0;
  bool window_during_load = false;
  std::optional<runtime::Accelerator> check_asked;
  LoadSetOn load = [&](const runtime::Accelerator&,
                       std::optional<runtime::Accelerator> check) -> Result<RecognizerSet> {
    ++loads;
    window_during_load = asr::whisper_tls_flag();
    check_asked = check;
    return RecognizerSet{.main = std::make_unique<SpeedRecognizer>(asr::DeviceSpeed::Limited),
                         .accelerator = runtime::Cpu{}};
  };
  const std::vector<std::string> terms{"Tavro"};
  base::LogCapture log;
  FaceToFaceMove move;
  auto off = all_hold();
  off.share_on = false;
  // A call that is not due must leave `tried` clear, or the next call would return false without
  // loading.
  EXPECT_FALSE(face_to_face_cpu_move(move, off, set, load, terms, tx));
  EXPECT_EQ(loads, 0);
  EXPECT_TRUE(face_to_face_cpu_move(move, all_hold(), set, load, terms, tx));
  EXPECT_FALSE(face_to_face_cpu_move(move, all_hold(), set, load, terms, tx));
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(window_during_load);
  // The flag was off before the call, and the move puts the earlier value back.
  EXPECT_FALSE(asr::whisper_tls_flag());
  EXPECT_EQ(check_asked, std::optional<runtime::Accelerator>(runtime::Cpu{}));
  EXPECT_EQ(static_cast<SpeedRecognizer&>(*set.main).terms, terms);
  // The loaded recognizer is Limited: not RealTime, so a slow notice goes out, and not TooSlow, so
  // its flag is false.
  EXPECT_THAT(notices(rx), ElementsAre(Notice{Notice::RecognitionOn{.accelerator = "CPU"}},
                                       Notice{Notice::RecognitionSlow{.too_slow = false}}));
  EXPECT_THAT(
      log.lines(),
      ElementsAre("tavro-engine: face to face beside translation in this process: recognition moved to the CPU"));
}

TEST(FaceToFaceCpuMove, AFailedLoadKeepsTheRecognizersAndSaysSoOnce) {
  auto [tx, rx] = base::unbounded_channel<Event>();
  // The set owns the object; the raw pointer is kept to show that the same one is still there
  // after the failure.
  auto* before = new SpeedRecognizer(asr::DeviceSpeed::RealTime);
  RecognizerSet set{.main = std::unique_ptr<asr::Recognizer>(before)};
  LoadSetOn load = [](const runtime::Accelerator&, std::optional<runtime::Accelerator>) -> Result<RecognizerSet> {
    return fail(ErrorKind::Unavailable, "no memory");
  };
  base::LogCapture log;
  FaceToFaceMove move;
  EXPECT_FALSE(face_to_face_cpu_move(move, all_hold(), set, load, {}, tx));
  // The first failure has set `tried`, so this call returns before loading and the log below holds
  // one line, not two.
  EXPECT_FALSE(face_to_face_cpu_move(move, all_hold(), set, load, {}, tx));
  EXPECT_EQ(set.main.get(), before);
  EXPECT_TRUE(notices(rx).empty());
  EXPECT_THAT(log.lines(),
              ElementsAre("tavro-engine: recognition could not move to the CPU for face to face: no memory"));
}

}  // namespace
}  // namespace tavro::engine
