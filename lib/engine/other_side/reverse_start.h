// Starting the other side's check model on "tavro-reverse": the placement (check_placement.h) can wait for the
// process's placement claim, the shared Whisper slot and a load, so the session starts it on a thread of its
// own and picks the finished ReverseCheck up from a one-shot channel when it is there.
//
//   ReverseStart start = start_reverse_thread(option, pack, true, requested, keep_on_gpu, events, shared, {});
//   if (auto* loading = std::get_if<ReverseStart::Loading>(&start.value)) {
//     if (auto got = loading->receiver.try_recv(); got && *got) state = std::move(*got);  // null: not loaded
//   }
//
// A session that has gone before the state arrives loses nothing: the thread hands the undelivered state
// over itself (its model kept for the next session when its placement may be kept).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "base/channel.h"
#include "engine/event.h"
#include "engine/other_side/check_placement.h"
#include "engine/other_side/records.h"
#include "engine/other_side/reverse_check.h"
#include "engine/shared_whisper/whisper_slot.h"
#include "engine/threads/engine_thread.h"
#include "runtime/accelerator.h"

namespace tavro::engine {

// ReverseResult: what the one-shot channel carries: the state, or null for "not loaded".
using ReverseResult = std::unique_ptr<ReverseCheck>;

// ReverseStart: what the session keeps of the start.
struct ReverseStart {
  struct Off {};  // no check for this session
  struct Loading {
    base::Receiver<ReverseResult> receiver;
    runtime::Accelerator requested = runtime::Cpu{};
  };
  struct Ready {  // the thread could not start and the placement ran on the caller's thread
    std::unique_ptr<ReverseCheck> state;
  };
  std::variant<Off, Loading, Ready> value;
};

// LoadingMark: the session's announcement in the shared Whisper slot that this start will load; cleared
// (claim_clear, so only while it still carries `id`) when the start ends.
struct LoadingMark {
  std::shared_ptr<WhisperSlot> slot;
  std::uint64_t id = 0;
};

// ReverseThreadEnv: the placement's environment and the starter of the thread (none: real threads).
struct ReverseThreadEnv {
  CheckPlaceEnv place;
  std::shared_ptr<ThreadStarter> threads;
};

// start_reverse_thread: Off (the mark cleared) without a pack or an option or with the check off. Otherwise
// starts the detached "tavro-reverse", which places the model (no claim given), sends the state or null, hands
// an undelivered state over, then clears the mark; answers Loading. When the thread cannot start the placement
// runs here: Ready with the state, or Off.
ReverseStart start_reverse_thread(std::optional<CheckOption> option, std::optional<OtherSidePack> pack, bool check_on,
                                  const runtime::Accelerator& requested, bool keep_on_gpu, base::Sender<Event> events,
                                  std::shared_ptr<WhisperSlot> shared, std::optional<LoadingMark> mark,
                                  ReverseThreadEnv env = {});

}  // namespace tavro::engine
