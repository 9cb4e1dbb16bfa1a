// The application's warm-up share: recognizers loaded before a session ("tavro-prepare") or kept after one
// stay loaded for the keep duration, so that the next session asking for the same models takes them over at
// once; a keep timer ("tavro-warm") drops what nobody used. One share exists for the whole application; every
// SessionConfig carries it, and a session holds it from warm_take until warm_release.
//
//   auto share = LiveWarmShare::warm_share_new({.prepare_recognizers = plan});
//   share->warm_request(keep_warm_seconds(settings.keep_warm_minutes), 0);
//   share->warm_prepare(config);          // status 1 while it loads, then 2
//   ... a session: warm_take → models → warm_keep / warm_give_back → warm_release
//   share->warm_discard();                // at exit
//
// Every late arrival is harmless: a preparation, a give-back or a timer that started before a discard finds
// another generation and stores nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "asr/recognizer.h"
#include "base/clock.h"
#include "engine/models/kept_slot.h"
#include "engine/services/recognizer_set.h"
#include "engine/services/warm_share.h"
#include "engine/threads/engine_thread.h"
#include "runtime/accelerator.h"
#include "translate/config/engine_config.h"

namespace tavro::engine {

// WarmKey: what a prepared set was loaded for: the model folder, the language, the effective kind and the
// configured accelerator.
struct WarmKey {
  std::filesystem::path folder;
  std::string language;
  asr::RecognizerKind kind = asr::RecognizerKind::Parakeet;
  std::optional<runtime::Accelerator> accelerator;
};

// warm_key_eq: folders equal as paths, equal languages, kinds and accelerators.
bool warm_key_eq(const WarmKey& a, const WarmKey& b);

// warm_key_of: the key of a configuration.
WarmKey warm_key_of(const SessionConfig& config);

// PreparedSet: a set of recognizers with the key it was loaded for.
struct PreparedSet {
  WarmKey key;
  KeptRecognizers set;
};

// Status bytes of warm_status.
inline constexpr std::uint8_t kWarmEmpty = 0;
inline constexpr std::uint8_t kWarmPreparing = 1;
inline constexpr std::uint8_t kWarmHeld = 2;

// The keep duration of a new share.
inline constexpr base::Duration kDefaultKeepWarm = std::chrono::seconds(600);

// keep_warm_seconds: the keep duration for the setting `keep_warm_minutes`: at most 60 minutes, in seconds.
constexpr std::uint64_t keep_warm_seconds(std::uint64_t minutes) { return (minutes < 60 ? minutes : 60) * 60; }

// recognizer_load_lock: the process's lock around loading recognizers: a preparation holds it while it checks
// and loads, and a session's own loading takes it too, so the two never load at the same time.
std::mutex& recognizer_load_lock();

// load_level: the process's load level beside recognizer_load_lock, 0 at start. Readers take it without the
// lock, so that asking never waits behind a load; 2 or more holds optional work back. No step of the program
// names a writer, so it stays 0 and optional work always runs.
std::atomic<std::uint8_t>& load_level();

// device_too_slow: whether the load level is 2 or more, so that optional device work (refinement) waits.
bool device_too_slow();

// WarmShareOptions: what the share runs on.
struct WarmShareOptions {
  base::Clock* clock = &base::system_clock();
  std::shared_ptr<ThreadStarter> threads;  // none: real threads
  // prepare_recognizers: loads the recognizers of a configuration for the share (the session's placement with
  // no warm-up share and its notices discarded); none when they could not be loaded. None: nothing prepares.
  std::function<std::optional<KeptRecognizers>(const SessionConfig&)> prepare_recognizers;
  // translation: the shared engines a preparation warms and the held engine is released to. None: no
  // engine is prepared.
  std::shared_ptr<TranslationModels> translation;
  // load_together: whether recognition and translation fit the GPU together, so that a preparation loads
  // them side by side (translation on an unnamed thread); otherwise translation first. None: one after the
  // other.
  std::function<bool(const SessionConfig&)> load_together;
  // runs_in_process: whether the translation of a configuration runs in this process (a face-to-face session
  // beside it refuses a set prepared on DirectML). None: translate::will_run_in_process.
  std::function<bool(const translate::EngineConfig&)> runs_in_process;
  // The other side's check model, prepared beside a session that takes the other side's lines (translating,
  // with Parakeet or the system recognizer): other_side_pack tells whether the other side has a language
  // pack; then the device claim of `kept` is reserved without waiting and check_model_preload loads the
  // model on the accelerator given (check_model_accelerator of where recognition was prepared), owning the
  // claim (it releases it when it loads nothing). A discard meanwhile releases the claim at once. None of
  // either: no check model is prepared.
  std::function<bool(const SessionConfig&)> other_side_pack;
  std::function<void(const SessionConfig&, runtime::Accelerator, ClaimGuard)> check_model_preload;
  KeptSlot* kept = nullptr;  // none: kept_slot()
};

class LiveWarmShare final : public WarmShare, public std::enable_shared_from_this<LiveWarmShare> {
 public:
  // warm_share_new: nothing prepared, no deadline, counts 0, generation 0, keep duration 600 s, no listener.
  static std::shared_ptr<LiveWarmShare> warm_share_new(WarmShareOptions options = {});

  // warm_request: sets the keep duration; when no session holds the share and a deadline is armed, re-arms
  // the keep timer with it.
  void warm_request(std::uint64_t seconds, std::uint32_t nanoseconds);
  // warm_keep_duration: the keep duration in force.
  base::Duration warm_keep_duration() const;

  // ~LiveWarmShare: releases a held engine.
  ~LiveWarmShare() override;

  // warm_status: kWarmPreparing while a preparation runs; else kWarmHeld while recognizers or an engine are
  // held; else kWarmEmpty.
  std::uint8_t warm_status() const;

  // set_listener: the callback told the new status after every change, outside every lock.
  void set_listener(std::function<void(std::uint8_t)> listener);

  // warm_prepare: loads the translation engine and the recognizers of `config` on "tavro-prepare" and keeps
  // them, unless they are held already (same configuration, same key) or a discard happens meanwhile. A
  // configuration with a system recognizer prepares nothing. A thread that cannot start is not reported; a
  // model that fails to load is not kept and not reported either (the session loads it and reports).
  void warm_prepare(const SessionConfig& config);

  // warm_discard: drops everything held (the engine released, outside the lock) and raises the generation.
  void warm_discard();

  // warm_drop_recognizers: drops the prepared set only.
  void warm_drop_recognizers();

  // warm_keep_recognizers: empties the term lists of the set's recognizers and keeps it, dropping the set
  // held before.
  void warm_keep_recognizers(PreparedSet prepared);

  // warm_give_back_prepared: keeps `prepared` when the generation is still `generation` (and arms the keep
  // timer when no session holds the share); drops it otherwise.
  void warm_give_back_prepared(PreparedSet prepared, std::uint64_t generation);

  // warm_take_recognizers: the held set when its key equals `key`, taken out; a set of another key is
  // dropped and the answer is none.
  std::optional<PreparedSet> warm_take_recognizers(const WarmKey& key);

  // warm_has_recognizers: whether the held set's key equals `key`.
  bool warm_has_recognizers(const WarmKey& key) const;

  // warm_expire: discards and answers true when no session holds the share, no preparation runs and the
  // armed deadline is not after `now`; false otherwise.
  bool warm_expire(base::SteadyTime now);

  // generation, users: for the callers that compare and for tests.
  std::uint64_t generation() const;
  std::uint64_t users() const;

  // WarmShare. warm_take holds the share (users + 1, the keep timer disarmed), waits while a preparation
  // runs (calling `waiting` once, in steps of at most 100 ms, giving up when `stop` rises) and lends the
  // prepared set (main recognizer, the others, the accelerator) when its key is the configuration's. warm_give_back
  // keeps a lent recognizer again, under the key it was lent for, when the generation is unchanged. warm_keep_for keeps
  // a session's set under its configuration's key (warm_keep: under the key of the last take). warm_release ends the
  // hold; the last one arms the keep timer. A face-to-face session (the share on) whose translation runs on the GPU in
  // this process refuses a set prepared on DirectML: it is dropped, and the session plans afresh on the CPU.
  std::optional<WarmLoan> warm_take(const SessionConfig& config, const SharedFlag& stop,
                                    const std::function<void()>& waiting) override;
  void warm_give_back(WarmLoan loan) override;
  void warm_keep(KeptRecognizers kept) override;
  void warm_keep_for(const SessionConfig& config, KeptRecognizers kept) override;
  void warm_release() override;
  std::uint64_t warm_generation() const override;
  void warm_return_for(const SessionConfig& config, KeptRecognizers kept, std::uint64_t generation) override;
  bool warm_engine_matches(const translate::EngineConfig& config) const override;
  void warm_keep_engine(const translate::EngineConfig& config, const RunningModelRef& engine,
                        TranslationModels& translation) override;
  void warm_drop_engine_unless(const translate::EngineConfig& config) override;

 private:
  // HeldEngine: one user of a running engine, released through the engines that gave it.
  struct HeldEngine {
    translate::EngineConfig config;
    RunningModelRef engine;
    TranslationModels* translation = nullptr;
  };
  static void release_engine(std::optional<HeldEngine>& held);
  // Kept: what a discard takes out under the state lock, to be dropped after it is let go.
  struct Kept {
    std::optional<PreparedSet> prepared;
    std::optional<HeldEngine> engine;
  };
  // take_kept: with the state lock held: raises the generation and takes out everything kept.
  Kept take_kept();
  // drop_kept: without the lock: releases the engine, drops the recognizers and wakes the waiters.
  void drop_kept(Kept kept);
  // store_engine: keeps `held` (its user becomes the share's) when the generation is still `generation`;
  // otherwise releases it. What it replaces is released.
  void store_engine(HeldEngine held, std::optional<std::uint64_t> generation);
  void prepare_translation(const SessionConfig& config, std::uint64_t generation);
  std::optional<runtime::Accelerator> prepare_side_by_side(const SessionConfig& config, std::uint64_t generation);
  std::optional<runtime::Accelerator> prepare_recognition(const SessionConfig& config, std::uint64_t generation);

  explicit LiveWarmShare(WarmShareOptions options);

  void warm_notify();
  void warm_timer_start();
  // prepare_work: the accelerator the recognizers were prepared on; none when they were not, or a discard
  // came meanwhile.
  std::optional<runtime::Accelerator> prepare_work(const SessionConfig& config, std::uint64_t generation);
  struct CheckModelClaim {
    runtime::Accelerator accelerator;
    ClaimGuard claim;
  };
  // reserve_check_model: the claim for the other side's check model, when the preparation has one to make
  // and the generation still stands.
  std::optional<CheckModelClaim> reserve_check_model(const SessionConfig& config, std::uint64_t generation,
                                                     runtime::Accelerator prepared);
  std::uint8_t status_locked() const;  // requires mutex_

  WarmShareOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<PreparedSet> prepared_;
  std::optional<HeldEngine> engine_;
  std::optional<base::SteadyTime> deadline_;
  std::uint64_t preparing_ = 0;
  std::uint64_t users_ = 0;
  std::uint64_t generation_ = 0;
  std::optional<WarmKey> lent_key_;  // the key of the last session that took the share
  // The key of each recognizer lent and not yet given back, newest last: sessions may hold the share side by
  // side, and a loan goes back under its own session's key. Emptied when the last session lets go.
  std::vector<std::pair<const asr::Recognizer*, WarmKey>> loans_;

  mutable std::mutex keep_mutex_;
  base::Duration keep_ = kDefaultKeepWarm;

  mutable std::mutex listener_mutex_;
  std::shared_ptr<std::function<void(std::uint8_t)>> listener_;
};

}  // namespace tavro::engine
