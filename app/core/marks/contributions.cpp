#include "core/marks/contributions.h"

#include <algorithm>
#include <utility>

#include "base/unicode.h"

namespace tavro::app::core {
namespace {

bool blank(std::string_view text) { return base::trim_white_space(text).empty(); }

}  // namespace

std::size_t candidate_record(Guarded<CandidateStore>& store, bool enabled, Candidate candidate) {
  // Checked before the lock: the store's lock covers only the store's own step.
  const bool empty_text = blank(candidate.source) || blank(candidate.translation);
  std::vector<Candidate> dropped;  // freed after the lock is let go
  const std::size_t held = store.with([&](CandidateStore& s) noexcept {
    std::vector<Candidate>& waiting = s.candidates;
    if (!enabled) {
      std::swap(dropped, waiting);
      return std::size_t{0};
    }
    if (empty_text) return waiting.size();
    const auto same = std::ranges::find_if(waiting, [&](const Candidate& c) {
      return c.source == candidate.source && c.translation == candidate.translation;
    });
    if (same != waiting.end()) {
      if (candidate.correction) std::swap(same->correction, candidate.correction);
      return waiting.size();
    }
    if (waiting.size() >= kCandidatesMost) waiting.erase(waiting.begin());
    waiting.push_back(std::move(candidate));
    return waiting.size();
  });
  return held;
}

std::size_t candidates_count(const Guarded<CandidateStore>& store) {
  return store.read([](const CandidateStore& s) noexcept { return s.candidates.size(); });
}

std::vector<Candidate> candidates_snapshot(const Guarded<CandidateStore>& store) { return store.copy().candidates; }

void candidates_clear(Guarded<CandidateStore>& store) { (void)store.take(); }

}  // namespace tavro::app::core
