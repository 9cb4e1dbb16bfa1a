/*
 * Turns text into WAV bytes with the espeak-ng library and lists its voices. The engine keeps its
 * state per process, so one shared object takes a mutex in each public call and starts the library
 * when first needed. A synthesis selects the voice and rate, then the library calls
 * collect_samples with pieces of sound, which gather in a buffer on the caller's stack until the
 * call returns. That buffer is then wrapped as a WAV file at the rate learned at start.
 */
#include "platform/linux/espeak_voices.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string_view>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include "base/text.h"

namespace tavro::platform {
namespace {

std::string status_text(espeak_ng_STATUS status) {
  // Zeroed, so that a lookup which writes nothing leaves an empty text and the fallback is used.
  char buffer[512] = {};
  espeak_ng_GetStatusCodeMessage(status, buffer, sizeof buffer);
  return buffer[0] != '\0' ? std::string(buffer) : "espeak-ng failed";
}

// Where one synthesis collects its samples (the callback's user data).
struct Collected {
  std::vector<std::int16_t> samples;
};

// Called by espeak-ng during a synthesis, possibly many times, so samples are appended. A null wav
// marks the end and adds nothing. Returning 0 tells the engine to go on; 1 would stop it.
int collect_samples(short* wav, int count, espeak_EVENT* events) {
  if (wav == nullptr || count <= 0 || events == nullptr || events->user_data == nullptr) return 0;
  auto* collected = static_cast<Collected*>(events->user_data);
  collected->samples.insert(collected->samples.end(), wav, wav + count);
  return 0;
}

// languages_of: espeak-ng's language list of a voice: a priority byte, then a zero-terminated name, repeated
// until a zero priority.
std::vector<std::string> languages_of(const char* list) {
  // For example, the bytes 2 "en-us" 0 5 "en" 0 0 give {"en-us", "en"}; the priorities themselves
  // are dropped.
  std::vector<std::string> out;
  if (list == nullptr) return out;
  while (*list != '\0') {
    ++list;  // the priority
    std::string_view name(list);
    if (!name.empty()) out.push_back(base::utf8_lossy(name));
    // Steps over the name and its terminator onto the next priority byte, or onto the zero that
    // ends the list.
    list += name.size() + 1;
  }
  return out;
}

// Tells by the identifier's folder: "mb/" holds MBROLA voices and "!v/" variants. A voice without
// an identifier is kept, one without a name is not, because voices() reads the name unchecked.
bool speaks_itself(const espeak_VOICE& voice) {
  const std::string_view id = voice.identifier != nullptr ? voice.identifier : "";
  return voice.name != nullptr && !id.starts_with("mb/") && !id.starts_with("!v/");
}

class EspeakVoices final : public SystemVoices {
 public:
  ~EspeakVoices() override {
    if (started_) espeak_ng_Terminate();
  }

  Result<std::vector<SystemVoice>> voices() override {
    std::lock_guard lock(mutex_);
    TAVRO_TRY(start());
    std::vector<SystemVoice> out;
    // The array ends with a null pointer and belongs to the library, so names and languages are
    // copied out while the lock is held.
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (; list != nullptr && *list != nullptr; ++list) {
      const espeak_VOICE& voice = **list;
      if (!speaks_itself(voice)) continue;
      SystemVoiceGender gender = SystemVoiceGender::Unknown;
      if (voice.gender == 1) gender = SystemVoiceGender::Male;
      if (voice.gender == 2) gender = SystemVoiceGender::Female;
      out.push_back({base::utf8_lossy(voice.name), languages_of(voice.languages), gender});
    }
    return out;
  }

  Result<std::string> synthesize(std::string_view name, std::string_view text, double rate) override {
    std::lock_guard lock(mutex_);
    TAVRO_TRY(start());
    const std::string voice(name);
    // c_str() would end at an inner NUL, so "en\0x" would quietly select the voice "en".
    if (voice.empty() || voice.find('\0') != std::string::npos) {
      return fail(ErrorKind::InvalidInput, "espeak-ng has no voice of that name");
    }
    // Voice and rate are state of the one engine, so both are set again for each synthesis, under
    // the same lock as the synthesis itself.
    espeak_ng_STATUS status = espeak_ng_SetVoiceByName(voice.c_str());
    if (status != ENS_OK) return fail(ErrorKind::Unavailable, status_text(status));
    status = espeak_ng_SetParameter(espeakRATE, espeak_words_per_minute(rate), 0);
    if (status != ENS_OK) return fail(ErrorKind::Unavailable, status_text(status));
    // Plain UTF-8 text: repaired, and without NUL bytes, which would end it early.
    std::string plain = base::utf8_lossy(text);
    // A space for each NUL keeps the words on either side apart.
    std::replace(plain.begin(), plain.end(), '\0', ' ');
    Collected collected;
    // The size counts the terminator. Without the SSML and phoneme flags, markup is read as plain
    // text. The pointer to the local buffer is good because synchronous output finishes before
    // this call returns.
    status = espeak_ng_Synthesize(plain.c_str(), plain.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                                  &collected);
    if (status != ENS_OK) return fail(ErrorKind::Unavailable, status_text(status));
    return wav_file_bytes(collected.samples, rate_);
  }

 private:
  // start: espeak-ng started for synchronous output into the callback. Called under the lock.
  Result<void> start() {
    // Later calls end here. The flag is set only as the last step, so a start that failed anywhere
    // is attempted again by the next call.
    if (started_) return {};
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    // Cleared before the status is looked at, so the context is released on failure as well.
    espeak_ng_ClearErrorContext(&context);
    if (status != ENS_OK) return fail(ErrorKind::Unavailable, status_text(status));
    status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (status != ENS_OK) return fail(ErrorKind::Unavailable, status_text(status));
    const int rate = espeak_ng_GetSampleRate();
    if (rate <= 0) return fail(ErrorKind::Unavailable, "espeak-ng gives no sample rate");
    espeak_SetSynthCallback(collect_samples);
    rate_ = static_cast<std::uint32_t>(rate);
    started_ = true;
    return {};
  }

  // Guards the library's global state as well as the two fields below.
  std::mutex mutex_;
  bool started_ = false;
  std::uint32_t rate_ = 0;
};

}  // namespace

// 1.25 gives 218.75 and so 219. The lower test is written negated because a comparison with NaN is
// false, and infinity returns before lround, which could not represent it.
int espeak_words_per_minute(double rate) {
  const double wpm = rate * espeakRATE_NORMAL;
  if (!(wpm >= espeakRATE_MINIMUM)) return espeakRATE_MINIMUM;  // NaN too
  if (wpm >= espeakRATE_MAXIMUM) return espeakRATE_MAXIMUM;
  return static_cast<int>(std::lround(wpm));
}

std::shared_ptr<SystemVoices> espeak_voices() {
  // A function-local static is initialized once even when threads race here, so callers share one
  // object and thereby one lock.
  static const std::shared_ptr<SystemVoices> voices = std::make_shared<EspeakVoices>();
  return voices;
}

}  // namespace tavro::platform
