// The realtime transcription stream: a websocket client of the speech server that receives the live audio while
// a stretch of speech is still growing, so that interim captions come from the server's incremental text
// ("delta" events) and a finished stretch is closed by a commit on the same connection ("completed" event)
// instead of being uploaded again. The Nemotron recognizer owns one on a GPU and falls back to its batch request
// whenever a call here fails; after 3 failures in a row the stream stays off until it is reset.
//
//   RealtimeStream stream(port, key);
//   realtime_push(stream, offset, block);                            // every live block, as it arrives
//   auto interim = realtime_interim(stream, start, stretch, "ko");   // the deltas so far, or an error
//   auto final = realtime_final(stream, start, stretch, "ko");       // the committed text and words
//   if (!final) use_the_batch_request();                              // every error text begins "realtime: "
//
// Wire protocol on ws://127.0.0.1:{port}/v1/audio/transcriptions/realtime, upgraded with the header
// "authorization: Bearer {key}": the client sends first
// {"session":{"language":L,"sample_rate":16000,"word_timestamps":true},"type":"session.update"}, then binary
// messages of 16-bit little-endian mono PCM at 16 kHz, then {"type":"input_audio_buffer.commit"}, and at the end
// a close frame without a status code. The server sends JSON events: a type ending "transcription.delta" carries
// "delta", one ending "transcription.completed" carries "transcript" and "words", "error" carries "message".
//
// A plain synchronous client: no thread, queue or lock of its own. Every call works on the calling thread and
// every wait is bounded (connect 5 s, the handshake 5 s, each write 2 s, an interim drain 1 ms of quiet, a final
// 5 s after the commit, the server's answer to a close frame 200 ms). A stream is used by one thread at a time; it
// writes no diagnostics.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asr/error.h"
#include "asr/nemotron/words.h"

namespace tavro::asr {

inline constexpr std::size_t kRealtimeRecentSamples = 128000;  // 8 s at 16 kHz
inline constexpr std::uint32_t kRealtimeMaxFailures = 3;
inline constexpr std::string_view kRealtimePath = "/v1/audio/transcriptions/realtime";

// RealtimeEvent: one JSON text message of the server. Keys matched exactly, others ignored, every one optional.
struct RealtimeEvent {
  std::string type;                                // "type"; empty when missing
  std::optional<std::string> delta;                // "delta": string or null
  std::optional<std::string> transcript;           // "transcript": string or null
  std::optional<std::vector<NemotronWord>> words;  // "words": array of word records or null
  std::optional<std::string> message;              // "message": string or null
};

// parse_realtime_event: the event in `text`. Fails with the JSON reader's error, InvalidInput "the event is not
// an object" or "the event's {key} has the wrong type", or the failure of one of its words.
[[nodiscard]] Result<RealtimeEvent> parse_realtime_event(std::string_view text);

// RealtimeFinal: what a completed event said about the committed audio.
struct RealtimeFinal {
  std::string transcript;           // empty when the event had none
  std::vector<NemotronWord> words;  // starts counted from the first sample of the stretch; empty when it had none
};

struct RealtimeConnection;

// RealtimeStream: the stream's state. The fields are public so that the recognizer and tests can see them; only
// the operations below change them.
struct RealtimeStream {
  RealtimeStream(std::uint16_t port, std::string key);
  RealtimeStream(RealtimeStream&&) noexcept;
  RealtimeStream& operator=(RealtimeStream&&) noexcept;
  ~RealtimeStream();  // drops the connection (realtime_close)

  std::unique_ptr<RealtimeConnection> websocket;  // the open connection; null when none is open
  std::string language;                           // the language the open connection was configured with
  std::string interim_text;                       // the deltas of the open connection, joined in arrival order
  std::uint64_t stretch_start = 0;                // offset of the first sample of the stretch the connection serves
  std::uint64_t fed = 0;                          // offset just past the last sample sent on the connection
  std::string key;                                // the server's access key, a secret
  std::vector<float> recent;                      // the most recently pushed audio, at most kRealtimeRecentSamples
  std::uint64_t recent_start = 0;                 // offset of recent[0]
  std::chrono::nanoseconds final_wait = std::chrono::seconds(5);      // how long a final waits after the commit
  std::chrono::nanoseconds handshake_wait = std::chrono::seconds(5);  // how long the upgrade may take
  std::uint32_t failures = 0;  // failures in a row; the stream refuses to open at kRealtimeMaxFailures
  std::uint16_t port = 0;      // the server's port on 127.0.0.1
};

// is_open: whether a connection is open.
inline bool is_open(const RealtimeStream& stream) { return stream.websocket != nullptr; }

// realtime_push: one live block whose first sample is at `offset`. It joins `recent` (which starts again at
// `offset` when the block does not continue it, and keeps only the newest kRealtimeRecentSamples); with a
// connection open it is sent when it continues at `fed`, and otherwise the connection is closed (the next
// request opens a fresh one). A failed send closes the connection and counts a failure; nothing is returned.
void realtime_push(RealtimeStream& stream, std::uint64_t offset, std::span<const float> samples);

// realtime_interim: everything the deltas of the stretch's connection have said so far, after reading what the
// server sent until 1 ms passes without an event. Opens a connection for the stretch when none serves it (the
// configuration, the stretch, and the newer audio of `recent` as a catch-up). Fails with the error texts listed
// at realtime_final except "no final in time"; a failed read closes the connection and counts a failure.
[[nodiscard]] AsrResult<std::string> realtime_interim(RealtimeStream& stream, std::uint64_t offset,
                                                      std::span<const float> samples, std::string_view language);

// realtime_final: commits the stretch and waits up to `final_wait` for the completed event; the connection is
// closed afterwards in every case. Success sets `failures` to 0; every failure but the first one listed counts
// one. Fails with Message:
//   "realtime: the socket kept failing; recognizing each stretch on its own" (3 failures in a row; no attempt)
//   "realtime: unusable key" (a control character in the header value)
//   "realtime: the handshake did not finish" (no handshake answer within handshake_wait)
//   "realtime: {text}" (a connect, handshake, send or read error, or a server "error" event's message)
//   "realtime: server error" (an "error" event without a message)
//   "realtime: the stream closed" (the server closed the websocket)
//   "realtime: no final in time" (no completed event within final_wait)
[[nodiscard]] AsrResult<RealtimeFinal> realtime_final(RealtimeStream& stream, std::uint64_t offset,
                                                      std::span<const float> samples, std::string_view language);

// realtime_close: sends a close frame without a status code, gives the server up to 200 ms to end the connection,
// and drops it, ignoring errors. `recent`, `failures`, the key and the port stay.
void realtime_close(RealtimeStream& stream);

// realtime_reset: realtime_close, then `recent` emptied (its storage released), `recent_start` and `failures`
// set to 0: the stream is on again.
void realtime_reset(RealtimeStream& stream);

}  // namespace tavro::asr
