/*
 * Checks which settings count as one model, then drives the slot through take, load, release and
 * claim. The `SharedTakeTest` fixture runs a second take on its own thread against a manual clock,
 * so a test can hold a ticket, see the other user wait, and then publish, give up or let the time
 * run out. `taken_` may be read only after `join()`. Fake models answer with their current
 * language in brackets, which shows whose language a shared model used. The threaded test at the
 * end mixes these steps under contention on the default clock.
 */
#include "engine/shared_whisper/whisper_slot.h"

#include <atomic>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/call_recognizer.h"

namespace tavro::engine {
namespace {

using namespace std::chrono_literals;

const std::vector<float> kSilence(1600, 0.0f);

// Path and accelerator make the model's identity; the language varies freely between equal
// settings. CPU tests pass `Cpu{}` here too.
WhisperSettings gpu_settings(std::string path, std::string language, runtime::Accelerator on = runtime::DirectMl{0}) {
  return WhisperSettings{.model_path = std::move(path), .language = std::move(language), .accelerator = on};
}

// The default empty language suits models that go behind a handle, since the handles bring their
// own.
std::unique_ptr<asr::Recognizer> fake_model(std::string language = "") {
  return std::make_unique<testing::CallRecognizer>(std::make_shared<testing::CallLog>(), std::move(language));
}

// The failure text matches no expected answer, so a failed or empty transcript shows up as a wrong
// language rather than a crash.
std::string heard(asr::Recognizer& recognizer) {
  auto transcript = recognizer.transcribe(kSilence);
  if (!transcript || transcript->words.empty()) return "(nothing)";
  return transcript->words.front().text;
}

bool is_not_available(const WhisperTake& taken) { return std::holds_alternative<NotAvailable>(taken); }

TEST(SameModelTest, PathsCountComponentByComponentAndAcceleratorsByKindAndDevice) {
  struct Case {
    const char* name;
    WhisperSettings a;
    WhisperSettings b;
    bool same;
  };
  const Case cases[] = {
      {"a redundant separator", gpu_settings("/m/a//b", "ko"), gpu_settings("/m/a/b", "en"), true},
      {"another folder", gpu_settings("/m/a/b", "ko"), gpu_settings("/m/a/c", "ko"), false},
      {"the flag byte and numbers do not count",
       WhisperSettings{.model_path = "/m/w", .flags = 1, .accelerator = runtime::Cuda{0}, .first_number = 3},
       WhisperSettings{.model_path = "/m/w", .flags = 2, .accelerator = runtime::Cuda{0}, .second_number = 4}, true},
      {"another CUDA device", gpu_settings("/m/w", "ko", runtime::Cuda{0}),
       gpu_settings("/m/w", "ko", runtime::Cuda{1}), false},
      {"DirectML by index and without one", gpu_settings("/m/w", "ko", runtime::DirectMl{}),
       gpu_settings("/m/w", "ko", runtime::DirectMl{0}), false},
      {"CUDA and DirectML", gpu_settings("/m/w", "ko", runtime::Cuda{0}),
       gpu_settings("/m/w", "ko", runtime::DirectMl{0}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(same_model(c.a, c.b), c.same) << c.name;
    // Both directions are checked, so equality can't depend on which side is the published model.
    EXPECT_EQ(same_model(c.b, c.a), c.same) << c.name;
  }
}

TEST(WhisperSlotTest, CpuSettingsAreNeverShared) {
  WhisperSlot slot;
  const WhisperSettings cpu = gpu_settings("/m/w", "ko", runtime::Cpu{});
  EXPECT_TRUE(is_not_available(shared_whisper_take(slot, cpu, kSharedWhisperWait)));
  auto model = fake_model();
  // The address is kept before the move, to prove that the very same object comes back and not a
  // handle around it.
  asr::Recognizer* given = model.get();
  EXPECT_EQ(shared_whisper_load(slot, cpu, std::move(model)).get(), given);
  EXPECT_FALSE(shared_whisper_claim(slot, cpu));
  EXPECT_FALSE(slot.loaded);
  EXPECT_FALSE(slot.loading);
  EXPECT_FALSE(slot.claim);
}

class SharedTakeTest : public ::testing::Test {
 protected:
  // take_aside: a take on another thread, whose answer `taken` holds once `done` is set.
  void take_aside(const WhisperSettings& settings) {
    // `settings` is copied into the thread, because callers pass temporaries that die once the
    // call is over.
    aside_ = std::thread([this, settings] {
      taken_.emplace(shared_whisper_take(slot_, settings, kSharedWhisperWait, clock_));
      done_ = true;
    });
  }
  // The check lets a test join early and the destructor call this again.
  void join() {
    if (aside_.joinable()) aside_.join();
  }
  // Joins before the members go: the thread uses `slot_`, `clock_` and `taken_`, and destroying a
  // joinable `std::thread` ends the program.
  ~SharedTakeTest() override { join(); }

  // Declared before `taken_`, so destroyed after it: a ticket left in `taken_` releases itself on
  // a slot that still exists.
  WhisperSlot slot_;
  base::ManualClock clock_;
  std::thread aside_;
  std::optional<WhisperTake> taken_;
  std::atomic<bool> done_{false};
};

TEST_F(SharedTakeTest, TwoLanguagesShareOneModelAndEachRecognizesInItsOwn) {
  WhisperTake first = shared_whisper_take(slot_, gpu_settings("/m/w", "ko"), kSharedWhisperWait, clock_);
  ASSERT_TRUE(std::holds_alternative<LoadTicket>(first));
  // The double slash still names the same model, so this take waits instead of being refused.
  take_aside(gpu_settings("/m//w", "en"));
  clock_.await_waiters(1);  // the second user waits for the load in progress

  std::unique_ptr<asr::Recognizer> korean = shared_whisper_load(slot_, gpu_settings("/m/w", "ko"), fake_model());
  // Released after publishing; the other way round the waiter could find no model and get a ticket
  // of its own.
  std::get<LoadTicket>(first).release();
  join();
  ASSERT_TRUE(taken_);
  auto* english = std::get_if<std::unique_ptr<Handle>>(&*taken_);
  ASSERT_TRUE(english && *english);
  auto* korean_handle = dynamic_cast<Handle*>(korean.get());
  ASSERT_TRUE(korean_handle);
  // Same underlying model; then Korean, English and Korean again show that each call uses its own
  // handle's language, whatever ran before.
  EXPECT_EQ(korean_handle->model(), (*english)->model());
  EXPECT_EQ(heard(*korean), " [ko]");
  EXPECT_EQ(heard(**english), " [en]");
  EXPECT_EQ(heard(*korean), " [ko]");
  EXPECT_FALSE(slot_.loading);
}

// These takes run on the test's own thread and nothing advances the clock, so one that waited
// would hang here.
TEST_F(SharedTakeTest, AnotherModelOrAnotherLoadIsNotAvailableWithoutWaiting) {
  WhisperTake ticket = shared_whisper_take(slot_, gpu_settings("/m/w", "ko"), kSharedWhisperWait, clock_);
  ASSERT_TRUE(std::holds_alternative<LoadTicket>(ticket));
  EXPECT_TRUE(is_not_available(shared_whisper_take(slot_, gpu_settings("/m/other", "ko"), kSharedWhisperWait, clock_)))
      << "another load in progress";
  auto handle = shared_whisper_load(slot_, gpu_settings("/m/w", "ko"), fake_model());
  std::get<LoadTicket>(ticket).release();
  EXPECT_TRUE(is_not_available(shared_whisper_take(slot_, gpu_settings("/m/other", "ko"), kSharedWhisperWait, clock_)))
      << "another model live";
  EXPECT_TRUE(is_not_available(
      shared_whisper_take(slot_, gpu_settings("/m/w", "ko", runtime::DirectMl{1}), kSharedWhisperWait, clock_)))
      << "the same files on another GPU";
  EXPECT_EQ(clock_.waiters(), 0u);
}

// The ticket is held to the end, so just the deadline can end the wait: 44 s + 1 s reaches the 45
// s of `kSharedWhisperWait`.
TEST_F(SharedTakeTest, AnEqualLoadThatDoesNotFinishInTimeIsNotAvailable) {
  WhisperTake ticket = shared_whisper_take(slot_, gpu_settings("/m/w", "ko"), kSharedWhisperWait, clock_);
  ASSERT_TRUE(std::holds_alternative<LoadTicket>(ticket));
  take_aside(gpu_settings("/m/w", "en"));
  clock_.await_waiters(1);
  clock_.advance(44s);
  clock_.await_waiters(1);
  EXPECT_FALSE(done_) << "still within the longest wait";
  clock_.advance(1s);
  join();
  ASSERT_TRUE(taken_);
  EXPECT_TRUE(is_not_available(*taken_));
}

// No model is published and the clock stands still, so the waiter can return only because the
// ticket's destructor dropped `loading` and notified.
TEST_F(SharedTakeTest, AFailedLoadLetsTheWaiterLoadAtOnce) {
  {
    WhisperTake ticket = shared_whisper_take(slot_, gpu_settings("/m/w", "ko"), kSharedWhisperWait, clock_);
    ASSERT_TRUE(std::holds_alternative<LoadTicket>(ticket));
    take_aside(gpu_settings("/m/w", "en"));
    clock_.await_waiters(1);
    // The loader gives up without releasing: its ticket goes with it.
  }
  join();
  ASSERT_TRUE(taken_);
  auto* own = std::get_if<LoadTicket>(&*taken_);
  ASSERT_TRUE(own);
  // The waiter's own ticket is still held in `taken_`, so `loading` is set again, now under the
  // new id.
  ASSERT_TRUE(slot_.loading);
  EXPECT_EQ(slot_.loading->ticket, own->id());
}

TEST_F(SharedTakeTest, ADeadModelIsReplacedByTheNextLoad) {
  auto first = shared_whisper_load(slot_, gpu_settings("/m/w", "ko"), fake_model());
  ASSERT_TRUE(dynamic_cast<Handle*>(first.get()));
  EXPECT_TRUE(shared_whisper_ready(slot_, gpu_settings("/m/w", "en")));
  // The slot holds a weak reference, so this destroys the model while `loaded` still names its
  // settings.
  first.reset();  // every handle gone
  EXPECT_FALSE(shared_whisper_ready(slot_, gpu_settings("/m/w", "en")));

  WhisperTake taken = shared_whisper_take(slot_, gpu_settings("/m/other", "en"), kSharedWhisperWait, clock_);
  ASSERT_TRUE(std::holds_alternative<LoadTicket>(taken)) << "a dead model of other files holds nothing back";
  auto second = shared_whisper_load(slot_, gpu_settings("/m/other", "en"), fake_model());
  ASSERT_TRUE(dynamic_cast<Handle*>(second.get()));
  ASSERT_TRUE(slot_.loaded);
  EXPECT_EQ(slot_.loaded->settings.model_path, "/m/other");
}

// `loaded` must keep naming /m/w: were it overwritten, later takers could no longer find the live
// model.
TEST_F(SharedTakeTest, PublishingBesideALiveModelKeepsTheNewOnePrivate) {
  auto live = shared_whisper_load(slot_, gpu_settings("/m/w", "ko"), fake_model());
  ASSERT_TRUE(dynamic_cast<Handle*>(live.get()));
  auto model = fake_model();
  asr::Recognizer* given = model.get();
  EXPECT_EQ(shared_whisper_load(slot_, gpu_settings("/m/other", "en"), std::move(model)).get(), given);
  ASSERT_TRUE(slot_.loaded);
  EXPECT_EQ(slot_.loaded->settings.model_path, "/m/w");
}

// Both claims name the same model, since language doesn't count; a clear by settings instead of by
// id would drop the newer one.
TEST(WhisperClaimTest, AnOldClaimClearedAfterANewerOneLeavesTheNewer) {
  WhisperSlot slot;
  const std::optional<std::uint64_t> old_claim = shared_whisper_claim(slot, gpu_settings("/m/w", "ko"));
  const std::optional<std::uint64_t> new_claim = shared_whisper_claim(slot, gpu_settings("/m/w", "en"));
  ASSERT_TRUE(old_claim && new_claim);
  EXPECT_NE(*old_claim, *new_claim);
  claim_clear(slot, *old_claim);
  EXPECT_TRUE(shared_whisper_ready(slot, gpu_settings("/m/w", "ja")));
  EXPECT_FALSE(shared_whisper_ready(slot, gpu_settings("/m/w", "ja"), *new_claim)) << "one's own claim does not count";
  EXPECT_FALSE(shared_whisper_ready(slot, gpu_settings("/m/w", "ja", runtime::Cuda{0})));
  claim_clear(slot, *new_claim);
  EXPECT_FALSE(shared_whisper_ready(slot, gpu_settings("/m/w", "ja")));
}

TEST(WhisperClaimTest, AClaimClearsItselfUnlessANewerOneTookItsPlace) {
  auto slot = std::make_shared<WhisperSlot>();
  {
    WhisperClaim claim(slot, gpu_settings("/m/w", "ko"));
    EXPECT_NE(claim.id(), 0u);
    EXPECT_TRUE(shared_whisper_ready(*slot, gpu_settings("/m/w", "ko")));
  }
  EXPECT_FALSE(shared_whisper_ready(*slot, gpu_settings("/m/w", "ko")));
  {
    WhisperClaim older(slot, gpu_settings("/m/w", "ko"));
    WhisperClaim newer(slot, gpu_settings("/m/w", "en"));
    // `newer` has already replaced this claim in the slot, so clearing the older id changes
    // nothing there.
    older.clear();
    EXPECT_TRUE(shared_whisper_ready(*slot, gpu_settings("/m/w", "ko")));
  }
  EXPECT_FALSE(slot->claim);
  EXPECT_EQ(WhisperClaim(slot, gpu_settings("/m/w", "ko", runtime::Cpu{})).id(), 0u);
}

// Many users at once: each takes, loads and publishes (or fails) with its ticket, and recognizes through its
// handle; every model must answer in the language of the handle that called it.
TEST(WhisperSlotThreadsTest, ManyUsersTakePublishReleaseAndRecognizeAtOnce) {
  WhisperSlot slot;
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  const char* const languages[] = {"ko", "en", "ja", "es"};
  std::atomic<int> wrong{0};
  std::atomic<int> shared{0};
  std::vector<std::thread> users;
  for (int t = 0; t < kThreads; ++t) {
    users.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // Neighbouring threads ask for different languages in the same round. For t = 1 and round
        // = 5, 6 % 4 = 2 gives "ja", the path is /m/other, and 6 % 3 = 0 makes a granted load
        // fail.
        const std::string language = languages[(t + round) % 4];
        const WhisperSettings settings = gpu_settings(round % 5 == 0 ? "/m/other" : "/m/w", language);
        const std::optional<std::uint64_t> claim = shared_whisper_claim(slot, settings);
        (void)shared_whisper_ready(slot, settings);
        std::unique_ptr<asr::Recognizer> recognizer;
        // The short wait lets takes time out too, so handles, tickets and refusals may all occur.
        WhisperTake taken = shared_whisper_take(slot, settings, 5ms);
        if (auto* handle = std::get_if<std::unique_ptr<Handle>>(&taken)) {
          recognizer = std::move(*handle);
        } else if (auto* ticket = std::get_if<LoadTicket>(&taken)) {
          if ((t + round) % 3 != 0) recognizer = shared_whisper_load(slot, settings, fake_model(language));
          ticket->release();  // a failed load (no model) releases all the same
        }
        // Another thread may have replaced the claim by now; clearing by id then leaves that one
        // alone.
        if (claim) claim_clear(slot, *claim);
        if (!recognizer) continue;
        if (dynamic_cast<Handle*>(recognizer.get())) shared.fetch_add(1);
        const std::vector<std::string> terms{language};
        recognizer->set_terms(terms);
        if (heard(*recognizer) != " [" + language + "]") wrong.fetch_add(1);
        if (round % 7 == 0) recognizer->clear();
      }
    });
  }
  for (std::thread& user : users) user.join();
  EXPECT_EQ(wrong.load(), 0);
  // At least one recognizer must be a handle; without this the language check could pass with
  // nothing shared.
  EXPECT_GT(shared.load(), 0);
  EXPECT_FALSE(slot.loading) << "every ticket was released";
}

}  // namespace
}  // namespace tavro::engine
