/*
 * Turns the platform's sound sessions and process table into answers about one application: its
 * root process, its name, the pids that play for it and whether that set has changed. Both lookups
 * list the sessions first and snapshot the processes second, inside one callback on a helper
 * thread, and read the result after the join. Event sounds are dropped before the rules see any
 * session. Opening a loopback is handed on to the loopback code, and the probe is such an opening
 * whose outcome alone counts.
 */
#include "audio/app_sound.h"

#include "audio/internal/app_sessions.h"
#include "audio/loopback.h"
#include "base/text.h"
#include "base/thread.h"

namespace tavro::audio {
namespace internal {

AudioResult<std::vector<platform::SoundSession>> listed_sessions(platform::AppAudio& apps) {
  auto listed = apps.sessions();
  if (!listed) return std::unexpected(AudioError{AudioErrorKind::AppSound, listed.error().message});
  // This has to happen while the role is still known: a SessionEntry carries only pid and
  // activity, so later steps could not tell an event sound apart.
  std::erase_if(*listed, [](const platform::SoundSession& s) { return s.role == "event"; });
  return std::move(*listed);
}

// Keeps one entry per session, so a pid with two sessions appears twice and an unknown process
// stays in as 0.
std::vector<SessionEntry> session_entries(const std::vector<platform::SoundSession>& sessions) {
  std::vector<SessionEntry> entries;
  entries.reserve(sessions.size());
  for (const auto& s : sessions) entries.push_back({s.pid, s.active});
  return entries;
}

}  // namespace internal

namespace {

class SystemAppSound final : public AppSound {
 public:
  explicit SystemAppSound(AppSoundSystem system) : system_(std::move(system)) {}

  [[nodiscard]] AudioResult<std::optional<FoundApp>> app_find(const std::string& exe, bool require_session) override {
    std::optional<FoundApp> found;
    auto ran = on_apps_thread([&]() -> AudioResult<void> {
      auto sessions = TAVRO_TRY(internal::listed_sessions(*system_.apps));
      const ProcessTable table = process_snapshot(*system_.processes);
      const auto entries = internal::session_entries(sessions);
      auto pid = app_pick(table, exe, entries, require_session);
      // Finding nothing is a success with an empty answer, which lets the caller tell "not there"
      // from "could not ask".
      if (!pid) return {};
      const auto path = system_.processes->image_path(*pid);
      const auto description = app_description(system_, table, sessions, *pid, path);
      // The pid is the root while the list holds the pids that play: a player with root 200 whose
      // child 201 has the session gives {201} and 200.
      found = FoundApp{app_display_name(description, exe), app_tree_pids(table, exe, entries, *pid), *pid};
      return {};
    });
    if (!ran) return std::unexpected(ran.error());
    return found;
  }

  [[nodiscard]] AudioResult<bool> app_moved_check(const std::string& exe, std::uint32_t pid,
                                                  const std::vector<std::uint32_t>& captured_pids) override {
    bool moved = false;
    auto ran = on_apps_thread([&]() -> AudioResult<void> {
      const auto sessions = TAVRO_TRY(audio_sessions(*system_.apps));
      moved = app_moved(process_snapshot(*system_.processes), exe, sessions, pid, captured_pids);
      return {};
    });
    if (!ran) return std::unexpected(ran.error());
    return moved;
  }

  [[nodiscard]] AudioResult<OpenedSource> loopback_open(const SourceLinks& links, std::uint32_t pid, LoopbackMode mode,
                                                        const std::string& label, std::optional<AppInfo> app) override {
    // Without audio:: the name would find this member function, which hides the free one.
    return audio::loopback_open(system_, links, pid, mode, label, std::move(app));
  }

 protected:
  bool loopback_probe() override {
    auto [frames_tx, frames_rx] = base::bounded_channel<Block>(1);
    auto [control_tx, control_rx] = base::unbounded_channel<CaptureControl>();
    SourceLinks links{frames_tx, std::make_shared<std::atomic<std::uint64_t>>(0), control_tx, &base::system_clock()};
    // Declared last and so destroyed first, while the links and both channels still exist. The
    // receivers are held but not read, since only the success of opening matters.
    auto opened = audio::loopback_open(system_, links, system_.own_pid, LoopbackMode::Exclude, "", std::nullopt);
    return opened.has_value();  // and released here
  }

 private:
  AppSoundSystem system_;
};

}  // namespace

AudioResult<std::vector<SessionEntry>> audio_sessions(platform::AppAudio& apps) {
  auto sessions = TAVRO_TRY(internal::listed_sessions(apps));
  return internal::session_entries(sessions);
}

std::optional<std::string> app_description(const AppSoundSystem& system, const ProcessTable& table,
                                           const std::vector<platform::SoundSession>& sessions, std::uint32_t root,
                                           const std::optional<std::filesystem::path>& path) {
  if (system.catalog && path) {
    // Trimming serves only the blank test; the name is returned as the catalog gave it.
    if (auto described = system.catalog->description(*path); described && !base::trim(*described).empty()) {
      return described;
    }
  }
  for (const auto& s : sessions) {
    // Sessions and table are read at different moments, so a session's process may be absent from
    // the table; it is skipped before app_root is asked about it.
    if (s.pid == 0 || !table.count(s.pid) || app_root(table, s.pid) != root) continue;
    if (!base::trim(s.app_name).empty()) return s.app_name;
  }
  return std::nullopt;
}

AudioResult<void> on_apps_thread(const std::function<AudioResult<void>()>& work) {
  // Starts as a failure because a default AudioResult<void> would read as success.
  AudioResult<void> result = std::unexpected(AudioError{AudioErrorKind::AppSound, "the app list failed"});
  // The thread borrows work and result by reference, so the join below must come before this
  // function returns or reads result.
  auto thread = base::spawn_thread({.name = "tavro-audio-apps"}, [&] {
    try {
      result = work();
    } catch (...) {
      // An exception does not cross to the waiting thread by itself, so it is turned into an error
      // here.
      result = std::unexpected(AudioError{AudioErrorKind::AppSound, "the app list failed"});
    }
  });
  if (!thread) return std::unexpected(AudioError{AudioErrorKind::AppSound, thread.error().message});
  thread->join();
  return result;
}

std::shared_ptr<AppSound> app_sound_new(AppSoundSystem system) {
  return std::make_shared<SystemAppSound>(std::move(system));
}

}  // namespace tavro::audio
