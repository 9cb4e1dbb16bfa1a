#include "models/fetch/download_component.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "models/fetch/targets.h"
#include "models/installed.h"
#include "models/testing/archives.h"
#include "models/testing/download_fixture.h"

namespace tavro::models {
namespace {

namespace fs = std::filesystem;
using base::testing::read_text;
using base::testing::write_text;
using fakes::StoreReply;
using testing::component;
using testing::test_bytes;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

class DownloadComponentTest : public testing::DownloadTest {
 protected:
  // A file written where a run expects its target (or part file), its folders made.
  void place(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    write_text(path, bytes);
  }
};

TEST_F(DownloadComponentTest, NothingToDoMakesNoRequest) {
  const std::string bytes = test_bytes(1000, 1);
  const Component model = component("model", "model", {serve("a.onnx", bytes)});
  EXPECT_EQ(run({}).result, FetchSummary{});

  place(models_ / "model" / "a.onnx", bytes);
  const auto done = run({&model});
  EXPECT_EQ(done.result, (FetchSummary{.verified = 1}));
  EXPECT_TRUE(store_->requests().empty());
  EXPECT_EQ(reports(), (std::vector<FetchProgress>{{"a.onnx", 1000, 1000, FetchStep::Check}}));
}

TEST_F(DownloadComponentTest, DownloadsMissingFilesInOrderAndReportsEvery8MiB) {
  const std::string large = test_bytes(20 * kMiB, 2);
  const std::string small = test_bytes(5000, 3);
  const Component model = component("model", "model/cpu", {serve("large.onnx", large), serve("small.txt", small)});
  const auto done = run({&model});
  ASSERT_TRUE(done.result.has_value()) << done.result.error().display();
  EXPECT_EQ(*done.result, (FetchSummary{.downloaded = 2}));
  EXPECT_EQ(read_text(models_ / "model/cpu/large.onnx"), large);
  EXPECT_EQ(read_text(models_ / "model/cpu/small.txt"), small);
  EXPECT_FALSE(fs::exists(models_ / "model/cpu/large.onnx.part"));

  const std::uint64_t total = large.size() + small.size();
  const auto seen = reports();
  ASSERT_EQ(seen.size(), 4u);
  for (const FetchProgress& report : seen) {
    EXPECT_EQ(report.step, FetchStep::Download);
    EXPECT_EQ(report.total, total);
  }
  EXPECT_EQ(seen[0].file, "large.onnx");
  EXPECT_GE(seen[0].done, 8 * kMiB);
  EXPECT_LT(seen[0].done, 9 * kMiB);
  EXPECT_GE(seen[1].done, seen[0].done + 8 * kMiB);  // reads are at most 1 MiB
  EXPECT_LT(seen[1].done, seen[0].done + 9 * kMiB);
  EXPECT_EQ(seen[2], (FetchProgress{"large.onnx", large.size(), total, FetchStep::Download}));
  EXPECT_EQ(seen[3], (FetchProgress{"small.txt", total, total, FetchStep::Download}));
}

TEST_F(DownloadComponentTest, TheCheckHashesWhatIsInPlaceAndReportsEvery8MiB) {
  const std::string large = test_bytes(20 * kMiB, 4);
  const Component model = component("model", "model", {serve("large.onnx", large)});
  place(models_ / "model/large.onnx", large);
  const auto done = run({&model});
  EXPECT_EQ(done.result, (FetchSummary{.verified = 1}));
  const std::uint64_t size = large.size();
  EXPECT_EQ(reports(), (std::vector<FetchProgress>{{"large.onnx", 8 * kMiB, size, FetchStep::Check},
                                                   {"large.onnx", 16 * kMiB, size, FetchStep::Check},
                                                   {"large.onnx", size, size, FetchStep::Check}}));
}

TEST_F(DownloadComponentTest, ATargetWithTheRightSizeButAnotherDigestIsDownloadedAgain) {
  const std::string bytes = test_bytes(4000, 5);
  const Component model = component("model", "model", {serve("a.onnx", bytes)});
  place(models_ / "model/a.onnx", test_bytes(4000, 6));
  const auto done = run({&model});
  EXPECT_EQ(done.result, (FetchSummary{.downloaded = 1}));
  EXPECT_EQ(read_text(models_ / "model/a.onnx"), bytes);
  EXPECT_EQ(requests_for("a.onnx").size(), 1u);
}

TEST_F(DownloadComponentTest, ATargetOfAnotherSizeIsNotHashedAndIsReplaced) {
  const std::string bytes = test_bytes(4000, 5);
  const Component model = component("model", "model", {serve("a.onnx", bytes)});
  place(models_ / "model/a.onnx", "old and short");
  const auto done = run({&model});
  EXPECT_EQ(done.result, (FetchSummary{.downloaded = 1}));
  EXPECT_EQ(read_text(models_ / "model/a.onnx"), bytes);
  for (const FetchProgress& report : reports()) EXPECT_NE(report.step, FetchStep::Check);
}

TEST_F(DownloadComponentTest, ACompletePartFileIsVerifiedAndMovedWithoutARequest) {
  const std::string bytes = test_bytes(4000, 7);
  const Component model = component("model", "model", {serve("a.onnx", bytes)});
  place(models_ / "model/a.onnx.part", bytes);
  const auto done = run({&model});
  EXPECT_EQ(done.result, (FetchSummary{.downloaded = 1}));
  EXPECT_EQ(read_text(models_ / "model/a.onnx"), bytes);
  EXPECT_FALSE(fs::exists(models_ / "model/a.onnx.part"));
  EXPECT_TRUE(store_->requests().empty());
}

TEST_F(DownloadComponentTest, ACompletePartFileWithAnotherDigestIsDeletedAndNotRetried) {
  const std::string bytes = test_bytes(4000, 7);
  const Component model = component("model", "model", {serve("a.onnx", bytes)});
  place(models_ / "model/a.onnx.part", test_bytes(4000, 8));
  const auto done = run({&model});
  EXPECT_EQ(done.result, std::unexpected(FetchError::checksum("a.onnx")));
  EXPECT_FALSE(fs::exists(models_ / "model/a.onnx.part"));
  EXPECT_TRUE(store_->requests().empty());
}

TEST_F(DownloadComponentTest, APartFileLongerThanTheFileIsDeletedAndTheFileFetchedFromTheStart) {
  const std::string bytes = test_bytes(4000, 9);
  const Component model = component("model", "model", {serve("a.onnx", bytes)});
  place(models_ / "model/a.onnx.part", test_bytes(5000, 1));
  EXPECT_EQ(run({&model}).result, (FetchSummary{.downloaded = 1}));
  EXPECT_EQ(read_text(models_ / "model/a.onnx"), bytes);
  const auto requests = requests_for("a.onnx");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].range, std::nullopt);
}

TEST_F(DownloadComponentTest, APartFileIsResumedWithARange) {
  const std::string bytes = test_bytes(4000, 10);
  const Component model = component("model", "model", {serve("a.onnx", bytes)});
  place(models_ / "model/a.onnx.part", bytes.substr(0, 1500));
  EXPECT_EQ(run({&model}).result, (FetchSummary{.downloaded = 1}));
  EXPECT_EQ(read_text(models_ / "model/a.onnx"), bytes);
  const auto requests = requests_for("a.onnx");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].range, "bytes=1500-");
}

TEST_F(DownloadComponentTest, AServerThatIgnoresTheRangeRestartsThePartFile) {
  const std::string bytes = test_bytes(4000, 11);
  const Component model = component("model", "model", {serve("a.onnx", bytes, {{.ignore_range = true}})});
  place(models_ / "model/a.onnx.part", "not what the server has");
  EXPECT_EQ(run({&model}).result, (FetchSummary{.downloaded = 1}));
  EXPECT_EQ(read_text(models_ / "model/a.onnx"), bytes);
}

TEST_F(DownloadComponentTest, A206ThatDoesNotFitFailsEveryAttempt) {
  const std::string bytes = test_bytes(4000, 12);
  const std::string ranges[] = {"bytes */4000", "Bytes 1000-3999/4000", "bytes 1000-3999/5000"};
  for (std::size_t i = 0; i < std::size(ranges); ++i) {
    SCOPED_TRACE(ranges[i]);
    const std::string name = "a" + std::to_string(i) + ".onnx";
    const Component model = component("model", "model", {serve(name, bytes, {{.content_range = ranges[i]}})});
    place(models_ / "model" / (name + ".part"), bytes.substr(0, 1000));
    const auto done = run({&model});
    EXPECT_EQ(done.result, std::unexpected(FetchError::download(name, "invalid Content-Range for model download")));
    EXPECT_EQ(read_text(models_ / "model" / (name + ".part")), bytes.substr(0, 1000));
    EXPECT_EQ(requests_for(name).size(), 4u);
  }
}

TEST_F(DownloadComponentTest, AFailedAttemptIsFollowedTwoSecondsLaterByOneFromWhatThePartFileHolds) {
  struct Case {
    std::string label;
    StoreReply first;
    std::size_t part;
    std::optional<std::string> second_range;
  };
  const Case cases[] = {
      // A 206 with less than the rest: the next attempt asks for what is still missing.
      {"short-range", {.range_bytes = 1000}, 500, "bytes=1500-"},
      // A 416 to a resumed request deletes the part file: the next attempt starts from 0.
      {"416", {.status = 416}, 1000, std::nullopt},
  };
  std::uint32_t seed = 13;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string bytes = test_bytes(4000, seed++);  // no case can reuse another's file
    const std::string name = c.label + ".onnx";
    const Component model = component("model", "model", {serve(name, bytes, {c.first, {}})});
    place(models_ / "model" / (name + ".part"), bytes.substr(0, c.part));
    const auto done = run({&model});
    EXPECT_EQ(done.result, (FetchSummary{.downloaded = 1}));
    EXPECT_EQ(read_text(models_ / "model" / name), bytes);
    EXPECT_EQ(done.waited, std::chrono::seconds(2));
    const auto requests = requests_for(name);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].range, "bytes=" + std::to_string(c.part) + "-");
    EXPECT_EQ(requests[1].range, c.second_range);
  }
}

TEST_F(DownloadComponentTest, ABodyThatEndsEarlyFailsWithItsTextAfterFourAttempts) {
  const std::string bytes = test_bytes(4000, 13);
  const Component model = component("model", "model", {serve("a.onnx", bytes, {{.range_bytes = 1}})});
  place(models_ / "model/a.onnx.part", bytes.substr(0, 500));
  const auto done = run({&model});
  EXPECT_EQ(done.result,
            std::unexpected(FetchError::download("a.onnx", "model response ended before the expected size")));
  EXPECT_EQ(read_text(models_ / "model/a.onnx.part"), bytes.substr(0, 504));
}

TEST_F(DownloadComponentTest, A404FourTimesFailsSixSecondsAfterTheFirstAnswer) {
  const Component model = component("model", "model", {serve("a.onnx", "x", {{.status = 404}})});
  const auto done = run({&model});
  EXPECT_EQ(done.result, std::unexpected(FetchError::download("a.onnx", "HTTP 404")));
  EXPECT_EQ(done.result.error().display(), "download failed: a.onnx: HTTP 404");
  EXPECT_EQ(done.waited, std::chrono::seconds(6));
  EXPECT_EQ(requests_for("a.onnx").size(), 4u);
}

TEST_F(DownloadComponentTest, TheAttemptCountIsNotResetWithinARunButALaterRunResumes) {
  const std::string bytes = test_bytes(100000, 15);
  const Component model =
      component("model", "model",
                {serve("a.onnx", bytes,
                       {{.cut_after = 1000}, {.cut_after = 1000}, {.cut_after = 1000}, {.cut_after = 1000}, {}})});
  const auto first = run({&model});
  EXPECT_FALSE(first.result.has_value());
  EXPECT_EQ(first.result.error().kind, FetchError::Kind::Download);
  EXPECT_EQ(fs::file_size(models_ / "model/a.onnx.part"), 4000u);

  EXPECT_EQ(run({&model}).result, (FetchSummary{.downloaded = 1}));
  EXPECT_EQ(read_text(models_ / "model/a.onnx"), bytes);
  const auto requests = requests_for("a.onnx");
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[4].range, "bytes=4000-");
}

TEST_F(DownloadComponentTest, ABodyLongerThanTheFileIsAChecksumMismatchAndLeavesNoPartFile) {
  const std::string bytes = test_bytes(3 * kMiB, 16);
  const Component model = component("model", "model", {serve("a.onnx", bytes, {{.extra = "more"}})});
  const auto done = run({&model});
  EXPECT_EQ(done.result, std::unexpected(FetchError::checksum("a.onnx")));
  EXPECT_EQ(done.result.error().display(), "checksum mismatch: a.onnx");
  EXPECT_FALSE(fs::exists(models_ / "model/a.onnx.part"));
  EXPECT_EQ(requests_for("a.onnx").size(), 1u);
}

TEST_F(DownloadComponentTest, ADownloadWithTheWrongDigestIsDeletedAndNotRetried) {
  ComponentFile file = serve("a.onnx", test_bytes(4000, 17));
  file.sha256 = testing::sha256_hex("something else");
  const Component model = component("model", "model", {file});
  EXPECT_EQ(run({&model}).result, std::unexpected(FetchError::checksum("a.onnx")));
  EXPECT_FALSE(fs::exists(models_ / "model/a.onnx.part"));
  EXPECT_FALSE(fs::exists(models_ / "model/a.onnx"));
  EXPECT_EQ(requests_for("a.onnx").size(), 1u);
}

TEST_F(DownloadComponentTest, TheFirstFailureEndsTheRunAndFilesBeforeItStay) {
  const std::string first = test_bytes(1000, 18);
  const Component model =
      component("model", "model",
                {serve("first.bin", first), serve("broken.bin", "x", {{.status = 500}}), serve("last.bin", "z")});
  const auto done = run({&model});
  EXPECT_EQ(done.result, std::unexpected(FetchError::download("broken.bin", "HTTP 500")));
  EXPECT_EQ(read_text(models_ / "model/first.bin"), first);
  EXPECT_TRUE(requests_for("last.bin").empty());
}

TEST_F(DownloadComponentTest, ACancelInARetryWaitEndsTheRunWithin100Milliseconds) {
  const Component model = component("model", "model", {serve("a.onnx", "x", {{.status = 503}})});
  start({&model});
  clock_.await_waiters(1);  // the first of the twenty waits after the failed attempt
  const base::SteadyTime cancelled_at = clock_.now();
  cancel_.store(true);
  const auto done = finish();
  EXPECT_EQ(done.result, std::unexpected(FetchError::cancelled()));
  EXPECT_LE(clock_.now() - cancelled_at, std::chrono::milliseconds(100));
}

TEST_F(DownloadComponentTest, ACancelDuringABodyReadEndsTheRunAfterItAndTheNextRunResumes) {
  const std::string bytes = test_bytes(200000, 19);
  const Component model =
      component("model", "model", {serve("a.onnx", bytes, {{.cut_after = 70000, .stall = true}, {}})});
  options_.client.head_timeout = std::chrono::hours(1);
  const fs::path part = models_ / "model/a.onnx.part";
  start({&model});
  while (running()) {  // until what came before the stall is on disk
    std::error_code missing;
    if (fs::file_size(part, missing) == 70000) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  cancel_.store(true);  // from this thread, while the run's thread is inside a read
  const auto done = finish(std::chrono::seconds(1));
  EXPECT_EQ(done.result, std::unexpected(FetchError::cancelled()));
  EXPECT_EQ(fs::file_size(part), 70000u);

  cancel_.store(false);
  EXPECT_EQ(run({&model}).result, (FetchSummary{.downloaded = 1}));
  EXPECT_EQ(read_text(models_ / "model/a.onnx"), bytes);
  EXPECT_EQ(requests_for("a.onnx").back().range, "bytes=70000-");
}

// Part files that tell the run to stop once `size` bytes are written: a cancel after the last read.
class CancelAtSize final : public PartFiles {
 public:
  CancelAtSize(std::uint64_t size, base::StopFlag& cancel) : size_(size), cancel_(cancel) {}
  std::expected<std::unique_ptr<PartWriter>, std::error_code> open(const fs::path& part, PartOpen how) override {
    auto inner = system_part_files().open(part, how);
    if (!inner) return inner;
    return std::make_unique<Writer>(std::move(*inner), *this);
  }

 private:
  struct Writer final : PartWriter {
    Writer(std::unique_ptr<PartWriter> inner, CancelAtSize& owner) : inner(std::move(inner)), owner(owner) {}
    std::error_code write(std::span<const char> bytes) override {
      const std::error_code error = inner->write(bytes);
      owner.written_ += bytes.size();
      if (owner.written_ >= owner.size_) owner.cancel_.store(true);
      return error;
    }
    std::unique_ptr<PartWriter> inner;
    CancelAtSize& owner;
  };
  std::uint64_t size_;
  base::StopFlag& cancel_;
  std::uint64_t written_ = 0;
};

TEST_F(DownloadComponentTest, ACancelAfterTheLastReadLeavesACompletePartFileTheNextRunMoves) {
  const std::string bytes = test_bytes(300000, 20);
  const Component model = component("model", "model", {serve("a.onnx", bytes)});
  CancelAtSize cancelling(bytes.size(), cancel_);
  options_.part_files = &cancelling;
  EXPECT_EQ(run({&model}).result, std::unexpected(FetchError::cancelled()));
  EXPECT_EQ(read_text(models_ / "model/a.onnx.part"), bytes);

  cancel_.store(false);
  options_.part_files = nullptr;
  EXPECT_EQ(run({&model}).result, (FetchSummary{.downloaded = 1}));
  EXPECT_EQ(read_text(models_ / "model/a.onnx"), bytes);
  EXPECT_EQ(requests_for("a.onnx").size(), 1u);
}

TEST_F(DownloadComponentTest, AStalledBodyFailsTheAttemptAfterThirtySecondsOfSilence) {
  const std::string bytes = test_bytes(10000, 21);
  const Component model = component("model", "model", {serve("a.onnx", bytes, {{.cut_after = 10, .stall = true}, {}})});
  options_.client.head_timeout = std::chrono::hours(1);
  const auto done = run({&model}, {}, std::chrono::milliseconds(500));
  EXPECT_EQ(done.result, (FetchSummary{.downloaded = 1}));
  EXPECT_EQ(read_text(models_ / "model/a.onnx"), bytes);
  const auto requests = requests_for("a.onnx");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].range, "bytes=10-");
}

TEST_F(DownloadComponentTest, AModelStoreInForceServesTheFilesThatHaveAStorePath) {
  const std::string bytes = test_bytes(3000, 22);
  store_->put("/mirror/models/a.onnx", bytes);
  ComponentFile file = testing::component_file("a.onnx", bytes, "https://127.0.0.1:1/unreachable");
  file.store = "/models/a.onnx";
  const Component model = component("model", "model", {file});
  const std::string base = store_->url("/mirror");
  options_.store.env = [base](std::string_view name) -> std::optional<std::string> {
    if (name == "TAVRO_MODEL_STORE") return base + "/";
    return std::nullopt;
  };
  EXPECT_EQ(run({&model}).result, (FetchSummary{.downloaded = 1}));
  EXPECT_EQ(read_text(models_ / "model/a.onnx"), bytes);
}

TEST_F(DownloadComponentTest, AFolderWhereTheFileGoesIsAnIoErrorOnTheTarget) {
  const std::string bytes = test_bytes(3000, 23);
  const Component model = component("model", "model", {serve("a.onnx", bytes)});
  fs::create_directories(models_ / "model/a.onnx/inside");
  const auto done = run({&model});
  ASSERT_FALSE(done.result.has_value());
  EXPECT_EQ(done.result.error().kind, FetchError::Kind::Io);
  EXPECT_EQ(done.result.error().path, models_ / "model/a.onnx");
  EXPECT_EQ(read_text(models_ / "model/a.onnx.part"), bytes);  // the download itself is kept
}

TEST_F(DownloadComponentTest, TheProgramTrustsTheRootsOfSslCertFile) {
  const std::string bytes = test_bytes(3000, 24);
  const Component model = component("model", "model", {serve("a.onnx", bytes)});
  const fs::path ca = testing::test_certificates().ca;
  auto program = program_fetch_options([&](std::string_view name) -> std::optional<std::string> {
    if (name == "SSL_CERT_FILE") return ca.string();
    return std::nullopt;
  });
  ASSERT_TRUE(program.has_value()) << program.error().message;
  options_ = *program;
  EXPECT_EQ(run({&model}).result, (FetchSummary{.downloaded = 1}));

  program = program_fetch_options([](std::string_view) { return std::nullopt; });
  ASSERT_TRUE(program.has_value());
  options_ = *program;
  fs::remove_all(models_);
  const auto refused = run({&model});
  ASSERT_FALSE(refused.result.has_value());
  EXPECT_EQ(refused.result.error().kind, FetchError::Kind::Download);
}

// The end-to-end install: a model through two cut connections, a server build from a tar.gz whose program
// runs, and a voice whose dictionary comes in a zip.
TEST_F(DownloadComponentTest, ASmallComponentSetInstallsThroughCutConnections) {
  const std::string weights = test_bytes(3 * kMiB + 17, 30);
  const std::string config = "{\"layers\": 2}";
  const Component model = component(
      "model", "model",
      {serve("weights.onnx", weights, {{.cut_after = kMiB}, {.cut_after = kMiB}, {}}), serve("config.json", config)});

  const std::string program = "#!/bin/sh\necho \"server $1\"\n";
  const std::string build =
      testing::archive_bytes(ArchiveKind::TarGz, {{.name = "llama-b1/", .mode = 0755, .folder = true},
                                                  {.name = "llama-b1/llama-server", .data = program, .mode = 0755},
                                                  {.name = "llama-b1/libllama.so.1", .data = "library"},
                                                  {.name = "llama-b1/libllama.so", .symlink = "libllama.so.1"}});
  Component server = component("server", "llama-cpu", {serve("llama-cpu.tar.gz", build)});
  server.unpack = true;
  server.executable = "llama-server";
  server.role = Role::Server;

  const std::string dictionary =
      testing::archive_bytes(ArchiveKind::Zip, {{.name = "dict/words.txt", .data = "hello"}});
  ComponentFile dictionary_file = serve("dict.zip", dictionary);
  dictionary_file.unpacks_to = "dict/words.txt";
  const Component voice = component("voice", "voice-en", {serve("voice.onnx", "voice weights"), dictionary_file});

  const auto done = run({&model, &server, &voice});
  ASSERT_TRUE(done.result.has_value()) << done.result.error().display();
  EXPECT_EQ(*done.result, (FetchSummary{.downloaded = 5}));
  EXPECT_EQ(read_text(models_ / "model/weights.onnx"), weights);
  EXPECT_EQ(read_text(models_ / "model/config.json"), config);
  EXPECT_EQ(requests_for("weights.onnx").size(), 3u);
  EXPECT_EQ(requests_for("weights.onnx")[2].range, "bytes=" + std::to_string(2 * kMiB) + "-");
  EXPECT_EQ(done.waited, std::chrono::seconds(4));

  const auto installed = installed_path(server, models_);
  ASSERT_TRUE(installed.has_value());
  EXPECT_EQ(*installed, models_ / "llama-cpu/llama-b1/llama-server");
  EXPECT_FALSE(fs::exists(models_ / "llama-cpu.tar.gz"));
  EXPECT_EQ(read_text(models_ / "llama-cpu/llama-b1/libllama.so"), "library");
  FILE* output = ::popen((installed->string() + " ready").c_str(), "r");
  ASSERT_NE(output, nullptr);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, output), nullptr);
  EXPECT_EQ(::pclose(output), 0);
  EXPECT_STREQ(line, "server ready\n");

  EXPECT_EQ(read_text(models_ / "voice-en/dict/words.txt"), "hello");
  EXPECT_FALSE(fs::exists(models_ / "voice-en/dict.zip"));
  EXPECT_TRUE(installed_path(voice, models_).has_value());
  EXPECT_TRUE(installed_path(model, models_).has_value());

  const auto unpacks = [&] {
    std::vector<FetchProgress> seen;
    for (const FetchProgress& report : reports()) {
      if (report.step == FetchStep::Unpack) seen.push_back(report);
    }
    return seen;
  }();
  EXPECT_EQ(unpacks, (std::vector<FetchProgress>{{"llama-cpu.tar.gz", 0, build.size(), FetchStep::Unpack},
                                                 {"dict.zip", 0, dictionary.size(), FetchStep::Unpack}}));

  // Installed now: a second run needs nothing from the store and unpacks nothing.
  const std::size_t requests = store_->requests().size();
  EXPECT_EQ(run({&model, &server, &voice}).result, (FetchSummary{.verified = 3}));
  EXPECT_EQ(store_->requests().size(), requests);
}

}  // namespace
}  // namespace tavro::models
