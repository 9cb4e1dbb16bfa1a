/*
 * Checks the cloud translator from the Translator down to the requests a fake server receives, and
 * the word a failure text is reduced to. The fixture puts either client behind a Translator,
 * serves three Korean lines in turn and compares the texts, the pieces shown and the recorded
 * requests. The Vertex client first fetches a grant from a token service, which the same fake
 * server provides. A fake device stands behind the cloud and answers when the cloud fails.
 */
#include "cloud/cloud_translators.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fakes/cloud/fake_token_service.h"
#include "fakes/cloud/server_fixture.h"
#include "translate/testing/translator_fixture.h"
#include "translate/translator.h"

namespace tavro::cloud {
namespace {

using fakes::answer_json;
using fakes::HttpAnswer;
using fakes::sse_piece;
using namespace std::chrono_literals;
using ::testing::Each;
using ::testing::ElementsAre;
using translate::ChatMessage;
using translate::ChatRole;

TEST(CloudFailureWord, NamesTheKindOfFailure) {
  struct Case {
    std::string text, word;
  };
  // The order of the searches shows in the token cases: with the marker and a status the word
  // keeps both, and with the marker alone it is "token", even where the text speaks of a failed
  // connection.
  const std::vector<Case> cases = {
      {"translation request: HTTP 503", "http-503"},
      {"translation request: vertex: HTTP 401", "http-401"},
      {"translation request: HTTP 429 too many requests", "http-429"},
      {"translation request: token source: HTTP 403", "token-http-403"},
      {"translation request: token source: Failed to connect to 127.0.0.1 port 1", "token"},
      {"translation request: token source: the answer's token is missing or not valid", "token"},
      {"translation request: HTTP busy, HTTP 500", "network"},  // no digits right after the first
      {"translation request: HTTP ", "network"},
      {"translation request: HTTP went away, the connection closed", "closed"},
      {"translation request: HTTP HTTP 500", "network"},  // the stretch after the first ends at the second
      {"translation request: Operation timed out after 15000 milliseconds", "timeout"},
      {"translation request: the reply's head did not come in time", "timeout"},
      {"translation request: the answer took too long", "timeout"},
      {"translation request: a socket timeout", "timeout"},
      {"translation request: connection closed", "closed"},
      {"translation request: Timed Out", "network"},  // the searches are case-sensitive
      {"translation request: Could not resolve host: generativelanguage.googleapis.com", "network"},
      {"", "network"},
  };
  for (const Case& c : cases) EXPECT_EQ(cloud_failure_word(c.text), c.word) << c.text;
}

// Holds "S3CRET", as the fake token does, so one search for that word in a failure text covers
// both.
constexpr std::string_view kCloudTranslatorsKey = "AIza-S3CRET-translator";
constexpr std::string_view kCloudTranslatorsModelPath =
    "/v1/projects/p/locations/eu/publishers/google/models/gemini-flash-lite-latest";
const std::vector<std::string> kLines = {"Hello.", "How are you?", "Good night."};
// Matches kLines index by index. The server hands these out in order, so the lines have to be
// requested in the same order.
const std::vector<std::string> kKorean = {"안녕하세요.", "잘 지내세요?", "안녕히 주무세요."};

// Lines translated by a translation library Translator whose cloud is one of the two clients on the fake
// server; its device is the translation tests' fake llama-server.
class CloudTranslatorsTest : public translate::testing::TranslatorTest {
 protected:
  void SetUp() override { ASSERT_TRUE(kit.start()); }

  fakes::FakeCloudServer& server() { return *kit.server; }

  // The agent gets the fixture's roots, without which the fake server's certificate would be
  // refused, and the fixture's clock.
  std::shared_ptr<ClientTranslator> gemini() {
    auto client = gemini_client_new(
        {.api_key = std::string(kCloudTranslatorsKey), .base_url = server().url("https", ""), .roots = kit.roots},
        clock);
    EXPECT_TRUE(client) << client.error().display();
    return std::make_shared<ClientTranslator>(std::move(*client));
  }

  // The token service's address is a parameter, so a test can point it where nothing listens. The
  // grant names the endpoint that the client then posts to, and here that is the same fake server.
  std::shared_ptr<ClientTranslator> vertex(std::string token_service) {
    fakes::serve_token_service(server(), {.credential = "c",
                                          .device = "d",
                                          .grants = {{.token = "tok-S3CRET",
                                                      .model = "gemini-flash-lite-latest",
                                                      .endpoint = server().url("https", kCloudTranslatorsModelPath),
                                                      .lifetime = 3600}}});
    auto source =
        token_source_new({.base_url = std::move(token_service), .credential = "c", .device = "d", .roots = kit.roots},
                         TokenPurpose::Translation, clock);
    return std::make_shared<ClientTranslator>(vertex_client_new({.roots = kit.roots}, std::move(source), clock));
  }

  // answer_in_turn: the three Korean lines as answers of `path`: streamed in two pieces each, or whole.
  void answer_in_turn(const std::string& path, bool streamed) {
    std::vector<HttpAnswer> answers;
    for (const std::string& korean : kKorean) {
      // The cut is a byte offset that must not split a character. A Hangul syllable takes 3 bytes
      // in UTF-8, so the first line, which has no blank, is cut after one syllable; the others are
      // cut at the blank, at 3 and 9, and it opens the second piece.
      const std::size_t cut = korean.find(' ') == std::string::npos ? 3 : korean.find(' ');
      if (streamed) {
        answers.push_back({.status = 200,
                           .headers = {{"Content-Type", "text/event-stream"}},
                           .pieces = {{0ms, sse_piece(korean.substr(0, cut))}, {0ms, sse_piece(korean.substr(cut))}}});
      } else {
        answers.push_back({.status = 200, .body = answer_json(korean)});
      }
    }
    server().answers(path, std::move(answers));
  }

  // translate_lines: the three lines through `translator` (the value form streams its first request, the
  // reference form asks for the whole answer); what the sink was shown, line by line.
  std::vector<std::string> translate_lines(translate::Translator& translator, std::vector<std::string>& shown) {
    std::vector<std::string> texts;
    for (const std::string& line : kLines) {
      std::string seen;
      // Joins the pieces of one line, so a streamed line and a whole one can be compared with the
      // same expected text.
      auto sink = [&](std::string_view piece) { seen += piece; };
      auto result = translator.backend_by_reference() ? translate::translate_with_repeat_check(translator, line, sink)
                                                      : translate::translate_request_run(translator, line, sink);
      EXPECT_TRUE(result) << result.error().display();
      // A failed line still adds an empty text, which keeps the later lines at their own index.
      texts.push_back(result ? result->text : "");
      // Lines are added to shown without clearing it, so a caller that translates twice has to
      // clear it in between.
      shown.push_back(seen);
    }
    return texts;
  }

  // sent_users: the user turn of every request that reached `path`.
  std::vector<std::string> sent_users(std::string_view path) {
    std::vector<std::string> users;
    for (const auto& request : server().requests()) {
      // Matches by prefix, so a path ending in a method name selects that method, and the bare
      // model path selects both. Token requests fall out here, before their body is parsed.
      if (!request.target.starts_with(path)) continue;
      const nlohmann::json body = nlohmann::json::parse(request.body);
      // The last entry of contents is the turn being asked. Callers compare its ending, since
      // prompt text may come before the line.
      users.push_back(body.at("contents").back().at("parts").at(0).at("text"));
      EXPECT_TRUE(body.contains("systemInstruction"));
    }
    return users;
  }

  fakes::ServerKit kit;
};

// Runs the lines twice: through a Translator that streams, then through one built on an outside
// backend that asks for whole answers. Each path must have received its three lines in order.
TEST_F(CloudTranslatorsTest, GeminiTranslatesThreeLinesStreamedAndWhole) {
  const std::string stream = "/v1beta/models/gemini-flash-lite-latest:streamGenerateContent";
  const std::string whole = "/v1beta/models/gemini-flash-lite-latest:generateContent";
  answer_in_turn(stream, true);
  answer_in_turn(whole, false);

  translate::Translator streamed = make();
  std::shared_ptr<ClientTranslator> cloud = gemini();
  EXPECT_FALSE(cloud->through_token_source());
  streamed.backend().cloud = cloud;
  std::vector<std::string> shown;
  EXPECT_EQ(translate_lines(streamed, shown), kKorean);
  EXPECT_EQ(shown, kKorean);
  EXPECT_EQ(streamed.backend().last_route, translate::kRouteCloud);

  translate::EngineBackend backend(engine(), clock);
  backend.cloud = std::make_shared<ClientTranslator>(*cloud);  // a copy shares the client's agent
  translate::Translator whole_lines(*translate::pack_by_code("en-ko"), translate::glossary_new(), backend);
  shown.clear();
  EXPECT_EQ(translate_lines(whole_lines, shown), kKorean);
  // The sink is shown the text even when the answer came whole, so a display needs no second way
  // to get it.
  EXPECT_EQ(shown, kKorean);

  for (const std::string& path : {stream, whole}) {
    const std::vector<std::string> users = sent_users(path);
    ASSERT_EQ(users.size(), 3u) << path;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_THAT(users[i], ::testing::EndsWith(kLines[i])) << path;
  }
  EXPECT_EQ(server().requests().front().target, stream + "?alt=sse");
  EXPECT_EQ(server().requests().front().header("x-goog-api-key"), kCloudTranslatorsKey);
  EXPECT_TRUE(sent().empty());  // the device was never asked
}

// The server sees seven requests: one for the token, three streamed and three whole. The second
// Translator uses a copy of the client, so a single token fetch proves that the copy found the
// cached grant.
TEST_F(CloudTranslatorsTest, VertexTranslatesThreeLinesStreamedAndWhole) {
  answer_in_turn(std::string(kCloudTranslatorsModelPath) + ":streamGenerateContent", true);
  answer_in_turn(std::string(kCloudTranslatorsModelPath) + ":generateContent", false);
  std::shared_ptr<ClientTranslator> cloud = vertex(server().url("https", ""));
  EXPECT_TRUE(cloud->through_token_source());

  translate::Translator streamed = make();
  streamed.backend().cloud = cloud;
  std::vector<std::string> shown;
  EXPECT_EQ(translate_lines(streamed, shown), kKorean);
  EXPECT_EQ(shown, kKorean);

  translate::EngineBackend backend(engine(), clock);
  backend.cloud = std::make_shared<ClientTranslator>(*cloud);  // a copy shares the token cache
  translate::Translator whole_lines(*translate::pack_by_code("en-ko"), translate::glossary_new(), backend);
  shown.clear();
  EXPECT_EQ(translate_lines(whole_lines, shown), kKorean);

  std::size_t fetches = 0;
  std::vector<std::string> targets;
  for (const auto& request : server().requests()) {
    // Token requests are counted apart, because the bearer check below applies to the model
    // requests alone.
    if (request.target == kTokenPath) {
      ++fetches;
      continue;
    }
    targets.push_back(request.target);
    EXPECT_EQ(request.header("authorization"), "Bearer tok-S3CRET");
  }
  EXPECT_EQ(fetches, 1u);
  ASSERT_EQ(targets.size(), 6u);
  EXPECT_EQ(targets[0], std::string(kCloudTranslatorsModelPath) + ":streamGenerateContent?alt=sse");
  // Index 5 is the last whole answer; the "?alt=sse" query belongs to the streamed requests and
  // must be absent here.
  EXPECT_EQ(targets[5], std::string(kCloudTranslatorsModelPath) + ":generateContent");
  EXPECT_EQ(sent_users(kCloudTranslatorsModelPath).size(), 6u);
  EXPECT_TRUE(sent().empty());
}

// The grant cannot be fetched, so the line falls back to the device. The caller gets a normal
// translation, and the failure shows up in last_route and the failure log.
TEST_F(CloudTranslatorsTest, AfterATokenSourceFailureTheDeviceAnswersAndTheWordIsToken) {
  replies({translate::testing::reply({"Sentence to translate: Hello."}, {"안녕하세요."})});
  translate::Translator translator = make();
  translator.backend().cloud = vertex("https://127.0.0.1:1");  // nobody answers there
  std::vector<std::string> shown;
  auto line = translate::translate_request_run(translator, "Hello.", {});
  ASSERT_TRUE(line) << line.error().display();
  EXPECT_EQ(line->text, "안녕하세요.");
  EXPECT_EQ(translator.backend().last_route, translate::kRouteCloudFailed);
  const auto failures = translator.backend().failure_log();
  // Needed before the Each check, which an empty list would pass. The log may hold more than one
  // failure, so the number is left open.
  ASSERT_FALSE(failures.empty());
  std::vector<std::string> words;
  for (const auto& failure : failures) {
    words.push_back(cloud_failure_word(failure.error));
    EXPECT_THAT(failure.error, ::testing::StartsWith("translation request: token source: "));
    EXPECT_THAT(failure.error, ::testing::Not(::testing::HasSubstr("S3CRET")));
  }
  EXPECT_THAT(words, Each("token"));
  // One request reached the device, so the fallback was not repeated.
  EXPECT_EQ(sent().size(), 1u);
}

// Calls the client without a Translator around it, so the error text is compared exactly as the
// engine would receive it.
TEST_F(CloudTranslatorsTest, AFailureIsTheClientsDisplayTextAndNoLimitIsBelowZero) {
  const std::string whole = "/v1beta/models/gemini-flash-lite-latest:generateContent";
  server().answer(whole, {.status = 403});
  std::shared_ptr<ClientTranslator> cloud = gemini();
  const std::vector<ChatMessage> messages = {{"Hi", ChatRole::User}};
  EXPECT_EQ(translate::cloud_translate(*cloud, messages, -5),
            std::unexpected(translate::CloudError{"translation request: HTTP 403"}));
  // The limit of -5 arrives as 0. The field is present in the body, so a limit of 0 is sent and
  // not left out.
  EXPECT_EQ(nlohmann::json::parse(server().requests().back().body)["generationConfig"]["maxOutputTokens"], 0);
}

}  // namespace
}  // namespace tavro::cloud
