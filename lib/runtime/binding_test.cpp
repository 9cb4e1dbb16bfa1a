#include "runtime/binding.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/session_builder.h"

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

}  // namespace
}  // namespace tavro::runtime
