#include "assist/my_speech/my_speech_voice.h"

#include <utility>

#include "core/app.h"

namespace tavro::app::assist {

using nlohmann::json;

void my_speech_voice_apply(core::App& app, const MySpeechRuns& runs) {
  core::MySpeech& record = app.state().assist.my_speech;
  (void)record.reader->take();  // the old reader ends as it goes, outside the lock
  const settings::Settings settings = app.state().settings_in_force();
  if (!settings.my_speech_speak) {
    my_speech_voice_report(app, {{"kind", "voice"}, {"state", "off"}});
    return;
  }
  VoiceReport report = [&app](const json& voice) { my_speech_voice_report(app, voice); };
  Result<std::shared_ptr<core::ReadAloudReader>> reader = runs.reader_start
                                                              ? runs.reader_start(app, settings, std::move(report))
                                                              : fail(ErrorKind::Unavailable, "unavailable");
  if (!reader) {
    my_speech_voice_report(app, {{"kind", "voice"}, {"state", "failed"}, {"code", reader.error().message}});
    return;
  }
  record.reader->replace(std::move(*reader));
}

void my_speech_voice_report(core::App& app, const json& record) {
  core::MySpeech& speech = app.state().assist.my_speech;
  speech.voice->replace(record);
  std::set<std::string, std::less<>> windows = speech.takers->copy();
  windows.erase(std::string(core::kMeetingTaker));
  for (const std::string& label : windows) (void)app.emitter().emit_to(label, "my-speech", record);
}

void my_speech_voice_changed(core::App& app) {
  const std::shared_ptr<core::ReadAloudReader> reader = app.state().assist.my_speech.reader->copy();
  if (reader) core::read_aloud_revoke(*reader->shared);
}

}  // namespace tavro::app::assist
