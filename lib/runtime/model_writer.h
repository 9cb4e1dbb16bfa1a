// Writing a model whose graph a load-time rewrite has changed ("runtime/projection.h", "runtime/window.h").
//
// A rewrite answers the model's top-level fields and its new graph as a list of items, most of them views of the
// input's own fields. The caller measures the result, allocates a buffer of exactly that length and writes it
// in one pass:
//
//   namespace rt = tavro::runtime;
//   auto projected = rt::project_weights(rt::buffer_bytes(file));          // file outlives the result
//   if (!projected) { load the file unchanged; }
//   auto buffer = TAVRO_TRY(rt::model_buffer_new(rt::proto_encoded_len(projected->fields, projected->graph_len)));
//   TAVRO_TRY(rt::write_model(*projected, rt::buffer_bytes_mut(buffer)));
//   auto session = builder->build_from_memory(rt::buffer_bytes(buffer));
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "runtime/proto.h"

namespace tavro::runtime {

// GraphItemKind: what one element of a rewritten graph holds.
enum class GraphItemKind {
  Kept,         // a field of the input graph, written unchanged (`whole`)
  Initializer,  // an initialiser of the input graph, written unchanged (`whole`); `name` lets it be filtered
  Node,         // a new NodeProto body (`bytes`), written as graph field 1
  NewField,     // a new length-delimited field `number` with the body `bytes`
};

// GraphItem: one element of a rewritten graph, in output order.
struct GraphItem {
  GraphItemKind kind = GraphItemKind::Kept;
  Bytes whole;                      // Kept, Initializer: the whole field, tag included
  std::string_view name;            // Initializer: the tensor's name; empty when it has none
  std::vector<std::uint8_t> bytes;  // Node, NewField: the body
  std::uint64_t number = 0;         // NewField: the field number

  static GraphItem kept(Bytes whole) { return {.kind = GraphItemKind::Kept, .whole = whole}; }
  static GraphItem initializer(std::string_view name, Bytes whole) {
    return {.kind = GraphItemKind::Initializer, .whole = whole, .name = name};
  }
  static GraphItem node(std::vector<std::uint8_t> body) {
    return {.kind = GraphItemKind::Node, .bytes = std::move(body)};
  }
  static GraphItem new_field(std::uint64_t number, std::vector<std::uint8_t> body) {
    return {.kind = GraphItemKind::NewField, .bytes = std::move(body), .number = number};
  }
};

// RewrittenModel: a model whose graph is replaced. The views point into the input model, which must outlive it.
struct RewrittenModel {
  std::vector<ProtoField> fields;  // the model's top-level fields, in order
  std::vector<GraphItem> graph;    // the new graph
  std::uint64_t graph_len = 0;     // pieces_len(graph)
};

// pieces_len: the encoded length of a graph made of `pieces`: Kept and Initializer count their whole bytes, a
// Node 1 + varint length of L + L for a body of L bytes, a NewField the varint length of its tag, of L, and L.
std::uint64_t pieces_len(std::span<const GraphItem> pieces);

// proto_encoded_len: the length of the model `model` (its top-level fields) once its graph (field 7) is
// replaced by one of `graph_len` bytes: the whole bytes of every other field, and 1 + varint length of N + N for
// the graph. An empty field list gives 0.
std::uint64_t proto_encoded_len(std::span<const ProtoField> model, std::uint64_t graph_len);

// write_graph: appends the encoded graph body made of `pieces` (pieces_len(pieces) bytes).
void write_graph(std::span<const GraphItem> pieces, std::vector<std::uint8_t>& out);

// write_model: writes `model` into `out`: the top-level fields in order, each copied whole, except the graph,
// written as tag 0x3A, graph_len as a varint and then the items. Fails with InvalidInput "the buffer does not
// have the model's length" unless `out` holds exactly proto_encoded_len(model.fields, model.graph_len) bytes
// (bytes past the model would read as a broken field), and with Internal "the rewritten graph does not have its
// measured length" when graph_len is not pieces_len(model.graph). `out` may then be partly written.
[[nodiscard]] Result<void> write_model(const RewrittenModel& model, std::span<std::uint8_t> out);

}  // namespace tavro::runtime
