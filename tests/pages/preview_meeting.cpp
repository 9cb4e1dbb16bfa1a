// Prints the preview's sample meeting as a script of the scripted session (JSON lines of "after_ms" and
// "event"), for the captions page tests to replay in the real program: its first half, or with the word
// "rest" its second half alone. The few payloads that are no engine event (the offers, the build's missing
// CUDA) have no line in the first half: their delay passes to the next one; in the second half (the cloud's
// and the voice's notices) they are emitted to the windows as "engine" events at their time.
#include <iostream>
#include <span>
#include <string_view>

#include "engine_host/payloads/event_decode.h"
#include "engine_host/preview_script.h"
#include "os/preview/preview_scripts.h"

int main(int argc, char** argv) {
  using namespace tavro::app::engine_host;
  const bool rest = argc > 1 && std::string_view(argv[1]) == "rest";
  PreviewScript script(0);
  preview_sample_meeting(script);
  const std::size_t first_half = script.entries().size();
  if (rest) tavro::app::os::preview_sample_meeting_rest(script);
  std::span<const PreviewEntry> entries(script.entries());
  std::uint64_t last_ms = 0;
  if (rest) {
    last_ms = entries[first_half - 1].at_ms;
    entries = entries.subspan(first_half);
  }
  for (const PreviewEntry& entry : entries) {
    nlohmann::json line = {{"after_ms", entry.at_ms - last_ms}};
    if (event_from_payload(entry.payload)) {
      line["event"] = entry.payload;
    } else if (rest) {
      line["emit"] = "engine";
      line["payload"] = entry.payload;
    } else {
      continue;
    }
    std::cout << line.dump() << '\n';
    last_ms = entry.at_ms;
  }
  return 0;
}
