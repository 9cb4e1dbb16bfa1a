/*
 * Sorts sources by comparing the kind alone, so the device, app and recording fields never affect
 * either answer.
 */
#include "engine/records/audio_source.h"

namespace tavro::engine {

bool is_capture_source(const AudioSource& source) {
  return source.kind == AudioSourceKind::Microphone || source.kind == AudioSourceKind::SystemAudio ||
         source.kind == AudioSourceKind::App;
}

bool source_needs_own_thread(const AudioSource& source) { return source.kind == AudioSourceKind::App; }

}  // namespace tavro::engine
