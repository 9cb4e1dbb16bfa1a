// Programs for tests: nothing runs; each call is recorded and answered as the test said. See
// "platform/programs.h".
//
//   tavro::platform::FakePrograms programs;
//   programs.answer(tavro::base::ExitStatus{.code = 126});
//   code_under_test(programs);
//   EXPECT_EQ(programs.calls().front().program, "pkexec");
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/programs.h"

namespace tavro::platform {

// FakePrograms: thread-safe. Every call gets the answer set last (exit code 0 until one is set).
class FakePrograms final : public Programs {
 public:
  // answer: the exit status, or the error, that every later run gives.
  void answer(Result<base::ExitStatus> answer);
  // calls: the calls so far, in order.
  std::vector<ProgramCall> calls();
  // on_run: also called with every later call as it runs (to see it in order with other work).
  void on_run(std::function<void(const ProgramCall&)> watcher);

  [[nodiscard]] Result<base::ExitStatus> run(const ProgramCall& call) override;

 private:
  std::mutex mutex_;
  Result<base::ExitStatus> answer_ = base::ExitStatus{.code = 0};
  std::vector<ProgramCall> calls_;
  std::function<void(const ProgramCall&)> watcher_;
};

}  // namespace tavro::platform
