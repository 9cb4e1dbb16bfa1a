// The plain requests against the fake llama-server started with an adapter: the adapter-off bracket on every
// path, the reply helper's texts, and a plain request beside a caption translated on another thread.
#include "engine/services/plain_requests.h"

#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "translate/config/request_flag.h"
#include "translate/requests/model_chat.h"
#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

using ::testing::HasSubstr;
using translate::testing::reply;

// Helpers for checking the adapter from the outside, by what the fake server received, and not
// only by the thread's flag.
class PlainRequestsTest : public translate::testing::TranslatorTest {
 protected:
  // with_adapter: a translator over the fake server started with a LoRA adapter.
  translate::Translator with_adapter(std::string_view pair = "en-ko") {
    translate::EngineConfig config = folder.config();
    // Without an adapter in the configuration there would be nothing for a plain request to switch
    // off.
    config.adapter_path = folder.path() / "adapter.gguf";
    auto handle = translate::shared_engine_get(config, translate::UserKind::Session, stop, list);
    EXPECT_TRUE(handle) << handle.error().display();
    return translate::Translator(*translate::pack_by_code(pair), translate::glossary_new(),
                                 std::make_unique<translate::EngineBackend>(std::move(*handle), clock));
  }

  // adapter_off: for each chat request the fake received, oldest first, whether it asked for the plain model.
  std::vector<bool> adapter_off() const {
    std::vector<bool> off;
    for (const nlohmann::json& request : folder.requests()) {
      // Requests to other paths are skipped, so that the positions here line up with the chat
      // requests the fixture lists in sent().
      if (request["path"] != "/v1/chat/completions") continue;
      const nlohmann::json body = nlohmann::json::parse(request["body"].get<std::string>());
      // True only for a list with the single entry id 0 at scale 0. A body without the field gives
      // false, which is what a caption's request should show. Comparing parsed JSON keeps spacing
      // and key order out of it.
      off.push_back(body.contains("lora") && body["lora"] == nlohmann::json::parse(R"([{"id":0,"scale":0}])"));
    }
    return off;
  }

  // Scripts both the whole and the streamed kind of answer, so that one helper serves each form
  // that reaches the engine.
  void fail_every_request() {
    folder.script({{"chat", {{"status", 500}, {"body", "broken"}}}, {"stream", {{"status", 500}}}});
  }
};

enum class Ending { Answer, Error, Stopped };
enum class Form { Whole, Streamed, Yielding, Function };

struct BracketCase {
  Form form;
  Ending ending;
  std::uint8_t before;
};

// The name tables are indexed by the enum values, so their order must follow Form and Ending.
std::string name_of(const BracketCase& c) {
  const char* forms[] = {"whole", "streamed", "yielding", "function"};
  const char* endings[] = {"answer", "error", "stopped"};
  return std::string(forms[static_cast<int>(c.form)]) + " / " + endings[static_cast<int>(c.ending)] + " / flag " +
         std::to_string(c.before);
}

// Runs 22 cases: four forms by three endings is twelve, less the whole form's missing stop, times
// the two flag values.
TEST_F(PlainRequestsTest, EveryFormRunsWithoutTheAdapterAndLeavesTheFlagAsItFoundIt) {
  std::vector<BracketCase> cases;
  for (const Form form : {Form::Whole, Form::Streamed, Form::Yielding, Form::Function}) {
    for (const Ending ending : {Ending::Answer, Ending::Error, Ending::Stopped}) {
      if (form == Form::Whole && ending == Ending::Stopped) continue;  // the whole form never stops
      // Starting from 1 as well as 0 shows that the old value is put back; a bracket that simply
      // cleared the flag at its end would pass with 0 alone.
      for (const std::uint8_t before : {0, 1}) cases.push_back({form, ending, before});
    }
  }
  // One translator serves all cases, so the fake's list of requests keeps growing and each case
  // has to compare with the count taken just before it.
  translate::Translator translator = with_adapter();
  for (const BracketCase& c : cases) {
    SCOPED_TRACE(name_of(c));
    if (c.ending == Ending::Error) {
      fail_every_request();
    } else {
      // Padded with white space, as is the model function's answer below, so that the answer check
      // also covers the trimming.
      replies({reply({"Summarise"}, {"  the summary \n"})});
    }
    const std::size_t asked = adapter_off().size();
    translate::thread_request_flag_set(c.before);
    // Stays 0 unless the model function runs, which lets the stopped case prove that the function
    // was not called, even when the thread's flag was 1 beforehand.
    std::uint8_t flag_inside = 0;
    // Says stop from the first time it is asked, so a stopped case ends without an answer.
    const StopCheck stop = [&] { return c.ending == Ending::Stopped; };
    const ModelFunction model = [&](std::string_view, std::string_view, std::int32_t) -> ModelAnswer {
      flag_inside = translate::thread_request_flag_get();
      if (c.ending == Ending::Error) return std::unexpected(std::string("out of memory"));
      return std::string("  the summary \n");
    };

    PlainOutcome outcome;
    switch (c.form) {
      case Form::Whole: {
        translate::TextResult whole = ask_plain_model(translator, "Summarise.", "Lines.", 64);
        // The whole form has no stopped state, so its result is lifted into a PlainOutcome to
        // share the checks below.
        outcome = whole ? PlainOutcome(std::optional(*whole)) : PlainOutcome(std::unexpected(whole.error()));
        break;
      }
      case Form::Streamed: outcome = ask_plain_model_streamed(translator, "Summarise.", "Lines.", 64, stop); break;
      case Form::Yielding: outcome = ask_plain_model_yielding(translator, "Summarise.", "Lines.", 64, stop); break;
      case Form::Function: outcome = ask_plain_model_function(model, "Summarise.", "Lines.", 64, stop); break;
    }
    // Checked before the outcome, for each ending alike, since an early return on an error or a
    // stop is where a flag could be left changed.
    EXPECT_EQ(translate::thread_request_flag_get(), c.before);

    switch (c.ending) {
      case Ending::Answer:
        ASSERT_TRUE(outcome.has_value());
        ASSERT_TRUE(outcome->has_value());
        EXPECT_EQ(**outcome, "the summary");
        break;
      case Ending::Error:
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().kind, translate::TranslationError::Kind::Request);
        // Only the function form's error text is known exactly, because the test's own model
        // supplies it; for the engine's forms the kind is enough.
        if (c.form == Form::Function) {
          EXPECT_EQ(outcome.error().text, "out of memory");
        }
        break;
      case Ending::Stopped:
        ASSERT_TRUE(outcome.has_value());
        EXPECT_FALSE(outcome->has_value());
        break;
    }
    if (c.form == Form::Function) {
      EXPECT_EQ(adapter_off().size(), asked) << "a model function never reaches the engine";
      EXPECT_EQ(flag_inside, c.ending == Ending::Stopped ? 0 : 1) << "called inside the bracket, or not at all";
    } else if (c.ending != Ending::Stopped) {
      const std::vector<bool> off = adapter_off();
      ASSERT_EQ(off.size(), asked + 1);
      EXPECT_TRUE(off.back()) << "the request asks for the plain model";
    }
  }
  // The last case leaves the flag at 1, and it belongs to the thread, so it would otherwise reach
  // later tests that run on this thread.
  translate::thread_request_flag_set(0);
}

TEST_F(PlainRequestsTest, AModelFunctionIsAskedWithTheInstructionAndTheRequest) {
  std::vector<std::string> seen;
  const ModelFunction model = [&](std::string_view instruction, std::string_view request,
                                  std::int32_t limit) -> ModelAnswer {
    seen = {std::string(instruction), std::string(request), std::to_string(limit)};
    // The answer ends in an ideographic space, so trimming has to know Unicode white space and not
    // just ASCII.
    return std::string("\n답변\u3000");
  };
  // The stop test is empty here, which must count as never stopping.
  PlainOutcome outcome = ask_plain_model_function(model, "Be brief.", "What was decided?", 256, {});
  ASSERT_TRUE(outcome.has_value());
  ASSERT_TRUE(outcome->has_value());
  EXPECT_EQ(**outcome, "답변");
  EXPECT_THAT(seen, ::testing::ElementsAre("Be brief.", "What was decided?", "256"));
}

TEST(ReplyRequestText, RecentLinesGoInAsGivenUnlessThereAreNone) {
  struct Case {
    std::string lines;
    std::string text;
  };
  // The second case holds nothing but white space, the ideographic space included, and counts as
  // no lines. In the third, the label's own space and the two of padding make three, and the
  // text's newline adds to the two that separate the parts.
  const std::vector<Case> cases = {
      {"", "My message: 네, 좋아요"},
      {" \n\t\u3000", "My message: 네, 좋아요"},
      {"  We ship Friday.\n", "Recent meeting lines (context only):   We ship Friday.\n\n\nMy message: 네, 좋아요"},
      {"We ship. Any risks?", "Recent meeting lines (context only): We ship. Any risks?\n\nMy message: 네, 좋아요"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(reply_request_text("네, 좋아요", c.lines), c.text);
  }
}

TEST_F(PlainRequestsTest, TheReplyHelperAsksThePlainModelWithThePacksReplyPrompt) {
  replies({reply({"My message: 네, 좋아요"}, {"Yes, that works for me."})});
  translate::Translator translator = with_adapter();
  // With no recent lines, the user turn should be the labelled message alone.
  translate::TextResult answer = reply_helper_request(translator, "네, 좋아요", "");
  ASSERT_TRUE(answer.has_value()) << answer.error().display();
  EXPECT_EQ(*answer, "Yes, that works for me.");
  // An assertion that ends the test, because the lines after it index into the first request.
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0][0].text, translator.pack.reply_prompt);
  EXPECT_EQ(sent()[0][1].text, "My message: 네, 좋아요");
  EXPECT_THAT(sent_limits(), ::testing::ElementsAre(kReplyTokens));
  EXPECT_THAT(adapter_off(), ::testing::ElementsAre(true));
}

// Both threads use one engine at the same time. If the adapter-off flag were shared between
// threads, some captions could go out without the adapter while a plain request was running.
TEST_F(PlainRequestsTest, APlainRequestLeavesTheAdapterOnForACaptionOnAnotherThread) {
  replies({reply({"Summarise"}, {"summary"}), reply({"Sentence to translate"}, {"번역"})});
  translate::Translator notes = with_adapter();
  // A reference into the notes translator, which therefore has to outlive the caption thread.
  const translate::EngineHandle& caption_engine = notes.backend().engine;
  const translate::LanguagePack pack = *translate::pack_by_code("en-ko");
  const std::vector<translate::ChatMessage> caption =
      translation_request_messages(pack, translate::glossary_new(), "", "We ship Friday.");

  std::thread captions([&] {
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(translate::chat(caption_engine, caption, 32).has_value());
  });
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ask_plain_model(notes, "Summarise.", "Lines.", 32).has_value());
  // Joined before the requests are read, so that all six are in the list, and before the locals
  // the thread refers to go away.
  captions.join();

  std::size_t plain = 0;
  std::size_t off = 0;
  const std::vector<std::vector<translate::ChatMessage>> requests = sent();
  const std::vector<bool> adapter = adapter_off();
  // Equal lengths let one index stand for the same request in both lists.
  ASSERT_EQ(requests.size(), adapter.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    // The two threads' requests arrive in no fixed order, so each is recognised by its system
    // text, not by its position.
    const bool is_plain = requests[i][0].text == "Summarise.";
    plain += is_plain ? 1 : 0;
    off += adapter[i] ? 1 : 0;
    EXPECT_EQ(adapter[i], is_plain) << "request " << i;
  }
  // The totals catch what the loop cannot: with no requests recorded at all, it would pass without
  // checking anything.
  EXPECT_EQ(plain, 3u);
  EXPECT_EQ(off, 3u);
}

// Pack and glossary come from the same translator on both sides, so only the settings outside them
// can make the messages differ. The line contains the glossary's term, so that the glossary has
// something to match.
TEST_F(PlainRequestsTest, ThePackFormOfATranslationRequestIsTheTranslatorsWithoutToneOrCondensedRules) {
  translate::Translator translator = make("en-ja", "budget (予算)");
  EXPECT_EQ(translation_request_messages(translator, "Before.", "The budget now."),
            translation_request_messages(translator.pack, translator.glossary, "Before.", "The budget now."));
  // Setting a tone changes only the translator's own form; the pack form has no tone to take it
  // from, so the two must now differ.
  translator.tone = translate::Tone::Polite;
  EXPECT_NE(translation_request_messages(translator, "Before.", "Now."),
            translation_request_messages(translator.pack, translator.glossary, "Before.", "Now."));
}

}  // namespace
}  // namespace tavro::engine
