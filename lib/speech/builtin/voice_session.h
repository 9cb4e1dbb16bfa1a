// The built-in voice's ONNX Runtime session: always on the CPU, 2 to 4 intra-op threads by the number of
// processors, one inter-op thread, no spinning. On processors without VNNI the quantized model's INT8 weights
// are turned UINT8 in memory first ("runtime/int8_weights.h"), and the session is made from those bytes.
//
//   runtime::Session session = TAVRO_TRY(voice_session_open(folder / "model_quantized.onnx", runtime::lacks_vnni()));
#pragma once

#include <filesystem>

#include "runtime/session.h"
#include "speech/speech_error.h"

namespace tavro::speech {

// voice_intra_op_threads: min(max(processors / 4, 2), 4): 2 up to 11 processors, 3 for 12 to 15, 4 from 16;
// 2 when the count is unknown (0).
int voice_intra_op_threads(unsigned processors);

// voice_session_open: the session of the model file at `path`. When `lacks_vnni` and the file is named
// "model_quantized.onnx", the file is read whole and its weights rewritten; the line "tavro-speech: the voice
// model loads with uint8 weights (this processor has no VNNI)" then goes to the log and the session is made from
// memory, or, when there is nothing to rewrite, "tavro-speech: the voice model has no int8 weights to turn
// uint8: loaded as it is" and the file is loaded as it is. Every failure (reading the file, ONNX Runtime's) is
// Synthesis with the failure's text.
[[nodiscard]] SpeechResult<runtime::Session> voice_session_open(const std::filesystem::path& path, bool lacks_vnni);

}  // namespace tavro::speech
