/*
 * Turns queued lines and cloud sentences into check jobs, and the results of those jobs into
 * outcomes, with the progress kept in the ReverseCheck passed in. Queueing gives an item its id
 * and pushes it to the back; check_next pops from the front, shapes a payload and either gives it
 * to the check thread or runs it in place. sentence_results_apply looks ids up in the sentences
 * list to tell a cloud sentence from a line. Outcomes then collect in the state until
 * check_outcomes_take sorts out held and dropped ids and returns the rest.
 */
#include "engine/other_side/check_queue.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "asr/transcript.h"
#include "base/log.h"
#include "translate/text/check_words.h"

namespace tavro::engine {
namespace {

// The bound itself counts as sure: a mean log probability of -0.30 passes and -0.31 does not.
constexpr float kSureScore = -0.3f;
constexpr std::size_t kNamedTagMost = 35;

// A named sentence must stay alone because its payload carries one language for the whole audio. A
// NaN threshold compares false, so such a line joins on length alone.
bool joinable(const QueuedCheck& item) {
  return !item.named && (item.threshold < kLanguageSure || item.samples.size() >= kLongLine);
}

// Takes the sentence out of the list, so it succeeds once per id. For a line's id, found becomes
// false and `named` is left untouched.
std::vector<asr::TimedWord> cloud_words_of(ReverseCheck& state, std::uint64_t id, std::string& named, bool& found) {
  const auto it = std::find_if(state.sentences.begin(), state.sentences.end(),
                               [id](const PendingSentence& sentence) { return sentence.id == id; });
  found = it != state.sentences.end();
  if (!found) return {};
  named = std::move(it->named);
  // The words must be moved out before the erase, which destroys the element they live in.
  std::vector<asr::TimedWord> words = std::move(it->cloud_words);
  state.sentences.erase(it);
  return words;
}

// transcript_failed spans lines: the first failure carries its error, later ones carry none until
// a heard transcript clears the flag. A result without a language leaves the flag as it is.
CheckOutcome line_outcome(ReverseCheck& state, std::uint64_t id, CheckResult result) {
  if (auto* heard = std::get_if<CheckResult::Heard>(&result.value)) {
    state.transcript_failed = false;
    return {id, CheckOutcome::OtherSide{std::move(heard->language), std::move(heard->transcript.words)}};
  }
  if (auto* failed = std::get_if<CheckResult::Failed>(&result.value)) {
    TranscriptFailure failure;
    // Reads the flag before the next line sets it; the other way round, no error would ever be
    // passed on.
    if (!state.transcript_failed) failure.error = std::move(failed->error);
    state.transcript_failed = true;
    return {id, CheckOutcome::OtherSide{std::move(failed->language), std::unexpected(std::move(failure))}};
  }
  auto* none = std::get_if<CheckResult::NoLanguage>(&result.value);
  return {id, CheckOutcome::NotOtherSide{.guess = none ? std::move(none->guess) : std::nullopt}};
}

// Needed once state.stopped is set: check_next then takes nothing from the queue, and these items
// would get no outcome.
void hand_over_all(ReverseCheck& state) {
  std::deque<QueuedCheck> queue = std::exchange(state.queue, {});
  for (const QueuedCheck& item : queue) state.outcomes.push_back(sentence_hand_over(state, item.id));
}

}  // namespace

std::uint64_t check_queue_sentence(ReverseCheck& state, std::string named, std::vector<asr::TimedWord> cloud_words,
                                   std::span<const float> samples) {
  const std::uint64_t id = state.next_id++;
  state.queue.push_back(
      QueuedCheck{.samples = std::vector<float>(samples.begin(), samples.end()), .id = id, .named = named});
  // Both records must exist before check_next, which may run the job at once on this thread. An id
  // not found here would be treated as a line and the cloud's words would be lost.
  state.sentences.push_back(
      PendingSentence{.named = std::move(named), .id = id, .cloud_words = std::move(cloud_words)});
  check_next(state);
  return id;
}

std::uint64_t check_queue_line(ReverseCheck& state, std::span<const float> samples, float threshold) {
  // The exchange ends the hold whether or not the line matches, so check_outcomes_take stops
  // keeping that id back.
  if (const std::optional<CheckHeldLine> held = std::exchange(state.held, std::nullopt)) {
    // Thresholds are compared by their bits, so a NaN matches an identical NaN, which == would
    // refuse.
    if (held->fingerprint == audio_fingerprint(samples) &&
        std::bit_cast<std::uint32_t>(held->threshold) == std::bit_cast<std::uint32_t>(threshold)) {
      return held->id;  // already queued or out
    }
    // The held check may be out or finished already, so it is not cancelled; its outcome is
    // discarded when it turns up.
    state.dropped_ids.push_back(held->id);
  }
  const std::uint64_t id = state.next_id++;
  state.queue.push_back(
      QueuedCheck{.samples = std::vector<float>(samples.begin(), samples.end()), .id = id, .threshold = threshold});
  check_next(state);
  return id;
}

bool check_hold(ReverseCheck& state, std::span<const float> samples, float threshold) {
  // With nothing else queued, check_next finds no neighbour to join, so the held line's outcome
  // comes under its own id.
  if (state.runs_on != RunsOn::CpuInsteadOfGpu || state.turns || state.pack_origin == PackOrigin::Found ||
      state.pending || !state.queue.empty() || state.held) {
    return false;
  }
  // Queue first, then set held: check_queue_line would otherwise match the new hold, return its id
  // and queue nothing.
  const std::uint64_t id = check_queue_line(state, samples, threshold);
  state.held = CheckHeldLine{.id = id, .fingerprint = audio_fingerprint(samples), .threshold = threshold};
  return true;
}

void check_next(ReverseCheck& state) {
  if (state.pending || state.stopped || state.queue.empty()) return;
  QueuedCheck item = std::move(state.queue.front());
  state.queue.pop_front();
  const std::string current(state.pack.source);
  // Must be asked before the samples are moved out, since it reads their length.
  const bool joins = joinable(item);
  std::vector<float> samples = std::move(item.samples);
  std::vector<std::uint64_t> ids{item.id};
  CheckPayload payload;
  if (item.named) {
    if (samples.size() < kNamedSentence) samples.resize(kNamedSentence, 0.0f);
    payload.value = CheckPayload::Named{.named = *item.named, .current = current};
  } else if (joins && !state.queue.empty() && joinable(state.queue.front()) &&
             samples.size() + state.queue.front().samples.size() + kJoinGap <= kJoinedMost) {
    // Spans leave the gaps out: two lines of 64000 samples give (0, 64000) and (72000, 136000).
    std::vector<LineSpan> spans{{0, samples.size()}};
    float threshold = item.threshold;
    // The gap counts towards the limit. 220000 + 8000 + 220000 is exactly 448000 and still fits; a
    // further 50000 waits for the next job.
    while (!state.queue.empty() && joinable(state.queue.front()) &&
           samples.size() + state.queue.front().samples.size() + kJoinGap <= kJoinedMost) {
      QueuedCheck next = std::move(state.queue.front());
      state.queue.pop_front();
      samples.resize(samples.size() + kJoinGap, 0.0f);
      spans.emplace_back(samples.size(), samples.size() + next.samples.size());
      samples.insert(samples.end(), next.samples.begin(), next.samples.end());
      ids.push_back(next.id);
      // The stretch takes the highest threshold among its lines, so 0.8 and 0.5 give 0.8. A NaN
      // never replaces a number, but a number replaces a NaN.
      if (!std::isnan(next.threshold) && (std::isnan(threshold) || next.threshold > threshold)) {
        threshold = next.threshold;
      }
    }
    payload.value = CheckPayload::Spans{.spans = std::move(spans), .current = current, .threshold = threshold};
  } else {
    payload.value = CheckPayload::Single{.current = current, .threshold = item.threshold};
  }
  const base::SteadyTime started = state.clock->now();
  if (spawn_reverse_check(state, samples, started, false, payload, ids, true)) return;
  // No check thread: the job runs here.
  const std::vector<std::string> languages = other_side_languages(state);
  CheckJobRun run = check_job_run(*state.model, samples, languages, payload);
  check_record(state, started, std::move(run.language), state.clock->now() - started, audio_fingerprint(samples));
  sentence_results_apply(state, ids, std::move(run.results));
}

// The checks run in order and the first that applies decides. Only the last return gives up the
// cloud's words.
JudgedSentence sentence_judge(const CheckResult& result, std::vector<asr::TimedWord> cloud_words) {
  const auto* heard = std::get_if<CheckResult::Heard>(&result.value);
  if (!heard) return {CheckVerdict{.tag = CheckVerdict::kFailed}, std::move(cloud_words)};
  const std::string device = translate::folded_alnum(asr::words_text(heard->transcript.words));
  if (device.empty()) return {CheckVerdict{.tag = CheckVerdict::kNothing}, std::move(cloud_words)};
  const std::optional<float> score = heard->transcript.mean_log_prob;
  if (!score) return {CheckVerdict{.tag = CheckVerdict::kUnscored}, std::move(cloud_words)};
  // Written as a negated >= so that a NaN score counts as unsure.
  if (!(*score >= kSureScore))
    return {CheckVerdict{.tag = CheckVerdict::kUnsure, .value = *score}, std::move(cloud_words)};
  if (device == translate::folded_alnum(asr::words_text(cloud_words))) {
    return {CheckVerdict{.tag = CheckVerdict::kSame}, std::move(cloud_words)};
  }
  return {CheckVerdict{.tag = CheckVerdict::kSureOther, .value = *score}, heard->transcript.words};
}

std::string sentence_log_line(std::string_view named, const CheckVerdict& verdict) {
  return sentence_log_line(named, "handed over on the CPU", verdict);
}

std::string sentence_log_line(std::string_view named, std::string_view status, const CheckVerdict& verdict) {
  std::string tag;
  for (const char c : named) {
    const bool kept =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    // The limit counts kept characters; skipped ones do not use it up.
    if (kept && tag.size() < kNamedTagMost) tag += c;
  }
  return "a sentence Boost named " + tag + ", " + std::string(status) + ": " + verdict.display();
}

void sentence_results_apply(ReverseCheck& state, std::span<const std::uint64_t> ids, std::vector<CheckResult> results) {
  if (!ids.empty() && results.size() == 1) {
    // Ids 4, 5 and 6 give one outcome under 4 with 5 and 6 as other_ids. No sentence lookup is
    // needed, as sentences are never joined.
    if (auto* heard = std::get_if<CheckResult::Heard>(&results.front().value); heard && heard->joined) {
      state.transcript_failed = false;
      state.outcomes.push_back(
          {ids.front(), CheckOutcome::Joined{.words = std::move(heard->transcript.words),
                                             .language = std::move(heard->language),
                                             .other_ids = std::vector<std::uint64_t>(ids.begin() + 1, ids.end())}});
      return;
    }
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::uint64_t id = ids[i];
    // Too few results still leave no id without an outcome: three ids with one unjoined result
    // hand over the last two.
    if (i >= results.size()) {
      state.outcomes.push_back(sentence_hand_over(state, id));
      continue;
    }
    std::string named;
    bool sentence = false;
    std::vector<asr::TimedWord> cloud_words = cloud_words_of(state, id, named, sentence);
    if (!sentence) {
      state.outcomes.push_back(line_outcome(state, id, std::move(results[i])));
      continue;
    }
    JudgedSentence judged = sentence_judge(results[i], std::move(cloud_words));
    // Logged before the next line moves `named` away.
    base::log_line("tavro-engine", sentence_log_line(named, judged.verdict));
    state.outcomes.push_back({id, CheckOutcome::OtherSide{std::move(named), std::move(judged.words)}});
  }
}

CheckOutcome sentence_hand_over(ReverseCheck& state, std::uint64_t id) {
  std::string named;
  bool sentence = false;
  std::vector<asr::TimedWord> cloud_words = cloud_words_of(state, id, named, sentence);
  if (!sentence) return {id, CheckOutcome::NotOtherSide{}};
  base::log_line("tavro-engine", sentence_log_line(named, CheckVerdict{.tag = CheckVerdict::kFailed}));
  return {id, CheckOutcome::OtherSide{std::move(named), std::move(cloud_words)}};
}

std::vector<CheckOutcome> check_outcomes_take(ReverseCheck& state, bool final) {
  if (final) {
    reverse_step(state, kWaitWithoutLimit);
    while (!state.queue.empty()) {
      // Checked on each round: when stopped, check_next returns without popping, and this loop
      // would not end.
      if (state.stopped) {
        hand_over_all(state);
        break;
      }
      check_next(state);
      if (state.pending) reverse_step(state, kWaitWithoutLimit);
    }
  } else {
    reverse_step(state, base::Duration::zero());
    // Goes round again only while no job is out, as after one that ran in place.
    while (!state.pending) {
      if (state.stopped) {
        hand_over_all(state);
        break;
      }
      if (state.queue.empty()) break;
      check_next(state);
    }
  }
  std::vector<CheckOutcome> taken;
  // Swapped out first, so a held outcome can be put back into state.outcomes during the loop.
  std::vector<CheckOutcome> all = std::exchange(state.outcomes, {});
  for (CheckOutcome& outcome : all) {
    if (state.held && outcome.id == state.held->id) {
      state.outcomes.push_back(std::move(outcome));
      continue;
    }
    const auto dropped = std::find(state.dropped_ids.begin(), state.dropped_ids.end(), outcome.id);
    if (dropped != state.dropped_ids.end()) {
      state.dropped_ids.erase(dropped);
      continue;
    }
    taken.push_back(std::move(outcome));
  }
  return taken;
}

}  // namespace tavro::engine
