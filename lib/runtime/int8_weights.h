// INT8 weights loaded as UINT8, for processors without VNNI ("runtime/cpu_features.h").
//
// MatMulInteger and ConvInteger read a quantised weight as input 1 and its zero point as input 3. Adding 128 to
// every value of both turns INT8 into UINT8 and keeps every difference weight − zero point, so the node computes
// the same result, and ONNX Runtime takes its faster UINT8 path on such processors. Only initialisers that
// nothing else reads are changed, and only in pairs whose weight and zero point can both change.
//
//   namespace rt = tavro::runtime;
//   auto file = rt::map_model_file(path);
//   if (!file) return std::unexpected(file.error());
//   std::optional<rt::ModelBuffer> rewritten;
//   if (rt::lacks_vnni()) {
//     auto flipped = rt::rewrite_initializers(rt::buffer_bytes(*file));
//     if (flipped) rewritten = std::move(*flipped);                    // else load the file unchanged
//   }
//   auto session = builder->build_from_memory(rt::buffer_bytes(rewritten ? *rewritten : *file));
#pragma once

#include <string_view>
#include <vector>

#include "base/error.h"
#include "runtime/buffer.h"
#include "runtime/proto.h"

namespace tavro::runtime {

// collect_int8_weights: the names of the INT8 initialisers rewrite_initializers changes, in graph order, in the
// model and every graph nested in its nodes; empty when there are none. A name qualifies when it is the weight
// or the zero point of a MatMulInteger or ConvInteger node, nothing else reads it (no other node, no other
// input of these nodes, no graph input or output), and every pair it belongs to has a zero point and both names
// qualify. Fails with the error of the protobuf readers ("runtime/proto.h") for malformed bytes (also a text
// that is not UTF-8); with InvalidInput "an integer product has fewer than 2 inputs"; InvalidInput "an int8
// initializer has no name"; Unsupported "the model keeps int8 data outside the model"; InvalidInput "the model
// nests its graphs too deeply".
[[nodiscard]] Result<std::vector<std::string_view>> collect_int8_weights(Bytes model);

// rewrite_initializers: a new model in which the initialisers collect_int8_weights names are UINT8: their data
// type is 2, every int32_data value and every raw_data byte is moved up by 128. Every other field is copied byte
// for byte; graphs, nodes and attributes are written anew with minimal length prefixes (the same bytes for a
// model protobuf wrote). The result is measured first and written into a buffer of exactly its size. Fails as
// collect_int8_weights does; with NotFound "the model has no int8 weights to rewrite"; with InvalidInput "an int8
// weight holds a value outside the int8 range" (an int32_data value outside −128…127); with the error of
// model_buffer_new. On any failure the caller loads the model unchanged.
[[nodiscard]] Result<ModelBuffer> rewrite_initializers(Bytes model);

}  // namespace tavro::runtime
