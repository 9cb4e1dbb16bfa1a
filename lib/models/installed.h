// Which catalogue components are installed in a models folder, and through which path each is used.
//
// Presence is decided from file attributes alone (type and size, after following links): no model file is
// opened or read, so a multi-gigabyte model is reported from one stat, and a FIFO or device named like a model is
// not present and never opened. Every file-system error (missing folder, no permission, a link loop) counts
// as absence: nothing here reports an error. The calls block on the file system; any thread may make them.
//
//   if (auto model = tavro::models::installed_path(*endpoint, models_dir)) load(*model);
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "models/catalogue.h"

namespace tavro::models {

// kExecutableSearchDepth: how many folder levels below an unpacked component's folder its program is looked
// for.
inline constexpr std::size_t kExecutableSearchDepth = 4;

// component_folder: `models_dir` joined with the component's `dir` ("" leaves `models_dir` itself).
std::filesystem::path component_folder(const Component& component, const std::filesystem::path& models_dir);

// installed_path: the path through which the installed component is used, or nullopt when it is not
// installed in `models_dir`. An unpacked component is installed when find_executable finds its `executable`
// in its folder (depth kExecutableSearchDepth), and the answer is that program; any other component when
// every file is present (file_present), and the answer is component_entry_path. A file whose size the catalogue
// leaves empty (0) is present at the size its publisher's record gave, kept beside the component at its
// install (kept_record.h); without a kept record it is not present. No digest is computed.
std::optional<std::filesystem::path> installed_path(const Component& component,
                                                    const std::filesystem::path& models_dir);

// find_executable: the first file named `name` in `folder` or up to `depth` levels below it, or nullopt.
// The folder's own file wins; then each subfolder is searched depth-first, in ascending byte order of names
// ("B" before "a", "llama" before "llama-b11981"). Only entries that the listing reports as real folders are
// entered: links to folders are never followed, so no loop is possible. A file counts after following links
// when it is a regular file. Folders that cannot be listed and entries that cannot be read are passed over.
std::optional<std::filesystem::path> find_executable(const std::filesystem::path& folder, std::string_view name,
                                                     std::size_t depth);

// file_present: whether `file` is in place in the component's folder `folder`. Without `unpacks_to`:
// folder / name is a regular file (after following links) of exactly `size` bytes; a file whose size this
// build does not know (0) is never present, since nothing could tell it from an empty or cut-off copy. With
// `unpacks_to`: folder / unpacks_to is a regular file of any size, and the archive itself need not exist.
bool file_present(const ComponentFile& file, const std::filesystem::path& folder);

// component_entry_path: the path through which a component that is not unpacked is used: for Endpoint,
// Translator and Speaker the folder joined with the first file's name (the folder itself when it has no
// file); for RecognizerRuntime and Server the folder joined with `executable`, else "nemo-speech" or
// "llama-server"; for every other role the component's folder.
std::filesystem::path component_entry_path(const Component& component, const std::filesystem::path& models_dir);

}  // namespace tavro::models
