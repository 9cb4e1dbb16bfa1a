/*
 * Turns a recording into a speaker vector, keeps that vector as a byte record, and loads and
 * drives a model set that speaks with it. The usual path is own_voice_make, voice_data_write,
 * later voice_data_read, then own_voice_model_load and own_voice_speak. The writer and the reader
 * share the constants below, so a change to one of them makes records already stored unreadable.
 * Failures come back as synthesis errors, and the reader's carry the prefix "voice data: ".
 */
#include "speech/own_voice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <system_error>
#include <utility>

#include "runtime/session_builder.h"
#include "speech/play/resample_linear.h"

namespace tavro::speech {
namespace {

SpeechError failed(std::string text) { return SpeechError::synthesis(std::move(text)); }
SpeechError refused(std::string_view why) { return failed("voice data: " + std::string(why)); }

constexpr std::string_view kMagic = "TVVP";
constexpr std::uint8_t kVersion = 1;
constexpr std::string_view kModelName = "qwen3-tts-12hz-0.6b-base";
constexpr double kEncoderRate = 24000;
constexpr std::size_t kLeastSamples = 120000;  // 5 s at 24 kHz
constexpr std::size_t kMostSamples = 1440000;  // 60 s at 24 kHz

// The error_code overload does not throw on a file system error, so a path that cannot be examined
// counts as missing.
bool file_exists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// Needs at least four bytes. Each byte is widened before its shift: 00 00 80 3f gives 0x3f800000,
// which is 1.0f.
std::uint32_t little_u32(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

// The header takes 4 + 1 + 1 + 24 + 2 = 32 bytes and the floats 4 * 1024 = 4096, which fills the
// reserved 4128 exactly.
std::vector<std::uint8_t> voice_data_write(const OwnVoiceVector& vector) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kVoiceDataSize);
  bytes.insert(bytes.end(), kMagic.begin(), kMagic.end());
  bytes.push_back(kVersion);
  bytes.push_back(static_cast<std::uint8_t>(kModelName.size()));
  bytes.insert(bytes.end(), kModelName.begin(), kModelName.end());
  // The low byte comes first: 1024 is 0x0400 and is written as 00 04.
  bytes.push_back(static_cast<std::uint8_t>(vector.size() & 0xff));
  bytes.push_back(static_cast<std::uint8_t>(vector.size() >> 8));
  for (float value : vector) {
    // The float's bits are written, not a rounded number, so even -0.0 and denormals come back
    // unchanged.
    const auto word = std::bit_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(word >> shift));
  }
  return bytes;
}

// Each length test stands before the first read that depends on it, and their order decides which
// reason a damaged record gets.
SpeechResult<OwnVoiceVector> voice_data_read(std::span<const std::uint8_t> bytes) {
  const std::size_t len = bytes.size();
  if (len < 4 || std::memcmp(bytes.data(), kMagic.data(), 4) != 0) return std::unexpected(refused("not voice data"));
  if (len == 4) return std::unexpected(refused("too short"));
  if (bytes[4] != kVersion) return std::unexpected(refused("a format this version does not read"));
  if (len == 5) return std::unexpected(refused("too short"));
  const std::size_t name_length = bytes[5];
  // The name's length comes from the record and may be up to 255, so it is checked before subspan,
  // which has no bounds check of its own.
  if (len < 6 + name_length) return std::unexpected(refused("too short"));
  const auto name = bytes.subspan(6, name_length);
  // The lengths are compared first, so memcmp cannot read past the end of kModelName.
  if (name_length != kModelName.size() || std::memcmp(name.data(), kModelName.data(), name_length) != 0) {
    return std::unexpected(refused("made for another model"));
  }
  const std::size_t count_at = 6 + name_length;
  if (len < count_at + 2) return std::unexpected(refused("too short"));
  const std::size_t count = static_cast<std::size_t>(bytes[count_at]) | static_cast<std::size_t>(bytes[count_at + 1])
                                                                            << 8;
  // The test above keeps the subtraction from wrapping below zero. A full record has 4128 - 32 =
  // 4096 bytes left, and both missing and surplus bytes are refused.
  if (count != kSpeakerVectorWidth || len - (count_at + 2) != 4 * count) {
    return std::unexpected(refused("of an unexpected size"));
  }
  OwnVoiceVector vector{};
  for (std::size_t i = 0; i < kSpeakerVectorWidth; ++i) {
    vector[i] = std::bit_cast<float>(little_u32(bytes.subspan(count_at + 2 + 4 * i, 4)));
    if (!std::isfinite(vector[i])) return std::unexpected(refused("not a voice"));
  }
  return vector;
}

// The length and the file are tested before a session is built, so a short recording fails without
// the cost of loading the model. The session is local: each call loads the encoder anew.
SpeechResult<OwnVoiceVector> own_voice_make(const std::filesystem::path& folder, std::span<const float> samples,
                                            double rate) {
  std::vector<float> at_24k;
  if (rate == kEncoderRate || samples.empty()) {
    at_24k.assign(samples.begin(), samples.end());
  } else {
    // A rate of 0 (or anything not positive and finite) gives no samples here, so the length check refuses it.
    at_24k = resample_linear(samples, rate / kEncoderRate);
  }
  // Counted after resampling: 80000 samples at 16 kHz become 120000 and just pass.
  if (at_24k.size() < kLeastSamples) return std::unexpected(failed("a voice needs at least 5 s of speech"));
  const std::filesystem::path path = folder / kSpeakerEncoderFile;
  if (!file_exists(path)) return std::unexpected(failed(path.string() + " not found"));
  const auto encoder_error = [](const Error& error) {
    return failed(std::string(kSpeakerEncoderFile).append(": ").append(error.message));
  };
  auto builder = runtime::session_builder(runtime::Cpu{});
  if (!builder) return std::unexpected(encoder_error(builder.error()));
  auto session = builder->build_from_file(path);
  if (!session) return std::unexpected(encoder_error(session.error()));

  // The min keeps resize from padding a shorter recording with silence. The cut comes before the
  // shape and the view are made, so both describe the same samples.
  at_24k.resize(std::min(at_24k.size(), kMostSamples));
  const std::int64_t shape[] = {1, static_cast<std::int64_t>(at_24k.size())};
  auto audio = runtime::Tensor::view(std::span(at_24k), shape);
  if (!audio) return std::unexpected(synthesis_error_from(audio.error()));
  const runtime::Input inputs[] = {{"audio", &*audio}};
  auto outputs = session->run(inputs);
  if (!outputs) return std::unexpected(synthesis_error_from(outputs.error()));
  if (outputs->empty()) return std::unexpected(failed("the speaker encoder gave no speaker vector"));
  auto values = (*outputs)[0].data<float>();
  if (!values) return std::unexpected(synthesis_error_from(values.error()));
  // The size must match before the copy below, because the target array holds exactly
  // kSpeakerVectorWidth values. The finite test gives the same guarantee that voice_data_read asks
  // of a stored record.
  if (values->size() != kSpeakerVectorWidth ||
      !std::all_of(values->begin(), values->end(), [](float v) { return std::isfinite(v); })) {
    return std::unexpected(failed("the speaker encoder gave no speaker vector"));
  }
  OwnVoiceVector vector{};
  std::copy(values->begin(), values->end(), vector.begin());
  return vector;
}

bool own_voice_installed(const std::filesystem::path& folder) {
  return std::all_of(std::begin(kOwnVoiceFiles), std::end(kOwnVoiceFiles),
                     [&folder](std::string_view name) { return file_exists(folder / name); });
}

bool own_voice_gpu_allowed() { return false; }

SpeechResult<OwnVoiceSet> own_voice_model_load(const std::filesystem::path& folder, const OwnVoiceVector& vector,
                                               bool speaks_korean) {
  // Testing the files first lets the error name the missing one and the folder.
  for (std::string_view name : kOwnVoiceFiles) {
    if (!file_exists(folder / name)) {
      return std::unexpected(failed(std::string(name) + " not found in " + folder.string()));
    }
  }
  SpeakerVector voice{std::vector<float>(vector.begin(), vector.end())};
  // One flag picks both the language token and the warm-up line, so the two stay in the same
  // language.
  auto set = korean_models_load(folder, std::move(voice), speaks_korean ? kKoreanLanguageToken : kEnglishLanguageToken,
                                speaks_korean ? kKoreanWarmUpText : kEnglishWarmUpText);
  if (!set) return std::unexpected(set.error());
  return OwnVoiceSet{std::move(*set), speaks_korean};
}

// The statistics of korean_speak are dropped; the caller learns only whether it succeeded.
SpeechResult<void> own_voice_speak(OwnVoiceSet& voice, std::string_view text, const ChunkSink& sink,
                                   base::Clock& clock) {
  auto stats = korean_speak(voice.set, text, sink, clock);
  if (!stats) return std::unexpected(stats.error());
  return {};
}

}  // namespace tavro::speech
