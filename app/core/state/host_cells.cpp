#include "core/state/host_cells.h"

namespace tavro::app::core {
namespace {

SharedCount count_new() { return std::make_shared<std::atomic<std::uint64_t>>(0); }

}  // namespace

HostCells host_cells_new(std::shared_ptr<engine::LiveWarmShare> warm) {
  return {.status = shared_cell<std::optional<nlohmann::json>>(),
          .controls = shared_cell<std::optional<engine::Controls>>(),
          .whisper_speech = shared_cell<std::shared_ptr<speech::SpeechCounters>>(),
          .voice_rotation = shared_cell<std::shared_ptr<speech::VoiceRotation>>(),
          .speech_output = shared_cell<std::shared_ptr<speech::SpeechOutput>>(),
          .extra_pairs = shared_cell<std::vector<engine::LanguagePair>>(),
          .ask_link = shared_cell<AskLink>(),
          .pending_restarts = count_new(),
          .restarts_asked = count_new(),
          .restart_turn = std::make_shared<std::mutex>(),
          .paused = engine::make_flag(false),
          .connected_hold = engine::make_flag(false),
          .stop_asked = engine::make_flag(false),
          .read_aloud_on = engine::make_flag(false),
          .start_ms = count_new(),
          .next_line_id = count_new(),
          .notes_finishing = count_new(),
          .warm = std::move(warm)};
}

}  // namespace tavro::app::core
