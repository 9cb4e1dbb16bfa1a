// The in-process language model: llama.cpp inside the program, for the translation engine.
//
// The llama library loads a llama.cpp build at run time from the folder of the configured llama.cpp server
// program (never linking it), after checking with "llama-server --version" that it is the pinned build. It
// loads a GGUF model from its file or from memory, optionally with a LoRA adapter, and answers chat requests by
// greedy decoding in the chat format of "llama/chat_prompt.h". The translation engine reaches it only
// through the opener it installs:
//
//   // start-up:
//   tavro::llama::install_in_process_runner();
//   // the engine, when a configuration runs in this process:
//   auto open = tavro::translate::in_process_runtime().opener();
//   auto model = (*open)(config, std::nullopt, stop_flag);   // a TranslationModel, or a TranslationError
//   ...
//   // exit:
//   if (!tavro::llama::in_process_wait_idle(std::chrono::seconds(5))) report_still_in_use();
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

#include "base/stop_flag.h"
#include "llama/alive.h"
#include "translate/config/engine_config.h"
#include "translate/in_process/in_process.h"

namespace tavro::llama {

// install_in_process_runner: installs in_process_open as the translation engine's opener (a second call, or a
// call after another opener was installed, changes nothing).
void install_in_process_runner();

// in_process_open: checks the build of config.server_path's llama.cpp (check_llama_build), then loads the
// model with the options load_options_from(config) gives (llama_model_load), with `memory` as the model or
// adapter in memory. Returns the model, or the first failure of those steps (Stopped when `load_abort` stopped
// them).
[[nodiscard]] translate::Opened in_process_open(const translate::EngineConfig& config,
                                                std::optional<std::span<const std::uint8_t>> memory,
                                                const base::StopFlag& load_abort);

}  // namespace tavro::llama
