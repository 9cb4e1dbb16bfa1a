#include "engine/speakers/speakers_notice.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace tavro::engine {

std::function<void(std::string_view reason)> notice_speakers_unavailable(base::Sender<Event> events) {
  // Copies of the callback share one sender; the lock keeps its use to one thread at a time.
  struct Shared {
    std::mutex mutex;
    base::Sender<Event> events;
  };
  auto shared = std::make_shared<Shared>();
  shared->events = std::move(events);
  return [shared](std::string_view reason) {
    std::lock_guard lock(shared->mutex);
    (void)shared->events.send(notice_event(Notice::SpeakersUnavailable{.reason = std::string(reason)}));
  };
}

}  // namespace tavro::engine
