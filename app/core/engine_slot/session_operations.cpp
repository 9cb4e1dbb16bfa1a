#include "core/engine_slot/session_operations.h"

#include <memory>
#include <utility>

namespace tavro::app::core {
namespace {

// same_pair_codes: the same pairs in the same order, told apart by their codes only.
bool same_pair_codes(const std::vector<engine::LanguagePair>& a, const std::vector<engine::LanguagePair>& b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].source != b[i].source || a[i].target != b[i].target) return false;
  }
  return true;
}

std::shared_ptr<speech::VoiceRotation> rotation_of(EngineSlot& slot) { return slot.cells().voice_rotation->copy(); }

}  // namespace

void session_targets_update(EngineSlot& slot, std::vector<engine::LanguagePair> pairs) {
  const HostCells& cells = slot.cells();
  std::vector<engine::LanguagePair> replaced;  // dropped after both locks are let go
  cells.controls->with([&](std::optional<engine::Controls>& controls) noexcept {
    const bool changed = cells.extra_pairs->with([&](std::vector<engine::LanguagePair>& stored) noexcept {
      if (same_pair_codes(stored, pairs)) return false;
      replaced = std::exchange(stored, pairs);
      return true;
    });
    if (changed && controls) engine::controls_set_listener_packs(*controls, pairs);
  });
}

AskLinkState ask_link_get(EngineSlot& slot, base::Clock& clock) {
  const base::SteadyTime now = clock.now();
  return slot.cells().ask_link->with([now](AskLink& link) noexcept -> AskLinkState {
    if (std::holds_alternative<AskLinkClosed>(link.state)) return AskLinkClosed{};
    link.last_use = now;
    return link.state;
  });
}

std::optional<std::string> speaker_voice_name(EngineSlot& slot, std::uint32_t speaker) {
  const auto rotation = rotation_of(slot);
  if (!rotation) return std::nullopt;
  auto voice = rotation->voice_for(speaker);
  if (!voice) return std::nullopt;
  return std::move(voice->name);
}

std::optional<std::string> next_speaker_voice_name(EngineSlot& slot, std::uint32_t speaker) {
  const auto rotation = rotation_of(slot);
  if (!rotation) return std::nullopt;
  auto voice = rotation->voice_next(speaker);
  if (!voice) return std::nullopt;
  return std::move(voice->name);
}

std::optional<speech::SpeechCounts> whisper_counts_read(EngineSlot& slot) {
  return slot.cells().whisper_speech->read(
      [](const std::shared_ptr<speech::SpeechCounters>& counters) noexcept -> std::optional<speech::SpeechCounts> {
        if (!counters) return std::nullopt;
        return speech::speech_counters_read(*counters);
      });
}

void held_speech_play_aloud(EngineSlot& slot) {
  if (const auto output = slot.cells().speech_output->copy()) output->speech_output_play_aloud();
}

bool session_live_when_started(EngineSlot& slot, base::Clock& clock) {
  const base::SteadyTime until = clock.now() + kStartWaitMost;
  while (slot.cells().pending_restarts->load() > 0 && clock.now() < until) clock.sleep_for(kStartLook);
  return slot.session_live();
}

void session_notes_flag(EngineSlot& slot, bool on) {
  slot.cells().controls->with([on](std::optional<engine::Controls>& controls) noexcept {
    if (controls) engine::controls_set_notes_translation(*controls, on);
  });
}

}  // namespace tavro::app::core
