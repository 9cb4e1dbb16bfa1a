// The PulseAudio client machinery that the Linux audio implementations share: one threaded main loop with its
// context (connected on first use and again after the server went away, every wait bounded), subscription
// watchers, and record streams of a source or of one sink input's sound. Only lib/platform/linux uses it.
//
//   auto core = std::make_shared<pulse::Core>(options, PA_SUBSCRIPTION_MASK_SINK_INPUT);
//   pulse::Core::Lock lock(*core);
//   TAVRO_TRY(core->connect());
//   auto ran = core->run(pa_context_get_sink_input_info_list(core->context(), on_info, &state));
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pulse/pulseaudio.h>

#include "base/error.h"
#include "platform/audio.h"
#include "platform/linux/pulse_audio.h"
#include "platform/linux/pulse_fragments.h"

namespace tavro::platform::pulse {

// unavailable: an Unavailable error with the audio system's text.
Error unavailable(std::string text);
// not_found: NotFound with the library's own text for a missing entity.
Error not_found();
// text_of: a C text from the library as UTF-8 (invalid bytes replaced); empty for null.
std::string text_of(const char* s);
// request_for: the server format a stream asks for to deliver buffers of `format`; nullopt for the formats
// the server cannot deliver (i8, i64, u16, u24, u32, u64, f64).
std::optional<pa_sample_format_t> request_for(SampleFormat format);

// Core: the threaded main loop and the context. Thread-safe through Lock; callbacks run on the loop's thread
// with the lock held and must not wait on the loop.
class Core {
 public:
  // Watch: a subscriber. on_event gets every subscribed event; on_lost is called once when a connected
  // context fails (the server went away). Both run on the loop's thread under the lock.
  struct Watch {
    std::function<void(pa_subscription_event_type_t type, std::uint32_t index)> on_event;
    std::function<void()> on_lost;
  };

  // Core: starts the loop; `mask` is what the context subscribes to once connected.
  Core(PulseOptions options, pa_subscription_mask_t mask);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // Lock: the main loop's lock; not taken again on the loop's own thread (callbacks already hold it).
  class Lock {
   public:
    explicit Lock(Core& core);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
    bool owned_;
  };

  pa_threaded_mainloop* loop() const { return loop_; }
  pa_context* context() const { return context_; }
  const PulseOptions& options() const { return options_; }

  // last_error: the context's description of its last failure.
  std::string last_error() const;
  void signal();

  // wait_for: waits on the loop until done() holds or the timeout passes; returns done(). Requires the lock,
  // off the loop's thread.
  bool wait_for(const std::function<bool()>& done);
  // run: waits for an operation to finish (and unrefs it). Requires the lock. Fails with Unavailable: the
  // context's text, or "the audio server did not answer in time".
  [[nodiscard]] Result<void> run(pa_operation* op);
  // connect: makes sure the context is ready, making a new one when the last one failed. Requires the lock.
  [[nodiscard]] Result<void> connect();

  // add_watch / remove_watch: require the lock.
  void add_watch(Watch* watch);
  void remove_watch(Watch* watch);

  static void on_success(pa_context*, int, void* core);

 private:
  static void on_event(pa_context*, pa_subscription_event_type_t type, uint32_t index, void* userdata);
  static void on_state(pa_context* c, void* userdata);
  void drop_context();

  PulseOptions options_;
  pa_subscription_mask_t mask_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool ready_ = false;  // the current context has been ready: its failure is a loss
  std::vector<Watch*> watches_;
};

// InfoList: the state of one info-list request (pa_context_get_sink_info_list and the like): each entry is
// handed to `add`; the end, or a failure (`failed`), signals the core.
//
//   InfoList<pa_sink_info> list{core, [&](const pa_sink_info& i) { names.push_back(i.name); }};
//   TAVRO_TRY(core->run(pa_context_get_sink_info_list(core->context(), &decltype(list)::on_info, &list)));
template <class Info>
struct InfoList {
  Core* core;
  std::function<void(const Info&)> add;
  bool failed = false;

  static void on_info(pa_context*, const Info* i, int eol, void* userdata) {
    auto* state = static_cast<InfoList*>(userdata);
    if (eol != 0) {
      state->failed = state->failed || eol < 0;
      state->core->signal();
      return;
    }
    state->add(*i);
  }
};

// WatchHandle: an AudioWatch that keeps a Watch registered with a Core until it is destroyed.
class WatchHandle final : public AudioWatch {
 public:
  WatchHandle(std::shared_ptr<Core> core, Core::Watch watch);
  ~WatchHandle() override;
  // attach: connects and registers the watch. Fails when the server cannot be reached.
  [[nodiscard]] Result<void> attach();

 private:
  std::shared_ptr<Core> core_;
  Core::Watch watch_;
  bool attached_ = false;
};

// RecordStream: one record stream; its callbacks run on the loop's thread with the lock held. Destroying it
// disconnects it; once the destructor returns no callback runs and the callbacks have been released. Its buffers
// are short while there is sound and long in a lasting digital silence (FragmentPace, "pulse_fragments.h").
class RecordStream final : public AudioStream {
 public:
  RecordStream(std::shared_ptr<Core> core, StreamCallbacks callbacks);
  ~RecordStream() override;

  // connect: connects the stream to `source` (with `monitor_of`: the sound of that sink input alone, taken
  // from its sink's monitor `source`) and waits until it runs. Requires the lock. Fails with Unavailable.
  [[nodiscard]] Result<void> connect(const std::string& source, const pa_sample_spec& sample_format,
                                     const pa_channel_map& map, std::optional<std::uint32_t> monitor_of = std::nullopt);

 private:
  // disconnect_stream: takes the callbacks off the stream, disconnects and drops it. Requires the lock.
  void disconnect_stream();
  void problem(bool xrun, std::string text);
  void deliver(const std::byte* data, std::size_t bytes);
  static void on_state(pa_stream* s, void* userdata);
  static void on_overflow(pa_stream*, void* userdata);
  static void on_read(pa_stream* s, size_t, void* userdata);
  // ask_for_fragments: asks the server for buffers of the pace's length. On the loop's thread.
  void ask_for_fragments();

  std::shared_ptr<Core> core_;
  StreamCallbacks callbacks_;
  pa_stream* stream_ = nullptr;
  bool ready_ = false;
  bool failed_ = false;
  std::vector<std::byte> silence_;
  std::optional<FragmentPace> pace_;  // from connect on
  std::size_t frame_bytes_ = 1;
};

// audio_system_on / app_audio_on: the AudioSystem and the AppAudio over an existing core, whose subscription
// mask must include what each needs (kDeviceEvents, kSessionEvents). Defined beside each implementation.
inline constexpr auto kDeviceEvents = static_cast<pa_subscription_mask_t>(
    PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
inline constexpr auto kSessionEvents =
    static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SINK);
std::unique_ptr<AudioSystem> audio_system_on(std::shared_ptr<Core> core);
std::unique_ptr<AppAudio> app_audio_on(std::shared_ptr<Core> core);

}  // namespace tavro::platform::pulse
