// The protobuf wire format, as far as the load-time model rewrites need it: a message split into field views,
// varints, texts, tensor headers, and the few encodings the rewrites write.
//
// An ONNX model is a protobuf message (onnx.proto: ModelProto, GraphProto, NodeProto, AttributeProto,
// TensorProto). The rewrites never build a model object: they split a message into fields that point into
// the input, change the few they must, and copy every other field byte for byte, in the input's order.
// Model files come from downloads: every length is checked against the bytes given, nothing is read past them,
// and malformed bytes are an error, never a partial answer.
//
//   namespace rt = tavro::runtime;
//   auto fields = rt::proto_fields(model_bytes);
//   if (!fields) return std::unexpected(fields.error());   // the caller then loads the model unchanged
//   for (const rt::ProtoField& field : *fields) {
//     if (field.number == 7 && field.kind == rt::WireKind::Length) walk_graph(field.payload);
//   }
//
// Views (Bytes, std::string_view) point into the bytes they were read from: keep those alive and unmoved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tavro::runtime {

// Bytes: a read-only view of encoded bytes.
using Bytes = std::span<const std::uint8_t>;

// WireKind: how a field is encoded. Fixed covers the 64-bit and the 32-bit wire types alike.
enum class WireKind { Varint, Length, Fixed };

// ProtoField: one top-level field of a message.
struct ProtoField {
  WireKind kind = WireKind::Varint;
  std::uint64_t number = 0;  // the tag shifted right by 3
  std::uint64_t value = 0;   // Varint: the decoded value
  Bytes payload;             // Length: the payload
  Bytes whole;               // the complete field, tag included, for copying it unchanged
};

// Varint: a decoded varint and the position just after it.
struct Varint {
  std::uint64_t value = 0;
  std::size_t next = 0;
};

// proto_read_varint: the unsigned varint that starts at `position` of `bytes`. Fails with InvalidInput "the
// model bytes end inside a varint" when the bytes end before its last byte (also for a position at or past the
// end), and InvalidInput "a varint in the model is longer than 64 bits" when its tenth byte still has the
// continuation bit or is above 1 (its other bits would not fit).
[[nodiscard]] Result<Varint> proto_read_varint(Bytes bytes, std::size_t position);

// varint_len: the number of bytes proto_write_varint writes for `value` (its 7-bit groups, at least 1).
std::size_t varint_len(std::uint64_t value);

// proto_write_varint: appends `value` as an unsigned varint (7 bits a byte, low bits first, the high bit set on
// every byte but the last).
void proto_write_varint(std::vector<std::uint8_t>& out, std::uint64_t value);

// write_len_field: appends a length-delimited field: the tag (number × 8 + 2) as a varint, the payload's length
// as a varint, then the payload.
void write_len_field(std::vector<std::uint8_t>& out, std::uint64_t number, Bytes payload);

// write_varint_field: appends a varint field: the tag (number × 8) as a varint, then `value`.
void write_varint_field(std::vector<std::uint8_t>& out, std::uint64_t number, std::uint64_t value);

// proto_fields: the fields of `message` in order; an empty message gives an empty list. Fails, with no partial
// list, with InvalidInput "a field of the model has an unknown wire type" (wire types 3, 4, 6 and 7: groups
// are not used by ONNX), InvalidInput "a field runs past the end of its message" (a length or a fixed field
// past the end), or a varint error of proto_read_varint.
[[nodiscard]] Result<std::vector<ProtoField>> proto_fields(Bytes message);

// proto_string: the payload as text (a view of it). Fails with InvalidInput "a text in the model is not valid
// utf-8".
[[nodiscard]] Result<std::string_view> proto_string(Bytes payload);

// proto_packed_varints: the varints of a packed repeated field's payload, in order. Fails as proto_read_varint.
[[nodiscard]] Result<std::vector<std::uint64_t>> proto_packed_varints(Bytes payload);

// TensorSummary: the header of a TensorProto whose data is inside the model.
struct TensorSummary {
  std::string_view name;           // field 8; empty when absent
  std::vector<std::int64_t> dims;  // fields 1, packed or not, in order
  std::uint64_t data_type = 0;     // field 2; 0 when absent
  std::optional<Bytes> raw_data;   // field 9
  Bytes whole;                     // the whole tensor message
};

// tensor_summary: the summary of the TensorProto `tensor`. Fields 2, 8 and 9 that occur more than once count by
// their last occurrence, as protobuf reads them. Fails with Unsupported "the tensor keeps its data outside the
// model" for a field 13 (external_data) or a field 14 (data_location) of 1; with the error of proto_fields, of a
// packed dims list, or of proto_string for the name.
[[nodiscard]] Result<TensorSummary> tensor_summary(Bytes tensor);

// node_bytes: an encoded NodeProto with only inputs (field 1), outputs (field 2) and op type (field 4), and when
// `cast_to_float` is set one attribute (field 5) `to` = 1 (FLOAT) of type INT, as a Cast node needs. No name, no
// domain: the default operator set.
std::vector<std::uint8_t> node_bytes(std::string_view op_type, std::span<const std::string> inputs,
                                     std::span<const std::string> outputs, bool cast_to_float);

}  // namespace tavro::runtime
