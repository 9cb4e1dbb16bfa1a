/*
 * Checks that measured lengths equal what is written, for single items and for a whole model, and
 * that a wrong buffer size or graph length is refused. The models are built in memory and split
 * with proto_fields, whose fields feed the measuring and writing calls. The last test covers
 * model_graph, which accepts a model only if it has exactly one graph.
 */
#include "runtime/model_writer.h"

#include <cstdint>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/onnx_fields.h"
#include "runtime/testing/onnx_builder.h"

namespace tavro::runtime {
namespace {

using namespace tavro::runtime::testing;

TEST(ProtoEncodedLen, CountsTheReplacedGraphWithItsNewLengthPrefix) {
  const Buf model_bytes = model(graph({.nodes = {node("Relu", {"x"}, {"y"})}}));
  auto fields = proto_fields(model_bytes);
  ASSERT_TRUE(fields);
  std::uint64_t others = 0;
  // Leaves out the old graph (field 7), whose size must not influence the result.
  for (const ProtoField& field : *fields) others += field.number == 7 ? 0 : field.whole.size();
  // The graph costs one tag byte, its length prefix and its body. A length of 300 needs a two-byte
  // varint, 5 only one.
  EXPECT_EQ(proto_encoded_len(*fields, 300), others + 1 + 2 + 300);
  EXPECT_EQ(proto_encoded_len(*fields, 5), others + 1 + 1 + 5);
  EXPECT_EQ(proto_encoded_len({}, 300), 0u);
}

TEST(PiecesLen, CountsEachKindAsItIsWritten) {
  const Buf kept = text_field(2, "g");
  const Buf initializer = len_field(5, tensor_floats("w", {1}, {1.0f}));
  std::vector<GraphItem> items;
  items.push_back(GraphItem::kept(kept));
  items.push_back(GraphItem::initializer("w", initializer));
  items.push_back(GraphItem::node(Buf(200, 1)));         // 1 + 2 + 200
  items.push_back(GraphItem::new_field(16, Buf(3, 2)));  // tag 130 takes 2 bytes: 2 + 1 + 3
  EXPECT_EQ(pieces_len(items), kept.size() + initializer.size() + 203 + 6);

  std::vector<std::uint8_t> written;
  write_graph(items, written);
  EXPECT_EQ(written.size(), pieces_len(items));
  // The lengths alone would not reveal a wrong order, so the first item is also compared byte for
  // byte.
  EXPECT_EQ(Buf(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(kept.size())), kept);
}

TEST(WriteModel, WritesTheGraphInPlaceOfTheOldOneAndNeedsTheExactLength) {
  const Buf old_graph = graph({.nodes = {node("Relu", {"x"}, {"y"})}});
  const Buf new_node = node("Neg", {"x"}, {"y"});
  const Buf input = model(old_graph);
  auto fields = proto_fields(input);
  ASSERT_TRUE(fields);
  RewrittenModel rewritten{*fields, {}, 0};
  rewritten.graph.push_back(GraphItem::node(new_node));
  // Has to follow the last change to the items, since write_model compares this value with a fresh
  // measurement.
  rewritten.graph_len = pieces_len(rewritten.graph);

  const std::uint64_t len = proto_encoded_len(rewritten.fields, rewritten.graph_len);
  std::vector<std::uint8_t> out(len);
  ASSERT_TRUE(write_model(rewritten, out));
  // The expected graph body is the new node as field 1 and nothing else, so no part of the old
  // Relu graph may remain.
  EXPECT_EQ(out, model(len_field(1, new_node)));

  const Error wrong{ErrorKind::InvalidInput, "the buffer does not have the model's length"};
  std::vector<std::uint8_t> short_buffer(len - 1);
  EXPECT_EQ(write_model(rewritten, short_buffer).error(), wrong);
  std::vector<std::uint8_t> long_buffer(len + 1);
  EXPECT_EQ(write_model(rewritten, long_buffer).error(), wrong);

  rewritten.graph_len += 1;  // a length that the items do not have
  // Sized from the wrong length on purpose: the buffer check passes, and the failure comes from
  // comparing graph_len with the items.
  std::vector<std::uint8_t> sized(proto_encoded_len(rewritten.fields, rewritten.graph_len));
  EXPECT_EQ(write_model(rewritten, sized).error().kind, ErrorKind::Internal);
}

TEST(ModelGraph, NeedsExactlyOneGraph) {
  const Buf g = graph({.nodes = {node("Relu", {"x"}, {"y"})}});
  auto one = model_graph(model(g));
  ASSERT_TRUE(one) << one.error().message;
  EXPECT_EQ(one->graph_bytes.size(), g.size());
  // The model has only field 1, a plain number, and no field 7.
  EXPECT_EQ(model_graph(varint_field(1, 8)).error(), (Error{ErrorKind::InvalidInput, "the model has no graph"}));
  // Protobuf merges two graph fields into one graph; a rewrite of only the first would be wrong.
  const Error two{ErrorKind::InvalidInput, "the model has more than one graph"};
  EXPECT_EQ(model_graph(cat({model(g), len_field(7, g)})).error(), two);
  // A second field 7 counts even when it is a varint and could not hold a graph.
  EXPECT_EQ(model_graph(cat({model(g), varint_field(7, 1)})).error(), two);
}

}  // namespace
}  // namespace tavro::runtime
