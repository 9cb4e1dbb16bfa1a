#include "assist/selection/selection_run.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "assist/selection/selection_translator.h"
#include "base/unicode.h"
#include "context/glossary/pack_choice.h"
#include "core/account_steps.h"
#include "core/app.h"
#include "core/records/managed_records.h"
#include "core/rules/no_room.h"
#include "settings/session/session_builders.h"
#include "settings/session/session_policy.h"
#include "translate/checks/pack_checks.h"
#include "translate/glossary/glossary.h"
#include "translate/packs/language_pack.h"
#include "translate/polish.h"
#include "translate/requests/engine_backend.h"
#include "translate/translator.h"

namespace tavro::app::assist::selection {
namespace {

using Cached = core::Selection::CachedEngine;

// run_config: steps of the configuration: the local translation settings, the team glossary, the glossary
// packs, the machine policy and no cloud.
std::expected<engine::SessionConfig, std::string> run_config(core::App& app, const settings::Settings& now,
                                                             const SelectionServices& services) {
  Result<settings::SessionSetup> setup = settings::local_translation_config(now, services.settings);
  if (!setup) return std::unexpected("models-missing");
  setup->config.glossary_secondary = core::team_glossary(app);
  const std::vector<std::string> ids = context::chosen_pack_ids(now);
  if (!ids.empty() && services.term_packs) services.term_packs(app, setup->config, ids);
  settings::policy_to_session(services.settings.policy ? services.settings.policy() : settings::load_policy(), *setup);
  setup->extras.cloud.reset();
  return std::move(setup->config);
}

// cached_engine: the cached engine when its configuration is `config`'s; else the cache emptied and the engine
// obtained (the room check beside a live meeting, the loading event, the shared engine as an application).
// The caller holds the cache lock.
std::expected<translate::EngineHandle, std::string> cached_engine(core::App& app, core::Selection& record,
                                                                  const engine::SessionConfig& config,
                                                                  const SelectionServices& services) {
  const translate::EngineConfig& wanted = config.translation;
  if (record.cache && translate::engine_config_eq(record.cache->config, wanted)) return record.cache->engine;
  record.cache.reset();
  if (app.state().engine.engine_present() && !translate::shared_engine_loaded(wanted, *services.models)) {
    const engine::MemoryFit fit =
        services.memory_fit ? services.memory_fit(app, config) : engine::model_memory_fit({.gpu = app.gpu()}, config);
    // Free memory that cannot be read is a shortfall too: the selection never pushes a live meeting out.
    if (const auto* shortfall = std::get_if<engine::MemoryFit::Short>(&fit.answer)) {
      return std::unexpected(no_room_text(*shortfall));
    }
  }
  (void)app.emitter().emit_to("selection", "selection-loading", nullptr);
  const base::StopFlag never{false};
  auto engine = translate::shared_engine_get(wanted, translate::UserKind::Application, never, *services.models);
  if (!engine) return std::unexpected(engine.error().display());
  record.cache = Cached{.config = wanted, .engine = *engine};
  return std::move(*engine);
}

// run_pack: polish keeps the pair's pack; translate takes the reverse pack when the text is written in the
// target's script and not in the source's.
translate::LanguagePack run_pack(const translate::LanguagePack& pack, bool polish, std::string_view text) {
  if (polish) return pack;
  if (auto reverse = translate::reverse_pack(pack)) {
    if (script_matches(pack.target, text) && !script_matches(pack.source, text)) return std::move(*reverse);
  }
  return pack;
}

SelectionOutcome polish_run(translate::Translator& pass, std::string_view text) {
  const auto code = translate::polish_language(text);
  if (!code) return std::unexpected("language");
  PolishAnswer answer = translator_polish(pass, text);
  if (!answer) return std::unexpected(answer.error().display());
  if (!*answer) return std::unexpected("language");
  SelectionResult result{.text = std::string(base::trim_white_space(**answer)), .language = std::string(*code)};
  const translate::PolishCheck check = translate::polish_check(*code, text, result.text);
  if (check.numbers_changed) result.check.emplace_back("numbers");
  if (check.negation_differs) result.check.emplace_back("negation");
  return result;
}

SelectionOutcome translate_run(translate::Translator& pass, std::string_view text) {
  SelectionResult result{.language = std::string(pass.pack.target)};
  std::vector<std::vector<std::string>> lines;
  for (const std::string_view line : selection_lines(text)) {
    std::vector<std::string>& out = lines.emplace_back();
    for (const std::string_view sentence : selection_sentences(line)) {
      auto done = translate::translate_request_run(pass, sentence, {});
      if (!done) return std::unexpected(done.error().display());
      if (!done->numbers.empty()) result.check.emplace_back("numbers");
      if (done->source_kept) {
        result.check.emplace_back("untranslated");
      } else if (translate::negation_changed(pass.pack, sentence, done->text)) {
        result.check.emplace_back("negation");
      }
      out.push_back(std::move(done->text));
    }
  }
  result.text = selection_join(lines, pass.pack.target);
  std::ranges::sort(result.check);
  const auto repeats = std::ranges::unique(result.check);
  result.check.erase(repeats.begin(), repeats.end());
  return result;
}

// release_start: the countdown of this run: after kEngineKeep, the cache is emptied unless a later run started
// its own countdown meanwhile (or the program is closing).
bool release_start(core::App& app, core::Selection& record) {
  const std::uint64_t generation = record.generation.fetch_add(1) + 1;
  base::Clock& clock = app.clock();
  auto started = record.releases.start({.name = "tavro-selection-release"}, [&record, &clock, generation] {
    if (record.releases.rest(clock, kEngineKeep)) return;
    if (record.generation.load() != generation) return;
    std::optional<Cached> dropped;
    std::lock_guard held(record.cache_mutex);
    dropped.swap(record.cache);
  });
  return started.has_value();
}

}  // namespace

SelectionServices program_selection_services() {
  return {.term_packs = [](core::App& app, engine::SessionConfig& config, std::span<const std::string> ids) {
    context::glossary_terms_for_translation(app, config, ids);
  }};
}

std::string no_room_text(const engine::MemoryFit::Short& shortfall) {
  const core::NoRoomAlongside record{.free_mb = shortfall.known ? std::optional(shortfall.free_mb) : std::nullopt,
                                     .needed_mb = shortfall.needed_mb};
  return "no-room: " + core::no_room_alongside_text(record);
}

SelectionOutcome selection_run_blocking(core::App& app, bool polish, std::string_view text, translate::Tone tone,
                                        const SelectionServices& services) {
  const settings::Settings now = app.state().settings_in_force();
  auto config = run_config(app, now, services);
  if (!config) return std::unexpected(config.error());
  const std::string pair = config->pack.source + "-" + config->pack.target;
  const std::optional<translate::LanguagePack> pair_pack = translate::pack_by_code(pair);
  if (!pair_pack) return std::unexpected("no language pack serves " + pair);

  core::Selection& record = app.records().selection;
  SelectionOutcome outcome;
  {
    std::unique_lock cache_held(record.cache_mutex);
    auto engine = cached_engine(app, record, *config, services);
    if (!engine) return std::unexpected(engine.error());
    translate::EngineBackend backend(std::move(*engine), app.clock());
    translate::LanguagePack pack = run_pack(*pair_pack, polish, text);
    translate::Glossary glossary = translate::glossary_new();
    translate::glossary_set_mode(glossary, pack.source == "ko");
    translate::glossary_set_primary(glossary, config->glossary_primary);
    translate::glossary_set_secondary(glossary, config->glossary_secondary);
    translate::Translator pass(std::move(pack), std::move(glossary), backend);
    translator_set_names(pass, config->chosen_packs);
    pass.tone = tone;
    outcome = polish ? polish_run(pass, text) : translate_run(pass, text);
  }
  if (!release_start(app, record)) return std::unexpected(std::string(kReleaseNotStarted));
  return outcome;
}

}  // namespace tavro::app::assist::selection
