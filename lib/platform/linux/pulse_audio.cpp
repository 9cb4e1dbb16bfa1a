/*
 * Lists PulseAudio sinks and sources as audio devices, reports their formats, opens recording
 * streams on them and passes on change events. Queries take Core::Lock and call a *_locked helper,
 * which connects when needed and hands an operation to Core::run. While run waits, the loop thread
 * fills a state struct on the caller's stack through on_source, on_sink or a lambda, and signals
 * the Core to end the wait. Streams and watches are given the same shared Core, so one connection
 * and one lock serve them too.
 */
#include "platform/linux/pulse_audio.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <pulse/pulseaudio.h>

#include "platform/linux/pulse_core.h"

namespace tavro::platform {
namespace {

using pulse::Core;
using pulse::not_found;
using pulse::request_for;
using pulse::text_of;
using pulse::unavailable;

// The SampleFormat a server format reaches a buffer as. request_for (pulse_core.h) gives the format a stream
// then asks for: the server converts only where the two differ, and only losslessly.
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
    // Covers PA_SAMPLE_INVALID as well; default_format turns the empty result into an Unavailable
    // error.
    default: return std::nullopt;
  }
}

struct DeviceInfo {
  std::string id;
  std::string name;
  // A whole pa_sample_spec: rate and channel count as well as the sample format.
  pa_sample_spec sample_format{};
  pa_channel_map map{};
  std::string monitor_source;  // sinks: the source that records what they play
  bool is_monitor = false;     // sources: the monitor of a sink
};

// A template because pa_source_info and pa_sink_info are unrelated structs that name these four
// fields alike. The values are copied, since the library's info is valid only during the callback.
template <class Info>
DeviceInfo device_info(const Info* i) {
  DeviceInfo d;
  d.id = text_of(i->name);
  d.name = text_of(i->description);
  d.sample_format = i->sample_spec;
  d.map = i->channel_map;
  return d;
}

// Lives on the stack of list_locked or find_locked. That works because Core::run does not return
// before the operation has ended or been cancelled.
struct ListState {
  Core* core;
  std::vector<DeviceInfo> devices;
  bool failed = false;
};

// Called with eol 0 for a source, then a last time with eol positive at the end of the list or
// negative on an error. That last call carries no info, so it has to return before i is read; its
// signal wakes the thread waiting in Core::run.
void on_source(pa_context*, const pa_source_info* i, int eol, void* userdata) {
  auto* state = static_cast<ListState*>(userdata);
  if (eol != 0) {
    state->failed = state->failed || eol < 0;
    state->core->signal();
    return;
  }
  auto d = device_info(i);
  // devices() leaves monitors out by this flag, while lookups by name still find them.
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
  // open_stream records from this source when an output is chosen. A null name becomes an empty
  // string, which open_stream refuses.
  d.monitor_source = text_of(i->monitor_source_name);
  state->devices.push_back(std::move(d));
}

class PulseAudioSystem final : public AudioSystem {
 public:
  explicit PulseAudioSystem(std::shared_ptr<Core> core) : core_(std::move(core)) {}

  [[nodiscard]] Result<std::vector<AudioDevice>> devices(AudioDirection direction) override {
    Core::Lock lock(*core_);
    auto all = TAVRO_TRY(list_locked(direction));
    std::vector<AudioDevice> out;
    for (auto& d : all) {
      // on_sink leaves is_monitor false, so the filter affects inputs alone.
      if (!d.is_monitor) out.push_back({std::move(d.id), std::move(d.name)});
    }
    return out;
  }

  [[nodiscard]] Result<std::optional<AudioDevice>> default_device(AudioDirection direction) override {
    Core::Lock lock(*core_);
    auto name = TAVRO_TRY(default_name_locked(direction));
    // Having no default is a valid answer and not an error: an empty optional inside a successful
    // Result.
    if (name.empty()) return std::optional<AudioDevice>();
    auto info = TAVRO_TRY(find_locked(direction, name));
    if (!info) return std::optional<AudioDevice>();  // named by the server but gone already
    return std::optional<AudioDevice>(AudioDevice{info->id, info->name});
  }

  [[nodiscard]] Result<StreamFormat> default_format(AudioDirection direction, const std::string& device_id) override {
    Core::Lock lock(*core_);
    auto info = TAVRO_TRY(find_locked(direction, device_id));
    if (!info) return std::unexpected(not_found());
    const pa_sample_spec& sample_format = info->sample_format;
    auto choice = choose_format(sample_format.format);
    if (!choice) return std::unexpected(unavailable(text_of(pa_strerror(PA_ERR_NOTSUPPORTED))));
    return StreamFormat{*choice, sample_format.channels, sample_format.rate};
  }

  [[nodiscard]] Result<std::unique_ptr<AudioStream>> open_stream(AudioDirection direction, const std::string& device_id,
                                                                 const StreamFormat& format,
                                                                 StreamCallbacks callbacks) override {
    // Declared before the lock, so an early return releases the lock first; ~RecordStream then
    // takes it itself and destroys the callbacks outside it.
    auto stream = std::make_unique<pulse::RecordStream>(core_, std::move(callbacks));
    Core::Lock lock(*core_);
    auto request = request_for(format.format);
    if (!request) {
      return std::unexpected(unavailable("the audio server cannot deliver " +
                                         std::string(sample_format_name(format.format)) + " samples"));
    }
    // The channels field is 8 bits wide, so a bare cast would turn 258 into 2. The clamp gives
    // 255, and the check below tests the unclamped count.
    pa_sample_spec sample_format{*request, format.rate,
                                 static_cast<uint8_t>(std::min<std::uint16_t>(format.channels, 255))};
    if (format.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&sample_format)) {
      return std::unexpected(unavailable(text_of(pa_strerror(PA_ERR_INVALID))));
    }
    auto info = TAVRO_TRY(find_locked(direction, device_id));
    if (!info) return std::unexpected(not_found());
    // PulseAudio records from sources, so an output is recorded through its monitor; an input's id
    // already names a source.
    std::string source = direction == AudioDirection::Output ? info->monitor_source : info->id;
    // An empty name would make the server pick its default source.
    if (source.empty()) return std::unexpected(not_found());
    // With equal channel counts the device's own map is kept, so channels keep their positions.
    // Otherwise the library's standard layout for the requested count is used, such as mono for 1
    // channel of a stereo device, and where it has none, init_extend fills up with auxiliary
    // channels.
    pa_channel_map map = info->map;
    if (map.channels != sample_format.channels &&
        !pa_channel_map_init_auto(&map, sample_format.channels, PA_CHANNEL_MAP_DEFAULT)) {
      pa_channel_map_init_extend(&map, sample_format.channels, PA_CHANNEL_MAP_DEFAULT);
    }
    // Relies on the lock taken above and on the context that find_locked has connected.
    TAVRO_TRY(stream->connect(source, sample_format, map));
    return std::unique_ptr<AudioStream>(std::move(stream));
  }

  [[nodiscard]] Result<std::unique_ptr<AudioWatch>> watch(std::function<void(AudioChange change)> on_change) override {
    Core::Watch watch;
    // Runs on the loop thread with its lock held, so a slow on_change holds up the streams and
    // calls on this Core.
    watch.on_event = [on_change = std::move(on_change)](pa_subscription_event_type_t type, std::uint32_t) {
      if (!on_change) return;
      // The event value packs the facility and the kind of change. Removing a source gives 0x21,
      // and the mask leaves 1, the source facility. The kind is dropped, so added, changed and
      // removed devices give the same report.
      auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
      if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        on_change(AudioChange::Defaults);
      } else if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
        on_change(AudioChange::Devices);
      }
    };
    auto handle = std::make_unique<pulse::WatchHandle>(core_, std::move(watch));
    // attach connects first, so an unreachable server makes watch fail instead of returning a
    // handle.
    TAVRO_TRY(handle->attach());
    return std::unique_ptr<AudioWatch>(std::move(handle));
  }

 private:
  // The caller holds Core::Lock, which guards the context. Core::run gives it up while waiting, so
  // that the loop thread can run the callback.
  [[nodiscard]] Result<std::vector<DeviceInfo>> list_locked(AudioDirection direction) {
    TAVRO_TRY(core_->connect());
    ListState state{core_.get(), {}, false};
    pa_context* c = core_->context();
    auto ran = core_->run(direction == AudioDirection::Input ? pa_context_get_source_info_list(c, on_source, &state)
                                                             : pa_context_get_sink_info_list(c, on_sink, &state));
    if (!ran) return std::unexpected(ran.error());
    if (state.failed) return std::unexpected(unavailable(core_->last_error()));
    return std::move(state.devices);
  }

  // find_locked: the device with that name; nullopt when there is none.
  [[nodiscard]] Result<std::optional<DeviceInfo>> find_locked(AudioDirection direction, const std::string& id) {
    TAVRO_TRY(core_->connect());
    ListState state{core_.get(), {}, false};
    pa_context* c = core_->context();
    // The list callbacks serve here too: a hit adds one device and then ends, while an unknown
    // name ends with a negative eol and no device.
    auto ran = core_->run(direction == AudioDirection::Input
                              ? pa_context_get_source_info_by_name(c, id.c_str(), on_source, &state)
                              : pa_context_get_sink_info_by_name(c, id.c_str(), on_sink, &state));
    if (!ran) return std::unexpected(ran.error());
    if (state.devices.empty()) {
      // A name the server does not know answers an error; anything else is a real failure.
      if (state.failed && pa_context_errno(c) != PA_ERR_NOENTITY)
        return std::unexpected(unavailable(core_->last_error()));
      return std::optional<DeviceInfo>();
    }
    return std::optional<DeviceInfo>(std::move(state.devices.front()));
  }

  // default_name_locked: the server's default source or sink name; empty when it has none.
  [[nodiscard]] Result<std::string> default_name_locked(AudioDirection direction) {
    TAVRO_TRY(core_->connect());
    // The lambda must convert to a C function pointer and so cannot capture; what it needs travels
    // through userdata.
    struct State {
      Core* core;
      AudioDirection direction;
      std::string name;
    } state{core_.get(), direction, {}};
    auto ran = core_->run(pa_context_get_server_info(
        core_->context(),
        [](pa_context*, const pa_server_info* i, void* userdata) {
          auto* s = static_cast<State*>(userdata);
          // A null i leaves name empty. The signal stays outside the condition so that the waiting
          // thread wakes in that case too.
          if (i)
            s->name = text_of(s->direction == AudioDirection::Input ? i->default_source_name : i->default_sink_name);
          s->core->signal();
        },
        &state));
    if (!ran) return std::unexpected(ran.error());
    return std::move(state.name);
  }

  // Also held by the streams and watches handed out, so the loop thread keeps running while one of
  // them outlives this object.
  std::shared_ptr<Core> core_;
};

}  // namespace

namespace pulse {

std::unique_ptr<AudioSystem> audio_system_on(std::shared_ptr<Core> core) {
  return std::make_unique<PulseAudioSystem>(std::move(core));
}

}  // namespace pulse

std::unique_ptr<AudioSystem> pulse_audio_system(PulseOptions options) {
  // Building the Core starts its loop thread but contacts no server; the first call that needs one
  // does.
  return pulse::audio_system_on(std::make_shared<Core>(std::move(options), pulse::kDeviceEvents));
}

}  // namespace tavro::platform
