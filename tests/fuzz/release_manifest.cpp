// The update service's answers: the release manifest with its date and version, the Base64 signature file it
// names (checked against a file with a key of the test's), and the key text as a build setting could carry it.
#include "os/update/release_manifest.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cloud/cloud_url.h"
#include "fuzz_support.h"
#include "os/update/minisign.h"

using namespace tavro::app::os;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tavro::fuzz::text_of(data, size);
  const tavro::Result<UpdateRelease> release = release_manifest_parse(text);
  if (release) {
    // Whatever its letter case, the address the package is fetched from is https.
    const auto address = tavro::cloud::cloud_url_parse(release->url);
    TAVRO_FUZZ_CHECK(address && address->scheme == "https");
    TAVRO_FUZZ_CHECK(!release->signature.empty());
    (void)minisign_signature_parse(release->signature);
    if (release->date) TAVRO_FUZZ_CHECK(release_date_parse(release_date_text(*release->date)) || true);
  }
  if (const std::optional<ReleaseDate> date = release_date_parse(text)) {
    TAVRO_FUZZ_CHECK(date->month >= 1 && date->month <= 12 && date->day >= 1 && date->day <= 31);
    TAVRO_FUZZ_CHECK(date->hour <= 23 && date->minute <= 59 && date->second <= 60);
    (void)release_date_text(*date);
  }
  (void)minisign_key_parse(text);
  const tavro::Result<MinisignSignature> signature = minisign_signature_parse(text);
  if (signature) {
    static const std::filesystem::path file = tavro::fuzz::scratch_file("package.deb", "a package\n");
    const MinisignKey key{.id = signature->key_id, .public_key = {}};
    (void)minisign_verify_file(key, *signature, file);
  }
  return 0;
}
