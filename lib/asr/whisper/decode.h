// Whisper's greedy decoding loop, apart from the model: a step function answers the logits of the last
// position for the tokens it is given (the whole prompt first, then each chosen token alone), and the loop
// applies the rules of "asr/whisper/rules.h", chooses, and stops on the end token, a timestamp at the end of
// speech, a restart, a repeating tail, an echo of the prompt or a loop. whisper_decode ("asr/whisper/whisper.h")
// runs it over the merged decoder model.
//
//   tavro::asr::DecodeRequest request{.prompt = {sot, language, transcribe}, .max_tokens = 60};
//   auto decoding = tavro::asr::decode_greedy(rules, request, [&](std::span<const std::uint64_t> input, bool first)
//                                              { return step(input, first); });
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "asr/error.h"
#include "asr/whisper/tokens.h"

namespace tavro::asr {

// Decoding: the result of one decode.
struct Decoding {
  std::vector<std::uint64_t> tokens;  // sampled text and timestamps, no prompt, never the final end token
  float log_prob_sum = 0;             // over every step, the end token's and dropped tokens' included
  std::uint64_t steps = 0;            // decoder runs
  bool ended = false;                 // true: it ended by itself; false: it was cut

  friend bool operator==(const Decoding&, const Decoding&) = default;
};

// DecodeRequest: what one decode starts from.
struct DecodeRequest {
  std::vector<std::uint64_t> prompt;   // the first step's input (decode_prompt)
  bool prompted = false;               // the prompt carries hints or an earlier sentence: echo checks apply
  std::vector<std::uint64_t> earlier;  // the earlier sentence's tokens when it counts, for the echo check
  std::vector<std::uint64_t> hints;    // the hint tokens and their join positions, for the hint echo check
  std::vector<std::size_t> joins;
  std::size_t max_tokens = 0;       // sampled tokens at most
  std::optional<float> speech_end;  // seconds, when known
};

// DecodeStep: one decoder run over `input` (`first`: the prompt, with no cache yet); the logits of the last
// position, valid until the next call.
using DecodeStep = std::function<AsrResult<std::span<const float>>(std::span<const std::uint64_t> input, bool first)>;

// PromptContext: the earlier sentence the recognizer keeps: its language token and tokens.
struct PromptContext {
  std::uint64_t language = 0;
  std::vector<std::uint64_t> tokens;

  friend bool operator==(const PromptContext&, const PromptContext&) = default;
};

// decode_prompt: the request for a decode of the task tokens `task` (start of transcript, language,
// transcribe). The earlier sentence counts only when `context` is present and its language is task[1]. With
// `with_prompt`, a `previous` token and hints or a counting earlier sentence, the prompt is previous, the
// hints, the earlier tokens, then the task; such a decode is prompted. Otherwise the prompt is the task alone.
// `max_tokens` and `speech_end` are copied.
DecodeRequest decode_prompt(std::span<const std::uint64_t, 3> task, std::optional<std::uint64_t> previous,
                            std::span<const std::uint64_t> hints, std::span<const std::size_t> joins,
                            const std::optional<PromptContext>& context, bool with_prompt, std::size_t max_tokens,
                            std::optional<float> speech_end);

// decode_greedy: the loop. While fewer than max_tokens are sampled and sampled + prompt stay below 448: one step
// (its error is returned at once), apply_rules, choose_token (its log-probability summed, the step counted);
// the end token stops (ended). The chosen token is appended; then, with a known speech end, a timestamp that
// reaches it stops (ended, the timestamp kept) and so does a restart (ended, cut back); a repeating tail is cut
// to three copies and stops (cut); a prompted decode that just sampled text stops (cut) on an echo of the last
// min(6, n) earlier tokens (when the earlier sentence has more than two), on a copy of the hints across a join,
// or on a text loop. Leaving by either limit is cut too; max_tokens 0 runs no step.
[[nodiscard]] AsrResult<Decoding> decode_greedy(const Rules& rules, const DecodeRequest& request,
                                                const DecodeStep& step);

}  // namespace tavro::asr
