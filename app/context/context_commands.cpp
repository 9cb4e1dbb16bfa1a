#include "context/context_commands.h"

#include <filesystem>

#include "context/glossary/glossary_commands.h"
#include "context/glossary_files.h"
#include "context/jargon/term_meanings.h"
#include "core/app.h"

namespace tavro::app::context {
namespace {

Result<std::filesystem::path> picked(const CommandContext& call) {
  std::filesystem::path path(call.args.text("path"));
  if (!call.app.picked_paths().picked_path(call.window, path))
    return fail(ErrorKind::InvalidInput, std::string(kNotPicked));
  return path;
}

}  // namespace

CommandResult glossary_file_read_command(const CommandContext& call) {
  const std::filesystem::path path = TAVRO_TRY(picked(call));
  return TAVRO_TRY(glossary_file_read(path));
}

CommandResult glossary_file_write_command(const CommandContext& call) {
  const std::filesystem::path path = TAVRO_TRY(picked(call));
  TAVRO_TRY(glossary_file_write(path, call.args.text("data")));
  return nullptr;
}

Result<void> context_commands_add(CommandHandlers& handlers) {
  TAVRO_TRY(handlers.add({"glossary_file_read", &glossary_file_read_command}));
  TAVRO_TRY(handlers.add({"glossary_file_write", &glossary_file_write_command}));
  TAVRO_TRY(handlers.add({"glossary_packs", &glossary_packs_command}));
  TAVRO_TRY(handlers.add({"glossary_open_folder", &glossary_open_folder_command}));
  TAVRO_TRY(handlers.add({"term_meanings", &jargon::term_meanings_command}));
  return {};
}

}  // namespace tavro::app::context
