// What the session start-up and the worker support use of the translation models: the shared model that
// sessions with equal configurations share, the built-in table of language pairs, the jargon table, and the
// two passes that shape a streamed draft. The translation subsystem owns all of it; these are the least
// interfaces the engine needs (the spelling `shared_engine_*` is the translation subsystem's own).
//
//   auto engine = translation.shared_engine_start(config.translation, stop);   // Stopped when `stop` rose
//   if (!engine) return report(engine.error().display());
//   ...
//   translation.shared_engine_release(*engine);   // one user fewer; the last one stops the engine
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/language_pair.h"
#include "engine/shared_values.h"
#include "translate/config/engine_config.h"
#include "translate/glossary/jargon.h"
#include "translate/translation_error.h"

namespace tavro::engine {

// RunningModel: one running translation model (the llama.cpp server child or the in-process worker),
// shared by every session with an equal configuration. The translation subsystem derives its own from it.
class RunningModel {
 public:
  virtual ~RunningModel() = default;
};

// RunningModelRef: a reference to a running shared model; it counts one user until released.
using RunningModelRef = std::shared_ptr<RunningModel>;

// TermTables: the term tables that start-up builds from the configuration for the pipeline's worker.
struct TermTables {
  translate::JargonTable jargon;

  friend bool operator==(const TermTables&, const TermTables&) = default;
};

// TranslationModels: the shared models and the built-in tables.
class TranslationModels {
 public:
  virtual ~TranslationModels() = default;

  // shared_engine_start: a reference to the running engine with a configuration equal to `config`, started
  // when none runs; it counts one user. Waits while the engine starts, and ends with a Stopped error soon
  // after `stop` rises; other failures are the engine's own errors.
  [[nodiscard]] virtual std::expected<RunningModelRef, translate::TranslationError> shared_engine_start(
      const translate::EngineConfig& config, const SharedFlag& stop) = 0;

  // shared_engine_release: one user fewer; the last user stops the engine and forgets it. Never waits for a
  // request under way.
  virtual void shared_engine_release(const RunningModelRef& engine) = 0;

  // pack_for_pair: the built-in pack with the same source and target codes as `pair`; none when the table
  // has no such pair.
  virtual std::optional<LanguagePair> pack_for_pair(const LanguagePair& pair) const = 0;

  // jargon_list: the session's jargon table from the configuration's terms; never fails.
  virtual translate::JargonTable jargon_list(std::span<const translate::JargonTerm> terms) const = 0;
};

// DraftText: the two passes that shape a draft made from a streamed translation.
class DraftText {
 public:
  virtual ~DraftText() = default;

  // remark_then_gloss: the draft with the meeting-idiom remark and gloss passes applied, `source` being the
  // line that is translated.
  virtual std::string remark_then_gloss(std::string_view source, std::string_view draft) const = 0;

  // clip_prefix_same: true when the clipped beginnings of the two texts are equal.
  virtual bool clip_prefix_same(std::string_view a, std::string_view b) const = 0;
};

}  // namespace tavro::engine
