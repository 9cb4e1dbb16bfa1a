#include "engine/startup/deferred_starters.h"

#include <gtest/gtest.h>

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

TEST_F(DeferredStartersTest, TheNotesStarterStartsOnceAndHandsOutTheInput) {
  NotesStarter starter = notes_starter();
  auto notes = starter.start();
  ASSERT_TRUE(notes) << notes.error().message;
  EXPECT_EQ(notes->thread.name(), "tavro-notes");
  ASSERT_TRUE(notes->input.send(NotesInput{NotesInput::TakeNotes{}}));
  EXPECT_TRUE(journal_->await("notes: take"));
  notes->input.reset();  // its input closes: the thread ends
  notes->thread.join();
  EXPECT_TRUE(journal_->has("notes: end"));

  EXPECT_TRUE(starter.spent());
  auto again = starter.start();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), (Error{ErrorKind::Internal, "the thread was started already"}));
}

TEST_F(DeferredStartersTest, RefusedStartsFailWithTheirSentences) {
  threads_->refuse("tavro-notes");
  threads_->refuse("tavro-others");
  auto notes = notes_starter().start();
  ASSERT_FALSE(notes);
  EXPECT_EQ(notes.error().message, "failed to start the notes thread: failed to start a thread");
  OthersStarter others = others_thread_starter(threads_, std::make_shared<testing::FakeOtherSide>(journal_),
                                               SessionConfig{}, events_, std::make_shared<SharedEngineSlot>(), stop_);
  auto thread = others.start();
  ASSERT_FALSE(thread);
  EXPECT_EQ(thread.error().message, "failed to start the thread for the other side's lines: failed to start a thread");
  EXPECT_TRUE(journal_->entries().empty());
}

TEST_F(DeferredStartersTest, TheOthersThreadEndsWithTheSession) {
  OthersStarter others = others_thread_starter(threads_, std::make_shared<testing::FakeOtherSide>(journal_),
                                               SessionConfig{}, events_, std::make_shared<SharedEngineSlot>(), stop_);
  auto thread = others.start();
  ASSERT_TRUE(thread);
  ASSERT_TRUE(journal_->await("others: start"));
  raise_flag(stop_);
  thread->join();
  EXPECT_TRUE(journal_->has("others: end"));
}

}  // namespace
}  // namespace tavro::engine
