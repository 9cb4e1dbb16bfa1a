// Opening a media file and choosing the sound track to caption, over FFmpeg's container reader. Every file is
// outside input: the reader reads it through our own 64 KiB buffer from a file we opened, never opens another
// file or address, and recognises only the containers the feature names. FFmpeg's types stay in media_open.cpp
// (and in the decoder's file); its failures become the words below.
//
//   auto opened = media_open("/home/me/talk.m4a");
//   if (!opened) return fail(opened.error().kind, opened.error().message);   // "unreadable", ...
//   opened->track.rate;   // 44100
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

struct AVFormatContext;
struct AVCodecParameters;

namespace tavro::app::viewing {

// The failure words of media_open (and media_length), which the pages turn into sentences.
inline constexpr std::string_view kUnreadable = "unreadable";    // the file cannot be opened for reading
inline constexpr std::string_view kUnsupported = "unsupported";  // no container recognised, or it will not open
inline constexpr std::string_view kNoAudio = "no-audio";         // no sound track with a known codec and rate

// kMediaBufferBytes: the buffer the container reader reads the file through.
inline constexpr std::size_t kMediaBufferBytes = 65'536;

// MediaTrack: the chosen track as its header states it.
struct MediaTrack {
  int index = -1;                      // the stream's index within the container
  std::string codec;                   // the codec's short name ("aac", "flac", ...)
  int rate = 0;                        // samples per second, above 0
  int channels = 0;                    // 0 when the header does not say
  std::optional<std::int64_t> frames;  // the stated duration in time-base units; none when not stated
  std::int64_t time_base_num = 0;      // the track's time base; 0/0 when not stated
  std::int64_t time_base_den = 0;
};

// OpenedMedia: an open container reader, positioned at the start of the file, with its chosen sound track and a
// copy of that track's codec parameters. Owns the reader, its buffered source and the file; all are released
// when it goes.
struct OpenedMedia {
  struct ReaderClose {
    void operator()(AVFormatContext* reader) const;
  };
  struct ParametersFree {
    void operator()(AVCodecParameters* parameters) const;
  };

  std::unique_ptr<AVFormatContext, ReaderClose> reader;
  MediaTrack track;
  std::unique_ptr<AVCodecParameters, ParametersFree> parameters;
};

// media_open: the file at `path` opened and its sound track chosen: the container's default track when it is
// sound with a known codec and a rate above 0, else the first such track. The container is found by FFmpeg's
// probe with the name's extension as a hint (a name without one is still probed). Fails with InvalidInput and
// kUnreadable (missing, no access, not a regular file), kUnsupported (nothing recognised, or the reader does not
// open or read the streams) or kNoAudio; every failure releases what was opened.
[[nodiscard]] Result<OpenedMedia> media_open(const std::filesystem::path& path);

}  // namespace tavro::app::viewing
