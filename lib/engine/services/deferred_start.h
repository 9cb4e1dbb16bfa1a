// A thread started later by whoever wants it: the start-up packs everything the thread needs into a one-shot
// starter and hands it over; the caption worker starts "tavro-notes" when notes are taken and "tavro-others"
// when the other side's lines begin. The starters themselves are made in "engine/threads/deferred_starters.h".
#pragma once

#include <functional>
#include <utility>

#include "base/channel.h"
#include "base/error.h"
#include "base/thread.h"
#include "engine/services/notes.h"
#include "engine/services/other_side.h"

namespace tavro::engine {

// DeferredStarter: a one-shot start of a thread whose state the starter already holds, given the receiving end
// of its input when it starts.
template <class Input>
class DeferredStarter {
 public:
  using Start = std::function<Result<base::Thread>(base::Receiver<Input>)>;

  DeferredStarter() = default;
  explicit DeferredStarter(Start start) : start_(std::move(start)) {}

  // start: the started thread, reading `input`; fails with the thread's sentence when its start is refused
  // (`input` is then dropped), and with Internal "the thread was started already" after the first call (or for
  // an empty starter).
  [[nodiscard]] Result<base::Thread> start(base::Receiver<Input> input) {
    if (!start_) return fail(ErrorKind::Internal, "the thread was started already");
    Start once = std::move(start_);
    start_ = nullptr;
    return once(std::move(input));
  }

  // spent: true once started (or when empty).
  bool spent() const { return !start_; }

 private:
  Start start_;
};

using NotesStarter = DeferredStarter<NotesInput>;
using OthersStarter = DeferredStarter<OthersMessage>;

}  // namespace tavro::engine
