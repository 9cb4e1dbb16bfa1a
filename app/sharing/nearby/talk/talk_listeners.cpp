/*
 * Answers a listener's poll and hand requests, and lets the presenter act on a hand by its number.
 * A poll first registers or refreshes the listener under the table's lock, then builds the
 * captions under the room's lock, and last adds the hand state saved from the first step. Hand
 * requests need a listener that a poll has registered. Both prune silent listeners before looking
 * one up, so a place or a hand doesn't outlive its timeout in their answers.
 */
#include "sharing/nearby/talk/talk_listeners.h"

#include <algorithm>
#include <string>

#include "sharing/nearby/nearby_server.h"
#include "sharing/phones/listeners.h"

namespace tavro::app::sharing {
namespace {

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The limit counts bytes, and each byte of a non-ASCII character fails the letter test, so "é" is
// refused.
bool id_valid(std::string_view id) {
  return !id.empty() && id.size() <= kListenerIdLimit && std::ranges::all_of(id, ascii_alnum);
}

// A stamp later than the caller's `now` gives 0; without the clamp, −5 ms would turn into a huge
// unsigned number.
std::uint64_t millis(base::Duration d) {
  return static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(d).count()));
}

std::string_view hand_word(HandState state) {
  switch (state) {
    case HandState::Raised: return "raised";
    case HandState::Taken: return "taken";
    case HandState::Down: break;
  }
  return "down";
}

TalkAnswer object(nlohmann::json body) { return {TalkAnswer::Object, std::move(body)}; }

nlohmann::json fragment_value(const std::optional<TalkFragment>& fragment, std::string_view lang) {
  if (!fragment) return nullptr;
  return {{"id", fragment->id}, {"lang", lang}, {"text", fragment->text}};
}

}  // namespace

TalkAnswer talk_captions(Talk& talk, std::string_view id, std::string_view lang, std::optional<std::uint64_t> rev,
                         bool audio, base::SteadyTime now) {
  if (!id_valid(id)) return {};
  // The iterator is used again inside both locked sections, so the offer must not change while
  // polls are being answered.
  const auto choice = std::ranges::find(talk.offer, lang, &LanguageChoice::code);
  if (choice == talk.offer.end()) return {};
  const bool listening = audio && std::ranges::find(talk.voiced, choice->code) != talk.voiced.end();

  std::string key(id);  // made before the lock
  const std::optional<HandState> hand = talk.listeners.with([&](ListenerTable& table) noexcept {
    // Pruning must come before the lookup and the count: it frees silent places for a new
    // listener, and makes one that returns too late start afresh with its hand down.
    listeners_prune(talk, table, now);
    auto found = table.entries.find(key);
    if (found == table.entries.end()) {
      // Reached just for an id not in the table, so a known listener isn't turned away when the
      // table is full. The empty optional is what becomes Full below.
      if (table.entries.size() >= talk.max_listeners) return std::optional<HandState>();
      found = table.entries.emplace(std::move(key), TalkListener{}).first;
    }
    TalkListener& listener = found->second;
    listener.last_seen = now;
    listener.lang = choice->code;
    listener.original = choice->original;
    listener.listening = listening;
    return std::optional<HandState>(listener.hand_state);
  });
  if (!hand) return {TalkAnswer::Full, {{"full", true}, {"max", talk.max_listeners}}};

  nlohmann::json body = talk.room.read([&](const TalkRoom& room) noexcept {
    if (rev && *rev == room.revision) return nlohmann::json{{"rev", room.revision}};
    nlohmann::json lines = nlohmann::json::array();
    for (const TalkLine& line : room.lines) {
      nlohmann::json shown = listener_caption_json(line, *choice, talk.pair.target);
      shown["age"] = millis(now - line.added);
      const auto clip = room.clips.find(ClipKey{line.id, choice->code});
      if (clip != room.clips.end()) shown["audio"] = millis(now - clip->second.stored);
      lines.push_back(std::move(shown));
    }
    nlohmann::json draft = choice->original                   ? fragment_value(room.partial, choice->code)
                           : choice->code == talk.pair.target ? fragment_value(room.draft, choice->code)
                                                              : nlohmann::json(nullptr);
    return nlohmann::json{{"draft", std::move(draft)}, {"lines", std::move(lines)}, {"rev", room.revision}};
  });
  // Raising or taking a hand doesn't change the room's revision. Adding the state here, after
  // either form of body, lets a page that is otherwise up to date learn that its hand was taken.
  if (*hand != HandState::Down) body["hand"] = hand_word(*hand);
  return object(std::move(body));
}

// Doesn't refresh last_seen, so a listener keeps its place by polling and not by using its hand.
TalkAnswer hand_answer(Talk& talk, std::string_view id, bool up, base::SteadyTime now) {
  const std::string key(id);
  const std::optional<HandState> state = talk.listeners.with([&](ListenerTable& table) noexcept {
    listeners_prune(talk, table, now);
    const auto found = table.entries.find(key);
    if (found == table.entries.end()) return std::optional<HandState>();
    TalkListener& listener = found->second;
    if (!up) {
      listener.hand_state = HandState::Down;
    } else if (listener.hand_state == HandState::Down) {
      listener.hand = ++table.hands;
      listener.hand_state = HandState::Raised;
    }
    return std::optional<HandState>(listener.hand_state);
  });
  if (!state) return {};
  return object({{"hand", hand_word(*state)}});
}

bool hand_take(NearbySlot& slot, std::uint32_t n, bool take) {
  return slot.running.with([&](std::shared_ptr<NearbyRunning>& running) noexcept {
    if (!running || !running->server->talk) return false;
    return running->server->talk->listeners.with([&](ListenerTable& table) noexcept {
      for (auto& [id, listener] : table.entries) {
        // A lowered hand still carries its old number in the table, so the state has to be tested
        // along with the number.
        if (listener.hand_state == HandState::Down || listener.hand != n) continue;
        listener.hand_state = take ? HandState::Taken : HandState::Down;
        // Each raise gets a fresh number, so the first match is the one meant and the search can
        // stop.
        return true;
      }
      return false;
    });
  });
}

}  // namespace tavro::app::sharing
