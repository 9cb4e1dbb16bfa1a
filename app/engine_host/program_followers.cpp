/*
 * Passes a meeting's events and requests on to the features that handle them. Calls for the core
 * and the meeting record go straight to free functions with the App; those for materials and
 * subtitles go through hooks held by the App and do nothing when the hook is empty. Answers are
 * returned as they come, and nothing is kept here.
 */
#include "engine_host/program_followers.h"

#include "core/app.h"
#include "core/assist_hooks.h"
#include "meeting/ended/ended_card.h"
#include "meeting/record/meeting_record.h"

namespace tavro::app::engine_host {

void ProgramFollowers::nearby_room_reset(bool closed) { app::core::set_confirmation_input(app_, closed); }

void ProgramFollowers::my_speech_meeting_check(bool meeting) { app::core::my_speech_meeting_check(app_, meeting); }

void ProgramFollowers::notes_saving_announce() { meeting::notes_saving_announce(app_); }

void ProgramFollowers::meeting_record_start(std::uint64_t start_ms, const std::optional<std::string>& language) {
  meeting::meeting_record_start(app_, start_ms, language);
}

void ProgramFollowers::notes_record_reset() { meeting::notes_record_reset(app_); }

nlohmann::json ProgramFollowers::notes_status() { return meeting::notes_status(app_); }

std::optional<nlohmann::json> ProgramFollowers::notes_translation_for(const nlohmann::json& final_notes) {
  return meeting::notes_translation_for(app_, final_notes);
}

nlohmann::json ProgramFollowers::notes_marks_json() { return meeting::notes_marks_json(app_); }

std::optional<KeptLineRecords> ProgramFollowers::kept_lines_copy() { return meeting::kept_lines_copy(app_); }

bool ProgramFollowers::ended_card_offer(const CardOffer& offer) {
  // The offer's members go on under other names: translated_notes as `translation`, notes_on as
  // `saved`, allowed as `ask`. A false `allowed` does not stop the call.
  return meeting::ended_card_offer(app_, {.final_notes = offer.final_notes,
                                          .marks = offer.marks,
                                          .translation = offer.translated_notes,
                                          .start_ms = offer.start_ms,
                                          .saved = offer.notes_on,
                                          .ask = offer.allowed});
}

void ProgramFollowers::materials_clear() {
  if (const auto& clear = app_.context_hooks().materials_clear) clear(app_);
}

void ProgramFollowers::subtitles_start_at(std::uint64_t start_ms) {
  if (const auto& hook = app_.viewing_hooks().subtitles_start_at) hook(app_, start_ms);
}

void ProgramFollowers::subtitles_keeping_emit() {
  if (const auto& hook = app_.viewing_hooks().subtitles_keeping_emit) hook(app_);
}

}  // namespace tavro::app::engine_host
