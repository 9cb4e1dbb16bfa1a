#include "platform/linux/pulse_audio.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "base/text.h"

namespace tavro::platform {
namespace {

Error unavailable(std::string text) { return Error{ErrorKind::Unavailable, std::move(text)}; }

std::string text_of(const char* s) { return s ? base::utf8_lossy(s) : std::string(); }

// The SampleFormat a server format reaches a buffer as. request_for gives the format a stream then asks
// for: the server converts only where the two differ, and only losslessly.
std::optional<SampleFormat> choose_format(pa_sample_format_t server) {
  switch (server) {
    case PA_SAMPLE_U8: return SampleFormat::U8;
    case PA_SAMPLE_ALAW:
    case PA_SAMPLE_ULAW:
    case PA_SAMPLE_S16LE:
    case PA_SAMPLE_S16BE: return SampleFormat::I16;
    case PA_SAMPLE_FLOAT32LE:
    case PA_SAMPLE_FLOAT32BE: return SampleFormat::F32;
    case PA_SAMPLE_S32LE:
    case PA_SAMPLE_S32BE: return SampleFormat::I32;
    case PA_SAMPLE_S24LE:
    case PA_SAMPLE_S24BE:
    case PA_SAMPLE_S24_32LE:
    case PA_SAMPLE_S24_32BE: return SampleFormat::I24;
    default: return std::nullopt;
  }
}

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

// Core: the threaded main loop and the context, shared by the AudioSystem, its streams and its watches.
class Core {
 public:
  struct Watch {
    std::function<void(AudioChange)> on_change;
  };

  explicit Core(PulseOptions options) : options_(std::move(options)) {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
      pa_threaded_mainloop_free(loop_);
      loop_ = nullptr;
    }
  }

  ~Core() {
    if (!loop_) return;
    {
      Lock lock(*this);
      drop_context();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }

  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // Lock: the main loop's lock; not taken again on the loop's own thread (callbacks already hold it).
  class Lock {
   public:
    explicit Lock(Core& core) : loop_(core.loop_), owned_(loop_ && !pa_threaded_mainloop_in_thread(loop_)) {
      if (owned_) pa_threaded_mainloop_lock(loop_);
    }
    ~Lock() {
      if (owned_) pa_threaded_mainloop_unlock(loop_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
    bool owned_;
  };

  pa_threaded_mainloop* loop() const { return loop_; }
  pa_context* context() const { return context_; }
  const PulseOptions& options() const { return options_; }

  std::string last_error() const {
    return context_ ? text_of(pa_strerror(pa_context_errno(context_))) : "the audio server is not connected";
  }

  void signal() { pa_threaded_mainloop_signal(loop_, 0); }

  // wait_for: waits on the loop until done() holds or the timeout passes; returns done(). Requires the lock,
  // off the loop's thread.
  bool wait_for(const std::function<bool()>& done) {
    if (done()) return true;
    bool expired = false;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    timeval tv;
    pa_gettimeofday(&tv);
    pa_timeval_add(&tv, static_cast<pa_usec_t>(
                            std::chrono::duration_cast<std::chrono::microseconds>(options_.timeout).count()));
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
    if (timer) api->time_free(timer);
    return done();
  }

  // run: waits for an operation to finish. Requires the lock.
  Result<void> run(pa_operation* op) {
    if (!op) return std::unexpected(unavailable(last_error()));
    bool finished = wait_for([&] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
    const bool done = finished && pa_operation_get_state(op) == PA_OPERATION_DONE;
    if (!finished) pa_operation_cancel(op);
    pa_operation_unref(op);
    if (!finished) return std::unexpected(unavailable("the audio server did not answer in time"));
    if (!done) return std::unexpected(unavailable(last_error()));
    return {};
  }

  // connect: makes sure the context is ready, making a new one when the last one failed. Requires the lock.
  Result<void> connect() {
    if (!loop_) return std::unexpected(unavailable("the audio client could not start"));
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY) return {};
    drop_context();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), options_.client_name.c_str());
    if (!context_) return std::unexpected(unavailable("the audio client could not start"));
    pa_context_set_state_callback(context_, [](pa_context*, void* core) { static_cast<Core*>(core)->signal(); }, this);
    const char* server = options_.server.empty() ? nullptr : options_.server.c_str();
    if (pa_context_connect(context_, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      auto error = unavailable(last_error());
      drop_context();
      return std::unexpected(error);
    }
    bool settled = wait_for([&] {
      auto state = pa_context_get_state(context_);
      return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (!settled || pa_context_get_state(context_) != PA_CONTEXT_READY) {
      auto error = unavailable(settled ? last_error() : "the audio server did not answer in time");
      drop_context();
      return std::unexpected(error);
    }
    pa_context_set_subscribe_callback(context_, &Core::on_event, this);
    auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                    PA_SUBSCRIPTION_MASK_SERVER);
    if (auto subscribed = run(pa_context_subscribe(context_, mask, &Core::on_success, this)); !subscribed) {
      drop_context();
      return subscribed;
    }
    return {};
  }

  // Watches are registered and called under the lock.
  void add_watch(Watch* watch) { watches_.push_back(watch); }
  void remove_watch(Watch* watch) { std::erase(watches_, watch); }

  static void on_success(pa_context*, int, void* core) { static_cast<Core*>(core)->signal(); }

 private:
  static void on_event(pa_context*, pa_subscription_event_type_t type, uint32_t, void* userdata) {
    auto* core = static_cast<Core*>(userdata);
    auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    AudioChange change = facility == PA_SUBSCRIPTION_EVENT_SERVER ? AudioChange::Defaults : AudioChange::Devices;
    for (Watch* watch : std::vector<Watch*>(core->watches_)) {
      if (watch->on_change) watch->on_change(change);
    }
  }

  void drop_context() {
    if (!context_) return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }

  PulseOptions options_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  std::vector<Watch*> watches_;
};

// Stream: one record stream; its callbacks run on the loop's thread with the lock held.
class Stream final : public AudioStream {
 public:
  Stream(std::shared_ptr<Core> core, StreamCallbacks callbacks)
      : core_(std::move(core)), callbacks_(std::move(callbacks)) {}

  ~Stream() override {
    StreamCallbacks released;
    {
      Core::Lock lock(*core_);
      detach();
      released = std::move(callbacks_);
      callbacks_ = {};
    }
  }

  // connect: connects the stream to `source` and waits until it runs. Requires the lock.
  Result<void> connect(const std::string& source, const pa_sample_spec& spec, const pa_channel_map& map) {
    stream_ = pa_stream_new(core_->context(), "Tavro capture", &spec, &map);
    if (!stream_) return std::unexpected(unavailable(core_->last_error()));
    pa_stream_set_state_callback(stream_, &Stream::on_state, this);
    pa_stream_set_read_callback(stream_, &Stream::on_read, this);
    pa_stream_set_overflow_callback(stream_, &Stream::on_overflow, this);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(20 * PA_USEC_PER_MSEC, &spec));  // 20 ms buffers
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, source.c_str(), &attr, flags) < 0) {
      auto error = unavailable(core_->last_error());
      detach();
      return std::unexpected(error);
    }
    bool settled = core_->wait_for([&] {
      auto state = pa_stream_get_state(stream_);
      return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (!settled || pa_stream_get_state(stream_) != PA_STREAM_READY) {
      auto error = unavailable(settled ? core_->last_error() : "the audio server did not answer in time");
      detach();
      return std::unexpected(error);
    }
    ready_ = true;
    return {};
  }

 private:
  void detach() {
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_overflow_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }

  void problem(bool xrun, std::string text) {
    if (callbacks_.on_problem) callbacks_.on_problem(StreamProblem{xrun, std::move(text)});
  }

  static void on_state(pa_stream* s, void* userdata) {
    auto* self = static_cast<Stream*>(userdata);
    self->core_->signal();
    auto state = pa_stream_get_state(s);
    if (self->ready_ && !self->failed_ && !PA_STREAM_IS_GOOD(state)) {
      self->failed_ = true;
      self->problem(false, self->core_->last_error());
    }
  }

  static void on_overflow(pa_stream*, void* userdata) { static_cast<Stream*>(userdata)->problem(true, "overrun"); }

  static void on_read(pa_stream* s, size_t, void* userdata) {
    auto* self = static_cast<Stream*>(userdata);
    while (pa_stream_readable_size(s) > 0) {
      const void* data = nullptr;
      size_t bytes = 0;
      if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) return;
      if (data) {
        self->deliver(static_cast<const std::byte*>(data), bytes);
      } else {
        // A hole (data the server lost): silence of the same length keeps the timeline.
        self->silence_.assign(bytes, std::byte{0});
        self->deliver(self->silence_.data(), bytes);
      }
      pa_stream_drop(s);
    }
  }

  void deliver(const std::byte* data, std::size_t bytes) {
    if (!ready_ || failed_ || !callbacks_.on_data) return;
    callbacks_.on_data(std::span<const std::byte>(data, bytes));
  }

  std::shared_ptr<Core> core_;
  StreamCallbacks callbacks_;
  pa_stream* stream_ = nullptr;
  bool ready_ = false;
  bool failed_ = false;
  std::vector<std::byte> silence_;
};

class WatchHandle final : public AudioWatch {
 public:
  WatchHandle(std::shared_ptr<Core> core, std::function<void(AudioChange)> on_change) : core_(std::move(core)) {
    watch_.on_change = std::move(on_change);
  }
  ~WatchHandle() override {
    std::function<void(AudioChange)> released;
    Core::Lock lock(*core_);
    core_->remove_watch(&watch_);
    released = std::move(watch_.on_change);
  }
  Core::Watch* watch() { return &watch_; }

 private:
  std::shared_ptr<Core> core_;
  Core::Watch watch_;
};

struct DeviceInfo {
  std::string id;
  std::string name;
  pa_sample_spec spec{};
  pa_channel_map map{};
  std::string monitor_source;  // sinks: the source that records what they play
  bool is_monitor = false;     // sources: the monitor of a sink
};

template <class Info>
DeviceInfo device_info(const Info* i) {
  DeviceInfo d;
  d.id = text_of(i->name);
  d.name = text_of(i->description);
  d.spec = i->sample_spec;
  d.map = i->channel_map;
  return d;
}

struct ListState {
  Core* core;
  std::vector<DeviceInfo> devices;
  bool failed = false;
};

void on_source(pa_context*, const pa_source_info* i, int eol, void* userdata) {
  auto* state = static_cast<ListState*>(userdata);
  if (eol != 0) {
    state->failed = state->failed || eol < 0;
    state->core->signal();
    return;
  }
  auto d = device_info(i);
  d.is_monitor = i->monitor_of_sink != PA_INVALID_INDEX;
  state->devices.push_back(std::move(d));
}

void on_sink(pa_context*, const pa_sink_info* i, int eol, void* userdata) {
  auto* state = static_cast<ListState*>(userdata);
  if (eol != 0) {
    state->failed = state->failed || eol < 0;
    state->core->signal();
    return;
  }
  auto d = device_info(i);
  d.monitor_source = text_of(i->monitor_source_name);
  state->devices.push_back(std::move(d));
}

class PulseAudioSystem final : public AudioSystem {
 public:
  explicit PulseAudioSystem(PulseOptions options) : core_(std::make_shared<Core>(std::move(options))) {}

  Result<std::vector<AudioDevice>> devices(AudioDirection direction) override {
    Core::Lock lock(*core_);
    auto all = list_locked(direction);
    if (!all) return std::unexpected(all.error());
    std::vector<AudioDevice> out;
    for (auto& d : *all) {
      if (!d.is_monitor) out.push_back({std::move(d.id), std::move(d.name)});
    }
    return out;
  }

  Result<std::optional<AudioDevice>> default_device(AudioDirection direction) override {
    Core::Lock lock(*core_);
    auto name = default_name_locked(direction);
    if (!name) return std::unexpected(name.error());
    if (name->empty()) return std::optional<AudioDevice>();
    auto info = find_locked(direction, *name);
    if (!info) return std::unexpected(info.error());
    if (!*info) return std::optional<AudioDevice>();  // named by the server but gone already
    return std::optional<AudioDevice>(AudioDevice{(*info)->id, (*info)->name});
  }

  Result<StreamFormat> default_format(AudioDirection direction, const std::string& device_id) override {
    Core::Lock lock(*core_);
    auto info = find_locked(direction, device_id);
    if (!info) return std::unexpected(info.error());
    if (!*info) return std::unexpected(Error{ErrorKind::NotFound, text_of(pa_strerror(PA_ERR_NOENTITY))});
    const pa_sample_spec& spec = (*info)->spec;
    auto choice = choose_format(spec.format);
    if (!choice) return std::unexpected(unavailable(text_of(pa_strerror(PA_ERR_NOTSUPPORTED))));
    return StreamFormat{*choice, spec.channels, spec.rate};
  }

  Result<std::unique_ptr<AudioStream>> open_stream(AudioDirection direction, const std::string& device_id,
                                                   const StreamFormat& format, StreamCallbacks callbacks) override {
    auto stream = std::make_unique<Stream>(core_, std::move(callbacks));
    Core::Lock lock(*core_);
    auto request = request_for(format.format);
    if (!request) {
      return std::unexpected(unavailable("the audio server cannot deliver " +
                                         std::string(sample_format_name(format.format)) + " samples"));
    }
    pa_sample_spec spec{*request, format.rate, static_cast<uint8_t>(std::min<std::uint16_t>(format.channels, 255))};
    if (format.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&spec)) {
      return std::unexpected(unavailable(text_of(pa_strerror(PA_ERR_INVALID))));
    }
    auto info = find_locked(direction, device_id);
    if (!info) return std::unexpected(info.error());
    if (!*info) return std::unexpected(Error{ErrorKind::NotFound, text_of(pa_strerror(PA_ERR_NOENTITY))});
    std::string source = direction == AudioDirection::Output ? (*info)->monitor_source : (*info)->id;
    // An empty name would make the server pick its default source.
    if (source.empty()) return std::unexpected(Error{ErrorKind::NotFound, text_of(pa_strerror(PA_ERR_NOENTITY))});
    pa_channel_map map = (*info)->map;
    if (map.channels != spec.channels && !pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT)) {
      pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    }
    if (auto connected = stream->connect(source, spec, map); !connected) return std::unexpected(connected.error());
    return std::unique_ptr<AudioStream>(std::move(stream));
  }

  Result<std::unique_ptr<AudioWatch>> watch(std::function<void(AudioChange change)> on_change) override {
    auto handle = std::make_unique<WatchHandle>(core_, std::move(on_change));
    Core::Lock lock(*core_);
    if (auto connected = core_->connect(); !connected) return std::unexpected(connected.error());
    core_->add_watch(handle->watch());
    return std::unique_ptr<AudioWatch>(std::move(handle));
  }

 private:
  Result<std::vector<DeviceInfo>> list_locked(AudioDirection direction) {
    if (auto connected = core_->connect(); !connected) return std::unexpected(connected.error());
    ListState state{core_.get(), {}, false};
    pa_context* c = core_->context();
    auto ran = core_->run(direction == AudioDirection::Input ? pa_context_get_source_info_list(c, on_source, &state)
                                                             : pa_context_get_sink_info_list(c, on_sink, &state));
    if (!ran) return std::unexpected(ran.error());
    if (state.failed) return std::unexpected(unavailable(core_->last_error()));
    return std::move(state.devices);
  }

  // find_locked: the device with that name; nullopt when there is none.
  Result<std::optional<DeviceInfo>> find_locked(AudioDirection direction, const std::string& id) {
    if (auto connected = core_->connect(); !connected) return std::unexpected(connected.error());
    ListState state{core_.get(), {}, false};
    pa_context* c = core_->context();
    auto ran = core_->run(direction == AudioDirection::Input
                              ? pa_context_get_source_info_by_name(c, id.c_str(), on_source, &state)
                              : pa_context_get_sink_info_by_name(c, id.c_str(), on_sink, &state));
    if (!ran) return std::unexpected(ran.error());
    if (state.devices.empty()) {
      // A name the server does not know answers an error; anything else is a real failure.
      if (state.failed && pa_context_errno(c) != PA_ERR_NOENTITY) return std::unexpected(unavailable(core_->last_error()));
      return std::optional<DeviceInfo>();
    }
    return std::optional<DeviceInfo>(std::move(state.devices.front()));
  }

  // default_name_locked: the server's default source or sink name; empty when it has none.
  Result<std::string> default_name_locked(AudioDirection direction) {
    if (auto connected = core_->connect(); !connected) return std::unexpected(connected.error());
    struct State {
      Core* core;
      AudioDirection direction;
      std::string name;
    } state{core_.get(), direction, {}};
    auto ran = core_->run(pa_context_get_server_info(
        core_->context(),
        [](pa_context*, const pa_server_info* i, void* userdata) {
          auto* s = static_cast<State*>(userdata);
          if (i) s->name = text_of(s->direction == AudioDirection::Input ? i->default_source_name : i->default_sink_name);
          s->core->signal();
        },
        &state));
    if (!ran) return std::unexpected(ran.error());
    return std::move(state.name);
  }

  std::shared_ptr<Core> core_;
};

}  // namespace

std::unique_ptr<AudioSystem> pulse_audio_system(PulseOptions options) {
  return std::make_unique<PulseAudioSystem>(std::move(options));
}

}  // namespace tavro::platform
