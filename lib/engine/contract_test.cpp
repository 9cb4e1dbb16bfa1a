// The numbers and names other subsystems match on: each variant of Event, Notice, Command and SessionStatus
// is pinned here, so that a reordering shows up as a failing row.
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/command.h"
#include "engine/event.h"
#include "engine/notice.h"
#include "engine/session_status.h"

namespace tavro::engine {
namespace {

// The notes record the events carry: the host writes exactly these members, in this order.
TEST(NotesContract, TheNotesRecordHoldsTopicsDecisionsActionsAndASummary) {
  // C++ requires designated initializers in declaration order, so a renamed or swapped member is
  // diagnosed here at compile time.
  const MeetingNotes notes{
      .topics = {{.title = "Budget", .line = 3}},
      .decisions = {{.topic = 0, .text = "Cut the budget", .lines = {3}}},
      .actions = {{.topic = 0, .task = "Send the deck", .lines = {4}, .owner = "Ana", .due = "Friday"}},
      .summary = NotesSummary{.text = "The budget was cut.", .first_line = 3, .last_line = 4}};
  // A structured binding must name every member, so a fifth member in MeetingNotes stops the build
  // here. The initializer above would accept it silently and give it its default.
  const auto& [topics, decisions, actions, summary] = notes;
  // The binding is const through `const auto&`, so the qualifier is stripped before the
  // comparison. This pins the summary as optional.
  static_assert(std::is_same_v<std::remove_cvref_t<decltype(summary)>, std::optional<NotesSummary>>);
  // The values were set by member name and are read back by position. "Budget" has to come out of
  // the first member and 3 out of the second, which fixes the order as well as the content.
  const auto& [title, line] = topics[0];
  const auto& [decision_topic, text, decision_lines] = decisions[0];
  const auto& [action_topic, task, action_lines, owner, due] = actions[0];
  EXPECT_EQ(title, "Budget");
  EXPECT_EQ(line, 3u);
  // Compared as an optional, so that topic 0 counts as present and is not mistaken for no topic.
  EXPECT_EQ(decision_topic, std::optional<std::size_t>(0));
  EXPECT_EQ(text, "Cut the budget");
  EXPECT_EQ(decision_lines, std::vector<std::uint64_t>{3});
  EXPECT_EQ(action_topic, std::optional<std::size_t>(0));
  EXPECT_EQ(task, "Send the deck");
  EXPECT_EQ(action_lines, std::vector<std::uint64_t>{4});
  EXPECT_EQ(owner, "Ana");
  EXPECT_EQ(due, "Friday");
  // Ends the test when there is no summary, because the next line dereferences it.
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->first_line, 3u);
}

// One expected row. The event is held by value, which works because events can be copied from the
// brace list into the vector.
struct EventRow {
  Event event;
  std::size_t number;
  std::string kind;
};

TEST(EventContract, EveryVariantKeepsItsNumberAndKind) {
  // The kind word does not identify a variant by itself: Notes (13) and FinalNotes (14) are both
  // "notes", and the number tells them apart. The Slide row alone fills in members, so a change to
  // their names or order is noticed while compiling.
  const std::vector<EventRow> rows = {
      {Event::Status{}, 0, "state"},
      {Event::Partial{}, 1, "partial"},
      {Event::Draft{}, 2, "draft"},
      {Event::Line{}, 3, "line"},
      {Event::Also{}, 4, "also"},
      {Event::SpeakerName{}, 5, "speaker-name"},
      {Event::Labelled{}, 6, "labelled"},
      {Event::Discard{}, 7, "discard"},
      {Event::Heard{}, 8, "heard"},
      {Event::Music{}, 9, "music"},
      {Event::NameCalled{}, 10, "name-called"},
      {Event::Recall{}, 11, "recall"},
      {Event::Answer{}, 12, "answer"},
      {Event::Notes{}, 13, "notes"},
      {Event::FinalNotes{}, 14, "notes"},
      {Event::NotesTranslated{}, 15, "notes-translated"},
      {Event::Slide{.language = "ko",
                    .from = "en",
                    .lines = {{.text = "Agenda", .translation = "안건", .done = true}, {.text = "Budget"}},
                    .complete = false},
       16, "slide"},
      {Event::Reply{}, 17, "reply"},
      {Event::NotRetranslated{}, 18, "not-retranslated"},
      {Event::Notice{}, 19, "notice"},
      {Event::Timing{}, 20, "timing"},
  };
  // Makes a forgotten row fail: there are 21 rows, numbered 0 to 20, so a 22nd alternative breaks
  // this line until it gets a row of its own.
  ASSERT_EQ(rows.size(), std::variant_size_v<Event::Kind>);
  for (const EventRow& row : rows) {
    // Each failure message prints the other column, so a wrong number is reported with its kind
    // and a wrong kind with its number.
    EXPECT_EQ(event_number(row.event), row.number) << row.kind;
    EXPECT_EQ(event_kind_name(row.event), row.kind) << row.number;
  }
}

// Spells out each word in its own check. There is no count check as in the row tests, so a new
// word is covered once a line is added for it.
TEST(EventContract, PayloadWordsKeepTheirSpelling) {
  EXPECT_EQ(answer_outcome_name({AnswerOutcome::Found{}}), "found");
  EXPECT_EQ(answer_outcome_name({AnswerOutcome::NotSaid{}}), "not-said");
  EXPECT_EQ(answer_outcome_name({AnswerOutcome::Withheld{}}), "withheld");
  EXPECT_EQ(answer_outcome_name({AnswerOutcome::NoLines{}}), "no-lines");
  EXPECT_EQ(answer_outcome_name({AnswerOutcome::Unavailable{}}), "unavailable");
  EXPECT_EQ(not_retranslated_reason_name(NotRetranslatedReason::NoStrongerModel), "no-stronger-model");
  EXPECT_EQ(not_retranslated_reason_name(NotRetranslatedReason::Forgotten), "forgotten");
  EXPECT_EQ(not_retranslated_reason_name(NotRetranslatedReason::Same), "same");
  EXPECT_EQ(not_retranslated_reason_name(NotRetranslatedReason::Failed), "failed");
  EXPECT_EQ(line_via_name(LineVia::Cloud), "cloud");
  EXPECT_EQ(line_via_name(LineVia::Refined), "refined");
  EXPECT_EQ(line_via_name(LineVia::Fallback), "fallback");
  EXPECT_EQ(line_via_name(LineVia::Retranslated), "retranslated");
  EXPECT_EQ(mask_unit_name(MaskUnit::Words), "words");
  EXPECT_EQ(mask_unit_name(MaskUnit::Chars), "chars");
  EXPECT_EQ(speed_tier_name(SpeedTier::RealTime), "real-time");
  EXPECT_EQ(speed_tier_name(SpeedTier::Delayed), "delayed");
  EXPECT_EQ(speed_tier_name(SpeedTier::Slow), "slow");
  EXPECT_EQ(permission_source_name(PermissionSource::Mic), "mic");
  EXPECT_EQ(permission_source_name(PermissionSource::System), "system");
  EXPECT_EQ(unheard_reason_name({UnheardReason::NotInstalled{}}), "not-installed");
  EXPECT_EQ(unheard_reason_name({UnheardReason::NoRoom{}}), "no-room");
  EXPECT_EQ(unheard_reason_name({UnheardReason::NoCpuFiles{}}), "no-cpu-files");
  EXPECT_EQ(unheard_reason_name({UnheardReason::OnCpu{}}), "on-cpu");
  EXPECT_EQ(unheard_reason_name({UnheardReason::Failed{}}), "failed");
}

TEST(StatusContract, EveryKindKeepsItsState) {
  // Pairs a default-built status with its state word. The word is compared and no number is.
  const std::vector<std::pair<SessionStatus, std::string>> rows = {
      {SessionStatus::Loading{}, "loading"}, {SessionStatus::Listening{}, "listening"},
      {SessionStatus::Waiting{}, "waiting"}, {SessionStatus::Permission{}, "permission"},
      {SessionStatus::Paused{}, "paused"},   {SessionStatus::Failed{}, "failed"},
  };
  ASSERT_EQ(rows.size(), std::variant_size_v<SessionStatus::Kind>);
  for (const auto& [status, state] : rows) EXPECT_EQ(status_state_name(status), state);

  // session_failure wraps a plain text in a status event. The test expects the fixed code "engine"
  // and the text unchanged.
  const Event failure = session_failure("internal error in captions: x");
  // Unwraps two variants, first the event and then the status inside it. std::get throws when
  // another alternative is held, which fails the test. `failed` refers into `failure`, so that
  // event has to stay a named local.
  const auto& failed = std::get<SessionStatus::Failed>(std::get<Event::Status>(failure.value).status.value);
  EXPECT_EQ(failed.code, "engine");
  EXPECT_EQ(failed.error, "internal error in captions: x");
}

struct NoticeRow {
  Notice notice;
  std::uint8_t number;
  std::string name;
};

TEST(NoticeContract, EveryKindKeepsItsNumberAndName) {
  // Numbers are not positions here: they jump from 23 to 29, so PackOn is the 25th row but has
  // number 29. The words are also not always derived from the type: RecognizerRetry is
  // "recognizer-replaced".
  const std::vector<NoticeRow> rows = {
      {Notice::RecognizerFellBack{}, 0, "accelerator-unavailable"},
      {Notice::RecognitionOn{}, 1, "recognition-on"},
      {Notice::RecognitionSlow{}, 2, "recognition-slow"},
      {Notice::RecognitionOnCpu{}, 3, "recognition-on-cpu"},
      {Notice::SpeakersUnavailable{}, 4, "speakers-unavailable"},
      {Notice::SeparationOff{}, 5, "separation-off"},
      {Notice::RecognitionSkipped{}, 6, "recognition-skipped"},
      {Notice::RecognitionInCloud{}, 7, "recognition-in-cloud"},
      {Notice::RecognitionOnDevice{}, 8, "recognition-on-device"},
      {Notice::RecognitionReloaded{}, 9, "recognition-reloaded"},
      {Notice::RecognizerRetry{}, 10, "recognizer-replaced"},
      {Notice::AudioDropped{}, 11, "audio-dropped"},
      {Notice::NotesLoading{}, 12, "notes-loading"},
      {Notice::NotesReady{}, 13, "notes-ready"},
      {Notice::NotesUnavailable{}, 14, "notes-unavailable"},
      {Notice::TranslationWarming{}, 15, "translation-warming"},
      {Notice::TranslationReady{}, 16, "translation-ready"},
      {Notice::TranslationRestarting{}, 17, "translation-restarting"},
      {Notice::TranslationRestored{}, 18, "translation-restored"},
      {Notice::TranslationUnavailable{}, 19, "translation-unavailable"},
      {Notice::CloudUnavailable{}, 20, "cloud-unavailable"},
      {Notice::CloudUnreachable{}, 21, "cloud-unreachable"},
      {Notice::CloudFallback{}, 22, "cloud-fallback"},
      {Notice::CloudRestored{}, 23, "cloud-restored"},
      {Notice::PackOn{}, 29, "pack-on"},
      {Notice::LanguageDetected{}, 30, "language-detected"},
      {Notice::ReverseUnheard{}, 31, "reverse-unheard"},
      {Notice::OtherLanguage{}, 32, "other-language"},
      {Notice::TranslationSpeed{}, 33, "translation-speed"},
      {Notice::FallingBehind{}, 34, "falling-behind"},
      {Notice::CaughtUp{}, 35, "caught-up"},
      {Notice::DraftsBack{}, 36, "drafts-back"},
      {Notice::AppAudio{}, 37, "app-audio"},
      {Notice::OwnPlayback{}, 38, "own-playback"},
      {Notice::NoSound{}, 39, "no-sound"},
  };
  // Counts alternatives, not the highest number: 35 rows match although the last number is 39.
  ASSERT_EQ(rows.size(), std::variant_size_v<Notice::Kind>);
  for (const NoticeRow& row : rows) {
    // Number and name are both looked up from the kind, so a notice's content plays no part in
    // either.
    const NoticeKind kind = notice_kind(row.notice);
    EXPECT_EQ(notice_number(kind), row.number) << row.name;
    // A std::uint8_t would be streamed as a character, 35 as "#", so it is converted to int for
    // the message.
    EXPECT_EQ(notice_name(kind), row.name) << int(row.number);
  }
}

// Holds a function that makes the command, because a Command cannot be copied and a brace list
// copies its rows. Each lambda returns the bare kind, and std::function converts that to Command
// through the implicit constructor for the kind.
struct CommandRow {
  std::function<Command()> make;
  std::size_t number;
  std::string name;
  bool quiet;
  bool line_work;
};

TEST(CommandContract, EveryVariantKeepsItsNumberNameAndClass) {
  // No row is both quiet and line work, and several are neither, such as Ask. LineDraft is given a
  // text because a default one has none and would not be line work.
  const std::vector<CommandRow> rows = {
      {[] { return Command::TranslatorReady{}; }, 0, "TranslatorReady", false, false},
      {[] { return Command::Partial{}; }, 1, "Partial", false, false},
      {[] { return Command::Line{}; }, 2, "Line", false, true},
      {[] { return Command::Retract{}; }, 3, "Retract", false, true},
      {[] { return Command::LineDraft{.line_id = 1, .text = "so"}; }, 4, "LineDraft", false, true},
      {[] { return Command::GlossaryText{}; }, 5, "GlossaryText", true, false},
      {[] { return Command::SecondGlossaryText{}; }, 6, "SecondGlossaryText", true, false},
      {[] { return Command::Condensed{}; }, 7, "Condensed", false, false},
      {[] { return Command::Material{}; }, 8, "Material", false, false},
      {[] { return Command::SlideTerms{}; }, 9, "SlideTerms", true, false},
      {[] { return Command::ScreenText{}; }, 10, "ScreenText", true, false},
      {[] { return Command::NameSpeaker{}; }, 11, "NameSpeaker", true, false},
      {[] { return Command::ParticipantNames{}; }, 12, "ParticipantNames", true, false},
      {[] { return Command::GlossaryFiles{}; }, 13, "GlossaryFiles", true, false},
      {[] { return Command::Recall{}; }, 14, "Recall", false, false},
      {[] { return Command::Ask{}; }, 15, "Ask", false, false},
      {[] { return Command::Reply{}; }, 16, "Reply", false, false},
      {[] { return Command::SpeakToType{}; }, 17, "SpeakToType", false, false},
      {[] { return Command::Retranslate{}; }, 18, "Retranslate", false, false},
      {[] { return Command::RetranslateText{}; }, 19, "RetranslateText", false, false},
      {[] { return Command::Consent{}; }, 20, "Consent", true, false},
      {[] { return Command::Finish{}; }, 21, "Finish", false, false},
      {[] { return Command::RecognitionEnded{}; }, 22, "RecognitionEnded", false, false},
      {[] { return Command::ExtendFinish{}; }, 23, "ExtendFinish", false, false},
      {[] { return Command::NoSkip{}; }, 24, "NoSkip", true, false},
      {[] { return Command::ListenerPacks{}; }, 25, "ListenerPacks", true, false},
      {[] { return Command::LanguagesSwapped{}; }, 26, "LanguagesSwapped", false, false},
      {[] { return Command::NotesTranslation{}; }, 27, "NotesTranslation", true, false},
      {[] { return Command::TakeNotes{}; }, 28, "TakeNotes", false, false},
      {[] { return Command::Keywords{}; }, 29, "Keywords", true, false},
  };
  // 30 rows, 0 to 29. A new kind fails here until its row states its number, its name and both
  // flags.
  ASSERT_EQ(rows.size(), std::variant_size_v<Command::Kind>);
  for (const CommandRow& row : rows) {
    // Made once per row and kept, so all four checks look at the same command.
    const Command command = row.make();
    EXPECT_EQ(command_number(command), row.number) << row.name;
    EXPECT_EQ(command_name(command), row.name) << row.number;
    EXPECT_EQ(is_quiet(command), row.quiet) << row.name;
    EXPECT_EQ(is_line_work(command), row.line_work) << row.name;
  }
}

TEST(CommandContract, LineDraftWithoutTextIsNoLineWork) {
  // Both drafts have line_id 3, so the answer can differ through the text alone: none gives false,
  // and an empty but present one gives true.
  EXPECT_FALSE(is_line_work(Command::LineDraft{.line_id = 3, .text = std::nullopt}));
  EXPECT_TRUE(is_line_work(Command::LineDraft{.line_id = 3, .text = ""}));
}

}  // namespace
}  // namespace tavro::engine
