#include "engine_host/scripted/scripted_session.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <variant>

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "engine/context_store.h"
#include "engine/pack_slot.h"
#include "engine/shared_values.h"
#include "engine_host/payloads/event_decode.h"

namespace tavro::app::engine_host {
namespace {

using engine::Command;
using engine::Event;
using nlohmann::json;

constexpr std::string_view kLog = "scripted session";

std::string snake_case(std::string_view camel) {
  std::string out;
  for (const char c : camel) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      if (!out.empty()) out += '_';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

// command_names: the snake_case names of every command.
const std::set<std::string>& command_names() {
  static const std::set<std::string> names = [] {
    std::set<std::string> out;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (out.insert(command_script_name(
           Command{Command::Kind{std::in_place_index<I>, std::variant_alternative_t<I, Command::Kind>{}}})),
       ...);
    }
    (std::make_index_sequence<std::variant_size_v<Command::Kind>>{});
    return out;
  }();
  return names;
}

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

Result<ScriptStep> step_of(const json& line, std::uint64_t& at_ms) {
  if (!line.is_object()) return fail(ErrorKind::InvalidInput, "the line is not an object");
  for (const auto& [key, value] : line.items()) {
    if (key != "after_ms" && key != "event" && key != "emit" && key != "payload" && key != "on") {
      return fail(ErrorKind::InvalidInput, "unknown member \"" + key + "\"");
    }
  }
  const bool has_event = line.contains("event");
  const bool has_emit = line.contains("emit");
  if (has_event == has_emit) return fail(ErrorKind::InvalidInput, "a line holds one of \"event\" and \"emit\"");
  ScriptStep step;
  if (line.contains("on")) {
    const json& on = line["on"];
    if (!on.is_string() || command_names().count(on.get<std::string>()) == 0) {
      return fail(ErrorKind::InvalidInput, "unknown command " + on.dump());
    }
    if (has_emit || line.contains("after_ms")) {
      return fail(ErrorKind::InvalidInput, "an answer holds \"on\" and \"event\" only");
    }
    step.kind = ScriptStep::Kind::Answer;
    step.name = on.get<std::string>();
  } else {
    std::uint64_t after = 0;
    if (line.contains("after_ms")) {
      const auto value = base::json_unsigned(line["after_ms"]);
      if (!value) return fail(ErrorKind::InvalidInput, "\"after_ms\" is not an unsigned integer");
      after = *value;
    }
    at_ms = add_saturating(at_ms, after);
    step.at_ms = at_ms;
  }
  if (has_emit) {
    const json& emit = line["emit"];
    if (!emit.is_string() || emit.get<std::string>().empty()) {
      return fail(ErrorKind::InvalidInput, "\"emit\" is not an event name");
    }
    if (emit.get<std::string>() == "engine") {
      return fail(ErrorKind::InvalidInput, "\"emit\" names the engine's event: write it as \"event\"");
    }
    step.kind = ScriptStep::Kind::Emit;
    step.name = emit.get<std::string>();
    step.payload = line.value("payload", json::object());
    if (!step.payload.is_object()) return fail(ErrorKind::InvalidInput, "\"payload\" is not an object");
    return step;
  }
  if (line.contains("payload")) return fail(ErrorKind::InvalidInput, "only an \"emit\" line holds a \"payload\"");
  step.payload = line["event"];
  step.event = TAVRO_TRY(event_from_payload(step.payload));
  return step;
}

// ScriptedSession: the handle. The Controls it hands out send to `commands_`, which it reads while it waits.
class ScriptedSession final : public SessionHandle {
 public:
  ScriptedSession(std::vector<ScriptStep> steps, bool start_paused, app::core::Emitter& emitter, base::Clock& clock)
      : emitter_(emitter), start_(clock.now()), last_paused_(start_paused) {
    auto [commands_tx, commands_rx] = base::unbounded_channel<Command>();
    commands_ = std::move(commands_rx);
    controls_ = engine::Controls{.commands = std::move(commands_tx),
                                 .viewing = engine::make_flag(false),
                                 .pack_slot = std::make_shared<engine::PackSlot>(),
                                 .finishing = engine::make_flag(false),
                                 .paused = engine::make_flag(start_paused),
                                 .store = std::make_shared<engine::ContextStore>(engine::ContextTexts{}),
                                 .worker_takes_notes = true};
    for (ScriptStep& step : steps) {
      if (step.kind == ScriptStep::Kind::Answer) {
        answers_.push_back({std::move(step)});
      } else {
        timed_.push_back(std::move(step));
      }
    }
  }

  engine::Controls session_controls() override { return controls_; }

  SessionReceive session_receive(base::Duration limit, base::Clock& clock) override {
    const base::SteadyTime deadline = base::deadline_after(clock.now(), limit);
    for (;;) {
      paused_note();
      while (auto command = commands_.try_recv()) command_take(std::move(*command));
      if (!pending_.empty()) {
        Event event = std::move(pending_.front());
        pending_.pop_front();
        return event;
      }
      base::SteadyTime wake = deadline;
      if (next_ < timed_.size()) {
        const base::SteadyTime due = base::deadline_after(
            start_, std::chrono::milliseconds(
                        static_cast<std::int64_t>(std::min<std::uint64_t>(timed_[next_].at_ms, kMaxDelayMs))));
        if (clock.now() >= due) {
          ScriptStep& step = timed_[next_++];
          if (step.kind == ScriptStep::Kind::Emit) {
            (void)emitter_.emit_all(step.name, step.payload);
            continue;
          }
          return std::move(*step.event);
        }
        wake = std::min(wake, due);
      }
      if (clock.now() >= deadline) return SessionTimedOut{};
      auto command = commands_.recv_until(wake, clock);
      if (command) {
        command_take(std::move(*command));
      } else if (command.error() == base::RecvError::Closed) {
        clock.sleep_until(wake);
      }
    }
  }

 private:
  // kMaxDelayMs: a bound on a step's time that keeps the clock arithmetic in range (about 292 years).
  static constexpr std::uint64_t kMaxDelayMs = std::uint64_t{1} << 53;

  void paused_note() {
    const bool paused = engine::controls_paused(controls_);
    if (paused == last_paused_) return;
    last_paused_ = paused;
    base::log_line(kLog, paused ? "paused true" : "paused false");
  }

  void command_take(Command command) {
    const std::string name = command_script_name(command);
    // The screen's text goes with its name, as one JSON string: what the program read from the screen is
    // what the screen reading tests check.
    if (const auto* screen = std::get_if<Command::ScreenText>(&command.value)) {
      base::log_line(kLog, name + " " + base::dump_json(nlohmann::json(screen->text)));
    } else {
      base::log_line(kLog, name);
    }
    if (command.is<Command::Finish>()) {
      bool final_notes = false;
      while (answer(name, command)) {
        final_notes =
            final_notes || (!pending_.empty() && std::holds_alternative<Event::FinalNotes>(pending_.back().value));
      }
      if (!final_notes) pending_.push_back(Event{Event::FinalNotes{}});
      next_ = timed_.size();
      return;
    }
    (void)answer(name, command);
  }

  // answer: queues the event of the next unused answer to `name`; false when none is left.
  bool answer(const std::string& name, const Command& command) {
    const auto found =
        std::find_if(answers_.begin(), answers_.end(), [&](const Answer& a) { return !a.used && a.step.name == name; });
    if (found == answers_.end()) return false;
    found->used = true;
    json payload = found->step.payload;
    if (const auto* ask = std::get_if<Command::Ask>(&command.value)) {
      payload["id"] = ask->question_id;
      payload["question"] = ask->text;
    } else if (const auto* line = std::get_if<Command::Retranslate>(&command.value)) {
      payload["id"] = line->line;
    } else if (const auto* text = std::get_if<Command::RetranslateText>(&command.value)) {
      payload["id"] = text->line;
    }
    auto event = event_from_payload(payload);
    if (!event) {
      base::log_line(kLog, "line " + std::to_string(found->step.line) + ": " + event.error().message);
      return true;
    }
    pending_.push_back(std::move(*event));
    return true;
  }

  struct Answer {
    ScriptStep step;
    bool used = false;
  };

  app::core::Emitter& emitter_;
  base::SteadyTime start_;
  engine::Controls controls_;
  base::Receiver<Command> commands_;
  std::vector<ScriptStep> timed_;  // in file order
  std::vector<Answer> answers_;    // in file order
  std::size_t next_ = 0;           // the next timed step
  std::deque<Event> pending_;      // answers not yet received
  bool last_paused_ = false;
};

}  // namespace

std::string command_script_name(const Command& command) { return snake_case(engine::command_name(command)); }

Result<std::vector<ScriptStep>> script_parse(std::string_view text) {
  std::vector<ScriptStep> steps;
  std::uint64_t at_ms = 0;
  std::size_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (++number > kScriptMaxLines) {
      return fail(ErrorKind::InvalidInput, "test session: more than " + std::to_string(kScriptMaxLines) + " lines");
    }
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const auto step = [&]() -> Result<ScriptStep> {
      const json value = TAVRO_TRY(base::parse_json(line));
      return step_of(value, at_ms);
    }();
    if (!step) {
      return fail(ErrorKind::InvalidInput, "test session line " + std::to_string(number) + ": " + step.error().message);
    }
    steps.push_back(*step);
    steps.back().line = number;
  }
  return steps;
}

SessionStarter scripted_session_starter(std::filesystem::path path, app::core::Emitter& emitter, base::Clock& clock) {
  return [path = std::move(path), &emitter, &clock](engine::SessionConfig config,
                                                    const SessionStart&) -> Result<std::unique_ptr<SessionHandle>> {
    auto text = base::read_file(path, kScriptMaxBytes);
    if (!text) return fail(text.error().kind, "test session: " + text.error().message);
    std::vector<ScriptStep> steps = TAVRO_TRY(script_parse(*text));
    return std::make_unique<ScriptedSession>(std::move(steps), config.start_paused, emitter, clock);
  };
}

std::optional<std::filesystem::path> test_session_path(const base::EnvLookup& env) {
  if (!env) return std::nullopt;
  auto value = env("TAVRO_TEST_SESSION");
  if (!value || value->empty()) return std::nullopt;
  return std::filesystem::path(*value);
}

}  // namespace tavro::app::engine_host
