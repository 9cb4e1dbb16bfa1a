// For tests: a voice folder for the Mandarin reader with small data files that hold exactly the readings
// and words a case needs (the real files are data of the voice, megabytes each), and the reader built from
// them.
//
//   tavro::speech::testing::MandarinVoiceFolder voice({.characters = "U+4E2D: zhōng\n", .words = "中 10\n"});
//   EXPECT_EQ(voice.g2p().phonemize("中"), "ꭧʊ→ŋ");
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "speech/g2p/zh/mandarin_g2p.h"

namespace tavro::speech::testing {

// MandarinData: the texts of the three files.
struct MandarinData {
  std::string characters;  // "kMandarin.txt"
  std::string phrases;     // "pinyin.txt"
  std::string words;       // "dict.txt"
};

class MandarinVoiceFolder {
 public:
  // The folder with the three files; a failed load fails the test.
  explicit MandarinVoiceFolder(const MandarinData& data) {
    folder_.write(kCharacterReadingsFile, data.characters);
    folder_.write(kPhraseReadingsFile, data.phrases);
    folder_.write(kWordFrequenciesFile, data.words);
    auto loaded = mandarin_g2p_new(folder_.path());
    if (loaded) {
      g2p_.emplace(std::move(*loaded));
    } else {
      ADD_FAILURE() << "the Mandarin reader did not load: " << loaded.error().message;
      g2p_.emplace(CharacterTable{}, PhraseTable{}, FrequencyTable{});
    }
  }

  const MandarinG2p& g2p() const { return *g2p_; }
  const base::testing::TempFolder& folder() const { return folder_; }

 private:
  base::testing::TempFolder folder_{"tavro-mandarin-voice"};
  std::optional<MandarinG2p> g2p_;
};

}  // namespace tavro::speech::testing
