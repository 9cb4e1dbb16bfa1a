/*
 * Keeps at most one loaded recognizer set between sessions, so that a session with the same
 * WarmKey can skip loading. A set comes from the thread of warm_prepare or back from a session,
 * and warm_take moves it out again. warm_take raises users_ and warm_release lowers it; the last
 * release starts a keep timer that ends in a discard. A discard raises generation_, which marks
 * preparations and loans begun earlier as stale. mutex_ guards this state and is let go before a
 * set is destroyed or the listener is called.
 */
#include "engine/live_warm_share.h"

#include <span>
#include <utility>

#include "engine/session_config.h"
#include "engine/thread_names.h"

namespace tavro::engine {
namespace {

// Setting a stop flag does not signal changed_, so warm_take waits in slices of this length to
// notice it.
constexpr base::Duration kWaitStep = std::chrono::milliseconds(100);

// Keeps the terms of one session from carrying over to the next. Entries of the set may be null.
void empty_terms(KeptRecognizers& set) {
  if (set.main) set.main->set_terms(std::span<const std::string>{});
  for (auto& other : set.others) {
    if (other) other->set_terms(std::span<const std::string>{});
  }
}

}  // namespace

// Folders are compared as normalised text, without touching the disk: /models/./a equals
// /models/a, but a symbolic link to the same folder is a different key. Languages must match
// exactly.
bool warm_key_eq(const WarmKey& a, const WarmKey& b) {
  return a.folder.lexically_normal() == b.folder.lexically_normal() && a.language == b.language && a.kind == b.kind &&
         a.accelerator == b.accelerator;
}

WarmKey warm_key_of(const SessionConfig& config) {
  return WarmKey{.folder = config.recognizer_folder.path,
                 .language = config.pack.source,
                 .kind = effective_recognizer_kind(config),
                 .accelerator = config.accelerator};
}

// One lock for the whole process, so preparations of different shares also load one after another.
// prepare_work takes it before mutex_; keep that order.
std::mutex& recognizer_load_lock() {
  static std::mutex lock;
  return lock;
}

// The object must be owned by a shared_ptr, because warm_timer_start and warm_prepare call
// shared_from_this to keep it alive for their detached threads.
std::shared_ptr<LiveWarmShare> LiveWarmShare::warm_share_new(WarmShareOptions options) {
  return std::shared_ptr<LiveWarmShare>(new LiveWarmShare(std::move(options)));
}

LiveWarmShare::LiveWarmShare(WarmShareOptions options) : options_(std::move(options)) {
  if (!options_.clock) options_.clock = &base::system_clock();
  if (!options_.threads) options_.threads = system_thread_starter();
}

std::uint8_t LiveWarmShare::status_locked() const {
  if (preparing_ > 0) return kWarmPreparing;
  return prepared_ ? kWarmHeld : kWarmEmpty;
}

std::uint8_t LiveWarmShare::warm_status() const {
  std::lock_guard lock(mutex_);
  return status_locked();
}

std::uint64_t LiveWarmShare::generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

std::uint64_t LiveWarmShare::users() const {
  std::lock_guard lock(mutex_);
  return users_;
}

void LiveWarmShare::set_listener(std::function<void(std::uint8_t)> listener) {
  std::lock_guard lock(listener_mutex_);
  listener_ = listener ? std::make_shared<std::function<void(std::uint8_t)>>(std::move(listener)) : nullptr;
}

// Call it without mutex_, which warm_status locks. The listener gets the status read at this
// moment, so two quick changes can report the same value twice.
void LiveWarmShare::warm_notify() {
  changed_.notify_all();
  std::shared_ptr<std::function<void(std::uint8_t)>> listener;
  {
    std::lock_guard lock(listener_mutex_);
    listener = listener_;
  }
  if (!listener) return;
  const std::uint8_t status = warm_status();
  (*listener)(status);
}

void LiveWarmShare::warm_request(std::uint64_t seconds, std::uint32_t nanoseconds) {
  {
    std::lock_guard lock(keep_mutex_);
    // One second is held back from the largest Duration, so that adding a nanoseconds part below
    // one billion cannot overflow.
    const std::uint64_t max_seconds = static_cast<std::uint64_t>(base::Duration::max().count() / 1'000'000'000 - 1);
    keep_ = std::chrono::seconds(std::min(seconds, max_seconds)) + std::chrono::nanoseconds(nanoseconds);
  }
  bool rearm = false;
  {
    std::lock_guard lock(mutex_);
    // Only an idle share with an armed timer restarts it, counting from now. During a session the
    // new duration waits for the last release.
    rearm = users_ == 0 && deadline_.has_value();
  }
  if (rearm) warm_timer_start();
}

void LiveWarmShare::warm_timer_start() {
  base::Duration keep;
  {
    std::lock_guard lock(keep_mutex_);
    keep = keep_;
  }
  base::SteadyTime deadline;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    if (preparing_ > 0 || !prepared_) return;
    deadline = base::deadline_after(options_.clock->now(), keep);
    deadline_ = deadline;
    generation = generation_;
  }
  // Expiring takes the state lock itself: with nothing to wait for it runs here, after the lock is let go.
  if (keep <= base::Duration::zero()) {
    (void)warm_expire(deadline);
    return;
  }
  auto self = shared_from_this();
  auto started = options_.threads->start(kWarmThread, [self, generation, deadline] {
    bool due = false;
    {
      std::unique_lock lock(self->mutex_);
      // A restart does not cancel the earlier timer thread; that thread finds another deadline_ or
      // generation_ here and ends without discarding.
      const auto replaced = [&] { return self->generation_ != generation || self->deadline_ != deadline; };
      self->options_.clock->wait_until(lock, self->changed_, deadline, replaced);
      due = !replaced();
    }
    if (due) (void)self->warm_expire(deadline);
  });
  if (started) started->detach();
}

bool LiveWarmShare::warm_expire(base::SteadyTime now) {
  {
    std::lock_guard lock(mutex_);
    // The timer passes its own deadline as now, so an equal time must count as due.
    if (users_ > 0 || preparing_ > 0 || !deadline_ || now < *deadline_) return false;
  }
  warm_discard();
  return true;
}

// Raises generation_ even when no set is held, so that a load still running or a recognizer out on
// loan is dropped when it arrives.
void LiveWarmShare::warm_discard() {
  std::optional<PreparedSet> dropped;
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    deadline_.reset();
    dropped = std::exchange(prepared_, std::nullopt);
  }
  dropped.reset();
  warm_notify();
}

// Unlike warm_discard, leaves generation_ and deadline_ alone, so a running preparation or an
// outstanding loan can still store its set afterwards.
void LiveWarmShare::warm_drop_recognizers() {
  std::optional<PreparedSet> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped = std::exchange(prepared_, std::nullopt);
  }
  if (!dropped) return;
  dropped.reset();
  warm_notify();
}

void LiveWarmShare::warm_keep_recognizers(PreparedSet prepared) {
  empty_terms(prepared.set);
  std::optional<PreparedSet> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped = std::exchange(prepared_, std::move(prepared));
  }
  dropped.reset();
  warm_notify();
}

void LiveWarmShare::warm_give_back_prepared(PreparedSet prepared, std::uint64_t generation) {
  bool idle = false;
  {
    std::lock_guard lock(mutex_);
    if (generation_ != generation) return;  // `prepared` goes, outside the lock
    // With no session left, no matching release will follow to start the timer, so it is started
    // below.
    idle = users_ == 0;
  }
  warm_keep_recognizers(std::move(prepared));
  if (idle) warm_timer_start();
}

std::optional<PreparedSet> LiveWarmShare::warm_take_recognizers(const WarmKey& key) {
  std::optional<PreparedSet> other;
  {
    std::lock_guard lock(mutex_);
    if (!prepared_) return std::nullopt;
    if (warm_key_eq(prepared_->key, key)) return std::exchange(prepared_, std::nullopt);
    other = std::exchange(prepared_, std::nullopt);
  }
  other.reset();
  warm_notify();
  return std::nullopt;
}

bool LiveWarmShare::warm_has_recognizers(const WarmKey& key) const {
  std::lock_guard lock(mutex_);
  return prepared_ && warm_key_eq(prepared_->key, key);
}

void LiveWarmShare::warm_prepare(const SessionConfig& config) {
  if (config.system_recognizer) return;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    // Raised before the thread starts, so that a warm_take following at once already waits for
    // this load.
    ++preparing_;
    generation = generation_;
  }
  warm_notify();
  auto self = shared_from_this();
  auto started = options_.threads->start(kPrepareThread, [self, copy = session_config_clone(config), generation] {
    // Whatever ends the work, the count goes back down.
    struct Finish {
      LiveWarmShare& share;
      // Runs after prepare_work has stored the set, so a waiter that sees the count reach zero can
      // find it.
      ~Finish() {
        {
          std::lock_guard lock(share.mutex_);
          if (share.preparing_ > 0) --share.preparing_;
        }
        share.warm_notify();
      }
    } finish{*self};
    self->prepare_work(copy, generation);
  });
  if (started) {
    started->detach();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (preparing_ > 0) --preparing_;
  }
  warm_notify();
}

void LiveWarmShare::prepare_work(const SessionConfig& config, std::uint64_t generation) {
  if (!options_.prepare_recognizers) return;
  // One-microphone sessions lending Whisper use the one shared Whisper instead.
  if (config.mic_share && config.mic_share_mode == MicShareMode::Lend &&
      effective_recognizer_kind(config) == asr::RecognizerKind::Whisper) {
    return;
  }
  const WarmKey key = warm_key_of(config);
  std::lock_guard loading(recognizer_load_lock());
  std::optional<PreparedSet> dropped;
  {
    std::lock_guard lock(mutex_);
    // While this preparation waited for the load lock, a discard may have come or another
    // preparation may have stored the same key.
    if (generation_ != generation) return;
    if (prepared_ && warm_key_eq(prepared_->key, key)) return;
    dropped = std::exchange(prepared_, std::nullopt);
  }
  dropped.reset();
  std::optional<KeptRecognizers> loaded = options_.prepare_recognizers(config);
  if (!loaded || !loaded->main) return;
  empty_terms(*loaded);
  std::optional<PreparedSet> stored{PreparedSet{key, std::move(*loaded)}};
  {
    std::lock_guard lock(mutex_);
    if (generation_ != generation) return;  // discarded meanwhile: `stored` goes, outside the lock
    std::swap(prepared_, stored);
  }
}

// Counts the caller as a user even when it returns nothing, so each call needs one warm_release.
// The recorded key serves warm_give_back and warm_keep, which are not given one. A null stop flag
// means the wait cannot be stopped.
std::optional<WarmLoan> LiveWarmShare::warm_take(const SessionConfig& config, const SharedFlag& stop,
                                                 const std::function<void()>& waiting) {
  const auto stopped = [&stop] { return stop && stop->load(); };
  {
    std::unique_lock lock(mutex_);
    ++users_;
    deadline_.reset();
    lent_key_ = warm_key_of(config);
    changed_.notify_all();  // a keep timer waiting for the withdrawn deadline ends
    if (preparing_ > 0 && !stopped()) {
      // The callback may call into this share, for example warm_status, which would deadlock with
      // mutex_ held.
      lock.unlock();
      if (waiting) waiting();
      lock.lock();
    }
    while (preparing_ > 0 && !stopped()) {
      (void)options_.clock->wait_for(lock, changed_, kWaitStep, [&] { return preparing_ == 0 || stopped(); });
    }
  }
  if (stopped()) return std::nullopt;
  std::optional<PreparedSet> taken = warm_take_recognizers(warm_key_of(config));
  if (!taken) return std::nullopt;
  std::lock_guard lock(mutex_);
  return WarmLoan{.recognizer = std::move(taken->set.main), .generation = generation_};
}

void LiveWarmShare::warm_give_back(WarmLoan loan) {
  if (!loan.recognizer) return;
  std::optional<WarmKey> key;
  {
    std::lock_guard lock(mutex_);
    key = lent_key_;
  }
  if (!key) return;
  warm_give_back_prepared(PreparedSet{*key, KeptRecognizers{.main = std::move(loan.recognizer)}}, loan.generation);
}

// Compares no generation, unlike warm_give_back, so the set is stored even after a discard. Before
// the first warm_take there is no key and the set is destroyed.
void LiveWarmShare::warm_keep(KeptRecognizers kept) {
  std::optional<WarmKey> key;
  {
    std::lock_guard lock(mutex_);
    key = lent_key_;
  }
  if (!key || !kept.main) return;
  warm_keep_recognizers(PreparedSet{*key, std::move(kept)});
}

void LiveWarmShare::warm_keep_for(const SessionConfig& config, KeptRecognizers kept) {
  if (!kept.main) return;
  warm_keep_recognizers(PreparedSet{warm_key_of(config), std::move(kept)});
}

void LiveWarmShare::warm_release() {
  bool last = false;
  {
    std::lock_guard lock(mutex_);
    // A release without a take leaves the count at zero and still goes on to the timer.
    if (users_ > 0) --users_;
    last = users_ == 0;
  }
  // The timer may expire at once and take the state lock: it starts after the lock is let go.
  if (last) warm_timer_start();
}

}  // namespace tavro::engine
