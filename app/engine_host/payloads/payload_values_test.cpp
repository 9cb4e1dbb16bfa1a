/*
 * Pins the written form of single values: the helpers' results are dumped and compared with exact
 * strings, so a change in widening, escaping or null handling shows up as a text difference.
 */
#include "engine_host/payloads/payload_values.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "base/json.h"

namespace tavro::app::engine_host {
namespace {

// The id 4294967297 is 2^32 + 1 and would come out as 1 if cut to 32 bits. The largest 64-bit
// value shows that integers do not pass through a double, which could not hold it exactly.
TEST(PayloadValues, NumbersKeepTheirExactFormOrBecomeNull) {
  struct Case {
    nlohmann::json value;
    const char* written;
  };
  const Case cases[] = {
      {json_number(0.1f), "0.10000000149011612"},  // widened to 64 bits, not re-rounded to 0.1
      {json_number(0.1), "0.1"},
      {json_number(std::numeric_limits<double>::infinity()), "null"},
      {json_number(-std::numeric_limits<float>::infinity()), "null"},
      {json_number(std::numeric_limits<double>::quiet_NaN()), "null"},
      {json_optional(std::optional<std::uint64_t>(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615"},
      {json_optional(std::optional<std::uint32_t>()), "null"},
      {json_ids(std::vector<std::uint64_t>{(1ull << 32) + 1, 0}), "[4294967297,0]"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::dump_json(c.value), c.written);
}

TEST(PayloadValues, TextsAlwaysSerialise) {
  struct Case {
    std::string text;
    const char* written;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"안녕 \"quoted\"\n", R"("안녕 \"quoted\"\n")"},
      {"bad \xff byte", "\"bad \xEF\xBF\xBD byte\""},  // invalid UTF-8 becomes U+FFFD
      {"cut \xE3\x81", "\"cut \xEF\xBF\xBD\""},        // so does a sequence cut short
  };
  for (const Case& c : cases) {
    const nlohmann::json value = json_text(c.text);
    EXPECT_EQ(base::dump_json(value), c.written);
    // dump throws on invalid UTF-8 by default, so this line fails if a raw bad byte got through,
    // whatever base::dump_json does with one.
    EXPECT_EQ(value.dump(), c.written);  // nlohmann's own strict writer takes it too
  }
  EXPECT_EQ(json_optional_text(std::nullopt), nullptr);
}

}  // namespace
}  // namespace tavro::app::engine_host
