// tavro-catalogue-pin CATALOGUE: pins the hub addresses of a catalogue file and fills in the published sizes
// and digests it leaves empty, from the publishers' records, rewriting the file in place. Run online by a
// maintainer through tools/catalogue-pin. TAVRO_PIN_HOSTS="hub github raw api" points at other publishers (a
// test server); SSL_CERT_FILE adds roots.
#include <cstdio>
#include <sstream>
#include <string>

#include "base/clock.h"
#include "base/files.h"
#include "cloud/trust_roots.h"
#include "models/fetch/publisher_ask.h"
#include "models/pin/catalogue_pin.h"

int main(int argc, char** argv) {
  namespace models = tavro::models;
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavro-catalogue-pin CATALOGUE\n");
    return 2;
  }
  const std::string path = argv[1];
  auto text = tavro::base::read_file(path, std::size_t{1} << 20);
  if (!text) {
    std::fprintf(stderr, "catalogue-pin: %s: %s\n", path.c_str(), text.error().message.c_str());
    return 1;
  }
  models::PublisherHosts hosts;
  if (const char* other = std::getenv("TAVRO_PIN_HOSTS")) {
    std::istringstream words(other);
    words >> hosts.hub >> hosts.github >> hosts.raw >> hosts.github_api;
  }
  models::DownloadClientSettings settings;
  auto roots = tavro::cloud::trust_roots_with_cert_file(tavro::cloud::TrustRoots::built_in());
  if (!roots) {
    std::fprintf(stderr, "catalogue-pin: %s\n", roots.error().message.c_str());
    return 1;
  }
  settings.roots = *roots;
  const tavro::cloud::HttpAgent agent = models::record_agent(settings, tavro::base::system_clock());
  models::PinCounts counts;
  auto pinned = models::pin_catalogue(*text, agent, hosts, counts);
  if (!pinned) {
    std::fprintf(stderr, "catalogue-pin: %s\n", pinned.error().message.c_str());
    return 1;
  }
  if (auto written = tavro::base::write_file_atomic(path, *pinned); !written) {
    std::fprintf(stderr, "catalogue-pin: %s: %s\n", path.c_str(), written.error().message.c_str());
    return 1;
  }
  std::printf("catalogue-pin: %zu addresses pinned, %zu files filled in, %zu left at no known publisher\n",
              counts.addresses, counts.filled, counts.left);
  return 0;
}
