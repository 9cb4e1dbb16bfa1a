/*
 * Finds a place for the check model, obtains the model and wraps it in a ReverseCheck.
 * place_check_model drives the work: it passes the gates, tries the shared slot, takes the
 * placement claim, lets check_choice weigh the memory figures, then reuses a kept model or calls
 * the loader. Two things must be given back on the way out: the claim, which a local guard
 * releases unless the finished state took it over, and the shared load ticket, which is held until
 * the model has been offered to the slot. Thread-wide load settings are changed only inside small
 * scope objects that restore them.
 */
#include "engine/other_side/check_placement.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "asr/loader.h"
#include "asr/whisper/files.h"
#include "asr/whisper/whisper.h"
#include "base/log.h"
#include "runtime/session_builder.h"

namespace tavro::engine {
namespace {

using namespace std::chrono_literals;

// Rounds down, so 1,999,999,999 bytes read as 1999 MB. Only logs and notices use it; the decisions
// compare bytes.
std::uint64_t mb(std::uint64_t bytes) { return bytes / 1'000'000; }

std::string mb_text(std::uint64_t bytes) { return std::to_string(mb(bytes)) + " MB"; }

// Leaves the optional empty, so a second call, or a call after the claim has moved into a state,
// does nothing. A claim without a store is just cleared.
void release_claim(std::optional<PlacementClaim>& claim) {
  if (claim && claim->store) claim->store->waiter_slot_release(claim->guard);
  claim.reset();
}

// The fallback test comes first: a fallback pack counts as Found even when own_pair is set too.
PackOrigin origin_of(const OtherSidePack& pack) {
  if (pack.fallback) return PackOrigin::Found;
  return pack.own_pair ? PackOrigin::OwnPair : PackOrigin::SessionPack;
}

// CpuThreadsFor: the calling thread's CPU-thread override for one load, put back when it goes.
class CpuThreadsFor {
 public:
  // Reads the old override before replacing it. With no thread count given, neither the
  // constructor nor the destructor touches the setting.
  explicit CpuThreadsFor(std::optional<int> threads) : saved_(runtime::cpu_threads_override()), set_(threads) {
    if (set_) runtime::set_cpu_threads_override(set_);
  }
  // Tests set_, not saved_: an old value of "none" must also be written back, or the load's thread
  // count would stay on this thread.
  ~CpuThreadsFor() {
    if (set_) runtime::set_cpu_threads_override(saved_);
  }
  // A copy would restore the setting a second time, possibly over a newer value.
  CpuThreadsFor(const CpuThreadsFor&) = delete;
  CpuThreadsFor& operator=(const CpuThreadsFor&) = delete;

 private:
  std::optional<int> saved_;
  std::optional<int> set_;
};

// WhisperFlagFor: the Whisper loading flag set for one load, put back when it goes.
class WhisperFlagFor {
 public:
  // The old value is saved before the body sets the flag, so a nested scope puts back true and
  // leaves the outer one in force.
  WhisperFlagFor() : saved_(asr::whisper_tls_flag()) { asr::set_whisper_tls_flag(true); }
  ~WhisperFlagFor() { asr::set_whisper_tls_flag(saved_); }
  WhisperFlagFor(const WhisperFlagFor&) = delete;
  WhisperFlagFor& operator=(const WhisperFlagFor&) = delete;

 private:
  bool saved_;
};

// Takes over the model. The result has no store, placement or claim yet; place_check_model adds
// them for a model that it placed itself. env.clock must not be null.
std::unique_ptr<ReverseCheck> build_state(std::unique_ptr<asr::Recognizer> model, const OtherSidePack& pack,
                                          const runtime::Accelerator& on, const CheckPlaceEnv& env) {
  auto state = std::make_unique<ReverseCheck>(reverse_check_new(std::move(model), pack.pack, on, *env.clock));
  state->pack_origin = origin_of(pack);
  // A Cpu request never gets this far, so a model on the CPU stands in for the GPU asked for.
  if (state->runs_on == RunsOn::Cpu) state->runs_on = RunsOn::CpuInsteadOfGpu;
  state->prompt_applied = true;
  return state;
}

// Needs neither the store nor the claim, so the state carries none; a claim the caller brought
// goes back when place_check_model returns. Without the own pair it ends before loading anything.
std::unique_ptr<ReverseCheck> place_turns(const std::shared_ptr<const Turns>& turns, const OtherSidePack& pack,
                                          base::Sender<Event>& events, const CheckPlaceEnv& env) {
  if (!pack.own_pair) return nullptr;
  const std::string language(pack.pack.source);
  auto model = env.system_load ? env.system_load(language)
                               : asr::load_recognizer(asr::RecognizerKind::System, {}, language, runtime::Cpu{});
  if (!model) {
    reverse_unheard_notice(pack, events, language, UnheardReason::Failed{model.error().display()});
    return nullptr;
  }
  auto state =
      std::make_unique<ReverseCheck>(reverse_check_new(std::move(*model), pack.pack, runtime::Cpu{}, *env.clock));
  state->turns = turns;
  state->pack_origin = PackOrigin::OwnPair;
  state->runs_on = RunsOn::Cpu;
  state->prompt_applied = true;
  return state;
}

// take_shared: a real-time handle on the shared model, or none with the ticket to load it when one came.
std::unique_ptr<asr::Recognizer> take_shared(WhisperSlot& slot, const WhisperSettings& wanted,
                                             std::optional<LoadTicket>& ticket, const CheckPlaceEnv& env) {
  WhisperTake taken = shared_whisper_take(slot, wanted, kSharedWhisperWait, *env.clock);
  // Three outcomes: a handle fast enough to use, a ticket that makes this placement the loader, or
  // neither, in which case the placement carries on by itself without a ticket.
  if (auto* handle = std::get_if<std::unique_ptr<Handle>>(&taken)) {
    if (*handle && (*handle)->speed() == asr::DeviceSpeed::RealTime) return std::move(*handle);
    return nullptr;  // a slower shared model is dropped, and this placement shares nothing
  }
  // Moved to the caller's optional because the right to load must outlive `taken`.
  if (auto* load = std::get_if<LoadTicket>(&taken)) ticket.emplace(std::move(*load));
  return nullptr;
}

// A Limited model passes on the CPU but fails on a GPU, where anything below real time is refused.
// A split model is judged by its decoder's place, the CPU.
bool speed_allowed(const asr::Recognizer& model, const runtime::Accelerator& on) {
  if (runtime::is_gpu(on)) return model.speed() == asr::DeviceSpeed::RealTime;
  return model.speed() != asr::DeviceSpeed::TooSlow;
}

}  // namespace

// Works on the figures alone, so it can be tested without a GPU. With a need of 2000 MB, an
// encoder of 800 MB and a usable CPU, CUDA wants 2600 MB free for the whole model and 1400 MB for
// a split; below 1400 MB the whole model goes to the CPU.
CheckChoice check_choice(const CheckFigures& f) {
  if (!runtime::is_gpu(f.requested)) return {.value = UnheardReason{UnheardReason::OnCpu{}}, .log = {}};
  if (!f.free) return {.value = CheckChoice::Whole{f.requested}, .log = {}};
  const std::uint64_t free = *f.free;
  const std::uint64_t margin = std::holds_alternative<runtime::DirectMl>(f.requested) ? 0 : kCheckGpuMargin;
  const std::uint64_t wanted = f.need + margin;
  const std::uint64_t encoder_wanted = f.encoder + margin;
  const bool cpu_ok = f.int8_pair && f.threads >= kCheckCpuThreads;
  // A split also needs cpu_ok because its decoder runs on the CPU. The test for zero stops an
  // unreadable encoder from seeming to fit in the margin alone.
  const bool encoder_fits = cpu_ok && f.encoder > 0 && free >= encoder_wanted;
  const std::string on = runtime::accelerator_fmt(f.requested);
  const std::string free_text = mb_text(free) + " free on " + on;

  const auto split = [&] {
    return CheckChoice{.value = CheckChoice::Split{},
                       .log = "the other side's check runs on CPU with its encoder on " + on + ": " + free_text + ", " +
                              mb_text(f.need) + " needed for the whole model, " + mb_text(encoder_wanted) +
                              " wanted free for its encoder"};
  };
  const auto whole = [&](const runtime::Accelerator& where) {
    return CheckChoice{.value = CheckChoice::Whole{where},
                       .log = "the other side's check runs on " + runtime::accelerator_fmt(where) + ": " + free_text +
                              ", " + mb_text(f.need) + " needed, " + mb_text(wanted) + " wanted free"};
  };
  // With room for the whole model a split can still win, in practice on DirectML: 2300 MB free
  // covers a need of 2000 MB but is under 2600 MB. On other GPUs `wanted` already holds the
  // margin, so the inner test cannot pass.
  if (free >= wanted) {
    // The split test uses the full margin on every GPU, DirectML included.
    if (encoder_fits && free < f.need + kCheckGpuMargin) return split();
    return whole(f.requested);
  }
  if (encoder_fits) return split();
  if (cpu_ok) return whole(runtime::Cpu{});
  std::string line = "the other side's check is not loaded: " + free_text + ", " + mb_text(wanted) + " wanted free";
  // Blames the files only when they are the sole obstacle to the CPU. With 7 threads the answer is
  // NoRoom, whether or not the int8 pair is there.
  if (f.threads >= kCheckCpuThreads && !f.int8_pair) {
    return {.value = UnheardReason{UnheardReason::NoCpuFiles{.free_mb = mb(free), .needed_mb = mb(wanted)}},
            .log = line + ", and its int8 files for the CPU are missing"};
  }
  return {.value = UnheardReason{UnheardReason::NoRoom{.free_mb = mb(free), .needed_mb = mb(wanted)}},
          .log = std::move(line)};
}

// Halving before the cast keeps the value within int. An unknown count of 0 becomes 4 threads, 16
// becomes 8 and 64 stops at 12.
int check_load_threads(unsigned parallelism) { return std::clamp(static_cast<int>(parallelism / 2), 4, 12); }

asr::AsrResult<std::unique_ptr<asr::Recognizer>> check_model_load(const CheckModelLoad& load) {
  std::optional<int> threads;
  // Only a load that left the requested GPU gets its own thread count; a CPU load for a CPU
  // request keeps the calling thread's setting.
  if (!runtime::is_gpu(load.accelerator) && runtime::is_gpu(load.requested)) {
    threads = check_load_threads(load.parallelism);
  }
  // Declared ahead of the encoder branch so that it covers both ways of loading.
  CpuThreadsFor override(threads);
  if (load.encoder) {
    auto whisper = asr::whisper_load_cpu(load.folder, load.language, *load.encoder);
    if (!whisper) return std::unexpected(std::move(whisper.error()));
    return std::make_unique<asr::Whisper>(std::move(*whisper));
  }
  WhisperFlagFor flag;
  // The list offers no second accelerator, because the memory decision was made for this one
  // place.
  const runtime::Accelerator only[] = {load.accelerator};
  auto loaded = asr::load_recognizer_any(asr::RecognizerKind::Whisper, load.folder, load.language, only);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  return std::move(loaded->recognizer);
}

void reverse_unheard_notice(const OtherSidePack& pack, base::Sender<Event>& events, std::string_view language,
                            UnheardReason reason) {
  if (!pack.own_pair) return;
  (void)events.send(
      notice_event(Notice{Notice::ReverseUnheard{.language = std::string(language), .reason = std::move(reason)}}));
}

// A split reaches here with Cpu as `chosen`, so one comparison turns away both split and CPU
// models.
std::optional<LoadTicket> shared_claim_keep(std::optional<LoadTicket> ticket, const runtime::Accelerator& chosen,
                                            const runtime::Accelerator& requested) {
  if (ticket && chosen == requested) return ticket;
  return std::nullopt;  // a ticket given up here releases itself and wakes the slot's waiters
}

// Doesn't receive the load ticket: place_check_model keeps it alive across this call and drops it
// afterwards.
std::unique_ptr<asr::Recognizer> check_model_share(WhisperSlot* shared, const CheckPlacement& placement,
                                                   std::unique_ptr<asr::Recognizer> model) {
  if (!shared) return model;
  const WhisperSettings settings{.model_path = placement.folder,
                                 .flags = placement.flag,
                                 .language = placement.language,
                                 .accelerator = placement.accelerator};
  return shared_whisper_load(*shared, settings, std::move(model));
}

void reverse_state_set_placement(ReverseCheck& state, const CheckPlacement& placement, bool keep_on_gpu,
                                 KeptSlot& store) {
  state.store = &store;
  // A split placement has Cpu as its accelerator, so the encoder has to be looked at as well to
  // see that it uses a GPU.
  const bool uses_gpu = placement.encoder || runtime::is_gpu(placement.accelerator);
  if (keep_on_gpu || !uses_gpu) state.placement = placement;
}

void reverse_state_set_claim(ReverseCheck& state, PlacementClaim claim) {
  // Must come before the assignment, which would otherwise overwrite the old guard and leave
  // nothing to release it with.
  check_claim_release(state);
  state.claim = claim;
}

std::unique_ptr<ReverseCheck> place_check_model(const std::optional<CheckOption>& option,
                                                const std::optional<OtherSidePack>& pack, bool check_on,
                                                const runtime::Accelerator& requested, bool keep_on_gpu,
                                                base::Sender<Event>& events, std::optional<PlacementClaim> claim,
                                                const std::shared_ptr<WhisperSlot>& shared, const CheckPlaceEnv& env) {
  // From here on every "not loaded" answer gives the claim back.
  struct ClaimBack {
    // A reference, so at exit it sees the claim as it is then: one acquired further down is
    // released too, and one handed to the state is already gone.
    std::optional<PlacementClaim>& claim;
    ~ClaimBack() { release_claim(claim); }
  } claim_back{claim};

  if (!pack || !check_on) return nullptr;
  if (!runtime::is_gpu(requested) && pack->fallback) return nullptr;
  if (!option) return nullptr;
  // Comes before the language gate, so the turns also serve languages that the Whisper check does
  // not, such as English.
  if (const auto* turns = std::get_if<CheckOption::Turns>(&option->value)) {
    return place_turns(turns->turns, *pack, events, env);
  }
  const std::string language(pack->pack.source);
  if (!asr::is_cjk_language(language)) return nullptr;
  if (std::holds_alternative<CheckOption::NotInstalled>(option->value)) {
    reverse_unheard_notice(*pack, events, language, UnheardReason::NotInstalled{});
    return nullptr;
  }
  const auto& whisper = std::get<CheckOption::Whisper>(option->value);

  // Declared after claim_back and so destroyed before it: on an early return the ticket goes
  // first, then the claim.
  std::optional<LoadTicket> ticket;
  if (shared) {
    const WhisperSettings wanted{
        .model_path = whisper.folder, .flags = whisper.flag, .language = language, .accelerator = requested};
    if (auto handle = take_shared(*shared, wanted, ticket, env)) {
      auto state = build_state(std::move(handle), *pack, requested, env);
      // Replaces what build_state derived; a shared handle is recorded as running on the GPU.
      state->runs_on = RunsOn::Gpu;
      return state;
    }
  }

  // A claim that came with its own store decides, since it can only be given back where it was
  // taken.
  KeptSlot& store = claim && claim->store ? *claim->store : (env.store ? *env.store : kept_slot());
  if (!claim) {
    const std::optional<ClaimGuard> guard = store.device_claim_wait_unless(env.stop.get());
    if (!guard) return nullptr;  // the session stopped while another placement held the claim
    claim = PlacementClaim{.store = &store, .guard = *guard};
  }

  CheckPlacement placement{.folder = whisper.folder, .flag = whisper.flag, .language = language};
  // Reads just the key, for example "ko/0" as its second part; the model stays in the store until
  // device_claim_finish.
  const std::optional<RecognizerKey> kept =
      store.kept_key_peek(whisper.folder, language + "/" + std::to_string(whisper.flag));
  const unsigned threads = env.parallelism ? env.parallelism() : std::thread::hardware_concurrency();
  // A kept split on the requested GPU skips the figures and keeps its shape, whatever memory is
  // free now.
  if (kept && kept->in_use && runtime::is_gpu(requested) && *kept->in_use == requested) {
    base::log_line("tavro-engine", "the other side's check runs on CPU with its encoder on " +
                                       runtime::accelerator_fmt(requested) + ": kept from the last run");
    placement.accelerator = runtime::Cpu{};
    placement.encoder = requested;
  } else {
    CheckFigures figures{
        .requested = requested,
        .need = asr::recognizer_memory_needed(asr::RecognizerKind::Whisper, whisper.folder),
        .encoder = asr::whisper_encoder_memory_needed(whisper.folder),
        .int8_pair = asr::whisper_model_files(whisper.folder, runtime::Cpu{}).first == asr::kWhisperEncoderInt8File,
        .threads = threads};
    // Without a reading, `free` stays empty and the whole model goes to the GPU. A reading of 700
    // MB beside a kept model of 2000 MB counts as 2700 MB, enough for the 2600 MB CUDA wants.
    if (runtime::is_gpu(requested) && env.free_memory) figures.free = env.free_memory(requested);
    // A whole model kept on this GPU gives its memory back when it is reused.
    if (figures.free && kept && !kept->in_use && runtime::is_gpu(kept->asked) && kept->asked == requested) {
      *figures.free += figures.need;
    }
    CheckChoice choice = check_choice(figures);
    if (!choice.log.empty()) base::log_line("tavro-engine", choice.log);
    if (auto* reason = std::get_if<UnheardReason>(&choice.value)) {
      reverse_unheard_notice(*pack, events, language, std::move(*reason));
      return nullptr;
    }
    if (const auto* whole = std::get_if<CheckChoice::Whole>(&choice.value)) {
      placement.accelerator = whole->on;
    } else {
      placement.accelerator = runtime::Cpu{};
      placement.encoder = requested;
    }
  }
  ticket = shared_claim_keep(std::move(ticket), placement.accelerator, requested);
  WhisperSlot* share_into = shared ? shared.get() : nullptr;

  // The claim stays held through the load below, so another placement waits instead of loading
  // beside this one.
  std::unique_ptr<asr::Recognizer> model = store.device_claim_finish(claim->guard, placement_key(placement));
  if (!model) {
    const CheckModelLoad load{.folder = whisper.folder,
                              .language = language,
                              .accelerator = placement.accelerator,
                              .requested = requested,
                              .encoder = placement.encoder,
                              .parallelism = threads};
    auto loaded = env.load ? env.load(load) : check_model_load(load);
    if (!loaded) {
      reverse_unheard_notice(*pack, events, language, UnheardReason::Failed{loaded.error().display()});
      return nullptr;
    }
    // The null test must come first. A model taken from the store does not pass through this speed
    // test again.
    if (!*loaded || !speed_allowed(**loaded, placement.accelerator)) {
      reverse_unheard_notice(*pack, events, language, UnheardReason::OnCpu{});
      return nullptr;
    }
    model = std::move(*loaded);
  }
  model = check_model_share(share_into, placement, std::move(model));
  // Kept until the model has been offered to the slot, so waiters do not wake before that.
  ticket.reset();

  auto state = build_state(std::move(model), *pack, placement.accelerator, env);
  reverse_state_set_placement(*state, placement, keep_on_gpu, store);
  // Emptying the local claim is what stops ClaimBack from releasing it at return, while the state
  // still depends on it.
  reverse_state_set_claim(*state, *std::exchange(claim, std::nullopt));
  return state;
}

void check_model_preload(const std::optional<CheckOption>& option, const std::optional<OtherSidePack>& pack, bool warm,
                         const runtime::Accelerator& requested, PlacementClaim claim, const CheckPlaceEnv& env) {
  const bool whisper = option && std::holds_alternative<CheckOption::Whisper>(option->value);
  if (!warm || !whisper || !pack) {
    // A named optional, because release_claim clears the one it is given.
    std::optional<PlacementClaim> held = claim;
    release_claim(held);
    return;
  }
  // The receiver stays alive during the placement, and any notices vanish with it.
  auto [events, unread] = base::unbounded_channel<Event>();
  // Dropping the state hands its model to the store.
  (void)place_check_model(option, pack, true, requested, true, events, claim, nullptr, env);
}

}  // namespace tavro::engine
