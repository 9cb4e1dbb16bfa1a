// Signatures in minisign's format, checked before anything downloaded is used. The key is the Base64 of the
// two-line public-key file that `minisign -G` writes; a signature is the Base64 of the four-line signature file
// that `minisign -S` writes. The file's signature is Ed25519 over the file itself (the legacy "Ed") or over its
// BLAKE2b-512 digest ("ED"); a second, global signature covers that signature and the trusted comment, so a
// changed comment is refused too.
//
//   auto key = minisign_key_parse(configured_key);                 // once
//   auto signature = minisign_signature_parse(release.signature);   // from the manifest
//   if (auto checked = minisign_verify_file(*key, *signature, downloaded); !checked) refuse(checked.error());
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tavro::app::os {

// MinisignKey: a public key and its id.
struct MinisignKey {
  std::array<std::uint8_t, 8> id{};
  std::array<std::uint8_t, 32> public_key{};
};

// MinisignSignature: the file's signature, the key id it names, whether it signs the file's digest ("ED"), and
// the trusted comment with its global signature.
struct MinisignSignature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// minisign_key_parse: the key in `base64_key_file`. Fails with InvalidInput "the update key is not a minisign
// public key" for anything but Base64 of an "untrusted comment:" line and the key line of algorithm "Ed".
[[nodiscard]] Result<MinisignKey> minisign_key_parse(std::string_view base64_key_file);

// minisign_signature_parse: the signature in `base64_signature_file`. Fails with InvalidInput "the update's
// signature is not a minisign signature" unless it is Base64 of the four lines: "untrusted comment:", the
// signature of algorithm "Ed" or "ED", "trusted comment:", the global signature.
[[nodiscard]] Result<MinisignSignature> minisign_signature_parse(std::string_view base64_signature_file);

// minisign_verify_file: whether `signature` by `key` holds for the file at `path`, read in pieces for a
// prehashed signature (a legacy one needs the whole file in memory). Fails with InvalidInput "the update is
// signed with another key" (key ids differ), "the update's signature does not match it" (the file's signature
// fails) or "the update's trusted comment does not match its signature" (the global one fails), or with Io
// "the update could not be read".
[[nodiscard]] Result<void> minisign_verify_file(const MinisignKey& key, const MinisignSignature& signature,
                                                const std::filesystem::path& path);

}  // namespace tavro::app::os
