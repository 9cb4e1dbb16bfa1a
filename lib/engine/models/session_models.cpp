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

bool stopped(const base::StopFlag* stop) { return stop && stop->load(); }

}  // namespace

std::optional<std::unique_lock<std::mutex>> lock_unless_stopped(const base::StopFlag* stop) {
  std::unique_lock lock(recognizer_load_lock(), std::try_to_lock);
  while (!lock.owns_lock()) {
    if (stop && stop->load()) return std::nullopt;
    std::this_thread::sleep_for(kLockPoll);
    lock.try_lock();
  }
  return lock;
}

RecognizersLoader session_recognizers_loader(PlanServices services) {
  return [services](SessionConfig& config, RecognitionLinks& links) -> Result<RecognizerSet> {
    PlanServices with_stop = services;
    with_stop.stop = links.stop.get();
    const WhisperClaim claim = whisper_claim_of(config);  // cleared when this load ends or gives up
    with_stop.own_whisper_claim = claim.id();
    auto lock = lock_unless_stopped(with_stop.stop);
    if (!lock) return std::unexpected(load_stopped());
    auto planned = recognizers_fit_gpu(config, links.events, with_stop);
    lock.reset();
    if (stopped(with_stop.stop)) return std::unexpected(load_stopped());
    if (!planned) return std::unexpected(std::move(planned.error()));
    if (planned->replacement) config = std::move(*planned->replacement);
    return std::move(planned->set);
  };
}

std::optional<SessionConfig> whisper_fallback_config(const SessionConfig& config) {
  if (effective_recognizer_kind(config) != asr::RecognizerKind::Nemotron || !config.kept_whisper_folder) {
    return std::nullopt;
  }
  SessionConfig whisper = session_config_clone(config);
  whisper.recognizer_kind = static_cast<std::uint8_t>(asr::RecognizerKind::Whisper);
  whisper.recognizer_folder = *config.kept_whisper_folder;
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
