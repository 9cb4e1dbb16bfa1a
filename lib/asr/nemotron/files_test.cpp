#include "asr/nemotron/files.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::asr {
namespace {

namespace fs = std::filesystem;
namespace rt = tavro::runtime;

TEST(NemotronFindExecutable, SearchesThreeLevelsDownInPathOrder) {
  base::testing::TempFolder folder;
  fs::create_directories(folder / "cuda/a/b/c/d");
  folder.write("cuda/a/b/c/d/nemo-speech", "");
  EXPECT_EQ(nemotron_find_executable(folder / "cuda", "nemo-speech", 3), std::nullopt);  // four levels down
  folder.write("cuda/a/b/c/nemo-speech", "");
  EXPECT_EQ(nemotron_find_executable(folder / "cuda", "nemo-speech", 3), folder / "cuda/a/b/c/nemo-speech");

  fs::create_directories(folder / "cpu/zeta");
  fs::create_directories(folder / "cpu/alpha/inner");
  folder.write("cpu/zeta/nemo-speech", "");
  folder.write("cpu/alpha/inner/nemo-speech", "");
  EXPECT_EQ(nemotron_find_executable(folder / "cpu", "nemo-speech", 3), folder / "cpu/alpha/inner/nemo-speech");
  // A folder of the program's name is no program; the folder itself comes first.
  fs::create_directories(folder / "odd/nemo-speech");
  EXPECT_EQ(nemotron_find_executable(folder / "odd", "nemo-speech", 0), std::nullopt);
  folder.write("odd/nemo-speech/nemo-speech", "");
  EXPECT_EQ(nemotron_find_executable(folder / "odd", "nemo-speech", 1), folder / "odd/nemo-speech/nemo-speech");
  EXPECT_EQ(nemotron_find_executable(folder / "absent", "nemo-speech", 3), std::nullopt);
}

TEST(NemotronPrepare, NeedsTheModelAndTheAcceleratorsBuild) {
  base::testing::TempFolder folder;
  fs::create_directories(folder / "cpu/bin");
  folder.write("cpu/bin/nemo-speech", "");
  EXPECT_FALSE(nemotron_prepare(folder.path(), rt::Cpu{}));  // no model yet
  folder.write("model.gguf", "");
  EXPECT_TRUE(nemotron_prepare(folder.path(), rt::Cpu{}));
  EXPECT_FALSE(nemotron_prepare(folder.path(), rt::Cuda{0}));
  fs::create_directories(folder / "cuda");
  folder.write("cuda/nemo-speech", "");
  EXPECT_TRUE(nemotron_prepare(folder.path(), rt::Cuda{1}));
  EXPECT_FALSE(nemotron_prepare(folder.path(), rt::DirectMl{}));
  EXPECT_FALSE(nemotron_prepare(folder.path(), rt::DirectMl{.device = 0}));
  EXPECT_FALSE(nemotron_prepare(folder / "absent", rt::Cpu{}));
}

}  // namespace
}  // namespace tavro::asr
