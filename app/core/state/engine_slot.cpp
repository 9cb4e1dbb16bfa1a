#include "core/state/engine_slot.h"

#include <string>

#include "core/fatal.h"

namespace tavro::app::core {
namespace {

// state_is: whether `status` is an object whose "state" is the string `word`.
bool state_is(const nlohmann::json& status, std::string_view word) noexcept {
  if (!status.is_object()) return false;
  const auto state = status.find("state");
  return state != status.end() && state->is_string() && state->get_ref<const std::string&>() == word;
}

// stop_and_join: what every stop does with a host taken out of the slot, outside the slot's locks.
void stop_and_join(HostRun& host) {
  engine::raise_flag(host.flags.stop);
  host.sender.reset();
  host.thread.join();
}

}  // namespace

EngineSlot::EngineSlot(std::shared_ptr<engine::LiveWarmShare> warm) : cells_(host_cells_new(std::move(warm))) {}

EngineSlot::~EngineSlot() { engine_stop(); }

bool EngineSlot::engine_present() const {
  return run_.read([](const std::optional<HostRun>& run) noexcept {
    return run && !engine::flag_is_set(run->flags.ending) && !run->thread.returned();
  });
}

bool EngineSlot::engine_expected() const { return engine_present() || cells_.pending_restarts->load() > 0; }

bool EngineSlot::engine_alive() const { return engine_present() && !status_failed(); }

bool EngineSlot::session_live() const {
  return run_.read([](const std::optional<HostRun>& run) noexcept {
    if (!run || run->thread.returned()) return false;
    return !engine::flag_is_set(run->flags.ending) || !engine::flag_is_set(run->flags.lingering);
  });
}

bool EngineSlot::engine_loading() const {
  if (!engine_alive()) return false;
  return cells_.status->read(
      [](const std::optional<nlohmann::json>& status) noexcept { return !status || state_is(*status, "loading"); });
}

bool EngineSlot::status_failed() const {
  return cells_.status->read(
      [](const std::optional<nlohmann::json>& status) noexcept { return status && state_is(*status, "failed"); });
}

std::uint8_t EngineSlot::engine_capture_state() const {
  if (!engine_alive()) return kModelNone;
  return model_kind_.copy();
}

std::optional<engine::Controls> EngineSlot::engine_controls() const { return cells_.controls->copy(); }

bool EngineSlot::host_installed() const {
  return run_.read([](const std::optional<HostRun>& run) noexcept { return run.has_value(); });
}

void EngineSlot::engine_stop() {
  std::optional<HostRun> taken = run_.take();
  if (taken) stop_and_join(*taken);
}

void EngineSlot::engine_stop_with(bool stop_now) {
  std::optional<HostRun> taken;
  run_.with([&taken, stop_now](std::optional<HostRun>& run) noexcept {
    if (!run || !engine::flag_is_set(run->flags.lingering)) return;
    engine::raise_flag(run->flags.release);
    if (stop_now) taken = std::exchange(run, std::nullopt);
  });
  if (taken) stop_and_join(*taken);
}

bool EngineSlot::engine_stop_within(base::Duration timeout, base::Clock& clock) {
  std::optional<HostRun> taken = run_.take();
  if (!taken) return true;
  engine::raise_flag(taken->flags.stop);
  taken->sender.reset();
  const base::SteadyTime deadline = base::deadline_after(clock.now(), timeout);
  while (!taken->thread.returned() && clock.now() < deadline) clock.sleep_for(kStopCheckEvery);
  if (taken->thread.returned()) {
    taken->thread.join();
    return true;
  }
  let_go_.with([&taken](std::vector<HostThread>& hosts) noexcept { hosts.push_back(std::move(taken->thread)); });
  return false;
}

bool EngineSlot::host_let_go() const {
  return let_go_.read([](const std::vector<HostThread>& hosts) noexcept { return !hosts.empty(); });
}

void EngineSlot::host_ending_raise() {
  run_.with([](std::optional<HostRun>& run) noexcept {
    if (run) engine::raise_flag(run->flags.ending);
  });
}

bool EngineSlot::host_install(const HostPrepare& prepare) {
  return run_.with([this, &prepare](std::optional<HostRun>& run) noexcept {
    std::optional<HostBody> body = prepare();
    if (!body) return false;
    std::optional<HostThread> previous;
    if (run) {
      engine::raise_flag(run->flags.stop);
      run->sender.reset();
      previous = std::move(run->thread);
      run.reset();
    }
    auto [sender, receiver] = base::unbounded_channel<GlossaryUpdate>();
    HostFlags flags = host_flags_new();
    const std::uint64_t number = run_count_.fetch_add(1);
    cells_.status->replace(std::nullopt);
    auto [gate, previous_gate] = gate_swap();
    auto thread = host_thread_spawn(
        {.previous = std::move(previous),
         .previous_gate = std::move(previous_gate),
         .gate = std::move(gate),
         .start = {.flags = flags, .messages = std::move(receiver), .number = number, .cells = cells_},
         .body = std::move(*body)});
    if (!thread) fatal("failed to spawn thread");
    run = HostRun{.sender = std::move(sender), .flags = std::move(flags), .thread = std::move(*thread)};
    return true;
  });
}

std::pair<std::shared_ptr<Gate>, std::shared_ptr<Gate>> EngineSlot::gate_swap() {
  auto fresh = std::make_shared<Gate>();
  std::shared_ptr<Gate> previous =
      gate_.with([&fresh](std::shared_ptr<Gate>& latest) noexcept { return std::exchange(latest, fresh); });
  return {std::move(fresh), std::move(previous)};
}

void EngineSlot::engine_send_glossaries(std::string_view glossary, std::string_view team_glossary) {
  GlossaryUpdate update{.glossary = std::string(glossary), .team_glossary = std::string(team_glossary)};
  run_.with([&update](std::optional<HostRun>& run) noexcept {
    if (run) (void)run->sender.send(std::move(update));
  });
}

}  // namespace tavro::app::core
