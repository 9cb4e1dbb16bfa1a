#include "meeting/ended/ended_commands.h"

#include <optional>
#include <string>
#include <variant>

#include "base/unicode.h"
#include "core/app.h"
#include "core/engine_slot/meeting_preview.h"
#include "core/engine_slot/session_operations.h"
#include "core/state/app_state.h"
#include "core/state/status_slots.h"
#include "engine/controls.h"

namespace tavro::app::meeting {
namespace {

using nlohmann::json;

bool sample_card(core::App& app) {
  const std::optional<json> card = core::ended_card_get(app.state());
  if (!card || !card->is_object()) return false;
  const auto sample = card->find("sample");
  return sample != card->end() && sample->is_boolean() && sample->get<bool>();
}

// preview_answers: the preview's made-up answer, sent later from its own thread; none while it has none.
void preview_answers(core::App& app, std::uint64_t id, const std::string& question) {
  const core::MeetingPreview& preview = core::program_preview(app);
  json answer = preview.preview_answer(id, question, preview.preview_last_line());
  if (!answer.is_null()) preview.preview_emit_later(app, std::move(answer));
}

}  // namespace

void ended_ask(core::App& app, std::uint64_t id, std::string_view question) {
  const std::string asked(base::trim_white_space(question));
  if (asked.empty()) return;
  core::AskLinkState link = core::ask_link_get(app.state().engine, app.clock());
  if (auto* controls = std::get_if<engine::Controls>(&link)) {
    engine::controls_ask(*controls, id, asked);
  } else if (std::holds_alternative<core::AskLinkOpen>(link) || sample_card(app)) {
    preview_answers(app, id, asked);
  } else {
    (void)app.emitter().emit_all("engine",
                                 {{"kind", "answer"}, {"id", id}, {"question", asked}, {"outcome", "closed"}});
  }
}

Result<void> ended_commands_add(core::CommandHandlers& handlers) {
  TAVRO_TRY(handlers.add({"ended_card", [](const core::CommandContext& call) -> core::CommandResult {
                            std::optional<json> card = core::ended_card_get(call.app.state());
                            return card ? std::move(*card) : json(nullptr);
                          }}));
  return handlers.add({"ended_ask", [](const core::CommandContext& call) -> core::CommandResult {
                         ended_ask(call.app, call.args.u64("id"), call.args.text("question"));
                         return nullptr;
                       }});
}

}  // namespace tavro::app::meeting
