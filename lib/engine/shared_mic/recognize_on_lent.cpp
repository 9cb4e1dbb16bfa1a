/*
 * Answers a borrower in stages, cheapest first: conditions that need no recognizer, then the
 * polled cell lock, then one or two detections made under that lock. The weak reference to the
 * lent cell becomes a shared one under lent_mutex, so the cell outlives the call even if the
 * lending session ends meanwhile. A slow check still returns its answer; the hold-off it starts
 * affects later calls.
 */
#include "engine/shared_mic/recognize_on_lent.h"

#include <chrono>
#include <memory>
#include <mutex>

#include "engine/shared_mic/language_match.h"

namespace tavro::engine {
namespace {

constexpr std::size_t kShortestLent = 16'000;  // 1 s
constexpr std::size_t kFirstLook = 48'000;     // the first check's last 3 s
constexpr std::chrono::milliseconds kLentLockPoll{10};

std::uint8_t first_check(asr::Recognizer& recognizer, std::span<const float> samples, std::string_view language) {
  auto guess = recognizer.detect_language(samples);
  if (!guess || !*guess) return kLentUndecided;
  if (language_matches(**guess, language, kLanguageSure)) return kLentHeard;
  // Against "en", a "ko" guess at 0.9 gives kLentOther, at 0.5 kLentUndecided.
  return (*guess)->probability >= kLanguageSure ? kLentOther : kLentUndecided;
}

std::uint8_t whole_check(asr::Recognizer& recognizer, std::span<const float> samples, std::string_view language) {
  auto guess = recognizer.detect_language(samples);
  // Never gives kLentOther: a whole stretch that disagrees only takes back the first check's
  // kLentHeard.
  return guess && *guess && language_matches(**guess, language, kLanguageSure) ? kLentHeard : kLentUndecided;
}

}  // namespace

std::uint8_t recognize_on_lent(MicShare& share, std::span<const float> samples, std::string_view language,
                               base::Duration wait, bool whole_off) {
  if (!share.share_on.load()) return kLentNoCheck;
  if (samples.size() < kShortestLent) return kLentNoCheck;
  if (hold_off_active(share)) return kLentNoCheck;
  std::shared_ptr<LentCell> cell;
  {
    std::lock_guard lock(share.lent_mutex);
    cell = share.lent.lock();
  }
  if (!cell) return kLentNoCheck;
  // 60,000 samples start at 12,000; 20,000 start at 0, since the unsigned subtraction would wrap.
  const std::size_t start = samples.size() > kFirstLook ? samples.size() - kFirstLook : 0;

  base::Clock& clock = *share.clock;
  const bool counted = wait != base::Duration::zero();
  if (counted) share.waiting.fetch_add(1);
  const base::SteadyTime deadline = base::deadline_after(clock.now(), wait);
  std::unique_lock lock(cell->mutex, std::defer_lock);
  while (!lock.try_lock()) {
    if (clock.now() >= deadline) {
      if (counted) share.waiting.fetch_sub(1);
      return kLentNoCheck;
    }
    clock.sleep_for(kLentLockPoll);
  }
  // Lowered before the check, not after it, because the lender's calls give way while this count
  // is above zero.
  if (counted) share.waiting.fetch_sub(1);
  asr::Recognizer& recognizer = *cell->recognizer;
  if (recognizer.speed() != asr::DeviceSpeed::RealTime) return kLentNoCheck;

  const base::SteadyTime began = clock.now();
  std::uint8_t result = first_check(recognizer, samples.subspan(start), language);
  if (result == kLentHeard && !whole_off && samples.size() > kFirstLook) {
    result = whole_check(recognizer, samples, language);
  }
  // Released before hold_mutex is taken, so the two are never held together here.
  lock.unlock();
  const base::SteadyTime ended = clock.now();
  if (ended - began > share.slow_limit) {
    std::lock_guard hold(share.hold_mutex);
    share.hold_until = ended + kHoldOff;
  }
  return result;
}

}  // namespace tavro::engine
