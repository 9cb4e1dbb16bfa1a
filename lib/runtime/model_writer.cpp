/*
 * Encodes a rewritten graph and the model around it. A single walk over the items serves both to
 * measure and to write, depending on whether its ByteWriter has a span, so the two cannot disagree
 * on an item's size. Callers measure first, because the length prefix precedes the graph body.
 */
#include "runtime/model_writer.h"

#include "runtime/internal/byte_writer.h"
#include "runtime/onnx_fields.h"

namespace tavro::runtime {

namespace {

void write_items(std::span<const GraphItem> pieces, internal::ByteWriter& out) {
  for (const GraphItem& item : pieces) {
    switch (item.kind) {
      case GraphItemKind::Kept:
      case GraphItemKind::Initializer: out.bytes(item.whole); break;
      case GraphItemKind::Node:
        out.byte(0x0A);
        out.varint(item.bytes.size());
        out.bytes(item.bytes);
        break;
      case GraphItemKind::NewField:
        // Tag of a length-delimited field, wire type 2. It is a varint because from field 16 on
        // (16 × 8 + 2 = 130) it needs two bytes.
        out.varint(item.number * 8 + 2);
        out.varint(item.bytes.size());
        out.bytes(item.bytes);
        break;
    }
  }
}

}  // namespace

std::uint64_t pieces_len(std::span<const GraphItem> pieces) {
  internal::ByteWriter counter;
  write_items(pieces, counter);
  return counter.count();
}

std::uint64_t proto_encoded_len(std::span<const ProtoField> model, std::uint64_t graph_len) {
  std::uint64_t len = 0;
  for (const ProtoField& field : model) {
    len += field.number == onnx::kModelGraph ? 1 + varint_len(graph_len) + graph_len : field.whole.size();
  }
  return len;
}

void write_graph(std::span<const GraphItem> pieces, std::vector<std::uint8_t>& out) {
  const std::size_t start = out.size();
  // Resize before taking the span: growing the vector may move its storage.
  out.resize(start + static_cast<std::size_t>(pieces_len(pieces)));
  internal::ByteWriter writer(std::span<std::uint8_t>(out).subspan(start));
  write_items(pieces, writer);
}

Result<void> write_model(const RewrittenModel& model, std::span<std::uint8_t> out) {
  if (out.size() != proto_encoded_len(model.fields, model.graph_len)) {
    return fail(ErrorKind::InvalidInput, "the buffer does not have the model's length");
  }
  // The buffer check above relies on the same graph_len, so it cannot notice a wrong one; the
  // prefix would then disagree with the body.
  if (pieces_len(model.graph) != model.graph_len) {
    return fail(ErrorKind::Internal, "the rewritten graph does not have its measured length");
  }
  internal::ByteWriter writer(out);
  for (const ProtoField& field : model.fields) {
    if (field.number != onnx::kModelGraph) {
      writer.bytes(field.whole);
      continue;
    }
    writer.byte(0x3A);
    writer.varint(model.graph_len);
    write_items(model.graph, writer);
  }
  if (writer.overflowed() || writer.count() != out.size()) {
    return fail(ErrorKind::Internal, "the rewritten graph does not have its measured length");
  }
  return {};
}

}  // namespace tavro::runtime
