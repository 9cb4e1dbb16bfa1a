// A small program the child process tests start. Its first argument picks what it does:
//   sleep                 waits until killed
//   grandchild            starts itself in "sleep" mode with start_child, prints that child's pid, waits
//   echo WORDS...         prints the words separated by spaces and a line feed on stdout
//   env NAMES...          prints NAME=value (or NAME=<unset>) per name, then cwd=<working folder>
//   stderr                writes lines to stderr, one of them with bytes that are not UTF-8
//   exit CODE             exits with CODE
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/child.h"

namespace {

[[noreturn]] void wait_forever() {
  for (;;) pause();
}

int grandchild() {
  tavro::base::ChildOptions options;
  options.program = std::filesystem::read_symlink("/proc/self/exe").string();
  options.args = {"sleep"};
  auto child = tavro::base::start_child(options);
  if (!child) {
    std::fprintf(stderr, "child_helper: %s\n", child.error().message.c_str());
    return 1;
  }
  std::printf("%d\n", child->pid());
  std::fflush(stdout);
  wait_forever();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string mode = argv[1];
  if (mode == "sleep") wait_forever();
  if (mode == "grandchild") return grandchild();
  if (mode == "echo") {
    for (int i = 2; i < argc; ++i) std::printf(i == 2 ? "%s" : " %s", argv[i]);
    std::printf("\n");
    return 0;
  }
  if (mode == "env") {
    for (int i = 2; i < argc; ++i) {
      const char* value = std::getenv(argv[i]);
      std::printf("%s=%s\n", argv[i], value != nullptr ? value : "<unset>");
    }
    std::printf("cwd=%s\n", std::filesystem::current_path().c_str());
    return 0;
  }
  if (mode == "stderr") {
    const char bytes[] = "first\r\nbad \xff\xfe bytes\nlast without line feed";
    [[maybe_unused]] auto n = write(2, bytes, sizeof bytes - 1);
    return 0;
  }
  if (mode == "exit" && argc > 2) return std::atoi(argv[2]);
  return 2;
}
