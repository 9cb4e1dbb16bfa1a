#include "sharing/phones/phone_events.h"

namespace tavro::app::sharing {

std::uint64_t PhoneEvents::push(nlohmann::json payload) {
  std::uint64_t number = 0;
  {
    std::lock_guard lock(mutex_);
    number = ++last_;
    events_.push_back({number, std::move(payload)});
    while (events_.size() > kPhoneEventsKept) events_.pop_front();
  }
  added_.notify_all();
  return number;
}

void PhoneEvents::clear() {
  PhoneEventList dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(events_);
    last_ = 0;
  }
  added_.notify_all();
}

std::uint64_t PhoneEvents::wait_past(std::uint64_t after, base::SteadyTime deadline, base::Clock& clock,
                                     const std::atomic<bool>& open) {
  std::unique_lock lock(mutex_);
  (void)clock.wait_until(lock, added_, deadline, [&] { return last_ != after || !open.load(); });
  return last_;
}

}  // namespace tavro::app::sharing
