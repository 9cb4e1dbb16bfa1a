// The translation backend of a live session: the device engine, the optional cloud translator with its
// route table, and what the requests record about the cloud (the failure log, the count of failures in a
// row, the route the last request took).
//
//   EngineBackend backend(std::move(engine));
//   backend.cloud = make_cloud_client(settings);      // optional
//   auto answer = chat_cloud_first(backend, messages, 300);
//   if (backend.last_route == kRouteCloudFailed) show_fallback_notice(backend.failure_log().back().error);
//
// Several threads may use one backend: the failure log has its own lock and the counters are atomic.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "base/clock.h"
#include "translate/boost_routes.h"
#include "translate/cloud_translator.h"
#include "translate/model.h"
#include "translate/requests/shared_engine.h"
#include "translate/translation_error.h"

namespace tavro::translate {

// The values of EngineBackend::last_route.
inline constexpr std::uint8_t kRouteDevice = 0;       // the request went to the device
inline constexpr std::uint8_t kRouteCloud = 1;        // the cloud answered
inline constexpr std::uint8_t kRouteCloudFailed = 2;  // the cloud failed and the device answered

// kFailureLogLimit: the most records the failure log keeps; later failures are counted, not logged.
inline constexpr std::size_t kFailureLogLimit = 64;

// CloudFailure: one record of the failure log.
struct CloudFailure {
  std::string error;         // the cloud error's display text
  base::Duration elapsed{};  // from the start of the request to its failure

  friend bool operator==(const CloudFailure&, const CloudFailure&) = default;
};

// TextResult: an answer text or the error of the device request.
using TextResult = std::expected<std::string, TranslationError>;

class EngineBackend {
 public:
  // EngineBackend: the device engine alone; `clock` (which must outlive the backend) times cloud failures.
  explicit EngineBackend(EngineHandle engine, base::Clock& clock = base::system_clock())
      : engine(std::move(engine)), clock(clock) {}
  EngineBackend(const EngineBackend&) = delete;
  EngineBackend& operator=(const EngineBackend&) = delete;

  std::shared_ptr<CloudTranslator> cloud;  // null: no cloud translator
  EngineHandle engine;
  std::shared_ptr<BoostRoutes> routes;     // null: no route table
  std::atomic<std::uint32_t> failures{0};  // cloud failures since the last cloud answer
  std::atomic<std::uint8_t> last_route{kRouteDevice};
  base::Clock& clock;

  // failure_log: a copy of the failure log, oldest first.
  std::vector<CloudFailure> failure_log() const;

 private:
  friend void cloud_failure_record(EngineBackend& backend, const CloudError& error, base::SteadyTime started);
  friend std::vector<CloudFailure> cloud_failures_take(EngineBackend& backend);

  mutable std::mutex log_mutex_;
  std::vector<CloudFailure> log_;
};

// cloud_failure_record: logs (the error's text, the time since `started`) while the log holds fewer than
// kFailureLogLimit records, adds 1 to `failures` and sets `last_route` to kRouteCloudFailed.
void cloud_failure_record(EngineBackend& backend, const CloudError& error, base::SteadyTime started);

// cloud_failures_take: the failure log, oldest first, leaving it empty, so that reported failures make room
// for new ones.
std::vector<CloudFailure> cloud_failures_take(EngineBackend& backend);

// chat_cloud_first: with a cloud translator, cloud_translate first: its answer (failures 0, last_route
// kRouteCloud), or on its error cloud_failure_record and then chat on the device engine. Without one,
// last_route kRouteDevice and chat on the device. Fails with the device chat's error only.
[[nodiscard]] TextResult chat_cloud_first(EngineBackend& backend, std::span<const ChatMessage> messages,
                                          std::int32_t max_tokens);

// chat_device: last_route kRouteDevice and chat on the device engine: its answer text or error.
[[nodiscard]] TextResult chat_device(EngineBackend& backend, std::span<const ChatMessage> messages,
                                     std::int32_t max_tokens);

}  // namespace tavro::translate
