// The real Backend: a model and its context loaded through the bridge.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "llama/alive.h"
#include "llama/bridge/shim.h"
#include "llama/internal/abort_cell.h"
#include "llama/internal/backend.h"

namespace tavro::llama::internal {

struct ModelFree {
  void operator()(ShimModel* model) const { shim_model_free(model); }
};
struct ContextFree {
  void operator()(ShimContext* context) const { shim_context_free(context); }
};
using ModelHandle = std::unique_ptr<ShimModel, ModelFree>;
using ContextHandle = std::unique_ptr<ShimContext, ContextFree>;

// LiveTicket: one model counted in a LiveModels while the ticket exists.
class LiveTicket {
 public:
  explicit LiveTicket(LiveModels& models) : models_(&models) { models_->add(); }
  LiveTicket(LiveTicket&& other) noexcept : models_(std::exchange(other.models_, nullptr)) {}
  LiveTicket& operator=(LiveTicket&&) = delete;
  LiveTicket(const LiveTicket&) = delete;
  LiveTicket& operator=(const LiveTicket&) = delete;
  ~LiveTicket() {
    if (models_ != nullptr) models_->remove();
  }

 private:
  LiveModels* models_;
};

class ShimBackend final : public Backend {
 public:
  // The members go in reverse order: the context, then the model, then the count, then the abort cell.
  ShimBackend(std::shared_ptr<AbortCell> abort, LiveTicket ticket, ModelHandle model, ContextHandle context,
              int context_length, int threads);

  std::vector<std::int32_t> tokenize(std::string_view text, bool add_special, bool parse_special) override;
  std::string piece(std::int32_t token) override;
  bool is_eog(std::int32_t token) override;
  std::uint32_t context_length() override;
  bool truncate(std::int32_t position) override;
  int decode(std::span<const std::int32_t> tokens) override;
  std::int32_t argmax() override;
  void perf_reset() override;
  Perf perf() override;
  bool enable_adapter(bool on) override;
  bool renew_context() override;

 private:
  std::shared_ptr<AbortCell> abort_;
  LiveTicket ticket_;
  ModelHandle model_;
  ContextHandle context_;
  int context_length_;  // as asked when the context was made
  int threads_;
};

// tokenize_with: the tokens of `text` through shim_tokenize on `handle` (a model or context handle), growing
// the buffer to what llama.cpp asks for; empty when it gives none or the text is longer than 2^31 - 1 bytes.
std::vector<std::int32_t> tokenize_with(const void* handle, std::string_view text, bool add_special,
                                        bool parse_special);

}  // namespace tavro::llama::internal
