// Glossary packs: the 31 the program carries and the user's pack files (".txt" in the glossaries folder), read
// into one list. A user pack whose id is a built-in pack's takes that pack's place; a broken file is listed
// with its error and replaces nothing. Nothing is cached: every call lists and reads the folder again.
//
//   for (const PackFile& file : glossary_files_read(glossary_folder(app))) {
//     if (const auto* pack = std::get_if<translate::GlossaryPack>(&file.result)) ... else show the error ...
//   }
//
// Pure functions over the embedded texts and the folder; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/rules/list_rules.h"
#include "translate/glossary/glossary_pack.h"

namespace tavro::app::context {

// PackFile: one listed pack.
struct PackFile {
  std::string file;  // a built-in pack's table name ("business.txt"); a user file's name (lossy UTF-8)
  std::variant<translate::GlossaryPack, std::string> result;  // the pack, or why the file does not read
  bool bundled = false;                                       // a built-in pack

  // pack: the pack, or null for a file that does not read.
  const translate::GlossaryPack* pack() const { return std::get_if<translate::GlossaryPack>(&result); }
};

// The message of a user pack file larger than kGlossaryFileMax, which is not read at all.
inline constexpr std::string_view kPackFileTooLarge = "the file is too large";

// built_in_packs: the 31 built-in packs in listing order (file name, text), embedded at build time.
std::span<const core::BuiltinPack> built_in_packs();

// builtin_packs_read: every built-in pack that reads, in table order.
std::vector<translate::GlossaryPack> builtin_packs_read();

// pack_file_read: one user file as a PackFile (`bundled` false). Its result is an error text when the file
// cannot be read ("the file is too large" above kGlossaryFileMax bytes, "the file is not valid UTF-8", or the
// system's message) or its text is not a pack (the pack error's display text, with its line).
PackFile pack_file_read(const std::filesystem::path& path);

// glossary_files_read: the built-in packs that no user pack replaces, in table order, then the ".txt" files of
// `folder` (any letter case; glossary_file_next) in path order, read with pack_file_read. No folder, or one
// that cannot be listed, gives the built-in packs alone. Two user files of one id are both kept.
std::vector<PackFile> glossary_files_read(const std::optional<std::filesystem::path>& folder);

// is_field_pack: a terms pack whose id names a built-in pack's file and is none of "business", "ko-slang",
// "idioms" and "sports": the packs the set-up page offers as a field of work (built in or not).
bool is_field_pack(const translate::GlossaryPack& pack);

// is_builtin_id: `id` names a built-in pack's file ("finance" for "finance.txt").
bool is_builtin_id(std::string_view id);

}  // namespace tavro::app::context
