// Loopback sources: the mixed sound of one process tree (Include: one application) or of every process
// outside the program's own tree (Exclude: the PC's sound without the program's own), as a capture source.
//
// A loopback records each application session (platform::AppAudio) whose process belongs to the chosen set,
// each on its own stream of 48 kHz 16-bit stereo, and mixes them ("audio/internal/mix.h"). It follows the
// sessions while it runs: streams open for sessions that start, close for sessions that end, and reopen for
// sessions that move to another device. Sessions without a known process count as outside every tree.
//
// It runs on its own thread, "tavro-audio-app", which waits at most 100 ms at a time for sound or changes,
// and hands the mixed sound to the capture's conversion (StreamFeed, then push_frames) without ever blocking
// on the frames channel. In Include mode it watches the tree's root process and sends SourceEnded on the
// capture's control channel once that process has ended (noticed within one turn through a process watch,
// else within about a second by looking at the process table). When the audio system cannot list the
// sessions any more it sends StreamFailed with the audio system's text. It sends nothing after it was told
// to stop. Dropping the OpenedSource (its stream) stops the thread and joins it.
//
//   auto source = tavro::audio::loopback_open(system, links, root_pid, LoopbackMode::Include, "Player", app);
//   if (!source) report(source.error().display());        // "app sound: ..."
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "audio/app_sound.h"
#include "audio/error.h"
#include "audio/source.h"

namespace tavro::audio {

// kLoopbackRate, kLoopbackChannels: what a loopback source delivers.
inline constexpr std::uint32_t kLoopbackRate = 48000;
inline constexpr std::uint16_t kLoopbackChannels = 2;

// kLoopbackNotOpened: the text of an opening that did not answer in time.
inline constexpr const char* kLoopbackNotOpened = "the sound server did not open the sound";

// loopback_open: a running loopback source of the tree of `pid` (Include) or of everything outside the tree
// of system.own_pid (Exclude; `pid` is not used), whose OpenedSource has `label` as its device name, rate
// 48000, 2 channels, no default device and `app` as its application record. It feeds `links`. Fails with
// UnsupportedRate "48000" when no converter can be made; otherwise with AppSound (Include) or
// PcSoundWithoutOwn (Exclude) carrying the audio system's text (it cannot be reached, or cannot watch or
// list sessions), "failed to start a thread", or kLoopbackNotOpened when the thread did not report within
// 11 s. After a failure the thread has been joined.
[[nodiscard]] AudioResult<OpenedSource> loopback_open(const AppSoundSystem& system, const SourceLinks& links,
                                                      std::uint32_t pid, LoopbackMode mode, const std::string& label,
                                                      std::optional<AppInfo> app);

}  // namespace tavro::audio
