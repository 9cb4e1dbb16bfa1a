/*
 * Merges embedded pack texts and a folder's user files into one list, keeping a user file's
 * failure as text in its own entry so that one broken file never stops the rest. User files are
 * read first, because the ids they parse to decide which built-in packs stay, yet they come last
 * in the result. A user file passes a size limit, a UTF-8 check and the pack parser in that order,
 * and the first step to fail supplies the error.
 */
#include "context/glossary/pack_files.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "base/text.h"
#include "context/glossary_files.h"

namespace tavro::app::context {
namespace fs = std::filesystem;
namespace {

std::variant<translate::GlossaryPack, std::string> pack_of(std::string_view text) {
  auto pack = translate::glossary_pack_parse(text);
  if (!pack) return pack.error().display();
  return std::move(*pack);
}

// file_text: the file's bytes, read in chunks and never more than one chunk past kGlossaryFileMax, so a huge file
// costs no more than the limit.
Result<std::string> file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(ErrorKind::Io, "the file cannot be opened");
  std::string text;
  std::array<char, 64 * 1024> chunk{};
  // `<=` lets the loop run once more at exactly the limit (80 full chunks for 5 MiB), so a longer
  // file shows itself. With `<` its text would be cut at the limit and accepted.
  while (text.size() <= kGlossaryFileMax) {
    // The last, short chunk sets both eofbit and failbit, so failure counts only without eof, and
    // gcount() tells how much of the chunk is real.
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // A folder named like a pack opens but does not read.
    if (in.bad() || (!in.eof() && in.fail())) return fail(ErrorKind::Io, "the file cannot be read");
    text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (in.eof()) break;
  }
  if (text.size() > kGlossaryFileMax) return fail(ErrorKind::InvalidInput, std::string(kPackFileTooLarge));
  return text;
}

std::vector<fs::path> txt_paths(const fs::path& folder) {
  std::vector<fs::path> paths;
  std::error_code error;
  fs::directory_iterator listing(folder, error);
  if (error) return paths;
  while (auto path = core::glossary_file_next(listing)) paths.push_back(std::move(*path));
  // Directory order is unspecified; sorting keeps the list the same from call to call.
  std::ranges::sort(paths);
  return paths;
}

}  // namespace

std::vector<translate::GlossaryPack> builtin_packs_read() {
  std::vector<translate::GlossaryPack> packs;
  for (const core::BuiltinPack& row : built_in_packs()) {
    if (auto pack = translate::glossary_pack_parse(row.text)) packs.push_back(std::move(*pack));
  }
  return packs;
}

PackFile pack_file_read(const fs::path& path) {
  PackFile file{.file = base::utf8_lossy(path.filename().string()), .result = std::string()};
  auto text = file_text(path);
  if (!text) {
    file.result = std::move(text.error().message);
  } else if (!base::is_valid_utf8(*text)) {
    file.result = std::string("the file is not valid UTF-8");
  } else {
    file.result = pack_of(*text);
  }
  return file;
}

std::vector<PackFile> glossary_files_read(const std::optional<fs::path>& folder) {
  std::vector<PackFile> user;
  if (folder) {
    for (const fs::path& path : txt_paths(*folder)) user.push_back(pack_file_read(path));
  }
  std::set<std::string> user_ids;
  for (const PackFile& file : user) {
    if (const auto* pack = file.pack()) user_ids.insert(pack->id);
  }
  std::vector<PackFile> files;
  for (const core::BuiltinPack& row : core::builtin_packs_kept(built_in_packs(), user_ids)) {
    auto pack = translate::glossary_pack_parse(row.text);
    if (!pack) continue;
    files.push_back({.file = std::string(row.name), .result = std::move(*pack), .bundled = true});
  }
  files.insert(files.end(), std::make_move_iterator(user.begin()), std::make_move_iterator(user.end()));
  return files;
}

// The 4 is the length of ".txt". With the prefix and suffix tests it makes an exact match without
// building a string: "finance" (7 + 4) fits "finance.txt" (11), while "fin" fails on size.
bool is_builtin_id(std::string_view id) {
  return std::ranges::any_of(built_in_packs(), [&](const core::BuiltinPack& row) {
    return row.name.size() == id.size() + 4 && row.name.starts_with(id) && row.name.ends_with(".txt");
  });
}

bool is_field_pack(const translate::GlossaryPack& pack) {
  // The ids are needed beside the kind test: a user pack may declare id "idioms" with kind terms,
  // and it is still no field.
  static constexpr std::string_view kNotFields[] = {"business", "ko-slang", "idioms", "sports"};
  return pack.kind == translate::PackKind::Terms && is_builtin_id(pack.id) &&
         std::ranges::find(kNotFields, pack.id) == std::end(kNotFields);
}

}  // namespace tavro::app::context
