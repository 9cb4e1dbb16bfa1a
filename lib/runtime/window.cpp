/*
 * Rewrites an ONNX model made for one fixed window of frames so that the window can vary. A first
 * pass over the graph finds the fixed input and output sizes, the initialisers that could be the
 * positional table and how often each name is read. The sizes and the table are then checked, and
 * a second pass rebuilds the graph: it names the fixed dimensions, puts 0 in matching Reshape
 * shapes, drops the intermediate shapes and adds the table as an input. The scan keeps views, so
 * the model's bytes must stay in place throughout.
 */
#include "runtime/window.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "runtime/onnx_fields.h"

namespace tavro::runtime {

namespace {

using NameSet = std::unordered_set<std::string_view>;
using NameCounts = std::unordered_map<std::string_view, int>;

// Reinterprets the characters without copying them, so the result lives no longer than the text.
Bytes text_bytes(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

// Looks the name up with find, as operator[] would insert the missing name and cannot be used on a
// const map; a name never counted gives 0.
int count_of(const NameCounts& counts, std::string_view name) {
  auto found = counts.find(name);
  return found == counts.end() ? 0 : found->second;
}

// A field with the right number but another wire kind is passed over. The pointer goes into the
// caller's field list and is valid only as long as that list; null means no match.
const ProtoField* first_length(std::span<const ProtoField> fields, std::uint64_t number) {
  for (const ProtoField& field : fields) {
    if (field.number == number && field.kind == WireKind::Length) return &field;
  }
  return nullptr;
}

// The allowzero attribute of a Reshape node (0 when absent).
[[nodiscard]] Result<std::uint64_t> allowzero(std::span<const ProtoField> node) {
  std::uint64_t value = 0;
  for (const ProtoField& field : node) {
    if (field.number != onnx::kNodeAttribute || field.kind != WireKind::Length) continue;
    auto attribute = TAVRO_TRY(proto_fields(field.payload));
    auto name = last_string(attribute, onnx::kAttributeName);
    // A later attribute of this name replaces an earlier one, and one that carries no integer
    // counts as 0.
    if (name && *name && **name == "allowzero") value = last_varint(attribute, onnx::kAttributeInt).value_or(0);
  }
  return value;
}

// The names a node's attribute graphs read, each once per node.
[[nodiscard]] Result<void> nested_uses(std::span<const ProtoField> node, NameCounts& uses) {
  // Collecting into a set first makes a name read five times inside one node's graphs count once.
  // A name that the node also reads directly is counted again by scan_graph, so it reaches 2 and
  // no longer passes as used once.
  NameSet names;
  for (const ProtoField& field : node) {
    if (field.number != onnx::kNodeAttribute || field.kind != WireKind::Length) continue;
    TAVRO_TRY(collect_used_names(field.payload, NameLevel::Attribute, names));
  }
  for (std::string_view name : names) ++uses[name];
  return {};
}

// What shorten_window needs to judge and copy a table. The name and payload are views that outlive
// the field list they were read through, so they rely on the model's bytes.
struct Candidate {
  std::string_view name;
  std::vector<std::int64_t> dims;
  bool float16 = false;
  Bytes payload;
};

// A FLOAT or FLOAT16 initialiser that could be the positional table; nullopt for any other initialiser.
[[nodiscard]] Result<std::optional<Candidate>> table_candidate(std::span<const ProtoField> tensor) {
  const auto type = last_varint(tensor, onnx::kTensorDataType);
  // A tensor without a data type compares unequal to both constants and is turned away here as
  // well.
  if (type != onnx::kFloat && type != onnx::kFloat16) return std::optional<Candidate>();
  Candidate candidate;
  candidate.float16 = type == onnx::kFloat16;
  const ProtoField* payload = nullptr;
  bool outside = false;
  for (const ProtoField& field : tensor) {
    if (field.number == onnx::kTensorDims) {
      // The dimensions may come one per field or packed in a run; both forms append in the order
      // met, so a mix of them still gives the right shape.
      if (field.kind == WireKind::Varint) {
        candidate.dims.push_back(static_cast<std::int64_t>(field.value));
      } else if (field.kind == WireKind::Length) {
        auto packed = TAVRO_TRY(proto_packed_varints(field.payload));
        for (std::uint64_t dim : packed) candidate.dims.push_back(static_cast<std::int64_t>(dim));
      } else {
        return fail(ErrorKind::InvalidInput, "the dimensions of a tensor cannot be read");
      }
    } else if (field.number == onnx::kTensorRawData && field.kind == WireKind::Length) {
      payload = &field;
    } else if (field.number == onnx::kTensorExternalData ||
               (field.number == onnx::kTensorDataLocation && field.kind == WireKind::Varint && field.value == 1)) {
      // Values kept outside the model cannot be copied from the payload, so such a tensor is no
      // candidate even when it also has raw data.
      outside = true;
    }
  }
  auto name = last_string(tensor, onnx::kTensorName);
  // A table stored as float_data leaves `payload` null and is not considered. This is no error,
  // since most initialisers are simply something else.
  if (!name || !*name || payload == nullptr || outside || candidate.dims.size() != 2) {
    return std::optional<Candidate>();
  }
  candidate.name = **name;
  candidate.payload = payload->payload;
  return std::optional<Candidate>(std::move(candidate));
}

// The shape constants that may lose the number of positions: read only as the shape of Reshape nodes that do not
// set allowzero (with allowzero, 0 would be a real zero, not "copy").
struct ShapeUses {
  NameCounts copying;  // uses as input 1 of a Reshape without allowzero
  NameSet literal;     // used as input 1 of a Reshape with allowzero
};

// The first pass over the graph.
struct Scan {
  std::vector<std::string_view> add_inputs;
  NameCounts adds;  // add inputs by name
  NameCounts uses;  // every input of every node, nested graphs once per node
  ShapeUses shapes;
  NameSet graph_inputs;
  std::vector<Candidate> candidates;
  std::optional<NamedDimension> input;   // dim: frames
  std::optional<NamedDimension> output;  // dim: positions
};

// The rank must be exactly three, whether or not the dimensions are fixed; a value whose shape
// cannot be read counts as a no.
bool three_dims(Bytes value_info) {
  auto dims = value_info_dims(value_info);
  return dims && dims->size() == 3;
}

// Only collects, and leaves the choice of table and shape constants to shorten_window: an
// initialiser may come before or after the nodes that read it, so its counts are complete only at
// the end of the pass.
[[nodiscard]] Result<Scan> scan_graph(std::span<const ProtoField> graph) {
  Scan scan;
  for (const ProtoField& field : graph) {
    if (field.kind != WireKind::Length) continue;
    if (field.number == onnx::kGraphNode) {
      auto node = proto_fields(field.payload);
      if (!node) return std::unexpected(node.error());
      auto op = last_string(*node, onnx::kNodeOpType);
      // A node without an operator type gets an empty name, which matches neither case below, but
      // its inputs are still counted.
      const std::string_view op_type = op && *op ? **op : std::string_view();
      auto inputs = string_fields(*node, onnx::kNodeInput);
      if (!inputs) return std::unexpected(inputs.error());
      if (op_type == "Add") {
        // An Add that reads the same name on both sides counts it twice, which rules that name out
        // as the table.
        for (std::string_view input : *inputs) ++scan.adds[input];
      } else if (op_type == "Reshape") {
        if (inputs->size() < 2) return fail(ErrorKind::InvalidInput, "a reshape node has fewer than 2 inputs");
        auto zero = TAVRO_TRY(allowzero(*node));
        if (zero == 0) {
          // Input 1 of a Reshape is its shape. Comparing this count with `uses` later shows
          // whether the name has any other reader: a Reshape taking one name as both data and
          // shape gives 1 here and 2 there.
          ++scan.shapes.copying[(*inputs)[1]];
        } else {
          scan.shapes.literal.insert((*inputs)[1]);
        }
      }
      for (std::string_view input : *inputs) ++scan.uses[input];
      TAVRO_TRY(nested_uses(*node, scan.uses));
    } else if (field.number == onnx::kGraphInitializer) {
      auto tensor = TAVRO_TRY(proto_fields(field.payload));
      auto candidate = TAVRO_TRY(table_candidate(tensor));
      if (candidate) scan.candidates.push_back(std::move(*candidate));
    } else if (field.number == onnx::kGraphInput) {
      if (auto name = value_info_name(field.payload)) scan.graph_inputs.insert(*name);
      // The first input that passes is kept. A shape of {1, 80, 3000} gives 3000 frames, while one
      // whose last dimension is symbolic is passed over and the next input is tried.
      if (!scan.input) {
        auto chosen = value_info_dim(field.payload, DimChoice::Last);
        if (chosen && three_dims(field.payload)) scan.input = *chosen;
      }
    } else if (field.number == onnx::kGraphOutput && !scan.output) {
      auto chosen = value_info_dim(field.payload, DimChoice::Second);
      if (chosen && three_dims(field.payload)) scan.output = *chosen;
    }
  }
  return scan;
}

// A Reshape shape constant with the number of positions at the position axis made 0, or nullopt when it is not
// such a constant or holds another number there.
[[nodiscard]] Result<std::optional<std::vector<std::uint8_t>>> shortened_shape(std::span<const ProtoField> tensor,
                                                                               std::int64_t positions) {
  std::vector<std::uint8_t> out;
  bool changed = false;
  std::size_t element = 0;  // index across every int64_data field, as protobuf joins them
  const auto target = static_cast<std::uint64_t>(positions);
  constexpr std::size_t kPositionAxis = 1;
  for (const ProtoField& field : tensor) {
    if (field.number == onnx::kTensorRawData && field.kind == WireKind::Length) {
      if (field.payload.size() % 8 != 0)
        return fail(ErrorKind::InvalidInput, "a shape constant holds a partial int64 value");
      std::vector<std::uint8_t> raw(field.payload.begin(), field.payload.end());
      // A constant with fewer than two values has no position axis; it is written back as it was
      // and does not count as changed.
      if (raw.size() >= 8 * (kPositionAxis + 1)) {
        std::uint64_t value = 0;
        // Reads the second int64, bytes 8 to 15, from its highest byte down because raw data is
        // little-endian: 1500 is stored as DC 05 and six zeros, and the last two steps give 0x05
        // and then 0x05DC.
        for (int b = 7; b >= 0; --b) value = (value << 8) | raw[8 * kPositionAxis + static_cast<std::size_t>(b)];
        if (value == target) {
          // A 0 in a Reshape shape copies the input's dimension at the same index, so {1, 1500, 8,
          // 64} becomes {1, 0, 8, 64} and follows whatever number of positions the run has.
          std::memset(raw.data() + 8 * kPositionAxis, 0, 8);
          changed = true;
        }
      }
      write_len_field(out, onnx::kTensorRawData, raw);
    } else if (field.number == onnx::kTensorInt64Data && field.kind == WireKind::Length) {
      auto values = TAVRO_TRY(proto_packed_varints(field.payload));
      std::vector<std::uint8_t> packed;
      for (std::uint64_t value : values) {
        // The index advances for each value, matching or not, because the increment is on the left
        // of the &&. `value` is a copy, so setting it changes only what is written out.
        if (element++ == kPositionAxis && value == target) {
          value = 0;
          changed = true;
        }
        proto_write_varint(packed, value);
      }
      write_len_field(out, onnx::kTensorInt64Data, packed);
    } else if (field.number == onnx::kTensorInt64Data && field.kind == WireKind::Varint) {
      // The same test for values stored one per field; the index is shared with the packed form
      // above, so the two may be mixed.
      if (element++ == kPositionAxis && field.value == target) {
        write_varint_field(out, onnx::kTensorInt64Data, 0);
        changed = true;
      } else {
        out.insert(out.end(), field.whole.begin(), field.whole.end());
      }
    } else {
      out.insert(out.end(), field.whole.begin(), field.whole.end());
    }
  }
  // The rebuilt bytes are dropped when nothing matched, and the caller then keeps the original
  // field.
  if (!changed) return std::optional<std::vector<std::uint8_t>>();
  return std::optional<std::vector<std::uint8_t>>(std::move(out));
}

}  // namespace

// Steps through three nested messages, from the value to its type, its tensor type and its shape.
// A missing level is an error, whereas a shape that is present but empty gives an empty list,
// meaning a scalar.
Result<std::vector<Dimension>> value_info_dims(Bytes value_info) {
  const Error no_shape{ErrorKind::InvalidInput, "a value has no tensor shape"};
  Bytes message = value_info;
  for (std::uint64_t number : {onnx::kValueInfoType, onnx::kTypeTensorType, onnx::kTensorTypeShape}) {
    auto fields = TAVRO_TRY(proto_fields(message));
    const ProtoField* inner = first_length(fields, number);
    if (inner == nullptr) return std::unexpected(no_shape);
    message = inner->payload;
  }
  auto shape = TAVRO_TRY(proto_fields(message));
  std::vector<Dimension> dims;
  for (const ProtoField& field : shape) {
    if (field.number != onnx::kShapeDim) continue;
    if (field.kind != WireKind::Length) return fail(ErrorKind::InvalidInput, "a dimension of a value cannot be read");
    auto dim = TAVRO_TRY(proto_fields(field.payload));
    auto value = last_varint(dim, onnx::kDimValue);
    // A symbolic or unspecified dimension keeps its place as nullopt, so the indexes of the others
    // stay right.
    dims.push_back(value ? Dimension(static_cast<std::int64_t>(*value)) : std::nullopt);
  }
  return dims;
}

Result<NamedDimension> value_info_dim(Bytes value_info, DimChoice choice) {
  auto name = TAVRO_TRY(value_info_name(value_info));
  auto dims = TAVRO_TRY(value_info_dims(value_info));
  const Error missing{ErrorKind::NotFound, "the value has no such fixed dimension"};
  // This must come before the index is computed, since size() - 1 would wrap round for an empty
  // list.
  if (dims.empty()) return std::unexpected(missing);
  const std::size_t index = choice == DimChoice::Last ? dims.size() - 1 : 1;
  // A one-dimensional value has no second dimension, and a symbolic one has no number to return;
  // both give NotFound.
  if (index >= dims.size() || !dims[index]) return std::unexpected(missing);
  return NamedDimension{name, *dims[index]};
}

namespace {

// Levels of rename_dim's rebuild: 0 the value info, 1 its type, 2 the tensor type, 3 the shape.
[[nodiscard]] Result<std::vector<std::uint8_t>> rebuilt(Bytes message, int level, std::size_t target,
                                                        std::string_view dim_name, std::int64_t expected) {
  // Replacing a dimension changes the length of every message around it, so each level is rebuilt
  // from the inside and its length written anew. A dimension of 1500 takes three bytes (08 DC 0B),
  // but the name "positions" takes eleven.
  static constexpr std::uint64_t kInner[] = {onnx::kValueInfoType, onnx::kTypeTensorType, onnx::kTensorTypeShape};
  auto fields = TAVRO_TRY(proto_fields(message));
  std::vector<std::uint8_t> out;
  out.reserve(message.size() + 16);
  std::size_t dim_index = 0;
  for (const ProtoField& field : fields) {
    if (level < 3) {
      if (field.number == kInner[level] && field.kind == WireKind::Length) {
        auto inner = TAVRO_TRY(rebuilt(field.payload, level + 1, target, dim_name, expected));
        write_len_field(out, field.number, inner);
      } else {
        out.insert(out.end(), field.whole.begin(), field.whole.end());
      }
      continue;
    }
    // The counter moves only on dimension fields, because the || stops at the first test for any
    // other field; unknown fields in the shape therefore do not shift the target.
    if (field.number != onnx::kShapeDim || dim_index++ != target) {
      out.insert(out.end(), field.whole.begin(), field.whole.end());
      continue;
    }
    const Error wrong{ErrorKind::Unsupported, "the dimension to name does not hold the expected number"};
    if (field.kind != WireKind::Length) return std::unexpected(wrong);
    auto dim = TAVRO_TRY(proto_fields(field.payload));
    // A dimension that is already symbolic has no number and so compares unequal, which refuses it
    // like a wrong number.
    if (last_varint(dim, onnx::kDimValue) != static_cast<std::uint64_t>(expected)) return std::unexpected(wrong);
    // The new dimension holds the name alone; the number must go, as a dimension has either a
    // value or a name.
    std::vector<std::uint8_t> named;
    write_len_field(named, onnx::kDimParam, text_bytes(dim_name));
    write_len_field(out, onnx::kShapeDim, named);
  }
  return out;
}

}  // namespace

Result<std::vector<std::uint8_t>> rename_dim(Bytes value_info, DimChoice choice, std::int64_t expected) {
  auto dims = TAVRO_TRY(value_info_dims(value_info));
  if (dims.empty()) return fail(ErrorKind::InvalidInput, "a value has no dimensions");
  const std::size_t last = dims.size() - 1;
  // For a value of three dimensions, Last gives index 2 and the name "frames", and Second gives
  // index 1 and the name "positions".
  const std::size_t target = choice == DimChoice::Last ? last : 1;
  return rebuilt(value_info, 0, target, target == last ? "frames" : "positions", expected);
}

// Builds from the innermost message outwards, because each length prefix needs the finished bytes
// it covers. The shape has two dimensions, a symbolic row count and the fixed width.
std::vector<std::uint8_t> positions_input(std::string_view name, std::uint64_t element_type, std::int64_t width) {
  std::vector<std::uint8_t> rows;
  write_len_field(rows, onnx::kDimParam, text_bytes("positions"));
  std::vector<std::uint8_t> columns;
  write_varint_field(columns, onnx::kDimValue, static_cast<std::uint64_t>(width));
  std::vector<std::uint8_t> shape;
  write_len_field(shape, onnx::kShapeDim, rows);
  write_len_field(shape, onnx::kShapeDim, columns);
  std::vector<std::uint8_t> tensor_type;
  write_varint_field(tensor_type, onnx::kTensorTypeElemType, element_type);
  write_len_field(tensor_type, onnx::kTensorTypeShape, shape);
  std::vector<std::uint8_t> type;
  write_len_field(type, onnx::kTypeTensorType, tensor_type);
  std::vector<std::uint8_t> value_info;
  write_len_field(value_info, onnx::kValueInfoName, text_bytes(name));
  write_len_field(value_info, onnx::kValueInfoType, type);
  return value_info;
}

Result<WindowedModel> shorten_window(Bytes model) {
  auto parsed = TAVRO_TRY(model_graph(model));
  auto scan = TAVRO_TRY(scan_graph(parsed.graph));

  if (!scan.input) return fail(ErrorKind::NotFound, "the model has no input with a fixed window of frames");
  if (!scan.output) return fail(ErrorKind::NotFound, "the model has no output with a fixed number of positions");
  const std::int64_t frames = scan.input->dim;
  const std::int64_t positions = scan.output->dim;
  // The remainder is tested as well because the division rounds down: 3000 frames fit 1500
  // positions, but 3001 would seem to fit too.
  if (positions < 1 || frames % 2 != 0 || frames / 2 != positions) {
    return fail(ErrorKind::Unsupported, "the model's frames are not twice its positions");
  }

  const Candidate* table = nullptr;
  for (const Candidate& candidate : scan.candidates) {
    // The table must have one row per position and be read exactly once, by an Add. Any other
    // reader would also see the row count vary once the table becomes an input. The first match
    // wins.
    if (candidate.dims[0] == positions && count_of(scan.adds, candidate.name) == 1 &&
        count_of(scan.uses, candidate.name) == 1) {
      table = &candidate;
      break;
    }
  }
  if (table == nullptr) return fail(ErrorKind::NotFound, "the model has no positional table");
  // The table is added as an input of the same name further down, and a graph must not declare one
  // name twice.
  if (scan.graph_inputs.contains(table->name)) {
    return fail(ErrorKind::Unsupported, "the positional table is already a graph input");
  }
  const std::int64_t width = table->dims[1];
  const std::uint64_t element_size = table->float16 ? 2 : 4;
  const Error uneven{ErrorKind::InvalidInput, "the positional table does not hold one row per position"};
  // Keeps the multiplication below from wrapping, which could make a huge width look like a small
  // row.
  if (width < 0 || static_cast<std::uint64_t>(width) > UINT64_MAX / element_size) return std::unexpected(uneven);
  const std::uint64_t row_size = static_cast<std::uint64_t>(width) * element_size;
  // A zero width would divide by zero, so it counts as no rows and fails the next test, positions
  // being at least 1. With 1500 rows of 512 floats the payload is 3072000 bytes.
  const std::uint64_t rows = row_size == 0 ? 0 : table->payload.size() / row_size;
  if (rows != static_cast<std::uint64_t>(positions)) return std::unexpected(uneven);

  WindowedModel result;
  result.table.name = table->name;
  result.table.float16 = table->float16;
  result.table.width = width;
  result.table.rows = positions;
  const auto table_len = static_cast<std::size_t>(rows * row_size);
  // Copies whole rows only; bytes after the last full row, which the rounded division lets
  // through, are left behind.
  result.table.values.assign(table->payload.begin(), table->payload.begin() + static_cast<std::ptrdiff_t>(table_len));

  std::vector<GraphItem>& items = result.model.graph;
  items.reserve(parsed.graph.size() + 1);
  for (const ProtoField& field : parsed.graph) {
    if (field.kind != WireKind::Length) {
      items.push_back(GraphItem::kept(field.whole));
      continue;
    }
    if (field.number == onnx::kGraphInitializer) {
      auto tensor = TAVRO_TRY(proto_fields(field.payload));
      auto name = last_string(tensor, onnx::kTensorName);
      // Eligible only when every read of the name is as the shape of a Reshape that copies on 0.
      // If two such nodes and one other node read it, the counts are 2 and 3 and the constant
      // stays as it is.
      const bool shape = name && *name && last_varint(tensor, onnx::kTensorDataType) == onnx::kInt64 &&
                         !scan.shapes.literal.contains(**name) && count_of(scan.shapes.copying, **name) > 0 &&
                         count_of(scan.shapes.copying, **name) == count_of(scan.uses, **name);
      if (shape) {
        auto shortened = TAVRO_TRY(shortened_shape(tensor, positions));
        if (shortened) {
          items.push_back(GraphItem::new_field(onnx::kGraphInitializer, std::move(*shortened)));
          continue;
        }
      }
      items.push_back(GraphItem::kept(field.whole));
    } else if (field.number == onnx::kGraphInput) {
      auto name = value_info_name(field.payload);
      // Only the input chosen by the scan is renamed; the others keep their shapes.
      if (name && *name == scan.input->name) {
        auto renamed = TAVRO_TRY(rename_dim(field.payload, DimChoice::Last, frames));
        items.push_back(GraphItem::new_field(onnx::kGraphInput, std::move(renamed)));
      } else {
        items.push_back(GraphItem::kept(field.whole));
      }
    } else if (field.number == onnx::kGraphOutput) {
      // Unlike the inputs, every output goes through the renaming, so a second output with another
      // fixed number there refuses the whole model.
      auto renamed = rename_dim(field.payload, DimChoice::Second, positions);
      if (!renamed) {
        return fail(ErrorKind::Unsupported, "an output does not have the positions as its second dimension");
      }
      items.push_back(GraphItem::new_field(onnx::kGraphOutput, std::move(*renamed)));
    } else if (field.number == onnx::kGraphValueInfo) {
      continue;  // fixed shapes of intermediate values no longer hold
    } else {
      items.push_back(GraphItem::kept(field.whole));
    }
  }
  // The table's own initialiser was kept above. In ONNX an initialiser with the name of an input
  // is that input's default, so a run may feed fewer rows in its place.
  items.push_back(GraphItem::new_field(
      onnx::kGraphInput, positions_input(table->name, table->float16 ? onnx::kFloat16 : onnx::kFloat, width)));

  result.model.fields = std::move(parsed.model);
  // Measured after the last item is in place, since the length must cover the added input too.
  result.model.graph_len = pieces_len(items);
  return result;
}

}  // namespace tavro::runtime
