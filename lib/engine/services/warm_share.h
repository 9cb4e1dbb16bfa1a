// The application's warm-up share, as a session uses it: the recognizers prepared before a session are lent
// to it at start, given back when loading fails, and the session's loaded recognizers are kept for the next
// session after a clean end. The warm-up owns the share; this is the least of it that a session needs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "asr/recognizer.h"
#include "engine/services/recognizer_set.h"
#include "engine/services/translation_models.h"
#include "engine/shared_values.h"
#include "runtime/accelerator.h"
#include "translate/config/engine_config.h"

namespace tavro::engine {

struct SessionConfig;  // "engine/session_config.h"

// WarmLoan: what the share lends a session: the prepared recognizer and the share's generation at the time,
// with the recognizers prepared beside it (fallbacks, check recognizers) and where the recognizer runs.
struct WarmLoan {
  std::unique_ptr<asr::Recognizer> recognizer;
  std::uint64_t generation = 0;
  std::vector<std::unique_ptr<asr::Recognizer>> others;
  std::optional<runtime::Accelerator> accelerator;
};

class WarmShare {
 public:
  virtual ~WarmShare() = default;

  // warm_take: the prepared recognizers that fit `config`, taken out of the share; none when none fit. While
  // a preparation of the share is under way it calls `waiting` once (the session announces what it waits
  // for) and waits for the preparation in steps of at most 100 ms; it gives up with none soon after `stop`
  // rises, so that dropping a session never waits for a preparation to finish.
  virtual std::optional<WarmLoan> warm_take(const SessionConfig& config, const SharedFlag& stop,
                                            const std::function<void()>& waiting) = 0;

  // warm_give_back: returns what a session could not use (its loading failed).
  virtual void warm_give_back(WarmLoan loan) = 0;

  // warm_keep: keeps a session's recognizers after a clean end, for the next session.
  virtual void warm_keep(KeptRecognizers kept) = 0;

  // warm_keep_for: warm_keep for the configuration the set was loaded for (the session's, after loading may
  // have replaced it). Default: warm_keep.
  virtual void warm_keep_for(const SessionConfig& config, KeptRecognizers kept) {
    (void)config;
    warm_keep(std::move(kept));
  }

  // warm_release: the session no longer uses the share (every warm_take is followed by one, on every path);
  // the last release arms the keep timer. Default: nothing.
  virtual void warm_release() {}

  // warm_generation: the share's generation now; a discard raises it. Default: 0.
  virtual std::uint64_t warm_generation() const { return 0; }

  // warm_return_for: keeps a set loaded for `config` that its session no longer takes (it stopped while the
  // set loaded), only while the generation is still `generation`. Default: warm_keep_for.
  virtual void warm_return_for(const SessionConfig& config, KeptRecognizers kept, std::uint64_t generation) {
    (void)generation;
    warm_keep_for(config, std::move(kept));
  }

  // warm_engine_matches: the share holds an engine of exactly this translation configuration. Default: false.
  virtual bool warm_engine_matches(const translate::EngineConfig& config) const {
    (void)config;
    return false;
  }

  // warm_keep_engine: keeps the running `engine` of `config` warm as one more of its users (taken from
  // `translation`, which must outlive the share), replacing an engine of another configuration; the caller's own
  // user stays the caller's.
  // Default: nothing.
  virtual void warm_keep_engine(const translate::EngineConfig& config, const RunningModelRef& engine,
                                TranslationModels& translation) {
    (void)config;
    (void)engine;
    (void)translation;
  }

  // warm_drop_engine_unless: releases a held engine of another translation configuration. Default: nothing.
  virtual void warm_drop_engine_unless(const translate::EngineConfig& config) { (void)config; }
};

}  // namespace tavro::engine
