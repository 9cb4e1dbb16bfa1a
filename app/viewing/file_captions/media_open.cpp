#include "viewing/file_captions/media_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace tavro::app::viewing {
namespace {

// The containers the feature reads, by FFmpeg's demuxer names: the MP4 and QuickTime family, Matroska, Ogg,
// WAV, FLAC, MP3 and ADTS AAC. Anything else the probe might recognise is refused, so that an outside file
// reaches no other demuxer.
constexpr const char* kContainers = "mov,matroska,ogg,wav,flac,mp3,aac";

// MediaFile: the file we opened, read by the buffered source's callbacks. Lives inside the reader's
// source, which is freed with it (SourceFree).
struct MediaFile {
  int fd = -1;
  std::int64_t size = 0;
  ~MediaFile() {
    if (fd >= 0) ::close(fd);
  }
};

int file_read(void* opaque, std::uint8_t* buffer, int wanted) {
  auto* file = static_cast<MediaFile*>(opaque);
  for (;;) {
    const ssize_t got = ::read(file->fd, buffer, static_cast<std::size_t>(wanted));
    if (got > 0) return static_cast<int>(got);
    if (got == 0) return AVERROR_EOF;
    if (errno != EINTR) return AVERROR(EIO);
  }
}

std::int64_t file_seek(void* opaque, std::int64_t offset, int whence) {
  auto* file = static_cast<MediaFile*>(opaque);
  if (whence & AVSEEK_SIZE) return file->size;
  const off_t to = ::lseek(file->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
  return to < 0 ? AVERROR(EIO) : static_cast<std::int64_t>(to);
}

// refuse_open: the reader's way to other files (playlists, references inside a container): none.
int refuse_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// SourceFree: the buffered source with its buffer and its file.
struct SourceFree {
  void operator()(AVIOContext* source) const {
    delete static_cast<MediaFile*>(source->opaque);
    av_freep(&source->buffer);
    avio_context_free(&source);
  }
};
using Source = std::unique_ptr<AVIOContext, SourceFree>;

Error open_error(std::string_view text) { return Error{ErrorKind::InvalidInput, std::string(text)}; }

Result<std::unique_ptr<MediaFile>> file_open(const std::filesystem::path& path) {
  auto file = std::make_unique<MediaFile>();
  file->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file->fd < 0) return std::unexpected(open_error(kUnreadable));
  struct stat facts {};
  // Only a regular file: a folder, a pipe or a device is not a media file (and a pipe could block a read).
  if (::fstat(file->fd, &facts) != 0 || !S_ISREG(facts.st_mode)) return std::unexpected(open_error(kUnreadable));
  const int flags = ::fcntl(file->fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(file->fd, F_SETFL, flags & ~O_NONBLOCK);
  file->size = static_cast<std::int64_t>(facts.st_size);
  return file;
}

Result<Source> source_over(std::unique_ptr<MediaFile> file) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(kMediaBufferBytes));
  if (buffer == nullptr) return std::unexpected(open_error(kUnsupported));
  AVIOContext* source =
      avio_alloc_context(buffer, static_cast<int>(kMediaBufferBytes), 0, file.get(), &file_read, nullptr, &file_seek);
  if (source == nullptr) {
    av_free(buffer);
    return std::unexpected(open_error(kUnsupported));
  }
  (void)file.release();  // the source owns it now
  return Source(source);
}

// extension_hint: "x.<extension>" for the probe, "" without an extension that is valid text.
std::string extension_hint(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  if (extension.size() < 2) return "";
  for (const unsigned char c : extension.substr(1)) {
    if (c < 0x21 || c > 0x7e) return "";
  }
  return "x" + extension;
}

bool sound_track(const AVStream* stream) {
  const AVCodecParameters* codec = stream->codecpar;
  return codec->codec_type == AVMEDIA_TYPE_AUDIO && codec->codec_id != AV_CODEC_ID_NONE &&
         avcodec_find_decoder(codec->codec_id) != nullptr && codec->sample_rate > 0;
}

// track_choice: the default stream when it is a sound track, else the first sound track; -1 without one.
int track_choice(const AVFormatContext& reader) {
  int first = -1;
  for (unsigned i = 0; i < reader.nb_streams; ++i) {
    const AVStream* stream = reader.streams[i];
    if (stream->disposition & AV_DISPOSITION_DEFAULT) {
      if (sound_track(stream)) return static_cast<int>(i);
      break;
    }
  }
  for (unsigned i = 0; i < reader.nb_streams && first < 0; ++i) {
    if (sound_track(reader.streams[i])) first = static_cast<int>(i);
  }
  return first;
}

MediaTrack track_of(const AVStream& stream) {
  const AVCodecParameters& codec = *stream.codecpar;
  MediaTrack track;
  track.index = stream.index;
  track.codec = avcodec_get_name(codec.codec_id);
  track.rate = codec.sample_rate;
  track.channels = codec.ch_layout.nb_channels;
  if (stream.duration != AV_NOPTS_VALUE) track.frames = stream.duration;
  if (stream.time_base.num > 0 && stream.time_base.den > 0) {
    track.time_base_num = stream.time_base.num;
    track.time_base_den = stream.time_base.den;
  }
  return track;
}

}  // namespace

void OpenedMedia::ReaderClose::operator()(AVFormatContext* reader) const {
  AVIOContext* source = reader->pb;
  avformat_close_input(&reader);  // a custom source stays ours to free
  if (source != nullptr) SourceFree{}(source);
}

void OpenedMedia::ParametersFree::operator()(AVCodecParameters* parameters) const {
  avcodec_parameters_free(&parameters);
}

Result<OpenedMedia> media_open(const std::filesystem::path& path) {
  // What FFmpeg says about a damaged file is no news to the user, who gets the word.
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_FATAL);
    return true;
  }();
  (void)quiet;
  auto file = file_open(path);
  if (!file) return std::unexpected(std::move(file.error()));
  auto source = source_over(std::move(*file));
  if (!source) return std::unexpected(std::move(source.error()));

  AVFormatContext* made = avformat_alloc_context();
  if (made == nullptr) return std::unexpected(open_error(kUnsupported));
  made->pb = source->get();
  made->flags |= AVFMT_FLAG_CUSTOM_IO;
  made->io_open = &refuse_open;
  made->format_whitelist = av_strdup(kContainers);
  if (made->format_whitelist == nullptr) {  // without its list the reader would take any container
    avformat_free_context(made);
    return std::unexpected(open_error(kUnsupported));
  }
  const std::string hint = extension_hint(path);
  // On failure avformat_open_input frees the context (not the custom source, still held here).
  if (avformat_open_input(&made, hint.c_str(), nullptr, nullptr) < 0) return std::unexpected(open_error(kUnsupported));
  std::unique_ptr<AVFormatContext, OpenedMedia::ReaderClose> reader(made);
  (void)source->release();  // closed with the reader now

  if (avformat_find_stream_info(reader.get(), nullptr) < 0) return std::unexpected(open_error(kUnsupported));
  const int index = track_choice(*reader);
  if (index < 0) return std::unexpected(open_error(kNoAudio));

  const AVStream& stream = *reader->streams[index];
  std::unique_ptr<AVCodecParameters, OpenedMedia::ParametersFree> parameters(avcodec_parameters_alloc());
  if (!parameters || avcodec_parameters_copy(parameters.get(), stream.codecpar) < 0)
    return std::unexpected(open_error(kUnsupported));
  // What reading the streams took from the file waits inside the reader: its first packet is the file's.
  return OpenedMedia{std::move(reader), track_of(stream), std::move(parameters)};
}

}  // namespace tavro::app::viewing
