// A crafted archive handed to the unpacking of a download (a tool program's zip, a voice dictionary's tar.gz):
// the first byte of the input picks the kind, the rest is the archive. Whatever it holds, nothing may land
// outside the destination, and no link made inside it may lead out.
#include "models/unpack/unpack.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {

// inside: whether `path`, taken lexically from `from`'s folder, stays below `root`.
bool inside(const fs::path& root, const fs::path& path) {
  const fs::path normal = path.lexically_normal();
  auto [end, at] = std::mismatch(root.begin(), root.end(), normal.begin(), normal.end());
  return end == root.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = tavro::fuzz::text_of(data + 1, size - 1);
  const fs::path& scratch = tavro::fuzz::scratch_folder();
  const fs::path archive = tavro::fuzz::scratch_file(data[0] % 2 == 0 ? "input.zip" : "input.tar.gz", bytes);
  const fs::path destination = scratch / "out";
  (void)tavro::models::unpack_archive(archive, destination);
  std::error_code failed;
  for (fs::recursive_directory_iterator it(scratch, fs::directory_options::none, failed), end; it != end;
       it.increment(failed)) {
    if (failed) break;
    const fs::path& path = it->path();
    if (path == archive || path == destination) continue;
    TAVRO_FUZZ_CHECK(inside(destination, path));
    if (it->is_symlink(failed)) {
      const fs::path target = fs::read_symlink(path, failed);
      TAVRO_FUZZ_CHECK(!target.is_absolute() && inside(destination, path.parent_path() / target));
    }
  }
  fs::remove_all(destination, failed);
  fs::remove(archive, failed);
  return 0;
}
