// For tests: ONNX messages encoded by hand, field by field, in protobuf's canonical order, so that a test can
// build the exact graph a case needs (and bytes protobuf would never write) without a fixture file.
//
//   using namespace tavro::runtime::testing;
//   Buf g = graph({.nodes = {node("MatMulInteger", {"a", "w", "az", "wz"}, {"y"})},
//                  .initializers = {tensor_raw("w", kInt8, {2, 2}, {0x80, 0x7F, 1, 2})}});
//   Buf m = model(g);
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavro::runtime::testing {

using Buf = std::vector<std::uint8_t>;

// Numbers of ONNX's TensorProto.DataType, written as a tensor's data_type and as a value's
// elem_type.
inline constexpr std::uint64_t kFloat = 1, kUint8 = 2, kInt8 = 3, kInt32 = 6, kInt64 = 7, kBool = 9, kFloat16 = 10;

// Writes seven bits a byte, lowest group first, with the top bit set on all but the last: 300
// becomes AC 02. The cast drops whatever lies above the low eight bits, and 0 still writes one
// byte.
inline void put_varint(Buf& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

// `more` must be another buffer than `out`, since vector::insert does not accept a range of the
// vector itself. Buf is an alias of a std type, so argument-dependent lookup does not find this
// operator from other namespaces.
inline Buf& operator+=(Buf& out, const Buf& more) {
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

inline Buf cat(std::initializer_list<Buf> parts) {
  Buf out;
  for (const Buf& part : parts) out += part;
  return out;
}

inline Buf varint_field(std::uint64_t number, std::uint64_t value) {
  Buf out;
  // A tag is the field number shifted left by three bits plus the wire type, here 0 for a varint:
  // field 20 gives 160, written as A0 01.
  put_varint(out, number * 8);
  put_varint(out, value);
  return out;
}

inline Buf len_field(std::uint64_t number, const Buf& payload) {
  Buf out;
  // Wire type 2 marks a payload with its length in front: field 1 holding "a" is 0A 01 61. An
  // empty payload still writes the tag and a zero length.
  put_varint(out, number * 8 + 2);
  put_varint(out, payload.size());
  out += payload;
  return out;
}

inline Buf text(std::string_view s) { return Buf(s.begin(), s.end()); }
inline Buf text_field(std::uint64_t number, std::string_view s) { return len_field(number, text(s)); }

inline Buf packed(const std::vector<std::int64_t>& values) {
  Buf out;
  // The cast sign-extends a negative value to 64 bits, as protobuf does, so -1 takes ten bytes.
  for (std::int64_t v : values) put_varint(out, static_cast<std::uint64_t>(v));
  return out;
}

// The span points into `bytes`, so the view of a temporary Buf must not be used past the full
// expression.
inline std::span<const std::uint8_t> view(const Buf& bytes) { return bytes; }

// Raw little-endian bytes of values.
template <class T>
Buf raw_of(const std::vector<T>& values) {
  Buf out(values.size() * sizeof(T));
  // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
  if (!values.empty()) std::memcpy(out.data(), values.data(), out.size());
  return out;
}

// AttributeProto: name 1, i 3, g 6, ints 8, graphs 11, type 20 (INT 2, GRAPH 5, INTS 7).
inline Buf attribute_int(std::string_view name, std::int64_t value) {
  return cat({text_field(1, name), varint_field(3, static_cast<std::uint64_t>(value)), varint_field(20, 2)});
}
inline Buf attribute_ints(std::string_view name, const std::vector<std::int64_t>& values, bool packed_run) {
  Buf out = text_field(1, name);
  // Protobuf readers accept both encodings of a repeated integer, so a test can ask for either.
  // With no values the packed form still writes an empty field and the other writes none.
  if (packed_run) {
    out += len_field(8, packed(values));
  } else {
    for (std::int64_t v : values) out += varint_field(8, static_cast<std::uint64_t>(v));
  }
  out += varint_field(20, 7);
  return out;
}
inline Buf attribute_graph(std::string_view name, const Buf& graph) {
  return cat({text_field(1, name), len_field(6, graph), varint_field(20, 5)});
}

// NodeProto: input 1, output 2, op_type 4, attribute 5.
inline Buf node(std::string_view op, const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                const std::vector<Buf>& attributes = {}) {
  Buf out;
  // An empty name is written too, as a zero-length string, which is how ONNX marks an optional
  // input left out; skipping it would move the later inputs forward.
  for (const auto& input : inputs) out += text_field(1, input);
  for (const auto& output : outputs) out += text_field(2, output);
  out += text_field(4, op);
  for (const Buf& attribute : attributes) out += len_field(5, attribute);
  return out;
}

// TensorProto: dims 1 (packed), data_type 2, int32_data 5 (packed), int64_data 7 (packed), name 8, raw_data 9.
inline Buf dims_field(const std::vector<std::int64_t>& dims) {
  // A scalar gets no dims field at all, where len_field would write an empty one.
  return dims.empty() ? Buf() : len_field(1, packed(dims));
}
inline Buf tensor_raw(std::string_view name, std::uint64_t type, const std::vector<std::int64_t>& dims,
                      const Buf& raw) {
  return cat({dims_field(dims), varint_field(2, type), text_field(8, name), len_field(9, raw)});
}
inline Buf tensor_int32(std::string_view name, std::uint64_t type, const std::vector<std::int64_t>& dims,
                        const std::vector<std::int64_t>& values) {
  return cat({dims_field(dims), varint_field(2, type), len_field(5, packed(values)), text_field(8, name)});
}
inline Buf tensor_int64(std::string_view name, const std::vector<std::int64_t>& values, bool raw) {
  const std::vector<std::int64_t> dims = {static_cast<std::int64_t>(values.size())};
  if (raw) return tensor_raw(name, kInt64, dims, raw_of(values));
  return cat({dims_field(dims), varint_field(2, kInt64), len_field(7, packed(values)), text_field(8, name)});
}
inline Buf tensor_floats(std::string_view name, const std::vector<std::int64_t>& dims, const std::vector<float>& values,
                         std::uint64_t type = kFloat) {
  return tensor_raw(name, type, dims, raw_of(values));
}

// ValueInfoProto: name 1, type 2 → tensor_type 1 → elem_type 1, shape 2 → dim 1 → dim_value 1 | dim_param 2.
using Dim = std::variant<std::int64_t, std::string>;
inline Buf value_info(std::string_view name, std::uint64_t elem_type, const std::vector<Dim>& dims,
                      bool shaped = true) {
  Buf shape;
  for (const Dim& dim : dims) {
    if (const auto* fixed = std::get_if<std::int64_t>(&dim)) {
      // Each dimension is a message of its own inside the shape: a fixed 1 becomes 0A 02 08 01.
      shape += len_field(1, varint_field(1, static_cast<std::uint64_t>(*fixed)));
    } else {
      shape += len_field(1, text_field(2, std::get<std::string>(dim)));
    }
  }
  Buf tensor_type = varint_field(1, elem_type);
  // Without the shape field the rank is unknown. An empty `dims` with `shaped` set writes an empty
  // shape instead, which means a scalar.
  if (shaped) tensor_type += len_field(2, shape);
  return cat({text_field(1, name), len_field(2, len_field(1, tensor_type))});
}

// Each entry is an encoded message without its tag and length, which graph() adds. Designated
// initialisers must follow the order of these members.
struct Graph {
  std::vector<Buf> nodes;
  std::vector<Buf> initializers;
  std::vector<Buf> inputs;
  std::vector<Buf> outputs;
  std::vector<Buf> value_infos;
};

// GraphProto: node 1, name 2, initializer 5, input 11, output 12, value_info 13.
inline Buf graph(const Graph& g) {
  Buf out;
  for (const Buf& n : g.nodes) out += len_field(1, n);
  out += text_field(2, "g");
  for (const Buf& t : g.initializers) out += len_field(5, t);
  for (const Buf& v : g.inputs) out += len_field(11, v);
  for (const Buf& v : g.outputs) out += len_field(12, v);
  for (const Buf& v : g.value_infos) out += len_field(13, v);
  return out;
}

// ModelProto: ir_version 1 (8), producer_name 2, graph 7, opset_import 8 (domain "", version 17).
inline Buf model(const Buf& graph_bytes) {
  return cat(
      {varint_field(1, 8), text_field(2, "tavro-tests"), len_field(7, graph_bytes), len_field(8, varint_field(2, 17))});
}

}  // namespace tavro::runtime::testing
