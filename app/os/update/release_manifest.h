// The update service's release manifest: what the newest release is and where its package lies, read strictly
// (nothing in it reaches a command line, and its address must be https):
//
//   {"version": "1.2.0", "notes": "…", "pub_date": "2026-12-30T10:00:00.5Z",
//    "platforms": {"linux-x86_64": {"url": "https://…/tavro_1.2.0_amd64.deb", "signature": "<Base64>"}}}
//
//   auto release = release_manifest_parse(reply.body);
//   if (release && semantic_version_compare(release->version, current) > 0) ... newer ...
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/semantic_version.h"

namespace tavro::app::os {

// kManifestMost: the largest manifest read; kPlatformKey: this build's entry of "platforms".
inline constexpr std::size_t kManifestMost = 64 * 1024;
inline constexpr std::string_view kPlatformKey = "linux-x86_64";

// ReleaseDate: a manifest's date as RFC 3339 writes it, in its own offset.
struct ReleaseDate {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::string fraction;    // the digits after the seconds' point, as written; empty: none
  int offset_minutes = 0;  // east of UTC
  friend bool operator==(const ReleaseDate&, const ReleaseDate&) = default;
};

// UpdateRelease: one release as its manifest describes it.
struct UpdateRelease {
  core::SemanticVersion version;
  std::string version_text;  // as the manifest wrote it
  std::optional<std::string> notes;
  std::optional<ReleaseDate> date;
  std::string url;        // the package's https address
  std::string signature;  // the Base64 of the package's minisign signature file
};

// release_date_parse: "YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM)" ("t", "z" and a blank for "T" allowed, as RFC
// 3339 lets them); none for anything else or a day that does not exist.
std::optional<ReleaseDate> release_date_parse(std::string_view text);

// release_date_text: the date's one fixed text: the date, the time of day with its fraction ("0" without one)
// and the UTC offset with its seconds, blanks between: "2026-12-30 10:00:00.5 +09:00:00".
std::string release_date_text(const ReleaseDate& date);

// release_manifest_parse: the release in the manifest text `text` (at most kManifestMost bytes). Fails with
// InvalidInput "the update manifest is not valid: " and the reason: "not JSON", "no version", "the version is
// not a semantic version" (a prefix such as "v" too), "the notes are not a text", "the date is not valid", "no
// release for this platform", "the download address is not https", "no signature".
[[nodiscard]] Result<UpdateRelease> release_manifest_parse(std::string_view text);

}  // namespace tavro::app::os
