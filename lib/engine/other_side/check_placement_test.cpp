// Placing the other side's check model: the decision table on its figures, the gates and their notices, the
// kept model taken instead of a second load, a stopped wait for the claim, and one real CPU load of the tiny
// Whisper model. GPU branches run with injected free memory, thread count and loader over Whisper-shaped
// folders whose files have chosen (sparse) sizes.
#include "engine/other_side/check_placement.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "asr/whisper/files.h"
#include "asr/whisper/whisper.h"
#include "base/log.h"
#include "base/testing/temp_folder.h"
#include "engine/other_side/hand_over.h"
#include "engine/testing/speed_recognizer.h"
#include "runtime/session_builder.h"
#include "test_paths.h"

namespace tavro::engine {
namespace {

using testing::SpeedRecognizer;

// Decimal megabytes, the unit used in the logs and notices, so the expected numbers match without
// rounding.
constexpr std::uint64_t kMB = 1'000'000;

// A Whisper-shaped folder: the fp16 pair of the given sizes, and the int8 pair when asked.
std::filesystem::path whisper_folder(const base::testing::TempFolder& temp, std::uint64_t encoder,
                                     std::uint64_t decoder, bool int8) {
  // The memory figures come from this folder, so the chosen file sizes steer the decision without
  // a real model.
  const std::filesystem::path folder = temp / "whisper";
  std::filesystem::create_directories(folder);
  const auto sized = [&](const char* name, std::uint64_t bytes) {
    // resize_file fails on a path that does not exist, so an empty file is written first.
    base::testing::write_text(folder / name, "");
    std::filesystem::resize_file(folder / name, bytes);
  };
  sized(asr::kWhisperEncoderFile, encoder);
  sized(asr::kWhisperDecoderFile, decoder);
  if (int8) {
    // Ten bytes are enough: the int8 files matter here by being present, and the injected loader
    // never opens them.
    sized(asr::kWhisperEncoderInt8File, 10);
    sized(asr::kWhisperDecoderInt8File, 10);
  }
  return folder;
}

// Empties the channel and keeps just the notices, so a second call reports only what was sent in
// between.
std::vector<Notice> notices_in(base::Receiver<Event>& events) {
  std::vector<Notice> notices;
  while (auto event = events.try_recv()) {
    if (const auto* notice = std::get_if<Event::Notice>(&event->value)) notices.push_back(notice->notice);
  }
  return notices;
}

Notice unheard(std::string language, UnheardReason reason) {
  return Notice{Notice::ReverseUnheard{.language = std::move(language), .reason = std::move(reason)}};
}

// The part before the dash becomes the language in the notices: "ko-en" reports "ko". By default
// the pack is the session's own pair and not a fallback.
OtherSidePack pack_of(const char* code, bool own_pair = true, bool fallback = false) {
  return OtherSidePack{.pack = translate::pack_by_code(code).value(), .own_pair = own_pair, .fallback = fallback};
}

// Covers each outcome of check_choice with a need of 2000 MB and an encoder of 800 MB. The limits
// are therefore 2600 and 1400 MB on CUDA, and 2000 and 800 MB on DirectML, where a split also wins
// below 2600 MB.
TEST(CheckChoice, TheDecisionTable) {
  const runtime::Accelerator dml = runtime::DirectMl{.device = 0};
  const runtime::Accelerator cuda = runtime::Cuda{.device = 0};
  const auto figures = [](runtime::Accelerator on, std::optional<std::uint64_t> free, bool int8, unsigned threads) {
    return CheckFigures{
        .requested = on, .need = 2000 * kMB, .free = free, .encoder = 800 * kMB, .int8_pair = int8, .threads = threads};
  };
  const auto split = [](std::string log) { return CheckChoice{.value = CheckChoice::Split{}, .log = std::move(log)}; };
  const auto whole = [](runtime::Accelerator on, std::string log) {
    return CheckChoice{.value = CheckChoice::Whole{on}, .log = std::move(log)};
  };
  const auto none = [](UnheardReason reason, std::string log) {
    return CheckChoice{.value = std::move(reason), .log = std::move(log)};
  };
  // The comparison includes the log line, so changing the wording in check_choice means changing
  // these rows too.
  struct Case {
    const char* what;
    CheckFigures figures;
    CheckChoice expected;
  };
  const std::vector<Case> cases = {
      {"DirectML, room for the whole model but not its 600 MB: split (MB rounded down)",
       figures(dml, 2300 * kMB + 999'999, true, 16),
       split(
           "the other side's check runs on CPU with its encoder on DirectML (GPU 0): 2300 MB free on DirectML (GPU 0), "
           "2000 MB needed for the whole model, 800 MB wanted free for its encoder")},
      {"DirectML, exactly the need free and no CPU files: the whole model there (margin 0)",
       figures(dml, 2000 * kMB, false, 16),
       whole(dml,
             "the other side's check runs on DirectML (GPU 0): 2000 MB free on DirectML (GPU 0), 2000 MB needed, "
             "2000 MB wanted free")},
      {"DirectML, one byte short, no CPU files: no room", figures(dml, 2000 * kMB - 1, false, 4),
       none(UnheardReason::NoRoom{.free_mb = 1999, .needed_mb = 2000},
            "the other side's check is not loaded: 1999 MB free on DirectML (GPU 0), 2000 MB wanted free")},
      {"CUDA with its margin free: the whole model there", figures(cuda, 2600 * kMB, true, 16),
       whole(cuda,
             "the other side's check runs on CUDA (GPU 0): 2600 MB free on CUDA (GPU 0), 2000 MB needed, "
             "2600 MB wanted free")},
      {"CUDA short, the encoder fits: split", figures(cuda, 1400 * kMB, true, 8),
       split("the other side's check runs on CPU with its encoder on CUDA (GPU 0): 1400 MB free on CUDA (GPU 0), "
             "2000 MB needed for the whole model, 1400 MB wanted free for its encoder")},
      {"CUDA short, not even the encoder fits: the whole model on the CPU", figures(cuda, 1000 * kMB, true, 8),
       whole(runtime::Cpu{},
             "the other side's check runs on CPU: 1000 MB free on CUDA (GPU 0), 2000 MB needed, "
             "2600 MB wanted free")},
      {"7 threads and too little memory: no room, the int8 files present", figures(cuda, 1500 * kMB, true, 7),
       none(UnheardReason::NoRoom{.free_mb = 1500, .needed_mb = 2600},
            "the other side's check is not loaded: 1500 MB free on CUDA (GPU 0), 2600 MB wanted free")},
      {"8 threads, too little memory, the int8 pair missing: no CPU files", figures(cuda, 1000 * kMB, false, 8),
       none(UnheardReason::NoCpuFiles{.free_mb = 1000, .needed_mb = 2600},
            "the other side's check is not loaded: 1000 MB free on CUDA (GPU 0), 2600 MB wanted free, and its int8 "
            "files for the CPU are missing")},
      {"unknown free memory: the whole model on the GPU, no line", figures(cuda, std::nullopt, false, 0),
       whole(cuda, "")},
      {"a CPU request: on the CPU, no line", figures(runtime::Cpu{}, 9000 * kMB, true, 16),
       none(UnheardReason::OnCpu{}, "")},
  };
  for (const Case& c : cases) EXPECT_EQ(check_choice(c.figures), c.expected) << c.what;

  // The same free memory as in the first row, which splits. An encoder size of 0 rules the split
  // out, and 2300 MB covers the 2000 MB that the whole model needs.
  CheckFigures unreadable = figures(dml, 2300 * kMB, true, 16);
  unreadable.encoder = 0;  // no encoder file: a DirectML model that fits goes whole
  EXPECT_TRUE(std::holds_alternative<CheckChoice::Whole>(check_choice(unreadable).value));
}

TEST(CheckModelLoad, CpuThreadsForALoadMovedOffItsGpu) {
  // Half of 0 and half of 9 both end at the lower bound of 4, 16 gives a plain half of 8, and 64
  // is cut from 32 to 12.
  for (const auto& [parallelism, threads] : std::vector<std::pair<unsigned, int>>{{0, 4}, {9, 4}, {16, 8}, {64, 12}}) {
    EXPECT_EQ(check_load_threads(parallelism), threads) << parallelism;
  }
}

TEST(CheckModelLoad, TheRealModelLoadsOnTheCpuAndTheThreadsSettingsComeBack) {
#ifndef TAVRO_WHISPER_FIXTURES
  GTEST_SKIP() << "the Whisper test models are not built";
#else
  const std::filesystem::path folder = std::filesystem::path(TAVRO_WHISPER_FIXTURES) / "whisper";
  // A value different from the 8 threads that this load works out from a parallelism of 16, so
  // finding 3 afterwards shows that the setting was restored.
  runtime::set_cpu_threads_override(3);
  auto loaded = check_model_load({.folder = folder,
                                  .language = "ko",
                                  .accelerator = runtime::Cpu{},
                                  .requested = runtime::Cuda{.device = 0},
                                  .parallelism = 16});
  ASSERT_TRUE(loaded) << loaded.error().display();
  ASSERT_TRUE(*loaded);
  EXPECT_NE((*loaded)->describe(), "Gone");
  EXPECT_EQ(runtime::cpu_threads_override(), 3);
  EXPECT_FALSE(asr::whisper_tls_flag());
  // The override belongs to the thread, so it is cleared here to keep it from reaching later
  // tests.
  runtime::set_cpu_threads_override(std::nullopt);

  // A folder without the model fails with its error and nothing is created in it.
  base::testing::TempFolder empty;
  // `requested` stays at its Cpu default, so this load sets no thread count of its own.
  auto missing = check_model_load({.folder = empty.path(), .language = "ko"});
  EXPECT_FALSE(missing);
  EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
#endif
}

// Runs placements against a private store, a manual clock and an injected loader. The tests steer
// them through the members below and read the outcome from `loads`, the channel and the store's
// claim.
class PlaceCheckModel : public ::testing::Test {
 protected:
  PlaceCheckModel() {
    env.store = &store;
    env.clock = &clock;
    env.stop = std::make_shared<std::atomic<bool>>(false);
    // Captures the fixture, not the value, so a test may change `threads`, `free`, `speed` or
    // `fail_load` between two placements.
    env.parallelism = [this] { return threads; };
    env.free_memory = [this](const runtime::Accelerator&) { return free; };
    env.load = [this](const CheckModelLoad& load) -> asr::AsrResult<std::unique_ptr<asr::Recognizer>> {
      // Recorded before the failure test, so failed attempts count as well. A count that does not
      // grow shows that a model was reused.
      loads.push_back(load);
      if (fail_load) return std::unexpected(asr::AsrError::model("no decoder here"));
      auto model = std::make_unique<SpeedRecognizer>(speed);
      // Only for comparing identity: the state or the store owns the model and may already have
      // destroyed it.
      last_loaded = model.get();
      return model;
    };
  }

  // Reads `folder` on each call, so a test can point it elsewhere before placing.
  std::optional<CheckOption> whisper() const { return CheckOption{CheckOption::Whisper{.folder = folder.string()}}; }

  // Brings neither a claim nor a shared slot, so the placement has to take the claim from `store`
  // itself.
  std::unique_ptr<ReverseCheck> place(const runtime::Accelerator& requested, std::optional<OtherSidePack> pack,
                                      bool keep_on_gpu = true) {
    return place_check_model(whisper(), pack, true, requested, keep_on_gpu, tx, std::nullopt, nullptr, env);
  }

  base::testing::TempFolder temp;
  // Must follow `temp`, which its initializer uses. The need of 2000 MB plus CUDA's margin gives
  // the 2600 MB seen in the notices.
  std::filesystem::path folder = whisper_folder(temp, 500 * kMB, 642'857'143, true);  // 2000 MB needed
  base::ManualClock clock;
  // Declared after the clock it refers to. States are locals of the tests and go before it, as
  // their hand-over still uses the store.
  KeptSlot store{clock};
  CheckPlaceEnv env;
  base::Sender<Event> tx;
  base::Receiver<Event> rx;
  unsigned threads = 16;
  // Well above the 2600 MB wanted, so by default a GPU request gets the whole model.
  std::optional<std::uint64_t> free = 8000 * kMB;
  asr::DeviceSpeed speed = asr::DeviceSpeed::RealTime;
  bool fail_load = false;
  std::vector<CheckModelLoad> loads;
  const asr::Recognizer* last_loaded = nullptr;

  void SetUp() override { std::tie(tx, rx) = base::unbounded_channel<Event>(); }
};

TEST_F(PlaceCheckModel, AnOtherSideThatIsNotKoreanJapaneseOrChineseGetsNothingAndNoNotice) {
  // The pack is the session's own pair, so it is the language gate that keeps this silent. That
  // gate lies ahead of the claim, which is never taken.
  EXPECT_FALSE(place(runtime::Cuda{.device = 0}, pack_of("es-en")));
  EXPECT_TRUE(loads.empty());
  EXPECT_TRUE(notices_in(rx).empty());
  EXPECT_FALSE(store.claim().held);
}

TEST_F(PlaceCheckModel, GatesAnswerNotLoadedWithoutANoticeAndGiveTheClaimBack) {
  // Taken by the test and passed in, to show that a gate gives back even a claim the placement did
  // not acquire itself.
  const ClaimGuard guard = store.device_claim_wait();
  EXPECT_FALSE(place_check_model(whisper(), std::nullopt, true, runtime::Cuda{}, true, tx,
                                 PlacementClaim{.store = &store, .guard = guard}, nullptr, env));
  EXPECT_FALSE(store.claim().held);
  EXPECT_FALSE(
      place_check_model(whisper(), pack_of("ko-en"), false, runtime::Cuda{}, true, tx, std::nullopt, nullptr, env));
  // Neither the own pair nor a GPU request: the fallback gate ends it before any figures are read.
  EXPECT_FALSE(place(runtime::Cpu{}, pack_of("ko-en", false, true)));  // a found pack on the CPU
  EXPECT_FALSE(
      place_check_model(std::nullopt, pack_of("ko-en"), true, runtime::Cuda{}, true, tx, std::nullopt, nullptr, env));
  EXPECT_TRUE(notices_in(rx).empty());
  EXPECT_TRUE(loads.empty());
}

TEST_F(PlaceCheckModel, ReasonsReachOnlyTheSessionsOwnPair) {
  // Passes the gates and takes the claim before check_choice answers OnCpu, so the claim check at
  // the end covers this path too.
  EXPECT_FALSE(place(runtime::Cpu{}, pack_of("ko-en")));
  EXPECT_FALSE(place_check_model(CheckOption{CheckOption::NotInstalled{}}, pack_of("ja-en"), true, runtime::Cuda{},
                                 true, tx, std::nullopt, nullptr, env));
  EXPECT_FALSE(place(runtime::Cpu{}, pack_of("ko-en", false)));  // another pack of the session: silent
  EXPECT_EQ(notices_in(rx),
            (std::vector<Notice>{unheard("ko", UnheardReason::OnCpu{}), unheard("ja", UnheardReason::NotInstalled{})}));
  EXPECT_TRUE(loads.empty());
  EXPECT_FALSE(store.claim().held);
}

TEST_F(PlaceCheckModel, NoCpuFilesIsToldAndLoggedAndTheClaimIsFree) {
  base::LogCapture log;
  // Removing one of the two int8 files is enough for the pair to count as missing.
  std::filesystem::remove(folder / asr::kWhisperDecoderInt8File);
  // Exactly the minimum for the CPU, which leaves the files as the only obstacle; with 7 the
  // reason would be NoRoom.
  threads = 8;
  free = 1000 * kMB;
  EXPECT_FALSE(place(runtime::Cuda{.device = 0}, pack_of("ko-en")));
  EXPECT_EQ(notices_in(rx),
            (std::vector<Notice>{unheard("ko", UnheardReason::NoCpuFiles{.free_mb = 1000, .needed_mb = 2600})}));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.lines()[0].ends_with(", and its int8 files for the CPU are missing")) << log.lines()[0];
  EXPECT_FALSE(store.claim().held);
}

TEST_F(PlaceCheckModel, AGpuModelIsBuiltWithItsPlacementAndClaim) {
  const runtime::Accelerator cuda = runtime::Cuda{.device = 0};
  auto state = place(cuda, pack_of("ko-en"));
  ASSERT_TRUE(state);
  // The state owns the very model the loader returned, with no wrapper, because no shared slot
  // took part.
  EXPECT_EQ(state->model.get(), last_loaded);
  EXPECT_EQ(state->runs_on, RunsOn::Gpu);
  EXPECT_EQ(state->pack_origin, PackOrigin::OwnPair);
  ASSERT_TRUE(state->placement);
  EXPECT_EQ(*state->placement, (CheckPlacement{.folder = folder.string(), .language = "ko", .accelerator = cuda}));
  ASSERT_TRUE(state->claim);
  // The claim is still held after placing: it now belongs to the state and ends with it.
  EXPECT_TRUE(store.claim_is(state->claim->guard));
  EXPECT_EQ(store.claim().device, cuda);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].accelerator, cuda);
  EXPECT_FALSE(loads[0].encoder);
  EXPECT_TRUE(notices_in(rx).empty());
}

TEST_F(PlaceCheckModel, ASplitModelRunsOnTheCpuInsteadOfTheGpu) {
  const runtime::Accelerator dml = runtime::DirectMl{.device = 0};
  // Enough for the whole model on DirectML, which wants 2000 MB, but under 2600 MB, so the encoder
  // goes to the GPU and the decoder to the CPU.
  free = 2300 * kMB;
  // Accepted because the decoder runs on the CPU; the same speed is refused for a whole GPU model.
  speed = asr::DeviceSpeed::Limited;
  auto state = place(dml, pack_of("ja-en", false));
  ASSERT_TRUE(state);
  EXPECT_EQ(state->runs_on, RunsOn::CpuInsteadOfGpu);
  EXPECT_EQ(state->pack_origin, PackOrigin::SessionPack);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].accelerator, runtime::Accelerator{runtime::Cpu{}});
  EXPECT_EQ(loads[0].encoder, dml);
  EXPECT_EQ(loads[0].parallelism, 16u);
}

TEST_F(PlaceCheckModel, LoadFailuresAndSlowModelsAreToldAndLoadNothing) {
  fail_load = true;
  // Must give the claim back, or the next placement would wait for it without end, since `stop`
  // never rises here.
  EXPECT_FALSE(place(runtime::Cuda{}, pack_of("ko-en")));
  fail_load = false;
  // The load itself succeeds this time; the speed test afterwards turns the model away and reports
  // OnCpu.
  speed = asr::DeviceSpeed::Limited;  // too slow for a GPU placement
  EXPECT_FALSE(place(runtime::Cuda{}, pack_of("ko-en")));
  EXPECT_EQ(notices_in(rx),
            (std::vector<Notice>{unheard("ko", UnheardReason::Failed{"unexpected model: no decoder here"}),
                                 unheard("ko", UnheardReason::OnCpu{})}));
  EXPECT_FALSE(store.claim().held);
}

TEST_F(PlaceCheckModel, TheHandedOverModelIsTakenByTheNextPlacementWithoutALoad) {
  auto first = place(runtime::Cuda{}, pack_of("ko-en"));
  ASSERT_TRUE(first);
  const asr::Recognizer* model = first->model.get();
  // Dropping the state also frees the claim, without which the second placement could not start.
  first.reset();  // the hand-over keeps it
  EXPECT_FALSE(store.claim().held);
  auto second = place(runtime::Cuda{}, pack_of("ko-en"));
  ASSERT_TRUE(second);
  // The same address and a single load together show that the store handed the model on.
  EXPECT_EQ(second->model.get(), model);
  EXPECT_EQ(loads.size(), 1u);
}

TEST_F(PlaceCheckModel, WithoutKeepOnGpuAGpuModelIsDroppedAtTheHandOver) {
  auto state = place(runtime::Cuda{}, pack_of("ko-en"), false);
  ASSERT_TRUE(state);
  // No recorded placement means the hand-over has nothing to keep the model under, so it is
  // dropped.
  EXPECT_FALSE(state->placement);
  state.reset();
  EXPECT_FALSE(store.claim().held);
  EXPECT_EQ(store.kept_number(), 0u);
  // The state lives only for this statement, and a second load is expected because nothing was
  // kept.
  ASSERT_TRUE(place(runtime::Cuda{}, pack_of("ko-en"), false));
  EXPECT_EQ(loads.size(), 2u);
}

TEST_F(PlaceCheckModel, AStopWhileWaitingForTheClaimAnswersNotLoadedWithoutANotice) {
  // Held until the end of the test, so the placement can get out of its wait only through the
  // stop.
  const ClaimGuard held = store.device_claim_wait();  // another session's model
  std::unique_ptr<ReverseCheck> placed;
  std::thread placing([&] { placed = place(runtime::Cuda{}, pack_of("ko-en")); });
  // May happen before or after the thread starts waiting; the answer is the same, so no further
  // timing is needed.
  env.stop->store(true);
  // Joining first makes it safe to read `placed`, `loads` and the channel from this thread.
  placing.join();
  EXPECT_FALSE(placed);
  EXPECT_TRUE(loads.empty());
  EXPECT_TRUE(notices_in(rx).empty());
  EXPECT_TRUE(store.claim_is(held));  // the holder's claim is untouched
  store.waiter_slot_release(held);
}

TEST_F(PlaceCheckModel, TheTurnsUseTheSystemRecognizerForTheOwnPairOnly) {
  // Replaces the system recognizer, which does not go through env.load; that is why `loads` stays
  // empty to the end.
  env.system_load = [](std::string_view) -> asr::AsrResult<std::unique_ptr<asr::Recognizer>> {
    return std::make_unique<SpeedRecognizer>(asr::DeviceSpeed::RealTime);
  };
  const auto turns = std::make_shared<const Turns>();
  const CheckOption option{CheckOption::Turns{.turns = turns}};
  // A Cpu request for English: the turns skip both the language gate and check_choice, which would
  // refuse it.
  auto state = place_check_model(option, pack_of("en-es"), true, runtime::Cpu{}, true, tx, std::nullopt, nullptr, env);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->turns, turns);
  EXPECT_EQ(state->runs_on, RunsOn::Cpu);
  EXPECT_FALSE(state->claim);
  EXPECT_FALSE(state->placement);
  // Without the own pair the turns are refused before the recognizer is loaded.
  EXPECT_FALSE(
      place_check_model(option, pack_of("en-es", false), true, runtime::Cpu{}, true, tx, std::nullopt, nullptr, env));
  EXPECT_TRUE(loads.empty());
}

TEST_F(PlaceCheckModel, APreloadFillsTheStoreForTheSessionsPlacement) {
  const ClaimGuard guard = store.device_claim_wait();
  // The preload takes over this claim, and the state it drops at once returns the claim and leaves
  // the model in the store.
  check_model_preload(whisper(), pack_of("ko-en"), true, runtime::Cuda{}, {.store = &store, .guard = guard}, env);
  EXPECT_FALSE(store.claim().held);
  auto state = place(runtime::Cuda{}, pack_of("ko-en"));
  ASSERT_TRUE(state);
  // Still one load, the preload's own, so the session's placement took the kept model.
  EXPECT_EQ(loads.size(), 1u);

  // Not warm: only the claim goes back.
  state.reset();
  // Can return only because the state was dropped just before; while alive, it held the claim.
  const ClaimGuard again = store.device_claim_wait();
  check_model_preload(whisper(), pack_of("ko-en"), false, runtime::Cuda{}, {.store = &store, .guard = again}, env);
  EXPECT_FALSE(store.claim().held);
  EXPECT_EQ(loads.size(), 1u);
}

TEST_F(PlaceCheckModel, AMissingFolderNeedsNothingAndCreatesNothing) {
  folder = temp / "absent";
  // Above the 600 MB margin that CUDA wants when the need is 0, so the placement goes ahead and
  // reaches the injected loader, which ignores the folder.
  free = 700 * kMB;  // a need of 0 leaves only the margin
  ASSERT_TRUE(place(runtime::Cuda{}, pack_of("ko-en")));
  // Reading sizes and file names from an absent folder must not create it.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace tavro::engine
