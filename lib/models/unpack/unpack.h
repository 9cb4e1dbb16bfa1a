// Unpacking the archives a run has put in place (tool programs, a voice's dictionary) into their component
// folders, then deleting them: the unpack step of download_component ("models/fetch/download_component.h").
//
// Nothing lands outside the destination: an entry with an absolute path or a ".." step is refused, nothing is
// written through a link, and a link entry whose target is absolute or leads out of the destination is
// refused (a program found by its name would otherwise run what the link points at). Links that stay inside
// (shared-library names) are made. Existing files are replaced. File modes come from the archive less the
// umask, never set-user-id, set-group-id or sticky, and no owners, ACLs or extended attributes are applied, so
// an unpacked program can run; tar archives also keep their modification times. Archives are streamed
// (tar.gz in 32 KiB reads), never held whole in memory. The cancel flag is not looked at.
//
//   if (auto unpacked = tavro::models::unpack_archive(archive, folder); !unpacked) show(unpacked.error().message);
#pragma once

#include <filesystem>
#include <optional>
#include <span>

#include "base/error.h"
#include "models/catalogue.h"
#include "models/fetch/fetch_error.h"

namespace tavro::models {

// ArchiveKind: what an archive's name says it is.
enum class ArchiveKind { Zip, TarGz };

// archive_kind: by the exact, case-sensitive end of the path's text: ".zip" is Zip, else ".tar.gz" is TarGz;
// nullopt for anything else (".ZIP", ".tgz").
std::optional<ArchiveKind> archive_kind(const std::filesystem::path& archive);

// kUnknownArchive: the text of an archive whose name gives no kind.
inline constexpr std::string_view kUnknownArchive = "unknown archive type";

// unpack_archive: extracts every entry of `archive` below `destination`, made first with its missing parents.
// Fails with the text of what failed: the system's for a destination that cannot be made or an archive that
// cannot be opened, kUnknownArchive, libarchive's for a damaged archive or a refused or failed write, or
// "the entry {name} has an absolute path", "the entry {name} steps out of the folder", "the link {name}
// leads out of the folder". What was extracted before a failure stays; the archive is not touched.
[[nodiscard]] Result<void> unpack_archive(const std::filesystem::path& archive,
                                          const std::filesystem::path& destination);

// unpack_components: for each component in order (the run's kept list), each archive in catalogue order: of an
// unpacked component every file (models folder / name), of any other the files with `unpacks_to` that lie
// in its folder (links followed); each reported as Unpack (done 0, total its size), extracted into the
// component's folder with unpack_archive and deleted.
// Fails with Unpack (the file's name, unpack_archive's text), leaving that archive and what it yielded so far,
// or Io with the archive's path when it cannot be deleted; later archives are not touched.
[[nodiscard]] FetchResult<void> unpack_components(std::span<const Component* const> components,
                                                  const std::filesystem::path& models_dir, const FetchReporter& report);

}  // namespace tavro::models
