/*
 * Runs nemotron_start_server against a fake speech server that is a real child process, and checks
 * the results, the error texts and what the fake wrote to its record file. The switches given to
 * FakeServerFolder choose how the fake behaves: slow, never ready, crashing or noisy. Tests on the
 * real clock simply wait for the start to return. Those about limits and stop requests put the
 * start on a second thread with a ManualClock, and there the test must see the start waiting on
 * the clock before it advances it, or the step could come before the wait has begun.
 */
#include "asr/nemotron/server.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asr/nemotron/loopback.h"
#include "asr/nemotron/testing/fake_speech_server.h"
#include "platform/fake/fake_tcp_listeners.h"

namespace tavro::asr {
namespace {

namespace fs = std::filesystem;
namespace rt = tavro::runtime;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using testing::FakeServerFolder;
using testing::fast_start;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Signal 0 delivers nothing and only asks whether the pid exists. A killed child that nobody has
// waited for still exists as a zombie, so true here shows that the child was reaped as well as
// killed. Any error other than ESRCH, such as EPERM, counts as still there.
bool process_gone(std::int32_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// The fake's first lines: waits (a bounded while, the fake runs on its own time) until it has written them.
std::vector<nlohmann::json> await_start(const FakeServerFolder& folder) {
  std::vector<nlohmann::json> starts = folder.records("start");
  // At most 1000 pauses of 10 ms, about 10 s of real time, whatever a ManualClock says. The result
  // may still be empty after that, so callers check the size before they index it.
  for (int i = 0; i < 1000 && starts.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    starts = folder.records("start");
  }
  return starts;
}

// Runs a start on its own thread, for the cases a ManualClock drives. Should the test stop early, the clock is
// moved on until the start has given up, so that the thread can be joined.
struct StartOnThread {
  base::ManualClock& clock;
  // Set only after result has been written, and the destructor's loop ends on it.
  std::atomic<bool> done{false};
  AsrResult<NemotronServer> result = std::unexpected(AsrError::message("not run"));
  std::thread thread;
  // The options come by value, so setting the clock here leaves the caller's copy as it was. The
  // thread starts in the body, when done and result are already initialised, and it captures its
  // own copies of the folder and options because it may outlive the constructor's arguments.
  StartOnThread(const fs::path& folder, NemotronStartOptions options, base::ManualClock& clock) : clock(clock) {
    options.clock = &clock;
    thread = std::thread([this, folder, options] {
      result = nemotron_start_server(folder, rt::Cpu{}, options);
      done = true;
    });
  }
  // One advance may not be enough, since the start may not have reached its wait yet, so the clock
  // moves an hour at a time until done is set. After join() the loop is skipped and the thread is
  // no longer joinable, so both ways out of a test work.
  ~StartOnThread() {
    while (!done) {
      clock.advance(std::chrono::hours(1));
      std::this_thread::yield();
    }
    if (thread.joinable()) thread.join();
  }
  // Blocks in real time, so the test must already have moved the clock far enough, or set the stop
  // flag and woken the wait. The returned reference points into this object and is valid only as
  // long as it lives.
  AsrResult<NemotronServer>& join() {
    thread.join();
    return result;
  }
};

TEST(NemotronStartServer, StartsTheProgramAsTheRealServerWants) {
  FakeServerFolder folder;
  auto server = nemotron_start_server(folder.path(), rt::Cpu{}, fast_start());
  ASSERT_TRUE(server) << server.error().display();
  EXPECT_EQ(server->url(), "http://127.0.0.1:" + std::to_string(server->port()));
  EXPECT_EQ(server->key().size(), 32u);
  EXPECT_EQ(server->key().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(server_output(*server), "");

  auto starts = folder.records("start");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0]["args"], nlohmann::json({"serve", "--asr-model", folder.model().string(), "--host", "127.0.0.1",
                                               "--port", std::to_string(server->port()), "--no-ui", "--gpu", "-1"}));
  // The fake is linked in at cpu/bin but directly under cuda, so the two builds expect different
  // working directories.
  EXPECT_EQ(starts[0]["cwd"], (folder.path() / "cpu" / "bin").string());
  auto ready = folder.records("ready");
  ASSERT_FALSE(ready.empty());
  EXPECT_EQ(ready.back()["authorization"], false);  // "/ready" never carries the key

  // The pid is read first because the next line moves the server out. The moved-to object dies at
  // the closing brace, and its destructor has to have killed and reaped the child by then.
  const std::int32_t pid = server->pid();
  { auto dropped = std::move(*server); }
  EXPECT_TRUE(process_gone(pid));
}

TEST(NemotronStartServer, ACudaStartNamesTheDeviceAndEveryStartGetsItsOwnPortAndKey) {
  FakeServerFolder folder;
  auto first = nemotron_start_server(folder.path(), rt::Cuda{1}, fast_start());
  auto second = nemotron_start_server(folder.path(), rt::Cuda{1}, fast_start());
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->port(), second->port());
  EXPECT_NE(first->key(), second->key());
  auto starts = folder.records("start");
  ASSERT_EQ(starts.size(), 2u);
  // Counting from "serve" at 0, the port is argument 6 and the value after "--gpu" is argument 9.
  EXPECT_EQ(starts[0]["args"][9], "1");
  EXPECT_EQ(starts[0]["cwd"], (folder.path() / "cuda").string());
}

TEST(NemotronStartServer, WaitsWhileTheServerIsLoading) {
  FakeServerFolder folder(nlohmann::json{{"not_ready_answers", 3}});
  auto server = nemotron_start_server(folder.path(), rt::Cpu{}, fast_start());
  ASSERT_TRUE(server) << server.error().display();
  auto ready = folder.records("ready");
  // Three refusals and then one success make four requests, so the last refusal is at index 2 and
  // the success at index 3.
  ASSERT_EQ(ready.size(), 4u);
  EXPECT_EQ(ready[2]["ready"], false);
  EXPECT_EQ(ready[3]["ready"], true);
}

TEST(NemotronStartServer, FailsBeforeStartingAnythingWithoutABuildOrAModel) {
  FakeServerFolder folder;
  struct Case {
    fs::path folder;
    rt::Accelerator accelerator;
    std::string error;
  };
  // The third case names a folder that exists but holds only the program's subfolder, so the model
  // search is what fails.
  const Case cases[] = {
      {folder.path(), rt::DirectMl{}, "the recognizer's runtime has no build for DirectML"},
      {folder.path(), rt::DirectMl{.device = 1}, "the recognizer's runtime has no build for DirectML (GPU 1)"},
      {folder.path() / "cpu", rt::Cpu{}, "unexpected model: no .gguf file in " + (folder.path() / "cpu").string()},
  };
  for (const auto& c : cases) {
    auto server = nemotron_start_server(c.folder, c.accelerator, fast_start());
    ASSERT_FALSE(server);
    EXPECT_EQ(server.error().display(), c.error);
  }
  // Removes only the symbolic link, not the fake itself. The model is still in place, so the start
  // gets past the model search and fails on the program.
  fs::remove(folder.path() / "cuda" / "nemo-speech");
  auto no_program = nemotron_start_server(folder.path(), rt::Cuda{0}, fast_start());
  ASSERT_FALSE(no_program);
  EXPECT_EQ(no_program.error(),
            AsrError::message("no nemo-speech in " + (folder.path() / "cuda").string() + " for CUDA (GPU 0)"));
  EXPECT_TRUE(folder.records("start").empty());

  // Here the program file is found, directly under cpu this time, but cannot be executed, which
  // gives a different error from a missing one.
  base::testing::TempFolder unusable;
  unusable.write("model.gguf", "");
  fs::create_directories(unusable / "cpu");
  unusable.write("cpu/nemo-speech", "not a program");  // no execute permission either
  auto not_started = nemotron_start_server(unusable.path(), rt::Cpu{}, fast_start());
  ASSERT_FALSE(not_started);
  EXPECT_EQ(not_started.error(), AsrError::message("cannot start " + (unusable / "cpu" / "nemo-speech").string() +
                                                   ": the program could not be started"));
}

TEST(NemotronStartServer, AServerThatExitsLeavesItsLastTwentyLines) {
  FakeServerFolder folder(nlohmann::json{{"stderr_lines", 25}, {"exit_after_ms", 0}});
  auto server = nemotron_start_server(folder.path(), rt::Cpu{}, fast_start());
  ASSERT_FALSE(server);
  std::string lines;
  for (int i = 6; i <= 25; ++i) lines += (i == 6 ? "" : " | ") + std::string("line ") + std::to_string(i);
  EXPECT_EQ(server.error(), AsrError::message("the recognizer's server exited with exit code 3: " + lines));
}

// The reader drains a standard error with bytes that are not UTF-8 to its end: stopping there would block the
// child once the pipe fills, or kill it with SIGPIPE at its next write.
TEST(NemotronStartServer, ReadsPastOutputThatIsNotUtf8) {
  // The 200,000 filler bytes are more than a Linux pipe holds by default (64 KiB), so the fake can
  // get as far as listening only if the reader keeps draining.
  FakeServerFolder drained(
      nlohmann::json{{"stderr_bad_utf8", true}, {"stderr_filler_bytes", 200'000}, {"stderr_lines", 3}});
  auto options = fast_start();
  options.ready_limit = std::chrono::seconds(20);  // a reader that stops would make this fail, not hang
  auto server = nemotron_start_server(drained.path(), rt::Cpu{}, options);
  ASSERT_TRUE(server) << server.error().display();
  // The lines were written before the server listened; the reader takes them in on its own time.
  std::string output = server_output(*server);
  for (int i = 0; i < 200 && !output.ends_with("line 3"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    output = server_output(*server);
  }
  // Only the end is compared, because the damaged line and the filler come before these three.
  EXPECT_THAT(output, EndsWith(" | line 1 | line 2 | line 3"));

  FakeServerFolder exits(nlohmann::json{{"stderr_bad_utf8", true}, {"stderr_lines", 2}, {"exit_after_ms", 0}});
  auto failed = nemotron_start_server(exits.path(), rt::Cpu{}, fast_start());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text,
            "the recognizer's server exited with exit code 3: bad \uFFFD\uFFFD line | line 1 | line 2");
}

TEST(NemotronStartServer, TheKeyNeverAppearsInTheServersOutput) {
  FakeServerFolder folder(nlohmann::json{{"print_key", true}});
  auto server = nemotron_start_server(folder.path(), rt::Cpu{}, fast_start());
  ASSERT_TRUE(server) << server.error().display();
  std::string output = server_output(*server);
  for (int i = 0; i < 200 && output.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    output = server_output(*server);
  }
  EXPECT_EQ(output, "key is [key]");

  // The same check for the other way the output gets out, quoted in the error of a failed start.
  FakeServerFolder crashing(nlohmann::json{{"print_key", true}, {"exit_after_ms", 0}});
  auto failed = nemotron_start_server(crashing.path(), rt::Cpu{}, fast_start());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "the recognizer's server exited with exit code 3: key is [key]");
}

TEST(NemotronStartServer, GivesUpAfterTheReadyLimitAndKillsTheServer) {
  FakeServerFolder folder(nlohmann::json{{"never_ready", true}});
  base::ManualClock clock;
  auto options = fast_start();
  StartOnThread start(folder.path(), options, clock);
  const auto starts = await_start(folder);
  ASSERT_EQ(starts.size(), 1u);
  // The wait has to begin at the clock's starting time, so that 119 s and then 1 s add up to
  // exactly the default limit of 120 s.
  clock.await_waiters(1);
  clock.advance(std::chrono::seconds(119));
  clock.await_waiters(1);  // still waiting
  clock.advance(std::chrono::seconds(1));
  auto& server = start.join();
  ASSERT_FALSE(server);
  EXPECT_EQ(server.error(), AsrError::message("the recognizer's server was not ready after 120 s: "));
  EXPECT_TRUE(process_gone(starts[0]["pid"].get<std::int32_t>()));
}

TEST(NemotronStartServer, AStopRequestEndsTheWaitAtTheNextLook) {
  FakeServerFolder folder(nlohmann::json{{"never_ready", true}});
  base::ManualClock clock;
  std::atomic<bool> stop{false};
  auto options = fast_start();
  options.stop = &stop;
  StartOnThread start(folder.path(), options, clock);
  ASSERT_EQ(await_start(folder).size(), 1u);
  clock.await_waiters(1);
  stop = true;
  // One poll interval, 5 ms here, is enough to wake the wait, so the stop is noticed long before
  // the ready limit.
  clock.advance(options.ready_poll);
  auto& server = start.join();
  ASSERT_FALSE(server);
  EXPECT_EQ(server.error(), AsrError::message("the recognizer's server start was stopped"));

  // These options still have no clock of their own, since StartOnThread changed only its copy, and
  // the flag is still true. The record count staying at 1 shows that no second child was started.
  auto never = nemotron_start_server(folder.path(), rt::Cpu{}, options);  // stopped before anything starts
  ASSERT_FALSE(never);
  EXPECT_EQ(folder.records("start").size(), 1u);
}

// A port that another process holds is never taken for the child's, even when "/ready" answers there.
TEST(NemotronStartServer, TalksOnlyToAListenerThatBelongsToTheChild) {
  FakeServerFolder folder(nlohmann::json{{"listener_elsewhere", true}});
  base::ManualClock clock;
  auto options = fast_start();
  StartOnThread start(folder.path(), options, clock);
  clock.await_waiters(1);
  const auto starts = await_start(folder);
  ASSERT_EQ(starts.size(), 1u);
  const auto port = static_cast<std::uint16_t>(std::stoi(starts[0]["args"][6].get<std::string>()));
  Result<HttpResponse> ready = fail(ErrorKind::Unavailable, "");
  // Asks the port directly, without the ownership check, until the other process answers 200.
  // Without this proof the test could pass merely because nothing was listening.
  for (int i = 0; i < 500 && !(ready && ready->status == 200); ++i) {
    ready = loopback_http({.port = port, .target = "/ready", .timeout = std::chrono::seconds(1)});
    if (!(ready && ready->status == 200)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(ready && ready->status == 200);  // the process that holds the port would say it is ready

  clock.advance(options.ready_poll);  // one more look, with that listener in place
  clock.await_waiters(1);
  EXPECT_EQ(folder.records("ready").size(), 1u);  // only the test's own question
  // Together with the earlier poll step this passes the 120 s limit, so the start gives up
  // although the port answers.
  clock.advance(std::chrono::seconds(120));
  auto& server = start.join();
  ASSERT_FALSE(server);
  EXPECT_THAT(server.error().text, StartsWith("the recognizer's server was not ready after 120 s"));
}

TEST(NemotronStartServer, FailsWhenTheSocketTableCannotBeRead) {
  FakeServerFolder folder;
  platform::FakeTcpListeners listeners;
  listeners.set_answer(fail(ErrorKind::Unavailable, "the socket table could not be read"));
  auto options = fast_start();
  options.listeners = &listeners;
  auto server = nemotron_start_server(folder.path(), rt::Cpu{}, options);
  ASSERT_FALSE(server);
  EXPECT_EQ(server.error(),
            AsrError::message("cannot check the recognizer's server: the socket table could not be read"));
  // A single question shows that a failed reading ends the start at once and is not retried like a
  // server that is still loading.
  ASSERT_EQ(listeners.asked().size(), 1u);
  EXPECT_NE(listeners.asked()[0].first, 0);
}

}  // namespace
}  // namespace tavro::asr
