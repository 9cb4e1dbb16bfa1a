/*
 * Carries out the model and context operations by passing them to the bridge. Tokens, pieces and
 * the end test go through the model handle; position, decoding, argmax and timing go through the
 * context handle. A negative size from the bridge is an answer too: the room it needs, which the
 * text methods provide for a second call. renew_context replaces the context and keeps the model,
 * so starting afresh needs no new model load.
 */
#include "llama/internal/shim_backend.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tavro::llama::internal {

namespace {
constexpr int kBatch = 2048;
}  // namespace

ShimBackend::ShimBackend(std::shared_ptr<AbortCell> abort, LiveTicket ticket, ModelHandle model, ContextHandle context,
                         int context_length, int threads)
    : abort_(std::move(abort)),
      ticket_(std::move(ticket)),
      model_(std::move(model)),
      context_(std::move(context)),
      context_length_(context_length),
      threads_(threads) {}

std::vector<std::int32_t> tokenize_with(const void* handle, std::string_view text, bool add_special,
                                        bool parse_special) {
  constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  // Checked before the cast below, which would otherwise narrow a longer size to a wrong or
  // negative length.
  if (text.size() > kMax) return {};
  const auto length = static_cast<std::int32_t>(text.size());
  // A first guess of one token per byte plus two: 5 bytes get 7 slots. The cap keeps the size
  // within the int32 passed to the bridge.
  std::vector<std::int32_t> tokens(std::min(text.size() + 2, kMax));
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::int32_t n = shim_tokenize(handle, text.data(), length, add_special ? 1 : 0, parse_special ? 1 : 0,
                                         tokens.data(), static_cast<std::int32_t>(tokens.size()));
    if (n >= 0) {
      tokens.resize(static_cast<std::size_t>(n));
      return tokens;
    }
    // The lowest int32 is not taken as a size: it ends the attempts with no tokens.
    if (n == std::numeric_limits<std::int32_t>::min()) return {};
    // An answer of -12 grows the buffer to 12 for the second attempt. Negating in 64 bits cannot
    // overflow.
    tokens.resize(static_cast<std::size_t>(-static_cast<std::int64_t>(n)));
  }
  return {};
}

std::vector<std::int32_t> ShimBackend::tokenize(std::string_view text, bool add_special, bool parse_special) {
  return tokenize_with(model_.get(), text, add_special, parse_special);
}

std::string ShimBackend::piece(std::int32_t token) {
  // Pieces are a few bytes: written on the stack, they come back in the string's own room, unallocated.
  char room[64];
  std::int32_t n = shim_token_to_piece(model_.get(), token, room, static_cast<std::int32_t>(sizeof room));
  if (n >= 0) return std::string(room, static_cast<std::size_t>(n));
  std::string bytes(static_cast<std::size_t>(-static_cast<std::int64_t>(n)), '\0');
  n = shim_token_to_piece(model_.get(), token, bytes.data(), static_cast<std::int32_t>(bytes.size()));
  // If the second call fails or writes nothing, the zero-filled buffer is cut to an empty string.
  bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return bytes;
}

bool ShimBackend::is_eog(std::int32_t token) { return shim_is_eog(model_.get(), token) == 1; }

std::uint32_t ShimBackend::context_length() { return shim_n_ctx(context_.get()); }

bool ShimBackend::truncate(std::int32_t position) { return shim_truncate(context_.get(), position) == 0; }

int ShimBackend::decode(std::span<const std::int32_t> tokens) {
  // Never more than the context length, which is an int.
  return shim_decode(context_.get(), tokens.data(), static_cast<int>(tokens.size()), kBatch);
}

std::int32_t ShimBackend::argmax() { return shim_argmax(context_.get()); }

void ShimBackend::perf_reset() { shim_perf_reset(context_.get()); }

Perf ShimBackend::perf() {
  Perf perf;
  shim_perf(context_.get(), &perf.eval_ms, &perf.eval_count);
  return perf;
}

bool ShimBackend::enable_adapter(bool on) { return shim_adapter_enable(context_.get(), model_.get(), on ? 1 : 0) == 0; }

bool ShimBackend::renew_context() {
  // The new context is made before the old one is let go, so a failure leaves the old one in
  // place; for a moment both exist. It gets the same abort cell, so an abort still reaches it.
  ContextHandle fresh(shim_context_create(model_.get(), context_length_, threads_, abort_->address()));
  if (!fresh) return false;
  context_ = std::move(fresh);
  return true;
}

}  // namespace tavro::llama::internal
