#include "engine_host/dub_ducking.h"

#include <mutex>
#include <utility>

#include "duck/journal.h"
#include "duck/volume_thread.h"
#include "platform/linux/proc_processes.h"
#include "platform/linux/pulse_app_audio.h"
#include "platform/process_watch.h"

namespace tavro::engine_host {

std::shared_ptr<duck::Ducker> ducker_get(const std::filesystem::path& journal) {
  static std::mutex mutex;
  static std::shared_ptr<duck::Ducker> ducker;
  std::lock_guard lock(mutex);
  if (ducker) return ducker;
  auto volumes =
      duck::volume_thread_start({.apps = std::shared_ptr<platform::AppAudio>(platform::pulse_app_audio()),
                                 .processes = std::shared_ptr<platform::Processes>(platform::linux_processes()),
                                 .own_pid = platform::own_pid()});
  if (!volumes) return nullptr;
  ducker = duck::ducker_new(journal, {}, *volumes, std::make_shared<duck::ClockSleeper>());
  return ducker;
}

void dub_ducking_prepare(speech::VoiceConfig& config, std::shared_ptr<duck::Ducker> ducker) {
  if (ducker) config.observer = std::make_shared<DuckingObserver>(std::move(ducker));
}

std::filesystem::path ducking_journal_path(const std::filesystem::path& settings_file) {
  return settings_file.parent_path() / duck::kJournalFileName;
}

}  // namespace tavro::engine_host
