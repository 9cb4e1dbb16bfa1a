// Whisper end to end on the scripted model folders (tools/fixtures/whisper_model.py): loading and its rewrites,
// transcription of windows, the shortened window with the end of speech, language detection, the previous
// sentence and the misled check, terms, and the folders that must fail.
#include "asr/whisper/whisper.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asr/loader.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/testing/temp_folder.h"
#include "runtime/cpu_features.h"
#include "test_paths.h"

namespace tavro::asr {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;

namespace rt = runtime;

// Initialized from top to bottom within this translation unit, so kFixtures must stay above the
// two folders built from it.
const std::filesystem::path kFixtures = TAVRO_WHISPER_FIXTURES;
const std::filesystem::path kWhisperFolder = kFixtures / "whisper";
const std::filesystem::path kFp16 = kFixtures / "whisper-fp16";

// Reads and parses the file again on each call and returns a copy, so a test that needs several
// values keeps one. The default is the whisper folder even though load_in_whisper defaults to the
// fp16 one: the models of both folders, and the 128-band one, are held to the same expectations.
nlohmann::json expected(const std::filesystem::path& folder = kWhisperFolder) {
  auto text = base::read_file(folder / "expected.json", 1 << 20);
  EXPECT_TRUE(text);
  auto json = base::parse_json(*text);
  EXPECT_TRUE(json);
  return *json;
}

// Looks the name up under "ids". A name that is not there gives a JSON null, and get throws on it,
// so a misspelled name fails the test instead of comparing with 0.
std::uint64_t id(const std::string& name) { return expected()["ids"][name].get<std::uint64_t>(); }

// Sound for `on` seconds, then silence for `off` seconds.
std::vector<float> sound(double on, double off = 0.0) {
  // At 16000 samples a second, sound(2.5, 0.5) makes 48000 samples, of which the first 40000 are
  // loud.
  std::vector<float> samples(static_cast<std::size_t>((on + off) * 16000), 0.0f);
  const auto loud = static_cast<std::size_t>(on * 16000);
  // The peak of 0.3 lies far above the 0.0005 to 0.0009 that the tests below use as silence.
  for (std::size_t i = 0; i < loud; ++i) samples[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
  return samples;
}

// The defaulted comparison takes start exactly, without a tolerance, so both sides must be brought
// to the same float first; pieces_of does that by rounding. GoogleTest finds PrintTo by its
// argument type and uses it in failure messages.
struct WhisperPiece {
  std::string text;
  float start;
  friend bool operator==(const WhisperPiece&, const WhisperPiece&) = default;
  friend void PrintTo(const WhisperPiece& piece, std::ostream* out) {
    *out << "\"" << piece.text << "\" at " << piece.start;
  }
};

// Besides converting the words, it checks that none of them carries a confidence, so each test
// that compares pieces checks this too.
std::vector<WhisperPiece> pieces_of(const Transcript& transcript) {
  std::vector<WhisperPiece> out;
  for (const auto& word : transcript.words) {
    EXPECT_FALSE(word.confidence);
    // Rounded to whole milliseconds, since the comparison of pieces is exact: a start of 1.2399999
    // becomes 1240 / 1000, the float nearest to 1.24, as one read from the JSON would be.
    out.push_back({word.text, std::round(word.start * 1000.0f) / 1000.0f});
  }
  return out;
}

// The pieces the scripted model gives for one window with speech. The offset in seconds moves
// their starts to a later window, for example 30 for the second one.
std::vector<WhisperPiece> whisper_plain(float offset = 0.0f) {
  const auto json = expected();
  std::vector<WhisperPiece> out;
  for (const auto& p : json["plain"]) out.push_back({p["text"].get<std::string>(), p["start"].get<float>() + offset});
  return out;
}

// Puts encoder and decoder on the CPU. The uint8 rewrite is passed in by the test, not taken from
// the processor the test runs on, so results do not differ between machines.
AsrResult<Whisper> load_in_whisper(const std::filesystem::path& folder = kFp16, std::string_view language = "en",
                                   bool uint8 = false) {
  return whisper_load(folder, language, rt::Cpu{}, rt::Cpu{}, uint8);
}

// ShortWindow: whisper_tls_flag set while it lives, as the engine sets it around its loads.
class ShortWindow {
 public:
  // The flag is looked at while loading, so the object must be declared before load_in_whisper is
  // called. The earlier value is kept and not assumed to be false.
  ShortWindow() : before_(whisper_tls_flag()) { set_whisper_tls_flag(true); }
  // Runs also when a failed ASSERT leaves the test early, so the flag does not leak into later
  // tests on the same thread.
  ~ShortWindow() { set_whisper_tls_flag(before_); }

 private:
  bool before_;
};

// Folder: a copy of a fixture folder's files, some of them replaced or left out.
class Folder {
 public:
  // Copies the files one by one, so the fixture folder has to be flat: copy_file throws on a
  // subfolder. Tests change the copy and leave the shared fixtures as they are.
  explicit Folder(const std::filesystem::path& from = kFp16) {
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
      std::filesystem::copy_file(entry.path(), temp_.path() / entry.path().filename());
    }
  }
  // Without overwrite_existing, copy_file fails on a name that is already there. A name that is
  // not there yet is simply added, as the int8 encoder is in the half pair below.
  void replace(const std::string& name, const std::filesystem::path& with) {
    std::filesystem::copy_file(with, temp_.path() / name, std::filesystem::copy_options::overwrite_existing);
  }
  // Removing a file that is not there is no error, so a wrong name would leave the folder complete
  // and show up only as a load that succeeds.
  void remove(const std::string& name) { std::filesystem::remove(temp_.path() / name); }
  // Reads the added tokens, lets the caller change them in place and writes them back, so a test
  // states only the one token it adds or erases.
  void edit_added(const std::function<void(nlohmann::json&)>& change) {
    auto json = *base::parse_json(base::testing::read_text(path() / kWhisperAddedTokensFile));
    change(json);
    base::testing::write_text(path() / kWhisperAddedTokensFile, base::dump_json(json));
  }
  // A reference into temp_, valid only as long as the Folder lives.
  const std::filesystem::path& path() const { return temp_.path(); }

 private:
  base::testing::TempFolder temp_;
};

// Checks the loaded record field by field. Most ids come from expected.json, so they follow the
// fixture when it is generated again.
TEST(WhisperLoad, ReadsTheFolder) {
  auto loaded = load_in_whisper();
  ASSERT_TRUE(loaded) << loaded.error().display();
  const Whisper& w = *loaded;
  const auto json = expected();
  EXPECT_EQ(w.pieces.size(), json["vocab_size"].get<std::size_t>());
  // The prompt has three tokens in a fixed order: start, language, task. Other tests rely on the
  // language being at index 1 and on the prompt's length of 3.
  EXPECT_THAT(w.prompt, ElementsAre(id("startoftranscript"), json["ids"]["languages"]["en"].get<std::uint64_t>(),
                                    id("transcribe")));
  EXPECT_EQ(w.previous, id("startofprev"));
  EXPECT_EQ(w.pieces[json["ids"]["words"][" Hello"].get<std::size_t>()], " Hello");
  EXPECT_EQ(w.pieces[id("vocab_endoftext")], "");
  ASSERT_EQ(w.languages.size(), 5u);
  EXPECT_EQ(w.languages[0].code, "en");
  EXPECT_EQ(w.languages[4].code, "haw");
  // The last suppressed id, vocab_size + 5, lies beyond the last piece and is still kept as the
  // settings give it. Code that applies these rules must therefore expect ids that have no logit.
  EXPECT_EQ(w.rules, (Rules{.end = id("endoftext"),
                            .no_timestamps = id("notimestamps"),
                            .timestamp_begin = id("timestamp_begin"),
                            .max_initial_timestamp = 50,
                            .suppress = {2, 3, json["vocab_size"].get<std::uint64_t>() + 5},
                            .begin_suppress = {id("space"), id("endoftext")}}));
  // Two layers, each with a key and a value for the decoder and for the encoder, make eight
  // inputs.
  EXPECT_THAT(w.cache_inputs, ElementsAre("past_key_values.0.decoder.key", "past_key_values.0.decoder.value",
                                          "past_key_values.0.encoder.key", "past_key_values.0.encoder.value",
                                          "past_key_values.1.decoder.key", "past_key_values.1.decoder.value",
                                          "past_key_values.1.encoder.key", "past_key_values.1.encoder.value"));
  // The logits come first, then one output for each of the eight cache inputs, which makes nine.
  EXPECT_EQ(w.decoder_outputs.size(), 9u);
  EXPECT_EQ(w.decoder_outputs[0], "logits");
  EXPECT_EQ(w.heads, 2u);
  EXPECT_EQ(w.head_dim, 4u);
  EXPECT_EQ(w.speed(), DeviceSpeed::TooSlow);  // the fp16 pair on the CPU
  // No ShortWindow lives in this test, so the encoder keeps its full window.
  EXPECT_FALSE(w.window);
  EXPECT_FALSE(w.on_device);
  EXPECT_FALSE(w.cpu_encoder);
  // Stays empty until a transcription or a language detection has run the encoder.
  EXPECT_FALSE(w.encoded);
  EXPECT_TRUE(w.has_context());
  EXPECT_TRUE(w.in_process());
  EXPECT_FALSE(w.is_streaming());
  // The count of 1799 is written out here, while the checks above read it from expected.json. A
  // fixture with another vocabulary needs this line changed by hand.
  EXPECT_THAT(w.describe(), StartsWith("Whisper { speed: TooSlow, encoded: none, preprocessor: session, encoder: "
                                       "session, window: none, decoder: session, pieces: 1799 entries, prompt: "));
  EXPECT_THAT(w.describe(), HasSubstr("accelerator: CPU, decoder_on: CPU, cpu_encoder: none, on_device: false, "
                                      "heads: 2, head_dim: 4 }"));
}

// The region is ignored when the token is looked up, so ko-KR finds ko, but the error names the
// whole tag that was asked for.
TEST(WhisperLoad, TheLanguageTagChoosesItsToken) {
  auto korean = load_in_whisper(kFp16, "ko-KR");
  ASSERT_TRUE(korean);
  EXPECT_EQ(korean->prompt[1], expected()["ids"]["languages"]["ko"].get<std::uint64_t>());
  auto portuguese = load_in_whisper(kFp16, "pt-BR");
  ASSERT_FALSE(portuguese);
  EXPECT_EQ(portuguese.error().display(), "unexpected model: the model does not transcribe pt-BR");
}

// The int8 files are used only as a pair. With one of them missing the load falls back to the fp16
// pair, and whisper_speed, which gets just the folder, has to reach the same answer as the loaded
// record.
TEST(WhisperLoad, TheInt8PairLoadsOnTheCpuWhenBothFilesAreThere) {
  auto both = load_in_whisper(kWhisperFolder);
  ASSERT_TRUE(both) << both.error().display();
  EXPECT_EQ(both->speed(), DeviceSpeed::Limited);

  // Starts as a copy of the fp16 folder, so a complete fp16 pair remains to fall back to.
  Folder half;
  half.replace(kWhisperEncoderInt8File, kWhisperFolder / kWhisperEncoderInt8File);  // no int8 decoder
  auto fp16 = load_in_whisper(half.path());
  ASSERT_TRUE(fp16) << fp16.error().display();
  EXPECT_EQ(fp16->speed(), DeviceSpeed::TooSlow);
  EXPECT_EQ(whisper_speed(half.path(), rt::Cpu{}), DeviceSpeed::TooSlow);
  EXPECT_EQ(whisper_speed(kWhisperFolder, rt::Cpu{}), DeviceSpeed::Limited);
  // Answered from the folder and the accelerator alone: it holds although DirectML cannot run in
  // this build.
  EXPECT_EQ(whisper_speed(kWhisperFolder, rt::DirectMl{}), DeviceSpeed::RealTime);
}

TEST(WhisperLoad, FoldersThatDoNotFitFailWithTheirReason) {
  const std::size_t vocab = expected()["vocab_size"].get<std::size_t>();
  // An empty error means that only the kind is compared, for failures whose text comes from the
  // file system or the runtime.
  struct Case {
    const char* what;
    std::function<void(Folder&)> change;
    std::string error;
    AsrError::Kind kind;
  };
  // With open heads the cache shape has -1 in the place of the head count, so the count cannot be
  // read from the model. The huge id is measured against the number of tokens in the maps, which
  // is one more than vocab_size because the added token counts itself: 1800 for a vocabulary of
  // 1799.
  const std::vector<Case> cases = {
      {"no start of transcript",
       [](Folder& f) { f.edit_added([](nlohmann::json& j) { j.erase("<|startoftranscript|>"); }); },
       "unexpected model: added_tokens.json has no <|startoftranscript|>", AsrError::Kind::Model},
      {"open heads", [](Folder& f) { f.replace(kWhisperDecoderFile, kFixtures / "variants/decoder-open-heads.onnx"); },
       "unexpected model: decoder cache of shape [1, -1, -1, 4] for " + std::to_string(vocab) + " tokens",
       AsrError::Kind::Model},
      {"no cache", [](Folder& f) { f.replace(kWhisperDecoderFile, kFixtures / "variants/decoder-no-cache.onnx"); },
       "unexpected model: decoder_model_merged_fp16.onnx has no cache inputs", AsrError::Kind::Model},
      {"a stray huge id",
       [](Folder& f) { f.edit_added([](nlohmann::json& j) { j["<|huge|>"] = 1'000'000'000'000u; }); },
       "unexpected model: token <|huge|> has the id 1000000000000, beyond the " + std::to_string(vocab + 1) +
           " tokens of the maps",
       AsrError::Kind::Model},
      {"no settings", [](Folder& f) { f.remove(kWhisperGenerationConfigFile); }, "", AsrError::Kind::Read},
      {"no encoder", [](Folder& f) { f.remove(kWhisperEncoderFile); }, "", AsrError::Kind::Inference},
  };
  for (const auto& c : cases) {
    // A new copy for each case, so that one case's change does not carry over into the next.
    Folder folder;
    c.change(folder);
    auto loaded = load_in_whisper(folder.path());
    ASSERT_FALSE(loaded) << c.what;
    EXPECT_EQ(loaded.error().kind, c.kind) << c.what;
    if (!c.error.empty()) {
      EXPECT_EQ(loaded.error().display(), c.error) << c.what;
    }
  }
}

// The basic path: one window, its pieces, the mean log probability and the encoder run that is
// kept afterwards.
TEST(WhisperTranscribe, GivesTheScriptedTimedPieces) {
  auto whisper = load_in_whisper();
  ASSERT_TRUE(whisper) << whisper.error().display();
  auto transcript = whisper->transcribe(sound(3.0));
  ASSERT_TRUE(transcript) << transcript.error().display();
  EXPECT_EQ(pieces_of(*transcript), whisper_plain());
  ASSERT_TRUE(transcript->mean_log_prob);
  // Log probabilities are at most 0. A mean above -0.5 says that the tokens had a probability of
  // more than about 0.61 on (geometric) average, since exp(-0.5) is 0.607.
  EXPECT_LT(*transcript->mean_log_prob, 0.0f);
  EXPECT_GT(*transcript->mean_log_prob, -0.5f);
  EXPECT_TRUE(whisper->encoded);  // kept for a detection of the same samples

  // The stretch call must agree with the plain one for the same samples, whatever its first
  // argument is.
  auto stretch = whisper->transcribe_stretch(123, sound(3.0), true);
  ASSERT_TRUE(stretch);
  EXPECT_EQ(*stretch, *transcript);
}

TEST(WhisperTranscribe, TheRewrittenInt8ModelsGiveTheSameTokens) {
  // Must stand before the load, because the lines looked for are written while loading.
  base::LogCapture capture;
  // The flag is forced, so both uint8 lines appear on processors that do have VNNI as well,
  // whatever their text says.
  auto whisper = load_in_whisper(kWhisperFolder, "en", /*uint8=*/true);
  ASSERT_TRUE(whisper) << whisper.error().display();
  EXPECT_THAT(capture.lines(), Contains("tavro-asr: decoder_model_merged_int8.onnx turns its output projection around "
                                        "once at load"));
  EXPECT_THAT(capture.lines(), Contains("tavro-asr: decoder_model_merged_int8.onnx loads with uint8 weights (this "
                                        "processor has no VNNI)"));
  EXPECT_THAT(capture.lines(), Contains("tavro-asr: encoder_model_int8.onnx loads with uint8 weights (this processor "
                                        "has no VNNI)"));
  // Compares the raw tokens and not the pieces, so a rewrite that changed a timestamp or the end
  // would show up too.
  auto decoding = whisper_decode_stretch(*whisper, sound(3.0), false);
  ASSERT_TRUE(decoding) << decoding.error().display();
  const auto json = expected();
  std::vector<std::uint64_t> tokens;
  for (const auto& t : json["plain_tokens"]) tokens.push_back(t.get<std::uint64_t>());
  EXPECT_THAT(decoding->tokens, ElementsAreArray(tokens));
  EXPECT_TRUE(decoding->ended);

  // Without the uint8 rewrite the projected decoder alone gives them too.
  auto projected = load_in_whisper(kWhisperFolder, "en", false);
  ASSERT_TRUE(projected);
  auto again = whisper_decode_stretch(*projected, sound(3.0), false);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->tokens, decoding->tokens);
}

// 75 s make windows of 30, 30 and 15 s. The script answers each of them alike, so the same pieces
// are expected three times, starting at 0, 30 and 60 s.
TEST(WhisperTranscribe, CutsLongStretchesIntoWindowsOf30Seconds) {
  auto whisper = load_in_whisper();
  ASSERT_TRUE(whisper);
  auto transcript = whisper->transcribe(sound(75.0));
  ASSERT_TRUE(transcript) << transcript.error().display();
  std::vector<WhisperPiece> want;
  for (const float offset : {0.0f, 30.0f, 60.0f}) {
    const auto window = whisper_plain(offset);
    want.insert(want.end(), window.begin(), window.end());
  }
  EXPECT_EQ(pieces_of(*transcript), want);
}

TEST(WhisperTranscribe, SkipsSilentWindowsButKeepsTheirTime) {
  auto whisper = load_in_whisper();
  ASSERT_TRUE(whisper);
  // Exactly one window of 30 s. The samples are not zero, so the window must be judged silent by
  // its level. Its pieces are missing, yet those of the next window start 30 s later.
  std::vector<float> samples(30 * 16000, 0.0005f);
  const auto speech = sound(5.0);
  samples.insert(samples.end(), speech.begin(), speech.end());
  auto transcript = whisper->transcribe(samples);
  ASSERT_TRUE(transcript);
  EXPECT_EQ(pieces_of(*transcript), whisper_plain(30.0f));

  // No samples at all, and 2.5 s of a negative level, which is silent only when its magnitude
  // counts. Neither is an error: the transcript has no words and, since nothing was decoded, no
  // mean.
  for (const auto& quiet : {std::vector<float>{}, std::vector<float>(40000, -0.0009f)}) {
    auto nothing = whisper->transcribe(quiet);
    ASSERT_TRUE(nothing);
    EXPECT_THAT(nothing->words, IsEmpty());
    EXPECT_FALSE(nothing->mean_log_prob);
  }
}

// The decoder's logits are one entry wider than the vocabulary. Loading does not notice; the shape
// is checked when a step runs, so transcribing and warming up both fail. The 3 in the shape is the
// length of the prompt.
TEST(WhisperTranscribe, ALogitsTableOfTheWrongWidthFailsEveryStep) {
  Folder folder;
  folder.replace(kWhisperDecoderFile, kFixtures / "variants/decoder-wide.onnx");
  auto whisper = load_in_whisper(folder.path());
  ASSERT_TRUE(whisper) << whisper.error().display();
  const std::size_t vocab = whisper->pieces.size();
  auto transcript = whisper->transcribe(sound(2.0));
  ASSERT_FALSE(transcript);
  EXPECT_EQ(transcript.error().display(), "unexpected model: decoder logits of shape [1, 3, " +
                                              std::to_string(vocab + 1) + "] for " + std::to_string(vocab) + " tokens");
  EXPECT_FALSE(whisper->warm_up());
  EXPECT_TRUE(whisper->encoded);  // a failed decode still keeps the encoder run
}

// No GPU here: on_device is set by hand on a CPU record so that a decode failing with the cache "in GPU memory"
// takes the fallback path. The decoder with too wide logits fails both attempts.
TEST(WhisperCache, OneFailureMovesTheCacheToCpuMemoryForThisRecordOnly) {
  Folder folder;
  folder.replace(kWhisperDecoderFile, kFixtures / "variants/decoder-wide.onnx");
  // Only the start of the line is fixed here, up to the shape. The end is checked separately
  // below.
  const std::string line =
      "tavro-asr: Whisper cannot keep its decoder cache in GPU memory (unexpected model: decoder "
      "logits of shape ";
  struct Case {
    const char* what;
    std::function<bool(Whisper&)> run;  // whether the operation succeeded
  };
  const std::vector<Case> cases = {
      {"transcribe", [](Whisper& w) { return w.transcribe(sound(2.0)).has_value(); }},
      {"warm up", [](Whisper& w) { return w.warm_up().has_value(); }},
      {"detect", [](Whisper& w) { return w.detect_language(sound(2.0)).has_value(); }},
  };
  for (const auto& c : cases) {
    auto whisper = load_in_whisper(folder.path());
    auto other = load_in_whisper(folder.path());
    ASSERT_TRUE(whisper && other) << c.what;
    // Both records claim a GPU cache, so that the second one shows whether a failure of the first
    // changes anything outside its own record.
    whisper->on_device = true;
    other->on_device = true;
    // Begins after both loads and anew for each case, so the count below takes in only what the
    // operation itself logs.
    base::LogCapture capture;
    EXPECT_FALSE(c.run(*whisper)) << c.what;  // the CPU-memory attempt's error is returned
    EXPECT_FALSE(whisper->on_device) << c.what;
    EXPECT_TRUE(other->on_device) << c.what;  // another session's recognizer keeps its GPU cache
    // on_device is false by now, so the second run makes a single attempt and adds no line. That
    // keeps the count at one.
    EXPECT_FALSE(c.run(*whisper)) << c.what;
    ASSERT_EQ(capture.lines().size(), 1u) << c.what;  // tried on the GPU once, never again
    EXPECT_THAT(capture.lines()[0], StartsWith(line)) << c.what;
    EXPECT_THAT(capture.lines()[0], HasSubstr("); using CPU memory from now on, which is slower")) << c.what;
  }
}

// A failing encoder is made by hand: the 128-band encoder cannot take the 80-band features of this record. With
// cpu_encoder set (a GPU encoder beside a CPU decoder), the encoder is loaded again on the CPU once.
TEST(WhisperEncoder, AFailingEncoderMovesToTheCpuOnceWhenTheFolderIsKept) {
  auto whisper = load_in_whisper();
  ASSERT_TRUE(whisper);
  // Puts the encoder that does not fit into the record. A failed ASSERT in here leaves only the
  // lambda, and the test would go on with the encoder it had.
  const auto broken = [&] {
    auto wrong = load_model_session(rt::Cpu{}, kFixtures / "whisper-128" / kWhisperEncoderFile, false);
    ASSERT_TRUE(wrong) << wrong.error().display();
    whisper->encoder = std::move(*wrong);
  };

  broken();
  auto failed = whisper->transcribe(sound(3.0));
  ASSERT_FALSE(failed);  // no folder kept: the failure is returned
  EXPECT_EQ(failed.error().kind, AsrError::Kind::Inference);

  // Only the encoder is loaded from this folder; the fp16 decoder already in the record stays, so
  // the two may come from different pairs.
  whisper->cpu_encoder = kWhisperFolder;  // the int8 pair loads on the CPU from there
  base::LogCapture capture;
  auto transcript = whisper->transcribe(sound(3.0));
  ASSERT_TRUE(transcript) << transcript.error().display();
  EXPECT_EQ(pieces_of(*transcript), whisper_plain());
  // Counts by the start and the end of the line, because the runtime's own text stands between
  // them.
  const auto moved = [&] {
    const auto lines = capture.lines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("tavro-asr: Whisper's encoder failed on CPU (inference failed: ") &&
             line.ends_with("); it runs on the CPU from now on");
    });
  };
  EXPECT_EQ(moved(), 1) << testing::PrintToString(capture.lines());
  // Emptied by the move. With no folder left, a later failure has nowhere to go, and that is what
  // limits the move to once.
  EXPECT_FALSE(whisper->cpu_encoder);
  EXPECT_EQ(whisper->speed(), DeviceSpeed::Limited);  // the speed of the CPU files it now runs
  EXPECT_EQ(whisper->accelerator, rt::Accelerator(rt::Cpu{}));

  broken();  // only once: a second failure is returned
  // Uses 2 s and not 3 s on purpose: the encoder run for the 3 s samples is kept and would be
  // reused, so the broken encoder would never be called.
  EXPECT_FALSE(whisper->transcribe(sound(2.0)));
  EXPECT_EQ(moved(), 1);
}

// Covers both sides of the shortened window: the encoder hears only part of 30 s, and the decoder
// is told where speech ends so that it can stop at a timestamp near it.
TEST(WhisperWindow, AShortenedEncoderHearsLessAndLearnsWhereSpeechEnds) {
  ShortWindow short_window;
  base::LogCapture capture;
  auto whisper = load_in_whisper();
  ASSERT_TRUE(whisper) << whisper.error().display();
  ASSERT_TRUE(whisper->window);
  EXPECT_EQ(whisper->window->width, 8u);
  // 1500 positions for 30 s, one for each 0.02 s, with 8 values each: 12000 in all.
  EXPECT_EQ(whisper->window->positions.size(), 1500u * 8u);
  EXPECT_THAT(capture.lines(), Not(Contains(HasSubstr("hears its whole 30 s window"))));

  // Speech to 2.5 s: the closing timestamp of 2.00 s lies within 0.6 s of its end and ends decoding there.
  auto transcript = whisper->transcribe(sound(2.5, 0.5));
  ASSERT_TRUE(transcript) << transcript.error().display();
  EXPECT_EQ(pieces_of(*transcript), whisper_plain());

  // Speech to 1.5 s: decoding ends at the timestamp of 1.00 s.
  auto early = whisper_decode_stretch(*whisper, sound(1.5, 1.5), false);
  ASSERT_TRUE(early);
  const auto json = expected();
  EXPECT_THAT(early->tokens, ElementsAre(json["plain_tokens"][0], json["plain_tokens"][1], json["plain_tokens"][2],
                                         json["plain_tokens"][3]));
  EXPECT_TRUE(early->ended);

  // A stretch of 28 s hears the whole window and gets no speech end: the script runs to its end.
  auto whole = whisper_decode_stretch(*whisper, sound(1.5, 26.5), false);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->tokens.size(), json["plain_tokens"].size());
}

// The flag asks for a short window, but the load does not fail when the encoder cannot give one.
// It logs the reason, leaves window empty and transcribes as usual.
TEST(WhisperWindow, AnEncoderWhoseWindowCannotBeShortenedHearsItAll) {
  Folder folder;
  folder.replace(kWhisperEncoderFile, kFixtures / "variants/encoder-fixed.onnx");
  ShortWindow short_window;
  base::LogCapture capture;
  auto whisper = load_in_whisper(folder.path());
  ASSERT_TRUE(whisper) << whisper.error().display();
  EXPECT_FALSE(whisper->window);
  EXPECT_THAT(capture.lines(),
              Contains(StartsWith("tavro-asr: encoder_model_fp16.onnx hears its whole 30 s window (")));
  auto transcript = whisper->transcribe(sound(3.0));
  ASSERT_TRUE(transcript) << transcript.error().display();
  EXPECT_EQ(pieces_of(*transcript), whisper_plain());
}

TEST(WhisperWindow, The128BandModelGetsThe128BandFeatures) {
  auto whisper = load_in_whisper(kFixtures / "whisper-128");
  ASSERT_TRUE(whisper) << whisper.error().display();
  auto transcript = whisper->transcribe(sound(3.0));
  ASSERT_TRUE(transcript) << transcript.error().display();  // 80 bands would not fit its encoder
  EXPECT_EQ(pieces_of(*transcript), whisper_plain());
}

// Tells apart an empty answer and an error: silence, a language the model lacks and a model
// without languages all succeed with no language.
TEST(WhisperLanguage, DetectsAmongAllOrTheAllowedLanguages) {
  auto whisper = load_in_whisper();
  ASSERT_TRUE(whisper);
  const auto samples = sound(4.0);
  auto all = whisper->detect_language(samples);
  ASSERT_TRUE(all) << all.error().display();
  ASSERT_TRUE(*all);
  EXPECT_EQ((*all)->code, "en");
  EXPECT_NEAR((*all)->probability, expected()["language"]["probability"].get<float>(), 1e-5);

  // English scores best overall but is not allowed here, so the best of the allowed ones wins.
  const std::vector<std::string> korean_or_spanish = {"ko", "es"};
  auto among = whisper->detect_language_among(samples, korean_or_spanish);
  ASSERT_TRUE(among && *among);
  EXPECT_EQ((*among)->code, "es");
  const std::vector<std::string> french = {"fr"};
  auto none = whisper->detect_language_among(samples, french);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  auto silent = whisper->detect_language(std::vector<float>(32000, 0.0009f));
  ASSERT_TRUE(silent);
  EXPECT_FALSE(*silent);
  // Only the first 30 s are heard: a loud tail after them does not make a quiet stretch speech.
  std::vector<float> quiet_then_loud(31 * 16000, 0.0f);
  std::fill(quiet_then_loud.begin() + 30 * 16000, quiet_then_loud.end(), 0.5f);
  auto late = whisper->detect_language(quiet_then_loud);
  ASSERT_TRUE(late);
  EXPECT_FALSE(*late);

  // Stands for a model without language tokens. The samples are the ones that gave English above,
  // so only the empty list can explain the missing answer.
  whisper->languages.clear();
  auto without = whisper->detect_language(samples);
  ASSERT_TRUE(without);
  EXPECT_FALSE(*without);
}

// Detection and transcription share the kept encoder output, in either order, as long as the
// samples are the same.
TEST(WhisperLanguage, TheSameSamplesRunTheEncoderOnce) {
  auto whisper = load_in_whisper();
  ASSERT_TRUE(whisper);
  auto samples = sound(4.0);
  ASSERT_TRUE(whisper->detect_language(samples));
  ASSERT_TRUE(whisper->encoded);
  const auto first = whisper->encoded->output.value;  // held, so that a new run cannot reuse its address
  ASSERT_TRUE(whisper->detect_language(samples));
  EXPECT_EQ(whisper->encoded->output.value, first);
  ASSERT_TRUE(whisper->transcribe(samples));
  EXPECT_EQ(whisper->encoded->output.value, first);

  // One sample out of 64000 changes by 0.01 and the length stays the same, so the samples
  // themselves must be compared for the kept run to be dropped.
  samples[1000] += 0.01f;
  ASSERT_TRUE(whisper->detect_language(samples));
  EXPECT_NE(whisper->encoded->output.value, first);
  whisper->clear();
  EXPECT_FALSE(whisper->encoded);
}

TEST(WhisperLanguage, SetLanguageSwitchesThePromptOrFails) {
  auto whisper = load_in_whisper();
  ASSERT_TRUE(whisper);
  ASSERT_TRUE(whisper->set_language("es-MX"));
  EXPECT_EQ(whisper->prompt[1], expected()["ids"]["languages"]["es"].get<std::uint64_t>());
  auto french = whisper->set_language("fr");
  ASSERT_FALSE(french);
  EXPECT_EQ(french.error().display(), "unexpected model: the model does not transcribe fr");
  // A failed switch must leave the prompt as it was, so the record can go on in Spanish.
  EXPECT_EQ(whisper->prompt[1], expected()["ids"]["languages"]["es"].get<std::uint64_t>());
}

TEST(WhisperContext, ThePreviousSentenceIsKeptWithItsEndMark) {
  auto whisper = load_in_whisper();
  ASSERT_TRUE(whisper);
  const auto json = expected();
  whisper->set_previous("en-GB", json["previous"]["text"].get<std::string>());
  ASSERT_TRUE(whisper->context);
  std::vector<std::uint64_t> tokens;
  for (const auto& t : json["previous"]["tokens"]) tokens.push_back(t.get<std::uint64_t>());
  EXPECT_EQ(whisper->context->tokens, tokens);  // " abcdefghijklmnopqrst."
  EXPECT_EQ(whisper->context->language, json["ids"]["languages"]["en"].get<std::uint64_t>());
  // Made when text is first encoded; a test further down checks that it stays empty while nothing
  // is.
  EXPECT_TRUE(whisper->ranks);

  // The context of the call before must go as well. Keeping it would prompt the decoder with a
  // sentence older than the last one.
  whisper->set_previous("fr", "bonjour");  // a language the model lacks
  EXPECT_FALSE(whisper->context);
  whisper->set_previous("en", " \n");
  EXPECT_FALSE(whisper->context);
  const std::string long_text(100, 'z');
  whisper->set_previous("en", long_text);
  ASSERT_TRUE(whisper->context);
  // The limit of 64 includes the added end mark, so at most 63 tokens of the sentence itself
  // remain.
  EXPECT_EQ(whisper->context->tokens.size(), 64u);
  EXPECT_EQ(whisper->context->tokens.back(), static_cast<std::uint64_t>(13));  // the "." that was added
}

TEST(WhisperContext, ASentenceThatLeadsTheDecoderAstrayIsDroppedAfterThreeWindows) {
  auto whisper = load_in_whisper();
  ASSERT_TRUE(whisper);
  const std::string previous = expected()["previous"]["text"].get<std::string>();
  base::LogCapture capture;
  // The context is set again before each window, as a new sentence would be. It can still be set
  // for the third one, because it is switched off only after that window has been decoded.
  for (int window = 1; window <= 3; ++window) {
    whisper->set_previous("en", previous);
    ASSERT_TRUE(whisper->context) << window;
    auto transcript = whisper->transcribe(sound(3.0));
    ASSERT_TRUE(transcript) << transcript.error().display();
    EXPECT_EQ(pieces_of(*transcript), whisper_plain()) << window;  // decoded again without the prompt
  }
  // One bit for each window, set when the context misled it: 1, then 11, then 111. The third set
  // bit reaches the limit.
  EXPECT_EQ(whisper->misled, 0b111);
  EXPECT_FALSE(whisper->context);
  EXPECT_TRUE(whisper->context_off);
  EXPECT_THAT(capture.lines(), ElementsAre("tavro-asr: the sentence said before led Whisper astray in 3 of the last 8 "
                                           "windows; recognizing without it for the rest of the run"));
  // While context_off is set, a new sentence is not taken.
  whisper->set_previous("en", previous);
  EXPECT_FALSE(whisper->context);

  // Resets the history together with the switch. If the three bits stayed, the count would start
  // from its limit.
  whisper->clear();
  EXPECT_EQ(whisper->misled, 0);
  EXPECT_FALSE(whisper->context_off);
  whisper->set_previous("en", previous);
  EXPECT_TRUE(whisper->context);
}

// The blank term is skipped without leaving a comma. Two terms give four tokens: " Tavro", ",", "
// Kotlin" and ".".
TEST(WhisperTerms, BecomeHintTokensUntilCleared) {
  auto whisper = load_in_whisper();
  ASSERT_TRUE(whisper);
  const auto words = expected()["ids"]["words"];
  const std::vector<std::string> terms = {"Tavro", " ", "Kotlin"};
  whisper->set_terms(terms);
  EXPECT_THAT(whisper->hints, ElementsAre(words[" Tavro"].get<std::uint64_t>(), 11u /* "," */,
                                          words[" Kotlin"].get<std::uint64_t>(), 13u /* "." */));
  // 1 is the index of the comma within hints.
  EXPECT_THAT(whisper->joins, ElementsAre(1u));
  whisper->clear();
  EXPECT_THAT(whisper->hints, IsEmpty());
  EXPECT_THAT(whisper->joins, IsEmpty());
}

TEST(WhisperTerms, AHintedDecodeLedAstrayIsDoneAgainWithoutMovingTheMisledHistory) {
  auto whisper = load_in_whisper();
  ASSERT_TRUE(whisper);
  // " abcdefgh." takes ten hint tokens: the prompt's last position falls where the script answers the end at
  // once, so the hinted decode gives no text and is suspect.
  const std::vector<std::string> terms = {"abcdefgh"};
  whisper->set_terms(terms);
  // One token for each character of " abcdefgh.": the space, eight letters and the end mark.
  ASSERT_EQ(whisper->hints.size(), 10u);
  auto transcript = whisper->transcribe(sound(3.0));
  ASSERT_TRUE(transcript) << transcript.error().display();
  EXPECT_EQ(pieces_of(*transcript), whisper_plain());  // the decode without the prompt
  // Only the sentence said before counts toward the misled history. If hints moved it, a few odd
  // terms could switch the context off.
  EXPECT_EQ(whisper->misled, 0);
  EXPECT_FALSE(whisper->context_off);
  EXPECT_THAT(whisper->hints, SizeIs(10u));  // the terms stay for the next stretch
}

// Without the mark there is no way to put earlier text before the prompt, so terms and sentences
// are both dropped quietly and the model still loads.
TEST(WhisperTerms, AModelWithoutAPreviousMarkTakesNoHintsAndNoContext) {
  Folder folder;
  folder.edit_added([](nlohmann::json& j) { j.erase("<|startofprev|>"); });
  auto whisper = load_in_whisper(folder.path());
  ASSERT_TRUE(whisper) << whisper.error().display();
  EXPECT_FALSE(whisper->previous);
  const std::vector<std::string> terms = {"Tavro"};
  whisper->set_terms(terms);
  EXPECT_THAT(whisper->hints, IsEmpty());
  whisper->set_previous("en", "hello");
  EXPECT_FALSE(whisper->context);
  EXPECT_FALSE(whisper->ranks);  // nothing was encoded
}

// Goes through the general loader, which tries the accelerators in the order of its list and keeps
// the first failure beside the recognizer that loaded in the end.
TEST(WhisperRecognizer, LoadsThroughTheLoaderAndWarmsUp) {
  auto loaded = load_recognizer_any(RecognizerKind::Whisper, kFp16, "en", std::vector<rt::Accelerator>{rt::Cpu{}});
  ASSERT_TRUE(loaded) << loaded.error().display();
  EXPECT_EQ(loaded->recognizer->speed(), DeviceSpeed::TooSlow);
  EXPECT_THAT(loaded->recognizer->describe(), StartsWith("Whisper { "));
  auto transcript = loaded->recognizer->transcribe(sound(3.0));
  ASSERT_TRUE(transcript);
  EXPECT_EQ(pieces_of(*transcript), whisper_plain());

  // DirectML is not in this build: the runtime's failure moves on to the CPU.
  auto fallback = load_recognizer_any(RecognizerKind::Whisper, kFp16, "en", rt::accelerator_fallbacks(rt::DirectMl{}));
  ASSERT_TRUE(fallback) << fallback.error().display();
  EXPECT_EQ(fallback->accelerator, rt::Accelerator(rt::Cpu{}));
  ASSERT_TRUE(fallback->first_failure);
  EXPECT_EQ(fallback->first_failure->kind, AsrError::Kind::Inference);

  // A folder that is not there is reported as a read error, unlike the inference error that a
  // single missing encoder file gives.
  auto missing = load_recognizer(RecognizerKind::Whisper, kFixtures / "nothing-here", "en", rt::Cpu{});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, AsrError::Kind::Read);
}

// The sizes are small enough to check by hand: 1000 + 1000 * 3 / 5 = 1600 for the encoder alone.
// Both files are 1401 bytes, and the 1050 on top is three quarters of that, rounded down from
// 1050.75.
TEST(WhisperFiles, EncoderMemoryIsTheEncoderAndThreeFifths) {
  base::testing::TempFolder folder;
  base::testing::write_text(folder.path() / kWhisperEncoderFile, std::string(1000, 'x'));
  base::testing::write_text(folder.path() / kWhisperDecoderFile, std::string(401, 'x'));
  EXPECT_EQ(whisper_encoder_memory_needed(folder.path()), 1600u);
  EXPECT_EQ(whisper_memory_needed(folder.path()), 1401u + 1050u);
  // The int8 files are not counted. They hold one byte each, so a sum that took them in would not
  // be 0.
  base::testing::TempFolder int8_only;
  base::testing::write_text(int8_only.path() / kWhisperEncoderInt8File, "x");
  base::testing::write_text(int8_only.path() / kWhisperDecoderInt8File, "x");
  EXPECT_EQ(whisper_memory_needed(int8_only.path()), 0u);
  EXPECT_EQ(whisper_encoder_memory_needed(int8_only.path()), 0u);
}

}  // namespace
}  // namespace tavro::asr
