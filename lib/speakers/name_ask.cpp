/*
 * Finds the name a speaker gives for themselves, with the line's own pattern as gate first and as
 * fallback last. Only a line that passes intro_found costs a model request, and a readable answer
 * from the model is final.
 */
#include "speakers/name_ask.h"

#include <vector>

#include "speakers/internal/text.h"
#include "speakers/names.h"

namespace tavro::speakers {

const std::string_view kOwnNamePrompt =
    "You read one utterance from a single speaker in a meeting. If the speaker states THEIR OWN name (e.g. \"I'm "
    "David\", \"my name is Laura\", \"Andrew here\"), return it. Ignore names of other people, people being "
    "addressed, and phrases like \"I'm sure\". Answer JSON only: {\"name\": \"David\"} or {\"name\": null}.";

std::optional<std::string> own_name(NameModel* model, std::string_view line_in) {
  // Repaired once, so the patterns and the model read the same valid UTF-8.
  const std::string line = internal::valid_text(line_in);
  if (!intro_found(line)) return std::nullopt;
  if (model != nullptr) {
    const std::vector<ChatTurn> turns = {{std::string(kOwnNamePrompt), TurnRole::System}, {line, TurnRole::User}};
    auto answer = model->chat(turns, kOwnNameTokens);
    if (answer) {
      ReplyName reply = name_from_reply(*answer);
      if (reply.kind == ReplyName::Kind::Name) return std::move(reply.name);
      // A clear "no name" ends here; an unreadable reply goes on to the pattern.
      if (reply.kind == ReplyName::Kind::NoName) return std::nullopt;
    }
  }
  auto introduced = intro_matches(line);
  if (!introduced) return std::nullopt;
  return short_name(*introduced);
}

}  // namespace tavro::speakers
