/*
 * Carries out one blocking HTTP request per call through libcurl, collecting the whole answer or
 * passing it on in pieces. Both entry points let prepare() fill a Transfer on their own stack, add
 * their write callback and perform the request. A callback refuses data by returning 0, which
 * libcurl reports as a plain write error, so it first sets a flag in the Transfer, and the flags
 * are looked at before libcurl's code.
 */
#include "translate/server/http_client.h"

#include <algorithm>
#include <climits>
#include <memory>

#include <curl/curl.h>

#include "translate/server/curl_global.h"

namespace tavro::translate::internal {

namespace {

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

constexpr long kStreamBuffer = 8192;

// Rounds up and never gives 0, which libcurl takes as no time limit: 1.2 ms becomes 2, and a zero
// or negative timeout becomes 1.
long timeout_ms(std::chrono::nanoseconds timeout) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(timeout, std::chrono::nanoseconds(0))).count();
  return static_cast<long>(std::clamp<std::int64_t>(ms, 1, LONG_MAX));
}

// What one transfer carries into libcurl's callbacks.
struct Transfer {
  HeaderList headers;  // before the handle, which uses it until it is cleaned up
  Easy curl;
  char error[CURL_ERROR_SIZE] = {};
  // Whole answers:
  std::string body;
  std::size_t max_body = 0;
  bool too_large = false;
  // Streamed answers:
  const std::function<bool(std::string_view)>* on_data = nullptr;
  bool status_checked = false;
  bool bad_status = false;
  bool stopped = false;
};

std::size_t write_whole(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Exactly max_body bytes are accepted: with a limit of 10 and 8 bytes held, 2 more pass and 3
  // end the transfer.
  if (transfer->body.size() + n > transfer->max_body) {
    transfer->too_large = true;
    return 0;
  }
  // An exception must not travel through libcurl's C code, so it becomes a refusal here.
  try {
    transfer->body.append(data, n);
  } catch (...) {
    transfer->too_large = true;
    return 0;
  }
  return n;
}

std::size_t write_streamed(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // The headers come before the body, so the status is known at the first piece. Any status but
  // 200 ends the transfer there, and on_data never sees the body of an error answer.
  if (!transfer->status_checked) {
    transfer->status_checked = true;
    long status = 0;
    curl_easy_getinfo(transfer->curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
      transfer->bad_status = true;
      return 0;
    }
  }
  bool go_on = false;
  try {
    go_on = (*transfer->on_data)(std::string_view(data, n));
  } catch (...) {
    go_on = false;
  }
  if (!go_on) {
    transfer->stopped = true;
    return 0;
  }
  return n;
}

constexpr std::string_view kCannotStart = "the HTTP client could not start";

// Sets what both kinds of transfer share. `request` must stay alive and unchanged until the
// transfer is over, because libcurl copies the URL but not the POST body.
[[nodiscard]] Result<void> prepare(Transfer& transfer, const HttpRequest& request) {
  if (!curl_global_ready()) return fail(ErrorKind::Unavailable, std::string(kCannotStart));
  transfer.curl.reset(curl_easy_init());
  if (!transfer.curl) return fail(ErrorKind::Unavailable, std::string(kCannotStart));
  CURL* curl = transfer.curl.get();
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer.error);
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // a proxy from the environment must not see loopback traffic
  // Keeps libcurl from using signals for its timeouts, which would not suit a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  const long ms = timeout_ms(request.timeout);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);

  // A name with nothing after the colon removes that header, so libcurl does not hold back a
  // larger POST body to wait for a "100 Continue".
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  if (headers != nullptr && !request.bearer.empty()) {
    const std::string authorization = "Authorization: Bearer " + request.bearer;
    curl_slist* more = curl_slist_append(headers, authorization.c_str());
    // A failed append returns null and leaves the old list as it was, so it has to be freed here.
    if (more == nullptr) {
      curl_slist_free_all(headers);
      headers = nullptr;
    }
  }
  if (headers != nullptr && request.post) {
    const std::string content_type = "Content-Type: " + request.content_type;
    // Appending to a list that is not empty returns the same head, so the result is needed only to
    // notice a failure.
    if (curl_slist_append(headers, content_type.c_str()) == nullptr) {
      curl_slist_free_all(headers);
      headers = nullptr;
    }
  }
  if (headers == nullptr) return fail(ErrorKind::Unavailable, std::string(kCannotStart));
  // From here the Transfer owns the list; the raw pointer stays valid for the option below.
  transfer.headers.reset(headers);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (request.post) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    // The explicit size lets the body contain zero bytes, at which libcurl would otherwise end it.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }
  return {};
}

// transfer_error: libcurl's words for a failed transfer; its code says what a caller can do about it.
Error transfer_error(const Transfer& transfer, CURLcode code) {
  // libcurl fills the error buffer for some failures only; otherwise the general text for the code
  // is used.
  std::string text = transfer.error[0] != '\0' ? std::string(transfer.error) : curl_easy_strerror(code);
  // Makes every timeout message contain "timed out", whatever words libcurl chose.
  if (code == CURLE_OPERATION_TIMEDOUT && text.find("timed out") == std::string::npos) text = "timed out: " + text;
  ErrorKind kind = ErrorKind::Io;
  if (code == CURLE_OPERATION_TIMEDOUT) {
    kind = ErrorKind::Timeout;
  } else if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST) {
    kind = ErrorKind::Unavailable;
  }
  return Error{kind, std::move(text)};
}

long status_of(const Transfer& transfer) {
  long status = 0;
  curl_easy_getinfo(transfer.curl.get(), CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace

Result<HttpAnswer> http_fetch(const HttpRequest& request, std::size_t max_body) {
  Transfer transfer;
  TAVRO_TRY(prepare(transfer, request));
  transfer.max_body = max_body;
  curl_easy_setopt(transfer.curl.get(), CURLOPT_WRITEFUNCTION, &write_whole);
  curl_easy_setopt(transfer.curl.get(), CURLOPT_WRITEDATA, &transfer);
  const CURLcode code = curl_easy_perform(transfer.curl.get());
  // Comes before the check of `code`: a refused piece also gives a libcurl error, which would
  // otherwise be returned as an Io error.
  if (transfer.too_large) {
    return fail(ErrorKind::InvalidInput, "the answer is larger than " + std::to_string(max_body) + " bytes");
  }
  if (code != CURLE_OK) return std::unexpected(transfer_error(transfer, code));
  return HttpAnswer{status_of(transfer), std::move(transfer.body)};
}

Result<HttpStreamed> http_stream(const HttpRequest& request,
                                 const std::function<bool(std::string_view chunk)>& on_data) {
  Transfer transfer;
  TAVRO_TRY(prepare(transfer, request));
  transfer.on_data = &on_data;
  curl_easy_setopt(transfer.curl.get(), CURLOPT_BUFFERSIZE, kStreamBuffer);
  curl_easy_setopt(transfer.curl.get(), CURLOPT_WRITEFUNCTION, &write_streamed);
  curl_easy_setopt(transfer.curl.get(), CURLOPT_WRITEDATA, &transfer);
  const CURLcode code = curl_easy_perform(transfer.curl.get());
  if (transfer.bad_status) return HttpStreamed{status_of(transfer), false};
  // The status can be given as 200 without asking, since on_data is called only after that check
  // has passed.
  if (transfer.stopped) return HttpStreamed{200, true};
  if (code != CURLE_OK) return std::unexpected(transfer_error(transfer, code));
  // An answer without a body never reaches write_streamed, so a 404 with an empty body arrives
  // here, and its status is read from the handle.
  return HttpStreamed{status_of(transfer), false};
}

}  // namespace tavro::translate::internal
