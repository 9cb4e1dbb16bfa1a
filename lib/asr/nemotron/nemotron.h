// Nemotron: the recognizer of kind 3. It owns a running speech server ("asr/nemotron/server.h") and, on a GPU, a
// realtime stream to it ("asr/nemotron/realtime.h"). A finished stretch is recognized in one HTTP request: the
// samples as a 16-bit WAV file in a multipart form ("asr/nemotron/request.h"), posted with the bearer key to
// "/v1/audio/transcriptions", answered with JSON words. With a stream, partial and final passes go through it
// first and fall back to the HTTP request when it fails (its error is dropped). Every result is normalised the
// same way ("asr/nemotron/words.h"): Korean spoken numbers in digits, natural-log confidences, a leading space.
//
//   auto nemotron = tavro::asr::nemotron_start(folder, "ko-KR", tavro::runtime::Cuda{0});
//   if (!nemotron) return std::unexpected(nemotron.error());
//   nemotron->stream_push(offset, block);                            // live audio, on a GPU
//   auto interim = nemotron->transcribe_stretch(start, stretch, true);
//   auto final = nemotron->transcribe_stretch(start, stretch, false);
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "asr/error.h"
#include "asr/nemotron/realtime.h"
#include "asr/nemotron/server.h"
#include "asr/recognizer.h"
#include "runtime/accelerator.h"

namespace tavro::asr {

// Stretches shorter than this (20 ms) are not sent anywhere: they give an empty Transcript.
inline constexpr std::size_t kNemotronMinSamples = 320;
inline constexpr std::string_view kNemotronTranscriptionsPath = "/v1/audio/transcriptions";

// Nemotron: movable, not copyable; used by one thread at a time. Dropping it closes the stream and then stops the
// server.
class Nemotron final : public Recognizer {
 public:
  Nemotron(NemotronServer server, std::string language, std::optional<RealtimeStream> stream, bool on_cpu);

  // describe: "Nemotron { url: http://127.0.0.1:{port}, language: {language}, streams: true|false }".
  std::string describe() const override;
  // transcribe: nemotron_transcribe_http. warm_up: the same over one second of silence, words dropped.
  [[nodiscard]] AsrResult<Transcript> transcribe(std::span<const float> samples) override;
  [[nodiscard]] AsrResult<void> warm_up() override;
  // set_language: `language` is used by every later request; never fails.
  [[nodiscard]] AsrResult<void> set_language(std::string_view language) override;
  // speed: Limited on the CPU, RealTime on a GPU.
  DeviceSpeed speed() const override { return on_cpu ? DeviceSpeed::Limited : DeviceSpeed::RealTime; }
  // has_context, is_streaming: whether a stream exists.
  bool has_context() const override { return stream.has_value(); }
  bool is_streaming() const override { return stream.has_value(); }
  // clear: the stream is closed and reset (its audio history dropped, switched on again); the language stays.
  void clear() override;
  // stream_push: realtime_push on the stream, when there is one.
  void stream_push(std::uint64_t offset, std::span<const float> samples) override;
  // transcribe_stretch: nemotron_transcribe_stretch.
  [[nodiscard]] AsrResult<Transcript> transcribe_stretch(std::uint64_t offset, std::span<const float> samples,
                                                         bool partial) override;

  NemotronServer server;                 // declared first: it goes after the stream
  std::optional<RealtimeStream> stream;  // only when started for a GPU
  std::string language;                  // may be empty
  bool on_cpu = false;
};

// nemotron_start: nemotron_start_server, then the recognizer: `language` copied, a stream to the server for a GPU
// accelerator (none on the CPU). Fails as nemotron_start_server does.
[[nodiscard]] AsrResult<Nemotron> nemotron_start(const std::filesystem::path& folder, std::string_view language,
                                                 const runtime::Accelerator& accelerator,
                                                 const NemotronStartOptions& options = {});

// nemotron_transcribe_http: the words of `samples` from one POST to the server with the recognizer's language
// (its base code, "asr/nemotron/request.h"); empty without a request under kNemotronMinSamples. Fails with
// Message "recognition failed: {text}": the client's error (no connection, the time-out), "status {code}" for a
// status other than 200, the reply's error for a body that does not parse, or "the recognizer's server exited
// with {status}" (then nothing is sent: the port may belong to someone else by now).
[[nodiscard]] AsrResult<Transcript> nemotron_transcribe_http(Nemotron& nemotron, std::span<const float> samples);

// nemotron_transcribe_stretch: the words of the stretch starting at `offset`. Empty under kNemotronMinSamples.
// Without a stream: nemotron_transcribe_http. A partial pass: realtime_interim's text spread over the stretch
// (words_from_text). A final pass: realtime_final's words that start before the stretch's end, or its transcript
// spread over the stretch when it has no words. When the stream fails, nemotron_transcribe_http of the samples.
[[nodiscard]] AsrResult<Transcript> nemotron_transcribe_stretch(Nemotron& nemotron, std::uint64_t offset,
                                                                std::span<const float> samples, bool partial);

}  // namespace tavro::asr
