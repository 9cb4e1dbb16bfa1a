/*
 * Checks the thread count at the edges of its steps and the error for a missing model file.
 */
#include "speech/builtin/voice_session.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

TEST(VoiceSessionTest, IntraOpThreadsByProcessorCount) {
  const struct {
    unsigned processors;
    int threads;
  } cases[] = {{0, 2}, {1, 2}, {4, 2}, {11, 2}, {12, 3}, {15, 3}, {16, 4}, {64, 4}};
  for (const auto& c : cases) EXPECT_EQ(voice_intra_op_threads(c.processors), c.threads) << c.processors;
}

TEST(VoiceSessionTest, AMissingModelIsASynthesisError) {
  // With the flag set, the failure comes from mapping the file; without it, from building the
  // session. Both must name the path.
  for (bool lacks : {false, true}) {
    auto session = voice_session_open("/nonexistent/model_quantized.onnx", lacks);
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error().kind, SpeechErrorKind::Synthesis);
    EXPECT_NE(session.error().text.find("/nonexistent/model_quantized.onnx"), std::string::npos)
        << session.error().text;
  }
}

}  // namespace
}  // namespace tavro::speech
