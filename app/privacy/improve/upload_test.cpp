#include "privacy/improve/upload.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"
#include "fakes/cloud/server_fixture.h"

namespace tavro::app::privacy {
namespace {

using cloud::fakes::HttpAnswer;
using nlohmann::json;

constexpr std::string_view kContributor = "0123456789abcdef0123456789abcdef";

core::Contribution numbered(std::size_t i) {
  return {.source = "줄 " + std::to_string(i),
          .translation = "line " + std::to_string(i),
          .correction = i % 2 == 0 ? std::optional<std::string>("Line " + std::to_string(i)) : std::nullopt,
          .pair = "ko-en",
          .app_version = "0.1.6",
          .model_id = "base"};
}

std::vector<core::Contribution> numbered_lines(std::size_t n) {
  std::vector<core::Contribution> lines;
  for (std::size_t i = 0; i < n; ++i) lines.push_back(numbered(i));
  return lines;
}

TEST(ContributionBatches, FiftyAtATimeInOrderEachWithTheContributor) {
  EXPECT_TRUE(contribution_batches({}, kContributor).empty());
  const std::vector<core::Contribution> lines = numbered_lines(120);
  const std::vector<ContributionBatch> batches = contribution_batches(lines, kContributor);
  ASSERT_EQ(batches.size(), 3u);
  std::vector<core::Contribution> joined;
  for (const ContributionBatch& batch : batches) {
    EXPECT_EQ(batch.contributor, kContributor);
    joined.insert(joined.end(), batch.lines.begin(), batch.lines.end());
  }
  EXPECT_EQ(batches[0].lines.size(), 50u);
  EXPECT_EQ(batches[1].lines.size(), 50u);
  EXPECT_EQ(batches[2].lines.size(), 20u);
  EXPECT_EQ(joined, lines);
  EXPECT_EQ(contribution_batches(numbered_lines(50), kContributor).size(), 1u);
}

class ImproveUploadTest : public cloud::fakes::ServerFixture {
 protected:
  std::expected<std::uint64_t, std::string> upload(const ContributionBatch& batch) {
    return improve_upload_batch(base_url(), batch, {.roots = roots()});
  }
};

TEST_F(ImproveUploadTest, EachBatchIsOneExactBodyOnAClientOfItsOwn) {
  server().answer("/v2/improve", {.status = 200, .body = R"({"stored":50})"});
  const std::vector<core::Contribution> lines = numbered_lines(120);
  for (const ContributionBatch& batch : contribution_batches(lines, kContributor)) {
    EXPECT_EQ(upload(batch), 50u);
  }
  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 3u);
  std::set<std::size_t> connections;
  for (std::size_t b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(requests[b].method, "POST");
    EXPECT_EQ(requests[b].target, "/v2/improve");
    EXPECT_EQ(requests[b].header("content-type"), "application/json; charset=utf-8");
    std::string golden = R"({"contributor":"0123456789abcdef0123456789abcdef","lines":[)";
    for (std::size_t i = b * 50; i < std::min<std::size_t>(120, b * 50 + 50); ++i) {
      if (i != b * 50) golden += ",";
      golden += R"({"app_version":"0.1.6",)";
      if (i % 2 == 0) golden += R"("correction":"Line )" + std::to_string(i) + R"(",)";
      golden += R"("model_id":"base","pair":"ko-en","source":"줄 )" + std::to_string(i) + R"(","translation":"line )" +
                std::to_string(i) + R"("})";
    }
    golden += "]}";
    EXPECT_EQ(requests[b].body, golden);
    connections.insert(requests[b].connection);
  }
  EXPECT_EQ(connections.size(), 3u);
}

TEST_F(ImproveUploadTest, TheServicesAnswersBecomeTheCountOrAWord) {
  struct Case {
    const char* what;
    HttpAnswer answer;
    std::expected<std::uint64_t, std::string> result;
  };
  const std::vector<Case> cases = {
      {"a count", {.status = 200, .body = R"({"stored":3})"}, 3u},
      {"nothing stored", {.status = 200, .body = R"({"stored":0})"}, 0u},
      {"a count written as a fraction", {.status = 200, .body = R"({"stored":2.0})"}, std::unexpected("network")},
      {"a count below zero", {.status = 200, .body = R"({"stored":-1})"}, std::unexpected("network")},
      {"a count as a text", {.status = 200, .body = R"({"stored":"3"})"}, std::unexpected("network")},
      {"no count", {.status = 200, .body = R"({})"}, std::unexpected("network")},
      {"no JSON", {.status = 200, .body = "ok"}, std::unexpected("network")},
      {"a refusal",
       {.status = 429, .body = R"({"error":"rate_limited","message":"slow down"})"},
       std::unexpected("rate_limited")},
      {"a refusal without a code", {.status = 503, .body = "{}"}, std::unexpected("http_503")},
  };
  const ContributionBatch batch{.contributor = std::string(kContributor), .lines = {numbered(1)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server().answer("/v2/improve", c.answer);
    EXPECT_EQ(upload(batch), c.result);
  }
}

TEST(ImproveUpload, NoServiceThereIsANetworkFailure) {
  const ContributionBatch batch{.contributor = std::string(kContributor), .lines = {numbered(1)}};
  EXPECT_EQ(improve_upload_batch("https://127.0.0.1:1", batch), std::unexpected("network"));
}

}  // namespace
}  // namespace tavro::app::privacy
