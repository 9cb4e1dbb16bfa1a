#include "engine/translation/cloud_health.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cloud/cloud_translators.h"

namespace tavro::engine {
namespace {

constexpr std::uint32_t kHistoryMask = (1u << kCloudHistory) - 1;

void count_answer(CloudHealth& health, bool failed) {
  health.history = ((health.history << 1) | (failed ? 1u : 0u)) & kHistoryMask;
  health.counted = std::min(health.counted + 1, kCloudHistory);
}

std::uint64_t millis(base::Duration d) {
  if (d <= base::Duration{0}) return 0;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  return static_cast<std::uint64_t>(ms);
}

void send(base::Sender<Event>& events, Notice notice) { (void)events.send(notice_event(std::move(notice))); }

}  // namespace

void cloud_fallback_report(CloudHealth& health, translate::EngineBackend& backend, base::Sender<Event>& events) {
  const std::vector<translate::CloudFailure> failures = translate::cloud_failures_take(backend);
  for (const translate::CloudFailure& failure : failures) {
    count_answer(health, true);
    health.fallbacks += 1;
    const std::string why = cloud::cloud_failure_word(failure.error);
    const std::uint64_t took = millis(failure.elapsed);
    std::fprintf(stderr,
                 "tavro-engine: cloud translation failed (%s) after %llu ms: %s; translated on the device (%d of the "
                 "last %u cloud answers, %u this meeting)\n",
                 why.c_str(), static_cast<unsigned long long>(took), failure.error.c_str(),
                 std::popcount(health.history), health.counted, health.fallbacks);
    send(events,
         Notice::CloudFallback{.why = why, .took_ms = took, .fallbacks = health.fallbacks, .error = failure.error});
  }
  if (failures.empty() && backend.last_route.load() == translate::kRouteCloud) count_answer(health, false);

  const std::uint32_t in_a_row = backend.cloud ? backend.failures.load() : 0;
  const int failed = std::popcount(health.history);
  if (!health.unreachable && (in_a_row > 2 || failed >= 3)) {
    health.unreachable = true;
    send(events, Notice::CloudUnreachable{});
  } else if (health.unreachable && in_a_row == 0 && failed <= 1) {
    health.unreachable = false;
    send(events, Notice::CloudRestored{});
  }
}

}  // namespace tavro::engine
