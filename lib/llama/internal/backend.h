// What a generation needs of a loaded model and its context, as one interface: the real one calls the
// bridge (shim_backend.h), tests script one to drive every branch of the generator.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::llama::internal {

// Perf: llama.cpp's counters of generated tokens since the last perf_reset.
struct Perf {
  double eval_ms = 0;           // time spent evaluating them, in milliseconds
  std::int32_t eval_count = 0;  // how many were evaluated
};

class Backend {
 public:
  virtual ~Backend() = default;

  // tokenize: the tokens of `text`; empty when there are none or the text is too long to tokenise.
  virtual std::vector<std::int32_t> tokenize(std::string_view text, bool add_special, bool parse_special) = 0;
  // piece: the bytes of `token` (special tokens give none). May end inside a UTF-8 character.
  virtual std::string piece(std::int32_t token) = 0;
  // is_eog: true when `token` ends a generation.
  virtual bool is_eog(std::int32_t token) = 0;
  // context_length: the context's length in tokens.
  virtual std::uint32_t context_length() = 0;
  // truncate: forgets the context's positions from `position` on; false on failure.
  virtual bool truncate(std::int32_t position) = 0;
  // decode: evaluates `tokens` after what the context holds, in batches of 2048; 0, or llama.cpp's code
  // (2: the abort flag stopped it).
  virtual int decode(std::span<const std::int32_t> tokens) = 0;
  // argmax: the most likely next token; negative when there are no logits.
  virtual std::int32_t argmax() = 0;
  virtual void perf_reset() = 0;
  virtual Perf perf() = 0;
  // enable_adapter: switches the model's LoRA adapter on or off (true, doing nothing, without one).
  virtual bool enable_adapter(bool on) = 0;
  // renew_context: replaces the context by a fresh one of the same length, threads and abort flag, with
  // the adapter on. False when that fails; the old context then stays.
  virtual bool renew_context() = 0;
};

}  // namespace tavro::llama::internal
