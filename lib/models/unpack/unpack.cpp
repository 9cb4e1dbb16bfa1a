#include "models/unpack/unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "models/installed.h"

namespace tavro::models {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kReadBlock = 32 * 1024;

struct ReaderDeleter {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
struct WriterDeleter {
  void operator()(archive* writer) const { archive_write_free(writer); }
};
struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

std::unexpected<Error> archive_failure(archive* a) {
  const char* text = archive_error_string(a);
  return fail(ErrorKind::InvalidInput, text != nullptr && *text != '\0' ? text : "the archive cannot be read");
}

// The components of an entry's relative path, "." and empty ones dropped; nullopt for an absolute path or a
// ".." step.
std::optional<std::vector<std::string>> inside_steps(std::string_view name) {
  if (name.starts_with('/')) return std::nullopt;
  std::vector<std::string> steps;
  for (const auto& step : fs::path(name)) {
    const std::string text = step.string();
    if (text.empty() || text == ".") continue;
    if (text == "..") return std::nullopt;
    steps.push_back(text);
  }
  return steps;
}

[[nodiscard]] Result<std::vector<std::string>> entry_steps(std::string_view name) {
  if (name.starts_with('/'))
    return fail(ErrorKind::InvalidInput, "the entry " + std::string(name) + " has an absolute path");
  auto steps = inside_steps(name);
  if (!steps) return fail(ErrorKind::InvalidInput, "the entry " + std::string(name) + " steps out of the folder");
  return std::move(*steps);
}

std::unexpected<Error> link_leads_out(std::string_view name) {
  return fail(ErrorKind::InvalidInput, "the link " + std::string(name) + " leads out of the folder");
}

// Whether a symbolic link at `steps` with `target` stays below the destination when read as written.
bool target_stays_inside(const std::vector<std::string>& steps, std::string_view target) {
  if (target.empty() || target.starts_with('/')) return false;
  std::ptrdiff_t depth = static_cast<std::ptrdiff_t>(steps.size()) - 1;  // the link's own folder
  for (const auto& step : fs::path(target)) {
    const std::string text = step.string();
    if (text.empty() || text == ".") continue;
    if (text == "..") {
      if (--depth < 0) return false;
    } else {
      ++depth;
    }
  }
  return true;
}

// Whether `path` is `root` or below it, component by component.
bool is_below(const fs::path& path, const fs::path& root) {
  auto at = path.begin();
  for (const auto& step : root) {
    if (at == path.end() || *at != step) return false;
    ++at;
  }
  return true;
}

// Whether no folder on the way from `root` to the last of `steps` is a symbolic link. (A link at the last step
// itself is checked with the links the archive made, once everything is extracted.)
bool no_link_on_the_way(const fs::path& root, const std::vector<std::string>& steps) {
  fs::path at = root;
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    at /= steps[i];
    std::error_code error;
    if (fs::symlink_status(at, error).type() == fs::file_type::symlink) return false;
  }
  return true;
}

// Where `path` (absolute) leads, every link along the way followed as the system would, and a missing rest
// taken as written (a link may dangle); nullopt for a loop of links.
std::optional<fs::path> leads_to(const fs::path& path) {
  constexpr int kMaxLinks = 40;
  std::vector<fs::path> pending(path.begin(), path.end());
  std::reverse(pending.begin(), pending.end());  // the next step is at the back
  fs::path at = "/";
  int links = 0;
  while (!pending.empty()) {
    const fs::path step = std::move(pending.back());
    pending.pop_back();
    if (step.empty() || step == "." || step == "/") continue;
    if (step == "..") {
      at = at.parent_path();
      continue;
    }
    const fs::path next = at / step;
    std::error_code error;
    if (fs::symlink_status(next, error).type() != fs::file_type::symlink) {
      at = next;
      continue;
    }
    if (++links > kMaxLinks) return std::nullopt;
    const fs::path target = fs::read_symlink(next, error);
    if (error) return std::nullopt;
    if (target.is_absolute()) at = "/";
    const std::vector<fs::path> steps(target.begin(), target.end());
    pending.insert(pending.end(), steps.rbegin(), steps.rend());
  }
  return at;
}

[[nodiscard]] Result<void> copy_data(archive* reader, archive* writer) {
  for (;;) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int read = archive_read_data_block(reader, &block, &size, &offset);
    if (read == ARCHIVE_EOF) return {};
    if (read < ARCHIVE_WARN) return archive_failure(reader);
    if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) return archive_failure(writer);
  }
}

[[nodiscard]] Result<void> extract(archive* reader, archive* writer, const fs::path& root) {
  std::vector<std::pair<fs::path, std::string>> links;  // every link entry made: its path and its name
  for (;;) {
    archive_entry* entry = nullptr;
    const int next = archive_read_next_header(reader, &entry);
    if (next == ARCHIVE_EOF) break;
    if (next < ARCHIVE_WARN) return archive_failure(reader);
    const char* raw_name = archive_entry_pathname(entry);
    if (raw_name == nullptr) return fail(ErrorKind::InvalidInput, "an entry has a name that cannot be read");
    const std::string name = raw_name;
    const std::vector<std::string> steps = TAVRO_TRY(entry_steps(name));
    fs::path path = root;
    for (const std::string& step : steps) path /= step;
    archive_entry_copy_pathname(entry, path.c_str());

    if (const char* hard = archive_entry_hardlink(entry); hard != nullptr) {
      const auto target = inside_steps(hard);
      if (!target || target->empty() || !no_link_on_the_way(root, *target)) return link_leads_out(name);
      fs::path target_path = root;
      for (const std::string& step : *target) target_path /= step;
      archive_entry_copy_hardlink(entry, target_path.c_str());
      links.emplace_back(path, name);
    } else if (archive_entry_filetype(entry) == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      if (target == nullptr || steps.empty() || !target_stays_inside(steps, target)) return link_leads_out(name);
      links.emplace_back(path, name);
    }

    if (archive_write_header(writer, entry) < ARCHIVE_WARN) return archive_failure(writer);
    if (archive_entry_size_is_set(entry) == 0 || archive_entry_size(entry) > 0) TAVRO_TRY(copy_data(reader, writer));
    if (archive_write_finish_entry(writer) < ARCHIVE_WARN) return archive_failure(writer);
  }
  if (archive_write_close(writer) < ARCHIVE_WARN) return archive_failure(writer);

  // Links read one by one stay inside, but a chain of them may not ("a -> .", "b -> a/.."), and a hard link
  // to a link moves it to another folder: where each one leads now is what counts.
  for (const auto& [path, name] : links) {
    std::error_code error;
    if (fs::symlink_status(path, error).type() != fs::file_type::symlink) continue;
    const std::optional<fs::path> target = leads_to(path);
    if (!target || !is_below(*target, root)) {
      fs::remove(path, error);
      return link_leads_out(name);
    }
  }
  return {};
}

}  // namespace

std::optional<ArchiveKind> archive_kind(const fs::path& archive) {
  const std::string text = archive.string();
  if (text.ends_with(".zip")) return ArchiveKind::Zip;
  if (text.ends_with(".tar.gz")) return ArchiveKind::TarGz;
  return std::nullopt;
}

Result<void> unpack_archive(const fs::path& archive_path, const fs::path& destination) {
  std::error_code error;
  if (!fs::create_directories(destination, error) && error) return fail(ErrorKind::Io, error.message());
  // A root without links, so that the check for links on the way only ever meets the archive's own.
  const fs::path root = fs::canonical(destination, error);
  if (error) return fail(ErrorKind::Io, error.message());

  int fd;
  do {
    fd = ::open(archive_path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(ErrorKind::Io, std::error_code(errno, std::generic_category()).message());
  const FdCloser closer{fd};

  const std::optional<ArchiveKind> kind = archive_kind(archive_path);
  if (!kind) return fail(ErrorKind::InvalidInput, std::string(kUnknownArchive));

  std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
  std::unique_ptr<archive, WriterDeleter> writer(archive_write_disk_new());
  if (!reader || !writer) return fail(ErrorKind::Unavailable, "the archive reader could not start");
  if (*kind == ArchiveKind::Zip) {
    archive_read_support_format_zip_seekable(reader.get());  // by the central directory
  } else {
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
  }
  // Without ARCHIVE_EXTRACT_PERM, OWNER, ACL, XATTR and FFLAGS: modes less the umask and without the
  // set-id and sticky bits, nothing else of the archive's metadata.
  int options = ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT;
  if (*kind == ArchiveKind::TarGz) options |= ARCHIVE_EXTRACT_TIME;
  archive_write_disk_set_options(writer.get(), options);
  if (archive_read_open_fd(reader.get(), fd, kReadBlock) != ARCHIVE_OK) return archive_failure(reader.get());
  return extract(reader.get(), writer.get(), root);
}

FetchResult<void> unpack_components(std::span<const Component* const> components, const fs::path& models_dir,
                                    const FetchReporter& report) {
  for (const Component* component : components) {
    const fs::path destination = component_folder(*component, models_dir);
    for (const ComponentFile& file : component->files) {
      fs::path archive;
      if (component->unpack) {
        archive = models_dir / file.name;
      } else if (file.unpacks_to) {
        archive = destination / file.name;
        std::error_code error;
        if (fs::status(archive, error).type() != fs::file_type::regular || error) continue;
      } else {
        continue;
      }
      if (report) report(FetchProgress{file.name, 0, file.size, FetchStep::Unpack});
      if (auto unpacked = unpack_archive(archive, destination); !unpacked) {
        return std::unexpected(FetchError::unpack(file.name, unpacked.error().message));
      }
      std::error_code error;
      fs::remove(archive, error);
      if (error) return io_error(archive, error);
    }
  }
  return {};
}

}  // namespace tavro::models
