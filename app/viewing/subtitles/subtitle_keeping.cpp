/*
 * Turns a session's payloads into timed captions and has the files written as they change. A
 * "heard" payload parks a time span under its line id; the "line" payload with that id picks the
 * span up, becomes a cue and starts a write, which does nothing while keeping is off. Changes run
 * in callbacks under the keeper's lock; these are noexcept, so exceptions are turned into failure
 * texts inside them. The App functions at the end connect this to event, settings and meeting
 * followers, and announce the status after the lock is released.
 */
#include "viewing/subtitles/subtitle_keeping.h"

#include <chrono>
#include <exception>
#include <string>
#include <utility>

#include "base/clock.h"
#include "base/json.h"
#include "base/unicode.h"
#include "core/app.h"
#include "viewing/subtitles/subtitle_files.h"

namespace tavro::app::viewing {
namespace {

using nlohmann::json;

// written: subtitles_export, or subtitles_export_cue after the cue of `id` was set, its rare throw (no memory)
// kept as the write's failure so that the lock's section never throws.
std::optional<std::string> written(SubtitleKeeper& keeper, std::uint64_t now_ms,
                                   std::optional<std::uint64_t> id = std::nullopt) noexcept {
  try {
    // The optional is tested, not the number, so line id 0 is an ordinary id.
    return id ? subtitles_export_cue(keeper, *id, now_ms) : subtitles_export(keeper, now_ms);
  } catch (const std::exception& failure) {
    // After a throw it is unknown how far the files got; emptying the record makes the next write
    // a whole one.
    keeper.files = {};
    keeper.error = failure.what();
    return keeper.error;
  }
}

// Ids that are fractions, texts, booleans or negative numbers give none. The unsigned case comes
// first because a value above the signed 64-bit range would be misread as signed; the signed
// branch serves numbers stored as signed, such as an int 3 put into a payload by C++ code.
std::optional<std::uint64_t> line_id(const json& payload) {
  const auto id = payload.find("id");
  if (id == payload.end() || !id->is_number_integer()) return std::nullopt;
  if (id->is_number_unsigned()) return id->get<std::uint64_t>();
  const std::int64_t value = id->get<std::int64_t>();
  if (value < 0) return std::nullopt;
  return static_cast<std::uint64_t>(value);
}

std::string trimmed_text(const json& payload, const char* key) {
  return std::string(base::trim_white_space(base::json_text_member(payload, key)));
}

// The map is ordered by id, so its first entry is the smallest: with 20,000 entries from id 1 on,
// adding 20,001 drops 1. An added id below all the others is itself the one to go.
template <class Map>
void drop_smallest_past(Map& map, std::size_t most) {
  while (map.size() > most) map.erase(map.begin());
}

void take_heard(SubtitleKeeper& keeper, std::uint64_t id, const json& payload) {
  const auto from = payload.find("from");
  const auto to = payload.find("to");
  if (from == payload.end() || to == payload.end() || !from->is_number() || !to->is_number()) return;
  // A second span for the same id replaces the first.
  keeper.heard.insert_or_assign(id, std::pair{from->get<double>(), to->get<double>()});
  drop_smallest_past(keeper.heard, kHeardSpansMost);
}

std::optional<std::string> take_line(SubtitleKeeper& keeper, std::uint64_t id, const json& payload,
                                     std::uint64_t now_ms) {
  std::string source = trimmed_text(payload, "source");
  std::string target = trimmed_text(payload, "target");
  std::pair<double, double> span;
  // A cue that exists lends its own span, so a retranslation keeps its place in time. Otherwise
  // the pending span is taken out of `heard`, and the cue carries it from then on. A line with
  // neither cannot be placed and is passed over.
  if (const auto kept = keeper.cues.find(id); kept != keeper.cues.end()) {
    span = {kept->second.from, kept->second.to};
  } else if (auto heard = keeper.heard.extract(id)) {
    span = heard.mapped();
  } else {
    return std::nullopt;
  }
  // Returning here leaves an earlier cue of this id as it was; a line without text does not erase
  // it.
  if (source.empty() && target.empty()) return std::nullopt;
  // The mark is only ever set here, so one such line keeps the server wording for the rest of the
  // session, even when later lines come from elsewhere. A `via` that is no string simply compares
  // unequal.
  if (const auto via = payload.find("via"); via != payload.end() && (*via == "retranslated" || *via == "cloud")) {
    keeper.server = true;
  }
  // A line without a language object leaves the previous one standing.
  if (const auto lang = payload.find("lang"); lang != payload.end() && lang->is_object()) keeper.languages = *lang;
  keeper.cues.insert_or_assign(id, Cue{std::move(source), std::move(target), span.first, span.second});
  drop_smallest_past(keeper.cues, kKeptCuesMost);
  return written(keeper, now_ms, id);
}

}  // namespace

void subtitles_start_at(Keeper& keeper, std::uint64_t start_ms) {
  // The start is read when keeping is switched on; files already being kept keep their name.
  keeper.with([start_ms](SubtitleKeeper& k) noexcept { k.start = start_ms; });
}

void subtitles_length_set(Keeper& keeper, double seconds) {
  // Nothing is written here: the length shows in the files at the next write.
  keeper.with([seconds](SubtitleKeeper& k) noexcept { k.length = seconds; });
}

std::optional<std::string> subtitles_switch(Keeper& keeper, const std::filesystem::path& folder, bool on, bool original,
                                            std::uint64_t now_ms) {
  return keeper.with([&](SubtitleKeeper& k) noexcept -> std::optional<std::string> {
    if (!on) {
      k.base.reset();
      k.error.reset();
      // Forgetting what the files hold makes a later switch on write them whole.
      k.files = {};
      return std::nullopt;
    }
    // When keeping is already on, base and number stay, whatever `folder` and `now_ms` say; only
    // the original choice and the write follow.
    if (!k.base) {
      const std::uint64_t ms = k.start.value_or(now_ms);
      try {
        k.base = folder / (std::string(kSubtitlesPrefix) + std::to_string(ms));
      } catch (const std::exception& failure) {
        return std::string(failure.what());
      }
      // Set after the base was built, so a throw above leaves the number matching the old state.
      k.started = ms;
    }
    k.original = original;
    std::optional<std::string> failed = written(k, now_ms);
    // The base had to be set for the write to happen at all, so a failure takes it back. The error
    // stays in the keeper, and the status then shows off together with the reason.
    if (failed) k.base.reset();
    return failed;
  });
}

std::optional<std::string> subtitles_add(Keeper& keeper, const json& payload, bool viewing, bool mask,
                                         std::uint64_t now_ms) {
  // Outside viewing nothing is touched, not even the mask.
  if (!viewing || !payload.is_object()) return std::nullopt;
  const std::optional<std::uint64_t> id = line_id(payload);
  const auto kind = payload.find("kind");
  if (!id || kind == payload.end() || !kind->is_string()) {
    // A payload without a usable id or kind still brings the current mask setting.
    keeper.with([mask](SubtitleKeeper& k) noexcept { k.mask = mask; });
    return std::nullopt;
  }
  // A reference into `payload`, which outlives the call below.
  const std::string& what = kind->get_ref<const std::string&>();
  return keeper.with([&](SubtitleKeeper& k) noexcept -> std::optional<std::string> {
    // Set before the line is taken, so that its own write already follows the new setting.
    k.mask = mask;
    try {
      if (what == "heard") take_heard(k, *id, payload);
      if (what == "line") return take_line(k, *id, payload, now_ms);
    } catch (const std::exception& failure) {
      // Goes to the caller only; `keeper.error` holds what the writes report.
      return std::string(failure.what());
    }
    return std::nullopt;
  });
}

json keeping_status(const Keeper& keeper) {
  struct Seen {
    bool on;
    bool original;
    std::size_t cues;
    std::optional<std::string> error;
  };
  // The error's copy is the only thing that may throw under the lock (no memory): it then reads as none.
  const Seen seen = keeper.read([](const SubtitleKeeper& k) noexcept {
    // The original choice outlives switching off, so it is combined with "on": while keeping is
    // off the status says false.
    Seen out{k.base.has_value(), k.base.has_value() && k.original, k.cues.size(), std::nullopt};
    try {
      out.error = k.error;
    } catch (...) {
    }
    return out;
  });
  // Built from the copy, outside the lock, so the JSON's allocations neither hold up a writer nor
  // throw inside the noexcept callback.
  return {{"cues", std::uint64_t{seen.cues}},
          {"error", seen.error ? json(*seen.error) : json(nullptr)},
          {"on", seen.on},
          {"original", seen.original}};
}

bool subtitles_reset(Keeper& keeper) {
  // The old record is moved out and destroyed here, at the end of this function.
  SubtitleKeeper old = keeper.take();
  return old.base.has_value();
}

LiveSubtitles& live_subtitles(const core::App& app) { return app.state().features.get<LiveSubtitles>(); }

void subtitles_keep_line(core::App& app, const json& payload) {
  const settings::Settings settings = app.state().settings_in_force();
  // Only a failure answers a text, so a line that was written well, or kept without writing, sends
  // no status event.
  if (subtitles_add(live_subtitles(app), payload, settings.profile == "viewing", settings.mask_personal,
                    base::wall_ms(app.clock()))) {
    subtitles_keeping_announce(app);
  }
}

void subtitles_keeping_emit(core::App& app) {
  // A keeper that was off looks the same to the pages after the reset, so nothing is sent.
  if (subtitles_reset(live_subtitles(app))) subtitles_keeping_announce(app);
}

void subtitles_keeping_announce(core::App& app) {
  (void)app.emitter().emit_all(std::string(kKeepingEvent), keeping_status(live_subtitles(app)));
}

core::EventFollower subtitles_follower(core::App& app) {
  // The "heard" passes are essential: without their spans, new lines would find no time and be
  // dropped. `app` is captured by reference and must outlive the follower.
  return {.name = "subtitles",
          .follow = [&app](core::EventPass& pass) { subtitles_keep_line(app, pass.payload); },
          .heard = true,
          .scripted = true};
}

settings::SettingsFollower subtitles_keeping_settings_follower(core::App& app) {
  // Other settings changes leave the cues alone; a changed mask arrives with the next payload.
  return {.name = "subtitles_keeping",
          .when = [](const settings::SettingsChange& change) { return change.profile_changed(); },
          .follow = [&app](const settings::SettingsChange&) { subtitles_keeping_emit(app); }};
}

core::MeetingFollower subtitles_meeting_follower(core::App& app) {
  // The start only records the time; clearing the cues is left to the end of the session.
  return {
      .name = "subtitles",
      .started =
          [&app](const core::MeetingStarted& started) { subtitles_start_at(live_subtitles(app), started.start_ms); },
      .ended = [&app](core::MeetingEnded&) { subtitles_keeping_emit(app); }};
}

}  // namespace tavro::app::viewing
