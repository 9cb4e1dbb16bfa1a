/*
 * Hands out one shared GPU model through a `WhisperSlot`. A take returns a handle on a live equal
 * model, waits while an equal load runs, or registers a new load and returns its ticket. The
 * loader publishes first and releases the ticket afterwards, so a woken waiter finds either the
 * model or a free slot to load into. Claims are separate announcements: `shared_whisper_ready`
 * reads them, the take does not. The slot's state is read and changed under its mutex.
 */
#include "engine/shared_whisper/whisper_slot.h"

#include <utility>

namespace tavro::engine {
namespace {

// The live published model when its settings equal these; null otherwise. Requires the slot's lock.
std::shared_ptr<SharedModel> live_equal(const WhisperSlot& slot, const WhisperSettings& settings) {
  // `loaded` outlives its model, so equal settings alone prove nothing; `lock()` gives null once
  // no owner is left.
  if (!slot.loaded || !same_model(slot.loaded->settings, settings)) return nullptr;
  return slot.loaded->model.lock();
}

bool live_any(const WhisperSlot& slot) { return slot.loaded && !slot.loaded->model.expired(); }

bool loading_equal(const WhisperSlot& slot, const WhisperSettings& settings) {
  return slot.loading && same_model(slot.loading->settings, settings);
}

}  // namespace

LoadTicket& LoadTicket::operator=(LoadTicket&& other) noexcept {
  if (this != &other) {
    // Without this the old ticket's `loading` entry would stay, and later takes would wait on it
    // or be refused.
    release();
    slot_ = std::exchange(other.slot_, nullptr);
    id_ = other.id_;
  }
  return *this;
}

void LoadTicket::release() {
  WhisperSlot* slot = std::exchange(slot_, nullptr);
  if (!slot) return;
  {
    std::lock_guard lock(slot->mutex);
    // The id check leaves an entry made by another ticket alone.
    if (slot->loading && slot->loading->ticket == id_) slot->loading.reset();
  }
  slot->changed.notify_all();
}

WhisperTake shared_whisper_take(WhisperSlot& slot, const WhisperSettings& settings, base::Duration longest_wait,
                                base::Clock& clock) {
  if (!runtime::is_gpu(settings.accelerator)) return NotAvailable{};
  // Fixed once before the loop, so repeated wake-ups don't lengthen the total wait.
  const base::SteadyTime deadline = base::deadline_after(clock.now(), longest_wait);
  std::unique_lock lock(slot.mutex);
  for (;;) {
    if (std::shared_ptr<SharedModel> model = live_equal(slot, settings)) {
      lock.unlock();
      return std::make_unique<Handle>(std::move(model), settings.language);
    }
    if (!loading_equal(slot, settings)) break;
    // The clock is read again on every wake-up, so a manual clock moves this wait as well.
    const bool moved = clock.wait_until(lock, slot.changed, deadline, [&] {
      return live_equal(slot, settings) != nullptr || !loading_equal(slot, settings);
    });
    if (!moved) return NotAvailable{};
  }
  // Check and registration happen under one hold of the lock, so two takers can't both get a
  // ticket.
  if (live_any(slot) || slot.loading) return NotAvailable{};
  const std::uint64_t id = shared_whisper_id();
  slot.loading = WhisperSlot::Loading{.ticket = id, .settings = settings};
  return LoadTicket(slot, id);
}

std::unique_ptr<asr::Recognizer> shared_whisper_load(WhisperSlot& slot, const WhisperSettings& settings,
                                                     std::unique_ptr<asr::Recognizer> model) {
  if (!runtime::is_gpu(settings.accelerator) || !model) return model;
  std::shared_ptr<SharedModel> shared;
  {
    std::lock_guard lock(slot.mutex);
    if (live_any(slot)) return model;
    shared = std::make_shared<SharedModel>(std::move(model));
    // The slot gets only a weak reference; the local `shared` keeps the model alive until the
    // handle owns it.
    slot.loaded = WhisperSlot::Loaded{.settings = settings, .model = shared};
  }
  slot.changed.notify_all();
  return std::make_unique<Handle>(std::move(shared), settings.language);
}

bool shared_whisper_ready(WhisperSlot& slot, const WhisperSettings& settings, std::uint64_t own_claim) {
  std::lock_guard lock(slot.mutex);
  if (live_equal(slot, settings) || loading_equal(slot, settings)) return true;
  return slot.claim && slot.claim->id != own_claim && same_model(slot.claim->settings, settings);
}

std::optional<std::uint64_t> shared_whisper_claim(WhisperSlot& slot, const WhisperSettings& settings) {
  if (!runtime::is_gpu(settings.accelerator)) return std::nullopt;
  const std::uint64_t id = shared_whisper_id();
  std::lock_guard lock(slot.mutex);
  slot.claim = WhisperSlot::Claim{.id = id, .settings = settings};
  return id;
}

void claim_clear(WhisperSlot& slot, std::uint64_t id) {
  std::lock_guard lock(slot.mutex);
  if (slot.claim && slot.claim->id == id) slot.claim.reset();
}

WhisperClaim::WhisperClaim(std::shared_ptr<WhisperSlot> slot, const WhisperSettings& settings) {
  if (!slot) return;
  std::optional<std::uint64_t> id = shared_whisper_claim(*slot, settings);
  if (!id) return;
  // Set only after a claim exists, so an empty claim doesn't keep the slot alive.
  slot_ = std::move(slot);
  id_ = *id;
}

WhisperClaim& WhisperClaim::operator=(WhisperClaim&& other) noexcept {
  if (this != &other) {
    clear();
    slot_ = std::move(other.slot_);
    // Zeroing the source's id keeps its destructor from clearing the claim that moved here.
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void WhisperClaim::clear() {
  if (slot_ && id_ != 0) claim_clear(*slot_, id_);
  slot_.reset();
  id_ = 0;
}

}  // namespace tavro::engine
