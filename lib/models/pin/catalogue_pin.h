// Filling a catalogue's published sizes and digests in from the publishers' own records, for a maintainer
// online (tools/catalogue-pin), so that a release ships a complete catalogue and the program asks a publisher
// only for entries still empty. Each hub address's branch ("main") is resolved to its commit, which is
// written into the address; each file with no size and digest gets its publisher's record
// (fetch/publisher_record.h): an LFS or release SHA-256 is taken as given, and a file kept in git, whose
// record is only its git blob id, is downloaded, checked against that id and hashed. Files at no known
// publisher are left as they are. The text keeps its order of keys.
//
//   cloud::HttpAgent agent = record_agent({}, base::system_clock());
//   PinCounts counts;
//   auto pinned = tavro::models::pin_catalogue(text, agent, {}, counts);
//   if (pinned) write(path, *pinned);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"
#include "cloud/http_agent.h"
#include "models/fetch/publisher_record.h"

namespace tavro::models {

// kMaxGitFile: the most bytes a file kept in git may have when it is downloaded to be hashed.
inline constexpr std::size_t kMaxGitFile = std::size_t{64} << 20;

// PinCounts: what a pass did.
struct PinCounts {
  std::size_t addresses = 0;  // hub addresses whose branch was replaced by its commit
  std::size_t filled = 0;     // files whose size and digest were filled in
  std::size_t left = 0;       // files left empty: no publisher this build knows
};

// pin_catalogue: `text` with the hub addresses pinned and the empty sizes and digests filled in, pretty-printed
// with two spaces. Fails with InvalidInput when the text is not a catalogue (no "components" list of objects
// with "files"), and with the first publisher's failure, naming its file: a revision or record that cannot be
// had, a download of a git file that fails or is larger than kMaxGitFile, or bytes that are not the blob the
// record names. Nothing is written by it.
[[nodiscard]] Result<std::string> pin_catalogue(std::string_view text, const cloud::HttpAgent& agent,
                                                const PublisherHosts& hosts, PinCounts& counts);

}  // namespace tavro::models
