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
  std::vector<Pair> pairs;          // in the order the nodes were met
  NameSet other_uses;               // names read other than as weight or zero point of an integer product
  std::vector<std::string_view> int8;  // INT8 initialisers, in graph order
  bool external = false;
};

[[nodiscard]] Result<void> scan_graph(Bytes graph, Int8Scan& scan, int depth);

[[nodiscard]] Result<void> scan_attribute(Bytes attribute, Int8Scan& scan, int depth) {
  auto fields = proto_fields(attribute);
  if (!fields) return std::unexpected(fields.error());
  for (const ProtoField& field : *fields) {
    if (field.kind != WireKind::Length) continue;
    if (field.number == onnx::kAttributeGraph || field.number == onnx::kAttributeGraphs) {
      if (auto ok = scan_graph(field.payload, scan, depth + 1); !ok) return ok;
    }
  }
  return {};
}

[[nodiscard]] Result<void> scan_node(Bytes node, Int8Scan& scan, int depth) {
  auto fields = proto_fields(node);
  if (!fields) return std::unexpected(fields.error());
  auto op = last_string(*fields, onnx::kNodeOpType);
  auto inputs = string_fields(*fields, onnx::kNodeInput);
  if (!inputs) return std::unexpected(inputs.error());
  const bool integer_product = op && *op && (**op == "MatMulInteger" || **op == "ConvInteger");
  if (integer_product) {
    if (inputs->size() < 2) return fail(ErrorKind::InvalidInput, "an integer product has fewer than 2 inputs");
    Int8Scan::Pair pair{(*inputs)[1], std::nullopt};
    if (inputs->size() >= 4 && !(*inputs)[3].empty()) pair.zero_point = (*inputs)[3];
    scan.pairs.push_back(pair);
    for (std::size_t i = 0; i < inputs->size(); ++i) {
      if (i != 1 && i != 3) scan.other_uses.insert((*inputs)[i]);
    }
  } else {
    scan.other_uses.insert(inputs->begin(), inputs->end());
  }
  for (const ProtoField& field : *fields) {
    if (field.kind == WireKind::Length && field.number == onnx::kNodeAttribute) {
      if (auto ok = scan_attribute(field.payload, scan, depth); !ok) return ok;
    }
  }
  return {};
}

[[nodiscard]] Result<void> scan_tensor(Bytes tensor, Int8Scan& scan) {
  auto fields = proto_fields(tensor);
  if (!fields) return std::unexpected(fields.error());
  if (last_varint(*fields, onnx::kTensorDataType) != onnx::kInt8) return {};
  auto name = last_string(*fields, onnx::kTensorName);
  if (!name || !*name) return fail(ErrorKind::InvalidInput, "an int8 initializer has no name");
  for (const ProtoField& field : *fields) {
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
  auto fields = proto_fields(graph);
  if (!fields) return std::unexpected(fields.error());
  for (const ProtoField& field : *fields) {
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
  auto fields = proto_fields(model);
  if (!fields) return std::unexpected(fields.error());
  for (const ProtoField& field : *fields) {
    if (field.kind == WireKind::Length && field.number == onnx::kModelGraph) {
      if (auto ok = scan_graph(field.payload, scan, 0); !ok) return ok;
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

  [[nodiscard]] Result<void> write(Bytes model, internal::ByteWriter& out) {
    next_ = 0;
    if (!out.writing()) lengths_.clear();
    return message(model, Level::Model, 0, out);
  }

 private:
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
      case Level::Tensor:
        break;
    }
    return std::nullopt;
  }

  [[nodiscard]] Result<bool> is_candidate(Bytes tensor) const {
    auto fields = proto_fields(tensor);
    if (!fields) return std::unexpected(fields.error());
    if (last_varint(*fields, onnx::kTensorDataType) != onnx::kInt8) return false;
    auto name = last_string(*fields, onnx::kTensorName);
    if (!name) return std::unexpected(name.error());
    return *name && candidates_.contains(**name);
  }

  [[nodiscard]] Result<void> message(Bytes body, Level level, int depth, internal::ByteWriter& out) {
    if (depth > onnx::kMaxGraphDepth) return std::unexpected(too_deep());
    if (level == Level::Tensor) return tensor(body, out);
    auto fields = proto_fields(body);
    if (!fields) return std::unexpected(fields.error());
    for (const ProtoField& field : *fields) {
      if (auto child = child_level(level, field)) {
        const int child_depth = level == Level::Attribute ? depth + 1 : depth;
        if (auto ok = nested(field.number, field.payload, *child, child_depth, out); !ok) return ok;
        continue;
      }
      if (level == Level::Graph && field.kind == WireKind::Length && field.number == onnx::kGraphInitializer) {
        auto candidate = is_candidate(field.payload);
        if (!candidate) return std::unexpected(candidate.error());
        if (*candidate) {
          if (auto ok = nested(field.number, field.payload, Level::Tensor, depth, out); !ok) return ok;
          continue;
        }
      }
      out.bytes(field.whole);
    }
    return {};
  }

  [[nodiscard]] Result<void> nested(std::uint64_t number, Bytes body, Level level, int depth,
                                    internal::ByteWriter& out) {
    const std::uint64_t tag = number * 8 + 2;
    if (!out.writing()) {
      const std::size_t slot = lengths_.size();
      lengths_.push_back(0);
      const std::uint64_t start = out.count();
      if (auto ok = message(body, level, depth, out); !ok) return ok;
      lengths_[slot] = out.count() - start;
      out.varint(tag);
      out.varint(lengths_[slot]);
      return {};
    }
    if (next_ >= lengths_.size()) return fail(ErrorKind::Internal, "the rewritten model does not have its measured length");
    const std::uint64_t len = lengths_[next_++];
    out.varint(tag);
    out.varint(len);
    const std::uint64_t start = out.count();
    if (auto ok = message(body, level, depth, out); !ok) return ok;
    if (out.count() - start != len) return fail(ErrorKind::Internal, "the rewritten model does not have its measured length");
    return {};
  }

  [[nodiscard]] static Result<std::uint64_t> moved_up(std::uint64_t stored) {
    const auto value = static_cast<std::int64_t>(stored);
    if (value < -128 || value > 127) {
      return fail(ErrorKind::InvalidInput, "an int8 weight holds a value outside the int8 range");
    }
    return static_cast<std::uint64_t>(value + 128);
  }

  [[nodiscard]] static Result<void> tensor(Bytes body, internal::ByteWriter& out) {
    auto fields = proto_fields(body);
    if (!fields) return std::unexpected(fields.error());
    for (const ProtoField& field : *fields) {
      if (field.number == onnx::kTensorDataType && field.kind == WireKind::Varint) {
        out.byte(0x10);
        out.byte(static_cast<std::uint8_t>(onnx::kUint8));
      } else if (field.number == onnx::kTensorInt32Data && field.kind == WireKind::Varint) {
        auto value = moved_up(field.value);
        if (!value) return std::unexpected(value.error());
        out.byte(0x28);
        out.varint(*value);
      } else if (field.number == onnx::kTensorInt32Data && field.kind == WireKind::Length) {
        auto values = proto_packed_varints(field.payload);
        if (!values) return std::unexpected(values.error());
        std::uint64_t len = 0;
        for (std::uint64_t& value : *values) {
          auto moved = moved_up(value);
          if (!moved) return std::unexpected(moved.error());
          value = *moved;
          len += varint_len(value);
        }
        out.byte(0x2A);
        out.varint(len);
        for (std::uint64_t value : *values) out.varint(value);
      } else if (field.number == onnx::kTensorRawData && field.kind == WireKind::Length) {
        out.byte(0x4A);
        out.varint(field.payload.size());
        auto room = out.reserve(field.payload.size());
        if (room.size() == field.payload.size()) {
          for (std::size_t i = 0; i < room.size(); ++i) room[i] = field.payload[i] ^ 0x80;
        }
      } else {
        out.bytes(field.whole);
      }
    }
    return {};
  }

  const NameSet& candidates_;
  std::vector<std::uint64_t> lengths_;
  std::size_t next_ = 0;
};

}  // namespace

Result<std::vector<std::string_view>> collect_int8_weights(Bytes model) {
  Int8Scan scan;
  if (auto ok = scan_model(model, scan); !ok) return std::unexpected(ok.error());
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
  auto names = collect_int8_weights(model);
  if (!names) return std::unexpected(names.error());
  if (names->empty()) return fail(ErrorKind::NotFound, "the model has no int8 weights to rewrite");
  const NameSet candidates(names->begin(), names->end());
  Int8Writer writer(candidates);
  internal::ByteWriter counter;
  if (auto ok = writer.write(model, counter); !ok) return std::unexpected(ok.error());
  auto buffer = model_buffer_new(static_cast<std::size_t>(counter.count()));
  if (!buffer) return std::unexpected(buffer.error());
  internal::ByteWriter out(buffer_bytes_mut(*buffer));
  if (auto ok = writer.write(model, out); !ok) return std::unexpected(ok.error());
  if (out.overflowed() || out.count() != buffer->len()) {
    return fail(ErrorKind::Internal, "the rewritten model does not have its measured length");
  }
  return buffer;
}

}  // namespace tavro::runtime
