// The live session's input while the phones server runs: the phones' audio hub in place of a microphone, and
// the viewing recognition model (Whisper, which hears both of a meeting's languages) where it is installed.
//
//   engine_use_phone_audio(app, config, viewing_model);   // in session_config_build, once the rest is set
#pragma once

#include <filesystem>
#include <optional>

#include "engine/session_config.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::sharing {

// engine_use_phone_audio: while a phones server runs, `config` listens to its hub with no microphone chosen,
// and with `viewing_model` given, recognises with it as Whisper; while none runs, `config` is left as it was.
// Holds the phones slot's lock only to copy the hub's handle.
void engine_use_phone_audio(core::App& app, engine::SessionConfig& config,
                            const std::optional<std::filesystem::path>& viewing_model);

}  // namespace tavro::app::sharing
