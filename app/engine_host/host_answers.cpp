#include "engine_host/host_answers.h"

#include <utility>
#include <variant>

#include "base/json.h"
#include "core/app.h"
#include "core/state/status_slots.h"
#include "engine_host/event_fanout.h"
#include "engine_host/payloads/event_payload.h"

namespace tavro::app::engine_host {
namespace {

using nlohmann::json;

bool notes_on_of(const json& status) {
  if (!status.is_object()) return false;
  const auto on = status.find("on");
  return on != status.end() && on->is_boolean() && on->get<bool>();
}

// last_use: the ask link's last use, or none once the link is closed.
std::optional<base::SteadyTime> last_use(const app::core::HostCells& cells) {
  return cells.ask_link->read([](const app::core::AskLink& link) noexcept -> std::optional<base::SteadyTime> {
    if (std::holds_alternative<app::core::AskLinkClosed>(link.state)) return std::nullopt;
    return link.last_use;
  });
}

}  // namespace

bool card_may_show(const settings::Settings& settings, bool allowed) {
  return allowed && settings.profile != "viewing" &&
         !(settings.caption_language == "same" && settings.profile != "talk");
}

std::optional<KeptLineRecords> follow_session_state(app::core::App& app, HostFollowers& followers,
                                                    const SessionEnd& end) {
  const settings::Settings settings = app.state().settings_in_force();
  std::optional<KeptLineRecords> kept;
  if (end.meeting_ended) {
    const bool notes_on = notes_on_of(follower_ask(
        "notes_status", [&] { return followers.notes_status(); }, json(nullptr)));
    std::optional<json> translated;
    if (end.final_notes) {
      translated = follower_ask(
          "notes_translation_for", [&] { return followers.notes_translation_for(*end.final_notes); },
          std::optional<json>());
    }
    const bool may_show = card_may_show(settings, end.card_allowed);
    json marks = follower_ask(
        "notes_marks_json", [&] { return followers.notes_marks_json(); }, json::array());
    const CardOffer offer{.final_notes = end.final_notes,
                          .marks = std::move(marks),
                          .translated_notes = std::move(translated),
                          .start_ms = end.start_ms,
                          .notes_on = notes_on,
                          .allowed = may_show};
    const bool shown = follower_ask(
        "ended_card_offer", [&] { return followers.ended_card_offer(offer); }, false);
    if (may_show && shown) {
      kept = follower_ask(
          "kept_lines_copy", [&] { return followers.kept_lines_copy(); }, std::optional<KeptLineRecords>());
    }
    // The card has taken its copies: the record starts afresh for the next meeting.
    follower_do("notes_record_reset", [&] { followers.notes_record_reset(); });
  }
  if (!end.quiet) follower_do("notes_saving_announce", [&] { followers.notes_saving_announce(); });
  follower_do("subtitles_keeping_emit", [&] { followers.subtitles_keeping_emit(); });
  if (end.meeting_ended) follower_do("materials_clear", [&] { followers.materials_clear(); });
  return kept;
}

json recall_quotes(const json& event, const KeptLineRecords& kept) {
  json quotes = json::array();
  const auto lines = event.find("lines");
  if (lines == event.end() || !lines->is_array()) return quotes;
  for (const json& item : *lines) {
    const auto id = base::json_unsigned(item);
    if (!id) continue;
    if (const auto line = kept.find(*id); line != kept.end()) quotes.push_back(line->second);
  }
  return quotes;
}

bool answer_found(const json& payload) {
  if (!payload.is_object()) return false;
  const auto outcome = payload.find("outcome");
  return outcome != payload.end() && outcome->is_string() && outcome->get_ref<const std::string&>() == "found";
}

void host_answers_after_end(app::core::App& app, HostFollowers& followers, const app::core::HostCells& cells,
                            const app::core::HostFlags& flags, AnsweringEnd end, SessionHandle* session) {
  base::Clock& clock = app.clock();
  engine::store_flag(flags.lingering, end.controls.has_value());
  const std::optional<KeptLineRecords> quotes = follow_session_state(app, followers,
                                                                     {.meeting_ended = end.finished,
                                                                      .quiet = end.restarting,
                                                                      .final_notes = end.closing_notes,
                                                                      .start_ms = end.start_ms,
                                                                      .card_allowed = end.controls.has_value()});
  if (!end.controls || !quotes || session == nullptr) {
    engine::store_flag(flags.lingering, false);
    return;
  }

  cells.ask_link->replace(app::core::AskLink{.state = std::move(*end.controls), .last_use = clock.now()});
  const auto stopped = [&] { return engine::flag_is_set(flags.stop) || engine::flag_is_set(flags.release); };
  for (;;) {
    const std::optional<base::SteadyTime> used = last_use(cells);
    if (!used || stopped()) break;
    if (clock.now() - *used >= kAnswerWindow) break;
    SessionReceive next = session->session_receive(kAnswerWait, clock);
    if (std::holds_alternative<SessionClosed>(next)) break;
    auto* event = std::get_if<engine::Event>(&next);
    if (event == nullptr || !std::holds_alternative<engine::Event::Answer>(event->value)) continue;
    json payload = on_engine_event(*event);
    if (answer_found(payload)) payload["quotes"] = recall_quotes(payload, *quotes);
    const base::SteadyTime now = clock.now();
    cells.ask_link->with([now](app::core::AskLink& link) noexcept {
      if (!std::holds_alternative<app::core::AskLinkClosed>(link.state)) link.last_use = now;
    });
    (void)app.emitter().emit_all("engine", payload);
  }
  cells.ask_link->replace(app::core::AskLink{});
  engine::store_flag(flags.lingering, false);
  // The meeting is freed: its card stops offering questions.
  app::core::ended_ask_close(app, end.start_ms);
  follower_do("meeting_lifecycle", [&] { followers.meeting_lifecycle(end.start_ms); });
}

}  // namespace tavro::app::engine_host
