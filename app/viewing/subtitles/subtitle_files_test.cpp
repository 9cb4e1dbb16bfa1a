/*
 * Pins the exact bytes of the three subtitle texts and the way they reach the disk. The first
 * tests fill a keeper by hand and read what subtitle_texts, subtitle_time or cue_text make of it,
 * with no file involved. The export tests then give the keeper a base inside a temporary folder
 * and compare the files with subtitle_texts of the same keeper and time. Failures come from a
 * plain file standing where a folder is needed and from a tiny file system that fills up.
 */
#include "viewing/subtitles/subtitle_files.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/testing/private_tmpfs.h"
#include "base/testing/temp_folder.h"

namespace tavro::app::viewing {
namespace {

namespace fs = std::filesystem;
using base::testing::TempFolder;

// Reads up to 16 MiB; a file that cannot be read becomes a marker text, so a comparison with
// expected contents fails with a readable message.
std::string read_text(const fs::path& path) { return base::read_file(path, 1 << 24).value_or("(unreadable)"); }

// The scripted session: a cue under a second, one running into the next, a start going backwards, an hour
// and a hundred hours in.
SubtitleKeeper scripted(bool original) {
  SubtitleKeeper keeper;
  keeper.started = 1700000000000;
  keeper.original = original;
  keeper.languages = {{"source", "en"}, {"target", "ko"}};
  // Cue 2 ends at 2.4 and is stretched to 3.0, a second after its start, which is just where cue 3
  // begins. Cue 4 starts at 2.5, before cue 3, so it is shown from 3.0; as the two then share a
  // start, cue 3 keeps its end of 5.5. Cues 5 and 6 are stretched to a full second too.
  keeper.cues = {{1, {"Hello there", "안녕하세요", 0.5, 2.0}}, {2, {"Short", "짧게", 2.0, 2.4}},
                 {3, {"Long one", "긴 문장", 3.0, 5.5}},       {4, {"Back", "뒤로", 2.5, 6.0}},
                 {5, {"Late", "늦게", 3725.5, 3726.0}},        {6, {"Far", "멀리", 360000.0, 360000.25}}};
  return keeper;
}

// SRT blocks are numbered from 1, end their lines with CR LF and put the translation above the
// heard text. Times past a day keep counting hours: 360000 s is 100:00:00.
TEST(SubtitleTexts, TheScriptedSessionInSrtWithCrLfAndTheOriginalUnderEachCaption) {
  EXPECT_EQ(subtitle_texts(scripted(true), 0).srt,
            "1\r\n00:00:00,500 --> 00:00:02,000\r\n안녕하세요\r\nHello there\r\n\r\n"
            "2\r\n00:00:02,000 --> 00:00:03,000\r\n짧게\r\nShort\r\n\r\n"
            "3\r\n00:00:03,000 --> 00:00:05,500\r\n긴 문장\r\nLong one\r\n\r\n"
            "4\r\n00:00:03,000 --> 00:00:06,000\r\n뒤로\r\nBack\r\n\r\n"
            "5\r\n01:02:05,500 --> 01:02:06,500\r\n늦게\r\nLate\r\n\r\n"
            "6\r\n100:00:00,000 --> 100:00:01,000\r\n멀리\r\nFar\r\n\r\n");
}

// WebVTT blocks carry no numbers, use plain LF and a dot before the milliseconds; the note comes
// once, ahead of the first cue.
TEST(SubtitleTexts, TheScriptedSessionInWebVttWithItsNoteAndWithoutTheOriginal) {
  EXPECT_EQ(subtitle_texts(scripted(false), 0).vtt,
            "WEBVTT\n\nNOTE\nAI-generated captions made automatically by Tavro 0.1.6 (on this device). They may "
            "contain errors.\n\n"
            "00:00:00.500 --> 00:00:02.000\n안녕하세요\n\n"
            "00:00:02.000 --> 00:00:03.000\n짧게\n\n"
            "00:00:03.000 --> 00:00:05.500\n긴 문장\n\n"
            "00:00:03.000 --> 00:00:06.000\n뒤로\n\n"
            "01:02:05.500 --> 01:02:06.500\n늦게\n\n"
            "100:00:00.000 --> 100:00:01.000\n멀리\n\n");
}

// The whole text is compared, so key order (alphabetical, in the nested objects too), two-space
// indentation and the missing last line feed are all fixed by it.
TEST(SubtitleTexts, TheSideFileSaysWhatTheSubtitlesAreKeysInOrderWithoutAFinalLineFeed) {
  SubtitleKeeper keeper = scripted(true);
  keeper.server = true;
  EXPECT_EQ(subtitle_texts(keeper, 1700000005000).json,
            "{\n  \"ai_generated\": true,\n  \"cues\": 6,\n  \"languages\": {\n    \"source\": \"en\",\n"
            "    \"target\": \"ko\"\n  },\n  \"made\": {\n    \"app\": \"Tavro 0.1.6\",\n    \"server\": true\n  },\n"
            "  \"original\": true,\n  \"started\": 1700000000000,\n  \"tavro_subtitles\": 1,\n"
            "  \"updated\": 1700000005000\n}");
  // The search starts at the bracket because the server wording takes the place of "(on this
  // device)".
  EXPECT_NE(subtitle_texts(keeper, 0).vtt.find("(a translation server translated some of them). They may"),
            std::string::npos);
}

TEST(SubtitleTexts, NoCuesGiveAnEmptySrtTheHeaderAloneAndNoLanguages) {
  const SubtitleTexts texts = subtitle_texts(SubtitleKeeper{}, 7);
  EXPECT_EQ(texts.srt, "");
  EXPECT_EQ(texts.vtt,
            "WEBVTT\n\nNOTE\nAI-generated captions made automatically by Tavro 0.1.6 (on this device). They may "
            "contain errors.\n\n");
  // The comma belongs to the search, so that the number is matched to its end.
  EXPECT_NE(texts.json.find("\"cues\": 0,"), std::string::npos);
  EXPECT_NE(texts.json.find("\"languages\": null,"), std::string::npos);
}

TEST(SubtitleTexts, CueTimesKeepStartsFromGoingBackAndEndsFromRunningOn) {
  struct Case {
    const char* what;
    std::map<std::uint64_t, Cue> cues;
    std::string srt_times;                        // each cue's timing line, joined by "|"
    // Left out, no media length limits the cue ends, as with live captions.
    std::optional<double> length = std::nullopt;  // the media file's length, for its captions
  };
  // Each row isolates one timing rule. The saturated row is 2^64-1 = 18446744073709551615 ms
  // written as hours, minutes and seconds; its end cannot lie a second later, so both times are
  // equal. With a length of 3.0, the cue from 2.2 would last until 3.2 but stops at 3.0, while one
  // starting at 3.0 gets 3.001 so that it does not end where it starts.
  const std::vector<Case> cases = {
      {"an end before its start lasts a second", {{1, {"a", "", 5.0, 4.0}}}, "00:00:05,000 --> 00:00:06,000"},
      {"a later cue within that second cuts it",
       {{1, {"a", "", 5.0, 4.0}}, {2, {"b", "", 5.4, 9.0}}},
       "00:00:05,000 --> 00:00:05,400|00:00:05,400 --> 00:00:09,000"},
      {"a negative start shows at zero", {{1, {"a", "", -3.0, -2.0}}}, "00:00:00,000 --> 00:00:01,000"},
      {"two cues with one start are not cut",
       {{1, {"a", "", 2.0, 4.0}}, {2, {"b", "", 2.0, 3.0}}},
       "00:00:02,000 --> 00:00:04,000|00:00:02,000 --> 00:00:03,000"},
      {"a start going backwards shows at the previous start",
       {{1, {"a", "", 8.0, 9.0}}, {2, {"b", "", 1.0, 12.0}}},
       "00:00:08,000 --> 00:00:09,000|00:00:08,000 --> 00:00:12,000"},
      {"half a millisecond rounds away from zero", {{1, {"a", "", 0.0005, 2.0}}}, "00:00:00,001 --> 00:00:02,000"},
      {"a start past the range saturates",
       {{1, {"a", "", 1e300, 1e300}}},
       "5124095576030:25:51,615 --> 5124095576030:25:51,615"},
      {"a media file's last cue ends with the file, not a second after its start",
       {{1, {"a", "", 0.5, 1.8}}, {2, {"b", "", 2.2, 2.4}}},
       "00:00:00,500 --> 00:00:01,800|00:00:02,200 --> 00:00:03,000",
       3.0},
      {"a cue heard past the file's end still lasts a millisecond",
       {{1, {"a", "", 3.0, 3.5}}},
       "00:00:03,000 --> 00:00:03,001",
       3.0},
  };
  for (const Case& c : cases) {
    SubtitleKeeper keeper;
    keeper.cues = c.cues;
    keeper.length = c.length;
    const std::string srt = subtitle_texts(keeper, 0).srt;
    std::string times;
    // Each arrow marks one timing line: the CR LF before it closes the number line, so two
    // characters on is the line's start, and the next CR LF is its end. Searching on from at + 1
    // keeps the same arrow from being found again.
    for (std::size_t at = srt.find(" --> "); at != std::string::npos; at = srt.find(" --> ", at + 1)) {
      const std::size_t line = srt.rfind("\r\n", at) + 2;
      if (!times.empty()) times += "|";
      times += srt.substr(line, srt.find("\r\n", at) - line);
    }
    EXPECT_EQ(times, c.srt_times) << c.what;
  }
}

TEST(SubtitleMs, RoundsHalfAwayFromZeroAndSaturatesWithoutWrappingHours) {
  EXPECT_EQ(subtitle_ms(3725.5), 3725500u);
  // 0.0015 s is 1.5 ms, a half, which goes up to 2.
  EXPECT_EQ(subtitle_ms(0.0015), 2u);
  EXPECT_EQ(subtitle_ms(-1.0), 0u);
  // Not-a-number and infinity have no integer value, so they need an answer of their own before
  // any conversion.
  EXPECT_EQ(subtitle_ms(std::nan("")), 0u);
  EXPECT_EQ(subtitle_ms(std::numeric_limits<double>::infinity()), std::numeric_limits<std::uint64_t>::max());
  // About 2^64 ms once multiplied by 1000, just past the largest 64-bit value: the finite edge of
  // the saturation.
  EXPECT_EQ(subtitle_ms(1.8446744073709552e16), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(subtitle_time(3725.5, ','), "01:02:05,500");
  EXPECT_EQ(subtitle_time(3725.5, '.'), "01:02:05.500");
  EXPECT_EQ(subtitle_time(360000.0, ','), "100:00:00,000");
  EXPECT_EQ(subtitle_time(86399.999, '.'), "23:59:59.999");
  EXPECT_EQ(subtitle_time(86400.0, '.'), "24:00:00.000");
}

TEST(CueText, OneSafeLinePerTextAndTheOriginalOnlyWhenItDiffers) {
  struct Case {
    Cue cue;
    bool original;
    std::string text;
  };
  // In the first row the text splits at LF into "a", "b", an empty line and "c" once trimmed, and
  // joins as "a b c". A translation of white space alone counts as none, so the heard text stands
  // by itself. Control characters and tabs inside a line are kept. The "\x01" literals are split
  // because a hex escape would otherwise take the following "b" as a digit.
  const std::vector<Case> cases = {
      {{"a\r\n  b \n\n c", "", 0, 0}, false, "a b c"},
      {{"x --> y", "", 0, 0}, false, "x \u2192 y"},
      {{"-->-->", "", 0, 0}, false, "\u2192\u2192"},
      {{"\u3000wide\u00a0", "", 0, 0}, false, "wide"},
      {{"heard", "said", 0, 0}, true, "said\nheard"},
      {{"heard", "said", 0, 0}, false, "said"},
      {{"same", "same", 0, 0}, true, "same"},
      {{"heard", " \n ", 0, 0}, true, "heard"},
      {{"", "said", 0, 0}, true, "said"},
      {{"a\x01"
        "b\tc",
        "", 0, 0},
       false,
       "a\x01"
       "b\tc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cue_text(c.cue, c.original), c.text) << c.cue.source << " / " << c.cue.target;
  }
}

TEST(SubtitleTexts, WhatWasSaidStaysTextInBothFilesTagsEntitiesAndPositionsIncluded) {
  SubtitleKeeper keeper;
  keeper.original = true;
  // The translation already contains entities and the heard text contains tags and a position
  // mark, so one cue covers the escaping of both files.
  keeper.cues = {{1, {"a < b & R&D <b>bold</b> {\\an8}", "<5 dollars &amp; &lt;i&gt; ~~x~~", 0.0, 1.0}}};
  const SubtitleTexts texts = subtitle_texts(keeper, 0);
  // A spoken "&amp;" becomes "&amp;amp;": every ampersand is escaped, yet the ones that escaping
  // "<" and ">" brings in are not escaped again.
  EXPECT_NE(texts.vtt.find("\n&lt;5 dollars &amp;amp; &amp;lt;i&amp;gt; ~~x~~\n"
                           "a &lt; b &amp; R&amp;D &lt;b&gt;bold&lt;/b&gt; {\\an8}\n\n"),
            std::string::npos)
      << texts.vtt;
  EXPECT_EQ(texts.srt,
            "1\r\n00:00:00,000 --> 00:00:01,000\r\n<\u20605 dollars &amp; &lt;i&gt; ~~x~~\r\n"
            "a <\u2060 b & R&D <\u2060b>bold<\u2060/b> \uFF5B\\an8\uFF5D\r\n\r\n");
}

TEST(SubtitleTexts, MaskingHidesDetailsInTheWrittenTextsOnlySoTheyShowAgainWithoutIt) {
  SubtitleKeeper keeper;
  keeper.original = true;
  keeper.cues = {{1, {"call 010-1234-5678", "write to kim@example.com", 0, 1}}};
  keeper.mask = true;
  const SubtitleTexts masked = subtitle_texts(keeper, 0);
  // Both the address and the phone number shrink to four bullets, whatever their length, with the
  // words around them left in place.
  EXPECT_NE(masked.vtt.find("write to \u2022\u2022\u2022\u2022\ncall \u2022\u2022\u2022\u2022\n"), std::string::npos)
      << masked.vtt;
  EXPECT_EQ(masked.srt.find("5678"), std::string::npos);
  // Masking works on copies; if it reached the kept cue, turning the mask off could not bring the
  // details back.
  EXPECT_EQ(keeper.cues.at(1).source, "call 010-1234-5678");
  keeper.mask = false;
  EXPECT_NE(subtitle_texts(keeper, 0).srt.find("write to kim@example.com\r\ncall 010-1234-5678"), std::string::npos);
}

TEST(SubtitlesExport, WritesTheThreeFilesLeavesNoTemporaryAndNothingWhileOff) {
  TempFolder folder;
  SubtitleKeeper keeper = scripted(false);
  // Without a base, keeping is off: success is answered and the folder stays empty.
  EXPECT_EQ(subtitles_export(keeper, 5), std::nullopt);
  EXPECT_TRUE(fs::is_empty(folder.path()));
  // The folder "deeper" does not exist yet, so the export has to make it.
  keeper.base = folder / "deeper" / "tavro-subtitles-1700000000000";
  // An old error is planted to see the full write clear it.
  keeper.error = "disk-full";
  EXPECT_EQ(subtitles_export(keeper, 5), std::nullopt);
  EXPECT_EQ(keeper.error, std::nullopt);
  // The same time as the export, 5, is needed here, since it is written into the side file.
  const SubtitleTexts texts = subtitle_texts(keeper, 5);
  EXPECT_EQ(read_text(folder / "deeper" / "tavro-subtitles-1700000000000.srt"), texts.srt);
  EXPECT_EQ(read_text(folder / "deeper" / "tavro-subtitles-1700000000000.vtt"), texts.vtt);
  EXPECT_EQ(read_text(folder / "deeper" / "tavro-subtitles-1700000000000.json"), texts.json);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder / "deeper")) {
    ++files;
    EXPECT_NE(entry.path().extension(), ".tmp");
  }
  EXPECT_EQ(files, 3u);
}

TEST(SubtitlesExport, AFolderThatCannotBeMadeGivesItsTextAndKeepsTheCues) {
  TempFolder folder;
  // A regular file takes the name that the base needs as a folder, so creating the folder must
  // fail.
  ASSERT_TRUE(base::write_file_atomic(folder / "file", "x"));
  SubtitleKeeper keeper = scripted(false);
  keeper.base = folder / "file" / "tavro-subtitles-1";
  const std::optional<std::string> failed = subtitles_export(keeper, 5);
  ASSERT_TRUE(failed.has_value());
  // Only the beginning is compared; what follows the colon is left open.
  EXPECT_TRUE(failed->starts_with("could not create the notes folder: ")) << *failed;
  EXPECT_EQ(keeper.error, failed);
  EXPECT_EQ(keeper.cues.size(), 6u);
}

TEST(SubtitlesExport, AFullDiskIsDiskFullTheEarlierFilesKeptAndNoTemporaryLeft) {
  TempFolder folder;
  const fs::path mount = folder / "small";
  fs::create_directories(mount);
  std::optional<std::string> failed;
  std::string old_srt;
  bool srt_kept = false;
  bool no_tmp = true;
  std::size_t cues = 0;
  // The callback only gathers results in the outer variables; they are checked after the skip,
  // since a machine that cannot provide the mount has nothing to check.
  const auto skipped = base::testing::on_private_tmpfs(mount, 64 * 1024, [&] {
    SubtitleKeeper keeper = scripted(false);
    keeper.base = mount / "tavro-subtitles-1";
    (void)subtitles_export(keeper, 1);
    old_srt = read_text(mount / "tavro-subtitles-1.srt");
    // Ids 10 to 399 add 390 cues of 400 bytes, at least 156,000 bytes of text against 65,536 of
    // space, so the SRT, written first, already fails.
    for (std::uint64_t id = 10; id < 400; ++id) keeper.cues[id] = {std::string(400, 'y'), "", 10.0, 11.0};
    failed = subtitles_export(keeper, 2);
    // The new text goes to a temporary file first, so the failure must leave the earlier SRT as it
    // was.
    srt_kept = read_text(mount / "tavro-subtitles-1.srt") == old_srt;
    for (const auto& entry : fs::directory_iterator(mount)) no_tmp = no_tmp && entry.path().extension() != ".tmp";
    cues = keeper.cues.size();
  });
  if (skipped) GTEST_SKIP() << *skipped;
  EXPECT_EQ(failed, "disk-full");
  EXPECT_TRUE(srt_kept);
  EXPECT_TRUE(no_tmp);
  // The 6 scripted cues and the 390 added ones: a failed write drops none.
  EXPECT_EQ(cues, 396u);
}

}  // namespace
}  // namespace tavro::app::viewing
