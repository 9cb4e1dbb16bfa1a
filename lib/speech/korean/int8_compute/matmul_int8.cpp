/*
 * Edits a serialized ONNX model in nested steps: the model's fields are walked, each graph field
 * goes to graph_items, and needs_accuracy_level decides node by node what changes. A count of
 * changed nodes is passed down by reference and gathers over every graph, so the top level can
 * tell whether the output differs from the input. Fields that are not rewritten pass through as
 * the raw slices they were split from.
 */
#include "speech/korean/int8_compute/matmul_int8.h"

#include <string_view>

#include "runtime/model_writer.h"
#include "runtime/onnx_fields.h"

namespace tavro::speech {
namespace {

namespace rt = runtime;

using rt::onnx::kAttributeName;
using rt::onnx::kGraphNode;
using rt::onnx::kModelGraph;
using rt::onnx::kNodeAttribute;
using rt::onnx::kNodeOpType;

bool is_text(rt::Bytes payload, std::string_view text) {
  return std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()) == text;
}

// needs_accuracy_level: true for a MatMulNBits node without an accuracy level; false for every other node and for
// a node or attribute that does not split.
bool needs_accuracy_level(rt::Bytes node) {
  auto fields = rt::proto_fields(node);
  if (!fields) return false;
  // The op type and the attributes can come in either order, so the match is only remembered here
  // and answered once the whole node has been read.
  bool matmul = false;
  for (const rt::ProtoField& field : *fields) {
    if (field.kind != rt::WireKind::Length) continue;
    if (field.number == kNodeOpType) {
      matmul = is_text(field.payload, "MatMulNBits");
    } else if (field.number == kNodeAttribute) {
      auto attribute = rt::proto_fields(field.payload);
      if (!attribute) return false;
      for (const rt::ProtoField& part : *attribute) {
        if (part.number == kAttributeName && part.kind == rt::WireKind::Length &&
            is_text(part.payload, "accuracy_level")) {
          return false;
        }
      }
    }
  }
  return matmul;
}

// graph_items: the graph's fields, changed nodes as new bodies; none when the graph does not split.
std::optional<std::vector<rt::GraphItem>> graph_items(rt::Bytes graph, std::size_t& changed) {
  auto fields = rt::proto_fields(graph);
  if (!fields) return std::nullopt;
  std::vector<rt::GraphItem> items;
  items.reserve(fields->size());
  for (const rt::ProtoField& field : *fields) {
    if (field.number != kGraphNode || field.kind != rt::WireKind::Length || !needs_accuracy_level(field.payload)) {
      items.push_back(rt::GraphItem::kept(field.whole));
      continue;
    }
    std::vector<std::uint8_t> body;
    body.reserve(field.payload.size() + sizeof kAccuracyLevelAttribute);
    body.insert(body.end(), field.payload.begin(), field.payload.end());
    // Protobuf lets a repeated field's entries stand anywhere in a message, so appending the
    // attribute after the node's last field is valid and leaves the earlier bytes as they were.
    body.insert(body.end(), std::begin(kAccuracyLevelAttribute), std::end(kAccuracyLevelAttribute));
    items.push_back(rt::GraphItem::node(std::move(body)));
    ++changed;
  }
  return items;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> matmul_int8_rewrite(rt::Bytes model) {
  auto fields = rt::proto_fields(model);
  if (!fields) return std::nullopt;
  std::size_t changed = 0;
  std::vector<std::uint8_t> out;
  out.reserve(model.size() + 4096);
  for (const rt::ProtoField& field : *fields) {
    if (field.number != kModelGraph || field.kind != rt::WireKind::Length) {
      out.insert(out.end(), field.whole.begin(), field.whole.end());
      continue;
    }
    auto items = graph_items(field.payload, changed);
    if (!items) return std::nullopt;
    // The key byte of the graph field: number 7 and wire type 2 give 7 * 8 + 2 = 0x3A. The length
    // after it is that of the new items, as grown nodes make the old one too small.
    out.push_back(0x3A);
    rt::proto_write_varint(out, rt::pieces_len(*items));
    rt::write_graph(*items, out);
  }
  if (changed == 0) return std::nullopt;
  return out;
}

}  // namespace tavro::speech
