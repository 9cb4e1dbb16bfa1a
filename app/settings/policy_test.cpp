/*
 * Checks how policy text on disk becomes a `Policy`, how a second file tightens it, and how the
 * result then locks keys, overrides a `Settings` value, filters patches and is reported as a
 * payload. The file tests share a fixture that gives each test its own temporary folder; the
 * others build `Policy` values directly. Comparisons are mostly of whole `Policy` objects, so a
 * field that a case leaves out is expected at its default.
 */
#include "settings/policy.h"

#include <algorithm>
#include <fstream>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settings/patch.h"

namespace tavro::app::settings {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Leaves the switches at their defaults, so comparing with it also shows that reading a day count
// turned no switch on.
Policy days(std::uint32_t n) { return Policy{.notes_keep_days = n}; }

class PolicyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a mutable string
    // and not a path.
    std::string pattern = (fs::temp_directory_path() / "tavro_policy_test_XXXXXX").string();
    // A failure here returns from SetUp at once and the test body is skipped. TearDown still runs,
    // with `dir_` empty, and then removes nothing.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    machine_ = dir_ / "etc" / "policy.json";  // stands in for /etc/tavro/policy.json
    // Only the folder is made; the policy file stays absent until a test calls `put`.
    fs::create_directories(machine_.parent_path());
  }
  void TearDown() override {
    // The error code overload reports a failed removal instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Truncation matters because cases reuse one path: a short text must not keep the tail of a
  // longer one. The stream closes on return, so the reader called next sees all the bytes.
  static void put(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // The value is captured by copy because the returned lambda outlives the parameter. Every other
  // variable name is answered as unset.
  static base::EnvLookup env(std::optional<std::string> tavro_policy) {
    return [tavro_policy](std::string_view name) -> std::optional<std::string> {
      return name == "TAVRO_POLICY" ? tavro_policy : std::nullopt;
    };
  }

  fs::path dir_;
  fs::path machine_;
};

TEST_F(PolicyFileTest, AFileIsReadStrictlyAndFailsClosed) {
  const Policy closed = closed_policy();
  // Unknown keys are tolerated, even twice, and an "offline" nested inside one is not taken for
  // the switch; a known key given twice closes. The day count must be an integer that fits 32
  // bits: 4294967295 is accepted, 4294967296 closes, and both 0 and null mean no limit.
  const std::pair<std::string, Policy> cases[] = {
      {R"({})", Policy{}},
      {R"({"disable_cloud": true, "disable_updates": false})", Policy{.disable_cloud = true}},
      {R"({"offline": true, "future_switch": [1, {"x": null}], "future_switch": 2})", Policy{.offline = true}},
      {R"({"nested": {"offline": 1, "offline": 2}, "disable_lan_names": true})", Policy{.disable_lan_names = true}},
      {R"({"notes_keep_days": 30})", days(30)},
      {R"({"notes_keep_days": 4294967295})", days(4294967295u)},
      {R"({"notes_keep_days": 0})", Policy{}},
      {R"({"notes_keep_days": null})", Policy{}},
      {"", closed},
      {" \n\t ", closed},
      {R"({"disable_cloud": "yes"})", closed},
      {R"({"disable_cloud": null})", closed},
      {R"({"disable_cloud": false, "disable_cloud": false})", closed},
      {R"({"notes_keep_days": -1})", closed},
      {R"({"notes_keep_days": 30.0})", closed},
      {R"({"notes_keep_days": 4294967296})", closed},
      {R"({"notes_keep_days": "30"})", closed},
      {R"([])", closed},
      {R"({"offline": false} trailing)", closed},
      {R"({"offline": false)", closed},
      {std::string(kMaxPolicyFileBytes + 1, ' '), closed},
  };
  for (const auto& [text, expected] : cases) {
    put(machine_, text);
    // The cut to 80 characters keeps the message readable for the oversized case, which is a long
    // run of blanks.
    EXPECT_EQ(read_policy_file(machine_), expected) << text.substr(0, 80);
  }
  EXPECT_EQ(read_policy_file(dir_ / "absent.json"), Policy{});
  // The loop left `machine_` as a regular file, so this path fails because its parent is no
  // folder. That counts as an absent file, not as a broken one.
  EXPECT_EQ(read_policy_file(machine_ / "below a file"), Policy{});
  EXPECT_EQ(read_policy_file(dir_), closed);  // a folder in its place
}

TEST_F(PolicyFileTest, TheSecondFileCanOnlyAddLocks) {
  const fs::path second = dir_ / "deploy.json";
  struct Case {
    std::optional<std::string> machine;  // nullopt: no file
    std::optional<std::string> second;
    Policy expected;
  };
  // A switch is on if either file sets it, and the smaller day count wins: 30 with 7 gives 7. Zero
  // means no limit and so does not take part in that: 30 with 0 stays 30. A broken second file
  // closes everything even when the first is valid.
  const Case cases[] = {
      {std::nullopt, std::nullopt, Policy{}},
      {R"({"disable_cloud": true})", std::nullopt, Policy{.disable_cloud = true}},
      {std::nullopt, R"({"offline": true})", Policy{.offline = true}},
      {R"({"disable_cloud": true, "notes_keep_days": 30})", R"({"disable_cloud": false, "notes_keep_days": 7})",
       Policy{.disable_cloud = true, .notes_keep_days = 7}},
      {R"({"notes_keep_days": 30})", R"({"notes_keep_days": 0})", days(30)},
      {R"({"notes_keep_days": 0})", R"({"notes_keep_days": 9})", days(9)},
      {R"({"disable_updates": true})", "{broken", closed_policy()},
  };
  for (const Case& c : cases) {
    // Each case starts with neither file, since nullopt must mean absent and not left over from
    // the case before. Removing a file that does not exist is no error.
    fs::remove(machine_);
    fs::remove(second);
    if (c.machine) put(machine_, *c.machine);
    if (c.second) put(second, *c.second);
    EXPECT_EQ(load_policy(machine_, env(second.string())), c.expected)
        << c.machine.value_or("-") << " + " << c.second.value_or("-");
  }
  put(machine_, R"({"disable_screen_nearby": true})");
  EXPECT_EQ(load_policy(machine_, env(std::nullopt)), Policy{.disable_screen_nearby = true});
  EXPECT_EQ(load_policy(machine_, env("")), Policy{.disable_screen_nearby = true});
  EXPECT_EQ(load_policy(machine_, env((dir_ / "missing.json").string())), Policy{.disable_screen_nearby = true});
}

TEST_F(PolicyFileTest, TheMachineFileHasAFixedPlace) {
  EXPECT_EQ(policy_path(), fs::path("/etc/tavro/policy.json"));
  EXPECT_EQ(policy_payload(Policy{})["path"], "/etc/tavro/policy.json");
}

TEST(MachinePolicy, LocksFollowTheEffectiveSwitches) {
  EXPECT_THAT(policy_locked_keys(Policy{}), IsEmpty());
  EXPECT_THAT(policy_locked_keys(Policy{.disable_cloud = true}),
              ElementsAre("translation", "boost_recognition", "cloud_api_key", "cloud_refine", "whisper_cloud",
                          "whisper_cloud_voices"));
  EXPECT_THAT(policy_locked_keys(Policy{.disable_lan_names = true}), ElementsAre("phones_trusted_name"));
  // These two switches have no settings key to lock, so the list stays empty.
  EXPECT_THAT(policy_locked_keys(Policy{.disable_updates = true, .disable_screen_nearby = true}), IsEmpty());
  const auto offline = policy_locked_keys(Policy{.offline = true});
  // Six cloud keys, the one LAN name key and "usage_counts" make eight. ElementsAre also fixes
  // their order.
  EXPECT_THAT(offline, ElementsAre("translation", "boost_recognition", "cloud_api_key", "cloud_refine", "whisper_cloud",
                                   "whisper_cloud_voices", "phones_trusted_name", "usage_counts"));
  // A lock naming a key the record does not have would protect nothing, so each name is looked up
  // in the record's own list.
  const auto keys = settings_keys();
  for (std::string_view key : offline) EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
}

TEST(MachinePolicy, ApplyForcesTheSafeValuesAndSaysWhetherAnythingChanged) {
  Settings s = settings_default();
  s.translation = "cloud";
  s.cloud_consent = 1;
  s.boost_recognition = true;
  s.cloud_api_key = "sk-kept";
  s.usage_counts = true;

  EXPECT_FALSE(policy_apply(Policy{}, s));
  EXPECT_EQ(s.translation, "cloud");

  EXPECT_TRUE(policy_apply(Policy{.disable_cloud = true}, s));
  EXPECT_EQ(s.translation, "device");
  EXPECT_FALSE(s.boost_recognition);
  // "cloud_api_key" is a locked key, yet applying the policy leaves the stored value in place.
  EXPECT_EQ(s.cloud_api_key, "sk-kept");
  EXPECT_TRUE(s.usage_counts);
  // A second pass finds the values already forced and reports no change.
  EXPECT_FALSE(policy_apply(Policy{.disable_cloud = true}, s));

  // The cloud values were forced above, so this checks what `offline` adds: `usage_counts` was set
  // by hand and `phones_trusted_name` is true by default.
  EXPECT_TRUE(policy_apply(Policy{.offline = true}, s));
  EXPECT_FALSE(s.usage_counts);
  EXPECT_FALSE(s.phones_trusted_name);
}

TEST(MachinePolicy, LockedKeysLeaveAPatchSilently) {
  const Policy offline{.offline = true};
  const json patch = json::parse(R"({"translation": "cloud", "usage_counts": true, "theme": "dark"})");
  const json allowed = policy_filter_patch(offline, patch);
  EXPECT_EQ(allowed, json::parse(R"({"theme": "dark"})"));
  EXPECT_EQ(policy_filter_patch(Policy{}, patch), patch);

  // The filtered patch must still be a valid one: the theme changes, and the dropped keys stay at
  // their defaults without an error.
  auto patched = settings_patch(settings_default(), allowed);
  ASSERT_TRUE(patched.has_value());
  EXPECT_THAT(patched->changed_keys, ElementsAre("theme"));
  EXPECT_EQ(patched->settings.translation, "device");
  EXPECT_FALSE(patched->settings.usage_counts);
}

TEST(MachinePolicy, ThePayloadShowsTheEffectiveSwitchesAndLocks) {
  EXPECT_EQ(policy_payload(Policy{}), json::parse(R"({
      "disable_cloud": false, "disable_updates": false, "disable_screen_nearby": false,
      "disable_lan_names": false, "offline": false, "notes_keep_days": null, "locked": [],
      "path": "/etc/tavro/policy.json"})"));
  // Only `offline` is set, yet the payload shows the four disable switches as true, because it
  // reports the effective state.
  const json offline = policy_payload(Policy{.offline = true, .notes_keep_days = 14});
  EXPECT_EQ(offline["disable_cloud"], true);
  EXPECT_EQ(offline["disable_updates"], true);
  EXPECT_EQ(offline["disable_screen_nearby"], true);
  EXPECT_EQ(offline["disable_lan_names"], true);
  EXPECT_EQ(offline["notes_keep_days"], 14);
  EXPECT_EQ(offline["locked"].size(), 8u);
}

}  // namespace
}  // namespace tavro::app::settings
