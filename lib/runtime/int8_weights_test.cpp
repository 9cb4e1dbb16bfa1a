/*
 * Checks that turning INT8 weights into UINT8 leaves a model's results the same and its other
 * bytes untouched. One test runs a stored model before and after the rewrite; the others assemble
 * small ONNX graphs in memory. The two case tables ask first which names qualify and then, where
 * nothing does or the model is refused, require the rewrite to fail accordingly. Expected models
 * come from the same builders as the inputs, so comparing bytes also covers data types and every
 * length prefix.
 */
#include "runtime/int8_weights.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/testing/model_runs.h"
#include "runtime/testing/onnx_builder.h"

namespace tavro::runtime {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using namespace tavro::runtime::testing;

// Copies the views into strings, so that a result compares directly with the expected lists in the
// case table.
std::vector<std::string> int8_weights_names_of(const std::vector<std::string_view>& views) {
  return {views.begin(), views.end()};
}

// The value counts must match the shapes: 2 × 4 = 8 for x and 1 × 1 × 5 × 5 = 25 for img. The
// image cycles through seven values from −0.8 to 1.0 in steps of 0.3, so the model sees both
// signs.
std::vector<Feed> int8_weights_fixture_feeds() {
  std::vector<float> image(25);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<float>(i % 7) * 0.3f - 0.8f;
  return {{.name = "x", .shape = {2, 4}, .floats = {0.5f, -1.0f, 0.25f, 2.0f, -0.75f, 1.5f, 0.0f, -2.0f}},
          {.name = "img", .shape = {1, 1, 5, 5}, .floats = image}};
}

TEST(RewriteInitializers, FixtureComesOutAsTheExpectedUint8ModelAndComputesTheSame) {
  const auto original = fixture_bytes("int8_weights.onnx");
  const auto expected = fixture_bytes("int8_weights_expected.onnx");
  ASSERT_FALSE(original.empty());
  ASSERT_FALSE(expected.empty());

  auto names = collect_int8_weights(original);
  ASSERT_TRUE(names) << names.error().message;
  // ElementsAre checks the order as well as the names: the list has to come out in graph order.
  EXPECT_THAT(int8_weights_names_of(*names), ElementsAre("w1", "w2", "wc", "zp_a", "zp_conv"));

  auto rewritten = rewrite_initializers(original);
  ASSERT_TRUE(rewritten) << rewritten.error().message;
  // Byte for byte what protobuf writes for the same model with those initialisers stored as UINT8: every other
  // field is unchanged, and the int32_data runs that shrank carry their new lengths up to the model.
  const auto bytes = buffer_bytes(*rewritten);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected);

  const auto before = run_floats(original, int8_weights_fixture_feeds());
  const auto after = run_floats(bytes, int8_weights_fixture_feeds());
  ASSERT_EQ(before.size(), 8u);
  // Must stop the test on a mismatch, because the loop below indexes `after` with positions
  // counted in `before`.
  ASSERT_EQ(after.size(), before.size());
  // Exact equality, without a tolerance, is right here: (w + 128) − (zp + 128) is the same integer
  // as w − zp, so the integer products and the floats derived from them do not move.
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "output " << i;
}

// A graph with the given nodes over INT8 initialisers, "a" a graph input.
Buf int8_model(const std::vector<Buf>& nodes, const std::vector<Buf>& initializers,
               const std::vector<Buf>& outputs = {value_info("y", kInt32, {1, 1})}) {
  // Only "a" is declared as a graph input. Listing an initialiser there too would disqualify it,
  // which one case below does on purpose. The [1, 2] input times a [2, 1] weight gives the [1, 1]
  // default output.
  return model(graph(
      {.nodes = nodes, .initializers = initializers, .inputs = {value_info("a", kUint8, {1, 2})}, .outputs = outputs}));
}

// As INT8 the two bytes are 1 and −2. The zero point below is a scalar, hence the empty shape, and
// holds 5, which the rewrite turns into 0x85 = 133.
Buf int8_weight(std::string_view name) { return tensor_raw(name, kInt8, {2, 1}, {0x01, 0xFE}); }
Buf int8_zero(std::string_view name) { return tensor_raw(name, kInt8, {}, {0x05}); }

TEST(CollectInt8Weights, RewritesOnlyPairsWhoseWeightAndZeroPointNothingElseReads) {
  struct Case {
    const char* what;
    Buf model;
    std::vector<std::string> rewritten;
  };
  // The empty third input stands for the omitted zero point of "a"; it keeps `zp` at input 3,
  // where the weight's zero point is read.
  const auto mmi = [](std::string w, std::string zp, std::string y = "y") {
    return node("MatMulInteger", {"a", w, "", zp}, {y});
  };
  // The branch has no initialisers of its own, so "w" and "wz" inside it refer to those of the
  // enclosing graph. Its reads must count for the outer names.
  const Buf branch = graph({.nodes = {mmi("w", "wz", "inner")}, .outputs = {value_info("inner", kInt32, {1, 1})}});
  // One disqualified name can spread through the pairs. With w1 and w2 sharing wz, a Gather that
  // reads w2 rules out w2; its pair then fails, which rules out wz, and that in turn rules out w1,
  // so nothing is left. Changing w1 alone would shift its difference from wz by 128. Likewise a
  // node that reads "w" without a zero point has an implied zero of 0 that cannot be moved, so "w"
  // must stay, and with it the "wz" of its other pair.
  const Case cases[] = {
      {"a plain pair", int8_model({mmi("w", "wz")}, {int8_weight("w"), int8_zero("wz")}), {"w", "wz"}},
      {"a ConvInteger pair",
       int8_model({node("ConvInteger", {"a", "w", "", "wz"}, {"y"})}, {int8_weight("w"), int8_zero("wz")}),
       {"w", "wz"}},
      {"no integer product", int8_model({node("Gather", {"w", "a"}, {"y"})}, {int8_weight("w")}), {}},
      {"weights that are UINT8 already",
       int8_model({mmi("w", "wz")}, {tensor_raw("w", kUint8, {2, 1}, {1, 2}), tensor_raw("wz", kUint8, {}, {5})}),
       {}},
      {"no zero point: the weight and its other pair stay",
       int8_model({node("MatMulInteger", {"a", "w"}, {"y"}), mmi("w", "wz", "y2")},
                  {int8_weight("w"), int8_zero("wz")}),
       {}},
      {"an empty zero point input counts as none", int8_model({mmi("w", "")}, {int8_weight("w")}), {}},
      {"a shared zero point whose other weight a Gather reads",
       int8_model({mmi("w1", "wz"), mmi("w2", "wz", "y2"), node("Gather", {"w2", "a"}, {"g"})},
                  {int8_weight("w1"), int8_weight("w2"), int8_zero("wz")}),
       {}},
      {"a shared zero point of two clean pairs",
       int8_model({mmi("w1", "wz"), mmi("w2", "wz", "y2")}, {int8_weight("w1"), int8_weight("w2"), int8_zero("wz")}),
       {"w1", "w2", "wz"}},
      {"a weight that is also a graph output",
       int8_model({mmi("w", "wz")}, {int8_weight("w"), int8_zero("wz")},
                  {value_info("y", kInt32, {1, 1}), value_info("w", kInt8, {2, 1})}),
       {}},
      {"a zero point that is also a graph input",
       model(graph({.nodes = {mmi("w", "wz")},
                    .initializers = {int8_weight("w"), int8_zero("wz")},
                    .inputs = {value_info("a", kUint8, {1, 2}), value_info("wz", kInt8, {})}})),
       {}},
      {"a pair inside an If body over the outer initialisers",
       int8_model({node("If", {"c"}, {"y"}, {attribute_graph("then_branch", branch)})},
                  {int8_weight("w"), int8_zero("wz")}),
       {"w", "wz"}},
      {"a weight that a subgraph reads otherwise",
       int8_model({mmi("w", "wz"),
                   node("If", {"c"}, {"z"},
                        {attribute_graph("then_branch", graph({.nodes = {node("Gather", {"w", "a"}, {"o"})}}))})},
                  {int8_weight("w"), int8_zero("wz")}),
       {}},
  };
  for (const Case& c : cases) {
    auto names = collect_int8_weights(c.model);
    ASSERT_TRUE(names) << c.what << ": " << names.error().message;
    EXPECT_EQ(int8_weights_names_of(*names), c.rewritten) << c.what;
    // An empty list is a success for collect_int8_weights, but rewrite_initializers reports it as
    // NotFound instead of returning an unchanged copy.
    if (c.rewritten.empty()) {
      EXPECT_EQ(rewrite_initializers(c.model).error(),
                (Error{ErrorKind::NotFound, "the model has no int8 weights to rewrite"}))
          << c.what;
    }
  }
}

TEST(CollectInt8Weights, ModelsItCannotHandleGiveAnError) {
  struct Case {
    const char* what;
    Buf model;
    Error error;
  };
  // The broken tensors are put together field by field: 2 is the data type, 8 the name, 9 raw_data
  // and 14 the data location, where 1 means external. The UTF-8 case has neither an integer
  // product nor an initialiser, so it shows that names are validated even when there is nothing to
  // rewrite. The byte 0xFF cannot occur in UTF-8.
  const Case cases[] = {
      {"an integer product with one input",
       int8_model({node("MatMulInteger", {"a"}, {"y"})}, {int8_weight("w")}),
       {ErrorKind::InvalidInput, "an integer product has fewer than 2 inputs"}},
      {"an INT8 initialiser without a name",
       int8_model({node("MatMulInteger", {"a", "w", "", "wz"}, {"y"})},
                  {cat({varint_field(2, kInt8), len_field(9, {1})}), int8_zero("wz")}),
       {ErrorKind::InvalidInput, "an int8 initializer has no name"}},
      {"INT8 data outside the model",
       int8_model({node("MatMulInteger", {"a", "w", "", "wz"}, {"y"})},
                  {cat({varint_field(2, kInt8), text_field(8, "w"), varint_field(14, 1)}), int8_zero("wz")}),
       {ErrorKind::Unsupported, "the model keeps int8 data outside the model"}},
      {"an input name that is not UTF-8",
       int8_model({cat({len_field(1, {0xFF}), text_field(4, "Relu")})}, {}),
       {ErrorKind::InvalidInput, "a text in the model is not valid utf-8"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collect_int8_weights(c.model).error(), c.error) << c.what;
    // The rewrite must pass on the very error of the collecting step, not replace it with one of
    // its own.
    EXPECT_EQ(rewrite_initializers(c.model).error(), c.error) << c.what;
  }
}

TEST(RewriteInitializers, MovesEveryStoredValueUpBy128) {
  // Values as int32_data (negative ones take 10 bytes, their moved values 1 or 2) and as raw_data.
  const std::vector<std::int64_t> stored = {-128, -1, 0, 127};
  // The packed run takes 10 + 10 + 1 + 1 = 22 bytes here, since protobuf sign-extends a negative
  // int32 to 64 bits. Moved up, 0, 127, 128 and 255 take 1 + 1 + 2 + 2 = 6, so the lengths of the
  // run, the tensor, the graph and the model field all have to be recomputed.
  const Buf before = int8_model({node("MatMulInteger", {"a", "w", "", "wz"}, {"y"})},
                                {tensor_int32("w", kInt8, {2, 2}, stored), tensor_raw("wz", kInt8, {}, {0x80}),
                                 tensor_floats("other", {1}, {1})});
  // The float tensor "other" is the same on both sides, and the raw zero point wraps from 0x80
  // (−128) to 0x00.
  const Buf after = int8_model({node("MatMulInteger", {"a", "w", "", "wz"}, {"y"})},
                               {tensor_int32("w", kUint8, {2, 2}, {0, 127, 128, 255}),
                                tensor_raw("wz", kUint8, {}, {0x00}), tensor_floats("other", {1}, {1})});
  auto rewritten = rewrite_initializers(before);
  ASSERT_TRUE(rewritten) << rewritten.error().message;
  EXPECT_THAT(buffer_bytes(*rewritten), ElementsAreArray(after));

  // Only growing values: every parent length grows with the run.
  const Buf grow_before = int8_model({node("MatMulInteger", {"a", "w", "", "wz"}, {"y"})},
                                     {tensor_int32("w", kInt8, {3}, {0, 1, 127}), int8_zero("wz")});
  // Each of the three values goes from one varint byte to two, as 128 is the first value that
  // needs a second byte: the run grows from 3 bytes to 6.
  const Buf grow_after =
      int8_model({node("MatMulInteger", {"a", "w", "", "wz"}, {"y"})},
                 {tensor_int32("w", kUint8, {3}, {128, 129, 255}), tensor_raw("wz", kUint8, {}, {0x85})});
  // Guards the case itself: if the expected model were not longer, the growing lengths would go
  // untested.
  ASSERT_GT(grow_after.size(), grow_before.size());
  auto grown = rewrite_initializers(grow_before);
  ASSERT_TRUE(grown) << grown.error().message;
  EXPECT_THAT(buffer_bytes(*grown), ElementsAreArray(grow_after));

  const Buf raw_before = int8_model({node("MatMulInteger", {"a", "w", "", "wz"}, {"y"})},
                                    {tensor_raw("w", kInt8, {2, 2}, {0x80, 0x7F, 0x00, 0xFF}), int8_zero("wz")});
  // In raw_data, adding 128 modulo 256 flips the top bit of each byte, so 0x7F becomes 0xFF and
  // 0xFF becomes 0x7F, and the length stays the same.
  const Buf raw_after =
      int8_model({node("MatMulInteger", {"a", "w", "", "wz"}, {"y"})},
                 {tensor_raw("w", kUint8, {2, 2}, {0x00, 0xFF, 0x80, 0x7F}), tensor_raw("wz", kUint8, {}, {0x85})});
  auto flipped = rewrite_initializers(raw_before);
  ASSERT_TRUE(flipped) << flipped.error().message;
  EXPECT_THAT(buffer_bytes(*flipped), ElementsAreArray(raw_after));
}

TEST(RewriteInitializers, RefusesValuesOutsideTheInt8Range) {
  const Error outside{ErrorKind::InvalidInput, "an int8 weight holds a value outside the int8 range"};
  // 128 and −129 lie just past the two ends of the range, while 200 would be a valid UINT8 but is
  // no INT8.
  for (std::int64_t value : {200, 128, -129}) {
    // The valid 1 comes first, so the check has to go beyond the first value of the run.
    const Buf packed_run = int8_model({node("MatMulInteger", {"a", "w", "", "wz"}, {"y"})},
                                      {tensor_int32("w", kInt8, {2}, {1, value}), int8_zero("wz")});
    EXPECT_EQ(rewrite_initializers(packed_run).error(), outside) << value;
    // The same field 5 as one unpacked varint, a form protobuf readers must accept beside the
    // packed run. The cast keeps the sign extension, so −129 is stored in ten bytes like any
    // negative int32.
    const Buf single = int8_model(
        {node("MatMulInteger", {"a", "w", "", "wz"}, {"y"})},
        {cat({varint_field(2, kInt8), varint_field(5, static_cast<std::uint64_t>(value)), text_field(8, "w")}),
         int8_zero("wz")});
    EXPECT_EQ(rewrite_initializers(single).error(), outside) << value;
  }
}

}  // namespace
}  // namespace tavro::runtime
