/*
 * Drives others_thread_main on a real thread, with scripted replies in place of a model and a
 * manual clock for its waits. Each test calls start, sends messages through input_ and reads the
 * translated lines from the event tap. The receiver moves into the thread, so a fixture can start
 * only one. The thread ends when the stop flag is seen or when input_ is reset, which the
 * fixture's destructor does before it joins.
 */
#include "engine/rework/others_thread.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/models/handle_model.h"
#include "engine/testing/fake_services.h"
#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

using translate::testing::reply;

// HandleTranslation: one engine over the fake llama-server for every start.
class HandleTranslation final : public TranslationModels {
 public:
  explicit HandleTranslation(translate::EngineHandle handle) : handle_(std::move(handle)) {}

  std::expected<RunningModelRef, translate::TranslationError> shared_engine_start(const translate::EngineConfig&,
                                                                                  const SharedFlag&) override {
    ++starts;
    return std::make_shared<HandleModel>(handle_);
  }
  void shared_engine_release(const RunningModelRef&) override { ++releases; }
  std::optional<LanguagePair> pack_for_pair(const LanguagePair& pair) const override { return pair; }
  translate::JargonTable jargon_list(std::span<const translate::JargonTerm>) const override { return {}; }

  // Atomic because the thread under test counts up while the test body reads. A start and a
  // release that match show that the engine was given back.
  std::atomic<int> starts{0};
  std::atomic<int> releases{0};

 private:
  translate::EngineHandle handle_;
};

class OthersThreadTest : public translate::testing::TranslatorTest {
 protected:
  OthersThreadTest() { std::tie(input_, received_) = base::unbounded_channel<OthersMessage>(); }

  ~OthersThreadTest() override {
    // Dropping the sender closes the channel and so ends the loop; a join before it would wait
    // forever. The thread uses the members below, so it must be joined before they are destroyed.
    input_.reset();
    if (thread_.joinable()) thread_.join();
  }

  void start() {
    translation_ = std::make_shared<HandleTranslation>(engine());
    SessionConfig config;
    config.pack = {"en", "ko"};
    OthersThreadInputs inputs{.config = std::move(config),
                              .input = std::move(received_),
                              .events = tap_.events,
                              .model_hold = std::make_shared<TranslationModelHold>(),
                              .stop = stop_};
    auto body = std::make_shared<OthersThreadInputs>(std::move(inputs));
    thread_ = std::thread([this, body] {
      LiveOtherSide side(TranslationLoadServices{.translation = translation_}, manual_);
      side.others_thread_main(std::move(*body));
    });
  }

  // The speaker is set to 3 so that a test can see that fields the translation does not touch come
  // through.
  void line(std::uint64_t id, std::string source, std::string pair) {
    auto shown = std::make_unique<Event::Line>(Event::Line{.id = id, .source = std::move(source), .speaker = 3});
    ASSERT_TRUE(input_.send(OthersMessage{OthersMessage::Line{std::move(shown), std::move(pair)}}));
  }

  // The wait is bounded, so a line that never arrives fails the test with an empty line instead of
  // hanging it.
  Event::Line next_line() {
    auto event = tap_.received.recv_for(std::chrono::seconds(30));
    EXPECT_TRUE(event) << "no event";
    if (!event) return {};
    const auto* line = std::get_if<Event::Line>(&event->value);
    EXPECT_NE(line, nullptr);
    return line != nullptr ? *line : Event::Line{};
  }

  base::ManualClock manual_;
  SharedFlag stop_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<HandleTranslation> translation_;
  base::Sender<OthersMessage> input_;
  base::Receiver<OthersMessage> received_;
  testing::EventTap tap_;
  std::thread thread_;
};

TEST_F(OthersThreadTest, EachLineIsTranslatedByItsPairAndSentAgainAsRefined) {
  replies(
      {reply({"We ship on Friday."}, {"금요일에 출시해요."}), reply({"금요일에 출시해요"}, {"We ship on Friday."})});
  start();
  line(4, "We ship on Friday.", "en-ko");
  // The pair turns round here, so the thread has to switch packs between the two lines.
  line(5, "금요일에 출시해요", "ko-en");
  const Event::Line first = next_line();
  EXPECT_EQ(first.id, 4u);
  EXPECT_EQ(first.target, "금요일에 출시해요.");
  EXPECT_EQ(first.lang, "en-ko");
  EXPECT_EQ(first.pair.source, "en");
  EXPECT_EQ(first.via, LineVia::Refined);
  EXPECT_EQ(first.speaker, 3u);
  const Event::Line second = next_line();
  EXPECT_EQ(second.id, 5u);
  EXPECT_EQ(second.target, "We ship on Friday.");
  EXPECT_EQ(second.lang, "ko-en");
  EXPECT_EQ(second.pair.source, "ko");
  EXPECT_EQ(second.pair.target, "en");
  ASSERT_EQ(sent().size(), 2u);
  EXPECT_NE(sent()[1][0].text, sent()[0][0].text) << "the second request has the other pack's prompt";
}

TEST_F(OthersThreadTest, AnUnknownPairIsDroppedWithoutAnEvent) {
  replies({reply({"Hello there."}, {"안녕하세요."})});
  start();
  // "xx-yy" has the right length but no pack; "en-ko-x" and the empty code fail on length. None of
  // the three reaches the engine, hence one request in the end.
  line(1, "Hello there.", "xx-yy");
  line(2, "Hello there.", "en-ko-x");
  line(3, "Hello there.", "");
  line(4, "Hello there.", "en-ko");
  EXPECT_EQ(next_line().id, 4u) << "the first event is the known pair's";
  EXPECT_EQ(sent().size(), 1u);
}

TEST_F(OthersThreadTest, TheGlossaryTextFindsTheNamesTheTranslationMisses) {
  replies({reply({"Ask Anika's team."}, {"팀에 물어보세요."})});
  start();
  // One channel carries texts and lines in order, so the glossary is in place before the line is
  // translated. The reply leaves out "아니카", which makes Anika the one mention.
  ASSERT_TRUE(input_.send(OthersMessage{OthersMessage::GlossaryText{"Anika (아니카)"}}));
  ASSERT_TRUE(input_.send(OthersMessage{OthersMessage::SecondGlossaryText{"Minsu (민수)"}}));
  line(1, "Ask Anika's team.", "en-ko");
  const Event::Line translated = next_line();
  ASSERT_EQ(translated.glossary.size(), 1u);
  EXPECT_EQ(translated.glossary[0].name, "Anika");
  EXPECT_EQ(translated.glossary[0].rendering, "아니카");
}

TEST_F(OthersThreadTest, TheStopFlagEndsTheThreadWithinOneWait) {
  start();
  manual_.await_waiters(1);  // loaded, and waiting for a message
  // The flag rises before the clock moves. The other way round, the thread could wake, read false
  // and wait again on a clock that nobody advances, and the join would hang.
  stop_->store(true);
  manual_.advance(kOthersWait);
  thread_.join();
  EXPECT_EQ(translation_->starts.load(), 1);
  EXPECT_EQ(translation_->releases.load(), 1) << "its engine is released";
  EXPECT_TRUE(tap_.sent().empty());
}

TEST_F(OthersThreadTest, TheThreadEndsWhenItsSenderIsGone) {
  start();
  // The manual clock stays still, so the closed channel is what ends the loop, not a timeout.
  input_.reset();
  thread_.join();
  EXPECT_EQ(translation_->releases.load(), 1);
}

}  // namespace
}  // namespace tavro::engine
