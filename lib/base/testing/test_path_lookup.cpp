#include "base/testing/test_path_lookup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace tavro::base::testing {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "test paths: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

fs::path paths_file() {
  if (const char* named = std::getenv("TAVRO_TEST_PATHS"); named != nullptr && *named != '\0') return named;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) fail("cannot read /proc/self/exe: " + error.message());
  for (fs::path folder = program.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    const fs::path candidate = folder / "test_paths" / "test_paths.txt";
    if (fs::is_regular_file(candidate, error)) return candidate;
    if (folder == folder.root_path()) break;
  }
  fail("no test_paths/test_paths.txt above " + program.string() + " (TAVRO_TEST_PATHS names another)");
}

std::map<std::string, std::string, std::less<>> read_paths() {
  const fs::path file = paths_file();
  std::ifstream in(file);
  if (!in) fail("cannot read " + file.string());
  std::map<std::string, std::string, std::less<>> paths;
  for (std::string line; std::getline(in, line);) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) fail(file.string() + " has a line without a tab: " + line);
    paths.emplace(line.substr(0, tab), line.substr(tab + 1));
  }
  return paths;
}

}  // namespace

const char* test_path(std::string_view name) {
  static const auto paths = read_paths();
  const auto found = paths.find(name);
  if (found == paths.end()) fail("no path named " + std::string(name));
  return found->second.c_str();
}

}  // namespace tavro::base::testing
