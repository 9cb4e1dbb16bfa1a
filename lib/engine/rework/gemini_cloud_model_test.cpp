/*
 * Runs the Gemini cloud model against a fake server, covering the request it sends and the way an
 * answer or an error status comes back. Each test scripts a reply for one model's path and then
 * calls generate through the CloudModel interface.
 */
#include "engine/rework/gemini_cloud_model.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/cloud/server_fixture.h"

namespace tavro::engine {
namespace {

using cloud::fakes::answer_json;

class GeminiCloudModelTest : public cloud::fakes::ServerFixture {
 protected:
  std::shared_ptr<CloudModel> model() {
    // The base URL and roots come from the fixture, which points the client at the fake server.
    auto client = cloud::gemini_client_new({.api_key = "k", .base_url = base_url(), .roots = roots()}, clock);
    EXPECT_TRUE(client) << client.error().display();
    return std::make_shared<GeminiCloudModel>(std::move(*client));
  }

  const std::vector<translate::ChatMessage> request = {{"Refine the translation.", translate::ChatRole::System},
                                                       {"민수가 4시에 와요", translate::ChatRole::User}};
};

TEST_F(GeminiCloudModelTest, AsksTheModelTheCallerNamesAndGivesItsText) {
  server().answer("/v1beta/models/gemini-flash-latest:generateContent",
                  {.status = 200, .body = answer_json(" Minsu comes at four. ")});
  auto answer = model()->generate("gemini-flash-latest", request, 300);
  ASSERT_TRUE(answer) << answer.error().message;
  // The scripted answer has a space at each end; generate only moves the text, so the trimming
  // happens in the client.
  EXPECT_EQ(answer->text, "Minsu comes at four.");
  // ASSERT, because the body of the first request is read next.
  ASSERT_EQ(server().requests().size(), 1u);
  const auto body = nlohmann::json::parse(server().requests()[0].body);
  EXPECT_EQ(body["generationConfig"]["maxOutputTokens"], 300);
  EXPECT_EQ(body["generationConfig"]["thinkingConfig"]["thinkingBudget"], 0);  // not a lite model
}

TEST_F(GeminiCloudModelTest, AFailureIsTheClientsDisplayText) {
  server().answer("/v1beta/models/gemini-flash-latest:generateContent", {.status = 403});
  auto answer = model()->generate("gemini-flash-latest", request, 300);
  ASSERT_FALSE(answer);
  // An HTTP status from the client surfaces as Unavailable, with the status kept in the message.
  EXPECT_EQ(answer.error().kind, ErrorKind::Unavailable);
  EXPECT_EQ(answer.error().message, "translation request: HTTP 403");
}

}  // namespace
}  // namespace tavro::engine
