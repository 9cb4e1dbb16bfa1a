#include "engine/services/loading_status.h"

#include <algorithm>

namespace tavro::engine {

std::vector<std::string> LoadingStatus::reported() const {
  std::lock_guard lock(mutex_);
  return reported_;
}

void loading_status_once(LoadingStatus& status, base::Sender<Event>& events, std::string_view text) {
  std::lock_guard lock(status.mutex_);
  if (std::find(status.reported_.begin(), status.reported_.end(), text) != status.reported_.end()) return;
  status.reported_.emplace_back(text);
  (void)events.send(status_event(SessionStatus::Loading{.what = std::string(text)}));
}

}  // namespace tavro::engine
