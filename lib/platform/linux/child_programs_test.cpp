#include "platform/linux/child_programs.h"

#include <gtest/gtest.h>

namespace tavro::platform {
namespace {

TEST(ChildPrograms, AnswersHowTheProgramEnded) {
  const auto programs = linux_programs();
  const struct {
    ProgramCall call;
    base::ExitStatus status;
  } cases[] = {
      {{.program = "true", .args = {}}, {.code = 0}},
      {{.program = "sh", .args = {"-c", "exit 126"}}, {.code = 126}},
      {{.program = "sh", .args = {"-c", "kill -TERM $$"}}, {.signal = 15}},
  };
  for (const auto& c : cases) {
    auto status = programs->run(c.call);
    ASSERT_TRUE(status) << c.call.program << ": " << status.error().message;
    EXPECT_EQ(*status, c.status) << c.call.program;
  }
}

TEST(ChildPrograms, FailsForAProgramThatIsNotThere) {
  auto status = linux_programs()->run({.program = "/nonexistent/tavro-no-such-program", .args = {}});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind, ErrorKind::NotFound);
}

}  // namespace
}  // namespace tavro::platform
