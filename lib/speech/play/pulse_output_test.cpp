// Speech on real sinks of a private PulseAudio daemon: a 24 kHz tone handed over in chunks is heard at the
// sink's monitor in every format, through the render stream where Tavro writes the sink's own format and
// through the converted stream where it does not; a headphone sink that goes mid-line holds the speech.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <numbers>

#include <gtest/gtest.h>

#include "base/child.h"
#include "platform/linux/espeak_voices.h"
#include "platform/linux/pulse_audio.h"
#include "platform/linux/pulse_playback.h"
#include "platform/linux/pulse_test_daemon.h"
#include "speech/play/audio_output.h"
#include "speech/play/resample_linear.h"
#include "speech/testing/pulse_monitor.h"
#include "speech/windows_voice.h"

namespace tavro::speech {
namespace {

using namespace std::chrono_literals;
using platform::PulseTestDaemon;
using testing::Monitor;

// In Hz: one period is 24 samples at the 24 kHz handed over and 48 at the sinks' 48 kHz.
constexpr double kTone = 1000;

// play_tone: `seconds` of the tone at 24 kHz handed over in 100 ms chunks; the answers of output_play.
std::vector<bool> play_tone(AudioOutput& output, double seconds) {
  std::vector<bool> answers;
  const auto total = static_cast<std::size_t>(seconds * 24000);
  // Chunks are always whole, 2400 samples each, so 0.5 s makes five answers and 0.3 s makes three.
  // `i` runs on from chunk to chunk, which keeps the sine's phase continuous; restarting it at
  // each chunk would tie the tone's purity to the chunk length.
  for (std::size_t at = 0; at < total; at += 2400) {
    AudioChunk chunk{{}, 24000};
    for (std::size_t i = at; i < at + 2400; ++i) {
      chunk.samples.push_back(0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * kTone * i / 24000.0)));
    }
    answers.push_back(output_play(output, std::move(chunk)));
  }
  return answers;
}

class PulseOutputTest : public ::testing::Test {
 protected:
  // A skip or a failed assertion returns from this helper only, not from the test that called it.
  // Each test therefore checks HasFatalFailure() and IsSkipped() right after the call, before it
  // touches members that may not be set.
  void start(std::vector<PulseTestDaemon::Sink> sinks) {
    if (!PulseTestDaemon::find_program("pulseaudio")) GTEST_SKIP() << "no pulseaudio program on PATH";
    auto started = PulseTestDaemon::start(sinks);
    ASSERT_TRUE(started) << started.error().message;
    daemon_.emplace(std::move(*started));
    // One connection for playing and recording: libpulse's free lists are shared by every connection of a
    // process and updated with atomics ThreadSanitizer cannot see.
    auto devices = platform::pulse_devices({.server = daemon_->server()});
    audio_ = std::move(devices.audio);
    services_.playback = std::move(devices.playback);
  }

  // Declared first so that it is destroyed last: the playback and audio connections below are
  // released while their server still runs.
  std::optional<PulseTestDaemon> daemon_;
  std::unique_ptr<platform::AudioSystem> audio_;
  OutputServices services_;
};

struct FormatCase {
  const char* format;
  bool own_format;  // played through the render stream
};

class PulseFormatTest : public PulseOutputTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PulseFormatTest, ToneIsHeardAtTheMonitor) {
  start({{.name = "out", .description = "Out", .format = GetParam().format, .rate = 48000, .channels = 2}});
  if (HasFatalFailure() || IsSkipped()) return;
  auto queue = std::make_shared<OutputQueue>();
  // Opened directly, below output_open, because only the device side shows which of the two paths
  // was taken.
  auto probe = output_device_open(services_, {"out", "Out"}, queue);
  ASSERT_TRUE(probe) << probe.error().message;
  // Exactly one of `render` and `stream` is set: the first for a format Tavro writes itself, the
  // second when the server converts.
  EXPECT_EQ((*probe)->render.has_value(), GetParam().own_format);
  EXPECT_EQ((*probe)->stream != nullptr, !GetParam().own_format);
  EXPECT_EQ((*probe)->rate, 48000u);
  // Closes the probe before the recording starts, so that the tone is the only thing this test
  // plays at the sink.
  probe->reset();

  Monitor monitor;
  // Recording starts before anything is played; a monitor started later could miss the beginning
  // of the tone.
  ASSERT_TRUE(monitor.start(*audio_, "out"));
  auto output = output_open(services_, "out", nullptr);
  ASSERT_TRUE(output) << output.error().display();
  for (bool queued : play_tone(**output, 1.0)) EXPECT_TRUE(queued);
  output_wait(**output);
  // The monitor hears what was played a moment later; wait (real time) for the whole tone.
  std::vector<float> heard;
  for (int i = 0; i < 500; ++i) {
    heard = monitor.heard();
    std::size_t loud = std::count_if(heard.begin(), heard.end(), [](float v) { return std::abs(v) > 0.3f; });
    if (loud > 12000) break;
    std::this_thread::sleep_for(10ms);
  }
  std::vector<float> tone;
  // Drops the silence before the tone. Once one sample is kept, all that follow are kept too,
  // including the quiet ones where the sine crosses zero.
  for (float v : heard) {
    if (!tone.empty() || std::abs(v) > 0.05f) tone.push_back(v);
  }
  ASSERT_GE(tone.size(), 24000u) << "no tone reached the monitor";
  // Half a second at 48 kHz holds whole periods of all three frequencies measured below: 500 at
  // 1000 Hz, 850 at 1700 Hz and 250 at 500 Hz. A clean tone therefore adds next to nothing to the
  // other two.
  tone.resize(24000);
  const double wanted = platform::tone_power(tone, kTone, 48000);
  EXPECT_GT(wanted, 100 * platform::tone_power(tone, 1700, 48000));
  // 500 Hz is where the tone would land if it were played at half speed, so this also guards the
  // rate conversion.
  EXPECT_GT(wanted, 100 * platform::tone_power(tone, 500, 48000));
  const float peak = *std::max_element(tone.begin(), tone.end());
  // The tone was made with a peak of 0.5, so a wrong scale in a sample format or a channel added
  // twice would show here.
  EXPECT_NEAR(peak, 0.5f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Formats, PulseFormatTest,
                         ::testing::Values(FormatCase{"s16le", true}, FormatCase{"s24le", true},
                                           FormatCase{"s32le", true}, FormatCase{"float32le", true},
                                           FormatCase{"u8", false}, FormatCase{"s24-32le", false}),
                         [](const auto& info) {
                           // Test names may not contain a dash, so "s24-32le" becomes "s2432le",
                           // which is still distinct from "s24le" and "s32le".
                           std::string name = info.param.format;
                           std::erase(name, '-');
                           return name;
                         });

TEST_F(PulseOutputTest, AHeadphoneSinkLostMidLineHoldsTheSpeech) {
  start({{.name = "phones", .description = "Phones", .rate = 48000, .form_factor = "headphone"},
         {.name = "room", .description = "Room", .rate = 48000, .form_factor = "speaker"}});
  if (HasFatalFailure() || IsSkipped()) return;
  // With no name given below, the output opens the default, so this decides that the speech starts
  // on the headphones.
  ASSERT_TRUE(daemon_->pactl({"set-default-sink", "phones"}));
  auto notice = std::make_shared<OutputNotice>();
  auto output = output_open(services_, std::nullopt, notice);
  ASSERT_TRUE(output) << output.error().display();
  for (bool queued : play_tone(**output, 0.5)) EXPECT_TRUE(queued);

  // Removes the headphones, the first sink in the list given to start, and leaves only the
  // loudspeaker to move to.
  ASSERT_TRUE(daemon_->unload_sink(0));
  // Speech meant for headphones does not go on aloud by itself: each chunk is refused, and the
  // notice names the device that waits for consent.
  for (bool queued : play_tone(**output, 0.3)) EXPECT_FALSE(queued);
  {
    std::lock_guard lock(notice->mutex);
    EXPECT_EQ(notice->pending, "Room");
  }
  output_wait(**output);  // ends: the output is not ready, its queue is emptied

  {
    // The notice is shared with the output, so its fields are read and written under its mutex.
    std::lock_guard lock(notice->mutex);
    notice->allow = true;
  }
  Monitor room;
  // Started before the next chunks, so that the first sound on the loudspeaker is recorded.
  ASSERT_TRUE(room.start(*audio_, "room"));
  for (bool queued : play_tone(**output, 0.5)) EXPECT_TRUE(queued);
  output_wait(**output);
  {
    // The move has been made, so no device is left waiting for consent.
    std::lock_guard lock(notice->mutex);
    EXPECT_FALSE(notice->pending);
  }
  bool heard = false;
  for (int i = 0; i < 500 && !heard; ++i) {
    auto samples = room.heard();
    heard = std::any_of(samples.begin(), samples.end(), [](float v) { return std::abs(v) > 0.3f; });
    if (!heard) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(heard) << "the allowed move plays on the loudspeaker";
}

// wav_mono16: the samples of a 16-bit mono WAV file and its rate; empty when it is not one.
std::pair<std::vector<float>, std::uint32_t> wav_mono16(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // Copied byte by byte because a field may start at an address that is not aligned for its
    // type.
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto u16 = [&](std::size_t at) {
    std::uint16_t v = 0;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
  };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return {};
  std::uint32_t rate = 0;
  bool mono16 = false;
  // Walks the chunks after the 12-byte header, each an 8-byte head followed by its data. The
  // condition keeps the head inside the file, and the clamped size keeps the data inside it.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    // espeak-ng writes its stream's length as 0x7ffff000 and more: the data runs to the end of the file.
    const std::size_t size = std::min<std::size_t>(u32(at + 4), bytes.size() - at - 8);
    // The last field read is two bytes at offset 22 from the chunk's start and ends at 24, which
    // is the head plus 16 bytes; a shorter chunk could send that read past the end.
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
      // Format tag 1 is plain PCM, followed by one channel and 16 bits per sample. A "data" chunk
      // counts only after a "fmt " chunk that passed this check.
      mono16 = u16(at + 8) == 1 && u16(at + 10) == 1 && u16(at + 22) == 16;
      rate = u32(at + 12);
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && mono16) {
      std::vector<float> samples;
      // An odd byte at the end is left out, since a sample needs two.
      for (std::size_t i = at + 8; i + 2 <= at + 8 + size; i += 2) {
        // Maps -32768 to exactly -1 and 32767 to just under 1.
        samples.push_back(static_cast<float>(static_cast<std::int16_t>(u16(i))) / 32768.0f);
      }
      return {samples, rate};
    }
    // Chunks are padded to an even length that their size field does not count: a chunk of 5 bytes
    // advances by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return {};
}

TEST_F(PulseOutputTest, SpokenLineIsHeardAsTheResampledSource) {
  if (!PulseTestDaemon::find_program("espeak-ng")) GTEST_SKIP() << "no espeak-ng program on PATH";
  start({{.name = "out", .description = "Out", .rate = 48000}});
  if (HasFatalFailure() || IsSkipped()) return;
  const auto wav = daemon_->folder() / "line.wav";
  base::ChildOptions options;
  options.program = "espeak-ng";
  options.args = {"-w", wav.string(), "Speech reaches the chosen device."};
  options.stdout_mode = base::Stdio::Null;
  options.stderr_mode = base::Stdio::Null;
  auto child = base::start_child(std::move(options));
  ASSERT_TRUE(child) << child.error().message;
  auto ended = child->wait_for(20s);
  // Three things can go wrong here: the wait itself, the time running out, and the program ending
  // with an error.
  ASSERT_TRUE(ended && *ended && (*ended)->success());
  auto [source, rate] = wav_mono16(wav);
  ASSERT_GT(source.size(), 4000u);
  ASSERT_GT(rate, 0u);

  Monitor monitor;
  ASSERT_TRUE(monitor.start(*audio_, "out"));
  auto output = output_open(services_, "Out", nullptr);
  ASSERT_TRUE(output) << output.error().display();
  // 100 ms of the source; at 22050 Hz that is 2205 samples, which become about 4800 at the sink's
  // rate.
  const std::size_t step = rate / 10;
  std::vector<float> expected;
  for (std::size_t at = 0; at < source.size(); at += step) {
    std::vector<float> part(source.begin() + static_cast<std::ptrdiff_t>(at),
                            source.begin() + static_cast<std::ptrdiff_t>(std::min(source.size(), at + step)));
    // Each part is resampled by itself, as it is handed to the output, so `expected` is built from
    // the same pieces. It has to be done before `part` is moved into the chunk.
    auto resampled = resample_linear(part, static_cast<double>(rate) / 48000.0);
    expected.insert(expected.end(), resampled.begin(), resampled.end());
    ASSERT_TRUE(output_play(**output, AudioChunk{std::move(part), rate}));
  }
  output_wait(**output);

  // The recording begins with silence of unknown length, so both signals are lined up at their
  // first sample above half the expected peak.
  const float threshold = 0.5f * *std::max_element(expected.begin(), expected.end());
  const auto first_loud = [&](const std::vector<float>& v) {
    return static_cast<std::size_t>(std::find_if(v.begin(), v.end(), [&](float x) { return x > threshold; }) -
                                    v.begin());
  };
  const std::size_t from = first_loud(expected);
  std::vector<float> heard;
  for (int i = 0; i < 500; ++i) {
    heard = monitor.heard();
    // Enough is heard once the samples after the first loud one cover the rest of the line. While
    // nothing loud has come, first_loud returns the size, the sum exceeds it and the wait goes on.
    if (first_loud(heard) + expected.size() - from <= heard.size()) break;
    std::this_thread::sleep_for(10ms);
  }
  const std::size_t at = first_loud(heard);
  ASSERT_LE(at + expected.size() - from, heard.size()) << "the whole line reaches the monitor";
  // Compared by their loudness every 10 ms, which a late buffer of a busy machine shifts by little.
  const auto envelope = [](const std::vector<float>& v, std::size_t begin, std::size_t count) {
    std::vector<double> out;
    // A window is 480 samples, 10 ms at 48 kHz; an incomplete window at the end is dropped. Both
    // calls below pass the same count, so the two envelopes have equal length.
    for (std::size_t w = 0; w + 480 <= count; w += 480) {
      double sum = 0;
      for (std::size_t i = 0; i < 480; ++i) sum += static_cast<double>(v[begin + w + i]) * v[begin + w + i];
      out.push_back(std::sqrt(sum / 480));
    }
    return out;
  };
  const auto wanted = envelope(expected, from, expected.size() - from);
  const auto got = envelope(heard, at, expected.size() - from);
  double dot = 0, ww = 0, gg = 0;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    dot += wanted[i] * got[i];
    ww += wanted[i] * wanted[i];
    gg += got[i] * got[i];
  }
  // The cosine of the angle between the envelopes: 1 for the same shape, whatever the level. A
  // line played at half volume would still give 1, so this checks the course of the speech and not
  // its loudness.
  EXPECT_GT(dot / std::sqrt(ww * gg), 0.95) << "what the device plays is the resampled line";
}

TEST_F(PulseOutputTest, ASystemVoiceIsHeardOnTheChosenDevice) {
  start({{.name = "out", .description = "Out", .rate = 48000}});
  if (HasFatalFailure() || IsSkipped()) return;
  auto line =
      windows_synthesize(*platform::espeak_voices(), "The system voice reads this line.", "en", 1.0, std::nullopt);
  ASSERT_TRUE(line) << line.error().display();
  ASSERT_GT(line->samples.size(), 4000u);

  Monitor monitor;
  ASSERT_TRUE(monitor.start(*audio_, "out"));
  auto output = output_open(services_, "Out", nullptr);
  ASSERT_TRUE(output) << output.error().display();
  // The whole line goes in as one chunk at the voice's own rate, unlike the 100 ms pieces of the
  // other tests.
  ASSERT_TRUE(output_play(**output, std::move(*line)));
  output_wait(**output);
  std::size_t loud = 0;
  for (int i = 0; i < 500 && loud < 4800; ++i) {
    auto heard = monitor.heard();
    // Counted anew over the whole recording on each pass, not added up. 4800 samples make 100 ms
    // of audible sound at 48 kHz.
    loud = static_cast<std::size_t>(
        std::count_if(heard.begin(), heard.end(), [](float v) { return std::abs(v) > 0.05f; }));
    if (loud < 4800) std::this_thread::sleep_for(10ms);
  }
  EXPECT_GE(loud, 4800u) << "the spoken line reaches the monitor";
}

}  // namespace
}  // namespace tavro::speech
