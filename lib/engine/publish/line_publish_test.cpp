#include "engine/publish/line_publish.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/lines/line_output.h"
#include "engine/testing/fake_services.h"

namespace tavro::engine {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const translate::LanguagePack kEnKo = *translate::pack_by_code("en-ko");

template <class T>
std::vector<T> drain(base::Receiver<T>& receiver) {
  std::vector<T> seen;
  while (auto message = receiver.try_recv()) seen.push_back(std::move(*message));
  return seen;
}

using testing::only;

// open_channel: a fresh unbounded channel into `tx` and `rx`.
template <class T>
void open_channel(base::Sender<T>& tx, base::Receiver<T>& rx) {
  auto [sender, receiver] = base::unbounded_channel<T>();
  tx = std::move(sender);
  rx = std::move(receiver);
}

// Publisher: one worker's publishing state with every optional channel and record attached.
struct Publisher : ::testing::Test {
  Publisher() {
    open_channel(events_tx, events);
    open_channel(notes_tx_, notes);
    open_channel(refine_tx_, refined);
    refine_link.sender = refine_tx_;
    open_channel(pass_tx_, passed);
    context.notes = &notes_tx_;
    context.refine = &refine_link;
    context.second_pass = &pass_tx_;
    context.notes_record = &notes_record;
    context.meeting_lines = &meeting_lines;
    context.recent = &recent;
    context.jargon = &jargon;
    context.participants = participants;
  }

  FinishedLine line(std::uint64_t id, std::string text, std::vector<std::string> unsure = {}) {
    return FinishedLine{.text = std::move(text),
                        .unsure = std::move(unsure),
                        .speaker = 1,
                        .captured = wall_instant(clock),
                        .sent = wall_instant(clock),
                        .line_id = id,
                        .main_pair = false};
  }

  bool publish(const FinishedLine& finished, std::string translation) {
    return line_publish(context, finished, LineOutcome{.text = std::move(translation)});
  }

  // line_event: the one line event published so far.
  Event::Line line_event() {
    seen = drain(events);
    auto lines = only<Event::Line>(seen);
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? Event::Line{} : lines.front();
  }

  base::ManualClock clock;
  SpeakerLabels labels = speaker_labels_new(nullptr, true, true, clock);
  PublishStores stores;
  LiveNotesRecord notes_record;
  std::vector<MeetingLine> meeting_lines;
  RetranslateShared recent = retranslate_shared_new({}, false);
  translate::JargonTable jargon = translate::jargon_list(std::vector<translate::JargonTerm>{
      {.term = "ROI", .aliases = {"return on investment"}, .renderings = {"투자 수익률"}}});
  std::vector<std::string> participants = {"Laura"};
  base::Sender<Event> events_tx;
  base::Receiver<Event> events;
  base::Receiver<NotesInput> notes;
  base::Receiver<RefineRequest> refined;
  RefineLink refine_link;
  base::Receiver<SecondPassJob> passed;
  std::vector<Event> seen;
  PublishContext context{
      .pack = &kEnKo, .labels = labels, .stores = stores, .viewing = false, .events = events_tx, .clock = clock};

 private:
  base::Sender<NotesInput> notes_tx_;
  base::Sender<RefineRequest> refine_tx_;
  base::Sender<SecondPassJob> pass_tx_;
};

TEST_F(Publisher, APlainLineCarriesItsChecksAndReachesEveryConsumer) {
  context.glossary_text = "Anika (아니카)";
  FinishedLine said = line(4, "Anika says we are not shipping the ROI report.", {"ROI"});
  clock.advance(milliseconds(1500));
  ASSERT_TRUE(publish(said, "우리는 투자 수익률 보고서를 보내요."));

  const Event::Line event = line_event();
  EXPECT_EQ(event.id, 4u);
  EXPECT_EQ(event.lang, "en-ko");
  EXPECT_EQ(event.pair, (Lang{"en", "ko"}));
  EXPECT_EQ(event.latency, 1.5F);
  EXPECT_EQ(event.speaker, 1u);
  EXPECT_TRUE(event.negation_flipped);  // "not" was lost
  EXPECT_THAT(event.unsure, ElementsAre("ROI"));
  EXPECT_THAT(event.glossary, ElementsAre(TermMention{"Anika", "아니카"}));
  ASSERT_EQ(event.jargon.size(), 1u);
  EXPECT_EQ(event.jargon[0].term, "ROI");
  EXPECT_FALSE(event.aside);
  EXPECT_EQ(event.refine, 0);

  ASSERT_EQ(notes_record.lines.size(), 1u);
  EXPECT_EQ(notes_record.lines[0].speaker_name, "Speaker 1");
  EXPECT_EQ(notes_record.lines[0].at, clock.now());
  EXPECT_EQ(drain(notes).size(), 1u);
  EXPECT_EQ(drain(refined).size(), 1u);
  EXPECT_EQ(drain(passed).size(), 1u);  // refinement mode 0: the second pass takes it too
  EXPECT_TRUE(find_main_line(recent, 4));
  EXPECT_EQ(stores.line_history.size(), 1u);
  EXPECT_EQ(stores.recent_lines.size(), 1u);
  EXPECT_THAT(meeting_lines, ElementsAre(MeetingLine{.heard = "Anika says we are not shipping the ROI report.",
                                                     .translation = "우리는 투자 수익률 보고서를 보내요.",
                                                     .speaker = "Speaker 1",
                                                     .id = 4}));
}

TEST_F(Publisher, AnAsideIsMarkedLeftUncheckedAndKeptOutOfNotesAndRefinement) {
  context.refinement = 1;
  context.glossary_text = "Yeah (예)";
  ASSERT_TRUE(publish(line(2, "Yeah, yeah.", {"Yeah"}), "아니요."));

  const Event::Line event = line_event();
  EXPECT_TRUE(event.aside);
  EXPECT_THAT(event.unsure, IsEmpty());
  EXPECT_FALSE(event.negation_flipped);
  EXPECT_FALSE(event.nuance.has_value());
  EXPECT_THAT(event.glossary, IsEmpty());
  EXPECT_THAT(notes_record.lines, IsEmpty());
  EXPECT_THAT(drain(notes), IsEmpty());
  EXPECT_THAT(drain(refined), IsEmpty());
  EXPECT_THAT(drain(passed), IsEmpty());
  EXPECT_TRUE(find_main_line(recent, 2));
  EXPECT_EQ(stores.line_history.size(), 1u);
  EXPECT_EQ(meeting_lines.size(), 1u) << "questions read every published line";
}

TEST_F(Publisher, ViewingLeavesOutTheMeetingSteps) {
  context.viewing = true;
  ASSERT_TRUE(publish(line(1, "Yeah, yeah."), "네, 네."));
  ASSERT_TRUE(publish(line(2, "Laura, can you check the ROI?"), "로라, 투자 수익률을 확인해 줄래요?"));

  seen = drain(events);
  const auto lines = only<Event::Line>(seen);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FALSE(lines[0].aside);
  EXPECT_THAT(lines[1].jargon, IsEmpty());
  EXPECT_THAT(only<Event::NameCalled>(seen), IsEmpty());
  EXPECT_THAT(notes_record.lines, IsEmpty());
  EXPECT_THAT(drain(notes), IsEmpty());
  EXPECT_THAT(stores.line_history, IsEmpty());
  EXPECT_EQ(stores.recent_lines.size(), 2u);
  EXPECT_EQ(meeting_lines.size(), 2u) << "questions read every published line";
}

TEST_F(Publisher, ASpeakerWithoutANameIsShownByNumber) {
  speaker_names_set(labels, 5, "Mina");
  FinishedLine third = line(1, "The budget is final.");
  third.speaker = 3;
  FinishedLine fifth = line(2, "Agreed, let us move on.");
  fifth.speaker = 5;
  ASSERT_TRUE(publish(third, "예산이 확정됐어요."));
  ASSERT_TRUE(publish(fifth, "동의해요, 넘어가요."));

  ASSERT_EQ(stores.line_history.size(), 2u);
  EXPECT_EQ(stores.line_history[0].speaker_name, "Speaker 3");
  EXPECT_EQ(stores.line_history[1].speaker_name, "Mina");
  const auto sent = drain(notes);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(
      std::get<NotesInput::NotesItem>(sent[0].message),
      (NotesInput::NotesItem{
          .source = "The budget is final.", .target = "예산이 확정됐어요.", .speaker_name = "Speaker 3", .id = 1}));
}

TEST_F(Publisher, OnlyLinesWhoseUnsureWordsWeighAtMostFourTenthsReachTheNotes) {
  struct Case {
    std::string text;
    std::vector<std::string> unsure;
    bool noted;
  };
  const std::vector<Case> cases = {
      {"abcde fghij", {"abcd"}, true},                       // exactly 0.4
      {"abcde fghij", {"abcde"}, false},                     // 0.5
      {"abcde fghij", {"abcd", "zzzzzz"}, true},             // a word not in the text does not count
      {"예산 회의 일정 확정 보고", {"예산", "회의"}, true},  // 12 of 30
      {"예산 회의 일정 확정", {"예산", "회의"}, false},      // 12 of 24
  };
  std::uint64_t id = 0;
  for (const Case& c : cases) {
    notes_record.lines.clear();
    ASSERT_TRUE(publish(line(id++, c.text, c.unsure), "번역"));
    EXPECT_EQ(notes_record.lines.size(), c.noted ? 1u : 0u) << c.text;
    EXPECT_EQ(drain(notes).size(), c.noted ? 1u : 0u) << c.text;
  }
  EXPECT_EQ(stores.line_history.size(), cases.size());  // the history keeps them all
}

TEST_F(Publisher, RecentLinesKeepExactlyTwoMinutes) {
  struct Case {
    milliseconds age;
    bool kept;
  };
  for (const Case c : {Case{milliseconds(120'000), true}, Case{milliseconds(120'001), false}}) {
    stores.recent_lines.clear();
    FinishedLine old = line(1, "Old line.");
    old.captured = wall_instant(clock, c.age);
    ASSERT_TRUE(publish(old, "오래된 줄."));
    ASSERT_TRUE(publish(line(2, "New line."), "새 줄."));
    ASSERT_FALSE(stores.recent_lines.empty());
    EXPECT_EQ(stores.recent_lines.front().id, c.kept ? 1u : 2u) << c.age.count();
  }
}

TEST_F(Publisher, TheHistoryKeepsTheNewestFiveThousandLines) {
  for (std::uint64_t id = 0; id < 5001; ++id) ASSERT_TRUE(publish(line(id, "Line."), "줄."));
  ASSERT_EQ(stores.line_history.size(), kLineHistoryLimit);
  EXPECT_EQ(stores.line_history.front().id, 1u);
  EXPECT_EQ(stores.line_history.back().id, 5000u);
}

TEST_F(Publisher, EachLineKindGoesToItsRefinementAndItsQueueOfRecentLines) {
  struct Case {
    const char* what;
    std::optional<std::string> language;
    std::optional<std::string> pair;
    bool reverse;
    std::uint8_t mode;
    std::size_t refine_requests, second_passes;
    bool main;  // filed in main lines, else in side lines
    std::string lang;
  };
  const std::vector<Case> cases = {
      {"own pair, mode 1", {}, {}, false, 1, 1, 0, true, "en-ko"},
      {"own pair, mode 0", {}, {}, false, 0, 1, 1, true, "en-ko"},
      {"own pair, mode 2", {}, {}, false, 2, 1, 0, true, "en-ko"},
      {"own language", "ko", {}, false, 1, 0, 0, false, "en-ko"},
      {"other side", {}, {}, true, 1, 0, 0, false, "ko-en"},  // filed apart, though its codes differ
      {"served pair", {}, "ja-en", false, 0, 0, 0, false, "ja-en"},
  };
  for (const Case& c : cases) {
    RetranslateShared fresh = retranslate_shared_new({}, false);
    context.recent = &fresh;
    context.refinement = c.mode;
    FinishedLine said = line(1, "The budget is final.");
    said.language = c.language;
    said.pair = c.pair;
    said.main_pair = c.reverse;
    ASSERT_TRUE(publish(said, "예산이 확정됐어요."));
    EXPECT_EQ(line_event().lang, c.lang) << c.what;
    EXPECT_EQ(drain(refined).size(), c.refine_requests) << c.what;
    EXPECT_EQ(drain(passed).size(), c.second_passes) << c.what;
    EXPECT_EQ(find_main_line(fresh, 1).has_value(), c.main) << c.what;
    EXPECT_TRUE(find_line(fresh, 1)) << c.what;
  }
}

TEST_F(Publisher, RefinementGetsTheRequestBehindTheTranslationAndTheCaptureInstant) {
  const std::vector<translate::ChatMessage> request = {{"Translate.", translate::ChatRole::System},
                                                       {"The budget is final.", translate::ChatRole::User}};
  context.messages = request;
  const base::SteadyTime captured = clock.now();
  FinishedLine said = line(7, "The budget is final.");
  clock.advance(milliseconds(900));
  ASSERT_TRUE(publish(said, "예산이 확정됐어요."));
  const auto sent = drain(refined);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].line, line_event());
  EXPECT_EQ(sent[0].messages, request);
  EXPECT_EQ(sent[0].requested_at, captured);
  EXPECT_EQ(refine_link.in_flight->load(), 1u);
}

TEST(LinePack, PairCodeThenReverseThenTheTranslatorsOwn) {
  struct Case {
    std::optional<std::string> pair;
    bool reverse;
    std::string id;
  };
  const std::vector<Case> cases = {
      {"ko-ja", false, "ko-ja"}, {"xx-yy", true, "ko-en"},  // an unknown pair code falls through to the reverse flag
      {"xx-yy", false, "en-ko"}, {{}, true, "ko-en"},      {{}, false, "en-ko"},
  };
  for (const Case& c : cases) {
    const auto pack = line_pack(&kEnKo, FinishedLine{.pair = c.pair, .main_pair = c.reverse});
    ASSERT_TRUE(pack.has_value());
    EXPECT_EQ(pack->id, c.id);
  }
  EXPECT_EQ(line_pack(nullptr, FinishedLine{.main_pair = true}), std::nullopt);
}

TEST(RefineMode, TranslatorByteOneGivesOneTwoGivesThree) {
  EXPECT_EQ(refine_mode_of(0), 0);
  EXPECT_EQ(refine_mode_of(1), 1);
  EXPECT_EQ(refine_mode_of(2), 3);
  EXPECT_EQ(refine_mode_of(3), 0);
}

TEST_F(Publisher, ChecksAreSkippedWhereTheirTextIsNotATranslationOfTheSessionsPair) {
  context.glossary_text = "Anika (아니카)";
  FinishedLine kept = line(1, "Anika is not here.");
  ASSERT_TRUE(line_publish(context, kept, LineOutcome{.text = kept.text, .source_kept = true}));
  Event::Line event = line_event();
  EXPECT_FALSE(event.negation_flipped);
  EXPECT_THAT(event.glossary, IsEmpty());
  EXPECT_TRUE(event.untranslated);

  ASSERT_TRUE(line_publish(context, line(2, "Anika is not here."),
                           LineOutcome{.text = "kept anyway", .error = "translation fell behind; skipped"}));
  event = line_event();
  EXPECT_EQ(event.target, "");
  EXPECT_EQ(event.error, "translation fell behind; skipped");
  EXPECT_FALSE(event.negation_flipped);
  EXPECT_THAT(event.glossary, IsEmpty());
  EXPECT_EQ(stores.recent_lines.back().translation, "");  // the stores agree with the event
  EXPECT_EQ(stores.line_history.back().translation, "");
}

TEST_F(Publisher, TheOtherSidesJargonIsLookedUpWithTheTranslationAsSource) {
  FinishedLine other = line(1, "투자 수익률이 좋아요.");
  other.main_pair = true;
  ASSERT_TRUE(publish(other, "The ROI is good."));
  const Event::Line event = line_event();
  ASSERT_EQ(event.jargon.size(), 1u);
  EXPECT_EQ(event.jargon[0].said, "ROI");
  EXPECT_EQ(event.jargon[0].shown, "투자 수익률");
}

TEST_F(Publisher, ANameCalledAndASelfIntroductionFollowTheLine) {
  SelfNames names{.enabled = true};
  context.self_names = &names;
  FinishedLine intro = line(3, "Laura, hi, I'm David.");
  intro.speaker = 2;
  ASSERT_TRUE(publish(intro, "로라, 안녕하세요, 저는 데이비드예요."));

  seen = drain(events);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<Event::Line>(seen[0].value));
  EXPECT_EQ(seen[1], (Event{Event::SpeakerName{.speaker = 2, .name = "David", .line = 3}}));
  EXPECT_EQ(seen[2], (Event{Event::NameCalled{.line = 3, .name = "Laura", .addressed = true}}));
}

TEST_F(Publisher, ASelfGivenNameIsKeptForTheNotesTheHistoryAndLaterLines) {
  SelfNames names{.enabled = true};
  context.self_names = &names;
  FinishedLine intro = line(3, "Hi everyone, I'm David and I run the budget.");
  intro.speaker = 2;
  ASSERT_TRUE(publish(intro, "안녕하세요, 저는 데이비드이고 예산을 맡고 있어요."));
  FinishedLine later = line(4, "The budget for next quarter is ready.");
  later.speaker = 2;
  ASSERT_TRUE(publish(later, "다음 분기 예산이 준비됐어요."));

  EXPECT_EQ(speaker_display_name(labels, 2), "David");
  EXPECT_TRUE(labels.asked.contains(2));
  ASSERT_EQ(stores.line_history.size(), 2u);
  EXPECT_EQ(stores.line_history[0].speaker_name, "David");
  EXPECT_EQ(stores.line_history[1].speaker_name, "David");
  const auto sent = drain(notes);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(std::get<NotesInput::NotesItem>(sent[1].message).speaker_name, "David");
  ASSERT_EQ(notes_record.lines.size(), 2u);
  EXPECT_EQ(notes_record.lines[1].speaker_name, "David");
}

TEST_F(Publisher, WithoutAKnownSpeakerNoSelfNameIsSent) {
  SelfNames names{.enabled = true};
  context.self_names = &names;
  FinishedLine intro = line(3, "Hi, I'm David.");
  intro.speaker.reset();
  ASSERT_TRUE(publish(intro, "안녕하세요, 저는 데이비드예요."));
  seen = drain(events);
  EXPECT_THAT(only<Event::SpeakerName>(seen), IsEmpty());
}

struct PublisherWithSpeakers : Publisher {
  PublisherWithSpeakers() {
    open_channel(updates_tx, updates);
    labels = speaker_labels_new(&updates, true, true, clock);
  }
  base::Sender<SpeakerUpdate> updates_tx;
  base::Receiver<SpeakerUpdate> updates;
};

TEST_F(PublisherWithSpeakers, ARelabelRenamesTheHistoryAndFollowsTheLine) {
  ASSERT_TRUE(publish(line(0, "First line."), "첫 줄."));
  (void)drain(events);
  ASSERT_TRUE(updates_tx.send(SpeakerUpdate{
      .lines = {{.line = 0, .speaker = 2}}, .merged = {{.retired = 1, .kept = 2}}, .current = 2, .line_id = 1}));
  FinishedLine second = line(1, "Second line.");
  second.speaker.reset();
  ASSERT_TRUE(publish(second, "둘째 줄."));

  seen = drain(events);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(std::get<Event::Line>(seen[0].value).speaker, 2u);
  EXPECT_EQ(seen[1],
            (Event{Event::Labelled{.lines = {{.line = 0, .speaker = 2}}, .merged = {{.retired = 1, .kept = 2}}}}));
  EXPECT_EQ(stores.line_history[0].speaker_name, "Speaker 2");
  EXPECT_THAT(labels.merged, IsEmpty());
}

TEST_F(PublisherWithSpeakers, AClosedEventChannelStopsAtTheLine) {
  ASSERT_TRUE(updates_tx.send(SpeakerUpdate{.lines = {{.line = 0, .speaker = 2}}, .current = 2, .line_id = 1}));
  events.reset();
  FinishedLine second = line(1, "Second line.");
  second.speaker.reset();
  EXPECT_FALSE(publish(second, "둘째 줄."));
  EXPECT_EQ(labels.relabels.size(), 1u);  // nothing was taken after the failed send
}

}  // namespace
}  // namespace tavro::engine
