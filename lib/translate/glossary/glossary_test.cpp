/*
 * Pins what glossary_apply returns for small glossaries: which terms match, which entry wins an
 * overlap, how a hint is rendered and ordered, and where the limits cut the list. Most tests fill
 * a slot through its setter and compare exact hint lines, so matching, ranking and rendering are
 * checked together. The slot chosen matters, since it sets an entry's rank and whether its name
 * may be found by sound. The last test checks hint_units, on which the budget figures rest.
 */
#include "translate/glossary/glossary.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

using GlossaryStrings = std::vector<std::string>;

GlossaryEntry entry(std::string source, std::string target = "") { return term_new(source, target); }

GlossaryEntry name_entry(std::string source, std::string target, NameFlags flags) {
  GlossaryEntry e = term_new(source, target);
  e.name = flags;
  return e;
}

// Uses slot 3, which keeps `by_sound` as given, where slot 4 would clear it. Mind the argument
// order: the line comes before the context here, the other way round in glossary_apply.
GlossaryStrings lines_for(std::vector<GlossaryEntry> entries, std::string_view line, std::string_view context = "") {
  Glossary g = glossary_new();
  glossary_set_fourth(g, std::move(entries));
  return glossary_apply(g, context, line).lines;
}

TEST(GlossaryApply, EmptyGlossaryFindsNothing) {
  const Glossary g = glossary_new();
  // Comparing with an empty GlossaryHints requires that no names are reported either, not only no
  // lines.
  EXPECT_EQ(glossary_apply(g, "GPU and Minsoo", "the GPU"), GlossaryHints{});
  Glossary emptied = glossary_new();
  glossary_set_primary(emptied, "GPU (그래픽 카드)");
  glossary_set_primary(emptied, "");  // a setter replaces its slot whole
  EXPECT_EQ(glossary_apply(emptied, "", "the GPU"), GlossaryHints{});
}

TEST(GlossaryApply, FindsWholeTermsWithOnlyTheLastWordInflected) {
  GlossaryEntry will = entry("Will", "윌");
  will.exact_case = true;
  GlossaryEntry email = entry("e-mail", "이메일");
  email.variants = {"email"};
  struct Case {
    GlossaryEntry term;
    std::string line;
    bool found;
  };
  // The glossary's own spelling decides about case: "GPU" does not match "gpu", while "api
  // gateway" matches "API Gateway". In "ask Will. Will knows" the second "Will" opens a sentence,
  // but the first one is enough for a hint. Both "email" and "e-mail" lead to the same entry, one
  // as variant and one as source.
  const std::vector<Case> cases = {
      {entry("GPU"), "buy a GPU", true},
      {entry("GPU"), "two GPUs", true},
      {entry("GPU"), "a gpu", false},  // an acronym keeps its case
      {entry("api gateway"), "the API Gateway", true},
      {entry("api gateway"), "two api gateways", true},
      {entry("api gateway"), "apis gateway", false},  // only the last word may be inflected
      {entry("api gateway"), "api", false},
      {entry("company"), "three companies", true},
      {entry("run"), "running late", true},
      {entry("running"), "we run", true},  // the token is a form of the word
      {will, "I met Will today", true},
      {will, "Will you come?", false},  // never at a sentence start
      {will, "we will see", false},
      {name_entry("Will", "윌", {.common = true}), "ask Will. Will knows", true},
      {name_entry("Will", "윌", {.common = true}), "Will knows. we will", false},
      {email, "send an email", true},
      {email, "send an e-mail", true},
      {entry("显卡"), "显卡。", true},
      {entry("显卡"), "这个显卡很好", false},    // one token without spaces
      {entry("Seoul"), "서울 Seoul에서", true},  // a Korean particle after the last word
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!lines_for({c.term}, c.line).empty(), c.found) << c.term.source << " in " << c.line;
  }
}

TEST(GlossaryApply, LongerTermsAndMisHearingsWinOverlaps) {
  // "learning" comes first in the glossary, yet the two-word term takes both words and leaves it
  // nothing to match.
  EXPECT_EQ(lines_for({entry("learning", "학습"), entry("machine learning", "머신 러닝")}, "machine learning models"),
            GlossaryStrings{"machine learning (머신 러닝)"});
  GlossaryEntry giga = entry("GigaByte");
  giga.heard_as = {"giga bite"};
  // The mis-hearing covers "bite", so the one-word entry gives no line of its own even though its
  // word is in the text.
  EXPECT_EQ(lines_for({entry("bite", "물다"), giga}, "the giga bite drive"),
            GlossaryStrings{"GigaByte (heard as \"giga bite\")"});
  // A mis-hearing matches word for word in lower case only.
  EXPECT_EQ(lines_for({giga}, "Giga bites"), GlossaryStrings{});
}

TEST(GlossaryApply, LowerRankWinsBetweenEqualMatches) {
  GlossaryPack pack;
  pack.entries = {entry("data center", "데이터 센터")};
  Glossary g = glossary_new();
  glossary_set_names(g, std::vector<GlossaryPack>{pack});
  glossary_set_fourth(g, {entry("data center", "IDC")});
  // Both entries match the same two words. Slot 2 ranks before slot 3, so the pack's translation
  // is shown and "IDC" gets no second line.
  EXPECT_EQ(glossary_apply(g, "", "our data center").lines, GlossaryStrings{"data center (데이터 센터)"});
}

TEST(GlossaryApply, KoreanTargetsAreSearchedInKoreanSourceMode) {
  Glossary g = glossary_new();
  glossary_set_primary(g, "GPU (지피유)");
  GlossaryPack names;
  // Minsu is a plain name, so its Korean form is searched in Korean mode; `ko_word` keeps Bora's
  // out, because 보라 is also an ordinary word.
  names.entries = {name_entry("Minsu", "민수", {}), name_entry("Bora", "보라", {.ko_word = true})};
  glossary_set_names(g, std::vector<GlossaryPack>{names});
  EXPECT_EQ(glossary_apply(g, "", "지피유에서 민수가 보라를").lines, GlossaryStrings{});
  glossary_set_mode(g, true);
  // The particles 에서 and 가 are attached to the terms and do not prevent the match; 보라를 still gives
  // nothing.
  EXPECT_EQ(glossary_apply(g, "", "지피유에서 민수가 보라를").lines, (GlossaryStrings{"GPU (지피유)", "Minsu (민수)"}));
  glossary_set_mode(g, true);  // the same value changes nothing
  glossary_set_mode(g, false);
  EXPECT_EQ(glossary_apply(g, "", "지피유에서 민수가 보라를").lines, GlossaryStrings{});
  EXPECT_EQ(glossary_apply(g, "", "the GPU").lines, GlossaryStrings{"GPU (지피유)"});  // entries kept by the rebuild
}

TEST(GlossaryApply, FindsNamesBySound) {
  Glossary g = glossary_new();
  // The glossary text alone makes this a name that can be found by sound; the test sets no flag.
  glossary_set_primary(g, "Minsu (민수)");
  const GlossaryHints hints = glossary_apply(g, "", "Minsoo said hello");
  EXPECT_EQ(hints.lines, GlossaryStrings{"Minsu (민수; heard as \"Minsoo\")"});
  // The target comes first, then the source. The form heard, "Minsoo", appears in the hint line
  // but not among the names.
  EXPECT_EQ(hints.names, std::vector<GlossaryStrings>{(GlossaryStrings{"민수", "Minsu"})});

  struct Case {
    std::string line;
    GlossaryStrings lines;
  };
  // Sound matching wants a capitalised word that is not all capitals and has the same code as the
  // name. The first case shows that a name found as written is not also reported as heard.
  const std::vector<Case> cases = {
      {"Minsu said hello", {"Minsu (민수)"}},  // found as written: covered, not by sound
      {"minsoo said hello", {}},               // lower case
      {"MINSOO said", {}},                     // an acronym
      {"Minnesota said", {}},                  // another code
  };
  for (const Case& c : cases) EXPECT_EQ(glossary_apply(g, "", c.line).lines, c.lines) << c.line;

  Glossary secondary = glossary_new();
  glossary_set_secondary(secondary, "Minsu (민수)");
  EXPECT_EQ(glossary_apply(secondary, "", "Minsoo said").lines, GlossaryStrings{});  // slot 1 never by sound
  Glossary fifth = glossary_new();
  glossary_set_fifth(fifth, {name_entry("Minsu", "민수", {.by_sound = true})});
  EXPECT_EQ(glossary_apply(fifth, "", "Minsoo said").lines, GlossaryStrings{});  // nor slot 4
  // Slot 4 clears `by_sound` on the entry it stores, so what remains equals default flags; the
  // entry is still a name.
  EXPECT_EQ(fifth.slots[4].entries[0].name, NameFlags{});
}

// The fractions are twice the letters shared in order over the two lengths together: "Jann" and
// "Jan" share 3 letters, so 6 / (4 + 3). "Jun" shares two letters with both "Jon" and "Jan", 4/6
// each, and stays behind with "Jane" at 4/7, which leaves the tie to the order of the entries.
TEST(GlossaryApply, SoundNamesPickTheMostSimilarName) {
  // Jon, Jan and Jane all have the code 25; "Jann" is closest to "Jan" (6/7, against 4/7 and 6/8).
  Glossary g = glossary_new();
  glossary_set_fourth(g, {name_entry("Jon", "존", {.by_sound = true}), name_entry("Jan", "얀", {.by_sound = true}),
                          name_entry("Jane", "제인", {.by_sound = true})});
  EXPECT_EQ(glossary_apply(g, "", "ask Jann").lines, GlossaryStrings{"Jan (얀; heard as \"Jann\")"});
  // A tie goes to the later name: "Jun" is as close to "Jon" as to "Jan".
  EXPECT_EQ(glossary_apply(g, "", "ask Jun").lines, GlossaryStrings{"Jan (얀; heard as \"Jun\")"});
  // Sound words that open sentences are never looked up.
  Glossary then = glossary_new();
  glossary_set_fourth(then, {name_entry("Thin", "씬", {.by_sound = true})});
  EXPECT_EQ(glossary_apply(then, "", "Then we go").lines, GlossaryStrings{});
  // The counterpart to "Then": this word opens the sentence too and is still looked up, so it is
  // the word that is barred, not the position.
  EXPECT_EQ(glossary_apply(then, "", "Thon we go").lines, GlossaryStrings{"Thin (씬; heard as \"Thon\")"});
}

TEST(GlossaryApply, OrdersTheUsersTermsThenHeardThenTheLineBeforeItsContext) {
  Glossary g = glossary_new();
  glossary_set_primary(g, "budget (예산)");
  GlossaryEntry giga = entry("GigaByte", "기가바이트");
  giga.heard_as = {"giga bite"};
  glossary_set_fourth(g, {entry("roadmap", "로드맵"), entry("launch", "출시"), giga});
  // Each hint has a different reason for its place. "budget" ends the line but belongs to the
  // user's glossary; "giga bite" stands only in the context but was heard otherwise; "launch" then
  // precedes "roadmap" because it is in the line, although "roadmap" was added first.
  const GlossaryHints hints = glossary_apply(g, "the roadmap and giga bite", "launch the budget");
  EXPECT_EQ(hints.lines, (GlossaryStrings{"budget (예산)", "GigaByte (기가바이트; heard as \"giga bite\")",
                                          "launch (출시)", "roadmap (로드맵)"}));
  EXPECT_EQ(glossary_join(hints.lines),
            "budget (예산), GigaByte (기가바이트; heard as \"giga bite\"), launch (출시), roadmap (로드맵)");
}

TEST(GlossaryApply, RendersPartsAndNames) {
  GlossaryEntry kim = name_entry("Kim", "김", {.last = true});
  // The blank variant is there to be left out of the names list checked at the end of this test.
  kim.variants = {"Gim", " "};
  kim.note = "the CEO";
  struct Case {
    GlossaryEntry term;
    std::string line;
  };
  // With both `first` and `last` set neither label is shown, so Lee has only its target. Kim shows
  // the full order of the parts: target, kind of name, note.
  const std::vector<Case> cases = {
      {entry("KPI"), "KPI"},
      {entry("Seoul", "Seoul"), "Seoul"},  // a target equal to the source is no part
      {name_entry("Ann", "앤", {.first = true}), "Ann (앤; first name)"},
      {name_entry("Lee", "이", {.first = true, .last = true}), "Lee (이)"},
      {kim, "Kim (김; last name; the CEO)"},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_for({c.term}, "with " + c.term.source), GlossaryStrings{c.line});

  Glossary g = glossary_new();
  glossary_set_fourth(g, {kim, entry("KPI")});
  // "KPI" also gives a hint line, but it is no name entry and so adds nothing here.
  EXPECT_EQ(glossary_apply(g, "", "Kim and the KPI").names,
            std::vector<GlossaryStrings>{(GlossaryStrings{"김", "Kim", "Gim"})});
}

TEST(GlossaryApply, KeepsToTheLineLimitAndTheBudget) {
  std::vector<GlossaryEntry> many;
  std::string line;
  for (int i = 0; i < 50; ++i) {
    const std::string word = "w" + std::to_string(100 + i);  // "w100 (t)": 8 ASCII = 2 units, +1
    many.push_back(entry(word, "t"));
    line += word + " ";
  }
  // Each hint costs 3 units, so all 50 would cost 150 of the 300: it is the line limit that stops
  // the list at 40, not the budget.
  EXPECT_EQ(lines_for(many, line).size(), 40u);

  // Costs 290, 20 and 10, found in this order (the later word first): the second does not fit what is left,
  // the third fills the budget exactly.
  const auto hangul = [](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += "가";
    return s;
  };
  const GlossaryEntry a = entry("alpha", hangul(287));  // "alpha (" ")" = 8 ASCII: 2 + 287 + 1
  const GlossaryEntry b = entry("beta", hangul(17));    // "beta (" ")" = 7 ASCII: 2 + 17 + 1
  const GlossaryEntry c = entry("gamma", hangul(7));    // 2 + 7 + 1
  // The expectations below depend on this exact price, which leaves 300 - 290 = 10 units; the
  // assertion ends the test here if the pricing changes.
  ASSERT_EQ(hint_units("alpha (" + a.target + ")"), 290u);
  const GlossaryStrings listed = lines_for({a, b, c}, "gamma beta alpha");
  EXPECT_EQ(listed, (GlossaryStrings{"alpha (" + a.target + ")", "gamma (" + c.target + ")"}));

  // Costs 2 + 8 + 1 = 11 against the 10 left, so after "alpha" neither of the others fits.
  const GlossaryEntry c2 = entry("gamma", hangul(8));  // one unit more than is left
  EXPECT_EQ(lines_for({a, b, c2}, "gamma beta alpha"), GlossaryStrings{"alpha (" + a.target + ")"});
}

TEST(HintUnits, CountsFourAsciiCharactersAsOne) {
  // An empty text still pays the unit for its line. Further down, "abcde" gives (5 + 3) / 4 = 2
  // and the line makes 3, while "민수" is one unit per character plus the line.
  EXPECT_EQ(hint_units(""), 1u);
  EXPECT_EQ(hint_units("abcd"), 2u);
  EXPECT_EQ(hint_units("abcde"), 3u);
  EXPECT_EQ(hint_units("민수"), 3u);
  EXPECT_EQ(hint_units("Minsu (민수)"), 5u);
}

}  // namespace
}  // namespace tavro::translate
