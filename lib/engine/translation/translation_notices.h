// The translation worker's notices about its engine: that translation is ready (and where it runs), and that
// the captions fell behind the speech. Both are sent on the worker's thread; a notice that cannot be sent is
// dropped, as every engine event is.
//
//   translation_ready_notice(translator, events);          // once the translator is in place, and after a restart
//   falling_behind_check(translator, pace, kept_draft, queue.size(), oldest_line, in_translation, events, now);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/command.h"
#include "engine/event.h"
#include "engine/services/pace_state.h"
#include "translate/config/server_backend.h"
#include "translate/server/server_handle.h"
#include "translate/translator.h"

namespace tavro::engine {

// backend_word: "cpu", "cuda", "vulkan", "metal" or "gpu" for the engine build's backend; none without one.
std::optional<std::string> backend_word(std::optional<translate::ServerBackend> backend);

// translation_ready_payload: the "translation-ready" payload of a started model: the device it is pinned
// to (its human-readable name, else its identifier; none when not pinned), the backend word, the name of the
// model opened from memory (none without one), and why it does not run as configured (the status, and
// whether a model of the program's own was configured, so that the base model runs in its place).
Notice::TranslationReady translation_ready_payload(const translate::ServerHandle& server,
                                                   std::optional<translate::ServerBackend> backend);

// translation_ready_notice: sends "translation-ready" for the translator's engine. When the engine does not
// run as configured, first writes "translation: not as configured: {status word}" to the standard error.
void translation_ready_notice(const translate::Translator& translator, base::Sender<Event>& events);

// falling_behind_check: pace_lag_check at `now`. When it finds no change, nothing. Otherwise the kept line
// draft is dropped (translating it in advance would only deepen the lag), the boost route table (when the
// translator has one) turns its first switch on, and "falling-behind" is sent with drafts_off true when this
// check switched drafts off.
void falling_behind_check(const translate::Translator& translator, PaceState& pace,
                          std::optional<Command::LineDraft>& kept_draft, std::uint64_t waiting,
                          std::optional<WaitingItem> oldest_line, std::optional<WaitingItem> in_translation,
                          base::Sender<Event>& events, base::SteadyTime now);

}  // namespace tavro::engine
