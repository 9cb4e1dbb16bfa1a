// How the llama.cpp server child is started: its per-run key, its command line and its environment.
//
//   auto key = server_key();                          // 32 lower-case hex digits, new for every start
//   if (!key) return std::unexpected(key.error());
//   base::ChildOptions options = server_command(config, device_id, *key);
//
// The key reaches the child only through its environment (LLAMA_API_KEY), never its command line, and is
// never logged or put into an error text.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "base/child.h"
#include "translate/config/engine_config.h"
#include "translate/translation_error.h"

namespace tavro::translate {

// server_key: a fresh key: 16 bytes of the kernel's random source as 32 lower-case hex digits. Fails with
// Server "no randomness: {reason}".
[[nodiscard]] std::expected<std::string, TranslationError> server_key();

// server_command: the options that start config.server_path: the arguments "--device" {device} (only when
// `device` is given), "-m" {model_path}, "--lora" {adapter_path} (only when set), "-ngl" {gpu_layers}, "-t"
// {threads}, "-c" {context_size}, "--reasoning-budget" "0", "--cache-ram" "256", "--ctx-checkpoints" "4",
// "--host" "127.0.0.1", "--port" "0" (the server binds a free port and prints it); the program's environment
// with LLAMA_API_KEY set to `key`, OMP_WAIT_POLICY "passive" (idle threads sleep) and LLAMA_ARG_API_KEY_FILE
// and GGML_VK_VISIBLE_DEVICES removed; standard input and output on /dev/null and standard error on a pipe.
base::ChildOptions server_command(const EngineConfig& config, const std::optional<std::string>& device,
                                  const std::string& key);

}  // namespace tavro::translate
