#include "engine/models/cloud_part.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/eventually.h"
#include "base/thread.h"
#include "cloud/boost_routes_fetch.h"
#include "cloud/cloud_translators.h"
#include "engine/testing/sharing_models.h"
#include "fakes/cloud/server_fixture.h"

namespace tavro::engine {
namespace {

using cloud::fakes::answer_json;

constexpr std::string_view kOwnPath = "/v1beta/models/gemini-flash-lite-latest:generateContent";
constexpr std::string_view kStrongerPath = "/v1beta/models/gemini-flash-latest:generateContent";

translate::EngineHandle device() { return dynamic_cast<HandleModel&>(*testing::SharingModels::handle_model()).handle; }

class CloudPartTest : public cloud::fakes::ServerFixture {
 protected:
  CloudPartTest() { std::tie(events_, received_) = base::unbounded_channel<Event>(); }
  // The route table's fetch runs on a detached thread of its own: each test waits for it to end, so none
  // outlives the fake server or the test program.
  ~CloudPartTest() override {
    EXPECT_TRUE(base::testing::eventually([] {
      const auto live = base::live_thread_names();
      return std::find(live.begin(), live.end(), std::string(cloud::kRoutesThreadName)) == live.end();
    }));
  }

  CloudTranslation with_key(std::string key) const {
    return {.api_key = std::move(key), .address_override = base_url(), .roots = roots()};
  }

  std::unique_ptr<translate::EngineBackend> build(const std::optional<CloudTranslation>& config) {
    return cloud_translator_build(config, device(), events_, clock);
  }

  std::vector<Notice> notices() {
    std::vector<Notice> found;
    while (auto event = received_.try_recv()) {
      if (auto* notice = std::get_if<Event::Notice>(&event->value)) found.push_back(notice->notice);
    }
    return found;
  }

  static const cloud::GeminiClient* gemini(const translate::EngineBackend& part) {
    auto* client = dynamic_cast<const cloud::ClientTranslator*>(part.cloud.get());
    return client != nullptr ? std::get_if<cloud::GeminiClient>(&client->client()) : nullptr;
  }

  base::Sender<Event> events_;
  base::Receiver<Event> received_;
};

TEST_F(CloudPartTest, AKeyMakesAGeminiClientWithTheTrimmedKeyAndAddress) {
  struct Case {
    bool stronger;
    bool token_service;
  };
  for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}}) {
    CloudTranslation config = with_key("  secret-key \t");
    config.address_override = " " + base_url() + "//  ";
    config.stronger_model = c.stronger;
    if (c.token_service) config.token_service = BoostRoute{.base_url = base_url(), .credential = "c", .device = "d"};
    auto part = build(config);
    ASSERT_TRUE(part);
    const cloud::GeminiClient* client = gemini(*part);
    ASSERT_NE(client, nullptr) << c.stronger << c.token_service;
    EXPECT_EQ(client->settings().api_key, "secret-key");
    EXPECT_EQ(client->settings().base_url, base_url());
    EXPECT_EQ(stronger_model_name(*part),
              c.stronger ? std::optional<std::string>("gemini-flash-latest") : std::nullopt);
    EXPECT_EQ(part->routes, nullptr) << "a key never starts the route table";
    EXPECT_TRUE(notices().empty());
  }
}

TEST_F(CloudPartTest, ARefusedClientTellsWhyWithoutTheKeyAndLeavesTheDevice) {
  struct Case {
    std::string key;
    std::string address;
    std::string reason;
  };
  const Case cases[] = {{" \t ", "", "no API key"},
                        {"secret-key", "http://127.0.0.1:9", "the service address is not https"},
                        {"secret-key", "not an address", "the service address is not valid"}};
  for (const Case& c : cases) {
    CloudTranslation config = with_key(c.key);
    config.address_override = c.address;
    auto part = build(config);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->cloud, nullptr) << c.reason;
    EXPECT_EQ(part->routes, nullptr);
    const std::vector<Notice> sent = notices();
    ASSERT_EQ(sent.size(), 1u) << c.reason;
    auto* unavailable = std::get_if<Notice::CloudUnavailable>(&sent[0].value);
    ASSERT_NE(unavailable, nullptr);
    EXPECT_EQ(unavailable->reason, c.reason);
  }
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(CloudPartTest, NoConfigurationIsTheDeviceAlone) {
  auto part = build(std::nullopt);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->cloud, nullptr);
  EXPECT_EQ(part->routes, nullptr);
  EXPECT_EQ(stronger_model_name(*part), std::nullopt);
  EXPECT_TRUE(notices().empty());
}

TEST_F(CloudPartTest, ABlankKeyWithATokenServiceIsVertexWithTheRouteTable) {
  CloudTranslation config = with_key("  ");
  config.token_service = BoostRoute{.base_url = base_url(), .credential = "c", .device = "d"};
  auto part = build(config);
  ASSERT_TRUE(part);
  ASSERT_NE(part->cloud, nullptr);
  EXPECT_TRUE(part->cloud->through_token_source());
  EXPECT_NE(part->routes, nullptr);
  EXPECT_EQ(stronger_model_name(*part), std::nullopt);
  EXPECT_TRUE(notices().empty());
}

TEST_F(CloudPartTest, ACloneSharesTheTranslatorAndRoutesWithAFailureRecordOfItsOwn) {
  CloudTranslation config = with_key("k");
  auto part = build(config);
  ASSERT_TRUE(part);
  part->routes = std::make_shared<translate::BoostRoutes>();
  translate::cloud_failure_record(*part, translate::CloudError{"translation request: HTTP 503"}, clock.now());
  ASSERT_EQ(part->failures.load(), 1u);

  auto copy = cloud_part_clone(*part, device());
  ASSERT_TRUE(copy);
  const cloud::GeminiClient* client = gemini(*copy);
  ASSERT_NE(client, nullptr);
  EXPECT_NE(copy->cloud, part->cloud);
  EXPECT_EQ(client->settings().api_key, "k");
  EXPECT_EQ(copy->routes, part->routes);
  EXPECT_EQ(copy->failures.load(), 0u);
  EXPECT_EQ(copy->last_route.load(), translate::kRouteDevice);
  EXPECT_TRUE(copy->failure_log().empty());
  EXPECT_EQ(part->failure_log().size(), 1u) << "the original keeps its own";
}

TEST_F(CloudPartTest, ALineIsRetranslatedByTheStrongerModelOrTheCloudsOwnForDeviceLines) {
  server().answer(std::string(kStrongerPath), {.status = 200, .body = answer_json("stronger")});
  server().answer(std::string(kOwnPath), {.status = 200, .body = answer_json("own")});
  struct Case {
    std::optional<LineVia> via;
    bool stronger;
    std::optional<std::string> answer;  // none: no model to ask
  };
  const Case cases[] = {
      {std::nullopt, true, "stronger"},
      {LineVia::Cloud, true, "stronger"},
      {LineVia::Fallback, true, "stronger"},
      {LineVia::Refined, true, std::nullopt},
      {LineVia::Retranslated, true, std::nullopt},
      {std::nullopt, false, "own"},
      {LineVia::Fallback, false, "own"},
      {LineVia::Cloud, false, std::nullopt},
      {LineVia::Retranslated, false, std::nullopt},
  };
  const std::vector<translate::ChatMessage> request = {{"Translate.", translate::ChatRole::System},
                                                       {"안녕", translate::ChatRole::User}};
  for (const Case& c : cases) {
    CloudTranslation config = with_key("k");
    config.stronger_model = c.stronger;
    auto part = build(config);
    ASSERT_TRUE(part);
    Event::Line line;
    line.via = c.via;
    auto call = retranslate_model_call(line, *part);
    ASSERT_EQ(call.has_value(), c.answer.has_value()) << c.stronger;
    if (!call) continue;
    part.reset();  // the call owns what it asks
    const ModelAnswer answer = (*call)(request);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, *c.answer);
  }
}

TEST_F(CloudPartTest, WithoutACloudNoLineHasAModelAndAFailureIsItsDisplayText) {
  auto alone = build(std::nullopt);
  ASSERT_TRUE(alone);
  Event::Line line;
  EXPECT_FALSE(retranslate_model_call(line, *alone));

  server().answer(std::string(kStrongerPath), {.status = 401});
  auto part = build(with_key("secret-key"));
  ASSERT_TRUE(part);
  auto call = retranslate_model_call(line, *part);
  ASSERT_TRUE(call);
  const ModelAnswer answer = (*call)({});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "translation request: HTTP 401");
}

}  // namespace
}  // namespace tavro::engine
