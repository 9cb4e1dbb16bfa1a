// Whisper's decoding rules as pure functions over logits and the tokens sampled so far: which ids each step may
// choose (timestamps come in pairs, never go back, the first token is an early timestamp), the greedy choice
// with its log-probability, and the tests that stop a decode that loops, repeats or echoes its prompt. The loop
// that runs them is "asr/whisper/decode.h".
//
//   tavro::asr::apply_rules(logits, sampled, rules);            // forbidden ids become minus infinity
//   auto choice = tavro::asr::choose_token(logits);             // {id, log_prob}
//   if (choice.id == rules.end) ...;
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "asr/whisper/tokens.h"

namespace tavro::asr {

inline constexpr float kTimestampStep = 0.02f;            // seconds per timestamp token
inline constexpr std::size_t kMaxDecoderPositions = 448;  // prompt and sampled tokens together stay below

// apply_rules: forbids (sets to minus infinity) the ids `rules` do not allow after `tokens`, in this order; ids
// at or beyond logits.size() are ignored. With t = timestamp_begin:
// 1. every `suppress` id and `no_timestamps`;
// 2. pairing: before the first token every `begin_suppress` id; after a timestamp that follows a timestamp (a
//    lone first token counts as following one) every timestamp; after a timestamp that follows text every id
//    below `end`;
// 3. no going back: the timestamps below the newest sampled one, and that one too unless text was forbidden in 2;
// 4. before the first token every id below t, and every timestamp above t + max_initial_timestamp;
// 5. timestamps first: with m the largest logit (finite) and t > 0, when the timestamps' probability mass
//    sum(exp(l - m)) over t.. is above zero and the largest logit below t is below m + ln(mass), every id below t.
void apply_rules(std::span<float> logits, std::span<const std::uint64_t> tokens, const Rules& rules);

// TokenChoice: the greedy choice of one step.
struct TokenChoice {
  std::uint64_t id = 0;
  float log_prob = 0;  // natural log of its softmax probability; minus infinity when every logit is
};

// choose_token: the id of the largest logit (the lowest id on a tie; 0 when every logit is minus infinity) and
// its log-probability l − m − ln(sum(exp(l_i − m))).
TokenChoice choose_token(std::span<const float> logits);

// repeats_thrice: whether some unit of 2 to 16 tokens occurs three times in a row; false below 6 tokens.
bool repeats_thrice(std::span<const std::uint64_t> tokens);

// tail_repeats: for k = 1..8 in this order, when the last 10k tokens are one unit of k tokens ten times, the
// number of tokens to drop (7k, leaving three copies); none otherwise.
std::optional<std::size_t> tail_repeats(std::span<const std::uint64_t> tokens);

// restart_cut: the restart check after a new token: when exactly three tokens follow the newest timestamp, that
// timestamp is not the first token, the token before it is a timestamp too, and the three equal the first three
// text tokens before it, the length to cut `tokens` back to (ending just before that timestamp); none otherwise.
std::optional<std::size_t> restart_cut(std::span<const std::uint64_t> tokens, std::uint64_t timestamp_begin);

// reaches_speech_end: whether the new timestamp `id` (two or more tokens sampled) lies within 0.6 s of the end of
// speech: (id − t) × 0.02 ≥ speech_end − 0.6, in 32-bit floats.
bool reaches_speech_end(std::uint64_t id, std::uint64_t timestamp_begin, float speech_end);

// echoes: whether the last `run` tokens of `tokens` equal `run` consecutive tokens of `earlier` (false when either
// is shorter than `run` or `run` is 0).
bool echoes(std::span<const std::uint64_t> tokens, std::span<const std::uint64_t> earlier, std::size_t run);

// contains_run: whether `run` consecutive tokens of `source` occur as `run` consecutive tokens of `tokens`.
bool contains_run(std::span<const std::uint64_t> tokens, std::span<const std::uint64_t> source, std::size_t run);

// hint_join_copied: whether the three hint tokens around a join (hints[j − 1], hints[j], hints[j + 1] for a j of
// `joins` with 0 < j and j + 1 < hints.size()) occur consecutively in `tokens`; `at_end` looks only at the last
// three tokens.
bool hint_join_copied(std::span<const std::uint64_t> tokens, std::span<const std::uint64_t> hints,
                      std::span<const std::size_t> joins, bool at_end);

// text_loops: the text loop test: of the text tokens (below t) among the last 48 tokens, with c of them, whether
// for some L = 6, 9, ... 48 with L ≤ c repeats_thrice holds for their last L.
bool text_loops(std::span<const std::uint64_t> tokens, std::uint64_t timestamp_begin);

// text_tokens: the tokens below t, in order.
std::vector<std::uint64_t> text_tokens(std::span<const std::uint64_t> tokens, std::uint64_t timestamp_begin);

}  // namespace tavro::asr
