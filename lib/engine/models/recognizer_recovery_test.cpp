// The failure policy: notices per run of failures, reloads on the CPU at the third failure in a row (at most
// two), the count starting again after a success, and the Whisper replacement of a failing recognizer.
#include "engine/models/recognizer_recovery.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asr/whisper/whisper.h"
#include "engine/mic_share.h"
#include "engine/notice.h"
#include "engine/shared_mic/lent.h"
#include "engine/testing/fake_services.h"
#include "engine/testing/speed_recognizer.h"

namespace tavro::engine {
namespace {

using testing::SpeedRecognizer;

// Calls recover_recognizer_failure directly, with the state, recognizer set, channel and reload
// parts all owned by the fixture, so no session loop runs. Only reload_.load is filled in here; a
// test that wants the Whisper replacement sets fallback and replan itself.
class RecoveryTest : public ::testing::Test {
 protected:
  RecoveryTest() {
    auto [tx, rx] = base::unbounded_channel<Event>();
    events_tx_ = std::move(tx);
    events_rx_ = std::move(rx);
    set_.main = std::make_unique<SpeedRecognizer>(asr::DeviceSpeed::RealTime);
    reload_.load = [this](const SessionConfig& config, const runtime::Accelerator& main,
                          const std::optional<runtime::Accelerator>& check) -> Result<RecognizerSet> {
      // Writes each request as one string: the source, then where the main recognizer goes, then "
      // cpu" once more if a check accelerator was given and is the CPU. "en cpu cpu" thus means
      // both on the CPU, while "en cpu" would mean that the check was absent or elsewhere.
      loads_.push_back(config.pack.source + (std::holds_alternative<runtime::Cpu>(main) ? " cpu" : " gpu") +
                       (check && std::holds_alternative<runtime::Cpu>(*check) ? " cpu" : ""));
      // The flag has to be read inside the load, because it is back to false by the time the
      // caller can look.
      window_during_load_ = asr::whisper_tls_flag();
      // The request is already recorded at this point, so loads_ counts failed attempts too.
      if (load_error_) return std::unexpected(Error{ErrorKind::Io, *load_error_});
      RecognizerSet set;
      set.main = std::make_unique<SpeedRecognizer>(new_speed_);
      return set;
    };
    starting_.pack = {.source = "en", .target = "ko"};
  }

  // The error text stays "boom" throughout, so a different text in the result must come from the
  // reload and not from the failure being handled.
  Result<void> fail() {
    const Error boom{ErrorKind::Unavailable, "boom"};
    return recover_recognizer_failure(state_, boom, set_, starting_, events_tx_, reload_);
  }

  // Drains what is queued without waiting. A second call therefore sees only the events sent since
  // the first, which lets a test check the notices of one failure at a time.
  std::vector<Event> events() {
    std::vector<Event> all;
    while (auto event = events_rx_.try_recv()) all.push_back(std::move(*event));
    return all;
  }

  base::Sender<Event> events_tx_;
  base::Receiver<Event> events_rx_;
  RecognizerSet set_;
  RecognizerReload reload_;
  RecoveryState state_;
  SessionConfig starting_;
  std::vector<std::string> loads_;
  std::optional<std::string> load_error_;
  // Speed of the recognizer that the next load returns. The one in set_ at the start is RealTime,
  // so Limited marks a recognizer that came from a reload.
  asr::DeviceSpeed new_speed_ = asr::DeviceSpeed::RealTime;
  bool window_during_load_ = false;
};

// Follows one run of failures step by step, draining the events after each: the first gives a
// notice, the second none, the third reloads. The order of the three reload notices is part of the
// check, since the vectors are compared element by element.
TEST_F(RecoveryTest, ThreeFailuresInARowSkipThenStaySilentThenReloadOnTheCpu) {
  // The Limited speed is what the last notice of the reload, RecognitionSlow with too_slow false,
  // reports on.
  new_speed_ = asr::DeviceSpeed::Limited;
  set_.terms = {"Tavro"};
  ASSERT_TRUE(fail());
  EXPECT_EQ(events(), (std::vector<Event>{notice_event(Notice::RecognitionSkipped{.error = "boom"})}));
  ASSERT_TRUE(fail());
  EXPECT_TRUE(events().empty());
  ASSERT_TRUE(fail());
  EXPECT_EQ(events(), (std::vector<Event>{notice_event(Notice::RecognitionReloaded{.error = "boom"}),
                                          notice_event(Notice::RecognitionOn{.accelerator = "CPU"}),
                                          notice_event(Notice::RecognitionSlow{.too_slow = false})}));
  EXPECT_EQ(loads_, (std::vector<std::string>{"en cpu cpu"}));
  EXPECT_TRUE(window_during_load_) << "a Whisper encoder reloads with the CPU window";
  EXPECT_FALSE(asr::whisper_tls_flag()) << "and the thread's flag is back";
  // The load gives its new recognizer no terms, so finding them here shows that the recovery
  // handed them over from the old set.
  EXPECT_EQ(static_cast<SpeedRecognizer&>(*set_.main).terms, (std::vector<std::string>{"Tavro"})) << "terms go along";
  EXPECT_EQ(set_.terms, (std::vector<std::string>{"Tavro"})) << "and stay in the new set";
}

// Each case plays a number of failures against a fresh state and counts the reloads. Failures 3
// and 6 of an unbroken run use up the two reloads, so failure 9 has none left and returns the
// error.
TEST_F(RecoveryTest, FailuresGiveUpOnlyWhenTheyComeInARow) {
  struct Case {
    const char* name;
    int failures;
    int success_every;  // a success after this many failures; 0: none
    bool gives_up;
    std::size_t reloads;
  };
  // With a success after every second failure the run goes 1, 2, 1, 2 and so on, never reaching
  // three, hence no reload. With a single success after the eighth, reloads have happened at 3 and
  // 6, but the ninth failure counts as the first of a new run and the session goes on.
  const Case cases[] = {
      {"3 in a row", 3, 0, false, 1},
      {"6 in a row", 6, 0, false, 2},
      {"9 in a row: the ninth ends the session", 9, 0, true, 2},
      {"9 with a success after every second", 9, 2, false, 0},
      {"9 with one success after the eighth", 9, 8, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is shared by all cases of the loop, so the count of failures and the recorded
    // loads must be cleared, or a case would inherit the run of the one before.
    state_ = {};
    loads_.clear();
    bool gave_up = false;
    for (int i = 1; i <= c.failures; ++i) {
      auto handled = fail();
      if (!handled) {
        // Giving up passes on the recognizer's own error, unlike a failed reload, which reports
        // the reload's error.
        EXPECT_EQ(handled.error().message, "boom");
        // Giving up is accepted only at the last failure of the case; an error at, say, failure 6
        // of 9 is caught here even if the totals below would match.
        EXPECT_EQ(i, c.failures);
        gave_up = true;
      }
      // The test for zero comes first because it also guards the remainder against a division by
      // zero. The success is reported after failure i was handled, so it affects the count from
      // failure i + 1 on.
      if (c.success_every && i % c.success_every == 0) recognition_succeeded(state_);
    }
    EXPECT_EQ(gave_up, c.gives_up);
    EXPECT_EQ(loads_.size(), c.reloads);
    (void)events();
  }
}

// The first two failures need no load and succeed; the third tries one, which fails. The terms
// must survive that, as must the thread's flag, which is put back on the error path as well as
// after a good load.
TEST_F(RecoveryTest, AFailedReloadEndsWithItsOwnTextAndKeepsTheTerms) {
  load_error_ = "no model files";
  set_.terms = {"Tavro"};
  ASSERT_TRUE(fail());
  ASSERT_TRUE(fail());
  EXPECT_EQ(fail().error().message, "no model files");
  EXPECT_EQ(set_.terms, (std::vector<std::string>{"Tavro"}));
  EXPECT_FALSE(asr::whisper_tls_flag());
}

// With a fallback present, the third failure goes to replan with the fallback's configuration, and
// load is not called. The next three failures reload on the CPU, and that reload must use the
// replacement's configuration rather than the one the session began with.
TEST_F(RecoveryTest, ARecognizerWithAWhisperFallbackIsReplacedFirstAndTheFallbackReloadedNext) {
  std::vector<std::string> plans;
  reload_.fallback = [](const SessionConfig& starting) -> std::optional<SessionConfig> {
    SessionConfig whisper = session_config_clone(starting);
    // A marker rather than a real language code: it shows in plans and loads_ which configuration
    // was handed on.
    whisper.pack.source = "en-whisper";
    return whisper;
  };
  reload_.replan = [&](const SessionConfig& config) -> Result<RecognizerSet> {
    plans.push_back(config.pack.source);
    RecognizerSet set;
    set.main = std::make_unique<SpeedRecognizer>(asr::DeviceSpeed::RealTime);
    return set;
  };
  set_.terms = {"Kotlin"};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(fail());
  EXPECT_EQ(static_cast<SpeedRecognizer&>(*set_.main).terms, (std::vector<std::string>{"Kotlin"}));
  EXPECT_EQ(set_.terms, (std::vector<std::string>{"Kotlin"}));
  const auto replaced = events();
  // Three failures leave two events: the notice of the first failure and the retry of the third,
  // as the second is silent. The size is asserted before back() is used, which needs a vector that
  // is not empty.
  ASSERT_EQ(replaced.size(), 2u);
  EXPECT_EQ(replaced.back(), notice_event(Notice::RecognizerRetry{.error = "boom"}));
  EXPECT_EQ(plans, (std::vector<std::string>{"en-whisper"}));
  EXPECT_TRUE(loads_.empty()) << "a replacement, not a reload";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(fail());
  EXPECT_EQ(loads_, (std::vector<std::string>{"en-whisper cpu cpu"})) << "the sixth reloads the fallback";
  // Still one plan after six failures: the replacement happens once, and the later failures go to
  // load.
  EXPECT_EQ(plans.size(), 1u);
}

// The reload's own loader: a Whisper set reloaded on the CPU during a session on one microphone is the one the
// other person's session borrows; nothing else is lent.
TEST(RecognizerLoading, AWhisperReloadedOnTheCpuOnOneMicrophoneIsLentAgain) {
  struct Case {
    std::string source;
    std::uint8_t kind;
    MicShareMode mode;
    bool lent;
  };
  // Lending needs both the Lend mode and a Whisper recognizer. The kind may follow from the
  // language, as for "ko", or be set outright, as in the second case, where it overrides the
  // Parakeet that "en" would otherwise get.
  const Case cases[] = {
      {"ko", kRecognizerByLanguage, MicShareMode::Lend, true},  // Whisper by language
      {"en", static_cast<std::uint8_t>(asr::RecognizerKind::Whisper), MicShareMode::Lend, true},
      {"en", kRecognizerByLanguage, MicShareMode::Lend, false},  // Parakeet
      {"ko", kRecognizerByLanguage, MicShareMode::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " " + std::to_string(c.kind) + " " + std::to_string(static_cast<int>(c.mode)));
    auto [events_tx, events_rx] = base::unbounded_channel<Event>();
    SessionConfig starting;
    starting.pack = {.source = c.source, .target = "ja"};
    starting.recognizer_kind = c.kind;
    starting.mic_share = new_mic_share();
    starting.mic_share_mode = c.mode;
    RecognizerSet set;
    // lend_whisper takes the recognizer over and returns what the set shall hold: a handle to the
    // lent one, or the recognizer itself when nothing is lent.
    set.main = lend_whisper(starting, std::make_unique<SpeedRecognizer>(asr::DeviceSpeed::RealTime));
    ASSERT_EQ(weak_recognizer_alive(*starting.mic_share), c.lent) << "lent at the loop's start";

    // Captured by reference in reload.load below, so it must outlive the calls made through
    // reload; both live for one pass of the loop.
    LanguageLoads loads;
    loads.load = [](asr::RecognizerKind, const std::filesystem::path&, std::string_view,
                    const runtime::Accelerator&) -> asr::AsrResult<std::unique_ptr<asr::Recognizer>> {
      // Limited, while the recognizer at the start is RealTime, so the speed read through the
      // share tells the new one from the old.
      return std::make_unique<SpeedRecognizer>(asr::DeviceSpeed::Limited);
    };
    RecognizerReload reload;
    reload.load = [&loads](const SessionConfig& config, const runtime::Accelerator& main,
                           const std::optional<runtime::Accelerator>& check) {
      return load_language_recognizers_using(config, main, check, loads);
    };
    RecoveryState state;
    const Error boom{ErrorKind::Unavailable, "boom"};
    // Three failures on a fresh state bring exactly one reload, which the assertion after the loop
    // confirms before the share is examined.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(recover_recognizer_failure(state, boom, set, starting, events_tx, reload));
    ASSERT_EQ(state.reloads, 1u);

    // The share holds only a weak reference, so lock() gives null once no one owns the lent
    // recognizer. The shared pointer obtained here keeps the cell alive for the checks that
    // follow.
    std::shared_ptr<LentCell> cell = starting.mic_share->lent.lock();
    ASSERT_EQ(cell != nullptr, c.lent) << "the reloaded recognizer is lent, and the one it replaced is gone";
    if (cell) {
      EXPECT_EQ(cell->recognizer->speed(), asr::DeviceSpeed::Limited) << "the share lends the reloaded one";
      // A null cast means that main is of another type than the recognizer the loader made, that
      // is, the handle wrapped around it.
      EXPECT_EQ(dynamic_cast<SpeedRecognizer*>(set.main.get()), nullptr) << "the set holds the lent handle";
    } else {
      EXPECT_NE(dynamic_cast<SpeedRecognizer*>(set.main.get()), nullptr) << "the set holds the recognizer itself";
    }
  }
}

// The set holds another recognizer and both check folders are filled in throughout, so the answer
// depends on the source language and the recognizer kind alone.
TEST(RecognizerLoading, TheCheckRecognizerIsOnlyAParakeetSessionsOwnLanguagesModel) {
  SessionConfig config;
  config.english_fallback_folder = "/models/en-check";
  config.spanish_fallback_folder = "/models/es-check";
  RecognizerSet set;
  set.others.push_back(std::make_unique<SpeedRecognizer>(asr::DeviceSpeed::RealTime));
  struct Case {
    std::string source;
    std::uint8_t kind;
    bool check;
  };
  // The two languages are matched differently: "es-MX" counts as Spanish despite its region, while
  // "en-US" does not count as English here.
  const Case cases[] = {
      {"en", kRecognizerByLanguage, true},
      {"en-US", kRecognizerByLanguage, false},  // exactly "en"
      {"es-MX", kRecognizerByLanguage, true},
      {"ko", kRecognizerByLanguage, false},  // Whisper by language
      {"en", static_cast<std::uint8_t>(asr::RecognizerKind::Whisper), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    config.pack.source = c.source;
    config.recognizer_kind = c.kind;
    EXPECT_EQ(check_recognizer(set, config) != nullptr, c.check);
  }
}

// The loader of the eight-bit pair is used for the check model only when the language is English
// and the check runs on the CPU. Otherwise, or when there is no pair, the check model goes through
// the ordinary loader after the main one.
TEST(RecognizerLoading, AnEnglishCheckModelOnTheCpuLoadsFromItsEightBitPair) {
  struct Case {
    const char* name;
    std::string source;
    runtime::Accelerator check;
    // Whether the int8 hook finds a pair. It is true for the GPU and Spanish cases as well, to
    // show that the pair is passed over there even though it exists.
    bool has_int8;
    std::vector<std::string> loads;  // what the ordinary loader was asked for
    std::string check_model;         // the check recognizer the set ends up with
  };
  const Case cases[] = {
      {"English on the CPU with the pair", "en", runtime::Cpu{}, true, {"/m/main on CPU"}, "int8 /m/en-check"},
      {"English on the CPU without it",
       "en",
       runtime::Cpu{},
       false,
       {"/m/main on CPU", "/m/en-check on CPU"},
       "/m/en-check"},
      {"English on a GPU",
       "en",
       runtime::DirectMl{.device = 0},
       true,
       {"/m/main on CPU", "/m/en-check on DirectML (GPU 0)"},
       "/m/en-check"},
      {"Spanish on the CPU", "es", runtime::Cpu{}, true, {"/m/main on CPU", "/m/es-check on CPU"}, "/m/es-check"},
  };
  SessionConfig config;
  // Set outright so that the language does not choose the kind; a check recognizer belongs to
  // Parakeet sessions only.
  config.recognizer_kind = static_cast<std::uint8_t>(asr::RecognizerKind::Parakeet);
  config.recognizer_folder.path = "/m/main";
  config.english_fallback_folder = "/m/en-check";
  config.spanish_fallback_folder = "/m/es-check";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.pack.source = c.source;
    std::vector<std::string> loads;
    LanguageLoads with{
        .load = [&loads](asr::RecognizerKind, const std::filesystem::path& folder, std::string_view,
                         const runtime::Accelerator& on) -> asr::AsrResult<std::unique_ptr<asr::Recognizer>> {
          loads.push_back(folder.string() + " on " + runtime::accelerator_fmt(on));
          // The name given here is what describe() returns, so a check model called "/m/en-check"
          // came through this loader and one called "int8 /m/en-check" through the other.
          return std::make_unique<testing::FakeRecognizer>(folder.string(), nullptr);
        },
        .int8 = [&c](const std::filesystem::path& folder)
            -> std::optional<asr::AsrResult<std::unique_ptr<asr::Recognizer>>> {
          // An empty optional means that there is no pair, and sends the check model to the
          // ordinary loader. It differs from an optional holding an error, which means that the
          // pair is there but failed.
          if (!c.has_int8) return std::nullopt;
          return std::unique_ptr<asr::Recognizer>(
              std::make_unique<testing::FakeRecognizer>("int8 " + folder.string(), nullptr));
        },
    };
    auto set = load_language_recognizers_using(config, runtime::Cpu{}, c.check, with);
    ASSERT_TRUE(set) << set.error().message;
    EXPECT_EQ(loads, c.loads);
    ASSERT_EQ(set->others.size(), 1u);
    EXPECT_EQ(set->others[0]->describe(), c.check_model);
  }
}

// The ordinary loader would accept the same folder, so the failure shows that a broken pair is not
// quietly replaced by the ordinary model. The whole load fails, although the main recognizer
// loaded.
TEST(RecognizerLoading, AFailingEightBitCheckModelFailsTheLoadWithItsText) {
  SessionConfig config;
  config.recognizer_kind = static_cast<std::uint8_t>(asr::RecognizerKind::Parakeet);
  config.pack.source = "en";
  config.english_fallback_folder = "/m/en-check";
  LanguageLoads with{
      .load = [](asr::RecognizerKind, const std::filesystem::path& folder, std::string_view,
                 const runtime::Accelerator&) -> asr::AsrResult<std::unique_ptr<asr::Recognizer>> {
        return std::make_unique<testing::FakeRecognizer>(folder.string(), nullptr);
      },
      .int8 = [](const std::filesystem::path&) -> std::optional<asr::AsrResult<std::unique_ptr<asr::Recognizer>>> {
        // The optional is filled, with an error inside, which is the case of a pair that exists
        // but cannot be loaded.
        return asr::AsrResult<std::unique_ptr<asr::Recognizer>>(std::unexpected(asr::AsrError::model("bad int8")));
      },
  };
  auto set = load_language_recognizers_using(config, runtime::Cpu{}, runtime::Accelerator{runtime::Cpu{}}, with);
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().message, asr::AsrError::model("bad int8").display());
}

// Of three calls only the second meets both conditions. The first has a Whisper language but does
// not lend, the third lends but "en" means Parakeet; neither may reach set_previous.
TEST(RecognizerLoading, ThePreviousLineIsPassedOnlyToALentWhisper) {
  struct Previous final : asr::Recognizer {
    std::string describe() const override { return "Previous"; }
    asr::AsrResult<asr::Transcript> transcribe(std::span<const float>) override { return asr::Transcript{}; }
    void set_previous(std::string_view language, std::string_view text) override {
      // Joins language and text with a colon, so one string shows that both arguments arrived and
      // in the right order, as in "ko:네".
      seen.push_back(std::string(language) + ":" + std::string(text));
    }
    std::vector<std::string> seen;
  };
  SessionConfig config;
  config.pack.source = "ko";
  Previous main;
  pass_previous_text(config, main, "ko", "안녕");
  config.mic_share_mode = MicShareMode::Lend;
  pass_previous_text(config, main, "ko", "네");
  config.pack.source = "en";
  pass_previous_text(config, main, "en", "hi");
  EXPECT_EQ(main.seen, (std::vector<std::string>{"ko:네"}));
}

}  // namespace
}  // namespace tavro::engine
