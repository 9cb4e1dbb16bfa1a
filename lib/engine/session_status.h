// The state of a live session as the application shows it: the payload of Event::Status.
//
//   events.send(Event{Event::Status{SessionStatus::Loading{"speech recognition"}}});
//   events.send(session_failure("internal error in translation: out of memory"));
//   status_state_name(status);   // "loading", ... the JSON "state" the engine host writes
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace tavro::engine {

// PermissionSource: whose recording permission changed; JSON "mic" and "system".
enum class PermissionSource : std::uint8_t { Mic = 0, System = 1 };

// permission_source_name: "mic" or "system".
std::string_view permission_source_name(PermissionSource source);

// SessionStatus: one state, with the members its JSON object carries.
struct SessionStatus {
  struct Loading {  // a load step begins ("speech recognition", "translation model", ...)
    std::string what;
    friend bool operator==(const Loading&, const Loading&) = default;
  };
  struct Listening {  // audio capture runs
    std::string device;
    friend bool operator==(const Listening&, const Listening&) = default;
  };
  struct Waiting {  // the session waits; the reason says for what
    std::string reason;
    friend bool operator==(const Waiting&, const Waiting&) = default;
  };
  struct Permission {  // the recording permission of the microphone or of the system sound changed
    PermissionSource source = PermissionSource::Mic;
    bool denied = false;
    bool phone = false;
    friend bool operator==(const Permission&, const Permission&) = default;
  };
  struct Paused {
    friend bool operator==(const Paused&, const Paused&) = default;
  };
  struct Failed {       // a thread failed or capture did not start
    std::string code;   // "engine" for failures inside the engine
    std::string error;  // the failure's text
    friend bool operator==(const Failed&, const Failed&) = default;
  };

  using Kind = std::variant<Loading, Listening, Waiting, Permission, Paused, Failed>;
  Kind value;

  // One constructor per kind, implicit on purpose, and the copies, moves and comparison: all defined in the .cpp,
  // so that the variant's machinery for its 6 kinds is compiled there once and not in every file that makes,
  // copies or compares one.
  SessionStatus() = default;
  SessionStatus(Kind kind);
  SessionStatus(Loading kind);
  SessionStatus(Listening kind);
  SessionStatus(Waiting kind);
  SessionStatus(Permission kind);
  SessionStatus(Paused kind);
  SessionStatus(Failed kind);
  SessionStatus(const SessionStatus&);
  SessionStatus(SessionStatus&&) noexcept;
  SessionStatus& operator=(const SessionStatus&);
  SessionStatus& operator=(SessionStatus&&) noexcept;
  ~SessionStatus();

  friend bool operator==(const SessionStatus&, const SessionStatus&);
};

// kEngineFailureCode: the code of a failure inside the engine.
inline constexpr std::string_view kEngineFailureCode = "engine";

// status_state_name: the JSON "state" of the status: "loading", "listening", "waiting", "permission",
// "paused" or "failed".
std::string_view status_state_name(const SessionStatus& status);

}  // namespace tavro::engine
