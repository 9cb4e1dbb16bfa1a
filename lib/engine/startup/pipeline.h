// The start-up's decisions about a session's shape, made from its configuration alone.
//
// A session runs one of two pipelines: the translation pipeline (a local recognizer, translation on), whose
// worker is the translation worker on "tavro-translate", or the caption pipeline (an application-provided
// recognizer, or translation off), whose worker is the caption worker on "tavro-transcribe". The listening
// thread "tavro-listen" runs in both.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/records/language_pair.h"
#include "engine/services/translation_models.h"
#include "translate/glossary/glossary.h"

namespace tavro::engine {

struct SessionConfig;  // "engine/session_config.h"

enum class Pipeline : std::uint8_t { Translation = 0, Captions = 1 };

// pipeline_for: Captions when the configuration carries a system recognizer or has translation off;
// Translation otherwise.
Pipeline pipeline_for(const SessionConfig& config);

// takes_notes_at_start: whether the start-up queues one TakeNotes before any thread runs: translation off
// with same-language notes, or a system recognizer with notes on.
bool takes_notes_at_start(const SessionConfig& config);

// is_korean: whether the language tag's primary subtag (before "-" or "_", ASCII case ignored) is "ko".
bool is_korean(std::string_view language);

// caption_glossary: the glossary matcher of the caption pipeline with a system recognizer: Korean mode when
// the source language is Korean, the primary and secondary glossary texts, and the session's names.
translate::Glossary caption_glossary(const SessionConfig& config);

// term_tables_for: the session's term tables: its jargon table (TranslationModels::jargon_list).
TermTables term_tables_for(const SessionConfig& config, const TranslationModels& translation);

// refreshed_pack: the built-in pack with the configuration's two codes (its prompts renewed), or the
// configuration's own pack when the table has no such pair.
LanguagePair refreshed_pack(const LanguagePair& pack, const TranslationModels& translation);

}  // namespace tavro::engine
