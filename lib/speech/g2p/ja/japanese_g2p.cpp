#include "speech/g2p/ja/japanese_g2p.h"

#include <optional>

#include "speech/g2p/data_file.h"
#include "speech/g2p/ja/counters.h"
#include "speech/g2p/ja/join_items.h"
#include "speech/g2p/ja/morpheme_items.h"
#include "speech/g2p/ja/numbers.h"
#include "speech/g2p/ja/text_runs.h"

namespace tavro::speech {
namespace {

// PendingNumber: the number run just read, which the counter after it may change.
struct PendingNumber {
  std::string_view digits;
  std::size_t item = 0;
};

void adjust_counter(std::vector<ReadingItem>& items, const PendingNumber& number, std::size_t counter) {
  ReadingItem& number_item = items[number.item];
  ReadingItem& counter_item = items[counter];
  std::optional<CounterPair> pair = counter_adjust(number.digits, number_item.text, counter_item.surface);
  if (!pair) return;
  number_item.kind = ReadingKind::Kana;
  number_item.text = std::move(pair->number);
  counter_item.kind = ReadingKind::Kana;
  counter_item.text = std::move(pair->counter);
}

}  // namespace

std::string JapaneseG2p::phonemize(std::string_view text) const { return japanese_phonemize(*this, text); }

Result<JapaneseG2p> japanese_g2p_new(const std::filesystem::path& folder) {
  const std::filesystem::path dictionary = folder / kDictionaryFolder;
  Result<MorphemeAnalyser> analyser = morpheme_analyser_load(dictionary);
  if (!analyser) return std::unexpected(data_file_error(dictionary, std::move(analyser.error())));
  const std::string words = TAVRO_TRY(read_data_file(folder, kJapaneseWordsFile, kDataFileMaxBytes));
  return JapaneseG2p(std::move(*analyser), word_list_load(words));
}

std::vector<ReadingItem> japanese_reading_items(const JapaneseG2p& g2p, std::string_view text) {
  const std::vector<TextRun> runs = japanese_runs(japanese_normalize(text));
  std::vector<ReadingItem> items;
  std::optional<PendingNumber> pending;
  for (const TextRun& run : runs) {
    if (run.number) {
      pending = PendingNumber{run.text, items.size()};
      items.push_back({run.text, ReadingKind::Kana, number_reading(run.text)});
      continue;
    }
    const std::size_t first = items.size();
    if (const Result<std::vector<Morpheme>> morphemes = g2p.analyser().analyse(run.text)) {
      for (const Morpheme& morpheme : *morphemes) {
        if (std::optional<ReadingItem> item = morpheme_item(g2p.analyser(), morpheme))
          items.push_back(std::move(*item));
      }
    }
    if (pending && items.size() > first) adjust_counter(items, *pending, first);
    pending.reset();
  }
  return merge_word_list(std::move(items), g2p.words());
}

std::string japanese_phonemize(const JapaneseG2p& g2p, std::string_view text) {
  return join_reading_items(g2p.tables(), japanese_reading_items(g2p, text));
}

}  // namespace tavro::speech
