// The nearby share's request head, as a phone's browser (or anyone on the network) sends it: the strict head reader,
// then what the routes read from its target and headers.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "fuzz_support.h"
#include "net/request_head.h"
#include "net/request_values.h"

namespace net = tavro::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tavro::fuzz::text_of(data, size);
  const std::expected<net::RequestHead, net::HttpReply> head = net::request_head_read(bytes, net::kStrictHead);
  if (!head) {
    TAVRO_FUZZ_CHECK(head.error().status == net::kBadRequest);
    return 0;
  }
  const net::Request& request = head->request;
  TAVRO_FUZZ_CHECK(head->body_length <= net::kStrictHead.body_limit);
  TAVRO_FUZZ_CHECK(request.method.find(' ') == std::string::npos);
  TAVRO_FUZZ_CHECK(request.target.find(' ') == std::string::npos);
  for (const auto& [name, value] : request.headers) {
    TAVRO_FUZZ_CHECK(!name.empty());
    TAVRO_FUZZ_CHECK(net::header_value(request.headers, name).has_value());
  }
  const std::string_view target = request.target;
  const std::size_t question = target.find('?');
  const std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  for (std::string_view name : {"v", "rev", "lang", "audio", "up", "line"}) {
    if (const std::optional<std::string_view> value = net::query_param(query, name)) (void)net::parse_unsigned(*value);
  }
  if (const std::optional<std::string_view> length = net::header_value(request.headers, "Content-Length")) {
    TAVRO_FUZZ_CHECK(net::parse_unsigned(*length) == head->body_length);
  }
  return 0;
}
