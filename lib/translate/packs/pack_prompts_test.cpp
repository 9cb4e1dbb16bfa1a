// The packs' prompt texts. The system prompts and retry notes are compared byte for byte with golden files,
// one a pack and prompt, in testdata/golden/ (<pair>-system.txt, <pair>-retry.txt, each holding the text
// exactly, with no final line break); the rules every pack shares, the sizes and shape of the prompts, and the
// four feature prompts, composed here from their patterns and word tables, are checked in code. The form of
// the prompt files is checked on small files of its own.
//
// After a deliberate change to a prompt, rewrite the golden files from the code and review their diff:
//   TAVRO_UPDATE_GOLDEN=1 ctest --test-dir build/dev -R 'PackPrompts\.'
// With TAVRO_UPDATE_GOLDEN=1 the golden tests write every text whose file differs (and remove the files of
// packs that are gone) instead of comparing.
#include "translate/packs/pack_prompts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/files.h"
#include "test_paths.h"
#include "translate/packs/language_pack.h"

namespace tavro::translate {
namespace {

const std::filesystem::path kGoldenFolder = TAVRO_PACK_GOLDEN;

// The golden prompts: the file name's suffix and the text of a pack.
struct GoldenPrompt {
  const char* suffix;
  std::string_view LanguagePack::*text;
};
const GoldenPrompt kGoldenPrompts[] = {
    {"system", &LanguagePack::system_prompt},
    {"retry", &LanguagePack::retry_note},
};

bool updating_goldens() {
  const char* value = std::getenv("TAVRO_UPDATE_GOLDEN");
  return value != nullptr && std::string_view(value) == "1";
}

std::string golden_name(const LanguagePack& p, const GoldenPrompt& prompt) {
  return std::string(p.id) + "-" + prompt.suffix + ".txt";
}

// expect_golden: `text` equals the golden file `name` byte for byte; while updating, a file that differs is
// rewritten instead.
void expect_golden(const std::string& name, std::string_view text) {
  const std::filesystem::path path = kGoldenFolder / name;
  const Result<std::string> golden = base::read_file(path, 1 << 20);
  if (updating_goldens()) {
    if (golden && *golden == text) return;
    std::filesystem::create_directories(kGoldenFolder);
    const Result<void> written = base::write_file_atomic(path, text);
    ASSERT_TRUE(written) << path << ": " << written.error().message;
    std::cerr << "rewrote " << path << "\n";
    return;
  }
  ASSERT_TRUE(golden) << path << ": " << golden.error().message << " (TAVRO_UPDATE_GOLDEN=1 writes it)";
  EXPECT_EQ(text, *golden) << name << " differs from the code (TAVRO_UPDATE_GOLDEN=1 rewrites it)";
}

// split_lines: `text` cut at its line breaks.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find('\n', at);
    lines.emplace_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return lines;
    at = end + 1;
  }
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

const LanguagePack& pack_prompts_pack(const std::string& id) {
  for (const LanguagePack& p : language_packs()) {
    if (p.id == id) return p;
  }
  ADD_FAILURE() << "no pack " << id;
  return language_packs().front();
}

TEST(PackPrompts, SystemPromptsAndRetryNotesEqualTheirGoldens) {
  ASSERT_EQ(language_packs().size(), 14u);
  for (const LanguagePack& p : language_packs()) {
    for (const GoldenPrompt& prompt : kGoldenPrompts) expect_golden(golden_name(p, prompt), p.*prompt.text);
  }
}

TEST(PackPrompts, TheGoldenFolderHoldsTheFilesOfThePacksOnly) {
  std::set<std::string> wanted;
  for (const LanguagePack& p : language_packs()) {
    for (const GoldenPrompt& prompt : kGoldenPrompts) wanted.insert(golden_name(p, prompt));
  }
  if (updating_goldens()) std::filesystem::create_directories(kGoldenFolder);
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(kGoldenFolder)) {
    if (entry.path().extension() != ".txt") continue;
    if (!wanted.contains(entry.path().filename().string()) && updating_goldens()) {
      std::filesystem::remove(entry.path());
      continue;
    }
    found.insert(entry.path().filename().string());
  }
  if (updating_goldens()) return;  // the files still missing are written by the test above
  EXPECT_EQ(found, wanted);
}

const std::string kNeverAdd =
    "- Never add anything that was not said. If the sentence is cut off or unclear, translate only what was "
    "heard; do not guess.";

TEST(PackPrompts, EverySystemPromptHasTheSameRulesHeadingAndNeverAddRule) {
  for (const LanguagePack& p : language_packs()) {
    const std::vector<std::string> lines = split_lines(p.system_prompt);
    ASSERT_GE(lines.size(), 5u) << p.id;
    EXPECT_EQ(lines[1], "Rules:") << p.id;
    EXPECT_EQ(lines[4], kNeverAdd) << p.id;  // the third rule is the never-add rule everywhere
  }
}

TEST(PackPrompts, SizesAndShape) {
  EXPECT_EQ(pack_prompts_pack("en-ko").system_prompt.size(), 1101u);
  EXPECT_EQ(pack_prompts_pack("ko-en").system_prompt.size(), 1380u);
  std::size_t longest_system = 0, shortest_notes = SIZE_MAX, longest_notes = 0;
  std::string longest_system_id, shortest_notes_id, longest_notes_id;
  for (const LanguagePack& p : language_packs()) {
    if (p.system_prompt.size() > longest_system) {
      longest_system = p.system_prompt.size();
      longest_system_id = p.id;
    }
    if (p.notes_prompt.size() < shortest_notes) {
      shortest_notes = p.notes_prompt.size();
      shortest_notes_id = p.id;
    }
    if (p.notes_prompt.size() > longest_notes) {
      longest_notes = p.notes_prompt.size();
      longest_notes_id = p.id;
    }
    const bool korean_source = p.source == "ko";
    EXPECT_TRUE(p.system_prompt.starts_with(korean_source ? "You are a professional subtitle translator."
                                                          : "You are a professional interpreter."))
        << p.id;
    for (std::string_view text :
         {p.system_prompt, p.retry_note, p.lines_summary_prompt, p.notes_prompt, p.answer_prompt, p.reply_prompt}) {
      ASSERT_FALSE(text.empty()) << p.id;
      EXPECT_NE(text.front(), '\n') << p.id;
      EXPECT_NE(text.back(), '\n') << p.id;
      EXPECT_NE(text.front(), ' ') << p.id;
      EXPECT_NE(text.back(), ' ') << p.id;
    }
  }
  EXPECT_EQ(longest_system, 1443u);
  EXPECT_EQ(longest_system_id, "ko-zh");
  EXPECT_EQ(shortest_notes, 2311u);
  EXPECT_EQ(shortest_notes_id, "en-ko");
  EXPECT_EQ(longest_notes, 2413u);
  EXPECT_EQ(longest_notes_id, "ko-zh");
  EXPECT_EQ(
      std::count(pack_prompts_pack("en-ko").notes_prompt.begin(), pack_prompts_pack("en-ko").notes_prompt.end(), '\n'),
      10);
}

TEST(PackPrompts, TheIntoKoreanRetryNoteIsSharedAndTheLabelsAreTheSameEverywhere) {
  for (const char* id : {"ja-ko", "zh-ko", "es-ko"})
    EXPECT_EQ(pack_prompts_pack(id).retry_note, pack_prompts_pack("en-ko").retry_note) << id;
  for (const LanguagePack& p : language_packs()) {
    EXPECT_EQ(p.terms_label, "Names and terms");
    EXPECT_EQ(p.context_label, "Previous sentences (context only, do not translate)");
    EXPECT_EQ(p.sentence_label, "Sentence to translate");
  }
}

// The words of the feature prompts, by language.
struct PackPromptsWords {
  std::string s, t, n, r, m;  // {S} source name, {T} target name, {N} plain target name, {R} reader, {M} meeting
};
const std::map<std::string, std::string> kSourceName = {
    {"en", "English"}, {"ko", "Korean"}, {"ja", "Japanese"}, {"zh", "Chinese"}, {"es", "Spanish"}};
const std::map<std::string, std::string> kTargetName = {
    {"en", "English"}, {"ko", "Korean"}, {"ja", "Japanese"}, {"zh", "Simplified Chinese"}, {"es", "Spanish"}};
const std::map<std::string, std::string> kReader = {{"en", "an English reader"},
                                                    {"ko", "a Korean reader"},
                                                    {"ja", "a Japanese reader"},
                                                    {"zh", "a Chinese reader"},
                                                    {"es", "a Spanish-speaking reader"}};
const std::map<std::string, std::string> kMeeting = {{"en", "an English workplace meeting"},
                                                     {"ko", "a Korean conversation"},
                                                     {"ja", "a Japanese conversation"},
                                                     {"zh", "a Chinese conversation"},
                                                     {"es", "a Spanish conversation"}};

struct NoteExamples {
  std::string topics, takes, asked, other;
};
const std::map<std::string, NoteExamples> kNoteExamples = {
    {"en",
     {"(\"moving on\", \"next item\", \"now, about\")", "(\"I'll\", \"I can\", \"Will do\")",
      "(\"Greg, can you\", \"Greg will\")", "(\"I'll ask Mina to\")"}},
    {"ko",
     {"(\"다음 안건\", \"넘어가겠습니다\")", "(\"제가 할게요\", \"네, 보낼게요\")",
      "(\"민수 씨, 해 주세요\", \"민수 씨가 할 거예요\")", "(\"지수 씨에게 부탁할게요\")"}},
    {"ja",
     {"(\"次の議題\", \"次に移ります\")", "(\"私がやります\", \"はい、送ります\")",
      "(\"田中さん、お願いします\", \"田中さんがやります\")", "(\"鈴木さんに頼んでおきます\")"}},
    {"zh",
     {"(\"下一个议题\", \"我们接下来谈\")", "(\"我来做\", \"好的，我发给你\")", "(\"小王，你来做\", \"小王会做\")",
      "(\"我去问一下小李\")"}},
    {"es",
     {"(\"siguiente punto\", \"pasemos a\")", "(\"yo me encargo\", \"sí, lo envío\")",
      "(\"Marta, ¿puedes…?\", \"Marta lo hará\")", "(\"le voy a pedir a Luis que\")"}},
};

std::string summary_prompt(const std::string& s, const std::string& t) {
  const std::string& T = kTargetName.at(t);
  const std::string& S = kSourceName.at(s);
  std::string line1;
  if (s == "en") {
    line1 = "Below are the lines just said in an English workplace meeting, one a line as English | " + T +
            " translation. Write in " + T + ", in one or two short sentences of natural spoken " + T +
            ", what was said; if someone asked someone for something or asked a question, say who asked whom for "
            "what.";
  } else if (s == "ko") {
    line1 = "Below are the lines just said in a Korean video or show, one a line as Korean | " + T +
            " translation. Summarize what was said in one or two short, natural " + T +
            " sentences; if someone asked someone else for something, say who and what.";
  } else if (t == "en") {
    line1 = "Below are the lines just said in a " + S + " meeting, talk or video, one a line as " + S +
            " | English translation. Summarize what was said in one or two short, natural English sentences; if "
            "someone asked someone else for something, say who and what.";
  } else {
    line1 = "Below are the lines just said in a " + S + " meeting, talk or video, one a line as " + S +
            " | Korean translation. Write in Korean, in one or two short sentences of natural spoken Korean, what "
            "was said; if someone asked someone for something or asked a question, say who asked whom for what.";
  }
  return line1 + "\nUse only what the lines say, in the words of the " + T +
         " translations where you can. Never add a name, number, noun, reason or qualifier that is not in the "
         "lines, and do not make anything more specific than it was said. Output only the summary.";
}

std::string notes_prompt(const std::string& s, const std::string& t) {
  const std::string& T = kTargetName.at(t);
  const NoteExamples& ex = kNoteExamples.at(s);
  return join_lines({
      "You keep live notes of " + kMeeting.at(s) + " for " + kReader.at(t) +
          ". You get the summary so far, the current topic, and the new lines, each written as [id] speaker: " +
          kSourceName.at(s) + " | " + T + " translation. Answer with one JSON object only, in this form:",
      "{\"summary\": \"...\", \"topics\": [], \"decisions\": [{\"text\": \"...\", \"lines\": [1]}], \"actions\": "
      "[{\"task\": \"...\", \"owner\": \"...\", \"due\": \"...\", \"lines\": [1]}]}",
      "Rules:",
      "- Write every value in " + T + ", as short plain notes. Write names as the " + T +
          " lines and the names and terms list write them.",
      "- summary: what the new lines add to the summary so far, in one short sentence, two at most. The summary so "
      "far is kept as it is: do not repeat it. \"\" when the new lines add nothing new.",
      "- topics: each place where the new lines move on to a different subject, such as a new agenda item " +
          ex.topics +
          " or a new question the meeting turns to, as {\"title\": \"two to five words\", \"line\": the id where it "
          "starts}. A line listed as maybe opening a topic usually does. When the current topic is (none), the "
          "first entry is the subject the new lines start with. [] when the new lines stay on the current topic.",
      "- decisions: only what was clearly agreed or decided in the new lines. Not proposals, questions, or things "
      "left open or postponed.",
      "- Leave out what the lines do not clearly support: a decision says what was decided, not only that someone "
      "agreed (\"good idea\", \"let's do that\"); a task says what is to be done to what, not only \"check\"; a "
      "line that makes no sense in the meeting was probably misheard. When in doubt, leave it out: no item is "
      "better than a wrong one.",
      "- actions: tasks someone agreed to do or was asked to do in the new lines. owner: who does it, only when a "
      "line says so outright: the speaker takes it on " +
          ex.takes + " or is asked by name " + ex.asked +
          ". When someone says they will ask another person, the task (to ask) is theirs and the person to be "
          "asked is not the owner " +
          ex.other + ". Otherwise \"\"; due: when, only if it was said, otherwise \"\".",
      "- lines: the ids of the new lines each item comes from.",
      "- Use only what the lines say, in the words of the " + T +
          " translations where you can. Never add a detail, reason, number or qualifier that is not in them. Use "
          "empty lists when there is nothing.",
  });
}

std::string answer_prompt(const std::string& s, const std::string& t) {
  const std::string& T = kTargetName.at(t);
  const std::string& R = kReader.at(t);
  std::string line1 =
      s == "en" ? "You answer " + R +
                      "'s question about the English workplace meeting they are in, from what was said in it only. You "
                      "get the meeting notes so far, excerpts of the meeting's lines in order, each written as [id] "
                      "speaker: English | " +
                      T + " translation, and the question. Answer with one JSON object only, in this form:"
                : "You answer " + R + "'s question about the " + kSourceName.at(s) +
                      " conversation they are in, from what was said in it only. You get the notes so far, excerpts of "
                      "the lines in order, each written as [id] speaker: " +
                      kSourceName.at(s) + " | " + T +
                      " translation, and the question. Answer with one JSON object only, in this form:";
  std::string rule;
  if (t == "ko") {
    rule =
        "- answer: one to three short sentences of natural spoken Korean in the polite '-요' style that answer "
        "the question directly.";
  } else if (t == "en") {
    rule = "- answer: one to three short, plain English sentences that answer the question directly.";
  } else if (s == "ko") {
    rule = "- answer: one to three short, natural " + T + " sentences that answer the question directly.";
  } else {
    rule = "- answer: one to three short sentences of natural spoken " + T + " that answer the question directly.";
  }
  rule += " Write names as the " + T + " lines and the names and terms list write them.";
  return join_lines({
      line1,
      "{\"answer\": \"...\", \"lines\": [1]}",
      "Rules:",
      rule,
      "- lines: the ids of the lines the answer comes from, at least one.",
      "- Use only what the lines say, in the words of the " + T +
          " translations where you can. Never add a name, number, date, reason or detail that is not in them, and "
          "do not guess. Something proposed, asked or left open is not a decision.",
      "- When the lines do not answer the question, or it is not about this " +
          std::string(s == "en" ? "meeting" : "conversation") + ", answer {\"answer\": \"\", \"lines\": []}.",
  });
}

std::string reply_prompt(const std::string& s, const std::string& t) {
  const std::map<std::string, std::string> plain = {
      {"en", "English"}, {"ko", "Korean"}, {"ja", "Japanese"}, {"zh", "Chinese"}, {"es", "Spanish"}};
  const std::string& N = plain.at(t);
  if (s == "en") {
    const std::map<std::string, std::string> professional = {{"ko", "a Korean professional"},
                                                             {"ja", "a Japanese professional"},
                                                             {"zh", "a Chinese professional"},
                                                             {"es", "a Spanish-speaking professional"}};
    return "You help " + professional.at(t) +
           " reply in an American workplace meeting. Rewrite their message, "
           "written in " +
           N +
           ", as one or two natural, polite spoken English sentences they can read aloud. Keep "
           "every fact, number, date and name exactly; add nothing; do not answer the message yourself. The recent "
           "meeting lines, if given, are context only. Output only the English.";
  }
  const std::map<std::string, std::string> polite = {{"ko", "in the polite '-요' style"},
                                                     {"ja", "in the polite です/ます style"},
                                                     {"zh", "with polite wording"},
                                                     {"es", "with usted"}};
  const std::string& Q = kTargetName.at(s);  // the source's name, Chinese as "Simplified Chinese"
  const std::string A = N == "English" ? "an" : "a";
  return "You help " + A + " " + N + " speaker reply to " + Q + " speakers. Rewrite their message, written in " + N +
         ", as one or two natural spoken " + Q + " sentences " + polite.at(s) +
         " that they can read aloud. Keep every fact, number, date and name exactly; add nothing; do not answer the "
         "message yourself. The recent lines, if given, are context only. Output only the " +
         Q + ".";
}

TEST(PackPrompts, FeaturePromptsFollowTheirPatterns) {
  for (const LanguagePack& p : language_packs()) {
    const std::string s(p.source), t(p.target);
    EXPECT_EQ(std::string(p.lines_summary_prompt), summary_prompt(s, t)) << p.id;
    EXPECT_EQ(std::string(p.notes_prompt), notes_prompt(s, t)) << p.id;
    EXPECT_EQ(std::string(p.answer_prompt), answer_prompt(s, t)) << p.id;
    EXPECT_EQ(std::string(p.reply_prompt), reply_prompt(s, t)) << p.id;
  }
}

TEST(PackPrompts, NotesLinesOfChinesePairs) {
  const std::string zh_ko(pack_prompts_pack("zh-ko").notes_prompt);
  EXPECT_NE(zh_ko.find("\n- Write every value in Korean, as short plain notes. Write names as the Korean lines and "
                       "the names and terms list write them.\n"),
            std::string::npos);
  EXPECT_NE(zh_ko.find("a Chinese conversation"), std::string::npos);
  EXPECT_NE(zh_ko.find("Chinese | Korean translation"), std::string::npos);
  const std::string ko_zh(pack_prompts_pack("ko-zh").notes_prompt);
  EXPECT_NE(ko_zh.find("for a Chinese reader"), std::string::npos);
  EXPECT_NE(ko_zh.find("Korean | Simplified Chinese translation"), std::string::npos);
}

// The prompt files' form, on files of the tests' own.
using internal::compose_prompt;
using internal::PromptFile;
using internal::PromptSections;
using internal::read_prompt_sections;

PromptSections sections_of(std::string_view text) {
  const PromptFile files[] = {{"a.txt", text}};
  Result<PromptSections> read = read_prompt_sections(files);
  EXPECT_TRUE(read) << read.error().message;
  return read ? *read : PromptSections{};
}

TEST(PackPromptFiles, ASectionIsItsLinesWithoutTheBlankLinesAtItsEnd) {
  const PromptSections sections = sections_of(
      "# a comment\n\n== all one\nfirst\n\nsecond\n\n\n== en-ko two\n  kept as written  \n== into-ko three\n");
  EXPECT_EQ(
      sections,
      (PromptSections{{"all one", "first\n\nsecond"}, {"en-ko two", "  kept as written  "}, {"into-ko three", ""}}));
}

TEST(PackPromptFiles, ANameIsLookedUpInThePackItsTargetItsSourceThenAll) {
  const PromptSections sections = sections_of(
      "== all text\n{a} {b} {c} {d}\n"
      "== all a\nall-a\n== all b\nall-b\n== all c\nall-c\n== all d\nall-d\n"
      "== from-en a\nfrom-a\n== from-en b\nfrom-b\n== from-en c\nfrom-c\n"
      "== into-ko a\ninto-a\n== into-ko b\ninto-b\n"
      "== en-ko a\npack-a\n");
  const struct {
    const char* id;
    const char* text;
  } cases[] = {
      {"en-ko", "pack-a into-b from-c all-d"},
      {"ja-ko", "into-a into-b all-c all-d"},
      {"en-ja", "from-a from-b from-c all-d"},
      {"ja-en", "all-a all-b all-c all-d"},
  };
  for (const auto& c : cases) {
    const Result<std::string> text = compose_prompt(sections, c.id, "text");
    ASSERT_TRUE(text) << c.id << ": " << text.error().message;
    EXPECT_EQ(*text, c.text) << c.id;
  }
}

TEST(PackPromptFiles, ATakenInSectionIsLookedUpForThePackAtHandAndOtherBracesStay) {
  const PromptSections sections = sections_of(
      "== all text\n{\"x\": [1]} {} {Not} {outer}\n== all outer\n<{inner}>\n== all inner\nall\n== en-ko inner\npack\n");
  EXPECT_EQ(compose_prompt(sections, "en-ko", "text"), "{\"x\": [1]} {} {Not} <pack>");
  EXPECT_EQ(compose_prompt(sections, "ko-en", "text"), "{\"x\": [1]} {} {Not} <all>");
}

TEST(PackPromptFiles, BrokenFilesAndSectionsFailNamingWhere) {
  const struct {
    const char* text;
    const char* error;
  } files[] = {
      {"text\n== all a\n", "a.txt: line 1: text before the first section"},
      {"# note\n== all\n", "a.txt: line 2: a section name is lower case, digits and '-'"},
      {"== all A\n", "a.txt: line 1: a section name is lower case, digits and '-'"},
      {"== every a\n", "a.txt: line 1: no scope such as all, from-en, into-ko or en-ko"},
      {"== from-eng a\n", "a.txt: line 1: no scope such as all, from-en, into-ko or en-ko"},
      {"== all a\nx\n== all a\ny\n", "a.txt: line 3: the section all a is written twice"},
  };
  for (const auto& c : files) {
    const PromptFile file[] = {{"a.txt", c.text}};
    const Result<PromptSections> read = read_prompt_sections(file);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error(), (Error{ErrorKind::InvalidInput, c.error})) << c.text;
  }
  const PromptSections sections = sections_of("== all a\n{b}\n== all loop\n{loop}\n");
  const struct {
    const char* id;
    const char* name;
    const char* error;
  } composed[] = {
      {"en-ko", "a", "en-ko: no section b"},
      {"en-ko", "c", "en-ko: no section c"},
      {"en-ko", "loop", "en-ko: section loop takes itself in"},
      {"all", "a", "all: not a pack id"},
  };
  for (const auto& c : composed) {
    EXPECT_EQ(compose_prompt(sections, c.id, c.name), std::unexpected(Error{ErrorKind::InvalidInput, c.error}))
        << c.name;
  }
}

}  // namespace
}  // namespace tavro::translate
