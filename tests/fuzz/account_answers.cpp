// The maker's account service's answers: the first two bytes of the input are the HTTP status, the rest the
// body; read as every call reads its answer, then by each call's record reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "account/account_client.h"
#include "fuzz_support.h"

using namespace tavro::account;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto status = static_cast<std::uint16_t>((data[0] << 8 | data[1]) % 1000);
  const AccountResult<nlohmann::json> answer = account_answer_read(status, tavro::fuzz::text_of(data + 2, size - 2));
  if (!answer) {
    (void)answer.error();
    return 0;
  }
  TAVRO_FUZZ_CHECK(status >= 200 && status <= 299);
  (void)providers_read(*answer);
  (void)signed_in_read(*answer);
  (void)team_glossary_read(*answer);
  (void)lan_certificate_read(*answer);
  (void)lan_name_read(*answer);
  (void)count_read(*answer, "stored");
  (void)usage_counted_read(*answer);
  return 0;
}
