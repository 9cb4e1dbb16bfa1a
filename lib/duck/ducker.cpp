/*
 * Runs two passes over the list lowered_, both under mutex_. The lowering pass lists the sessions,
 * sets aside those an entry already covers, records the new ones in the list and the journal, then
 * fades them down. The restoring pass pairs entries with listed sessions, fades the pairs up, and
 * refills the list with what it could not restore before saving the journal again. The level is
 * atomic and set outside the lock, so changing it does not wait for a fade.
 */
#include "duck/ducker.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace tavro::duck {
namespace {

// near: within 0.005 of each other, in single precision.
bool near(float a, float b) { return std::fabs(a - b) <= 0.005f; }

}  // namespace

Ducker::Ducker(std::optional<std::filesystem::path> journal, DuckConfig config, std::shared_ptr<SessionVolumes> volumes,
               std::shared_ptr<Sleeper> sleeper)
    : journal_(std::move(journal)),
      config_(config),
      volumes_(std::move(volumes)),
      sleeper_(std::move(sleeper)),
      level_(config.level) {
  if (!journal_) return;
  for (auto& e : journal_load(*journal_)) lowered_.push_back({std::move(e), true});
}

// With entries left and their sessions listable this blocks for the whole restoring fade; with an
// empty list there is nothing to wait for but the lock.
Ducker::~Ducker() { ducker_restore(*this); }

std::vector<Lowered> Ducker::journal_entries() const {
  std::vector<Lowered> out;
  out.reserve(lowered_.size());
  for (const auto& e : lowered_) out.push_back(e.lowered);
  return out;
}

// Moves all sessions one step and then pauses, so they fade together. From 0.8 to 0.16 in 6 steps
// the first volume is 0.8 - 0.64 / 6 = 0.6933; the last is `to` itself, free of rounding. No pause
// follows the last step, so 120 ms gives five pauses of 20 ms.
void Ducker::fade(const std::vector<Fading>& sessions, base::Duration duration) {
  const std::uint32_t n = config_.steps == 0 ? 1 : config_.steps;
  const base::Duration pause = duration / n;
  for (std::uint32_t i = 1; i <= n; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(n);
    for (const auto& s : sessions) {
      const float step = (s.to - s.from) * f;
      const float volume = i == n ? s.to : s.from + step;
      (void)volumes_->set_volume(s.instance, volume);  // a failed step is skipped; the next one tries again
    }
    if (i < n && sleeper_) sleeper_->sleep(pause);
  }
}

std::shared_ptr<Ducker> ducker_new(std::optional<std::filesystem::path> journal, DuckConfig config,
                                   std::shared_ptr<SessionVolumes> volumes, std::shared_ptr<Sleeper> sleeper) {
  return std::make_shared<Ducker>(std::move(journal), config, std::move(volumes), std::move(sleeper));
}

void ducker_lower(Ducker& d) {
  std::lock_guard lock(d.mutex_);
  if (!d.volumes_) return;
  auto sessions = d.volumes_->sessions();
  if (!sessions) return;
  const float level = d.level_.load(std::memory_order_relaxed);
  std::unordered_set<std::string> present;
  for (const auto& s : *sessions) present.insert(s.instance);

  std::vector<Lowered> adopted, to_lower;
  for (const auto& s : *sessions) {
    if (s.own) continue;
    if (!d.lowered_.empty()) {
      bool done = false;
      for (const auto& e : d.lowered_) {
        if (e.lowered.instance == s.instance) done = true;
      }
      if (done) continue;
      // The application's session came back under a new instance while its old one is gone.
      for (auto& e : d.lowered_) {
        Lowered& l = e.lowered;
        if (l.identifier == s.identifier && near(l.set, s.volume) && !present.count(l.instance)) {
          // The new instance is in `present`, so the entry cannot be taken over twice: if a2 and
          // a3 both replace a vanished a, a2 gets its entry and a3 is adopted below.
          l.instance = s.instance;
          done = true;
          break;
        }
      }
      if (done) continue;
      // A further session of a lowered application, already at the lowered volume.
      for (const auto& e : d.lowered_) {
        const Lowered& l = e.lowered;
        if (l.identifier == s.identifier && near(l.set, s.volume)) {
          // `before` comes from the entry, since the session already sits at the lowered volume:
          // treated as new, 0.16 would drop to 0.032 and later come back only to 0.16.
          adopted.push_back({s.instance, s.identifier, l.before, l.set});
          done = true;
          break;
        }
      }
      if (done) continue;
    }
    if (s.volume <= 0.005f) continue;
    to_lower.push_back({s.instance, s.identifier, s.volume, s.volume * level});
  }
  // Take-overs alone end here unsaved. After a crash the journal's old instance finds nothing, and
  // the identifier does the matching.
  if (adopted.empty() && to_lower.empty()) return;

  for (auto& e : adopted) d.lowered_.push_back({std::move(e), false});
  for (const auto& e : to_lower) d.lowered_.push_back({e, false});
  journal_save(d.journal_, d.journal_entries());  // before any volume changes: a crash mid-fade finds them recorded
  if (to_lower.empty()) return;
  std::vector<Ducker::Fading> fading;
  for (const auto& e : to_lower) fading.push_back({e.instance, e.before, e.set});
  d.fade(fading, d.config_.fade_down);
}

void ducker_restore(Ducker& d) {
  std::lock_guard lock(d.mutex_);
  if (d.lowered_.empty() || !d.volumes_) return;
  auto listed = d.volumes_->sessions();
  if (!listed) return;
  const std::vector<AudioSession>& sessions = *listed;
  std::vector<Ducker::Entry> entries = std::move(d.lowered_);
  d.lowered_.clear();

  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> match(entries.size(), kNone);
  std::vector<bool> taken(sessions.size(), false);
  // Instances are matched for all entries first, so that an identifier match cannot claim a
  // session that belongs to a later entry.
  for (std::size_t e = 0; e < entries.size(); ++e) {
    for (std::size_t s = 0; s < sessions.size(); ++s) {
      if (sessions[s].instance == entries[e].lowered.instance) {
        match[e] = s;
        taken[s] = true;
        break;
      }
    }
  }
  for (std::size_t e = 0; e < entries.size(); ++e) {
    if (match[e] != kNone) continue;
    const Lowered& l = entries[e].lowered;
    std::size_t any = kNone;
    for (std::size_t s = 0; s < sessions.size(); ++s) {
      if (taken[s] || sessions[s].identifier != l.identifier) continue;
      if (near(sessions[s].volume, l.set)) {
        match[e] = s;
        break;
      }
      if (any == kNone) any = s;
    }
    if (match[e] == kNone) match[e] = any;
    if (match[e] != kNone) taken[match[e]] = true;
  }

  std::vector<Ducker::Entry> restore, stay;
  std::vector<Ducker::Fading> fading;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    Lowered& l = entries[e].lowered;
    if (match[e] == kNone) {
      stay.push_back(std::move(entries[e]));
      continue;
    }
    const float volume = sessions[match[e]].volume;
    // An earlier run may have ended mid-fade, leaving the volume between the two.
    const bool cut_short =
        entries[e].from_journal && l.set <= l.before && volume >= l.set - 0.005f && volume <= l.before + 0.005f;
    if (near(volume, l.set) || cut_short) {
      l.instance = sessions[match[e]].instance;
      // A journal entry lowered from 0.8 to 0.16 but found at 0.6933 starts its fade there;
      // starting at 0.16 would first make it quieter.
      fading.push_back({l.instance, near(volume, l.set) ? l.set : volume, l.before});
      restore.push_back(std::move(entries[e]));
    }
    // Otherwise its volume was changed after the lowering: left as it is, and the entry forgotten.
  }

  d.fade(fading, d.config_.fade_up);
  // fade drops its results, so the final volume is set once more, and this result decides whether
  // the entry may go.
  for (auto& e : restore) {
    if (!d.volumes_->set_volume(e.lowered.instance, e.lowered.before)) stay.push_back(std::move(e));
  }
  d.lowered_ = std::move(stay);
  // Until here the journal still holds the entries, so a process that dies during the fade up
  // leaves them for the next start.
  journal_save(d.journal_, d.journal_entries());
}

// The finiteness test comes first because std::clamp would pass NaN through.
void ducker_set_level(Ducker& d, float level) {
  d.level_.store(std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : d.config_.level, std::memory_order_relaxed);
}

bool ducker_is_active(Ducker& d) {
  std::lock_guard lock(d.mutex_);
  return !d.lowered_.empty();
}

}  // namespace tavro::duck
