// For tests: a voice folder with small English dictionaries that hold exactly the words a case needs (the
// voice's real dictionaries are data of the voice, not of the program), and the English reader built from
// them.
//
//   tavro::speech::testing::EnglishVoiceFolder voice({{"cat", "kˈæt"}});   // us_gold.json; silver "{}"
//   EXPECT_EQ(voice.g2p().phonemize("cats"), "kˈæts");
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/testing/temp_folder.h"
#include "speech/g2p/en/english_g2p.h"

namespace tavro::speech::testing {

// Readings: dictionary members, word to reading, in the order they are written.
using Readings = std::vector<std::pair<std::string, std::string>>;

// dictionary_text: a dictionary file's text holding `readings` as string members.
inline std::string dictionary_text(const Readings& readings) {
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [word, reading] : readings) document[word] = reading;
  return base::dump_json(document);
}

class EnglishVoiceFolder {
 public:
  // The folder with "us_gold.json" holding `gold` and "us_silver.json" holding `silver`; a failed load fails
  // the test and leaves an empty reader.
  explicit EnglishVoiceFolder(std::initializer_list<Readings::value_type> gold)
      : EnglishVoiceFolder(Texts{}, dictionary_text(Readings(gold)), dictionary_text({})) {}
  explicit EnglishVoiceFolder(const Readings& gold, const Readings& silver = {})
      : EnglishVoiceFolder(Texts{}, dictionary_text(gold), dictionary_text(silver)) {}

  // from_texts: the folder with the two files' texts as given.
  static EnglishVoiceFolder from_texts(const std::string& gold_text, const std::string& silver_text) {
    return EnglishVoiceFolder(Texts{}, gold_text, silver_text);
  }

  const EnglishG2p& g2p() const { return *g2p_; }
  const PronunciationMap& map() const { return g2p_->map(); }
  const base::testing::TempFolder& folder() const { return folder_; }

 private:
  struct Texts {};
  EnglishVoiceFolder(Texts, const std::string& gold_text, const std::string& silver_text) {
    folder_.write("us_gold.json", gold_text);
    folder_.write("us_silver.json", silver_text);
    auto loaded = english_g2p_new(folder_.path());
    if (loaded) {
      g2p_.emplace(std::move(*loaded));
    } else {
      ADD_FAILURE() << "the test dictionaries did not load: " << loaded.error().message;
      g2p_.emplace(PronunciationMap{});
    }
  }

  base::testing::TempFolder folder_{"tavro-english-voice"};
  std::optional<EnglishG2p> g2p_;
};

}  // namespace tavro::speech::testing
