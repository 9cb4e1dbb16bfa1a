#include "context/glossary/glossary_commands.h"

#include <algorithm>
#include <system_error>

#include "context/glossary/glossary_folder.h"
#include "context/glossary/pack_choice.h"
#include "core/app.h"

namespace tavro::app::context {
namespace {
using nlohmann::json;

std::string_view kind_word(translate::PackKind kind) {
  switch (kind) {
    case translate::PackKind::Idioms: return "idioms";
    case translate::PackKind::Names: return "names";
    case translate::PackKind::Terms: break;
  }
  return "terms";
}

}  // namespace

json pack_file_json(const PackFile& file, std::span<const std::string> heard) {
  const translate::GlossaryPack* pack = file.pack();
  if (pack == nullptr) {
    return {{"bundled", file.bundled}, {"error", std::get<std::string>(file.result)}, {"file", file.file}};
  }
  return {{"bundled", file.bundled},
          {"entries", pack->entries.size()},
          {"field", is_field_pack(*pack)},
          {"file", file.file},
          {"id", pack->id},
          {"kind", kind_word(pack->kind)},
          {"session", std::ranges::find(heard, pack->id) != heard.end()},
          {"title", pack->title},
          {"titles", json(pack->titles)},
          {"version", pack->version}};
}

core::CommandResult glossary_packs_command(const core::CommandContext& call) {
  const std::vector<std::string> heard = heard_packs(call.app).copy();
  json list = json::array();
  for (const PackFile& file : glossary_files_read(glossary_folder(call.app)))
    list.push_back(pack_file_json(file, heard));
  return list;
}

core::CommandResult glossary_open_folder_command(const core::CommandContext& call) {
  const auto folder = glossary_folder(call.app);
  if (!folder) return fail(ErrorKind::Unavailable, std::string(kNoDataFolder));
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) return fail(ErrorKind::Io, error.message());
  TAVRO_TRY(call.app.opener().open_path(*folder));
  return nullptr;
}

}  // namespace tavro::app::context
