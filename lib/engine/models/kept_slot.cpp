/*
 * Holds at most one idle recognizer for reuse and hands out one exclusive device claim at a time.
 * mutex_ guards the recognizer, the claim and their counters, and timers_mutex_ guards the list of
 * expiry threads; where both are held, timers_mutex_ is taken first. A claimant waits its turn,
 * finishes the claim with its key to learn whether the idle recognizer fits, and later hands one
 * back, which stores it, frees the claim and starts an expiry thread. The counters tell old guards
 * and old timers from current ones.
 */
#include "engine/models/kept_slot.h"

#include <utility>

#include "engine/threads/thread_names.h"

namespace tavro::engine {
namespace {

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  // Equal text answers without building normal forms. Normalizing is purely textual: "/a//b"
  // equals "/a/b", but symbolic links are not followed.
  return a.native() == b.native() || a.lexically_normal() == b.lexically_normal();
}

bool runs_on_gpu(const RecognizerKey& key) { return runtime::is_gpu(key.in_use.value_or(key.asked)); }

}  // namespace

bool kept_key_matches(const RecognizerKey& a, const RecognizerKey& b) {
  return same_path(a.path, b.path) && a.name == b.name && a.asked == b.asked && a.in_use == b.in_use;
}

KeptSlot::KeptSlot(base::Clock& clock) : clock_(clock) {}

KeptSlot::~KeptSlot() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  // mutex_ is free by now, as it must be: a waking timer thread needs it to leave its wait, and
  // joining while holding it would deadlock.
  std::lock_guard timers(timers_mutex_);
  timers_.clear();  // each Thread joins
}

bool KeptSlot::kept_has_matching(const RecognizerKey& key) const {
  std::lock_guard lock(mutex_);
  return kept_ && kept_key_matches(kept_->key, key);
}

std::unique_ptr<asr::Recognizer> KeptSlot::kept_take_matching(const RecognizerKey& key) {
  std::optional<Kept> taken;
  {
    std::lock_guard lock(mutex_);
    if (!kept_ || !kept_key_matches(kept_->key, key)) return nullptr;
    taken = std::exchange(kept_, std::nullopt);
  }
  return std::move(taken->recognizer);
}

std::optional<RecognizerKey> KeptSlot::kept_key_peek(const std::filesystem::path& path, const std::string& name) const {
  std::lock_guard lock(mutex_);
  if (!kept_ || !same_path(kept_->key.path, path) || kept_->key.name != name) return std::nullopt;
  return kept_->key;
}

void KeptSlot::count_discard_locked(bool gpu_only) {
  if (!claim_.held) return;
  // A claim with no device yet is counted too, since its holder may still choose a GPU.
  if (gpu_only && claim_.device && !runtime::is_gpu(*claim_.device)) return;
  ++discards_;
}

void KeptSlot::kept_drop_gpu() {
  // Declared outside the locked block, so the recognizer is destroyed after the lock is released.
  std::optional<Kept> dropped;
  {
    std::lock_guard lock(mutex_);
    count_discard_locked(true);
    if (kept_ && runs_on_gpu(kept_->key)) dropped = std::exchange(kept_, std::nullopt);
  }
}

void KeptSlot::kept_discard() {
  std::optional<Kept> dropped;
  {
    std::lock_guard lock(mutex_);
    count_discard_locked(false);
    dropped = std::exchange(kept_, std::nullopt);
  }
}

void KeptSlot::kept_expire(std::uint64_t kept_number) {
  std::optional<Kept> dropped;
  {
    std::lock_guard lock(mutex_);
    // If recognizer 1 was replaced by 2, the timer for 1 finds 2 here and does nothing. If 1 was
    // taken and nothing stored since, the numbers match but the slot is already empty.
    if (kept_number_ == kept_number) dropped = std::exchange(kept_, std::nullopt);
  }
}

ClaimGuard KeptSlot::device_claim_wait() { return *device_claim_wait_unless(nullptr); }  // no flag: never none

std::optional<ClaimGuard> KeptSlot::device_claim_wait_unless(const std::atomic<bool>* stop) {
  std::unique_lock lock(mutex_);
  const auto stopped = [stop] { return stop && stop->load(); };
  while (claim_.held) {
    if (stopped()) return std::nullopt;
    // Whoever raises the stop flag need not signal changed_; the timeout is what gets it noticed.
    changed_.wait_for(lock, std::chrono::milliseconds(50));
  }
  // The claim may be freed and the flag raised during the same wait; the flag wins.
  if (stopped()) return std::nullopt;
  claim_ = DeviceClaim{.held = true};
  claim_generation_ = ++claims_made_;
  // Read under the same lock that made the claim, so a later discard shows up as a difference at
  // hand-over.
  return ClaimGuard{.generation = claim_generation_, .discards = discards_};
}

std::optional<ClaimGuard> KeptSlot::device_claim_try() {
  std::lock_guard lock(mutex_);
  if (claim_.held) return std::nullopt;
  claim_ = DeviceClaim{.held = true};
  claim_generation_ = ++claims_made_;
  return ClaimGuard{.generation = claim_generation_, .discards = discards_};
}

std::unique_ptr<asr::Recognizer> KeptSlot::device_claim_finish(const ClaimGuard& guard, const RecognizerKey& key) {
  std::optional<Kept> taken;
  {
    std::lock_guard lock(mutex_);
    if (claim_.held && claim_generation_ == guard.generation) claim_.device = key.in_use.value_or(key.asked);
    taken = std::exchange(kept_, std::nullopt);
  }
  if (taken && kept_key_matches(taken->key, key)) return std::move(taken->recognizer);
  return nullptr;  // a kept recognizer of another key goes here, outside the lock
}

void KeptSlot::release_locked(const ClaimGuard& guard) {
  if (claim_.held && claim_generation_ == guard.generation) claim_ = DeviceClaim{};
}

bool KeptSlot::claim_is(const ClaimGuard& guard) const {
  std::lock_guard lock(mutex_);
  return claim_.held && claim_generation_ == guard.generation;
}

void KeptSlot::waiter_slot_release(const ClaimGuard& guard) {
  {
    std::lock_guard lock(mutex_);
    release_locked(guard);
  }
  changed_.notify_all();
}

void KeptSlot::spawn_kept_thread(RecognizerKey key, std::unique_ptr<asr::Recognizer> recognizer,
                                 std::optional<ClaimGuard> guard) {
  // Done before locking, so clearing does not hold up the slot's other users.
  if (recognizer) recognizer->clear();
  std::optional<Kept> displaced;
  std::unique_ptr<asr::Recognizer> refused;
  std::optional<std::uint64_t> stored_as;
  {
    std::lock_guard lock(mutex_);
    // A guard made at discards 0 is refused once a counted discard has raised the number to 1.
    if (!recognizer || (guard && guard->discards != discards_)) {
      refused = std::move(recognizer);
    } else {
      displaced = std::exchange(kept_, Kept{std::move(key), std::move(recognizer)});
      stored_as = ++kept_number_;
    }
    // Freed under the same lock as the store, so the next claimant already finds the recognizer in
    // the slot.
    if (guard) release_locked(*guard);
  }
  changed_.notify_all();
  // Released here and not at the end of the function, so that model memory goes before
  // timers_mutex_ is taken and the timer starts.
  displaced.reset();
  refused.reset();
  if (!stored_as) return;

  std::lock_guard timers(timers_mutex_);
  reap_timers();
  auto done = std::make_shared<std::atomic<bool>>(false);
  const base::SteadyTime deadline = base::deadline_after(clock_.now(), kKeptFor);
  auto thread = base::spawn_thread({.name = std::string(kKeptThread)}, [this, number = *stored_as, deadline, done] {
    bool closing = false;
    {
      std::unique_lock lock(mutex_);
      closing = clock_.wait_until(lock, changed_, deadline, [this] { return closing_; });
    }
    if (!closing) kept_expire(number);
    done->store(true);
  });
  if (!thread) {
    kept_expire(*stored_as);
    return;
  }
  timers_.push_back(Timer{std::move(*thread), std::move(done)});
}

void KeptSlot::reap_timers() {
  // Erasing a timer joins its thread, so just those that have finished their work are erased and
  // the join is short.
  std::erase_if(timers_, [](const Timer& timer) { return timer.done->load(); });
}

DeviceClaim KeptSlot::claim() const {
  std::lock_guard lock(mutex_);
  return claim_;
}

std::uint64_t KeptSlot::kept_number() const {
  std::lock_guard lock(mutex_);
  return kept_number_;
}

KeptSlot& kept_slot() {
  static KeptSlot slot;
  return slot;
}

}  // namespace tavro::engine
