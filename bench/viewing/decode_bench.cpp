// media_decode over a 10-minute file against a reference measured in the same run, in turns: a bare loop of
// libavformat, libavcodec and libswresample (each frame converted straight to 16 kHz mono floats by swr) over the
// same file ("ratio" = its time / ours).
//
// - Decode/m4a, Decode/flac: a 10-minute stereo 44.1 kHz tone with noise, made by ffmpeg in a temporary folder
//   removed after it. Counters media_s_per_s (seconds of media decoded per wall second, ours), reference_media_s_per_s,
//   and peak_mb (the process's peak resident memory after the turns: the 16 kHz samples of 600 s are 38.4 MB). Goal:
//   ratio at least 0.5 (ours at most twice the bare loop's time, its down-mix, gap check and resampler included).
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "base/testing/temp_folder.h"
#include "support/turns.h"
#include "viewing/file_captions/media_decode.h"

namespace {

namespace fs = std::filesystem;
namespace viewing = tavro::app::viewing;

constexpr double kMediaSeconds = 600;

// media_file: the 10-minute file of `extension`, made afresh in `folder`; empty when ffmpeg failed.
fs::path media_file(const fs::path& folder, const std::string& extension) {
  const fs::path file = folder / ("ten-minutes." + extension);
  const std::string codec = extension == "m4a" ? "aac" : "flac";
  const std::string command =
      "ffmpeg -nostdin -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=44100:duration=600' -f lavfi -i "
      "'anoisesrc=color=pink:sample_rate=44100:duration=600:amplitude=0.1' -filter_complex "
      "'[0:a][1:a]amerge=inputs=2' -ac 2 -c:a " +
      codec + " '" + file.string() + "'";
  return std::system(command.c_str()) == 0 ? file : fs::path();
}

// bare_decode: the reference: every packet of the first sound stream decoded and converted by swr to 16 kHz
// mono floats; the number of samples.
std::size_t bare_decode(const fs::path& file) {
  AVFormatContext* reader = nullptr;
  if (avformat_open_input(&reader, file.c_str(), nullptr, nullptr) < 0) return 0;
  std::size_t made = 0;
  if (avformat_find_stream_info(reader, nullptr) >= 0) {
    const int index = av_find_best_stream(reader, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodec* decoder = index >= 0 ? avcodec_find_decoder(reader->streams[index]->codecpar->codec_id) : nullptr;
    AVCodecContext* codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (codec && avcodec_parameters_to_context(codec, reader->streams[index]->codecpar) >= 0 &&
        avcodec_open2(codec, decoder, nullptr) >= 0) {
      SwrContext* swr = nullptr;
      AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
      swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_FLT, 16000, &codec->ch_layout, codec->sample_fmt,
                          codec->sample_rate, 0, nullptr);
      swr_init(swr);
      AVPacket* packet = av_packet_alloc();
      AVFrame* frame = av_frame_alloc();
      std::vector<float> samples;
      std::vector<float> out;
      while (av_read_frame(reader, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(codec, packet) >= 0) {
          while (avcodec_receive_frame(codec, frame) >= 0) {
            out.resize(static_cast<std::size_t>(swr_get_out_samples(swr, frame->nb_samples)));
            auto* into = reinterpret_cast<std::uint8_t*>(out.data());
            const int got = swr_convert(swr, &into, static_cast<int>(out.size()),
                                        const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
            if (got > 0) samples.insert(samples.end(), out.begin(), out.begin() + got);
          }
        }
        av_packet_unref(packet);
      }
      made = samples.size();
      av_frame_free(&frame);
      av_packet_free(&packet);
      swr_free(&swr);
    }
    avcodec_free_context(&codec);
  }
  avformat_close_input(&reader);
  return made;
}

double peak_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Decode(benchmark::State& state, const std::string& extension) {
  const tavro::base::testing::TempFolder folder("tavro-bench-decode");
  const fs::path file = folder.path().empty() ? fs::path() : media_file(folder.path(), extension);
  if (file.empty()) {
    state.SkipWithError("ffmpeg could not make the file");
    return;
  }
  tavro::bench::Turns turns;
  for (auto _ : state) {
    turns.take(
        [&] {
          auto decoded = viewing::media_decode(file, {});
          if (!decoded) state.SkipWithError(decoded.error().message.c_str());
          benchmark::DoNotOptimize(decoded);
        },
        [&] { benchmark::DoNotOptimize(bare_decode(file)); });
  }
  state.counters["media_s_per_s"] = kMediaSeconds / turns.ours_median();
  state.counters["reference_media_s_per_s"] = kMediaSeconds / turns.reference_median();
  state.counters["peak_mb"] = peak_mb();
  const auto ratio = turns.ratio();
  tavro::bench::report(state, "bare libavformat + libavcodec + libswresample", ratio,
                       tavro::bench::at_least("ratio", ratio.median, 0.5));
}

}  // namespace

BENCHMARK_CAPTURE(Decode, m4a, std::string("m4a"))->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, flac, std::string("flac"))->Iterations(5)->Unit(benchmark::kMillisecond);
