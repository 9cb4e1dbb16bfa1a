#include "core/state/my_speech.h"

#include "base/unicode.h"
#include "engine/languages/language_codes.h"

namespace tavro::app::core {

void read_aloud_queue(ReadAloudShared& shared, std::string_view text) {
  const std::string_view trimmed = base::trim_white_space(text);
  if (trimmed.empty()) return;
  {
    std::lock_guard lock(shared.mutex);
    shared.pending = std::string(trimmed);
  }
  shared.wake.notify_all();
}

void read_aloud_stop(ReadAloudShared& shared) {
  {
    std::lock_guard lock(shared.mutex);
    shared.stop = true;
    shared.pending.reset();
  }
  shared.wake.notify_all();
}

void read_aloud_revoke(ReadAloudShared& shared) {
  {
    std::lock_guard lock(shared.mutex);
    shared.revoked = true;
  }
  shared.wake.notify_all();
}

ReadAloudReader::~ReadAloudReader() {
  read_aloud_stop(*shared);
  if (end) end();
}

bool my_voice_speaking(const MySpeech& speech) {
  const std::shared_ptr<ReadAloudReader> reader = speech.reader->copy();
  return reader && reader->shared->own_voice_active.load();
}

void run_stop(MySpeechRun& run) {
  run.stop->store(true);
  run.stop->notify_all();
  run.thread.join();
}

MySpeech::~MySpeech() {
  std::optional<MySpeechRun> last;
  {
    std::lock_guard lock(run_mutex);
    last.swap(run);
  }
  if (last) run_stop(*last);
}

bool is_no_pack(const translate::LanguagePack& pack) { return pack.id == kNoPackId; }

bool my_speech_pack_update(Guarded<std::optional<translate::LanguagePack>>& slot, std::string_view language) {
  std::optional<translate::LanguagePack> found =
      engine::language_pack_for("ko", engine::LanguagePair{.source = std::string(language), .target = "ko"});
  if (!found) return false;
  return slot.with([&found](std::optional<translate::LanguagePack>& held) noexcept {
    if (held && held->id == found->id) return false;
    held = *found;
    return true;
  });
}

translate::LanguagePack my_speech_pack(const Guarded<std::optional<translate::LanguagePack>>& slot) {
  std::optional<translate::LanguagePack> held = slot.copy();
  if (held) return *held;
  translate::LanguagePack none;
  none.id = kNoPackId;
  return none;
}

}  // namespace tavro::app::core
