/*
 * Supplies what the failure policy needs to replace or reload recognizers: a plain load, a switch
 * from Nemotron to the kept Whisper, and a new plan. A new plan first drops the kept recognizer,
 * then waits for the load lock, and only plans once it holds it.
 */
#include "engine/models/session_models.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "base/stop_flag.h"
#include "engine/models/live_warm_share.h"

namespace tavro::engine {
namespace {

constexpr auto kLockPoll = std::chrono::milliseconds(10);

}  // namespace

// Tries the lock before reading the flag, so a free lock is taken even if the stop has already
// risen. While it waits, the flag is read about every 10 ms.
std::optional<std::unique_lock<std::mutex>> lock_unless_stopped(const base::StopFlag* stop) {
  std::unique_lock lock(recognizer_load_lock(), std::try_to_lock);
  while (!lock.owns_lock()) {
    if (stop && stop->load()) return std::nullopt;
    std::this_thread::sleep_for(kLockPoll);
    lock.try_lock();
  }
  return lock;
}

std::optional<SessionConfig> whisper_fallback_config(const SessionConfig& config) {
  if (effective_recognizer_kind(config) != asr::RecognizerKind::Nemotron || !config.kept_whisper_folder) {
    return std::nullopt;
  }
  SessionConfig whisper = session_config_clone(config);
  whisper.recognizer_kind = static_cast<std::uint8_t>(asr::RecognizerKind::Whisper);
  whisper.recognizer_folder = *config.kept_whisper_folder;
  // Without its kept folder, the copy cannot offer a fallback of its own.
  whisper.kept_whisper_folder.reset();
  return whisper;
}

RecognizerReload session_recognizer_reload(PlanServices services, const RecognitionLinks& links) {
  services.stop = links.stop.get();
  RecognizerReload reload;
  reload.load = load_language_recognizers;
  reload.fallback = whisper_fallback_config;
  // The flag is held so that the pointer in `services` stays valid as long as the reload does.
  reload.replan = [services, events = links.events,
                   stop = links.stop](const SessionConfig& config) mutable -> Result<RecognizerSet> {
    if (services.kept) services.kept->kept_discard();
    auto lock = lock_unless_stopped(stop.get());
    if (!lock) return std::unexpected(load_stopped());
    return session_recognizers_plan(config, events, services);
  };
  return reload;
}

}  // namespace tavro::engine
