// The voice that reads the user's translated lines aloud while my speech runs: one worker thread
// "my-speech-voice" per start, taking the newest line and speaking it on the chosen output, in the user's own
// voice when one was made and agreed to (after a sentence telling the listeners it is an AI copy), else in the
// standard voice. Recognition is hushed while it plays, so that the program does not caption itself.
//
//   ReadAloudConfig config = TAVRO_TRY(read_aloud_config(app, settings, services, *protection));
//   auto shared = TAVRO_TRY(read_aloud_start(std::move(config), hush, report, parts));
//   core::read_aloud_queue(*shared, "Good morning.");
//   core::read_aloud_stop(*shared);   // the worker ends as it goes
//
// The worker also carries a Korean mode (the language code "ko" for both voices, the own voice loaded for
// Korean and the Korean disclosure); read_aloud_config never switches it on and no setting reaches it, since my
// speech hands over English lines only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "assist/my_speech/my_speech_runs.h"
#include "assist/own_voice/my_voice_file.h"
#include "assist/own_voice/own_voice_play.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/thread.h"
#include "core/state/my_speech.h"
#include "engine/own_sound/hush.h"
#include "platform/data_protection.h"
#include "platform/gpu.h"
#include "platform/system_voices.h"
#include "runtime/accelerator.h"
#include "settings/record.h"
#include "settings/session/services.h"
#include "speech/play/audio_output.h"
#include "speech/speech_error.h"
#include "speech/voice_config.h"

namespace tavro::app::assist {

inline constexpr std::string_view kReadAloudThread = "my-speech-voice";
inline constexpr std::string_view kDisclosure = "This is an AI copy of my voice, translating what I say.";
inline constexpr std::string_view kKoreanDisclosure = "이 목소리는 AI로 만든 제 목소리이고, 제 말을 통역하고 있습니다.";
// An own voice is fast enough at this many seconds of computing per generated frame, or fewer.
inline constexpr double kOwnVoiceFastEnough = 0.1;
// The graphics adapter's own voice needs this much of its memory (the headroom comes on top).
inline constexpr std::uint64_t kOwnVoiceAdapterNeed = 1'500'000'000;

// OwnVoiceSetup: the user's own voice as a worker loads it.
struct OwnVoiceSetup {
  std::filesystem::path model_folder;  // the installed own-voice model set
  std::filesystem::path file;          // "my-voice.bin", read again to refresh its last-used day
  MyVoice voice;
};

// ReadAloudConfig: what one worker speaks with, built once for it.
struct ReadAloudConfig {
  std::optional<std::string> output_device;  // none: the system's default output
  std::filesystem::path models_folder;
  speech::VoiceConfig standard;  // the standard voice, for the Synthesizer
  std::optional<OwnVoiceSetup> own;
  bool korean = false;  // never set by read_aloud_config
};

// read_aloud_config: the output from speak_device_check (its "same-device" is the only error); the models
// folder in force; the own voice only with a consent of version 1 or more, a voice file that reads and an
// installed own-voice model (any missing piece: none, unreported); the standard voice from dub_voice_config.
[[nodiscard]] Result<ReadAloudConfig> read_aloud_config(core::App& app, const settings::Settings& settings,
                                                        const settings::SettingsServices& services,
                                                        platform::DataProtection& protection);

// OwnVoiceModel: an own voice loaded, warmed and measured: its speed and its synthesis, which holds the model
// (dropping it releases the model).
struct OwnVoiceModel {
  double seconds_per_frame = 0;
  OwnVoiceSynthesize speak;
};

// OwnVoiceLoad: loads, warms and measures the own voice of `setup` on `where`, for Korean or English.
using OwnVoiceLoad = std::function<speech::SpeechResult<OwnVoiceModel>(const OwnVoiceSetup& setup, bool korean,
                                                                       const runtime::Accelerator& where)>;

// own_voice_cpu_load: the program's CPU load: speech::own_voice_model_load, then model_set_measure on `clock`,
// which also times the speaking.
OwnVoiceLoad own_voice_cpu_load(base::Clock& clock);

// ReadAloudParts: what a worker runs on; the program's in program_read_aloud_parts, tests hand in fakes.
struct ReadAloudParts {
  speech::OutputServices output;                   // the playback the output device is opened on
  std::shared_ptr<platform::SystemVoices> system;  // the standard voice's system voices; never null
  OwnVoiceLoad cpu_load;
  OwnVoiceLoad adapter_load;  // the second load on a graphics adapter; none: never tried
  std::function<bool()> gpu_allowed;
  platform::GpuFacts* gpu = nullptr;                     // the adapter's free memory; none: unknown
  std::shared_ptr<platform::DataProtection> protection;  // the voice file's; none: the last-used day stays
  base::Clock* clock = &base::system_clock();            // the hush and the day
  // start_thread: runs the worker's body on a thread of its own named kReadAloudThread.
  std::function<Result<void>(base::ThreadOptions, std::function<void()>)> start_thread;
};

// own_voice_prepare: the CPU model when it loads and measures 0.1 s a frame or less; when it is slower, the
// adapter's model instead only when the adapter is allowed, gpu_free_megabytes confirms 2,100,000,000 bytes
// free, and it loads and measures more than 0 and less than the CPU's; else the CPU model stays. None when the
// CPU model does not load.
std::optional<OwnVoiceModel> own_voice_prepare(const OwnVoiceSetup& setup, bool korean, const ReadAloudParts& parts);

// read_aloud_worker: the worker's body, on its thread. Opens the output ({"kind":"voice","state":"failed",
// "code":"output"} and ends when it does not open), prepares the own voice and refreshes its last-used day
// (errors ignored), ends without a word when it was stopped meanwhile, else reports which voice speaks, then speaks the
// pending lines until the stop flag: stop wins over the own voice's withdrawal, which wins over a pending line. A line
// the voice fails on is lost.
void read_aloud_worker(const ReadAloudConfig& config, const std::shared_ptr<core::ReadAloudShared>& shared,
                       const std::shared_ptr<engine::Hush>& hush, const VoiceReport& report,
                       const ReadAloudParts& parts);

// read_aloud_start: new shared state (nothing pending, every flag down) and the worker started on it through
// parts.start_thread; fails with the thread start's error.
[[nodiscard]] Result<std::shared_ptr<core::ReadAloudShared>> read_aloud_start(ReadAloudConfig config,
                                                                              std::shared_ptr<engine::Hush> hush,
                                                                              VoiceReport report, ReadAloudParts parts);

// program_read_aloud_parts: the user's sound server, espeak-ng, the CPU own voice (no adapter loader here:
// own_voice_gpu_allowed), the App's GPU facts, the voice file's protection, and the assists' closing threads,
// which the exit joins.
ReadAloudParts program_read_aloud_parts(core::App& app);

// program_read_aloud_start: MySpeechRuns::reader_start for the program: the configuration, then a worker on
// AppState's hush, held by the reader it answers. Fails with the configuration's or the start's error.
[[nodiscard]] Result<std::shared_ptr<core::ReadAloudReader>> program_read_aloud_start(
    core::App& app, const settings::Settings& settings, VoiceReport report);

}  // namespace tavro::app::assist
