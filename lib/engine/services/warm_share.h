// The application's warm-up share, as a session uses it: the recognisers prepared before a session are lent
// to it at start, given back when loading fails, and the session's loaded recognisers are kept for the next
// session after a clean end. The warm-up owns the share; this is the least of it that a session needs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "asr/recognizer.h"
#include "engine/services/recognizer_set.h"
#include "engine/shared_values.h"

namespace tavro::engine {

struct SessionConfig;  // "engine/session_config.h"

// WarmLoan: what the share lends a session: the prepared recogniser and the share's generation at the time.
struct WarmLoan {
  std::unique_ptr<asr::Recognizer> recognizer;
  std::uint64_t generation = 0;
};

class WarmShare {
 public:
  virtual ~WarmShare() = default;

  // warm_take: the prepared recognisers that fit `config`, taken out of the share; none when none fit. While
  // a preparation of the share is under way it calls `waiting` once (the session announces what it waits
  // for) and waits for the preparation in steps of at most 100 ms; it gives up with none soon after `stop`
  // rises, so that dropping a session never waits for a preparation to finish.
  virtual std::optional<WarmLoan> warm_take(const SessionConfig& config, const SharedFlag& stop,
                                            const std::function<void()>& waiting) = 0;

  // warm_give_back: returns what a session could not use (its loading failed).
  virtual void warm_give_back(WarmLoan loan) = 0;

  // warm_keep: keeps a session's recognisers after a clean end, for the next session.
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
};

}  // namespace tavro::engine
