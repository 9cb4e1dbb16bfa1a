/*
 * Drives the line output through three unbounded channels whose receiving ends the fixture keeps,
 * and checks what each operation sends and how it changes the stored state. A test typically
 * publishes a partial, drains the queues, then retracts or finishes the line and compares the
 * events, commands and speaker requests that follow. Draining empties a queue, so each check sees
 * just what was sent since the last one. The cases cover repeated partials, line numbers that move
 * on after a retraction or a send, and settings that hold for one line only.
 */
#include "engine/lines/line_output.h"

#include <cmath>

#include <gtest/gtest.h>

#include "base/clock.h"

namespace tavro::engine {
namespace {

const Lang kPair{.source = "en", .target = "ko"};

// The sending ends move into `out_` and the receiving ends stay here, so everything runs on the
// test's own thread. `clock_` is declared before `out_`, which points to it, and is therefore
// destroyed after it.
class LineOutputTest : public ::testing::Test {
 protected:
  LineOutputTest() {
    auto [events_tx, events_rx] = base::unbounded_channel<Event>();
    auto [commands_tx, commands_rx] = base::unbounded_channel<Command>();
    auto [speakers_tx, speakers_rx] = base::unbounded_channel<SpeakerRequest>();
    events_ = std::move(events_rx);
    commands_ = std::move(commands_rx);
    speakers_ = std::move(speakers_rx);
    out_.events = std::move(events_tx);
    out_.commands = std::move(commands_tx);
    out_.speaker_requests = std::move(speakers_tx);
    out_.speaker_slot = std::make_shared<SpeakerSlot>();
    out_.music = make_flag(false);
    out_.clock = &clock_;
  }

  // Takes everything queued so far and returns at once when the queue is empty; a second call in a
  // row therefore proves that nothing more was sent.
  std::vector<Event> events() {
    std::vector<Event> all;
    while (auto event = events_.try_recv()) all.push_back(std::move(*event));
    return all;
  }
  std::vector<Command> commands() {
    std::vector<Command> all;
    while (auto command = commands_.try_recv()) all.push_back(std::move(*command));
    return all;
  }
  // Expects the finished line to be the sole command waiting, so a test that published a partial
  // must drain `commands()` first. EXPECT_EQ does not stop the test, hence the fallback for an
  // empty queue.
  FinishedLine sent_line() {
    auto all = commands();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? FinishedLine{} : std::get<Command::Line>(all.back().value).line;
  }

  void partial(const std::string& text, const std::string& tail = "", bool no_draft = false) {
    publish_partial(out_, text, tail, 1.0f, no_draft, kPair, false, std::nullopt);
  }

  base::ManualClock clock_;
  LineOutput out_;
  base::Receiver<Event> events_;
  base::Receiver<Command> commands_;
  base::Receiver<SpeakerRequest> speakers_;
};

TEST_F(LineOutputTest, ARepeatedPartialStillAsksForADraftButIsNotShownAgain) {
  partial("", "");
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(commands().empty());
  EXPECT_FALSE(out_.partial_shown);

  partial("Hello", "wor");
  partial("Hello", "wor");
  // The first call sends an event and a command, the repeat a command only: one event, two
  // commands. With `no_draft` the third call sends neither.
  EXPECT_EQ(events().size(), 1u);
  auto drafts = commands();
  ASSERT_EQ(drafts.size(), 2u);
  EXPECT_EQ(std::get<Command::Partial>(drafts[1].value).text, "Hello");
  partial("Hello", "wor", /*no_draft=*/true);
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(commands().empty());

  {
    std::lock_guard lock(out_.speaker_slot->mutex);
    out_.speaker_slot->current = 2;
  }
  partial("Hello", "wor", true);  // a speaker decision makes it new
  auto shown = events();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(std::get<Event::Partial>(shown[0].value).speaker, 2u);

  // With `join` the command carries "Hello world", text and tail with a space between. The two
  // calls before it had `no_draft`, so this command is the first in the queue.
  publish_partial(out_, "Hello", "world", 1.0f, false, kPair, /*join=*/true, std::nullopt);
  EXPECT_EQ(std::get<Command::Partial>(commands().at(0).value).text, "Hello world");
}

TEST_F(LineOutputTest, APartialCarriesOnlyTheSpeakerHeardInItsOwnLine) {
  struct Case {
    const char* what;
    std::optional<std::uint32_t> stored;
    std::uint64_t stored_line;
    std::optional<std::uint32_t> shown;
  };
  const Case cases[] = {
      {"an empty slot", std::nullopt, 5, std::nullopt},
      {"the previous line's speaker", 2, 4, std::nullopt},
      {"a later line's speaker", 2, 6, std::nullopt},
      {"this line's speaker", 3, 5, 3u},
  };
  out_.line_id = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The inner scope gives the lock back before the partial is published and the slot is read.
      std::lock_guard lock(out_.speaker_slot->mutex);
      out_.speaker_slot->current = c.stored;
      out_.speaker_slot->line_id = c.stored_line;
    }
    // Without this reset the second and third rows would equal the partial before them (same text,
    // no speaker) and send no event, and the size check would fail.
    out_.last_partial.reset();
    partial("Hello", "wor", /*no_draft=*/true);
    auto shown = events();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(std::get<Event::Partial>(shown[0].value).speaker, c.shown);
    EXPECT_EQ(speaker_label_lookup(*out_.speaker_slot, 5), c.shown);
    std::lock_guard lock(out_.speaker_slot->mutex);
    EXPECT_EQ(out_.speaker_slot->current, c.stored);  // a lookup leaves the slot as it was
  }
}

TEST_F(LineOutputTest, CaptionsOnlySessionsShowDraftsInTheHeardLanguageAndSendNothingTwice) {
  out_.captions_only = true;
  partial("Hola", "mun");
  partial("Hola", "mun");
  auto shown = events();
  // Both events come from the first call, the draft and then the partial; the second call adds
  // none. The pair en to ko goes out as en to en, since nothing is translated.
  ASSERT_EQ(shown.size(), 2u);
  const auto& draft = std::get<Event::Draft>(shown[0].value);
  EXPECT_EQ(draft.source, "Hola");
  EXPECT_EQ(draft.target, "Hola");
  EXPECT_EQ(draft.lang, (Lang{.source = "en", .target = "en"}));
  EXPECT_EQ(std::get<Event::Partial>(shown[1].value).lang, (Lang{.source = "en", .target = "en"}));
  EXPECT_TRUE(commands().empty());
}

TEST_F(LineOutputTest, ARetractionWithdrawsTheShownNumberForGood) {
  out_.line_id = 7;
  out_.held_end = 99;
  // Nothing is on show yet, so this clears the held end but uses up no number: the line stays 7.
  retract_partial(out_);
  EXPECT_EQ(out_.line_id, 7u);
  EXPECT_FALSE(out_.held_end);
  EXPECT_TRUE(events().empty());

  partial("Hello");
  (void)events();
  (void)commands();
  // Now "Hello" is on show as 7: the command and the event both name 7, and the next partial gets
  // 8.
  retract_partial(out_);
  EXPECT_EQ(std::get<Command::Retract>(commands().at(0).value).line_id, 7u);
  EXPECT_EQ(events().at(0), (Event{Event::Discard{.id = 7}}));
  partial("Hello");
  EXPECT_EQ(std::get<Event::Partial>(events().at(0).value).id, 8u) << "the same text under a new number is new";

  retract_and_music(out_);
  auto last = events();
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[1], (Event{Event::Music{}}));
  retract_or_music(out_);
  EXPECT_TRUE(events().empty());
  store_flag(out_.music, true);
  retract_or_music(out_);
  EXPECT_EQ(events(), (std::vector<Event>{Event{Event::Music{}}}));
}

TEST_F(LineOutputTest, AFinishedLineIsHeardLabelledAndSent) {
  out_.line_id = 3;
  partial("Hello");
  (void)events();
  (void)commands();
  send_line(out_, "Hello world.", {"wurld"}, std::vector<float>(16000, 0.0f), 32000, {.seconds = 5}, kPairOwn,
            {.source = "en", .target = "ko"});
  // Sample positions become seconds at 16000 a second: 32000 gives 2.0, and 32000 + 16000 samples
  // gives 3.0. The exact list also shows that a finished line replaces its partial without a
  // Discard.
  EXPECT_EQ(events(), (std::vector<Event>{Event{Event::Heard{.id = 3, .from = 2.0, .to = 3.0, .mark = false}}}));
  const FinishedLine line = sent_line();
  EXPECT_EQ(line.text, "Hello world.");
  EXPECT_EQ(line.unsure, std::vector<std::string>{"wurld"});
  EXPECT_EQ(line.line_id, 3u);
  EXPECT_EQ(line.captured, (Instant{.seconds = 5}));
  // The test never advances `clock_`, so the sending time can be compared exactly.
  EXPECT_EQ(line.sent, wall_instant(clock_));
  EXPECT_FALSE(line.main_pair);
  EXPECT_FALSE(line.overlap);
  EXPECT_EQ(speakers_.try_recv()->message,
            (SpeakerRequest{SpeakerRequest::LineAudio{
                                .line_id = 3, .from = 32000, .to = 48000, .samples = std::vector<float>(16000, 0.0f)}}
                 .message));
  EXPECT_EQ(out_.line_id, 4u);
  EXPECT_FALSE(out_.partial_shown);
}

TEST_F(LineOutputTest, AnEmptyLineOnlyRetracts) {
  partial("Hello");
  (void)events();
  (void)commands();
  // The partial on show had number 0, so that number is discarded; no Heard event, finished line
  // or speaker request follows.
  send_line(out_, "", {}, {}, 0, {}, kPairOwn, {});
  EXPECT_EQ(events(), (std::vector<Event>{Event{Event::Discard{.id = 0}}}));
  EXPECT_TRUE(commands().at(0).is<Command::Retract>());
  EXPECT_FALSE(speakers_.try_recv());
}

TEST_F(LineOutputTest, UnsureWordsPassAtMostOnceInTenLines) {
  std::vector<std::size_t> sent_with_words;
  for (std::size_t i = 0; i < 12; ++i) {
    send_line(out_, "line", {"word"}, {}, 0, {}, kPairOwn, {});
    if (!sent_line().unsure.empty()) sent_with_words.push_back(i);
  }
  EXPECT_EQ(sent_with_words, (std::vector<std::size_t>{0, 10}));
}

TEST_F(LineOutputTest, TheHeldEndTheMarkMusicAndThePairKindsApplyToOneLine) {
  out_.held_end = 20000;
  out_.heard_mark = true;
  send_line(out_, "你好世", {}, std::vector<float>(1600), 16000, {}, kPairOther, {.source = "zh", .target = "en"});
  auto heard = std::get<Event::Heard>(events().at(0).value);
  // The held end gives 20000 / 16000 = 1.25; start plus length would have given 17600 / 16000 =
  // 1.1, which the next line gets.
  EXPECT_DOUBLE_EQ(heard.to, 1.25);
  EXPECT_EQ(heard.mark, false) << "three Han characters are too few";
  EXPECT_EQ(sent_line().language, "zh");
  // The mark is used up even by a line too short to carry it, so it cannot slip to a later line.
  EXPECT_FALSE(out_.heard_mark);

  out_.heard_mark = true;
  send_line(out_, "你好世界朋友", {}, std::vector<float>(1600), 16000, {}, kPairMain, {.source = "zh", .target = "en"});
  EXPECT_EQ(std::get<Event::Heard>(events().at(0).value).to, 1.1) << "the held end was for one line";
  const FinishedLine main = sent_line();
  EXPECT_TRUE(main.main_pair);
  EXPECT_EQ(main.heard, true);

  store_flag(out_.music, true);
  // No `pair_code` lookup is set yet, so a line of the served kind goes out without a code.
  send_line(out_, "x", {}, std::vector<float>(1600), 0, {}, kPairServed, {.source = "en", .target = "xx"});
  EXPECT_FALSE(sent_line().pair) << "no pack serves the pair";
  (void)speakers_.try_recv();  // the two lines before
  (void)speakers_.try_recv();
  auto music_line = std::get<SpeakerRequest::LineAudio>(speakers_.try_recv()->message);
  EXPECT_EQ(music_line.from, music_line.to) << "no audio while music plays";
  EXPECT_TRUE(music_line.samples.empty());

  out_.pair_code = [](const LanguagePair& pair) -> std::optional<std::string> {
    return pair.source + "-" + pair.target;
  };
  send_line(out_, "x", {}, {}, 0, {}, kPairServed, {.source = "en", .target = "es"});
  EXPECT_EQ(sent_line().pair, "en-es");
}

TEST_F(LineOutputTest, TheHeardMarkTakesFourCharactersAndMoreThanBackchannelWords) {
  struct Case {
    const char* text;
    const char* language;
    bool mark;
  };
  const Case cases[] = {
      {"회의를 시작합니다", "ko", true},
      {"그렇습니다.", "ko", false},               // five Hangul characters, and only a backchannel
      {"네, 감사합니다!", "ko", false},           // two entries
      {"물론이죠 물론이죠", "ko", true},          // an aside of the translation's lists, but no backchannel
      {"好的好的", "zh", true},                   // likewise
      {"会議", "ja", false},                      // two characters are too few
      {"Yeah, sure, thanks a lot", "en", false},  // no Han, Hangul or Kana
  };
  for (const Case& c : cases) {
    // Each send consumes the mark, so every row must set it again.
    out_.heard_mark = true;
    send_line(out_, c.text, {}, {}, 0, {}, kPairOwn, {.source = c.language, .target = "en"});
    EXPECT_EQ(std::get<Event::Heard>(events().at(0).value).mark, c.mark) << c.text;
    // The event and the finished line must agree on the mark.
    EXPECT_EQ(sent_line().heard, c.mark) << c.text;
  }
  // The first row's text qualifies, but the mark was not set again, so it stays false.
  send_line(out_, "회의를 시작합니다", {}, {}, 0, {}, kPairOwn, {.source = "ko", .target = "en"});
  EXPECT_EQ(std::get<Event::Heard>(events().at(0).value).mark, false) << "the mark was for one line";
  (void)commands();
}

TEST(HanHangulKanaCount, CountsCharactersOfTheFourScripts) {
  EXPECT_EQ(han_hangul_kana_count("안녕 세계"), 4u);
  // Five Hiragana, two Katakana and two Han characters make 9; in the row above, the space is not
  // counted.
  EXPECT_EQ(han_hangul_kana_count("こんにちはカナ漢字"), 9u);
  EXPECT_EQ(han_hangul_kana_count("hello, 1"), 0u);
  // These two bytes never occur in valid UTF-8; broken input counts as nothing.
  EXPECT_EQ(han_hangul_kana_count("\xff\xfe"), 0u);
}

}  // namespace
}  // namespace tavro::engine
