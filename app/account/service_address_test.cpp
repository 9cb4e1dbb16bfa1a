/*
 * Checks how a service address is chosen and cleaned, first on address_from directly with a table
 * of values, then through the two lookups over a fake environment.
 */
#include "account/service_address.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::account {
namespace {

TEST(ServiceAddress, TheVariableOrTheDefaultWhenHttps) {
  struct Case {
    std::optional<std::string> value;
    std::string fallback;
    std::optional<std::string> address;
  };
  // Each row gives the variable, the default and the expected address. Rows that expect none
  // despite a usable default show that a set but unusable value does not fall back, while the row
  // with invalid UTF-8 shows the one kind of set value that does.
  const std::vector<Case> cases = {
      {std::nullopt, "", std::nullopt},  // no variable and no built-in address: not configured
      {std::nullopt, "https://built.in/", "https://built.in"},
      {"https://acc.example", "", "https://acc.example"},
      {"https://acc.example/", "", "https://acc.example"},
      {"https://acc.example//", "https://built.in", "https://acc.example"},
      {"https://acc.example/v/", "", "https://acc.example/v"},
      {"", "https://built.in", std::nullopt},  // set but empty: off, never the default
      {"/", "https://built.in", std::nullopt},
      {"http://acc.example", "https://built.in", std::nullopt},
      {"HTTPS://acc.example", "https://built.in", std::nullopt},
      {" https://acc.example", "", std::nullopt},
      {"https://acc\xff.example", "https://built.in", "https://built.in"},  // not UTF-8: as if unset
  };
  for (const Case& c : cases) {
    // Names the failing row by its inputs, since all rows share one expectation.
    SCOPED_TRACE(c.value.value_or("(unset)") + " | " + c.fallback);
    EXPECT_EQ(address_from(c.value, c.fallback), c.address);
  }
}

TEST(ServiceAddress, EachAddressHasItsVariable) {
  std::map<std::string, std::string> env = {{"TAVRO_ACCOUNT_SERVER", "https://acc.example/"},
                                            {"TAVRO_SITE_URL", "http://site.example"}};
  // Captures the map by reference, so the edits to `env` further down are seen by the next lookup
  // without building a new one.
  const base::EnvLookup lookup = [&env](std::string_view name) -> std::optional<std::string> {
    const auto found = env.find(std::string(name));
    return found == env.end() ? std::nullopt : std::optional(found->second);
  };
  EXPECT_EQ(service_base_url(lookup), "https://acc.example");
  EXPECT_EQ(site_url(lookup), std::nullopt);
  env["TAVRO_SITE_URL"] = "https://site.example";
  EXPECT_EQ(site_url(lookup), "https://site.example");  // read afresh
  env.clear();
  EXPECT_EQ(service_base_url(lookup), std::nullopt);  // this build has no built-in address
}

}  // namespace
}  // namespace tavro::app::account
