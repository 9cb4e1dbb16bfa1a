/*
 * Drives the label record through its public functions, with a real channel where the wait matters
 * and direct calls to speaker_update_apply where only the record does. Each fixture test starts
 * from an empty record with naming on. The checks cover returned values and the record's own
 * fields.
 */
#include "engine/publish/speaker_labels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps both channel ends alive for the whole test: labels holds a pointer to the receiver member,
// and a sender that went away early would close the channel.
struct LabelsWithThread : ::testing::Test {
  LabelsWithThread() {
    auto [tx, rx] = base::unbounded_channel<SpeakerUpdate>();
    sender = std::move(tx);
    receiver = std::move(rx);
    labels = speaker_labels_new(&receiver, true, true);
  }
  base::Sender<SpeakerUpdate> sender;
  base::Receiver<SpeakerUpdate> receiver;
  SpeakerLabels labels;
};

TEST(SpeakerLabels, WithoutASpeakersThreadNothingIsWaitedForOrQueued) {
  SpeakerLabels labels = speaker_labels_new(nullptr, true, true);
  // A null receiver returns before the clock is read, so this does not cost the 500 ms.
  EXPECT_EQ(speaker_label_wait(labels, 4), std::nullopt);
  speaker_names_offer(labels, 4, false, "Hi, I'm David.");
  EXPECT_THAT(labels.queue, IsEmpty());
  EXPECT_EQ(speaker_display_name(labels, 3), "Speaker 3");
}

TEST_F(LabelsWithThread, AnAnswerAlreadyThereIsUsedAndEarlierAnswersAreForgotten) {
  ASSERT_TRUE(sender.send(SpeakerUpdate{.current = 2, .line_id = 3}));
  ASSERT_TRUE(sender.send(SpeakerUpdate{.current = 1, .line_id = 5}));
  EXPECT_EQ(speaker_label_wait(labels, 5), 1u);  // line 3's late answer is passed over and dropped
  EXPECT_THAT(labels.answers, IsEmpty());
}

TEST_F(LabelsWithThread, ARelabelWinsOverTheAnswerAndAClosedChannelEndsTheWait) {
  ASSERT_TRUE(sender.send(SpeakerUpdate{.lines = {{.line = 7, .speaker = 4}}, .current = 1, .line_id = 6}));
  ASSERT_TRUE(sender.send(SpeakerUpdate{.current = std::nullopt, .line_id = 7}));
  // Closing after both sends lets the second wait end on the closed channel instead of running to
  // its deadline.
  sender.reset();
  EXPECT_EQ(speaker_label_wait(labels, 7), 4u);
  EXPECT_EQ(speaker_label_wait(labels, 8), std::nullopt);  // closed: at once
}

TEST_F(LabelsWithThread, AMergeCarriesANameOverOnlyToAnUnnamedSpeaker) {
  speaker_names_set(labels, 2, "Mina");
  speaker_update_apply(labels, SpeakerUpdate{.merged = {{.retired = 2, .kept = 1}}, .line_id = 1});
  EXPECT_EQ(speaker_display_name(labels, 1), "Mina");
  EXPECT_TRUE(labels.asked.contains(1));

  speaker_names_set(labels, 4, "Ari");
  speaker_names_set(labels, 3, "Jo");
  // Both speakers have names here, so 4's is dropped and 3 keeps its own.
  speaker_update_apply(labels, SpeakerUpdate{.merged = {{.retired = 4, .kept = 3}}, .line_id = 2});
  EXPECT_EQ(speaker_display_name(labels, 3), "Jo");
  EXPECT_EQ(speaker_display_name(labels, 4), "Speaker 4");
  // Merges are recorded whether or not a name moved.
  ASSERT_EQ(labels.merged.size(), 2u);
}

TEST_F(LabelsWithThread, ClearingANameKeepsTheSpeakerAskedAndConsentOffForgetsNames) {
  speaker_names_set(labels, 5, "Lee");
  speaker_names_set(labels, 5, std::nullopt);
  EXPECT_EQ(speaker_display_name(labels, 5), "Speaker 5");
  EXPECT_TRUE(labels.asked.contains(5));

  speaker_names_set(labels, 6, "Kim");
  speaker_names_offer(labels, 9, false, "I'm David.");
  // One missing consent is enough to turn naming off.
  speaker_labels_consent(labels, true, false);
  EXPECT_THAT(labels.names, IsEmpty());
  EXPECT_THAT(labels.asked, IsEmpty());
  EXPECT_THAT(labels.queue, IsEmpty());
  // The consent change leaves the receiver in place, so waiting still reads updates.
  ASSERT_TRUE(sender.send(SpeakerUpdate{.current = 2, .line_id = 10}));
  EXPECT_EQ(speaker_label_wait(labels, 10), 2u);  // numbers still come
}

TEST_F(LabelsWithThread, TakingReleasesRelabelledIntroductionsDropsOthersAndKeepsLaterOnes) {
  // Three fates around key 10: 7 will get a relabel, 8 gets none, 12 lies beyond the key.
  for (std::uint64_t line : {7, 8, 12}) speaker_names_offer(labels, line, false, "My name is Laura.");
  speaker_names_offer(labels, 13, true, "My name is Laura.");      // known speaker: not held
  speaker_names_offer(labels, 14, false, "The weather is fine.");  // no introduction
  ASSERT_EQ(labels.queue.size(), 3u);

  EXPECT_THAT(speaker_names_take(labels, 10).relabels, IsEmpty());  // nothing relabelled: queue stays
  ASSERT_EQ(labels.queue.size(), 3u);

  speaker_update_apply(labels,
                       SpeakerUpdate{.lines = {{.line = 7, .speaker = 2}, {.line = 11, .speaker = 3}}, .line_id = 9});
  SpeakerTake taken = speaker_names_take(labels, 10);
  EXPECT_THAT(taken.relabels, ElementsAre(Event::LineSpeaker{.line = 7, .speaker = 2}));
  EXPECT_THAT(taken.introductions, ElementsAre(SpeakerIntroduction{7, 2, "My name is Laura."}));
  ASSERT_EQ(labels.queue.size(), 1u);
  EXPECT_EQ(labels.queue[0].first, 12u);
  EXPECT_EQ(labels.relabels.size(), 1u);  // line 11 stays for a later take
}

}  // namespace
}  // namespace tavro::engine
