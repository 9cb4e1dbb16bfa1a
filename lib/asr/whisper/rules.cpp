/*
 * Masks a logit array in place with minus infinity, picks the largest entry left, and searches
 * token sequences for loops and copies. Run apply_rules before choose_token on the same logits,
 * because the choice knows a forbidden id only by its value. restart_cut and text_loops first drop
 * timestamps through text_tokens, so a repeat split by a timestamp still counts. No state is kept
 * between calls.
 */
#include "asr/whisper/rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavro::asr {
namespace {

constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();

void forbid(std::span<float> logits, std::uint64_t id) {
  if (id < logits.size()) logits[static_cast<std::size_t>(id)] = kMinusInfinity;
}

// forbid_range: ids [from, to), clipped to the logits.
void forbid_range(std::span<float> logits, std::uint64_t from, std::uint64_t to) {
  const std::uint64_t end = std::min<std::uint64_t>(to, logits.size());
  for (std::uint64_t id = from; id < end; ++id) logits[static_cast<std::size_t>(id)] = kMinusInfinity;
}

bool same(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

void apply_rules(std::span<float> logits, std::span<const std::uint64_t> tokens, const Rules& rules) {
  const std::uint64_t t = rules.timestamp_begin;
  const std::uint64_t vocab = logits.size();
  for (const std::uint64_t id : rules.suppress) forbid(logits, id);
  forbid(logits, rules.no_timestamps);

  bool text_forbidden = false;
  if (tokens.empty()) {
    for (const std::uint64_t id : rules.begin_suppress) forbid(logits, id);
  } else {
    const bool last_is_timestamp = tokens.back() >= t;
    // The size test comes first so that tokens.size() - 2 cannot wrap around.
    const bool penultimate_is_timestamp = tokens.size() < 2 || tokens[tokens.size() - 2] >= t;
    if (last_is_timestamp && penultimate_is_timestamp) {
      forbid_range(logits, t, vocab);
    } else if (last_is_timestamp) {
      // The range stops before `end`, so a closing timestamp may still be followed by the end of
      // text.
      forbid_range(logits, 0, rules.end);
      text_forbidden = true;
    }
  }

  const auto newest = std::find_if(tokens.rbegin(), tokens.rend(), [t](std::uint64_t id) { return id >= t; });
  // A closing timestamp may be sampled again to open the next segment. With t = 12, tokens 12 5 22
  // forbid 12 to 21, while 12 5 22 22 6 forbid 22 as well.
  if (newest != tokens.rend()) forbid_range(logits, t, text_forbidden ? *newest : *newest + 1);

  if (tokens.empty()) {
    forbid_range(logits, 0, t);
    // With t = 12 and a limit of 5, latest is 17 and 18 onwards is forbidden. A limit of vocab or
    // more closes no timestamp.
    const std::uint64_t latest = rules.max_initial_timestamp < vocab ? t + rules.max_initial_timestamp : vocab;
    forbid_range(logits, latest + 1, vocab);
  }

  if (logits.empty() || t == 0) return;
  const float m = *std::max_element(logits.begin(), logits.end());
  // With every id forbidden m is minus infinity, and l - m would give NaN.
  if (!std::isfinite(m)) return;
  float mass = 0;
  // Subtracting m keeps each term at 1 or below, so exp cannot overflow, and ids forbidden above
  // add 0.
  for (std::uint64_t id = t; id < vocab; ++id) mass += std::exp(logits[static_cast<std::size_t>(id)] - m);
  float best_text = kMinusInfinity;
  for (std::uint64_t id = 0; id < std::min(t, vocab); ++id) {
    best_text = std::max(best_text, logits[static_cast<std::size_t>(id)]);
  }
  // 27 timestamps at logit 1 weigh as much as one logit of 1 + ln 27, about 4.3: a best text logit
  // of 2 loses to them, one of 9 stays. Testing mass first avoids log(0).
  if (mass > 0 && best_text < m + std::log(mass)) forbid_range(logits, 0, t);
}

TokenChoice choose_token(std::span<const float> logits) {
  if (logits.empty()) return {.id = 0, .log_prob = kMinusInfinity};
  std::size_t best = 0;
  for (std::size_t id = 1; id < logits.size(); ++id) {
    if (logits[id] > logits[best]) best = id;
  }
  const float m = logits[best];
  if (!std::isfinite(m)) return {.id = best, .log_prob = kMinusInfinity};
  double sum = 0;
  for (const float l : logits) sum += std::exp(static_cast<double>(l) - m);
  // The best id adds exp(0) = 1 to the sum, so the result is never above 0. Logits 1, 3, 3, 0 sum
  // to about 2.19 and give about -0.78.
  return {.id = best, .log_prob = static_cast<float>(-std::log(sum))};
}

bool repeats_thrice(std::span<const std::uint64_t> tokens) {
  if (tokens.size() < 6) return false;
  // A single repeated token is only found as a unit of two, so it takes six copies.
  for (std::size_t k = 2; k <= 16 && 3 * k <= tokens.size(); ++k) {
    for (std::size_t i = 0; i + 3 * k <= tokens.size(); ++i) {
      const auto unit = tokens.subspan(i, k);
      if (same(unit, tokens.subspan(i + k, k)) && same(unit, tokens.subspan(i + 2 * k, k))) return true;
    }
  }
  return false;
}

std::optional<std::size_t> tail_repeats(std::span<const std::uint64_t> tokens) {
  for (std::size_t k = 1; k <= 8; ++k) {
    if (tokens.size() < 10 * k) continue;
    const auto tail = tokens.subspan(tokens.size() - 10 * k);
    bool repeated = true;
    // Equality with the token k places back, all along the tail, proves the ten copies. Twenty
    // equal tokens already match at k = 1, so 7 are dropped, not 14.
    for (std::size_t i = k; i < tail.size() && repeated; ++i) repeated = tail[i] == tail[i - k];
    if (repeated) return 7 * k;
  }
  return std::nullopt;
}

std::optional<std::size_t> restart_cut(std::span<const std::uint64_t> tokens, std::uint64_t timestamp_begin) {
  const auto newest = std::find_if(tokens.rbegin(), tokens.rend(),
                                   [timestamp_begin](std::uint64_t id) { return id >= timestamp_begin; });
  if (newest == tokens.rend()) return std::nullopt;
  // The reverse distance to rend is the index plus one. With ten tokens and the newest timestamp
  // at index 6 it is 7, so `at` is 6 and three tokens follow.
  const auto at = static_cast<std::size_t>(tokens.rend() - newest) - 1;
  if (tokens.size() - at - 1 != 3 || at == 0 || tokens[at - 1] < timestamp_begin) return std::nullopt;
  const auto before = text_tokens(tokens.first(at), timestamp_begin);
  // The size test must precede first(3), which needs three elements.
  if (before.size() < 3 || !same(std::span(before).first(3), tokens.subspan(at + 1))) return std::nullopt;
  return at;
}

bool reaches_speech_end(std::uint64_t id, std::uint64_t timestamp_begin, float speech_end) {
  // Needs id >= timestamp_begin, as the unsigned difference would otherwise wrap to a huge time.
  const float time = static_cast<float>(id - timestamp_begin) * kTimestampStep;
  const float limit = speech_end + (-0.6f);
  return time >= limit;
}

bool echoes(std::span<const std::uint64_t> tokens, std::span<const std::uint64_t> earlier, std::size_t run) {
  if (run == 0 || tokens.size() < run || earlier.size() < run) return false;
  const auto tail = tokens.last(run);
  for (std::size_t i = 0; i + run <= earlier.size(); ++i) {
    if (same(tail, earlier.subspan(i, run))) return true;
  }
  return false;
}

bool contains_run(std::span<const std::uint64_t> tokens, std::span<const std::uint64_t> source, std::size_t run) {
  if (run == 0 || tokens.size() < run || source.size() < run) return false;
  for (std::size_t i = 0; i + run <= tokens.size(); ++i) {
    // Each prefix ends one token later, so its last `run` tokens are the window starting at i.
    if (echoes(tokens.first(i + run), source, run)) return true;
  }
  return false;
}

bool hint_join_copied(std::span<const std::uint64_t> tokens, std::span<const std::uint64_t> hints,
                      std::span<const std::size_t> joins, bool at_end) {
  if (tokens.size() < 3) return false;
  for (const std::size_t j : joins) {
    if (j == 0 || j + 1 >= hints.size()) continue;
    const auto three = hints.subspan(j - 1, 3);
    if (at_end) {
      if (same(tokens.last(3), three)) return true;
      continue;
    }
    for (std::size_t i = 0; i + 3 <= tokens.size(); ++i) {
      if (same(tokens.subspan(i, 3), three)) return true;
    }
  }
  return false;
}

bool text_loops(std::span<const std::uint64_t> tokens, std::uint64_t timestamp_begin) {
  // The window is cut before timestamps are removed, so they use up part of the 48 places.
  const auto recent = tokens.last(std::min<std::size_t>(tokens.size(), 48));
  const auto text = text_tokens(recent, timestamp_begin);
  // Lengths grow in threes from the end: of 8 text tokens only the last 6 are searched.
  for (std::size_t length = 6; length <= 48 && length <= text.size(); length += 3) {
    if (repeats_thrice(std::span(text).last(length))) return true;
  }
  return false;
}

std::vector<std::uint64_t> text_tokens(std::span<const std::uint64_t> tokens, std::uint64_t timestamp_begin) {
  std::vector<std::uint64_t> text;
  for (const std::uint64_t id : tokens) {
    if (id < timestamp_begin) text.push_back(id);
  }
  return text;
}

}  // namespace tavro::asr
