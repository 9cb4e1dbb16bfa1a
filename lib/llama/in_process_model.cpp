#include "llama/in_process_model.h"

#include <limits>
#include <string_view>
#include <utility>

namespace tavro::llama {

namespace {
constexpr std::string_view kDecodeFailed = "llama_decode failed";
}  // namespace

InProcessModel::InProcessModel(std::unique_ptr<internal::Backend> backend,
                               std::shared_ptr<internal::AbortCell> abort_cell, ChatTokens tokens)
    : abort_cell_(std::move(abort_cell)), backend_(std::move(backend)), tokens_(tokens) {}

InProcessModel::~InProcessModel() = default;

translate::Generated InProcessModel::generate(std::span<const translate::ChatMessage> messages, std::int32_t max_tokens,
                                              const translate::PieceCallback& on_piece,
                                              const translate::StopTest& should_stop) {
  // Taken before the lock: an abort that comes while this request waits must still stop it.
  const std::uint64_t ticket = abort_epoch_.load();
  ++waiting_;
  std::unique_lock lock(mutex_);
  --waiting_;
  const auto max = static_cast<std::uint32_t>(std::max<std::int32_t>(max_tokens, 0));
  translate::Generated outcome;
  try {
    outcome = generate_locked(messages, max, on_piece, should_stop, ticket);
  } catch (...) {
    // A callback threw, or memory ran out: the context may no longer match the cache.
    state_.prompt_cache.clear();
    backend_->truncate(0);
    outcome = std::unexpected(translate::TranslationError::request("the request failed"));
  }
  abort_cell_->set(0);
  return outcome;
}

translate::Generated InProcessModel::generate_locked(std::span<const translate::ChatMessage> messages,
                                                     std::uint32_t max_tokens, const translate::PieceCallback& on_piece,
                                                     const translate::StopTest& should_stop, std::uint64_t ticket) {
  // The flag may hold an abort of an earlier request; one given since this request began is in the epoch.
  abort_cell_->set(0);
  bool text_reached = false;
  GenerationHooks hooks;
  hooks.on_piece = [&](std::string_view piece) {
    if (!piece.empty()) text_reached = true;
    if (on_piece) on_piece(piece);
  };
  hooks.should_stop = should_stop;
  hooks.aborted = [this, ticket] { return abort_epoch_.load() != ticket; };

  translate::Generated outcome = llama_generate(*backend_, tokens_, state_, messages, max_tokens, hooks, speed_);
  const bool decode_failed = !outcome && outcome.error().kind == translate::TranslationError::Kind::Request &&
                             std::string_view(outcome.error().text).starts_with(kDecodeFailed);
  if (!decode_failed || text_reached) return outcome;
  if (!backend_->renew_context()) return outcome;
  // The fresh context holds nothing and has the adapter on.
  state_.prompt_cache.clear();
  state_.adapter_off = false;
  return llama_generate(*backend_, tokens_, state_, messages, max_tokens, hooks, speed_);
}

void InProcessModel::abort() {
  abort_epoch_.fetch_add(1);
  abort_cell_->set(1);
}

std::optional<float> InProcessModel::speed() const {
  const float value = speed_.load();
  if (value > 0.0f) return value;
  return std::nullopt;
}

}  // namespace tavro::llama
