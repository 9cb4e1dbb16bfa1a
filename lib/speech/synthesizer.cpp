/*
 * Picks a voice for a line of text and returns or streams its audio, going from the Korean voice
 * to the built-in one and then to the system's. synthesize and speak_line both go through
 * synthesize_with_voice, speak_line only after it has tried to stream Korean. korean_,
 * korean_tried_ and builtin_ remember failed loads as well as good ones, so a later line does not
 * repeat them. The free functions at the end answer from the folder and the system's listing and
 * need no synthesizer.
 */
#include "speech/synthesizer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "base/log.h"
#include "base/text.h"
#include "speech/builtin/voice_files.h"
#include "speech/builtin/voice_languages.h"
#include "speech/korean/decoder.h"
#include "speech/korean/files.h"
#include "speech/voice_id.h"
#include "speech/windows_voice.h"

namespace tavro::speech {
namespace {

constexpr std::string_view kLogComponent = "tavro-speech";

// Stands in when services_.stop is null, so the Korean voice gets a flag reference either way. It
// is static because the reference must outlive the call.
const base::StopFlag& never_stopped() {
  static const base::StopFlag never{false};
  return never;
}

VoiceGender builtin_gender(std::string_view id) {
  // Keeps id[1] in range for an empty or one-character id.
  if (id.size() < 2) return VoiceGender::Unknown;
  if (id[1] == 'f') return VoiceGender::Female;
  if (id[1] == 'm') return VoiceGender::Male;
  return VoiceGender::Unknown;
}

// two_decimals: the number with two decimals ("0.11"; "nan" for NaN).
std::string two_decimals(double value) {
  std::array<char, 64> buffer{};
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
  // Fixed notation writes out every digit before the point, so a huge value such as 1e100 does not
  // fit the 64 characters and gives "?".
  if (error != std::errc()) return "?";
  return std::string(buffer.data(), end);
}

bool is_korean_tag(std::string_view tag) { return base::iequals_ascii(primary_subtag(tag), "ko"); }

}  // namespace

// An absent folder stays absent in models_, which rules out both the Korean and the built-in
// voices and leaves the system's.
Synthesizer::Synthesizer(const VoiceConfig& config, SynthesizerServices services)
    : models_(config.models ? std::optional<std::filesystem::path>(*config.models) : std::nullopt),
      voices_(config.voices),
      rate_(config.rate),
      high_quality_(config.high_quality),
      services_(std::move(services)) {}

Synthesizer::~Synthesizer() = default;

std::optional<std::string> Synthesizer::configured_voice(std::string_view tag,
                                                         std::optional<std::string_view> voice) const {
  // A voice named for the line wins over the configured one. The map is searched by
  // voice_key(tag), so its keys must have that form.
  if (voice) return std::string(*voice);
  if (auto found = voices_.find(voice_key(tag)); found != voices_.end()) return found->second;
  return std::nullopt;
}

bool Synthesizer::uses_korean_voice(std::string_view tag, std::optional<std::string_view> voice) const {
  const std::optional<std::string> resolved = configured_voice(tag, voice);
  // With nothing configured this is true for "en" as well; the callers then ask korean_voice_get,
  // which returns null for a tag that is not Korean.
  return !resolved || *resolved == kKoreanVoiceId;
}

KoreanSpeaker* Synthesizer::korean_voice_get(std::string_view tag) {
  // These checks run on each call, ahead of the remembered answer, and leave korean_tried_ alone.
  // A line in another language therefore does not use up the single load attempt.
  if (!is_korean_tag(tag) || !models_ || !korean_voice_installed(*models_) || !korean_voice_usable(*models_)) {
    return nullptr;
  }
  if (korean_tried_) return korean_.get();
  // Set before the load, so that each way out below, good or bad, counts as the one attempt.
  korean_tried_ = true;
  if (!services_.korean) return nullptr;
  auto loaded = services_.korean(*models_);
  if (!loaded) {
    base::log_line(kLogComponent, "the Korean voice does not load: " + loaded.error().display());
    return nullptr;
  }
  if (*loaded == nullptr) return nullptr;
  const double seconds = (*loaded)->seconds_per_frame();
  // NaN fails this test, so a speed that could not be measured drops the voice.
  if (seconds <= kKoreanMaxSecondsPerFrame) {
    korean_ = std::move(*loaded);
    return korean_.get();
  }
  base::log_line(kLogComponent, "the Korean voice is slower than speech on " +
                                    runtime::accelerator_fmt((*loaded)->accelerator()) + " (" + two_decimals(seconds) +
                                    " s a frame); the system's voice reads Korean");
  return nullptr;
}

SpeechResult<AudioChunk> Synthesizer::korean_whole(KoreanSpeaker& korean, std::string_view text) {
  AudioChunk whole{{}, kKoreanVoiceRate};
  // A failure returns from here and drops the samples gathered so far, so the caller gets the
  // whole text or an error, never a part.
  TAVRO_TRY(korean.speak(text, samples_append(whole.samples), services_.stop ? *services_.stop : never_stopped()));
  return whole;
}

// Dereferences models_, so the caller must have checked that there is a folder. Each failure comes
// back as nullopt, without its reason, and sends the line on to the system's voice.
std::optional<AudioChunk> Synthesizer::builtin_speak(std::string_view text, std::string_view tag,
                                                     std::optional<std::string_view> voice) {
  const VoiceLanguage* language = builtin_language(tag);
  if (language == nullptr || !builtin_voice_installed(*models_, language->code)) return std::nullopt;
  auto cached = builtin_.find(language->code);
  if (cached == builtin_.end()) {
    auto loaded = builtin_voice_load(*models_, language->code, high_quality_, voice);
    // Stays empty when the load fails and is stored all the same; that empty entry is what
    // prevents a second load.
    std::optional<BuiltinVoice> kept;
    if (loaded) kept = std::move(*loaded);
    cached = builtin_.emplace(std::string(language->code), std::move(kept)).first;
  }
  if (!cached->second) return std::nullopt;
  BuiltinVoice& loaded = *cached->second;
  // The cache holds one entry per language, loaded with whichever voice was asked for first, so
  // the voice has to be selected again for each line.
  if (!builtin_voice_select(loaded, voice)) return std::nullopt;
  auto spoken = builtin_voice_speak(loaded, text, rate_);
  if (!spoken) return std::nullopt;
  return std::move(*spoken);
}

SpeechResult<AudioChunk> Synthesizer::synthesize_with_voice(std::string_view text, std::string_view tag,
                                                            std::optional<std::string_view> voice) {
  if (uses_korean_voice(tag, voice)) {
    if (KoreanSpeaker* korean = korean_voice_get(tag)) {
      // An error is dropped here on purpose of the fallback: the partial audio went nowhere, so
      // another voice can still read the whole text.
      if (auto whole = korean_whole(*korean, text)) return whole;
    }
  }
  const std::optional<std::string> resolved = configured_voice(tag, voice);
  // A system id skips the built-in voice even where one is installed. system_name is only a view,
  // so resolved has to stay alive until windows_synthesize returns.
  const std::optional<std::string_view> system_name =
      resolved ? system_voice_name(*resolved) : std::optional<std::string_view>();
  if (models_ && !system_name) {
    if (auto spoken = builtin_speak(text, tag, resolved)) return std::move(*spoken);
  }
  return windows_synthesize(*services_.system, text, tag, rate_, system_name);
}

SpeechResult<AudioChunk> Synthesizer::synthesize(std::string_view text, std::string_view tag) {
  return synthesize_with_voice(text, tag, std::nullopt);
}

SpeechResult<void> Synthesizer::speak_line(std::string_view text, std::string_view tag,
                                           std::optional<std::string_view> voice, const ChunkSink& sink) {
  if (uses_korean_voice(tag, voice)) {
    if (KoreanSpeaker* korean = korean_voice_get(tag)) {
      bool delivered = false;
      const ChunkSink forward = [&](AudioChunk chunk) {
        delivered = true;
        sink(std::move(chunk));
      };
      auto spoken = korean->speak(text, forward, services_.stop ? *services_.stop : never_stopped());
      // Once a chunk has reached the sink, another voice would repeat words already heard, so the
      // error is returned. With no chunk delivered the line goes on to synthesize_with_voice,
      // which tries the Korean voice once more before the others.
      if (spoken || delivered) return spoken;
    }
  }
  AudioChunk whole = TAVRO_TRY(synthesize_with_voice(text, tag, voice));
  sink(std::move(whole));
  return {};
}

bool Synthesizer::synthesizer_can_speak(std::string_view tag) {
  // Before the first load attempt the Korean files alone count as a yes; afterwards korean_ must
  // be there, or the answer rests on the system's voices.
  if (models_ && builtin_voice_installed(*models_, tag) && !(is_korean_tag(tag) && korean_tried_ && !korean_)) {
    return true;
  }
  auto listed = windows_voice_entries(*services_.system, tag);
  return listed && !listed->empty();
}

SpeechResult<bool> voice_available(platform::SystemVoices& system, const VoiceConfig& config) {
  // Returning here means a failing system listing does not matter when the folder has the voice.
  if (config.models && builtin_voice_installed(*config.models, config.language)) return true;
  auto listed = TAVRO_TRY(windows_voice_entries(system, config.language));
  return !listed.empty();
}

VoiceEntry builtin_voice_entry(std::string_view id) {
  return {.id = std::string(id), .name = voice_display_name(id), .system = false, .gender = builtin_gender(id)};
}

std::vector<VoiceEntry> voices_for_language(platform::SystemVoices& system, std::string_view tag,
                                            const std::optional<std::string>& models) {
  const std::string code = voice_key(tag);
  std::vector<VoiceEntry> entries;
  if (models) {
    for (const std::string& id : builtin_voices(*models, code)) {
      entries.push_back(builtin_voice_entry(id));
    }
  }
  if (auto listed = windows_voice_entries(system, code)) {
    for (auto& [name, gender] : *listed) {
      // Members of a braced initializer are evaluated in order, so the id is built from name
      // before name is moved from. The order of id and name must stay.
      entries.push_back({.id = system_voice_id(name), .name = std::move(name), .system = true, .gender = gender});
    }
  }
  return entries;
}

}  // namespace tavro::speech
