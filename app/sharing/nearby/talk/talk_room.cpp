/*
 * Turns events into the state that listeners see, and decides which text is worth speaking. An
 * event goes through one handler for its kind, which reports whether anything changed and may
 * offer a job for the voice; the revision rises afterwards, in one place. Lines are kept up to a
 * limit, and clips leave along with their lines. The rest concerns the listener table: a keyed
 * hash for its ids, the pruning of silent entries, and the check that somebody is listening before
 * a line is spoken.
 */
#include "sharing/nearby/talk/talk_room.h"

#include <algorithm>
#include <string_view>

#include "base/random.h"
#include "base/unicode.h"

namespace tavro::app::sharing {
namespace {

bool takes_fragment(const TalkRoom& room, std::uint64_t id) { return room.lines.empty() || room.lines.back().id < id; }

// Searches from the newest line back and gives null for one that has left. The pointer is good
// only while that line stays in the room.
TalkLine* kept_line(TalkRoom& room, std::uint64_t id) {
  const auto kept = std::ranges::find(room.lines.rbegin(), room.lines.rend(), id, &TalkLine::id);
  return kept == room.lines.rend() ? nullptr : &*kept;
}

// draft_text: the draft cut at every U+0020 (empty pieces count) without its last `masked` pieces, joined by
// one space; empty when nothing is left.
std::string draft_text(std::string_view target, std::uint64_t masked) {
  // "a  b c" has the pieces "a", "", "b" and "c"; with one masked the result is "a  b", the double
  // space kept by the empty piece.
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t space = target.find(' ', start);
    pieces.push_back(target.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  // Also keeps the subtraction in the loop below from wrapping around when more pieces are masked
  // than exist.
  if (masked >= pieces.size()) return {};
  std::string text;
  for (std::size_t i = 0; i < pieces.size() - masked; ++i) {
    if (i > 0) text += ' ';
    text += pieces[i];
  }
  return text;
}

bool clear_fragments_up_to(TalkRoom& room, std::uint64_t id) {
  bool changed = false;
  for (std::optional<TalkFragment>* fragment : {&room.draft, &room.partial}) {
    if (*fragment && (*fragment)->id <= id) {
      fragment->reset();
      changed = true;
    }
  }
  return changed;
}

TalkChange apply_line(TalkRoom& room, const RoomEvent& event, base::SteadyTime now) {
  std::string source(base::trim_white_space(event.source));
  std::string target(base::trim_white_space(event.target));
  if (source.empty() && target.empty()) return {};
  std::string target_lang = event.target_lang;
  // With no translation the source stands in, along with its language. The two languages are then
  // equal, so a new line of this kind isn't offered to the voice.
  if (target.empty()) {
    target = source;
    target_lang = event.source_lang;
  }
  // A refinement changes the target and its language in place; the source, the extras and the time
  // added stay, and no job is offered.
  if (event.refines()) {
    TalkLine* kept = kept_line(room, event.id);
    if (kept == nullptr) return {};  // the line has left the room
    kept->target = std::move(target);
    kept->target_lang = std::move(target_lang);
    return {.changed = true};
  }
  TalkChange change{.changed = true};
  // Has to copy the target and its language before the line below moves them away.
  if (event.source_lang != target_lang) change.offer = DubJob{target, target_lang, event.id};
  room.lines.push_back(
      {event.id, std::move(source), event.source_lang, std::move(target), std::move(target_lang), {}, now});
  while (room.lines.size() > kRoomLines) room.lines.pop_front();
  // Runs after the oldest lines are popped, so a clip goes in the same step as its line; the first
  // half of a clip's key is the line id.
  std::erase_if(room.clips, [&](const auto& clip) {
    return std::ranges::find(room.lines, clip.first.first, &TalkLine::id) == room.lines.end();
  });
  clear_fragments_up_to(room, event.id);
  return change;
}

TalkChange apply_also(TalkRoom& room, const RoomEvent& event) {
  std::string lang(base::trim_white_space(event.lang));
  std::string text(base::trim_white_space(event.text));
  TalkLine* kept = kept_line(room, event.id);
  if (kept == nullptr || lang.empty() || text.empty()) return {};
  TalkChange change{.changed = true};
  // Untranslated text is still shown but not offered to the voice.
  if (!event.untranslated) change.offer = DubJob{text, lang, event.id};
  // Keeps one extra per language: a second "es" replaces the first and goes to the end. It must
  // run before `lang` is moved.
  std::erase_if(kept->also, [&](const TalkExtra& extra) { return extra.lang == lang; });
  kept->also.push_back({std::move(lang), std::move(text)});
  return change;
}

TalkChange apply(TalkRoom& room, const RoomEvent& event, base::SteadyTime now) {
  if (event.kind == "state") {
    if (!room.draft && !room.partial) return {};
    room.draft.reset();
    room.partial.reset();
    return {.changed = true};
  }
  if (event.kind == "discard") {
    bool changed = false;
    // Matches the exact id, so discarding 4 leaves a fragment 5 alone.
    for (std::optional<TalkFragment>* fragment : {&room.draft, &room.partial}) {
      if (*fragment && (*fragment)->id == event.id) {
        fragment->reset();
        changed = true;
      }
    }
    return {.changed = changed};
  }
  if (event.kind == "partial") {
    if (!takes_fragment(room, event.id)) return {};
    std::string text(base::trim_white_space(event.source));
    if (text.empty()) return {};
    room.partial = TalkFragment{event.id, std::move(text)};
    return {.changed = true};
  }
  if (event.kind == "draft") {
    if (!takes_fragment(room, event.id)) return {};
    std::string text = draft_text(event.target, event.masked);
    // A draft that is blank or wholly masked is ignored, and the previous draft stays in view. The
    // trimmed form serves this test alone; the text is stored with its spaces.
    if (base::trim_white_space(text).empty()) return {};
    room.draft = TalkFragment{event.id, std::move(text)};
    return {.changed = true};
  }
  if (event.kind == "line") return apply_line(room, event, now);
  if (event.kind == "also") return apply_also(room, event);
  return {};
}

// SipHash-2-4 (Aumasson and Bernstein): a keyed hash whose collisions cannot be found without the key.
std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;
  // The order of these steps is part of the hash: each one uses values that the steps before it
  // have just changed.
  void round() {
    v0 += v1;
    v1 = rotl(v1, 13) ^ v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16) ^ v2;
    v0 += v3;
    v3 = rotl(v3, 21) ^ v0;
    v2 += v1;
    v1 = rotl(v1, 17) ^ v2;
    v2 = rotl(v2, 32);
  }
  void absorb(std::uint64_t m) {
    v3 ^= m;
    round();
    round();
    v0 ^= m;
  }
};

std::uint64_t siphash24(std::uint64_t k0, std::uint64_t k1, std::string_view data) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
             k1 ^ 0x7465646279746573ULL};
  const std::size_t whole = data.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t m = 0;
    // Puts the first byte lowest whatever the machine's byte order. The cast to unsigned char
    // keeps bytes from 0x80 up from spreading their sign bit over the word.
    for (int b = 0; b < 8; ++b) m |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[i + b])) << (8 * b);
    s.absorb(m);
  }
  // The last word holds the length modulo 256 in its top byte and up to seven leftover bytes below
  // it: "abc" gives 0x0300000000636261. It is absorbed even when nothing is left over, so an empty
  // id is hashed too.
  std::uint64_t last = static_cast<std::uint64_t>(data.size() & 0xff) << 56;
  for (std::size_t i = whole; i < data.size(); ++i)
    last |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[i])) << (8 * (i - whole));
  s.absorb(last);
  s.v2 ^= 0xff;
  for (int i = 0; i < 4; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace

// The key must stay the same for as long as a table uses it; otherwise a stored id would be sought
// in the wrong bucket.
std::size_t ListenerKey::operator()(std::string_view id) const noexcept {
  return static_cast<std::size_t>(siphash24(k0, k1, id));
}

ListenerKey listener_key_new() {
  auto bytes = base::random_bytes(16);
  if (!bytes) return {0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
  ListenerKey key;
  // Bytes 0 to 7 fill k0 and 8 to 15 fill k1, lowest first. The ORs need both halves to start at
  // zero.
  for (int b = 0; b < 8; ++b) {
    key.k0 |= static_cast<std::uint64_t>((*bytes)[b]) << (8 * b);
    key.k1 |= static_cast<std::uint64_t>((*bytes)[8 + b]) << (8 * b);
  }
  return key;
}

// The revision rises by one per event that changed something, even when a "state" event clears two
// fragments. An ignored event leaves it alone, so pages that are up to date keep getting the short
// answer.
TalkChange talk_room_apply(TalkRoom& room, const RoomEvent& event, base::SteadyTime now) {
  TalkChange change = apply(room, event, now);
  if (change.changed) ++room.revision;
  return change;
}

// Masking several texts raises the revision once, and a mask that alters nothing doesn't raise it.
bool talk_room_mask(TalkRoom& room, const TextMask& mask) {
  bool changed = false;
  auto mask_one = [&](std::string& text) {
    std::string masked = mask(text);
    if (masked == text) return;
    text = std::move(masked);
    changed = true;
  };
  for (TalkLine& line : room.lines) {
    mask_one(line.source);
    mask_one(line.target);
    for (TalkExtra& extra : line.also) mask_one(extra.text);
  }
  if (room.draft) mask_one(room.draft->text);
  if (room.partial) mask_one(room.partial->text);
  if (changed) ++room.revision;
  return changed;
}

// Silence equal to the timeout already counts as gone. spoken_line_wanted uses the exact opposite
// test, so the two agree on who is present.
void listeners_prune(const Talk& talk, ListenerTable& table, base::SteadyTime now) {
  std::erase_if(table.entries,
                [&](const auto& entry) { return now - entry.second.last_seen >= talk.listener_timeout; });
}

// An unvoiced language is turned down without taking the table's lock. Reading can't prune, so
// each entry's silence is tested here; otherwise a listener that has left could still cause a line
// to be spoken.
bool spoken_line_wanted(const Talk& talk, const DubJob& offer, base::SteadyTime now) {
  if (std::ranges::find(talk.voiced, offer.lang) == talk.voiced.end()) return false;
  return talk.listeners.read([&](const ListenerTable& table) noexcept {
    return std::ranges::any_of(table.entries, [&](const auto& entry) {
      const TalkListener& listener = entry.second;
      return listener.listening && listener.lang == offer.lang && now - listener.last_seen < talk.listener_timeout;
    });
  });
}

}  // namespace tavro::app::sharing
