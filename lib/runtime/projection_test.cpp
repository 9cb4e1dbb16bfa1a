/*
 * Checks the weight projection from the outside: a test passes a model to project_weights and
 * examines either the error or the bytes that `written` makes of the result. The first test runs a
 * stored fixture before and after the rewrite; the others build small models by hand and never run
 * them, so the structure of those models matters and their numbers mostly do not. parts_of turns
 * written bytes back into names and whole fields to compare, while companions and product_model
 * supply the building blocks. A projection holds views into its input, so a test that writes one
 * keeps the input model alive until then.
 */
#include "runtime/projection.h"

#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/cpu_features.h"
#include "runtime/int8_weights.h"
#include "runtime/onnx_fields.h"
#include "runtime/testing/model_runs.h"
#include "runtime/testing/onnx_builder.h"

namespace tavro::runtime {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using namespace tavro::runtime::testing;

// What a written model's top-level graph holds.
struct GraphParts {
  std::vector<std::string> ops;           // node op types, in order
  std::vector<std::string> outputs;       // each node's first output
  std::vector<std::string> initializers;  // initialiser names, in order
  std::vector<std::string> value_infos;
  std::vector<Buf> fields;  // every graph field, whole
};

// Copies what it reads into owned strings and buffers, so the parts outlive `model_bytes` and a
// caller may pass the bytes of a temporary buffer.
GraphParts parts_of(std::span<const std::uint8_t> model_bytes) {
  GraphParts parts;
  auto parsed = model_graph(model_bytes);
  EXPECT_TRUE(parsed) << parsed.error().message;
  // GoogleTest's ASSERT macros need a function returning void, so a model that cannot be read is
  // recorded as a failure above and empty parts are returned instead of dereferencing the error.
  if (!parsed) return parts;
  for (const ProtoField& field : parsed->graph) {
    // The copy holds the tag and length prefix as well as the payload, so comparing two entries
    // compares their encoding. It is taken before the kind check so that fields of other wire
    // kinds are compared too.
    parts.fields.emplace_back(field.whole.begin(), field.whole.end());
    if (field.kind != WireKind::Length) continue;
    if (field.number == onnx::kGraphNode) {
      auto node_fields = proto_fields(field.payload);
      auto op = last_string(*node_fields, onnx::kNodeOpType);
      parts.ops.emplace_back(**op);
      // The first output identifies the node in later comparisons, and entry i of `outputs`
      // belongs to entry i of `ops`. A node in a model read here therefore needs an op type and at
      // least one output.
      parts.outputs.emplace_back(string_fields(*node_fields, onnx::kNodeOutput)->at(0));
    } else if (field.number == onnx::kGraphInitializer) {
      parts.initializers.emplace_back(tensor_summary(field.payload)->name);
    } else if (field.number == onnx::kGraphValueInfo) {
      parts.value_infos.emplace_back(*value_info_name(field.payload));
    }
  }
  return parts;
}

std::vector<std::string> projection_names_of(const std::vector<std::string_view>& views) {
  return {views.begin(), views.end()};
}

// Three rows of 16 values. The sine keeps every value within [-1, 1], the range from which the
// fixture test derives its tolerance; a wider input would need a larger one. `cond` selects the If
// branch that runs.
std::vector<Feed> projection_fixture_feeds(bool cond) {
  std::vector<float> x(48);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::sin(static_cast<float>(i) * 0.7f);
  return {{.name = "x", .shape = {3, 16}, .floats = x}, {.name = "cond", .is_flag = true, .flag = cond}};
}

TEST(ProjectWeights, FixtureComputesTheSameWithinTheQuantisationOfItsInput) {
  const auto original = fixture_bytes("projection.onnx");
  ASSERT_FALSE(original.empty());
  auto projected = project_weights(original);
  ASSERT_TRUE(projected) << projected.error().message;
  ModelBuffer buffer = written(*projected);
  if (lacks_vnni()) {
    // As the loader does: without VNNI, ONNX Runtime's UINT8 × INT8 kernel saturates its 16-bit sums (visible
    // here as errors of 1 and more on y2 and y4), so the INT8 weights are loaded as UINT8.
    auto flipped = rewrite_initializers(buffer_bytes(buffer));
    ASSERT_TRUE(flipped) << flipped.error().message;
    auto names = collect_int8_weights(buffer_bytes(buffer));
    // MatMulInteger wants a zero point of the same element type as its matrix, so each INT8 weight
    // has to be listed together with its zero point. The absence of w1 and w3 shows that their
    // pairs are not INT8.
    EXPECT_THAT(projection_names_of(*names),
                ElementsAre("w2_quantized_transposed", "w2_quantized_transposed_zero_point", "w4_quantized_transposed",
                            "w4_quantized_transposed_zero_point"));
    // The checks below then look at the flipped model. They still hold, because the flip is about
    // the transposed tensors, and the byte comparison further down leaves those out by their
    // suffix.
    buffer = std::move(*flipped);
  }

  // x in [-1, 1] is quantised with a step of 2/255, an error of at most 1/255 per element; each of the 16
  // terms of an output is weighted by |w| ≤ 0.01 × 255: at most about 0.16, far below what a wrong layout or a
  // wrong zero point gives (outputs of size ~1 and more).
  constexpr float kTolerance = 0.16f;
  // The If runs one body per value of `cond`, so both values are needed to compute y3 through each
  // projected body.
  for (bool cond : {true, false}) {
    const auto before = run_floats(original, projection_fixture_feeds(cond));
    const auto after = run_floats(buffer_bytes(buffer), projection_fixture_feeds(cond));
    ASSERT_EQ(before.size(), 6u);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t output = 0; output < 4; ++output) {  // y1 … y4: projected
      // Tracks the size of the expected output. If it stayed near zero, a wrong result near zero
      // would also pass the tolerance, and the comparison would prove nothing.
      float largest = 0;
      for (std::size_t i = 0; i < before[output].size(); ++i) {
        EXPECT_NEAR(after[output][i], before[output][i], kTolerance) << "output " << output << " element " << i;
        largest = std::max(largest, std::abs(before[output][i]));
      }
      EXPECT_GT(largest, 1.0f) << "output " << output << " is too small to tell a fault";
    }
    EXPECT_EQ(after[4], before[4]);  // y5: no companions, left alone
    EXPECT_EQ(after[5], before[5]);  // w4_sum reads the float w4, which stays
  }

  const GraphParts in = parts_of(original);
  const GraphParts out = parts_of(buffer_bytes(buffer));
  EXPECT_THAT(out.initializers, Not(Contains("w1")));
  EXPECT_THAT(out.initializers, Not(Contains("w3")));  // read only inside the If bodies before
  EXPECT_THAT(out.initializers, Contains("w4"));
  EXPECT_THAT(out.initializers, Contains("w1_quantized"));
  for (const char* w : {"w1", "w2", "w3", "w4"}) {
    EXPECT_THAT(out.initializers, Contains(std::string(w) + "_quantized_transposed"));
    EXPECT_THAT(out.initializers, Contains(std::string(w) + "_quantized_transposed_zero_point"));
  }
  EXPECT_THAT(out.value_infos, ElementsAre("w5_t"));  // those of removed tensors go
  EXPECT_THAT(out.ops, ElementsAre("DynamicQuantizeLinear", "MatMulInteger", "Cast", "Mul", "Mul",  // y1
                                   "DynamicQuantizeLinear", "MatMulInteger", "Cast", "Mul", "Mul",  // y2
                                   "If",                                                            // y3
                                   "DynamicQuantizeLinear", "MatMulInteger", "Cast", "Mul", "Mul",  // y4
                                   "ReduceSum", "Transpose", "MatMul"));

  // Every field the rewrite neither removes nor replaces comes out byte for byte, in order.
  const auto kept = [](const GraphParts& parts, const std::vector<std::string>& dropped) {
    std::vector<Buf> fields;
    // Each counter gives the position of the next field of its type in the matching name list of
    // `parts`. This works because parts_of filled those lists in field order.
    std::size_t node = 0, initializer = 0, info = 0;
    const auto drops = [&](const std::string& name) {
      // The suffixes cover names the projection creates: the transposed pairs and the first output
      // of each DynamicQuantizeLinear, such as "y1_x_quantized". The lists passed in need only the
      // remaining names.
      return std::find(dropped.begin(), dropped.end(), name) != dropped.end() || name.ends_with("_transposed") ||
             name.ends_with("_transposed_zero_point") || name.ends_with("_x_quantized");
    };
    for (const Buf& field : parts.fields) {
      // A length-delimited field starts with number × 8 + 2, so 0x0A is field 1 (node), 0x2A field
      // 5 (initialiser) and 0x6A field 13 (value info). The tag test comes first in each
      // condition, so a counter advances exactly when a field of its type goes by, whether or not
      // that field is dropped.
      if (field[0] == 0x0A && drops(parts.outputs[node++])) continue;
      if (field[0] == 0x2A && drops(parts.initializers[initializer++])) continue;
      if (field[0] == 0x6A && drops(parts.value_infos[info++])) continue;
      fields.push_back(field);
    }
    return fields;
  };
  // Removed: the matched products, their Transpose and DequantizeLinear nodes, their float weights and the value
  // infos of what those nodes made; the If is rebuilt around its projected bodies.
  const std::vector<std::string> gone = {"w1_t", "y1", "w2_qt", "w2_t", "y2", "y3", "w4_t", "y4", "w1", "w3"};
  // y3 is listed although no product at the top level makes it: it is the output of the If, whose
  // bytes differ because its bodies changed.
  const std::vector<std::string> made = {"y1",       "y1_scale",    "y1_unscaled", "y1_integer", "y2",
                                         "y2_scale", "y2_unscaled", "y2_integer",  "y3",         "y4",
                                         "y4_scale", "y4_unscaled", "y4_integer"};
  EXPECT_EQ(kept(out, made), kept(in, gone));
  // Equal remainders alone could hide a filter that drops too much on both sides. The count pins
  // it: the ten names above remove ten nodes and initialisers, and two of them also name a value
  // info.
  EXPECT_EQ(kept(in, gone).size(), in.fields.size() - gone.size() - 2);  // 2 value infos go as well
  auto model_in = proto_fields(original);
  auto model_out = proto_fields(buffer_bytes(buffer));
  ASSERT_TRUE(model_in && model_out);
  // The loop pairs fields by index, so equal counts are required first. The graph field is
  // skipped, as its contents were compared above.
  ASSERT_EQ(model_in->size(), model_out->size());
  for (std::size_t i = 0; i < model_in->size(); ++i) {
    if ((*model_in)[i].number == onnx::kModelGraph) continue;
    EXPECT_EQ(Buf((*model_in)[i].whole.begin(), (*model_in)[i].whole.end()),
              Buf((*model_out)[i].whole.begin(), (*model_out)[i].whole.end()));
  }
}

std::vector<Buf> cat_vectors(std::vector<Buf> a, const std::vector<Buf>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The companions of a weight `w` of `dims`: UINT8 "w_quantized", "w_scale" and "w_zero_point" of the given dims,
// and the float weight itself unless `with_float` is off.
std::vector<Buf> companions(const std::string& w, std::vector<std::int64_t> dims = {2, 3},
                            std::vector<std::int64_t> scale_dims = {}, std::vector<std::int64_t> zero_dims = {},
                            bool with_float = true) {
  // `dims` needs two entries even for a test that expects a failure; {2, 3} gives 6 elements.
  const std::size_t count = static_cast<std::size_t>(dims[0] * dims[1]);
  Buf quantized(count);
  // Counts up from 120, so a 2 × 3 weight holds 120 to 125. The cast wraps from the 137th element
  // on, and the pattern then repeats every 256 bytes.
  for (std::size_t i = 0; i < count; ++i) quantized[i] = static_cast<std::uint8_t>(120 + i);
  // The product over no dimensions stays 1, so the default {} makes a scalar zero point, while {2}
  // makes two elements.
  std::size_t zeros = 1;
  for (std::int64_t d : zero_dims) zeros *= static_cast<std::size_t>(d);
  // "w_quantized" must stay first: tests below swap in their own quantised tensor by assigning to
  // entry 0.
  std::vector<Buf> tensors = {tensor_raw(w + "_quantized", kUint8, dims, quantized),
                              tensor_floats(w + "_scale", scale_dims, {0.5f}),
                              tensor_raw(w + "_zero_point", kUint8, zero_dims, Buf(zeros, 128))};
  // The ones do not agree with the quantised data: the first element dequantises to (120 - 128) ×
  // 0.5 = -4. Models built this way are matched by names, shapes and types, and their results
  // would not be comparable before and after.
  if (with_float) tensors.push_back(tensor_floats(w, dims, std::vector<float>(count, 1.0f)));
  return tensors;
}

// The default shapes fit a weight of 2 × 3: x of 1 × 3 times the transposed 3 × 2 weight gives y
// of 1 × 2.
Buf product_model(std::vector<Buf> nodes, std::vector<Buf> initializers,
                  std::vector<Buf> outputs = {value_info("y", kFloat, {1, 2})},
                  std::vector<Buf> inputs = {value_info("x", kFloat, {1, 3})}) {
  return model(graph({.nodes = std::move(nodes),
                      .initializers = std::move(initializers),
                      .inputs = std::move(inputs),
                      .outputs = std::move(outputs)}));
}

TEST(ProjectWeights, MatchesOnlyProductsOverATransposeReadByThemAlone) {
  // These four nodes make both supported chains: w → b → y for a float weight, and w_quantized → q
  // → b → y for a dequantised one. Reusing the names b and y lets the same MatMul end either
  // chain.
  const Buf transpose = node("Transpose", {"w"}, {"b"});
  const Buf matmul = node("MatMul", {"x", "b"}, {"y"});
  const Buf dequantize = node("DequantizeLinear", {"q", "w_scale", "w_zero_point"}, {"b"});
  const Buf transpose_q = node("Transpose", {"w_quantized"}, {"q"});
  struct Case {
    const char* what;
    Buf model;
    bool matched;
  };
  // Most rejected cases change one thing in a model that would match. Two of them show that a
  // coincidence is not enough: the 3 × 2 companions have as many elements as the 2 × 3 weight, and
  // "v_scale" holds the same 0.5 as "w_scale", yet neither is accepted, since the shape and the
  // name must agree.
  const Case cases[] = {
      {"a plain Transpose", product_model({transpose, matmul}, companions("w")), true},
      {"perm [1, 0] packed",
       product_model({node("Transpose", {"w"}, {"b"}, {attribute_ints("perm", {1, 0}, true)}), matmul},
                     companions("w")),
       true},
      {"perm [1, 0] as separate varints",
       product_model({node("Transpose", {"w"}, {"b"}, {attribute_ints("perm", {1, 0}, false)}), matmul},
                     companions("w")),
       true},
      {"perm [0, 1]",
       product_model({node("Transpose", {"w"}, {"b"}, {attribute_ints("perm", {0, 1}, true)}), matmul},
                     companions("w")),
       false},
      {"perm [1, 0, 2]",
       product_model({node("Transpose", {"w"}, {"b"}, {attribute_ints("perm", {1, 0, 2}, true)}), matmul},
                     companions("w")),
       false},
      {"the transposed weight read by another node",
       product_model({transpose, matmul, node("Relu", {"b"}, {"r"})}, companions("w")), false},
      {"the transposed weight listed twice by the product",
       product_model({transpose, node("MatMul", {"b", "b"}, {"y"})}, companions("w")), false},
      {"the transposed weight is a graph output",
       product_model({transpose, matmul}, companions("w"),
                     {value_info("y", kFloat, {1, 2}), value_info("b", kFloat, {3, 2})}),
       false},
      {"no companions", product_model({transpose, matmul}, {tensor_floats("w", {2, 3}, std::vector<float>(6, 1))}),
       false},
      {"a scale of shape [1]", product_model({transpose, matmul}, companions("w", {2, 3}, {1})), true},
      {"a zero point of two elements", product_model({transpose, matmul}, companions("w", {2, 3}, {}, {2})), false},
      {"quantized weights of another shape",
       product_model({transpose, matmul}, cat_vectors(companions("w", {3, 2}, {}, {}, false),
                                                      {tensor_floats("w", {2, 3}, std::vector<float>(6, 1))})),
       false},
      {"a dequantised product",
       product_model({transpose_q, dequantize, matmul}, companions("w", {2, 3}, {}, {}, false)), true},
      {"a dequantised product with another scale",
       product_model({transpose_q, node("DequantizeLinear", {"q", "v_scale", "w_zero_point"}, {"b"}), matmul},
                     cat_vectors(companions("w", {2, 3}, {}, {}, false), {tensor_floats("v_scale", {}, {0.5f})})),
       false},
      {"a dequantised product whose quantized transpose is read again",
       product_model({transpose_q, dequantize, matmul, node("Relu", {"q"}, {"r"})},
                     companions("w", {2, 3}, {}, {}, false)),
       false},
  };
  for (const Case& c : cases) {
    auto projected = project_weights(c.model);
    if (!c.matched) {
      // Comparing the whole error tells a model without a match from one that matched and then
      // failed for another reason, such as a name clash.
      EXPECT_EQ(projected.error(),
                (Error{ErrorKind::NotFound, "the model has no transposed weight products to project"}))
          << c.what;
      continue;
    }
    ASSERT_TRUE(projected) << c.what << ": " << projected.error().message;
    const ModelBuffer buffer = written(*projected);
    const GraphParts parts = parts_of(buffer_bytes(buffer));
    // The exact list also proves that the Transpose, and the DequantizeLinear where there was one,
    // left the graph together with the MatMul.
    EXPECT_THAT(parts.ops, ElementsAre("DynamicQuantizeLinear", "MatMulInteger", "Cast", "Mul", "Mul")) << c.what;
    EXPECT_THAT(parts.initializers, Contains("w_quantized_transposed")) << c.what;
  }
}

TEST(ProjectWeights, KeepsFloatWeightsThatAreStillReadAndAddsOnePairPerWeight) {
  struct Case {
    const char* what;
    std::vector<Buf> extra_nodes;
    std::vector<Buf> extra_inputs;
    bool weight_stays;
  };
  // Both products stop reading `w` in every case, so `weight_stays` depends on the extra reader
  // alone. The last case has no extra node: an initialiser that is also a graph input is a default
  // the caller may override, so the name is still in use.
  const Case cases[] = {
      {"nothing else reads it", {}, {}, false},
      {"another node reads it", {node("ReduceSum", {"w"}, {"s"})}, {}, true},
      {"a subgraph reads it",
       {node("If", {"c"}, {"s"},
             {attribute_graph("then_branch", graph({.nodes = {node("Relu", {"w"}, {"r"})},
                                                    .outputs = {value_info("r", kFloat, {2, 3})}}))})},
       {},
       true},
      {"it is a graph input with a default", {}, {value_info("w", kFloat, {2, 3})}, true},
  };
  for (const Case& c : cases) {
    // Two products reach the same weight through separate Transpose nodes. If one of them were
    // left alone, its Transpose would still read `w`, and the first case would find the weight in
    // the output.
    std::vector<Buf> nodes = {node("Transpose", {"w"}, {"b"}), node("MatMul", {"x", "b"}, {"y"}),
                              node("Transpose", {"w"}, {"b2"}), node("MatMul", {"x", "b2"}, {"y2"})};
    nodes.insert(nodes.end(), c.extra_nodes.begin(), c.extra_nodes.end());
    std::vector<Buf> inputs = {value_info("x", kFloat, {1, 3})};
    inputs.insert(inputs.end(), c.extra_inputs.begin(), c.extra_inputs.end());
    const Buf input = product_model(nodes, companions("w"), {value_info("y", kFloat, {1, 2})}, inputs);
    auto projected = project_weights(input);  // views into input
    ASSERT_TRUE(projected) << c.what << ": " << projected.error().message;
    const GraphParts parts = parts_of(buffer_bytes(written(*projected)));
    // Counts occurrences instead of testing for presence, because a second pair added for the
    // second product would otherwise go unnoticed.
    const auto count = [&](const std::string& name) {
      return std::count(parts.initializers.begin(), parts.initializers.end(), name);
    };
    EXPECT_EQ(count("w"), c.weight_stays ? 1 : 0) << c.what;
    EXPECT_EQ(count("w_quantized"), 1) << c.what;  // never removed
    EXPECT_EQ(count("w_quantized_transposed"), 1) << c.what;
    EXPECT_EQ(count("w_quantized_transposed_zero_point"), 1) << c.what;
  }
}

TEST(ProjectWeights, ProductsInsideSubgraphsGetTheirPairAtTheTop) {
  // The body reads x and w from the enclosing graph and declares no initialisers of its own, so
  // matching has to look up the weight and its companions at the top level.
  const Buf body = graph({.nodes = {node("Transpose", {"w"}, {"b"}), node("MatMul", {"x", "b"}, {"p"})},
                          .outputs = {value_info("p", kFloat, {1, 2})}});
  const Buf input = product_model(
      {node("If", {"c"}, {"y"}, {attribute_graph("then_branch", body), attribute_graph("else_branch", body)})},
      companions("w"), {value_info("y", kFloat, {1, 2})},
      {value_info("x", kFloat, {1, 3}), value_info("c", kBool, {})});
  auto projected = project_weights(input);
  ASSERT_TRUE(projected) << projected.error().message;
  const ModelBuffer buffer = written(*projected);
  const GraphParts top = parts_of(buffer_bytes(buffer));
  EXPECT_THAT(top.ops, ElementsAre("If"));
  EXPECT_THAT(top.initializers, Not(Contains("w")));
  // The two bodies hold one product each over the same weight, and they share a single pair.
  EXPECT_EQ(std::count(top.initializers.begin(), top.initializers.end(), "w_quantized_transposed"), 1);

  // Both bodies, which repeat each other's names, are projected in place.
  auto parsed = model_graph(buffer_bytes(buffer));
  ASSERT_TRUE(parsed);
  // Counts the bodies reached, since the expectations inside the loops would pass unnoticed if no
  // graph attribute were found.
  int bodies = 0;
  for (const ProtoField& field : parsed->graph) {
    if (field.number != onnx::kGraphNode) continue;
    const auto node_fields = proto_fields(field.payload);
    for (const ProtoField& attribute : *node_fields) {
      if (attribute.number != onnx::kNodeAttribute) continue;
      const auto entries = proto_fields(attribute.payload);
      for (const ProtoField& entry : *entries) {
        if (entry.number != onnx::kAttributeGraph) continue;
        ++bodies;
        // parts_of expects a whole model, so the bytes of the body are wrapped in a new one. This
        // level lists the body's own nodes, which is where the five replacements must appear.
        const Buf inner = model(Buf(entry.payload.begin(), entry.payload.end()));
        EXPECT_THAT(parts_of(inner).ops, ElementsAre("DynamicQuantizeLinear", "MatMulInteger", "Cast", "Mul", "Mul"));
      }
    }
  }
  EXPECT_EQ(bodies, 2);
}

TEST(ProjectWeights, NewNamesThatClashLeaveTheModelUnchanged) {
  const Error clash{ErrorKind::Unsupported, "the projection's new names clash with names in the model"};
  const Buf transpose = node("Transpose", {"w"}, {"b"});
  const Buf matmul = node("MatMul", {"x", "b"}, {"y"});
  struct Case {
    const char* what;
    Buf model;
  };
  // Every model here holds a product that would be projected if its names were free, so the error
  // comes from the clash and not from a missing match. Between them the cases put the clash on a
  // node output, an initialiser, a graph input, another product's new name and a name inside a
  // subgraph.
  const Case cases[] = {
      {"a value named like the product's scale",
       product_model({transpose, matmul, node("Relu", {"x"}, {"y_x_scale"})}, companions("w"))},
      {"an initialiser named like the transposed weights",
       product_model({transpose, matmul},
                     cat_vectors(companions("w"), {tensor_raw("w_quantized_transposed", kUint8, {1}, {0})}))},
      {"a graph input named like a new zero point",
       product_model({transpose, matmul}, companions("w"), {value_info("y", kFloat, {1, 2})},
                     {value_info("x", kFloat, {1, 3}), value_info("w_quantized_transposed_zero_point", kUint8, {})})},
      {"two products whose new names coincide",  // "a" + "_x_scale" == "a_x" + "_scale"
       product_model({transpose, node("MatMul", {"x", "b"}, {"a"}), node("Transpose", {"w"}, {"b2"}),
                      node("MatMul", {"x", "b2"}, {"a_x"})},
                     companions("w"), {value_info("a", kFloat, {1, 2}), value_info("a_x", kFloat, {1, 2})})},
      {"a name a subgraph already uses",
       product_model(
           {transpose, matmul,
            node("If", {"c"}, {"z"},
                 {attribute_graph("then_branch", graph({.nodes = {node("Relu", {"x"}, {"y_integer"})},
                                                        .outputs = {value_info("y_integer", kFloat, {1, 3})}}))})},
           companions("w"))},
  };
  for (const Case& c : cases) EXPECT_EQ(project_weights(c.model).error(), clash) << c.what;
}

TEST(ProjectWeights, TransposesTheQuantizedWeightsTileByTile) {
  // 70 × 130: more than one 64 × 64 tile each way, with partial tiles at both edges.
  constexpr std::int64_t rows = 70, cols = 130;
  // 70 rows split into 64 + 6 and 130 columns into 64 + 64 + 2, so the 9100 bytes cover six tiles,
  // of which two are full.
  Buf quantized(rows * cols);
  // The term i / 7 breaks the 256-byte period that i * 31 has on its own: bytes 0 and 256 would
  // both be 0, but byte 256 becomes 36. A block copied to the wrong place is then much more likely
  // to show.
  for (std::size_t i = 0; i < quantized.size(); ++i) quantized[i] = static_cast<std::uint8_t>(i * 31 + i / 7);
  auto weights = companions("w", {rows, cols});
  weights[0] = tensor_raw("w_quantized", kUint8, {rows, cols}, quantized);
  const Buf input = product_model({node("Transpose", {"w"}, {"b"}), node("MatMul", {"x", "b"}, {"y"})}, weights,
                                  {value_info("y", kFloat, {1, rows})}, {value_info("x", kFloat, {1, cols})});
  auto projected = project_weights(input);
  ASSERT_TRUE(projected) << projected.error().message;
  const ModelBuffer buffer = written(*projected);
  auto parsed = model_graph(buffer_bytes(buffer));
  ASSERT_TRUE(parsed);
  // The summaries hold views into `buffer`, which is why the written model is kept in a variable
  // here and not passed on as a temporary.
  std::optional<TensorSummary> transposed;
  std::optional<TensorSummary> zero_point;
  for (const ProtoField& field : parsed->graph) {
    if (field.number != onnx::kGraphInitializer) continue;
    auto summary = tensor_summary(field.payload);
    if (summary->name == "w_quantized_transposed") transposed = *summary;
    if (summary->name == "w_quantized_transposed_zero_point") zero_point = *summary;
  }
  ASSERT_TRUE(transposed && zero_point);
  EXPECT_THAT(transposed->dims, ElementsAre(cols, rows));
  EXPECT_EQ(transposed->data_type, kUint8);
  ASSERT_EQ(transposed->raw_data->size(), quantized.size());
  for (std::int64_t i = 0; i < rows; ++i) {
    for (std::int64_t j = 0; j < cols; ++j) {
      // With row-major storage, element (1, 2) moves from 1 × 130 + 2 = 132 to 2 × 70 + 1 = 141.
      // The assertion stops at the first wrong element, so a bad layout does not print thousands
      // of failures.
      ASSERT_EQ((*transposed->raw_data)[j * rows + i], quantized[i * cols + j]) << i << ", " << j;
    }
  }
  // Transposing moves elements without changing their values, so the new zero point keeps the type
  // and value of "w_zero_point", the 128 set by companions.
  EXPECT_EQ(zero_point->data_type, kUint8);
  EXPECT_THAT(*zero_point->raw_data, ElementsAre(128));
}

TEST(ProjectWeights, QuantizedWeightsThatCannotBeTransposedGiveAnError) {
  const Error bad{ErrorKind::InvalidInput, "the quantized weights cannot be transposed"};
  const std::vector<Buf> nodes = {node("Transpose", {"w"}, {"b"}), node("MatMul", {"x", "b"}, {"y"})};
  auto int32_stored = companions("w");
  // The dimensions and element type stay valid, so the weight still matches. The failure comes
  // later, when the transposition finds the six elements stored outside raw_data.
  int32_stored[0] = tensor_int32("w_quantized", kUint8, {2, 3}, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(project_weights(product_model(nodes, int32_stored)).error(), bad);
  auto short_data = companions("w");
  // Five bytes for a 2 × 3 weight: the shape passes the match, and the size of the data is what
  // gets rejected.
  short_data[0] = tensor_raw("w_quantized", kUint8, {2, 3}, {1, 2, 3, 4, 5});
  EXPECT_EQ(project_weights(product_model(nodes, short_data)).error(), bad);
}

}  // namespace
}  // namespace tavro::runtime
