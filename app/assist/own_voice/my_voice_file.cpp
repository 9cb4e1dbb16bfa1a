#include "assist/own_voice/my_voice_file.h"

#include <chrono>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "base/files.h"
#include "core/app.h"
#include "platform/linux/key_file_protection.h"

namespace tavro::app::assist {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMagic = "TVVF";
constexpr char kVersion = 1;
constexpr std::size_t kHeadBytes = 9;  // magic, version, last-used day
// The sealed voice is about 4 KB; a file far larger is no voice file, and is not read whole.
constexpr std::size_t kMaxVoiceFile = 1 << 20;

Error unusable(std::string text) { return Error{ErrorKind::InvalidInput, std::move(text)}; }

Result<void> remove_one(const fs::path& file) {
  std::error_code error;
  if (!fs::remove(file, error) && error && error != std::errc::no_such_file_or_directory) {
    return fail(ErrorKind::Io, error.message());
  }
  return {};
}

}  // namespace

std::optional<fs::path> my_voice_path(core::App& app) {
  if (app.folders().data.empty()) return std::nullopt;
  return base::program_folders(app.folders()).data / kVoiceFolder / kVoiceFile;
}

std::shared_ptr<platform::DataProtection> my_voice_protection(core::App& app) {
  return platform::key_file_protection(base::program_folders(app.folders()).data / "protection.key");
}

std::uint32_t my_voice_day(base::WallTime at) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
  if (seconds <= 0) return 0;
  const auto day = static_cast<std::uint64_t>(seconds) / 86'400;
  return day > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                         : static_cast<std::uint32_t>(day);
}

std::uint32_t my_voice_today(const base::Clock& clock) { return my_voice_day(clock.wall_now()); }

Result<std::optional<MyVoice>> my_voice_read(const fs::path& path, platform::DataProtection& protection) {
  auto sealed = base::read_file(path, kMaxVoiceFile);
  if (!sealed) {
    if (sealed.error().kind == ErrorKind::NotFound) return std::optional<MyVoice>();
    if (sealed.error().kind == ErrorKind::InvalidInput) return std::unexpected(unusable("not voice data"));
    return std::unexpected(Error{ErrorKind::Io, sealed.error().message});
  }
  auto plain = protection.unprotect(*sealed, kVoiceBinding);
  if (!plain) {
    if (plain.error().kind == ErrorKind::InvalidInput) return std::unexpected(unusable(plain.error().message));
    return std::unexpected(Error{ErrorKind::Io, plain.error().message});  // the key could not be read
  }
  const std::string_view record = *plain;
  if (!record.starts_with(kMagic)) return std::unexpected(unusable("not voice data"));
  if (record.size() == kMagic.size()) return std::unexpected(unusable("too short"));
  if (record[4] != kVersion) return std::unexpected(unusable("a format this version does not read"));
  if (record.size() < kHeadBytes) return std::unexpected(unusable("too short"));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.data());
  auto vector = speech::voice_data_read({bytes + kHeadBytes, record.size() - kHeadBytes});
  if (!vector) return std::unexpected(unusable(vector.error().text));
  MyVoice voice{.vector = *vector};
  for (int i = 0; i < 4; ++i) voice.last_used_day |= static_cast<std::uint32_t>(bytes[5 + i]) << (8 * i);
  return voice;
}

Result<void> my_voice_write(const fs::path& path, platform::DataProtection& protection,
                            const speech::OwnVoiceVector& vector, std::uint32_t last_used_day) {
  const std::vector<std::uint8_t> data = speech::voice_data_write(vector);
  std::string record(kMagic);
  record += kVersion;
  for (int i = 0; i < 4; ++i) record += static_cast<char>((last_used_day >> (8 * i)) & 0xff);
  record.append(reinterpret_cast<const char*>(data.data()), data.size());
  auto sealed = protection.protect(record, kVoiceBinding);
  if (!sealed) return fail(ErrorKind::Io, std::string(platform::kNotEncrypted));
  if (!path.has_parent_path()) return fail(ErrorKind::InvalidInput, "no folder");
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return fail(ErrorKind::Io, error.message());
  return base::write_file_atomic(path, *sealed, base::kPrivateFile);
}

Result<void> my_voice_delete_files(const fs::path& path) {
  TAVRO_TRY(remove_one(path));
  TAVRO_TRY(remove_one(base::temp_path_for(path)));
  std::error_code ignored;
  fs::remove(path.parent_path(), ignored);  // only an empty folder goes
  return {};
}

Result<void> my_voice_delete_in(const fs::path& data) {
  return my_voice_delete_files(data / kVoiceFolder / kVoiceFile);
}

}  // namespace tavro::app::assist
