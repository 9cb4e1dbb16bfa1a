// Pages served on tavro://app from an asset map, in a real web view: the request-path rules as the web engine
// sends requests, the policy in every page, and a page that cannot leave the program's origin.
#include "ui/page_host/page_scheme.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <chrono>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "embedded/asset_test_map.h"
#include "tests/ui/spin_until.h"
#include "ui/page_host/page_profile.h"
#include "ui/page_host/program_page.h"

namespace tavro::app::ui {
namespace {

using std::chrono::milliseconds;
using tavro::testing::spin_until;
using ::testing::HasSubstr;

TEST(PageUrl, TheProgramsPagesAndNothingElse) {
  EXPECT_EQ(page_url("setup.html"), QUrl("tavro://app/setup.html"));
  EXPECT_EQ(page_url("settings.html#about"), QUrl("tavro://app/settings.html#about"));
  EXPECT_EQ(page_url(""), QUrl("tavro://app/"));
  for (const char* address : {"https://example.org/", "about:blank", "file:///etc/passwd", "//example.org/x",
                              "javascript:alert(1)", "tavro://other/x.html"}) {
    EXPECT_EQ(page_url(address), std::nullopt) << address;
  }
  EXPECT_TRUE(url_is_own(QUrl("tavro://app/index.html")));
  EXPECT_FALSE(url_is_own(QUrl("tavro://app:8080/index.html")));
  EXPECT_FALSE(url_is_own(QUrl("https://app/index.html")));
}

class PageSchemeTest : public ::testing::Test {
 protected:
  PageSchemeTest() {
    page_profile_prepare(*profile, embedded::asset_test_map());
    view.setPage(new ProgramPage(profile.get(), "settings", &view));
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, [this](bool ok) { loaded = ok; });
  }

  // load: loads `url` and answers whether the page loaded.
  bool load(const QString& url) {
    loaded.reset();
    view.setUrl(QUrl(url));
    EXPECT_TRUE(spin_until(milliseconds(20000), [&] { return loaded.has_value(); })) << url.toStdString();
    return loaded.value_or(false);
  }

  std::string run(const QString& script) {
    std::optional<std::string> result;
    view.page()->runJavaScript(script, [&](const QVariant& value) { result = value.toString().toStdString(); });
    EXPECT_TRUE(spin_until(milliseconds(10000), [&] { return result.has_value(); })) << script.toStdString();
    return result.value_or("<no answer>");
  }

  std::unique_ptr<QWebEngineProfile> profile = std::make_unique<QWebEngineProfile>();  // off the record
  QWebEngineView view;
  std::optional<bool> loaded;
};

TEST_F(PageSchemeTest, PagesComeFromTheMapWithThePolicyFirstInTheirHead) {
  ASSERT_TRUE(load("tavro://app/settings"));
  EXPECT_EQ(run("document.title"), "설정");
  EXPECT_EQ(run("document.head.firstElementChild.getAttribute('http-equiv')"), "Content-Security-Policy");
  EXPECT_THAT(run("document.head.firstElementChild.content"), HasSubstr("script-src 'self' 'sha256-"));
  EXPECT_EQ(run("document.characterSet"), "UTF-8");
  ASSERT_TRUE(load("tavro://app/"));
  EXPECT_EQ(run("document.title"), "Captions");
  ASSERT_TRUE(load("tavro://app/no/such/page"));  // a page address nobody has: the captions page
  EXPECT_EQ(run("document.title"), "Captions");
}

TEST_F(PageSchemeTest, AMissingFileIsNotFound) {
  for (const char* url : {"tavro://app/shared/missing.js", "tavro://app/missing.css", "tavro://app/shared%2Fkit.js",
                          "tavro://app/i18n/xx.json", "tavro://app/package.json"}) {
    EXPECT_FALSE(load(url)) << url;
  }
  EXPECT_TRUE(load("tavro://app/i18n/en.json"));
  EXPECT_TRUE(load("tavro://app/shared/qwebchannel.js"));  // Qt's channel script, as an asset of ours
  EXPECT_THAT(run("document.body.textContent"), HasSubstr("QWebChannel"));
}

TEST_F(PageSchemeTest, APageCannotLeaveTheProgramsOrigin) {
  ASSERT_TRUE(load("tavro://app/index.html"));
  EXPECT_EQ(run("String(window.open('tavro://app/settings.html'))"), "null");
  run("location.href = 'https://example.invalid/'; 'asked'");
  run("location.href = 'file:///etc/hostname'; 'asked'");
  QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
  EXPECT_EQ(view.url(), QUrl("tavro://app/index.html"));
  EXPECT_EQ(run("location.href"), "tavro://app/index.html");
}

TEST_F(PageSchemeTest, APageOfAnotherOriginCannotLoadTheProgramsAssets) {
  // A plain page of the same profile, as remote content would be (the program never shows any).
  QWebEnginePage other(profile.get());
  std::optional<bool> done;
  QObject::connect(&other, &QWebEnginePage::loadFinished, [&](bool ok) { done = ok; });
  other.setHtml(QStringLiteral("<html><body>"
                               "<script src=\"tavro://app/shared/kit.js\" "
                               "onerror=\"document.title = 'refused'\" onload=\"document.title = 'loaded'\"></script>"
                               "</body></html>"),
                QUrl(QStringLiteral("https://other.invalid/")));
  ASSERT_TRUE(spin_until(milliseconds(20000), [&] { return done.has_value(); }));
  std::optional<std::string> seen;
  ASSERT_TRUE(spin_until(milliseconds(10000), [&] {
    other.runJavaScript(QStringLiteral("document.title + '/' + typeof kitReady"),
                        [&](const QVariant& value) { seen = value.toString().toStdString(); });
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return seen.has_value() && seen->starts_with("refused");
  })) << seen.value_or("<nothing>");
  EXPECT_EQ(*seen, "refused/undefined");
}

}  // namespace
}  // namespace tavro::app::ui
