// Quantised weight projection: a load-time rewrite of a model whose matrix products transpose a stored weight
// matrix at every run, MatMul(A, Transpose(W)), into dynamic-quantisation integer products over quantised
// weights transposed once, here:
//
//   DynamicQuantizeLinear(A) → MatMulInteger(·, W_quantized_transposed, ·, W_quantized_transposed_zero_point)
//   → Cast to float → Mul by (scale of A × W_scale) = Y
//
// The model must carry the quantised companions of each float weight W: "W_quantized" (UINT8 or INT8, the
// shape of W), "W_scale" and "W_zero_point" (one element each). A product over already dequantised weights,
// MatMul(A, DequantizeLinear(Transpose(W_quantized), W_scale, W_zero_point)), is projected the same way.
// Products inside subgraphs (an If or Loop body) are replaced there; the transposed weights are added to the
// top-level graph. The float weights that nothing reads any more are dropped. The quantised element type is
// kept: on processors without VNNI, run rewrite_initializers ("runtime/int8_weights.h") over the written model.
//
// Every field the rewrite neither removes nor replaces is copied byte for byte, in the input's order (rebuilt
// nodes, attributes and graphs get minimal length prefixes).
//
//   namespace rt = tavro::runtime;
//   auto projected = rt::project_weights(rt::buffer_bytes(file));   // views into file: keep it alive
//   if (!projected) return load_unchanged(file);                     // projected.error() says why
//   auto buffer = rt::model_buffer_new(rt::proto_encoded_len(projected->fields, projected->graph_len));
//   ... rt::write_model(*projected, rt::buffer_bytes_mut(*buffer)) ...   ("runtime/model_writer.h")
#pragma once

#include <string_view>
#include <unordered_map>

#include "base/error.h"
#include "runtime/model_writer.h"
#include "runtime/proto.h"

namespace tavro::runtime {

// InitializerMap: the top-level initialisers by name (a later one of the same name wins); tensors whose data
// lives outside the model are not in it.
using InitializerMap = std::unordered_map<std::string_view, TensorSummary>;

// project_weights: the model with every matching product replaced. The result's views point into `model`.
// Fails, and the caller loads the model unchanged, with:
// - NotFound "the model has no transposed weight products to project" when nothing matched;
// - Unsupported "the projection's new names clash with names in the model" when a name it would add (the
//   products' "Y_x_quantized", "Y_x_scale", "Y_x_zero_point", "Y_integer", "Y_unscaled", "Y_scale" in their
//   graph, "W_quantized_transposed" and "W_quantized_transposed_zero_point" at the top) is already used where
//   it would be seen, or two of them coincide;
// - InvalidInput "the quantized weights cannot be transposed" for "W_quantized" without 2 dimensions, raw_data
//   of d0 × d1 bytes, or an element type of UINT8 or INT8;
// - the errors of model_graph, the protobuf readers and collect_used_names ("runtime/onnx_fields.h") for bytes
//   that cannot be read: a node, attribute, name or op type, a "perm" entry that is neither a varint nor a
//   packed run (InvalidInput "a transpose permutation cannot be read"), graphs nested too deeply.
[[nodiscard]] Result<RewrittenModel> project_weights(Bytes model);

// quantized_companions: the summary of W + "_quantized" when the three companions of `weight` are usable:
// W + "_quantized" with 2 dimensions and element type UINT8 or INT8; W + "_scale" FLOAT with one element;
// W + "_zero_point" of the quantised element type with one element ("one element": every dimension is 1, or
// none). Fails with NotFound "the weight has no usable quantized companions".
[[nodiscard]] Result<TensorSummary> quantized_companions(const InitializerMap& initializers, std::string_view weight);

}  // namespace tavro::runtime
