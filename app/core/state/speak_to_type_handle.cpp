#include "core/state/speak_to_type_handle.h"

#include <utility>

namespace tavro::app::core {

SpeakToTypeHandle::~SpeakToTypeHandle() { stop(); }

void SpeakToTypeHandle::send(SpeakToTypeMessage message, const WorkerStart& start) {
  std::lock_guard lock(mutex_);
  if (stopped_) return;
  if (!sender_) {
    auto [tx, rx] = base::unbounded_channel<SpeakToTypeMessage>();
    worker_ = start(std::move(rx), tx, closing_);
    sender_ = std::move(tx);
  }
  (void)sender_->send(std::move(message));
}

bool SpeakToTypeHandle::worker_made() const {
  std::lock_guard lock(mutex_);
  return sender_.has_value();
}

void SpeakToTypeHandle::stop() {
  std::optional<SpeakToTypeSender> sender;
  base::Thread worker;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    closing_.store(true);
    sender = std::exchange(sender_, std::nullopt);
    worker = std::move(worker_);
  }
  // The worker keeps a sender of its own for its runs: the channel cannot close under it, so it is woken and
  // looks at `closing`.
  if (sender) (void)sender->send(SpeakToTypeMessage{SpeakToTypeMessage::GiveWay{}});
  sender.reset();
  worker.join();
}

}  // namespace tavro::app::core
