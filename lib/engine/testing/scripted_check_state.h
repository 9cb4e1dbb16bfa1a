// ScriptedCheckState: the other side's check state (the "reverse-check" thread, ko-en, on the GPU) over a
// ScriptedCheck on a manual clock, for tests of what runs beside it. Dropping it stops the check thread and
// waits until the thread is gone, so no test leaves it running into the next.
//
//   class ProbesTest : public ::testing::Test, protected testing::ScriptedCheckState {};
//   script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}};
//   probe_send(state, ...);
#pragma once

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/stop_flag.h"
#include "base/testing/eventually.h"
#include "base/thread.h"
#include "engine/other_side/reverse_check.h"
#include "engine/testing/scripted_check.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine::testing {

// check_thread_live: whether a "reverse-check" thread runs in this process.
inline bool check_thread_live() {
  const auto names = base::live_thread_names();
  return std::find(names.begin(), names.end(), "reverse-check") != names.end();
}

struct ScriptedCheckState {
  ScriptedCheckState()
      : owned(std::make_unique<ReverseCheck>(reverse_check_new(std::make_unique<ScriptedCheck>(script, &clock),
                                                               translate::pack_by_code("ko-en").value(),
                                                               runtime::Cuda{}, clock))),
        state(*owned) {
    state.stop = &stop;
  }
  ~ScriptedCheckState() {
    owned.reset();
    EXPECT_TRUE(base::testing::eventually([] { return !check_thread_live(); }));
  }
  ScriptedCheckState(const ScriptedCheckState&) = delete;
  ScriptedCheckState& operator=(const ScriptedCheckState&) = delete;

  base::ManualClock clock;
  base::StopFlag stop{false};
  std::shared_ptr<CheckScript> script = std::make_shared<CheckScript>();
  std::unique_ptr<ReverseCheck> owned;
  ReverseCheck& state;
};

}  // namespace tavro::engine::testing
