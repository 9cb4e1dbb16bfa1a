/*
 * Checks the window rewrite on the encoder.onnx fixture and on small models assembled in memory.
 * Model bytes go through shorten_window, written() serialises the result, and read_written parses
 * those bytes back into a Written whose owned copies the tests compare. The rewritten model is
 * made of views into the input bytes, so the tests hold the input in a named variable until the
 * model has been written. The fixture test also runs both models and compares their numbers, while
 * the small models check structure and errors only. The last two tests compare rename_dim and
 * positions_input with ValueInfoProto bytes from the builder.
 */
#include "runtime/window.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/onnx_fields.h"
#include "runtime/testing/model_runs.h"
#include "runtime/testing/onnx_builder.h"

namespace tavro::runtime {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace tavro::runtime::testing;

// The graph of a written model, field by field, with the values of its INT64 initialisers.
struct Written {
  // Each entry is the whole encoded field, tag and length included, so its first byte tells which
  // graph field it is. These are copies, so a Written may outlive the model buffer it was read
  // from.
  std::vector<Buf> fields;
  // Keyed by initialiser name, whichever way the values were stored. Initialisers of other types
  // appear only in fields.
  std::map<std::string, std::vector<std::int64_t>> int64s;
  std::vector<std::vector<Dimension>> inputs, outputs;
  std::vector<std::string> input_names;
  // Parallel to inputs and outputs: entry i describes the same value in both. An unnamed open
  // dimension also gives "", so only the matching Dimension tells it from a fixed one.
  std::vector<std::vector<std::string>> input_params, output_params;  // dim_param names ("" where fixed)
  int value_infos = 0;
};

// Expects a value that has a tensor shape, as the descent below has no failure path of its own.
// read_written calls it on payloads it has already passed to value_info_dims.
std::vector<std::string> dim_params(Bytes value_info) {
  std::vector<std::string> params;
  Bytes message = value_info;
  // Each round replaces message by the payload of the next nested field: value info, then type,
  // then tensor type, then shape. Taking the first length-delimited field of each number is the
  // same rule value_info_dims follows, so both look at the same shape.
  for (std::uint64_t number : {onnx::kValueInfoType, onnx::kTypeTensorType, onnx::kTensorTypeShape}) {
    auto inner = proto_fields(message);
    for (const ProtoField& field : *inner) {
      if (field.number == number && field.kind == WireKind::Length) {
        message = field.payload;
        break;
      }
    }
  }
  auto shape = proto_fields(message);
  for (const ProtoField& dim : *shape) {
    auto entry = proto_fields(dim.payload);
    auto param = last_string(*entry, onnx::kDimParam);
    // One entry is added per dimension, named or not, so that indexes line up with the axes: [1,
    // "positions", 384] gives "", "positions", "".
    params.emplace_back(*param ? std::string(**param) : std::string());
  }
  return params;
}

// A model that cannot be parsed is recorded as a test failure and gives an empty Written, so the
// caller's own expectations still run.
Written read_written(std::span<const std::uint8_t> model_bytes) {
  Written w;
  auto parsed = model_graph(model_bytes);
  EXPECT_TRUE(parsed) << parsed.error().message;
  if (!parsed) return w;
  for (const ProtoField& field : parsed->graph) {
    // Stored before the field is looked at by kind, so fields keeps the graph's order and also
    // holds what the branches below skip.
    w.fields.emplace_back(field.whole.begin(), field.whole.end());
    if (field.number == onnx::kGraphInitializer) {
      auto summary = tensor_summary(field.payload);
      if (summary->data_type != onnx::kInt64) continue;
      // Raw data holds 8 bytes per value, so 24 bytes give 3 values. Without raw data the vector
      // starts empty and is filled from int64_data below.
      std::vector<std::int64_t> values(summary->raw_data ? summary->raw_data->size() / 8 : 0);
      // Copied with memcpy because the bytes inside a protobuf message need not be aligned for
      // int64. The empty case is left out, as it has nothing to copy.
      if (!values.empty()) std::memcpy(values.data(), summary->raw_data->data(), values.size() * 8);
      if (!summary->raw_data) {
        auto fields = proto_fields(field.payload);
        for (const ProtoField& entry : *fields) {
          if (entry.number != onnx::kTensorInt64Data) continue;
          const auto run = proto_packed_varints(entry.payload);
          // Protobuf writes a negative int64 as the varint of its two's complement bits, so the
          // cast from uint64 gives the sign back.
          for (std::uint64_t v : *run) values.push_back(static_cast<std::int64_t>(v));
        }
      }
      w.int64s[std::string(summary->name)] = values;
    } else if (field.number == onnx::kGraphInput) {
      w.inputs.push_back(*value_info_dims(field.payload));
      w.input_names.emplace_back(*value_info_name(field.payload));
      w.input_params.push_back(dim_params(field.payload));
    } else if (field.number == onnx::kGraphOutput) {
      w.outputs.push_back(*value_info_dims(field.payload));
      w.output_params.push_back(dim_params(field.payload));
    } else if (field.number == onnx::kGraphValueInfo) {
      ++w.value_infos;
    }
  }
  return w;
}

// Input for a [1, 8, frames] tensor, stored channel after channel: frame t of channel c is at c ×
// frames + t. The values depend only on the index, so repeated runs see the same input.
std::vector<float> features(std::int64_t frames) {
  std::vector<float> values(static_cast<std::size_t>(8 * frames));
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = std::sin(static_cast<float>(i) * 0.37f);
  return values;
}

TEST(ShortenWindow, FixtureTakesAnyWindowAndComputesTheSame) {
  const auto original = fixture_bytes("encoder.onnx");
  ASSERT_FALSE(original.empty());
  auto windowed = shorten_window(original);
  ASSERT_TRUE(windowed) << windowed.error().message;
  const PositionTable& table = windowed->table;
  EXPECT_EQ(table.name, "embed_positions.weight");
  EXPECT_FALSE(table.float16);
  EXPECT_EQ(table.width, 384);
  EXPECT_EQ(table.rows, 1500);
  // 1500 rows × 384 floats × 4 bytes = 2,304,000 bytes, exactly the size of rows below. It has to
  // be an ASSERT, since the memcpy that follows would otherwise overrun rows when the table is
  // larger.
  ASSERT_EQ(table.values.size(), 1500u * 384 * 4);
  std::vector<float> rows(1500 * 384);
  std::memcpy(rows.data(), table.values.data(), table.values.size());

  const ModelBuffer buffer = written(windowed->model);
  const Written out = read_written(buffer_bytes(buffer));
  // The 1500 at index 1 became 0, which Reshape reads as "copy this dimension from the input", so
  // the same constant serves 100 positions as well as 1500.
  EXPECT_THAT(out.int64s.at("heads_shape"), ElementsAre(1, 0, 6, 64));
  EXPECT_THAT(out.int64s.at("hidden_shape"), ElementsAre(1, 0, 384));
  EXPECT_THAT(out.int64s.at("aux_rows_shape"), ElementsAre(1500, 2));  // 1500 not at the position axis
  EXPECT_THAT(out.int64s.at("aux_cols_shape"), ElementsAre(2, 1500));  // allowzero: 0 would mean zero
  EXPECT_THAT(out.input_names, ElementsAre("input_features", "embed_positions.weight"));
  // Only the frame axis of the features and the row axis of the table are named; the new input
  // comes after the existing one.
  EXPECT_THAT(out.input_params, ElementsAre(ElementsAre("", "", "frames"), ElementsAre("positions", "")));
  EXPECT_THAT(out.output_params, ElementsAre(ElementsAre("", "positions", "")));
  EXPECT_EQ(out.value_infos, 0);

  // The whole window with the whole table: exactly the original's outputs.
  const auto full = features(3000);
  const auto before = run_floats(original, {{.name = "input_features", .shape = {1, 8, 3000}, .floats = full}});
  const auto after =
      run_floats(buffer_bytes(buffer), {{.name = "input_features", .shape = {1, 8, 3000}, .floats = full},
                                        {.name = "embed_positions.weight", .shape = {1500, 384}, .floats = rows}});
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(after.size(), 1u);
  // Exact equality is possible here because the shapes match the original run, unlike the
  // shortened run below.
  EXPECT_EQ(after[0], before[0]);

  // 200 frames and the first 100 rows: the first 100 positions of the whole window (each position reads only
  // its own frames).
  std::vector<float> short_features(8 * 200);
  for (std::size_t mel = 0; mel < 8; ++mel) {
    // The shortened input is not a prefix of the full one, because frames lie next to each other
    // within a channel. Channel 3, for example, starts at 9000 in the full input and goes to 600
    // in the short one.
    std::copy_n(full.begin() + static_cast<std::ptrdiff_t>(mel * 3000), 200,
                short_features.begin() + static_cast<std::ptrdiff_t>(mel * 200));
  }
  // The table is stored row after row, so here the first 100 rows are a plain prefix of 100 × 384
  // = 38400 floats.
  const std::vector<float> short_rows(rows.begin(), rows.begin() + 100 * 384);
  const auto shortened =
      run_floats(buffer_bytes(buffer), {{.name = "input_features", .shape = {1, 8, 200}, .floats = short_features},
                                        {.name = "embed_positions.weight", .shape = {100, 384}, .floats = short_rows}});
  ASSERT_EQ(shortened.size(), 1u);
  // Two frames make one position, so 200 frames must give 100 positions of 384 values. The size is
  // asserted first because the loop below indexes before[0] by the same i.
  ASSERT_EQ(shortened[0].size(), 100u * 384);
  for (std::size_t i = 0; i < shortened[0].size(); ++i) {
    ASSERT_NEAR(shortened[0][i], before[0][i], 1e-5f) << "element " << i;  // another length may take another kernel
  }

  // Every other field comes out byte for byte, in order: the nodes, the other initialisers, the graph's name.
  const Written in = read_written(original);
  // Drops the fields the rewrite is meant to change, so that what remains can be compared byte for
  // byte and in order. It is applied to both models.
  const auto untouched = [](const Written& w) {
    std::vector<Buf> fields;
    for (const Buf& field : w.fields) {
      // The first byte is the protobuf tag, field number × 8 + wire type 2: 11 × 8 + 2 = 0x5A for
      // an input, 12 gives 0x62 for an output and 13 gives 0x6A for a value info.
      if (field[0] == 0x5A || field[0] == 0x62 || field[0] == 0x6A) continue;  // inputs, outputs, value infos
      const std::string text(field.begin(), field.end());
      const bool shape =
          text.find("heads_shape") != std::string::npos || text.find("hidden_shape") != std::string::npos;
      // 0x2A is field 5, an initialiser. The tag test matters because Reshape nodes also contain
      // these names as input names, and nodes must stay in the comparison.
      if (field[0] == 0x2A && shape) continue;  // the two shape constants that lost their 1500
      fields.push_back(field);
    }
    return fields;
  };
  EXPECT_EQ(untouched(out), untouched(in));
  // Guards the filter itself: it may remove only the two shape constants, one input, one output
  // and the value infos. Were it to drop more, the equality above could pass with changed fields
  // hidden.
  EXPECT_EQ(untouched(in).size(), in.fields.size() - 2 - 2 - static_cast<std::size_t>(in.value_infos));
}

// A small encoder: "features" [1, 2, frames] → Add of the table → Reshape by "shape" → "out".
struct Encoder {
  std::int64_t frames = 8;
  // Sets the second dimension of the default output and of the value info "o" only. A test that
  // changes it must also replace initializers, whose table and shape constant are written for 4.
  std::int64_t positions = 4;
  std::vector<Buf> nodes = {node("Add", {"h", "table"}, {"o"}), node("Reshape", {"o", "shape"}, {"out"})};
  std::vector<Buf> initializers = {tensor_floats("table", {4, 2}, {0, 1, 2, 3, 4, 5, 6, 7}),
                                   tensor_int64("shape", {1, 4, 2}, true)};
  std::vector<Dim> input_dims;  // empty: [1, 2, frames]
  std::vector<Buf> extra_inputs;
  // Left empty, it stands for the single output "out" of [1, positions, 2].
  std::vector<Buf> outputs;

  Buf bytes() const {
    std::vector<Buf> inputs = {
        value_info("features", kFloat, input_dims.empty() ? std::vector<Dim>{1, 2, frames} : input_dims)};
    // Extra inputs go after "features", so "features" stays the first candidate for the fixed
    // window.
    inputs.insert(inputs.end(), extra_inputs.begin(), extra_inputs.end());
    std::vector<Buf> outs = outputs;
    if (outs.empty()) outs = {value_info("out", kFloat, {1, positions, 2})};
    // The value info for "o" is present in each model built here, which gives the tests an entry
    // whose removal they can check.
    return model(graph({.nodes = nodes,
                        .initializers = initializers,
                        .inputs = inputs,
                        .outputs = outs,
                        .value_infos = {value_info("o", kFloat, {1, positions, 2})}}));
  }
};

TEST(ShortenWindow, QualifiesOnlyAFixedWindowOfTwiceThePositions) {
  struct Case {
    const char* what;
    Encoder encoder;
    Error error;  // kind Internal: the model qualifies
  };
  const Error ok{ErrorKind::Internal, ""};
  const Error ratio{ErrorKind::Unsupported, "the model's frames are not twice its positions"};
  const Error output{ErrorKind::Unsupported, "an output does not have the positions as its second dimension"};
  const Error no_table{ErrorKind::NotFound, "the model has no positional table"};
  // Each case sets only the members that break one rule and leaves the rest at the qualifying
  // defaults. With 3 positions, for instance, the table gets 3 rows too, so the mismatch left is 8
  // frames against 2 × 3 = 6. In the cases with a second output, "out" still supplies the 4
  // positions, so the result depends on "more" alone.
  const Case cases[] = {
      {"8 frames, 4 positions", {}, ok},
      {"8 frames, 3 positions",
       {.positions = 3, .initializers = {tensor_floats("table", {3, 2}, {0, 1, 2, 3, 4, 5})}},
       ratio},
      {"an open frame axis",
       {.input_dims = {1, 2, std::string("t")}},
       {ErrorKind::NotFound, "the model has no input with a fixed window of frames"}},
      {"an input of 2 dimensions",
       {.input_dims = {2, 8}},
       {ErrorKind::NotFound, "the model has no input with a fixed window of frames"}},
      {"another output with an open second dimension",
       {.outputs = {value_info("out", kFloat, {1, 4, 2}), value_info("more", kFloat, {1, std::string("n"), 2})}},
       output},
      {"another output with a single dimension",
       {.outputs = {value_info("out", kFloat, {1, 4, 2}), value_info("more", kFloat, {7})}},
       ok},
      {"another output without a shape",
       {.outputs = {value_info("out", kFloat, {1, 4, 2}), value_info("more", kFloat, {}, false)}},
       output},
      {"the table read by two nodes",
       {.nodes = {node("Add", {"h", "table"}, {"o"}), node("Relu", {"table"}, {"r"}),
                  node("Reshape", {"o", "shape"}, {"out"})}},
       no_table},
      {"the table read by a Mul",
       {.nodes = {node("Mul", {"h", "table"}, {"o"}), node("Reshape", {"o", "shape"}, {"out"})}},
       no_table},
      {"the table read inside a subgraph as well",
       {.nodes = {node("Add", {"h", "table"}, {"o"}), node("Reshape", {"o", "shape"}, {"out"}),
                  node("If", {"c"}, {"z"},
                       {attribute_graph("then_branch", graph({.nodes = {node("Relu", {"table"}, {"r"})},
                                                              .outputs = {value_info("r", kFloat, {4, 2})}}))})}},
       no_table},
      {"a table of 3 rows",
       {.initializers = {tensor_floats("table", {3, 2}, {0, 1, 2, 3, 4, 5}), tensor_int64("shape", {1, 4, 2}, true)}},
       no_table},
      {"the table already a graph input",
       {.extra_inputs = {value_info("table", kFloat, {4, 2})}},
       {ErrorKind::Unsupported, "the positional table is already a graph input"}},
      {"a Reshape with its shape as an attribute",
       {.nodes = {node("Add", {"h", "table"}, {"o"}),
                  node("Reshape", {"o"}, {"out"}, {attribute_ints("shape", {1, 4, 2}, true)})}},
       {ErrorKind::InvalidInput, "a reshape node has fewer than 2 inputs"}},
      {"a shape constant with a partial int64 value",
       {.initializers = {tensor_floats("table", {4, 2}, {0, 1, 2, 3, 4, 5, 6, 7}),
                         tensor_raw("shape", kInt64, {3}, Buf(23, 0))}},
       {ErrorKind::InvalidInput, "a shape constant holds a partial int64 value"}},
  };
  for (const Case& c : cases) {
    const Buf input = c.encoder.bytes();
    auto windowed = shorten_window(input);
    if (c.error.kind == ErrorKind::Internal) {
      EXPECT_TRUE(windowed) << c.what << ": " << windowed.error().message;
    } else {
      // An ASSERT, because the next line reads error(), which has a meaning only for a failed
      // result.
      ASSERT_FALSE(windowed) << c.what;
      EXPECT_EQ(windowed.error(), c.error) << c.what;
    }
  }
}

TEST(ShortenWindow, TakesTheFirstQualifyingTableAndCopiesItsRows) {
  Encoder encoder;
  // A first candidate read twice, a FLOAT16 second one read once by the Add, with a payload one byte long.
  encoder.nodes = {node("Add", {"h", "busy"}, {"o1"}), node("Add", {"o1", "busy"}, {"o2"}),
                   node("Add", {"o2", "half"}, {"o"}), node("Reshape", {"o", "shape"}, {"out"})};
  // 4 rows × 2 columns × 2 bytes of FLOAT16 = 16 bytes, plus one surplus byte. Bytes count up from
  // 0, so a copy from a wrong offset would show.
  Buf half_rows(4 * 2 * 2 + 1);
  for (std::size_t i = 0; i < half_rows.size(); ++i) half_rows[i] = static_cast<std::uint8_t>(i);
  encoder.initializers = {tensor_floats("busy", {4, 2}, std::vector<float>(8, 1)),
                          tensor_raw("half", kFloat16, {4, 2}, half_rows), tensor_int64("shape", {1, 4, 2}, true)};
  const Buf input = encoder.bytes();
  auto windowed = shorten_window(input);
  ASSERT_TRUE(windowed) << windowed.error().message;
  EXPECT_EQ(windowed->table.name, "half");
  EXPECT_TRUE(windowed->table.float16);
  EXPECT_EQ(windowed->table.width, 2);
  EXPECT_EQ(windowed->table.rows, 4);
  // The expected copy is bytes 0 to 15; byte 16 belongs to no whole row and is left behind.
  EXPECT_EQ(windowed->table.values, Buf(half_rows.begin(), half_rows.end() - 1));  // whole rows only

  const Written out = read_written(buffer_bytes(written(windowed->model)));
  ASSERT_EQ(out.inputs.size(), 2u);
  EXPECT_EQ(out.input_names[1], "half");
  EXPECT_EQ(out.input_params[1], (std::vector<std::string>{"positions", ""}));
  // The width stays a fixed number in the new input; only the row axis is open.
  EXPECT_EQ(out.inputs[1][1], Dimension(2));
  EXPECT_EQ(out.value_infos, 0);
}

TEST(ShortenWindow, ShapeConstantsLoseThePositionsOnlyAtTheirAxisAndWithoutAllowzero) {
  struct Case {
    const char* what;
    std::vector<Buf> shape_nodes;  // read "shape" (and more) besides the table's Add
    Buf shape;
    std::vector<std::int64_t> after;
  };
  const Buf reshape = node("Reshape", {"o", "shape"}, {"out"});
  // A constant is rewritten only when its readers all take 0 at index 1 as "copy". A Reshape with
  // allowzero, or an Expand, would read 0 as an empty dimension, so sharing the constant with one
  // leaves it whole. In {4, 4, 2} only index 1 changes, since index 0 is not the position axis.
  const Case cases[] = {
      {"raw data", {reshape}, tensor_int64("shape", {1, 4, 2}, true), {1, 0, 2}},
      {"packed int64_data", {reshape}, tensor_int64("shape", {1, 4, 2}, false), {1, 0, 2}},
      {"the positions at another axis", {reshape}, tensor_int64("shape", {4, 1, 2}, true), {4, 1, 2}},
      {"the positions twice", {reshape}, tensor_int64("shape", {4, 4, 2}, true), {4, 0, 2}},
      {"allowzero set",
       {node("Reshape", {"o", "shape"}, {"out"}, {attribute_int("allowzero", 1)})},
       tensor_int64("shape", {1, 4, 2}, true),
       {1, 4, 2}},
      {"allowzero 0 written out",
       {node("Reshape", {"o", "shape"}, {"out"}, {attribute_int("allowzero", 0)})},
       tensor_int64("shape", {1, 4, 2}, true),
       {1, 0, 2}},
      {"also read by an Expand",
       {reshape, node("Expand", {"h", "shape"}, {"e"})},
       tensor_int64("shape", {1, 4, 2}, true),
       {1, 4, 2}},
      {"one Reshape with allowzero and one without",
       {reshape, node("Reshape", {"o", "shape"}, {"out2"}, {attribute_int("allowzero", 1)})},
       tensor_int64("shape", {1, 4, 2}, true),
       {1, 4, 2}},
  };
  for (const Case& c : cases) {
    Encoder encoder;
    // The Add stays in each case because a table that no Add reads would stop the model from
    // qualifying before its shape constant mattered.
    encoder.nodes = {node("Add", {"h", "table"}, {"o"})};
    encoder.nodes.insert(encoder.nodes.end(), c.shape_nodes.begin(), c.shape_nodes.end());
    encoder.initializers = {tensor_floats("table", {4, 2}, {0, 1, 2, 3, 4, 5, 6, 7}), c.shape};
    const Buf input = encoder.bytes();
    auto windowed = shorten_window(input);
    ASSERT_TRUE(windowed) << c.what << ": " << windowed.error().message;
    const Written out = read_written(buffer_bytes(written(windowed->model)));
    EXPECT_EQ(out.int64s.at("shape"), c.after) << c.what;
  }

  // An INT32 shape constant is not touched.
  Encoder encoder;
  // Three INT32 values take 12 bytes, which is no multiple of 8, so treating this constant as
  // INT64 would make shorten_window fail on a partial value.
  encoder.initializers = {tensor_floats("table", {4, 2}, {0, 1, 2, 3, 4, 5, 6, 7}),
                          tensor_raw("shape", kInt32, {3}, raw_of(std::vector<std::int32_t>{1, 4, 2}))};
  const Buf input = encoder.bytes();
  auto windowed = shorten_window(input);
  ASSERT_TRUE(windowed);
  // read_written decodes INT64 initialisers only, so this one is looked for as a whole encoded
  // field: number 5, the graph's initialiser, with its original payload.
  const Buf shape_field = len_field(5, encoder.initializers[1]);
  const Written out = read_written(buffer_bytes(written(windowed->model)));
  EXPECT_NE(std::find(out.fields.begin(), out.fields.end(), shape_field), out.fields.end());
}

TEST(RenameDim, NamesTheChosenDimensionWhenItHoldsTheNumber) {
  const Buf rank3 = value_info("v", kFloat, {1, 1500, 384});
  auto second = rename_dim(rank3, DimChoice::Second, 1500);
  ASSERT_TRUE(second) << second.error().message;
  // Compared as encoded bytes, so the name, the element type and the other dimensions must come
  // through unchanged as well.
  EXPECT_EQ(*second, value_info("v", kFloat, {1, std::string("positions"), 384}));
  auto last = rename_dim(value_info("v", kFloat, {1, 80, 3000}), DimChoice::Last, 3000);
  ASSERT_TRUE(last);
  EXPECT_EQ(*last, value_info("v", kFloat, {1, 80, std::string("frames")}));
  // The second dimension of a rank-2 value is its last one.
  EXPECT_EQ(*rename_dim(value_info("v", kFloat, {1, 1500}), DimChoice::Second, 1500),
            value_info("v", kFloat, {1, std::string("frames")}));
  // With one dimension there is no second one to name, so the value comes back as it was and 1500
  // is not checked against the 7.
  EXPECT_EQ(*rename_dim(value_info("v", kFloat, {7}), DimChoice::Second, 1500), value_info("v", kFloat, {7}));
  EXPECT_FALSE(rename_dim(rank3, DimChoice::Second, 1499));
  // A dimension that is already named holds no number, so it cannot match the expected one, just
  // as 1500 does not match 1499 above.
  EXPECT_FALSE(rename_dim(value_info("v", kFloat, {1, std::string("n"), 3}), DimChoice::Second, 1500));
  // A shape with no dimensions and a value with no shape at all are separate failures; the extra
  // false argument builds the second.
  EXPECT_FALSE(rename_dim(value_info("v", kFloat, {}), DimChoice::Second, 1500));
  EXPECT_FALSE(rename_dim(value_info("v", kFloat, {}, false), DimChoice::Second, 1500));
}

TEST(PositionsInput, DescribesTheTableAsAnInputOfAnyNumberOfRows) {
  // Element type 1 is ONNX's FLOAT. The row axis must carry the same name, "positions", that
  // rename_dim gives the outputs.
  EXPECT_EQ(positions_input("embed_positions.weight", 1, 384),
            value_info("embed_positions.weight", kFloat, {std::string("positions"), 384}));
}

}  // namespace
}  // namespace tavro::runtime
