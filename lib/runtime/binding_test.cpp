#include "runtime/binding.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/session_builder.h"
#include "test_paths.h"

namespace tavro::runtime {
namespace {

using ::testing::ElementsAre;

Session add_one_session() {
  std::ifstream in(TAVRO_ADD_ONE_MODEL, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return cpu_session_builder().value().build_from_memory(bytes).value();
}

// The add-one model, y = x + 1, on buffers bound once and changed in place between runs.
TEST(Binding, RunsOnTheBoundBuffersAgainAndAgain) {
  Session session = add_one_session();
  std::vector<float> x = {1, 2, 3};
  std::vector<float> y(3, -7.0f);
  const std::int64_t shape[] = {3};
  const Tensor input = Tensor::view(std::span(x), shape).value();
  const Tensor output = Tensor::view(std::span(y), shape).value();
  auto binding = Binding::create(session);
  ASSERT_TRUE(binding) << binding.error().message;
  ASSERT_TRUE(binding->bind_input("x", input));
  ASSERT_TRUE(binding->bind_output("y", output));

  ASSERT_TRUE(binding->run());
  EXPECT_THAT(y, ElementsAre(2, 3, 4));
  x = {10, 20, 30};  // same memory, new values
  ASSERT_TRUE(binding->run());
  EXPECT_THAT(y, ElementsAre(11, 21, 31));

  Binding moved = std::move(*binding);
  x[0] = 0;
  ASSERT_TRUE(moved.run());
  EXPECT_THAT(y, ElementsAre(1, 21, 31));
  EXPECT_EQ(binding->run().error(), (Error{ErrorKind::Internal, "the binding is gone"}));
}

TEST(Binding, FailuresComeBackAsErrors) {
  Session session = add_one_session();
  std::vector<float> x = {1, 2};
  std::vector<float> wrong(5);
  const std::int64_t shape[] = {2};
  const std::int64_t wrong_shape[] = {5};
  const Tensor input = Tensor::view(std::span(x), shape).value();
  const Tensor output = Tensor::view(std::span(wrong), wrong_shape).value();

  EXPECT_FALSE(Binding::create(session)->bind_input("nope", input)) << "an unknown name";
  auto binding = Binding::create(session);
  ASSERT_TRUE(binding);
  EXPECT_EQ(binding->bind_input("x", Tensor{}).error(), (Error{ErrorKind::InvalidInput, "a model input is missing"}));
  EXPECT_EQ(binding->bind_output("y", Tensor{}).error(), (Error{ErrorKind::InvalidInput, "a model output is missing"}));
  ASSERT_TRUE(binding->bind_output("y", output));
  EXPECT_FALSE(binding->run()) << "the input is not bound";
  ASSERT_TRUE(binding->bind_input("x", input));
  EXPECT_FALSE(binding->run()) << "the output's memory has another shape";
}

// An output bound to CPU memory takes the shape of the run; bound again, the next run's may differ.
TEST(Binding, OutputsBoundToCpuTakeTheRunsShape) {
  Session session = add_one_session();
  std::vector<float> short_x = {1, 2};
  std::vector<float> long_x = {5, 6, 7, 8};
  const std::int64_t short_shape[] = {2};
  const std::int64_t long_shape[] = {4};
  const Tensor short_input = Tensor::view(std::span(short_x), short_shape).value();
  const Tensor long_input = Tensor::view(std::span(long_x), long_shape).value();
  auto binding = Binding::create(session);
  ASSERT_TRUE(binding);
  auto before = binding->outputs();
  ASSERT_TRUE(before);
  EXPECT_TRUE(before->empty()) << "nothing has run yet";
  ASSERT_TRUE(binding->bind_output_to_cpu("y"));

  ASSERT_TRUE(binding->bind_input("x", short_input));
  ASSERT_TRUE(binding->run());
  auto first = binding->outputs();
  ASSERT_TRUE(first) << first.error().message;
  ASSERT_EQ(first->size(), 1u);
  EXPECT_THAT((*first)[0].data<float>().value(), ElementsAre(2, 3));

  ASSERT_TRUE(binding->bind_input("x", long_input));
  EXPECT_FALSE(binding->run()) << "the first run's memory stays bound, in its shape";
  ASSERT_TRUE(binding->bind_output_to_cpu("y"));
  ASSERT_TRUE(binding->run());
  auto second = binding->outputs();
  ASSERT_TRUE(second);
  ASSERT_EQ(second->size(), 1u);
  EXPECT_THAT((*second)[0].data<float>().value(), ElementsAre(6, 7, 8, 9));
  EXPECT_THAT((*first)[0].data<float>().value(), ElementsAre(2, 3)) << "an earlier run's output stays its own";
}

}  // namespace
}  // namespace tavro::runtime
