// The built-in voice over tiny models whose "waveform" tells what reached them:
// [ids count, style[0][0], speed, first id, last id, sum of ids, 1 full / 2 quantized] per run.
#include "speech/builtin_voice.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/log.h"
#include "base/testing/temp_folder.h"
#include "runtime/cpu_features.h"
#include "speech/builtin/style_rows.h"
#include "speech/testing/builtin_voice_folder.h"
#include "speech/testing/english_voice_folder.h"

namespace tavro::speech {
namespace {

namespace fs = std::filesystem;

// Must match the number of ModelRun's fields, since runs_of cuts the samples by it.
constexpr std::size_t kRun = 7;  // values a run appends
constexpr float kFull = 1, kQuantized = 2;

std::string style_bytes(std::size_t rows) { return testing::builtin_style_bytes(rows); }

fs::path fixture(std::string_view name) { return testing::builtin_fixture(name); }

// A fixed phoneme string, for the cuts and the ids.
class FixedG2p final : public G2p {
 public:
  explicit FixedG2p(std::string phonemes) : phonemes_(std::move(phonemes)) {}
  // Ignores the text it is given, so a test decides exactly which symbols reach the chunker.
  std::string phonemize(std::string_view) const override { return phonemes_; }

 private:
  std::string phonemes_;
};

// ModelRun: one model run as the waveform reports it.
struct ModelRun {
  // The order is that of the waveform values; runs_of fills the fields by position.
  float ids = 0, style = 0, speed = 0, first = 0, last = 0, sum = 0, model = 0;
};

// Cuts the joined samples back into runs of seven: 14 samples make two. A length that is not a
// multiple of seven fails the test, and the incomplete tail is left out instead of being read past
// its end.
std::vector<ModelRun> runs_of(const AudioChunk& chunk) {
  std::vector<ModelRun> runs;
  EXPECT_EQ(chunk.samples.size() % kRun, 0u);
  for (std::size_t at = 0; at + kRun <= chunk.samples.size(); at += kRun) {
    const float* v = chunk.samples.data() + at;
    runs.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
  }
  return runs;
}

class BuiltinVoiceTest : public ::testing::Test {
 protected:
  BuiltinVoiceTest() { populate(folder_); }
  // The override outlives a single voice, so it is cleared here to keep one test's setting from
  // reaching the next.
  ~BuiltinVoiceTest() override { runtime::set_lacks_vnni_override(std::nullopt); }

  // populate: a whole voice folder: both models, the symbols, four voices, the English dictionaries.
  static void populate(const base::testing::TempFolder& folder) { testing::builtin_voice_populate(folder); }

  // Without `as` the file keeps its fixture name. Overwriting is needed because populate has
  // already put both models in the folder.
  void copy_model(std::string_view name, std::string_view as = "") {
    fs::copy_file(fixture(name), folder_ / (as.empty() ? name : as), fs::copy_options::overwrite_existing);
  }

  // load: the voice of `code`, or a failed test.
  std::optional<BuiltinVoice> load(std::string_view code = "es", bool prefer_full = false,
                                   std::optional<std::string_view> requested = std::nullopt) {
    auto voice = builtin_voice_load(folder_.path(), code, prefer_full, requested);
    // The message is evaluated only when the check fails, so error() is not called on a voice that
    // loaded.
    EXPECT_TRUE(voice) << voice.error().display();
    // EXPECT does not end the test, so the caller gets an empty optional and has to assert on it.
    if (!voice) return std::nullopt;
    return std::move(*voice);
  }

  // speak: the runs for a fixed phoneme string.
  std::vector<ModelRun> speak(BuiltinVoice& voice, std::string phonemes, double speed = 1.0) {
    // Replaces the voice's reader for good: later calls on the same voice keep this fixed string
    // until another one is set. The loaded language therefore hardly matters to these tests.
    voice.front_end = std::make_unique<FixedG2p>(std::move(phonemes));
    auto spoken = builtin_voice_speak(voice, "ignored", speed);
    EXPECT_TRUE(spoken) << spoken.error().display();
    if (!spoken) return {};
    EXPECT_EQ(spoken->rate, 24000u);
    return runs_of(*spoken);
  }

  base::testing::TempFolder folder_{"tavro-builtin-voice"};
};

TEST_F(BuiltinVoiceTest, SpeaksTheLineThroughBothLoadPaths) {
  for (bool lacks : {false, true}) {
    // Set before loading, because builtin_voice_load asks for the flag once and passes it to the
    // session.
    runtime::set_lacks_vnni_override(lacks);
    base::LogCapture log;
    auto voice = load("en");
    ASSERT_TRUE(voice);
    auto spoken = builtin_voice_speak(*voice, "On the 21st, $3.75", 1.0);
    ASSERT_TRUE(spoken) << spoken.error().display();
    auto runs = runs_of(*spoken);
    ASSERT_EQ(runs.size(), 1u);
    // The line has 18 characters, which with the two added zeros would make 20 ids; more than that
    // means the numbers grew into words.
    EXPECT_GT(runs[0].ids, 20) << "the numbers are read out";
    EXPECT_EQ(runs[0].model, kQuantized);
    // The first and last ids are the zeros that builtin_voice_speak puts around each chunk.
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_EQ(runs[0].last, 0);
    if (lacks) {
      EXPECT_THAT(log.lines(),
                  ::testing::ElementsAre(
                      "tavro-speech: the voice model loads with uint8 weights (this processor has no VNNI)"));
    } else {
      EXPECT_THAT(log.lines(), ::testing::IsEmpty());
    }
  }
}

TEST_F(BuiltinVoiceTest, AQuantizedModelWithoutInt8WeightsLoadsAsItIs) {
  // The full model under the quantized name: the name alone starts the rewrite, which then finds
  // nothing to change.
  copy_model("model.onnx", "model_quantized.onnx");
  runtime::set_lacks_vnni_override(true);
  base::LogCapture log;
  auto voice = load();
  ASSERT_TRUE(voice);
  EXPECT_THAT(log.lines(), ::testing::ElementsAre(
                               "tavro-speech: the voice model has no int8 weights to turn uint8: loaded as it is"));
  // The model's own mark shows that the unchanged bytes were loaded.
  EXPECT_EQ(speak(*voice, "a").at(0).model, kFull);
}

TEST_F(BuiltinVoiceTest, ChoosesTheModelFile) {
  // With both files present the preference decides; further down, with one file left, that file is
  // taken against the preference.
  auto quantized = load("es", false);
  auto full = load("es", true);
  ASSERT_TRUE(quantized && full);
  EXPECT_EQ(speak(*quantized, "a").at(0).model, kQuantized);
  EXPECT_EQ(speak(*full, "a").at(0).model, kFull);
  fs::remove(folder_ / "model_quantized.onnx");
  auto only_full = load("es", false);
  ASSERT_TRUE(only_full);
  EXPECT_EQ(speak(*only_full, "a").at(0).model, kFull);
  // Puts the quantized model back before the full one goes, so that the folder holds exactly the
  // other file.
  copy_model("model_quantized.onnx");
  fs::remove(folder_ / "model.onnx");
  auto only_quantized = load("es", true);
  ASSERT_TRUE(only_quantized);
  EXPECT_EQ(speak(*only_quantized, "a").at(0).model, kQuantized);
}

TEST_F(BuiltinVoiceTest, CutsLongPhonemesIntoChunks) {
  auto voice = load();
  ASSERT_TRUE(voice);
  // 510 symbols is the most that one chunk takes, so this string just fits and one more symbol
  // starts a second run.
  const std::string a510(510, 'a');
  std::string marked(600, 'a');
  // Both marks lie within the first 510 symbols. The cut falls after the full stop at index 300
  // and not after the later comma: the first run has symbols 0 to 300, which is 301, and the
  // second the remaining 299.
  marked[300] = '.';
  marked[505] = ',';
  const struct {
    const char* name;
    std::string phonemes;
    std::vector<float> ids;  // ids of each run, without the two zeros
  } cases[] = {
      {"510 scalars", a510, {510}},
      {"511 scalars", a510 + "b", {510, 1}},
      {"marks at 300 and 505", marked, {301, 299}},
      {"600 without marks", std::string(600, 'a'), {510, 90}},
      {"unknown symbols only in one chunk", std::string(510, 'Z') + "aaa", {3}},
      {"some symbols unknown", "aXbY", {2}},
      {"ids are case-sensitive", "aA", {2}},
      {"only white space", "   ", {}},
  };
  for (const auto& c : cases) {
    auto runs = speak(*voice, c.phonemes);
    std::vector<float> ids;
    // Takes off the zero at each end, so that the numbers compare with the symbols in the chunk.
    for (const ModelRun& run : runs) ids.push_back(run.ids - 2);
    EXPECT_EQ(ids, c.ids) << c.name;
  }
  // Two equal ids would add up to an even number, so 1001 shows that "a" and "A" have different
  // ids.
  EXPECT_EQ(speak(*voice, "aA").at(0).sum, 1001) << "A is its own symbol";
}

TEST_F(BuiltinVoiceTest, TakesTheStyleRowOfTheChunkLength) {
  auto voice = load();
  ASSERT_TRUE(voice);
  // The style value read back is the row's number. It is 3 for three symbols, not 5, so the added
  // zeros do not count.
  EXPECT_EQ(speak(*voice, "abc").at(0).style, 3);
  EXPECT_EQ(speak(*voice, "abc").at(0).sum, 6);
  // A full chunk of 510 symbols gets row 509, the last of the 510 rows counted from 0.
  EXPECT_EQ(speak(*voice, std::string(510, 'a')).at(0).style, 509);
  // The loaded voice holds its rows in memory, so the shorter file takes effect through the new
  // load below.
  folder_.write("ef_dora.bin", style_bytes(1));
  auto one_row = load();
  ASSERT_TRUE(one_row);
  // 511 symbols make two runs, of 510 and 1; with a single row in the file both must fall back to
  // row 0.
  for (const ModelRun& run : speak(*one_row, std::string(511, 'a'))) EXPECT_EQ(run.style, 0);
}

TEST_F(BuiltinVoiceTest, BoundsTheSpeed) {
  auto voice = load();
  ASSERT_TRUE(voice);
  const struct {
    double speed;
    float sent;
  } cases[] = {{0.2, 0.5f}, {3, 2.0f}, {1.25, 1.25f}, {NAN, 1.0f}, {INFINITY, 1.0f}, {-INFINITY, 1.0f}};
  for (const auto& c : cases) EXPECT_EQ(speak(*voice, "a", c.speed).at(0).speed, c.sent) << c.speed;
}

TEST_F(BuiltinVoiceTest, AnEmptyTextGivesNoSamples) {
  auto voice = load();
  ASSERT_TRUE(voice);
  // These go through the real Spanish reader, and the rate must be set even though there are no
  // samples.
  for (const char* text : {"", " ", "\n\t"}) {
    auto spoken = builtin_voice_speak(*voice, text, 1.0);
    ASSERT_TRUE(spoken);
    EXPECT_TRUE(spoken->samples.empty());
    EXPECT_EQ(spoken->rate, 24000u);
  }
}

TEST_F(BuiltinVoiceTest, PicksTheRequestedVoiceOnlyWhenListedAndPresent) {
  const struct {
    std::optional<std::string_view> requested;
    const char* taken;
  } cases[] = {{"af_bella", "af_bella"},  {"AF_BELLA", "af_heart"},   {"xx_nobody", "af_heart"},
               {"af_nicole", "af_heart"}, {std::nullopt, "af_heart"}, {"ef_dora", "af_heart"}};
  for (const auto& c : cases) {
    auto voice = load("en", false, c.requested);
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->voice, c.taken) << c.requested.value_or("(none)");
  }
}

TEST_F(BuiltinVoiceTest, SelectingKeepsStyleRowsOfEarlierVoices) {
  auto voice = load("en");
  ASSERT_TRUE(voice);
  ASSERT_TRUE(builtin_voice_select(*voice, "af_heart"));
  EXPECT_TRUE(voice->style_cache.empty()) << "the current voice changes nothing";
  ASSERT_TRUE(builtin_voice_select(*voice, "af_bella"));
  EXPECT_EQ(voice->voice, "af_bella");
  EXPECT_EQ(voice->style_cache.count("af_heart"), 1u);
  fs::remove(folder_ / "af_heart.bin");  // from now on only the cache has its rows
  // The file exists, so voice_pick accepts the voice, but 1000 bytes is not a whole number of rows
  // of 256 four-byte floats, so reading it fails.
  folder_.write("af_nicole.bin", std::string(1000, '\0'));
  auto bad = builtin_voice_select(*voice, "af_nicole");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), SpeechError::synthesis("voice style file has the wrong size"));
  // The failed read happened before anything was moved, so both the id and the rows of af_bella
  // are still in place.
  EXPECT_EQ(voice->voice, "af_bella");
  ASSERT_EQ(voice->style.size(), 510 * kStyleWidth);
  // af_heart's file is gone: voice_pick now takes the default, af_heart, whose rows the cache still holds.
  ASSERT_TRUE(builtin_voice_select(*voice, "af_heart"));
  EXPECT_EQ(voice->voice, "af_heart");
  EXPECT_EQ(voice->style.size(), 510 * kStyleWidth);
  // The switch back put af_bella's rows into the cache in their turn.
  EXPECT_EQ(voice->style_cache.count("af_bella"), 1u);
}

TEST_F(BuiltinVoiceTest, LoadFailuresSayWhatIsWrong) {
  using Spoil = std::function<void(const base::testing::TempFolder&)>;
  // Each case damages a complete folder in one way, so the error can be traced to that damage. A
  // style row is 1024 bytes, so the limit divided by 1024, plus one, is the smallest number of
  // whole rows that goes over it.
  const struct {
    const char* name;
    Spoil spoil;
    std::string code;
    SpeechErrorKind kind;
    std::string text;  // "{}" stands for the folder
  } cases[] = {
      {"Korean is not built in", [](auto&) {}, "ko", SpeechErrorKind::NoVoice, "ko"},
      {"no tokenizer", [](auto& f) { fs::remove(f / "tokenizer.json"); }, "es", SpeechErrorKind::Synthesis,
       "{}/tokenizer.json not found"},
      {"tokenizer not JSON", [](auto& f) { f.write("tokenizer.json", "{"); }, "es", SpeechErrorKind::Synthesis,
       "the JSON text is not valid"},
      {"tokenizer not UTF-8", [](auto& f) { f.write("tokenizer.json", "{\"\xff\": 1}"); }, "es",
       SpeechErrorKind::Synthesis, "{}/tokenizer.json: the file is not valid UTF-8 text"},
      {"no vocab", [](auto& f) { f.write("tokenizer.json", R"({"model": {"vocab": []}})"); }, "es",
       SpeechErrorKind::Synthesis, "symbol table without model.vocab"},
      {"no style file", [](auto& f) { fs::remove(f / "ef_dora.bin"); }, "es", SpeechErrorKind::Synthesis,
       "{}/ef_dora.bin not found"},
      {"empty style file", [](auto& f) { f.write("ef_dora.bin", ""); }, "es", SpeechErrorKind::Synthesis,
       "voice style file has the wrong size"},
      {"1000-byte style file", [](auto& f) { f.write("ef_dora.bin", std::string(1000, 'x')); }, "es",
       SpeechErrorKind::Synthesis, "voice style file has the wrong size"},
      {"oversized style file", [](auto& f) { f.write("ef_dora.bin", style_bytes(kStyleFileMaxBytes / 1024 + 1)); },
       "es", SpeechErrorKind::Synthesis, "{}/ef_dora.bin: the file is too large"},
      {"no English dictionary", [](auto& f) { fs::remove(f / "us_gold.json"); }, "en", SpeechErrorKind::Synthesis,
       "{}/us_gold.json: the file does not exist"},
      {"no model",
       [](auto& f) {
         // Both models have to go, since either one alone would be loaded.
         fs::remove(f / "model.onnx");
         fs::remove(f / "model_quantized.onnx");
       },
       "es", SpeechErrorKind::Synthesis, "no voice model in {}"},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps one case's damage out of the next; the fixture's own folder
    // is not used here.
    base::testing::TempFolder folder("tavro-builtin-voice");
    populate(folder);
    c.spoil(folder);
    std::string text = c.text;
    // Replaces one "{}", which is enough because no expected text has more than one. The real path
    // is known only at run time.
    if (auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, folder.path().string());
    auto voice = builtin_voice_load(folder.path(), c.code, false, std::nullopt);
    ASSERT_FALSE(voice) << c.name;
    // The whole error is compared, its last member being empty. The parentheses keep the macro
    // from splitting the braced list at its commas.
    EXPECT_EQ(voice.error(), (SpeechError{c.kind, text, {}})) << c.name;
  }
}

TEST_F(BuiltinVoiceTest, ABrokenModelIsASynthesisError) {
  for (bool lacks : {false, true}) {
    runtime::set_lacks_vnni_override(lacks);
    base::LogCapture log;
    folder_.write("model_quantized.onnx", "not a model");
    auto voice = builtin_voice_load(folder_.path(), "es", false, std::nullopt);
    ASSERT_FALSE(voice);
    // The wording comes from the layers below, so the test fixes just the kind and that there is
    // some text.
    EXPECT_EQ(voice.error().kind, SpeechErrorKind::Synthesis);
    EXPECT_FALSE(voice.error().text.empty());
  }
}

TEST_F(BuiltinVoiceTest, AModelWithoutWaveformFailsEachLineAndStaysUsable) {
  // Replaces the file that load() takes by default. Loading still succeeds, because the output
  // names are checked when the voice speaks.
  copy_model("no_waveform.onnx", "model_quantized.onnx");
  auto voice = load();
  ASSERT_TRUE(voice);
  // The string must not be empty: without chunks, builtin_voice_speak returns before it looks at
  // the outputs.
  voice->front_end = std::make_unique<FixedG2p>("abc");
  // The second pass shows that the first failure left the voice able to take another call and give
  // the same answer.
  for (int i = 0; i < 2; ++i) {
    auto spoken = builtin_voice_speak(*voice, "x", 1.0);
    ASSERT_FALSE(spoken);
    EXPECT_EQ(spoken.error(), SpeechError::synthesis("the voice model has no waveform output"));
  }
}

}  // namespace
}  // namespace tavro::speech
