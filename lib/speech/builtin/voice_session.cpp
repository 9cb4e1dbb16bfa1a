/*
 * Opens the model session with settings meant for a shared CPU: few threads and no spinning while
 * idle. On a processor without VNNI the quantized model takes a detour through memory, where its
 * weights are rewritten; other cases load straight from the path. Errors from the runtime layer
 * leave here as Synthesis errors.
 */
#include "speech/builtin/voice_session.h"

#include <algorithm>
#include <thread>

#include "base/log.h"
#include "runtime/buffer.h"
#include "runtime/int8_weights.h"
#include "runtime/session_builder.h"
#include "speech/builtin/voice_files.h"

namespace tavro::speech {

int voice_intra_op_threads(unsigned processors) {
  if (processors == 0) return 2;
  // The division drops the remainder: 15 / 4 gives 3, while 64 / 4 gives 16 and is capped at 4.
  return static_cast<int>(std::min(std::max(processors / 4, 2u), 4u));
}

SpeechResult<runtime::Session> voice_session_open(const std::filesystem::path& path, bool lacks_vnni) {
  runtime::SessionSettings settings;
  settings.intra_op_threads = voice_intra_op_threads(std::thread::hardware_concurrency());
  settings.inter_op_threads = 1;
  settings.allow_spinning = false;
  auto builder = runtime::make_session_builder(settings);
  if (!builder) return std::unexpected(synthesis_error_from(builder.error()));

  if (lacks_vnni && path.filename() == kQuantizedModelFile) {
    auto file = runtime::map_model_file(path);
    if (!file) return std::unexpected(synthesis_error_from(file.error()));
    auto rewritten = runtime::rewrite_initializers(runtime::buffer_bytes(*file));
    // A rewrite that yields nothing is not an error: control falls through to the plain load from
    // the file below.
    if (rewritten) {
      base::log_line("tavro-speech", "the voice model loads with uint8 weights (this processor has no VNNI)");
      auto session = builder->build_from_memory(runtime::buffer_bytes(*rewritten));
      if (!session) return std::unexpected(synthesis_error_from(session.error()));
      return std::move(*session);
    }
    base::log_line("tavro-speech", "the voice model has no int8 weights to turn uint8: loaded as it is");
  }
  auto session = builder->build_from_file(path);
  if (!session) return std::unexpected(synthesis_error_from(session.error()));
  return std::move(*session);
}

}  // namespace tavro::speech
