// The check of a Boost sentence on the listening thread: when the other side's check model runs on the GPU
// asked for, the device transcribes the sentence's audio in the language the cloud named and the verdict
// decides whose words the sentence keeps. One log line tells the verdict.
//
//   std::vector<asr::TimedWord> kept = boost_sentence_check(state, "ko", samples, std::move(cloud_words));
//
// The listening thread; may block while the check model transcribes.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "asr/recognizer.h"
#include "engine/other_side/records.h"
#include "engine/other_side/reverse_check.h"

namespace tavro::engine {

// JudgedBoost: the verdict on a sentence, the words it keeps, and the status its log line gave.
struct JudgedBoost {
  CheckVerdict verdict;
  std::vector<asr::TimedWord> words;
  std::string_view status;  // "checked on the GPU" or "not checked"
};

// boost_sentence_judge: not checked (verdict 7, the cloud's words) off the GPU, for a found pack or with
// turns; otherwise the device's transcription in `named` judged against the cloud's words.
JudgedBoost boost_sentence_judge(ReverseCheck& state, std::string_view named, std::span<const float> samples,
                                 std::vector<asr::TimedWord> cloud_words);

// boost_sentence_check: boost_sentence_judge, logged as "a sentence Boost named {tag}, {status}: {verdict}"
// with the named language cut to a short clean tag; the words the sentence keeps.
std::vector<asr::TimedWord> boost_sentence_check(ReverseCheck& state, std::string_view named,
                                                 std::span<const float> samples,
                                                 std::vector<asr::TimedWord> cloud_words);

}  // namespace tavro::engine
