// The trusted name's record: the host name the account service gave this computer, the certificate chain
// issued for it with its key, and a key still waiting for a certificate, kept in "lan-name.json" in the
// account's folder. The file holds private keys in clear, so it is written for its owner only and its key
// members are never logged or shown.
//
//   std::optional<LanNameRecord> held = trusted_load(path);      // none: missing, unreadable or broken
//   TAVRO_TRY(trusted_save(path, record));                       // 0600, replaced whole
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tavro::app::sharing {

// LanNameRecord: one per computer; a fresh record has empty texts, both times 0 and no pending key or address.
struct LanNameRecord {
  std::string name;                    // ASCII lower case; empty in a fresh record
  std::string key;                     // standard Base64 of the PKCS #8 DER key of `chain`; empty without one
  std::string chain;                   // PEM, the end-entity certificate first; empty without one
  std::uint64_t not_before = 0;        // the end-entity certificate's validity, Unix seconds
  std::uint64_t not_after = 0;         //
  std::optional<std::string> pending;  // the key a certificate is requested for (as `key`); none: no request
  std::optional<std::string> address;  // this computer's IPv4 address as last registered for `name`
  friend bool operator==(const LanNameRecord&, const LanNameRecord&) = default;
};

// lan_name_record_text: the file's text: one member per line, indented by two spaces, in the order above,
// the absent ones as null, and no line break after the closing brace. Written by hand: the order is part of
// the format and the JSON writer sorts keys.
std::string lan_name_record_text(const LanNameRecord& record);

// lan_name_record_parse: the record of a JSON object in any layout and member order, unknown members ignored;
// none when the text does not parse or a known member has the wrong type.
std::optional<LanNameRecord> lan_name_record_parse(std::string_view text);

// trusted_load: the record in the file at `path`; none when it is missing, unreadable or broken.
std::optional<LanNameRecord> trusted_load(const std::filesystem::path& path);

// trusted_save: replaces the file at `path` with `record`, mode 0600, creating its folder. The writers of
// the program (the server's start and the hourly renewal) take one lock here, since the atomic write's
// ".tmp" beside the file is shared. Fails with the write's Io error.
[[nodiscard]] Result<void> trusted_save(const std::filesystem::path& path, const LanNameRecord& record);

}  // namespace tavro::app::sharing
