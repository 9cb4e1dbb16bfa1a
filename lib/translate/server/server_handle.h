// The llama.cpp server child of one engine: starting it from an EngineConfig, and the handle every user of the
// engine shares while it runs.
//
// The start looks up the GPU device the configuration names ("--list-devices"), makes a fresh key, starts the
// server with its fixed command line ("translate/server/server_command.h") tied to this program, reads its standard
// error to learn the port and the backend, waits until "/health" answers 200, and sets the request time-outs
// by the backend found. Requests go through "translate/server/server_protocol.h".
//
//   base::StopFlag stop{false};
//   auto server = server_child_start(config, stop);
//   if (!server) return std::unexpected(server.error());  // e.g. "translation server: not ready after 120 s: ..."
//   auto answer = server_chat(**server, messages, 300);
//   child_stop(*(*server)->child);                         // or drop the last reference to the handle
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/stop_flag.h"
#include "translate/config/engine_config.h"
#include "translate/config/engine_status.h"
#include "translate/config/request_timeouts.h"
#include "translate/config/server_backend.h"
#include "translate/in_process/in_process_handle.h"
#include "translate/server/server_child.h"
#include "translate/server/server_devices.h"
#include "translate/server/server_log.h"
#include "translate/translation_error.h"

namespace tavro::translate {

// ServerHandle: one started model, the server child or the model in this process (`worker`); shared by every
// thread that uses the engine. The plain members are set while the start runs and never change once
// server_start (or server_child_start) has returned it.
class ServerHandle {
 public:
  ServerHandle() = default;
  ServerHandle(const ServerHandle&) = delete;
  ServerHandle& operator=(const ServerHandle&) = delete;

  std::filesystem::path server_path;          // a copy of the configuration's
  std::string base_address;                   // "http://127.0.0.1:{port}" once the port is known, else ""
  std::string api_key;                        // the per-run key: a secret, never logged or shown
  std::optional<ServerDevice> chosen_device;  // the device the server is pinned to
  std::chrono::nanoseconds client_timeout{};  // the whole-request time-out of requests without one of their own
  std::shared_ptr<ServerLog> log;
  std::shared_ptr<ServerChild> child;                // the server child; none in this process
  std::shared_ptr<InProcessHandle> worker;           // the model in this process; none with the server
  std::optional<std::string> model_name;             // in this process: the name of the model opened from memory
  std::chrono::nanoseconds first_request_timeout{};  // chat requests use it until one answer came
  bool adapter_loaded = false;                       // the server runs a LoRA adapter: requests may turn it off
  // With the server: why the model does not run in this process. In this process: why the model in memory
  // was not used (the model file was opened instead).
  std::optional<InProcessReason> fallback_reason;

  // Set by the first 200 answer of a non-streamed chat from the server, or by any answer in this process.
  std::atomic<bool> warm{false};
  std::atomic<float> tokens_per_second{0.0f};  // the last positive speed the server reported; 0 until one

  // timeouts: a copy of the request time-outs, read under the handle's lock.
  RequestTimeouts timeouts() const;
  // set_timeouts: replaces them under the lock.
  void set_timeouts(const RequestTimeouts& timeouts);
  // adapt_timeouts: request_timeouts_adapt under the lock, after an answer that took `took`.
  void adapt_timeouts(std::chrono::nanoseconds took);
  // grow_timeouts: request_timeouts_grow under the lock, after a request timed out; whether `current` grew.
  bool grow_timeouts();

 private:
  mutable std::mutex mutex_;
  RequestTimeouts timeouts_;
};

// server_handle_new: a handle for `child` (nullptr: none) with no base address yet, the key, the log and the
// device; `timeouts` are request_timeouts_new(config.request_timeout, no backend), `warm` is false and
// `tokens_per_second` 0; `adapter_loaded` tells whether config.adapter_path is set.
std::shared_ptr<ServerHandle> server_handle_new(std::shared_ptr<ServerChild> child, const EngineConfig& config,
                                                std::string key, std::shared_ptr<ServerLog> log,
                                                std::optional<ServerDevice> device,
                                                std::optional<InProcessReason> fallback_reason);

// server_wait_ready: polls every 100 ms on `clock` (the first check at once) until "/health" answers 200,
// learning the base address from the log's port. Fails with Server "not ready after {whole seconds of
// start_timeout} s: {stderr_tail}" once `start_timeout` has passed on `clock`, Server "exited with
// {exit_status_text}: {stderr_tail}" when the child ended, and Stopped when `stop` is non-zero (checked in
// this order on each pass).
[[nodiscard]] std::expected<void, TranslationError> server_wait_ready(ServerHandle& handle,
                                                                      std::chrono::nanoseconds start_timeout,
                                                                      const base::StopFlag& stop,
                                                                      base::Clock& clock = base::system_clock());

// server_backend: the backend the server's log reported, else ggml_backend_scan of its server_path.
std::optional<ServerBackend> server_backend(const ServerHandle& handle);

// server_child_start: starts the server child for `config`: device_lookup when config.device_name is set,
// server_key, server_child_spawn of server_command, server_handle_new with `fallback_reason`,
// server_wait_ready with config.start_timeout, then the time-outs of server_backend. Returns the ready handle;
// each step's failure otherwise (all Server texts, Stopped for `stop`), also "cannot start {path}: the
// program path must be absolute" for a relative server_path. A failure leaves no child running.
[[nodiscard]] std::expected<std::shared_ptr<ServerHandle>, TranslationError> server_child_start(
    const EngineConfig& config, const base::StopFlag& stop,
    std::optional<InProcessReason> fallback_reason = std::nullopt, base::Clock& clock = base::system_clock());

}  // namespace tavro::translate
