// The slot that holds the opener of the in-process language model.
//
// The translation engine never names the in-process model's library: at start-up the program installs a
// function that opens the model, and the engine calls it when a configuration runs in this process.
//
//   // start-up (the llama library's install_in_process_runner does this):
//   tavro::translate::in_process_opener_install(&tavro::llama::in_process_open);
//   // the engine, later:
//   if (auto open = tavro::translate::in_process_opener_get()) {
//     auto model = (*open)(config, std::nullopt, stop_flag);
//     if (!model) return std::unexpected(model.error());   // Stopped when stop_flag ended the load
//   }
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "translate/engine_config.h"
#include "translate/model.h"
#include "translate/translation_error.h"

namespace tavro::translate {

// Opened: an opened in-process model, or why it could not be opened (Stopped when the load abort byte
// stopped it, Server otherwise).
using Opened = std::expected<std::unique_ptr<TranslationModel>, TranslationError>;

// InProcessOpener: opens the in-process model of `config`. `memory`, when given, holds a GGUF model or a LoRA
// adapter for the configured model; it must stay valid and unchanged during the call. The caller may set
// `load_abort` to non-zero from another thread to stop the load.
using InProcessOpener =
    std::function<Opened(const EngineConfig& config, std::optional<std::span<const std::uint8_t>> memory,
                         const std::atomic<std::uint8_t>& load_abort)>;

// in_process_opener_install: stores `opener` in the process-wide slot unless the slot already holds one (the
// first value stays). An empty function is ignored.
void in_process_opener_install(InProcessOpener opener);

// in_process_opener_get: the installed opener, or nullopt while none is installed (in-process translation is
// then not available).
std::optional<InProcessOpener> in_process_opener_get();

}  // namespace tavro::translate
