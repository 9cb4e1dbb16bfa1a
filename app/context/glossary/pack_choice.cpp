#include "context/glossary/pack_choice.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "context/glossary/glossary_folder.h"
#include "context/glossary/pack_files.h"
#include "core/app.h"
#include "core/state/app_state.h"
#include "engine/controls.h"
#include "settings/languages/languages.h"

namespace tavro::app::context {
namespace {

bool listed(std::span<const std::string> ids, std::string_view id) { return std::ranges::find(ids, id) != ids.end(); }

bool viewing_candidate(const translate::GlossaryPack& pack) {
  static constexpr std::string_view kNotCandidates[] = {"idioms", "business", "ko-slang"};
  return pack.kind == translate::PackKind::Terms && is_builtin_id(pack.id) &&
         std::ranges::find(kNotCandidates, pack.id) == std::end(kNotCandidates);
}

}  // namespace

std::vector<std::string> chosen_pack_ids(const settings::Settings& settings) {
  std::vector<std::string> ids = settings.term_packs;
  if (settings.profile != "viewing") std::erase(ids, "ko-slang");
  return ids;
}

void glossary_terms_for_translation(const core::App& app, engine::SessionConfig& config,
                                    std::span<const std::string> ids) {
  config.chosen_packs.clear();
  config.session_names.clear();
  if (ids.empty()) return;
  for (PackFile& file : glossary_files_read(glossary_folder(app))) {
    auto* pack = std::get_if<translate::GlossaryPack>(&file.result);
    if (pack == nullptr || !listed(ids, pack->id)) continue;
    auto& into = pack->kind == translate::PackKind::Names ? config.session_names : config.chosen_packs;
    into.push_back(std::move(*pack));
  }
}

std::vector<translate::GlossaryPack> pack_candidates(const core::App& app, std::string_view speech,
                                                     std::span<const std::string> chosen, bool viewing) {
  std::vector<translate::GlossaryPack> candidates;
  for (PackFile& file : glossary_files_read(glossary_folder(app))) {
    auto* pack = std::get_if<translate::GlossaryPack>(&file.result);
    if (pack == nullptr || pack->speech != speech || listed(chosen, pack->id)) continue;
    if (viewing ? viewing_candidate(*pack) : is_field_pack(*pack)) candidates.push_back(std::move(*pack));
  }
  return candidates;
}

void glossary_terms_for_session(const core::App& app, engine::SessionConfig& config, bool enabled,
                                std::span<const std::string> chosen, bool viewing) {
  config.candidate_packs =
      enabled ? pack_candidates(app, config.pack.source, chosen, viewing) : std::vector<translate::GlossaryPack>{};
}

std::vector<translate::GlossaryPack> glossary_terms_for_settings(const core::App& app,
                                                                 const settings::Settings& settings) {
  if (!settings.auto_term_packs) return {};
  return pack_candidates(app, settings::effective_languages(settings).source, settings.term_packs,
                         settings.profile == "viewing");
}

HeardPacks& heard_packs(const core::App& app) { return app.state().features.get<HeardPacks>(); }

core::EventFollower heard_packs_follower(core::App& app) {
  return {.name = "heard_packs",
          .follow =
              [&app](core::EventPass& pass) {
                const auto* notice = std::get_if<engine::Event::Notice>(&pass.event->value);
                if (notice == nullptr) return;
                const auto* pack = std::get_if<engine::Notice::PackOn>(&notice->notice.value);
                if (pack == nullptr) return;
                std::vector<std::string> ids = heard_packs(app).copy();
                if (std::ranges::find(ids, pack->id) != ids.end()) return;
                ids.push_back(pack->id);
                heard_packs(app).replace(std::move(ids));
              },
          .at = core::FollowAt::AfterPages};
}

core::MeetingFollower heard_packs_meeting_follower(core::App& app) {
  return {.name = "heard_packs", .starting = [&app](const core::MeetingStarting&) { heard_packs(app).replace({}); }};
}

settings::SettingsFollower glossary_candidates_settings_follower(core::App& app) {
  return {.name = "glossary_candidates",
          .when = [](const settings::SettingsChange& change) { return change.running && !change.restart; },
          .follow =
              [&app](const settings::SettingsChange& change) {
                const std::vector<translate::GlossaryPack> packs = glossary_terms_for_settings(app, change.settings);
                if (auto controls = app.state().engine.engine_controls())
                  engine::controls_set_glossary_files(*controls, packs);
              }};
}

}  // namespace tavro::app::context
