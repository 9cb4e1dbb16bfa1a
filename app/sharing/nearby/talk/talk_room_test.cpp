#include "sharing/nearby/talk/talk_room.h"

#include <gtest/gtest.h>

#include "sharing/testing/talk_testing.h"

namespace tavro::app::sharing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

const base::SteadyTime kStart{std::chrono::hours(1)};

json talk_room_line(std::uint64_t id, std::string source, std::string target, std::string target_lang = "ko",
                    std::string via = "device") {
  return {{"kind", "line"},
          {"id", id},
          {"source", source},
          {"target", target},
          {"lang", {{"source", "en"}, {"target", target_lang}}},
          {"via", via}};
}

json also(std::uint64_t id, std::string lang, std::string text, bool untranslated = false) {
  return {{"kind", "also"}, {"id", id}, {"lang", lang}, {"text", text}, {"untranslated", untranslated}};
}

json fragment(std::string kind, std::uint64_t id, std::string text, std::uint64_t masked = 0) {
  return {{"kind", kind}, {"id", id}, {kind == "partial" ? "source" : "target", text}, {"masked", masked}};
}

TalkChange feed(TalkRoom& room, const json& event, base::SteadyTime now = kStart) {
  return talk_room_apply(room, room_event_read(event), now);
}

struct DraftCase {
  const char* name;
  std::string target;
  std::uint64_t masked;
  std::optional<std::string> shown;
};

class TalkDraft : public ::testing::TestWithParam<DraftCase> {};

TEST_P(TalkDraft, CutsAtSpacesWithoutItsUnsettledPieces) {
  const DraftCase& c = GetParam();
  TalkRoom room;
  json event = fragment("draft", 1, c.target, c.masked);
  event["masked_unit"] = "chars";  // not read in a talk
  const TalkChange change = feed(room, event);
  EXPECT_EQ(change.changed, c.shown.has_value());
  EXPECT_EQ(room.revision, c.shown ? 1u : 0u);
  EXPECT_EQ(room.draft ? std::optional(room.draft->text) : std::nullopt, c.shown);
  EXPECT_FALSE(change.offer);
}

INSTANTIATE_TEST_SUITE_P(Drafts, TalkDraft,
                         ::testing::Values(DraftCase{"NoSpacesMaskedOne", "말씀하세요", 1, std::nullopt},
                                           DraftCase{"NoSpacesMaskedZero", "말씀하세요", 0, "말씀하세요"},
                                           DraftCase{"LastWordsHeldBack", "one two three", 1, "one two"},
                                           DraftCase{"EmptyPiecesCount", "one  two", 1, "one "},
                                           DraftCase{"MaskedBeyondThePieces", "one two", 9, std::nullopt},
                                           DraftCase{"BlankWhatIsLeft", "   x", 1, std::nullopt},
                                           DraftCase{"OtherSpacesDoNotCut", "one\u3000two", 1, std::nullopt}),
                         [](const ::testing::TestParamInfo<DraftCase>& info) { return std::string(info.param.name); });

TEST(TalkRoom, LineOffersItsTranslationOnlyInAnotherLanguage) {
  TalkRoom room;
  TalkChange change = feed(room, talk_room_line(1, " hello ", " 안녕 "));
  EXPECT_EQ(change.offer, (DubJob{"안녕", "ko", 1}));
  change = feed(room, talk_room_line(2, "same", "same", "en"));
  EXPECT_TRUE(change.changed);
  EXPECT_FALSE(change.offer);
  change = feed(room, talk_room_line(3, "untranslated", ""));  // the source again, in the source's language
  EXPECT_TRUE(change.changed);
  EXPECT_FALSE(change.offer);
  EXPECT_EQ(room.lines.back().target, "untranslated");
  EXPECT_EQ(room.lines.back().target_lang, "en");
  EXPECT_EQ(room.lines.front().source, "hello");
  EXPECT_EQ(room.lines.front().added, kStart);
  EXPECT_EQ(room.revision, 3u);
  EXPECT_FALSE(feed(room, talk_room_line(4, " ", "")).changed);
}

TEST(TalkRoom, RefinementReplacesTheTranslationOnlyAndOffersNothing) {
  TalkRoom room;
  (void)feed(room, talk_room_line(1, "hello", "안녕"), kStart);
  (void)feed(room, also(1, "es", "hola"));
  room.clips[{1, "ko"}] = SpokenClip{};
  const TalkChange change = feed(room, talk_room_line(1, "ignored", "안녕하세요", "ko", "refined"), kStart + 3s);
  EXPECT_TRUE(change.changed);
  EXPECT_FALSE(change.offer);
  ASSERT_EQ(room.lines.size(), 1u);
  EXPECT_EQ(room.lines[0].source, "hello");
  EXPECT_EQ(room.lines[0].target, "안녕하세요");
  EXPECT_EQ(room.lines[0].added, kStart);
  EXPECT_EQ(room.lines[0].also.size(), 1u);
  EXPECT_TRUE(room.clips.contains({1, "ko"}));
  EXPECT_FALSE(feed(room, talk_room_line(9, "a", "b", "ko", "retranslated")).changed);
  EXPECT_EQ(room.revision, 3u);
}

TEST(TalkRoom, AlsoReplacesItsLanguageAndOffersUnlessUntranslated) {
  TalkRoom room;
  (void)feed(room, talk_room_line(1, "hello", "안녕"));
  EXPECT_EQ(feed(room, also(1, " es ", " hola ")).offer, (DubJob{"hola", "es", 1}));
  (void)feed(room, also(1, "fr", "salut"));
  room.clips[{1, "es"}] = SpokenClip{};
  const TalkChange change = feed(room, also(1, "es", "buenas", true));
  EXPECT_TRUE(change.changed);
  EXPECT_FALSE(change.offer);
  EXPECT_EQ(room.lines[0].also, (std::vector<TalkExtra>{{"fr", "salut"}, {"es", "buenas"}}));
  EXPECT_TRUE(room.clips.contains({1, "es"}));  // a stored clip stays
  EXPECT_EQ(room.revision, 4u);
  for (const json& nothing : {also(2, "es", "x"), also(1, "", "x"), also(1, "es", "  ")}) {
    EXPECT_FALSE(feed(room, nothing).changed) << nothing.dump();
  }
  EXPECT_EQ(room.revision, 4u);
}

TEST(TalkRoom, ClipsLeaveWithTheirLines) {
  TalkRoom room;
  for (std::uint64_t id = 1; id <= 6; ++id) (void)feed(room, talk_room_line(id, "s", "t"));
  room.clips[{1, "ko"}] = SpokenClip{};
  room.clips[{1, "es"}] = SpokenClip{};
  room.clips[{2, "ko"}] = SpokenClip{};
  (void)feed(room, talk_room_line(7, "s", "t"));
  EXPECT_EQ(room.lines.size(), kRoomLines);
  EXPECT_EQ(room.lines.front().id, 2u);
  EXPECT_EQ(room.clips.size(), 1u);
  EXPECT_TRUE(room.clips.contains({2, "ko"}));
}

TEST(TalkRoom, FragmentsLiveUntilAStateADiscardOrALineOfTheirIdOrNewer) {
  TalkRoom room;
  EXPECT_TRUE(feed(room, fragment("partial", 5, "  heard ")).changed);
  EXPECT_TRUE(feed(room, fragment("draft", 6, "draft")).changed);
  EXPECT_EQ(room.partial, (TalkFragment{5, "heard"}));
  EXPECT_TRUE(feed(room, {{"kind", "discard"}, {"id", 5}}).changed);
  EXPECT_FALSE(room.partial);
  EXPECT_TRUE(room.draft);
  EXPECT_FALSE(feed(room, {{"kind", "discard"}, {"id", 5}}).changed);
  EXPECT_TRUE(feed(room, {{"kind", "state"}, {"state", "anything"}}).changed);
  EXPECT_FALSE(room.draft);
  EXPECT_FALSE(feed(room, {{"kind", "state"}, {"state", "anything"}}).changed);

  (void)feed(room, fragment("partial", 8, "eight"));
  (void)feed(room, fragment("draft", 9, "nine"));
  (void)feed(room, talk_room_line(8, "s", "t"));
  EXPECT_FALSE(room.partial);
  EXPECT_TRUE(room.draft);
  // A fragment of a line no newer than the kept ones is late.
  EXPECT_FALSE(feed(room, fragment("partial", 8, "late")).changed);
  EXPECT_FALSE(feed(room, {{"kind", "partial"}, {"id", 10}, {"source", " "}}).changed);
  EXPECT_EQ(room.revision, 7u);
}

TEST(TalkRoom, MaskingReachesEveryKeptText) {
  TalkRoom room;
  (void)feed(room, talk_room_line(1, "x source", "x target"));
  (void)feed(room, also(1, "es", "x extra"));
  (void)feed(room, fragment("partial", 2, "x partial"));
  (void)feed(room, fragment("draft", 2, "x draft"));
  const TextMask mask = [](std::string_view text) {
    std::string out(text);
    if (out.starts_with("x ")) out.replace(0, 1, "*");
    return out;
  };
  EXPECT_TRUE(talk_room_mask(room, mask));
  EXPECT_EQ(room.revision, 5u);
  EXPECT_EQ(room.lines[0].source, "* source");
  EXPECT_EQ(room.lines[0].target, "* target");
  EXPECT_EQ(room.lines[0].also[0].text, "* extra");
  EXPECT_EQ(room.partial->text, "* partial");
  EXPECT_EQ(room.draft->text, "* draft");
  EXPECT_FALSE(talk_room_mask(room, mask));
  EXPECT_EQ(room.revision, 5u);
}

struct WantedCase {
  const char* name;
  std::string lang;
  bool listening;
  base::Duration since_seen;
  bool wanted;
};

class SpokenLineWanted : public ::testing::TestWithParam<WantedCase> {};

TEST_P(SpokenLineWanted, NeedsAVoicedLanguageAndARecentListener) {
  const WantedCase& c = GetParam();
  Talk talk;
  talk.voiced = {"ko", "es"};
  talk.listeners.replace(listener_table({{"a", TalkListener{kStart, c.lang, c.listening}}}));
  EXPECT_EQ(spoken_line_wanted(talk, {"안녕", "ko", 1}, kStart + c.since_seen), c.wanted);
}

INSTANTIATE_TEST_SUITE_P(Offers, SpokenLineWanted,
                         ::testing::Values(WantedCase{"ListeningNow", "ko", true, 0s, true},
                                           WantedCase{"PolledLessThanSixSecondsAgo", "ko", true, 5900ms, true},
                                           WantedCase{"PolledSixSecondsAgo", "ko", true, 6s, false},
                                           WantedCase{"NotListening", "ko", false, 0s, false},
                                           WantedCase{"AnotherLanguage", "es", true, 0s, false}),
                         [](const ::testing::TestParamInfo<WantedCase>& info) { return std::string(info.param.name); });

TEST(SpokenLineWanted, OnlyInAVoicedLanguageSpelledExactly) {
  Talk talk;
  talk.voiced = {"ko"};
  talk.listeners.replace(listener_table({{"a", TalkListener{kStart, "KO", true}}}));
  EXPECT_FALSE(spoken_line_wanted(talk, {"x", "KO", 1}, kStart));
}

}  // namespace
}  // namespace tavro::app::sharing
