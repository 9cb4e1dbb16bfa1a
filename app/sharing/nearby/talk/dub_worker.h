// The talk's voice worker: the body of the thread "tavro-talk-voice" that reads new talk lines aloud for the
// listeners who listen, as short WAV clips the listener page plays (16 kHz mono 16-bit, at most 20 s).
//
//   auto [tx, rx] = base::unbounded_channel<DubJob>();
//   spawn_thread({.name = "tavro-talk-voice"}, [=, rx = std::move(rx)]() mutable {
//     dub_worker(factory, std::move(rx), weak_server);
//   });
//   tx.send(DubJob{.text = "Hola.", .lang = "es", .line = 7});   // the room feed, never waiting
//
// The worker takes no lock while it speaks or writes a clip, and reaches the server only through its weak
// reference: it never keeps a stopped share alive.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/channel.h"
#include "sharing/nearby/nearby_server.h"
#include "sharing/nearby/talk/spoken_lines.h"

namespace tavro::app::sharing {

// clip_wav: the clip of `samples` at `rate`: resampled to kClipRate (clip_resample) unless the rate is 0 or
// already kClipRate, cut to kClipMaxSamples, written as 16-bit PCM (a non-finite sample as 0) behind the 44-byte
// header, whose sizes count the samples written.
std::shared_ptr<const std::vector<std::uint8_t>> clip_wav(std::span<const float> samples, std::uint32_t rate);

// dub_worker: makes its voice with `factory`, then until `jobs` closes: takes every job waiting, thins them
// (voice_queue_trim), speaks the oldest and hands its clip to the talk room (clip_store_put). A job its voice
// cannot speak is skipped. It ends, dropping what is left, when the channel closes or when, with a clip made, the
// server is gone or stopping.
void dub_worker(const VoiceFactory& factory, base::Receiver<DubJob> jobs, std::weak_ptr<NearbyServer> server);

}  // namespace tavro::app::sharing
