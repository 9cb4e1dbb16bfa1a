/*
 * Gives download tests a local store, catalogue records that match the served bytes, and a way to
 * drive a run under a manual clock. SetUp starts the store and points the publishers and trust
 * roots at it; the publish and serve helpers then put bytes there and return records with matching
 * addresses. start runs download_component on a second thread, and finish moves the clock from the
 * test's thread until that run ends. The two threads share the reports under a mutex and the
 * finished flag as an atomic, while the result is read only after the join.
 */
#include "models/testing/download_fixture.h"

#include <array>
#include <random>
#include <thread>

#include <openssl/evp.h>

#include "base/files.h"

namespace tavro::models::testing {
namespace fs = std::filesystem;

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The high half of the byte comes first: 0xaf gives "a", then "f". The buffer fits the largest
  // digest, so the loop stops at `size`, which is 32 for SHA-256 and gives 64 digits.
  for (unsigned i = 0; i < size; ++i) {
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0x0f]);
  }
  return hex;
}

std::string test_bytes(std::size_t size, std::uint32_t seed) {
  // The C++ standard fixes this generator's sequence, so the same size and seed give the same
  // bytes, and so the same digest, on every platform.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
  return bytes;
}

ComponentFile component_file(std::string name, std::string_view bytes, std::string url) {
  ComponentFile file;
  file.name = std::move(name);
  file.size = bytes.size();
  file.sha256 = sha256_hex(bytes);
  file.url = std::move(url);
  return file;
}

ComponentFile unknown_file(std::string name, std::string url) {
  ComponentFile file;
  file.name = std::move(name);
  file.sha256 = std::string(64, '0');
  file.url = std::move(url);
  return file;
}

std::string git_blob_hex(std::string_view bytes) {
  // The zero byte is appended as a string of length 1, because a "\0" literal would be read as an
  // empty C string. For "hello" the header is "blob 5" and the zero, 7 bytes.
  const std::string header = "blob " + std::to_string(bytes.size()) + std::string(1, '\0');
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned size = 0;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha1(), nullptr);
  EVP_DigestUpdate(context, header.data(), header.size());
  EVP_DigestUpdate(context, bytes.data(), bytes.size());
  EVP_DigestFinal_ex(context, digest.data(), &size);
  EVP_MD_CTX_free(context);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < size; ++i) {
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0x0f]);
  }
  return hex;
}

Component component(std::string id, std::string dir, std::vector<ComponentFile> files) {
  Component made;
  made.id = std::move(id);
  made.dir = std::move(dir);
  made.name = made.id;
  made.license = "MIT";
  made.license_url = "https://example.invalid/license";
  made.credit = "tests";
  made.files = std::move(files);
  return made;
}

const cloud::fakes::TestCertificates& test_certificates() {
  // Made once per process and shared by the tests. A failure is kept too: it is reported once, and
  // the empty value then stops each later SetUp at its check of `ca`.
  static const cloud::fakes::TestCertificates made = [] {
    auto certificates = cloud::fakes::test_certificates();
    if (!certificates) {
      ADD_FAILURE() << "test certificates: " << certificates.error().message;
      return cloud::fakes::TestCertificates{};
    }
    return *certificates;
  }();
  return made;
}

cloud::TrustRoots test_trust_roots() {
  auto ca = base::read_file(test_certificates().ca, 1 << 20);
  // Both branches give the same Result type, so a failed read and a failed parse are reported in
  // one place below.
  auto roots =
      ca ? cloud::TrustRoots::built_in().with_pem(*ca) : Result<cloud::TrustRoots>(std::unexpected(ca.error()));
  if (!roots) {
    ADD_FAILURE() << "test roots: " << roots.error().message;
    return cloud::TrustRoots::built_in();
  }
  return *roots;
}

void DownloadTest::SetUp() {
  // A failed ASSERT leaves SetUp early and GoogleTest skips the test body but still calls
  // TearDown, which therefore must cope with a run that was never started.
  ASSERT_FALSE(folder_.path().empty());
  models_ = folder_ / "models";
  const cloud::fakes::TestCertificates& certificates = test_certificates();
  ASSERT_FALSE(certificates.ca.empty());
  auto store = fakes::ModelStore::start(certificates.local);
  ASSERT_TRUE(store.has_value()) << store.error().message;
  store_ = std::move(*store);
  options_.client.roots = test_trust_roots();
  options_.store.env = [](std::string_view) { return std::nullopt; };  // no model store from the environment
  // One server plays all the publishers, so the store can tell them apart only by path; raw files
  // get a prefix of their own.
  options_.publishers = {.hub = store_->url(""),
                         .github = store_->url(""),
                         .raw = store_->url(fakes::kRawPrefix),
                         .github_api = store_->url("")};
}

ComponentFile DownloadTest::publish_hub(const std::string& path, const std::string& bytes, bool lfs,
                                        std::vector<fakes::StoreReply> replies) {
  const std::string repo(kHubRepo), revision(kHubRevision);
  store_->publish_hub(repo, revision, path, bytes, lfs, std::move(replies));
  // "onnx/model.onnx" gives "model.onnx". Without a slash, rfind returns npos, and adding 1 wraps
  // to 0, so the whole path is the name.
  const std::string name = path.substr(path.rfind('/') + 1);
  return unknown_file(name, store_->url("/" + repo + "/resolve/" + revision + "/" + path));
}

ComponentFile DownloadTest::publish_release(const std::string& name, const std::string& bytes,
                                            std::vector<fakes::StoreReply> replies) {
  const std::string repo(kReleaseRepo), tag(kReleaseTag);
  store_->publish_release(repo, tag, name, bytes, std::move(replies));
  return unknown_file(name, store_->url("/" + repo + "/releases/download/" + tag + "/" + name));
}

ComponentFile DownloadTest::publish_raw(const std::string& path, const std::string& bytes,
                                        std::vector<fakes::StoreReply> replies) {
  const std::string repo(kRawRepo), ref(kRawRef);
  store_->publish_raw(repo, ref, path, bytes, std::move(replies));
  const std::string name = path.substr(path.rfind('/') + 1);
  return unknown_file(name, store_->url(std::string(fakes::kRawPrefix) + "/" + repo + "/" + ref + "/" + path));
}

ComponentFile DownloadTest::serve(const std::string& name, const std::string& bytes,
                                  std::vector<fakes::StoreReply> replies) {
  store_->put("/" + name, bytes, std::move(replies));
  return component_file(name, bytes, store_->url("/" + name));
}

// The component pointers are used on the other thread, so the components must live until finish
// returns. The previous run must have been finished as well, since assigning to a thread that is
// still joinable ends the process.
void DownloadTest::start(std::vector<const Component*> components, std::vector<fs::path> reuse, const RunSetup& setup) {
  {
    std::lock_guard lock(reports_mutex_);
    reports_.clear();
  }
  driven_ = DrivenRun{};
  started_ = clock_.now();
  // Cleared before the thread exists. Set any later, it could overwrite the run's own true and
  // leave finish looping for good.
  finished_.store(false);
  // `setup` is captured by copy, because the reference may be to a temporary that is gone once
  // start returns.
  runner_ = std::thread([this, components = std::move(components), reuse = std::move(reuse), setup] {
    // When setup gives a reason, no download is made and `result` keeps its initial cancelled
    // error, so tests should look at `skipped` first.
    if (setup) driven_.skipped = setup();
    if (!driven_.skipped) {
      driven_.result = download_component(models_, components, reuse, options_, cancel_, clock_,
                                          [this](const FetchProgress& progress) {
                                            {
                                              std::lock_guard lock(reports_mutex_);
                                              reports_.push_back(progress);
                                            }
                                            // Called after the lock is released, so the callback
                                            // may itself call reports(), which takes the same
                                            // mutex.
                                            if (on_report) on_report(progress);
                                          });
    }
    finished_.store(true);
  });
}

DrivenRun DownloadTest::finish(std::optional<base::Duration> push) {
  // A push stands for real time passing while a read polls the clock, not waiting on it: it comes after
  // 2 ms of real time in which the clock could not be stepped.
  auto last_move = std::chrono::steady_clock::now();
  // Without `push` this is never true, and the clock then moves only through step.
  const auto push_due = [&] {
    return push && std::chrono::steady_clock::now() - last_move >= std::chrono::milliseconds(2);
  };
  while (!finished_.load()) {
    // The condition also ends on push_due, so a run that never waits on the clock cannot hold the
    // loop here. With a push of 1 s, the clock jumps 1 s once 2 ms of real time pass without a
    // step.
    if (!clock_.step(std::chrono::milliseconds(100), [&] { return finished_.load() || push_due(); }) && push_due()) {
      clock_.advance(*push);
    }
    last_move = std::chrono::steady_clock::now();
  }
  // The join makes the run's writes to `driven_` visible here, so that struct needs no lock.
  if (runner_.joinable()) runner_.join();
  driven_.waited = clock_.now() - started_;
  return driven_;
}

DrivenRun DownloadTest::run(std::vector<const Component*> components, std::vector<fs::path> reuse,
                            std::optional<base::Duration> push, const RunSetup& setup) {
  start(std::move(components), std::move(reuse), setup);
  return finish(push);
}

void DownloadTest::TearDown() {
  if (runner_.joinable()) {  // a test that failed half-way: end its run
    cancel_.store(true);
    // The push lets a read that only polls the clock reach its deadline, so the cancelled run can
    // end. The join inside finish matters too: destroying a joinable thread would end the process.
    finish(std::chrono::seconds(1));
  }
}

// Returns a copy made under the lock, so a test may call it while the run is still reporting.
std::vector<FetchProgress> DownloadTest::reports() const {
  std::lock_guard lock(reports_mutex_);
  return reports_;
}

}  // namespace tavro::models::testing
