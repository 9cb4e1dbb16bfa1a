// Prints the preview's sample meeting as a script of the scripted session (JSON lines of "after_ms" and
// "event"), for the captions page test to replay in the real program. The few payloads that are no engine
// event (the offers, the build's missing CUDA) have no line there: their delay passes to the next one.
#include <iostream>

#include "engine_host/payloads/event_decode.h"
#include "engine_host/preview_script.h"

int main() {
  using namespace tavro::app::engine_host;
  PreviewScript script(0);
  preview_sample_meeting(script);
  std::uint64_t last_ms = 0;
  for (const PreviewEntry& entry : script.entries()) {
    if (!event_from_payload(entry.payload)) continue;
    std::cout << nlohmann::json{{"after_ms", entry.at_ms - last_ms}, {"event", entry.payload}}.dump() << '\n';
    last_ms = entry.at_ms;
  }
  return 0;
}
