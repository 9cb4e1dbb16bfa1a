#include "core/state_steps.h"

#include <optional>

#include "core/app.h"
#include "core/emitter.h"
#include "core/state/app_state.h"
#include "core/windows/windows.h"

namespace tavro::app::core {

EventFollower kept_lines_follower(App& app, std::uint64_t run) {
  return {.name = "kept_lines", .follow = [&app, run](EventPass& pass) {
            app.state().kept_lines.with([&](KeptLines& lines) noexcept {
              kept_lines_add(lines, run, pass.payload);  // the payload gets its run
              if (pass.masked) kept_lines_add(lines, run, *pass.masked);
            });
          }};
}

void ended_card_clear(App& app) { ended_card_set(app.state(), std::nullopt); }

void ended_ask_close(App& app, std::uint64_t started) {
  const bool closed = app.state().ended_card.with([started](std::optional<nlohmann::json>& card) noexcept {
    if (!card || !card->is_object()) return false;
    const auto found = card->find("started");
    if (found == card->end() || !found->is_number_unsigned() || found->get<std::uint64_t>() != started) return false;
    (*card)["ask"] = false;
    return true;
  });
  if (closed && app.windows().exists("ended")) (void)app.emitter().emit_to("ended", "ended-ask", {{"open", false}});
}

}  // namespace tavro::app::core
