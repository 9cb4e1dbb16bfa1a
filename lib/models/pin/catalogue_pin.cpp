#include "models/pin/catalogue_pin.h"

#include <map>

#include <nlohmann/json.hpp>

#include "base/json.h"
#include "cloud/cloud_request.h"
#include "models/availability.h"
#include "models/fetch/download_client.h"
#include "models/fetch/file_sha256.h"
#include "models/fetch/publisher_ask.h"

namespace tavro::models {
namespace {

using Ordered = nlohmann::ordered_json;

std::unexpected<Error> failed(const std::string& file, const std::string& why) {
  return fail(ErrorKind::Unavailable, file + ": " + why);
}

Result<cloud::CloudReply> get(const cloud::HttpAgent& agent, const std::string& url, std::size_t max_body) {
  cloud::CloudRequest request = cloud::cloud_request(agent, cloud::HttpMethod::Get, url);
  request_header(request, "user-agent", kUserAgent);
  auto reply = cloud::request_read(request, max_body);
  if (!reply) return fail(ErrorKind::Unavailable, reply.error().display());
  if (reply->head.status != 200) return fail(ErrorKind::Unavailable, "HTTP " + std::to_string(reply->head.status));
  return *reply;
}

class Pinner {
 public:
  Pinner(const cloud::HttpAgent& agent, const PublisherHosts& hosts, PinCounts& counts)
      : agent_(agent), hosts_(hosts), counts_(counts) {}

  Result<void> pin(Ordered& file) {
    if (!file.is_object() || !file["name"].is_string() || !file["url"].is_string()) {
      return fail(ErrorKind::InvalidInput, "a file of the catalogue has no name or url");
    }
    const std::string name = file["name"].get<std::string>();
    std::string url = file["url"].get<std::string>();
    auto question = record_question(url, hosts_);
    if (question && question->publisher == Publisher::Hub && !digest_fits(DigestKind::GitBlob, question->revision)) {
      const std::string commit = TAVRO_TRY(commit_of(name, *question));
      const std::string from = "/resolve/" + question->revision + "/";
      url.replace(url.find(from, hosts_.hub.size()), from.size(), "/resolve/" + commit + "/");
      file["url"] = url;
      question = record_question(url, hosts_);
      ++counts_.addresses;
    }

    ComponentFile entry;
    entry.name = name;
    entry.url = url;
    entry.size = file["size"].is_number_unsigned() ? file["size"].get<std::uint64_t>() : 0;
    entry.sha256 = file["sha256"].is_string() ? file["sha256"].get<std::string>() : std::string();
    if (file_is_known(entry)) return {};
    if (!question) {
      ++counts_.left;
      return {};
    }
    const auto [size, sha256] = TAVRO_TRY(published(entry));
    file["size"] = size;
    file["sha256"] = sha256;
    ++counts_.filled;
    return {};
  }

 private:
  // The commit a hub branch names, asked once per repository and branch.
  Result<std::string> commit_of(const std::string& file, const RecordQuestion& question) {
    std::string api = question.api_url;
    api.replace(api.rfind("/paths-info/"), std::string_view("/paths-info/").size(), "/revision/");
    if (const auto known = commits_.find(api); known != commits_.end()) return known->second;
    auto reply = get(agent_, api, kMaxRecordAnswer);
    if (!reply) return failed(file, "the revision cannot be had: " + reply.error().message);
    auto doc = base::parse_json(reply->body, {.max_bytes = kMaxRecordAnswer, .max_depth = 32});
    const auto sha = doc && doc->is_object() && doc->contains("sha") && (*doc)["sha"].is_string()
                         ? (*doc)["sha"].get<std::string>()
                         : std::string();
    if (!digest_fits(DigestKind::GitBlob, sha)) return failed(file, "the revision's answer names no commit");
    return commits_[api] = sha;
  }

  // The file's size and SHA-256 from its publisher, cached by address (components share files).
  Result<std::pair<std::uint64_t, std::string>> published(const ComponentFile& file) {
    if (const auto known = files_.find(file.url); known != files_.end()) return known->second;
    auto record = ask_publisher(agent_, file, hosts_);
    if (!record) return failed(file.name, record.error().display());
    std::string sha256 = record->digest;
    if (record->kind == DigestKind::GitBlob) {
      if (record->size > kMaxGitFile) return failed(file.name, "the file is too large to hash here");
      auto bytes = get(agent_, file.url, kMaxGitFile);
      if (!bytes) return failed(file.name, "the file cannot be had: " + bytes.error().message);
      if (bytes->body.size() != record->size || bytes_digest(bytes->body, DigestKind::GitBlob) != record->digest) {
        return failed(file.name, "the file is not the blob its record names");
      }
      sha256 = bytes_digest(bytes->body, DigestKind::Sha256);
    }
    return files_[file.url] = {record->size, sha256};
  }

  const cloud::HttpAgent& agent_;
  const PublisherHosts& hosts_;
  PinCounts& counts_;
  std::map<std::string, std::string> commits_;
  std::map<std::string, std::pair<std::uint64_t, std::string>> files_;
};

}  // namespace

Result<std::string> pin_catalogue(std::string_view text, const cloud::HttpAgent& agent, const PublisherHosts& hosts,
                                  PinCounts& counts) {
  Ordered catalogue = Ordered::parse(text, nullptr, false);
  if (catalogue.is_discarded() || !catalogue.is_object() || !catalogue["components"].is_array()) {
    return fail(ErrorKind::InvalidInput, "the text is not a catalogue");
  }
  Pinner pinner(agent, hosts, counts);
  for (Ordered& component : catalogue["components"]) {
    if (!component.is_object() || !component["files"].is_array()) {
      return fail(ErrorKind::InvalidInput, "a component of the catalogue has no files");
    }
    for (Ordered& file : component["files"]) TAVRO_TRY(pinner.pin(file));
  }
  return catalogue.dump(2) + "\n";
}

}  // namespace tavro::models
