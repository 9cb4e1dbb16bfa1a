/*
 * Checks the name functions against tables of inputs and expected results: parameterised suites
 * for names_in_text and name_from_reply, loops and single expectations for the others. Small
 * helpers build the expected values, and results are compared whole through the types' operator==,
 * so one row fixes the configured name, the text as said and the indirect flag together. The rows
 * also serve as worked examples of the rules in judge_run and short_name, and a change to either
 * should be read against them.
 */
#include "speakers/names.h"

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/work_budget.h"

namespace tavro::speakers {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

struct CallCase {
  // A C string, so the line handed to names_in_text ends at its first zero byte; a row cannot hold
  // one inside.
  const char* line;
  // nullopt means no call at all: an introduction, a part of a longer name, or no matching word.
  std::optional<NameCall> call;
};

// The one-name list behind each table row, so a row's outcome depends on its line alone and not on
// list order.
const std::vector<std::string> kLaura = {"Laura"};

// Takes `said` first, because `name` is nearly always the default; NameCall itself has `name`
// first, so the two change places in the braces.
NameCall addressed(const char* said, const char* name = "Laura") { return {name, said, false}; }
NameCall mentioned(const char* said, const char* name = "Laura") { return {name, said, true}; }

// The plain TEST(NamesInText, ...) cases below share this name but not the fixture. Rows of the
// tables run under a prefix, as in "English/NamesInText", so a filter of "NamesInText.*" takes
// only the plain ones and "*NamesInText*" takes both.
class NamesInText : public ::testing::TestWithParam<CallCase> {};

TEST_P(NamesInText, AddressedMentionedOrNone) {
  // The rows have no names of their own, only an index, so the line is streamed to show which one
  // failed.
  EXPECT_EQ(names_in_text(GetParam().line, kLaura), GetParam().call) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    English, NamesInText,
    ::testing::Values(CallCase{"Laura, can you send it?", addressed("Laura")},
                      CallCase{"Thanks Laura", addressed("Laura")}, CallCase{"Thank you Laura.", addressed("Laura")},
                      CallCase{"I told Laura yesterday.", mentioned("Laura")},
                      CallCase{"Laura's idea works, you see", mentioned("Laura's")},
                      CallCase{"So Laura, what's next", addressed("Laura")},
                      CallCase{"What do you think, Laura?", addressed("Laura")},
                      CallCase{"Did you ask Laura?", mentioned("Laura")},
                      CallCase{"Are you coming Laura?", addressed("Laura")}, CallCase{"I'm Laura.", std::nullopt},
                      CallCase{"Laura Smith said hi", std::nullopt}, CallCase{"We met Mary Laura today", std::nullopt},
                      CallCase{"I spoke to Laura. Hi Laura", addressed("Laura")},
                      CallCase{"Lara, come here", addressed("Lara")},      // spelt otherwise, same name
                      CallCase{"laura can you hear", addressed("laura")},  // first word, "you" in the line
                      CallCase{"laura said so", mentioned("laura")}, CallCase{"Nothing to see here.", std::nullopt}));

// Latin-script names in lines of the other languages; only ASCII punctuation counts as a break.
INSTANTIATE_TEST_SUITE_P(OtherLanguages, NamesInText,
                         ::testing::Values(CallCase{"Laura, 이 파일 좀 보내 줄 수 있어요?", addressed("Laura")},
                                           CallCase{"어제 Laura한테 말했어요.", mentioned("Laura")},
                                           CallCase{"Laura, 資料を送ってもらえますか？", addressed("Laura")},
                                           CallCase{"Lauraさん、資料を送ってもらえますか？", mentioned("Laura")},
                                           CallCase{"Laura, 你能把文件发给我吗？", addressed("Laura")},
                                           CallCase{"我昨天跟Laura说了。", mentioned("Laura")},
                                           CallCase{"Laura, ¿puedes enviarlo?", addressed("Laura")},
                                           CallCase{"Gracias, Laura.", addressed("Laura")},
                                           CallCase{"Hablé con Laura ayer.", mentioned("Laura")},
                                           CallCase{"Soy Laura Martínez", std::nullopt}));

// Lines from outside: nothing crashes, bad bytes read as U+FFFD.
INSTANTIATE_TEST_SUITE_P(Hostile, NamesInText,
                         ::testing::Values(CallCase{"", std::nullopt}, CallCase{"   \t\n", std::nullopt},
                                           CallCase{"Laura\xff\xfe, hi", mentioned("Laura")},
                                           CallCase{"\xc3", std::nullopt},
                                           CallCase{"<b>Laura</b>, look", mentioned("Laura")}));

TEST(NamesInText, AnIntroductionIsNoCall) {
  const std::vector<std::string> names = {"Lucía"};
  EXPECT_EQ(names_in_text("I'm Lucía, hi", names), std::nullopt);
  EXPECT_EQ(names_in_text("I'm Laura, hi", kLaura), std::nullopt);
  // Mina is introduced but not listened for, so the search goes on and the greeting makes Laura
  // addressed.
  EXPECT_EQ(names_in_text("I'm Mina, hi Laura", kLaura), addressed("Laura"));
}

TEST(NamesInText, EmptyOrBlankNamesFindNothing) {
  EXPECT_EQ(names_in_text("Laura, can you send it?", {}), std::nullopt);
  // Both entries trim to nothing and are skipped before any run of words is judged; a name without
  // words must never match.
  const std::vector<std::string> blank = {"", "  \t"};
  EXPECT_EQ(names_in_text("Laura, can you send it?", blank), std::nullopt);
}

TEST(NamesInText, NamesInListOrderAndManyWords) {
  const std::vector<std::string> names = {" Luis Ortega ", "Laura"};
  // `name` comes back trimmed but otherwise as configured, while `said` keeps the line's own
  // spelling. A name of several words ignores ASCII case.
  EXPECT_EQ(names_in_text("Hi luis ORTEGA, and Laura too", names), addressed("luis ORTEGA", "Luis Ortega"));
  // Both names are only mentioned, so list order decides: Luis Ortega is returned although Laura
  // stands earlier in the line.
  EXPECT_EQ(names_in_text("I saw Laura with Luis Ortega", names), mentioned("Luis Ortega", "Luis Ortega"));
  // A mention first, the address later: the address wins.
  EXPECT_EQ(names_in_text("Ask Luis Ortega about it. Thanks Laura", names), addressed("Laura"));
}

// Each "Laura" here is only a mention, so no address ends the search early and judge_run is tried
// at all 80000 words of a 360000-byte line. Work in judge_run that grows with the length of the
// line would make the total quadratic.
TEST(NamesInText, ALongLineIsQuick) {
  std::string line;
  for (int i = 0; i < 20000; ++i) line += "Laura said so and ";
  base::testing::expect_within_budget("names_in_text",
                                      [&] { EXPECT_EQ(names_in_text(line, kLaura), mentioned("Laura")); });
}

TEST(Introductions, FoundAndMatched) {
  struct Case {
    const char* line;
    // What intro_found returns, the bare pattern. True together with an empty `name` means that
    // the pattern matched but intro_matches skipped each name it read.
    bool found;
    std::optional<std::string> name;
  };
  for (const Case& c :
       {Case{"I'm Sure. My name is Mina", true, "Mina"}, Case{"I'm sure", false, std::nullopt},
        Case{"Andrew here", true, "Andrew"}, Case{"andrew here", false, std::nullopt},
        Case{"Hello everyone, this is Mina speaking", true, "Mina"}, Case{"my name\u2019s Laura", true, "Laura"},
        Case{"I\u2019m David", true, "David"},
        Case{"I am Here", true, std::nullopt},  // found, but "here" is a stop word
        Case{"Andrew heretofore", false, std::nullopt}, Case{"안녕하세요, 저는 민수입니다", false, std::nullopt},
        Case{"こんにちは、I'm Kenji です", true, "Kenji"},
        Case{"Hola, I am Lucía", true, std::nullopt},  // not cut short to "Luc"
        Case{"I'm McKay", true, std::nullopt}, Case{"I'm Lucía. My name is Ana", true, "Ana"},
        Case{"I'm Ana, hola", true, "Ana"}, Case{"", false, std::nullopt}}) {
    EXPECT_EQ(intro_found(c.line), c.found) << c.line;
    EXPECT_EQ(intro_matches(c.line), c.name) << c.line;
  }
}

TEST(NameRoles, PairsAndTheBestLabel) {
  EXPECT_THAT(name_role_pairs("Laura (project lead) and Luis(design)"),
              ElementsAre(Pair("Laura", "Laura(project lead)"), Pair("Luis", "Luis(design)")));
  // The role is trimmed, a hyphenated name stays whole, and "bob" gives no pair because it has no
  // capital.
  EXPECT_THAT(name_role_pairs("Mary-Jane ( QA )  Jean-Luc(ops) bob (x)"),
              ElementsAre(Pair("Mary-Jane", "Mary-Jane(QA)"), Pair("Jean-Luc", "Jean-Luc(ops)")));
  EXPECT_THAT(name_role_pairs("Laura (unclosed"), ElementsAre());

  EXPECT_EQ(name_roles_in_text("Lora", "Laura (project lead)", {}), "Laura(project lead)");
  const std::vector<std::string> taken = {"Laura(project lead)"};
  // The only label is taken, so the spoken name comes back as it was.
  EXPECT_EQ(name_roles_in_text("Lora", "Laura (project lead)", taken), "Lora");
  // Luis has to beat Laura before it, and Luisa after it must not displace it: a later label wins
  // only with a strictly higher score.
  EXPECT_EQ(name_roles_in_text("Luis", "Laura (lead), Luis (design), Luisa (ops)", {}), "Luis(design)");
  EXPECT_EQ(name_roles_in_text("Xu", "Laura (lead)", {}), "Xu");  // nothing scores 0.4
}

TEST(OnlySpaceBetween, EmptyOrWhiteSpace) {
  EXPECT_TRUE(only_space_between("a b", 1, 2));
  // Offsets count bytes, and U+3000 takes three in UTF-8, hence 1 to 4.
  EXPECT_TRUE(only_space_between("a\u3000b", 1, 4));  // ideographic space
  EXPECT_TRUE(only_space_between("ab", 1, 1));
  // A range whose end lies before its start counts as empty.
  EXPECT_TRUE(only_space_between("ab", 2, 1));
  EXPECT_FALSE(only_space_between("a, b", 1, 3));
  // The end is clamped from 99 to 2, which leaves the one space.
  EXPECT_TRUE(only_space_between("a ", 1, 99));
}

struct ReplyCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  // A std::string and not a C string, since several rows put their text together at run time.
  std::string reply;
  ReplyName want;
};

// The text is what short_name should leave, not what the answer holds: the row with " Ji-woo "
// expects "Ji-woo".
ReplyName name(const char* text) { return {ReplyName::Kind::Name, text}; }
// Compared whole, so an answer without a name must also leave the `name` field empty.
const ReplyName kNoName{ReplyName::Kind::NoName, ""};
const ReplyName kUnusable{ReplyName::Kind::Unusable, ""};

class NameFromReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(NameFromReply, ReadsTheModelsAnswer) { EXPECT_EQ(name_from_reply(GetParam().reply), GetParam().want); }

// "Huge" is sound JSON with a good name and is refused for its size alone, 70000 bytes of padding
// against a limit of 65536. "Control" is sound JSON too: the escape decodes to U+0007, which
// short_name does not allow. In "TwoObjects" the text from the first "{" to the last "}" includes
// the " or " between the objects, so it does not parse. "LongName" has no space to cut at and
// keeps its first 32 letters.
INSTANTIATE_TEST_SUITE_P(
    Replies, NameFromReply,
    ::testing::Values(
        ReplyCase{"Plain", R"({"name": "David"})", name("David")},
        ReplyCase{"CodeFence", "```json\n{\"name\": \"David\"}\n```", name("David")},
        ReplyCase{"JsonWord", "json {\"name\":\"Mina\"}", name("Mina")},
        ReplyCase{"TalkAround", "Sure! {\"name\": \" Ji-woo \"} hope that helps", name("Ji-woo")},
        ReplyCase{"Null", R"({"name": null})", kNoName}, ReplyCase{"Empty", R"({"name": "   "})", kNoName},
        ReplyCase{"StopWord", R"({"name": "Sure"})", kNoName},
        ReplyCase{"NoBraces", "The speaker is David.", kUnusable},
        ReplyCase{"NoKey", R"({"person": "David"})", kUnusable}, ReplyCase{"NotAString", R"({"name": 42})", kUnusable},
        ReplyCase{"NotJson", "{name: David}", kUnusable},
        ReplyCase{"TwoObjects", R"({"name": "David"} or {"name": "Mina"})", kUnusable},
        ReplyCase{"ClosingFirst", "} {", kUnusable}, ReplyCase{"Korean", R"({"name": "김민수"})", name("김민수")},
        ReplyCase{"Japanese", R"({"name": "さくら"})", name("さくら")},
        ReplyCase{"Chinese", R"({"name": "王芳"})", name("王芳")},
        ReplyCase{"Spanish", R"({"name": "José  Luis"})", name("José Luis")},
        ReplyCase{"Titles", R"({"name": "Dr. O’Neil"})", name("Dr. O’Neil")},
        // Hostile answers: markup, controls, symbols, sizes, nesting.
        ReplyCase{"Markup", R"({"name": "<b>David</b>"})", kUnusable},
        ReplyCase{"Script", R"({"name": "David<script>alert(1)</script>"})", kUnusable},
        ReplyCase{"Control", "{\"name\": \"Da\\u0007vid\"}", kUnusable},
        ReplyCase{"Emoji", R"({"name": "David 😀"})", kUnusable},
        ReplyCase{"Digits", R"({"name": "Agent 47"})", kUnusable},
        ReplyCase{"LeadingMark", R"({"name": "-David"})", kUnusable},
        ReplyCase{"LongName", "{\"name\": \"" + std::string(500, 'a') + "\"}",
                  name("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")},
        ReplyCase{"LongWords", R"({"name": "Maria de los Angeles Fernandez Garcia"})",
                  name("Maria de los Angeles Fernandez")},  // 32 characters end inside "Garcia": cut before it
        ReplyCase{"Huge", "{\"name\": \"David\", \"pad\": \"" + std::string(70000, 'x') + "\"}", kUnusable},
        ReplyCase{"Deep", std::string(1000, '{') + std::string(1000, '}'), kUnusable},
        ReplyCase{"BadBytes", "{\"name\": \"Da\xffvid\"}", kUnusable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShortName, CapsAndCleans) {
  // A newline counts as white space like any other, so the run around it becomes one space.
  EXPECT_EQ(short_name("  Mary \n Ann  "), "Mary Ann");
  // There is no earlier word to fall back to, so the word itself is cut at the cap.
  EXPECT_EQ(short_name(std::string(40, 'b')), std::string(32, 'b'));
  EXPECT_EQ(short_name(std::string(31, 'b') + "-x"), std::string(31, 'b'));   // the cut leaves "-": dropped
  EXPECT_EQ(short_name("Zoe\u0308"), "Zoe\u0308");                            // a combining mark
  EXPECT_EQ(short_name("Ann Bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"), "Ann");  // the cut falls inside a word
  // 40 syllables of three bytes each: the input is 120 bytes and the expected result 96, so a cap
  // counted in bytes would fail here.
  std::string korean;
  for (int i = 0; i < 40; ++i) korean += "민";
  std::string capped;
  for (int i = 0; i < 32; ++i) capped += "민";
  EXPECT_EQ(short_name(korean), capped);  // characters, not bytes
  EXPECT_EQ(short_name(""), std::nullopt);
  // Refused at the first character, which is not a letter.
  EXPECT_EQ(short_name("&amp;"), std::nullopt);
}

}  // namespace
}  // namespace tavro::speakers
