#include "screen/ocr.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "base/text.h"

namespace tavro::screen {
namespace {

// Tesseract names its models by ISO 639-2 codes; the two-letter codes of the installed and common ones.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTwoLetterModels{{
    {"ar", "ara"},
    {"de", "deu"},
    {"en", "eng"},
    {"es", "spa"},
    {"fr", "fra"},
    {"hi", "hin"},
    {"it", "ita"},
    {"ja", "jpn"},
    {"ko", "kor"},
    {"nl", "nld"},
    {"pl", "pol"},
    {"pt", "por"},
    {"ru", "rus"},
    {"tr", "tur"},
    {"uk", "ukr"},
    {"vi", "vie"},
}};

bool all_letters(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= 'a' && c <= 'z'; });
}

// CallerThreadOnly: while it lives, the OpenMP teams that Tesseract starts from this thread are this thread
// alone. Its teams spin while they wait for each other: on a machine busy with the live engine a reading of a
// full-HD screen then took tens of seconds instead of under two, past the reading interval. The setting is the
// calling thread's own; llama.cpp's teams, started from other threads, keep theirs.
class CallerThreadOnly {
 public:
  CallerThreadOnly() : levels_(omp_get_max_active_levels()) { omp_set_max_active_levels(0); }
  ~CallerThreadOnly() { omp_set_max_active_levels(levels_); }
  CallerThreadOnly(const CallerThreadOnly&) = delete;
  CallerThreadOnly& operator=(const CallerThreadOnly&) = delete;

 private:
  int levels_;
};

}  // namespace

OcrEngine::OcrEngine(std::unique_ptr<tesseract::TessBaseAPI> api, std::uint32_t max_dimension)
    : api_(std::move(api)), max_dimension_(max_dimension) {}

OcrEngine::~OcrEngine() {
  if (api_) api_->End();
}

std::optional<std::string> ocr_model_name(std::string_view tag) {
  if (tag == "en-US") return "eng";
  if (tag == "ko-KR") return "kor";
  if (tag == "ja-JP") return "jpn";
  if (tag == "zh-Hans-CN" || tag == "zh-Hans" || tag == "zh-CN") return "chi_sim";
  if (tag == "es-ES") return "spa";
  std::string language(tag.substr(0, tag.find('-')));
  std::ranges::transform(language, language.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  // The name becomes a file name in the models' folder: letters only.
  if (language.size() < 2 || language.size() > 3 || !all_letters(language)) return std::nullopt;
  if (language.size() == 3) return language;
  for (const auto& [two, three] : kTwoLetterModels) {
    if (two == language) return std::string(three);
  }
  return language;
}

ScreenResult<std::unique_ptr<OcrEngine>> ocr_engine_for_language(std::string_view tag, const OcrOptions& options) {
  const std::optional<std::string> model = ocr_model_name(tag);
  if (!model) return screen_fail(ScreenErrorKind::Language, std::string(tag));
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  // Tesseract writes its notes ("Estimating resolution as ...", a missing model's file) to standard error at
  // every reading; the failures it notes come back as errors, so its notes go nowhere.
  api->SetVariable("debug_file", "/dev/null");
  if (api->Init(options.models.empty() ? nullptr : options.models.c_str(), model->c_str(), tesseract::OEM_LSTM_ONLY) !=
      0) {
    return screen_fail(ScreenErrorKind::Language, std::string(tag));
  }
  api->SetPageSegMode(tesseract::PSM_AUTO);
  return std::make_unique<OcrEngine>(std::move(api), options.max_dimension);
}

ScreenPicture ocr_fit(ScreenPicture picture, std::uint32_t limit) {
  limit = std::max<std::uint32_t>(limit, 1);
  while ((picture.width > limit || picture.height > limit) && picture.width >= 2 && picture.height >= 2) {
    ScreenPicture half{.width = picture.width / 2, .height = picture.height / 2};
    half.rgba.resize(std::size_t{half.width} * half.height * 4);
    const std::size_t stride = std::size_t{picture.width} * 4;
    for (std::size_t y = 0; y < half.height; ++y) {
      const std::uint8_t* top = picture.rgba.data() + 2 * y * stride;
      const std::uint8_t* bottom = top + stride;
      std::uint8_t* out = half.rgba.data() + y * half.width * 4;
      for (std::size_t i = 0; i < std::size_t{half.width} * 4; ++i) {
        const std::size_t left = (i / 4) * 8 + i % 4;
        out[i] = static_cast<std::uint8_t>((top[left] + top[left + 4] + bottom[left] + bottom[left + 4]) >> 2);
      }
    }
    picture = std::move(half);
  }
  return picture;
}

ScreenResult<std::string> ocr_read_image(OcrEngine& engine, ScreenPicture picture) {
  if (picture.rgba.size() != std::size_t{picture.width} * picture.height * 4) {
    return screen_fail(ScreenErrorKind::Recognition, "the picture's bytes do not match its size");
  }
  picture = ocr_fit(std::move(picture), engine.max_dimension());
  constexpr std::uint32_t kSideLimit = std::uint32_t{1} << 31;
  if (picture.width >= kSideLimit || picture.height >= kSideLimit) {
    return screen_fail(ScreenErrorKind::Recognition, "image too large");
  }
  // Tesseract takes 4-byte pixels as R, G, B, A: the captured bytes as they are.
  return ocr_recognize_lines(
      engine,
      {.width = static_cast<int>(picture.width), .height = static_cast<int>(picture.height), .rgba = picture.rgba});
}

ScreenResult<std::string> ocr_recognize_lines(OcrEngine& engine, const OcrBitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0) return std::string();
  if (bitmap.rgba.size() < std::size_t(bitmap.width) * std::size_t(bitmap.height) * 4) {
    return screen_fail(ScreenErrorKind::Recognition, "the picture is shorter than its size");
  }
  tesseract::TessBaseAPI& api = engine.api();
  api.SetImage(bitmap.rgba.data(), bitmap.width, bitmap.height, 4, bitmap.width * 4);
  const CallerThreadOnly one_thread;
  const int failed = api.Recognize(nullptr);
  if (failed != 0) {
    api.Clear();
    return screen_fail(ScreenErrorKind::Recognition, "the recogniser failed on the picture");
  }
  std::vector<std::string> lines;
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (it) {
    do {
      std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
      if (!text) continue;
      std::string line(base::trim(text.get()));
      if (!line.empty()) lines.push_back(std::move(line));
    } while (it->Next(tesseract::RIL_TEXTLINE));
  }
  api.Clear();
  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  return joined;
}

ScreenResult<std::string> screen_text_read(OcrEngine& engine, std::span<const ScreenRect> leave_out) {
  ScreenPicture picture = TAVRO_TRY(screen_capture(leave_out));
  return ocr_read_image(engine, std::move(picture));
}

}  // namespace tavro::screen
