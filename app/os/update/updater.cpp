#include "os/update/updater.h"

#include <fstream>
#include <system_error>

#include "cloud/cloud_request.h"

namespace tavro::app::os {
namespace {

std::unexpected<UpdateInstallError> failed(UpdateFailure failure, std::string text) {
  return std::unexpected(UpdateInstallError{.failure = failure, .text = std::move(text)});
}

Result<std::optional<UpdateRelease>> check_one(const Updater& updater, const std::string& endpoint) {
  const cloud::CloudRequest request =
      cloud::cloud_request(updater.agent, cloud::HttpMethod::Get, endpoint_address(endpoint, updater.current_text));
  auto reply = cloud::request_read(request, kManifestMost);
  if (!reply) return std::unexpected(cloud::to_error(reply.error()));
  if (reply->head.status != 200) {
    return fail(ErrorKind::Unavailable, "the update service answered HTTP " + std::to_string(reply->head.status));
  }
  UpdateRelease release = TAVRO_TRY(release_manifest_parse(reply->body));
  if (core::semantic_version_compare(release.version, updater.current) <= 0) return std::optional<UpdateRelease>();
  return std::optional<UpdateRelease>(std::move(release));
}

// package_name: the file name the package is kept under: its version, never a part of the address.
std::string package_name(const UpdateRelease& release) {
  std::string name = "tavro-update-";
  for (const char c : release.version_text) {
    const bool plain =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
    name += plain ? c : '_';
  }
  return name + ".deb";
}

}  // namespace

std::string endpoint_address(std::string_view endpoint, std::string_view version) {
  std::string address;
  while (true) {
    const std::size_t at = endpoint.find(kVersionPlaceholder);
    address += endpoint.substr(0, at);
    if (at == std::string_view::npos) return address;
    address += version;
    endpoint.remove_prefix(at + kVersionPlaceholder.size());
  }
}

Result<std::optional<UpdateRelease>> updater_check(const Updater& updater) {
  std::optional<Error> last;
  for (const std::string& endpoint : updater.endpoints) {
    auto found = check_one(updater, endpoint);
    if (found) return found;
    last = std::move(found.error());
  }
  if (last) return std::unexpected(std::move(*last));
  return fail(ErrorKind::NotFound, "no update address is configured");
}

std::expected<std::filesystem::path, UpdateInstallError> updater_download(const Updater& updater,
                                                                          const UpdateRelease& release) {
  auto signature = minisign_signature_parse(release.signature);
  if (!signature) return failed(UpdateFailure::Verify, signature.error().message);

  std::error_code error;
  std::filesystem::create_directories(updater.cache, error);
  const std::filesystem::path path = updater.cache / package_name(release);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return failed(UpdateFailure::Download, "the update could not be written");
  const auto drop = [&path] {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  };

  std::size_t written = 0;
  bool too_large = false;
  const cloud::CloudRequest request = cloud::cloud_request(updater.agent, cloud::HttpMethod::Get, release.url);
  const auto head =
      cloud::request_stream(request, {.on_head = [](const cloud::ReplyHead& reply) { return reply.status == 200; },
                                      .on_body =
                                          [&](std::string_view piece) {
                                            written += piece.size();
                                            if (written > updater.package_most) {
                                              too_large = true;
                                              return false;
                                            }
                                            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                                            return static_cast<bool>(out);
                                          }});
  out.close();
  if (!head) {
    drop();
    return failed(UpdateFailure::Download, "the update could not be downloaded: " + head.error().display());
  }
  if (head->status != 200) {
    drop();
    return failed(UpdateFailure::Download, "the update service answered HTTP " + std::to_string(head->status));
  }
  if (too_large) {
    drop();
    return failed(UpdateFailure::Download, "the update is larger than the program accepts");
  }
  if (!out) {
    drop();
    return failed(UpdateFailure::Download, "the update could not be written");
  }
  if (auto verified = minisign_verify_file(updater.key, *signature, path); !verified) {
    drop();
    return failed(UpdateFailure::Verify, verified.error().message);
  }
  return path;
}

std::expected<void, UpdateInstallError> updater_install(const Updater& updater, const UpdateRelease& release) {
  auto package = updater_download(updater, release);
  if (!package) return std::unexpected(std::move(package.error()));
  if (updater.before_install) updater.before_install();
  if (updater.programs == nullptr) return failed(UpdateFailure::Other, "the package tool is not available");
  return update_package_install(*package, *updater.programs);
}

}  // namespace tavro::app::os
