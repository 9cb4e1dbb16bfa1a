// The ONNX messages as the load-time rewrites read them: field numbers of onnx.proto, element types, and the
// readers that several rewrites share (the model's graph, value info names, node inputs, the names a node
// reads).
//
//   namespace rt = tavro::runtime;
//   auto model = rt::model_graph(bytes);
//   if (!model) return std::unexpected(model.error());
//   for (const rt::ProtoField& field : model->graph) {
//     if (field.number == rt::onnx::kGraphOutput) auto name = rt::value_info_name(field.payload);
//   }
//
// Where a message holds a scalar field more than once, the last occurrence counts, as protobuf reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/error.h"
#include "runtime/proto.h"

namespace tavro::runtime {

namespace onnx {

// ModelProto
inline constexpr std::uint64_t kModelGraph = 7;
// GraphProto
inline constexpr std::uint64_t kGraphNode = 1;
inline constexpr std::uint64_t kGraphInitializer = 5;
inline constexpr std::uint64_t kGraphInput = 11;
inline constexpr std::uint64_t kGraphOutput = 12;
inline constexpr std::uint64_t kGraphValueInfo = 13;
inline constexpr std::uint64_t kGraphSparseInitializer = 15;
// NodeProto
inline constexpr std::uint64_t kNodeInput = 1;
inline constexpr std::uint64_t kNodeOutput = 2;
inline constexpr std::uint64_t kNodeOpType = 4;
inline constexpr std::uint64_t kNodeAttribute = 5;
// AttributeProto
inline constexpr std::uint64_t kAttributeName = 1;
inline constexpr std::uint64_t kAttributeInt = 3;
inline constexpr std::uint64_t kAttributeGraph = 6;
inline constexpr std::uint64_t kAttributeInts = 8;
inline constexpr std::uint64_t kAttributeGraphs = 11;
// TensorProto
inline constexpr std::uint64_t kTensorDims = 1;
inline constexpr std::uint64_t kTensorDataType = 2;
inline constexpr std::uint64_t kTensorInt32Data = 5;
inline constexpr std::uint64_t kTensorInt64Data = 7;
inline constexpr std::uint64_t kTensorName = 8;
inline constexpr std::uint64_t kTensorRawData = 9;
inline constexpr std::uint64_t kTensorExternalData = 13;
inline constexpr std::uint64_t kTensorDataLocation = 14;
// SparseTensorProto
inline constexpr std::uint64_t kSparseValues = 1;
// ValueInfoProto, TypeProto, TypeProto.Tensor, TensorShapeProto, TensorShapeProto.Dimension
inline constexpr std::uint64_t kValueInfoName = 1;
inline constexpr std::uint64_t kValueInfoType = 2;
inline constexpr std::uint64_t kTypeTensorType = 1;
inline constexpr std::uint64_t kTensorTypeElemType = 1;
inline constexpr std::uint64_t kTensorTypeShape = 2;
inline constexpr std::uint64_t kShapeDim = 1;
inline constexpr std::uint64_t kDimValue = 1;
inline constexpr std::uint64_t kDimParam = 2;

// Element types (TensorProto.DataType).
inline constexpr std::uint64_t kFloat = 1;
inline constexpr std::uint64_t kUint8 = 2;
inline constexpr std::uint64_t kInt8 = 3;
inline constexpr std::uint64_t kInt64 = 7;
inline constexpr std::uint64_t kFloat16 = 10;

// How deeply graphs may nest inside node attributes. Protobuf itself refuses messages nested more than 100
// deep, about 33 graph levels; the limit keeps a hostile file from exhausting the stack.
inline constexpr int kMaxGraphDepth = 32;

}  // namespace onnx

// ModelGraph: a model split into its top-level fields, and its graph split likewise.
struct ModelGraph {
  std::vector<ProtoField> model;
  Bytes graph_bytes;  // the graph's payload
  std::vector<ProtoField> graph;
};

// model_graph: the model's fields and those of its graph (field 7). Fails with the error of proto_fields; with
// InvalidInput "the model has no graph"; with InvalidInput "the model has more than one graph" when field 7
// occurs twice (protobuf would merge them) or is not length-delimited.
[[nodiscard]] Result<ModelGraph> model_graph(Bytes model);

// value_info_name: the name of a ValueInfoProto (the last length-delimited field 1). Fails with the error of
// proto_fields or proto_string, or InvalidInput "a value has no name".
[[nodiscard]] Result<std::string_view> value_info_name(Bytes value_info);

// string_fields: the texts of every length-delimited field `number` of a message, in order, repeats kept
// (a node's inputs with 1, its outputs with 2). Fails with InvalidInput "a text in the model is not valid
// utf-8".
[[nodiscard]] Result<std::vector<std::string_view>> string_fields(std::span<const ProtoField> fields,
                                                                  std::uint64_t number = 1);

// last_string: the text of the last length-delimited field `number`, nullopt when there is none. Fails as
// proto_string.
[[nodiscard]] Result<std::optional<std::string_view>> last_string(std::span<const ProtoField> fields,
                                                                  std::uint64_t number);

// last_varint: the value of the last varint field `number`, nullopt when there is none.
std::optional<std::uint64_t> last_varint(std::span<const ProtoField> fields, std::uint64_t number);

// NameLevel: which ONNX message collect_used_names is given.
enum class NameLevel { Graph, Node, Attribute };

// collect_used_names: adds to `names` every value name the message reads: a node's inputs (field 1), and
// through its attributes (field 5) the graphs they hold (g, field 6; graphs, field 11), whose nodes and outputs
// (field 12: a subgraph output reads the value it names) count too, at any depth. Only length-delimited fields
// are looked at. Fails with the error of proto_fields or proto_string, or with InvalidInput "the model nests
// its graphs too deeply" past onnx::kMaxGraphDepth; `names` may then hold part of the names.
[[nodiscard]] Result<void> collect_used_names(Bytes message, NameLevel level,
                                              std::unordered_set<std::string_view>& names, int depth = 0);

// collect_all_names: adds to `names` every value name a graph mentions, in it and in every graph nested in its
// nodes: node inputs and outputs, initialiser and sparse initialiser names, graph inputs, outputs and value
// infos. Fails as collect_used_names does.
[[nodiscard]] Result<void> collect_all_names(Bytes graph, std::unordered_set<std::string_view>& names, int depth = 0);

}  // namespace tavro::runtime
