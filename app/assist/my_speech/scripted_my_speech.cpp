#include "assist/my_speech/scripted_my_speech.h"

#include "assist/my_speech/event_record.h"
#include "assist/my_speech/my_speech.h"
#include "assist/speak_to_type/scripted_run.h"
#include "core/app.h"

namespace tavro::app::assist {

void scripted_my_speech(core::App& app, const std::filesystem::path& path, const MySpeechRunContext& context) {
  scripted_events(
      app.clock(), path, *context.stop,
      [&](const engine::Event& event) {
        if (auto record = assist_event_record(event)) my_speech_publish(app, context.state, context.takers, *record);
      },
      [&](const std::string& error) {
        my_speech_publish(app, context.state, context.takers,
                          {{"kind", "state"}, {"state", "failed"}, {"error", error}});
      });
}

}  // namespace tavro::app::assist
