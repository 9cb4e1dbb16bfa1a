/*
 * Turns chat messages into answers and probes whether the model can still serve, through HTTP to
 * the server child or, when the handle has a worker, inside this process. Each public request
 * tests for the worker first, because the HTTP path needs the base address and key. Chat calls
 * share one request builder, whose time-out depends on the handle's `warm` flag; a whole 200
 * answer sets that flag, and later ones adapt the time-outs. The health check builds on
 * server_state and then watches the slots.
 */
#include "translate/server/server_protocol.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/text.h"
#include "base/unicode.h"
#include "translate/config/request_flag.h"
#include "translate/server/answer_stream.h"
#include "translate/server/chat_body.h"
#include "translate/server/http_client.h"
#include "translate/server/in_process_chat.h"
#include "translate/server/server_child.h"

namespace tavro::translate {

namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

constexpr std::string_view kChatPath = "/v1/chat/completions";
constexpr std::string_view kJsonType = "application/json; charset=utf-8";
constexpr std::size_t kMaxAnswer = 16 << 20;
constexpr std::size_t kMaxStatusBody = 1 << 20;
constexpr std::size_t kExcerptBytes = 160;
constexpr auto kSlotsWindow = 3s;
constexpr auto kSlotsPoll = 250ms;

[[nodiscard]] std::unexpected<TranslationError> request_error(std::string text) {
  return std::unexpected(TranslationError::request(std::move(text)));
}
[[nodiscard]] std::unexpected<TranslationError> protocol_error(std::string text) {
  return std::unexpected(TranslationError::server(std::move(text)));
}

// Trims Unicode white space, as the model may end its answer with any kind of it.
std::string clean(std::string_view text) { return std::string(base::trim_white_space(strip_end_of_turn(text))); }

internal::HttpRequest chat_request(const ServerHandle& handle, std::span<const ChatMessage> messages,
                                   std::int32_t max_tokens, bool stream) {
  // The flag belongs to the calling thread, so the request has to be built on the thread that set
  // it.
  const bool adapter_off = handle.adapter_loaded && thread_request_flag_get() != 0;
  internal::HttpRequest request;
  request.url = handle.base_address + std::string(kChatPath);
  request.post = true;
  request.body = chat_body(messages, max_tokens, stream, adapter_off);
  request.content_type = std::string(kJsonType);
  request.bearer = handle.api_key;
  // Fixed when the request is built: another thread's first answer does not change the time-out of
  // a request already made.
  request.timeout = chat_request_timeout(handle);
  return request;
}

// The string at choices[0].<member>.<key>, when there is one.
const std::string* choice_string(const nlohmann::json& answer, const char* member, const char* key) {
  if (!answer.is_object()) return nullptr;
  auto choices = answer.find("choices");
  if (choices == answer.end() || !choices->is_array() || choices->empty()) return nullptr;
  const nlohmann::json& first = (*choices)[0];
  if (!first.is_object()) return nullptr;
  const nlohmann::json* node = &first;
  // A null `member` reads the key from the choice itself, where "finish_reason" stands; "content"
  // lies one level deeper, in "message".
  if (member != nullptr) {
    auto inner = first.find(member);
    if (inner == first.end() || !inner->is_object()) return nullptr;
    node = &*inner;
  }
  auto value = node->find(key);
  if (value == node->end() || !value->is_string()) return nullptr;
  // Points into `answer`, which must outlive the use of the result.
  return &value->get_ref<const std::string&>();
}

void record_speed(ServerHandle& handle, const nlohmann::json& answer) {
  if (!answer.is_object()) return;
  auto timings = answer.find("timings");
  if (timings == answer.end() || !timings->is_object()) return;
  auto speed = timings->find("predicted_per_second");
  if (speed == timings->end() || !speed->is_number()) return;
  const float value = static_cast<float>(speed->get<double>());
  // Tested after the narrowing: 1e-60 becomes 0 as a float and leaves the previous speed in place.
  if (std::isfinite(value) && value > 0.0f) handle.tokens_per_second.store(value);
}

// A request in this process: no answer is a stop for the calls that must answer.
[[nodiscard]] ChatResult in_process_answer(Generated generated) {
  if (!generated) return std::unexpected(generated.error());
  if (!*generated) return std::unexpected(TranslationError::stopped());
  return ChatAnswer{std::move(**generated), false};
}

}  // namespace

nanoseconds chat_request_timeout(const ServerHandle& handle) {
  return handle.warm.load() ? handle.timeouts().current : handle.first_request_timeout;
}

nanoseconds health_timeout(const ServerHandle& handle) {
  // A current time-out of 5 s gives 10 s here, and 60 s gives 30 s.
  return std::clamp<nanoseconds>(handle.timeouts().current, 10s, 30s);
}

nanoseconds slots_timeout(const ServerHandle& handle) {
  // The lower floor lets a short time-out through: 5 s stays 5 s, where health_timeout would raise
  // it to 10 s.
  return std::clamp<nanoseconds>(handle.timeouts().current, 2s, 30s);
}

std::string answer_excerpt(const nlohmann::json& answer) {
  const std::string compact = base::dump_json(answer);
  if (compact.size() <= kExcerptBytes) return compact;
  // `cut` indexes the first byte left out. While that byte is a UTF-8 continuation byte the cut
  // moves back, so a three-byte character at bytes 159 to 161 is dropped whole and 159 bytes
  // remain.
  std::size_t cut = kExcerptBytes;
  while (cut > 0 && (static_cast<unsigned char>(compact[cut]) & 0xC0) == 0x80) --cut;
  return compact.substr(0, cut) + "…";
}

ChatResult server_chat(ServerHandle& handle, std::span<const ChatMessage> messages, std::int32_t max_tokens,
                       base::Clock& clock) {
  if (handle.worker) return in_process_answer(in_process_chat(handle, messages, max_tokens, {}, {}));
  const internal::HttpRequest request = chat_request(handle, messages, max_tokens, false);
  const base::SteadyTime sent = clock.now();
  auto reply = internal::http_fetch(request, kMaxAnswer);
  if (!reply) return request_error(reply.error().message);
  // Parsed before the status is looked at, because an error status quotes the body too.
  auto answer = base::parse_json(reply->body);
  if (reply->status != 200) {
    const std::string what = answer ? answer_excerpt(*answer) : answer.error().message;
    return request_error("HTTP " + std::to_string(reply->status) + ": " + what);
  }
  if (!answer) return request_error(answer.error().message);

  // The exchange yields the old value, so of several simultaneous first answers exactly one counts
  // as the first and skips the adapting. This happens before the content is looked for: a 200
  // answer without text warms the handle as well.
  if (handle.warm.exchange(true)) handle.adapt_timeouts(clock.now() - sent);
  record_speed(handle, *answer);
  const std::string* content = choice_string(*answer, "message", "content");
  if (content == nullptr) return request_error("no content in " + answer_excerpt(*answer));
  // A missing reason counts as not cut, so it does not fail the answer.
  const std::string* reason = choice_string(*answer, nullptr, "finish_reason");
  return ChatAnswer{clean(*content), reason != nullptr && *reason == "length"};
}

StreamResult server_chat_stream(ServerHandle& handle, std::span<const ChatMessage> messages, std::int32_t max_tokens,
                                const StopTest& should_cancel) {
  if (handle.worker) {
    Generated generated = in_process_chat(handle, messages, max_tokens, should_cancel, {});
    if (!generated) return std::unexpected(generated.error());
    // An empty result means the request gave way, which here is an outcome and not an error as in
    // in_process_answer.
    if (!*generated) return std::nullopt;
    return std::optional(ChatAnswer{std::move(**generated), false});
  }
  if (should_cancel && should_cancel()) return std::nullopt;
  const internal::HttpRequest request = chat_request(handle, messages, max_tokens, true);
  internal::AnswerStream stream(should_cancel);
  using State = internal::AnswerStream::State;
  // The callback returns false on the first state other than Reading, so a finished stream ends
  // the transfer just as a cancelled or failed one does.
  auto reply =
      internal::http_stream(request, [&](std::string_view chunk) { return stream.feed(chunk) == State::Reading; });
  if (!reply) {
    // A stop test or a bad line ended the reading; the client only reports that it was cut.
    if (stream.state() == State::Cancelled) return std::nullopt;
    if (stream.state() == State::Failed) return request_error(stream.error());
    return request_error(reply.error().message);
  }
  if (reply->status != 200) return request_error("HTTP " + std::to_string(reply->status));
  // The body ran out by itself, so the stream must be told that nothing more comes; otherwise an
  // answer lacking its end mark would still be in Reading and pass as complete below.
  if (!reply->stopped) stream.end();
  switch (stream.state()) {
    case State::Cancelled: return std::nullopt;
    case State::Failed: return request_error(stream.error());
    case State::Done:
    case State::Reading: break;
  }
  return std::optional(ChatAnswer{clean(stream.text()), stream.finish_reason() == "length"});
}

ChatResult server_chat_to_sink(ServerHandle& handle, std::span<const ChatMessage> messages, std::int32_t max_tokens,
                               const PieceCallback& on_piece, base::Clock& clock) {
  if (handle.worker) return in_process_answer(in_process_chat(handle, messages, max_tokens, {}, on_piece));
  ChatResult answer = server_chat(handle, messages, max_tokens, clock);
  // The sink runs on the calling thread before the result is returned, and receives the trimmed
  // text.
  if (answer && on_piece) on_piece(answer->text);
  return answer;
}

std::expected<void, TranslationError> server_state(ServerHandle& handle) {
  if (handle.worker) {
    auto model = in_process_model_get(*handle.worker);
    if (!model) return std::unexpected(model.error());
    return {};
  }
  // Asked before any HTTP request, so a dead child is reported with its exit status and last lines
  // instead of a mere connection error.
  if (auto status = child_exit_status(handle.child.get())) {
    return protocol_error("exited with " + exit_status_text(*status) + ": " + stderr_tail(*handle.log));
  }
  internal::HttpRequest request;
  request.url = handle.base_address + "/health";
  request.timeout = health_timeout(handle);
  auto reply = internal::http_fetch(request, kMaxStatusBody);
  if (!reply) return protocol_error("health check: " + reply.error().message);
  if (reply->status != 200) return protocol_error("health check: HTTP " + std::to_string(reply->status));
  return {};
}

HealthReport server_health_check(ServerHandle& handle, base::Clock& clock) {
  if (auto state = server_state(handle); !state) {
    return {.kind = HealthReport::Kind::Down, .error = state.error()};
  }
  if (handle.worker) return {.kind = HealthReport::Kind::Answering, .busy = false};
  internal::HttpRequest request;
  request.url = handle.base_address + "/slots";
  request.bearer = handle.api_key;
  request.timeout = slots_timeout(handle);
  // Set once for all polls. With instant replies and a slot that stays busy, requests go out at 0,
  // 250 ms and so on up to 3 s, 13 in all. A slow last request can run past the deadline by its
  // own time-out.
  const base::SteadyTime deadline = clock.now() + kSlotsWindow;
  for (;;) {
    auto reply = internal::http_fetch(request, kMaxStatusBody);
    // "/health" has just answered 200, so silence here is reported as Unresponsive and not as
    // Down.
    if (!reply) {
      return {.kind = HealthReport::Kind::Unresponsive,
              .text = "its request loop does not answer: " + reply.error().message};
    }
    if (reply->status != 200) return {.kind = HealthReport::Kind::Unreadable};
    auto slots = base::parse_json(reply->body);
    if (!slots || !slots->is_array()) return {.kind = HealthReport::Kind::Unreadable};
    // A slot without a boolean "is_processing" counts as idle, and so does an empty array.
    const bool busy = std::any_of(slots->begin(), slots->end(), [](const nlohmann::json& slot) {
      if (!slot.is_object()) return false;
      auto processing = slot.find("is_processing");
      return processing != slot.end() && processing->is_boolean() && processing->get<bool>();
    });
    if (!busy) return {.kind = HealthReport::Kind::Answering, .busy = false};
    // Checked after the idle test, so an idle reply that arrives late still reports not busy.
    if (clock.now() >= deadline) return {.kind = HealthReport::Kind::Answering, .busy = true};
    clock.sleep_for(kSlotsPoll);
  }
}

}  // namespace tavro::translate
