/*
 * Speaks one caption at a time: it picks the voice id, takes the kept connection out of the state
 * or opens a new one, streams the caption, and then puts the connection back or closes it. While a
 * caption runs, the state holds no session; the local variable owns it, and `finish` decides what
 * becomes of it. The voice_session functions do the network work.
 */
#include "cloud/voice/cloud_voice.h"

#include <utility>

#include "cloud/voice/voice_session.h"

namespace tavro::cloud {
namespace {

// wanted_voice: the configured voice for the key, else the learned one; NoVoice when the learned voices lack
// the key; none when nothing is learned yet (the next token decides).
std::expected<std::optional<std::string>, CloudVoiceError> wanted_voice(const CloudVoiceConfig& config,
                                                                        const CloudVoiceState& state,
                                                                        const std::string& key) {
  // The order matters: a configured voice wins even when the last token names another for the same
  // key.
  if (const auto configured = config.voices.find(key); configured != config.voices.end()) return configured->second;
  if (const auto learned = state.voices.find(key); learned != state.voices.end()) return learned->second;
  if (!state.voices.empty()) return std::unexpected(CloudVoiceError::no_voice(key));
  return std::optional<std::string>();
}

// The comparison is strict: with refresh_before at 10 s, a session with exactly 10 s left is
// replaced. When no voice is wanted yet, a session of any voice will do.
bool reusable(const VoiceSession& session, const CloudVoiceConfig& config, base::SteadyTime now,
              const std::optional<std::string>& wanted) {
  return !session.broken && session.expires > base::deadline_after(now, config.refresh_before) &&
         (!wanted || session.voice == *wanted);
}

}  // namespace

std::string CloudVoiceError::display() const {
  switch (kind) {
    case Kind::NoVoice: return "no cloud voice for " + text;
    case Kind::NotTried: return "cloud voice not tried now";
    case Kind::Failed: break;
  }
  return "cloud voice: " + text;
}

std::string cloud_voice_state_fmt(const CloudVoiceOutcome& outcome) {
  return outcome ? "spoken" : outcome.error().display();
}

CloudVoice::CloudVoice(std::shared_ptr<VoiceTokenSource> tokens, CloudVoiceConfig config, base::Clock& clock)
    : tokens_(std::move(tokens)), config_(std::move(config)), clock_(clock) {}

CloudVoiceOutcome cloud_voice_speak(CloudVoice& voice, std::string_view caption, std::string_view language,
                                    double speed, const VoiceSink& sink) {
  // The sink runs under this lock too, and std::mutex is not recursive, so a sink must not speak
  // through the same voice.
  std::lock_guard lock(voice.mutex_);
  CloudVoiceState& state = voice.state_;
  const CloudVoiceConfig& config = voice.config_;
  base::Clock& clock = voice.clock_;
  // A rest that has passed is not cleared; it simply stops matching. As this comes before the
  // voice lookup, a language without a voice also gets NotTried during a rest.
  if (state.resting_until && clock.now() < *state.resting_until) {
    return std::unexpected(CloudVoiceError::not_tried());
  }
  const std::string key = voice_language_key(language);
  auto wanted = wanted_voice(config, state, key);
  // Returns without `finish`, so an open session stays for the next caption.
  if (!wanted) return std::unexpected(std::move(wanted.error()));

  // The outcome of the caption; a failure rests the voice, and any outcome but spoken leaves no session.
  const auto finish = [&](CloudVoiceOutcome outcome, std::optional<VoiceSession> session) -> CloudVoiceOutcome {
    if (outcome) {
      state.session = std::move(session);
    } else {
      if (session) voice_session_close(*session, config);
      // The rest is counted from the moment of failure, not from the start of the call.
      if (outcome.error().kind == CloudVoiceError::Kind::Failed) {
        state.resting_until = base::deadline_after(clock.now(), config.rest);
      }
    }
    return outcome;
  };
  const auto open = [&]() { return voice_session_open(state, *voice.tokens_, config, clock, key, *wanted); };

  // Moving from the optional alone would leave it engaged with a moved-from session; the exchange
  // really empties it.
  std::optional<VoiceSession> session = std::exchange(state.session, std::nullopt);
  bool reused = false;
  if (session && reusable(*session, config, clock.now(), *wanted)) {
    reused = true;
  } else if (session) {
    voice_session_close(*session, config);
    session.reset();
  }
  if (!session) {
    auto opened = open();
    if (!opened) return finish(std::unexpected(std::move(opened.error())), std::nullopt);
    session = std::move(*opened);
  }

  // Once the sink has had samples, a second try would speak the caption's beginning again.
  bool samples_arrived = false;
  const VoiceSink noting = [&](std::span<const float> block) {
    samples_arrived = true;
    sink(block);
  };
  CloudVoiceOutcome outcome = voice_caption_stream(*session, ++state.contexts, caption, speed, noting, config, clock);
  // A reused connection may have been dropped by the service while idle: one fresh try, as a new context.
  if (!outcome && reused && session->broken && !samples_arrived) {
    // This try is not repeated: whatever it gives goes to `finish`. It takes the next context
    // number, say 8 after 7.
    voice_session_close(*session, config);
    session.reset();
    auto opened = open();
    if (!opened) return finish(std::unexpected(std::move(opened.error())), std::nullopt);
    session = std::move(*opened);
    outcome = voice_caption_stream(*session, ++state.contexts, caption, speed, noting, config, clock);
  }
  return finish(std::move(outcome), std::move(session));
}

}  // namespace tavro::cloud
