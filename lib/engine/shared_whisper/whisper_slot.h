// The one-Whisper slot: lets the engine's users of a GPU Whisper recognizer (a session, the other side's
// check model) share one loaded model per model file and accelerator. The first user gets a load ticket and
// loads; later users get a `Handle` on the same model, each with its own language. CPU models are never
// shared. The slot lives in the application's recognizer share (MicShare) and so outlives sessions.
//
//   auto taken = shared_whisper_take(share.whisper, wanted, kSharedWhisperWait);
//   if (auto* handle = std::get_if<std::unique_ptr<Handle>>(&taken)) use(std::move(*handle));
//   else if (auto* ticket = std::get_if<LoadTicket>(&taken)) {
//     auto loaded = load_whisper(wanted);        // a failure returns early: the ticket releases itself
//     if (loaded) use(shared_whisper_load(share.whisper, wanted, std::move(*loaded)));
//   }                                            // the ticket goes here, and waiters look again
//   else use(load_whisper(wanted));              // not available: a model of its own
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "asr/recognizer.h"
#include "base/clock.h"
#include "engine/shared_whisper/shared_model.h"
#include "engine/shared_whisper/whisper_settings.h"

namespace tavro::engine {

// kSharedWhisperWait: how long a user waits for an equal load in progress before loading its own model.
inline constexpr std::chrono::seconds kSharedWhisperWait{45};

// WhisperSlot: created empty; every member is guarded by `mutex`, and `changed` wakes the takers that wait
// for a load in progress.
struct WhisperSlot {
  struct Loaded {
    WhisperSettings settings;
    std::weak_ptr<SharedModel> model;  // the handles keep the model alive, the slot does not
  };
  struct Loading {
    std::uint64_t ticket = 0;
    WhisperSettings settings;
  };
  struct Claim {
    std::uint64_t id = 0;
    WhisperSettings settings;
  };

  std::mutex mutex;
  std::condition_variable changed;
  std::optional<Loaded> loaded;
  std::optional<Loading> loading;
  std::optional<Claim> claim;
};

// LoadTicket: the right to load the model and publish it. Releasing it (release(), or destroying it, so that a
// loader that returns early or throws lets the waiters go at once) removes the slot's `loading` entry when it
// is still this ticket's and wakes every waiter. Move-only; it must not outlive its slot.
class LoadTicket {
 public:
  LoadTicket(WhisperSlot& slot, std::uint64_t id) : slot_(&slot), id_(id) {}
  LoadTicket(LoadTicket&& other) noexcept : slot_(std::exchange(other.slot_, nullptr)), id_(other.id_) {}
  LoadTicket& operator=(LoadTicket&& other) noexcept;
  LoadTicket(const LoadTicket&) = delete;
  LoadTicket& operator=(const LoadTicket&) = delete;
  ~LoadTicket() { release(); }

  // release: as above; a second call does nothing.
  void release();

  std::uint64_t id() const { return id_; }

 private:
  WhisperSlot* slot_;
  std::uint64_t id_;
};

// NotAvailable: the caller loads a model of its own, unshared.
struct NotAvailable {};

// WhisperTake: a handle on the shared model, a ticket to load it, or not available.
using WhisperTake = std::variant<std::unique_ptr<Handle>, LoadTicket, NotAvailable>;

// shared_whisper_take: CPU settings are not available at once. Otherwise: a live published model with equal
// settings gives a handle in the settings' language; an equal load in progress is waited for until
// `longest_wait` has passed on `clock` (then not available); with no live model and no load in progress the
// caller gets a ticket (the load in progress from now on); anything else (another model live, another load
// in progress) is not available without waiting.
[[nodiscard]] WhisperTake shared_whisper_take(WhisperSlot& slot, const WhisperSettings& settings,
                                              base::Duration longest_wait, base::Clock& clock = base::system_clock());

// shared_whisper_load: publishes a freshly loaded model and returns a handle on it in the settings' language,
// waking the waiters. The model comes back unchanged (its caller uses it alone) for CPU settings and when
// another live model is already published.
[[nodiscard]] std::unique_ptr<asr::Recognizer> shared_whisper_load(WhisperSlot& slot, const WhisperSettings& settings,
                                                                   std::unique_ptr<asr::Recognizer> model);

// shared_whisper_ready: whether a model with these settings is published and alive, being loaded, or claimed;
// a claim that carries `own_claim` does not count, so that a user's own announcement never tells it that its
// model is already there.
bool shared_whisper_ready(WhisperSlot& slot, const WhisperSettings& settings, std::uint64_t own_claim = 0);

// shared_whisper_claim: announces that the caller will load a model with these settings, replacing any earlier
// claim; its id, or none for CPU settings.
std::optional<std::uint64_t> shared_whisper_claim(WhisperSlot& slot, const WhisperSettings& settings);

// claim_clear: removes the claim when it still carries `id`; a newer claim stays.
void claim_clear(WhisperSlot& slot, std::uint64_t id);

// WhisperClaim: a claim that clears itself (claim_clear with its id) when it goes; it keeps its slot alive.
// Empty (id 0) when made without a slot or for CPU settings. Move-only.
class WhisperClaim {
 public:
  WhisperClaim() = default;
  WhisperClaim(std::shared_ptr<WhisperSlot> slot, const WhisperSettings& settings);
  WhisperClaim(WhisperClaim&& other) noexcept : slot_(std::move(other.slot_)), id_(std::exchange(other.id_, 0)) {}
  WhisperClaim& operator=(WhisperClaim&& other) noexcept;
  WhisperClaim(const WhisperClaim&) = delete;
  WhisperClaim& operator=(const WhisperClaim&) = delete;
  ~WhisperClaim() { clear(); }

  // clear: claim_clear now; a second call does nothing.
  void clear();

  std::uint64_t id() const { return id_; }
  const std::shared_ptr<WhisperSlot>& slot() const { return slot_; }
  // release: gives the claim up without clearing it, for a holder that clears it later by its id (returned).
  std::uint64_t release() {
    slot_.reset();
    return std::exchange(id_, 0);
  }

 private:
  std::shared_ptr<WhisperSlot> slot_;
  std::uint64_t id_ = 0;
};

}  // namespace tavro::engine
