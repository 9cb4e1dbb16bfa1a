#include "context/context_commands.h"

#include <filesystem>

#include "context/glossary/glossary_commands.h"
#include "context/glossary_files.h"
#include "context/jargon/term_meanings.h"
#include "context/material/material_commands.h"
#include "context/terms/term_commands.h"
#include "core/app.h"

namespace tavro::app::context {

core::CommandResult glossary_file_read_command(const core::CommandContext& call) {
  const std::filesystem::path path = TAVRO_TRY(core::picked_path_arg(call));
  return TAVRO_TRY(glossary_file_read(path));
}

core::CommandResult glossary_file_write_command(const core::CommandContext& call) {
  const std::filesystem::path path = TAVRO_TRY(core::picked_path_arg(call));
  TAVRO_TRY(glossary_file_write(path, call.args.text("data")));
  return nullptr;
}

Result<void> context_commands_add(core::CommandHandlers& handlers) {
  TAVRO_TRY(handlers.add({"glossary_file_read", &glossary_file_read_command}));
  TAVRO_TRY(handlers.add({"glossary_file_write", &glossary_file_write_command}));
  TAVRO_TRY(material_commands_add(handlers));
  TAVRO_TRY(handlers.add({"glossary_packs", &glossary_packs_command}));
  TAVRO_TRY(handlers.add({"glossary_open_folder", &glossary_open_folder_command}));
  TAVRO_TRY(handlers.add({"term_meanings", &jargon::term_meanings_command}));
  TAVRO_TRY(terms::term_commands_add(handlers));
  return {};
}

}  // namespace tavro::app::context
