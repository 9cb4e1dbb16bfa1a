#include "setup/model_credits.h"

#include <gtest/gtest.h>

#include "models/manifest.h"

namespace tavro::app::setup {
namespace {

using nlohmann::json;

models::Component credited(std::string id, std::string name, std::string license,
                           std::optional<std::string> platform = std::nullopt, bool phone = false) {
  return {.id = id,
          .phone = phone,
          .platform = platform,
          .name = name,
          .license = license,
          .license_url = "https://example.net/" + license,
          .credit = "by " + name};
}

TEST(ModelCreditEntries, OnePerNameAndLicenceOfThisPlatform) {
  const models::Manifest catalogue{{
      credited("a-cpu", "Server", "MIT", std::string("linux-x86_64")),
      credited("a-gpu", "Server", "MIT", std::string("linux-x86_64")),  // same name and licence: once
      credited("a-win", "Windows server", "MIT", std::string("windows-x86_64")),
      credited("b", "Recognizer", "CC-BY-4.0"),
      credited("b-phone", "Phone recognizer", "CC-BY-4.0", std::nullopt, true),
      credited("c", "Recognizer", "Apache-2.0"),  // same name, another licence
  }};
  EXPECT_EQ(model_credit_entries(catalogue, "linux-x86_64"), json::parse(R"([
              {"bundled": false, "credit": "by Server", "license": "MIT", "name": "Server",
               "url": "https://example.net/MIT"},
              {"bundled": false, "credit": "by Recognizer", "license": "CC-BY-4.0", "name": "Recognizer",
               "url": "https://example.net/CC-BY-4.0"},
              {"bundled": false, "credit": "by Recognizer", "license": "Apache-2.0", "name": "Recognizer",
               "url": "https://example.net/Apache-2.0"}])"));
  EXPECT_EQ(model_credit_entries({}, "linux-x86_64"), json::array());
}

TEST(ModelCreditEntries, TheCataloguesOwnCreditsAreEachListedOnce) {
  const json entries = model_credit_entries(models::manifest(), "linux-x86_64");
  ASSERT_FALSE(entries.empty());
  std::set<std::pair<std::string, std::string>> seen;
  for (const json& entry : entries) EXPECT_TRUE(seen.emplace(entry["name"], entry["license"]).second) << entry;
}

}  // namespace
}  // namespace tavro::app::setup
