#include "engine/services/retranslation.h"

namespace tavro::engine {

bool deliver_checked(const CheckedLine& checked, std::uint64_t line_id, Retranslation& retranslation,
                     base::Sender<Event>& events) {
  if (!checked) {
    (void)events.send(
        Event::NotRetranslated{.id = line_id, .reason = checked.error().reason, .error = checked.error().error});
    return true;
  }
  return retranslation.publish(*checked, events);
}

}  // namespace tavro::engine
