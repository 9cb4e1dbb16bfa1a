#include "models/pin/catalogue_pin.h"

#include <gtest/gtest.h>

#include "models/catalogue_read.h"
#include "models/fetch/publisher_ask.h"
#include "models/testing/download_fixture.h"

namespace tavro::models {
namespace {

using testing::test_bytes;

class CataloguePinTest : public testing::DownloadTest {
 protected:
  cloud::HttpAgent agent() { return record_agent(options_.client, clock_); }

  static std::string catalogue_text(const std::vector<ComponentFile>& files) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ComponentFile& file : files) {
      list.push_back({{"name", file.name}, {"size", file.size}, {"sha256", file.sha256}, {"url", file.url}});
    }
    nlohmann::ordered_json component = {{"id", "model"},
                                        {"role", "endpoint"},
                                        {"optional", false},
                                        {"dir", "model"},
                                        {"name", "Model"},
                                        {"license", "MIT"},
                                        {"license_url", "https://x.invalid/l"},
                                        {"credit", "tests"},
                                        {"files", std::move(list)}};
    return nlohmann::ordered_json{{"about", "a test catalogue"}, {"components", {std::move(component)}}}.dump(2) + "\n";
  }
};

TEST_F(CataloguePinTest, PinsHubBranchesAndFillsEveryRecordIntoACatalogueTheLoaderAccepts) {
  const std::string commit(40, 'c');
  store_->put("/api/models/" + std::string(kHubRepo) + "/revision/main",
              R"({"id":"maker/model-onnx","sha":")" + commit + R"("})");
  const std::string lfs = test_bytes(4000, 1), in_git = test_bytes(300, 2), asset = test_bytes(900, 3),
                    raw = test_bytes(700, 4);
  // The files are published at the commit; the catalogue names the branch.
  store_->publish_hub(std::string(kHubRepo), commit, "model.onnx", lfs, true);
  store_->publish_hub(std::string(kHubRepo), commit, "config.json", in_git, false);
  ComponentFile at_branch =
      testing::unknown_file("model.onnx", store_->url("/maker/model-onnx/resolve/main/model.onnx"));
  ComponentFile git_file =
      testing::unknown_file("config.json", store_->url("/maker/model-onnx/resolve/main/config.json"));
  const ComponentFile unknown = testing::unknown_file("w.gguf", "https://unknown-publisher.invalid/w.gguf");
  const std::string text = catalogue_text(
      {at_branch, git_file, publish_release("tool.zip", asset), publish_raw("data/words.txt", raw), unknown});

  PinCounts counts;
  const auto pinned = pin_catalogue(text, agent(), options_.publishers, counts);
  ASSERT_TRUE(pinned.has_value()) << pinned.error().message;
  EXPECT_EQ(counts.addresses, 2u);
  EXPECT_EQ(counts.filled, 4u);
  EXPECT_EQ(counts.left, 1u);

  const auto catalogue = read_manifest(*pinned);
  ASSERT_TRUE(catalogue.has_value()) << catalogue.error().message;
  const auto& files = catalogue->components.at(0).files;
  EXPECT_EQ(files[0].url, store_->url("/maker/model-onnx/resolve/" + commit + "/model.onnx"));
  EXPECT_EQ(files[0].size, lfs.size());
  EXPECT_EQ(files[0].sha256, testing::sha256_hex(lfs));
  EXPECT_EQ(files[1].sha256, testing::sha256_hex(in_git));  // downloaded and hashed: the record had its blob id
  EXPECT_EQ(files[2].sha256, testing::sha256_hex(asset));
  EXPECT_EQ(files[3].size, raw.size());
  EXPECT_EQ(files[3].sha256, testing::sha256_hex(raw));
  EXPECT_EQ(files[4], unknown);
  EXPECT_EQ(nlohmann::ordered_json::parse(*pinned).begin().key(), "about");  // the order of keys stays

  // A second pass has nothing left to ask.
  const std::size_t asked = store_->requests().size();
  PinCounts again;
  EXPECT_EQ(pin_catalogue(*pinned, agent(), options_.publishers, again), *pinned);
  EXPECT_EQ(store_->requests().size(), asked);
}

TEST_F(CataloguePinTest, AGitFileThatIsNotItsRecordsBlobFailsTheWholePass) {
  const ComponentFile file = publish_raw("data/words.txt", test_bytes(700, 5));
  store_->put(std::string(fakes::kRawPrefix) + "/" + std::string(kRawRepo) + "/master/data/words.txt",
              test_bytes(700, 6));
  PinCounts counts;
  const auto pinned = pin_catalogue(catalogue_text({file}), agent(), options_.publishers, counts);
  ASSERT_FALSE(pinned.has_value());
  EXPECT_EQ(pinned.error().message, "words.txt: the file is not the blob its record names");
  EXPECT_FALSE(pin_catalogue("[]", agent(), options_.publishers, counts).has_value());
}

}  // namespace
}  // namespace tavro::models
