#include "sharing/connected/client.h"

#include <pthread.h>
#include <signal.h>

#include <latch>
#include <limits>

#include "base/panic.h"
#include "cloud/pcm16.h"
#include "sharing/connected/request.h"

namespace tavro::app::sharing {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kTokenChars = 64;
constexpr std::size_t kLeastSamples = 4000;
constexpr std::size_t kMostSamples = 16000;

void send(ClientShared& shared, LinkMessage message) { shared.callback(std::move(message)); }

// A server that closed first fails a write with an error instead of ending the process.
void writes_without_sigpipe() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

RequestError bad_answer(std::string text) { return {.kind = RequestError::Kind::BadAnswer, .text = std::move(text)}; }

std::optional<std::uint64_t> unsigned_of(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  return std::nullopt;
}

// join_once: join and hello; the token and the other computer's name.
std::expected<std::pair<std::string, std::string>, RequestError> join_once(ClientShared& shared) {
  auto joined = connected_request(shared, "POST", "join", "lang=" + keep_token_chars(shared.language, kTokenChars),
                                  shared.join_body);
  if (!joined) return std::unexpected(joined.error());
  if (!joined->is_object()) return std::unexpected(bad_answer("the join answer is not an object"));
  if (const auto full = joined->find("full"); full != joined->end() && *full == true) {
    return std::unexpected(RequestError{.kind = RequestError::Kind::Full});
  }
  const auto token = joined->find("token");
  const auto number = joined->find("number");
  if (token == joined->end() || !token->is_string()) return std::unexpected(bad_answer("no token"));
  const auto value = number == joined->end() ? std::nullopt : unsigned_of(*number);
  if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::unexpected(bad_answer("no number"));
  {
    std::lock_guard lock(shared.token_mutex);
    shared.token = token->get<std::string>();
  }
  std::string pc;
  if (auto hello = connected_request(shared, "GET", "hello", "", ""); hello && hello->is_object()) {
    const auto tavro = hello->find("tavro");
    const auto name = hello->find("pc");
    if (tavro != hello->end() && tavro->is_number() && *tavro == 1 && name != hello->end() && name->is_string()) {
      pc = name->get<std::string>();
    }
  }
  return std::pair{token->get<std::string>(), pc};
}

void connected_join(const std::shared_ptr<ClientShared>& shared_ptr) {
  writes_without_sigpipe();
  ClientShared& shared = *shared_ptr;
  std::uint64_t cursor = 0;
  std::optional<base::SteadyTime> last_poll;
  while (!shared.stop.load()) {
    const std::optional<std::string> token = link_token(shared);
    if (!token) {
      auto joined = join_once(shared);
      if (joined) {
        link_answered(shared);
        send(shared, {LinkMessage::Joined{joined->second}});
        cursor = 0;
        continue;
      }
      if (request_error_class(joined.error().kind) == RequestErrorClass::Fatal) {
        if (shared.stop_set()) send(shared, {LinkMessage::Ended{joined.error()}});
        return;
      }
      if (shared.stop.load()) return;
      link_dropped_check(shared);
      if (!link_token(shared) && !shared.wait(500ms)) return;
      continue;
    }
    if (last_poll) {
      const base::SteadyTime next = *last_poll + 200ms;
      if (shared.clock->now() < next && !shared.wait(next - shared.clock->now())) return;
    }
    last_poll = shared.clock->now();
    const std::string query = "d=" + keep_token_chars(*token, kTokenChars) + "&after=" + std::to_string(cursor);
    auto polled = connected_request(shared, "GET", "events", query, "");
    std::optional<std::uint64_t> seq;
    if (polled && polled->is_object()) {
      if (const auto at = polled->find("seq"); at != polled->end()) seq = unsigned_of(*at);
    }
    if (polled && !seq) polled = std::unexpected(bad_answer("no seq"));
    if (!polled) {
      if (!link_request_failed(shared, polled.error(), token)) return;
      if (!shared.wait(500ms)) return;
      continue;
    }
    link_answered(shared);
    if (const auto events = polled->find("events"); events != polled->end() && events->is_array()) {
      for (nlohmann::json& event : *events) {
        if (shared.stop.load()) return;
        send(shared, {LinkMessage::RemoteEvent{std::move(event)}});
      }
    }
    cursor = *seq;
  }
}

void connected_audio_loop(const std::shared_ptr<ClientShared>& shared_ptr, base::Receiver<audio::Block> blocks) {
  writes_without_sigpipe();
  ClientShared& shared = *shared_ptr;
  std::vector<float> buffer;
  buffer.reserve(8000);
  while (!shared.stop.load()) {
    auto block = blocks.recv_for(100ms, *shared.clock);
    if (!block && block.error() == base::RecvError::Closed) return;
    if (block) buffer.insert(buffer.end(), block->begin(), block->end());
    for (auto more = blocks.try_recv(); more; more = blocks.try_recv())
      buffer.insert(buffer.end(), more->begin(), more->end());
    if (buffer.size() < kLeastSamples) continue;
    const std::optional<std::string> token = link_token(shared);
    if (token && !shared.dropped.load()) {
      const std::string query = "d=" + keep_token_chars(*token, kTokenChars) + "&free=1";
      for (std::size_t from = 0; from < buffer.size(); from += kMostSamples) {
        const std::size_t count = std::min(kMostSamples, buffer.size() - from);
        const std::vector<std::uint8_t> body = cloud::pcm16_le(std::span(buffer).subspan(from, count));
        auto sent = connected_request(shared, "POST", "audio", query,
                                      std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
        if (sent) {
          link_answered(shared);
          continue;
        }
        if (!link_request_failed(shared, sent.error(), token)) return;
        break;  // the rest of this moment's audio is dropped, never queued for later
      }
    }
    buffer.clear();
  }
}

// started: `body` on a thread of its own, once it has begun. Its first wait, of no time, lets a manual clock
// count the thread among those it waits for before time moves, though it may be on the network at first.
base::Thread started(std::string name, ClientShared& shared, std::latch& begun, std::function<void()> body) {
  auto thread = base::spawn_thread({.name = std::move(name)}, [&shared, &begun, body = std::move(body)] {
    (void)shared.wait(base::Duration::zero());
    begun.count_down();
    body();
  });
  if (!thread) base::panic("a connected-mode thread could not start: " + thread.error().message);
  return std::move(*thread);
}

}  // namespace

std::uint64_t link_silent_ms(std::uint64_t now_ms, std::uint64_t last_success_ms) {
  return last_success_ms > now_ms ? 0 : now_ms - last_success_ms;
}

bool link_dropped_check(ClientShared& shared) {
  if (shared.stop.load()) return false;
  // The time is read before the last answer: an answer stamped by another thread in between lies ahead of it.
  const std::uint64_t now = shared.now_ms();
  if (link_silent_ms(now, shared.last_success.load()) < kLinkSilentMs) return false;
  bool was = false;
  if (!shared.dropped.compare_exchange_strong(was, true)) return false;
  send(shared, {LinkMessage::Dropped{}});
  return true;
}

void link_answered(ClientShared& shared) {
  shared.last_success.store(shared.now_ms());
  if (shared.dropped.exchange(false)) send(shared, {LinkMessage::Back{}});
}

void connected_watchdog(const std::shared_ptr<ClientShared>& shared_ptr) {
  ClientShared& shared = *shared_ptr;
  while (shared.wait(kLinkWatchEvery)) (void)link_dropped_check(shared);
}

bool link_request_failed(ClientShared& shared, const RequestError& error, const std::optional<std::string>& token) {
  switch (request_error_class(error.kind)) {
    case RequestErrorClass::Fatal:
      if (shared.stop_set()) send(shared, {LinkMessage::Ended{error}});
      return false;
    case RequestErrorClass::Transient: (void)link_dropped_check(shared); return true;
    case RequestErrorClass::TokenRefused: {
      std::lock_guard lock(shared.token_mutex);
      if (shared.token == token) shared.token.reset();
      return true;
    }
  }
  return true;
}

Result<ConnectedClient> connected_thread(const ParsedLink& link, std::string join_body, std::string language,
                                         LinkCallback callback, ClientOptions options) {
  auto shared = TAVRO_TRY(
      client_shared_new(link, std::move(join_body), std::move(language), std::move(callback), std::move(options)));
  auto [sender, receiver] = base::unbounded_channel<audio::Block>();
  ConnectedClient client;
  client.audio = std::move(sender);
  client.shared = shared;
  std::latch begun(3);
  client.polling = started("tavro-link-poll", *shared, begun, [shared] { connected_join(shared); });
  client.uploading = started("tavro-link-audio", *shared, begun, [shared, blocks = std::move(receiver)]() mutable {
    connected_audio_loop(shared, std::move(blocks));
  });
  client.watchdog = started("tavro-link-watch", *shared, begun, [shared] { connected_watchdog(shared); });
  begun.wait();
  return client;
}

void link_stop_client(ConnectedClient& client) {
  if (!client.shared) return;
  client.shared->stop_set();
  client.audio.reset();
  client.polling.join();
  client.uploading.join();
  client.watchdog.join();
  if (const auto token = link_token(*client.shared)) {
    (void)connected_request(*client.shared, "POST", "leave", "d=" + keep_token_chars(*token, kTokenChars), "");
  }
}

}  // namespace tavro::app::sharing
