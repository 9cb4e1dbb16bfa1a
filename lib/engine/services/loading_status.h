// Loading status: each text of what is loading ("speech recognition", "translation model", ...) is shown once
// per session, however many loading threads reach the same step.
//
//   auto loading = std::make_shared<LoadingStatus>();
//   loading_status_once(*loading, events, "speech recognition");   // sends Status Loading
//   loading_status_once(*loading, events, "speech recognition");   // sends nothing
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "engine/event.h"

namespace tavro::engine {

// The texts of the two loads every session waits for.
inline constexpr std::string_view kLoadingRecognition = "speech recognition";
inline constexpr std::string_view kLoadingTranslation = "translation model";

// LoadingStatus: the texts a session has already reported as loading; one lock, shared by the session's
// loading threads.
class LoadingStatus {
 public:
  LoadingStatus() = default;
  LoadingStatus(const LoadingStatus&) = delete;
  LoadingStatus& operator=(const LoadingStatus&) = delete;

  // reported: the texts reported so far, in order.
  std::vector<std::string> reported() const;

 private:
  friend void loading_status_once(LoadingStatus&, base::Sender<Event>&, std::string_view);

  mutable std::mutex mutex_;
  std::vector<std::string> reported_;
};

// loading_status_once: sends Event Status Loading {what: text} unless this session sent the same text (same
// bytes) before; the text counts as reported even when the send fails (the application is gone). The send
// happens under the list's lock, so two threads never both report one text.
void loading_status_once(LoadingStatus& status, base::Sender<Event>& events, std::string_view text);

}  // namespace tavro::engine
