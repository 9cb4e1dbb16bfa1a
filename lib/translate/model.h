// The translation engine's language model, as the engine sees it: chat messages in, answer text out.
//
// A model is opened by whoever provides it (the llama.cpp server child, or the in-process model through the
// opener slot of "translate/in_process/in_process.h") and used through TranslationModel from the engine's worker
// threads.
//
//   std::vector<ChatMessage> chat = {{"Translate into Korean.", ChatRole::System}, {"Good morning", ChatRole::User}};
//   auto answer = model.generate(chat, 300, [](std::string_view piece) { show(piece); }, [] { return cancelled(); });
//   if (!answer) return std::unexpected(answer.error());   // a TranslationError; Stopped after abort()
//   if (!*answer) return no_answer();                       // the stop test ended it
//   use(**answer);
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "translate/translation_error.h"

namespace tavro::translate {

// ChatRole: who speaks a turn; stored as one byte 0, 1, 2.
enum class ChatRole : std::uint8_t { System = 0, User = 1, Assistant = 2 };

// ChatMessage: one turn of a chat request. A request is an ordered list of them, the system turn first when
// there is one; a trailing assistant turn is the start of the answer (a prefill) that the model continues.
struct ChatMessage {
  std::string text;  // UTF-8
  ChatRole role = ChatRole::User;

  friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};

// PieceCallback: receives the answer's text in pieces, in order; every piece is whole UTF-8 characters.
using PieceCallback = std::function<void(std::string_view piece)>;
// StopTest: asked before each step of a generation; true stops it (the call then gives no answer).
using StopTest = std::function<bool()>;

// Generated: the outcome of a generation: the answer text; nullopt when the stop test ended it (no answer);
// or the TranslationError that ended it (Stopped when the model was aborted).
using Generated = std::expected<std::optional<std::string>, TranslationError>;

// TranslationModel: an opened language model. The engine drops it when it releases the model, after
// calling abort(). Implementations are safe to call from several threads; generations run one at a time.
class TranslationModel {
 public:
  virtual ~TranslationModel() = default;

  // generate: answers `messages` with at most `max_tokens` new tokens (0 or less: none beyond a prefill).
  // `on_piece` (may be empty) first receives the prefill text (empty when there is none), then the answer
  // as it grows; `should_stop` (may be empty) is asked before each step, the first time before the prompt is
  // evaluated (the engine counts the time from then to the first piece as work). Returns the whole answer,
  // nullopt when `should_stop` ended it, Stopped when abort() ended it, or a Request/Server error. The
  // callbacks run on the calling thread.
  [[nodiscard]] virtual Generated generate(std::span<const ChatMessage> messages, std::int32_t max_tokens,
                                           const PieceCallback& on_piece, const StopTest& should_stop) = 0;

  // abort: stops the generation under way and those already waiting to run; each ends with Stopped. Returns
  // at once, from any thread; generations called after it run normally.
  virtual void abort() = 0;

  // speed: the generation speed of the last request that produced tokens, in tokens per second; nullopt
  // until one did.
  virtual std::optional<float> speed() const = 0;
};

}  // namespace tavro::translate
