/*
 * Drives the Ducker against scripted sessions and a recording sleeper, so fades are checked change
 * by change and pause by pause. Tests script a listing, run a pass, and compare the recorded
 * calls, the journal text and ducker_is_active. Calling set again between passes plays the part of
 * applications that open, close or change sessions. The recorders are cleared before a pass that
 * is to be examined by itself.
 */
#include "duck/ducker.h"

#include <stdlib.h>

#include <csignal>
#include <fstream>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "duck/duck_test_support.h"

namespace tavro::duck {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::RecordingSleeper;
using testing::ScriptedVolumes;
using testing::TempFolder;
using Call = ScriptedVolumes::Call;

AudioSession session(std::string instance, std::string identifier, float volume, bool own = false) {
  return {std::move(instance), std::move(identifier), volume, own};
}

// The fades of a session at 0.8 with the level 0.2 in six steps.
const std::vector<float> kDown = {0.6933333f, 0.5866667f, 0.48000002f, 0.37333333f, 0.2666667f, 0.16000001f};
const std::vector<float> kUp = {0.26666668f, 0.37333333f, 0.48000002f, 0.5866667f, 0.6933333f, 0.8f};

std::vector<Call> calls_of(const std::string& instance, const std::vector<float>& volumes) {
  std::vector<Call> out;
  for (float v : volumes) out.push_back({instance, v});
  return out;
}

// `folder` must stay declared before `journal`, whose initializer asks it for the path. `volumes`
// and `sleeper` are shared with the Ducker, so a test can still read them after dropping it.
class DuckerTest : public ::testing::Test {
 protected:
  std::shared_ptr<Ducker> make(DuckConfig config = {}) { return ducker_new(journal, config, volumes, sleeper); }
  std::string journal_file() const {
    auto text = base::read_file(journal, 1 << 16);
    return text ? *text : std::string("(none)");
  }

  TempFolder folder;
  std::filesystem::path journal = folder.path() / "ducked.json";
  std::shared_ptr<ScriptedVolumes> volumes = std::make_shared<ScriptedVolumes>();
  std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
};

TEST_F(DuckerTest, FadesDownAndBackInStepsWithPausesBetweenThem) {
  volumes->set({session("a", "app-a", 0.8f)});
  auto ducker = make();
  EXPECT_FALSE(ducker_is_active(*ducker));
  ducker_lower(*ducker);
  EXPECT_EQ(volumes->calls(), calls_of("a", kDown));
  // Six steps have five gaps: 120 ms / 6 = 20 ms each here, 300 ms / 6 = 50 ms on the way up.
  EXPECT_THAT(sleeper->pauses(), ElementsAreArray(std::vector<base::Duration>(5, 20ms)));
  EXPECT_EQ(journal_file(), R"([{"instance":"a","identifier":"app-a","before":0.8,"set":0.16000001}])");
  EXPECT_TRUE(ducker_is_active(*ducker));

  volumes->clear_calls();
  sleeper->clear();
  ducker_restore(*ducker);
  auto up = calls_of("a", kUp);
  up.push_back({"a", 0.8f});  // the last change once more, whose success counts
  EXPECT_EQ(volumes->calls(), up);
  EXPECT_THAT(sleeper->pauses(), ElementsAreArray(std::vector<base::Duration>(5, 50ms)));
  EXPECT_FALSE(std::filesystem::exists(journal));
  EXPECT_FALSE(ducker_is_active(*ducker));
}

TEST_F(DuckerTest, LowersOnlyOtherAudibleSessionsAndOnlyOnce) {
  // `own` shares the identifier of `a`, so it must be the flag that spares it; `quiet` sits
  // exactly on the 0.005 bound, which still counts as silent.
  volumes->set({session("own", "app-a", 0.9f, /*own=*/true), session("a", "app-a", 0.8f),
                session("quiet", "app-q", 0.005f), session("mute", "app-m", 0.0f)});
  auto ducker = make({.steps = 1});
  ducker_lower(*ducker);
  EXPECT_THAT(volumes->calls(), ElementsAre(Call{"a", 0.8f * 0.2f}));
  EXPECT_EQ(journal_file(), R"([{"instance":"a","identifier":"app-a","before":0.8,"set":0.16000001}])");

  // Removed so that a save by the second pass would show as a new file. That pass finds `a` by its
  // instance and returns before journal_save.
  std::filesystem::remove(journal);
  volumes->clear_calls();
  ducker_lower(*ducker);
  EXPECT_THAT(volumes->calls(), IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(journal)) << "nothing new: the journal is not written";
}

TEST_F(DuckerTest, ANewSessionOfALoweredApplicationTakesOverItsEntryUntouched) {
  volumes->set({session("a", "app-a", 0.8f)});
  auto ducker = make();
  ducker_lower(*ducker);
  const std::string written = journal_file();
  volumes->set({session("a2", "app-a", 0.16000001f)});  // the application opened a new session
  volumes->clear_calls();
  // `a` is no longer listed and a2 has its identifier and set volume, so the entry just changes
  // its instance to a2 in memory, while the file still names a.
  ducker_lower(*ducker);
  EXPECT_THAT(volumes->calls(), IsEmpty());
  EXPECT_EQ(journal_file(), written) << "a new instance alone is not written";

  ducker_restore(*ducker);
  EXPECT_FLOAT_EQ(volumes->volume_of("a2"), 0.8f);
  EXPECT_FALSE(ducker_is_active(*ducker));
}

TEST_F(DuckerTest, AdoptsAFurtherSessionAlreadyAtTheLoweredVolume) {
  volumes->set({session("a", "app-a", 0.8f)});
  auto ducker = make();
  ducker_lower(*ducker);
  // `a` is still listed, so its entry cannot be taken over; b gets an entry of its own with the
  // same 0.8 to return to.
  volumes->set({session("a", "app-a", 0.16000001f), session("b", "app-a", 0.16000001f)});
  volumes->clear_calls();
  ducker_lower(*ducker);
  EXPECT_THAT(volumes->calls(), IsEmpty()) << "an adopted session gets no fade";
  EXPECT_EQ(journal_file(), R"([{"instance":"a","identifier":"app-a","before":0.8,"set":0.16000001},)"
                            R"({"instance":"b","identifier":"app-a","before":0.8,"set":0.16000001}])");
  ducker_restore(*ducker);
  EXPECT_FLOAT_EQ(volumes->volume_of("a"), 0.8f);
  EXPECT_FLOAT_EQ(volumes->volume_of("b"), 0.8f);
}

TEST_F(DuckerTest, LeavesAVolumeChangedByHandAndKeepsWhatIsNotListed) {
  volumes->set({session("a", "app-a", 0.8f), session("c", "app-c", 0.5f)});
  auto ducker = make();
  ducker_lower(*ducker);
  volumes->set({session("a", "app-a", 0.6f)});  // raised by hand; app-c closed
  volumes->clear_calls();
  // 0.6 lies between 0.16 and 0.8, but the entry was made in this run and not loaded from a
  // journal, so it counts as changed by hand and not as a fade cut short.
  ducker_restore(*ducker);
  for (const auto& call : volumes->calls()) EXPECT_NE(call.instance, "a");
  EXPECT_FLOAT_EQ(volumes->volume_of("a"), 0.6f);
  EXPECT_TRUE(ducker_is_active(*ducker));
  EXPECT_EQ(journal_file(), R"([{"instance":"c","identifier":"app-c","before":0.5,"set":0.1}])");

  volumes->set({session("c2", "app-c", 0.1f)});  // it runs again, at the lowered volume
  ducker_restore(*ducker);
  EXPECT_FLOAT_EQ(volumes->volume_of("c2"), 0.5f);
  EXPECT_FALSE(ducker_is_active(*ducker));
  EXPECT_FALSE(std::filesystem::exists(journal));
}

TEST_F(DuckerTest, KeepsItsEntriesWhenListingFailsNothingIsListedOrTheLastChangeFails) {
  volumes->set({session("a", "app-a", 0.8f)});
  auto ducker = make();
  ducker_lower(*ducker);
  const std::string written = journal_file();

  volumes->fail_listing(true);
  volumes->clear_calls();
  ducker_restore(*ducker);
  EXPECT_THAT(volumes->calls(), IsEmpty());
  EXPECT_TRUE(ducker_is_active(*ducker));
  EXPECT_EQ(journal_file(), written);
  volumes->fail_listing(false);

  // A listing that succeeds but is empty takes another way than a failed one: the entry goes
  // unmatched and is kept, and the journal is written again with the same text.
  volumes->set({});
  sleeper->clear();
  ducker_restore(*ducker);
  EXPECT_TRUE(ducker_is_active(*ducker));
  EXPECT_EQ(journal_file(), written);
  EXPECT_EQ(sleeper->pauses().size(), 5u) << "the fade pauses even with nothing to fade";

  volumes->set({session("a", "app-a", 0.16000001f)});
  // The session stays at 0.16 while its changes fail, so the next restore still recognizes it.
  volumes->fail_sets_of("a");
  ducker_restore(*ducker);
  EXPECT_TRUE(ducker_is_active(*ducker)) << "the last change failed: a later restore tries again";
  volumes->fail_sets_of(std::nullopt);
  ducker_restore(*ducker);
  EXPECT_FLOAT_EQ(volumes->volume_of("a"), 0.8f);
  EXPECT_FALSE(ducker_is_active(*ducker));
}

TEST_F(DuckerTest, LevelsClampAndStepsZeroIsOneChange) {
  struct Case {
    float level;
    float set;
  };
  // Starting from 0.8, 1.5 clamps to 1 and gives 0.8, -0.2 clamps to 0, NaN and infinity fall back
  // to the configured 0.5 and give 0.4, and 0.25 gives 0.2.
  for (Case c : {Case{1.5f, 0.8f}, Case{-0.2f, 0.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.4f},
                 Case{std::numeric_limits<float>::infinity(), 0.4f}, Case{0.25f, 0.2f}}) {
    // The previous round's Ducker restored `a` when it went out of scope, so the session and the
    // recorders start over.
    volumes->set({session("a", "app-a", 0.8f)});
    volumes->clear_calls();
    sleeper->clear();
    auto ducker = ducker_new(std::nullopt, {.level = 0.5f, .steps = 0}, volumes, sleeper);
    ducker_set_level(*ducker, c.level);
    ducker_lower(*ducker);
    EXPECT_THAT(volumes->calls(), ElementsAre(Call{"a", c.set})) << c.level;
    EXPECT_THAT(sleeper->pauses(), IsEmpty());
  }
  EXPECT_FALSE(std::filesystem::exists(journal)) << "without a journal path no file is touched";
}

TEST_F(DuckerTest, DroppingTheDuckerRestores) {
  volumes->set({session("a", "app-a", 0.8f)});
  auto ducker = make();
  ducker_lower(*ducker);
  ducker.reset();
  EXPECT_FLOAT_EQ(volumes->volume_of("a"), 0.8f);
  EXPECT_FALSE(std::filesystem::exists(journal));
}

TEST_F(DuckerTest, AJournalLeftByAKilledProcessIsPutBackAtTheNextStart) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs this test afresh in a new process: the parent's journal path reaches it by the
  // environment.
  const bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
  ::setenv("TAVRO_DUCK_TEST_JOURNAL", (folder.path() / "config" / "ducked.json").c_str(), child ? 0 : 1);
  // The child's fixture makes a folder of its own, so setenv without overwriting keeps the
  // parent's path there. The test does not create `config`: journal_save has to.
  const std::filesystem::path nested = ::getenv("TAVRO_DUCK_TEST_JOURNAL");
  // SIGKILL runs no destructors, so the Ducker cannot restore on the way out, and the journal
  // saved before the fade is what remains. The first pause comes after both sessions took one
  // step.
  EXPECT_EXIT(
      {
        auto before = std::make_shared<ScriptedVolumes>();
        before->set({session("a", "app-a", 0.8f), session("b", "app-b", 0.5f)});
        auto killer = std::make_shared<RecordingSleeper>();
        killer->on_sleep = [] { std::raise(SIGKILL); };  // dies after the first step of the fade
        auto ducker = ducker_new(nested, {}, before, killer);
        ducker_lower(*ducker);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  ASSERT_TRUE(std::filesystem::exists(nested));

  // The sessions as the killed process left them: one step down. Between the two volumes, they were not
  // changed by hand: forgetting their entries as such would leave both lowered for good.
  volumes->set({session("a", "app-a", kDown[0]), session("b", "app-b", 0.5f + (0.1f - 0.5f) / 6)});
  auto ducker = ducker_new(nested, {}, volumes, sleeper);
  EXPECT_TRUE(ducker_is_active(*ducker));
  // Neither volume is near the set one (0.6933 against 0.16, 0.4333 against 0.1); they are faded
  // up from there because the entries came from the journal.
  ducker_restore(*ducker);
  EXPECT_FLOAT_EQ(volumes->volume_of("a"), 0.8f);
  EXPECT_FLOAT_EQ(volumes->volume_of("b"), 0.5f);
  EXPECT_FALSE(std::filesystem::exists(nested));
  ::unsetenv("TAVRO_DUCK_TEST_JOURNAL");
  for (const auto& call : volumes->calls()) EXPECT_LE(call.volume, call.instance == "a" ? 0.8f : 0.5f);
}

TEST_F(DuckerTest, ADamagedJournalNeverRaisesAVolume) {
  struct Case {
    const char* text;
    float after;  // the session's volume after the restore
  };
  // The first and last texts are accepted. 1.5 is dropped by the range check; the trailing comma,
  // the missing key and NaN make the parse fail, which leaves no entries, so the session stays at
  // 0.16.
  for (Case c : {
           Case{R"([{"instance":"a","identifier":"app-a","before":0.8,"set":0.16}])", 0.8f},  // sound: restored
           Case{R"([{"instance":"a","identifier":"app-a","before":1.5,"set":0.16}])", 0.16f},
           Case{R"([{"instance":"a","identifier":"app-a","before":0.8,"set":0.16},])", 0.16f},
           Case{R"([{"instance":"a","identifier":"app-a","set":0.16}])", 0.16f},
           Case{R"([{"instance":"a","identifier":"app-a","before":NaN,"set":0.16}])", 0.16f},
           Case{R"([{"instance":"a","identifier":"app-a","before":0.1,"set":0.16}])", 0.1f},  // down, not up
       }) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // make() reads it.
    std::ofstream(journal) << c.text;
    volumes->set({session("a", "app-a", 0.16f)});
    auto ducker = make();
    ducker_restore(*ducker);
    EXPECT_FLOAT_EQ(volumes->volume_of("a"), c.after) << c.text;
    ducker.reset();
    std::filesystem::remove(journal);
  }
}

}  // namespace
}  // namespace tavro::duck
