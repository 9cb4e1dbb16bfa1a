// tavro_x_session PROGRAM [ARGUMENTS...]: runs a program in a private desktop (Xvfb on a free display,
// openbox, trayer, a private home and XDG folders; see x_session.h) and ends with its exit code, after
// stopping everything it started. For the test harnesses that drive the program from outside C++.
#include <cstdio>

#include "base/child.h"
#include "tests/ui/x_session.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tavro_x_session PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  auto session = tavro::testing::XSession::start();
  if (!session) {
    std::fprintf(stderr, "tavro_x_session: %s\n", session.error().message.c_str());
    return 2;
  }
  tavro::base::ChildOptions options;
  options.program = argv[1];
  options.args.assign(argv + 2, argv + argc);
  options.env = (*session)->env();
  options.stdin_mode = tavro::base::Stdio::Inherit;
  auto child = tavro::base::start_child(options);
  if (!child) {
    std::fprintf(stderr, "tavro_x_session: %s\n", child.error().message.c_str());
    return 2;
  }
  auto status = child->wait();
  if (!status || !status->code) return 1;
  return *status->code;
}
