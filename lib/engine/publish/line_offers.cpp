#include "engine/publish/line_offers.h"

#include <utility>

namespace tavro::engine {

bool refine_offer(base::Sender<RefineJob>* channel, const Event::Line& line) {
  if (channel == nullptr || line.refine != kRefineMode) return false;
  return channel->send(RefineJob{.line_id = line.id, .source = line.source, .target = line.target}).has_value();
}

bool second_pass_offer(base::Sender<SecondPassJob>* channel, const Event::Line& line, std::span<const TermRecord> terms,
                       const Instant& captured) {
  if (channel == nullptr || line.refine != 0) return false;
  if (line.error || line.untranslated || line.source.empty() || line.pair.source == line.pair.target) return false;
  SecondPassJob job{.line = line, .terms = std::vector<TermRecord>(terms.begin(), terms.end()), .captured = captured};
  return channel->send(std::move(job)).has_value();
}

}  // namespace tavro::engine
