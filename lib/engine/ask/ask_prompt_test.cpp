// The request texts of a question, as golden texts.
#include "engine/ask/ask_prompt.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

// Ids 10 to 14 sit at positions 0 to 4, so an id printed in place of a position, or the reverse,
// would show in the golden texts. The second line's translation equals its heard text and two
// lines have none, which covers both ways of leaving it out.
const std::vector<MeetingLine> kLines = {
    {.heard = "Let's start.", .translation = "시작하죠.", .speaker = "Jon", .id = 10},
    {.heard = "OK", .translation = "OK", .id = 11},
    {.heard = "Skipped.", .id = 12},
    {.heard = "The launch is Friday.", .translation = "출시는 금요일이에요.", .speaker = "Mina", .id = 13},
    {.heard = "Bye.", .id = 14},
};

TEST(AskPrompt, NotesAndLinesWithTheirMarks) {
  MeetingNotes notes;
  // The ids are printed in the order given, 13 before 10, not sorted.
  notes.decisions = {{.text = "Launch Friday", .lines = {13, 10}}, {.text = "No budget change", .lines = {}}};
  // A due date alone, neither part, and both parts: the parentheses appear only with at least one,
  // the comma only with both.
  notes.actions = {{.task = "Send the deck", .lines = {13}, .due = "Thursday"},
                   {.task = "Book a room", .lines = {}},
                   {.task = "Call the vendor", .lines = {10, 11}, .owner = "Jon", .due = "today"}};
  // The topic must leave no trace in the expected text.
  notes.topics = {{.title = "Launch", .line = 10}};
  // Leaving out position 2 gives the mark in the middle. Position 7 is past the five lines and is
  // skipped, so position 3 is the last one written and the closing mark stands for position 4.
  const std::vector<std::size_t> shown = {0, 1, 3, 7};
  EXPECT_EQ(ask_prompt(kLines, notes, shown, "When is the launch?"),
            "Meeting notes so far:\n"
            "Summary: (none)\n"
            "Decided: Launch Friday [13, 10]\n"
            "Decided: No budget change []\n"
            "To do: Send the deck (Thursday) [13]\n"
            "To do: Book a room []\n"
            "To do: Call the vendor (Jon, today) [10, 11]\n"
            "\n"
            "Lines of the meeting (excerpts in order; \u2026 marks lines left out):\n"
            "[10] Jon: Let's start. | 시작하죠.\n"
            "[11] OK\n"
            "\u2026\n"
            "[13] Mina: The launch is Friday. | 출시는 금요일이에요.\n"
            "\u2026\n"
            "\n"
            "Question: When is the launch?");
}

TEST(AskPrompt, MarksBeforeTheFirstLineAndNoneAfterTheLast) {
  MeetingNotes notes;
  notes.summary = NotesSummary{.text = "They planned the launch."};
  // Positions 0 and 1 are missing before the first line and 3 between the two; position 4 is the
  // meeting's last, so no mark follows it.
  EXPECT_EQ(ask_prompt(kLines, notes, std::vector<std::size_t>{2, 4}, "Why?"),
            "Meeting notes so far:\n"
            "Summary: They planned the launch.\n"
            "\n"
            "Lines of the meeting (excerpts in order; \u2026 marks lines left out):\n"
            "\u2026\n"
            "[12] Skipped.\n"
            "\u2026\n"
            "[14] Bye.\n"
            "\n"
            "Question: Why?");
  // With no lines the heading is followed directly by the blank line, without a mark.
  EXPECT_EQ(ask_prompt({}, {}, {}, "Why?"),
            "Meeting notes so far:\nSummary: (none)\n\n"
            "Lines of the meeting (excerpts in order; \u2026 marks lines left out):\n\nQuestion: Why?");
}

TEST(AskInstruction, TheNamesAndTermsWhenThereAreAny) {
  const translate::LanguagePack pack{.terms_label = "Names and terms", .answer_prompt = "Answer as JSON."};
  EXPECT_EQ(ask_instruction(pack, ""), "Answer as JSON.");
  // White space alone counts as no names, so the label is not added either.
  EXPECT_EQ(ask_instruction(pack, " \n\t "), "Answer as JSON.");
  EXPECT_EQ(ask_instruction(pack, "  Mina (미나)\n"), "Answer as JSON.\n\nNames and terms: Mina (미나)");
}

TEST(AskRetryPrompt, NamesTheWords) {
  const std::vector<std::string> words = {"Mars", "Q3"};
  EXPECT_EQ(ask_retry_prompt("REQUEST", words),
            "REQUEST\n\nYour last answer used words the lines do not have: Mars, Q3. Answer again in the words of "
            "the lines, or with an empty answer if they do not say.");
}

}  // namespace
}  // namespace tavro::engine
