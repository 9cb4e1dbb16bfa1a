// For the download tests: a fake model store with the test CA, a models folder, catalogue records made from
// bytes, and a run of download_component on its own thread while the test moves the manual clock (a full or
// read-only disk: base/testing/private_tmpfs.h).
//
//   class MyTest : public tavro::models::testing::DownloadTest {};
//   TEST_F(MyTest, Downloads) {
//     const Component model = component("model", "model", {serve("a.onnx", test_bytes(100, 1))});
//     const DrivenRun done = run({&model});
//     ASSERT_TRUE(done.result.has_value()) << done.result.error().display();
//   }
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/stop_flag.h"
#include "base/testing/temp_folder.h"
#include "cloud/trust_roots.h"
#include "fakes/cloud/test_certificates.h"
#include "model_store.h"
#include "models/catalogue.h"
#include "models/fetch/download_component.h"

namespace tavro::models::testing {

// sha256_hex: the digest of `bytes` as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// test_bytes: `size` bytes that depend on `seed` and look random.
std::string test_bytes(std::size_t size, std::uint32_t seed);

// component_file: a catalogue file for `bytes` with its size and digest, downloaded from `url`.
ComponentFile component_file(std::string name, std::string_view bytes, std::string url);

// unknown_file: a catalogue file at `url` whose size and digest the catalogue leaves empty (0, 64 zeros).
ComponentFile unknown_file(std::string name, std::string url);

// git_blob_hex: the git blob id of `bytes`: SHA-1 over "blob {size}\0" and the bytes.
std::string git_blob_hex(std::string_view bytes);

// component: a catalogue component with the given folder and files (the other fields plain).
Component component(std::string id, std::string dir, std::vector<ComponentFile> files);

// test_certificates: the cloud tests' certificates (tests/fakes/cloud): the store serves `local`, from the test
// CA, or `untrusted`, from a CA no client trusts.
const cloud::fakes::TestCertificates& test_certificates();

// test_trust_roots: the built-in roots and the test CA.
cloud::TrustRoots test_trust_roots();

// DrivenRun: how a run ended, and how far the clock moved meanwhile.
struct DrivenRun {
  FetchResult<FetchSummary> result = std::unexpected(FetchError::cancelled());
  base::Duration waited{0};
  std::optional<std::string> skipped;  // the reason the run could not be made (see RunSetup)
};

// RunSetup: work done on the run's thread before the run; a reason stops it there.
using RunSetup = std::function<std::optional<std::string>()>;

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // serve: puts `bytes` on the store at "/{name}", answered with `replies`, and returns the catalogue file.
  ComponentFile serve(const std::string& name, const std::string& bytes, std::vector<fakes::StoreReply> replies = {});

  // The store as the publishers (options_.publishers point at it): hub files of kHubRepo at kHubRevision,
  // release assets of kReleaseRepo at kReleaseTag, raw files of kRawRepo at kRawRef. Each returns the
  // catalogue entry with no size and digest, at the file's address on the store.
  static constexpr std::string_view kHubRepo = "maker/model-onnx";
  static constexpr std::string_view kHubRevision = "main";
  static constexpr std::string_view kReleaseRepo = "maker/tools";
  static constexpr std::string_view kReleaseTag = "v1.0";
  static constexpr std::string_view kRawRepo = "maker/data";
  static constexpr std::string_view kRawRef = "master";
  ComponentFile publish_hub(const std::string& path, const std::string& bytes, bool lfs = true,
                            std::vector<fakes::StoreReply> replies = {});
  ComponentFile publish_release(const std::string& name, const std::string& bytes,
                                std::vector<fakes::StoreReply> replies = {});
  ComponentFile publish_raw(const std::string& path, const std::string& bytes,
                            std::vector<fakes::StoreReply> replies = {});

  // start: download_component on a thread of its own, with options_, cancel_ and clock_; `setup` runs there
  // first. Reports land in reports(). One run at a time.
  void start(std::vector<const Component*> components, std::vector<std::filesystem::path> reuse = {},
             const RunSetup& setup = nullptr);
  // finish: waits for the started run while moving the clock: in steps of at most 100 ms while the run waits
  // on it (ManualClock::step), and with `push` also by `push` after each 2 ms of real time in which it could
  // not be stepped (for the deadlines a read polls).
  DrivenRun finish(std::optional<base::Duration> push = std::nullopt);
  // running: whether the started run has not returned yet.
  bool running() const { return !finished_.load(); }
  // run: start, then finish.
  DrivenRun run(std::vector<const Component*> components, std::vector<std::filesystem::path> reuse = {},
                std::optional<base::Duration> push = std::nullopt, const RunSetup& setup = nullptr);

  // reports: what the last run reported, in order.
  std::vector<FetchProgress> reports() const;

  // requests_for: the store's requests for "/{name}".
  std::vector<fakes::StoreRequest> requests_for(const std::string& name) const {
    return store_->requests_for("/" + name);
  }

  base::testing::TempFolder folder_;
  std::filesystem::path models_;
  std::unique_ptr<fakes::ModelStore> store_;
  base::ManualClock clock_;
  base::StopFlag cancel_{false};
  FetchOptions options_;
  // on_report: also called with each report, on the run's thread.
  std::function<void(const FetchProgress&)> on_report;

  void TearDown() override;

 private:
  mutable std::mutex reports_mutex_;
  std::vector<FetchProgress> reports_;
  std::thread runner_;
  std::atomic<bool> finished_{true};
  DrivenRun driven_;
  base::SteadyTime started_;
};

}  // namespace tavro::models::testing
