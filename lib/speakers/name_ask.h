// Asking the local language model whether a speaker states their own name. A line that looks like a
// self-introduction (intro_found) is sent with a fixed prompt; the JSON answer is read with name_from_reply, and
// the self-introduction pattern of the line itself (intro_matches) stands in when there is no model, the request
// fails or the answer cannot be read.
//
// The model is reached through NameModel, the shape of the translation engine's chat call (messages and a token
// limit in, the answer text out); the engine wraps its TranslationModel in one, tests script one.
//
//   class EngineNames : public tavro::speakers::NameModel { ... };   // calls the engine's model
//   if (auto name = tavro::speakers::own_name(&engine_names, line)) label_speaker(speaker, *name);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tavro::speakers {

// TurnRole and ChatTurn: one turn of a chat request, as the translation engine's ChatMessage (role byte 0 system,
// 1 user, 2 assistant).
enum class TurnRole : std::uint8_t { System = 0, User = 1, Assistant = 2 };

struct ChatTurn {
  std::string text;
  TurnRole role = TurnRole::User;

  friend bool operator==(const ChatTurn&, const ChatTurn&) = default;
};

// NameModel: one plain chat request without the translation adapter. Returns the answer text, or the error that
// ended the request (a stopped request included).
class NameModel {
 public:
  virtual ~NameModel() = default;
  [[nodiscard]] virtual Result<std::string> chat(std::span<const ChatTurn> turns, std::int32_t max_tokens) = 0;
};

inline constexpr std::int32_t kOwnNameTokens = 40;

// kOwnNamePrompt: the system turn of the request; the line is the user turn.
extern const std::string_view kOwnNamePrompt;

// own_name: the name the speaker of `line` introduces, as a short plain label (short_name). Nullopt without asking
// when the line does not look like a self-introduction. With a model (`model` may be null): its answer's name;
// nullopt when the answer says there is none; the pattern's name when the request fails or the answer is
// Unusable. The pattern's name passes short_name too.
std::optional<std::string> own_name(NameModel* model, std::string_view line);

}  // namespace tavro::speakers
