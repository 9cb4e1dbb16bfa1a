#include "assist/camera/camera_caption.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "assist/camera/camera_state.h"
#include "base/json.h"
#include "base/unicode.h"
#include "core/app.h"
#include "core/state/app_state.h"

namespace tavro::app::assist {
namespace {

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
  const std::string_view kind = base::json_text_member(payload, "kind");
  if (kind == "line") {
    const std::string_view text = base::trim_white_space(base::json_text_member(payload, "target"));
    if (text.empty()) return CameraCaption{};
    return CameraCaption{std::string(text)};
  }
  if (kind == "draft") {
    const auto masked = payload.find("masked");
    const bool counted = masked != payload.end() && masked->is_number_integer() && masked->get<std::int64_t>() > 0;
    const std::uint64_t hidden = counted ? masked->get<std::uint64_t>() : 0;
    std::string shown = draft_shown(std::string(base::json_text_member(payload, "target")), hidden);
    if (shown.empty()) return std::nullopt;
    return CameraCaption{std::move(shown)};
  }
  if (kind == "state") {
    if (base::json_text_member(payload, "state") == "listening") return std::nullopt;
    return CameraCaption{};
  }
  return std::nullopt;
}

void camera_caption_event(core::AppState& state, const nlohmann::json& payload) {
  const std::optional<CameraCaption> caption = camera_caption_of(payload);
  if (!caption) return;
  camera_state(state).writer.with([&caption](std::shared_ptr<CameraWriter>& writer) noexcept {
    if (!writer) return;
    if (caption->text) {
      writer->show_caption(*caption->text);
    } else {
      writer->clear_caption();
    }
  });
}

}  // namespace tavro::app::assist
