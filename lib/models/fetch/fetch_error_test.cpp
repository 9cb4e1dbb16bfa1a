#include "models/fetch/fetch_error.h"

#include <gtest/gtest.h>

namespace tavro::models {
namespace {

TEST(FetchErrorTest, EachKindShowsItsText) {
  struct Case {
    FetchError error;
    std::string display;
  };
  const Case cases[] = {
      {FetchError::cancelled(), "cancelled"},
      {FetchError::io("/m/a.onnx.part", std::make_error_code(std::errc::no_space_on_device)),
       "/m/a.onnx.part: No space left on device"},
      {FetchError::download("a.onnx", "HTTP 404"), "download failed: a.onnx: HTTP 404"},
      {FetchError::checksum("a.onnx"), "checksum mismatch: a.onnx"},
      {FetchError::unpack("b.ZIP", "unknown archive type"), "cannot unpack b.ZIP: unknown archive type"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.display(), c.display);
  }
}

TEST(FetchErrorTest, IoKeepsTheSystemErrorAsAValue) {
  const FetchError error = FetchError::io("/m/x", std::make_error_code(std::errc::read_only_file_system));
  EXPECT_EQ(error.system, std::errc::read_only_file_system);
  EXPECT_EQ(error.path, "/m/x");
}

TEST(FetchErrorTest, StepsAreSpeltAsTheInstallEventsSpellThem) {
  EXPECT_EQ(fetch_step_name(FetchStep::Check), "check");
  EXPECT_EQ(fetch_step_name(FetchStep::Reuse), "reuse");
  EXPECT_EQ(fetch_step_name(FetchStep::Download), "download");
  EXPECT_EQ(fetch_step_name(FetchStep::Unpack), "unpack");
}

}  // namespace
}  // namespace tavro::models
