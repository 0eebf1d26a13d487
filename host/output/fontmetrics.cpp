// Font metrics of the bundled DejaVu fonts through cairo, and the text layout
// (printable text, line wrapping) built on them. The PDF renderer draws with
// the very same faces and options, so widths agree.
#include "host/output/fontmetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo-ft.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "host/core/utf8.h"
#include "host/output/fontface.h"
#include "host/output/textlayout.h"

namespace nrw {

namespace {

constexpr double kDefaultPointSize = 8;
constexpr double kMaxPointSize = 500;
constexpr const char* kDefaultFontDir = "/usr/share/fonts/truetype/dejavu";

// ---------------------------------------------------------------------------
// FreeType opens the font files; cairo draws and measures with the faces.

FT_Library FreeType() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return lib;
}

const cairo_user_data_key_t kFtFaceKey{};

void DoneFtFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

// ---------------------------------------------------------------------------
// Faces: DejaVu Sans or DejaVu Sans Mono, regular, bold, oblique, bold oblique.

bool IsMonoName(const std::string& name) {
  std::string lower;
  for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word : {"mono", "courier", "consol", "fixed", "typewriter"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

int FaceIndex(const TPrintFont& font) {
  return (IsMonoName(font.Name) ? 4 : 0) + (font.Bold ? 2 : 0) + (font.Italic ? 1 : 0);
}

std::string FontDir() {
  const char* dir = std::getenv("NRW_FONT_DIR");
  return dir && *dir ? dir : kDefaultFontDir;
}

cairo_font_face_t* LoadFace(int index) {
  static const char* const kFiles[8] = {
      "DejaVuSans.ttf",         "DejaVuSans-Oblique.ttf",
      "DejaVuSans-Bold.ttf",    "DejaVuSans-BoldOblique.ttf",
      "DejaVuSansMono.ttf",     "DejaVuSansMono-Oblique.ttf",
      "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-BoldOblique.ttf"};
  if (FT_Library lib = FreeType()) {
    std::string path = FontDir() + "/" + kFiles[index];
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) == 0 && face) {
      cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
      if (cairo_font_face_status(cf) == CAIRO_STATUS_SUCCESS &&
          cairo_font_face_set_user_data(cf, &kFtFaceKey, face, DoneFtFace) == CAIRO_STATUS_SUCCESS)
        return cf;
      cairo_font_face_destroy(cf);
      FT_Done_Face(face);
    }
  }
  // Font files missing: the same families by name.
  return cairo_toy_font_face_create((index & 4) ? "DejaVu Sans Mono" : "DejaVu Sans",
                                    (index & 1) ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                                    (index & 2) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

// The caches live as long as the process (allocated once and never freed, so
// nothing is torn down while cairo may still hold references).
cairo_font_face_t* CachedFace(int index) {
  static cairo_font_face_t** faces = new cairo_font_face_t*[8]();
  if (!faces[index]) faces[index] = LoadFace(index);
  return faces[index];
}

// The last few fonts asked for and what was found for each: texts alternate
// between the few fonts of a page's columns, and telling a font's face from
// its name costs more than the text's measure.
template <class T> class TRecentes {
public:
  T* Find(const TPrintFont& f) {
    for (TEntrada& e : FEntradas)
      if (e.Usada && e.Fonte.Size == f.Size && e.Fonte.Bold == f.Bold && e.Fonte.Italic == f.Italic &&
          e.Fonte.Name == f.Name)
        return &e.Valor;
    return nullptr;
  }
  void Put(const TPrintFont& f, T valor) {
    TEntrada& e = FEntradas[FProxima];
    FProxima = (FProxima + 1) % FEntradas.size();
    e = TEntrada{true, f, valor};
  }

private:
  struct TEntrada {
    bool Usada = false;
    TPrintFont Fonte;
    T Valor{};
  };
  std::array<TEntrada, 6> FEntradas;
  std::size_t FProxima = 0;
};

// ---------------------------------------------------------------------------
// UTF-8

// Decodes one sequence at text[i]; returns its length, or 0 when the bytes
// there are not a valid, shortest-form UTF-8 sequence of a scalar value.
size_t DecodeUtf8(const char* text, size_t size, size_t i, uint32_t& cp) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  if (b < 0x80) { cp = b; return 1; }
  size_t len;
  uint32_t min;
  if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; min = 0x80; }
  else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; min = 0x800; }
  else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; min = 0x10000; }
  else return 0;
  if (i + len > size) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

size_t DecodeUtf8(const std::string& text, size_t i, uint32_t& cp) { return DecodeUtf8(text.data(), text.size(), i, cp); }


// Byte length of the first `count` characters of a printable (valid UTF-8) text.
size_t Utf8PrefixBytes(const std::string& text, size_t count) {
  size_t i = 0;
  for (; i < text.size() && count > 0; --count) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

size_t Utf8Length(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// Advances of the characters of one face at one size, each measured once
// through the scaled font the PDF draws with. Cairo lays a text out by adding
// its glyphs' advances from left to right and reports the sum; adding the
// same advances in the same order gives the same width to the last bit,
// without laying the text out again for every measure.
class TAdvances {
public:
  explicit TAdvances(cairo_scaled_font_t* font) : FFont(font) {
    FAscii.fill(-1);
    FRawAscii.fill(-1);
  }

  // Width of a printable (valid UTF-8) text.
  double Width(const std::string& text) {
    double width = 0;
    for (size_t i = 0; i < text.size();) {
      const unsigned char b = static_cast<unsigned char>(text[i]);
      if (b < 0x80) {
        double& a = FAscii[b];
        if (a < 0) a = Measure(text.substr(i, 1));
        width += a;
        ++i;
        continue;
      }
      uint32_t cp = 0;
      const size_t len = DecodeUtf8(text, i, cp);
      if (len == 0) return WholeText(text);
      auto it = FOther.find(cp);
      if (it == FOther.end()) it = FOther.emplace(cp, Measure(text.substr(i, len))).first;
      width += it->second;
      i += len;
    }
    return width;
  }

  // Width of a line as PrintableText would make it (control characters as
  // blanks, stray bytes as Latin-1 letters or "?"), summed in the same order
  // without building the printable copy: the same number, bit for bit.
  double RawLineWidth(const char* p, size_t n, double width = 0) {
    for (size_t i = 0; i < n;) {
      const unsigned char b = static_cast<unsigned char>(p[i]);
      if (b < 0x80) {
        // Plain bytes, most of a text: their advances (a control
        // character's is a blank's) straight from a table.
        double a = FRawAscii[b];
        if (a < 0) a = FRawAscii[b] = Ascii(b < 0x20 || b == 0x7F ? ' ' : b);
        width += a;
        ++i;
        continue;
      }
      uint32_t cp = 0;
      const size_t len = DecodeUtf8(p, n, i, cp);
      if (len == 0) {
        width += b >= 0xA0 ? Other(b) : Ascii('?');
        ++i;
        continue;
      }
      width += cp < 0xA0 ? Ascii(' ') : Other(cp);
      i += len;
    }
    return width;
  }

  // The glyph of one character (`len` bytes at text[i]) and its advance, as
  // cairo lays the character out; false when cairo cannot.
  bool Glyph(const std::string& text, size_t i, size_t len, unsigned long& index, double& dx, double& dy) {
    uint32_t cp = 0;
    if (DecodeUtf8(text, i, cp) != len) return false;
    auto it = FGlyphs.find(cp);
    if (it == FGlyphs.end()) {
      cairo_glyph_t* glyphs = nullptr;
      int count = 0;
      const std::string c = text.substr(i, len);
      TGlifo g;
      if (cairo_scaled_font_text_to_glyphs(FFont, 0, 0, c.data(), int(c.size()), &glyphs, &count, nullptr, nullptr,
                                           nullptr) == CAIRO_STATUS_SUCCESS &&
          count == 1) {
        cairo_text_extents_t ext;
        cairo_scaled_font_glyph_extents(FFont, glyphs, 1, &ext);
        g = TGlifo{true, glyphs[0].index, ext.x_advance, ext.y_advance};
      }
      cairo_glyph_free(glyphs);
      it = FGlyphs.emplace(cp, g).first;
    }
    if (!it->second.Ok) return false;
    index = it->second.Index;
    dx = it->second.Dx;
    dy = it->second.Dy;
    return true;
  }

private:
  struct TGlifo {
    bool Ok = false;
    unsigned long Index = 0;
    double Dx = 0, Dy = 0;
  };
  double Measure(const std::string& character) const { return WholeText(character); }
  double Ascii(unsigned char c) {
    double& a = FAscii[c];
    if (a < 0) a = Measure(std::string(1, char(c)));
    return a;
  }
  double Other(uint32_t cp) {
    auto it = FOther.find(cp);
    if (it == FOther.end()) {
      std::string c;
      AppendCodePoint(c, cp);
      it = FOther.emplace(cp, Measure(c)).first;
    }
    return it->second;
  }
  double WholeText(const std::string& text) const {
    cairo_text_extents_t ext;
    cairo_scaled_font_text_extents(FFont, text.c_str(), &ext);
    return ext.x_advance;
  }

  cairo_scaled_font_t* FFont;
  std::array<double, 128> FAscii;
  std::array<double, 128> FRawAscii;  // as a line's width counts them
  std::unordered_map<uint32_t, double> FOther;
  std::unordered_map<uint32_t, TGlifo> FGlyphs;
};

TAdvances& AdvancesOf(const TPrintFont& font) {
  static auto* tables = new std::map<cairo_scaled_font_t*, TAdvances>;
  static TRecentes<TAdvances*> recentes;
  if (TAdvances** r = recentes.Find(font)) return **r;
  cairo_scaled_font_t* scaled = PrintScaledFont(font);
  auto it = tables->find(scaled);
  if (it == tables->end()) it = tables->emplace(scaled, TAdvances(scaled)).first;
  recentes.Put(font, &it->second);
  return it->second;
}

// Width of a text already printable.
double PrintableWidth(const std::string& text, const TPrintFont& font) {
  if (text.empty()) return 0;
  return AdvancesOf(font).Width(text);
}

// Splits a printable line into pieces no wider than width, between characters.
void BreakWord(const std::string& word, double width, const TPrintFont& font,
               std::vector<std::string>& lines, std::string& rest) {
  std::string left = word;
  while (Utf8Length(left) > 1 && PrintableWidth(left, font) > width) {
    // Longest prefix that fits, by bisection on the character count.
    size_t lo = 1, hi = Utf8Length(left) - 1;
    while (lo < hi) {
      size_t mid = (lo + hi + 1) / 2;
      if (PrintableWidth(left.substr(0, Utf8PrefixBytes(left, mid)), font) <= width) lo = mid;
      else hi = mid - 1;
    }
    size_t bytes = Utf8PrefixBytes(left, lo);
    lines.push_back(left.substr(0, bytes));
    left.erase(0, bytes);
  }
  rest = left;
}

}  // namespace

// ---------------------------------------------------------------------------

double PrintFontPixelSize(const TPrintFont& font) {
  double pt = font.Size;
  if (!(pt > 0)) pt = kDefaultPointSize;   // also catches NaN
  pt = std::min(pt, kMaxPointSize);
  return pt * 96.0 / 72.0;
}

cairo_font_face_t* PrintFontFace(const TPrintFont& font) { return CachedFace(FaceIndex(font)); }

void SetPrintFontOptions(cairo_font_options_t* options) {
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
}

cairo_scaled_font_t* PrintScaledFont(const TPrintFont& font) {
  using TKey = std::pair<int, double>;
  static auto* cache = new std::map<TKey, cairo_scaled_font_t*>;
  static TRecentes<cairo_scaled_font_t*> recentes;
  if (cairo_scaled_font_t** r = recentes.Find(font)) return *r;
  double px = PrintFontPixelSize(font);
  TKey key{FaceIndex(font), px};
  auto it = cache->find(key);
  if (it != cache->end()) {
    recentes.Put(font, it->second);
    return it->second;
  }
  cairo_matrix_t fontMatrix, ctm;
  cairo_matrix_init_scale(&fontMatrix, px, px);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = cairo_font_options_create();
  SetPrintFontOptions(options);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(PrintFontFace(font), &fontMatrix, &ctm, options);
  cairo_font_options_destroy(options);
  cache->emplace(key, scaled);
  recentes.Put(font, scaled);
  return scaled;
}

TGlyphRun LayoutGlyphs(const std::string& text, const TPrintFont& font, double x, double baseline) {
  TGlyphRun run;
  run.Text = PrintableText(text);
  if (run.Text.empty()) return run;
  // Each character is one glyph and one cluster, placed at the sum of the
  // advances before it: what cairo's own layout gives, from the glyphs
  // looked up once per character.
  {
    TAdvances& tabela = AdvancesOf(font);
    double gx = x, gy = baseline;
    bool ok = true;
    for (size_t i = 0; i < run.Text.size() && ok;) {
      size_t len = 1;
      const unsigned char b = static_cast<unsigned char>(run.Text[i]);
      if (b >= 0xF0) len = 4;
      else if (b >= 0xE0) len = 3;
      else if (b >= 0xC0) len = 2;
      unsigned long index = 0;
      double dx = 0, dy = 0;
      ok = i + len <= run.Text.size() && tabela.Glyph(run.Text, i, len, index, dx, dy);
      if (!ok) break;
      run.Glyphs.push_back(cairo_glyph_t{index, gx, gy});
      run.Clusters.push_back(cairo_text_cluster_t{int(len), 1});
      gx += dx;
      gy += dy;
      i += len;
    }
    if (ok) {
      run.ClusterFlags = cairo_text_cluster_flags_t(0);
      run.Width = run.Glyphs.empty() ? 0 : gx - x;
      return run;
    }
    run.Glyphs.clear();
    run.Clusters.clear();
  }
  cairo_glyph_t* glyphs = nullptr;
  int glyphCount = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int clusterCount = 0;
  cairo_scaled_font_t* scaled = PrintScaledFont(font);
  if (cairo_scaled_font_text_to_glyphs(scaled, x, baseline, run.Text.data(), int(run.Text.size()), &glyphs,
                                       &glyphCount, &clusters, &clusterCount,
                                       &run.ClusterFlags) == CAIRO_STATUS_SUCCESS) {
    run.Glyphs.assign(glyphs, glyphs + glyphCount);
    run.Clusters.assign(clusters, clusters + clusterCount);
    cairo_text_extents_t ext;
    cairo_scaled_font_glyph_extents(scaled, glyphs, glyphCount, &ext);
    run.Width = ext.x_advance;
  }
  cairo_glyph_free(glyphs);
  cairo_text_cluster_free(clusters);
  return run;
}

std::string PrintableText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    size_t len = DecodeUtf8(text, i, cp);
    if (len == 0) {
      // Not UTF-8: a Latin-1 letter or sign, or an unknown byte.
      unsigned char b = static_cast<unsigned char>(text[i]);
      if (b >= 0xA0) AppendCodePoint(out, b);
      else out += '?';
      ++i;
      continue;
    }
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) out += ' ';
    else out.append(text, i, len);
    i += len;
  }
  return out;
}

double MeasureTextWidth(const std::string& text, const TPrintFont& font) {
  // A text of several lines is as wide as its widest line.
  if (text.empty()) return 0;
  TAdvances& tabela = AdvancesOf(font);
  double width = 0;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    size_t n = (end == std::string::npos ? text.size() : end) - start;
    if (n > 0 && text[start + n - 1] == '\r') --n;
    if (n > 0) width = std::max(width, tabela.RawLineWidth(text.data() + start, n));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return width;
}

TTextMeasure::TTextMeasure(const TPrintFont& font) : FTable(&AdvancesOf(font)) {}

double TTextMeasure::Extend(double width, std::string_view piece) const {
  return static_cast<TAdvances*>(FTable)->RawLineWidth(piece.data(), piece.size(), width);
}

bool TTextMeasure::Continuable(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\n' || b == '\r') return false;
    if (b < 0x80) {
      ++i;
      continue;
    }
    uint32_t cp = 0;
    const size_t len = DecodeUtf8(text.data(), text.size(), i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

double FontLineHeight(const TPrintFont& font) {
  cairo_font_extents_t ext;
  cairo_scaled_font_extents(PrintScaledFont(font), &ext);
  return ext.height;
}

double FontAscent(const TPrintFont& font) {
  cairo_font_extents_t ext;
  cairo_scaled_font_extents(PrintScaledFont(font), &ext);
  return ext.ascent;
}

std::vector<std::string> WrapTextToWidth(const std::string& text, double width, const TPrintFont& font) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    paragraph = PrintableText(paragraph);

    if (!(width > 0) || PrintableWidth(paragraph, font) <= width) {
      lines.push_back(paragraph);
    } else {
      // Greedy: as many words on a line as fit.
      std::string current;
      size_t pos = 0;
      while (pos < paragraph.size()) {
        size_t wordStart = paragraph.find_first_not_of(' ', pos);
        if (wordStart == std::string::npos) break;
        size_t wordEnd = paragraph.find(' ', wordStart);
        if (wordEnd == std::string::npos) wordEnd = paragraph.size();
        std::string word = paragraph.substr(wordStart, wordEnd - wordStart);
        pos = wordEnd;
        if (!current.empty()) {
          std::string candidate = current + ' ' + word;
          if (PrintableWidth(candidate, font) <= width) {
            current = std::move(candidate);
            continue;
          }
          lines.push_back(current);
        }
        BreakWord(word, width, font, lines, current);
      }
      lines.push_back(current);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace nrw
