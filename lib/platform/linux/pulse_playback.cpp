/*
 * Plays sound through PulseAudio sinks and answers questions about them, with a sink's name
 * serving as the device id. Each public call takes the core's lock and looks the sink up, which
 * also connects the context; the open calls then create a stream on it. A render stream starts
 * corked: its user writes as room allows and then starts it. A converted stream plays at once and
 * pulls float samples from a callback on the loop's thread. Both keep the shared core alive and
 * drop their stream under its lock, so library callbacks cannot reach a destroyed object.
 */
#include "platform/linux/pulse_playback.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include <pulse/pulseaudio.h>

#include "platform/linux/pulse_core.h"

namespace tavro::platform {
namespace {

using pulse::Core;
using pulse::text_of;
using pulse::unavailable;

// The fill asked of the server: 15,360 bytes, or 1,920 frames, for 48 kHz stereo float.
constexpr pa_usec_t kBufferTime = 40 * PA_USEC_PER_MSEC;

struct SinkInfo {
  std::string id;
  std::string name;
  pa_sample_spec samples{};
  pa_channel_map map{};
  std::string form_factor;
};

// Copies what is needed out of the library's struct, whose pointers are valid only during the info
// callback. A sink without the form factor property gets an empty string.
SinkInfo sink_info(const pa_sink_info& i) {
  SinkInfo info;
  info.id = text_of(i.name);
  info.name = text_of(i.description);
  info.samples = i.sample_spec;
  info.map = i.channel_map;
  info.form_factor = text_of(pa_proplist_gets(i.proplist, PA_PROP_DEVICE_FORM_FACTOR));
  return info;
}

using SinkList = pulse::InfoList<pa_sink_info>;

// Big-endian and other formats come out as Other, which server_format turns into nullopt, so
// open_render refuses them.
DeviceEncoding encoding_of(pa_sample_format_t format) {
  switch (format) {
    case PA_SAMPLE_FLOAT32LE: return DeviceEncoding::F32;
    case PA_SAMPLE_S16LE: return DeviceEncoding::S16;
    case PA_SAMPLE_S24LE: return DeviceEncoding::S24;
    case PA_SAMPLE_S32LE: return DeviceEncoding::S32;
    default: return DeviceEncoding::Other;
  }
}

std::optional<pa_sample_format_t> server_format(DeviceEncoding encoding) {
  switch (encoding) {
    case DeviceEncoding::F32: return PA_SAMPLE_FLOAT32LE;
    case DeviceEncoding::S16: return PA_SAMPLE_S16LE;
    case DeviceEncoding::S24: return PA_SAMPLE_S24LE;
    case DeviceEncoding::S32: return PA_SAMPLE_S32LE;
    case DeviceEncoding::Other: return std::nullopt;
  }
  return std::nullopt;
}

// Mono counts as front centre. An AUX channel adds no bit at all, while a named position without a
// bit of its own here becomes kSpeakerOther.
std::uint32_t speaker_bit(pa_channel_position_t position) {
  switch (position) {
    case PA_CHANNEL_POSITION_FRONT_LEFT: return kSpeakerFrontLeft;
    case PA_CHANNEL_POSITION_FRONT_RIGHT: return kSpeakerFrontRight;
    case PA_CHANNEL_POSITION_MONO:
    case PA_CHANNEL_POSITION_FRONT_CENTER: return kSpeakerFrontCenter;
    case PA_CHANNEL_POSITION_LFE: return kSpeakerLowFrequency;
    case PA_CHANNEL_POSITION_REAR_LEFT: return kSpeakerRearLeft;
    case PA_CHANNEL_POSITION_REAR_RIGHT: return kSpeakerRearRight;
    default:
      if (position >= PA_CHANNEL_POSITION_AUX0 && position <= PA_CHANNEL_POSITION_AUX31) return 0;
      return kSpeakerOther;
  }
}

// failure: the context's last failure, with the server's number for it.
PlaybackFailure failure(Core& core) {
  // Without a context there is no error number to read, so the code stays 0.
  const auto code = core.context() ? static_cast<std::uint32_t>(pa_context_errno(core.context())) : 0u;
  return PlaybackFailure{core.last_error(), code, false};
}

PlaybackFailure failure(Core& core, const Error& error) {
  auto f = failure(core);
  // The caller's error can say more than the context does, such as that the server did not answer
  // in time; only the number still comes from the context.
  f.text = error.message;
  return f;
}

PlaybackFailure no_such_sink() {
  return PlaybackFailure{text_of(pa_strerror(PA_ERR_NOENTITY)), static_cast<std::uint32_t>(PA_ERR_NOENTITY), false};
}

pa_buffer_attr buffer_attr(const pa_sample_spec& sample_format) {
  pa_buffer_attr attr;
  // The value -1 leaves a field to the server's default.
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kBufferTime, &sample_format));
  attr.prebuf = 0;  // play once started, whatever the fill
  attr.minreq = static_cast<uint32_t>(-1);
  attr.fragsize = static_cast<uint32_t>(-1);
  return attr;
}

// Wakes the wait in Core::run once the server has answered the cork request.
void on_stream_success(pa_stream*, int, void* core) { static_cast<Core*>(core)->signal(); }

// PlayStream: what both kinds of stream share: one playback stream and its connection. Requires the core's
// lock for every call but the destructor.
class PlayStream {
 public:
  explicit PlayStream(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  PlayStream(const PlayStream&) = delete;
  PlayStream& operator=(const PlayStream&) = delete;

  // connect: connects to `sink`, corked or playing, and waits until the stream is ready.
  PlaybackResult<void> connect(const std::string& sink, const pa_sample_spec& sample_format, const pa_channel_map& map,
                               bool corked, pa_stream_notify_cb_t on_state, pa_stream_request_cb_t on_write,
                               void* userdata) {
    // The context is connected by now, because both open calls look the sink up first.
    stream_ = pa_stream_new(core_->context(), "Tavro speech", &sample_format, &map);
    if (!stream_) return std::unexpected(failure(*core_));
    // Set before connecting, since the wait below relies on on_state signalling the core at each
    // state change.
    pa_stream_set_state_callback(stream_, on_state, userdata);
    pa_stream_set_write_callback(stream_, on_write, userdata);
    pa_buffer_attr attr = buffer_attr(sample_format);
    // ADJUST_LATENCY: the sink plays in small blocks too (a null sink's own are two seconds long).
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY |
                                                (corked ? PA_STREAM_START_CORKED : 0));
    // DONT_MOVE ties the stream to this sink: when the sink goes away the stream fails instead of
    // carrying on elsewhere, and its owner hears of it.
    if (pa_stream_connect_playback(stream_, sink.c_str(), &attr, flags, nullptr, nullptr) < 0) {
      // Read before disconnecting, so that the report describes the failed connect and not
      // anything the teardown leaves behind.
      auto f = failure(*core_);
      disconnect_stream();
      return std::unexpected(f);
    }
    // Only the creating state keeps this waiting: ready ends it with success, failed or terminated
    // with an error.
    bool settled = core_->wait_for([&] {
      auto state = pa_stream_get_state(stream_);
      return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (!settled || pa_stream_get_state(stream_) != PA_STREAM_READY) {
      auto f = failure(*core_);
      // A timeout sets no error on the context, so its last failure would be misleading here.
      if (!settled) f = PlaybackFailure{"the audio server did not answer in time", 0, false};
      disconnect_stream();
      return std::unexpected(f);
    }
    return {};
  }

  bool ready() const { return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY; }

  void disconnect_stream() {
    if (!stream_) return;
    // The callbacks go first: disconnecting changes the state, and the owner may already be in its
    // destructor.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    // A stream that has failed or terminated cannot be disconnected any more, but its reference
    // still has to be dropped.
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }

  pa_stream* stream() const { return stream_; }
  Core& core() const { return *core_; }

 private:
  std::shared_ptr<Core> core_;
  // No destructor releases this. The owner must call disconnect_stream under the lock before the
  // object goes away; calling it twice does no harm.
  pa_stream* stream_ = nullptr;
};

// A stream its user fills: room tells how many frames fit, write queues them, start uncorks.
// on_room runs on the loop's thread with the lock held, where room and write work because Lock is
// not taken again, but start must not be called because it waits on the loop.
class PulseRenderStream final : public RenderStream {
 public:
  // core is copied into core_ before it is moved into play_. Members initialise in declaration
  // order, so core_ must stay declared ahead of play_.
  PulseRenderStream(std::shared_ptr<Core> core, std::function<void()> on_room)
      : core_(core), play_(std::move(core)), on_room_(std::move(on_room)) {}

  ~PulseRenderStream() override {
    // Declared before the lock and so destroyed after it: whatever on_room captured is released
    // with the lock no longer held.
    std::function<void()> released;
    Core::Lock lock(*core_);
    play_.disconnect_stream();
    released = std::move(on_room_);
  }

  // connect: requires the core's lock.
  PlaybackResult<void> connect(const std::string& sink, const pa_sample_spec& sample_format,
                               const pa_channel_map& map) {
    frame_bytes_ = pa_frame_size(&sample_format);
    TAVRO_TRY(play_.connect(sink, sample_format, map, true, &PulseRenderStream::on_state, &PulseRenderStream::on_write,
                            this));
    // The server may grant another length than was asked for, so the size comes from its answer.
    // If there is none the size is 0, and room then reports 0 too.
    const pa_buffer_attr* attr = pa_stream_get_buffer_attr(play_.stream());
    buffer_frames_ = attr ? static_cast<std::uint32_t>(attr->tlength / frame_bytes_) : 0;
    return {};
  }

  std::uint32_t buffer_frames() const override { return buffer_frames_; }

  PlaybackResult<std::uint32_t> room() override {
    Core::Lock lock(*core_);
    if (!play_.ready()) return std::unexpected(failure(*core_));
    const size_t writable = pa_stream_writable_size(play_.stream());
    if (writable == static_cast<size_t>(-1)) return std::unexpected(failure(*core_));
    // Partial frames are dropped and the result is capped at the buffer: 12,300 writable bytes of
    // 8-byte frames are 1,537 frames.
    return static_cast<std::uint32_t>(std::min<size_t>(writable / frame_bytes_, buffer_frames_));
  }

  PlaybackResult<void> write(std::span<const std::byte> frames) override {
    Core::Lock lock(*core_);
    if (!play_.ready()) return std::unexpected(failure(*core_));
    // Comes after the ready check, so even an empty write reports a stream that has failed.
    if (frames.empty()) return {};
    // With no free callback the library copies the data, so the span need only live for this call.
    // The relative seek by 0 appends to what is already queued.
    if (pa_stream_write(play_.stream(), frames.data(), frames.size(), nullptr, 0, PA_SEEK_RELATIVE) < 0)
      return std::unexpected(failure(*core_));
    return {};
  }

  PlaybackResult<void> start() override {
    Core::Lock lock(*core_);
    if (!play_.ready()) return std::unexpected(failure(*core_));
    auto ran = core_->run(pa_stream_cork(play_.stream(), 0, &on_stream_success, core_.get()));
    if (!ran) return std::unexpected(failure(*core_, ran.error()));
    return {};
  }

 private:
  static void on_state(pa_stream*, void* userdata) {
    auto* self = static_cast<PulseRenderStream*>(userdata);
    // Ends the wait in PlayStream::connect. This also runs during that wait, so on_room can be
    // called before open_render has returned.
    self->core_->signal();
    if (self->on_room_) self->on_room_();  // a failed stream wakes its writer at once
  }
  static void on_write(pa_stream*, size_t, void* userdata) {
    auto* self = static_cast<PulseRenderStream*>(userdata);
    if (self->on_room_) self->on_room_();
  }

  std::shared_ptr<Core> core_;
  PlayStream play_;
  std::function<void()> on_room_;
  size_t frame_bytes_ = 1;
  std::uint32_t buffer_frames_ = 0;
};

// A stream that pulls its sound: the server's requests run on_fill on the loop's thread under the
// lock, so a slow on_fill holds up everything else on this core. A failure after connecting is
// reported once through on_problem.
class PulseConvertedStream final : public AudioStream {
 public:
  PulseConvertedStream(std::shared_ptr<Core> core, ConvertedCallbacks callbacks)
      : core_(core), play_(std::move(core)), callbacks_(std::move(callbacks)) {}

  ~PulseConvertedStream() override {
    ConvertedCallbacks released;
    Core::Lock lock(*core_);
    play_.disconnect_stream();
    released = std::move(callbacks_);
    // A moved-from std::function has an unspecified value, so the members are cleared explicitly.
    callbacks_ = {};
  }

  // connect: requires the core's lock.
  PlaybackResult<void> connect(const std::string& sink, const pa_sample_spec& sample_format,
                               const pa_channel_map& map) {
    // Must be set before connecting: on_write can already run while connect waits, and it sizes
    // its blocks by this.
    frame_bytes_ = pa_frame_size(&sample_format);
    TAVRO_TRY(play_.connect(sink, sample_format, map, false, &PulseConvertedStream::on_state,
                            &PulseConvertedStream::on_write, this));
    // Set in the same hold of the lock that saw the stream ready, so no later failure goes
    // unreported. Earlier ones are returned by connect instead.
    ready_ = true;
    return {};
  }

 private:
  static void on_state(pa_stream* s, void* userdata) {
    auto* self = static_cast<PulseConvertedStream*>(userdata);
    self->core_->signal();
    // Good states, a second failure and anything during connect are ignored here.
    if (!self->ready_ || self->failed_ || PA_STREAM_IS_GOOD(pa_stream_get_state(s))) return;
    self->failed_ = true;
    // The server kills a stream whose sink disappears, hence KILLED and NOENTITY mean the device
    // is gone. Other codes, such as a lost connection, invalidate only the stream.
    const int code = pa_context_errno(pa_stream_get_context(s));
    const auto problem = code == PA_ERR_KILLED || code == PA_ERR_NOENTITY ? PlaybackProblem::DeviceNotAvailable
                                                                          : PlaybackProblem::StreamInvalidated;
    if (self->callbacks_.on_problem) self->callbacks_.on_problem(problem);
  }

  static void on_write(pa_stream* s, size_t nbytes, void* userdata) {
    auto* self = static_cast<PulseConvertedStream*>(userdata);
    // The library may hand out less memory than requested, so this goes on until less than a frame
    // is left: a request for 20 bytes with 8-byte frames writes 16 and leaves 4.
    while (nbytes >= self->frame_bytes_) {
      void* data = nullptr;
      size_t n = nbytes;
      if (pa_stream_begin_write(s, &data, &n) < 0 || !data) return;
      n -= n % self->frame_bytes_;
      if (n == 0) {
        // The memory from begin_write must be either written or given back.
        pa_stream_cancel_write(s);
        return;
      }
      std::span<float> samples(static_cast<float*>(data), n / sizeof(float));
      if (self->callbacks_.on_fill) {
        self->callbacks_.on_fill(samples);
      } else {
        // Silence answers the request when there is no callback, since the memory handed out is
        // not cleared.
        std::fill(samples.begin(), samples.end(), 0.0f);
      }
      if (pa_stream_write(s, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
      // The min keeps the unsigned count from wrapping below zero should more have been written
      // than was left.
      nbytes -= std::min(n, nbytes);
    }
  }

  std::shared_ptr<Core> core_;
  PlayStream play_;
  ConvertedCallbacks callbacks_;
  size_t frame_bytes_ = sizeof(float);
  bool ready_ = false;
  bool failed_ = false;
};

// The methods ending in _locked expect the caller to hold the core's lock, which each public
// method takes once for its whole sequence of requests. They connect the context first, so a query
// also works after the server has been away.
class PulsePlayback final : public AudioPlayback {
 public:
  explicit PulsePlayback(std::shared_ptr<Core> core) : core_(std::move(core)) {}

  Result<std::vector<AudioDevice>> outputs() override {
    Core::Lock lock(*core_);
    auto sinks = TAVRO_TRY(list_locked());
    std::vector<AudioDevice> out;
    for (auto& sink : sinks) out.push_back({std::move(sink.id), std::move(sink.name)});
    return out;
  }

  Result<std::optional<AudioDevice>> default_output() override {
    Core::Lock lock(*core_);
    TAVRO_TRY(core_->connect());
    struct State {
      Core* core;
      std::string name;
    } state{core_.get(), {}};
    TAVRO_TRY(core_->run(pa_context_get_server_info(
        core_->context(),
        [](pa_context*, const pa_server_info* i, void* userdata) {
          auto* s = static_cast<State*>(userdata);
          // The name is copied because the info is valid only during this call. The signal follows
          // in either case, or run would wait for its timeout.
          if (i) s->name = text_of(i->default_sink_name);
          s->core->signal();
        },
        &state)));
    if (state.name.empty()) return std::optional<AudioDevice>();
    auto sink = TAVRO_TRY(find_locked(state.name));
    // The sink can vanish between the two requests; that counts as having no default output, not
    // as an error.
    if (!sink) return std::optional<AudioDevice>();
    return std::optional<AudioDevice>(AudioDevice{sink->id, sink->name});
  }

  Result<bool> present(const std::string& device_id) override {
    Core::Lock lock(*core_);
    auto sink = TAVRO_TRY(find_locked(device_id));
    return sink.has_value();
  }

  Result<DeviceClass> device_class(const std::string& device_id) override {
    Core::Lock lock(*core_);
    auto sink = TAVRO_TRY(find_locked(device_id));
    if (!sink) return std::unexpected(pulse::not_found());
    return form_factor_class(sink->form_factor);
  }

  PlaybackResult<DeviceFormat> device_format(const std::string& device_id) override {
    Core::Lock lock(*core_);
    auto sink = TAVRO_TRY(sink_locked(device_id));
    DeviceFormat format;
    format.encoding = encoding_of(sink.samples.format);
    format.name = text_of(pa_sample_format_to_string(sink.samples.format));
    format.channels = sink.samples.channels;
    format.rate = sink.samples.rate;
    // Positions are merged into one mask, so it can hold fewer bits than there are channels: front
    // left, front right and one AUX channel give two bits for three channels.
    for (unsigned c = 0; c < sink.map.channels && c < PA_CHANNELS_MAX; ++c)
      format.speakers |= speaker_bit(sink.map.map[c]);
    return format;
  }

  PlaybackResult<std::unique_ptr<RenderStream>> open_render(const std::string& device_id, const DeviceFormat& format,
                                                            std::function<void()> on_room) override {
    // Created before the lock is taken, so on an early return the lock is released first and the
    // stream's destructor then drops on_room outside it.
    auto stream = std::make_unique<PulseRenderStream>(core_, std::move(on_room));
    Core::Lock lock(*core_);
    auto sink = TAVRO_TRY(sink_locked(device_id));
    auto request = server_format(format.encoding);
    // The spec holds channels in 8 bits. Without the min, 258 would wrap to 2 and pass as stereo;
    // as 255 it is refused below.
    pa_sample_spec sample_format{request.value_or(PA_SAMPLE_INVALID), format.rate,
                                 static_cast<uint8_t>(std::min<std::uint16_t>(format.channels, 255))};
    // Refused before the server is asked. The validity check also catches zero channels and a rate
    // out of range.
    if (!request || format.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&sample_format)) {
      return std::unexpected(
          PlaybackFailure{text_of(pa_strerror(PA_ERR_NOTSUPPORTED)), static_cast<std::uint32_t>(PA_ERR_NOTSUPPORTED)});
    }
    TAVRO_TRY(stream->connect(sink.id, sample_format, map_for(sink, sample_format.channels)));
    return std::unique_ptr<RenderStream>(std::move(stream));
  }

  PlaybackResult<std::unique_ptr<AudioStream>> open_converted(const std::string& device_id, std::uint16_t channels,
                                                              std::uint32_t rate,
                                                              ConvertedCallbacks callbacks) override {
    auto stream = std::make_unique<PulseConvertedStream>(core_, std::move(callbacks));
    Core::Lock lock(*core_);
    auto sink = TAVRO_TRY(sink_locked(device_id));
    // Native-endian float, because on_fill writes plain floats into the stream's memory; the
    // server converts them to the sink's own format.
    pa_sample_spec sample_format{PA_SAMPLE_FLOAT32NE, rate,
                                 static_cast<uint8_t>(std::min<std::uint16_t>(channels, 255))};
    if (channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&sample_format)) {
      return std::unexpected(
          PlaybackFailure{text_of(pa_strerror(PA_ERR_INVALID)), static_cast<std::uint32_t>(PA_ERR_INVALID)});
    }
    TAVRO_TRY(stream->connect(sink.id, sample_format, map_for(sink, sample_format.channels)));
    return std::unique_ptr<AudioStream>(std::move(stream));
  }

 private:
  static pa_channel_map map_for(const SinkInfo& sink, std::uint8_t channels) {
    pa_channel_map map = sink.map;
    // The sink's own layout is kept when the counts agree. Otherwise the default layout for the
    // count is used, and where none exists the extend call fills up with AUX channels.
    if (map.channels != channels && !pa_channel_map_init_auto(&map, channels, PA_CHANNEL_MAP_DEFAULT)) {
      pa_channel_map_init_extend(&map, channels, PA_CHANNEL_MAP_DEFAULT);
    }
    return map;
  }

  Result<std::vector<SinkInfo>> list_locked() {
    TAVRO_TRY(core_->connect());
    std::vector<SinkInfo> sinks;
    SinkList state{core_.get(), [&](const pa_sink_info& i) { sinks.push_back(sink_info(i)); }};
    TAVRO_TRY(core_->run(pa_context_get_sink_info_list(core_->context(), &SinkList::on_info, &state)));
    // run succeeds once the request has finished, even when the server answered with an error;
    // that shows only in the failed flag.
    if (state.failed) return std::unexpected(unavailable(core_->last_error()));
    return sinks;
  }

  // find_locked: the sink of that name; nullopt when there is none.
  Result<std::optional<SinkInfo>> find_locked(const std::string& id) {
    TAVRO_TRY(core_->connect());
    std::optional<SinkInfo> found;
    SinkList state{core_.get(), [&](const pa_sink_info& i) { found = sink_info(i); }};
    // Fetched after connect, which may have replaced a failed context with a new one.
    pa_context* c = core_->context();
    TAVRO_TRY(core_->run(pa_context_get_sink_info_by_name(c, id.c_str(), &SinkList::on_info, &state)));
    // A name the server does not know answers an error; anything else is a real failure.
    if (!found && state.failed && pa_context_errno(c) != PA_ERR_NOENTITY)
      return std::unexpected(unavailable(core_->last_error()));
    return found;
  }

  // sink_locked: the sink for a stream; its absence is a failure.
  PlaybackResult<SinkInfo> sink_locked(const std::string& id) {
    auto found = find_locked(id);
    // Two kinds of miss are kept apart: a request that failed keeps its own text, while an unknown
    // name becomes the library's no-such-entity failure.
    if (!found) return std::unexpected(failure(*core_, found.error()));
    if (!*found) return std::unexpected(no_such_sink());
    return std::move(**found);
  }

  std::shared_ptr<Core> core_;
};

}  // namespace

// Matches are exact and case-sensitive. An empty form factor, as from a sink that does not state
// one, is Unclassified.
DeviceClass form_factor_class(std::string_view form_factor) {
  for (std::string_view personal : {"headphone", "headset", "handset", "hands-free"}) {
    if (form_factor == personal) return DeviceClass::Personal;
  }
  for (std::string_view loud : {"speaker", "internal", "hifi", "tv", "car"}) {
    if (form_factor == loud) return DeviceClass::Loudspeaker;
  }
  return DeviceClass::Unclassified;
}

std::unique_ptr<AudioPlayback> pulse_playback(PulseOptions options) {
  // Playback registers no watch, so this core subscribes to no events.
  return std::make_unique<PulsePlayback>(std::make_shared<Core>(std::move(options), PA_SUBSCRIPTION_MASK_NULL));
}

PulseDevices pulse_devices(PulseOptions options) {
  // Both objects share one core, hence one loop and one connection, which lasts until the last
  // holder lets go. The mask has to carry the device events for the audio system's sake.
  auto core = std::make_shared<Core>(std::move(options), pulse::kDeviceEvents);
  return PulseDevices{pulse::audio_system_on(core), std::make_unique<PulsePlayback>(core)};
}

}  // namespace tavro::platform
