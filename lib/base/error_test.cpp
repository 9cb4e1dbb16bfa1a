#include "base/error.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace tavro {
namespace {

// A library error of its own shape, as asr::AsrError is: TAVRO_TRY passes it on unchanged.
struct OwnError {
  int code = 0;
  friend bool operator==(const OwnError&, const OwnError&) = default;
};

Result<int> number(bool ok, int& calls) {
  ++calls;
  if (!ok) return fail(ErrorKind::Io, "could not read the number");
  return 7;
}

Result<void> check(bool ok) {
  if (!ok) return fail(ErrorKind::InvalidInput, "the check failed");
  return {};
}

Result<std::unique_ptr<int>> boxed(int value) { return std::make_unique<int>(value); }

TEST(Error, FailCarriesTheKindAndTheSentence) {
  Result<int> failed = fail(ErrorKind::NotFound, "no such file");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), (Error{ErrorKind::NotFound, "no such file"}));
}

TEST(TavroTry, GivesTheValueAndGoesOn) {
  int calls = 0;
  auto twice = [&]() -> Result<int> { return TAVRO_TRY(number(true, calls)) * 2; };
  EXPECT_EQ(twice(), 14);
  EXPECT_EQ(calls, 1);  // evaluated once
}

TEST(TavroTry, ReturnsTheErrorAndStops) {
  int calls = 0;
  bool went_on = false;
  auto run = [&]() -> Result<int> {
    int value = TAVRO_TRY(number(false, calls));
    went_on = true;
    return value;
  };
  Result<int> ran = run();
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error(), (Error{ErrorKind::Io, "could not read the number"}));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(went_on);
}

TEST(TavroTry, AVoidResultIsAStatement) {
  auto run = [](bool ok) -> Result<std::string> {
    TAVRO_TRY(check(ok));
    return std::string("checked");
  };
  EXPECT_EQ(run(true), "checked");
  EXPECT_EQ(run(false).error(), (Error{ErrorKind::InvalidInput, "the check failed"}));
}

TEST(TavroTry, MovesAMoveOnlyValueOut) {
  auto run = []() -> Result<int> {
    std::unique_ptr<int> value = TAVRO_TRY(boxed(5));
    return *value + 1;
  };
  EXPECT_EQ(run(), 6);
}

TEST(TavroTry, LeavesANamedResultAsItWas) {
  const Result<std::string> named = std::string("kept");
  auto run = [&]() -> Result<std::size_t> {
    std::string copy = TAVRO_TRY(named);
    return copy.size();
  };
  EXPECT_EQ(run(), 4u);
  EXPECT_EQ(named, "kept");
}

TEST(TavroTry, PassesALibraryErrorOn) {
  auto inner = [](bool ok) -> std::expected<int, OwnError> {
    if (!ok) return std::unexpected(OwnError{3});
    return 1;
  };
  auto outer = [&](bool ok) -> std::expected<int, OwnError> { return TAVRO_TRY(inner(ok)) + 1; };
  EXPECT_EQ(outer(true), 2);
  EXPECT_EQ(outer(false).error(), OwnError{3});
}

}  // namespace
}  // namespace tavro
