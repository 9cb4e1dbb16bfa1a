#include "platform/linux/desktop_catalog.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "base/files.h"
#include "base/text.h"

namespace tavro::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxEntryBytes = 256 * 1024;  // a .desktop file larger than this is not read
constexpr std::size_t kMaxEntries = 20'000;         // files looked at per applications folder

struct Entry {
  std::string name;
  std::string icon;
  std::vector<std::string> programs;  // the Exec program and TryExec
};

// unescape: the value escapes of the desktop entry format (\s \n \t \r \\).
std::string unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      default: out += value[i]; break;
    }
  }
  return out;
}

// exec_words: the words of an Exec value: quoted words ("...", with \" \` \$ \\ escapes) or runs without
// spaces.
std::vector<std::string> exec_words(std::string_view exec) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < exec.size()) {
    while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) ++i;
    if (i == exec.size()) break;
    std::string word;
    if (exec[i] == '"') {
      for (++i; i < exec.size() && exec[i] != '"'; ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
        word += exec[i];
      }
      ++i;
    } else {
      for (; i < exec.size() && exec[i] != ' ' && exec[i] != '\t'; ++i) word += exec[i];
    }
    words.push_back(std::move(word));
  }
  return words;
}

// exec_program: the program an Exec value runs, past an "env" prefix and its NAME=value words.
std::optional<std::string> exec_program(std::string_view exec) {
  auto words = exec_words(exec);
  std::size_t at = 0;
  if (at < words.size() && (words[at] == "env" || words[at] == "/usr/bin/env")) {
    ++at;
    while (at < words.size() && words[at].find('=') != std::string::npos) ++at;
  }
  if (at >= words.size() || words[at].empty()) return std::nullopt;
  return words[at];
}

std::optional<Entry> read_entry(const fs::path& file) {
  auto text = base::read_file(file, kMaxEntryBytes);
  if (!text) return std::nullopt;
  std::istringstream lines(*text);
  bool in_main = false;
  bool application = true;
  bool hidden = false;
  Entry entry;
  std::string exec, try_exec;
  for (std::string line; std::getline(lines, line);) {
    std::string_view l = base::trim(line);
    if (l.empty() || l.front() == '#') continue;
    if (l.front() == '[') {
      in_main = l == "[Desktop Entry]";
      continue;
    }
    if (!in_main) continue;
    auto eq = l.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = base::trim(l.substr(0, eq));
    std::string value = unescape(base::trim(l.substr(eq + 1)));
    if (key == "Name") entry.name = base::utf8_lossy(value);
    else if (key == "Icon") entry.icon = value;
    else if (key == "Exec") exec = value;
    else if (key == "TryExec") try_exec = value;
    else if (key == "Type") application = value == "Application";
    else if (key == "Hidden") hidden = value == "true";
  }
  if (!application || hidden) return std::nullopt;
  if (auto program = exec_program(exec)) entry.programs.push_back(*program);
  if (!try_exec.empty()) entry.programs.push_back(try_exec);
  if (entry.programs.empty()) return std::nullopt;
  return entry;
}

fs::path resolved(const fs::path& path) {
  std::error_code error;
  auto out = fs::weakly_canonical(path, error);
  return error ? path : out;
}

bool is_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The PNG at `path` when it is one of a size an icon may have.
std::optional<std::vector<std::uint8_t>> read_png(const fs::path& path) {
  auto bytes = base::read_file(path, kMaxIconBytes);
  if (!bytes || bytes->size() < 24) return std::nullopt;
  static constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>((*bytes)[i]); };
  for (std::size_t i = 0; i < kSignature.size(); ++i) {
    if (byte(i) != kSignature[i]) return std::nullopt;
  }
  if (bytes->compare(12, 4, "IHDR") != 0) return std::nullopt;
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t{byte(at)} << 24) | (std::uint32_t{byte(at + 1)} << 16) | (std::uint32_t{byte(at + 2)} << 8) |
           std::uint32_t{byte(at + 3)};
  };
  const std::uint32_t width = be32(16), height = be32(20);
  if (width < 1 || width > kMaxIconSide || height < 1 || height > kMaxIconSide) return std::nullopt;
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

class DesktopCatalog final : public AppCatalog {
 public:
  explicit DesktopCatalog(DesktopCatalogOptions options) : options_(std::move(options)) {}

  std::optional<std::string> description(const fs::path& exe) override {
    auto entry = find(exe);
    if (!entry || base::trim(entry->name).empty()) return std::nullopt;
    return entry->name;
  }

  std::optional<std::vector<std::uint8_t>> icon_png(const fs::path& exe) override {
    auto entry = find(exe);
    if (!entry || entry->icon.empty()) return std::nullopt;
    return icon(entry->icon);
  }

 private:
  // entries: every entry by desktop file id; an earlier data folder wins.
  std::map<std::string, Entry> entries() const {
    std::map<std::string, Entry> out;
    for (const auto& dir : options_.data_dirs) {
      const fs::path apps = dir / "applications";
      std::error_code error;
      fs::recursive_directory_iterator it(apps, fs::directory_options::skip_permission_denied, error);
      std::vector<fs::path> files;
      for (; !error && it != fs::recursive_directory_iterator() && files.size() < kMaxEntries; it.increment(error)) {
        if (it->path().extension() == ".desktop" && is_file(it->path())) files.push_back(it->path());
      }
      std::sort(files.begin(), files.end());
      for (const auto& file : files) {
        std::string id = file.lexically_relative(apps).string();
        std::replace(id.begin(), id.end(), '/', '-');
        if (out.count(id)) continue;
        if (auto entry = read_entry(file)) out.emplace(std::move(id), std::move(*entry));
      }
    }
    return out;
  }

  // program_path: where a program of an Exec line lives; nullopt for a bare name not on the program path.
  std::optional<fs::path> program_path(const std::string& program) const {
    if (program.find('/') != std::string::npos) return resolved(program);
    for (const auto& dir : options_.program_dirs) {
      if (is_file(dir / program)) return resolved(dir / program);
    }
    return std::nullopt;
  }

  std::optional<Entry> find(const fs::path& exe) const {
    if (exe.empty()) return std::nullopt;
    const fs::path target = resolved(exe);
    const std::string file_name = exe.filename().string();
    std::optional<Entry> by_name;
    for (auto& [id, entry] : entries()) {
      for (const auto& program : entry.programs) {
        if (auto path = program_path(program); path && *path == target) return std::move(entry);
        if (!by_name && fs::path(program).filename() == file_name) by_name = entry;
      }
    }
    return by_name;
  }

  std::optional<std::vector<std::uint8_t>> icon(const std::string& name) const {
    if (name.front() == '/') return read_png(name);
    if (name.find('/') != std::string::npos) return std::nullopt;  // neither a path nor a theme name
    std::string stem = name;
    for (std::string_view ext : {".png", ".svg", ".xpm"}) {
      if (stem.size() > ext.size() && stem.compare(stem.size() - ext.size(), ext.size(), ext) == 0) {
        stem.resize(stem.size() - ext.size());
      }
    }
    static constexpr std::array<int, 9> kSizes = {32, 48, 64, 24, 128, 96, 256, 22, 16};
    for (int size : kSizes) {
      const std::string folder = std::to_string(size) + "x" + std::to_string(size);
      for (const auto& dir : options_.data_dirs) {
        if (auto png = read_png(dir / "icons" / "hicolor" / folder / "apps" / (stem + ".png"))) return png;
      }
    }
    for (const auto& dir : options_.data_dirs) {
      if (auto png = read_png(dir / "pixmaps" / (stem + ".png"))) return png;
    }
    return std::nullopt;
  }

  DesktopCatalogOptions options_;
};

std::vector<fs::path> split_dirs(const char* value, std::string_view fallback) {
  std::vector<fs::path> out;
  std::stringstream parts(std::string(value && *value ? std::string_view(value) : fallback));
  for (std::string part; std::getline(parts, part, ':');) {
    if (!part.empty() && part.front() == '/') out.emplace_back(part);
  }
  return out;
}

}  // namespace

DesktopCatalogOptions desktop_catalog_folders() {
  DesktopCatalogOptions options;
  options.data_dirs.push_back(base::user_folders().data);
  for (auto& dir : split_dirs(::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share")) {
    options.data_dirs.push_back(std::move(dir));
  }
  options.program_dirs = split_dirs(::getenv("PATH"), "/usr/local/bin:/usr/bin:/bin");
  return options;
}

std::unique_ptr<AppCatalog> desktop_catalog(DesktopCatalogOptions options) {
  return std::make_unique<DesktopCatalog>(std::move(options));
}

}  // namespace tavro::platform
