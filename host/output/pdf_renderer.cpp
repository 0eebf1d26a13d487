// The PDF renderer: every page of the print log drawn with cairo onto a PDF
// surface that writes to the caller's stream. Drawing happens in report units
// (the page is scaled by 72/96), so the positions of the log are used as they
// are; text is laid out with the faces and metrics of fontmetrics.cpp.
// Part of the drawing library (nrwdraw), loaded when a PDF is asked for.
#include "host/output/pdf_renderer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/core/exception.h"
#include "host/output/cairofont.h"
#include "host/output/chart_drawing.h"
#include "host/output/fontface.h"
#include "host/output/fontmetrics.h"
#include "host/output/textlayout.h"

namespace nrw {

namespace {

constexpr uint32_t kTransparent = 0xFFFFFFFF;
constexpr double kPointsPerUnit = 72.0 / 96.0;
// Largest picture decoded, in pixels (a 5000 x 5000 logo): beyond it the
// memory a page would need is out of proportion to a report.
constexpr uint64_t kMaxImagePixels = 25'000'000;

// --- small RAII holders ----------------------------------------------------

struct TSurfaceRef {
  cairo_surface_t* Surface = nullptr;
  TSurfaceRef() = default;
  explicit TSurfaceRef(cairo_surface_t* s) : Surface(s) {}
  TSurfaceRef(const TSurfaceRef&) = delete;
  TSurfaceRef& operator=(const TSurfaceRef&) = delete;
  TSurfaceRef(TSurfaceRef&& o) noexcept : Surface(std::exchange(o.Surface, nullptr)) {}
  TSurfaceRef& operator=(TSurfaceRef&& o) noexcept {
    std::swap(Surface, o.Surface);
    return *this;
  }
  ~TSurfaceRef() {
    if (Surface) cairo_surface_destroy(Surface);
  }
};

struct TContextRef {
  cairo_t* Cr;
  explicit TContextRef(cairo_t* cr) : Cr(cr) {}
  TContextRef(const TContextRef&) = delete;
  TContextRef& operator=(const TContextRef&) = delete;
  ~TContextRef() { cairo_destroy(Cr); }
};

// Keeps the drawing state of one object from leaking into the next.
struct TSaved {
  cairo_t* Cr;
  explicit TSaved(cairo_t* cr) : Cr(cr) { cairo_save(cr); }
  TSaved(const TSaved&) = delete;
  TSaved& operator=(const TSaved&) = delete;
  ~TSaved() { cairo_restore(Cr); }
};

void SetColor(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// --- images ----------------------------------------------------------------

uint32_t ReadLe16(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t ReadLe32(const std::string& b, size_t at) { return ReadLe16(b, at) | ReadLe16(b, at + 2) << 16; }
uint32_t ReadBe16(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 8 | uint32_t(uint8_t(b[at + 1]));
}

enum class TImageFormat { Unknown, Png, Jpeg, Bmp };

// The kind of picture, from its first bytes (the declared kind may be wrong).
TImageFormat DetectImageFormat(const std::string& b) {
  if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return TImageFormat::Png;
  if (b.size() >= 3 && b.compare(0, 3, "\xFF\xD8\xFF") == 0) return TImageFormat::Jpeg;
  if (b.size() >= 2 && b.compare(0, 2, "BM") == 0) return TImageFormat::Bmp;
  return TImageFormat::Unknown;
}

struct TByteReader {
  const std::string* Bytes;
  size_t Pos = 0;
};

cairo_status_t ReadPngBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<TByteReader*>(closure);
  if (reader->Bytes->size() - reader->Pos < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->Bytes->data() + reader->Pos, length);
  reader->Pos += length;
  return CAIRO_STATUS_SUCCESS;
}

TSurfaceRef DecodePng(const std::string& bytes) {
  // The size from the header first, so that a huge one is refused before
  // any memory is taken for it.
  if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) return {};
  uint64_t width = uint64_t(ReadBe16(bytes, 16)) << 16 | ReadBe16(bytes, 18);
  uint64_t height = uint64_t(ReadBe16(bytes, 20)) << 16 | ReadBe16(bytes, 22);
  if (width == 0 || height == 0 || width * height > kMaxImagePixels) return {};
  TByteReader reader{&bytes};
  TSurfaceRef surface(cairo_image_surface_create_from_png_stream(ReadPngBytes, &reader));
  if (cairo_surface_status(surface.Surface) != CAIRO_STATUS_SUCCESS) return {};
  return surface;
}

// A JPEG goes into the PDF as it is: the picture only needs its size, read
// from the frame header, and a check that the marker segments are whole.
bool ReadJpegSize(const std::string& b, int& width, int& height) {
  size_t pos = 2;   // after the start-of-image marker
  bool haveFrame = false;
  while (pos < b.size()) {
    if (uint8_t(b[pos]) != 0xFF) return false;
    while (pos < b.size() && uint8_t(b[pos]) == 0xFF) ++pos;   // fill bytes
    if (pos >= b.size()) return false;
    uint8_t marker = uint8_t(b[pos++]);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;   // no length
    if (marker == 0xD8 || marker == 0xD9) return false;                    // out of place
    if (pos + 2 > b.size()) return false;
    size_t length = ReadBe16(b, pos);
    if (length < 2 || pos + length > b.size()) return false;
    bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (isFrame) {
      if (length < 8) return false;
      height = int(ReadBe16(b, pos + 3));
      width = int(ReadBe16(b, pos + 5));
      int components = uint8_t(b[pos + 7]);
      if (width <= 0 || height <= 0 || (components != 1 && components != 3 && components != 4)) return false;
      haveFrame = true;
    }
    if (marker == 0xDA) {
      // Start of scan: the compressed data follows; the picture must end
      // with the end-of-image marker.
      if (!haveFrame) return false;
      size_t end = b.rfind("\xFF\xD9");
      return end != std::string::npos && end >= pos + length;
    }
    pos += length;
  }
  return false;
}

void FreeBytes(void* data) { std::free(data); }

TSurfaceRef DecodeJpeg(const std::string& bytes) {
  int width = 0, height = 0;
  if (!ReadJpegSize(bytes, width, height)) return {};
  if (uint64_t(width) * uint64_t(height) > kMaxImagePixels) return {};
  TSurfaceRef surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  if (cairo_surface_status(surface.Surface) != CAIRO_STATUS_SUCCESS) return {};
  // The pixels stay white: the PDF shows the attached JPEG data instead.
  cairo_surface_flush(surface.Surface);
  std::memset(cairo_image_surface_get_data(surface.Surface), 0xFF,
              size_t(cairo_image_surface_get_stride(surface.Surface)) * size_t(height));
  cairo_surface_mark_dirty(surface.Surface);
  auto* copy = static_cast<unsigned char*>(std::malloc(bytes.size()));
  if (!copy) return {};
  std::memcpy(copy, bytes.data(), bytes.size());
  if (cairo_surface_set_mime_data(surface.Surface, CAIRO_MIME_TYPE_JPEG, copy, bytes.size(), FreeBytes, copy) !=
      CAIRO_STATUS_SUCCESS) {
    std::free(copy);
    return {};
  }
  return surface;
}

// Uncompressed Windows bitmaps: 1, 4 and 8 bits with a palette, 24 and 32 bits.
TSurfaceRef DecodeBmp(const std::string& b) {
  if (b.size() < 54) return {};
  uint32_t dataOffset = ReadLe32(b, 10);
  uint32_t headerSize = ReadLe32(b, 14);
  if (headerSize < 40 || uint64_t(14) + headerSize > b.size()) return {};
  int32_t width = int32_t(ReadLe32(b, 18));
  int32_t rawHeight = int32_t(ReadLe32(b, 22));
  uint32_t bits = ReadLe16(b, 28);
  uint32_t compression = ReadLe32(b, 30);
  uint32_t colorsUsed = ReadLe32(b, 46);
  bool topDown = rawHeight < 0;
  int64_t height = rawHeight < 0 ? -int64_t(rawHeight) : int64_t(rawHeight);
  if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kMaxImagePixels) return {};
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return {};
  // Bit fields are accepted only in the usual 32-bit layout (8 bits each of
  // red, green and blue, as in an uncompressed bitmap).
  if (compression == 3) {
    // The masks follow the 40-byte header, inside the longer headers too.
    if (bits != 32 || b.size() < 66 || ReadLe32(b, 54) != 0x00FF0000 || ReadLe32(b, 58) != 0x0000FF00 ||
        ReadLe32(b, 62) != 0x000000FF)
      return {};
  } else if (compression != 0) {
    return {};
  }
  std::vector<uint32_t> palette;
  if (bits <= 8) {
    uint64_t count = colorsUsed ? colorsUsed : (1u << bits);
    if (count > 256) return {};
    uint64_t at = uint64_t(14) + headerSize;
    if (at + count * 4 > b.size()) return {};
    for (uint64_t i = 0; i < count; ++i) palette.push_back(ReadLe32(b, size_t(at + i * 4)) & 0xFFFFFF);
  }
  uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
  if (uint64_t(dataOffset) + stride * uint64_t(height) > b.size()) return {};

  TSurfaceRef surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, int(height)));
  if (cairo_surface_status(surface.Surface) != CAIRO_STATUS_SUCCESS) return {};
  cairo_surface_flush(surface.Surface);
  unsigned char* pixels = cairo_image_surface_get_data(surface.Surface);
  int outStride = cairo_image_surface_get_stride(surface.Surface);
  for (int64_t row = 0; row < height; ++row) {
    const auto* src = reinterpret_cast<const unsigned char*>(b.data()) + dataOffset +
                      stride * uint64_t(topDown ? row : height - 1 - row);
    auto* dst = reinterpret_cast<uint32_t*>(pixels + row * outStride);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t rgb;
      if (bits == 24 || bits == 32) {
        const unsigned char* p = src + size_t(x) * (bits / 8);
        rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      } else {
        uint32_t bitPos = uint32_t(x) * bits;
        uint32_t index = (src[bitPos / 8] >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
        rgb = index < palette.size() ? palette[index] : 0;
      }
      dst[x] = 0xFF000000u | rgb;
    }
  }
  cairo_surface_mark_dirty(surface.Surface);
  return surface;
}

TSurfaceRef DecodeImage(const std::string& bytes) {
  switch (DetectImageFormat(bytes)) {
    case TImageFormat::Png: return DecodePng(bytes);
    case TImageFormat::Jpeg: return DecodeJpeg(bytes);
    case TImageFormat::Bmp: return DecodeBmp(bytes);
    case TImageFormat::Unknown: break;
  }
  return {};
}

// --- drawing -----------------------------------------------------------------

// A rectangle in report units, for telling whether two drawings can overlap.
struct TBox {
  double X0, Y0, X1, Y1;
  bool Meets(const TBox& o) const { return X0 < o.X1 && o.X0 < X1 && Y0 < o.Y1 && o.Y0 < Y1; }
};

// The texts of a page waiting to be drawn, in one face, size and colour.
// A page holds a few hundred short texts in a handful of fonts; each cairo
// drawing call costs the PDF surface a recorded operation, an analysis step
// and a text object of its own, so the page's texts of one font go to cairo
// in one call, glyphs and clusters joined in their order.
// A batch whose texts are all plain (TGlyphRun::Plain) goes as glyphs
// alone: each glyph stands for the one character the font maps to it, which
// is what the PDF's text of that glyph says anyway, and cairo spends on
// checking and matching the clusters of a text about as much as on drawing
// it.
struct TTextBatch {
  cairo_font_face_t* Face = nullptr;
  double PixelSize = 0;
  uint32_t Color = 0;
  std::string Text;
  std::vector<cairo_glyph_t> Glyphs;
  std::vector<cairo_text_cluster_t> Clusters;
  bool Plain = true;
  bool Empty() const { return Glyphs.empty(); }
};

class TPdfPainter {
  static constexpr size_t kMaxBatches = 32;

public:
  TPdfPainter(cairo_t* cr, std::vector<std::string>& notices) : Cr(cr), Notices(notices) {
    FontOptions = cairo_font_options_create();
    SetPrintFontOptions(FontOptions);
    Batches.reserve(kMaxBatches);
  }
  TPdfPainter(const TPdfPainter&) = delete;
  TPdfPainter& operator=(const TPdfPainter&) = delete;
  ~TPdfPainter() { cairo_font_options_destroy(FontOptions); }

  void DrawSection(const TPrintSection& section, const TPageSetup& page, double pageWidth) {
    double top = page.MarginTop + section.Top;
    if (section.BackColor != kTransparent && section.Height > 0)
      FillBox(section.BackColor, page.MarginLeft, top, pageWidth - page.MarginLeft - page.MarginRight,
              section.Height);
    for (const TPrintObject& object : section.Objects) {
      if (!object.Visible || object.Width < 0 || object.Height < 0) continue;
      double x = page.MarginLeft + object.Left;
      double y = top + object.Top;
      if (object.Kind == "label" || object.Kind == "memo") DrawText(object, x, y);
      else if (object.Kind == "richmemo") DrawRich(object, x, y);
      else if (object.Kind == "shape") DrawShape(object, x, y);
      else if (object.Kind == "image") DrawImage(object, x, y);
      else if (object.Kind == "chart") DrawChart(object, x, y);
    }
  }

  // One line of text with its top at `top`, aligned within [x, x + width]
  // (left aligned from x when there is no width).
  void DrawLine(const std::string& text, const TPrintFont& font, double x, double top, double width = 0,
                int alignment = taLeftJustify) {
    LayoutGlyphs(Line, text, font, 0, top + FontAscent(font));
    PlaceRun(Line, font, x, width, alignment);
  }

  // Draws what is still waiting; the page is complete after it.
  void Flush() {
    for (TTextBatch& batch : Batches) {
      if (batch.Empty()) continue;
      SetColor(Cr, batch.Color);
      cairo_set_font_face(Cr, batch.Face);
      cairo_set_font_size(Cr, batch.PixelSize);
      cairo_set_font_options(Cr, FontOptions);
      if (batch.Plain)
        cairo_show_glyphs(Cr, batch.Glyphs.data(), int(batch.Glyphs.size()));
      else
        cairo_show_text_glyphs(Cr, batch.Text.data(), int(batch.Text.size()), batch.Glyphs.data(),
                               int(batch.Glyphs.size()), batch.Clusters.data(), int(batch.Clusters.size()),
                               cairo_text_cluster_flags_t(0));
      batch.Plain = true;
      batch.Text.clear();
      batch.Glyphs.clear();
      batch.Clusters.clear();
    }
    Pending.clear();
  }

private:
  // Before a drawing that covers `box`: the waiting texts it could cover or
  // be covered by are drawn first, so that what overlaps keeps its order.
  void FlushUnder(const TBox& box) {
    for (const TBox& b : Pending)
      if (b.Meets(box)) {
        Flush();
        return;
      }
  }

  // A laid-out run drawn with its first glyph at x = left (underlined when
  // the font says so). Runs wait in their font's batch; an underlined one,
  // one drawn under a clip or one whose clusters run backwards is drawn at
  // once, after the texts waiting before it.
  void DrawGlyphs(TGlyphRun& run, const TPrintFont& font, double left) {
    if (run.Glyphs.empty()) return;
    for (cairo_glyph_t& glyph : run.Glyphs) glyph.x += left;
    const double baseline = run.Glyphs.front().y;
    const double px = PrintFontPixelSize(font);
    // The face of the scaled font the run was laid out with (the last one
    // used, kept at hand by the metrics), not looked up again by name.
    cairo_font_face_t* face = cairo_scaled_font_get_font_face(PrintScaledFont(font));
    if (Immediate || font.Underline || run.ClusterFlags != cairo_text_cluster_flags_t(0)) {
      Flush();
      SetColor(Cr, font.Color);
      cairo_set_font_face(Cr, face);
      cairo_set_font_size(Cr, px);
      cairo_set_font_options(Cr, FontOptions);
      cairo_show_text_glyphs(Cr, run.Text.data(), int(run.Text.size()), run.Glyphs.data(), int(run.Glyphs.size()),
                             run.Clusters.data(), int(run.Clusters.size()), run.ClusterFlags);
      if (font.Underline) {
        cairo_rectangle(Cr, left, baseline + px * 0.1, run.Width, std::max(px * 0.05, 0.5));
        cairo_fill(Cr);
      }
      return;
    }
    TTextBatch& batch = BatchFor(face, px, font.Color);
    batch.Plain = batch.Plain && run.Plain;
    batch.Text += run.Text;
    batch.Glyphs.insert(batch.Glyphs.end(), run.Glyphs.begin(), run.Glyphs.end());
    batch.Clusters.insert(batch.Clusters.end(), run.Clusters.begin(), run.Clusters.end());
    // Where the glyphs can reach: a font size around the advances covers
    // accents, descenders and slanted faces.
    Pending.push_back(TBox{left - px, baseline - 2 * px, left + std::max(run.Width, 0.0) + px, baseline + px});
  }

  TTextBatch& BatchFor(cairo_font_face_t* face, double px, uint32_t color) {
    for (TTextBatch& b : Batches)
      if (b.Face == face && b.PixelSize == px && b.Color == color) {
        // Running text keeps its order: a run joins the batch only when no
        // other batch holds texts drawn after it started.
        if (InOrder && &b != Last)
          for (const TTextBatch& other : Batches)
            if (&other != &b && !other.Empty()) {
              Flush();
              break;
            }
        Last = &b;
        return b;
      }
    if (InOrder) Flush();
    // Batches are kept between pages (emptied, not freed); a page in new
    // fonts drops them when there are many.
    if (Batches.size() >= kMaxBatches) {
      Flush();
      Batches.clear();
    }
    Batches.push_back(TTextBatch{face, px, color, {}, {}, {}, true});
    Last = &Batches.back();
    return Batches.back();
  }

  // A rich memo: its lines as laid out, each run in its face on the line's
  // baseline.
  // Its runs reach the PDF in their order, as running text whose words a
  // reader extracts from the glyphs' sequence.
  void DrawRich(const TPrintObject& object, double x, double y) {
    FillBox(object.BackColor, x, y, object.Width, object.Height);
    Flush();
    InOrder = true;
    for (const TPrintLine& line : object.Lines) {
      const double baseline = y + line.Top + line.Baseline;
      for (const TPrintRun& r : line.Runs) {
        LayoutGlyphs(Line, r.Text, r.Font, 0, baseline);
        DrawGlyphs(Line, r.Font, x + r.X);
      }
    }
    Flush();
    InOrder = false;
  }

  void FillBox(uint32_t color, double x, double y, double w, double h) {
    if (color == kTransparent || w <= 0 || h <= 0) return;
    FlushUnder(TBox{x, y, x + w, y + h});
    cairo_rectangle(Cr, x, y, w, h);
    SetColor(Cr, color);
    cairo_fill(Cr);
  }

  // A run laid out from x = 0, aligned within [x, x + width] (left aligned
  // from x when there is no width).
  void PlaceRun(TGlyphRun& run, const TPrintFont& font, double x, double width, int alignment) {
    if (run.Glyphs.empty()) return;
    double left = x;
    if (width > 0 && alignment == taRightJustify) left += width - run.Width;
    else if (width > 0 && alignment == taCenter) left += (width - run.Width) / 2;
    DrawGlyphs(run, font, left);
  }

  void DrawText(const TPrintObject& object, double x, double y) {
    FillBox(object.BackColor, x, y, object.Width, object.Height);
    if (object.Text.empty()) return;
    // A text that does not wrap is its one line, not copied.
    const bool wrap = object.WordWrap || object.Kind == "memo";
    if (wrap) Wrapped = WrapTextToWidth(object.Text, object.Width, object.Font);
    const size_t count = wrap ? Wrapped.size() : 1;
    auto lines = [&](size_t i) -> const std::string& { return wrap ? Wrapped[i] : object.Text; };
    const double lineHeight = FontLineHeight(object.Font);
    const double ascent = FontAscent(object.Font);
    // Each line laid out once; its advance tells whether it fits the box (a
    // text of several lines that was not broken is as wide as its widest).
    Runs.resize(count);
    bool fits = true;
    for (size_t i = 0; i < count; ++i) {
      LayoutGlyphs(Runs[i], lines(i), object.Font, 0, y + lineHeight * double(i) + ascent);
      if (object.Width > 0 && fits) {
        const double width = lines(i).find_first_of("\r\n") == std::string::npos
                                 ? Runs[i].Width
                                 : MeasureTextWidth(lines(i), object.Font);
        fits = !(width > object.Width);
      }
    }
    // Clipped to the box's width; never lower than its lines, so a box drawn
    // a little short does not cut the descenders. Lines that all fit the
    // width need no clip (a clip costs the PDF a state block per text).
    if (!fits) {
      Flush();
      TSaved saved(Cr);
      cairo_rectangle(Cr, x, y, object.Width, std::max<double>(object.Height, lineHeight * double(count)));
      cairo_clip(Cr);
      Immediate = true;
      for (TGlyphRun& run : Runs) PlaceRun(run, object.Font, x, object.Width, object.Alignment);
      Immediate = false;
      return;
    }
    for (TGlyphRun& run : Runs) PlaceRun(run, object.Font, x, object.Width, object.Alignment);
  }

  void DrawShape(const TPrintObject& object, double x, double y) {
    double w = object.Width, h = object.Height;
    double pen = std::max(1, object.PenWidth);
    const std::string& shape = object.Shape;
    if (shape == "rect") {
      FillBox(object.BackColor, x, y, w, h);
      if (w <= pen || h <= pen) {
        // Too small for an outline: the pen fills it.
        FillBox(object.Font.Color, x, y, std::max(w, pen), std::max(h, pen));
        return;
      }
    } else if (shape != "hline" && shape != "vline" && shape != "diagonal" && shape != "antidiagonal") {
      return;
    }
    FlushUnder(TBox{x - pen, y - pen, x + w + pen, y + h + pen});
    if (shape == "rect") {
      cairo_rectangle(Cr, x + pen / 2, y + pen / 2, w - pen, h - pen);
    } else if (shape == "hline") {
      cairo_move_to(Cr, x, y + h / 2);
      cairo_line_to(Cr, x + w, y + h / 2);
    } else if (shape == "vline") {
      cairo_move_to(Cr, x + w / 2, y);
      cairo_line_to(Cr, x + w / 2, y + h);
    } else if (shape == "diagonal") {
      cairo_move_to(Cr, x, y);
      cairo_line_to(Cr, x + w, y + h);
    } else {
      cairo_move_to(Cr, x, y + h);
      cairo_line_to(Cr, x + w, y);
    }
    SetColor(Cr, object.Font.Color);
    cairo_set_line_width(Cr, pen);
    cairo_set_line_cap(Cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(Cr);
  }

  void DrawImage(const TPrintObject& object, double x, double y) {
    if (object.ImageBytes.empty() || object.Width <= 0 || object.Height <= 0) return;
    cairo_surface_t* image = CachedImage(object.ImageBytes);
    if (!image) {
      Notices.push_back("Imagem \"" + object.Name +
                        "\" não impressa: o formato não foi reconhecido ou os dados estão corrompidos.");
      return;
    }
    Flush();
    TSaved saved(Cr);
    double iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
    double scale = std::min(object.Width / iw, object.Height / ih);
    cairo_rectangle(Cr, x, y, object.Width, object.Height);
    cairo_clip(Cr);
    cairo_translate(Cr, x + (object.Width - iw * scale) / 2, y + (object.Height - ih * scale) / 2);
    cairo_scale(Cr, scale, scale);
    cairo_set_source_surface(Cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(Cr), CAIRO_FILTER_GOOD);
    cairo_paint(Cr);
  }

  void DrawChart(const TPrintObject& object, double x, double y) {
    if (object.Width <= 0 || object.Height <= 0) return;
    FillBox(object.BackColor, x, y, object.Width, object.Height);
    if (!object.Chart) return;
    // The chart draws its own paths, clips and transforms between its texts:
    // everything in its order.
    Flush();
    TSaved saved(Cr);
    Immediate = true;
    DesenharGrafico(Cr, *object.Chart, object.Font, x, y, object.Width, object.Height,
                    [this](const std::string& text, const TPrintFont& font, double lx, double top, double width,
                           int alignment) { DrawLine(text, font, lx, top, width, alignment); });
    Immediate = false;
  }

  // Pictures decoded once a document: a logo printed on every page is kept
  // once in the PDF, as the same surface is painted each time.
  cairo_surface_t* CachedImage(const std::string& bytes) {
    auto it = Images.find(bytes);
    if (it == Images.end()) it = Images.emplace(bytes, DecodeImage(bytes)).first;
    return it->second.Surface;
  }

  cairo_t* Cr;
  std::vector<std::string>& Notices;
  cairo_font_options_t* FontOptions;
  std::map<std::string, TSurfaceRef> Images;
  std::vector<TTextBatch> Batches;
  std::vector<TGlyphRun> Runs;  // the lines of the text being drawn
  std::vector<std::string> Wrapped;   // the lines of a wrapping text
  TGlyphRun Line;               // a single line being drawn (a chart's, a rich memo's run)
  std::vector<TBox> Pending;   // where the waiting texts lie
  bool Immediate = false;      // texts drawn at once (under a clip, in a chart)
  bool InOrder = false;        // texts batched only with the one before them
  const TTextBatch* Last = nullptr;   // the batch the last text joined
};

struct TStreamSink {
  std::ostream* Out;
};

cairo_status_t WriteToStream(void* closure, const unsigned char* data, unsigned int length) {
  std::ostream* stream = static_cast<TStreamSink*>(closure)->Out;
  if (!stream) return CAIRO_STATUS_WRITE_ERROR;   // the document was abandoned
  std::ostream& out = *stream;
  try {
    out.write(reinterpret_cast<const char*>(data), std::streamsize(length));
  } catch (...) {
    // A stream that throws must not unwind through cairo.
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void CheckStatus(cairo_status_t status) {
  if (status == CAIRO_STATUS_WRITE_ERROR)
    throw Exception("Não foi possível gravar o arquivo PDF.");
  if (status != CAIRO_STATUS_SUCCESS)
    throw Exception(std::string("Erro ao gerar o PDF: ") + cairo_status_to_string(status) + ".");
}

}  // namespace

// One document being written: the cairo surface on the caller's stream and
// what the pages share (fonts, decoded pictures). Pages are drawn and shown
// as they come, so cairo writes each page's objects at once and the cross
// reference at the end.
struct TPdfRenderer::TDocument {
  TStreamSink Sink{nullptr};
  TSurfaceRef Surface;
  cairo_t* Cr = nullptr;
  std::unique_ptr<TPdfPainter> Painter;
  TPageSetup Page;
  double Width = 0, Height = 0;
  long long Pages = 0;

  ~TDocument() {
    Painter.reset();
    if (Cr) cairo_destroy(Cr);
    // An unfinished document (a failed run) writes nothing more when the
    // surface goes: the stream may be gone already.
    Sink.Out = nullptr;
  }

  void DrawPage(const std::function<void()>& draw) {
    cairo_save(Cr);
    cairo_scale(Cr, kPointsPerUnit, kPointsPerUnit);
    draw();
    cairo_restore(Cr);
    cairo_show_page(Cr);
    CheckStatus(cairo_status(Cr));
    ++Pages;
  }
};

TPdfRenderer::TPdfRenderer() = default;
TPdfRenderer::~TPdfRenderer() = default;

void TPdfRenderer::Render(const TPrintLog& log, std::ostream& out) {
  try {
    Begin(log, out);
    for (const TPrintPage& page : log.Pages) AddPage(page);
    End(log);
  } catch (...) {
    FDocument.reset();   // abandoned: nothing more reaches the stream
    throw;
  }
}

void TPdfRenderer::Begin(const TPrintLog& log, std::ostream& out) {
  FDocument.reset();
  FNotices.clear();
  if (!out) throw Exception("Não foi possível gravar o arquivo PDF.");
  auto doc = std::make_unique<TDocument>();
  TPageSetup page = log.Page;
  if (page.Width <= 0 || page.Height <= 0) {
    page.Width = TPageSetup().Width;
    page.Height = TPageSetup().Height;
  }
  // A landscape page given in portrait measures is turned.
  if (page.Landscape && page.Width < page.Height) std::swap(page.Width, page.Height);
  doc->Page = page;
  doc->Width = page.Width;
  doc->Height = page.Height;
  doc->Sink.Out = &out;
  doc->Surface = TSurfaceRef(cairo_pdf_surface_create_for_stream(WriteToStream, &doc->Sink, doc->Width * kPointsPerUnit,
                                                                 doc->Height * kPointsPerUnit));
  CheckStatus(cairo_surface_status(doc->Surface.Surface));
  if (!log.Title.empty())
    cairo_pdf_surface_set_metadata(doc->Surface.Surface, CAIRO_PDF_METADATA_TITLE, PrintableText(log.Title).c_str());
  cairo_pdf_surface_set_metadata(doc->Surface.Surface, CAIRO_PDF_METADATA_CREATOR, "nrw");
  doc->Cr = cairo_create(doc->Surface.Surface);
  CheckStatus(cairo_status(doc->Cr));
  doc->Painter = std::make_unique<TPdfPainter>(doc->Cr, FNotices);
  FDocument = std::move(doc);
}

void TPdfRenderer::AddPage(const TPrintPage& printed) {
  if (!FDocument) throw Exception("Documento PDF usado sem ter sido iniciado.");
  TDocument& doc = *FDocument;
  // A page on a paper of its own (a report printed inside another's job)
  // gets its size; the next page goes back to the document's.
  TPageSetup page = doc.Page;
  if (printed.Papel) {
    page = *printed.Papel;
    if (page.Landscape && page.Width < page.Height) std::swap(page.Width, page.Height);
  }
  cairo_pdf_surface_set_size(doc.Surface.Surface, page.Width * kPointsPerUnit, page.Height * kPointsPerUnit);
  doc.DrawPage([&] {
    for (const TPrintSection& section : printed.Sections) doc.Painter->DrawSection(section, page, page.Width);
    doc.Painter->Flush();
  });
}

void TPdfRenderer::End(const TPrintLog&) {
  if (!FDocument) throw Exception("Documento PDF usado sem ter sido iniciado.");
  std::unique_ptr<TDocument> doc = std::move(FDocument);
  if (doc->Pages == 0) {
    doc->DrawPage([&] {
      TPrintFont font;
      font.Size = 12;
      doc->Painter->DrawLine(kPdfEmptyLogText, font, doc->Page.MarginLeft, doc->Page.MarginTop,
                             doc->Width - doc->Page.MarginLeft - doc->Page.MarginRight, taCenter);
      doc->Painter->Flush();
    });
  }
  std::ostream& out = *doc->Sink.Out;
  doc->Painter.reset();
  cairo_destroy(doc->Cr);
  doc->Cr = nullptr;
  cairo_surface_finish(doc->Surface.Surface);
  CheckStatus(cairo_surface_status(doc->Surface.Surface));
  out.flush();
  if (!out) throw Exception("Não foi possível gravar o arquivo PDF.");
}

std::unique_ptr<TRenderer> CreatePdfRenderer() { return std::make_unique<TPdfRenderer>(); }

}  // namespace nrw
