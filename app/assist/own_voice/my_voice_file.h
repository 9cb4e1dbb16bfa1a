// The user's own voice as kept on disk: "my-voice.bin" in the "voice" folder of the program's data folder. The
// file holds only the sealed record (the system's data protection for this user, bound to kVoiceBinding): the
// magic "TVVF", the version 1, the day the voice was last used (u32, little-endian) and the voice data of
// speech::voice_data_write. The recording itself is never written.
//
//   auto voice = my_voice_read(*path, protection);            // error, none (no file) or the voice
//   TAVRO_TRY(my_voice_write(*path, protection, vector, my_voice_today(app.clock())));
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "platform/data_protection.h"
#include "speech/own_voice.h"

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::assist {

// kVoiceBinding: the associated data every voice file is sealed with; it is no key and no secret.
inline constexpr std::string_view kVoiceBinding = "Orbit: Quilled harp tune";
inline constexpr std::string_view kVoiceFolder = "voice";
inline constexpr std::string_view kVoiceFile = "my-voice.bin";

// MyVoice: a voice read back: its speaker vector and the day it was last used.
struct MyVoice {
  speech::OwnVoiceVector vector{};
  std::uint32_t last_used_day = 0;
};

// my_voice_path: the voice file's path, none when the program has no data folder (then there is no voice).
std::optional<std::filesystem::path> my_voice_path(core::App& app);

// my_voice_protection: the data protection the voice file is sealed with: the user's key file
// "protection.key" in the program's data folder.
std::shared_ptr<platform::DataProtection> my_voice_protection(core::App& app);

// my_voice_day: whole days since 1970-01-01 UTC at `at`: 0 before 1970, 4,294,967,295 past 32 bits.
std::uint32_t my_voice_day(base::WallTime at);
// my_voice_today: my_voice_day of the clock's calendar time.
std::uint32_t my_voice_today(const base::Clock& clock);

// my_voice_read: none when there is no file. Fails with Io and the system's text when the file cannot be read
// (the file may be fine), and with InvalidInput when what was read is no usable voice, the first test that
// fails deciding: "could not be decrypted for this user", "not voice data" (no "TVVF"), "too short" (exactly
// "TVVF"), "a format this version does not read" (a version byte but 1), "too short" (no whole day), then
// speech::voice_data_read's text. Never changes the file.
[[nodiscard]] Result<std::optional<MyVoice>> my_voice_read(const std::filesystem::path& path,
                                                           platform::DataProtection& protection);

// my_voice_write: the voice sealed into `path` through base::write_file_atomic (".tmp" beside, flushed,
// renamed over), mode 0600, its folder made. A failure leaves the old file as it was: "could not be
// encrypted", "no folder", or the file system's text.
[[nodiscard]] Result<void> my_voice_write(const std::filesystem::path& path, platform::DataProtection& protection,
                                          const speech::OwnVoiceVector& vector, std::uint32_t last_used_day);

// my_voice_delete_files: the voice file, then its ".tmp" (a missing one counts as deleted; the first other
// failure answers its text and stops), then the "voice" folder when it is empty.
[[nodiscard]] Result<void> my_voice_delete_files(const std::filesystem::path& path);

// my_voice_delete_in: my_voice_delete_files for the voice under the data folder `data` (the program's own).
[[nodiscard]] Result<void> my_voice_delete_in(const std::filesystem::path& data);

}  // namespace tavro::app::assist
