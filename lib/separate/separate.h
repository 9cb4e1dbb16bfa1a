// Voice separation: the library that separates voices from the rest of the sound, as a stream, by spectral masks
// from the model "voices.onnx".
//
// - "separate/separator.h": what the engine keeps per session (stream, mixed-back input, pace, enabled flag).
// - "separate/stream.h": the stream: three short-time Fourier transforms, model runs, overlap-add, flush.
// - "separate/model.h": loading the mask model.
// - "separate/pace.h": whether separation keeps up with the audio.
// - "separate/error.h": SeparateError and its display texts.
//
//   namespace sep = tavro::separate;
//   auto separator = sep::separator_new(models_folder);
//   if (!separator) return std::unexpected(sep::to_error(separator.error()));
//   std::vector<float> out;
//   while (auto block = capture.next()) {
//     const auto began = clock.now();
//     if (auto fed = sep::separation_step(separator->stream, *block, out); !fed) log(fed.error().display());
//     if (!sep::separation_keeps_up(separator->pace, duration_of(*block), clock.now() - began)) break;
//   }
#pragma once

#include "separate/error.h"
#include "separate/model.h"
#include "separate/pace.h"
#include "separate/separator.h"
#include "separate/stream.h"
