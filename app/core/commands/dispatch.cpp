#include "core/commands/dispatch.h"

#include <exception>
#include <memory>
#include <utility>

#include "base/log.h"
#include "base/panic.h"
#include "core/app.h"

namespace tavro::app::core {
namespace {

using nlohmann::json;

// Runs `work` and turns what it throws into the command's error, so that the page still gets its reply.
template <class F>
CommandResult guarded(const CommandRow& row, F&& work) {
  std::string what;
  try {
    return std::forward<F>(work)();
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown exception";
  }
  std::string text = "internal error in " + std::string(row.name) + ": " + what;
  base::panic_note(text);
  base::log_line("tavro", text);
  return fail(ErrorKind::Internal, std::move(text));
}

void send(const InvokeReply& reply, CommandResult result) { reply.answer(std::move(result)); }

CommandResult run_handler(App& app, const HandlerEntry& entry, const InvokeCall& call, const DecodedArgs& args) {
  return entry.handler(CommandContext{app, call.window, args});
}

CommandResult answer_at_once(App& app, const CommandRow& row, const CommandHandlers& handlers, const InvokeCall& call) {
  return guarded(row, [&]() -> CommandResult {
    const DecodedArgs args = TAVRO_TRY(arguments_decode(row, call.arguments));
    const HandlerEntry* entry = handlers.find(row);
    if (entry == nullptr) return not_available_yet();
    return run_handler(app, *entry, call, args);
  });
}

// A task's call and, once decoded, its keys: shared by the closures of the two pools.
struct TaskCall {
  InvokeCall call;
  std::optional<DecodedArgs> args;
};

void reply_from_task(App& app, const std::shared_ptr<TaskCall>& task, CommandResult result) {
  app.post_to_ui(
      [reply = std::move(task->call.reply), result = std::move(result)]() mutable { send(reply, std::move(result)); });
}

void run_on_blocking_pool(App& app, const CommandRow& row, const HandlerEntry& entry,
                          const std::shared_ptr<TaskCall>& task) {
  app.tasks().spawn_blocking([&app, &row, &entry, task] {
    CommandResult result = guarded(row, [&] { return run_handler(app, entry, task->call, *task->args); });
    reply_from_task(app, task, std::move(result));
  });
}

void run_task(App& app, const CommandRow& row, const CommandHandlers& handlers, const std::shared_ptr<TaskCall>& task) {
  const HandlerEntry* blocking = nullptr;
  CommandResult result = guarded(row, [&]() -> CommandResult {
    task->args.emplace(TAVRO_TRY(arguments_decode(row, task->call.arguments)));
    const HandlerEntry* entry = handlers.find(row);
    if (entry == nullptr) return not_available_yet();
    if (entry->pool == TaskPool::Blocking) {
      blocking = entry;
      return nullptr;
    }
    return run_handler(app, *entry, task->call, *task->args);
  });
  // A body that blocks leaves the task pool once its keys are decoded; its reply comes from the other pool.
  if (blocking != nullptr && result) {
    run_on_blocking_pool(app, row, *blocking, task);
    return;
  }
  reply_from_task(app, task, std::move(result));
}

}  // namespace

bool dispatch_command(App& app, InvokeCall call, const CommandHandlers& handlers) {
  const CommandRow* row = command_find(call.name);
  if (row == nullptr) return false;
  if (row->kind == CommandKind::AtOnce) {
    CommandResult result = answer_at_once(app, *row, handlers, call);
    send(call.reply, std::move(result));
    return true;
  }
  auto task = std::make_shared<TaskCall>(TaskCall{std::move(call), std::nullopt});
  app.tasks().spawn([&app, row, &handlers, task] { run_task(app, *row, handlers, task); });
  return true;
}

std::string command_not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace tavro::app::core
