/*
 * Builds the starting request of a decode and runs the sampling loop on it. decode_prompt decides
 * once whether the decode is prompted, and decode_greedy relies on that flag to switch on the echo
 * and loop checks. All loop state is local, so only the step function carries anything from one
 * decode to another.
 */
#include "asr/whisper/decode.h"

#include <algorithm>

#include "asr/whisper/rules.h"

namespace tavro::asr {

DecodeRequest decode_prompt(std::span<const std::uint64_t, 3> task, std::optional<std::uint64_t> previous,
                            std::span<const std::uint64_t> hints, std::span<const std::size_t> joins,
                            const std::optional<PromptContext>& context, bool with_prompt, std::size_t max_tokens,
                            std::optional<float> speech_end) {
  DecodeRequest request{.max_tokens = max_tokens, .speech_end = speech_end};
  const bool earlier_counts = context && context->language == task[1];
  if (earlier_counts) request.earlier = context->tokens;
  // Without the marker token, hints and earlier tokens stay out of the prompt.
  if (with_prompt && previous && (!hints.empty() || !request.earlier.empty())) {
    request.prompted = true;
    request.prompt.push_back(*previous);
    request.prompt.insert(request.prompt.end(), hints.begin(), hints.end());
    request.prompt.insert(request.prompt.end(), request.earlier.begin(), request.earlier.end());
    request.hints.assign(hints.begin(), hints.end());
    request.joins.assign(joins.begin(), joins.end());
  }
  request.prompt.insert(request.prompt.end(), task.begin(), task.end());
  return request;
}

AsrResult<Decoding> decode_greedy(const Rules& rules, const DecodeRequest& request, const DecodeStep& step) {
  const std::uint64_t t = rules.timestamp_begin;
  const std::size_t prompt_length = request.prompt.size();
  const std::size_t echo_run = std::min<std::size_t>(request.earlier.size(), 6);
  Decoding decoding;
  std::vector<float> logits;
  std::vector<std::uint64_t> input = request.prompt;
  auto& tokens = decoding.tokens;

  // A prompt of 132 tokens leaves room for 448 - 132 = 316 samples.
  while (tokens.size() < request.max_tokens && tokens.size() + prompt_length < kMaxDecoderPositions) {
    auto scores = TAVRO_TRY(step(input, decoding.steps == 0));
    // The step's span is read-only and lasts only until the next call, so the rules work on a
    // copy.
    logits.assign(scores.begin(), scores.end());
    apply_rules(logits, tokens, rules);
    const TokenChoice choice = choose_token(logits);
    // Summed before any stop check, so the end token and tokens cut later stay in the score.
    decoding.log_prob_sum += choice.log_prob;
    ++decoding.steps;
    if (choice.id == rules.end) {
      decoding.ended = true;
      return decoding;
    }
    tokens.push_back(choice.id);

    if (request.speech_end) {
      // Needing two tokens keeps the opening timestamp from ending the decode.
      if (tokens.size() >= 2 && choice.id >= t && reaches_speech_end(choice.id, t, *request.speech_end)) {
        decoding.ended = true;
        return decoding;
      }
      if (auto cut = restart_cut(tokens, t)) {
        tokens.resize(*cut);
        decoding.ended = true;
        return decoding;
      }
    }
    if (auto dropped = tail_repeats(tokens)) {
      tokens.resize(tokens.size() - *dropped);
      return decoding;
    }
    if (request.prompted && choice.id < t) {
      if (request.earlier.size() > 2 && echoes(tokens, request.earlier, echo_run)) return decoding;
      if (hint_join_copied(tokens, request.hints, request.joins, /*at_end=*/true)) return decoding;
      if (text_loops(tokens, t)) return decoding;
    }
    // From here on the step gets one token and must remember the earlier ones itself.
    input.assign(1, choice.id);
  }
  return decoding;
}

}  // namespace tavro::asr
