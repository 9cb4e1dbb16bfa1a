#include "engine/threads/deferred_starters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/thread.h"
#include "engine/testing/fake_services.h"

namespace tavro::engine {
namespace {

class DeferredStartersTest : public ::testing::Test {
 protected:
  DeferredStartersTest() { std::tie(events_, received_) = base::unbounded_channel<Event>(); }

  NotesStarter notes_starter() {
    SessionConfig config;
    config.pack = {.source = "ko", .target = "en"};
    return notes_thread_starter(threads_, std::make_shared<testing::FakeNotes>(journal_), config, events_, stop_,
                                kNotesPace);
  }

  std::shared_ptr<testing::Journal> journal_ = std::make_shared<testing::Journal>();
  std::shared_ptr<testing::FakeThreadStarter> threads_ = std::make_shared<testing::FakeThreadStarter>();
  SharedFlag stop_ = make_flag(false);
  base::Sender<Event> events_;
  base::Receiver<Event> received_;
};

TEST_F(DeferredStartersTest, TheNotesStarterStartsOnceOnTheInputItIsGiven) {
  NotesStarter starter = notes_starter();
  auto [input, input_rx] = base::unbounded_channel<NotesInput>();
  ASSERT_TRUE(input.send(NotesInput{NotesInput::GlossaryText{"Minsu (민수)"}}));  // sent before the start
  auto thread = starter.start(std::move(input_rx));
  ASSERT_TRUE(thread) << thread.error().message;
  EXPECT_THAT(base::live_thread_names(), ::testing::Contains("tavro-notes"));
  ASSERT_TRUE(input.send(NotesInput{NotesInput::UpdateNow{}}));
  EXPECT_TRUE(journal_->await("notes: take"));
  EXPECT_LT(journal_->index_of("notes: glossary"), journal_->index_of("notes: take"));
  input.reset();  // its input closes: the thread ends
  thread->join();
  EXPECT_TRUE(journal_->has("notes: end"));

  EXPECT_TRUE(starter.spent());
  auto again = starter.start(base::Receiver<NotesInput>());
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), (Error{ErrorKind::Internal, "the thread was started already"}));
}

TEST_F(DeferredStartersTest, RefusedStartsFailWithTheirSentencesAndDropTheirInput) {
  threads_->refuse("tavro-notes");
  threads_->refuse("tavro-others");
  auto [notes_input, notes_rx] = base::unbounded_channel<NotesInput>();
  auto notes = notes_starter().start(std::move(notes_rx));
  ASSERT_FALSE(notes);
  EXPECT_EQ(notes.error().message, "failed to start the notes thread: failed to start a thread");
  EXPECT_TRUE(notes_input.is_closed());
  OthersStarter others =
      others_thread_starter(threads_, std::make_shared<testing::FakeOtherSide>(journal_), SessionConfig{}, events_,
                            std::make_shared<TranslationModelHold>(), stop_);
  auto [others_input, others_rx] = base::unbounded_channel<OthersMessage>();
  auto thread = others.start(std::move(others_rx));
  ASSERT_FALSE(thread);
  EXPECT_EQ(thread.error().message, "failed to start the thread for the other side's lines: failed to start a thread");
  EXPECT_TRUE(others_input.is_closed());
  EXPECT_TRUE(journal_->entries().empty());
}

TEST_F(DeferredStartersTest, TheOthersThreadReadsItsInputAndEndsWhenItCloses) {
  OthersStarter others =
      others_thread_starter(threads_, std::make_shared<testing::FakeOtherSide>(journal_), SessionConfig{}, events_,
                            std::make_shared<TranslationModelHold>(), stop_);
  auto [input, input_rx] = base::unbounded_channel<OthersMessage>();
  auto thread = others.start(std::move(input_rx));
  ASSERT_TRUE(thread);
  ASSERT_TRUE(input.send(OthersMessage{OthersMessage::GlossaryText{"Minsu (민수)"}}));
  ASSERT_TRUE(input.send(OthersMessage{OthersMessage::Line{std::make_unique<Event::Line>(), "ko-en"}}));
  ASSERT_TRUE(journal_->await("others: line ko-en"));
  EXPECT_TRUE(journal_->has("others: glossary"));
  input.reset();
  thread->join();
  EXPECT_TRUE(journal_->has("others: end"));
}

TEST_F(DeferredStartersTest, TheOthersThreadEndsWithTheSession) {
  OthersStarter others =
      others_thread_starter(threads_, std::make_shared<testing::FakeOtherSide>(journal_), SessionConfig{}, events_,
                            std::make_shared<TranslationModelHold>(), stop_);
  auto [input, input_rx] = base::unbounded_channel<OthersMessage>();
  auto thread = others.start(std::move(input_rx));
  ASSERT_TRUE(thread);
  ASSERT_TRUE(journal_->await("others: start"));
  raise_flag(stop_);
  thread->join();
  EXPECT_TRUE(journal_->has("others: end"));
}

}  // namespace
}  // namespace tavro::engine
