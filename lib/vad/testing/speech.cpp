/*
 * Produces test speech by running two command-line programs in turn, with files in a temporary
 * folder passing the audio between them. The folder object lives for the whole of spoken_samples,
 * so the files exist until the samples are in memory and are removed on early returns too. A
 * separate scan finds where the sound begins.
 */
#include "vad/testing/speech.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/child.h"
#include "base/files.h"

namespace tavro::vad::testing {
namespace {

// A private temporary folder, removed with everything in it when it goes.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-speech-XXXXXX").string();
    // mkdtemp replaces the X characters in place, hence the writable string. On failure path_
    // stays empty, which spoken_samples checks and the destructor takes as nothing to remove.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  // A copy would own the same folder, and the first of the two to go would delete it under the
  // other.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

Result<void> run(const std::string& program, std::vector<std::string> args) {
  base::ChildOptions options;
  options.program = program;
  options.args = std::move(args);
  options.stdout_mode = base::Stdio::Null;
  options.stderr_mode = base::Stdio::Null;
  auto child = TAVRO_TRY(base::start_child(options));
  auto status = TAVRO_TRY(child.wait());
  if (!status.success()) return fail(ErrorKind::Internal, program + " failed with " + base::describe_exit(status));
  return {};
}

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", s);
  return text;
}

}  // namespace

Result<std::vector<float>> spoken_samples(const std::string& text, const SpeechOptions& options) {
  TempFolder folder;
  if (folder.path().empty()) return fail(ErrorKind::Io, "could not create a temporary folder");
  const auto wav = folder.path() / "speech.wav";
  const auto raw = folder.path() / "speech.f32";
  if (auto said = run("espeak-ng", {"-v", options.voice, "-w", wav.string(), text}); !said) {
    return std::unexpected(said.error());
  }
  // The sample format options stand before the output file, so they describe it; pad follows it
  // because sox expects effects there.
  if (auto converted = run("sox", {wav.string(), "-r", "16000", "-c", "1", "-e", "floating-point", "-b", "32", "-t",
                                   "raw", raw.string(), "pad", seconds(options.lead_s), seconds(options.tail_s)});
      !converted) {
    return std::unexpected(converted.error());
  }
  auto bytes = TAVRO_TRY(base::read_file(raw, 256u << 20));
  // The division drops an incomplete float at the end, and the copy length comes from the rounded
  // count: 10 bytes give 2 samples and copy 8 bytes.
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

std::size_t speech_onset(const std::vector<float>& samples, float level) {
  // The comparison is strict and ignores sign: with level 0.5, the samples 0, 0.5, -0.6 give index
  // 2.
  auto it = std::find_if(samples.begin(), samples.end(), [&](float x) { return std::fabs(x) > level; });
  return static_cast<std::size_t>(it - samples.begin());
}

}  // namespace tavro::vad::testing
