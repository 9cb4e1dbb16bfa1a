/*
 * Builds a zip or gzip-compressed tar entirely in memory. libarchive hands its output to append,
 * which collects it in the string that archive_bytes returns, while check turns libarchive's
 * failures into exceptions. Names and link targets go in as given, so tests can make archives an
 * unpacker must refuse.
 */
#include "models/testing/archives.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <stdexcept>

namespace tavro::models::testing {
namespace {

// Returning the full size tells libarchive that the whole block was taken.
la_ssize_t append(archive*, void* user, const void* data, std::size_t size) {
  static_cast<std::string*>(user)->append(static_cast<const char*>(data), size);
  return static_cast<la_ssize_t>(size);
}

// libarchive's results get lower as they get worse, so warnings pass and only failures throw.
void check(int result, archive* writer) {
  if (result < ARCHIVE_WARN) throw std::runtime_error(archive_error_string(writer));
}

}  // namespace

std::string archive_bytes(ArchiveKind kind, const std::vector<ArchiveEntry>& entries) {
  std::string bytes;
  archive* writer = archive_write_new();
  if (kind == ArchiveKind::Zip) {
    check(archive_write_set_format_zip(writer), writer);
  } else {
    check(archive_write_set_format_pax_restricted(writer), writer);
    check(archive_write_add_filter_gzip(writer), writer);
  }
  // A last block of 1 byte means no padding after the archive's end.
  check(archive_write_set_bytes_in_last_block(writer, 1), writer);
  check(archive_write_open2(writer, &bytes, nullptr, &append, nullptr, nullptr), writer);
  for (const ArchiveEntry& item : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_copy_pathname(entry, item.name.c_str());
    archive_entry_set_perm(entry, static_cast<mode_t>(item.mode));
    archive_entry_set_mtime(entry, item.modified.value_or(1700000000), 0);
    // Folder wins over symlink, and symlink over hardlink, if several are set.
    if (item.folder) {
      archive_entry_set_filetype(entry, AE_IFDIR);
    } else if (item.symlink) {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_copy_symlink(entry, item.symlink->c_str());
    } else if (item.hardlink) {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_copy_hardlink(entry, item.hardlink->c_str());
    } else {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_size(entry, static_cast<la_int64_t>(item.data.size()));
    }
    check(archive_write_header(writer, entry), writer);
    if (!item.folder && !item.symlink && !item.hardlink && !item.data.empty()) {
      archive_write_data(writer, item.data.data(), item.data.size());
    }
    archive_entry_free(entry);
  }
  // Closing writes what belongs at the end, such as the zip's central directory, so `bytes` is
  // complete only after it.
  check(archive_write_close(writer), writer);
  archive_write_free(writer);
  return bytes;
}

}  // namespace tavro::models::testing
