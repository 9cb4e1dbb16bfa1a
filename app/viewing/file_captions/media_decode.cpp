#include "viewing/file_captions/media_decode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include "audio/frames.h"
#include "audio/resample.h"
#include "viewing/file_captions/file_captions_run.h"
#include "viewing/file_captions/media_open.h"

namespace tavro::app::viewing {
namespace {

// kSilencePiece: silence for a gap goes to the resampler in pieces of this many samples, never all at once.
constexpr std::size_t kSilencePiece = 65'536;

Error word(std::string_view text) { return Error{ErrorKind::InvalidInput, std::string(text)}; }

struct CodecFree {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct SwrFree {
  void operator()(SwrContext* swr) const { swr_free(&swr); }
};

// FloatFrames: a frame's samples as interleaved 32-bit floats in its own layout, over one converter made
// again whenever the frames' format, layout or rate changes.
class FloatFrames {
 public:
  FloatFrames() = default;
  FloatFrames(const FloatFrames&) = delete;
  FloatFrames& operator=(const FloatFrames&) = delete;
  ~FloatFrames() { av_channel_layout_uninit(&layout_); }

  // convert: the frame's samples into `out` (channels × samples); false when the converter fails.
  bool convert(const AVFrame& frame, std::vector<float>& out) {
    if (!same_as_last(frame) && !remake(frame)) return false;
    const int channels = frame.ch_layout.nb_channels;
    const int room = swr_get_out_samples(swr_.get(), frame.nb_samples);
    if (room < 0) return false;
    out.resize(static_cast<std::size_t>(room) * static_cast<std::size_t>(channels));
    auto* into = reinterpret_cast<std::uint8_t*>(out.data());
    const int got =
        swr_convert(swr_.get(), &into, room, const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
    if (got < 0) return false;
    out.resize(static_cast<std::size_t>(got) * static_cast<std::size_t>(channels));
    return true;
  }

 private:
  bool same_as_last(const AVFrame& frame) const {
    return swr_ && frame.format == format_ && frame.sample_rate == rate_ &&
           av_channel_layout_compare(&frame.ch_layout, &layout_) == 0;
  }
  bool remake(const AVFrame& frame) {
    swr_.reset();
    av_channel_layout_uninit(&layout_);
    if (av_channel_layout_copy(&layout_, &frame.ch_layout) < 0) return false;
    SwrContext* made = nullptr;
    const auto format = static_cast<AVSampleFormat>(frame.format);
    if (swr_alloc_set_opts2(&made, &layout_, AV_SAMPLE_FMT_FLT, frame.sample_rate, &layout_, format, frame.sample_rate,
                            0, nullptr) < 0) {
      return false;
    }
    swr_.reset(made);
    if (swr_init(made) < 0) {
      swr_.reset();
      return false;
    }
    format_ = frame.format;
    rate_ = frame.sample_rate;
    return true;
  }

  std::unique_ptr<SwrContext, SwrFree> swr_;
  AVChannelLayout layout_{};
  int format_ = -1;
  int rate_ = 0;
};

// Decoding: the state of one file's decoding, from the first packet to the resampler's last samples.
class Decoding {
 public:
  Decoding(OpenedMedia media, std::unique_ptr<AVCodecContext, CodecFree> codec, audio::Resampler resampler,
           const DecodeOptions& options)
      : media_(std::move(media)),
        codec_(std::move(codec)),
        resampler_(std::move(resampler)),
        options_(options),
        rate_(static_cast<std::uint64_t>(media_.track.rate)),
        most_fed_(static_cast<std::uint64_t>(std::floor(options.limit_seconds * media_.track.rate))),
        last_progress_(options.clock->now()) {}

  Result<std::vector<float>> run() {
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!packet || !frame) return std::unexpected(word(kUnsupported));
    frame_ = frame.get();
    for (;;) {
      if (options_.cancel != nullptr && options_.cancel->load())
        return fail(ErrorKind::Cancelled, std::string(kCancelledWord));
      const int read = av_read_frame(media_.reader.get(), packet.get());
      if (read == AVERROR_EOF) break;
      if (read < 0) return std::unexpected(word(kUnsupported));
      const bool ours = packet->stream_index == media_.track.index;
      if (ours) TAVRO_TRY(packet_take(*packet));
      av_packet_unref(packet.get());
      if (!ours) continue;
      TAVRO_TRY(limit_check());
      progress_step();
    }
    // The frames the decoder still holds.
    if (avcodec_send_packet(codec_.get(), nullptr) >= 0) TAVRO_TRY(frames_take());
    audio::resampler_flush(resampler_, samples_);
    TAVRO_TRY(limit_check());
    if (samples_.empty()) return std::unexpected(word(kNoAudio));
    return std::move(samples_);
  }

 private:
  Result<void> packet_take(const AVPacket& packet) {
    const std::optional<std::uint64_t> expected = expected_fed(packet);
    const int sent = avcodec_send_packet(codec_.get(), &packet);
    if (sent == AVERROR_INVALIDDATA) return {};  // damaged: no samples from it
    if (sent < 0) return std::unexpected(word(kUnsupported));
    gap_pending_ = expected;
    return frames_take();
  }

  // expected_fed: where the packet's sound starts, in samples at the track's rate; none without a time base
  // or a time stamp.
  std::optional<std::uint64_t> expected_fed(const AVPacket& packet) const {
    const MediaTrack& track = media_.track;
    if (track.time_base_num <= 0 || track.time_base_den <= 0) return std::nullopt;
    const std::int64_t stamp = packet.pts;
    if (stamp == AV_NOPTS_VALUE) return std::nullopt;
    // Whole time-base periods, then the fraction, as media_length reads the stated length.
    const double num = static_cast<double>(track.time_base_num);
    const double den = static_cast<double>(track.time_base_den);
    const double seconds = static_cast<double>(stamp / track.time_base_den) * num +
                           static_cast<double>(stamp % track.time_base_den) * num / den;
    const double at = std::round(std::max(seconds, 0.0) * static_cast<double>(rate_));
    if (!(at < static_cast<double>(std::numeric_limits<std::uint64_t>::max()))) {
      return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(at);
  }

  Result<void> frames_take() {
    for (;;) {
      const int got = avcodec_receive_frame(codec_.get(), frame_);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return {};
      if (got == AVERROR_INVALIDDATA) continue;
      if (got < 0) return std::unexpected(word(kUnsupported));
      const Result<void> taken = frame_take(*frame_);
      av_frame_unref(frame_);
      TAVRO_TRY(taken);
    }
  }

  Result<void> frame_take(const AVFrame& frame) {
    const int channels = frame.ch_layout.nb_channels;
    if (channels <= 0 || frame.nb_samples <= 0) return {};  // no layout to mix down: damaged
    if (!floats_.convert(frame, interleaved_)) return std::unexpected(word(kUnsupported));
    TAVRO_TRY(gap_fill());
    mono_.clear();
    audio::append_mono(audio::SampleFormat::F32, static_cast<std::uint16_t>(channels),
                       std::as_bytes(std::span<const float>(interleaved_)), mono_);
    push(mono_);
    return limit_check();
  }

  // gap_fill: before a packet's first samples, the silence missing up to its time stamp, when that is more
  // than kGapSeconds; "too-long" before any of it is added when it would pass the limit.
  Result<void> gap_fill() {
    const std::optional<std::uint64_t> expected = std::exchange(gap_pending_, std::nullopt);
    if (!expected || *expected <= fed_) return {};
    const std::uint64_t missing = *expected - fed_;
    if (static_cast<double>(missing) <= kGapSeconds * static_cast<double>(rate_)) return {};
    if (missing > most_fed_ - std::min(fed_, most_fed_)) return std::unexpected(word(kTooLong));
    const std::vector<float> silence(static_cast<std::size_t>(std::min<std::uint64_t>(missing, kSilencePiece)), 0.0f);
    for (std::uint64_t left = missing; left > 0;) {
      const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, kSilencePiece));
      push(std::span<const float>(silence.data(), piece));
      left -= piece;
    }
    return {};
  }

  void push(std::span<const float> mono) {
    fed_ += mono.size();
    audio::resampler_push(resampler_, mono, samples_);
  }

  double decoded() const { return static_cast<double>(fed_) / static_cast<double>(rate_); }

  Result<void> limit_check() const {
    if (decoded() > options_.limit_seconds) return std::unexpected(word(kTooLong));
    return {};
  }

  void progress_step() {
    const base::SteadyTime now = options_.clock->now();
    if (now - last_progress_ < kDecodeProgressEvery) return;
    if (options_.progress) options_.progress(decoded());
    last_progress_ = options_.clock->now();
  }

  OpenedMedia media_;
  std::unique_ptr<AVCodecContext, CodecFree> codec_;
  audio::Resampler resampler_;
  const DecodeOptions& options_;
  const std::uint64_t rate_;
  const std::uint64_t most_fed_;  // the most samples at the track's rate under the limit
  base::SteadyTime last_progress_;
  AVFrame* frame_ = nullptr;
  FloatFrames floats_;
  std::vector<float> interleaved_;
  std::vector<float> mono_;
  std::vector<float> samples_;  // at 16 kHz
  std::uint64_t fed_ = 0;       // samples at the track's rate given to the resampler
  std::optional<std::uint64_t> gap_pending_;
};

Result<std::unique_ptr<AVCodecContext, CodecFree>> decoder_open(const OpenedMedia& media) {
  const AVCodec* decoder = avcodec_find_decoder(media.parameters->codec_id);
  if (decoder == nullptr) return std::unexpected(word(kUnsupported));
  std::unique_ptr<AVCodecContext, CodecFree> codec(avcodec_alloc_context3(decoder));
  if (!codec || avcodec_parameters_to_context(codec.get(), media.parameters.get()) < 0)
    return std::unexpected(word(kUnsupported));
  if (media.track.time_base_num > 0 && media.track.time_base_den > 0) {
    codec->pkt_timebase =
        AVRational{static_cast<int>(media.track.time_base_num), static_cast<int>(media.track.time_base_den)};
  }
  if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return std::unexpected(word(kUnsupported));
  return codec;
}

}  // namespace

Result<std::vector<float>> media_decode(const std::filesystem::path& path, const DecodeOptions& options) {
  OpenedMedia media = TAVRO_TRY(media_open(path));
  if (media.track.rate <= 0) return std::unexpected(word(kNoAudio));
  auto codec = TAVRO_TRY(decoder_open(media));
  std::optional<audio::Resampler> resampler =
      audio::resampler_new(static_cast<std::uint32_t>(media.track.rate), kDecodedRate);
  if (!resampler) return std::unexpected(word(kUnsupported));
  Decoding decoding(std::move(media), std::move(codec), std::move(*resampler), options);
  return decoding.run();
}

}  // namespace tavro::app::viewing
