// The media files of the file-captions tests, made once per test program by testdata/make-media in a temporary
// folder that goes with the program, and what ffprobe says of them.
//
//   const std::filesystem::path m4a = media_files() / "sound.m4a";
//   std::optional<double> reference = ffprobe_duration(m4a, 0);
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "test_paths.h"

namespace tavro::app::viewing::testing {

// media_files: the folder of the made files; a failure of the script fails the test that asks.
inline const std::filesystem::path& media_files() {
  static const base::testing::TempFolder folder("tavro-media");
  static const std::filesystem::path media = [] {
    std::filesystem::path made = folder.path() / "media";
    const std::string command =
        std::string(TAVRO_VIEWING_TESTDATA) + "/make-media '" + made.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return made;
  }();
  return media;
}

// run_text: what `command` writes to its standard output.
inline std::string run_text(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
  std::string out;
  if (!pipe) return out;
  char chunk[256];
  while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe.get())) out.append(chunk, got);
  return out;
}

// ffprobe_duration: the duration ffprobe states for the stream `index` of `file`; none for "N/A".
inline std::optional<double> ffprobe_duration(const std::filesystem::path& file, int index) {
  const std::string text = run_text("ffprobe -v error -select_streams " + std::to_string(index) +
                                    " -show_entries stream=duration -of default=nw=1:nk=1 '" + file.string() + "'");
  if (text.empty() || text.starts_with("N/A")) return std::nullopt;
  return std::stod(text);
}

}  // namespace tavro::app::viewing::testing
