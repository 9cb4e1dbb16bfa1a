#include "translate/cloud_translator.h"

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

TEST(CloudError, DisplaysItsTextAndIsUnavailableAsAnError) {
  const CloudError error{"cloud down"};
  EXPECT_EQ(error.display(), "cloud down");
  EXPECT_EQ(to_error(error), (Error{ErrorKind::Unavailable, "cloud down"}));
}

}  // namespace
}  // namespace tavro::translate
