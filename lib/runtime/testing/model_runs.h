// For tests: the rewrite fixtures generated at build time (tools/fixtures/), and running a model's bytes on ONNX
// Runtime's CPU provider to compare outputs.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/buffer.h"
#include "runtime/model_writer.h"
#include "runtime/session_builder.h"
#include "test_paths.h"

namespace tavro::runtime::testing {

// fixture_bytes: the bytes of a generated fixture, e.g. "projection.onnx" (empty when it is missing).
inline std::vector<std::uint8_t> fixture_bytes(const std::string& name) {
  std::ifstream in(std::string(TAVRO_RUNTIME_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// written: a rewritten model written into a buffer of its exact length.
inline ModelBuffer written(const RewrittenModel& model) {
  auto buffer = model_buffer_new(proto_encoded_len(model.fields, model.graph_len));
  EXPECT_TRUE(buffer);
  if (!buffer) return {};
  auto ok = write_model(model, buffer_bytes_mut(*buffer));
  EXPECT_TRUE(ok) << ok.error().message;
  return std::move(*buffer);
}

// Feed: one named input of a run: float data of a shape, or a bool scalar.
struct Feed {
  std::string name;
  std::vector<std::int64_t> shape;  // empty for a scalar
  std::vector<float> floats;        // the data, unless is_flag
  bool is_flag = false;             // a bool scalar holding `flag`
  bool flag = false;
};

// run_floats: every output of the model in `bytes` as float vectors, in the model's order; a failed build or run
// fails the test and gives nothing.
inline std::vector<std::vector<float>> run_floats(std::span<const std::uint8_t> bytes, std::vector<Feed> feeds) {
  auto builder = cpu_session_builder();
  EXPECT_TRUE(builder) << builder.error().message;
  if (!builder) return {};
  auto session = builder->build_from_memory(bytes);
  EXPECT_TRUE(session) << session.error().message;
  if (!session) return {};
  std::vector<Tensor> tensors;
  tensors.reserve(feeds.size());
  for (Feed& feed : feeds) {
    Result<Tensor> tensor = feed.is_flag ? Tensor::view(std::span(&feed.flag, 1), feed.shape)
                                         : Tensor::view(std::span(feed.floats), feed.shape);
    EXPECT_TRUE(tensor) << tensor.error().message;
    if (!tensor) return {};
    tensors.push_back(std::move(*tensor));
  }
  std::vector<Input> inputs;
  for (std::size_t i = 0; i < feeds.size(); ++i) inputs.push_back({feeds[i].name.c_str(), &tensors[i]});
  auto outputs = session->run(inputs);
  EXPECT_TRUE(outputs) << outputs.error().message;
  if (!outputs) return {};
  std::vector<std::vector<float>> values;
  for (const Tensor& output : *outputs) {
    auto data = output.data<float>();
    EXPECT_TRUE(data) << data.error().message;
    values.emplace_back(data ? std::vector<float>(data->begin(), data->end()) : std::vector<float>());
  }
  return values;
}

}  // namespace tavro::runtime::testing
