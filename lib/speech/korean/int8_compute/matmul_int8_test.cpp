/*
 * Checks the rewrite on small models assembled by hand from protobuf fields, with no model file
 * and no ONNX Runtime. The helpers nest: attributes go into a node, nodes into a graph, the graph
 * into a model, and each level adds its own key and length. Expected outputs come from the same
 * helpers, so comparing whole buffers also checks the length prefixes and the order of fields.
 */
#include "speech/korean/int8_compute/matmul_int8.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

namespace rt = runtime;
using Buffer = std::vector<std::uint8_t>;

// Borrows the characters without copying them, so the text has to outlive the returned view.
rt::Bytes view(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

Buffer field(std::uint64_t number, const Buffer& payload) {
  Buffer out;
  rt::write_len_field(out, number, payload);
  return out;
}

Buffer text_field(std::uint64_t number, std::string_view text) {
  Buffer out;
  rt::write_len_field(out, number, view(text));
  return out;
}

Buffer join(std::initializer_list<Buffer> parts) {
  Buffer out;
  for (const Buffer& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Builds the attribute from its parts: name in field 1, integer value in field 3, and type in
// field 20, where 2 means INT.
Buffer int_attribute(std::string_view name, std::uint64_t value) {
  Buffer out = text_field(1, name);
  rt::write_varint_field(out, 3, value);
  rt::write_varint_field(out, 20, 2);
  return out;
}

// A node body: inputs, one output, the op type and attributes.
Buffer node(std::string_view op_type, std::initializer_list<Buffer> attributes) {
  Buffer out = join({text_field(1, "x"), text_field(1, "w"), text_field(2, "y"), text_field(4, op_type)});
  // The joined buffer is complete before it is assigned, so reading `out` on the right-hand side
  // is fine.
  for (const Buffer& attribute : attributes) out = join({out, field(5, attribute)});
  return out;
}

Buffer with_accuracy_level(Buffer body) {
  body.insert(body.end(), std::begin(kAccuracyLevelAttribute), std::end(kAccuracyLevelAttribute));
  return body;
}

Buffer model_of(const Buffer& graph) {
  Buffer head;
  rt::write_varint_field(head, 1, 8);  // ir_version
  // Field 7 is the graph. Field 8, an operator set import with a domain and version 1, follows it,
  // so a rewrite has to carry on past the graph and keep what comes after.
  return join({head, field(7, graph), field(8, join({text_field(1, "com.microsoft"), Buffer{0x10, 0x01}}))});
}

TEST(MatmulInt8Rewrite, TheAttributeIsTheIntegerFourOfTypeInt) {
  // Encodes the attribute field by field, so a wrong length or key in the constant's handwritten
  // bytes shows up as a difference.
  const Buffer expected = field(5, int_attribute("accuracy_level", 4));
  EXPECT_EQ(Buffer(std::begin(kAccuracyLevelAttribute), std::end(kAccuracyLevelAttribute)), expected);
}

TEST(MatmulInt8Rewrite, AddsTheAccuracyLevelToTheNodeWithoutOneAndChangesNothingElse) {
  // The changed node's body grows past 127 bytes, so its length prefix takes a byte more.
  const Buffer plain = node("MatMulNBits", {int_attribute(std::string(70, 'k'), 1024), int_attribute("N", 3072)});
  // These two checks guard the test's own premise: the body is 113 bytes, and 113 + 23 = 136 no
  // longer fits a one-byte varint, which ends at 127.
  ASSERT_LT(plain.size(), 128U);
  ASSERT_GE(plain.size() + sizeof kAccuracyLevelAttribute, 128U);
  const Buffer leveled = node("MatMulNBits", {int_attribute("accuracy_level", 1), int_attribute("K", 1024)});
  const Buffer other = node("MatMul", {});
  const Buffer name = text_field(2, "talker");
  const Buffer model = model_of(join({field(1, plain), name, field(1, leveled), field(1, other)}));
  const auto rewritten = matmul_int8_rewrite(model);
  ASSERT_TRUE(rewritten);
  const Buffer expected =
      model_of(join({field(1, with_accuracy_level(plain)), name, field(1, leveled), field(1, other)}));
  EXPECT_EQ(*rewritten, expected);
  // 23 bytes for the attribute and one for the node's longer prefix. The graph grows from 200 to
  // 224 bytes, and its prefix takes two bytes either way.
  EXPECT_EQ(rewritten->size(), model.size() + sizeof kAccuracyLevelAttribute + 1);
  // Done once, it is not done again.
  EXPECT_FALSE(matmul_int8_rewrite(*rewritten));
}

TEST(MatmulInt8Rewrite, AnswersNothingWhenNoNodeChanges) {
  const Buffer leveled = node("MatMulNBits", {int_attribute("accuracy_level", 4)});
  // This node would be changed in a top-level graph. Here it sits in field 6 of a Loop attribute,
  // which the rewrite does not descend into.
  const Buffer inner_graph = field(1, node("MatMulNBits", {}));
  Buffer loop_attribute = text_field(1, "body");
  loop_attribute = join({loop_attribute, field(6, inner_graph)});
  const struct {
    const char* name;
    Buffer model;
  } cases[] = {
      {"already leveled", model_of(field(1, leveled))},
      {"other operators", model_of(join({field(1, node("MatMul", {})), field(1, node("MatMulNBitsX", {}))}))},
      {"only in a subgraph", model_of(field(1, node("Loop", {loop_attribute})))},
      {"no graph", text_field(2, "producer")},
      {"empty", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(matmul_int8_rewrite(c.model));
  }
}

TEST(MatmulInt8Rewrite, BytesThatAreNoProtobufAnswerNothing) {
  const Buffer good = model_of(field(1, node("MatMulNBits", {})));
  // Shows that the good model does get rewritten, so each empty answer below comes from the damage
  // added to it.
  ASSERT_TRUE(matmul_int8_rewrite(good));
  // Key 0x08 opens field 1 as a varint; ten continuation bytes and a final one make eleven, one
  // past the limit.
  Buffer long_varint = {0x08};
  for (int i = 0; i < 10; ++i) long_varint.push_back(0x80);
  long_varint.push_back(0x01);
  // The graph field claims 0x7F = 127 bytes, but only two follow.
  Buffer graph_past_end = {0x3A, 0x7F, 0x0A, 0x00};
  Buffer broken_graph = field(7, Buffer{0x0A, 0x05, 0x01});  // a node longer than its graph
  const struct {
    const char* name;
    Buffer model;
  } cases[] = {
      {"varint of eleven bytes", join({long_varint, good})},
      {"a length past the end", graph_past_end},
      {"a graph that does not split", join({good, broken_graph})},
      {"wire type 3", join({Buffer{0x0B}, good})},
      {"wire type 4", join({Buffer{0x0C}, good})},
      {"wire type 6", join({Buffer{0x0E}, good})},
      {"wire type 7", join({Buffer{0x0F}, good})},
      {"truncated", Buffer(good.begin(), good.end() - 3)},
      {"a key that ends inside its varint", join({good, Buffer{0x80}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(matmul_int8_rewrite(c.model));
  }
}

TEST(MatmulInt8Rewrite, ANodeOrAttributeThatDoesNotSplitIsCopiedUnchanged) {
  const Buffer plain = node("MatMulNBits", {});
  // The op type, 0x22 with length 11, reads in full as MatMulNBits; the trailing 0x0F is a key of
  // wire type 7. The node must stay as it is although its name matched.
  const Buffer broken_node = {0x22, 0x0B, 'M', 'a', 't', 'M', 'u', 'l', 'N', 'B', 'i', 't', 's', 0x0F};
  // The node itself splits, but its attribute announces a name of 9 bytes and holds one.
  const Buffer broken_attribute = join({text_field(4, "MatMulNBits"), field(5, Buffer{0x0A, 0x09, 'a'})});
  // The outer lengths are right, so the graph still splits, and the intact third node makes the
  // rewrite return a model to compare.
  const Buffer model = model_of(join({field(1, broken_node), field(1, broken_attribute), field(1, plain)}));
  const auto rewritten = matmul_int8_rewrite(model);
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(*rewritten,
            model_of(join({field(1, broken_node), field(1, broken_attribute), field(1, with_accuracy_level(plain))})));
}

}  // namespace
}  // namespace tavro::speech
