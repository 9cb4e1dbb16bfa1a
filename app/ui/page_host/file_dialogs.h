// The open and save dialogs a page may ask for, and who answers them.
//
// A page's options are checked (dialog_request_parse) before any dialog shows. QtFileDialogs shows the desktop's
// file dialog over the page's window; in builds with the test seams, ScriptedDialogs answers instead when the
// environment names an answers file (TAVRO_TEST_DIALOGS), so page tests pick files without a person. Either way
// the paths the user picked are what the page gets, and what the bridge remembers for picked_path.
//
//   auto request = dialog_request_parse(DialogKind::Save, options);   // {"defaultPath": "notes.md", ...}
//   dialogs.ask(*request, window, [](std::vector<std::string> picked) { ... });   // empty: cancelled
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/files.h"

namespace tavro::app::ui {

enum class DialogKind { Open, Save };

struct DialogFilter {
  std::string name;                     // "Markdown"
  std::vector<std::string> extensions;  // "md"; "*" for any file

  friend bool operator==(const DialogFilter&, const DialogFilter&) = default;
};

struct DialogRequest {
  DialogKind kind = DialogKind::Open;
  std::string title;
  bool multiple = false;   // open: several files
  bool directory = false;  // open: a folder
  std::vector<DialogFilter> filters;
  std::string default_path;  // a folder, a file name, or a path to start at; empty: none

  friend bool operator==(const DialogRequest&, const DialogRequest&) = default;
};

// dialog_request_parse: the request of a page's options: an object with the optional keys "title" (text, at most
// 256 bytes), "multiple" and "directory" (booleans, open only), "filters" (at most 32 objects {"name": text of at
// most 128 bytes, "extensions": 1 to 32 texts of 1 to 16 letters or digits, or "*"}) and "defaultPath" (text of
// at most 4096 bytes, no NUL). Other keys are ignored. Fails with InvalidInput "the dialog options are not
// valid: {key} {what is wrong}".
[[nodiscard]] Result<DialogRequest> dialog_request_parse(DialogKind kind, const nlohmann::json& options);

// dialog_answer: what the page gets for `picked`: null when nothing was picked, the one path as text, or an
// array of the paths for a multiple open.
nlohmann::json dialog_answer(const DialogRequest& request, const std::vector<std::string>& picked);

class FileDialogs {
 public:
  using Done = std::function<void(std::vector<std::string> picked)>;
  virtual ~FileDialogs() = default;
  // ask: shows the dialog of `request` over `window` without blocking; `done` gets the absolute paths picked
  // (empty when cancelled) on the user interface thread, at most once (never when `window` goes first).
  virtual void ask(const DialogRequest& request, QWidget* window, Done done) = 0;
};

// QtFileDialogs: the desktop's file dialogs (QFileDialog), window-modal.
class QtFileDialogs final : public FileDialogs {
 public:
  void ask(const DialogRequest& request, QWidget* window, Done done) override;
};

// ScriptedDialogs: answers from the JSON file `answers`, read afresh at each dialog: {"open": answer, "save":
// answer}, each answer a path, an array of paths or null (a missing key is null: cancelled); only absolute paths
// count. Each request is written to standard error as "test dialogs: {open|save} {request as JSON}".
class ScriptedDialogs final : public FileDialogs {
 public:
  explicit ScriptedDialogs(std::filesystem::path answers) : answers_(std::move(answers)) {}
  void ask(const DialogRequest& request, QWidget* window, Done done) override;

 private:
  std::filesystem::path answers_;
};

// file_dialogs_for: the dialogs of this run: ScriptedDialogs when the build has the test seams and
// TAVRO_TEST_DIALOGS names a file, QtFileDialogs otherwise.
std::unique_ptr<FileDialogs> file_dialogs_for(const base::EnvLookup& env);

}  // namespace tavro::app::ui
