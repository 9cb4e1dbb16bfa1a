/*
 * Starts the server child and gathers what later requests need in one shared handle: the child,
 * its log, the key, the address and the time-outs. A start checks the path, looks up a configured
 * device, spawns the child and polls until "/health" answers with 200. The address stays empty
 * until the log names the port, so requests have to wait for server_wait_ready. The request
 * time-outs change during use and are therefore reached only under the handle's mutex.
 */
#include "translate/server/server_handle.h"

#include <utility>

#include "base/stop_flag.h"
#include "translate/server/http_client.h"
#include "translate/server/server_command.h"

namespace tavro::translate {

namespace {

constexpr auto kReadyPoll = std::chrono::milliseconds(100);
constexpr std::size_t kHealthBody = 64 * 1024;
// A child that has ended may still have lines in the pipe: the error message should carry them.
constexpr auto kLastLines = std::chrono::seconds(1);

[[nodiscard]] std::unexpected<TranslationError> handle_error(std::string text) {
  return std::unexpected(TranslationError::server(std::move(text)));
}

// No connection, a time-out and any status other than 200 all give false, which the caller takes
// as "not ready yet". The request carries no key.
bool health_ok(const ServerHandle& handle) {
  internal::HttpRequest request;
  request.url = handle.base_address + "/health";
  request.timeout = handle.client_timeout;
  auto answer = internal::http_fetch(request, kHealthBody);
  return answer && answer->status == 200;
}

}  // namespace

RequestTimeouts ServerHandle::timeouts() const {
  std::lock_guard lock(mutex_);
  return timeouts_;
}

void ServerHandle::set_timeouts(const RequestTimeouts& timeouts) {
  std::lock_guard lock(mutex_);
  timeouts_ = timeouts;
}

// Reads and changes the values under one lock. Calling timeouts() and then set_timeouts() instead
// could overwrite a change made by another thread in between.
void ServerHandle::adapt_timeouts(std::chrono::nanoseconds took) {
  std::lock_guard lock(mutex_);
  request_timeouts_adapt(timeouts_, took);
}

bool ServerHandle::grow_timeouts() {
  std::lock_guard lock(mutex_);
  return request_timeouts_grow(timeouts_);
}

std::shared_ptr<ServerHandle> server_handle_new(std::shared_ptr<ServerChild> child, const EngineConfig& config,
                                                std::string key, std::shared_ptr<ServerLog> log,
                                                std::optional<ServerDevice> device,
                                                std::optional<InProcessReason> fallback_reason) {
  auto handle = std::make_shared<ServerHandle>();
  handle->server_path = config.server_path;
  handle->api_key = std::move(key);
  handle->chosen_device = std::move(device);
  handle->client_timeout = config.request_timeout;
  handle->log = std::move(log);
  handle->child = std::move(child);
  handle->first_request_timeout = config.first_request_timeout;
  handle->adapter_loaded = config.adapter_path.has_value();
  handle->fallback_reason = std::move(fallback_reason);
  // The backend is still unknown here because the child has only just been spawned;
  // server_child_start sets these values again later.
  handle->set_timeouts(request_timeouts_new(config.request_timeout, std::nullopt));
  return handle;
}

// Every round checks the limit, the stop flag and the child's exit before it asks for health. A
// start_timeout of zero therefore fails without a single request. The limit is looked at only
// between rounds, so a slow health request can delay the error by up to client_timeout.
std::expected<void, TranslationError> server_wait_ready(ServerHandle& handle, std::chrono::nanoseconds start_timeout,
                                                        const base::StopFlag& stop, base::Clock& clock) {
  const base::SteadyTime start = clock.now();
  for (;;) {
    if (clock.now() - start >= start_timeout) {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(start_timeout).count();
      return handle_error("not ready after " + std::to_string(seconds) + " s: " + stderr_tail(*handle.log));
    }
    if (stop.load()) return std::unexpected(TranslationError::stopped());
    if (auto status = child_exit_status(handle.child.get())) {
      handle.child->wait_log_end(kLastLines);
      return handle_error("exited with " + exit_status_text(*status) + ": " + stderr_tail(*handle.log));
    }
    // The log may name the port only after several rounds. Once it is known the address is kept
    // and the log is not asked again.
    if (handle.base_address.empty()) {
      if (auto port = handle.log->port()) handle.base_address = "http://127.0.0.1:" + std::to_string(*port);
    }
    if (!handle.base_address.empty() && health_ok(handle)) return {};
    clock.sleep_for(kReadyPoll);
  }
}

// The log tells what the server really loaded, so it comes before the scan, which only goes by the
// program's path. The result can be empty.
std::optional<ServerBackend> server_backend(const ServerHandle& handle) {
  if (handle.log) {
    if (auto seen = handle.log->backend()) return seen;
  }
  return ggml_backend_scan(handle.server_path);
}

std::expected<std::shared_ptr<ServerHandle>, TranslationError> server_child_start(
    const EngineConfig& config, const base::StopFlag& stop, std::optional<InProcessReason> fallback_reason,
    base::Clock& clock) {
  // A bare name would be looked up on PATH: only the configured file may run.
  if (!config.server_path.is_absolute()) {
    return handle_error("cannot start " + config.server_path.string() + ": the program path must be absolute");
  }
  std::optional<ServerDevice> device;
  if (config.device_name) {
    // An unknown device or a stop ends the start here, before any server is spawned.
    auto found = TAVRO_TRY(device_lookup(config, stop));
    device = std::move(found);
  }
  auto key = TAVRO_TRY(server_key());

  auto log = std::make_shared<ServerLog>();
  const std::optional<std::string> device_id = device ? std::optional(device->name) : std::nullopt;
  // The command needs the key before it is moved into the handle below. The log is shared: what
  // the child writes becomes visible through the handle, which is how the wait learns the port.
  auto child = server_child_spawn(server_command(config, device_id, key), log);
  if (!child) return std::unexpected(child.error());

  // From here on a failure drops the handle, and with it the child, which kills it.
  auto handle = server_handle_new(std::move(*child), config, std::move(key), std::move(log), std::move(device),
                                  std::move(fallback_reason));
  if (auto ready = server_wait_ready(*handle, config.start_timeout, stop, clock); !ready) {
    return std::unexpected(ready.error());
  }
  // Only a ready server has logged its backend. With a 5 s request time-out, for example, Vulkan
  // gives 15 s as the second value, where an unknown backend gives 30 s.
  handle->set_timeouts(request_timeouts_new(config.request_timeout, server_backend(*handle)));
  return handle;
}

}  // namespace tavro::translate
