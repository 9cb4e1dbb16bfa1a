// Setting up a talk share: the languages its listeners may pick and those its voice can read aloud (learnt
// from a synthesizer made for the question and dropped), the Talk record, and the voice worker on
// "tavro-talk-voice". nearby_start runs them in that order: the preparation before the address is chosen, the
// build once the socket is bound, the worker once the server exists.
//
//   TalkVoicePlan plan = talk_prepare(pair, settings::dub_voice_config(settings, folder, catalogue), voices);
//   server->talk = talk_build(pair, plan.voiced, kMaxListeners);
//   if (plan.config) worker = voice_worker_start(factory_of(*plan.config), server, spawn);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.h"
#include "base/thread.h"
#include "engine/services/language_pair.h"
#include "settings/session/voice.h"
#include "sharing/nearby/nearby_server.h"
#include "sharing/nearby/spoken_lines.h"

namespace tavro::app::sharing {

// talk_voice_config: the speech configuration of the talk's voice plan: its voices, model folder, rate and
// quality; no device (the clips are played by the phones) and one voice for every speaker.
speech::VoiceConfig talk_voice_config(const settings::VoicePlan& plan);

// TalkVoicePlan: the translations the talk's voice can read, in offer order, and the voice configuration the
// worker makes its own voice from; none when it can read none (the talk then reads nothing aloud).
struct TalkVoicePlan {
  std::vector<std::string> voiced;
  std::optional<speech::VoiceConfig> config;
};

// talk_prepare: the offer's translations (not the original) that a synthesizer over `config` and `services`
// has a voice for. Never fails: a voice that cannot be made only leaves the list empty.
TalkVoicePlan talk_prepare(const engine::LanguagePair& pair, const speech::VoiceConfig& config,
                           const speech::SynthesizerServices& services);

// talk_build: the talk of `pair` (its offer taken again), voicing the translations of the offer named in
// `voiced`, with room for `max_listeners`: an empty room and an empty listener table.
std::shared_ptr<Talk> talk_build(const engine::LanguagePair& pair, const std::vector<std::string>& voiced,
                                 std::uint32_t max_listeners);

// VoiceWorker: the sending end of the talk voice worker's channel and its thread, which ends once the channel
// closes (after the clip it makes) and is joined by the share's stop.
struct VoiceWorker {
  base::Sender<DubJob> jobs;
  base::Thread thread;  // not joinable when the start was refused
};

// voice_worker_start: an unbounded channel and the thread "tavro-talk-voice" (started with `spawn`) running
// dub_worker with `factory`, the channel's receiving end and a weak reference to `server`. Answers the sending end
// even when the thread was refused: its jobs are then handed back and dropped.
VoiceWorker voice_worker_start(VoiceFactory factory, const std::shared_ptr<NearbyServer>& server,
                               const ThreadStart& spawn);

}  // namespace tavro::app::sharing
