#include "core/state/status_slots.h"

#include <sstream>
#include <utility>
#include <vector>

#include "core/app.h"
#include "core/state/app_state.h"

namespace tavro::app::core {

std::optional<nlohmann::json> ended_card_get(AppState& state) { return state.ended_card.copy(); }

void ended_card_set(AppState& state, std::optional<nlohmann::json> card) { state.ended_card.replace(std::move(card)); }

void ended_card_clear(App& app) { ended_card_set(app.state(), std::nullopt); }

void ended_card_hint_off(AppState& state) {
  state.ended_card.with([](std::optional<nlohmann::json>& card) noexcept {
    if (card && card->is_object()) (*card)["hint"] = false;
  });
}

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

void camera_message_set(AppState& state, std::optional<std::string> message) {
  state.camera.message.replace(std::move(message));
}

bool camera_running(AppState& state) { return state.camera.writer.copy() != nullptr; }

void camera_stop(AppState& state) {
  const std::shared_ptr<CameraWriter> writer = state.camera.writer.take();
  if (writer) writer->stop();
}

void take_pending(AppState& state) { camera_stop(state); }

nlohmann::ordered_json camera_status(AppState& state, bool enabled, std::string_view support) {
  const std::shared_ptr<CameraWriter> writer = state.camera.writer.copy();
  const std::optional<std::string> message = state.camera.message.copy();
  const std::optional<std::string> webcam = writer ? writer->webcam() : std::nullopt;
  nlohmann::ordered_json status;
  status["enabled"] = enabled;
  status["support"] = enabled ? support : std::string_view("disabled");
  status["on"] = writer != nullptr;
  status["in_use"] = writer && writer->in_use();
  status["webcam"] = webcam ? nlohmann::ordered_json(*webcam) : nlohmann::ordered_json(nullptr);
  status["no_webcam"] = writer && writer->no_webcam();
  status["error"] = message ? nlohmann::ordered_json(*message) : nlohmann::ordered_json(nullptr);
  return status;
}

namespace {

std::string text_member(const nlohmann::json& payload, const char* name) {
  const auto found = payload.find(name);
  return found != payload.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// draft_shown: the words of `target` without the last `masked`, joined by single spaces.
std::string draft_shown(const std::string& target, std::uint64_t masked) {
  std::istringstream words_in(target);
  std::vector<std::string> words;
  for (std::string word; words_in >> word;) words.push_back(std::move(word));
  const std::size_t keep = masked >= words.size() ? 0 : words.size() - static_cast<std::size_t>(masked);
  std::string shown;
  for (std::size_t i = 0; i < keep; ++i) {
    if (i > 0) shown += ' ';
    shown += words[i];
  }
  return shown;
}

}  // namespace

std::optional<CameraCaption> camera_caption_of(const nlohmann::json& payload) {
  if (!payload.is_object()) return std::nullopt;
  const std::string kind = text_member(payload, "kind");
  if (kind == "line") {
    std::string text = text_member(payload, "target");
    if (text.empty()) return CameraCaption{};
    return CameraCaption{std::move(text)};
  }
  if (kind == "draft") {
    const auto masked = payload.find("masked");
    const bool counted = masked != payload.end() && masked->is_number_integer() && masked->get<std::int64_t>() > 0;
    const std::uint64_t hidden = counted ? masked->get<std::uint64_t>() : 0;
    return CameraCaption{draft_shown(text_member(payload, "target"), hidden)};
  }
  if (kind == "state") {
    if (text_member(payload, "state") == "listening") return std::nullopt;
    return CameraCaption{};
  }
  return std::nullopt;
}

void camera_caption_event(AppState& state, const nlohmann::json& payload) {
  const std::optional<CameraCaption> caption = camera_caption_of(payload);
  if (!caption) return;
  state.camera.writer.with([&caption](std::shared_ptr<CameraWriter>& writer) noexcept {
    if (!writer) return;
    if (caption->text) {
      writer->show_caption(*caption->text);
    } else {
      writer->clear_caption();
    }
  });
}

}  // namespace tavro::app::core
