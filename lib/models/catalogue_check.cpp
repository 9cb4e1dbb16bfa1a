/*
 * Walks a catalogue once in order and stops at the first broken rule, returning its sentence as an
 * InvalidInput error. Small text predicates judge names, paths and digests, while two collections
 * carried across the components catch repeated ids and conflicting files.
 */
#include "models/catalogue_check.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace tavro::models {
namespace {

bool is_plain_name(std::string_view name) {
  // The explicit length 3 keeps the NUL in the searched set; without it the literal would end
  // there and only the two slashes would be refused.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Names joined by "/": no leading, trailing or doubled "/".
bool is_relative_path(std::string_view path) {
  // Each pass checks the text before the next slash. "a/cpu" passes as "a" then "cpu"; "a//b" and
  // "a/" fail on an empty name, as does "/a" at once.
  while (true) {
    const std::size_t slash = path.find('/');
    if (!is_plain_name(path.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

// 64 zeros pass, so a file whose digest is unknown is still accepted.
bool is_digest(std::string_view digest) {
  if (digest.size() != 64) return false;
  for (const char c : digest) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::unexpected<Error> broken(std::string sentence) { return fail(ErrorKind::InvalidInput, std::move(sentence)); }

std::string not_inside(const std::string& where, std::string_view field) {
  return where + ": \"" + std::string(field) + "\" is not a folder inside the models folder";
}

}  // namespace

Result<void> check_manifest(const Manifest& manifest) {
  // The views and pointers kept here refer into `manifest`, which must stay unchanged during the
  // walk.
  std::set<std::string_view> ids;
  // (folder, file name) -> the first file listed there.
  std::map<std::pair<std::string_view, std::string_view>, const ComponentFile*> listed;
  for (std::size_t at = 0; at < manifest.components.size(); ++at) {
    const Component& component = manifest.components[at];
    const std::string where = "components[" + std::to_string(at) + "]";
    if (!ids.insert(component.id).second) return broken("the id \"" + component.id + "\" is given to two components");
    if (component.files.empty()) return broken(where + " has no files");
    if (component.unpack && !component.executable) return broken(where + " is unpacked but names no executable");
    if (!component.dir.empty() && !is_relative_path(component.dir)) return broken(not_inside(where, "dir"));
    if (component.executable && !is_plain_name(*component.executable)) {
      return broken(not_inside(where, "executable"));
    }
    // Archives of an unpacked component are keyed under the empty folder, so they are also
    // compared with files of components whose `dir` is "".
    const std::string_view folder = component.unpack ? std::string_view() : std::string_view(component.dir);
    for (std::size_t index = 0; index < component.files.size(); ++index) {
      const ComponentFile& file = component.files[index];
      const std::string file_where = where + ".files[" + std::to_string(index) + "]";
      if (!is_plain_name(file.name)) return broken(not_inside(where, "files[" + std::to_string(index) + "].name"));
      if (file.unpacks_to && !is_relative_path(*file.unpacks_to)) {
        return broken(not_inside(where, "files[" + std::to_string(index) + "].unpacks_to"));
      }
      if (!is_digest(file.sha256)) return broken(file_where + ": \"sha256\" is not 64 lower-case hexadecimal digits");
      // When the key already exists, emplace leaves the stored entry alone and `first` points to
      // it, so every later listing is compared with the earliest one. Only size and digest count;
      // a differing url is accepted.
      const auto [first, added] = listed.emplace(std::pair(folder, std::string_view(file.name)), &file);
      if (!added && (first->second->size != file.size || first->second->sha256 != file.sha256)) {
        return broken(file_where + ": \"" + file.name + "\" is listed for the same folder with another size or digest");
      }
    }
  }
  return {};
}

}  // namespace tavro::models
