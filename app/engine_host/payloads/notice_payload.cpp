/*
 * Turns an engine notice or a timing report into a JSON object. For a notice, notice_payload
 * writes the two common keys, then std::visit picks the `add` overload for the kind held, which
 * puts that kind's own members into the same object. timing_payload needs no such dispatch and
 * builds its object directly, with null where an optional measurement is absent. No state is kept
 * between calls.
 */
#include "engine_host/payloads/notice_payload.h"

#include <variant>

#include "engine_host/payloads/payload_values.h"
#include "translate/config/engine_status.h"

namespace tavro::app::engine_host {
namespace {

using engine::Notice;
using engine::UnheardReason;
using nlohmann::json;

// The members of each notice kind beside `kind` and `notice`.
void add(json&, const Notice::RecognitionInCloud&) {}
// Kinds without data still need an overload: std::visit must be able to compile the call for every
// alternative of the variant, so leaving one out stops the build.
void add(json&, const Notice::NotesLoading&) {}
void add(json&, const Notice::NotesReady&) {}
void add(json&, const Notice::TranslationWarming&) {}
void add(json&, const Notice::TranslationRestored&) {}
void add(json&, const Notice::CloudUnreachable&) {}
void add(json&, const Notice::CloudRestored&) {}
void add(json&, const Notice::CaughtUp&) {}
void add(json&, const Notice::DraftsBack&) {}

// The notice's own text fields pass through json_text or, when optional, json_optional_text, while
// flags and numbers are assigned as they are. The overloads below follow the same split.
void add(json& out, const Notice::RecognizerFellBack& n) {
  out["wanted"] = json_text(n.wanted);
  out["used"] = json_text(n.used);
  out["on_cpu"] = n.on_cpu;
  out["error"] = json_text(n.error);
}
void add(json& out, const Notice::RecognitionOn& n) { out["accelerator"] = json_text(n.accelerator); }
void add(json& out, const Notice::RecognitionSlow& n) { out["too_slow"] = n.too_slow; }
void add(json& out, const Notice::RecognitionOnCpu& n) {
  out["free_mb"] = n.free_mb;
  out["needed_mb"] = n.needed_mb;
}
void add(json& out, const Notice::SpeakersUnavailable& n) { out["reason"] = json_text(n.reason); }
void add(json& out, const Notice::SeparationOff& n) {
  out["slow"] = n.slow;
  out["error"] = json_text(n.error);
}
void add(json& out, const Notice::RecognitionSkipped& n) { out["error"] = json_text(n.error); }
void add(json& out, const Notice::RecognitionOnDevice& n) { out["reason"] = json_text(n.reason); }
void add(json& out, const Notice::RecognitionReloaded& n) { out["error"] = json_text(n.error); }
void add(json& out, const Notice::RecognizerRetry& n) { out["error"] = json_text(n.error); }
void add(json& out, const Notice::AudioDropped& n) { out["frames"] = n.frames; }
void add(json& out, const Notice::NotesUnavailable& n) { out["reason"] = json_text(n.reason); }
void add(json& out, const Notice::TranslationReady& n) {
  out["device"] = json_optional_text(n.device);
  out["backend"] = json_optional_text(n.backend);
  out["model"] = json_optional_text(n.model);
  // A list of pairs that each start with a string becomes a JSON object, such as
  // {"base_model":true,"reason":"tavro-model"}. Without a fallback the key stays and holds null.
  out["fallback"] = n.fallback ? json{{"reason", translate::engine_status_word(n.fallback->reason)},
                                      {"base_model", n.fallback->base_model}}
                               : json(nullptr);
}
void add(json& out, const Notice::TranslationRestarting& n) { out["reason"] = json_text(n.reason); }
void add(json& out, const Notice::TranslationUnavailable& n) { out["error"] = json_text(n.error); }
void add(json& out, const Notice::CloudUnavailable& n) { out["reason"] = json_text(n.reason); }
void add(json& out, const Notice::CloudFallback& n) {
  out["why"] = json_text(n.why);
  out["took_ms"] = n.took_ms;
  out["fallbacks"] = n.fallbacks;
  out["error"] = json_text(n.error);
}
void add(json& out, const Notice::PackOn& n) { out["id"] = json_text(n.id); }
void add(json& out, const Notice::LanguageDetected& n) { out["language"] = json_text(n.language); }
// The reason is itself a variant, and its members land in this same object, not in a nested one.
// NoRoom with 500 and 1800 gives reason "no-room", free_mb 500 and needed_mb 1800. An alternative
// without members, such as OnCpu, matches none of the branches and adds just its word.
void add(json& out, const Notice::ReverseUnheard& n) {
  out["language"] = json_text(n.language);
  out["reason"] = engine::unheard_reason_name(n.reason);
  if (const auto* room = std::get_if<UnheardReason::NoRoom>(&n.reason.value)) {
    out["free_mb"] = room->free_mb;
    out["needed_mb"] = room->needed_mb;
  } else if (const auto* files = std::get_if<UnheardReason::NoCpuFiles>(&n.reason.value)) {
    out["free_mb"] = files->free_mb;
    out["needed_mb"] = files->needed_mb;
  } else if (const auto* failed = std::get_if<UnheardReason::Failed>(&n.reason.value)) {
    out["error"] = json_text(failed->error);
  }
}
void add(json& out, const Notice::OtherLanguage& n) { out["language"] = json_text(n.language); }
void add(json& out, const Notice::TranslationSpeed& n) {
  out["tokens_per_second"] = n.tokens_per_second;
  out["tier"] = engine::speed_tier_name(n.tier);
}
void add(json& out, const Notice::FallingBehind& n) { out["drafts_off"] = n.drafts_off; }
void add(json& out, const Notice::AppAudio& n) {
  out["app"] = json_text(n.app);
  out["alone"] = n.alone;
  out["denied"] = n.denied;
}
void add(json& out, const Notice::OwnPlayback& n) { out["unheard"] = n.unheard; }
void add(json& out, const Notice::NoSound& n) {
  out["silent"] = n.silent;
  out["seconds"] = n.seconds;
}

}  // namespace

json notice_payload(const Notice& notice) {
  json out = {{"kind", "notice"}, {"notice", engine::notice_name(engine::notice_kind(notice))}};
  // The overloads assign with operator[], which overwrites, so a member written under the key
  // `kind` or `notice` would replace the common ones set above.
  std::visit([&](const auto& kind) { add(out, kind); }, notice.value);
  return out;
}

json timing_payload(const engine::Event::Timing& timing) {
  json gate = nullptr;
  // Without a gate the entry stays null and the six counts are not written either, though they are
  // fields of the timing itself. With a gate they go into its nested `ran` object.
  if (timing.gate) {
    gate = {{"to_gate_ms", timing.gate->to_gate_ms},
            {"waited_ms", timing.gate->waited_ms},
            {"sent_ms", timing.gate->sent_ms},
            {"requests", timing.gate->requests},
            {"ran",
             {{"own_finals", timing.own_finals},
              {"own_drafts", timing.own_drafts},
              {"own_notes", timing.own_notes},
              {"other_finals", timing.other_finals},
              {"other_drafts", timing.other_drafts},
              {"other_notes", timing.other_notes}}}};
  }
  // Keeps a stretch without a measurement apart from one of 0 ms: nullopt becomes null, 0 stays 0.
  // A number and nullptr have no common type, so both arms are wrapped in json.
  const auto or_null = [](const std::optional<std::uint32_t>& ms) { return ms ? json(*ms) : json(nullptr); };
  // `gate` is moved from here and not read again. The order of these pairs does not reach the
  // written text, since nlohmann::json sorts the keys: end_wait_ms comes out first.
  return {{"kind", "timing"},
          {"id", timing.id},
          {"handed_ms", timing.handed_ms},
          {"queued_ms", timing.queued_ms},
          {"gate", std::move(gate)},
          {"end_wait_ms", or_null(timing.end_wait_ms)},
          {"recognized_ms", or_null(timing.recognized_ms)},
          {"translated_ms", timing.translated_ms},
          {"published_ms", timing.published_ms}};
}

}  // namespace tavro::app::engine_host
