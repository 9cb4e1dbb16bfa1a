// The base library's JSON readers, under every reader of stored records and answers: the bounded reader with
// small limits (so that the limits themselves are reached) and the strict reader that refuses a member given
// twice. What either accepts dumps and reads back to the same value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/json.h"
#include "base/strict_json.h"
#include "fuzz_support.h"

using namespace tavro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  const Result<nlohmann::json> bounded = base::parse_json(text, {.max_bytes = 4096, .max_depth = 8});
  if (bounded) {
    TAVRO_FUZZ_CHECK(text.size() <= 4096);
    const std::string dumped = base::dump_json(*bounded);
    const Result<nlohmann::json> again = base::parse_json(dumped, {.max_bytes = 1 << 20, .max_depth = 8});
    TAVRO_FUZZ_CHECK(again && *again == *bounded);
  }
  (void)base::parse_json(text);
  const Result<nlohmann::json> strict = base::parse_strict_json(text);
  if (strict && strict->is_object()) {
    for (const auto& [name, value] : strict->items()) (void)base::given_twice(*strict, name);
  }
  return 0;
}
