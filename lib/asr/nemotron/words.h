// The speech server's words and how they become timed words: the JSON word records of its replies (the
// transcription reply and the realtime final event share them), their normalisation (Korean spoken numbers in
// digits, natural-log confidences, a leading space on every word), and text spread evenly over a stretch.
//
//   // body: {"words":[{"word":"hello","start":0.5,"confidence":0.9}]}
//   Reply reply = TAVRO_TRY(tavro::asr::parse_reply(body));
//   Transcript transcript = tavro::asr::nemotron_words(reply.words);   // « hello» at 0.5, confidence ln 0.9
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "asr/recognizer.h"
#include "base/error.h"

namespace tavro::asr {

// NemotronWord: one word of the server. JSON keys matched exactly, others ignored.
struct NemotronWord {
  std::string word;                 // "word": string, required
  float start = 0;                  // "start": number, required: seconds from the first sample sent
  std::optional<float> confidence;  // "confidence": number or null, optional: a probability

  friend bool operator==(const NemotronWord&, const NemotronWord&) = default;
};

// Reply: the body of a successful transcription response; only "words" is read.
struct Reply {
  std::vector<NemotronWord> words;

  friend bool operator==(const Reply&, const Reply&) = default;
};

// word_from_json: one word record. Fails with InvalidInput "a word has no text", "a word has no start" (missing
// or not a number) or "a word's confidence is not a number", or "a word is not an object".
[[nodiscard]] Result<NemotronWord> word_from_json(const nlohmann::json& value);

// words_from_json: a "words" value: an array of word records, or null (no words). Fails with InvalidInput
// "the words are not a list" or the first word's failure.
[[nodiscard]] Result<std::vector<NemotronWord>> words_from_json(const nlohmann::json& value);

// parse_reply: the reply in `body`: a JSON object whose "words" may be missing or null (then no words). Fails
// with the JSON reader's error, InvalidInput "the reply is not an object", or the failure of its words.
[[nodiscard]] Result<Reply> parse_reply(std::string_view body);

// nemotron_words: the server's words as a Transcript. The (text, start) pairs go through
// korean_numbers_in_words ("asr/korean_numbers.h"); each result keeps its start and takes the confidence of its
// source word (found by one cursor moving forward while the result starts later than the word at the cursor)
// as a natural logarithm when it is above 0, else none; its text gets one leading space. No mean log-probability.
Transcript nemotron_words(std::span<const NemotronWord> words);

// words_from_text: the pieces of `text` between Unicode white space spread evenly over `samples` samples at
// 16 kHz (piece i of k starts at i × samples / 16000 / k seconds), without confidences, through nemotron_words.
// Empty for a text of white space only.
Transcript words_from_text(std::string_view text, std::size_t samples);

}  // namespace tavro::asr
