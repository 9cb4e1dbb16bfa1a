#include "os/update/release_manifest.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::os {
namespace {

std::string manifest(const std::string& version, const std::string& extra = "",
                     const std::string& url = "https://updates.example/tavro_1.2.0_amd64.deb") {
  return R"({"version": ")" + version + R"(")" + extra + R"(, "platforms": {"linux-x86_64": {"url": ")" + url +
         R"(", "signature": "c2ln"}}})";
}

TEST(ReleaseManifest, ReadsTheReleaseOfThisPlatform) {
  const auto release = release_manifest_parse(
      manifest("1.2.0-rc.1", R"(, "notes": "<b>Faster</b> captions", "pub_date": "2026-12-30T10:00:00.50+09:00")"));
  ASSERT_TRUE(release) << release.error().message;
  EXPECT_EQ(release->version_text, "1.2.0-rc.1");
  EXPECT_EQ(release->version.pre_release, "rc.1");
  EXPECT_EQ(release->notes, "<b>Faster</b> captions");  // a text: the pages show it as text
  ASSERT_TRUE(release->date);
  EXPECT_EQ(release_date_text(*release->date), "2026-12-30 10:00:00.5 +09:00:00");
  EXPECT_EQ(release->url, "https://updates.example/tavro_1.2.0_amd64.deb");
  EXPECT_EQ(release->signature, "c2ln");

  const auto plain = release_manifest_parse(manifest("1.2.0", R"(, "notes": null)"));
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_EQ(plain->notes, std::nullopt);
  EXPECT_EQ(plain->date, std::nullopt);
}

TEST(ReleaseManifest, BadManifestsSayWhatIsWrong) {
  struct Case {
    std::string name;
    std::string text;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"not JSON", "<html>", "not JSON"},
      {"an array", "[1]", "not JSON"},
      {"huge", std::string(kManifestMost + 1, ' '), "too large"},
      {"no version", R"({"platforms": {}})", "no version"},
      {"a number as version", R"({"version": 1})", "no version"},
      {"a prefixed version", manifest("v1.2.0"), "the version is not a semantic version"},
      {"two numbers", manifest("1.2"), "the version is not a semantic version"},
      {"notes as a list", manifest("1.2.0", R"(, "notes": ["a"])"), "the notes are not a text"},
      {"a date without a zone", manifest("1.2.0", R"(, "pub_date": "2026-12-30T10:00:00")"), "the date is not valid"},
      {"the 30th of February", manifest("1.2.0", R"(, "pub_date": "2026-02-30T10:00:00Z")"), "the date is not valid"},
      {"no platforms", R"({"version": "1.2.0"})", "no release for this platform"},
      {"only another platform", R"({"version": "1.2.0", "platforms": {"windows-x86_64": {"url": "https://a/b"}}})",
       "no release for this platform"},
      {"an http address", manifest("1.2.0", "", "http://updates.example/t.deb"), "the download address is not https"},
      {"an address with a blank", manifest("1.2.0", "", "https://updates.example/t .deb"),
       "the download address is not https"},
      {"no signature", R"({"version": "1.2.0", "platforms": {"linux-x86_64": {"url": "https://a/b"}}})",
       "no signature"},
  };
  for (const Case& c : cases) {
    const auto release = release_manifest_parse(c.text);
    ASSERT_FALSE(release) << c.name;
    EXPECT_EQ(release.error().message, "the update manifest is not valid: " + c.reason) << c.name;
  }
}

TEST(ReleaseDate, OneFixedTextForEveryFormRfc3339Allows) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2026-12-30T10:00:00Z", "2026-12-30 10:00:00.0 +00:00:00"},
      {"2026-12-30t10:00:00z", "2026-12-30 10:00:00.0 +00:00:00"},
      {"2026-12-30 23:59:59.123456789-05:30", "2026-12-30 23:59:59.123456789 -05:30:00"},
      {"2024-02-29T00:00:00.000Z", "2024-02-29 00:00:00.0 +00:00:00"},
  };
  for (const auto& [text, shown] : cases) {
    const auto date = release_date_parse(text);
    ASSERT_TRUE(date) << text;
    EXPECT_EQ(release_date_text(*date), shown) << text;
  }
  for (const std::string bad : {"2026-12-30", "2026-13-01T00:00:00Z", "2025-02-29T00:00:00Z", "2026-12-30T24:00:00Z",
                                "2026-12-30T10:00:00.Z", "2026-12-30T10:00:00+0900", "2026-12-30T10:00:00 UTC"}) {
    EXPECT_EQ(release_date_parse(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace tavro::app::os
