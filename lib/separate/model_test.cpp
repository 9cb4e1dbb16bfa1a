/*
 * Runs the loader on a fixture folder, on a folder that does not exist and on a file with useless
 * contents, and checks which kind of error each failure gives.
 */
#include "separate/model.h"

#include <unistd.h>

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "separate/separator.h"
#include "test_paths.h"

namespace tavro::separate {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

std::filesystem::path model_fixture(const std::string& name) {
  return std::filesystem::path(TAVRO_SEPARATION_FIXTURES) / name;
}

TEST(SeparationModel, LoadsTheModelOfAFolder) {
  auto session = separation_model_load(model_fixture("third"));
  ASSERT_TRUE(session) << session.error().display();
  EXPECT_THAT(session->input_names(), ElementsAre("m0", "m1", "m2"));
  EXPECT_THAT(session->output_names(), ElementsAre("s0", "s1", "s2"));
}

TEST(SeparationModel, AMissingFileIsNamed) {
  const auto folder = model_fixture("no-such-folder");
  auto session = separation_model_load(folder);
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error().kind, SeparateError::Kind::Message);
  EXPECT_EQ(session.error().display(), "separation model: " + (folder / "voices.onnx").string() + ": not found");
  EXPECT_EQ(to_error(session.error()).kind, ErrorKind::NotFound);

  // separator_new loads the model first and must pass its error on unchanged: kind, text and
  // cause.
  auto separator = separator_new(folder);
  ASSERT_FALSE(separator);
  EXPECT_EQ(separator.error(), session.error());
}

TEST(SeparationModel, AFileThatIsNoModelIsAModelError) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto folder = std::filesystem::path(testing::TempDir()) / ("separate-bad-model-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The file has to exist, so that loading gets past the not-found check and fails in the runtime.
  ASSERT_TRUE(base::write_file_atomic(folder / "voices.onnx", "not a model"));
  auto session = separation_model_load(folder);
  // Removed before the assertions, because a failing ASSERT returns from the test at once.
  std::filesystem::remove_all(folder);
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error().kind, SeparateError::Kind::Model);
  EXPECT_THAT(session.error().display(), StartsWith("separation model failed: "));
}

}  // namespace
}  // namespace tavro::separate
