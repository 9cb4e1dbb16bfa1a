/*
 * Checks which source the computer's name comes from, how it is cleaned and cut, and how the host
 * is taken from the address.
 */
#include "sharing/phones/computer_name.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::sharing {
namespace {

// The lambda owns its map, so the lookup stays valid after the caller's map is gone, and a name
// not in the map reads as unset.
base::EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    const auto found = values.find(std::string(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

TEST(ComputerName, TheFirstNameSetWithTheHostOfTheAddress) {
  struct Case {
    std::string name;
    std::map<std::string, std::string> env;
    std::optional<std::string> system;
    std::string want;
  };
  // The system name is "sys" in the empty and white space cases too, which shows that a set but
  // blank variable does not fall through to it. The literal after \x7f is split because the C that
  // follows would be read as another hex digit.
  const std::vector<Case> cases = {
      {"COMPUTERNAME first", {{"COMPUTERNAME", "OFFICE-PC"}, {"HOSTNAME", "box"}}, "sys", "OFFICE-PC (192.168.1.20)"},
      {"then HOSTNAME", {{"HOSTNAME", "box"}}, "sys", "box (192.168.1.20)"},
      {"then the system's host name", {}, "sys", "sys (192.168.1.20)"},
      {"a name that is not UTF-8 counts as missing",
       {{"COMPUTERNAME", "PC\xff"}, {"HOSTNAME", "box"}},
       "sys",
       "box (192.168.1.20)"},
      {"no name: the host alone", {}, std::nullopt, "192.168.1.20"},
      {"an empty name: the host alone", {{"COMPUTERNAME", ""}}, "sys", "192.168.1.20"},
      {"a name of white space: the host alone", {{"COMPUTERNAME", " \u3000 "}}, "sys", "192.168.1.20"},
      {"control characters are skipped, white space trimmed",
       {{"COMPUTERNAME",
         " A\tB\x7f"
         "C\u0085D "}},
       "sys",
       "ABCD (192.168.1.20)"},
      {"40 characters kept", {{"COMPUTERNAME", std::string(50, 'x')}}, "sys", std::string(40, 'x') + " (192.168.1.20)"},
      {"characters, not bytes", {{"COMPUTERNAME", "사무실컴퓨터"}}, "sys", "사무실컴퓨터 (192.168.1.20)"},
  };
  for (const Case& c : cases) EXPECT_EQ(computer_name(env_of(c.env), c.system, "192.168.1.20:51234"), c.want) << c.name;
  // An address without a port is used whole.
  EXPECT_EQ(computer_name(env_of({{"COMPUTERNAME", "PC"}}), std::nullopt, "10.0.0.7"), "PC (10.0.0.7)");
}

TEST(ComputerName, TheSystemsNameStandsInLast) {
  // The real host name differs between machines, so only the shape of the answer is checked.
  const std::string named = computer_name(env_of({}), "127.0.0.1:80");
  EXPECT_TRUE(named == "127.0.0.1" || named.ends_with(" (127.0.0.1)")) << named;
}

}  // namespace
}  // namespace tavro::app::sharing
