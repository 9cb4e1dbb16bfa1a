/*
 * Sorts a morpheme into a pause, a punctuation mark, a Latin word or a kana reading, or drops it.
 * morpheme_item returns at the first test that settles the matter, so the order of the tests
 * decides what a surface fitting several of them becomes. Known words are read from their own
 * fields, while unknown words that are not all kana go back to the analyser one character at a
 * time. The text of every Kana item passes through katakana_to_hiragana on its way out.
 */
#include "speech/g2p/ja/morpheme_items.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/text.h"
#include "base/unicode.h"
#include "speech/g2p/ja/kana.h"

namespace tavro::speech {
namespace {

struct PunctuationMark {
  char32_t written;
  ReadingKind kind;
  char32_t mark;  // for Punctuation
};

// The size must equal the number of rows: a larger one would add zeroed rows that match a NUL
// character, a smaller one would not compile.
constexpr std::array<PunctuationMark, 41> kPunctuation{{
    {U'!', ReadingKind::Punctuation, U'!'},      {U'！', ReadingKind::Punctuation, U'!'},
    {U',', ReadingKind::Punctuation, U','},      {U'、', ReadingKind::Punctuation, U','},
    {U'，', ReadingKind::Punctuation, U','},     {U'.', ReadingKind::Punctuation, U'.'},
    {U'。', ReadingKind::Punctuation, U'.'},     {U'．', ReadingKind::Punctuation, U'.'},
    {U':', ReadingKind::Punctuation, U':'},      {U'：', ReadingKind::Punctuation, U':'},
    {U';', ReadingKind::Punctuation, U';'},      {U'；', ReadingKind::Punctuation, U';'},
    {U'?', ReadingKind::Punctuation, U'?'},      {U'？', ReadingKind::Punctuation, U'?'},
    {U'\u2013', ReadingKind::Punctuation, U'—'}, {U'\u2014', ReadingKind::Punctuation, U'—'},
    {U'〜', ReadingKind::Punctuation, U'—'},     {U'～', ReadingKind::Punctuation, U'—'},
    {U'“', ReadingKind::Punctuation, U'“'},      {U'«', ReadingKind::Punctuation, U'“'},
    {U'〈', ReadingKind::Punctuation, U'“'},     {U'《', ReadingKind::Punctuation, U'“'},
    {U'「', ReadingKind::Punctuation, U'“'},     {U'『', ReadingKind::Punctuation, U'“'},
    {U'【', ReadingKind::Punctuation, U'“'},     {U'”', ReadingKind::Punctuation, U'”'},
    {U'»', ReadingKind::Punctuation, U'”'},      {U'〉', ReadingKind::Punctuation, U'”'},
    {U'》', ReadingKind::Punctuation, U'”'},     {U'」', ReadingKind::Punctuation, U'”'},
    {U'』', ReadingKind::Punctuation, U'”'},     {U'】', ReadingKind::Punctuation, U'”'},
    {U'‥', ReadingKind::Punctuation, U'…'},      {U'…', ReadingKind::Punctuation, U'…'},
    {U'"', ReadingKind::Pause, U'\0'},           {U'\'', ReadingKind::Pause, U'\0'},
    {U'(', ReadingKind::Pause, U'\0'},           {U')', ReadingKind::Pause, U'\0'},
    {U'（', ReadingKind::Pause, U'\0'},          {U'）', ReadingKind::Pause, U'\0'},
    {U'・', ReadingKind::Pause, U'\0'},
}};

// Testing single bytes is enough, since every byte of a non-ASCII character in UTF-8 is above 0x7F
// and fails. The empty surface would pass, but morpheme_item has already made it a Pause.
bool is_latin_word(std::string_view surface) {
  return std::ranges::all_of(surface, [](char c) {
    return base::is_ascii_letter(static_cast<unsigned char>(c)) || base::is_ascii_digit(c) || c == '\'';
  });
}

// A run of several stars counts too. The empty field is refused explicitly because all_of holds
// for it, and empty has a meaning of its own in field_choice.
bool is_only_stars(std::string_view field) {
  return !field.empty() && std::ranges::all_of(field, [](char c) { return c == '*'; });
}

// field_choice: what one field settles of a known word's reading: the field itself when it is empty or all
// kana, nothing when it is "*" or holds anything else.
std::optional<std::string_view> field_choice(std::string_view field) {
  // is_all_kana holds for the empty text, so an empty field comes back as a choice that is present
  // but empty, and known_word_item looks no further.
  if (is_only_stars(field) || !is_all_kana(field)) return std::nullopt;
  return field;
}

std::optional<ReadingItem> known_word_item(const Morpheme& morpheme) {
  std::optional<std::string_view> chosen;
  // The size test lets a word with eight fields, which has no pronunciation, go on to its reading.
  if (morpheme.fields.size() > kPronunciationField) chosen = field_choice(morpheme.fields[kPronunciationField]);
  if (!chosen && morpheme.fields.size() > kReadingField) chosen = field_choice(morpheme.fields[kReadingField]);
  if (!chosen) chosen = morpheme.surface;
  // Only the surface can fail here, as field_choice has already tested the two fields: 漢字 with
  // stars in both gives nothing.
  if (!is_all_kana(*chosen)) return std::nullopt;
  return ReadingItem{morpheme.surface, ReadingKind::Kana, katakana_to_hiragana(*chosen)};
}

// character_reading: the pronunciation of one character that is not kana, as the analyser reads it alone.
std::optional<std::string> character_reading(const MorphemeAnalyser& analyser, std::string_view character) {
  const Result<std::vector<Morpheme>> morphemes = analyser.analyse(character);
  // A failed analysis is not reported; it counts as a character without a reading.
  if (!morphemes || morphemes->empty()) return std::nullopt;
  const Morpheme& first = morphemes->front();
  // There is no fallback to the reading field or the surface here, unlike in known_word_item.
  if (!first.known || first.fields.size() <= kPronunciationField) return std::nullopt;
  const std::string& pronunciation = first.fields[kPronunciationField];
  // An empty pronunciation passes, so such a character is silent without dropping its word.
  if (is_only_stars(pronunciation) || !is_all_kana(pronunciation)) return std::nullopt;
  return pronunciation;
}

std::optional<ReadingItem> unknown_word_item(const MorphemeAnalyser& analyser, const Morpheme& morpheme) {
  std::string reading;
  for (const char32_t c : base::code_points(morpheme.surface)) {
    std::string character;
    base::append_utf8(character, c);
    if (is_kana(c)) {
      reading += character;
    } else if (const std::optional<std::string> read = character_reading(analyser, character)) {
      reading += *read;
    } else {
      // One unreadable character discards what was gathered so far: 東x gives nothing, not ひがし.
      return std::nullopt;
    }
  }
  // Folding at the end covers both the kana of the surface and the katakana from the analyser: 東ノ
  // gathers ヒガシノ and becomes ひがしの.
  return ReadingItem{morpheme.surface, ReadingKind::Kana, katakana_to_hiragana(reading)};
}

}  // namespace

std::optional<ReadingItem> punctuation_item(std::string_view surface) {
  const std::u32string chars = base::code_points(surface);
  if (chars.size() != 1) return std::nullopt;
  const auto found = std::ranges::find(kPunctuation, chars[0], &PunctuationMark::written);
  if (found == kPunctuation.end()) return std::nullopt;
  ReadingItem item{std::string(surface), found->kind, ""};
  // A Pause keeps its text empty; appending its mark would put a NUL character there.
  if (found->kind == ReadingKind::Punctuation) base::append_utf8(item.text, found->mark);
  return item;
}

std::optional<ReadingItem> morpheme_item(const MorphemeAnalyser& analyser, const Morpheme& morpheme) {
  if (base::trim_white_space(morpheme.surface).empty()) return ReadingItem{morpheme.surface, ReadingKind::Pause, ""};
  // This comes before the Latin test, which would otherwise take a lone apostrophe as a word.
  if (std::optional<ReadingItem> item = punctuation_item(morpheme.surface)) return item;
  // A known word in ASCII letters is caught here too, so its dictionary fields are not used.
  if (is_latin_word(morpheme.surface)) {
    return ReadingItem{morpheme.surface, ReadingKind::Latin, base::ascii_lower(morpheme.surface)};
  }
  // The result is final even when it is nothing: a known word without kana is not retried
  // character by character.
  if (morpheme.known) return known_word_item(morpheme);
  if (is_all_kana(morpheme.surface)) {
    return ReadingItem{morpheme.surface, ReadingKind::Kana, katakana_to_hiragana(morpheme.surface)};
  }
  return unknown_word_item(analyser, morpheme);
}

}  // namespace tavro::speech
