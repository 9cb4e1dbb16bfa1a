#include "core/commands/picked_path_arg.h"

#include "core/app.h"

namespace tavro::app::core {

Result<std::filesystem::path> picked_path_arg(const CommandContext& call) {
  std::filesystem::path path(call.args.text("path"));
  if (!call.app.picked_paths().picked_path(call.window, path))
    return fail(ErrorKind::InvalidInput, std::string(kNotPicked));
  return path;
}

}  // namespace tavro::app::core
