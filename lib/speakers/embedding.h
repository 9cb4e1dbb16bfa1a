// Speaker embeddings: a stretch of speech (16 kHz mono) becomes a short unit-length vector that is close for two
// stretches of the same voice and far for different voices. The features are the program's own filterbank
// ("speakers/features.h"); the model is an ONNX file from the model catalogue ("nemo_en_titanet_small.onnx",
// TitaNet small) or any model with the same tensors:
//
//   audio_signal  in   float  [1, 80, T]  the features, band-major: element (0, b, t) is band b of frame t
//   length        in   int64  [1]         T
//   embs          out  float  any         the embedding before scaling, read flat in storage order
//
//   auto session = tavro::speakers::speaker_model_open(path);
//   if (!session) return std::unexpected(session.error());
//   auto embedding = tavro::speakers::voice_embedding(*session, samples);
//   if (!embedding) return std::unexpected(embedding.error());
//   if (!*embedding) return;  // under 400 samples: nothing to embed
//
// A session and the embeddings made with it belong to one thread at a time (the tracker's owner).
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "runtime/session.h"
#include "speakers/error.h"

namespace tavro::speakers {

// speaker_model_open: a CPU session for the model file with fresh options: two intra-op threads, one inter-op
// thread, no spinning. Fails with Message "{path} not found" (cause NotFound) when the path is missing or names a
// folder, and with Model and ONNX Runtime's message when the environment, the options or the session fail.
[[nodiscard]] SpeakerResult<runtime::Session> speaker_model_open(const std::filesystem::path& path);

// voice_embedding: the stretch's embedding scaled to unit length (divided by its norm + 1e-9, so an all-zero
// output stays zero and an empty one stays empty); nullopt for fewer than 400 samples (no frame). Fails with Model
// when ONNX Runtime fails (tensors, the run, no float output "embs"), and with Message "the embedding holds values
// that are not finite" when the model answers NaN or infinity.
[[nodiscard]] SpeakerResult<std::optional<std::vector<float>>> voice_embedding(runtime::Session& session,
                                                                               std::span<const float> samples);

}  // namespace tavro::speakers
