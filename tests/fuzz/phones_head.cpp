// The phones server's request head, as a phone's browser or another computer in connected mode sends it: the
// end of the head in the bytes read so far, the head parser with its answers, and the query the routes read.
#include "sharing/phones/request/phones_head.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "sharing/common/request_values.h"

using namespace tavro::app::sharing;

namespace {

void parse(std::string_view head) {
  const std::expected<PhonesHead, SharingReply> parsed = phones_head_parse(head);
  if (!parsed) {
    TAVRO_FUZZ_CHECK(!parsed.error().status.starts_with("200"));
    return;
  }
  TAVRO_FUZZ_CHECK(parsed->body_length <= kPhonesBodyLimit);
  const std::string_view target = parsed->target;
  const std::size_t question = target.find('?');
  const std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  for (std::string_view name : {"d", "lang", "rev", "after", "free", "end"}) {
    if (const std::optional<std::string_view> value = query_param(query, name)) (void)parse_unsigned(*value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tavro::fuzz::text_of(data, size);
  // As the connection calls it: the bytes up to the blank line; and as anything else may: all of them.
  if (const std::optional<std::size_t> end = head_end(bytes)) {
    TAVRO_FUZZ_CHECK(*end <= bytes.size() && bytes.substr(*end - 4, 4) == "\r\n\r\n");
    parse(bytes.substr(0, *end));
  }
  parse(bytes);
  return 0;
}
