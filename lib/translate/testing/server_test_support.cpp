// Out of line so that the fake's path (a path of this build tree) reaches this file alone, not every test that
// includes the header.
#include "translate/testing/server_test_support.h"

#include "test_paths.h"

namespace tavro::translate::testing {

FakeLlamaServerFolder::FakeLlamaServerFolder() {
  path_ = std::filesystem::temp_directory_path() / ("tavro-fake-llama-" + base::random_hex(8).value());
  std::filesystem::create_directories(path_);
  std::filesystem::create_symlink(TAVRO_FAKE_LLAMA_SERVER, path_ / "llama-server");
}

}  // namespace tavro::translate::testing
