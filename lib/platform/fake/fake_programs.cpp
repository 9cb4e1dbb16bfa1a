#include "platform/fake/fake_programs.h"

#include <utility>

namespace tavro::platform {

void FakePrograms::answer(Result<base::ExitStatus> answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

std::vector<ProgramCall> FakePrograms::calls() {
  std::lock_guard lock(mutex_);
  return calls_;
}

Result<base::ExitStatus> FakePrograms::run(const ProgramCall& call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(call);
  return answer_;
}

}  // namespace tavro::platform
