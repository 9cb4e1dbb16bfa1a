/*
 * Sends chat requests to a handle's model, one at a time per engine: a turn is taken from the
 * engine's queue, the server call runs inside in_turn, and the turn goes back. Plain calls wait
 * without a limit, while streaming and draft calls can leave the queue early and then reach
 * neither the model nor the timer. Once streaming, those two can be cut short by a stop test that
 * looks at the queue.
 */
#include "translate/requests/model_chat.h"

#include <utility>

#include "translate/requests/request_timer.h"

namespace tavro::translate {

namespace {

// Runs `request` in `turn`, records it in the thread's timer and gives the turn back.
template <class Request>
auto in_turn(SharedEngine& engine, QueueTurn turn, Request&& request) {
  auto answer = request();
  // Read before release(), so handing the model on is not counted. Asked at 0 ms, granted at 40
  // and done at 100 gives a wait of 40 and a run of 60.
  const base::SteadyTime done = engine.clock().now();
  turn.release();
  request_timer_record(turn.asked_at, turn.granted_at - turn.asked_at, done - turn.granted_at, turn.passed_over);
  return answer;
}

TranslationError gave_way() { return TranslationError::request("draft gave way to a caption"); }

}  // namespace

ChatResult chat(const EngineHandle& handle, std::span<const ChatMessage> messages, std::int32_t max_tokens) {
  SharedEngine& engine = *handle.engine();
  return in_turn(engine, engine.queue().take_turn(handle.user_kind()),
                 [&] { return server_chat(*handle.server(), messages, max_tokens, engine.clock()); });
}

ChatResult chat_to_sink(const EngineHandle& handle, std::span<const ChatMessage> messages, std::int32_t max_tokens,
                        const PieceCallback& sink) {
  SharedEngine& engine = *handle.engine();
  return in_turn(engine, engine.queue().take_turn(handle.user_kind()),
                 [&] { return server_chat_to_sink(*handle.server(), messages, max_tokens, sink, engine.clock()); });
}

StreamResult chat_streaming_plain(const EngineHandle& handle, std::span<const ChatMessage> messages,
                                  std::int32_t max_tokens, const StopTest& stop) {
  SharedEngine& engine = *handle.engine();
  return in_turn(engine, engine.queue().take_turn(handle.user_kind()),
                 [&] { return server_chat_stream(*handle.server(), messages, max_tokens, stop); });
}

StreamResult chat_streaming(const EngineHandle& handle, std::span<const ChatMessage> messages, std::int32_t max_tokens,
                            const StopTest& stop) {
  SharedEngine& engine = *handle.engine();
  RequestQueue& queue = engine.queue();
  auto turn = queue.take_turn_or_give_up(RequestKind::Streaming, handle.user_kind(), stop);
  if (!turn) return std::nullopt;
  // `stop` is asked outside the queue's lock, which has_waiters() takes only for its own look. An
  // empty `stop` leaves the waiters as the one reason to end.
  const StopTest give_way = [&] { return (stop && stop()) || queue.has_waiters(); };
  return in_turn(engine, std::move(*turn),
                 [&] { return server_chat_stream(*handle.server(), messages, max_tokens, give_way); });
}

ChatResult draft_chat(const EngineHandle& handle, std::span<const ChatMessage> messages, std::int32_t max_tokens,
                      const StopTest& stop) {
  SharedEngine& engine = *handle.engine();
  RequestQueue& queue = engine.queue();
  auto turn = queue.take_turn_or_give_up(RequestKind::Draft, handle.user_kind(), stop);
  if (!turn) return std::unexpected(gave_way());
  const StopTest for_a_caption = [&] { return queue.plain_waiting(); };
  // Chosen once, after the turn is granted: a second handle that appears mid-stream does not
  // switch the test.
  const StopTest& stream_stop = engine.live_handles() >= 2 ? for_a_caption : stop;
  StreamResult streamed = in_turn(engine, std::move(*turn), [&] {
    return server_chat_stream(*handle.server(), messages, max_tokens, stream_stop);
  });
  if (!streamed) return std::unexpected(streamed.error());
  // The error check must come first, since the optional exists only on success. Empty here means
  // the stop test ended the stream.
  if (!*streamed) return std::unexpected(gave_way());
  return std::move(**streamed);
}

}  // namespace tavro::translate
