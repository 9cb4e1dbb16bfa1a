#include "llama/in_process.h"

#include "base/stop_flag.h"
#include "llama/build_check.h"
#include "llama/model_load.h"

namespace tavro::llama {

void install_in_process_runner() { translate::in_process_opener_install(&in_process_open); }

translate::Opened in_process_open(const translate::EngineConfig& config,
                                  std::optional<std::span<const std::uint8_t>> memory,
                                  const base::StopFlag& load_abort) {
  if (auto checked = check_llama_build(config.server_path, load_abort); !checked) {
    return std::unexpected(checked.error());
  }
  auto model = TAVRO_TRY(llama_model_load(load_options_from(config), memory, load_abort));
  return std::unique_ptr<translate::TranslationModel>(std::move(model));
}

}  // namespace tavro::llama
