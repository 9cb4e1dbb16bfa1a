// What another computer's phones server answers to this program in connected mode, and the link the user
// scans or types to join it: the answer reader with and without a read error, and the link parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "sharing/connected/answer.h"
#include "sharing/connected/link.h"

using namespace tavro::app::sharing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tavro::fuzz::text_of(data, size);
  const auto clean = answer_parse(bytes, std::nullopt);
  if (clean) {
    TAVRO_FUZZ_CHECK(clean->status >= 0 && clean->status <= 999);
    TAVRO_FUZZ_CHECK(clean->body.size() <= bytes.size());
  }
  (void)answer_parse(bytes, ReadError{.text = "stream truncated", .unexpected_eof = true});
  (void)answer_parse(bytes, ReadError{.text = "timed out", .unexpected_eof = false});
  (void)keep_token_chars(bytes, 64);
  for (const bool loopback : {false, true}) {
    if (const std::optional<ParsedLink> link = link_parse(bytes, kLinkZoneSuffix, loopback)) {
      TAVRO_FUZZ_CHECK(link->room_key.size() == 32);
      TAVRO_FUZZ_CHECK(!link->host.empty() && link->address.starts_with(link->host));
    }
  }
  return 0;
}
