// A full, read-only or forbidden disk under a download: the system's error reaches FetchError::Io with its path
// and its kind. As root, a private tmpfs makes the disk real; elsewhere an injected writer fails in its place.
#include <gtest/gtest.h>

#include "base/testing/private_tmpfs.h"
#include "base/testing/temp_folder.h"
#include "models/fetch/download_component.h"
#include "models/testing/download_fixture.h"

namespace tavro::models {
namespace {

namespace fs = std::filesystem;
using testing::component;
using testing::test_bytes;

// Part files whose opening or writing fails with `error`.
class FailingPartFiles final : public PartFiles {
 public:
  FailingPartFiles(std::errc error, bool at_open) : error_(std::make_error_code(error)), at_open_(at_open) {}
  std::expected<std::unique_ptr<PartWriter>, std::error_code> open(const fs::path& part, PartOpen how) override {
    if (at_open_) return std::unexpected(error_);
    auto inner = system_part_files().open(part, how);
    if (!inner) return inner;
    return std::make_unique<Writer>(error_);
  }

 private:
  struct Writer final : PartWriter {
    explicit Writer(std::error_code error) : error(error) {}
    std::error_code write(std::span<const char>) override { return error; }
    std::error_code error;
  };
  std::error_code error_;
  bool at_open_;
};

class DownloadDiskTest : public testing::DownloadTest {};

TEST_F(DownloadDiskTest, TheWritersErrorReachesIoWithItsKindAndIsNotRetried) {
  struct Case {
    std::errc error;
    bool at_open;
    std::string text;
  };
  const Case cases[] = {
      {std::errc::no_space_on_device, false, "No space left on device"},
      {std::errc::read_only_file_system, false, "Read-only file system"},
      {std::errc::permission_denied, true, "Permission denied"},
  };
  const std::string bytes = test_bytes(5000, 1);
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string name = "a" + std::to_string(index++) + ".onnx";
    const Component model = component("model", "model", {serve(name, bytes)});
    FailingPartFiles failing(c.error, c.at_open);
    options_.part_files = &failing;
    const auto done = run({&model});
    ASSERT_FALSE(done.result.has_value());
    const fs::path part = models_ / "model" / (name + ".part");
    EXPECT_EQ(done.result.error(), FetchError::io(part, std::make_error_code(c.error)));
    EXPECT_EQ(done.result.error().display(), part.string() + ": " + c.text);
    EXPECT_EQ(done.result.error().kind, FetchError::Kind::Io);
    EXPECT_EQ(requests_for(name).size(), 1u);
  }
}

TEST_F(DownloadDiskTest, AFullDiskIsNoSpaceOnThePartFile) {
  const std::string bytes = test_bytes(3 << 20, 2);
  const Component model = component("model", "model", {serve("a.onnx", bytes)});
  fs::create_directories(models_);
  const auto done =
      run({&model}, {}, std::nullopt, [&] { return base::testing::enter_private_tmpfs(models_, 1 << 20, false); });
  if (done.skipped) GTEST_SKIP() << *done.skipped;
  ASSERT_FALSE(done.result.has_value());
  EXPECT_EQ(done.result.error(),
            FetchError::io(models_ / "model/a.onnx.part", std::make_error_code(std::errc::no_space_on_device)));
}

TEST_F(DownloadDiskTest, AReadOnlyDiskIsAnErrorOnTheFolderThatCannotBeMade) {
  const Component model = component("model", "model", {serve("a.onnx", test_bytes(1000, 3))});
  fs::create_directories(models_);
  const auto done =
      run({&model}, {}, std::nullopt, [&] { return base::testing::enter_private_tmpfs(models_, 1 << 20, true); });
  if (done.skipped) GTEST_SKIP() << *done.skipped;
  ASSERT_FALSE(done.result.has_value());
  EXPECT_EQ(done.result.error(),
            FetchError::io(models_ / "model", std::make_error_code(std::errc::read_only_file_system)));
  EXPECT_TRUE(store_->requests().empty());
}

}  // namespace
}  // namespace tavro::models
