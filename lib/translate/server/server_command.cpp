#include "translate/server/server_command.h"

#include "base/random.h"

namespace tavro::translate {

std::expected<std::string, TranslationError> server_key() {
  auto key = base::random_hex(16);
  if (!key) return std::unexpected(TranslationError::server("no randomness: " + key.error().message));
  return std::move(*key);
}

base::ChildOptions server_command(const EngineConfig& config, const std::optional<std::string>& device,
                                  const std::string& key) {
  base::ChildOptions options;
  options.program = config.server_path.string();
  if (device) options.args.insert(options.args.end(), {"--device", *device});
  options.args.insert(options.args.end(), {"-m", config.model_path.string()});
  if (config.adapter_path) options.args.insert(options.args.end(), {"--lora", config.adapter_path->string()});
  options.args.insert(options.args.end(),
                      {"-ngl", std::to_string(config.gpu_layers), "-t", std::to_string(config.threads), "-c",
                       std::to_string(config.context_size), "--reasoning-budget", "0", "--cache-ram", "256",
                       "--ctx-checkpoints", "4", "--host", "127.0.0.1", "--port", "0"});
  // The server shares the computer with the program's own recognizer and with other programs: a llama.cpp
  // built with OpenMP would otherwise keep its idle threads spinning on cores the others need, which makes
  // it many times slower once there are fewer free cores than threads.
  options.env = {{"LLAMA_API_KEY", key},
                 {"LLAMA_ARG_API_KEY_FILE", std::nullopt},
                 {"GGML_VK_VISIBLE_DEVICES", std::nullopt},
                 {"OMP_WAIT_POLICY", "passive"}};
  options.stdin_mode = base::Stdio::Null;
  options.stdout_mode = base::Stdio::Null;
  options.stderr_mode = base::Stdio::Pipe;
  return options;
}

}  // namespace tavro::translate
