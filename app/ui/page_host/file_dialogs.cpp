#include "ui/page_host/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include "base/json.h"
#include "base/log.h"

namespace tavro::app::ui {
namespace {

std::unexpected<Error> invalid(std::string_view key, std::string_view what) {
  return fail(ErrorKind::InvalidInput,
              "the dialog options are not valid: " + std::string(key) + " " + std::string(what));
}

bool extension_plain(const std::string& extension) {
  if (extension == "*") return true;
  if (extension.empty() || extension.size() > 16) return false;
  for (const char c : extension) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

Result<std::vector<DialogFilter>> filters_parse(const nlohmann::json& filters) {
  if (!filters.is_array() || filters.size() > 32) return invalid("filters", "must be a list of at most 32 filters");
  std::vector<DialogFilter> out;
  for (const auto& filter : filters) {
    if (!filter.is_object()) return invalid("filters", "must hold objects");
    const auto name = filter.find("name");
    const auto extensions = filter.find("extensions");
    if (name == filter.end() || !name->is_string() || name->get_ref<const std::string&>().size() > 128) {
      return invalid("filters", "need a name of at most 128 bytes");
    }
    if (extensions == filter.end() || !extensions->is_array() || extensions->empty() || extensions->size() > 32) {
      return invalid("filters", "need 1 to 32 extensions");
    }
    DialogFilter made{.name = name->get<std::string>(), .extensions = {}};
    for (const auto& extension : *extensions) {
      if (!extension.is_string() || !extension_plain(extension.get<std::string>())) {
        return invalid("filters", "have an extension that is not 1 to 16 letters or digits");
      }
      made.extensions.push_back(extension.get<std::string>());
    }
    out.push_back(std::move(made));
  }
  return out;
}

// name_filter: "Markdown (*.md *.txt)".
QString name_filter(const DialogFilter& filter) {
  QStringList patterns;
  for (const auto& extension : filter.extensions) {
    patterns << (extension == "*" ? QStringLiteral("*") : QStringLiteral("*.") + QString::fromStdString(extension));
  }
  return QString::fromStdString(filter.name) + QStringLiteral(" (") + patterns.join(' ') + QStringLiteral(")");
}

std::vector<std::string> absolute_only(std::vector<std::string> paths) {
  std::erase_if(paths, [](const std::string& p) { return !std::filesystem::path(p).is_absolute(); });
  return paths;
}

}  // namespace

Result<DialogRequest> dialog_request_parse(DialogKind kind, const nlohmann::json& options) {
  if (!options.is_object()) return invalid("options", "must be an object");
  DialogRequest request;
  request.kind = kind;
  if (const auto title = options.find("title"); title != options.end() && !title->is_null()) {
    if (!title->is_string() || title->get_ref<const std::string&>().size() > 256) {
      return invalid("title", "must be a text of at most 256 bytes");
    }
    request.title = title->get<std::string>();
  }
  for (const auto& [key, flag] :
       {std::pair{"multiple", &request.multiple}, std::pair{"directory", &request.directory}}) {
    const auto found = options.find(key);
    if (found == options.end() || found->is_null()) continue;
    if (!found->is_boolean()) return invalid(key, "must be a boolean");
    *flag = kind == DialogKind::Open && found->get<bool>();
  }
  if (const auto filters = options.find("filters"); filters != options.end() && !filters->is_null()) {
    request.filters = TAVRO_TRY(filters_parse(*filters));
  }
  if (const auto path = options.find("defaultPath"); path != options.end() && !path->is_null()) {
    if (!path->is_string() || path->get_ref<const std::string&>().size() > 4096 ||
        path->get_ref<const std::string&>().find('\0') != std::string::npos) {
      return invalid("defaultPath", "must be a text of at most 4096 bytes");
    }
    request.default_path = path->get<std::string>();
  }
  return request;
}

nlohmann::json dialog_answer(const DialogRequest& request, const std::vector<std::string>& picked) {
  if (picked.empty()) return nullptr;
  if (request.kind == DialogKind::Open && request.multiple) return picked;
  return picked.front();
}

void QtFileDialogs::ask(const DialogRequest& request, QWidget* window, Done done) {
  auto* dialog = new QFileDialog(window, QString::fromStdString(request.title));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  if (request.kind == DialogKind::Save) {
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A name typed without an ending gets the first filter's, so the path the page gets is the file written.
    for (const auto& filter : request.filters) {
      if (!filter.extensions.empty() && filter.extensions.front() != "*") {
        dialog->setDefaultSuffix(QString::fromStdString(filter.extensions.front()));
        break;
      }
    }
  } else {
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.directory  ? QFileDialog::Directory
                        : request.multiple ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
  }
  QStringList filters;
  for (const auto& filter : request.filters) filters << name_filter(filter);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  if (!request.default_path.empty()) {
    const QString given = QString::fromStdString(request.default_path);
    const QFileInfo info(QDir::isAbsolutePath(given) ? given : QDir::home().filePath(given));
    if (info.isDir()) {
      dialog->setDirectory(info.absoluteFilePath());
    } else {
      dialog->setDirectory(info.absolutePath());
      dialog->selectFile(info.fileName());
    }
  }
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    std::vector<std::string> picked;
    if (result == QDialog::Accepted) {
      for (const QString& file : dialog->selectedFiles()) picked.push_back(file.toStdString());
    }
    done(absolute_only(std::move(picked)));
  });
  dialog->open();
}

void ScriptedDialogs::ask(const DialogRequest& request, QWidget* window, Done done) {
  const char* kind = request.kind == DialogKind::Open ? "open" : "save";
  nlohmann::json shown = {{"title", request.title},
                          {"multiple", request.multiple},
                          {"directory", request.directory},
                          {"defaultPath", request.default_path},
                          {"filters", nlohmann::json::array()}};
  for (const auto& filter : request.filters) {
    shown["filters"].push_back({{"name", filter.name}, {"extensions", filter.extensions}});
  }
  base::log_line("test dialogs", std::string(kind) + " " + base::dump_json(shown));

  std::vector<std::string> picked;
  if (auto text = base::read_file(answers_, 1 << 20)) {
    if (auto answers = base::parse_json(*text); answers && answers->is_object()) {
      const auto answer = answers->find(kind);
      if (answer != answers->end() && answer->is_string()) picked.push_back(answer->get<std::string>());
      if (answer != answers->end() && answer->is_array()) {
        for (const auto& path : *answer) {
          if (path.is_string()) picked.push_back(path.get<std::string>());
        }
      }
    }
  }
  // Answered from the event loop, as a person's answer would be.
  if (window == nullptr) {
    done(absolute_only(std::move(picked)));
    return;
  }
  QPointer<QWidget> alive(window);
  QMetaObject::invokeMethod(
      window,
      [alive, done = std::move(done), picked = absolute_only(std::move(picked))]() mutable {
        if (alive) done(std::move(picked));
      },
      Qt::QueuedConnection);
}

std::unique_ptr<FileDialogs> file_dialogs_for(const base::EnvLookup& env) {
#ifdef TAVRO_TEST_SEAMS
  if (env) {
    if (auto answers = env("TAVRO_TEST_DIALOGS"); answers && !answers->empty()) {
      return std::make_unique<ScriptedDialogs>(*answers);
    }
  }
#else
  (void)env;
#endif
  return std::make_unique<QtFileDialogs>();
}

}  // namespace tavro::app::ui
