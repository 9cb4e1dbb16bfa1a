/*
 * Splits ONNX protobuf messages one level at a time and picks out the graph, texts and numbers
 * that rewrites ask for. model_graph makes the first split; the field readers then scan a list of
 * split fields and match on both number and wire kind, passing over a field whose number fits but
 * whose kind does not. The two name collectors walk nodes, attributes and nested graphs by
 * recursion and add to one set owned by the caller. Their depth grows only when an attribute leads
 * into another graph, not with each message.
 */
#include "runtime/onnx_fields.h"

namespace tavro::runtime {

namespace {

[[nodiscard]] Result<void> nested_too_deep() {
  return fail(ErrorKind::InvalidInput, "the model nests its graphs too deeply");
}

}  // namespace

Result<ModelGraph> model_graph(Bytes model) {
  auto fields = TAVRO_TRY(proto_fields(model));
  const ProtoField* graph = nullptr;
  for (const ProtoField& field : fields) {
    if (field.number != onnx::kModelGraph) continue;
    if (graph != nullptr || field.kind != WireKind::Length) {
      return fail(ErrorKind::InvalidInput, "the model has more than one graph");
    }
    graph = &field;
  }
  if (graph == nullptr) return fail(ErrorKind::InvalidInput, "the model has no graph");
  auto graph_fields = TAVRO_TRY(proto_fields(graph->payload));
  // Read through `graph` before the return statement moves the vector that `graph` points into.
  const Bytes graph_bytes = graph->payload;
  return ModelGraph{std::move(fields), graph_bytes, std::move(graph_fields)};
}

Result<std::string_view> value_info_name(Bytes value_info) {
  auto fields = TAVRO_TRY(proto_fields(value_info));
  auto name = last_string(fields, onnx::kValueInfoName);
  // The result has two layers: the outer test catches a text that could not be read, the next line
  // a name that is absent. Only past both may `**name` be taken.
  if (!name) return std::unexpected(name.error());
  if (!*name) return fail(ErrorKind::InvalidInput, "a value has no name");
  return **name;
}

// Empty texts keep their place, so positions still match the node's: inputs "n", "", "c" give
// three entries. One unreadable text fails the whole call.
Result<std::vector<std::string_view>> string_fields(std::span<const ProtoField> fields, std::uint64_t number) {
  std::vector<std::string_view> texts;
  for (const ProtoField& field : fields) {
    if (field.number != number || field.kind != WireKind::Length) continue;
    auto text = TAVRO_TRY(proto_string(field.payload));
    texts.push_back(text);
  }
  return texts;
}

Result<std::optional<std::string_view>> last_string(std::span<const ProtoField> fields, std::uint64_t number) {
  const ProtoField* last = nullptr;
  for (const ProtoField& field : fields) {
    if (field.number == number && field.kind == WireKind::Length) last = &field;
  }
  if (last == nullptr) return std::optional<std::string_view>();
  // Only the winning occurrence is decoded, so an earlier one with invalid text does not fail the
  // call.
  auto text = TAVRO_TRY(proto_string(last->payload));
  return std::optional<std::string_view>(text);
}

// An absent field and a stored 0 stay distinct: the first gives nullopt, the second an optional
// holding 0.
std::optional<std::uint64_t> last_varint(std::span<const ProtoField> fields, std::uint64_t number) {
  std::optional<std::uint64_t> value;
  for (const ProtoField& field : fields) {
    if (field.number == number && field.kind == WireKind::Varint) value = field.value;
  }
  return value;
}

// `level` is needed because field numbers mean different things in each message: 1 is a node in a
// graph but an input in a node, and 5 is an initialiser in a graph but an attribute in a node.
// Starting at depth 0, graphs at depth 32 are still read and one at depth 33 is refused.
Result<void> collect_used_names(Bytes message, NameLevel level, std::unordered_set<std::string_view>& names,
                                int depth) {
  if (depth > onnx::kMaxGraphDepth) return nested_too_deep();
  auto fields = TAVRO_TRY(proto_fields(message));
  for (const ProtoField& field : fields) {
    if (field.kind != WireKind::Length) continue;
    Result<void> ok;
    switch (level) {
      case NameLevel::Graph:
        if (field.number == onnx::kGraphNode) {
          ok = collect_used_names(field.payload, NameLevel::Node, names, depth);
        } else if (field.number == onnx::kGraphOutput) {
          auto name = TAVRO_TRY(value_info_name(field.payload));
          names.insert(name);
        }
        break;
      case NameLevel::Node:
        if (field.number == onnx::kNodeInput) {
          auto name = TAVRO_TRY(proto_string(field.payload));
          names.insert(name);
        } else if (field.number == onnx::kNodeAttribute) {
          ok = collect_used_names(field.payload, NameLevel::Attribute, names, depth);
        }
        break;
      case NameLevel::Attribute:
        if (field.number == onnx::kAttributeGraph || field.number == onnx::kAttributeGraphs) {
          // The one step that enters a new graph, hence the one that adds to the depth. Going from
          // graph to node and from node to attribute passes it on unchanged.
          ok = collect_used_names(field.payload, NameLevel::Graph, names, depth + 1);
        }
        break;
    }
    if (!ok) return ok;
  }
  return {};
}

namespace {

// A tensor without a name adds nothing and succeeds, whereas a value info without one is an error.
[[nodiscard]] Result<void> add_tensor_name(Bytes tensor, std::unordered_set<std::string_view>& names) {
  auto fields = TAVRO_TRY(proto_fields(tensor));
  auto name = TAVRO_TRY(last_string(fields, onnx::kTensorName));
  if (name) names.insert(*name);
  return {};
}

// Calls back into collect_all_names for each graph an attribute holds. The depth limit is tested
// there, on entry, so no test is needed here.
[[nodiscard]] Result<void> collect_node_names(Bytes node, std::unordered_set<std::string_view>& names, int depth) {
  auto fields = TAVRO_TRY(proto_fields(node));
  for (const ProtoField& field : fields) {
    if (field.kind != WireKind::Length) continue;
    if (field.number == onnx::kNodeInput || field.number == onnx::kNodeOutput) {
      auto name = TAVRO_TRY(proto_string(field.payload));
      names.insert(name);
    } else if (field.number == onnx::kNodeAttribute) {
      auto attribute = TAVRO_TRY(proto_fields(field.payload));
      for (const ProtoField& entry : attribute) {
        if (entry.kind != WireKind::Length) continue;
        if (entry.number != onnx::kAttributeGraph && entry.number != onnx::kAttributeGraphs) continue;
        TAVRO_TRY(collect_all_names(entry.payload, names, depth + 1));
      }
    }
  }
  return {};
}

}  // namespace

Result<void> collect_all_names(Bytes graph, std::unordered_set<std::string_view>& names, int depth) {
  if (depth > onnx::kMaxGraphDepth) return nested_too_deep();
  auto fields = TAVRO_TRY(proto_fields(graph));
  for (const ProtoField& field : fields) {
    if (field.kind != WireKind::Length) continue;
    Result<void> ok;
    switch (field.number) {
      case onnx::kGraphNode: ok = collect_node_names(field.payload, names, depth); break;
      case onnx::kGraphInitializer: ok = add_tensor_name(field.payload, names); break;
      // A sparse initialiser has no name field of its own: its name is that of its values tensor,
      // one message further down.
      case onnx::kGraphSparseInitializer: {
        auto sparse = TAVRO_TRY(proto_fields(field.payload));
        for (const ProtoField& entry : sparse) {
          if (entry.number == onnx::kSparseValues && entry.kind == WireKind::Length) {
            // This break leaves only the inner loop; the error stays in `ok` and is returned by
            // the test after the switch.
            if (ok = add_tensor_name(entry.payload, names); !ok) break;
          }
        }
        break;
      }
      case onnx::kGraphInput:
      case onnx::kGraphOutput:
      case onnx::kGraphValueInfo: {
        auto name = TAVRO_TRY(value_info_name(field.payload));
        names.insert(name);
        break;
      }
      default: break;
    }
    if (!ok) return ok;
  }
  return {};
}

}  // namespace tavro::runtime
