#include "cloud/internal/curl_exchange.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

#include <curl/curl.h>

#include "cloud/header_bytes.h"
#include "cloud/internal/agent_state.h"
#include "translate/server/curl_global.h"

namespace tavro::cloud::internal {

namespace {

constexpr std::string_view kCannotStart = "the HTTP client could not start";
constexpr std::size_t kMaxHead = 64 * 1024;  // status line and headers together

long whole_ms(base::Duration d) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(d, base::Duration::zero())).count();
  return static_cast<long>(std::clamp<std::int64_t>(ms, 1, LONG_MAX));
}

// A handle of the pool, lent to one exchange and given back (its options reset, its connections kept) when it
// ends; a full pool lets it go with its connections.
class Lease {
 public:
  explicit Lease(AgentState& agent) : agent_(agent) {
    {
      std::lock_guard lock(agent_.mutex);
      if (!agent_.idle.empty()) {
        handle_ = agent_.idle.back();
        agent_.idle.pop_back();
      }
    }
    if (handle_ == nullptr) handle_ = curl_easy_init();
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  ~Lease() {
    if (handle_ == nullptr) return;
    curl_easy_reset(handle_);
    {
      std::lock_guard lock(agent_.mutex);
      if (agent_.idle.size() < agent_.options.pool_size) {
        agent_.idle.push_back(handle_);
        return;
      }
    }
    curl_easy_cleanup(handle_);
  }
  CURL* get() const { return handle_; }

 private:
  AgentState& agent_;
  CURL* handle_ = nullptr;
};

struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

enum class Stop : std::uint8_t { None, StatusFailed, Refused, Stopped, BadHead, ReaderThrew };

// What one exchange carries into libcurl's callbacks.
struct Transfer {
  const AgentState& agent;
  const ReplyReader& reader;
  CURL* handle = nullptr;
  char error[CURL_ERROR_SIZE] = {};
  ReplyHead head;
  bool head_done = false;
  std::size_t head_bytes = 0;
  std::optional<base::SteadyTime> head_deadline;
  bool head_timed_out = false;
  Stop stop = Stop::None;
};

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The head is complete: the decision of the agent's status rule and of the reader; false ends the transfer.
bool head_complete(Transfer& transfer, long status) {
  transfer.head_done = true;
  transfer.head.status = static_cast<std::uint16_t>(std::clamp<long>(status, 0, 999));
  if (transfer.agent.options.error_statuses_fail && status >= 400) {
    transfer.stop = Stop::StatusFailed;
    return false;
  }
  if (!transfer.reader.on_head) return true;
  try {
    if (transfer.reader.on_head(transfer.head)) return true;
    transfer.stop = Stop::Refused;
  } catch (...) {
    transfer.stop = Stop::ReaderThrew;
  }
  return false;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  transfer.head_bytes += n;
  if (transfer.head_done) return n;  // trailers of a chunked body: not read
  if (transfer.head_bytes > kMaxHead) {
    transfer.stop = Stop::BadHead;
    return 0;
  }
  std::string_view line(data, n);
  if (line.ends_with("\r\n")) {
    line.remove_suffix(2);
  } else if (line.ends_with('\n')) {
    line.remove_suffix(1);
  }
  if (line.starts_with("HTTP/")) {  // a new head (after an interim 1xx one): libcurl has read its status
    transfer.head.headers.clear();
    return n;
  }
  if (line.empty()) {
    long status = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200) return n;  // an interim head; the real one follows
    return head_complete(transfer, status) ? n : 0;
  }
  const std::size_t colon = line.find(':');
  const std::string_view name = line.substr(0, colon);
  const std::string_view value =
      colon == std::string_view::npos ? std::string_view() : trim_blanks(line.substr(colon + 1));
  if (colon == std::string_view::npos || !header_name_valid(name) || !header_value_usable(value)) {
    transfer.stop = Stop::BadHead;
    return 0;
  }
  transfer.head.headers.push_back({std::string(name), std::string(value)});
  return n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (!transfer.head_done) {  // libcurl hands no body before the head; a reply without one is broken
    transfer.stop = Stop::BadHead;
    return 0;
  }
  if (!transfer.reader.on_body) return n;
  try {
    if (transfer.reader.on_body(std::string_view(data, n))) return n;
    transfer.stop = Stop::Stopped;
  } catch (...) {
    transfer.stop = Stop::ReaderThrew;
  }
  return 0;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (transfer.head_done || !transfer.head_deadline) return 0;
  if (transfer.agent.clock->now() < *transfer.head_deadline) return 0;
  transfer.head_timed_out = true;
  return 1;
}

// libcurl's words for a failed transfer, unless they hold a piece of the request (an address's query, a header
// value), which no error text may repeat; then its fixed description of the code.
std::string failure_text(const Transfer& transfer, CURLcode code, const CloudRequest& request,
                         std::span<const HttpHeader> headers) {
  std::string text = transfer.error;
  if (text.empty()) return curl_easy_strerror(code);
  std::vector<std::string_view> secrets;
  const std::string_view url = request.url;
  if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
    const std::size_t target = url.find_first_of("/?", scheme + 3);
    if (target != std::string_view::npos && url.size() - target > 1) secrets.push_back(url.substr(target));
    if (const std::size_t query = url.find('?'); query != std::string_view::npos)
      secrets.push_back(url.substr(query + 1));
  }
  for (const HttpHeader& header : headers) secrets.push_back(header.value);
  for (std::string_view secret : secrets) {
    if (secret.size() >= 4 && text.find(secret) != std::string::npos) return curl_easy_strerror(code);
  }
  return text;
}

HttpError::Kind failure_kind(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return HttpError::Kind::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS: return HttpError::Kind::Connect;
    case CURLE_URL_MALFORMAT: return HttpError::Kind::Request;
    case CURLE_FAILED_INIT: return HttpError::Kind::Client;
    // Also how libcurl refuses a reply header longer than it buffers: a broken reply rather than a broken client.
    case CURLE_OUT_OF_MEMORY:
    default: return HttpError::Kind::Transfer;
  }
}

std::unexpected<HttpError> client_failure() {
  return std::unexpected(HttpError{HttpError::Kind::Client, std::string(kCannotStart)});
}

// One header line for libcurl: "Name: value", or "Name;" for an empty value ("Name:" would remove it).
std::string header_line(const HttpHeader& header) {
  return header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
}

}  // namespace

std::shared_ptr<AgentState> agent_state_new(AgentOptions options, base::Clock& clock) {
  auto state = std::make_shared<AgentState>();
  state->options = std::move(options);
  state->clock = &clock;
  return state;
}

HttpResult<ReplyHead> curl_exchange(AgentState& agent, const CloudRequest& request, std::span<const HttpHeader> headers,
                                    const ReplyReader& reader) {
  if (!translate::curl_global_ready()) return client_failure();
  Lease lease(agent);
  CURL* curl = lease.get();
  if (curl == nullptr) return client_failure();

  std::unique_ptr<curl_slist, ListFree> list(curl_slist_append(nullptr, "Expect:"));
  for (const HttpHeader& header : headers) {
    if (!list) break;
    if (curl_slist* more = curl_slist_append(list.get(), header_line(header).c_str()); more == nullptr) list.reset();
  }
  if (!list) return client_failure();

  Transfer transfer{.agent = agent, .reader = reader, .handle = curl};
  const AgentOptions& options = agent.options;
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer.error);
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // never a proxy from the environment
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);  // its output would show headers, keys among them
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));

  // The agent's roots and nothing else: no CA file or folder of the system's, no native store.
  curl_easy_setopt(curl, CURLOPT_CAINFO, static_cast<char*>(nullptr));
  curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
  // The agent's roots outlive the exchange: libcurl need not copy them for every request.
  curl_blob roots{const_cast<char*>(options.roots.pem().data()), options.roots.pem().size(), CURL_BLOB_NOCOPY};
  curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &roots);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));

  if (options.connect_timeout) curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, whole_ms(*options.connect_timeout));
  if (options.total_timeout) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, whole_ms(*options.total_timeout));
  if (options.response_timeout) {
    transfer.head_deadline = base::deadline_after(agent.clock->now(), *options.response_timeout);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  }
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list.get());
  if (request.method == HttpMethod::Post) {
    static const std::string kNoBody;
    const std::string& sent = request.body ? *request.body : kNoBody;
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, sent.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sent.size()));
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }

  const CURLcode code = curl_easy_perform(curl);
  switch (transfer.stop) {
    case Stop::StatusFailed: return std::unexpected(HttpError{HttpError::Kind::Status, {}, transfer.head.status});
    case Stop::Refused:
    case Stop::Stopped: return std::move(transfer.head);
    case Stop::BadHead:
      return std::unexpected(HttpError{HttpError::Kind::Transfer, "the reply's head is not valid HTTP"});
    case Stop::ReaderThrew: return std::unexpected(HttpError{HttpError::Kind::Reader, "the reply's reader failed"});
    case Stop::None: break;
  }
  if (transfer.head_timed_out) {
    return std::unexpected(HttpError{HttpError::Kind::Timeout, "the reply's head did not come in time"});
  }
  if (code != CURLE_OK) {
    return std::unexpected(HttpError{failure_kind(code), failure_text(transfer, code, request, headers)});
  }
  if (!transfer.head_done)
    return std::unexpected(HttpError{HttpError::Kind::Transfer, "the reply's head is not valid HTTP"});
  return std::move(transfer.head);
}

}  // namespace tavro::cloud::internal
