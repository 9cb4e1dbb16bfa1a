#include "sharing/nearby/nearby_status.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "sharing/nearby/nearby_event.h"

namespace tavro::app::sharing {
namespace {

NearbyStatus meeting_status(NearbyServer& server, base::SteadyTime now) {
  NearbyStatus status;
  server.viewers.with([&](ViewerTable& table) noexcept {
    std::erase_if(table.seen, [&](const auto& entry) { return now - entry.second >= kViewerTimeout; });
    status.viewers = table.seen.size();
  });
  return status;
}

NearbyStatus talk_status(Talk& talk, base::SteadyTime now) {
  std::vector<TalkListener> left;
  talk.listeners.with([&](ListenerTable& table) noexcept {
    listeners_prune(talk, table, now);
    left.reserve(table.entries.size());
    for (const auto& [id, listener] : table.entries) left.push_back(listener);
  });
  NearbyStatus status;
  status.viewers = left.size();
  for (const LanguageChoice& choice : talk.offer) {
    const auto count = std::ranges::count_if(
        left, [&](const TalkListener& l) { return l.lang == choice.code && l.original == choice.original; });
    if (count > 0) status.languages.push_back({choice.code, static_cast<std::uint64_t>(count)});
  }
  for (const std::string& voiced : talk.voiced) {
    if (std::ranges::any_of(left, [&](const TalkListener& l) { return l.listening && l.lang == voiced; }))
      status.speech.push_back(voiced);
  }
  for (const TalkListener& l : left) {
    if (l.hand_state != HandState::Down) status.hands.push_back({l.lang, l.hand, l.hand_state == HandState::Taken});
  }
  std::ranges::stable_sort(status.hands, {}, &RaisedHand::n);
  return status;
}

}  // namespace

NearbyStatus nearby_status_record(NearbyServer& server) {
  const base::SteadyTime now = server.clock->now();
  return server.talk ? talk_status(*server.talk, now) : meeting_status(server, now);
}

std::optional<NearbyState> nearby_state(const NearbySlot& slot) {
  // The running record is copied out: its server lives as long as the copy, so it is read with the slot's
  // lock let go and no two locks are ever held at once.
  const std::shared_ptr<NearbyRunning> running = slot.running.copy();
  if (!running) return std::nullopt;
  return NearbyState{.url = running->url,
                     .status = nearby_status_record(*running->server),
                     .talk = running->mode.talk,
                     .max = running->mode.max};
}

void status_check(NearbyServer& server, NearbyStatus& last, const StatusPush& push) {
  NearbyStatus status = nearby_status_record(server);
  if (status == last) return;
  last = std::move(status);
  if (push) push(last);
}

StatusPush nearby_on_status(core::App& app, std::uint64_t session, const ShareMode& mode,
                            std::optional<engine::LanguagePair> pair, ListenersChanged listeners) {
  return [&app, session, mode, pair = std::move(pair), listeners = std::move(listeners)](const NearbyStatus& status) {
    if (mode.talk && listeners) {
      std::vector<std::string> langs;
      for (const LanguageCount& entry : status.languages) langs.push_back(entry.lang);
      listeners(app, pair, langs);
    }
    nearby_emit(app, session, true, status, mode);
  };
}

}  // namespace tavro::app::sharing
