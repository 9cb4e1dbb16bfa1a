// The talker's rewrite for 8-bit integer products: every "MatMulNBits" node of the model's graph that has no
// "accuracy_level" attribute gets accuracy_level = 4, so that ONNX Runtime's CPU kernel quantises its activations
// to 8-bit integers and multiplies in integers, several times faster than in floats.
//
//   auto bytes = TAVRO_TRY(read the talker file);
//   if (auto rewritten = matmul_int8_rewrite(bytes)) session = builder.build_from_memory(*rewritten);
//   else session = builder.build_from_file(path);     // nothing to change, or bytes that are no model
//
// The rewrite works on the protobuf wire format ("runtime/proto.h") in one pass: every untouched field is copied
// as its raw bytes, and only the changed nodes' and the graphs' length prefixes are written anew.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/proto.h"

namespace tavro::speech {

// The attribute every changed node gets, as its bytes inside the node: field 5 (attribute), length 21, then
// name "accuracy_level", i = 4, type INT.
inline constexpr std::uint8_t kAccuracyLevelAttribute[23] = {0x2A, 0x15, 0x0A, 0x0E, 'a',  'c',  'c', 'u',
                                                             'r',  'a',  'c',  'y',  '_',  'l',  'e', 'v',
                                                             'e',  'l',  0x18, 0x04, 0xA0, 0x01, 0x02};

// matmul_int8_rewrite: `model` with kAccuracyLevelAttribute appended to each "MatMulNBits" node of its top-level
// graphs that has no "accuracy_level" attribute (nodes of subgraphs held in attributes are left alone). A node or
// an attribute of a node that does not split as protobuf is copied unchanged. Nothing when no node changed, when
// the model or one of its graphs does not split (a varint past 10 bytes or the end, a length past the end, wire
// types 3, 4, 6 and 7), or when it holds no graph; never fails.
std::optional<std::vector<std::uint8_t>> matmul_int8_rewrite(runtime::Bytes model);

}  // namespace tavro::speech
