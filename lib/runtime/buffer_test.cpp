/*
 * Exercises ModelBuffer through real files and through model_buffer_new. The file tests use the
 * ModelBufferFiles fixture, whose file() writes the input that map_model_file then reads back;
 * they cover full, empty and missing files and a folder given as the path. The last test needs no
 * files and follows one buffer through filling, moving out and being replaced.
 */
#include "runtime/buffer.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::runtime {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A private folder per test, removed afterwards.
class ModelBufferFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep test programs running at the same time out of
    // each other's folders.
    folder_ =
        std::filesystem::temp_directory_path() / ("tavro-buffer-" + std::to_string(getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path file(const std::string& name, const std::string& content) {
    const auto path = folder_ / name;
    // The stream is a temporary, destroyed at the end of this statement, so the content is flushed
    // and closed before the path is handed out.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(ModelBufferFiles, ReadsTheWholeFile) {
  std::string content(70000, '\0');
  // The values repeat only every 256 bytes, as 7 and 256 share no factor, so bytes that are lost,
  // or shifted by less than that, show up in the comparison.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  auto buffer = map_model_file(file("model.onnx", content));
  ASSERT_TRUE(buffer) << buffer.error().message;
  EXPECT_EQ(buffer->len(), content.size());
  auto bytes = buffer_bytes(*buffer);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
}

TEST_F(ModelBufferFiles, AnEmptyFileGivesAnEmptyBuffer) {
  auto buffer = map_model_file(file("empty.onnx", ""));
  ASSERT_TRUE(buffer) << buffer.error().message;
  EXPECT_EQ(buffer->len(), 0u);
  EXPECT_THAT(buffer_bytes(*buffer), IsEmpty());
  EXPECT_THAT(buffer_bytes_mut(*buffer), IsEmpty());
}

TEST_F(ModelBufferFiles, MissingFilesAndFoldersAreRefused) {
  auto missing = map_model_file(folder_ / "missing.onnx");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
  EXPECT_THAT(missing.error().message, HasSubstr("the model file does not exist: "));

  auto folder = map_model_file(folder_);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().kind, ErrorKind::Io);
  EXPECT_THAT(folder.error().message, HasSubstr("the model path is not a file: "));
}

TEST(ModelBuffer, NewBuffersAreZeroFilledWritableAndMove) {
  auto buffer = model_buffer_new(5000);
  ASSERT_TRUE(buffer) << buffer.error().message;
  EXPECT_THAT(buffer_bytes(*buffer), Each(0));
  buffer_bytes_mut(*buffer)[4999] = 9;

  ModelBuffer moved = std::move(*buffer);
  // The Result still holds a value here, a moved-from buffer, so reading its length is allowed.
  EXPECT_EQ(buffer->len(), 0u);
  EXPECT_THAT(buffer_bytes(*buffer), IsEmpty());
  EXPECT_EQ(buffer_bytes(moved).size(), 5000u);
  EXPECT_EQ(buffer_bytes(moved)[4999], 9);

  auto small = model_buffer_new(2);
  ASSERT_TRUE(small);
  buffer_bytes_mut(*small)[1] = 4;
  moved = std::move(*small);  // the big region goes back to the system
  EXPECT_THAT(buffer_bytes(moved), ElementsAre(0, 4));
}

}  // namespace
}  // namespace tavro::runtime
