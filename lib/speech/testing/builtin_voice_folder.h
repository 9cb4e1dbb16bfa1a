// For tests: a whole built-in voice folder over the tiny models of the speech tests' fixtures (both models,
// the symbols, four voices, small English dictionaries). Only the speech tests' target knows where the models
// are (TAVRO_BUILTIN_VOICE_FIXTURES).
//
//   base::testing::TempFolder folder{"tavro-voice"};
//   tavro::speech::testing::builtin_voice_populate(folder);
#pragma once

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/testing/temp_folder.h"
#include "speech/builtin/style_rows.h"
#include "speech/testing/english_voice_folder.h"
#include "test_paths.h"

namespace tavro::speech::testing {

// builtin_vocab_json: the symbols the tests' phonemes use: "a" is 1, "b" 2, ... "z" 26, then the marks and the
// IPA symbols; "A" is 1000.
inline std::string builtin_vocab_json() {
  nlohmann::json vocab = nlohmann::json::object();
  std::int64_t id = 1;
  for (char c = 'a'; c <= 'z'; ++c) vocab[std::string(1, c)] = id++;
  for (const char* symbol :
       {".", ",", "!", "?", ";", ":", " ", "\u2026", "\u2014", "ˈ", "ˌ", "ə", "ɪ", "ʊ", "æ", "ɑ", "ɔ",
        "ɛ", "ɜ", "ʌ", "θ", "ð", "ʃ", "ʒ", "ŋ",      "ɹ",      "ɾ", "ʤ", "ʧ", "ɡ", "β", "ɣ", "ɲ", "ʎ",
        "ʝ", "ː", "ᵊ", "ɐ", "ɚ", "ɝ", "ʔ", "ɨ",      "ɵ",      "ø", "œ", "ç", "ʲ", "ɕ", "ʑ"}) {
    vocab[symbol] = id++;
  }
  vocab["A"] = 1000;
  return base::dump_json(nlohmann::json{{"model", {{"vocab", vocab}}}});
}

// builtin_style_bytes: `rows` rows, row r holding the value r.
inline std::string builtin_style_bytes(std::size_t rows) {
  std::vector<float> values;
  for (std::size_t r = 0; r < rows; ++r) values.insert(values.end(), kStyleWidth, static_cast<float>(r));
  std::string out(values.size() * 4, '\0');
  if (!values.empty()) std::memcpy(out.data(), values.data(), out.size());
  return out;
}

#ifdef TAVRO_BUILTIN_VOICE_FIXTURES
// builtin_fixture: a model file of the fixtures.
inline std::filesystem::path builtin_fixture(std::string_view name) {
  return std::filesystem::path(TAVRO_BUILTIN_VOICE_FIXTURES) / name;
}

// builtin_voice_populate: the whole folder, voices af_heart, af_bella, ef_dora and em_alex.
inline void builtin_voice_populate(const base::testing::TempFolder& folder) {
  folder.write("tokenizer.json", builtin_vocab_json());
  for (const char* voice : {"af_heart", "af_bella", "ef_dora", "em_alex"}) {
    folder.write(std::string(voice) + ".bin", builtin_style_bytes(510));
  }
  folder.write("us_gold.json", dictionary_text({{"on", "ˈɑn"}, {"the", "ðə"}}));
  folder.write("us_silver.json", "{}");
  for (const char* model : {"model.onnx", "model_quantized.onnx"}) {
    std::filesystem::copy_file(builtin_fixture(model), folder.path() / model,
                               std::filesystem::copy_options::overwrite_existing);
  }
}
#endif

}  // namespace tavro::speech::testing
