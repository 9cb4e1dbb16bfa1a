/*
 * Turns the speech server's JSON into NemotronWord records and those into a Transcript.
 * parse_reply hands the "words" value to words_from_json, which reads each item with
 * word_from_json, and the first failure ends the whole parse. Both server words and plain text end
 * in nemotron_words, so number merging and the leading space apply to both.
 */
#include "asr/nemotron/words.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "asr/korean_numbers.h"
#include "base/json.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tavro::asr {
namespace {

// JSON numbers are doubles: one past the float range becomes the largest float rather than undefined behaviour.
float to_float(double value) {
  // Handled first because std::clamp must not be given NaN. Other values are limited, so 1e39
  // becomes about 3.4e38.
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(std::clamp(value, static_cast<double>(std::numeric_limits<float>::lowest()),
                                       static_cast<double>(std::numeric_limits<float>::max())));
}

}  // namespace

Result<NemotronWord> word_from_json(const nlohmann::json& value) {
  if (!value.is_object()) return fail(ErrorKind::InvalidInput, "a word is not an object");
  NemotronWord word;
  const auto text = value.find("word");
  if (text == value.end() || !text->is_string()) return fail(ErrorKind::InvalidInput, "a word has no text");
  word.word = text->get<std::string>();
  const auto start = value.find("start");
  if (start == value.end() || !start->is_number()) return fail(ErrorKind::InvalidInput, "a word has no start");
  word.start = to_float(start->get<double>());
  const auto confidence = value.find("confidence");
  // A missing or null confidence leaves the optional empty, while a wrong type is an error.
  if (confidence != value.end() && !confidence->is_null()) {
    if (!confidence->is_number()) return fail(ErrorKind::InvalidInput, "a word's confidence is not a number");
    word.confidence = to_float(confidence->get<double>());
  }
  return word;
}

Result<std::vector<NemotronWord>> words_from_json(const nlohmann::json& value) {
  std::vector<NemotronWord> words;
  if (value.is_null()) return words;
  if (!value.is_array()) return fail(ErrorKind::InvalidInput, "the words are not a list");
  words.reserve(value.size());
  for (const auto& item : value) {
    auto word = TAVRO_TRY(word_from_json(item));
    words.push_back(std::move(word));
  }
  return words;
}

Result<Reply> parse_reply(std::string_view body) {
  auto json = TAVRO_TRY(base::parse_json(body));
  if (!json.is_object()) return fail(ErrorKind::InvalidInput, "the reply is not an object");
  Reply reply;
  if (const auto words = json.find("words"); words != json.end()) {
    auto parsed = TAVRO_TRY(words_from_json(*words));
    reply.words = std::move(parsed);
  }
  return reply;
}

Transcript nemotron_words(std::span<const NemotronWord> words) {
  std::vector<WordStart> pairs;
  pairs.reserve(words.size());
  for (const auto& word : words) pairs.push_back({word.word, word.start});
  Transcript transcript;
  // The cursor never moves back, which relies on merged words coming in order of start. With
  // sources at 0, 0.5 and 1.0 and merged words at 0 and 1.0, the second moves it from 0 to 2 and
  // takes the third word's confidence.
  std::size_t cursor = 0;
  for (auto& merged : korean_numbers_in_words(pairs)) {
    while (cursor + 1 < words.size() && merged.start > words[cursor].start) ++cursor;
    std::optional<float> confidence;
    // Zero would give minus infinity and a negative value NaN, so neither gets a logarithm. 0.9
    // becomes about -0.105.
    if (cursor < words.size() && words[cursor].confidence && *words[cursor].confidence > 0) {
      confidence = std::log(*words[cursor].confidence);
    }
    transcript.words.push_back({" " + merged.text, merged.start, confidence});
  }
  return transcript;
}

Transcript words_from_text(std::string_view text, std::size_t samples) {
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t at = 0; at < text.size();) {
    const auto cp = base::next_code_point(text, at);
    if (base::is_white_space(cp.value)) {
      // A run of white space adds no empty pieces. The clear gives the moved-from string a known
      // state before it is reused.
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      piece.append(text.substr(at, cp.size));
    }
    at += cp.size;
  }
  // Text that does not end in white space leaves its last piece here.
  if (!piece.empty()) pieces.push_back(std::move(piece));
  // Also keeps the division below from dividing by zero.
  if (pieces.empty()) return {};
  // 32000 samples and 4 pieces give a step of 0.5 s, so the starts are 0, 0.5, 1.0 and 1.5.
  const double step = static_cast<double>(samples) / 16000.0 / static_cast<double>(pieces.size());
  std::vector<NemotronWord> words;
  words.reserve(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    words.push_back({std::move(pieces[i]), static_cast<float>(static_cast<double>(i) * step), std::nullopt});
  }
  return nemotron_words(words);
}

}  // namespace tavro::asr
