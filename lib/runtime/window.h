// Encoder window shortening: a load-time rewrite of an encoder that takes a fixed window of input frames and
// adds a fixed table of positional embeddings to its hidden states (Whisper: 3000 frames, 1500 positions), so
// that it takes any even number of frames instead:
//
// - the frame axis of the input (its last dimension) becomes the named dimension "frames", and the position
//   axis of every output (its second dimension) becomes "positions";
// - Reshape shape constants lose the fixed number of positions: at the position axis (index 1) it becomes 0,
//   "copy this dimension from the input", where the Reshape does not set allowzero;
// - the positional table becomes a graph input of shape ["positions", d] as well (it stays an initialiser, so
//   a run without it still sees the whole table): the caller feeds its first rows at each run;
// - the graph's value_info entries are dropped (their fixed shapes no longer hold).
//
// Every other field is copied byte for byte, in the input's order, nodes included.
//
//   namespace rt = tavro::runtime;
//   auto windowed = rt::shorten_window(rt::buffer_bytes(file));      // views into file: keep it alive
//   if (!windowed || windowed->table.name != "embed_positions.weight" || windowed->table.float16) {
//     return load_unchanged(file);
//   }
//   auto buffer = rt::model_buffer_new(rt::proto_encoded_len(windowed->model.fields, windowed->model.graph_len));
//   ... rt::write_model(windowed->model, rt::buffer_bytes_mut(*buffer)) ...   ("runtime/model_writer.h")
//   // each run: "input_features" [1, 80, 2n] and "embed_positions.weight" = the table's first n rows
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "runtime/model_writer.h"
#include "runtime/proto.h"

namespace tavro::runtime {

// PositionTable: the positional table the caller now feeds, copied out of the model.
struct PositionTable {
  std::string_view name;             // a view into the input model
  bool float16 = false;              // FLOAT16, else FLOAT
  std::int64_t width = 0;            // d, its second dimension
  std::int64_t rows = 0;             // the model's fixed number of positions
  std::vector<std::uint8_t> values;  // rows × width elements, row after row, as stored (little-endian)
};

// WindowedModel: the rewritten model (views into the input) and the table it takes as an input.
struct WindowedModel {
  RewrittenModel model;
  PositionTable table;
};

// shorten_window: the model taking any window. The model qualifies when its first graph input of 3 dimensions
// with a fixed last one has `frames` there, its first graph output of 3 dimensions with a fixed second one has
// `positions` there, frames = 2 × positions, and a 2-D FLOAT or FLOAT16 initialiser of `positions` rows with
// raw_data is read once, by an Add node and by nothing else (the first such in graph order is the table).
// Fails, and the caller loads the model unchanged, with:
// - NotFound "the model has no input with a fixed window of frames", NotFound "the model has no output with a
//   fixed number of positions", Unsupported "the model's frames are not twice its positions", NotFound "the
//   model has no positional table";
// - InvalidInput "the positional table does not hold one row per position";
// - Unsupported "an output does not have the positions as its second dimension" (every output of 2 or more
//   dimensions must, and every output needs a shape);
// - Unsupported "the positional table is already a graph input";
// - InvalidInput "a reshape node has fewer than 2 inputs" (its shape given as an attribute);
// - InvalidInput "a shape constant holds a partial int64 value" (raw_data not a multiple of 8 bytes);
// - the errors of model_graph and the protobuf readers for bytes that cannot be read.
[[nodiscard]] Result<WindowedModel> shorten_window(Bytes model);

// Dimension: one dimension of a value's shape: its fixed number, or nullopt when it is open (named or unknown).
using Dimension = std::optional<std::int64_t>;

// value_info_dims: the dimensions of a ValueInfoProto's tensor shape, in order. Fails with InvalidInput "a value
// has no tensor shape" when it has no type (field 2), the type no tensor_type (field 1), or that no shape
// (field 2), each the first length-delimited field of its number; with InvalidInput "a dimension of a value
// cannot be read" for a dim entry that is not length-delimited; with the errors of proto_fields.
[[nodiscard]] Result<std::vector<Dimension>> value_info_dims(Bytes value_info);

// DimChoice: which dimension of a value rename_dim and value_info_dim look at.
enum class DimChoice { Last, Second };

// NamedDimension: a value's name and the fixed number of one of its dimensions.
struct NamedDimension {
  std::string_view name;
  std::int64_t dim = 0;
};

// value_info_dim: the value's name and the fixed number of the chosen dimension. Fails with the errors of
// value_info_name and value_info_dims, and with NotFound "the value has no such fixed dimension".
[[nodiscard]] Result<NamedDimension> value_info_dim(Bytes value_info, DimChoice choice);

// rename_dim: new ValueInfoProto bytes in which the chosen dimension, which must hold the fixed number
// `expected`, is the named dimension "frames" when it is the last one and "positions" otherwise; every other
// field is copied. A value with fewer dimensions than the second comes back unchanged (re-encoded). Fails with
// Unsupported "the dimension to name does not hold the expected number" when it holds another or no number,
// with InvalidInput "a value has no dimensions" for a shape of none, and with the errors of value_info_dims.
[[nodiscard]] Result<std::vector<std::uint8_t>> rename_dim(Bytes value_info, DimChoice choice, std::int64_t expected);

// positions_input: a ValueInfoProto for the table as a graph input: `name`, a tensor of `element_type` with the
// dimensions "positions" and `width`.
std::vector<std::uint8_t> positions_input(std::string_view name, std::uint64_t element_type, std::int64_t width);

}  // namespace tavro::runtime
