#include "platform/linux/no_share_sheet.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/testing/temp_folder.h"

namespace tavro::platform {
namespace {

TEST(NoShareSheet, IsNotAvailableAndEveryShowFailsWhileTheFileIsStillLookedAt) {
  base::testing::TempFolder folder{"tavro-share-sheet"};
  const std::filesystem::path file = folder.path() / "Weekly.md";
  ASSERT_TRUE(base::write_file_atomic(file, "# Weekly"));
  const std::unique_ptr<ShareSheet> sheet = no_share_sheet();
  EXPECT_FALSE(sheet->share_sheet_available());

  const SharePayload payload = sheet->share_sheet_prepare("Weekly", "# Weekly", file);
  EXPECT_EQ(payload, (SharePayload{.title = "Weekly", .text = "# Weekly", .path = file, .file = true}));
  EXPECT_FALSE(sheet->share_sheet_prepare("Gone", "", folder.path() / "gone.md").file);

  const Result<void> shown = sheet->share_sheet_show(7, payload);
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().message, "this desktop has no share sheet");
}

}  // namespace
}  // namespace tavro::platform
