#include "models/fetch/publisher_record.h"

#include <gtest/gtest.h>

namespace tavro::models {
namespace {

const std::string kSha(64, 'a');
const std::string kBlob(40, 'b');

TEST(RecordQuestion, EachPublishersAddressGivesItsQuestion) {
  struct Case {
    std::string url;
    std::optional<RecordQuestion> question;
  };
  const std::vector<Case> cases = {
      {"https://huggingface.co/onnx-community/Kokoro-82M-v1.0-ONNX/resolve/main/voices/af_heart.bin",
       RecordQuestion{Publisher::Hub, "main", "voices/af_heart.bin",
                      "https://huggingface.co/api/models/onnx-community/Kokoro-82M-v1.0-ONNX/paths-info/main"}},
      {"https://github.com/ggml-org/llama.cpp/releases/download/b11981/llama-b11981-bin-ubuntu-x64.tar.gz",
       RecordQuestion{Publisher::Release, "b11981", "llama-b11981-bin-ubuntu-x64.tar.gz",
                      "https://api.github.com/repos/ggml-org/llama.cpp/releases/tags/b11981"}},
      {"https://raw.githubusercontent.com/hexgrad/misaki/main/misaki/data/us_gold.json",
       RecordQuestion{Publisher::Raw, "main", "misaki/data/us_gold.json",
                      "https://api.github.com/repos/hexgrad/misaki/contents/misaki/data/us_gold.json?ref=main"}},
      // No publisher, or a shape the publisher's API would not read as meant.
      {"https://unknown-publisher.invalid/gemma-4-e4b/gemma-4-E4B_q4_0-it.gguf", std::nullopt},
      {"https://huggingface.co/owner/repo/blob/main/model.onnx", std::nullopt},
      {"https://huggingface.co/owner/repo/resolve/main", std::nullopt},
      {"https://huggingface.co/owner/repo/resolve/main/../secret", std::nullopt},
      {"https://huggingface.co/owner/repo/resolve/main/a%2Fb.onnx", std::nullopt},
      {"https://huggingface.co/owner/repo/resolve/main/model.onnx?download=1", std::nullopt},
      {"https://huggingface.co/owner//resolve/main/model.onnx", std::nullopt},
      {"https://huggingface.co.evil.example/owner/repo/resolve/main/model.onnx", std::nullopt},
      {"http://huggingface.co/owner/repo/resolve/main/model.onnx", std::nullopt},
      {"https://github.com/owner/repo/releases/download/v1/sub/asset.zip", std::nullopt},
      {"https://github.com/owner/repo/archive/v1.zip", std::nullopt},
      {"https://raw.githubusercontent.com/owner/repo/main", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(record_question(c.url), c.question) << c.url;
}

TEST(RecordQuestion, HostsMayCarryAPath) {
  const PublisherHosts hosts{.hub = "https://127.0.0.1:9",
                             .github = "https://127.0.0.1:9",
                             .raw = "https://127.0.0.1:9/raw",
                             .github_api = "https://127.0.0.1:9"};
  EXPECT_EQ(record_question("https://127.0.0.1:9/raw/o/r/v2/a.txt", hosts),
            (RecordQuestion{Publisher::Raw, "v2", "a.txt", "https://127.0.0.1:9/repos/o/r/contents/a.txt?ref=v2"}));
  EXPECT_EQ(record_question("https://127.0.0.1:9/o/r/resolve/v2/a.txt", hosts)->publisher, Publisher::Hub);
  EXPECT_EQ(record_question("https://127.0.0.1:9/o/r/releases/download/v2/a.txt", hosts)->publisher,
            Publisher::Release);
}

TEST(RecordQuestion, DownloadsComeOnlyFromThePublishersHosts) {
  const RecordQuestion hub{Publisher::Hub, "main", "m.onnx", ""};
  const RecordQuestion release{Publisher::Release, "v1", "t.zip", ""};
  const RecordQuestion raw{Publisher::Raw, "main", "w.txt", ""};
  struct Case {
    const RecordQuestion* question;
    std::string url;
    bool fits;
  };
  const std::vector<Case> cases = {
      {&hub, "https://huggingface.co/o/r/resolve/abc/m.onnx", true},
      {&hub, "https://cas-bridge.xethub.hf.co/xet-bridge/abc?sig=1", true},
      {&hub, "https://cdn-lfs.huggingface.co/repos/ab/cd", true},
      {&hub, "https://huggingface.co.evil.example/m.onnx", false},
      {&hub, "https://evil.example/huggingface.co", false},
      {&hub, "https://user@cdn-lfs.huggingface.co/x", false},
      {&hub, "http://cdn-lfs.huggingface.co/x", false},
      {&release, "https://release-assets.githubusercontent.com/github-production/1", true},
      {&release, "https://github.com/o/r/releases/download/v1/t.zip", true},
      {&release, "https://cdn-lfs.huggingface.co/x", false},
      {&raw, "https://raw.githubusercontent.com/o/r/main/w.txt", true},
      {&raw, "https://objects.githubusercontent.com/x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(download_host_fits(*c.question, c.url, {}), c.fits) << c.url;

  // A file whose record the model store gave may come from the store's host too, and from no other.
  const RecordQuestion stored{Publisher::Hub, "main", "m.onnx", "", "https://127.0.0.1:9/mirror"};
  EXPECT_TRUE(download_host_fits(stored, "https://127.0.0.1:9/voice/m.onnx", {}));
  EXPECT_TRUE(download_host_fits(stored, "https://cdn-lfs.huggingface.co/x", {}));
  EXPECT_FALSE(download_host_fits(stored, "https://127.0.0.1:10/voice/m.onnx", {}));
  EXPECT_FALSE(download_host_fits(stored, "https://localhost:9/voice/m.onnx", {}));
  EXPECT_FALSE(download_host_fits(hub, "https://127.0.0.1:9/voice/m.onnx", {}));
}

TEST(RecordQuestion, AModelStoreAnswersForTheFilesItHolds) {
  const auto file = [](std::string url, std::optional<std::string> store) {
    ComponentFile made;
    made.name = "f";
    made.url = std::move(url);
    made.store = std::move(store);
    return made;
  };
  const std::optional<std::string> store = "https://127.0.0.1:9/mirror";
  const std::string hub = "https://huggingface.co/o/r/resolve/main/voices/a.bin";
  const std::string release = "https://github.com/o/r/releases/download/v1/t.tar.gz";
  const std::string raw = "https://raw.githubusercontent.com/o/r/main/data/w.json";
  struct Case {
    ComponentFile file;
    std::optional<std::string> store;
    std::optional<RecordQuestion> question;
  };
  const std::vector<Case> cases = {
      {file(hub, "voice/a.bin"), store,
       RecordQuestion{Publisher::Hub, "main", "voices/a.bin",
                      "https://127.0.0.1:9/mirror/api/models/o/r/paths-info/main", store}},
      {file(release, "t.tar.gz"), store,
       RecordQuestion{Publisher::Release, "v1", "t.tar.gz", "https://127.0.0.1:9/mirror/repos/o/r/releases/tags/v1",
                      store}},
      {file(raw, "voice/w.json"), store,
       RecordQuestion{Publisher::Raw, "main", "data/w.json",
                      "https://127.0.0.1:9/mirror/repos/o/r/contents/data/w.json?ref=main", store}},
      // The store answers only for what it holds, and only when one is in force.
      {file(hub, std::nullopt), store, record_question(hub)},
      {file(hub, "voice/a.bin"), std::nullopt, record_question(hub)},
      {file("https://unknown-publisher.invalid/a.bin", "voice/a.bin"), store, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(file_question(c.file, {}, c.store), c.question) << c.file.url;
}

TEST(RecordQuestion, HubBodyNamesThePath) {
  const RecordQuestion question{Publisher::Hub, "main", "onnx/model.onnx", "https://huggingface.co/api/x"};
  EXPECT_EQ(hub_question_body(question), (nlohmann::json{{"paths", {"onnx/model.onnx"}}, {"expand", false}}));
}

TEST(ReadRecord, ReadsEachPublishersAnswer) {
  const RecordQuestion hub{Publisher::Hub, "main", "onnx/model.onnx", ""};
  const RecordQuestion release{Publisher::Release, "v1", "tool.zip", ""};
  const RecordQuestion raw{Publisher::Raw, "main", "data/words.txt", ""};
  struct Case {
    const char* what;
    const RecordQuestion* question;
    std::string body;
    std::optional<FileRecord> record;  // nullopt: InvalidInput
  };
  const std::string lfs = R"({"oid":")" + kBlob + R"(","lfs":{"oid":")" + kSha + R"(","size":5000}})";
  const std::vector<Case> cases = {
      {"hub LFS", &hub,
       R"([{"type":"file","path":"onnx/model.onnx","size":5000,"oid":")" + kBlob + R"(","lfs":{"oid":")" + kSha +
           R"(","size":5000,"pointerSize":134}}])",
       FileRecord{5000, kSha, DigestKind::Sha256}},
      {"hub git file", &hub, R"([{"type":"file","path":"onnx/model.onnx","size":12,"oid":")" + kBlob + R"("}])",
       FileRecord{12, kBlob, DigestKind::GitBlob}},
      {"hub, among other paths", &hub,
       R"([{"type":"file","path":"other","size":1,"oid":")" + kBlob +
           R"("},{"type":"file","path":"onnx/model.onnx","size":12,"oid":")" + kBlob + R"("}])",
       FileRecord{12, kBlob, DigestKind::GitBlob}},
      {"hub, another path only", &hub,
       R"([{"type":"file","path":"onnx/other.onnx","size":12,"oid":")" + kBlob + R"("}])", std::nullopt},
      {"hub, empty list", &hub, "[]", std::nullopt},
      {"hub, the path twice", &hub,
       R"([{"type":"file","path":"onnx/model.onnx","size":12,"oid":")" + kBlob +
           R"("},{"type":"file","path":"onnx/model.onnx","size":12,"oid":")" + kBlob + R"("}])",
       std::nullopt},
      {"hub, a folder", &hub, R"([{"type":"directory","path":"onnx/model.onnx","size":0,"oid":")" + kBlob + R"("}])",
       std::nullopt},
      {"hub, size 0", &hub, R"([{"type":"file","path":"onnx/model.onnx","size":0,"oid":")" + kBlob + R"("}])",
       std::nullopt},
      {"hub, size above the limit", &hub,
       R"([{"type":"file","path":"onnx/model.onnx","size":68719476737,"oid":")" + kBlob + R"("}])", std::nullopt},
      {"hub, negative size", &hub, R"([{"type":"file","path":"onnx/model.onnx","size":-1,"oid":")" + kBlob + R"("}])",
       std::nullopt},
      {"hub, size as text", &hub, R"([{"type":"file","path":"onnx/model.onnx","size":"12","oid":")" + kBlob + R"("}])",
       std::nullopt},
      {"hub, LFS size differs", &hub,
       R"([{"type":"file","path":"onnx/model.onnx","size":5000,"oid":")" + kBlob + R"(","lfs":{"oid":")" + kSha +
           R"(","size":4999}}])",
       std::nullopt},
      {"hub, LFS digest too short", &hub,
       R"([{"type":"file","path":"onnx/model.onnx","size":5000,"oid":")" + kBlob + R"(","lfs":{"oid":")" +
           kSha.substr(1) + R"(","size":5000}}])",
       std::nullopt},
      {"hub, LFS digest in capitals", &hub,
       R"([{"type":"file","path":"onnx/model.onnx","size":5000,"oid":")" + kBlob + R"(","lfs":{"oid":")" +
           std::string(64, 'A') + R"(","size":5000}}])",
       std::nullopt},
      {"hub, git id not hex", &hub,
       R"([{"type":"file","path":"onnx/model.onnx","size":12,"oid":")" + std::string(40, 'g') + R"("}])", std::nullopt},
      {"hub, not a list", &hub, R"({"path":"onnx/model.onnx"})", std::nullopt},
      {"hub, not JSON", &hub, "<html>rate limited</html>", std::nullopt},
      {"hub, cut short", &hub, R"([{"type":"file","path":"onnx/model.onnx","si)", std::nullopt},
      {"release", &release,
       R"({"tag_name":"v1","assets":[{"name":"other.zip","size":3,"digest":"sha256:)" + kSha +
           R"("},{"name":"tool.zip","size":77,"digest":"sha256:)" + kSha + R"("}]})",
       FileRecord{77, kSha, DigestKind::Sha256}},
      {"release, no digest", &release, R"({"tag_name":"v1","assets":[{"name":"tool.zip","size":77,"digest":null}]})",
       std::nullopt},
      {"release, another algorithm", &release,
       R"({"tag_name":"v1","assets":[{"name":"tool.zip","size":77,"digest":"sha512:)" + kSha + R"("}]})", std::nullopt},
      {"release, another tag", &release,
       R"({"tag_name":"v2","assets":[{"name":"tool.zip","size":77,"digest":"sha256:)" + kSha + R"("}]})", std::nullopt},
      {"release, no such asset", &release,
       R"({"tag_name":"v1","assets":[{"name":"tool.tar.gz","size":77,"digest":"sha256:)" + kSha + R"("}]})",
       std::nullopt},
      {"raw", &raw, R"({"type":"file","path":"data/words.txt","size":900,"sha":")" + kBlob + R"("})",
       FileRecord{900, kBlob, DigestKind::GitBlob}},
      {"raw, another path", &raw, R"({"type":"file","path":"data/other.txt","size":900,"sha":")" + kBlob + R"("})",
       std::nullopt},
      {"raw, a folder's listing", &raw,
       R"([{"type":"file","path":"data/words.txt","size":900,"sha":")" + kBlob + R"("}])", std::nullopt},
      {"raw, a link", &raw, R"({"type":"symlink","path":"data/words.txt","size":900,"sha":")" + kBlob + R"("})",
       std::nullopt},
  };
  for (const Case& c : cases) {
    const auto record = read_record(*c.question, c.body);
    if (c.record) {
      ASSERT_TRUE(record.has_value()) << c.what << ": " << record.error().message;
      EXPECT_EQ(*record, *c.record) << c.what;
    } else {
      ASSERT_FALSE(record.has_value()) << c.what;
      EXPECT_EQ(record.error().kind, ErrorKind::InvalidInput) << c.what;
    }
  }
}

TEST(DigestKind, NamesReadBack) {
  for (DigestKind kind : {DigestKind::Sha256, DigestKind::GitBlob}) {
    EXPECT_EQ(digest_kind_from_name(digest_kind_name(kind)), kind);
  }
  EXPECT_EQ(digest_kind_from_name("sha1"), std::nullopt);
  EXPECT_TRUE(digest_fits(DigestKind::GitBlob, kBlob));
  EXPECT_FALSE(digest_fits(DigestKind::Sha256, kBlob));
}

}  // namespace
}  // namespace tavro::models
