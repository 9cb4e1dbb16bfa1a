/*
 * Creates the process's single OrtEnv on first demand and hands out the same pointer afterwards.
 * ort_environment publishes it through an atomic pointer, so later calls skip the mutex that
 * guards creation.
 */
#include "runtime/environment.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "runtime/ort_status.h"

namespace tavro::runtime {
namespace {

std::atomic<OrtEnv*> g_environment{nullptr};
std::mutex g_creation;

}  // namespace

OrtLoggingLevel ort_log_severity(const char* value) {
  if (value == nullptr) return ORT_LOGGING_LEVEL_ERROR;
  const std::string_view v(value);
  if (v == "verbose") return ORT_LOGGING_LEVEL_VERBOSE;
  if (v == "info") return ORT_LOGGING_LEVEL_INFO;
  if (v == "warning") return ORT_LOGGING_LEVEL_WARNING;
  if (v == "fatal") return ORT_LOGGING_LEVEL_FATAL;
  return ORT_LOGGING_LEVEL_ERROR;
}

Result<OrtEnv*> ort_environment() {
  if (OrtEnv* env = g_environment.load(std::memory_order_acquire)) return env;
  std::lock_guard lock(g_creation);
  // A thread that waited for the lock looks again, since the one before it may have created the
  // environment.
  if (OrtEnv* env = g_environment.load(std::memory_order_acquire)) return env;

  const OrtApi& api = ort_api();
  OrtEnv* env = nullptr;
  if (auto made = ort_check(api.CreateEnv(ort_log_severity(std::getenv("ORT_LOG")), "tavro", &env)); !made) {
    return std::unexpected(made.error());
  }
  if (auto quiet = ort_check(api.DisableTelemetryEvents(env)); !quiet) {
    // The environment is not published yet, so it is released here and the next call starts from
    // nothing.
    api.ReleaseEnv(env);
    return std::unexpected(quiet.error());
  }
  // Only this function stores, under the lock, so the slot is still empty here.
  g_environment.store(env, std::memory_order_release);
  return env;
}

bool ort_environment_exists() { return g_environment.load(std::memory_order_acquire) != nullptr; }

}  // namespace tavro::runtime
