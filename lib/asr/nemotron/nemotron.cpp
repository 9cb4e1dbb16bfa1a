#include "asr/nemotron/nemotron.h"

#include <vector>

#include "asr/nemotron/loopback.h"
#include "asr/nemotron/request.h"
#include "asr/nemotron/words.h"
#include "base/child.h"

namespace tavro::asr {
namespace {

AsrError recognition_failed(std::string_view text) {
  return AsrError::message("recognition failed: " + std::string(text));
}

}  // namespace

Nemotron::Nemotron(NemotronServer server, std::string language, std::optional<RealtimeStream> stream, bool on_cpu)
    : server(std::move(server)), stream(std::move(stream)), language(std::move(language)), on_cpu(on_cpu) {}

std::string Nemotron::describe() const {
  return "Nemotron { url: " + server.url() + ", language: " + language + ", streams: " + (stream ? "true" : "false") +
         " }";
}

AsrResult<Transcript> Nemotron::transcribe(std::span<const float> samples) {
  return nemotron_transcribe_http(*this, samples);
}

AsrResult<void> Nemotron::warm_up() {
  const std::vector<float> silence(kSampleRate, 0.0f);
  auto words = nemotron_transcribe_http(*this, silence);
  if (!words) return std::unexpected(std::move(words.error()));
  return {};
}

AsrResult<void> Nemotron::set_language(std::string_view new_language) {
  language = std::string(new_language);
  return {};
}

void Nemotron::clear() {
  if (stream) realtime_reset(*stream);
}

void Nemotron::stream_push(std::uint64_t offset, std::span<const float> samples) {
  if (stream) realtime_push(*stream, offset, samples);
}

AsrResult<Transcript> Nemotron::transcribe_stretch(std::uint64_t offset, std::span<const float> samples, bool partial) {
  return nemotron_transcribe_stretch(*this, offset, samples, partial);
}

AsrResult<Nemotron> nemotron_start(const std::filesystem::path& folder, std::string_view language,
                                   const runtime::Accelerator& accelerator, const NemotronStartOptions& options) {
  auto server = TAVRO_TRY(nemotron_start_server(folder, accelerator, options));
  const bool on_cpu = !runtime::is_gpu(accelerator);
  std::optional<RealtimeStream> stream;
  if (!on_cpu) stream.emplace(server.port(), server.key());
  return Nemotron(std::move(server), std::string(language), std::move(stream), on_cpu);
}

AsrResult<Transcript> nemotron_transcribe_http(Nemotron& nemotron, std::span<const float> samples) {
  if (samples.size() < kNemotronMinSamples) return Transcript{};
  const std::string wav = wav_from_samples(samples);
  const std::string language = language_base(nemotron.language);
  auto boundary = multipart_boundary({wav, language});
  if (!boundary) return std::unexpected(recognition_failed(boundary.error().message));
  if (auto status = nemotron.server.exit_status()) {
    return std::unexpected(recognition_failed("the recognizer's server exited with " + base::describe_exit(*status)));
  }
  auto reply = loopback_http({.port = nemotron.server.port(),
                              .post = true,
                              .target = std::string(kNemotronTranscriptionsPath),
                              .authorization = "Bearer " + nemotron.server.key(),
                              .content_type = "multipart/form-data; boundary=" + *boundary,
                              .body = multipart_body(*boundary, language, wav),
                              .timeout = nemotron.server.request_timeout()});
  if (!reply) return std::unexpected(recognition_failed(reply.error().message));
  if (reply->status != 200) return std::unexpected(recognition_failed("status " + std::to_string(reply->status)));
  auto parsed = parse_reply(reply->body);
  if (!parsed) return std::unexpected(recognition_failed(parsed.error().message));
  return nemotron_words(parsed->words);
}

AsrResult<Transcript> nemotron_transcribe_stretch(Nemotron& nemotron, std::uint64_t offset,
                                                  std::span<const float> samples, bool partial) {
  if (samples.size() < kNemotronMinSamples) return Transcript{};
  const std::string language = language_base(nemotron.language);
  if (!nemotron.stream) return nemotron_transcribe_http(nemotron, samples);
  // The stream's errors are dropped: the batch request recognizes the same samples instead.
  if (nemotron.server.exit_status()) return nemotron_transcribe_http(nemotron, samples);
  if (partial) {
    auto interim = realtime_interim(*nemotron.stream, offset, samples, language);
    if (!interim) return nemotron_transcribe_http(nemotron, samples);
    return words_from_text(*interim, samples.size());
  }
  auto final = realtime_final(*nemotron.stream, offset, samples, language);
  if (!final) return nemotron_transcribe_http(nemotron, samples);
  if (final->words.empty()) return words_from_text(final->transcript, samples.size());
  const float end = static_cast<float>(samples.size()) / static_cast<float>(kSampleRate);
  std::vector<NemotronWord> kept;
  kept.reserve(final->words.size());
  for (auto& word : final->words) {
    if (word.start < end) kept.push_back(std::move(word));  // NaN starts fail the test too
  }
  return nemotron_words(kept);
}

}  // namespace tavro::asr
