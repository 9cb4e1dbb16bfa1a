/*
 * Turns an engine event into its JSON payload by visiting the event's variant. The visitor calls
 * payload_of, and overload resolution on the alternative's type picks the builder from the
 * neighbouring payload headers. The builders make the object; this code adds no members and
 * changes none.
 */
#include "engine_host/payloads/event_payload.h"

#include <variant>

#include "engine_host/payloads/caption_payloads.h"
#include "engine_host/payloads/notice_payload.h"
#include "engine_host/payloads/request_payloads.h"
#include "engine_host/payloads/speaker_payloads.h"
#include "engine_host/payloads/state_payloads.h"

namespace tavro::app::engine_host {
namespace {

using engine::Event;
using nlohmann::json;

// These overloads are the dispatch table for on_engine_event. A new alternative of the event's
// variant needs one here, since the visitor does not compile for a type that no overload accepts.
// Status is unwrapped first, because its builder takes the inner session status.
json payload_of(const Event::Status& status) { return status_payload(status.status); }
json payload_of(const Event::Partial& partial) { return partial_payload(partial); }
json payload_of(const Event::Draft& draft) { return draft_payload(draft); }
json payload_of(const Event::Line& line) { return line_payload(line); }
json payload_of(const Event::Also& also) { return also_payload(also); }
json payload_of(const Event::SpeakerName& proposal) { return speaker_name_payload(proposal); }
json payload_of(const Event::Labelled& labelled) { return labelled_payload(labelled); }
json payload_of(const Event::Discard& discard) { return discard_payload(discard); }
json payload_of(const Event::Heard& heard) { return heard_payload(heard); }
json payload_of(const Event::Music& music) { return music_payload(music); }
json payload_of(const Event::NameCalled& called) { return name_called_payload(called); }
json payload_of(const Event::Recall& recall) { return recall_payload(recall); }
json payload_of(const Event::Answer& answer) { return answer_payload(answer); }
json payload_of(const Event::Notes& notes) { return notes_event_payload(notes); }
// Final notes share the kind "notes" with the live ones but have their own builder, so the two
// overloads must not be merged.
json payload_of(const Event::FinalNotes& notes) { return final_notes_payload(notes); }
json payload_of(const Event::NotesTranslated& translated) { return notes_translated_payload(translated); }
json payload_of(const Event::Slide& slide) { return slide_payload(slide); }
json payload_of(const Event::Reply& reply) { return reply_payload(reply); }
json payload_of(const Event::NotRetranslated& refused) { return not_retranslated_payload(refused); }
// Like Status, this passes on the wrapped value and not the event type around it.
json payload_of(const Event::Notice& notice) { return notice_payload(notice.notice); }
json payload_of(const Event::Timing& timing) { return timing_payload(timing); }

}  // namespace

json on_engine_event(const Event& event) {
  // The lambda is instantiated once for each alternative, and std::visit needs the same return
  // type from all of them, which is why each payload_of returns json.
  return std::visit([](const auto& kind) { return payload_of(kind); }, event.value);
}

}  // namespace tavro::app::engine_host
