/*
 * Obtains an engine for a session's translation, records the session as its user, and wraps it in
 * a backend and then in a translator for the worker. The loader closure leads into
 * translation_handover, which runs translation_model_load and sends the result through the command
 * channel. The engine enters the slot before the backend and the translator are built, so a
 * failure in either of those leaves it held there for the hold's owner to release. The stop flag
 * is looked at before the start, while the hold takes the engine, and once more after the
 * hand-over.
 */
#include "engine/models/translation_model_load.h"

#include <utility>

#include "engine/models/cloud_part.h"
#include "engine/models/handle_model.h"
#include "engine/notice.h"
#include "engine/services/warm_share.h"
#include "translate/boost_routes.h"
#include "translate/glossary/glossary.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {
namespace {

// session_backend: the device engine with the session's cloud part, built anew on every load.
Result<std::unique_ptr<translate::EngineBackend>> session_backend(const RunningModelRef& engine,
                                                                  const SessionConfig& config,
                                                                  base::Sender<Event>& events) {
  auto device = handle_engine_backend(engine);
  // A failed device backend returns here with its error, so the dereference below needs a value
  // and has one.
  if (!device || !config.cloud) return device;
  return cloud_translator_build(config.cloud, (*device)->engine, events);
}

}  // namespace

Result<std::unique_ptr<LoadedTranslator>> session_translator_build(const SessionConfig& config,
                                                                   std::unique_ptr<translate::EngineBackend> backend) {
  // The two codes are joined as they stand: "en" and "ko" give "en-ko", while "ko-KR" and "en"
  // give "ko-KR-en", which finds no pack.
  const std::string code = config.pack.source + "-" + config.pack.target;
  std::optional<translate::LanguagePack> pack = translate::pack_by_code(code);
  if (!pack) return fail(ErrorKind::Unsupported, "no language pack serves " + code);
  translate::Glossary glossary = translate::glossary_new();
  translate::glossary_set_mode(glossary, config.pack.source == "ko");
  translate::glossary_set_primary(glossary, config.glossary_primary);
  translate::glossary_set_secondary(glossary, config.glossary_secondary);
  translate::glossary_set_names(glossary, packs_in_use(config));
  return std::make_unique<LoadedTranslator>(translate::Translator(*pack, std::move(glossary), std::move(backend)));
}

TranslatorLoad translation_model_load(const SessionConfig& config, base::Sender<Event>& events,
                                      TranslationModelHold& slot, const SharedFlag& stop,
                                      const TranslationLoadServices& services) {
  if (!services.translation) return {EngineLoad::Failed{"the engine has no translation engine"}};
  TranslationModels& translation = *services.translation;
  if (flag_is_set(stop)) return {EngineLoad::Cancelled{}};

  // A private engine would outlive nothing with a warm-up share: such sessions share theirs.
  const bool private_engine =
      config.engine_sharing == kPrivateEngine && !config.warm_share && static_cast<bool>(services.private_engine);
  // The emptiness test above matters because calling an empty std::function throws.
  auto engine = private_engine ? services.private_engine(config.translation, stop)
                               : translation.shared_engine_start(config.translation, stop);
  if (!engine) {
    // A start cut short by the stop also arrives as an error; it is sorted out first, or a dropped
    // session would be reported as a failed one.
    if (engine.error().is_stopped()) return {EngineLoad::Cancelled{}};
    Error failure = translate::to_error(engine.error());
    return {EngineLoad::Failed{.error = std::move(failure.message), .kind = failure.kind}};
  }
  // The hold releases the model itself when the stop rose meanwhile.
  if (!model_hold_keep(slot, *engine, translation, stop)) return {EngineLoad::Cancelled{}};
  // Comes after the slot has kept the engine, so a cancelled load puts nothing in the share.
  if (config.warm_share) config.warm_share->warm_keep_engine(config.translation, *engine, translation);

  auto backend =
      services.backend ? services.backend(*engine, config, events) : session_backend(*engine, config, events);
  if (!backend) return {EngineLoad::Failed{.error = std::move(backend.error().message), .kind = backend.error().kind}};
  // The route table starts from the speed class the configuration carries; the engine's own measurement
  // after warming the model corrects it later.
  if ((*backend)->routes && config.speed_tier != kSpeedTierUnset) {
    // Tier 0 turns the flag on, tiers 1 and 2 turn it off; an unset tier skips this and keeps the
    // table's value.
    translate::boost_routes_flag_set(*(*backend)->routes,
                                     config.speed_tier == static_cast<std::uint8_t>(SpeedTier::RealTime));
  }
  // The backend is moved away here, so its route flag has to be set before this call.
  auto translator = session_translator_build(config, std::move(*backend));
  if (!translator) {
    return {EngineLoad::Failed{.error = std::move(translator.error().message), .kind = translator.error().kind}};
  }
  return {TranslatorLoad::Loaded{std::move(*translator)}};
}

Result<bool> translation_handover(const SessionConfig& config, RecognitionLinks& links,
                                  const TranslationLoadServices& services) {
  // Stored in links rather than in a local, so the session can still release the engine after this
  // call.
  if (!links.model_hold) links.model_hold = std::make_shared<TranslationModelHold>();
  TranslatorLoad outcome = translation_model_load(config, links.events, *links.model_hold, links.stop, services);
  if (auto* failed = std::get_if<EngineLoad::Failed>(&outcome.result)) {
    return fail(failed->kind, std::move(failed->error));
  }
  auto* loaded = std::get_if<TranslatorLoad::Loaded>(&outcome.result);
  // With Failed handled above, a missing Loaded means the load was cancelled.
  if (loaded == nullptr) return false;
  // A worker that is gone drops it.
  (void)links.commands.send(Command{Command::TranslatorReady{std::move(loaded->translator)}});
  return !flag_is_set(links.stop);
}

TranslationLoader session_translation_loader(TranslationLoadServices services) {
  // The closure owns the services, and with them a share of the engines, for as long as the loader
  // exists.
  return [services = std::move(services)](SessionConfig& config, RecognitionLinks& links) -> Result<bool> {
    // True tells the caller to go on without a translator; false is kept for a stop.
    if (config.translation_off || !services.translation) return true;
    return translation_handover(config, links, services);
  };
}

}  // namespace tavro::engine
