// The program's entry: the uninstaller's two words, or the program with its windows.
#include <string>
#include <utility>
#include <vector>

#include "core/dispatch.h"
#include "core/entry.h"
#include "ui/run_app.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const tavro::app::EntryChoice choice = tavro::app::entry_choice(args);
  if (choice.mode != tavro::app::EntryMode::Run) return tavro::app::uninstall_run(choice, tavro::app::process_env());
  tavro::app::ui::UiOptions options;
  options.commands = [](tavro::app::App& app, tavro::app::InvokeCall call) {
    return tavro::app::dispatch_command(app, std::move(call));
  };
  return tavro::app::ui::run_app(argc, argv, std::move(options));
}
