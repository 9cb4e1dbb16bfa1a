/*
 * Paints a caption into an overlay strip: Pango wraps and centres the text, cairo draws it on a
 * rounded box, and the pixels are copied out as an image. caption_painter_create does the costly
 * set-up once (surface, fonts, font map, text context) and falls back to the system's fonts when
 * the given font cannot be used. caption_paint then trims the text to what fits, lays it out,
 * clears the surface and draws. Measuring and drawing go through the same layout_of, so the box
 * matches the text it surrounds. The surface and its context are reused by each paint, so a
 * painter serves one call at a time.
 */
#include "camera/paint.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <pango/pangocairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include <pango/pangofc-fontmap.h>

#include "base/child.h"

namespace tavro::camera {

namespace {

// The free function is part of the type, so the deleter holds no state.
template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const {
    if (p) Free(p);
  }
};
void unref_object(void* p) { g_object_unref(p); }
// g_object_unref takes an untyped pointer and so does not match Freer's `void (*)(T*)`; this
// deleter goes through unref_object instead.
template <class T>
struct GUnref {
  void operator()(T* p) const {
    if (p) unref_object(p);
  }
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, Freer<cairo_surface_t, cairo_surface_destroy>>;
using CairoPtr = std::unique_ptr<cairo_t, Freer<cairo_t, cairo_destroy>>;
using ConfigPtr = std::unique_ptr<FcConfig, Freer<FcConfig, FcConfigDestroy>>;
// A font map lets go of its fonts and its font set only when shut down: its fonts hold it otherwise.
struct FontMapShutdown {
  void operator()(PangoFontMap* map) const {
    if (!map) return;
    pango_fc_font_map_shutdown(PANGO_FC_FONT_MAP(map));
    g_object_unref(map);
  }
};
using FontMapPtr = std::unique_ptr<PangoFontMap, FontMapShutdown>;
using ContextPtr = std::unique_ptr<PangoContext, GUnref<PangoContext>>;
using LayoutPtr = std::unique_ptr<PangoLayout, GUnref<PangoLayout>>;
using DescriptionPtr = std::unique_ptr<PangoFontDescription, Freer<PangoFontDescription, pango_font_description_free>>;

}  // namespace

// Dropped in the reverse order of these lines: the text set-up before the fonts it reads, the fonts before their
// file.
struct CaptionPainter::Parts {
  CaptionLook look;
  // True only when the caption font was loaded from the caller's bytes; it selects the font family
  // and whether letter spacing is applied.
  bool font_from_bytes = false;
  base::UniqueFd font_file;  // the unpacked caption font, a private memory file fontconfig reads by path
  ConfigPtr fonts;
  SurfacePtr surface;
  CairoPtr cairo;
  FontMapPtr font_map;
  ContextPtr context;
  DescriptionPtr description;
};

CaptionPainter::CaptionPainter(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
// The moves and the destructor are defined here because std::unique_ptr can delete Parts only
// where that type is complete.
CaptionPainter::CaptionPainter(CaptionPainter&&) noexcept = default;
CaptionPainter& CaptionPainter::operator=(CaptionPainter&&) noexcept = default;
CaptionPainter::~CaptionPainter() = default;
// Needs a painter that has not been moved from: a move leaves parts_ null.
bool CaptionPainter::font_from_bytes() const { return parts_->font_from_bytes; }

namespace {

// sfnt_of: the font's plain sfnt bytes (TrueType or OpenType) as FreeType reads them: a WOFF or WOFF2 container
// unpacked, other fonts as they are. None when FreeType reads no font in the bytes.
std::optional<std::vector<std::uint8_t>> sfnt_of(std::span<const std::uint8_t> bytes) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> sfnt;
  FT_Face face = nullptr;
  // FreeType does not copy the bytes, so they must stay in place until FT_Done_Face; the caller's
  // span outlives this call.
  if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) == 0) {
    // A length of 0 with no buffer only asks for the size; the second call fills a buffer of that
    // size. A face without sfnt tables fails the first call, and the result stays none.
    FT_ULong length = 0;
    // Table tag 0 is the whole font file, after FreeType unpacked its container.
    if (FT_Load_Sfnt_Table(face, 0, 0, nullptr, &length) == 0 && length > 0) {
      std::vector<std::uint8_t> whole(length);
      if (FT_Load_Sfnt_Table(face, 0, 0, whole.data(), &length) == 0) sfnt = std::move(whole);
    }
    // The face goes before the library that owns it.
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return sfnt;
}

// A write may take only part of the bytes: of 1000 it may take 600, and the next round offers the
// other 400. An interrupted call is repeated; a result of 0 counts as failure, so the loop cannot
// spin without progress.
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// Looks only at fonts added by the application, so an installed system font of the same name does
// not count. A font can carry several family names, hence the inner loop; the comparison is exact,
// including case.
bool has_family(FcConfig* config, std::string_view family) {
  FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
  if (!set) return false;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* name = nullptr;
    for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k) {
      if (family == reinterpret_cast<const char*>(name)) return true;
    }
  }
  return false;
}

// load_caption_font: the system's fonts with the caption font added, in `parts`; false (and nothing kept) when
// the bytes are no font, do not unpack, or hold no "Pretendard Variable".
bool load_caption_font(CaptionPainter::Parts& parts, std::span<const std::uint8_t> bytes) {
  const auto sfnt = sfnt_of(bytes);
  if (!sfnt) return false;
  base::UniqueFd file(memfd_create("tavro-caption-font", MFD_CLOEXEC));
  if (!file || !write_all(file.get(), *sfnt)) return false;
  // This path works only while the descriptor is open in this process, which is why the file is
  // kept in `parts` beside the configuration that refers to it.
  const std::string path = "/proc/self/fd/" + std::to_string(file.get());
  ConfigPtr config(FcInitLoadConfigAndFonts());
  if (!config || !FcConfigAppFontAddFile(config.get(), reinterpret_cast<const FcChar8*>(path.c_str())) ||
      !has_family(config.get(), kCaptionFamily)) {
    return false;
  }
  // `parts` is touched only after the checks have passed. On a failure the local file and
  // configuration are released, and the caller finds parts.fonts still empty.
  parts.font_file = std::move(file);
  parts.fonts = std::move(config);
  return true;
}

std::unexpected<Error> cairo_failed(cairo_status_t status) {
  return fail(ErrorKind::Internal, std::string("paint the caption: ") + cairo_status_to_string(status));
}

// layout_of: `text` laid out as the caption is.
LayoutPtr layout_of(CaptionPainter::Parts& parts, std::string_view text) {
  // Pango measures in units of 1/1024 pixel (PANGO_SCALE), so pixel values are multiplied on the
  // way in and divided in metrics_of.
  LayoutPtr layout(pango_layout_new(parts.context.get()));
  pango_layout_set_font_description(layout.get(), parts.description.get());
  pango_layout_set_width(layout.get(), static_cast<int>(kLayoutWidth * PANGO_SCALE));
  // Lines break between words where possible, and inside a word only when it does not fit on a
  // line by itself.
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
  PangoAttrList* attributes = pango_attr_list_new();
  // The list takes ownership of an inserted attribute, and a new attribute covers the whole text
  // by default.
  pango_attr_list_insert(attributes,
                         pango_attr_line_height_new_absolute(static_cast<int>(std::lround(kLineHeight * PANGO_SCALE))));
  if (parts.font_from_bytes) {
    pango_attr_list_insert(attributes,
                           pango_attr_letter_spacing_new(static_cast<int>(std::lround(kLetterSpacing * PANGO_SCALE))));
  }
  pango_layout_set_attributes(layout.get(), attributes);
  // The layout holds its own reference to the list.
  pango_attr_list_unref(attributes);
  // The length is passed because a string_view need not end in a zero byte. It must fit an int,
  // which caption_layout checks before it comes here.
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  return layout;
}

CaptionMetrics metrics_of(PangoLayout* layout) {
  // The logical extents follow the font's line metrics rather than the inked shapes, so "ace" and
  // "gyp" get boxes of the same height. With centred text, x is the free space left of the widest
  // line: 400 px of text in a layout of, say, 1000 px gives 300.
  PangoRectangle logical{};
  pango_layout_get_extents(layout, nullptr, &logical);
  const auto px = [](int units) { return static_cast<double>(units) / PANGO_SCALE; };
  return {.left = px(logical.x),
          .top = px(logical.y),
          .width = px(logical.width),
          .height = px(logical.height),
          .line_count = pango_layout_get_line_count(layout)};
}

void rounded_box(cairo_t* cr, double left, double top, double right, double bottom) {
  const double r = kBoxRadius;
  // Starts without a current point, so no line is drawn from an earlier position to the first arc.
  // After that cairo_arc joins each corner to the one before with a straight side, and closing the
  // path adds the top edge. With y growing downwards, the angles run clockwise from the top right
  // corner.
  cairo_new_sub_path(cr);
  cairo_arc(cr, right - r, top + r, r, -std::numbers::pi / 2, 0);
  cairo_arc(cr, right - r, bottom - r, r, 0, std::numbers::pi / 2);
  cairo_arc(cr, left + r, bottom - r, r, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr, left + r, top + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
  cairo_close_path(cr);
}

}  // namespace

// Missing, empty or unusable font bytes are not an error: the painter then works with the fallback
// family. Errors come only from cairo, from unreadable system fonts or from a missing font map.
Result<CaptionPainter> caption_painter_create(const CaptionLook& look,
                                              std::optional<std::span<const std::uint8_t>> font_bytes) {
  auto parts = std::make_unique<CaptionPainter::Parts>();
  parts->look = look;
  parts->surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, OVERLAY_WIDTH, OVERLAY_HEIGHT));
  // cairo returns an object in an error state rather than null, so the status has to be asked for.
  if (const auto status = cairo_surface_status(parts->surface.get()); status != CAIRO_STATUS_SUCCESS) {
    return cairo_failed(status);
  }
  parts->cairo.reset(cairo_create(parts->surface.get()));
  if (const auto status = cairo_status(parts->cairo.get()); status != CAIRO_STATUS_SUCCESS) return cairo_failed(status);

  parts->font_from_bytes = font_bytes && !font_bytes->empty() && load_caption_font(*parts, *font_bytes);
  // Still empty when no font was given or loading it failed.
  if (!parts->fonts) parts->fonts.reset(FcInitLoadConfigAndFonts());
  if (!parts->fonts) return fail(ErrorKind::Unavailable, "the system's fonts cannot be read");

  // A font map of this painter's own over its own font set: nothing is shared with another thread's text.
  parts->font_map.reset(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
  if (!parts->font_map || !PANGO_IS_FC_FONT_MAP(parts->font_map.get())) {
    return fail(ErrorKind::Unavailable, "the text layout has no font map");
  }
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(parts->font_map.get()), parts->fonts.get());
  parts->context.reset(pango_font_map_create_context(parts->font_map.get()));
  pango_context_set_language(parts->context.get(), pango_language_from_string("en-us"));
  cairo_font_options_t* options = cairo_font_options_create();
  // Grey antialiasing yields plain coverage without the coloured fringes of subpixel rendering.
  // With hinting and metric hinting off, glyph shapes and advances are not rounded to whole
  // pixels.
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(parts->context.get(), options);
  // Pango keeps a copy of the options.
  cairo_font_options_destroy(options);
  pango_cairo_update_context(parts->cairo.get(), parts->context.get());

  parts->description.reset(pango_font_description_new());
  const std::string family(parts->font_from_bytes ? kCaptionFamily : kFallbackFamily);
  pango_font_description_set_family(parts->description.get(), family.c_str());
  pango_font_description_set_weight(parts->description.get(), static_cast<PangoWeight>(600));
  pango_font_description_set_style(parts->description.get(), PANGO_STYLE_NORMAL);
  pango_font_description_set_stretch(parts->description.get(), PANGO_STRETCH_NORMAL);
  // An absolute size is in device units, here pixels, and so does not depend on a resolution as a
  // size in points would.
  pango_font_description_set_absolute_size(parts->description.get(), kFontSize * PANGO_SCALE);
  return CaptionPainter(std::move(parts));
}

Result<CaptionMetrics> caption_layout(CaptionPainter& painter, std::string_view text) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return fail(ErrorKind::InvalidInput, "the caption is too long to lay out");
  }
  const LayoutPtr layout = layout_of(painter.parts(), text);
  return metrics_of(layout.get());
}

// The test given to caption_tail accepts a part that lays out in one or two lines; a part that
// cannot be laid out counts as not fitting. Each test is a full layout.
std::string_view caption_fit(CaptionPainter& painter, std::string_view text) {
  return caption_tail(text, [&](std::string_view part) {
    const auto metrics = caption_layout(painter, part);
    return metrics && metrics->line_count < 3;
  });
}

Result<BgraImage> caption_paint(CaptionPainter& painter, std::string_view text) {
  CaptionPainter::Parts& parts = painter.parts();
  const std::string_view fitted = caption_fit(painter, text);
  // Called for its error alone: it stops a text whose length does not fit an int before layout_of
  // casts that length.
  TAVRO_TRY(caption_layout(painter, fitted));
  const LayoutPtr layout = layout_of(parts, fitted);
  const CaptionMetrics m = metrics_of(layout.get());
  cairo_t* cr = parts.cairo.get();

  // CLEAR wipes the previous caption to full transparency; the restore brings back the normal
  // operator, without which the drawing below would erase too. An empty text ends up as a fully
  // transparent overlay.
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_restore(cr);
  if (!fitted.empty()) {
    const CaptionLook& look = parts.look;
    // The text is anchored at its bottom and grows upwards: with the bottom at, say, 200, a height
    // of 40 starts at 160 and a height of 80 at 120.
    const double top = kTextBottom - m.height;
    rounded_box(cr, kTextLeft + m.left - kPadX, top + m.top - kPadY, kTextLeft + m.left + m.width + kPadX,
                kTextBottom + m.top + kPadY);
    cairo_set_source_rgba(cr, look.background.r / 255.0, look.background.g / 255.0, look.background.b / 255.0,
                          look.opacity);
    // A translucent box also gets a faint white outline; fill_preserve keeps the path for the
    // stroke, where cairo_fill would drop it.
    if (look.opacity < 1.0F) {
      cairo_fill_preserve(cr);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, look.text.r / 255.0, look.text.g / 255.0, look.text.b / 255.0);
    // The origin is the layout's own left edge, without m.left, because centring already places
    // the lines inside the layout's width.
    cairo_move_to(cr, kTextLeft, top);
    pango_cairo_show_layout(cr, layout.get());
  }
  // Pending drawing must reach the pixels before they are read directly.
  cairo_surface_flush(parts.surface.get());
  // A cairo context keeps its first error, so this one check covers the drawing calls above. The
  // error also stays for later paints with this painter.
  if (const auto status = cairo_status(cr); status != CAIRO_STATUS_SUCCESS) return cairo_failed(status);

  BgraImage overlay{.width = OVERLAY_WIDTH,
                    .height = OVERLAY_HEIGHT,
                    .bytes = std::vector<std::uint8_t>(std::size_t{OVERLAY_WIDTH} * OVERLAY_HEIGHT * 4)};
  const unsigned char* data = cairo_image_surface_get_data(parts.surface.get());
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(parts.surface.get()));
  constexpr std::size_t row = std::size_t{OVERLAY_WIDTH} * 4;
  // Copied row by row because the surface's stride may be larger than the pixels of a row, while
  // the overlay has no padding.
  for (std::size_t y = 0; y < OVERLAY_HEIGHT; ++y) std::memcpy(overlay.bytes.data() + y * row, data + y * stride, row);
  return overlay;
}

}  // namespace tavro::camera
