// The in-process language model: a llama.cpp model loaded into this process, answering chat requests one at
// a time by greedy decoding, with a prompt cache between requests.
//
// The translation engine holds it behind translate::TranslationModel (see "llama/in_process.h" for how it is
// opened); tests and diagnostics may use the class itself.
//
//   auto model = tavro::llama::llama_model_load(options, std::nullopt, stop);
//   auto answer = (*model)->generate(messages, 300, on_piece, should_stop);
//   (*model)->abort();   // from any thread: the request under way, and those waiting, end with Stopped
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "llama/generate.h"
#include "llama/internal/abort_cell.h"
#include "llama/internal/backend.h"
#include "translate/model.h"

namespace tavro::llama {

namespace testing {
struct LlamaInside;  // "llama/testing/llama_inside.h"
}

class InProcessModel final : public translate::TranslationModel {
 public:
  // RequestStats: how the last request used the prompt cache.
  struct RequestStats {
    std::size_t prompt_tokens = 0;  // the prompt's length in tokens
    std::size_t reused_tokens = 0;  // the start of it taken from the cache instead of decoded again
  };

  // InProcessModel: takes over `backend`, whose context reads `abort_cell`, and the model's marker tokens.
  InProcessModel(std::unique_ptr<internal::Backend> backend, std::shared_ptr<internal::AbortCell> abort_cell,
                 ChatTokens tokens);
  InProcessModel(const InProcessModel&) = delete;
  InProcessModel& operator=(const InProcessModel&) = delete;
  // Frees the context, then the model, then lowers the count of live models.
  ~InProcessModel() override;

  // generate: takes the generation lock (waiting for the request under way) and runs llama_generate. A
  // request whose decoding fails before any text reached `on_piece` is run once more on a fresh context. An
  // abort() given after this call began, also while it waited for the lock, ends it with Stopped.
  [[nodiscard]] translate::Generated generate(std::span<const translate::ChatMessage> messages, std::int32_t max_tokens,
                                              const translate::PieceCallback& on_piece,
                                              const translate::StopTest& should_stop) override;

  // abort: stops the request under way at its next decode step and every request already waiting for the
  // lock; later requests run normally. Never blocks.
  void abort() override;

  // speed: the last measured generation speed in tokens per second; nullopt until a request measured one.
  std::optional<float> speed() const override;

  // waiting_requests: the requests waiting for the generation lock now (for diagnostics and tests).
  std::size_t waiting_requests() const { return waiting_.load(); }

 private:
  friend struct testing::LlamaInside;

  [[nodiscard]] translate::Generated generate_locked(std::span<const translate::ChatMessage> messages,
                                                     std::uint32_t max_tokens, const translate::PieceCallback& on_piece,
                                                     const translate::StopTest& should_stop, std::uint64_t ticket);

  std::shared_ptr<internal::AbortCell> abort_cell_;
  std::atomic<std::uint64_t> abort_epoch_{0};  // counts abort() calls
  std::atomic<std::size_t> waiting_{0};
  mutable std::mutex mutex_;  // the generation lock: guards what follows, up to speed_
  GenerationState state_;
  std::unique_ptr<internal::Backend> backend_;
  ChatTokens tokens_;
  std::atomic<float> speed_{0.0f};
};

}  // namespace tavro::llama
