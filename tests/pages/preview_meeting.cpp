// Prints the preview's sample meeting as a script of the scripted session (JSON lines of "after_ms" and
// "event"), for the captions page tests to replay in the real program: its first half, or with the word
// "rest" its second half alone, after the first half's "listening" state. The few payloads that are no
// engine event (the offers, the build's missing CUDA, a few cloud and voice notices) have no line there:
// their delay passes to the next one.
#include <iostream>
#include <span>
#include <string_view>

#include "engine_host/payloads/event_decode.h"
#include "os/preview/preview_script.h"
#include "os/preview/preview_scripts.h"

int main(int argc, char** argv) {
  using namespace tavro::app::os;
  using tavro::app::engine_host::event_from_payload;
  const bool rest = argc > 1 && std::string_view(argv[1]) == "rest";
  PreviewScript script(0);
  preview_sample_meeting(script);
  const std::size_t first_half = script.entries().size();
  if (rest) preview_sample_meeting_rest(script);
  std::span<const PreviewEntry> entries(script.entries());
  std::uint64_t last_ms = 0;
  if (rest) {
    // The captions page shows lines once the session listens: the first half's "listening" goes first.
    for (const PreviewEntry& entry : entries.first(first_half)) {
      if (entry.payload.value("state", "") == "listening") {
        std::cout << nlohmann::json{{"after_ms", 0}, {"event", entry.payload}}.dump() << '\n';
        break;
      }
    }
    last_ms = entries[first_half - 1].at_ms;
    entries = entries.subspan(first_half);
  }
  for (const PreviewEntry& entry : entries) {
    if (!event_from_payload(entry.payload)) continue;
    std::cout << nlohmann::json{{"after_ms", entry.at_ms - last_ms}, {"event", entry.payload}}.dump() << '\n';
    last_ms = entry.at_ms;
  }
  return 0;
}
