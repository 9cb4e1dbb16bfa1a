// The session loop's small steps around the shared microphone, the other side and the echo leak check: whether
// the other side may run now, whether the lent recognizer hears the current stretch in the other person's
// language, handing a growing stretch to the speakers thread, and turning sample positions into capture
// instants. All on the listening thread.
//
//   if (lent_recognition_check(memory, stretch_start, samples, config.pack.target, share)) discard();
//   const base::SteadyTime end = sample_instant(stamp, start, samples.size());
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/mic_share.h"
#include "engine/own_sound/playback_levels.h"
#include "engine/services/speakers.h"

namespace tavro::engine {

// OtherSideState: what these steps read of the other side's state.
struct OtherSideState {
  bool mode_mark = false;  // set while the other side is busy with a turn of its own
  bool has_pack = false;   // it has a default pack
};

// other_side_may_run: not while music plays; otherwise unless the microphone is lent (share on, the lent
// recognizer alive).
bool other_side_may_run(bool music, MicShare* share);

// other_side_if_free_idle: the state when the other side may run and its mode mark is clear; else none. (The
// other side's own state answers other_side_if_free: engine/other_side/word_checks.h.)
OtherSideState* other_side_if_free_idle(OtherSideState* state, bool music, MicShare* share);

// other_side_probe_or_keep: a pending probe unchanged; without one, `probe()` when the state has a default pack,
// no music plays and the microphone is not lent; else none.
template <typename Probe>
std::optional<Probe> other_side_probe_or_keep(std::optional<Probe> pending, const OtherSideState* state, bool music,
                                              MicShare* share, const std::function<std::optional<Probe>()>& probe) {
  if (pending) return pending;
  if (!state || !state->has_pack || music || microphone_lent(share) || !probe) return std::nullopt;
  return probe();
}

// LentMemory: the last answer of the lent recognizer for a stretch.
inline constexpr std::uint8_t kNoAnswer = 255;
struct LentMemory {
  std::uint64_t stretch = 0;  // the stretch's id (its first sample)
  std::uint64_t length = 0;   // its length then, in samples
  std::uint8_t code = kNoAnswer;
};

// lent_recognition_check: whether the lent recognizer hears `language` in the closed stretch (waiting up to 1 s
// for it). After an answer of another language for the same stretch, no new try while it is within 8,000
// samples shorter or 24,000 longer; an earlier match for it needs no whole-stretch confirmation.
bool lent_recognition_check(LentMemory& memory, std::uint64_t stretch, std::span<const float> samples,
                            std::string_view language, MicShare& share);

// lent_recognition_step: the same for a growing stretch, never waiting: the remembered answer is reused until
// the stretch has grown by 24,000 samples; no question with the share off, nothing lent, a hold-off running,
// or under 16,000 samples.
bool lent_recognition_step(LentMemory& memory, MicShare& share, std::uint64_t stretch, std::span<const float> samples,
                           std::string_view language);

// SpeakerMemory: the last stretch audio sent to the speakers thread.
struct SpeakerMemory {
  std::optional<std::uint64_t> line_id;
  std::uint64_t samples = 0;
};

// send_speaker_audio: sends the growing stretch (SpeakerRequest::StretchAudio) once it holds 1.5 s, and again
// after each further 1.5 s of the same line; nothing without a sender or while music plays.
void send_speaker_audio(bool music, base::Sender<SpeakerRequest>* speakers, SpeakerMemory& memory,
                        std::uint64_t line_id, std::span<const float> samples);

// CaptureStamp: the samples captured so far and when the last of them was received.
struct CaptureStamp {
  std::uint64_t captured = 0;
  std::optional<base::SteadyTime> at;
};

// sample_instant: when the sample at position + length was captured: the stamp's instant less the samples
// captured after it (the instant itself when that would go before the clock's origin). Needs a stamp instant.
base::SteadyTime sample_instant(const CaptureStamp& stamp, std::uint64_t position, std::uint64_t length);

// stretch_leaks: whether a stretch is leaked sound of the reference session (block_levels at its end); false
// for a session that does not check, or before any audio was received.
bool stretch_leaks(const std::optional<EchoLeak>& leak, const CaptureStamp& stamp, std::uint64_t start,
                   std::span<const float> samples);

// TurnTexts: the two texts the other side's turn step offers for a line, and the value that goes with them.
struct TurnTexts {
  std::uint32_t value = 0;
  std::string first;
  std::string second;
};

struct TurnMatch {
  std::uint32_t value = 0;
  bool first = false;   // the line's text equals the first text, byte for byte
  bool second = false;  // the second
};

// turn_texts_match: compares the line's text with both turn texts, which it takes over.
TurnMatch turn_texts_match(std::string_view text, TurnTexts texts);

}  // namespace tavro::engine
