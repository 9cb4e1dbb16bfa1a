// Application sound over scripted platform sessions: finding applications, and loopback sources that follow
// the sessions of a process tree (or of everything but the program's own) and end with the application.
#include "audio/app_sound.h"

#include <cstring>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/capture.h"
#include "audio/loopback.h"
#include "platform/fake/fake_app_audio.h"
#include "platform/fake/fake_app_catalog.h"
#include "platform/fake/fake_process_watch.h"
#include "platform/fake/fake_processes.h"

namespace tavro::audio {
namespace {

using namespace std::chrono_literals;
using platform::SoundSession;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// samples: `frames` stereo frames of one value, as a session stream delivers them.
std::vector<std::byte> samples(std::int16_t value, std::size_t frames) {
  // Left and right values alternate, so 480 frames are 960 samples and 1920 bytes.
  std::vector<std::int16_t> s(2 * frames, value);
  std::vector<std::byte> bytes(s.size() * 2);
  std::memcpy(bytes.data(), s.data(), bytes.size());
  return bytes;
}

// eventually: waits (real time: for the loopback thread) until `pred` holds, at most 5 s.
template <class Pred>
bool eventually(Pred pred) {
  // Uses the real clock, because the fixture's manual clock moves only when a test advances it.
  for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;) {
    if (pred()) return true;
    std::this_thread::sleep_for(1ms);
  }
  // A last look after the deadline, so a condition that came true during the final sleep still
  // counts.
  return pred();
}

// Lets a test play both the platform and the capture: it changes the fakes, moves the manual
// clock, and reads blocks and control messages from the receiving ends. Links carry a plain
// pointer to the clock, so a source must not outlive the fixture; sources held as locals of a test
// body end before it.
class AppSoundTest : public ::testing::Test {
 protected:
  AppSoundTest() {
    // 100 is the program (101 its child); 200 the player with a child 201 of its own executable and a
    // helper 202 of another; 300 a radio; 400 an application without sound.
    processes->set({{.pid = 1, .parent_pid = 0, .exe_path = "/sbin/init", .name = "init"},
                    {.pid = 100, .parent_pid = 1, .exe_path = "/opt/tavro/tavro", .name = "tavro"},
                    {.pid = 101, .parent_pid = 100, .exe_path = "/usr/bin/espeak-ng", .name = "espeak-ng"},
                    {.pid = 200, .parent_pid = 1, .exe_path = "/opt/player/player", .name = "player"},
                    {.pid = 201, .parent_pid = 200, .exe_path = "/opt/player/player", .name = "player"},
                    {.pid = 202, .parent_pid = 200, .exe_path = "/opt/player/decoder", .name = "decoder"},
                    {.pid = 300, .parent_pid = 1, .exe_path = "/usr/bin/radio", .name = "radio"},
                    {.pid = 400, .parent_pid = 1, .exe_path = "/usr/bin/idle", .name = "idle"}});
    // Only the player has a catalog name, so other applications must be named by their sessions or
    // their executable.
    catalog->set("/opt/player/player", "Media Player");
    apps->set_sessions(sessions);
  }

  AppSoundSystem system() {
    return {.apps = apps, .processes = processes, .watch = watch, .catalog = catalog, .own_pid = 100};
  }
  SourceLinks links() { return {frames_tx, dropped, control_tx, &clock}; }

  AudioResult<OpenedSource> open(LoopbackMode mode, std::uint32_t pid = 200) {
    return loopback_open(system(), links(), pid, mode, "Player",
                         AppInfo{.name = "Player", .pid = pid, .capturing = true});
  }

  // Lists openings in order and keeps those since closed, so a session opened twice appears twice.
  std::vector<std::string> opened_ids() const {
    std::vector<std::string> ids;
    for (const auto& open : apps->stream_opens()) ids.push_back(open.session_id);
    return ids;
  }

  // turn: one 100 ms turn of the loopback thread on the manual clock.
  void turn() {
    // The loopback thread must already be waiting on the clock, or the advance could pass before
    // its wait begins. The second wait lets it finish the turn before the test looks at the
    // result.
    clock.await_waiters(1);
    clock.advance(100ms);
    clock.await_waiters(1);
  }

  // Each session stands for one rule: 1 plays in a child, 2 in a helper without a name, 3 is
  // silent, 4 and 6 belong to the program's tree, and 5 has no known process. The list is const,
  // so a test copies it, changes the copy and sets that as the whole new list.
  const std::vector<SoundSession> sessions = {
      {.id = "1", .device_id = "speakers", .pid = 201, .app_name = "Player", .active = true},
      {.id = "2", .device_id = "speakers", .pid = 202, .active = true},
      {.id = "3", .device_id = "speakers", .pid = 300, .app_name = "Radio FM", .active = false},
      {.id = "4", .device_id = "speakers", .pid = 100, .app_name = "Tavro", .active = true},
      {.id = "5", .device_id = "speakers", .pid = 0, .app_name = "Network", .active = true},
      {.id = "6", .device_id = "speakers", .pid = 101, .active = true},
  };
  base::ManualClock clock;
  std::shared_ptr<platform::FakeAppAudio> apps = std::make_shared<platform::FakeAppAudio>();
  std::shared_ptr<platform::FakeProcesses> processes = std::make_shared<platform::FakeProcesses>();
  std::shared_ptr<platform::FakeProcessWatch> watch = std::make_shared<platform::FakeProcessWatch>();
  std::shared_ptr<platform::FakeAppCatalog> catalog = std::make_shared<platform::FakeAppCatalog>();
  base::Sender<Block> frames_tx;
  base::Receiver<Block> frames_rx;
  base::Sender<CaptureControl> control_tx;
  base::Receiver<CaptureControl> control_rx;
  DroppedCounter dropped = std::make_shared<std::atomic<std::uint64_t>>(0);

  // The channel ends start as default-made fields and are connected here, before each test body
  // runs.
  void SetUp() override {
    std::tie(frames_tx, frames_rx) = base::bounded_channel<Block>(64);
    std::tie(control_tx, control_rx) = base::unbounded_channel<CaptureControl>();
  }
};

TEST_F(AppSoundTest, FindsTheApplicationThatPlaysAndNamesIt) {
  auto sound = app_sound_new(system());
  // The helper 202 also has a session in this tree but runs another executable, so only 201 is
  // listed. The root 200 is reported although it has no session of its own.
  EXPECT_EQ(sound->app_find("player", false).value(), (FoundApp{"Media Player", {201}, 200}))
      << "the desktop's name for the root's executable";
  // The asked name matches despite its case and the trailing blank, and a session that is not
  // playing still satisfies the requirement.
  EXPECT_EQ(sound->app_find("RADIO ", true).value(), (FoundApp{"Radio FM", {300}, 300})) << "the session's own name";
  EXPECT_EQ(sound->app_find("idle", false).value(), (FoundApp{"idle", {}, 400}));
  EXPECT_EQ(sound->app_find("idle", true).value(), std::nullopt) << "no session, and one is required";
  EXPECT_EQ(sound->app_find("vlc", false).value(), std::nullopt);

  // {201} is what app_find has just answered, so nothing has moved yet.
  EXPECT_FALSE(sound->app_moved_check("player", 200, {201}).value());
  auto more = sessions;
  more.push_back({.id = "7", .device_id = "speakers", .pid = 200, .role = "event", .active = true});
  apps->set_sessions(more);
  EXPECT_FALSE(sound->app_moved_check("player", 200, {201}).value()) << "a notification sound is no session";
  more.pop_back();
  // The same session without its role now counts, and 200 is not among the captured pids.
  more.push_back({.id = "7", .device_id = "speakers", .pid = 200, .active = true});
  apps->set_sessions(more);
  EXPECT_TRUE(sound->app_moved_check("player", 200, {201}).value()) << "another process of the tree has a session";

  apps->fail_all(Error{ErrorKind::Unavailable, "Connection refused"});
  EXPECT_EQ(sound->app_find("player", false).error(), (AudioError{AudioErrorKind::AppSound, "Connection refused"}));
  EXPECT_EQ(sound->app_moved_check("player", 200, {201}).error(),
            (AudioError{AudioErrorKind::AppSound, "Connection refused"}));
}

TEST_F(AppSoundTest, IncludeFollowsTheSessionsOfTheRootsTree) {
  auto source = open(LoopbackMode::Include);
  ASSERT_TRUE(source) << source.error().display();
  EXPECT_EQ(source->device_name, "Player");
  EXPECT_EQ(source->rate, 48000u);
  EXPECT_EQ(source->channels, 2u);
  EXPECT_EQ(source->default_id, std::nullopt);
  ASSERT_TRUE(source->app);
  EXPECT_EQ(source->app->pid, 200u);
  EXPECT_THAT(opened_ids(), UnorderedElementsAre("1", "2")) << "the player, its child and its helper only";
  EXPECT_EQ(apps->stream_opens().front().format, (platform::StreamFormat{platform::SampleFormat::I16, 2, 48000}));
  EXPECT_THAT(base::live_thread_names(), Contains("tavro-audio-app"));

  auto changed = sessions;
  // With "1" erased, index 0 is session "2", which the next line moves to another device.
  changed.erase(changed.begin());                                                       // "1" ends
  changed[0].device_id = "headphones";                                                  // "2" moves
  changed.push_back({.id = "7", .device_id = "speakers", .pid = 200, .active = true});  // the root itself starts
  apps->set_sessions(changed);
  // Four openings in all: "1" and "2" at the start, then "2" on its new device and "7". The manual
  // clock is not advanced in this test, so the change has to be noticed without a timed turn.
  EXPECT_TRUE(eventually([&] { return opened_ids().size() == 4; }));
  const auto ids = opened_ids();
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(ids.begin() + 2, ids.end()), UnorderedElementsAre("2", "7"))
      << "the moved session again, and the new one";
  // Polled on its own, as the old streams may close a little after the new ones open.
  EXPECT_TRUE(eventually([&] { return apps->running_streams() == 2; }));

  // Assigning an empty source destroys the running one. The checks below do not poll, so its
  // streams must be closed and its thread gone by the time the assignment returns.
  source = OpenedSource{};
  EXPECT_EQ(apps->running_streams(), 0u);
  EXPECT_THAT(base::live_thread_names(), Not(Contains("tavro-audio-app")));
  EXPECT_EQ(control_rx.try_recv().error(), base::RecvError::Empty) << "nothing is sent after a stop";
}

TEST_F(AppSoundTest, ExcludeTakesEverySessionOutsideTheProgramsTree) {
  // The pid passed is 0, so the program's tree is known only from own_pid: sessions 4 and 6 stay
  // out, while 5, whose process is unknown, is taken.
  auto source = open(LoopbackMode::Exclude, 0);
  ASSERT_TRUE(source) << source.error().display();
  EXPECT_THAT(opened_ids(), UnorderedElementsAre("1", "2", "3", "5"));
  processes->remove(100);
  watch->end(100);
  // Twelve turns make 1.2 s, longer than the second within which an Include source notices a root
  // gone from the table. The watch has reported the end as well, so neither way may stop this
  // source.
  for (int i = 0; i < 12; ++i) turn();
  EXPECT_EQ(control_rx.try_recv().error(), base::RecvError::Empty) << "the excluded tree is not watched";
}

TEST_F(AppSoundTest, MixesTheTreesSessionsIntoTheCapturesBlocks) {
  auto source = open(LoopbackMode::Include);
  ASSERT_TRUE(source);
  // Each stream primed once, so that from then on the mixer waits for both (the clock stands still).
  apps->deliver("1", samples(0, 48));
  apps->deliver("2", samples(0, 48));
  // Each delivery is 480 frames at 48000 a second, or 10 ms, so every session gets 300 ms of
  // sound.
  for (int i = 0; i < 30; ++i) {
    apps->deliver("1", samples(8192, 480));
    apps->deliver("2", samples(4096, 480));
  }
  std::vector<Block> blocks;
  // Blocks taken in one poll stay in the vector, so the count builds up over several polls.
  EXPECT_TRUE(eventually([&] {
    while (auto block = frames_rx.try_recv()) blocks.push_back(std::move(*block));
    return blocks.size() >= 5;
  }));
  ASSERT_GE(blocks.size(), 5u);
  // The sum is 12288 / 32768 = 0.375. Taking the fifth block leaves the 48 silent frames of the
  // priming behind.
  EXPECT_NEAR(blocks[4][256], (8192 + 4096) / 32768.0f, 1e-3) << "the two sessions summed";
  EXPECT_GT(source->pulse->longest_ms.load(), 0u);
}

TEST_F(AppSoundTest, EndsWhenTheRootEndsAsSoonAsAWatchSeesIt) {
  auto source = open(LoopbackMode::Include);
  ASSERT_TRUE(source);
  // The process table still holds 200, so the end can be learned only from the watch.
  watch->end(200);
  clock.await_waiters(1);
  clock.advance(100ms);  // the next turn sees it
  auto message = control_rx.recv_for(5s);
  ASSERT_TRUE(message);
  EXPECT_EQ(*message, (CaptureControl{CaptureControl::SourceEnded{}}));
}

TEST_F(AppSoundTest, EndsWithinASecondWhenTheRootCanOnlyBeLookedFor) {
  // With the watch refused, the process table is the only way left to learn of the end.
  watch->refuse(200);
  auto source = open(LoopbackMode::Include);
  ASSERT_TRUE(source);
  processes->remove(200);
  // Nine turns are 900 ms, just short of the next look at the table, so no message may have come
  // yet.
  for (int i = 0; i < 9; ++i) turn();
  EXPECT_EQ(control_rx.try_recv().error(), base::RecvError::Empty);
  // A plain advance instead of turn(): the source ends here, so its thread may never wait on the
  // clock again, and turn() would wait for that.
  clock.advance(100ms);  // a second since the last look
  auto message = control_rx.recv_for(5s);
  ASSERT_TRUE(message);
  EXPECT_EQ(*message, (CaptureControl{CaptureControl::SourceEnded{}}));
}

TEST_F(AppSoundTest, ReportsTheAudioSystemsTextWhenItCannotListSessions) {
  auto source = open(LoopbackMode::Include);
  ASSERT_TRUE(source);
  // Set before lose(), so that a listing made because of the loss already fails with this text.
  apps->fail_all(Error{ErrorKind::Unavailable, "Connection terminated"});
  apps->lose();
  auto message = control_rx.recv_for(5s);
  ASSERT_TRUE(message);
  // The message carries the audio system's bare text, without the prefix that display() adds to
  // the errors below.
  EXPECT_EQ(*message, (CaptureControl{CaptureControl::StreamFailed{"Connection terminated"}}));
  // Releases the first source, so the thread check at the end concerns only the two failed
  // openings.
  source = OpenedSource{};

  apps->fail_all(Error{ErrorKind::Unavailable, "Connection refused"});
  auto include = open(LoopbackMode::Include);
  ASSERT_FALSE(include);
  EXPECT_EQ(include.error().display(), "app sound: Connection refused");
  auto exclude = open(LoopbackMode::Exclude, 0);
  ASSERT_FALSE(exclude);
  // The same platform failure is worded differently for Exclude, because there it is the PC's
  // sound that cannot be had.
  EXPECT_EQ(exclude.error().display(), "the PC's sound without Tavro's own: Connection refused");
  EXPECT_THAT(base::live_thread_names(), Not(Contains("tavro-audio-app"))) << "joined before the error returns";
}

TEST_F(AppSoundTest, TheProbeOpensAnExcludeLoopbackOnce) {
  auto sound = app_sound_new(system());
  EXPECT_TRUE(process_loopback_supported(sound.get()));
  EXPECT_EQ(apps->running_streams(), 0u) << "the probe's loopback is closed again";
  apps->fail_all(Error{ErrorKind::Unavailable, "Connection refused"});
  EXPECT_TRUE(process_loopback_supported(sound.get())) << "answered once per AppSound";
  // A new AppSound has no earlier answer to repeat, so its probe meets the failure set above. The
  // temporary pointer lives until the whole expression ends, which keeps get() valid during the
  // call.
  EXPECT_FALSE(process_loopback_supported(app_sound_new(system()).get()));
}

}  // namespace
}  // namespace tavro::audio
