// Test support for the Translator: the fake llama-server answering by prompt, a scripted cloud translator,
// and the turns each request carried.
//
//   TranslatorTest fixture: replies({reply({"Sentence to translate: Hi"}, {"안녕하세요"})});
//   Translator translator = make();
//   auto line = translate_request_run(translator, "Hi", {});
//   EXPECT_EQ(sent().size(), 1u);
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "base/stop_flag.h"
#include "translate/cloud_translator.h"
#include "translate/glossary/glossary.h"
#include "translate/requests/engine_backend.h"
#include "translate/testing/server_test_support.h"
#include "translate/translator.h"

namespace tavro::translate::testing {

// FakeCloud: answers in turn (the last repeats); each call recorded. A call advances the clock by
// `takes`, so that a failure's elapsed time is known.
class FakeCloud final : public CloudTranslator {
 public:
  explicit FakeCloud(base::ManualClock& clock) : clock_(clock) {}

  bool token_source = true;
  std::vector<CloudResult> answers = {std::unexpected(CloudError{"cloud down"})};
  base::Duration takes = std::chrono::seconds(2);
  std::vector<std::vector<ChatMessage>> calls;
  std::vector<std::int32_t> limits;
  std::vector<std::string> pieces;  // what streaming calls passed on

  bool through_token_source() const override { return token_source; }

  [[nodiscard]] CloudResult generate(std::span<const ChatMessage> messages, std::int32_t max_tokens) override {
    calls.emplace_back(messages.begin(), messages.end());
    limits.push_back(max_tokens);
    clock_.advance(takes);
    return answers.at(std::min(calls.size() - 1, answers.size() - 1));
  }

  [[nodiscard]] CloudResult generate_stream(std::span<const ChatMessage> messages, std::int32_t max_tokens,
                                            const PieceCallback& on_text) override {
    CloudResult answer = generate(messages, max_tokens);
    if (answer) {
      // Two pieces, cut at a character boundary.
      std::size_t half = answer->size() / 2;
      while (half < answer->size() && (static_cast<unsigned char>((*answer)[half]) & 0xC0) == 0x80) ++half;
      for (std::string piece : {answer->substr(0, half), answer->substr(half)}) {
        pieces.push_back(piece);
        on_text(piece);
      }
    }
    return answer;
  }

 private:
  base::ManualClock& clock_;
};

// reply: one entry of the fake server's "replies".
inline nlohmann::json reply(std::vector<std::string> when, std::vector<std::string> answers, int status = 200) {
  return {{"when", when}, {"answers", answers}, {"status", status}};
}

class TranslatorTest : public ::testing::Test {
 protected:
  // replies: what the fake answers from now on, by prompt; unmatched requests get "fake answer".
  void replies(const nlohmann::json& list) {
    // A braced list of one reply reaches here as that reply itself.
    nlohmann::json array = list.is_array() ? list : nlohmann::json::array();
    if (!list.is_array()) array.push_back(list);
    folder.script({{"replies", array}});
  }

  EngineHandle engine() {
    auto handle = shared_engine_get(folder.config(), UserKind::Session, stop, list);
    EXPECT_TRUE(handle.has_value()) << handle.error().display();
    return std::move(*handle);
  }

  std::unique_ptr<EngineBackend> backend() { return std::make_unique<EngineBackend>(engine(), clock); }

  // make: a Translator of `pair` owning its backend; `glossary_text` fills the user's glossary.
  Translator make(std::string_view pair = "en-ko", std::string_view glossary_text = "") {
    Glossary glossary = glossary_new();
    glossary_set_primary(glossary, glossary_text);
    return Translator(*pack_by_code(pair), std::move(glossary), backend());
  }

  // with_cloud: gives the translator's backend the fake cloud.
  FakeCloud& with_cloud(Translator& translator) {
    auto fake = std::make_shared<FakeCloud>(clock);
    translator.backend().cloud = fake;
    return *fake;
  }

  // sent: the turns of every chat request the fake received, oldest first.
  std::vector<std::vector<ChatMessage>> sent() const {
    std::vector<std::vector<ChatMessage>> all;
    for (const nlohmann::json& request : folder.requests()) {
      if (request["path"] != "/v1/chat/completions") continue;
      const nlohmann::json body = nlohmann::json::parse(request["body"].get<std::string>());
      std::vector<ChatMessage> turns;
      for (const nlohmann::json& message : body["messages"]) {
        const std::string role = message["role"];
        turns.push_back({message["content"], role == "system" ? ChatRole::System
                                             : role == "user" ? ChatRole::User
                                                              : ChatRole::Assistant});
      }
      all.push_back(std::move(turns));
    }
    return all;
  }

  // sent_limits: the max_tokens of every chat request, oldest first.
  std::vector<int> sent_limits() const {
    std::vector<int> limits;
    for (const nlohmann::json& request : folder.requests()) {
      if (request["path"] != "/v1/chat/completions") continue;
      limits.push_back(nlohmann::json::parse(request["body"].get<std::string>())["max_tokens"].get<int>());
    }
    return limits;
  }

  FakeLlamaServerFolder folder;
  TranslationModelList list;
  base::StopFlag stop{false};
  base::ManualClock clock;
};

}  // namespace tavro::translate::testing
