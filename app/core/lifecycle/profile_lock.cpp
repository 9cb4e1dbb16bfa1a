#include "core/lifecycle/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/app.h"
#include "core/lifecycle/remove_tree.h"
#include "settings/file.h"

namespace tavro::app::core {

std::filesystem::path webview_profile_folder(const base::UserFolders& folders) {
  return base::program_folders(folders).data / "webengine";
}

std::filesystem::path webview_profile_lock_path(const base::UserFolders& folders) {
  return base::program_folders(folders).data / "webengine.lock";
}

ProfileLock::~ProfileLock() { release(); }

bool ProfileLock::open(const std::filesystem::path& path) {
  release();
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  return fd_ >= 0;
}

bool ProfileLock::try_exclusive() {
  if (fd_ < 0) return false;
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) return false;
  held_ = true;
  return true;
}

bool ProfileLock::share() {
  if (fd_ < 0) return false;
  if (::flock(fd_, LOCK_SH | LOCK_NB) != 0) return false;
  held_ = true;
  return true;
}

void ProfileLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  held_ = false;
}

void webview_profile_reset(App& app) {
  const auto data = base::program_folders(app.folders()).data;
  if (!base::ensure_private_folder(data)) return;
  ProfileLock& lock = app.profile_lock();
  if (!lock.open(webview_profile_lock_path(app.folders()))) return;
  const bool chosen_from_outside =
      settings::config_path_override(app.env(), base::program_folders(app.folders()).config).has_value();
  if (!chosen_from_outside && lock.try_exclusive()) remove_path_no_follow(webview_profile_folder(app.folders()));
  (void)lock.share();
}

void webview_profile_remove_after_erase(App& app) {
  if (!app.state_registered() || !app.state().local_data_deleted.load()) return;
  app.profile_lock().release();
  remove_path_no_follow(webview_profile_folder(app.folders()));
  remove_path_no_follow(webview_profile_lock_path(app.folders()));
}

}  // namespace tavro::app::core
