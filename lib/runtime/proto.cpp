/*
 * Reads and writes the protobuf wire format by hand, with no generated classes. proto_fields
 * splits one message level into fields, and tensor_summary builds on it and on the varint and
 * string readers to pick out what the rewrite needs from a tensor. What the readers return points
 * into the bytes they were given, so those bytes must outlive the result. The writers append to a
 * vector, and node_bytes combines them into a node.
 */
#include "runtime/proto.h"

#include "base/text.h"

namespace tavro::runtime {

// Collects seven bits per byte, lowest group first, and returns the position after the last byte
// read. For AC 02 it takes 0x2C = 44, then 2 << 7 = 256, giving 300. Padded encodings are
// accepted: 80 00 reads as 0.
Result<Varint> proto_read_varint(Bytes bytes, std::size_t position) {
  std::uint64_t value = 0;
  for (int i = 0; i < 10; ++i) {
    if (position >= bytes.size()) return fail(ErrorKind::InvalidInput, "the model bytes end inside a varint");
    const std::uint8_t byte = bytes[position++];
    if (i == 9 && byte > 1) {
      // The tenth byte holds bit 63 only; anything more would be lost.
      return fail(ErrorKind::InvalidInput, "a varint in the model is longer than 64 bits");
    }
    value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) return Varint{value, position};
  }
  return fail(ErrorKind::InvalidInput, "a varint in the model is longer than 64 bits");
}

// Uses the same loop condition as proto_write_varint, so it equals the number of bytes written: 1
// for 0 to 127, 2 from 128, 10 for the largest value.
std::size_t varint_len(std::uint64_t value) {
  std::size_t len = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++len;
  }
  return len;
}

void proto_write_varint(std::vector<std::uint8_t>& out, std::uint64_t value) {
  while (value >= 0x80) {
    // The cast keeps the low eight bits, with the top one set to announce another byte: 300 gives
    // AC, then 02.
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

// `payload` must not point into `out`, because appending can reallocate the vector and leave the
// view dangling.
void write_len_field(std::vector<std::uint8_t>& out, std::uint64_t number, Bytes payload) {
  proto_write_varint(out, number * 8 + 2);
  proto_write_varint(out, payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
}

void write_varint_field(std::vector<std::uint8_t>& out, std::uint64_t number, std::uint64_t value) {
  proto_write_varint(out, number * 8);
  proto_write_varint(out, value);
}

// Nested messages stay unparsed in `payload`. An empty message gives no fields, and one malformed
// field fails the whole call.
Result<std::vector<ProtoField>> proto_fields(Bytes message) {
  std::vector<ProtoField> fields;
  std::size_t at = 0;
  while (at < message.size()) {
    const std::size_t start = at;
    auto tag = TAVRO_TRY(proto_read_varint(message, at));
    at = tag.next;
    ProtoField field;
    field.number = tag.value >> 3;
    switch (tag.value & 7) {
      case 0: {
        auto value = TAVRO_TRY(proto_read_varint(message, at));
        field.kind = WireKind::Varint;
        field.value = value.value;
        at = value.next;
        break;
      }
      case 2: {
        auto len = TAVRO_TRY(proto_read_varint(message, at));
        at = len.next;
        // Compares with the bytes that remain instead of adding to `at`: a length near 2^64 would
        // wrap the sum and pass. The check also makes the narrowing casts below lossless.
        if (len.value > message.size() - at) {
          return fail(ErrorKind::InvalidInput, "a field runs past the end of its message");
        }
        field.kind = WireKind::Length;
        field.payload = message.subspan(at, static_cast<std::size_t>(len.value));
        at += static_cast<std::size_t>(len.value);
        break;
      }
      case 1:
      case 5: {
        const std::size_t width = (tag.value & 7) == 1 ? 8 : 4;
        if (width > message.size() - at)
          return fail(ErrorKind::InvalidInput, "a field runs past the end of its message");
        field.kind = WireKind::Fixed;
        at += width;
        break;
      }
      default: return fail(ErrorKind::InvalidInput, "a field of the model has an unknown wire type");
    }
    // Consecutive `whole` views leave no gaps, so joining them in order reproduces the message.
    field.whole = message.subspan(start, at - start);
    fields.push_back(field);
  }
  return fields;
}

Result<std::string_view> proto_string(Bytes payload) {
  std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
  if (!base::is_valid_utf8(text)) return fail(ErrorKind::InvalidInput, "a text in the model is not valid utf-8");
  return text;
}

Result<std::vector<std::uint64_t>> proto_packed_varints(Bytes payload) {
  std::vector<std::uint64_t> values;
  std::size_t at = 0;
  while (at < payload.size()) {
    auto value = TAVRO_TRY(proto_read_varint(payload, at));
    values.push_back(value.value);
    at = value.next;
  }
  return values;
}

Result<TensorSummary> tensor_summary(Bytes tensor) {
  auto fields = TAVRO_TRY(proto_fields(tensor));
  TensorSummary summary;
  summary.whole = tensor;
  for (const ProtoField& field : fields) {
    if (field.number == 13 || (field.number == 14 && field.kind == WireKind::Varint && field.value == 1)) {
      return fail(ErrorKind::Unsupported, "the tensor keeps its data outside the model");
    }
    // Dimensions may come as separate varints or as packed runs; both append in order, so a mix of
    // the two still reads correctly.
    if (field.number == 1 && field.kind == WireKind::Varint) {
      summary.dims.push_back(static_cast<std::int64_t>(field.value));
    } else if (field.number == 1 && field.kind == WireKind::Length) {
      auto dims = TAVRO_TRY(proto_packed_varints(field.payload));
      for (std::uint64_t dim : dims) summary.dims.push_back(static_cast<std::int64_t>(dim));
    } else if (field.number == 2 && field.kind == WireKind::Varint) {
      summary.data_type = field.value;
    } else if (field.number == 8 && field.kind == WireKind::Length) {
      auto name = TAVRO_TRY(proto_string(field.payload));
      summary.name = name;
    } else if (field.number == 9 && field.kind == WireKind::Length) {
      // Stays unset when the elements are stored in a typed field such as int32_data, so a caller
      // must check it before use.
      summary.raw_data = field.payload;
    }
  }
  return summary;
}

namespace {

Bytes as_bytes(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

}  // namespace

// Returns the node's body without its own tag and length, which the caller has to add. Inputs are
// positional, and an empty name is still written as a zero-length field, so later inputs keep
// their places.
std::vector<std::uint8_t> node_bytes(std::string_view op_type, std::span<const std::string> inputs,
                                     std::span<const std::string> outputs, bool cast_to_float) {
  std::vector<std::uint8_t> out;
  for (const std::string& input : inputs) write_len_field(out, 1, as_bytes(input));
  for (const std::string& output : outputs) write_len_field(out, 2, as_bytes(output));
  write_len_field(out, 4, as_bytes(op_type));
  if (cast_to_float) {
    // name "to", i = 1 (FLOAT), type INT (2)
    static constexpr std::uint8_t kToFloat[] = {10, 2, 't', 'o', 24, 1, 160, 1, 2};
    write_len_field(out, 5, kToFloat);
  }
  return out;
}

}  // namespace tavro::runtime
