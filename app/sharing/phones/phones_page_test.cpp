#include "sharing/phones/phones_page.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sharing/phones/request/phones_routes.h"
#include "sharing/testing/phone_routes_testing.h"

namespace tavro::app::sharing {
namespace {

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

// count: how often `part` stands in `text`.
std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

struct PageBench : testing::RouteBench {
  PageBench() : RouteBench({"en", "ko"}) {
    server().key = std::string(kKey);
    server().texts = phone_texts_clean({});
  }
  std::string page(bool by_trusted_name = false) { return phones_page(server(), by_trusted_name); }
};

TEST(PhonesPage, TheWarningShowsOnlyToARequestByAddress) {
  PageBench bench;
  const std::string warning = R"(<p class="small" data-w="warning">)";
  const std::string hidden = R"(<p class="small" data-w="warning" hidden>)";
  EXPECT_EQ(count(bench.page(false), warning), 1u);
  EXPECT_EQ(count(bench.page(false), hidden), 0u);
  EXPECT_EQ(count(bench.page(true), hidden), 1u);
  EXPECT_EQ(bench.page(true).find("{"), std::string::npos) << "every placeholder filled";
}

TEST(PhonesPage, TheRoomsLanguagesTheBaseTheThemeAndTheMadeLine) {
  PageBench bench;
  bench.server().server_translation->store(true);
  const std::string page = bench.page();
  EXPECT_NE(page.find(R"(<div id="langs"><button type="button" data-lang="en" lang="en">English</button>)"
                      R"(<button type="button" data-lang="ko" lang="ko">한국어</button></div>)"),
            std::string::npos);
  EXPECT_NE(page.find(R"(data-base="/0123456789abcdef0123456789abcdef/")"), std::string::npos);
  EXPECT_NE(page.find(R"(<script src="/0123456789abcdef0123456789abcdef/mic.js">)"), std::string::npos);
  EXPECT_NE(page.find(R"(data-theme="dark")"), std::string::npos);
  EXPECT_NE(page.find(R"(data-on-server="1")"), std::string::npos);
  EXPECT_EQ(count(page, "<p class=\"made\">" + bench.server().texts.made_server + "</p>"), 2u);

  // A room without languages still gives its two buttons, empty.
  bench.server().room.replace(room_new(std::nullopt));
  EXPECT_NE(bench.page().find(R"(<div id="langs"><button type="button" data-lang="" lang=""></button>)"
                              R"(<button type="button" data-lang="" lang=""></button></div>)"),
            std::string::npos);
}

// Other people's texts go in escaped and are never read again: a name or word that holds a placeholder or markup
// stays that text.
TEST(PhonesPage, NamesAndWordsHoldingMarkupOrPlaceholdersStayText) {
  struct Case {
    const char* name;
    std::string computer;
    std::string sends;
    std::string title;
    std::string sends_shown;  // the sends line's content as it stands in the page
  };
  const std::vector<Case> cases = {
      {"a placeholder as the name", "{packs}", "Sends to {pc}.", "Join {base}", "Sends to <b>{packs}</b>."},
      {"a script as the name", "<script>alert(1)</script>", "To {pc}, and {pc}", "T",
       "To <b>&lt;script&gt;alert(1)&lt;/script&gt;</b>, and <b>&lt;script&gt;alert(1)&lt;/script&gt;</b>"},
      {"markup in the word", "PC", "<i>\"{pc}\"</i> & 'you'", "T",
       "&lt;i&gt;&quot;<b>PC</b>&quot;&lt;/i&gt; &amp; &#39;you&#39;"},
      {"a word without the name", "PC", "Nothing of the computer", "{lang}", "Nothing of the computer"},
  };
  for (const Case& c : cases) {
    PageBench bench;
    bench.server().computer = c.computer;
    PhoneTexts texts;
    texts.sends = c.sends;
    texts.title = c.title;
    PhoneTexts pack = texts;
    pack.lang = "ko";
    texts.packs = {pack};
    bench.server().texts = phone_texts_clean(texts);
    const std::string page = bench.page();
    EXPECT_NE(page.find("<p id=\"sends\">" + c.sends_shown + "</p>"), std::string::npos) << c.name << "\n" << page;
    EXPECT_NE(page.find("<title>" + c.title + "</title>"), std::string::npos) << c.name;
    EXPECT_EQ(page.find("<script>"), std::string::npos) << c.name;
    EXPECT_EQ(count(page, "<script"), 1u) << c.name << ": the page's own script alone";
    EXPECT_EQ(count(page, "data-packs=\"[{&quot;lang&quot;:&quot;ko&quot;"), 1u) << c.name;
  }
}

TEST(PhonesPage, TheRoutesServeThePageAndItsFilesWithTheirTypes) {
  PageBench bench;
  struct Case {
    std::string route;
    std::string type;
    std::string starts;  // the body's first bytes
  };
  const std::vector<Case> cases = {
      {"", "text/html; charset=utf-8", "<!doctype html>"},
      {"mic.js", "text/javascript; charset=utf-8", "// PageWords"},
      {"mic.css", "text/css; charset=utf-8", "/* The phone's microphone page"},
      {"tokens.css", "text/css; charset=utf-8", ""},
  };
  for (const Case& c : cases) {
    const net::HttpReply reply = phones_route(bench.server().routes, {bench.server(), "GET", c.route, "", "", false});
    EXPECT_EQ(reply.status, "200 OK") << c.route;
    EXPECT_EQ(reply.content_type, c.type) << c.route;
    EXPECT_FALSE(reply.body.empty()) << c.route;
    EXPECT_TRUE(reply.body.starts_with(c.starts)) << c.route;
  }
  const std::string script(phones_page_file("mic.js")->bytes);
  const std::size_t words = script.find("var PageWords");
  const std::size_t theme = script.find("var PageTheme");
  const std::size_t mic = script.find("var Mic");
  EXPECT_TRUE(words < theme && theme < mic) << "the shared scripts first, in order";
  EXPECT_FALSE(phones_page_file("viewer.js").has_value());
  EXPECT_EQ(phones_route(bench.server().routes, {bench.server(), "POST", "mic.js", "", "", false}).status,
            "405 Method Not Allowed");
}

}  // namespace
}  // namespace tavro::app::sharing
