// The requests a translating session serves itself, over the fake llama-server.
#include "engine/requests/session_requests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/models/loaded_translator.h"
#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

using translate::testing::reply;

class SessionRequestsTest : public translate::testing::TranslatorTest {
 protected:
  SessionRequestModel model;
};

TEST_F(SessionRequestsTest, AReplyIsTheModelsTrimmedAnswerOrWhyThereIsNone) {
  LoadedTranslator loaded(make("en-ko"));
  replies({reply({"My message: 좋아요"}, {"  Sounds good to me.\n"}), reply({"My message: 음"}, {" \n "})});
  EXPECT_EQ(model.reply(loaded, "", "좋아요"), "Sounds good to me.");
  EXPECT_EQ(model.reply(loaded, "We ship Friday.", "음"), std::unexpected(std::string(kEmptyReplyText)));
  EXPECT_EQ(sent().back()[1].text, "Recent meeting lines (context only): We ship Friday.\n\nMy message: 음");

  folder.script({{"chat", {{"status", 500}, {"body", "broken"}}}});
  const ModelAnswer failed = model.reply(loaded, "", "좋아요");
  ASSERT_FALSE(failed.has_value());
  EXPECT_THAT(failed.error(), ::testing::StartsWith("translation request: "));
}

TEST_F(SessionRequestsTest, ChatIsOneDeviceRequestAndTheRestAnswerAsWithoutTheMeetingWork) {
  LoadedTranslator loaded(make("en-ko"));
  replies({reply({"Translate again"}, {"다시"})});
  const std::vector<translate::ChatMessage> request = {{"Translate again.", translate::ChatRole::System},
                                                       {"Line.", translate::ChatRole::User}};
  EXPECT_EQ(model.chat(loaded, request, 300), "다시");
  EXPECT_THAT(sent_limits(), ::testing::ElementsAre(300));

  const std::unexpected<std::string> absent{std::string(kRequestsAbsentText)};
  EXPECT_EQ(model.recall_summary(loaded, "lines"), absent);
  EXPECT_EQ(model.translate_fresh(loaded, loaded.translator.pack, "", "", "text"), absent);
  EXPECT_FALSE(model.answer_question(loaded, {.id = 1, .text = "Why?"}, {}, "", make_flag(false)).has_value());
  EXPECT_EQ(sent().size(), 1u);
}

}  // namespace
}  // namespace tavro::engine
