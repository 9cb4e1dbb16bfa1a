/*
 * Checks the name collectors and value_info_name on small messages assembled by the builder
 * helpers, covering nested graphs, invalid text, the depth limit and repeated or absent names.
 */
#include "runtime/onnx_fields.h"

#include <string_view>
#include <unordered_set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/testing/onnx_builder.h"

namespace tavro::runtime {
namespace {

using ::testing::UnorderedElementsAre;
using namespace tavro::runtime::testing;

TEST(CollectUsedNames, ReadsInputsAndSubgraphOutputsAtAnyDepth) {
  // An If whose branch holds a Loop: the innermost body reads "w" and returns the outer "b" unchanged.
  const Buf inner = graph({.nodes = {node("Relu", {"w"}, {"r"})}, .outputs = {value_info("b", kFloat, {2})}});
  // The Loop's empty input name is expected in the result: the collector does not filter it. The
  // outputs "r" and "y" are not expected, since nothing reads them.
  const Buf branch = graph({.nodes = {node("Loop", {"n", "", "c"}, {"l"}, {attribute_graph("body", inner)})},
                            .outputs = {value_info("l", kFloat, {2})}});
  const Buf outer = node("If", {"cond"}, {"y"}, {attribute_graph("then_branch", branch)});
  std::unordered_set<std::string_view> names;
  ASSERT_TRUE(collect_used_names(outer, NameLevel::Node, names));
  EXPECT_THAT(names, UnorderedElementsAre("cond", "n", "", "c", "w", "b", "l"));
}

TEST(CollectUsedNames, RefusesBadTextAndGraphsNestedPastTheLimit) {
  std::unordered_set<std::string_view> names;
  // The byte 0xFF occurs in no valid UTF-8 text, so reading this input name must fail.
  EXPECT_FALSE(collect_used_names(len_field(1, {0xFF}), NameLevel::Node, names));

  Buf nested = graph({.nodes = {node("Relu", {"x"}, {"y"})}});
  // Runs 33 times, for 0 to 32, so the innermost graph lies at depth 33, one past the limit of 32.
  for (int depth = 0; depth <= onnx::kMaxGraphDepth; ++depth) {
    nested = graph({.nodes = {node("If", {"c"}, {"y"}, {attribute_graph("then_branch", nested)})}});
  }
  EXPECT_EQ(collect_used_names(nested, NameLevel::Graph, names).error(),
            (Error{ErrorKind::InvalidInput, "the model nests its graphs too deeply"}));
  std::unordered_set<std::string_view> all;
  EXPECT_FALSE(collect_all_names(nested, all));
}

// Names that occur twice, such as "x" as graph input and as the body's input, appear once because
// the collector fills a set. "v" is reachable only through the value infos.
TEST(CollectAllNames, FindsEveryValueNameOfEveryGraph) {
  const Buf body = graph({.nodes = {node("Neg", {"x"}, {"inner"})},
                          .initializers = {tensor_floats("k", {1}, {1})},
                          .outputs = {value_info("inner", kFloat, {1})}});
  const Buf g = graph({.nodes = {node("If", {"c"}, {"y"}, {attribute_graph("else_branch", body)})},
                       .initializers = {tensor_floats("w", {1}, {1})},
                       .inputs = {value_info("x", kFloat, {1})},
                       .outputs = {value_info("y", kFloat, {1})},
                       .value_infos = {value_info("v", kFloat, {1})}});
  std::unordered_set<std::string_view> names;
  ASSERT_TRUE(collect_all_names(g, names));
  EXPECT_THAT(names, UnorderedElementsAre("c", "y", "x", "inner", "k", "w", "v"));
}

TEST(ValueInfoName, TakesTheLastNameAndNeedsOne) {
  EXPECT_EQ(*value_info_name(cat({text_field(1, "a"), text_field(1, "b")})), "b");
  // The message holds only field 3, so it parses but has no name.
  EXPECT_EQ(value_info_name(varint_field(3, 1)).error(), (Error{ErrorKind::InvalidInput, "a value has no name"}));
  EXPECT_FALSE(value_info_name(len_field(1, {0xC0})));
}

}  // namespace
}  // namespace tavro::runtime
