// Speech recognition: 16 kHz mono samples become timed pieces of text through one recogniser interface, and
// the text rules the live engine applies to those pieces.
//
// - "asr/recognizer.h": the Recognizer interface with its defaults, TimedWord, Transcript, DeviceSpeed,
//   RecognizerKind, is_cjk_language, trim_non_alphanumeric.
// - "asr/error.h": AsrError (Read, Model, Inference, Message) and its display texts.
// - "asr/loader.h": loading a kind on an accelerator or on a fallback list with warm-up, memory needs, speed.
// - "asr/transcript.h": joining timed words into text, sentence cuts, splitting at a time, removing a finalised
//   sentence, unsure words.
// - "asr/term_boost.h": pulling greedy decoding towards the user's terms.
// - "asr/parakeet/parakeet.h": the Parakeet TDT recogniser; its vocabulary ("asr/parakeet/vocab.h"), feature
//   graph ("asr/parakeet/features.h") and greedy decoding loop ("asr/parakeet/tdt.h").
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
#include "asr/loader.h"
#include "asr/parakeet/parakeet.h"
#include "asr/recognizer.h"
#include "asr/term_boost.h"
#include "asr/transcript.h"
