// The nearby share's request head, as a phone's browser (or anyone on the network) sends it: the head parser,
// then what the routes read from its target and headers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "sharing/common/request_values.h"
#include "sharing/nearby/nearby_request.h"

using namespace tavro::app::sharing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tavro::fuzz::text_of(data, size);
  const std::optional<ParsedHead> head = nearby_head_parse(bytes);
  if (!head) return 0;
  const NearbyRequest& request = head->request;
  TAVRO_FUZZ_CHECK(head->body_length <= kBodyLimit);
  TAVRO_FUZZ_CHECK(request.method.find(' ') == std::string::npos);
  TAVRO_FUZZ_CHECK(request.target.find(' ') == std::string::npos);
  for (const auto& [name, value] : request.headers) {
    TAVRO_FUZZ_CHECK(!name.empty());
    TAVRO_FUZZ_CHECK(header_value(request.headers, name).has_value());
  }
  const std::string_view target = request.target;
  const std::size_t question = target.find('?');
  const std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  for (std::string_view name : {"v", "rev", "lang", "audio", "up", "line"}) {
    if (const std::optional<std::string_view> value = query_param(query, name)) (void)parse_unsigned(*value);
  }
  if (const std::optional<std::string_view> length = header_value(request.headers, "Content-Length")) {
    TAVRO_FUZZ_CHECK(parse_unsigned(*length) == head->body_length);
  }
  return 0;
}
