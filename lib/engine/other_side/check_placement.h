// Placing and loading the other side's check model: whether it can run at all, where it runs (wholly on the
// session's GPU, its decoder on the CPU with its encoder on that GPU, or wholly on the CPU), whether a model
// kept by an earlier session or shared by this one serves, and the ReverseCheck built around it. A check
// that cannot run answers "not loaded" (null) and, for the session's own language pair, says why with a
// "reverse-unheard" notice.
//
//   auto state = place_check_model(option, pack, true, runtime::DirectMl{.device = 0}, keep_on_gpu, events,
//                                  std::nullopt, shared, {.stop = session_stop});
//   if (state) state->stop = session_stop.get();   // else the check does not run this session
//
// Only one placement runs at a time in the process: it holds the kept slot's device claim, which travels
// with the state until its hand-over (reverse_start.h). Waiting for that claim gives up when `stop` rises.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "asr/error.h"
#include "asr/recognizer.h"
#include "base/channel.h"
#include "base/clock.h"
#include "engine/event.h"
#include "engine/models/kept_slot.h"
#include "engine/notice.h"
#include "engine/other_side/records.h"
#include "engine/other_side/reverse_check.h"
#include "engine/shared_values.h"
#include "engine/shared_whisper/whisper_slot.h"
#include "runtime/accelerator.h"

namespace tavro::engine {

// kCheckGpuMargin: the memory left free beside the check model on a GPU other than DirectML.
inline constexpr std::uint64_t kCheckGpuMargin = 600'000'000;
// kCheckCpuThreads: the fewest hardware threads on which the check model may run on the CPU.
inline constexpr unsigned kCheckCpuThreads = 8;

// CheckModelLoad: one load of the check model. `accelerator` is where it goes (Cpu for a split model's
// decoder), `encoder` the GPU of a split model's encoder; `parallelism` the machine's hardware threads (0:
// unknown), for the CPU threads of a load that moved off the requested GPU.
struct CheckModelLoad {
  std::filesystem::path folder;
  std::string language;
  runtime::Accelerator accelerator = runtime::Cpu{};
  runtime::Accelerator requested = runtime::Cpu{};
  std::optional<runtime::Accelerator> encoder;
  unsigned parallelism = 0;
};

using CheckModelLoader = std::function<asr::AsrResult<std::unique_ptr<asr::Recognizer>>(const CheckModelLoad&)>;

// CheckPlaceEnv: what placement reads besides its arguments; every member has the real default.
struct CheckPlaceEnv {
  KeptSlot* store = nullptr;  // none: kept_slot()
  // free_memory: the free bytes of a GPU, none when unknown. None: always unknown.
  std::function<std::optional<std::uint64_t>(const runtime::Accelerator&)> free_memory;
  std::function<unsigned()> parallelism;  // none: std::thread::hardware_concurrency
  CheckModelLoader load;                  // none: check_model_load
  // system_load: the system recognizer on the CPU for a language. None: asr::load_recognizer of that kind.
  std::function<asr::AsrResult<std::unique_ptr<asr::Recognizer>>(std::string_view language)> system_load;
  base::Clock* clock = &base::system_clock();  // the shared slot's 45 s and the state's clock
  SharedFlag stop;                             // the session's stop; none: never stops
};

// CheckFigures: what the choice of a place depends on, in bytes.
struct CheckFigures {
  runtime::Accelerator requested = runtime::Cpu{};
  std::uint64_t need = 0;             // the whole model on a device
  std::optional<std::uint64_t> free;  // on `requested`; none: unknown
  std::uint64_t encoder = 0;          // the encoder alone; 0 when its file is unreadable
  bool int8_pair = false;             // the folder has the int8 pair for the CPU
  unsigned threads = 0;               // hardware threads; 0 when unknown
};

// CheckChoice: where the model goes, or why it does not load, and the line logged about it (empty: none).
struct CheckChoice {
  struct Whole {
    runtime::Accelerator on;
    friend bool operator==(const Whole&, const Whole&) = default;
  };
  struct Split {  // the decoder on the CPU, the encoder on the requested GPU
    friend bool operator==(const Split&, const Split&) = default;
  };
  std::variant<Whole, Split, UnheardReason> value;
  std::string log;
  friend bool operator==(const CheckChoice&, const CheckChoice&) = default;
};

// check_choice: the decision on the figures. A Cpu request never loads (OnCpu, no line); unknown free memory
// puts the whole model on the request without a line. Otherwise the margin (600 MB, none on DirectML) decides
// between the whole model on the GPU, a split (the encoder fits), the whole model on the CPU (int8 pair and
// at least 8 threads) and NoRoom / NoCpuFiles, each with its line (MB of 10^6 bytes, rounded down). A split
// is chosen over a whole GPU model whenever the whole model would leave less than 600 MB free.
CheckChoice check_choice(const CheckFigures& figures);

// check_load_threads: the CPU threads of a load moved off its GPU: clamp(parallelism / 2, 4, 12).
int check_load_threads(unsigned parallelism);

// check_model_load: a Whisper check model. Without an encoder, load_recognizer_any on the one accelerator with
// the Whisper loading flag set for the load; with one, whisper_load_cpu (the decoder on the CPU, the encoder
// there). A CPU load for a GPU request, the split included, runs with check_load_threads CPU threads. Every
// setting of the calling thread is put back afterwards. Nothing is written in the folder.
asr::AsrResult<std::unique_ptr<asr::Recognizer>> check_model_load(const CheckModelLoad& load);

// reverse_unheard_notice: sends ReverseUnheard {language, reason} when the pack is the session's own pair;
// drops it otherwise. A closed channel is ignored.
void reverse_unheard_notice(const OtherSidePack& pack, base::Sender<Event>& events, std::string_view language,
                            UnheardReason reason);

// shared_claim_keep: the shared slot's load ticket when `chosen` equals `requested`; otherwise released (its
// waiters wake) and none, so that a split or CPU model never fills the shared slot.
std::optional<LoadTicket> shared_claim_keep(std::optional<LoadTicket> ticket, const runtime::Accelerator& chosen,
                                            const runtime::Accelerator& requested);

// check_model_share: `model` without a shared slot; with one, what shared_whisper_load gives back for the
// placement (a handle on the published model, or the model itself where it is not shared).
std::unique_ptr<asr::Recognizer> check_model_share(WhisperSlot* shared, const CheckPlacement& placement,
                                                   std::unique_ptr<asr::Recognizer> model);

// reverse_state_set_placement: records the store, and the placement only when `keep_on_gpu` is set or the
// placement uses no GPU: a state without one drops its model at the hand-over instead of keeping it.
void reverse_state_set_placement(ReverseCheck& state, const CheckPlacement& placement, bool keep_on_gpu,
                                 KeptSlot& store);

// reverse_state_set_claim: releases the claim the state holds, then holds `claim`.
void reverse_state_set_claim(ReverseCheck& state, PlacementClaim claim);

// place_check_model: the check model for the other side, or null (not loaded). Not loaded without a pack, with
// the check off, for a Cpu request with a found pack, without an option; for the turns, a system recognizer on
// the CPU (own pair only); otherwise only for a Korean, Japanese or Chinese other side. A Whisper option tries
// the shared slot first (a real-time handle serves at once), then takes the placement claim (`claim`, or a
// wait that gives up without a notice when the stop rises), reuses a kept split model as it was, chooses with
// check_choice, takes the kept model of the same placement or loads one (a GPU model must be real-time, a CPU
// one not too slow) and builds the state with its placement and claim. Every not-loaded answer releases the
// claim and the shared ticket.
std::unique_ptr<ReverseCheck> place_check_model(const std::optional<CheckOption>& option,
                                                const std::optional<OtherSidePack>& pack, bool check_on,
                                                const runtime::Accelerator& requested, bool keep_on_gpu,
                                                base::Sender<Event>& events, std::optional<PlacementClaim> claim,
                                                const std::shared_ptr<WhisperSlot>& shared,
                                                const CheckPlaceEnv& env = {});

// check_model_preload: with `warm`, a Whisper option and a pack, places the model as a session would (check
// on, kept on the GPU, its own unread events, no shared slot) and hands it to the store at once, so that the
// session's placement takes it instead of loading. Otherwise only releases `claim`.
void check_model_preload(const std::optional<CheckOption>& option, const std::optional<OtherSidePack>& pack, bool warm,
                         const runtime::Accelerator& requested, PlacementClaim claim, const CheckPlaceEnv& env = {});

}  // namespace tavro::engine
