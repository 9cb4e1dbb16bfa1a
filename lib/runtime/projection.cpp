/*
 * Rewrites products of an activation with a transposed weight into integer products over the
 * weight's 8-bit companions. project_weights maps the top graph's initialisers, gathers the names
 * in use and calls project_graph, which counts uses, matches products, claims new names and emits
 * the graph again, recursing through rebuilt_node into graphs held by attributes. One Projection
 * carries the weights found and the names made through that recursion. Only afterwards does
 * project_weights drop float weights that are no longer read and add the transposed tensors to the
 * top graph, where nested graphs can read them too.
 */
#include "runtime/projection.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "runtime/onnx_fields.h"

namespace tavro::runtime {

namespace {

using NameSet = std::unordered_set<std::string_view>;

Bytes as_bytes(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

std::string joined(std::string_view base, std::string_view suffix) {
  std::string name(base);
  name += suffix;
  return name;
}

Error clash() { return {ErrorKind::Unsupported, "the projection's new names clash with names in the model"}; }

// One node of a graph as the matching reads it.
struct NodeView {
  Bytes body;
  std::string_view op_type;  // empty when absent
  std::vector<std::string_view> inputs;
  std::vector<std::string_view> outputs;
  // Stays nullopt when the node has no "perm" attribute, which differs from an empty list:
  // plain_transpose accepts the first and refuses the second.
  std::optional<std::vector<std::int64_t>> perm;
};

// Protobuf allows a repeated integer as one field per value or packed into a single field, so both
// forms are read and appended in order. Two varint fields 1 and 0 and one packed field holding 1,
// 0 both give {1, 0}.
[[nodiscard]] Result<std::vector<std::int64_t>> perm_values(std::span<const ProtoField> attribute) {
  std::vector<std::int64_t> values;
  for (const ProtoField& field : attribute) {
    if (field.number != onnx::kAttributeInts) continue;
    if (field.kind == WireKind::Varint) {
      values.push_back(static_cast<std::int64_t>(field.value));
    } else if (field.kind == WireKind::Length) {
      auto packed = proto_packed_varints(field.payload);
      if (!packed) return fail(ErrorKind::InvalidInput, "a transpose permutation cannot be read");
      for (std::uint64_t value : *packed) values.push_back(static_cast<std::int64_t>(value));
    } else {
      return fail(ErrorKind::InvalidInput, "a transpose permutation cannot be read");
    }
  }
  return values;
}

[[nodiscard]] Result<NodeView> node_view(Bytes body) {
  auto fields = TAVRO_TRY(proto_fields(body));
  NodeView view;
  view.body = body;
  auto op = TAVRO_TRY(last_string(fields, onnx::kNodeOpType));
  if (op) view.op_type = *op;
  auto inputs = TAVRO_TRY(string_fields(fields, onnx::kNodeInput));
  view.inputs = std::move(inputs);
  auto outputs = TAVRO_TRY(string_fields(fields, onnx::kNodeOutput));
  view.outputs = std::move(outputs);
  for (const ProtoField& field : fields) {
    if (field.number != onnx::kNodeAttribute || field.kind != WireKind::Length) continue;
    auto attribute = TAVRO_TRY(proto_fields(field.payload));
    auto name = last_string(attribute, onnx::kAttributeName);
    // An attribute whose name is absent or unreadable is skipped, not reported. If "perm" occurs
    // twice, the later one overwrites the earlier.
    if (!name || !*name || **name != "perm") continue;
    auto values = TAVRO_TRY(perm_values(attribute));
    view.perm = std::move(values);
  }
  return view;
}

// A 2-D transpose: no permutation (reversed axes) or [1, 0], one input.
bool plain_transpose(const NodeView& node) {
  if (node.op_type != "Transpose" || node.inputs.size() != 1) return false;
  return !node.perm || *node.perm == std::vector<std::int64_t>{1, 0};
}

// A scalar with no dimensions passes as well, because all_of holds for an empty range: {}, {1} and
// {1, 1} are accepted, {3} is not. This limits the rewrite to one scale and one zero point per
// weight.
bool one_element(const TensorSummary& tensor) {
  return std::all_of(tensor.dims.begin(), tensor.dims.end(), [](std::int64_t dim) { return dim == 1; });
}

// A matched product: the node that is replaced, its activation and its weight base name.
struct Replacement {
  std::string_view activation;
  std::string_view weight;
  std::string_view output;
};

// What one call of project_weights shares between the graphs it rewrites.
struct Projection {
  const InitializerMap& initializers;
  const NameSet& existing;                // every name of the input model
  std::vector<std::string_view> weights;  // weight base names replaced, first replacement first
  NameSet weight_set;
  std::vector<std::unordered_set<std::string>> scopes;  // new names of the graphs being rewritten, outermost first
  std::unordered_set<std::string> all_new_names;        // new names of every graph
};

// These must stay in step with the outputs replacement_nodes creates: claim_names tests only the
// names built from this list, so an output missing here would go unchecked for clashes.
const char* const kProductSuffixes[] = {"_x_quantized", "_x_scale", "_x_zero_point", "_integer", "_unscaled", "_scale"};

// The five nodes that replace Y = MatMul(A, Transpose(W)).
void replacement_nodes(const Replacement& r, std::vector<GraphItem>& items) {
  const std::string y(r.output);
  const std::string w(r.weight);
  auto node = [&](std::string_view op, std::vector<std::string> inputs, std::vector<std::string> outputs, bool cast) {
    items.push_back(GraphItem::node(node_bytes(op, inputs, outputs, cast)));
  };
  node("DynamicQuantizeLinear", {std::string(r.activation)}, {y + "_x_quantized", y + "_x_scale", y + "_x_zero_point"},
       false);
  node("MatMulInteger",
       {y + "_x_quantized", w + "_quantized_transposed", y + "_x_zero_point", w + "_quantized_transposed_zero_point"},
       {y + "_integer"}, false);
  node("Cast", {y + "_integer"}, {y + "_unscaled"}, true);
  node("Mul", {y + "_x_scale", w + "_scale"}, {y + "_scale"}, false);
  node("Mul", {y + "_unscaled", y + "_scale"}, {y}, false);
}

// Declared ahead because rebuilt_node and project_graph call each other.
[[nodiscard]] Result<std::vector<GraphItem>> project_graph(std::span<const ProtoField> graph, Projection& projection,
                                                           int depth);

// A node written again: its fields copied, its attributes rebuilt so that the graphs they hold are projected.
[[nodiscard]] Result<std::vector<std::uint8_t>> rebuilt_node(Bytes body, Projection& projection, int depth) {
  auto fields = TAVRO_TRY(proto_fields(body));
  std::vector<std::uint8_t> node;
  node.reserve(body.size());
  for (const ProtoField& field : fields) {
    // Everything but attributes is copied with its original encoding, `whole` being the complete
    // field. Field order is kept, so a node without nested graphs keeps its contents.
    if (field.number != onnx::kNodeAttribute || field.kind != WireKind::Length) {
      node.insert(node.end(), field.whole.begin(), field.whole.end());
      continue;
    }
    auto entries = TAVRO_TRY(proto_fields(field.payload));
    std::vector<std::uint8_t> attribute;
    attribute.reserve(field.payload.size());
    for (const ProtoField& entry : entries) {
      const bool graph = entry.kind == WireKind::Length &&
                         (entry.number == onnx::kAttributeGraph || entry.number == onnx::kAttributeGraphs);
      if (!graph) {
        attribute.insert(attribute.end(), entry.whole.begin(), entry.whole.end());
        continue;
      }
      // Tested before descending, so a graph at depth 32 is still rewritten and one at depth 33
      // fails.
      if (depth + 1 > onnx::kMaxGraphDepth)
        return fail(ErrorKind::InvalidInput, "the model nests its graphs too deeply");
      auto nested = TAVRO_TRY(proto_fields(entry.payload));
      auto items = TAVRO_TRY(project_graph(nested, projection, depth + 1));
      std::vector<std::uint8_t> body_bytes;
      write_graph(items, body_bytes);
      // The rewritten graph may have another length, so its length prefix is written anew, and
      // likewise that of the attribute around it. The entry's own number is reused because both
      // the single graph field and the repeated one arrive here.
      write_len_field(attribute, entry.number, body_bytes);
    }
    write_len_field(node, onnx::kNodeAttribute, attribute);
  }
  return node;
}

// Registers the new names of this graph's replacements, refusing any that is already in use where it would be
// seen: anywhere in the model (a conservative superset), or among the new names of this graph and its
// enclosing graphs. Sibling subgraphs may repeat each other's names, as they may in ONNX.
[[nodiscard]] Result<void> claim_names(const std::vector<Replacement>& replacements, Projection& projection) {
  std::unordered_set<std::string> own;
  for (const Replacement& r : replacements) {
    for (const char* suffix : kProductSuffixes) {
      std::string name = joined(r.output, suffix);
      if (projection.existing.contains(name)) return std::unexpected(clash());
      for (const auto& scope : projection.scopes) {
        if (scope.contains(name)) return std::unexpected(clash());
      }
      // Two products of the same graph can collide with each other: outputs "y" and "y_x" both
      // lead to "y_x_scale", once as "y" + "_x_scale" and once as "y_x" + "_scale".
      if (!own.insert(name).second) return std::unexpected(clash());
    }
  }
  projection.all_new_names.insert(own.begin(), own.end());
  // A scope is pushed even when it is empty, so that the pop at the end of project_graph always
  // has its partner. On a clash nothing is pushed, but the error then ends the whole rewrite.
  projection.scopes.push_back(std::move(own));
  return {};
}

// Works in passes over the same fields: view the nodes, count uses, match, claim names, emit.
// Producers are looked up in this graph only, so a product in a nested graph whose Transpose lies
// in the enclosing graph is left as it is. `depth` is the nesting level of this graph, 0 for the
// top one.
[[nodiscard]] Result<std::vector<GraphItem>> project_graph(std::span<const ProtoField> graph, Projection& projection,
                                                           int depth) {
  // Node views, use counts and producers.
  std::vector<NodeView> nodes;
  for (const ProtoField& field : graph) {
    if (field.number != onnx::kGraphNode || field.kind != WireKind::Length) continue;
    auto view = TAVRO_TRY(node_view(field.payload));
    nodes.push_back(std::move(view));
  }
  std::unordered_map<std::string_view, int> uses;
  std::unordered_map<std::string_view, std::size_t> producers;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    NameSet used;
    if (auto ok = collect_used_names(nodes[i].body, NameLevel::Node, used, depth); !ok) {
      return std::unexpected(ok.error());
    }
    // The set holds a name once per node, including names read by graphs inside its attributes.
    // The loop below adds the repeats among direct inputs, so MatMul(b, b) counts as two uses of
    // "b".
    for (std::string_view name : used) ++uses[name];
    NameSet seen;
    for (std::string_view input : nodes[i].inputs) {
      if (!seen.insert(input).second) ++uses[input];
    }
    for (std::string_view output : nodes[i].outputs) producers[output] = i;
  }
  // A graph output reads its value too: a transposed weight that is also an output must stay.
  for (const ProtoField& field : graph) {
    if (field.number != onnx::kGraphOutput || field.kind != WireKind::Length) continue;
    if (auto name = value_info_name(field.payload)) ++uses[*name];
  }
  auto producer = [&](std::string_view name) -> const NodeView* {
    auto found = producers.find(name);
    return found == producers.end() ? nullptr : &nodes[found->second];
  };
  auto use_count = [&](std::string_view name) {
    auto found = uses.find(name);
    return found == uses.end() ? 0 : found->second;
  };

  // Matching.
  NameSet removed;
  std::vector<std::optional<Replacement>> replaced(nodes.size());
  std::vector<Replacement> replacements;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const NodeView& node = nodes[i];
    if (node.op_type != "MatMul" || node.inputs.size() != 2 || node.outputs.size() != 1) continue;
    const std::string_view a = node.inputs[0];
    const std::string_view b = node.inputs[1];
    const NodeView* source = producer(b);
    // The transposed value goes away with the match, so this product must be its sole reader. A
    // second reader, a nested graph or a graph output raises the count and keeps the original
    // nodes.
    if (source == nullptr || use_count(b) != 1) continue;
    std::optional<Replacement> match;
    // First form: the float weight itself is transposed. It must be a float initialiser of the top
    // graph, with a quantized companion of the same dimensions, since the integer product takes
    // its place.
    if (plain_transpose(*source)) {
      const std::string_view w = source->inputs[0];
      auto weight = projection.initializers.find(w);
      if (weight != projection.initializers.end() && weight->second.data_type == onnx::kFloat) {
        auto quantized = quantized_companions(projection.initializers, w);
        if (quantized && quantized->dims == weight->second.dims) {
          match = Replacement{a, w, node.outputs[0]};
          removed.insert(b);
        }
      }
    } else if (source->op_type == "DequantizeLinear" && source->inputs.size() == 3) {
      const std::string_view q = source->inputs[0];
      const NodeView* transpose = producer(q);
      if (transpose != nullptr && plain_transpose(*transpose) && use_count(q) == 1) {
        const std::string_view t = transpose->inputs[0];
        constexpr std::string_view kSuffix = "_quantized";
        if (t.size() >= kSuffix.size() && t.ends_with(kSuffix)) {
          // The base name is what precedes the suffix: "W_quantized" gives "W". The scale and zero
          // point must then be exactly "W_scale" and "W_zero_point", so that the new nodes use the
          // same quantization as the old ones.
          const std::string_view w = t.substr(0, t.size() - kSuffix.size());
          if (source->inputs[1] == joined(w, "_scale") && source->inputs[2] == joined(w, "_zero_point") &&
              quantized_companions(projection.initializers, w)) {
            match = Replacement{a, w, node.outputs[0]};
            removed.insert(b);
            removed.insert(q);
          }
        }
      }
    }
    if (match) {
      replaced[i] = match;
      replacements.push_back(*match);
    }
  }
  // Must come before emission: emission descends into nested graphs, whose claims are tested
  // against the scope pushed here.
  TAVRO_TRY(claim_names(replacements, projection));

  // Emission.
  std::vector<GraphItem> items;
  // Each replaced node becomes five items, four more than the field it came from.
  items.reserve(graph.size() + 4 * replacements.size());
  std::size_t next_node = 0;
  for (const ProtoField& field : graph) {
    if (field.kind == WireKind::Length && field.number == onnx::kGraphNode) {
      // Advances for every node field, even one that is dropped, and under the same filter that
      // filled `nodes`. If the two conditions differed, views and replacements would be applied to
      // the wrong nodes.
      const std::size_t index = next_node++;
      const NodeView& node = nodes[index];
      // A node goes only when all its outputs were removed. The test for empty outputs is needed
      // because all_of is true for an empty range and would drop a node that has none.
      const bool dropped =
          !node.outputs.empty() && std::all_of(node.outputs.begin(), node.outputs.end(),
                                               [&](std::string_view o) { return removed.contains(o); });
      if (dropped) continue;
      if (replaced[index]) {
        replacement_nodes(*replaced[index], items);
        // Several products may share a weight, in this graph or in nested ones; only the first
        // adds it to `weights`, so its transposed tensor is made once.
        if (projection.weight_set.insert(replaced[index]->weight).second) {
          projection.weights.push_back(replaced[index]->weight);
        }
        continue;
      }
      auto body = TAVRO_TRY(rebuilt_node(field.payload, projection, depth));
      items.push_back(GraphItem::node(std::move(body)));
    } else if (field.kind == WireKind::Length && field.number == onnx::kGraphInitializer) {
      auto summary = tensor_summary(field.payload);
      items.push_back(GraphItem::initializer(summary ? summary->name : std::string_view(), field.whole));
    } else if (field.kind == WireKind::Length && field.number == onnx::kGraphValueInfo) {
      auto name = value_info_name(field.payload);
      // The type record of a removed value goes with it, as no node produces that name any more.
      if (name && removed.contains(*name)) continue;
      items.push_back(GraphItem::kept(field.whole));
    } else {
      items.push_back(GraphItem::kept(field.whole));
    }
  }
  // Taken off once the nested graphs are done, so a sibling graph visited later may use the same
  // new names.
  projection.scopes.pop_back();
  return items;
}

// W + "_quantized" transposed once: [d1, d0], the same element type.
[[nodiscard]] Result<std::vector<std::uint8_t>> transposed_weights(const TensorSummary& quantized,
                                                                   const std::string& name) {
  const Error bad{ErrorKind::InvalidInput, "the quantized weights cannot be transposed"};
  if (quantized.dims.size() != 2 || !quantized.raw_data) return std::unexpected(bad);
  if (quantized.data_type != onnx::kUint8 && quantized.data_type != onnx::kInt8) return std::unexpected(bad);
  const std::int64_t d0 = quantized.dims[0];
  const std::int64_t d1 = quantized.dims[1];
  if (d0 < 0 || d1 < 0) return std::unexpected(bad);
  const auto rows = static_cast<std::uint64_t>(d0);
  const auto cols = static_cast<std::uint64_t>(d1);
  // Keeps the product below from wrapping: 2^32 rows by 2^32 columns would give 0 and match empty
  // data. The test for zero columns comes first because of the division.
  if (cols != 0 && rows > UINT64_MAX / cols) return std::unexpected(bad);
  const Bytes source = *quantized.raw_data;
  // Both accepted types take one byte per element, so the element count must equal the byte count.
  // The copy loop relies on this for its indices.
  if (rows * cols != source.size()) return std::unexpected(bad);

  std::vector<std::uint8_t> flipped(source.size());
  constexpr std::size_t kTile = 64;
  const auto r = static_cast<std::size_t>(rows);
  const auto c = static_cast<std::size_t>(cols);
  for (std::size_t i0 = 0; i0 < r; i0 += kTile) {
    for (std::size_t j0 = 0; j0 < c; j0 += kTile) {
      const std::size_t i_end = std::min(r, i0 + kTile);
      const std::size_t j_end = std::min(c, j0 + kTile);
      for (std::size_t i = i0; i < i_end; ++i) {
        // Row-major on both sides: a 2 x 3 source 1 2 3 4 5 6 becomes the 3 x 2 result 1 4 2 5 3
        // 6. The 6 at i = 1, j = 2 moves from index 1 * 3 + 2 = 5 to 2 * 2 + 1 = 5, the 2 from
        // index 1 to 2. Working in tiles of 64 by 64 keeps reads and writes close together in
        // memory for large matrices.
        for (std::size_t j = j0; j < j_end; ++j) flipped[j * r + i] = source[i * c + j];
      }
    }
  }
  std::vector<std::uint8_t> tensor;
  tensor.reserve(flipped.size() + name.size() + 32);
  // Dimensions are a repeated field whose order matters: columns first, as the flipped data now
  // has one row per former column.
  write_varint_field(tensor, onnx::kTensorDims, cols);
  write_varint_field(tensor, onnx::kTensorDims, rows);
  write_varint_field(tensor, onnx::kTensorDataType, quantized.data_type);
  write_len_field(tensor, onnx::kTensorName, as_bytes(name));
  write_len_field(tensor, onnx::kTensorRawData, flipped);
  return tensor;
}

// W + "_zero_point" under its new name: every field but the name, then the name.
[[nodiscard]] Result<std::vector<std::uint8_t>> renamed_zero_point(const TensorSummary& zero_point,
                                                                   const std::string& name) {
  auto fields = TAVRO_TRY(proto_fields(zero_point.whole));
  std::vector<std::uint8_t> tensor;
  for (const ProtoField& field : fields) {
    // Copying the fields unread keeps the element type and value however they are stored. One zero
    // point covers the whole tensor, so transposing the weights does not alter it.
    if (field.number != onnx::kTensorName) tensor.insert(tensor.end(), field.whole.begin(), field.whole.end());
  }
  write_len_field(tensor, onnx::kTensorName, as_bytes(name));
  return tensor;
}

}  // namespace

// For a weight "W" this needs "W_quantized", "W_scale" and "W_zero_point" among the initialisers.
// The quantized tensor must be 2-D and 8-bit, the scale a single float, and the zero point a
// single value of the quantized tensor's type. The quantized summary is returned, as its
// dimensions and data are what callers go on to use.
Result<TensorSummary> quantized_companions(const InitializerMap& initializers, std::string_view weight) {
  const Error unusable{ErrorKind::NotFound, "the weight has no usable quantized companions"};
  auto quantized = initializers.find(joined(weight, "_quantized"));
  auto scale = initializers.find(joined(weight, "_scale"));
  auto zero_point = initializers.find(joined(weight, "_zero_point"));
  if (quantized == initializers.end() || scale == initializers.end() || zero_point == initializers.end()) {
    return std::unexpected(unusable);
  }
  const TensorSummary& q = quantized->second;
  if (q.dims.size() != 2 || (q.data_type != onnx::kUint8 && q.data_type != onnx::kInt8)) {
    return std::unexpected(unusable);
  }
  if (scale->second.data_type != onnx::kFloat || !one_element(scale->second)) return std::unexpected(unusable);
  if (zero_point->second.data_type != q.data_type || !one_element(zero_point->second)) {
    return std::unexpected(unusable);
  }
  return q;
}

Result<RewrittenModel> project_weights(Bytes model) {
  auto parsed = TAVRO_TRY(model_graph(model));

  InitializerMap initializers;
  for (const ProtoField& field : parsed.graph) {
    if (field.number != onnx::kGraphInitializer || field.kind != WireKind::Length) continue;
    auto summary = tensor_summary(field.payload);
    if (!summary) continue;  // data outside the model, or unreadable: not a weight to project
    const std::string_view name = summary->name;
    // When a name occurs twice, the later initialiser replaces the earlier one.
    initializers.insert_or_assign(name, std::move(*summary));
  }
  NameSet existing;
  // Gathered from the original graph, nested graphs included, before any rewriting, since each new
  // name is tested against this set.
  TAVRO_TRY(collect_all_names(parsed.graph_bytes, existing));

  Projection projection{initializers, existing, {}, {}, {}, {}};
  auto items = TAVRO_TRY(project_graph(parsed.graph, projection, 0));
  if (projection.weights.empty()) {
    return fail(ErrorKind::NotFound, "the model has no transposed weight products to project");
  }

  // Names still read after the rewrite: a float weight among them stays.
  NameSet used;
  // Reads the emitted nodes, not the parsed ones, because the removed Transpose nodes would still
  // count as readers of the float weight.
  for (const GraphItem& item : items) {
    if (item.kind != GraphItemKind::Node) continue;
    TAVRO_TRY(collect_used_names(item.bytes, NameLevel::Node, used));
  }
  for (const ProtoField& field : parsed.graph) {
    if (field.kind != WireKind::Length) continue;
    // An initialiser listed as a graph input is a default the caller may replace: it stays as well.
    if (field.number != onnx::kGraphOutput && field.number != onnx::kGraphInput) continue;
    if (auto name = value_info_name(field.payload)) used.insert(*name);
  }
  // A float weight goes only if it was replaced somewhere and nothing reads it now. Its companions
  // stay: the scale is an input of the new Mul nodes.
  std::erase_if(items, [&](const GraphItem& item) {
    if (item.kind != GraphItemKind::Initializer || !projection.weight_set.contains(item.name)) return false;
    auto weight = initializers.find(item.name);
    return weight != initializers.end() && weight->second.data_type == onnx::kFloat && !used.contains(item.name);
  });

  std::unordered_set<std::string> top_names;
  for (std::string_view weight : projection.weights) {
    const std::string transposed_name = joined(weight, "_quantized_transposed");
    const std::string zero_point_name = joined(weight, "_quantized_transposed_zero_point");
    for (const std::string& name : {transposed_name, zero_point_name}) {
      // New names of nested graphs are tested too: a node output there with the same name would
      // hide the top graph's initialiser from that graph. `top_names` catches clashes among the
      // initialisers added by this loop.
      if (existing.contains(name) || projection.all_new_names.contains(name) || !top_names.insert(name).second) {
        return std::unexpected(clash());
      }
    }
    auto quantized = TAVRO_TRY(quantized_companions(initializers, weight));
    auto transposed = TAVRO_TRY(transposed_weights(quantized, transposed_name));
    // The lookup cannot miss: quantized_companions has just succeeded for this weight, which
    // requires its zero point to be in the map.
    auto zero_point = TAVRO_TRY(renamed_zero_point(initializers.at(joined(weight, "_zero_point")), zero_point_name));
    items.push_back(GraphItem::new_field(onnx::kGraphInitializer, std::move(transposed)));
    items.push_back(GraphItem::new_field(onnx::kGraphInitializer, std::move(zero_point)));
  }

  RewrittenModel result;
  result.fields = std::move(parsed.model);
  result.graph = std::move(items);
  // Computed last, as the length must cover the dropped weights and the appended initialisers.
  result.graph_len = pieces_len(result.graph);
  return result;
}

}  // namespace tavro::runtime
