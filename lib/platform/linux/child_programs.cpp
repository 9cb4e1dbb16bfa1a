#include "platform/linux/child_programs.h"

namespace tavro::platform {
namespace {

class ChildPrograms final : public Programs {
 public:
  Result<base::ExitStatus> run(const ProgramCall& call) override {
    base::ChildOptions options;
    options.program = call.program;
    options.args = call.args;
    options.stdin_mode = base::Stdio::Null;
    auto child = TAVRO_TRY(base::start_child(options));
    return child.wait();
  }
};

}  // namespace

std::unique_ptr<Programs> linux_programs() { return std::make_unique<ChildPrograms>(); }

}  // namespace tavro::platform
