#include "account/browser_sign_in.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <openssl/sha.h>

#include "base/base64.h"
#include "base/random.h"
#include "base/text.h"

namespace tavro::account {
namespace {

constexpr std::size_t kVerifierBytes = 32;
constexpr std::size_t kMinCode = 20;
constexpr std::size_t kMaxCode = 64;
// kReadSlice: how often a request being read looks at its deadline and the cancel check.
constexpr base::Duration kReadSlice = std::chrono::milliseconds(10);

std::unexpected<Error> socket_failure(std::string_view what) {
  std::array<char, 256> buffer{};
  // The GNU strerror_r answers a pointer that may be its own static text rather than the buffer.
  const char* text = strerror_r(errno, buffer.data(), buffer.size());
  return fail(ErrorKind::Io, std::string(what) + ": " + text);
}

Result<base::UniqueFd> loopback_listener() {
  base::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.get() < 0) return socket_failure("the sign-in listener could not be made");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket.get(), SOMAXCONN) != 0) {
    return socket_failure("the sign-in listener could not be bound");
  }
  const int flags = ::fcntl(socket.get(), F_GETFL, 0);
  if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    return socket_failure("the sign-in listener could not be made non-blocking");
  }
  return socket;
}

Result<std::uint16_t> port_of(const base::UniqueFd& socket) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return socket_failure("the sign-in listener's port could not be read");
  }
  return ntohs(address.sin_port);
}

bool code_character(char c) {
  return base::is_ascii_letter(static_cast<unsigned char>(c)) || base::is_ascii_digit(static_cast<unsigned char>(c)) ||
         c == '-' || c == '.' || c == '_' || c == '~';
}

// A connection being read: its bytes so far, against one deadline for the whole request.
enum class ReadEnd : std::uint8_t { Line, Closed, Failed, Cancelled };

class RequestReader {
 public:
  RequestReader(int socket, base::Clock& clock, base::SteadyTime deadline, const std::function<bool()>& cancelled)
      : socket_(socket), clock_(clock), deadline_(deadline), cancelled_(cancelled) {}

  // line: the next line with its LF (or what came before the stream ended: Closed), at most `most` bytes.
  ReadEnd line(std::size_t most, std::string& out) {
    for (;;) {
      if (const auto lf = buffered_.find('\n'); lf != std::string::npos) {
        if (lf + 1 > most) return ReadEnd::Failed;
        out.assign(buffered_, 0, lf + 1);
        buffered_.erase(0, lf + 1);
        return ReadEnd::Line;
      }
      if (buffered_.size() >= most) return ReadEnd::Failed;
      if (ended_) {
        out = std::exchange(buffered_, {});
        return ReadEnd::Closed;
      }
      if (const ReadEnd more = fill(); more != ReadEnd::Line) return more;
    }
  }

 private:
  // fill: waits for more bytes in slices of the clock, watching the deadline and the cancel check; Line when
  // bytes came or the stream ended.
  ReadEnd fill() {
    std::array<char, 8192> chunk{};
    for (;;) {
      const ssize_t got = ::recv(socket_, chunk.data(), chunk.size(), MSG_DONTWAIT);
      if (got > 0) {
        buffered_.append(chunk.data(), static_cast<std::size_t>(got));
        return ReadEnd::Line;
      }
      if (got == 0) {
        ended_ = true;
        return ReadEnd::Line;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return ReadEnd::Failed;
      if (cancelled_ && cancelled_()) return ReadEnd::Cancelled;
      const base::SteadyTime now = clock_.now();
      if (now >= deadline_) return ReadEnd::Failed;
      clock_.sleep_until(std::min(deadline_, now + kReadSlice));
    }
  }

  int socket_;
  base::Clock& clock_;
  base::SteadyTime deadline_;
  const std::function<bool()>& cancelled_;
  std::string buffered_;
  bool ended_ = false;
};

void send_all(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;  // the browser went away: nothing to tell it
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// What serving one connection came to.
enum class Served : std::uint8_t { NoCode, Code, Cancelled };

Served serve(base::UniqueFd connection, std::string_view done_page, base::Clock& clock, base::SteadyTime wait_deadline,
             const std::function<bool()>& cancelled, const SignInWaitLimits& limits, std::string& code) {
  // A browser that stops reading must not hold the wait: the answer is small, and sending it has a bound.
  const timeval send_limit{.tv_sec = 5, .tv_usec = 0};
  (void)::setsockopt(connection.get(), SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
  // One deadline for the whole request, never past the wait's own: a trickle cannot stretch either.
  RequestReader reader(connection.get(), clock,
                       std::min(wait_deadline, base::deadline_after(clock.now(), limits.request_deadline)), cancelled);
  std::string request_line;
  ReadEnd end = reader.line(limits.max_line, request_line);
  if (end == ReadEnd::Cancelled) return Served::Cancelled;
  if (end == ReadEnd::Failed) return Served::NoCode;
  std::size_t headers = 0;
  while (end == ReadEnd::Line) {
    std::string header;
    end = reader.line(limits.max_headers - std::min(headers, limits.max_headers), header);
    if (end == ReadEnd::Cancelled) return Served::Cancelled;
    if (end == ReadEnd::Failed) return Served::NoCode;
    headers += header.size();
    if (base::trim(header).empty()) break;
  }
  const std::optional<std::string> found = callback_code(request_line);
  send_all(connection.get(), callback_answer(found.has_value(), done_page));
  if (!found) return Served::NoCode;
  code = *found;
  return Served::Code;
}

}  // namespace

std::string sign_in_challenge(std::string_view verifier) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
  return base::base64url_encode(std::span<const std::uint8_t>(digest.data(), digest.size()));
}

std::string sign_in_address(std::string_view service_base, std::optional<std::string_view> site,
                            std::optional<std::string_view> language, std::uint16_t port, std::string_view challenge) {
  std::string address;
  if (!site) {
    address = std::string(service_base) + "/signin";
  } else {
    std::string_view root = *site;
    while (root.ends_with('/')) root.remove_suffix(1);
    const std::string_view tag = language.value_or("");
    const bool korean = language && base::ascii_lower(tag.substr(0, tag.find_first_of("_-"))) == "ko";
    address = std::string(root) + (korean ? "/ko/signin/" : "/signin/");
  }
  return address + "?app_port=" + std::to_string(port) + "&app_challenge=" + std::string(challenge);
}

Result<PendingSignIn> browser_sign_in_start(const AccountClient& client, std::optional<std::string_view> site,
                                            std::optional<std::string_view> language) {
  PendingSignIn pending;
  pending.listener = TAVRO_TRY(loopback_listener());
  pending.port = TAVRO_TRY(port_of(pending.listener));
  const std::vector<std::uint8_t> bytes = TAVRO_TRY(base::random_bytes(kVerifierBytes));
  pending.verifier = base::base64url_encode(std::span<const std::uint8_t>(bytes));
  pending.address =
      sign_in_address(client.base_url(), site, language, pending.port, sign_in_challenge(pending.verifier));
  return pending;
}

std::optional<std::string> callback_code(std::string_view request_line) {
  while (request_line.ends_with('\n') || request_line.ends_with('\r')) request_line.remove_suffix(1);
  if (!request_line.starts_with(kCallbackPrefix)) return std::nullopt;
  std::string_view query = request_line.substr(kCallbackPrefix.size());
  query = query.substr(0, query.find(' '));
  while (true) {
    const std::size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    if (part.starts_with("code=")) {
      const std::string_view value = part.substr(5);
      if (value.size() < kMinCode || value.size() > kMaxCode || !std::ranges::all_of(value, code_character)) {
        return std::nullopt;
      }
      return std::string(value);
    }
    if (amp == std::string_view::npos) return std::nullopt;
    query.remove_prefix(amp + 1);
  }
}

std::string callback_answer(bool with_code, std::string_view page) {
  const std::string_view body = with_code ? page : std::string_view("Not found");
  std::string answer = "HTTP/1.1 ";
  answer += with_code ? "200 OK" : "404 Not Found";
  answer += "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
  answer += std::to_string(body.size());
  answer += "\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nConnection: close\r\n\r\n";
  answer += body;
  return answer;
}

std::expected<SignInCode, SignInWaitError> browser_sign_in_wait(PendingSignIn pending,
                                                                const std::function<bool()>& cancelled,
                                                                std::string_view done_page, base::Clock& clock,
                                                                SignInWaitLimits limits) {
  const base::UniqueFd listener = std::move(pending.listener);  // closed on every way out
  const base::SteadyTime deadline = base::deadline_after(clock.now(), limits.limit);
  for (;;) {
    if (cancelled && cancelled()) return std::unexpected(SignInWaitError::Cancelled);
    if (clock.now() >= deadline) return std::unexpected(SignInWaitError::TimedOut);
    base::UniqueFd connection(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.get() < 0) {
      clock.sleep_until(std::min(deadline, clock.now() + kAcceptPause));
      continue;
    }
    std::string code;
    switch (serve(std::move(connection), done_page, clock, deadline, cancelled, limits, code)) {
      case Served::Code: return SignInCode{.code = std::move(code), .verifier = std::move(pending.verifier)};
      case Served::Cancelled: return std::unexpected(SignInWaitError::Cancelled);
      case Served::NoCode: break;
    }
  }
}

AccountResult<SignedIn> sign_in_complete(const AccountClient& client, const SessionKeys& held, const SignInCode& code,
                                         const SignInRecorder& record) {
  auto answer = sign_in_redeem(client, code.code, code.verifier, held.device);
  if (!answer) return answer;
  if (base::trim(answer->credential).empty()) return std::unexpected(AccountError::unexpected("no credential"));
  if (held.credential && *held.credential != answer->credential) (void)sign_out_remote(client, held);
  if (auto recorded = record(answer->credential, answer->email); !recorded) {
    return std::unexpected(AccountError::unexpected(recorded.error().message));
  }
  return answer;
}

}  // namespace tavro::account
