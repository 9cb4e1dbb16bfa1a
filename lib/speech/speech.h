// Speech synthesis. So far: the parts of the speaking engine its neighbours reach (the voice rotation, the
// counters and the play-aloud switch), and the text-to-phoneme readers of the built-in voice, which turn a
// line of text into the phoneme string the voice model reads.
//
//   #include "speech/speech.h"
//   using namespace tavro::speech;
//
//   EnglishG2p english = TAVRO_TRY(english_g2p_new(voice_folder));   // reads us_silver.json, us_gold.json
//   std::string phonemes = english.phonemize("The 21st of May.");
//   std::string spanish = SpanishG2p().phonemize("Son 3,5 dólares.");
//
// Headers:
//   speech_output.h          SpeechOutput, SpeechCounters: the speaking engine's counters and play-aloud switch
//   voice_rotation.h         VoiceRotation: a voice per speaker, round robin
//   g2p/g2p.h                the G2p interface and the phoneme string
//   g2p/token.h              Token: Word and Punct
//   g2p/split_words.h        split_words and the kept punctuation
//   g2p/join_tokens.h        join_tokens
//   g2p/digit_runs.h         split_digit_runs
//   g2p/number_token.h       number_token: a number word cut into its signs, run and suffix
//   g2p/data_file.h          reading a reader's data file, errors naming the file
//   g2p/en/english_g2p.h     EnglishG2p, english_g2p_new, english_phonemize (the articles)
//   g2p/en/dictionaries.h    loading the two dictionaries, dictionary_reading
//   g2p/en/pronunciation_map.h  PronunciationMap, lexicon_lookup
//   g2p/en/word_phonemes.h   word_phonemes, words_phonemes, the compound split
//   g2p/en/suffixes.h        suffix_phonemes
//   g2p/en/spelling.h        spell_letters
//   g2p/en/letter_rules.h    letter_rules and its 45 rules
//   g2p/en/numbers.h         written_number, number_words, digit_words
//   g2p/en/vowels.h          the vowel symbols and stress marks
//   g2p/es/spanish_g2p.h     SpanishG2p, spanish_phonemize
//   g2p/es/word_reading.h    segments, nuclei, stress, spanish_word_phonemes
//   g2p/es/numbers.h         spanish_number, thousands_grouped, spanish_cardinal, apocope
//
// The readers hold their data read-only once built: phonemize never fails and may run on any thread at once.
// What the readers of every language share (word splitting and joining, digit runs, data files) is at the
// top of g2p/; each language has a folder of its own beside it.
#pragma once

#include "speech/g2p/data_file.h"
#include "speech/g2p/digit_runs.h"
#include "speech/g2p/en/dictionaries.h"
#include "speech/g2p/en/english_g2p.h"
#include "speech/g2p/en/letter_rules.h"
#include "speech/g2p/en/numbers.h"
#include "speech/g2p/en/pronunciation_map.h"
#include "speech/g2p/en/spelling.h"
#include "speech/g2p/en/suffixes.h"
#include "speech/g2p/en/vowels.h"
#include "speech/g2p/en/word_phonemes.h"
#include "speech/g2p/es/numbers.h"
#include "speech/g2p/es/spanish_g2p.h"
#include "speech/g2p/es/word_reading.h"
#include "speech/g2p/g2p.h"
#include "speech/g2p/join_tokens.h"
#include "speech/g2p/number_token.h"
#include "speech/g2p/split_words.h"
#include "speech/g2p/token.h"
#include "speech/speech_output.h"
#include "speech/voice_rotation.h"
