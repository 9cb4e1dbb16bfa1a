#include "context/material/material.h"

#include <algorithm>
#include <unordered_set>

#include "base/text.h"
#include "base/unicode.h"
#include "core/app.h"
#include "core/program_settings/settings_effects.h"
#include "core/rules/text_rules.h"
#include "core/state/app_state.h"
#include "engine/controls.h"
#include "settings/apply.h"
#include "translate/glossary/glossary_text.h"
#include "translate/glossary/term_candidates.h"

namespace tavro::app::context {
namespace {

using nlohmann::json;
using translate::GlossaryEntry;

// Appends to `out` each entry of `from` whose lower-cased source `seen` does not hold yet.
void add_unseen(std::vector<GlossaryEntry>& out, std::unordered_set<std::string>& seen,
                const std::vector<GlossaryEntry>& from) {
  for (const GlossaryEntry& entry : from) {
    if (seen.insert(base::to_lower(entry.source)).second) out.push_back(entry);
  }
}

json sources_of(const std::vector<GlossaryEntry>& entries) {
  json sources = json::array();
  for (const GlossaryEntry& entry : entries) sources.push_back(entry.source);
  return sources;
}

json event_status(const MaterialEvent& event) {
  json start = nullptr;
  if (event.start) {
    start = {{"date", event.start->date},
             {"time", event.start->time ? json(*event.start->time) : json(nullptr)},
             {"utc", event.start->utc}};
  }
  return {{"title", event.title}, {"start", start}, {"attendees", event.attendees}, {"terms", event.terms}};
}

bool heard_among(const std::vector<std::string>& heard_as, std::string_view heard) {
  return std::any_of(heard_as.begin(), heard_as.end(),
                     [&](const std::string& had) { return base::iequals_ascii(had, heard); });
}

// A change of the record under its lock, answering the status it left.
template <class Change>
json changed(core::App& app, Change change) {
  json status = materials(app).with([&](MeetingMaterials& record) noexcept {
    change(record);
    return material_status(record);
  });
  material_hand_over(app);
  return status;
}

}  // namespace

MaterialsSlot& materials(const core::App& app) { return app.state().features.get<MaterialsSlot>(); }

std::vector<GlossaryEntry> terms_without_repeats(const std::vector<GlossaryEntry>& first,
                                                 const std::vector<GlossaryEntry>& second) {
  std::vector<GlossaryEntry> out;
  std::unordered_set<std::string> seen;
  add_unseen(out, seen, first);
  add_unseen(out, seen, second);
  return out;
}

std::vector<GlossaryEntry> material_merged(const MeetingMaterials& record) {
  static const std::vector<GlossaryEntry> kNone;
  const std::vector<GlossaryEntry> given =
      terms_without_repeats(record.event ? record.event->entries : kNone, record.terms);
  return terms_without_repeats(record.corrected, given);
}

json material_status(const MeetingMaterials& record) {
  json corrected = json::array();
  for (const GlossaryEntry& entry : record.corrected) {
    corrected.push_back({{"term", entry.source}, {"heard", entry.heard_as}});
  }
  return {{"terms", sources_of(record.terms)},
          {"corrected", std::move(corrected)},
          {"event", record.event ? event_status(*record.event) : json(nullptr)}};
}

std::optional<std::string> term_phrase_clean(std::string_view text) {
  const std::string blanked = core::control_to_blank(core::material_blanks(base::utf8_lossy(text)));
  const std::vector<std::string_view> words = base::split_at_white_space(blanked);
  std::string phrase;
  for (std::string_view word : words) {
    if (!phrase.empty()) phrase += ' ';
    phrase += word;
  }
  if (phrase.empty() || words.size() > kPhraseMaxWords || base::code_point_count(phrase) > kPhraseMaxChars) {
    return std::nullopt;
  }
  return phrase;
}

std::optional<std::string> glossary_with_correction(const std::string& glossary, const std::string& heard,
                                                    const std::string& term) {
  for (const GlossaryEntry& entry : translate::user_entries(glossary)) {
    if (entry.source == term && heard_among(entry.heard_as, heard)) return std::nullopt;
  }
  std::string text(base::trim_white_space_end(glossary));
  if (!text.empty()) text += '\n';
  return text + term + " | | ~" + heard;
}

std::vector<GlossaryEntry> material_session_terms(core::App& app) {
  return materials(app).read([](const MeetingMaterials& record) noexcept { return material_merged(record); });
}

void material_terms_into(core::App& app, engine::SessionConfig& config) {
  config.context_texts.material = material_session_terms(app);
}

void material_hand_over(core::App& app) {
  std::optional<engine::Controls> controls = app.state().engine.engine_controls();
  if (!controls) return;
  engine::controls_set_material(*controls, material_session_terms(app));
}

json material_set(core::App& app, std::string_view text) {
  std::vector<GlossaryEntry> found = translate::term_candidates(base::utf8_lossy(text));
  return changed(app, [&](MeetingMaterials& record) { record.terms = std::move(found); });
}

json material_clear(core::App& app) {
  return changed(app, [](MeetingMaterials& record) { record.terms.clear(); });
}

json material_terms(core::App& app) {
  return materials(app).read([](const MeetingMaterials& record) noexcept { return material_status(record); });
}

Result<json> material_correct(core::App& app, std::string_view heard_text, std::string_view term_text, bool keep) {
  const std::optional<std::string> heard = term_phrase_clean(heard_text);
  const std::optional<std::string> term = term_phrase_clean(term_text);
  if (!heard || !term || base::to_lower(*heard) == base::to_lower(*term)) {
    return fail(ErrorKind::InvalidInput, std::string(kInvalid));
  }
  json status = changed(app, [&](MeetingMaterials& record) {
    auto& corrected = record.corrected;
    const auto had = std::find_if(corrected.begin(), corrected.end(),
                                  [&](const GlossaryEntry& entry) { return entry.source == *term; });
    GlossaryEntry entry;
    if (had != corrected.end()) {
      entry = std::move(*had);
      corrected.erase(had);
      if (!heard_among(entry.heard_as, *heard)) entry.heard_as.push_back(*heard);
    } else {
      entry = translate::term_new(*term, "");
      entry.heard_as = {*heard};
    }
    corrected.insert(corrected.begin(), std::move(entry));
  });
  if (keep) {
    core::AppApplyEffects effects(app);
    core::AppState& state = app.state();
    TAVRO_TRY(settings::glossary_edit(state.settings, state.settings_file(), effects, [&](const std::string& now) {
      return glossary_with_correction(now, *heard, *term);
    }));
  }
  return status;
}

json material_event_put(core::App& app, MaterialEvent event) {
  return changed(app, [&](MeetingMaterials& record) { record.event = std::move(event); });
}

json material_event_clear(core::App& app) {
  return changed(app, [](MeetingMaterials& record) { record.event.reset(); });
}

void material_new_session(core::App& app) {
  (void)changed(app, [](MeetingMaterials& record) { record.corrected.clear(); });
}

void material_dismiss_term(core::App& app, std::string_view text) {
  std::string key = base::to_lower(base::trim_white_space(text));
  materials(app).with([&](MeetingMaterials& record) noexcept { record.dismissed.insert(std::move(key)); });
}

SuggestionSources material_suggestion_sources(core::App& app) {
  return materials(app).read([](const MeetingMaterials& record) noexcept {
    SuggestionSources sources;
    if (record.event) {
      for (const std::string& name : record.event->attendees) {
        sources.candidates.emplace_back(name, SuggestionOrigin::Person);
      }
      for (const std::string& term : record.event->terms) {
        sources.candidates.emplace_back(term, SuggestionOrigin::Event);
      }
    }
    for (const GlossaryEntry& entry : record.terms) {
      if (!entry.exact_case) sources.candidates.emplace_back(entry.source, SuggestionOrigin::Material);
    }
    sources.dismissed = record.dismissed;
    return sources;
  });
}

core::MeetingFollower material_meeting_follower(core::App& app) {
  return {.name = "material", .ended = [&app](core::MeetingEnded& end) {
            if (end.meeting_ended) material_new_session(app);
          }};
}

}  // namespace tavro::app::context
