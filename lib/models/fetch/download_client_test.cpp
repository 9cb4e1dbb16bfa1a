#include "models/fetch/download_client.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model_store.h"
#include "models/testing/download_fixture.h"

namespace tavro::models {
namespace {

using fakes::StoreReply;

class DownloadClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& certificates = testing::test_certificates();
    auto store = fakes::ModelStore::start(certificates.server);
    ASSERT_TRUE(store.has_value()) << store.error().message;
    store_ = std::move(*store);
    settings_.roots.added = {certificates.ca_pem};
  }

  std::unique_ptr<DownloadClient> client() {
    auto made = DownloadClient::create(settings_, clock_);
    EXPECT_TRUE(made.has_value());
    return made ? std::move(*made) : nullptr;
  }

  // The whole body of a GET, or the first error.
  static Result<std::string> body_of(DownloadClient& client, const std::string& url, std::uint64_t from = 0,
                                     long* status = nullptr) {
    auto response = TAVRO_TRY(client.get(url, from));
    if (status != nullptr) *status = response.status();
    std::string body;
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const std::size_t got = TAVRO_TRY(response.read(buffer));
      if (got == 0) return body;
      body.append(buffer.data(), got);
    }
  }

  // Runs `work` on another thread while the clock moves by a second every 2 ms, for the read and head
  // deadlines.
  template <class Work>
  auto with_clock_moving(Work work) {
    std::atomic<bool> done{false};
    decltype(work()) result;
    std::thread worker([&] {
      result = work();
      done.store(true);
    });
    while (!done.load()) {
      clock_.advance(std::chrono::seconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker.join();
    return result;
  }

  std::unique_ptr<fakes::ModelStore> store_;
  base::ManualClock clock_;
  DownloadClientSettings settings_;
};

TEST_F(DownloadClientTest, GetsAFileWithTheUserAgentAndARangeOnlyWhenResuming) {
  const std::string file = testing::test_bytes(3 << 20, 3);
  store_->put("/model.onnx", file);
  auto http = client();
  long status = 0;
  EXPECT_EQ(body_of(*http, store_->url("/model.onnx"), 0, &status), file);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body_of(*http, store_->url("/model.onnx"), 1000, &status), file.substr(1000));
  EXPECT_EQ(status, 206);
  const auto requests = store_->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].user_agent, "tavro/0.1.6");
  EXPECT_EQ(requests[0].range, std::nullopt);
  EXPECT_EQ(requests[1].range, "bytes=1000-");
}

TEST_F(DownloadClientTest, OneConnectionServesRequestAfterRequest) {
  store_->put("/a", "first");
  store_->put("/b", "second");
  auto http = client();
  EXPECT_EQ(body_of(*http, store_->url("/a")), "first");
  EXPECT_EQ(body_of(*http, store_->url("/b")), "second");
  EXPECT_EQ(body_of(*http, store_->url("/a")), "first");
  EXPECT_EQ(store_->connections(), 1u);
}

TEST_F(DownloadClientTest, StatusesAndTheirHeadersComeBackAsResponses) {
  store_->put("/gone", "x", {{.status = 404}});
  store_->put("/range", "0123456789", {{.content_range = "bytes */10"}});
  auto http = client();
  {
    const auto gone = http->get(store_->url("/gone"), 0);
    ASSERT_TRUE(gone.has_value()) << gone.error().message;
    EXPECT_EQ(gone->status(), 404);
    EXPECT_EQ(gone->content_range(), std::nullopt);
    EXPECT_EQ(http->get(store_->url("/gone"), 0).error(),
              (Error{ErrorKind::Internal, "a download response is still open"}));
  }
  const auto range = http->get(store_->url("/range"), 0);
  ASSERT_TRUE(range.has_value()) << range.error().message;
  EXPECT_EQ(range->status(), 206);
  EXPECT_EQ(range->content_range(), "bytes */10");
}

TEST_F(DownloadClientTest, FollowsTenRedirectsButNotEleven) {
  for (int hop = 0; hop < 11; ++hop) {
    store_->put("/hop" + std::to_string(hop), "", {{.location = store_->url("/hop" + std::to_string(hop + 1))}});
  }
  store_->put("/hop11", "arrived");
  auto http = client();
  EXPECT_EQ(body_of(*http, store_->url("/hop1")), "arrived");
  const auto eleven = body_of(*http, store_->url("/hop0"));
  ASSERT_FALSE(eleven.has_value());
  EXPECT_NE(eleven.error().message.find("redirect"), std::string::npos) << eleven.error().message;
}

TEST_F(DownloadClientTest, ARedirectToPlainHttpIsRefused) {
  store_->put("/away", "", {{.location = "http://127.0.0.1:" + std::to_string(store_->port()) + "/file"}});
  store_->put("/file", "secret");
  auto http = client();
  const auto refused = body_of(*http, store_->url("/away"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(store_->requests_for("/file").empty());
}

TEST_F(DownloadClientTest, OnlyTheBuiltInAndAddedRootsAreTrusted) {
  store_->put("/model", "bytes");
  settings_.roots.added.clear();  // the built-in roots alone do not know the test CA
  auto untrusting = client();
  const auto refused = body_of(*untrusting, store_->url("/model"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().message.find("certificate"), std::string::npos) << refused.error().message;
  EXPECT_TRUE(store_->requests().empty());

  auto other = fakes::ModelStore::start(testing::test_certificates().other_server);
  ASSERT_TRUE(other.has_value());
  (*other)->put("/model", "bytes");
  settings_.roots.added = {testing::test_certificates().ca_pem};
  auto http = client();
  const auto other_ca = body_of(*http, (*other)->url("/model"));
  ASSERT_FALSE(other_ca.has_value());
  EXPECT_TRUE((*other)->requests().empty());
  EXPECT_EQ(body_of(*http, store_->url("/model")), "bytes");
}

TEST_F(DownloadClientTest, AConnectionThatBreaksOffFailsTheRead) {
  store_->put("/cut", testing::test_bytes(100000, 1), {{.cut_after = 5000}});
  auto http = client();
  const auto cut = body_of(*http, store_->url("/cut"));
  EXPECT_FALSE(cut.has_value());
}

TEST_F(DownloadClientTest, AReadWaitsForDataAsLongAsTheReadTimeOut) {
  store_->put("/stall", testing::test_bytes(10000, 1), {{.cut_after = 100, .stall = true}});
  settings_.head_timeout = std::chrono::hours(1);
  auto http = client();
  const auto stalled = with_clock_moving([&] { return body_of(*http, store_->url("/stall")); });
  ASSERT_FALSE(stalled.has_value());
  EXPECT_EQ(stalled.error(), (Error{ErrorKind::Timeout, "no data received for 30000 ms"}));
}

TEST_F(DownloadClientTest, AResponseHeadThatDoesNotComeTimesOut) {
  store_->put("/silent", "x", {{.stall_head = true}});
  settings_.read_timeout = std::chrono::hours(1);
  auto http = client();
  const auto silent = with_clock_moving([&] { return body_of(*http, store_->url("/silent")); });
  ASSERT_FALSE(silent.has_value());
  EXPECT_EQ(silent.error(), (Error{ErrorKind::Timeout, "no response head within 30000 ms"}));
}

TEST_F(DownloadClientTest, ARefusedConnectionIsUnavailable) {
  const std::string url = store_->url("/model");
  store_.reset();  // nobody listens there any more
  auto http = client();
  const auto refused = body_of(*http, url);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, ErrorKind::Unavailable) << refused.error().message;
}

TEST_F(DownloadClientTest, ABodyLargerThanTheBufferIsHeldBackUntilRead) {
  const std::string file = testing::test_bytes(20 << 20, 9);
  store_->put("/large", file);
  auto http = client();
  EXPECT_EQ(body_of(*http, store_->url("/large")), file);
}

}  // namespace
}  // namespace tavro::models
