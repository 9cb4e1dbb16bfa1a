// A media file captioned from end to end: three espeak-ng sentences with pauses between them, encoded as an M4A
// at 44.1 kHz, decoded by the file run, played unpaced to a live session of the real session loop with the real
// voice detector, the scripted recognizer and the real caption worker, and kept as subtitle cues whose starts
// lie where the sentences are spoken in the file.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/eventually.h"
#include "base/testing/temp_folder.h"
#include "core/app.h"
#include "core/testing/test_app.h"
#include "engine/captions/caption_worker.h"
#include "engine/live_session.h"
#include "engine_host/listening/session_handle.h"
#include "meeting/saved_notes/notes_folder.h"
#include "scripted_session.h"
#include "settings/record.h"
#include "viewing/file_captions/file_captions_body.h"

namespace tavro::engine {
namespace {

namespace viewing = app::viewing;

// wav_write: 16 kHz mono 32-bit float samples as a WAV file.
void wav_write(const std::filesystem::path& path, const std::vector<float>& samples) {
  std::ofstream out(path, std::ios::binary);
  const auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 4);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(3);  // IEEE float
  u16(1);
  u32(16000);
  u32(16000 * 4);
  u16(4);
  u16(32);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(bytes));
}

// cue_starts: the start of every cue of an SRT text, in seconds; with `ends`, the end of every cue instead.
std::vector<double> cue_starts(const std::string& srt, bool ends = false) {
  std::vector<double> starts;
  const std::regex stamp(ends ? R"( --> (\d\d):(\d\d):(\d\d),(\d\d\d))" : R"((\d\d):(\d\d):(\d\d),(\d\d\d) --> )");
  for (auto it = std::sregex_iterator(srt.begin(), srt.end(), stamp); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    starts.push_back(std::stoi(m[1]) * 3600.0 + std::stoi(m[2]) * 60.0 + std::stoi(m[3]) + std::stoi(m[4]) / 1000.0);
  }
  return starts;
}

class FileCaptionsEndToEnd : public testing::SpokenSessionTest {};

TEST_F(FileCaptionsEndToEnd, ThreeSpokenSentencesInAnM4aBecomeThreeCuesWhereTheyAreSpoken) {
  const base::testing::TempFolder folder("tavro-file-e2e");
  const std::filesystem::path wav = folder.path() / "spoken.wav";
  const std::filesystem::path m4a = folder.path() / "spoken.m4a";
  wav_write(wav, *recording_);
  const std::string encode =
      "ffmpeg -nostdin -v error -y -i '" + wav.string() + "' -ar 44100 -c:a aac '" + m4a.string() + "'";
  ASSERT_EQ(std::system(encode.c_str()), 0) << encode;

  app::core::testing::TestApp t;
  t.derived.session_config_build = [](app::core::App&,
                                      const app::settings::Settings&) -> Result<app::core::SessionBuild> {
    app::core::SessionBuild built;
    built.setup.config.pack = {.source = "en", .target = "ko"};
    built.setup.config.translation_off = true;  // captions as heard, by the caption worker
    return built;
  };
  app::settings::Settings settings = app::settings::settings_default();
  settings.profile = "viewing";
  app::core::App& app = t.make_with(std::move(settings));

  testing::FakeEngine fake;
  const viewing::FileRunServices services{
      .start = [&](app::core::App&, SessionConfig config) -> Result<std::unique_ptr<app::engine_host::SessionHandle>> {
        EngineServices engine = testing::recording_services(
            fake, [sentences = sentences_] { return std::make_unique<testing::ScriptedRecognizer>(sentences); });
        engine.caption_worker = std::make_shared<LiveCaptionWorker>();
        engine.notes = nullptr;
        LiveSession session = TAVRO_TRY(live_session_start(std::move(config), engine));
        Controls controls = TAVRO_TRY(live_session_controls(session));
        return std::make_unique<app::engine_host::LiveSessionHandle>(std::move(session), std::move(controls));
      }};
  viewing::FileCaptions& record = viewing::file_captions(app);
  const viewing::RunInputs inputs{app, m4a, false, viewing::FileCaptionsRun{}, record.status, record.speed};
  // The run waits on the App's manual clock, which stays still: the run ends by its session's events alone. A run
  // that never ends is cancelled (the clock moved to let it see that) and fails the test.
  std::atomic<bool> ended{false};
  Result<void> end;
  std::thread run([&] {
    end = viewing::file_captions_run(inputs, services);
    ended = true;
  });
  const bool finished = base::testing::eventually([&] { return ended.load(); }, std::chrono::seconds(120));
  if (!finished) inputs.run.cancel->store(true);
  while (!ended) (void)t.clock.step(viewing::kEventWait, [&] { return ended.load(); });
  run.join();
  ASSERT_TRUE(finished) << "the run did not end";
  ASSERT_TRUE(end) << end.error().message;

  const viewing::FileCaptionsStatus status = record.status->copy();
  ASSERT_TRUE(status.id);
  EXPECT_EQ(status.cues, 3u);
  ASSERT_TRUE(status.seconds);
  EXPECT_NEAR(*status.seconds, static_cast<double>(recording_->size()) / 16000, 0.05);
  std::ifstream in(app::meeting::saved_notes_dir(app) / (*status.id + ".srt"));
  const std::string srt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<double> starts = cue_starts(srt);
  ASSERT_EQ(starts.size(), sentences_.size()) << srt;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    SCOPED_TRACE("cue " + std::to_string(i + 1));
    EXPECT_NEAR(starts[i], static_cast<double>(sentences_[i].begin) / 16000, 0.3) << srt;
    EXPECT_LT(starts[i], *status.seconds) << "no cue starts past the file's end";
    EXPECT_LE(cue_starts(srt, true)[i], *status.seconds + 0.0005) << "no cue ends past the file's end";
  }
  EXPECT_NE(srt.find(testing::kSpokenTexts[2]), std::string::npos) << srt;
}

}  // namespace
}  // namespace tavro::engine
