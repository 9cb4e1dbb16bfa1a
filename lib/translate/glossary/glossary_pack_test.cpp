/*
 * Checks the pack reader at two levels: whole texts through glossary_pack_parse and single lines
 * through pack_entry_parse. Successful cases compare the fields read and the lines skipped;
 * failing ones compare the exact message and line number, so rewording a message or adding a line
 * to a test text breaks them. The table tests print the text of the failing case.
 */
#include "translate/glossary/glossary_pack.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

using GlossaryPackStrings = std::vector<std::string>;

// Puts several header rules into one text: keys and values in mixed case, a blank inside a title
// key, a title without a value, a "#" line without a colon, and a "version" line that comes too
// late to be header.
constexpr std::string_view kBusiness =
    "# id: business\n"
    "# title: Business and meetings\n"
    "# title.ko: 비즈니스·회의\n"
    "# Title. JA : ビジネス\n"
    "# title.zh:\n"
    "# kind: Terms\n"
    "# version: 3\n"
    "# English | Korean | extra matches (comma-separated, ~ = known mis-hearing) | note for the translator\n"
    "\n"
    "# --- Running meetings ---\n"
    "agenda | 안건 | agendas, agenda item, agenda items\n"
    "follow-up | 후속 조치 | follow up, follow-ups, followed up | 동사면 \"후속으로 챙기다\"\n"
    "# version: 4\n"
    "KPI\n";

TEST(GlossaryPackParse, ReadsHeaderAndEntries) {
  const auto pack = glossary_pack_parse(kBusiness);
  ASSERT_TRUE(pack) << pack.error().display();
  EXPECT_EQ(pack->id, "business");
  EXPECT_EQ(pack->title, "Business and meetings");
  EXPECT_EQ(pack->version, "3");  // the late "# version: 4" is a comment
  EXPECT_EQ(pack->kind, PackKind::Terms);
  EXPECT_EQ(pack->speech, "en");
  // "# Title. JA " arrives as "ja" because the key is put in lower case and the part after the dot
  // is trimmed. "title.zh" has no value, so it gets no map entry.
  const std::map<std::string, std::string> titles = {{"ja", "ビジネス"}, {"ko", "비즈니스·회의"}};
  EXPECT_EQ(pack->titles, titles);
  ASSERT_EQ(pack->entries.size(), 3u);
  EXPECT_EQ(pack->entries[0].source, "agenda");
  EXPECT_EQ(pack->entries[0].target, "안건");
  EXPECT_EQ(pack->entries[0].variants, (GlossaryPackStrings{"agendas", "agenda item", "agenda items"}));
  EXPECT_EQ(pack->entries[1].note, "동사면 \"후속으로 챙기다\"");
  // Compares the whole entry, so it also shows that an entry of a terms pack carries no `name`.
  EXPECT_EQ(pack->entries[2], term_new("KPI", ""));
  EXPECT_TRUE(pack->skipped.empty());
}

TEST(GlossaryPackParse, ByteOrderMarkAndCarriageReturnsChangeNothing) {
  const auto plain = glossary_pack_parse(kBusiness);
  std::string crlf;
  for (char c : kBusiness) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // The mark alone, carriage returns alone, then both. A mark left in place would hide the first
  // "#": that line would count as the first entry, every later "#" line as a comment, and the
  // parse would fail for want of a `kind`.
  for (const std::string& text : {"\xEF\xBB\xBF" + std::string(kBusiness), crlf, "\xEF\xBB\xBF" + crlf}) {
    const auto pack = glossary_pack_parse(text);
    ASSERT_TRUE(pack) << pack.error().display();
    EXPECT_EQ(*pack, *plain);
  }
}

TEST(GlossaryPackParse, LeavesOutUnreadableLinesAndKeepsTheRest) {
  // Large enough to pass the budget: "huge" and the note are 1304 ASCII characters, 326 units, and
  // the Korean character and the line add 2, so 328 against 300.
  const std::string big_note(1300, 'x');
  const std::string text = std::string("# id: p\n# title: T\n# kind: terms\n# version: 1\n") +
                           "good | 좋은\n"       // line 5
                           "bad \xC3\x28 | x\n"  // line 6: invalid UTF-8
                           "huge | 큰 |  | " +
                           big_note +
                           "\n"            // line 7: could never be a hint
                           "also good\n";  // line 8
  const auto pack = glossary_pack_parse(text);
  ASSERT_TRUE(pack) << pack.error().display();
  ASSERT_EQ(pack->entries.size(), 2u);
  EXPECT_EQ(pack->entries[1].source, "also good");
  const std::vector<GlossaryPackError> skipped = {{"the line is not valid UTF-8", 6},
                                                  {"the entry is too long for a glossary hint", 7}};
  EXPECT_EQ(pack->skipped, skipped);
  EXPECT_EQ(pack->skipped[0].display(), "glossary pack, line 6: the line is not valid UTF-8");
}

TEST(GlossaryPackParse, ReportsTheFirstFault) {
  struct Case {
    std::string text;
    GlossaryPackError error;
  };
  const std::string header = "# id: p\n# title: T\n# kind: terms\n# version: 1\n";
  const std::vector<Case> cases = {
      {"# id: p\n# title: T\n# version: 1\nx\n", {"the header has no `kind`", std::nullopt}},
      {"# kind: glossary\n# title: T\n", {"unknown kind `glossary` (terms, idioms or names)", std::nullopt}},
      {"# kind: names\n# id:\n# title: T\n# version: 1\n", {"the header has no `id`", std::nullopt}},
      {"# kind: names\n# id: p\n# version: 1\n", {"the header has no `title`", std::nullopt}},
      // a "version" after the first entry is a comment
      {"# kind: names\n# id: p\n# title: T\nx\n# version: 1\n", {"the header has no `version`", std::nullopt}},
      {"\xEF\xBB\xBF# kind: terms\n# id: p\n# title: T\n", {"the header has no `version`", std::nullopt}},
      {header + "\n# comment\na | b | c | d | e\n", {"more than four fields", 7}},
      {header + "ok\n | target\nx | y | z | w | v\n", {"no source term", 6}},
      {"# kind: names\n# id: p\n# title: T\n# version: 1\nAnn | 앤 |  | [given]\n", {"unknown name flag `given`", 5}},
  };
  for (const Case& c : cases) {
    const auto pack = glossary_pack_parse(c.text);
    ASSERT_FALSE(pack) << c.text;
    EXPECT_EQ(pack.error(), c.error) << c.text;
  }
}

TEST(GlossaryPackParse, HeaderDetails) {
  // Kind and speech are taken in any case, while id and title keep their spelling. No entry line
  // ever closes the header, so the last "# id" still replaces the first.
  const auto empty = glossary_pack_parse(
      "# kind: IDIOMS\n# id: slang\n# title: Slang\n# version: 2\n# speech: KO\n# no colon here\n"
      "# id: slang-ko\n");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->kind, PackKind::Idioms);
  EXPECT_EQ(empty->id, "slang-ko");  // a repeated key keeps its last value
  EXPECT_EQ(empty->speech, "ko");
  EXPECT_TRUE(empty->entries.empty());  // a valid, empty pack
}

TEST(GlossaryPackErrorDisplay, WithAndWithoutLine) {
  EXPECT_EQ((GlossaryPackError{"the header has no `id`", std::nullopt}.display()),
            "glossary pack: the header has no `id`");
  EXPECT_EQ((GlossaryPackError{"no source term", 12}.display()), "glossary pack, line 12: no source term");
  // The conversion keeps the line number only as part of the display text.
  EXPECT_EQ(to_error(GlossaryPackError{"no source term", 12}),
            (Error{ErrorKind::InvalidInput, "glossary pack, line 12: no source term"}));
}

TEST(PackEntryParse, Fields) {
  struct Case {
    std::string line;
    PackKind kind;
    std::string source, target;
    GlossaryPackStrings variants, heard_as;
    std::string note;
    // An absent `name` and NameFlags{} are different expectations: the first belongs to a terms
    // pack, the second to a name entry without flags.
    std::optional<NameFlags> name;
  };
  // In the GPU case the forms split at the commas into "~", "~  gee pee you", an empty item and
  // "GPUs"; the first and third are dropped, which leaves one mis-hearing and one variant. The
  // comma that ends "[last, ko-word,]" likewise gives an empty flag, which is no fault.
  const std::vector<Case> cases = {
      {"agenda | 안건 | agendas, ~a gender, | ", PackKind::Terms, "agenda", "안건", {"agendas"}, {"a gender"}, "", {}},
      {"agenda", PackKind::Terms, "agenda", "", {}, {}, "", {}},
      {"agenda |", PackKind::Terms, "agenda", "", {}, {}, "", {}},
      {"GPU | | ~ , ~  gee pee you ,, GPUs", PackKind::Terms, "GPU", "", {"GPUs"}, {"gee pee you"}, "", {}},
      {"Bill | 빌 |  | [first, common]",
       PackKind::Names,
       "Bill",
       "빌",
       {},
       {},
       "",
       NameFlags{.first = true, .common = true}},
      {"Ann | 앤 |  | first", PackKind::Names, "Ann", "앤", {}, {}, "first", NameFlags{}},
      {"Kim | 김 |  | [last, ko-word,] a family name",
       PackKind::Names,
       "Kim",
       "김",
       {},
       {},
       "a family name",
       NameFlags{.last = true, .ko_word = true}},
      {"Jo | 조 |  | [first", PackKind::Names, "Jo", "조", {}, {}, "[first", NameFlags{}},  // no "]": a note
      {"Jo | 조", PackKind::Names, "Jo", "조", {}, {}, "", NameFlags{}},
      {"term | 용어 |  | [first]", PackKind::Terms, "term", "용어", {}, {}, "[first]", {}},  // a note here
  };
  for (const Case& c : cases) {
    const auto entry = pack_entry_parse(c.line, c.kind);
    ASSERT_TRUE(entry) << c.line << ": " << entry.error().message;
    EXPECT_EQ(entry->source, c.source) << c.line;
    EXPECT_EQ(entry->target, c.target) << c.line;
    EXPECT_EQ(entry->variants, c.variants) << c.line;
    EXPECT_EQ(entry->heard_as, c.heard_as) << c.line;
    EXPECT_EQ(entry->note, c.note) << c.line;
    EXPECT_EQ(entry->name, c.name) << c.line;
    // No field or flag of the pack format sets `exact_case`; a names pack has the "common" flag
    // instead.
    EXPECT_FALSE(entry->exact_case) << c.line;
  }
}

TEST(PackEntryParse, Faults) {
  struct Case {
    std::string line;
    PackKind kind;
    std::string error;
  };
  // "[First]" fails on its capital letter alone. In the last case the valid flag before the
  // unknown one does not save the entry: one bad flag refuses the whole line.
  const std::vector<Case> cases = {
      {"a | b | c | d | e", PackKind::Terms, "more than four fields"},
      {"a | b | c | d |", PackKind::Terms, "more than four fields"},  // a trailing "|" opens a field
      {" | b", PackKind::Terms, "no source term"},
      {"Ann | 앤 |  | [First]", PackKind::Names, "unknown name flag `First`"},
      {"Ann | 앤 |  | [first, given] note", PackKind::Names, "unknown name flag `given`"},
  };
  for (const Case& c : cases) {
    const auto entry = pack_entry_parse(c.line, c.kind);
    ASSERT_FALSE(entry) << c.line;
    EXPECT_EQ(entry.error().message, c.error) << c.line;
    EXPECT_EQ(entry.error().line, std::nullopt) << c.line;
  }
}

}  // namespace
}  // namespace tavro::translate
