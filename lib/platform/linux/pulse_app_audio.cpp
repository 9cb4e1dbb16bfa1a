#include "platform/linux/pulse_app_audio.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <pulse/pulseaudio.h>

#include "platform/linux/pulse_core.h"

namespace tavro::platform {
namespace {

using pulse::Core;
using pulse::not_found;
using pulse::text_of;
using pulse::unavailable;

std::optional<std::uint32_t> parse_index(std::string_view text) {
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == PA_INVALID_INDEX) {
    return std::nullopt;
  }
  return value;
}

std::string property(const pa_proplist* list, const char* key) {
  const char* value = list ? pa_proplist_gets(list, key) : nullptr;
  return text_of(value);
}

struct SinkFacts {
  std::string name;
  std::string monitor_source;
  bool suspended = false;
};

struct InputFacts {
  SoundSession session;
  std::uint32_t sink = PA_INVALID_INDEX;
  bool corked = false;
  pa_cvolume volume{};
};

struct SinkList {
  Core* core;
  std::map<std::uint32_t, SinkFacts> sinks;
  bool failed = false;
};

struct InputList {
  Core* core;
  std::vector<InputFacts> inputs;
  bool failed = false;
};

void on_app_sink(pa_context*, const pa_sink_info* i, int eol, void* userdata) {
  auto* state = static_cast<SinkList*>(userdata);
  if (eol != 0) {
    state->failed = state->failed || eol < 0;
    state->core->signal();
    return;
  }
  state->sinks[i->index] = SinkFacts{text_of(i->name), text_of(i->monitor_source_name), i->state == PA_SINK_SUSPENDED};
}

void on_input(pa_context*, const pa_sink_input_info* i, int eol, void* userdata) {
  auto* state = static_cast<InputList*>(userdata);
  if (eol != 0) {
    state->failed = state->failed || eol < 0;
    state->core->signal();
    return;
  }
  InputFacts facts;
  facts.session.id = std::to_string(i->index);
  facts.session.pid = parse_index(property(i->proplist, PA_PROP_APPLICATION_PROCESS_ID)).value_or(0);
  facts.session.binary = property(i->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
  facts.session.app_name = property(i->proplist, PA_PROP_APPLICATION_NAME);
  facts.session.role = property(i->proplist, PA_PROP_MEDIA_ROLE);
  facts.session.volume = static_cast<float>(pa_sw_volume_to_linear(pa_cvolume_max(&i->volume)));
  facts.sink = i->sink;
  facts.corked = i->corked != 0;
  facts.volume = i->volume;
  state->inputs.push_back(std::move(facts));
}

class PulseAppAudio final : public AppAudio {
 public:
  explicit PulseAppAudio(std::shared_ptr<Core> core) : core_(std::move(core)) {}

  [[nodiscard]] Result<std::vector<SoundSession>> sessions() override {
    Core::Lock lock(*core_);
    auto sinks = TAVRO_TRY(sinks_locked());
    auto inputs = TAVRO_TRY(inputs_locked(std::nullopt));
    std::vector<SoundSession> out;
    out.reserve(inputs.size());
    for (auto& input : inputs) {
      auto sink = sinks.find(input.sink);
      const bool suspended = sink != sinks.end() && sink->second.suspended;
      if (sink != sinks.end()) input.session.device_id = sink->second.name;
      input.session.active = !input.corked && !suspended;
      out.push_back(std::move(input.session));
    }
    return out;
  }

  [[nodiscard]] Result<void> set_volume(const std::string& session_id, float volume) override {
    auto index = parse_index(session_id);
    if (!index) return std::unexpected(not_found());
    Core::Lock lock(*core_);
    auto inputs = TAVRO_TRY(inputs_locked(*index));
    if (inputs.empty()) return std::unexpected(not_found());
    pa_cvolume target = inputs.front().volume;
    const pa_volume_t level = pa_sw_volume_from_linear(std::clamp(static_cast<double>(volume), 0.0, 1.0));
    if (pa_cvolume_max(&target) == PA_VOLUME_MUTED || !pa_cvolume_valid(&target)) {
      // Scaling keeps the balance, which a silent stream no longer has: every channel gets the level.
      const std::uint8_t channels = target.channels > 0 ? target.channels : 2;
      pa_cvolume_set(&target, channels, level);
    } else {
      pa_cvolume_scale(&target, level);
    }
    struct Outcome {
      Core* core;
      bool ok = false;
    } outcome{core_.get()};
    auto ran = core_->run(pa_context_set_sink_input_volume(
        core_->context(), *index, &target,
        [](pa_context*, int success, void* userdata) {
          auto* o = static_cast<Outcome*>(userdata);
          o->ok = success != 0;
          o->core->signal();
        },
        &outcome));
    if (!ran) return std::unexpected(ran.error());
    if (!outcome.ok) {
      if (pa_context_errno(core_->context()) == PA_ERR_NOENTITY) return std::unexpected(not_found());
      return std::unexpected(unavailable(core_->last_error()));
    }
    return {};
  }

  [[nodiscard]] Result<std::unique_ptr<AudioStream>> open_session_stream(const std::string& session_id,
                                                                         const StreamFormat& format,
                                                                         StreamCallbacks callbacks) override {
    auto stream = std::make_unique<pulse::RecordStream>(core_, std::move(callbacks));
    auto index = parse_index(session_id);
    if (!index) return std::unexpected(not_found());
    auto request = pulse::request_for(format.format);
    if (!request) {
      return std::unexpected(unavailable("the audio server cannot deliver " +
                                         std::string(sample_format_name(format.format)) + " samples"));
    }
    pa_sample_spec sample_format{*request, format.rate,
                                 static_cast<uint8_t>(std::min<std::uint16_t>(format.channels, 255))};
    pa_channel_map map;
    if (format.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&sample_format) ||
        !pa_channel_map_init_auto(&map, sample_format.channels, PA_CHANNEL_MAP_DEFAULT)) {
      return std::unexpected(unavailable(text_of(pa_strerror(PA_ERR_INVALID))));
    }
    Core::Lock lock(*core_);
    auto inputs = TAVRO_TRY(inputs_locked(*index));
    if (inputs.empty()) return std::unexpected(not_found());
    auto sinks = TAVRO_TRY(sinks_locked());
    auto sink = sinks.find(inputs.front().sink);
    if (sink == sinks.end() || sink->second.monitor_source.empty()) return std::unexpected(not_found());
    if (auto connected = stream->connect(sink->second.monitor_source, sample_format, map, *index); !connected) {
      return std::unexpected(connected.error());
    }
    return std::unique_ptr<AudioStream>(std::move(stream));
  }

  [[nodiscard]] Result<std::unique_ptr<AudioWatch>> watch_sessions(
      std::function<void(SessionChange change)> on_change) override {
    auto shared = std::make_shared<std::function<void(SessionChange)>>(std::move(on_change));
    Core::Watch watch;
    watch.on_event = [shared](pa_subscription_event_type_t type, std::uint32_t) {
      const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
      if (facility != PA_SUBSCRIPTION_EVENT_SINK_INPUT && facility != PA_SUBSCRIPTION_EVENT_SINK) return;
      if (*shared) (*shared)(SessionChange::Sessions);
    };
    watch.on_lost = [shared] {
      if (*shared) (*shared)(SessionChange::Lost);
    };
    auto handle = std::make_unique<pulse::WatchHandle>(core_, std::move(watch));
    TAVRO_TRY(handle->attach());
    return std::unique_ptr<AudioWatch>(std::move(handle));
  }

 private:
  [[nodiscard]] Result<std::map<std::uint32_t, SinkFacts>> sinks_locked() {
    TAVRO_TRY(core_->connect());
    SinkList state{core_.get(), {}, false};
    auto ran = core_->run(pa_context_get_sink_info_list(core_->context(), on_app_sink, &state));
    if (!ran) return std::unexpected(ran.error());
    if (state.failed) return std::unexpected(unavailable(core_->last_error()));
    return std::move(state.sinks);
  }

  // inputs_locked: every sink input, or (with `index`) that one; empty when it does not exist.
  [[nodiscard]] Result<std::vector<InputFacts>> inputs_locked(std::optional<std::uint32_t> index) {
    TAVRO_TRY(core_->connect());
    InputList state{core_.get(), {}, false};
    pa_context* c = core_->context();
    auto ran = core_->run(index ? pa_context_get_sink_input_info(c, *index, on_input, &state)
                                : pa_context_get_sink_input_info_list(c, on_input, &state));
    if (!ran) return std::unexpected(ran.error());
    if (state.failed && !(index && pa_context_errno(c) == PA_ERR_NOENTITY)) {
      return std::unexpected(unavailable(core_->last_error()));
    }
    return std::move(state.inputs);
  }

  std::shared_ptr<Core> core_;
};

}  // namespace

namespace pulse {

std::unique_ptr<AppAudio> app_audio_on(std::shared_ptr<Core> core) {
  return std::make_unique<PulseAppAudio>(std::move(core));
}

}  // namespace pulse

std::unique_ptr<AppAudio> pulse_app_audio(PulseOptions options) {
  return pulse::app_audio_on(std::make_shared<pulse::Core>(std::move(options), pulse::kSessionEvents));
}

}  // namespace tavro::platform
