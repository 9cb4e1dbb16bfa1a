#include "vad/collector.h"

#include <utility>

#include "vad/units.h"

namespace tavro::vad {
namespace {

std::vector<float> fresh_lead_in() {
  std::vector<float> lead_in;
  lead_in.reserve(kLeadInRoom);
  return lead_in;
}

// cut: the first `count` samples of the current utterance go out; the rest stays and starts where they end.
Utterance cut(UtteranceCollector& c, std::uint64_t count) {
  Utterance head;
  head.start = c.current.start;
  const auto split = c.current.samples.begin() + static_cast<std::ptrdiff_t>(count);
  Utterance rest{std::vector<float>(split, c.current.samples.end()), c.current.start + count};
  c.current.samples.erase(split, c.current.samples.end());
  head.samples = std::move(c.current.samples);
  c.current = std::move(rest);
  return head;
}

std::optional<Utterance> split(UtteranceCollector& c, const ProbabilityRing& ring, float low) {
  const std::uint64_t s = c.current.start;
  const std::uint64_t n = c.current.samples.size();
  auto middle = ring.longest_pause(s + n / 2, s + n, low);
  if (middle && *middle > s && *middle < s + n) return cut(c, *middle - s);
  return utterance_collector_close(c);
}

}  // namespace

UtteranceCollector utterance_collector_new(std::uint32_t pause_limit_ms, std::uint32_t max_utterance_ms) {
  UtteranceCollector c;
  c.lead_in = fresh_lead_in();
  c.pause_limit_ms = pause_limit_ms;
  c.max_utterance_ms = max_utterance_ms;
  return c;
}

std::optional<Utterance> utterance_collector_step(UtteranceCollector& c, VadEvent event, std::span<const float> frame,
                                                  const ProbabilityRing& ring, float low_threshold) {
  if (event == VadEvent::Start) {
    c.open = true;
    c.ended = false;
  }

  if (!c.current.samples.empty()) {
    c.current.samples.insert(c.current.samples.end(), frame.begin(), frame.end());
  } else if (c.open) {
    c.current.start = c.total - c.lead_in.size();
    c.current.samples = std::exchange(c.lead_in, fresh_lead_in());
    c.current.samples.insert(c.current.samples.end(), frame.begin(), frame.end());
  } else {
    c.lead_in.insert(c.lead_in.end(), frame.begin(), frame.end());
    if (c.lead_in.size() > kLeadInSamples) {
      c.lead_in.erase(c.lead_in.begin(), c.lead_in.end() - static_cast<std::ptrdiff_t>(kLeadInSamples));
    }
  }
  c.total += frame.size();
  if (c.ended) ++c.frames_since_end;

  const bool too_long = c.current.samples.size() >= samples_from_ms(c.max_utterance_ms);
  if (event == VadEvent::End) {
    c.open = false;
    c.ended = true;
    c.frames_since_end = 0;
    if (!c.current.samples.empty() && too_long) return split(c, ring, low_threshold);
    return std::nullopt;
  }
  if (c.ended) {
    if (c.current.samples.empty()) return std::nullopt;
    const bool timed_out = c.frames_since_end * kFrameMs > c.pause_limit_ms;
    if (timed_out) return utterance_collector_close(c);
    if (too_long) return split(c, ring, low_threshold);
    return std::nullopt;
  }
  if (!c.current.samples.empty() && too_long) return split(c, ring, low_threshold);
  return std::nullopt;
}

std::optional<Utterance> utterance_collector_close(UtteranceCollector& c) {
  c.ended = false;
  Utterance whole = std::exchange(c.current, Utterance{{}, c.total});
  if (whole.samples.empty()) return std::nullopt;
  return whole;
}

std::optional<Utterance> utterance_collector_take_before(UtteranceCollector& c, std::uint64_t position) {
  const std::uint64_t s = c.current.start;
  const std::uint64_t n = c.current.samples.size();
  if (position <= s || position > s + n) return std::nullopt;
  return cut(c, position - s);
}

void utterance_collector_reset(UtteranceCollector& c) {
  c.lead_in = fresh_lead_in();
  c.current = Utterance{};
  c.total = 0;
  c.open = false;
  c.ended = false;
  c.frames_since_end = 0;
}

}  // namespace tavro::vad
