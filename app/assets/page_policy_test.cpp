#include "assets/page_policy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::app::assets {
namespace {

using ::testing::HasSubstr;

TEST(PagePolicy, AddsTheScriptHashesToScriptSrc) {
  EXPECT_EQ(page_policy({}), kContentSecurityPolicy);
  const std::vector<std::string_view> hashes = {"'sha256-AAAA'", "'sha256-BBBB'"};
  EXPECT_EQ(page_policy(hashes),
            "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self' "
            "'sha256-AAAA' 'sha256-BBBB'");
}

TEST(PolicyMetaInsert, ThePolicyComesFirstInTheHead) {
  const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'\">";
  struct Case {
    std::string html;
    std::string page;
  };
  const std::vector<Case> cases = {
      {"<html><head><meta charset=utf-8></head></html>", "<html><head>" + meta + "<meta charset=utf-8></head></html>"},
      {"<HTML><HEAD lang=\"ko\">x</HEAD>", "<HTML><HEAD lang=\"ko\">" + meta + "x</HEAD>"},
      {"<header></header><head>\n<title>t</title>", "<header></header><head>" + meta + "\n<title>t</title>"},
  };
  for (const auto& c : cases) {
    auto page = policy_meta_insert(c.html, "default-src 'self'");
    ASSERT_TRUE(page) << c.html;
    EXPECT_EQ(*page, c.page);
  }
}

TEST(PolicyMetaInsert, RefusesPagesThatCannotTakeIt) {
  struct Case {
    std::string html;
    std::string policy;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"<html><body>no head</body></html>", "default-src 'self'", "the page has no <head>"},
      {"<header>only a header</header>", "default-src 'self'", "the page has no <head>"},
      {"<head><meta http-equiv=\"content-security-policy\" content=\"x\"></head>", "default-src 'self'",
       "the page has a policy of its own"},
      {"<head></head>", "default-src 'self'\"><script>", "the policy cannot be written as an attribute"},
  };
  for (const auto& c : cases) {
    auto page = policy_meta_insert(c.html, c.policy);
    ASSERT_FALSE(page) << c.html;
    EXPECT_EQ(page.error().message, c.error);
  }
}

}  // namespace
}  // namespace tavro::app::assets
