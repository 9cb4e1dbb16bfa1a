// The session loop's hold on the other side's check: the state is taken when "tavro-reverse" delivers it,
// with the session's stop; a null one ends the wait; the hand-over and a replacement keep the model for the
// next session.
#include "engine/other_side/reverse_hold.h"

#include <algorithm>
#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "asr/whisper/files.h"
#include "base/testing/eventually.h"
#include "base/testing/temp_folder.h"
#include "base/thread.h"
#include "engine/testing/check_arrival.h"
#include "engine/testing/speed_recognizer.h"
#include "engine/threads/thread_names.h"

namespace tavro::engine {
namespace {

// Looks the thread up by name among the process's live threads, so a check thread left by another
// test would count too.
bool reverse_thread_live() {
  const auto names = base::live_thread_names();
  return std::find(names.begin(), names.end(), std::string(kReverseThread)) != names.end();
}

class ReverseHoldTest : public ::testing::Test {
 protected:
  ReverseHoldTest() {
    base::testing::write_text(temp / asr::kWhisperEncoderFile, "encoder");
    env.place.store = &store;
    env.place.clock = &clock;
    env.place.stop = stop;
    env.place.free_memory = [](const runtime::Accelerator&) -> std::optional<std::uint64_t> { return std::nullopt; };
    env.place.load = [this](const CheckModelLoad&) -> asr::AsrResult<std::unique_ptr<asr::Recognizer>> {
      ++loads;
      return std::make_unique<testing::SpeedRecognizer>(asr::DeviceSpeed::RealTime);
    };
    std::tie(tx, rx) = base::unbounded_channel<Event>();
  }
  // The thread works with pointers to store and clock and counts in loads, so it must have ended
  // before these members are destroyed.
  ~ReverseHoldTest() override {
    EXPECT_TRUE(base::testing::eventually([] { return !reverse_thread_live(); }));
  }

  ReverseStart start(const runtime::Accelerator& requested) {
    return start_reverse_thread(CheckOption{CheckOption::Whisper{.folder = temp.path().string()}},
                                OtherSidePack{.pack = translate::pack_by_code("ko-en").value(), .own_pair = true}, true,
                                requested, true, tx, nullptr, std::nullopt, env);
  }

  // The key must match what start() asks for on Cuda device 0: the same folder, and "ko" as the
  // source of the ko-en pack.
  bool kept() const {
    return store.kept_has_matching(
        placement_key({.folder = temp.path().string(), .language = "ko", .accelerator = runtime::Cuda{.device = 0}}));
  }

  base::testing::TempFolder temp;
  base::ManualClock clock;
  // Built on clock, so it has to be declared after it.
  KeptSlot store{clock};
  SharedFlag stop = std::make_shared<std::atomic<bool>>(false);
  // Atomic because the load runs on the check's thread while the test reads the count.
  std::atomic<int> loads = 0;
  ReverseThreadEnv env;
  base::Sender<Event> tx;
  base::Receiver<Event> rx;
};

TEST_F(ReverseHoldTest, TakesTheDeliveredStateWithTheSessionsStopAndKeepsItsModelAtTheHandOver) {
  ReverseHold hold(start(runtime::Cuda{.device = 0}), stop.get());
  ReverseCheck* state = testing::check_arrived(hold);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->stop, stop.get());
  EXPECT_EQ(hold.poll(), state) << "the state stays held";
  // While the hold has the state, its model is in use and not in the store.
  EXPECT_FALSE(kept());

  hold.hand_over();
  EXPECT_FALSE(hold.poll());
  // The model may reach the store after hand_over returns, so the test waits until it is kept and
  // the claim is free.
  ASSERT_TRUE(base::testing::eventually([&] { return kept() && !store.claim().held; }));

  // The next session's state takes the kept model instead of loading.
  ReverseHold next(start(runtime::Cuda{.device = 0}), stop.get());
  ASSERT_TRUE(testing::check_arrived(next));
  EXPECT_EQ(loads.load(), 1);
}

// On the CPU the placement delivers no state here. The load count of 0 shows that it decided so
// before loading, and the store's claim is free again.
TEST_F(ReverseHoldTest, ANotLoadedAnswerEndsTheWait) {
  ReverseHold hold(start(runtime::Cpu{}), stop.get());
  EXPECT_FALSE(testing::check_arrived(hold));
  EXPECT_FALSE(store.claim().held);
  EXPECT_EQ(loads.load(), 0);
}

TEST_F(ReverseHoldTest, AReplacementHandsTheHeldStateOverBeforeWaitingForTheNewOne) {
  ReverseHold hold(start(runtime::Cuda{.device = 0}), stop.get());
  ASSERT_TRUE(testing::check_arrived(hold));
  // The argument is evaluated first, so the second start is already under way while the hold still
  // has the first state. One load in total shows that it took over the first model.
  hold.replace(start(runtime::Cuda{.device = 0}));  // waits for the claim the first state gave back
  ASSERT_TRUE(testing::check_arrived(hold));
  EXPECT_EQ(loads.load(), 1);
}

}  // namespace
}  // namespace tavro::engine
