// letter_rules: the last resort of the English reader, for a word that neither the dictionaries, the suffix
// rules, spelling nor a compound split can read: 45 fixed letter-to-sound rules over its ASCII letters.
//
//   letter_rules("phone");   // "fˈɑn": silent e, "ph" is f, o is ɑ, stressed as the first vowel
//   letter_rules("bell");    // "bˈɛl": a doubled consonant is read once
//
// It gives a rough reading, not a right one: the dictionaries hold the real ones.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tavro::speech {

// LetterRule: letters and the phonemes they are read as.
struct LetterRule {
  std::string_view letters;
  std::string_view phonemes;
};

// kLetterRules: in the order they are tried, so that a longer rule wins over the letters it starts with and,
// among rules of one length, the earlier one ("ough" before "ou"). Letters without a rule (b d f h k l m n p
// s t v w z) stand for themselves.
inline constexpr std::array<LetterRule, 45> kLetterRules{{
    {"tion", "ʃən"}, {"sion", "ʒən"}, {"ough", "O"}, {"igh", "I"}, {"tch", "ʧ"}, {"sch", "sk"}, {"ch", "ʧ"},
    {"sh", "ʃ"},     {"th", "θ"},     {"ph", "f"},   {"wh", "w"},  {"ck", "k"},  {"ng", "ŋ"},   {"qu", "kw"},
    {"ee", "i"},     {"ea", "i"},     {"oo", "u"},   {"ou", "W"},  {"ow", "O"},  {"oa", "O"},   {"ai", "A"},
    {"ay", "A"},     {"ei", "A"},     {"ey", "A"},   {"oi", "Y"},  {"oy", "Y"},  {"au", "ɔ"},   {"aw", "ɔ"},
    {"ar", "ɑɹ"},    {"er", "əɹ"},    {"ir", "ɜɹ"},  {"ur", "ɜɹ"}, {"or", "ɔɹ"}, {"a", "æ"},    {"e", "ɛ"},
    {"i", "ɪ"},      {"o", "ɑ"},      {"u", "ʌ"},    {"y", "i"},   {"c", "k"},   {"g", "ɡ"},    {"j", "ʤ"},
    {"q", "k"},      {"r", "ɹ"},      {"x", "ks"},
}};

// letter_rules: the reading of the lower-cased `word` by the rules. Only its ASCII letters are read (digits,
// apostrophes, accented and other letters are dropped); a final "e" after a consonant is silent when at least
// three letters stand; one primary stress mark goes before the first piece that begins with a vowel symbol;
// a consonant letter written twice is read once. "" when no ASCII letter is left. Never fails.
std::string letter_rules(std::string_view word);

}  // namespace tavro::speech
