/*
 * Checks that a view reads the caller's buffer live, that an allocated tensor starts at zero and
 * keeps what is written to it, and that a shape or element type that does not fit comes back as an
 * error.
 */
#include "runtime/tensor.h"

#include <cstdint>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::runtime {
namespace {

using ::testing::ElementsAre;

TEST(Tensor, ViewSharesTheCallersMemory) {
  std::vector<float> data = {1, 2, 3, 4, 5, 6};
  const std::int64_t shape[] = {2, 3};
  auto tensor = Tensor::view(std::span(data), shape);
  ASSERT_TRUE(tensor) << tensor.error().message;
  EXPECT_THAT(*tensor->shape(), ElementsAre(2, 3));
  // This write comes after the view was made, so reading 50 below proves the memory is shared; a
  // copy would still give 5.
  data[4] = 50;
  auto seen = tensor->data<float>();
  ASSERT_TRUE(seen);
  EXPECT_THAT(*seen, ElementsAre(1, 2, 3, 4, 50, 6));
}

TEST(Tensor, ScalarsAndAllocatedTensors) {
  std::int64_t rate = 16000;
  // A shape with no dimensions counts as one element, the empty product, so it fits this
  // one-element span.
  auto scalar = Tensor::view(std::span(&rate, 1), {});
  ASSERT_TRUE(scalar) << scalar.error().message;
  EXPECT_TRUE(scalar->shape()->empty());
  EXPECT_THAT(*scalar->data<std::int64_t>(), ElementsAre(16000));

  const std::int64_t shape[] = {2, 2};
  auto owned = Tensor::allocate<double>(shape);
  ASSERT_TRUE(owned) << owned.error().message;
  EXPECT_THAT(*owned->data<double>(), ElementsAre(0, 0, 0, 0));
  (*owned->mutable_data<double>())[3] = 7;
  EXPECT_THAT(*owned->data<double>(), ElementsAre(0, 0, 0, 7));
}

TEST(Tensor, RefusesMismatchedShapesAndTypes) {
  std::vector<float> data(5);
  const std::int64_t wrong[] = {2, 3};
  const std::int64_t negative[] = {-1, 5};
  EXPECT_EQ(Tensor::view(std::span(data), wrong).error(),
            (Error{ErrorKind::InvalidInput, "the tensor shape does not match its data"}));
  EXPECT_FALSE(Tensor::view(std::span(data), negative));

  const std::int64_t five[] = {5};
  auto tensor = Tensor::view(std::span(data), five);
  ASSERT_TRUE(tensor);
  EXPECT_EQ(tensor->data<std::int64_t>().error(),
            (Error{ErrorKind::InvalidInput, "the tensor holds another element type"}));
  // A default-constructed tensor has a null handle, and asking for its data must give an error,
  // not a crash.
  EXPECT_EQ(Tensor().data<float>().error(), (Error{ErrorKind::InvalidInput, "the value is not a tensor"}));
}

}  // namespace
}  // namespace tavro::runtime
