/*
 * Runs the real volume thread over a fake audio system and a fake process list, checking what a
 * listing reports, which platform calls a volume change causes, and when the thread ends. The
 * fixture starts the thread before each test, and the tests then script sessions and failures
 * through the fakes they share with it. Since calls wait for their answer, the recorded calls can
 * be checked right after a call returns, without sleeping. The process tree walk is tested on its
 * own, without a thread.
 */
#include "duck/volume_thread.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake/fake_app_audio.h"
#include "platform/fake/fake_processes.h"

namespace tavro::duck {
namespace {

using platform::FakeAppAudio;
using platform::SoundSession;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class VolumeThreadTest : public ::testing::Test {
 protected:
  // The process list is in place before the thread starts, though it is read afresh at each
  // listing. Process 300 has no executable path, which forces the fallback to the name its session
  // reports.
  void SetUp() override {
    // 100 is the program; 101 its child, 102 a grandchild; 200 another application, 300 an unrelated one.
    processes->set({{.pid = 1, .parent_pid = 0, .exe_path = "/sbin/init", .name = "init"},
                    {.pid = 100, .parent_pid = 1, .exe_path = "/opt/tavro/tavro", .name = "tavro"},
                    {.pid = 101, .parent_pid = 100, .exe_path = "/opt/tavro/helper", .name = "helper"},
                    {.pid = 102, .parent_pid = 101, .exe_path = "/usr/bin/espeak-ng", .name = "espeak-ng"},
                    {.pid = 200, .parent_pid = 1, .exe_path = "/usr/bin/player", .name = "player"},
                    {.pid = 300, .parent_pid = 1, .name = "hidden"}});
    auto started = volume_thread_start({.apps = apps, .processes = processes, .own_pid = 100});
    ASSERT_TRUE(started) << started.error().message;
    thread = std::move(*started);
  }

  std::shared_ptr<FakeAppAudio> apps = std::make_shared<FakeAppAudio>();
  std::shared_ptr<platform::FakeProcesses> processes = std::make_shared<platform::FakeProcesses>();
  // Declared last, so it is destroyed first: the thread is joined before the fixture lets go of
  // the fakes.
  std::shared_ptr<VolumeThread> thread;
};

TEST_F(VolumeThreadTest, ListsSessionsWithTheirApplicationAndTheOwnTreeMarked) {
  // Sessions 1 and 4 share a process but not a device, so their identifiers differ. Session 2
  // belongs to grandchild 102 and counts as own. Session 5 falls back to its binary, and session
  // 6, with pid 0 and no binary, to its application name.
  apps->set_sessions({
      {.id = "1", .device_id = "speakers", .pid = 200, .binary = "player-bin", .app_name = "Player", .volume = 0.7f},
      {.id = "2", .device_id = "speakers", .pid = 102, .app_name = "espeak", .volume = 1.0f},
      {.id = "3", .device_id = "speakers", .pid = 100, .app_name = "Tavro", .volume = 0.5f},
      {.id = "4", .device_id = "headset", .pid = 200, .volume = 1.5f},
      {.id = "5", .device_id = "speakers", .pid = 300, .binary = "hidden-bin", .volume = 0.2f},
      {.id = "6", .device_id = "speakers", .pid = 0, .app_name = "Network Stream", .volume = 0.3f},
      {.id = "7", .device_id = "speakers", .pid = 200, .role = "event", .volume = 1.0f},
  });
  auto sessions = thread->sessions();
  ASSERT_TRUE(sessions) << sessions.error().text;
  EXPECT_THAT(*sessions, ElementsAre(AudioSession{"1", "speakers|/usr/bin/player", 0.7f, false},
                                     AudioSession{"2", "speakers|/usr/bin/espeak-ng", 1.0f, true},
                                     AudioSession{"3", "speakers|/opt/tavro/tavro", 0.5f, true},
                                     AudioSession{"4", "headset|/usr/bin/player", 1.0f, false},
                                     AudioSession{"5", "speakers|hidden-bin", 0.2f, false},
                                     AudioSession{"6", "speakers|Network Stream", 0.3f, false}))
      << "notification sounds are left out; a boosted volume counts as 1";
}

TEST_F(VolumeThreadTest, SetsClampedVolumesOfListedSessionsOnly) {
  apps->set_sessions({{.id = "1", .device_id = "speakers", .pid = 200, .volume = 0.7f}});
  ASSERT_TRUE(thread->set_volume("1", 1.4f));
  ASSERT_TRUE(thread->set_volume("1", -0.1f));
  ASSERT_TRUE(thread->set_volume("1", 0.25f));
  // The fake records what reached the platform, so 1.4 and -0.1 must already have become 1 and 0
  // by then.
  EXPECT_THAT(apps->volume_calls(),
              ElementsAre(FakeAppAudio::VolumeCall{"1", 1.0f}, FakeAppAudio::VolumeCall{"1", 0.0f},
                          FakeAppAudio::VolumeCall{"1", 0.25f}));
  // The count is still 1 after three changes because the first one made "1" known.
  EXPECT_EQ(apps->list_calls(), 1u) << "the first change of an unknown instance lists once; later ones do not";

  auto gone = thread->set_volume("9", 0.5f);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind, VolumeError::Kind::Unavailable);
  EXPECT_EQ(apps->list_calls(), 2u) << "one refresh before answering that it is gone";

  // "1" is still known from the refresh above, so this error comes from the change itself. Its
  // kind is Unavailable, yet it arrives as Message: only NotFound from the audio system is turned
  // into VolumeError's Unavailable.
  apps->fail_volumes(Error{ErrorKind::Unavailable, "Connection terminated"});
  EXPECT_EQ(thread->set_volume("1", 0.5f).error(), (VolumeError{VolumeError::Kind::Message, "Connection terminated"}));
  apps->fail_all(Error{ErrorKind::Unavailable, "Connection refused"});
  EXPECT_EQ(thread->sessions().error(), (VolumeError{VolumeError::Kind::Message, "Connection refused"}));
}

TEST_F(VolumeThreadTest, RunsAsTavroDuckUntilItsHandleGoes) {
  EXPECT_THAT(base::live_thread_names(), Contains("tavro-duck"));
  // The fixture holds the one reference, so this runs the destructor, which joins; the name can be
  // checked at once, without polling.
  thread.reset();
  EXPECT_THAT(base::live_thread_names(), Not(Contains("tavro-duck")));

  // With `apps` left out the thread does start, finds nothing to work on, reports that and ends.
  auto none = volume_thread_start({.processes = processes, .own_pid = 100});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, "there is no audio system");
}

TEST(OwnProcessTree, HoldsTheProgramAndItsDescendantsOnceEach) {
  // Children stand before their parents here, so a single pass down the list would miss some.
  // Process 7 is its own parent, and 6 is a sibling of the program; neither belongs to its tree.
  std::vector<platform::ProcessInfo> processes = {
      {.pid = 5, .parent_pid = 3}, {.pid = 3, .parent_pid = 2}, {.pid = 2, .parent_pid = 1},
      {.pid = 4, .parent_pid = 2}, {.pid = 2, .parent_pid = 5},  // a cycle back to the program
      {.pid = 7, .parent_pid = 7}, {.pid = 6, .parent_pid = 1},
  };
  // From 2 come 3 and 4 in list order, then 5 from 3; 5 leads back to 2, which is already in the
  // tree.
  EXPECT_THAT(own_process_tree(processes, 2), ElementsAre(2u, 3u, 4u, 5u));
  EXPECT_THAT(own_process_tree({}, 9), ElementsAre(9u)) << "without a process list, the program alone";
}

}  // namespace
}  // namespace tavro::duck
