// Recording the user reading aloud for their own voice, and making the voice from it. One recording at a
// time (AppState's my_voice_recording slot), at most 60 s, in memory only: its thread captures the chosen
// microphone, reports {"state": "recording", "seconds", "level"} on "my-voice" at most every 100 ms, then
// waits up to 10 s to be collected (else the slot is emptied and the samples dropped). A stop collects it and
// makes the voice on a thread of its own ("making", then the outcome); a cancel collects it and drops it.
//
//   OwnVoiceServices services;                      // the user's PulseAudio server and key file
//   TAVRO_TRY(my_voice_record_start(app, services, [&] { return model_of(app).has_value(); }));
//   TAVRO_TRY(my_voice_record_stop(app, services, model_of, restart_reader));
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "assist/own_voice/my_voice_file.h"
#include "audio/capture.h"
#include "base/channel.h"
#include "base/clock.h"
#include "base/error.h"
#include "core/state/my_speech.h"
#include "platform/audio.h"
#include "platform/data_protection.h"
#include "platform/linux/pulse_audio.h"
#include "settings/record.h"

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::assist {

inline constexpr std::size_t kMaxRecordedSamples = 960'000;  // 60 s at 16 kHz
inline constexpr double kRecordRate = 16'000.0;
inline constexpr std::string_view kMyVoiceEvent = "my-voice";

// OwnVoiceServices: what the own voice records from, seals with and times its waits by; tests hand in fakes.
struct OwnVoiceServices {
  // The audio devices the recording captures from, made for each recording; the user's PulseAudio server.
  std::function<std::shared_ptr<platform::AudioSystem>()> microphones = [] {
    return std::shared_ptr<platform::AudioSystem>(platform::pulse_audio_system());
  };
  // The data protection the voice file is sealed with: the user's key file.
  std::function<std::shared_ptr<platform::DataProtection>(core::App&)> protection = my_voice_protection;
  // The clock the capture and the recording thread wait by (live sound: the real clock).
  base::Clock* clock = &base::system_clock();
  // Starts a recording or making thread; base::spawn_thread unless a test hands in another.
  std::function<Result<base::Thread>(base::ThreadOptions, std::function<void()>)> start_thread = base::spawn_thread;
};

// recording_microphone: `my_speech_device` trimmed when not blank; else with `source` "mic" the trimmed
// `device` when not blank; else none (the system's default input).
std::optional<std::string> recording_microphone(const settings::Settings& settings);

// recording_level: (20 log10(max(peak, 1e-6)) + 50) / 50 within 0..1.
double recording_level(double peak);

// my_voice_record_loop: the recording's first part over a running capture's blocks: appends each block until
// `stop`, kMaxRecordedSamples (never more are kept) or the blocks end, waiting 100 ms at a time on `clock`,
// and emits a "recording" payload when 100 ms have passed since the last (the peak of the blocks since then;
// a sample that is not finite is skipped). A status `failed` tells the microphone did not open: the samples
// so far are answered and `microphone_failed` is set.
std::vector<float> my_voice_record_loop(base::Receiver<audio::Block>& blocks,
                                        base::Receiver<audio::CaptureStatus>* status, const std::atomic<bool>& stop,
                                        base::Clock& clock, const std::function<void(const nlohmann::json&)>& emit,
                                        bool* microphone_failed = nullptr);

// my_voice_handover: the recording's second part: waits, looking every 50 ms on `clock`, until `stop` (answers
// true: the samples are collected) or 10 s passed; then, if the slot still holds `self`, empties it and answers
// false (the samples are dropped); a slot holding another or none answers true.
bool my_voice_handover(core::Guarded<std::shared_ptr<core::VoiceRecording>>& slot, const core::VoiceRecording* self,
                       const std::atomic<bool>& stop, base::Clock& clock);

// my_voice_record_start: a recording of the chosen microphone starts in the slot. Fails with "consent" (no
// current consent), "model" (`model_found` answers false), "recording" (one runs), or the thread start's error
// (the slot stays empty).
[[nodiscard]] Result<void> my_voice_record_start(core::App& app, const OwnVoiceServices& services,
                                                 const std::function<bool()>& model_found);

// my_voice_recording_take: the recording in the slot collected: taken out, stopped, its thread joined, and
// its samples; none when nothing was recording or its thread gave them up.
std::optional<std::vector<float>> my_voice_recording_take(core::App& app);

// VoiceMade: after a voice was made and written ("done"): what else follows (my speech's reader restarted).
using VoiceMade = std::function<void(core::App&)>;
// ModelOf: the installed own-voice model's folder under the settings in force, or none.
using ModelOf = std::function<std::optional<std::filesystem::path>(core::App&)>;

// my_voice_make: the voice made from `samples` and written, and the "my-voice" payload of the outcome, the
// first check that fails deciding: {"state": "short"} (under 5 s), "failed" with "code" "consent", "model"
// (no model or no voice path), "voice" (the encoder failed) or "save" (the file could not be written), else
// {"state": "done"}.
nlohmann::json my_voice_make(core::App& app, const OwnVoiceServices& services, const settings::Settings& settings,
                             const ModelOf& model_of, const std::vector<float>& samples);

// my_voice_record_stop: collects the recording, then on a thread emits {"state": "making"}, makes the voice,
// runs `made` after "done" and emits the outcome. The thread joins the assists' closing threads (AppState's
// assist.releases), which the exit closes. Fails with "not recording", or the thread start's error.
[[nodiscard]] Result<void> my_voice_record_stop(core::App& app, const OwnVoiceServices& services,
                                                const ModelOf& model_of, const VoiceMade& made);

// my_voice_cancel_on_close: the recording, if any, collected and dropped, nothing emitted. The settings
// window's closing runs it on the blocking pool, so the window's thread never waits for the recording.
void my_voice_cancel_on_close(core::App& app);

}  // namespace tavro::app::assist
