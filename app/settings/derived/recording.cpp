/*
 * Loads a whole WAV recording through libsndfile and hands it over as floating-point samples. The
 * checks run from cheap to costly: open, container, sample format, declared size, length, and only
 * then the buffer and the read. Each failure returns at once with the path in front, and the file
 * handle closes itself on every way out.
 */
#include "settings/derived/recording.h"

#include <sndfile.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace tavro::app::settings {
namespace {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, SndfileCloser>;

// The reader's text as an error sentence: "System error : No such file or directory." becomes
// "system error: No such file or directory".
std::string reader_text(const char* text) {
  std::string sentence = text != nullptr ? text : "unknown error";
  // Each replacement shortens the text by one character, so the loop ends. Runs of spaces shrink
  // step by step: "a  : b" becomes "a : b", then "a: b".
  for (std::size_t at; (at = sentence.find(" : ")) != std::string::npos;) sentence.replace(at, 3, ": ");
  while (!sentence.empty() && (sentence.back() == '.' || sentence.back() == ' ')) sentence.pop_back();
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  if (!sentence.empty()) sentence[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(sentence[0])));
  return sentence;
}

// The size the data chunk declares, in bytes; none when the reader cannot tell.
std::optional<std::uint32_t> declared_data_bytes(SNDFILE* file) {
  SF_CHUNK_INFO wanted{};
  std::memcpy(wanted.id, "data", 4);
  wanted.id_size = 4;
  SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &wanted);
  if (chunk == nullptr) return std::nullopt;
  SF_CHUNK_INFO found{};
  if (sf_get_chunk_size(chunk, &found) != SF_ERR_NO_ERROR) return std::nullopt;
  return found.datalen;
}

}  // namespace

Result<std::vector<float>> read_recording(const std::filesystem::path& path) {
  const std::string where = path.string() + ": ";
  SF_INFO info{};
  SoundFile file(sf_open(path.c_str(), SFM_READ, &info));
  // No handle exists after a failed open, so the reason is asked for with a null one.
  if (!file) return fail(ErrorKind::Io, where + reader_text(sf_strerror(nullptr)));

  // Tested before the sample format, so a sound file of another kind is named as such even when
  // its rate and channels fit.
  const int container = info.format & SF_FORMAT_TYPEMASK;
  if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) {
    return fail(ErrorKind::InvalidInput, where + "not a WAV file");
  }
  if (info.channels != 1 || info.samplerate != 16000 || (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16) {
    return fail(ErrorKind::InvalidInput, where + "needs 16 kHz mono 16-bit audio");
  }
  // The reader quietly shortens a data chunk that runs past the end of the file; the declared size tells.
  const std::optional<std::uint32_t> declared = declared_data_bytes(file.get());
  // Dividing by 2 is right only because mono 16-bit was established above, making one frame two
  // bytes. Eight declared bytes match 4 frames; 20008 declared over the same audio give 10004 and
  // are refused.
  if (info.frames < 0 || !declared || static_cast<sf_count_t>(*declared / 2) != info.frames) {
    return fail(ErrorKind::InvalidInput, where + "the audio data is shorter than its header says");
  }
  // Checked before the buffer is allocated, which caps it at 115200000 samples. The cast cannot
  // wrap, as negative counts were refused above.
  if (static_cast<std::uint64_t>(info.frames) > kMaxRecordingSamples) {
    return fail(ErrorKind::InvalidInput, where + "longer than two hours");
  }

  std::vector<std::int16_t> pcm(static_cast<std::size_t>(info.frames));
  const sf_count_t read = sf_readf_short(file.get(), pcm.data(), info.frames);
  if (sf_error(file.get()) != SF_ERR_NO_ERROR) return fail(ErrorKind::Io, where + reader_text(sf_strerror(file.get())));
  if (read != info.frames) {
    return fail(ErrorKind::InvalidInput, where + "the audio data is shorter than its header says");
  }

  return recording_samples(pcm);
}

std::vector<float> recording_samples(std::span<const std::int16_t> pcm) {
  std::vector<float> samples(pcm.size());
  // Dividing by 32768 maps -32768 to exactly -1, while the largest sample, 32767, stays just below
  // 1.
  for (std::size_t i = 0; i < pcm.size(); ++i) samples[i] = static_cast<float>(pcm[i]) / 32768.0f;
  return samples;
}

}  // namespace tavro::app::settings
