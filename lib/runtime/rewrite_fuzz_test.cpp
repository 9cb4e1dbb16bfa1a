// A bounded, deterministic mutation fuzz of the protobuf walkers behind the load-time rewrites. Every mutated
// model is copied into a heap block of exactly its size, so that a read past the end is caught by the address
// sanitizer (the asan preset); every rewrite must answer an error or a model that splits cleanly again.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/int8_weights.h"
#include "runtime/onnx_fields.h"
#include "runtime/projection.h"
#include "runtime/testing/model_runs.h"
#include "runtime/testing/onnx_builder.h"
#include "runtime/window.h"

namespace tavro::runtime {
namespace {

using namespace tavro::runtime::testing;

// Where a message's fields start, and where the length prefixes of those that hold messages are.
struct Layout {
  std::vector<std::size_t> tags;                             // offset of each tag
  std::vector<std::pair<std::size_t, std::size_t>> lengths;  // offset and size of each length prefix
};

void map_layout(Bytes all, std::size_t begin, std::size_t end, int depth, Layout& layout) {
  auto fields = proto_fields(all.subspan(begin, end - begin));
  if (!fields || depth > 12) return;
  for (const ProtoField& field : *fields) {
    const auto at = static_cast<std::size_t>(field.whole.data() - all.data());
    layout.tags.push_back(at);
    if (field.kind != WireKind::Length || field.payload.empty()) continue;
    const auto payload = static_cast<std::size_t>(field.payload.data() - all.data());
    auto tag = proto_read_varint(all, at);
    layout.lengths.emplace_back(tag->next, payload - tag->next);
    map_layout(all, payload, payload + field.payload.size(), depth + 1, layout);
  }
}

// Runs every walker over `bytes`, held in a block of exactly their size.
void exercise(const Buf& bytes) {
  auto exact = std::make_unique<std::uint8_t[]>(bytes.size() + (bytes.empty() ? 1 : 0));
  std::copy(bytes.begin(), bytes.end(), exact.get());
  const Bytes view(exact.get(), bytes.size());

  const auto splits_cleanly = [](Bytes model) {
    auto parsed = model_graph(model);
    ASSERT_TRUE(parsed) << parsed.error().message;
    for (const ProtoField& field : parsed->graph) {
      if (field.kind == WireKind::Length && (field.number == 1 || field.number == 5)) {
        EXPECT_TRUE(proto_fields(field.payload));
      }
    }
  };
  if (auto names = collect_int8_weights(view)) {
    auto rewritten = rewrite_initializers(view);
    if (rewritten) splits_cleanly(buffer_bytes(*rewritten));
  }
  if (auto projected = project_weights(view)) {
    std::vector<std::uint8_t> out(proto_encoded_len(projected->fields, projected->graph_len));
    ASSERT_TRUE(write_model(*projected, out));
    splits_cleanly(out);
  }
  if (auto windowed = shorten_window(view)) {
    std::vector<std::uint8_t> out(proto_encoded_len(windowed->model.fields, windowed->model.graph_len));
    ASSERT_TRUE(write_model(windowed->model, out));
    splits_cleanly(out);
  }
  auto summary = tensor_summary(view);
  (void)summary;
}

Buf small_encoder() {
  return model(graph(
      {.nodes = {node("Add", {"features", "table"}, {"o"}), node("Reshape", {"o", "shape"}, {"out"}),
                 node("If", {"c"}, {"z"},
                      {attribute_graph("then_branch", graph({.nodes = {node("Transpose", {"w"}, {"b"}),
                                                                       node("MatMul", {"x", "b"}, {"p"})},
                                                             .outputs = {value_info("p", kFloat, {1, 2})}}))})},
       .initializers = {tensor_floats("table", {4, 2}, {0, 1, 2, 3, 4, 5, 6, 7}),
                        tensor_int64("shape", {1, 4, 2}, false),
                        tensor_raw("w_quantized", kUint8, {2, 2}, {1, 2, 3, 4}), tensor_floats("w_scale", {}, {0.5f}),
                        tensor_raw("w_zero_point", kUint8, {}, {3}), tensor_floats("w", {2, 2}, {1, 2, 3, 4})},
       .inputs = {value_info("features", kFloat, {1, 2, 8})},
       .outputs = {value_info("out", kFloat, {1, 4, 2})},
       .value_infos = {value_info("o", kFloat, {1, 4, 2})}}));
}

std::vector<Buf> seeds() {
  return {fixture_bytes("int8_weights.onnx"), fixture_bytes("projection.onnx"), small_encoder()};
}

TEST(RewriteFuzz, SeedsRewriteCleanly) {
  for (const Buf& seed : seeds()) {
    ASSERT_FALSE(seed.empty());
    exercise(seed);
  }
  EXPECT_TRUE(shorten_window(small_encoder()));
  EXPECT_TRUE(project_weights(seeds()[1]));
  EXPECT_TRUE(rewrite_initializers(seeds()[0]));
}

TEST(RewriteFuzz, EveryTruncation) {
  for (const Buf& seed : seeds()) {
    for (std::size_t len = 0; len < seed.size(); ++len)
      exercise(Buf(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(len)));
  }
}

TEST(RewriteFuzz, OversizedLengthsBadWireTypesAndLongVarints) {
  std::mt19937 random(20240611);
  for (const Buf& seed : seeds()) {
    Layout layout;
    map_layout(seed, 0, seed.size(), 0, layout);
    ASSERT_FALSE(layout.lengths.empty());
    for (int round = 0; round < 400; ++round) {
      Buf bytes = seed;
      switch (round % 4) {
        case 0: {  // a length prefix pushed up to the most its bytes can say: past its message
          auto [at, size] = layout.lengths[random() % layout.lengths.size()];
          for (std::size_t i = 0; i < size; ++i) bytes[at + i] = i + 1 < size ? 0xFF : 0x7F;
          break;
        }
        case 1: {  // a tag with the wire type of a group or no wire type at all
          static constexpr std::uint8_t kBad[] = {3, 4, 6, 7};
          const std::size_t at = layout.tags[random() % layout.tags.size()];
          bytes[at] = static_cast<std::uint8_t>((bytes[at] & 0xF8) | kBad[random() % 4]);
          break;
        }
        case 2: {  // a length prefix replaced by a 10-byte varint whose last byte carries lost bits
          auto [at, size] = layout.lengths[random() % layout.lengths.size()];
          Buf ten(9, 0x80);
          ten.push_back(static_cast<std::uint8_t>(2 + random() % 126));
          bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), ten.begin(), ten.end());
          break;
        }
        case 3: {  // a few random bytes anywhere
          for (int i = 0, n = 1 + static_cast<int>(random() % 4); i < n; ++i) {
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
          }
          break;
        }
      }
      exercise(bytes);
    }
  }
}

TEST(RewriteFuzz, TensorsWithExternalDataAreRefusedOrLeftAlone) {
  // The INT8 fixture with field 13 (external_data) or 14 (data_location = 1) added to each initialiser in turn.
  const Buf seed = fixture_bytes("int8_weights.onnx");
  auto parsed = model_graph(seed);
  ASSERT_TRUE(parsed);
  const Buf outside[] = {len_field(13, cat({text_field(1, "location"), text_field(2, "weights.bin")})),
                         varint_field(14, 1)};
  int refused = 0;
  for (std::size_t target = 0; target < parsed->graph.size(); ++target) {
    if (parsed->graph[target].number != onnx::kGraphInitializer) continue;
    for (const Buf& extra : outside) {
      Buf graph_bytes;
      for (std::size_t i = 0; i < parsed->graph.size(); ++i) {
        const ProtoField& field = parsed->graph[i];
        if (i == target) {
          graph_bytes += len_field(5, cat({Buf(field.payload.begin(), field.payload.end()), extra}));
        } else {
          graph_bytes += Buf(field.whole.begin(), field.whole.end());
        }
      }
      Buf bytes;
      for (const ProtoField& field : parsed->model) {
        bytes +=
            field.number == onnx::kModelGraph ? len_field(7, graph_bytes) : Buf(field.whole.begin(), field.whole.end());
      }
      exercise(bytes);
      auto rewritten = rewrite_initializers(bytes);
      if (!rewritten && rewritten.error().kind == ErrorKind::Unsupported) ++refused;
    }
  }
  EXPECT_EQ(refused, 2 * 10);  // each of the ten INT8 initialisers, both ways
}

}  // namespace
}  // namespace tavro::runtime
