/*
 * Loads a small Korean model set from a private folder of links and checks what the loader keeps,
 * what it refuses and how it words a failure. Failure tests spoil files in that folder, call
 * load() and compare the error text, so the wording is pinned too. Together they fix an order: the
 * speaker vector's width, then the tokenizer's files, then the talker. One test runs the rewritten
 * talker beside the file as written, and the last two check the counting rules on plain numbers
 * and names, with no files.
 */
#include "speech/korean/model_set.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "runtime/tensor.h"
#include "speech/korean/int8_compute/matmul_int8.h"
#include "test_paths.h"

namespace tavro::speech {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const fs::path kModelSetFixtures = TAVRO_KOREAN_VOICE_FIXTURES;

// Byte by byte, 54 41 56 52 4F are the ASCII codes of T, A, V, R and O; in decimal the number is
// 361873429071, the random_state expected after a load.
static_assert(kRandomStart == 0x544156524FULL, "the bytes of TAVRO");

// A copy of the tiny set (its files linked) in a folder of its own, whose files a test may replace or remove.
class KoreanModelsLoadTest : public ::testing::Test {
 protected:
  // Links keep the set-up cheap and the shared fixtures intact: removing a link leaves its target
  // alone. Writing through a link would change the fixture itself, so tests remove the name before
  // they write to it.
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    for (const auto& entry : fs::directory_iterator(kModelSetFixtures / "set")) {
      fs::create_symlink(entry.path(), folder_ / entry.path().filename().string());
    }
  }
  // The old entry has to go first, because create_symlink fails on a name that exists. The loader
  // still sees the set's own file name, so errors carry that name and not the fixture's.
  void replace(std::string_view name, const fs::path& with) {
    fs::remove(folder_ / name);
    fs::create_symlink(with, folder_ / name);
  }
  std::string path_of(std::string_view name) const { return (folder_ / name).string(); }
  SpeechResult<KoreanModelSet> load() const {
    return korean_models_load(folder_.path(), SpeakerToken{kKoreanSpeakerToken}, kKoreanLanguageToken,
                              kKoreanWarmUpText);
  }
  // Usable in either state, since error() may be read only when the result holds no set.
  std::string error_of(const SpeechResult<KoreanModelSet>& set) const {
    return set ? std::string("loaded") : set.error().display();
  }

  base::testing::TempFolder folder_{"korean-models"};
};

TEST_F(KoreanModelsLoadTest, LoadsTheSetWithItsNamesCountsAndStartValues) {
  const auto set = load();
  ASSERT_TRUE(set) << error_of(set);
  EXPECT_THAT(set->talker_inputs, ElementsAre("inputs_embeds", "position_ids", "attention_mask", "past_key_0",
                                              "past_value_0", "past_key_1", "past_value_1"));
  EXPECT_THAT(set->talker_outputs, ElementsAre("logits", "hidden_states", "present_key_0", "present_value_0",
                                               "present_key_1", "present_value_1"));
  // Seven inputs less the three fixed ones leave 4, and so do six outputs less logits and
  // hidden_states.
  EXPECT_EQ(set->talker_cache_count, 4U);
  // get_if gives null when the variant holds the plain predictor, so the assertion also checks
  // which kind was chosen.
  const auto* cached = std::get_if<CachedPredictor>(&set->code_predictor);
  ASSERT_NE(cached, nullptr);
  EXPECT_THAT(cached->cache_inputs, ElementsAre("past_key_0", "past_value_0"));
  EXPECT_TRUE(set->decoder.has_value());
  const auto* speaker = std::get_if<SpeakerToken>(&set->voice);
  ASSERT_NE(speaker, nullptr);
  EXPECT_EQ(speaker->token, 2864U);
  EXPECT_EQ(set->language_token, 2064U);
  EXPECT_EQ(set->warm_up_text, "네, 알겠습니다.");
  EXPECT_EQ(runtime::accelerator_fmt(set->accelerator), "CPU");
  EXPECT_EQ(set->random_state, 361873429071U);
  // Loading alone measures nothing, so the time per frame is still zero here.
  EXPECT_EQ(set->seconds_per_frame, 0.0);
  EXPECT_FALSE(tokenizer_encode(set->tokenizer, "Hello world").empty());
}

// The folder is empty, so the two errors show the order of the checks. Width 1023 is refused for
// its width, while 1024 passes that check and fails at vocab.json, the first file looked for.
TEST_F(KoreanModelsLoadTest, AnOwnVoiceNeedsASpeakerVectorOf1024BeforeAnythingIsRead) {
  const fs::path empty = folder_.folder("empty");
  const auto narrow =
      korean_models_load(empty, SpeakerVector{std::vector<float>(1023)}, kEnglishLanguageToken, kEnglishWarmUpText);
  ASSERT_FALSE(narrow);
  EXPECT_EQ(narrow.error(), SpeechError::synthesis("a speaker vector of an unexpected width"));
  const auto fitting =
      korean_models_load(empty, SpeakerVector{std::vector<float>(1024)}, kEnglishLanguageToken, kEnglishWarmUpText);
  ASSERT_FALSE(fitting);
  EXPECT_EQ(fitting.error(), SpeechError::synthesis((empty / "vocab.json").string() + ": the file does not exist"));

  const auto own = korean_models_load(folder_.path(), SpeakerVector{std::vector<float>(1024, 0.5F)},
                                      kEnglishLanguageToken, kEnglishWarmUpText);
  ASSERT_TRUE(own) << error_of(own);
  const auto* vector = std::get_if<SpeakerVector>(&own->voice);
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(vector->values.size(), 1024U);
  EXPECT_EQ(own->warm_up_text, "Okay, got it.");
  EXPECT_EQ(own->language_token, 2050U);
}

// With three fixed inputs and two fixed outputs, 59 inputs and 58 outputs give 59 - 3 = 56 caches,
// and 58 - 2 agrees. The refused files break the rule by having no cache or by having equal
// counts.
TEST_F(KoreanModelsLoadTest, TheTalkerNeedsOneOutputLessThanInputsAndACache) {
  const struct {
    const char* file;
    std::optional<std::size_t> caches;
  } cases[] = {
      {"talker_three_inputs.onnx", std::nullopt},
      {"talker_equal_counts.onnx", std::nullopt},
      {"talker_56_caches.onnx", 56},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    replace(kTalkerFile, kModelSetFixtures / c.file);
    const auto set = load();
    if (!c.caches) {
      ASSERT_FALSE(set);
      EXPECT_EQ(set.error(), SpeechError::synthesis("talker_cache.onnx has an unexpected cache"));
      continue;
    }
    ASSERT_TRUE(set) << error_of(set);
    EXPECT_EQ(set->talker_cache_count, *c.caches);
    EXPECT_EQ(set->talker_inputs.size(), 59U);
    EXPECT_EQ(set->talker_outputs.size(), 58U);
  }
}

// The plain predictor is in the set all along, as the last load shows, yet a cached predictor with
// wrong inputs is an error. Only the absence of the cached file selects the plain one.
TEST_F(KoreanModelsLoadTest, ACachedPredictorOfTheWrongShapeFailsWithoutFallingBack) {
  for (const char* file : {"predictor_renamed.onnx", "predictor_fixed_only.onnx"}) {
    SCOPED_TRACE(file);
    replace(kCachedCodePredictorFile, kModelSetFixtures / file);
    const auto set = load();
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error(), SpeechError::synthesis("code_predictor_cache.onnx has unexpected inputs"));
  }
  fs::remove(folder_ / kCachedCodePredictorFile);
  const auto plain = load();
  ASSERT_TRUE(plain) << error_of(plain);
  EXPECT_TRUE(std::holds_alternative<PlainPredictor>(plain->code_predictor));
}

TEST_F(KoreanModelsLoadTest, AMissingFileIsNamedByItsFullPath) {
  for (std::string_view name : {kTalkerFile, kTextEmbedFile, kResidualEmbedFile, kDecoderFile}) {
    SCOPED_TRACE(name);
    const fs::path kept = folder_ / "kept";
    // Renaming moves the link aside and the rename below puts it back, so each turn has just one
    // file missing.
    fs::rename(folder_ / name, kept);
    const auto set = load();
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error(), SpeechError::synthesis(path_of(name) + " not found"));
    fs::rename(kept, folder_ / name);
  }
  // The cached predictor is optional, so both files must be gone before the load fails, and the
  // error then names the plain one.
  fs::remove(folder_ / kCachedCodePredictorFile);
  fs::remove(folder_ / kPlainPredictorFile);
  const auto set = load();
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error(), SpeechError::synthesis(path_of(kPlainPredictorFile) + " not found"));
}

TEST_F(KoreanModelsLoadTest, ATalkerThatCannotBeReadIsNamedByItsPath) {
  fs::remove(folder_ / kTalkerFile);
  // A folder under the talker's name exists but is no file, which separates this error from "not
  // found".
  folder_.folder(kTalkerFile);
  const auto set = load();
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error(), SpeechError::synthesis(path_of(kTalkerFile) + ": the model path is not a file"));
}

TEST_F(KoreanModelsLoadTest, TalkerBytesThatAreNoModelReachTheRuntimeUnchanged) {
  const std::string whole = base::testing::read_text(kModelSetFixtures / "set" / kTalkerFile);
  ASSERT_GT(whole.size(), 1000U);
  // The first bytes are no model at all; the second are the front half of a real one, as a
  // broken-off copy would leave. The size check above makes sure that half is more than a few
  // bytes.
  for (const std::string& bytes : {std::string("\x0b\x0c not protobuf"), whole.substr(0, whole.size() / 2)}) {
    // Removing first matters twice: it keeps the write from following the link into the fixture,
    // and on the second turn it clears the first turn's file.
    fs::remove(folder_ / kTalkerFile);
    folder_.write(kTalkerFile, bytes);
    const auto set = load();
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().kind, SpeechErrorKind::Synthesis);
    EXPECT_THAT(set.error().text, StartsWith("talker_cache.onnx on CPU: "));
    // Longer than the prefix alone means that the runtime's own message follows it.
    EXPECT_GT(set.error().text.size(), std::string("talker_cache.onnx on CPU: ").size());
  }
}

TEST_F(KoreanModelsLoadTest, OtherModelsThatDoNotLoadAreNamedWithTheRuntimesMessage) {
  fs::remove(folder_ / kDecoderFile);
  folder_.write(kDecoderFile, "not a model");
  const auto set = load();
  ASSERT_FALSE(set);
  EXPECT_THAT(set.error().text, StartsWith("tok_decoder.onnx on CPU: "));
}

// Two files are wrong at once, a merges line with a single symbol and a missing talker. The error
// names the merges line, so the tokenizer is read before the talker is looked for.
TEST_F(KoreanModelsLoadTest, TheTokenizerIsReadFirst) {
  fs::remove(folder_ / "merges.txt");
  folder_.write("merges.txt", "a\n");
  fs::remove(folder_ / kTalkerFile);
  const auto set = load();
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error(), SpeechError::synthesis("merges.txt line 1: a"));
}

// The rewritten talker (8-bit activations in its product without an accuracy level) against the file as written,
// on the same input: the logits and the hidden state agree to within what 8-bit activations cost, 2e-2 here for
// products of 1024 terms of about 1e-3 each.
TEST_F(KoreanModelsLoadTest, TheRewrittenTalkerMatchesTheOriginalWithinTolerance) {
  const std::string file = base::testing::read_text(kModelSetFixtures / "set" / kTalkerFile);
  // Without this check the test could pass emptily: if the rewrite did not apply to this file,
  // both sessions would run the same model.
  ASSERT_TRUE(matmul_int8_rewrite(runtime::Bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size())));
  auto set = load();
  ASSERT_TRUE(set) << error_of(set);
  auto original = session_load(kModelSetFixtures / "set", kTalkerFile);
  ASSERT_TRUE(original) << original.error().display();

  constexpr std::int64_t m = 3;
  std::vector<float> embeds(m * 1024);
  for (std::size_t i = 0; i < embeds.size(); ++i)
    embeds[i] = static_cast<float>(std::sin(0.37 * static_cast<double>(i)));
  // Three rows of 0, 1, 2, one after another, to fill the shape {3, 1, m}.
  std::vector<std::int64_t> positions = {0, 1, 2, 0, 1, 2, 0, 1, 2};
  std::vector<std::int64_t> mask(m, 1);
  std::vector<float> empty_cache;
  const std::int64_t embeds_shape[] = {1, m, 1024};
  const std::int64_t positions_shape[] = {3, 1, m};
  const std::int64_t mask_shape[] = {1, m};
  // The zero dimension makes 1 * 8 * 0 * 128 = 0 elements, so the empty vector fits: a run with
  // nothing cached yet.
  const std::int64_t cache_shape[] = {1, 8, 0, 128};
  auto embeds_tensor = runtime::Tensor::view(std::span(embeds), embeds_shape);
  auto positions_tensor = runtime::Tensor::view(std::span(positions), positions_shape);
  auto mask_tensor = runtime::Tensor::view(std::span(mask), mask_shape);
  auto cache_tensor = runtime::Tensor::view(std::span(empty_cache), cache_shape);
  ASSERT_TRUE(embeds_tensor && positions_tensor && mask_tensor && cache_tensor);
  std::vector<runtime::Input> inputs = {
      {"inputs_embeds", &*embeds_tensor}, {"position_ids", &*positions_tensor}, {"attention_mask", &*mask_tensor}};
  // The first three names are the fixed inputs given above. The tiny set has seven, so this adds
  // four, all sharing the one empty tensor.
  for (std::size_t i = 3; i < set->talker_inputs.size(); ++i) {
    inputs.push_back({set->talker_inputs[i].c_str(), &*cache_tensor});
  }
  const char* const outputs[] = {"logits", "hidden_states"};
  auto rewritten_out = set->talker.run(inputs, outputs);
  auto original_out = original->run(inputs, outputs);
  ASSERT_TRUE(rewritten_out) << rewritten_out.error().message;
  ASSERT_TRUE(original_out) << original_out.error().message;
  for (std::size_t o = 0; o < 2; ++o) {
    SCOPED_TRACE(outputs[o]);
    auto ours = (*rewritten_out)[o].data<float>();
    auto theirs = (*original_out)[o].data<float>();
    ASSERT_TRUE(ours && theirs);
    ASSERT_EQ(ours->size(), theirs->size());
    // The largest single difference is compared, not the mean, so one bad value cannot hide among
    // many good ones.
    float worst = 0;
    for (std::size_t i = 0; i < ours->size(); ++i) worst = std::max(worst, std::abs((*ours)[i] - (*theirs)[i]));
    EXPECT_LT(worst, 2e-2F);
  }
  // The given codes still win: (7 p + 3) mod 2048 at positions 0, 1, 2.
  auto logits = (*rewritten_out)[0].data<float>();
  ASSERT_TRUE(logits);
  for (std::int64_t p = 0; p < m; ++p) {
    const auto row = logits->subspan(static_cast<std::size_t>(p) * 3072, 3072);
    // Each row is 3072 logits wide, and the index of its largest value should be 3, 10 and 17 for
    // the three positions. All are below 2048, so the modulus has no effect here.
    EXPECT_EQ(std::max_element(row.begin(), row.end()) - row.begin(), 7 * p + 3);
  }
}

// Being one output short is not enough: 3 and 2 leave no cache and are refused. The smallest
// accepted pair is 4 and 3, with one cache; 0 and 0 must be refused as well, not wrap round in the
// subtraction.
TEST(KoreanModelChecks, TalkerCacheCount) {
  EXPECT_EQ(talker_cache_count(3, 2), std::nullopt);
  EXPECT_EQ(talker_cache_count(4, 4), std::nullopt);
  EXPECT_EQ(talker_cache_count(4, 2), std::nullopt);
  EXPECT_EQ(talker_cache_count(0, 0), std::nullopt);
  EXPECT_EQ(talker_cache_count(4, 3), 1U);
  EXPECT_EQ(talker_cache_count(59, 58), 56U);
}

// The first three inputs must have exactly these names in this order, at least one cache must
// follow, and the outputs must be logits plus one per cache. Five inputs and three outputs leave
// two caches, k and v; the refused cases each break one of these rules.
TEST(KoreanModelChecks, PredictorCacheInputs) {
  using Names = std::vector<std::string>;
  const Names fixed = {"talker_hidden", "id", "head"};
  EXPECT_EQ(predictor_cache_inputs(fixed, {"logits"}), std::nullopt);
  EXPECT_EQ(predictor_cache_inputs({"hidden", "id", "head", "k"}, {"logits", "k2"}), std::nullopt);
  EXPECT_EQ(predictor_cache_inputs({"talker_hidden", "head", "id", "k"}, {"logits", "k2"}), std::nullopt);
  EXPECT_EQ(predictor_cache_inputs({"talker_hidden", "id", "head", "k"}, {"logits"}), std::nullopt);
  EXPECT_EQ(predictor_cache_inputs({"talker_hidden", "id", "head", "k"}, {"logits", "a", "b"}), std::nullopt);
  EXPECT_EQ(predictor_cache_inputs({"talker_hidden", "id", "head", "k", "v"}, {"logits", "k2", "v2"}),
            (Names{"k", "v"}));
}

}  // namespace
}  // namespace tavro::speech
