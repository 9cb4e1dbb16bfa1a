#include "core/engine_slot/meeting_preview.h"

namespace tavro::app {
namespace {

class NoPreview final : public MeetingPreview {
 public:
  bool preview_enabled() const override { return false; }
  std::optional<std::uint64_t> preview_last_line() const override { return std::nullopt; }
  nlohmann::json preview_reply(std::string_view) const override { return nullptr; }
  nlohmann::json preview_recall(std::optional<std::uint64_t>) const override { return nullptr; }
  nlohmann::json preview_answer(std::uint64_t, std::string_view, std::optional<std::uint64_t>) const override {
    return nullptr;
  }
  void preview_emit_later(App&, nlohmann::json) const override {}
};

}  // namespace

const MeetingPreview& program_preview() {
  static const NoPreview preview;
  return preview;
}

}  // namespace tavro::app
