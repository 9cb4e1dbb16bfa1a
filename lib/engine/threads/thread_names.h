// The names of the live engine's threads, and the sentences of the starts that must not fail.
//
// The names are exact: tests and diagnostics find the threads by them in the thread registry, which keeps
// names longer than the system's 15 bytes whole. "reverse-check" is the only one without the "tavro-" prefix.
#pragma once

#include <string_view>

namespace tavro::engine {

// A session's joinable threads, in the order the start-up starts them.
inline constexpr std::string_view kSpeakersThread = "tavro-speakers";
inline constexpr std::string_view kNotesThread = "tavro-notes";
inline constexpr std::string_view kTranslateThread = "tavro-translate";
inline constexpr std::string_view kTranscribeThread = "tavro-transcribe";
inline constexpr std::string_view kListenThread = "tavro-listen";

// Threads started by the session's workers and by the application.
inline constexpr std::string_view kOthersThread = "tavro-others";
inline constexpr std::string_view kRefineDeviceThread = "tavro-refine-device";
inline constexpr std::string_view kRecognizersThread = "tavro-recognizers";
inline constexpr std::string_view kTranslateRestartThread = "tavro-translate-restart";
inline constexpr std::string_view kRetranslateThread = "tavro-retranslate";
inline constexpr std::string_view kRefineThread = "tavro-refine";
inline constexpr std::string_view kBoostRecognitionThread = "tavro-boost-recognition";
inline constexpr std::string_view kReverseThread = "tavro-reverse";
inline constexpr std::string_view kReverseCheckThread = "reverse-check";
inline constexpr std::string_view kKeptThread = "tavro-kept";
inline constexpr std::string_view kWatchThread = "tavro-watch";
inline constexpr std::string_view kPrepareThread = "tavro-prepare";
inline constexpr std::string_view kWarmThread = "tavro-warm";

// The sentences of the starts whose failure is fatal to their starter.
inline constexpr std::string_view kSpeakersStartFailed = "failed to start the speaker thread";
inline constexpr std::string_view kNotesStartFailed = "failed to start the notes thread";
inline constexpr std::string_view kOthersStartFailed = "failed to start the thread for the other side's lines";
inline constexpr std::string_view kTranslateStartFailed = "failed to start the translation thread";
inline constexpr std::string_view kTranscribeStartFailed = "failed to start the caption thread";
inline constexpr std::string_view kListenStartFailed = "failed to start the listening thread";
inline constexpr std::string_view kWatchStartFailed = "failed to start the watcher thread";

// The role names the three main workers report their failures with.
inline constexpr std::string_view kRecognitionRole = "recognition";
inline constexpr std::string_view kCaptionsRole = "captions";
inline constexpr std::string_view kTranslationRole = "translation";

}  // namespace tavro::engine
