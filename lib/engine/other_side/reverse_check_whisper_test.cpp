// One real round trip through the "reverse-check" thread with the tiny Whisper model on the CPU: the model
// goes out with a job, identifies and transcribes there, and comes back usable. Mechanics only: the tiny
// model's words mean nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asr/loader.h"
#include "engine/other_side/check_queue.h"
#include "engine/other_side/reverse_check.h"
#include "test_paths.h"

namespace tavro::engine {
namespace {

TEST(ReverseCheckWhisper, TheRealModelGoesToTheThreadAndComesBack) {
#ifndef TAVRO_WHISPER_FIXTURES
  GTEST_SKIP() << "the Whisper test models are not built";
#else
  const std::filesystem::path folder = std::filesystem::path(TAVRO_WHISPER_FIXTURES) / "whisper";
  auto model = asr::load_recognizer(asr::RecognizerKind::Whisper, folder, "ko", runtime::Cpu{});
  ASSERT_TRUE(model) << model.error().display();
  base::ManualClock clock;
  ReverseCheck state =
      reverse_check_new(std::move(*model), translate::pack_by_code("ko-en").value(), runtime::Cpu{}, clock);
  state.runs_on = RunsOn::CpuInsteadOfGpu;
  std::vector<float> samples(32000);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.1f * static_cast<float>((i * 7919) % 200) / 200.0f;

  ASSERT_TRUE(spawn_reverse_check(state, samples, clock.now(), false, {CheckPayload::Plain{}}, {}, true));
  EXPECT_EQ(state.model->describe(), "Gone");
  ASSERT_TRUE(reverse_step(state, kWaitWithoutLimit));
  EXPECT_NE(state.model->describe(), "Gone");

  // A named sentence: padded, transcribed on the thread, judged here.
  const std::uint64_t id = check_queue_sentence(state, "ko", {{.text = " 네"}}, samples);
  std::vector<CheckOutcome> outcomes = check_outcomes_take(state, true);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].id, id);
  EXPECT_TRUE(std::holds_alternative<CheckOutcome::OtherSide>(outcomes[0].value));
  EXPECT_NE(state.model->describe(), "Gone");
  EXPECT_FALSE(state.stopped);
#endif
}

}  // namespace
}  // namespace tavro::engine
