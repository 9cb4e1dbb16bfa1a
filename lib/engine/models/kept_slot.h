// The kept recognizer and the device claim: one process-wide slot that keeps a recognizer handed back by
// finished work (the other side's check recognizer) for 600 s, so that the next user with the same key takes
// it instead of loading one, and that lets one holder at a time load and run the other side's check model.
// Every discard made while a claim is held is counted, so a holder that hands its recognizer back after a GPU
// was emptied to make room does not put a GPU recognizer back.
//
//   ClaimGuard guard = kept_slot().device_claim_wait();
//   auto recognizer = kept_slot().device_claim_finish(guard, key);   // the kept one when it matches
//   if (!recognizer) recognizer = load(key);
//   ...
//   kept_slot().spawn_kept_thread(key, std::move(recognizer), guard);  // kept 600 s; the claim is freed
//
// Recognizers leaving the slot are dropped after its lock is released, so a slow release of model memory
// never blocks the slot's other users.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "asr/recognizer.h"
#include "base/clock.h"
#include "base/thread.h"
#include "runtime/accelerator.h"

namespace tavro::engine {

// How long a kept recognizer that nobody takes stays.
inline constexpr base::Duration kKeptFor = std::chrono::seconds(600);

// RecognizerKey: the identity of a loaded recognizer.
struct RecognizerKey {
  std::filesystem::path path;
  std::string name;
  runtime::Accelerator asked = runtime::Cpu{};  // where loading was asked to place it
  std::optional<runtime::Accelerator> in_use;   // where it really runs, when known
};

// kept_key_matches: equal paths (component by component), byte-equal names, equal asked accelerators, and
// in-use accelerators both absent or both present and equal.
bool kept_key_matches(const RecognizerKey& a, const RecognizerKey& b);

// ClaimGuard: one claim of the device. Only the guard of the current claim changes the claim.
struct ClaimGuard {
  std::uint64_t generation = 0;
  std::uint64_t discards = 0;  // the slot's discards when the claim was made
};

// DeviceClaim: the state of the device claim.
struct DeviceClaim {
  bool held = false;
  std::optional<runtime::Accelerator> device;  // set once the holder chose where it runs (the CPU included)

  friend bool operator==(const DeviceClaim&, const DeviceClaim&) = default;
};

class KeptSlot {
 public:
  // KeptSlot: an empty slot whose 600 s expiries run on `clock`, which must outlive it.
  explicit KeptSlot(base::Clock& clock = base::system_clock());
  // ~KeptSlot: ends the expiry threads that still wait (their recognizers go with the slot).
  ~KeptSlot();
  KeptSlot(const KeptSlot&) = delete;
  KeptSlot& operator=(const KeptSlot&) = delete;

  // kept_has_matching: whether the kept recognizer's key matches `key`.
  bool kept_has_matching(const RecognizerKey& key) const;

  // kept_take_matching: the kept recognizer, taken out, when its key matches; otherwise none and the slot
  // stays as it is.
  std::unique_ptr<asr::Recognizer> kept_take_matching(const RecognizerKey& key);

  // kept_key_peek: a copy of the kept key when its path (as a path) and name are the given ones.
  std::optional<RecognizerKey> kept_key_peek(const std::filesystem::path& path, const std::string& name) const;

  // kept_drop_gpu: drops the kept recognizer when it runs on a GPU (its in-use accelerator, else the asked
  // one); a CPU recognizer stays. Counts a discard when a claim on a GPU (or not yet placed) is held.
  void kept_drop_gpu();

  // kept_discard: drops the kept recognizer; counts a discard when any claim is held.
  void kept_discard();

  // kept_expire: drops the kept recognizer when it is still the one stored as `kept_number`.
  void kept_expire(std::uint64_t kept_number);

  // device_claim_wait: waits while the claim is held, then claims it (no device yet) and returns its guard.
  ClaimGuard device_claim_wait();

  // device_claim_wait_unless: device_claim_wait that gives up, answering none, once `stop` (may be null) reads
  // true; the flag is looked at whenever the slot changes and at least every 50 ms.
  std::optional<ClaimGuard> device_claim_wait_unless(const std::atomic<bool>* stop);

  // device_claim_try: claims the device as device_claim_wait does when the claim is free; none, without
  // waiting, when it is held.
  std::optional<ClaimGuard> device_claim_try();

  // device_claim_finish: records where the current claim runs (the key's in-use accelerator, else the asked
  // one), then takes the kept recognizer out: returned when its key matches `key`, dropped otherwise. A stale
  // guard records nothing but still empties the slot.
  std::unique_ptr<asr::Recognizer> device_claim_finish(const ClaimGuard& guard, const RecognizerKey& key);

  // waiter_slot_release: frees the claim when `guard` is the current one; wakes every waiter either way.
  void waiter_slot_release(const ClaimGuard& guard);

  // spawn_kept_thread: clears `recognizer` and keeps it under `key`, replacing the kept one, unless the
  // hand-over carries a guard and a discard happened since its claim (then it is dropped). Releases the
  // guard's claim. A stored recognizer is dropped 600 s later by the thread "tavro-kept" unless a newer one
  // replaced it or it was taken; when that thread cannot start, it is dropped at once.
  void spawn_kept_thread(RecognizerKey key, std::unique_ptr<asr::Recognizer> recognizer,
                         std::optional<ClaimGuard> guard);

  // claim_is: whether `guard` is the current claim and the claim is held.
  bool claim_is(const ClaimGuard& guard) const;

  // claim: the claim's state now. kept_number: how many recognizers were stored so far.
  DeviceClaim claim() const;
  std::uint64_t kept_number() const;

 private:
  struct Kept {
    RecognizerKey key;
    std::unique_ptr<asr::Recognizer> recognizer;
  };
  struct Timer {
    base::Thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void release_locked(const ClaimGuard& guard);  // requires mutex_
  void count_discard_locked(bool gpu_only);      // requires mutex_
  void reap_timers();                            // requires timers_mutex_

  base::Clock& clock_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Kept> kept_;
  DeviceClaim claim_;
  std::uint64_t claim_generation_ = 0;
  std::uint64_t kept_number_ = 0;
  std::uint64_t claims_made_ = 0;
  std::uint64_t discards_ = 0;
  bool closing_ = false;

  std::mutex timers_mutex_;
  std::vector<Timer> timers_;
};

// kept_slot: the process's slot.
KeptSlot& kept_slot();

}  // namespace tavro::engine
