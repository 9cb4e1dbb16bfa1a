// Speech recognition: 16 kHz mono samples become timed pieces of text through one recognizer interface, and
// the text rules the live engine applies to those pieces.
//
// - "asr/recognizer.h": the Recognizer interface with its defaults, TimedWord, Transcript, DeviceSpeed,
//   RecognizerKind, is_cjk_language, trim_non_alphanumeric.
// - "asr/error.h": AsrError (Read, Model, Inference, Message) and its display texts.
// - "asr/loader.h": loading a kind on an accelerator or on a fallback list with warm-up, memory needs, speed.
// - "asr/transcript.h": joining timed words into text, sentence cuts, splitting at a time, removing a finalised
//   sentence, unsure words.
// - "asr/term_boost.h": pulling greedy decoding towards the user's terms.
// - "asr/parakeet/parakeet.h": the Parakeet TDT recognizer; its vocabulary ("asr/parakeet/vocab.h"), feature
//   graph ("asr/parakeet/features.h") and greedy decoding loop ("asr/parakeet/tdt.h").
// - "asr/korean_numbers.h": Korean spoken numbers in digits.
// - "asr/nemotron/nemotron.h": the Nemotron recognizer over the speech server child ("asr/nemotron/server.h"),
//   its batch request ("asr/nemotron/request.h", "asr/nemotron/words.h") and realtime stream
//   ("asr/nemotron/realtime.h").
// - "asr/whisper/whisper.h": the Whisper recognizer; its token tables ("asr/whisper/tokens.h"), text encoder
//   ("asr/whisper/bpe.h"), feature graphs ("asr/whisper/features.h"), decoding rules and loop
//   ("asr/whisper/rules.h", "asr/whisper/decode.h"), stretch arithmetic ("asr/whisper/stretch.h") and timed
//   pieces and hints ("asr/whisper/segments.h").
// - "asr/language_fit.h": language fit checks of recognized lines and the spoken-language vote.
// - "asr/whisper/files.h", "asr/nemotron/files.h": what the loader judges from those kinds' folders.
//
//   namespace asr = tavro::asr;
//   auto loaded = asr::load_recognizer_any(asr::RecognizerKind::Parakeet, folder, "en",
//                                          tavro::runtime::accelerator_fallbacks(tavro::runtime::Cpu{}));
//   if (!loaded) return std::unexpected(asr::to_error(loaded.error()));
//   auto transcript = loaded->recognizer->transcribe(samples);
//   if (transcript) show(asr::words_text(transcript->words));
#pragma once

#include "asr/error.h"
#include "asr/korean_numbers.h"
#include "asr/language_fit.h"
#include "asr/loader.h"
#include "asr/nemotron/nemotron.h"
#include "asr/parakeet/parakeet.h"
#include "asr/recognizer.h"
#include "asr/term_boost.h"
#include "asr/transcript.h"
#include "asr/whisper/whisper.h"
