#include "engine/mic_share.h"

namespace tavro::engine {

std::shared_ptr<MicShare> new_mic_share(base::Clock& clock) {
  auto share = std::make_shared<MicShare>();
  share->clock = &clock;
  return share;
}

void set_mic_share(MicShare& share, bool on) { share.share_on.store(on); }

bool weak_recognizer_alive(MicShare& share) {
  std::shared_ptr<LentCell> cell;
  {
    std::lock_guard lock(share.lent_mutex);
    cell = share.lent.lock();
  }
  return cell != nullptr;
}

bool hold_off_active(MicShare& share) {
  const base::SteadyTime now = share.clock->now();
  std::lock_guard lock(share.hold_mutex);
  return share.hold_until && now < *share.hold_until;
}

bool microphone_lent(MicShare* share) { return share && share->share_on.load() && weak_recognizer_alive(*share); }

}  // namespace tavro::engine
