/*
 * Feeds hand-made byte sequences to the wire-format readers and writers and checks values,
 * positions, views and exact errors. The varint tests come first because tags, lengths and packed
 * lists are all built from varints; field splitting, texts, tensor headers and node encoding
 * follow. Input that should succeed is mostly assembled with the builder helpers, while malformed
 * input is spelled out byte by byte. Errors are mostly compared by kind and text together, so
 * changing a message in the reader means changing it here too.
 */
#include "runtime/proto.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/testing/onnx_builder.h"

namespace tavro::runtime {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace tavro::runtime::testing;

// Each row is read from position 0. A multi-byte example: 0xAC 0x02 gives 0x2C = 44 from the first
// byte and 2 × 128 = 256 from the second, together 300.
TEST(ProtoVarint, ReadsEveryLengthUpToTenBytesAndRejectsLostBits) {
  struct Case {
    Buf bytes;
    std::optional<std::uint64_t> value;  // nullopt: an error
    std::string error;
  };
  // Nine bytes of 7 bits fill 63 bits, so the tenth byte has room for one more. With 0x01 it sets
  // bit 63 and the value is UINT64_MAX; 0x02 would be bit 64, which no longer fits.
  const Buf nine_ff(9, 0xFF);
  const Case cases[] = {
      {{0x00}, 0, ""},
      {{0x7F}, 127, ""},
      {{0x80, 0x01}, 128, ""},
      {{0xAC, 0x02}, 300, ""},
      {cat({nine_ff, {0x01}}), UINT64_MAX, ""},
      {cat({Buf(9, 0x80), {0x00}}), 0, ""},  // not minimal, still one value
      // A tenth byte above 1 would carry bits past 64: refused instead of dropping them.
      {cat({nine_ff, {0x02}}), std::nullopt, "a varint in the model is longer than 64 bits"},
      {cat({nine_ff, {0x7F}}), std::nullopt, "a varint in the model is longer than 64 bits"},
      {cat({nine_ff, {0x81, 0x00}}), std::nullopt, "a varint in the model is longer than 64 bits"},
      {{0x80}, std::nullopt, "the model bytes end inside a varint"},
      {{}, std::nullopt, "the model bytes end inside a varint"},
  };
  for (const Case& c : cases) {
    auto read = proto_read_varint(c.bytes, 0);
    if (c.value) {
      ASSERT_TRUE(read) << read.error().message;
      EXPECT_EQ(read->value, *c.value);
      // The position must be past every byte of the row, including the redundant zero groups of
      // the non-minimal encoding; otherwise the next field would start inside this one.
      EXPECT_EQ(read->next, c.bytes.size());
    } else {
      ASSERT_FALSE(read) << read->value;
      EXPECT_EQ(read.error(), (Error{ErrorKind::InvalidInput, c.error}));
    }
  }
}

TEST(ProtoVarint, WritesWhatItReadsInTheLengthItCounts) {
  // The values sit on both sides of the points where a group is added: 127 takes one byte and 128
  // two, 16383 two and 16384 three. Bit 35 is the first of the sixth group, bit 63 the only one of
  // the tenth.
  for (std::uint64_t value : {0ull, 1ull, 127ull, 128ull, 16383ull, 16384ull, 1ull << 35, 1ull << 63, ~0ull}) {
    std::vector<std::uint8_t> out = {0xEE};  // something before: positions count from it
    proto_write_varint(out, value);
    EXPECT_EQ(out.size(), 1 + varint_len(value));
    // `next` is an index into the whole buffer, not a count from the start position. For 128 the
    // buffer is 0xEE 0x80 0x01, the read starts at 1 and `next` is 3.
    auto read = proto_read_varint(out, 1);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value, value);
    EXPECT_EQ(read->next, out.size());
  }
  EXPECT_EQ(varint_len(300), 2u);
  EXPECT_EQ(varint_len(~0ull), 10u);
}

TEST(ProtoFields, SplitsEveryWireKindWithItsWholeBytes) {
  const Buf fixed64 = {0x09, 1, 2, 3, 4, 5, 6, 7, 8};  // field 1, wire type 1
  const Buf fixed32 = {0x15, 1, 2, 3, 4};              // field 2, wire type 5
  // Field 2000 has the tag 2000 × 8 = 16000, which is above 127 and takes two bytes, so a reader
  // that took the tag from a single byte would fail here.
  const Buf message = cat({varint_field(3, 300), text_field(4, "hi"), fixed64, fixed32, varint_field(2000, 1)});
  auto fields = proto_fields(message);
  ASSERT_TRUE(fields) << fields.error().message;
  ASSERT_EQ(fields->size(), 5u);
  EXPECT_EQ((*fields)[0].kind, WireKind::Varint);
  EXPECT_EQ((*fields)[0].number, 3u);
  EXPECT_EQ((*fields)[0].value, 300u);
  EXPECT_EQ((*fields)[1].kind, WireKind::Length);
  EXPECT_EQ(std::string((*fields)[1].payload.begin(), (*fields)[1].payload.end()), "hi");
  EXPECT_EQ((*fields)[2].kind, WireKind::Fixed);
  EXPECT_EQ((*fields)[3].kind, WireKind::Fixed);
  EXPECT_EQ((*fields)[4].number, 2000u);
  // Joining the `whole` views must give back the message exactly. This shows that no byte is lost,
  // doubled or moved between fields, which copying unchanged fields relies on. It also checks the
  // sizes of the two Fixed fields, whose kind alone does not tell 8 bytes from 4.
  Buf rejoined;
  for (const ProtoField& field : *fields) rejoined.insert(rejoined.end(), field.whole.begin(), field.whole.end());
  EXPECT_EQ(rejoined, message);
  EXPECT_THAT(*proto_fields({}), IsEmpty());
}

// Every row starts with a complete field, so the splitter has already found one when it meets the
// bad bytes and must still answer only the error.
TEST(ProtoFields, MalformedMessagesGiveAnErrorAndNoPartialList) {
  const Buf good = varint_field(1, 5);
  struct Case {
    const char* what;
    Buf bytes;
    std::string error;
  };
  const std::string wire = "a field of the model has an unknown wire type";
  const std::string past = "a field runs past the end of its message";
  const std::string ends = "the model bytes end inside a varint";
  // A tag byte is number × 8 + wire type: 0x0B is field 1 with type 3, 0x12 is field 2 with type
  // 2. In the row with length 2^64 - 1 the payload would start at 13, and 13 plus the length wraps
  // to 12, inside the message; the length therefore has to be compared with the bytes that remain.
  const Case cases[] = {
      {"group start", cat({good, {0x0B}}), wire},
      {"group end", cat({good, {0x0C}}), wire},
      {"wire type 6", cat({good, {0x0E, 0}}), wire},
      {"wire type 7", cat({good, {0x0F, 0}}), wire},
      {"length past the end", cat({good, {0x12, 0x05, 'a', 'b'}}), past},
      {"length of 2^63", cat({good, {0x12}, Buf(8, 0xFF), {0x7F}}), past},
      {"length of 2^64 - 1", cat({good, {0x12}, Buf(9, 0xFF), {0x01}}), past},
      {"fixed64 past the end", cat({good, {0x09, 1, 2, 3}}), past},
      {"fixed32 past the end", cat({good, {0x0D, 1, 2, 3}}), past},
      {"truncated tag", cat({good, {0x80}}), ends},
      {"truncated value", cat({good, {0x08, 0x80}}), ends},
      {"ten-byte tag", cat({good, Buf(9, 0xFF), {0x02}}), "a varint in the model is longer than 64 bits"},
  };
  for (const Case& c : cases) {
    auto fields = proto_fields(c.bytes);
    ASSERT_FALSE(fields) << c.what;
    EXPECT_EQ(fields.error(), (Error{ErrorKind::InvalidInput, c.error})) << c.what;
  }
}

TEST(ProtoString, AcceptsUtf8Only) {
  // The result is a view of the argument, so the comparison stays in the same expression as the
  // call.
  EXPECT_EQ(*proto_string(text("MatMul")), "MatMul");
  EXPECT_EQ(*proto_string(text("\xEC\x9D\x8C")), "\xEC\x9D\x8C");
  EXPECT_EQ(proto_string(Buf{'a', 0xC3}).error(),
            (Error{ErrorKind::InvalidInput, "a text in the model is not valid utf-8"}));
}

// Dims accumulate across both encodings, packed 2 and 3 and then a single 4, while a repeated
// scalar, text or bytes field replaces the earlier one.
TEST(TensorSummary, ReadsDimsTypeNameAndDataAsProtobufDoes) {
  // dims packed and unpacked together; the later data type, name and raw data win.
  const Buf tensor =
      cat({len_field(1, packed({2, 3})), varint_field(1, 4), varint_field(2, 3), text_field(8, "old"),
           len_field(9, {1}), varint_field(2, 1), text_field(8, "w"), len_field(9, {7, 8}), varint_field(14, 0)});
  // Field 14 is present here with the value 0, which means the data is in the model, so the tensor
  // is accepted.
  auto summary = tensor_summary(tensor);
  ASSERT_TRUE(summary) << summary.error().message;
  EXPECT_EQ(summary->name, "w");
  EXPECT_THAT(summary->dims, ElementsAre(2, 3, 4));
  EXPECT_EQ(summary->data_type, 1u);
  ASSERT_TRUE(summary->raw_data);
  EXPECT_THAT(*summary->raw_data, ElementsAre(7, 8));
  EXPECT_EQ(summary->whole.size(), tensor.size());

  // An empty message is a valid tensor with defaults. Missing raw data stays nullopt, which keeps
  // it apart from raw data that is present but has no bytes.
  auto bare = tensor_summary({});
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->name, "");
  EXPECT_EQ(bare->data_type, 0u);
  EXPECT_FALSE(bare->raw_data);
}

// Field 13 refuses the tensor by being there, field 14 only by its value 1.
TEST(TensorSummary, RefusesDataOutsideTheModelAndBadFields) {
  const Error outside{ErrorKind::Unsupported, "the tensor keeps its data outside the model"};
  EXPECT_EQ(tensor_summary(cat({text_field(8, "w"), len_field(13, text_field(1, "location"))})).error(), outside);
  EXPECT_EQ(tensor_summary(cat({text_field(8, "w"), varint_field(14, 1)})).error(), outside);
  EXPECT_FALSE(tensor_summary(len_field(1, {0x80})));  // a packed dims run cut inside a varint
  EXPECT_FALSE(tensor_summary(len_field(8, {0xFF})));  // a name that is not UTF-8
}

TEST(NodeBytes, WritesOnlyInputsOutputsOpTypeAndTheCastAttribute) {
  const std::vector<std::string> inputs = {"a", "b"};
  const std::vector<std::string> outputs = {"y"};
  EXPECT_EQ(node_bytes("Mul", inputs, outputs, false), node("Mul", {"a", "b"}, {"y"}));
  const std::vector<std::string> one = {"i"};
  const Buf cast = node_bytes("Cast", one, outputs, true);
  // Comparing whole encodings fixes the field order as well as the content. In the attribute, 24
  // is the tag 3 × 8 of `i`, and the bytes 160, 1 are the tag 20 × 8 = 160 of the type, written as
  // 32 + 128 and then 1.
  EXPECT_EQ(cast, node("Cast", {"i"}, {"y"}, {attribute_int("to", 1)}));
  // The attribute's body is exactly name "to", i = 1, type INT.
  EXPECT_EQ(Buf(cast.end() - 9, cast.end()), (Buf{10, 2, 't', 'o', 24, 1, 160, 1, 2}));
}

}  // namespace
}  // namespace tavro::runtime
