/*
 * Runs the PulseAudio client on a threaded main loop and turns its callback-driven requests into
 * blocking calls with a time limit. Callers hold Core::Lock, connect, and wait in wait_for, which
 * gives up the lock while callbacks on the loop thread change state and signal. That lock also
 * guards the context, the watch list and the stream's fields. WatchHandle and RecordStream share
 * ownership of the Core and detach from it under the lock when destroyed. A ready flag in Core and
 * in RecordStream separates a failed attempt, returned as an error, from a later loss, reported by
 * callback.
 */
#include "platform/linux/pulse_core.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/text.h"

namespace tavro::platform::pulse {

Error unavailable(std::string text) { return Error{ErrorKind::Unavailable, std::move(text)}; }

Error not_found() { return Error{ErrorKind::NotFound, text_of(pa_strerror(PA_ERR_NOENTITY))}; }

// Null becomes an empty string; callers rely on that for names the server may leave out, such as a
// default device.
std::string text_of(const char* s) { return s ? base::utf8_lossy(s) : std::string(); }

// The NE formats have the machine's own byte order. I24 asks for 24 bits in a 32-bit word, so 4
// bytes a sample and not the packed 3.
std::optional<pa_sample_format_t> request_for(SampleFormat format) {
  switch (format) {
    case SampleFormat::U8: return PA_SAMPLE_U8;
    case SampleFormat::I16: return PA_SAMPLE_S16NE;
    case SampleFormat::I24: return PA_SAMPLE_S24_32NE;
    case SampleFormat::I32: return PA_SAMPLE_S32NE;
    case SampleFormat::F32: return PA_SAMPLE_FLOAT32NE;
    default: return std::nullopt;
  }
}

// A loop that cannot be created or started leaves loop_ null; connect then turns that into an
// error on each call.
Core::Core(PulseOptions options, pa_subscription_mask_t mask) : options_(std::move(options)), mask_(mask) {
  loop_ = pa_threaded_mainloop_new();
  if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
  }
}

Core::~Core() {
  if (!loop_) return;
  {
    // This scope must end before the stop below, which waits for the loop thread to finish; that
    // thread needs the lock to get there.
    Lock lock(*this);
    drop_context();
  }
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

// The loop thread already holds the lock while it runs callbacks, so code called from one takes
// nothing here and owned_ stays false. A null loop_ is skipped too, which lets callers reach
// connect and get its error.
Core::Lock::Lock(Core& core) : loop_(core.loop_), owned_(loop_ && !pa_threaded_mainloop_in_thread(loop_)) {
  if (owned_) pa_threaded_mainloop_lock(loop_);
}

Core::Lock::~Lock() {
  if (owned_) pa_threaded_mainloop_unlock(loop_);
}

// Reads the error kept in the context, so it has to be called before drop_context; afterwards it
// gives the fixed text.
std::string Core::last_error() const {
  return context_ ? text_of(pa_strerror(pa_context_errno(context_))) : "the audio server is not connected";
}

// The 0 means not waiting for a woken thread to respond. A waiter resumes once the loop thread
// releases the lock, and then tests its own condition.
void Core::signal() { pa_threaded_mainloop_signal(loop_, 0); }

// The caller must hold the lock and be off the loop thread: pa_threaded_mainloop_wait releases the
// lock so that callbacks can run, and on the loop thread it would block those very callbacks.
// done() is tested again after a wake-up, because signal() also wakes waiters for unrelated
// events.
bool Core::wait_for(const std::function<bool()>& done) {
  if (done()) return true;
  bool expired = false;
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  timeval tv;
  pa_gettimeofday(&tv);
  // The timer takes a point in time, not a duration: the default timeout of 5 s is added to the
  // present as 5000000 microseconds.
  pa_timeval_add(
      &tv, static_cast<pa_usec_t>(std::chrono::duration_cast<std::chrono::microseconds>(options_.timeout).count()));
  struct Expiry {
    Core* core;
    bool* expired;
  } expiry{this, &expired};
  pa_time_event* timer = api->time_new(
      api, &tv,
      [](pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
        auto* e = static_cast<Expiry*>(userdata);
        *e->expired = true;
        e->core->signal();
      },
      &expiry);
  while (!done() && !expired) pa_threaded_mainloop_wait(loop_);
  // The timer's callback writes to expired in this stack frame, so it must be gone before the
  // function returns.
  if (timer) api->time_free(timer);
  // Asks once more instead of returning !expired, so an answer that came in together with the
  // timeout still counts.
  return done();
}

// Takes over the reference to op and releases it whatever the outcome. A null op means the library
// refused to start the request. An operation cancelled by a broken connection is no longer
// running, so it counts as finished but not done and yields the context's error.
Result<void> Core::run(pa_operation* op) {
  if (!op) return std::unexpected(unavailable(last_error()));
  bool finished = wait_for([&] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
  const bool done = finished && pa_operation_get_state(op) == PA_OPERATION_DONE;
  // Once cancelled, the operation no longer calls back, so it cannot write to the caller's state
  // struct after run has returned.
  if (!finished) pa_operation_cancel(op);
  pa_operation_unref(op);
  if (!finished) return std::unexpected(unavailable("the audio server did not answer in time"));
  if (!done) return std::unexpected(unavailable(last_error()));
  return {};
}

// Called with the lock held. A ready context returns at once; otherwise the old one is dropped and
// a new one made, which is how a server that went away is found again.
Result<void> Core::connect() {
  if (!loop_) return std::unexpected(unavailable("the audio client could not start"));
  if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY) return {};
  drop_context();
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), options_.client_name.c_str());
  if (!context_) return std::unexpected(unavailable("the audio client could not start"));
  pa_context_set_state_callback(context_, &Core::on_state, this);
  const char* server = options_.server.empty() ? nullptr : options_.server.c_str();
  // NOAUTOSPAWN keeps the library from starting a daemon itself, and a null server name leaves the
  // choice to its defaults.
  if (pa_context_connect(context_, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    auto error = unavailable(last_error());
    drop_context();
    return std::unexpected(error);
  }
  // Intermediate states such as authorizing keep the wait going; it ends at ready, or at failed or
  // terminated, where IS_GOOD is false.
  bool settled = wait_for([&] {
    auto state = pa_context_get_state(context_);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  });
  if (!settled || pa_context_get_state(context_) != PA_CONTEXT_READY) {
    // The text is taken before drop_context discards the context that holds the error code.
    auto error = unavailable(settled ? last_error() : "the audio server did not answer in time");
    drop_context();
    return std::unexpected(error);
  }
  // Set this late so that on_state does not tell watchers about losing a connection that was never
  // established.
  ready_ = true;
  pa_context_set_subscribe_callback(context_, &Core::on_event, this);
  // A subscription belongs to its context and is renewed with each new one. watches_ survives
  // drop_context, so existing watches hear events again after a reconnect.
  if (auto subscribed = run(pa_context_subscribe(context_, mask_, &Core::on_success, this)); !subscribed) {
    drop_context();
    return subscribed;
  }
  return {};
}

void Core::add_watch(Watch* watch) { watches_.push_back(watch); }

void Core::remove_watch(Watch* watch) { std::erase(watches_, watch); }

void Core::on_success(pa_context*, int, void* core) { static_cast<Core*>(core)->signal(); }

void Core::on_event(pa_context*, pa_subscription_event_type_t type, uint32_t index, void* userdata) {
  auto* core = static_cast<Core*>(userdata);
  for (Watch* watch : std::vector<Watch*>(core->watches_)) {
    if (watch->on_event) watch->on_event(type, index);
  }
}

void Core::on_state(pa_context* c, void* userdata) {
  auto* core = static_cast<Core*>(userdata);
  // Wakes connect, which examines the state itself. The lines below concern an established
  // connection that broke.
  core->signal();
  if (!core->ready_ || PA_CONTEXT_IS_GOOD(pa_context_get_state(c))) return;
  // Cleared before the watchers run, so one loss is reported once.
  core->ready_ = false;
  for (Watch* watch : std::vector<Watch*>(core->watches_)) {
    if (watch->on_lost) watch->on_lost();
  }
}

void Core::drop_context() {
  ready_ = false;
  if (!context_) return;
  // The callbacks go first because disconnecting changes the state, and on_state would otherwise
  // run for a deliberate close.
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_set_subscribe_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

WatchHandle::WatchHandle(std::shared_ptr<Core> core, Core::Watch watch)
    : core_(std::move(core)), watch_(std::move(watch)) {}

WatchHandle::~WatchHandle() {
  // Declared before the lock and so destroyed after its release: what the callbacks captured is
  // destroyed without the lock held.
  Core::Watch released;
  Core::Lock lock(*core_);
  if (attached_) core_->remove_watch(&watch_);
  released = std::move(watch_);
}

Result<void> WatchHandle::attach() {
  Core::Lock lock(*core_);
  TAVRO_TRY(core_->connect());
  // The Core keeps a pointer to this member, so the handle must stay at its address until its
  // destructor removes it. A failed connect returns before this and leaves nothing registered.
  core_->add_watch(&watch_);
  attached_ = true;
  return {};
}

RecordStream::RecordStream(std::shared_ptr<Core> core, StreamCallbacks callbacks)
    : core_(std::move(core)), callbacks_(std::move(callbacks)) {}

RecordStream::~RecordStream() {
  // Outlives the locked scope below, so the callbacks' captures are destroyed after the lock is
  // released.
  StreamCallbacks released;
  {
    Core::Lock lock(*core_);
    disconnect_stream();
    released = std::move(callbacks_);
    // A moved-from std::function has an unspecified state; this makes the callbacks definitely
    // empty.
    callbacks_ = {};
  }
}

namespace {

// record_attr: a record stream's buffering: buffers of `fragsize` bytes, the server's choice for the rest.
pa_buffer_attr record_attr(std::uint32_t fragsize) {
  pa_buffer_attr attr;
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = static_cast<uint32_t>(-1);
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = static_cast<uint32_t>(-1);
  attr.fragsize = fragsize;
  return attr;
}

}  // namespace

// Needs the lock held and a connected context. It blocks until the server accepts or refuses the
// stream, and its failure paths leave stream_ null.
Result<void> RecordStream::connect(const std::string& source, const pa_sample_spec& sample_format,
                                   const pa_channel_map& map, std::optional<std::uint32_t> monitor_of) {
  stream_ = pa_stream_new(core_->context(), "Tavro capture", &sample_format, &map);
  if (!stream_) return std::unexpected(unavailable(core_->last_error()));
  // Narrows the recording of a monitor to a single sink input; the library accepts this only
  // before the stream is connected.
  if (monitor_of && pa_stream_set_monitor_stream(stream_, *monitor_of) < 0) {
    auto error = unavailable(core_->last_error());
    disconnect_stream();
    return std::unexpected(error);
  }
  // Registered before connecting, so that on_state can signal the wait below.
  pa_stream_set_state_callback(stream_, &RecordStream::on_state, this);
  pa_stream_set_read_callback(stream_, &RecordStream::on_read, this);
  pa_stream_set_overflow_callback(stream_, &RecordStream::on_overflow, this);
  // Short buffers to begin with (pulse_fragments.h: longer ones while the sound is digital silence).
  pace_.emplace(pa_bytes_per_second(&sample_format));
  frame_bytes_ = pa_frame_size(&sample_format);
  const pa_buffer_attr attr = record_attr(pace_->fragment_bytes(frame_bytes_));
  // ADJUST_LATENCY lets the server fit the device's latency to the fragment size. DONT_MOVE makes
  // the stream fail when its source goes, instead of continuing on another one.
  auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
  if (pa_stream_connect_record(stream_, source.c_str(), &attr, flags) < 0) {
    auto error = unavailable(core_->last_error());
    disconnect_stream();
    return std::unexpected(error);
  }
  bool settled = core_->wait_for([&] {
    auto state = pa_stream_get_state(stream_);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
  });
  if (!settled || pa_stream_get_state(stream_) != PA_STREAM_READY) {
    auto error = unavailable(settled ? core_->last_error() : "the audio server did not answer in time");
    disconnect_stream();
    return std::unexpected(error);
  }
  // From here on deliver passes data on and on_state reports failures; until now a failure was
  // this function's return value.
  ready_ = true;
  return {};
}

void RecordStream::disconnect_stream() {
  if (!stream_) return;
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_read_callback(stream_, nullptr, nullptr);
  pa_stream_set_overflow_callback(stream_, nullptr, nullptr);
  // A stream that was never connected, or has failed or ended, has nothing to disconnect and is
  // just released.
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
}

void RecordStream::problem(bool xrun, std::string text) {
  if (callbacks_.on_problem) callbacks_.on_problem(StreamProblem{xrun, std::move(text)});
}

void RecordStream::on_state(pa_stream* s, void* userdata) {
  auto* self = static_cast<RecordStream*>(userdata);
  self->core_->signal();
  auto state = pa_stream_get_state(s);
  // failed_ limits this to one report and also stops deliver.
  if (self->ready_ && !self->failed_ && !PA_STREAM_IS_GOOD(state)) {
    self->failed_ = true;
    self->problem(false, self->core_->last_error());
  }
}

void RecordStream::on_overflow(pa_stream*, void* userdata) {
  // An overrun loses data but does not end the stream: failed_ stays as it is and later buffers
  // are still delivered.
  static_cast<RecordStream*>(userdata)->problem(true, "overrun");
}

void RecordStream::on_read(pa_stream* s, size_t, void* userdata) {
  auto* self = static_cast<RecordStream*>(userdata);
  // One callback can stand for several fragments, so the loop drains them. A peek of 0 bytes means
  // nothing is there and must not be dropped, whereas null data with a length is a hole and is
  // dropped like a fragment.
  while (pa_stream_readable_size(s) > 0) {
    const void* data = nullptr;
    size_t bytes = 0;
    if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) return;
    const std::byte* delivered = static_cast<const std::byte*>(data);
    if (!data) {
      // A hole (data the server lost): silence of the same length keeps the timeline.
      self->silence_.assign(bytes, std::byte{0});
      delivered = self->silence_.data();
    }
    self->deliver(delivered, bytes);
    if (self->pace_ && self->pace_->heard(std::span(delivered, bytes))) self->ask_for_fragments();
    // The peeked memory is valid until this drop, so both deliver and heard have to come before
    // it.
    pa_stream_drop(s);
  }
}

// Called from on_read on the loop thread, where waiting for the operation would block the loop
// that has to complete it.
void RecordStream::ask_for_fragments() {
  if (!stream_ || !ready_ || failed_) return;
  const pa_buffer_attr attr = record_attr(pace_->fragment_bytes(frame_bytes_));
  // Asked for and not waited on: the buffers after the server's answer have the new length. A refusal keeps the
  // old length, which reads the same sound.
  if (pa_operation* op = pa_stream_set_buffer_attr(stream_, &attr, nullptr, nullptr)) pa_operation_unref(op);
}

void RecordStream::deliver(const std::byte* data, std::size_t bytes) {
  // Buffers that come before connect has finished or after a failure are discarded here, though
  // on_read still consumes them. The span passed on is valid for the duration of the call alone.
  if (!ready_ || failed_ || !callbacks_.on_data) return;
  callbacks_.on_data(std::span<const std::byte>(data, bytes));
}

}  // namespace tavro::platform::pulse
