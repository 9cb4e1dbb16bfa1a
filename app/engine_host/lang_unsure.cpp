#include "engine_host/lang_unsure.h"

#include <algorithm>

namespace tavro::app::engine_host {

void lang_unsure_heard(UnsureLanguage& unsure, const engine::Event::Heard& heard) {
  if (!heard.mark.value_or(false)) return;
  if (unsure.candidates.size() >= kUnsureRing) unsure.candidates.pop_front();
  unsure.candidates.emplace_back(heard.id, heard.from);
}

void lang_unsure_mark(UnsureLanguage& unsure, const engine::Event& event, nlohmann::json& payload) {
  const auto* line = std::get_if<engine::Event::Line>(&event.value);
  if (line == nullptr) return;
  if (std::find(unsure.marked.begin(), unsure.marked.end(), line->id) == unsure.marked.end()) {
    const auto candidate = std::find_if(unsure.candidates.begin(), unsure.candidates.end(),
                                        [id = line->id](const auto& entry) { return entry.first == id; });
    if (candidate == unsure.candidates.end()) return;
    const double at = candidate->second;
    unsure.candidates.erase(candidate);
    const auto last = unsure.last_marked.find(line->speaker);
    if (last != unsure.last_marked.end() && at - last->second < kUnsureQuietSeconds) return;
    unsure.last_marked[line->speaker] = at;
    if (unsure.marked.size() >= kUnsureRing) unsure.marked.pop_front();
    unsure.marked.push_back(line->id);
  }
  payload["lang_unsure"] = true;
}

}  // namespace tavro::app::engine_host
