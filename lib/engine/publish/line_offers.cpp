/*
 * Decides whether a published line is worth a later improvement and sends copies of it to the
 * channel concerned. All three offers test for a missing channel first, then the line, and report
 * a closed channel as false. Only refine_send keeps a count, which it shares through the link.
 */
#include "engine/publish/line_offers.h"

#include <utility>

#include "base/unicode.h"

namespace tavro::engine {
namespace {

// The request owns its messages, because the span only borrows the caller's and the request is
// read later on another thread.
RefineRequest request_for(const Event::Line& line, std::span<const translate::ChatMessage> messages,
                          base::SteadyTime requested_at) {
  return RefineRequest{.line = line,
                       .messages = std::vector<translate::ChatMessage>(messages.begin(), messages.end()),
                       .requested_at = requested_at};
}

}  // namespace

bool refine_send(RefineLink* link, const Event::Line& line, std::span<const translate::ChatMessage> messages,
                 base::SteadyTime requested_at) {
  if (link == nullptr || line.via || line.error || line.untranslated) return false;
  if (base::trim_white_space(line.target).empty() || line.pair.source == line.pair.target) return false;
  // Counted before the send: the thread may finish the request before the send returns.
  link->in_flight->fetch_add(1);
  if (link->sender.send(request_for(line, messages, requested_at))) return true;
  // The request never reached the thread, so nobody else would take this count back.
  link->in_flight->fetch_sub(1);
  return false;
}

bool cloud_refine_send(base::Sender<RefineRequest>* sender, const Event::Line& line,
                       std::span<const translate::ChatMessage> messages, base::SteadyTime requested_at) {
  // An empty via compares unequal to Cloud too, so a device line is refused here.
  if (sender == nullptr || line.via != LineVia::Cloud) return false;
  return sender->send(request_for(line, messages, requested_at)).has_value();
}

bool second_pass_offer(base::Sender<SecondPassJob>* channel, const Event::Line& line,
                       std::span<const translate::GlossaryEntry> terms, const Instant& captured) {
  if (channel == nullptr || line.refine != 0) return false;
  if (line.error || line.untranslated || line.source.empty() || line.pair.source == line.pair.target) return false;
  SecondPassJob job{
      .line = line, .terms = std::vector<translate::GlossaryEntry>(terms.begin(), terms.end()), .captured = captured};
  return channel->send(std::move(job)).has_value();
}

}  // namespace tavro::engine
