/*
 * Finds the INT8 weights of an ONNX model that can become UINT8 together with their zero points,
 * and writes a copy of the model with them converted. The first walk descends through nested
 * graphs and gathers product inputs, other uses of names and INT8 initialisers in one Int8Scan,
 * which collect_int8_weights narrows down to the names that may change. rewrite_initializers then
 * runs Int8Writer twice over the same bytes, first to measure and then to fill a buffer of that
 * size.
 */
#include "runtime/int8_weights.h"

#include <optional>
#include <unordered_set>

#include "runtime/internal/byte_writer.h"
#include "runtime/onnx_fields.h"

namespace tavro::runtime {

namespace {

using NameSet = std::unordered_set<std::string_view>;

Error too_deep() { return {ErrorKind::InvalidInput, "the model nests its graphs too deeply"}; }

// What the first walk finds.
struct Int8Scan {
  struct Pair {
    std::string_view weight;
    std::optional<std::string_view> zero_point;
  };
  std::vector<Pair> pairs;             // in the order the nodes were met
  NameSet other_uses;                  // names read other than as weight or zero point of an integer product
  std::vector<std::string_view> int8;  // INT8 initialisers, in graph order
  bool external = false;
};

// Declared ahead because the walk is recursive: a graph holds nodes, a node holds attributes, and
// an attribute can hold graphs again. depth counts graphs only, with 0 for the model's own graph.
[[nodiscard]] Result<void> scan_graph(Bytes graph, Int8Scan& scan, int depth);

[[nodiscard]] Result<void> scan_attribute(Bytes attribute, Int8Scan& scan, int depth) {
  auto fields = TAVRO_TRY(proto_fields(attribute));
  for (const ProtoField& field : fields) {
    if (field.kind != WireKind::Length) continue;
    if (field.number == onnx::kAttributeGraph || field.number == onnx::kAttributeGraphs) {
      TAVRO_TRY(scan_graph(field.payload, scan, depth + 1));
    }
  }
  return {};
}

[[nodiscard]] Result<void> scan_node(Bytes node, Int8Scan& scan, int depth) {
  auto fields = TAVRO_TRY(proto_fields(node));
  auto op = last_string(fields, onnx::kNodeOpType);
  auto inputs = string_fields(fields, onnx::kNodeInput);
  if (!inputs) return std::unexpected(inputs.error());
  const bool integer_product = op && *op && (**op == "MatMulInteger" || **op == "ConvInteger");
  if (integer_product) {
    if (inputs->size() < 2) return fail(ErrorKind::InvalidInput, "an integer product has fewer than 2 inputs");
    // Both operators take their inputs in the order data, weight, data zero point, weight zero
    // point, hence indices 1 and 3.
    Int8Scan::Pair pair{(*inputs)[1], std::nullopt};
    // ONNX marks an omitted optional input with an empty name, so that counts as no zero point.
    if (inputs->size() >= 4 && !(*inputs)[3].empty()) pair.zero_point = (*inputs)[3];
    scan.pairs.push_back(pair);
    for (std::size_t i = 0; i < inputs->size(); ++i) {
      // A name that also serves as data, or as the data's zero point, must keep its INT8 values
      // and is ruled out through other_uses.
      if (i != 1 && i != 3) scan.other_uses.insert((*inputs)[i]);
    }
  } else {
    scan.other_uses.insert(inputs->begin(), inputs->end());
  }
  for (const ProtoField& field : fields) {
    if (field.kind == WireKind::Length && field.number == onnx::kNodeAttribute) {
      TAVRO_TRY(scan_attribute(field.payload, scan, depth));
    }
  }
  return {};
}

[[nodiscard]] Result<void> scan_tensor(Bytes tensor, Int8Scan& scan) {
  auto fields = TAVRO_TRY(proto_fields(tensor));
  if (last_varint(fields, onnx::kTensorDataType) != onnx::kInt8) return {};
  auto name = last_string(fields, onnx::kTensorName);
  if (!name || !*name) return fail(ErrorKind::InvalidInput, "an int8 initializer has no name");
  for (const ProtoField& field : fields) {
    // Data location 1 means the values are in another file, where this rewrite cannot reach them.
    // One such INT8 tensor is enough for collect_int8_weights to refuse the whole model.
    if (field.number == onnx::kTensorExternalData ||
        (field.number == onnx::kTensorDataLocation && field.kind == WireKind::Varint && field.value == 1)) {
      scan.external = true;
    }
  }
  scan.int8.push_back(**name);
  return {};
}

[[nodiscard]] Result<void> scan_graph(Bytes graph, Int8Scan& scan, int depth) {
  if (depth > onnx::kMaxGraphDepth) return std::unexpected(too_deep());
  auto fields = TAVRO_TRY(proto_fields(graph));
  for (const ProtoField& field : fields) {
    if (field.kind != WireKind::Length) continue;
    Result<void> ok;
    if (field.number == onnx::kGraphNode) {
      ok = scan_node(field.payload, scan, depth);
    } else if (field.number == onnx::kGraphInitializer) {
      ok = scan_tensor(field.payload, scan);
    } else if (field.number == onnx::kGraphInput || field.number == onnx::kGraphOutput) {
      // A weight that is also a graph input could be fed as INT8, one that is an output would come out moved.
      if (auto name = value_info_name(field.payload)) scan.other_uses.insert(*name);
    }
    if (!ok) return ok;
  }
  return {};
}

[[nodiscard]] Result<void> scan_model(Bytes model, Int8Scan& scan) {
  auto fields = TAVRO_TRY(proto_fields(model));
  for (const ProtoField& field : fields) {
    if (field.kind == WireKind::Length && field.number == onnx::kModelGraph) {
      TAVRO_TRY(scan_graph(field.payload, scan, 0));
    }
  }
  return {};
}

enum class Level { Model, Graph, Node, Attribute, Tensor };

// The second walk. It runs twice over the same bytes: counting, which records the length of every message it
// writes anew, then writing, which reads those lengths back in the same order.
class Int8Writer {
 public:
  explicit Int8Writer(const NameSet& candidates) : candidates_(candidates) {}

  // The counting pass must come first and see the same model and candidates, because the writing
  // pass takes its lengths from lengths_ by position alone.
  [[nodiscard]] Result<void> write(Bytes model, internal::ByteWriter& out) {
    next_ = 0;
    if (!out.writing()) lengths_.clear();
    return message(model, Level::Model, 0, out);
  }

 private:
  // Names the messages that must be opened because a candidate may lie somewhere below them.
  // Initialisers are left to message(), which opens only the candidates; any other field is copied
  // whole.
  static std::optional<Level> child_level(Level level, const ProtoField& field) {
    if (field.kind != WireKind::Length) return std::nullopt;
    switch (level) {
      case Level::Model:
        if (field.number == onnx::kModelGraph) return Level::Graph;
        break;
      case Level::Graph:
        if (field.number == onnx::kGraphNode) return Level::Node;
        break;
      case Level::Node:
        if (field.number == onnx::kNodeAttribute) return Level::Attribute;
        break;
      case Level::Attribute:
        if (field.number == onnx::kAttributeGraph || field.number == onnx::kAttributeGraphs) return Level::Graph;
        break;
      case Level::Tensor: break;
    }
    return std::nullopt;
  }

  [[nodiscard]] Result<bool> is_candidate(Bytes tensor) const {
    auto fields = TAVRO_TRY(proto_fields(tensor));
    if (last_varint(fields, onnx::kTensorDataType) != onnx::kInt8) return false;
    auto name = TAVRO_TRY(last_string(fields, onnx::kTensorName));
    return name && candidates_.contains(*name);
  }

  [[nodiscard]] Result<void> message(Bytes body, Level level, int depth, internal::ByteWriter& out) {
    if (depth > onnx::kMaxGraphDepth) return std::unexpected(too_deep());
    if (level == Level::Tensor) return tensor(body, out);
    auto fields = TAVRO_TRY(proto_fields(body));
    for (const ProtoField& field : fields) {
      if (auto child = child_level(level, field)) {
        // Depth grows only on entering a graph from an attribute, as in the first walk, so both
        // walks stop at the same limit.
        const int child_depth = level == Level::Attribute ? depth + 1 : depth;
        TAVRO_TRY(nested(field.number, field.payload, *child, child_depth, out));
        continue;
      }
      if (level == Level::Graph && field.kind == WireKind::Length && field.number == onnx::kGraphInitializer) {
        auto candidate = TAVRO_TRY(is_candidate(field.payload));
        if (candidate) {
          TAVRO_TRY(nested(field.number, field.payload, Level::Tensor, depth, out));
          continue;
        }
      }
      out.bytes(field.whole);
    }
    return {};
  }

  [[nodiscard]] Result<void> nested(std::uint64_t number, Bytes body, Level level, int depth,
                                    internal::ByteWriter& out) {
    // A protobuf tag is the field number times 8 plus the wire type, and 2 is the length-delimited
    // type: field 7 gives 58.
    const std::uint64_t tag = number * 8 + 2;
    if (!out.writing()) {
      // The slot is taken before descending, so an outer message's length stands ahead of those
      // inside it. The writing pass needs that order, since it must put out the outer length
      // first.
      const std::size_t slot = lengths_.size();
      lengths_.push_back(0);
      const std::uint64_t start = out.count();
      TAVRO_TRY(message(body, level, depth, out));
      lengths_[slot] = out.count() - start;
      // Counted after the body, unlike in the writing pass; the total is the same, and the body's
      // own length must not include them.
      out.varint(tag);
      out.varint(lengths_[slot]);
      return {};
    }
    if (next_ >= lengths_.size())
      return fail(ErrorKind::Internal, "the rewritten model does not have its measured length");
    const std::uint64_t len = lengths_[next_++];
    out.varint(tag);
    out.varint(len);
    const std::uint64_t start = out.count();
    TAVRO_TRY(message(body, level, depth, out));
    if (out.count() - start != len)
      return fail(ErrorKind::Internal, "the rewritten model does not have its measured length");
    return {};
  }

  // Adds 128, so -128 becomes 0, -1 becomes 127 and 127 becomes 255. Weight and zero point move
  // together, which keeps their difference: -3 - 2 and 125 - 130 are both -5.
  [[nodiscard]] static Result<std::uint64_t> moved_up(std::uint64_t stored) {
    const auto value = static_cast<std::int64_t>(stored);
    if (value < -128 || value > 127) {
      return fail(ErrorKind::InvalidInput, "an int8 weight holds a value outside the int8 range");
    }
    return static_cast<std::uint64_t>(value + 128);
  }

  [[nodiscard]] static Result<void> tensor(Bytes body, internal::ByteWriter& out) {
    auto fields = TAVRO_TRY(proto_fields(body));
    for (const ProtoField& field : fields) {
      if (field.number == onnx::kTensorDataType && field.kind == WireKind::Varint) {
        // 0x10 is the tag of field 2 as a varint (2 * 8 + 0). The tags below are built the same
        // way: 0x28 and 0x2A for field 5, single and packed, and 0x4A for field 9.
        out.byte(0x10);
        out.byte(static_cast<std::uint8_t>(onnx::kUint8));
      } else if (field.number == onnx::kTensorInt32Data && field.kind == WireKind::Varint) {
        auto value = moved_up(field.value);
        if (!value) return std::unexpected(value.error());
        out.byte(0x28);
        out.varint(*value);
      } else if (field.number == onnx::kTensorInt32Data && field.kind == WireKind::Length) {
        auto values = TAVRO_TRY(proto_packed_varints(field.payload));
        std::uint64_t len = 0;
        for (std::uint64_t& value : values) {
          auto moved = TAVRO_TRY(moved_up(value));
          value = moved;
          // The packed length has to be worked out again: a negative value is stored as a ten-byte
          // varint, while a moved one takes one byte up to 127 and two from 128 to 255.
          len += varint_len(value);
        }
        out.byte(0x2A);
        out.varint(len);
        for (std::uint64_t value : values) out.varint(value);
      } else if (field.number == onnx::kTensorRawData && field.kind == WireKind::Length) {
        out.byte(0x4A);
        out.varint(field.payload.size());
        auto room = out.reserve(field.payload.size());
        if (room.size() == field.payload.size()) {
          // Flipping the top bit adds 128 modulo 256, the same shift as moved_up: 0xFF (-1)
          // becomes 0x7F (127).
          for (std::size_t i = 0; i < room.size(); ++i) room[i] = field.payload[i] ^ 0x80;
        }
      } else {
        out.bytes(field.whole);
      }
    }
    return {};
  }

  // Held by reference, so the set must outlive the writer.
  const NameSet& candidates_;
  std::vector<std::uint64_t> lengths_;
  std::size_t next_ = 0;
};

}  // namespace

Result<std::vector<std::string_view>> collect_int8_weights(Bytes model) {
  Int8Scan scan;
  TAVRO_TRY(scan_model(model, scan));
  if (scan.external) return fail(ErrorKind::Unsupported, "the model keeps int8 data outside the model");

  NameSet paired;
  for (const auto& pair : scan.pairs) {
    paired.insert(pair.weight);
    if (pair.zero_point) paired.insert(*pair.zero_point);
  }
  NameSet candidates;
  for (std::string_view name : scan.int8) {
    if (!scan.other_uses.contains(name) && paired.contains(name)) candidates.insert(name);
  }
  // A weight can change only together with its zero point, and a shared name only when all its pairs can.
  for (bool removed = true; removed;) {
    removed = false;
    for (const auto& pair : scan.pairs) {
      const bool keeps = pair.zero_point && candidates.contains(pair.weight) && candidates.contains(*pair.zero_point);
      if (keeps) continue;
      removed |= candidates.erase(pair.weight) > 0;
      if (pair.zero_point) removed |= candidates.erase(*pair.zero_point) > 0;
    }
  }
  std::vector<std::string_view> names;
  for (std::string_view name : scan.int8) {
    if (candidates.erase(name) > 0) names.push_back(name);  // erase: each name once, at its first place
  }
  return names;
}

Result<ModelBuffer> rewrite_initializers(Bytes model) {
  auto names = TAVRO_TRY(collect_int8_weights(model));
  // A model with nothing to convert is reported as NotFound rather than copied, so a caller has to
  // tell this case from a real failure.
  if (names.empty()) return fail(ErrorKind::NotFound, "the model has no int8 weights to rewrite");
  const NameSet candidates(names.begin(), names.end());
  Int8Writer writer(candidates);
  internal::ByteWriter counter;
  // This writer has no memory behind it and only counts, which gives the exact size for the
  // buffer.
  TAVRO_TRY(writer.write(model, counter));
  auto buffer = model_buffer_new(static_cast<std::size_t>(counter.count()));
  if (!buffer) return std::unexpected(buffer.error());
  internal::ByteWriter out(buffer_bytes_mut(*buffer));
  TAVRO_TRY(writer.write(model, out));
  if (out.overflowed() || out.count() != buffer->len()) {
    return fail(ErrorKind::Internal, "the rewritten model does not have its measured length");
  }
  return buffer;
}

}  // namespace tavro::runtime
