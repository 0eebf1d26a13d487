// Font metrics of the bundled DejaVu fonts read with FreeType, and the text
// layout (printable text, line wrapping) built on them. The figures are the
// ones cairo gives for the same faces with unhinted metrics (see
// host/output/fontface.h), so the PDF, drawn with cairo, agrees with them to
// the last bit; nothing here needs cairo, which a text print does not load.
#include "host/output/fontmetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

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
#include "host/output/drawlibrary.h"
#include "host/output/fontface.h"
#include "host/output/textlayout.h"

namespace nrw {

namespace {

constexpr double kDefaultPointSize = 8;
constexpr double kMaxPointSize = 500;
constexpr const char* kDefaultFontDir = "/usr/share/fonts/truetype/dejavu";

FT_Library FreeType() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return lib;
}

// ---------------------------------------------------------------------------
// Faces: DejaVu Sans or DejaVu Sans Mono, regular, bold, oblique, bold oblique.

bool IsMonoName(const std::string& name) {
  std::string lower;
  for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word : {"mono", "courier", "consol", "fixed", "typewriter"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

std::string FontDir() {
  const char* dir = std::getenv("NRW_FONT_DIR");
  return dir && *dir ? dir : kDefaultFontDir;
}

// A face read from its file, set to its em size: there a glyph's linear
// advance is its design advance in 16.16, whatever size it prints at.
struct TFace {
  FT_Face Face = nullptr;   // null when the file cannot be read
  double Em = 0;
  // Glyph index and advance in ems of the code points met so far.
  std::unordered_map<uint32_t, std::pair<unsigned long, double>> Units;
};

TFace* LoadFace(int index) {
  auto* face = new TFace;
  if (FT_Library lib = FreeType()) {
    const std::string path = PrintFontFile(index);
    FT_Face ft = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &ft) == 0 && ft) {
      if (ft->units_per_EM > 0 && FT_IS_SCALABLE(ft)) {
        const double em = ft->units_per_EM;
        // The em as a character size in 26.6 points at 72 dpi (one point a
        // pixel), rounded as cairo rounds the size it sets.
        const FT_F26Dot6 size = FT_F26Dot6(em * 64.0 + .5);
        if (FT_Set_Char_Size(ft, size, size, 0, 0) == 0) {
          face->Face = ft;
          face->Em = em;
          return face;
        }
      }
      FT_Done_Face(ft);
    }
  }
  return face;
}

// The faces live as long as the process (allocated once, never freed).
TFace& CachedFace(int index) {
  static TFace** faces = new TFace*[kPrintFontFaces]();
  if (!faces[index]) faces[index] = LoadFace(index);
  return *faces[index];
}

// Glyph index and advance in ems of a code point: the linear advance (16.16
// at the em size) over the em, as cairo divides it.
const std::pair<unsigned long, double>& UnitsOf(TFace& face, uint32_t cp) {
  auto it = face.Units.find(cp);
  if (it != face.Units.end()) return it->second;
  const FT_UInt index = FT_Get_Char_Index(face.Face, cp);
  double ems = 0;
  if (FT_Load_Glyph(face.Face, index, FT_LOAD_NO_HINTING) == 0) {
    const double xFactor = 1 / face.Em;
    ems = (double(face.Face->glyph->linearHoriAdvance) / 65536.0) * xFactor;
  }
  return face.Units.emplace(cp, std::make_pair(static_cast<unsigned long>(index), ems)).first->second;
}

// Ascent and line height of a face at a pixel size: the design figures over
// the em, times the size's vertical scale (the size squared over itself, as
// cairo takes it from the font matrix's determinant).
void FaceExtents(int index, double px, double& ascent, double& height) {
  TFace& face = CachedFace(index);
  if (!face.Face) {
    DrawLibrary().Extents(index, px, &ascent, &height);
    return;
  }
  const double scaleY = (px * px) / px;
  ascent = (double(face.Face->ascender) / face.Em) * scaleY;
  height = (double(face.Face->height) / face.Em) * scaleY;
}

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

// Advances of the characters of one face at one size, each found once. Cairo
// lays a text out by adding its glyphs' advances from left to right and
// reports the sum; adding the same advances in the same order gives the same
// width to the last bit, without laying the text out again for every measure.
class TAdvances {
public:
  TAdvances(int face, double px) : FFace(face), FPixelSize(px) {
    FAscii.fill(-1);
    FRawAscii.fill(-1);
  }

  // Width of a printable (valid UTF-8) text.
  double Width(const std::string& text) {
    double width = 0;
    for (size_t i = 0; i < text.size();) {
      const unsigned char b = static_cast<unsigned char>(text[i]);
      if (b < 0x80) {
        width += Ascii(b);
        ++i;
        continue;
      }
      uint32_t cp = 0;
      const size_t len = DecodeUtf8(text, i, cp);
      if (len == 0) return 0;   // not printable: nothing cairo could lay out
      width += Of(cp).Advance;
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
        width += b >= 0xA0 ? Of(b).Advance : Ascii('?');
        ++i;
        continue;
      }
      width += cp < 0xA0 ? Ascii(' ') : Of(cp).Advance;
      i += len;
    }
    return width;
  }

  // Ascent and line height, found once.
  double Ascent() {
    if (FHeight < 0) FaceExtents(FFace, FPixelSize, FAscent, FHeight);
    return FAscent;
  }
  double LineHeight() {
    if (FHeight < 0) FaceExtents(FFace, FPixelSize, FAscent, FHeight);
    return FHeight;
  }

  // The glyph of a code point and its advance.
  void Glyph(uint32_t cp, unsigned long& index, double& advance) {
    const TGlifo& g = Of(cp);
    index = g.Index;
    advance = g.Advance;
  }

  // The printable ASCII characters' glyphs, all found the first time.
  const TPrintGlyphs::TEntry* AsciiTable() {
    if (!FAsciiTableReady) {
      for (uint32_t c = 0x20; c <= 0x7E; ++c) Glyph(c, FAsciiTable[c].Index, FAsciiTable[c].Advance);
      FAsciiTableReady = true;
    }
    return FAsciiTable.data();
  }

private:
  struct TGlifo {
    bool Known = false;
    unsigned long Index = 0;
    double Advance = 0;
  };
  const TGlifo& Of(uint32_t cp) {
    // Plain characters, most of a text, from a table.
    if (cp < 0x80) {
      TGlifo& g = FAsciiGlyphs[cp];
      if (!g.Known) g = Find(cp);
      return g;
    }
    auto it = FGlyphs.find(cp);
    if (it != FGlyphs.end()) return it->second;
    return FGlyphs.emplace(cp, Find(cp)).first->second;
  }
  TGlifo Find(uint32_t cp) {
    TGlifo g;
    g.Known = true;
    TFace& face = CachedFace(FFace);
    if (face.Face) {
      const auto& units = UnitsOf(face, cp);
      g.Index = units.first;
      g.Advance = FPixelSize * units.second;
    } else {
      DrawLibrary().Glyph(FFace, FPixelSize, cp, &g.Index, &g.Advance);
    }
    return g;
  }
  // A NUL measures nothing (it ends the text cairo is handed).
  double Ascii(unsigned char c) {
    double& a = FAscii[c];
    if (a < 0) a = c == 0 ? 0 : Of(c).Advance;
    return a;
  }

  int FFace;
  double FPixelSize;
  double FAscent = 0, FHeight = -1;
  std::array<double, 128> FAscii;
  std::array<double, 128> FRawAscii;  // as a line's width counts them
  std::array<TGlifo, 128> FAsciiGlyphs;
  std::array<TPrintGlyphs::TEntry, 128> FAsciiTable{};
  bool FAsciiTableReady = false;
  std::unordered_map<uint32_t, TGlifo> FGlyphs;
};

TAdvances& AdvancesOf(const TPrintFont& font) {
  using TKey = std::pair<int, double>;
  static auto* tables = new std::map<TKey, TAdvances>;
  static TRecentes<TAdvances*> recentes;
  if (TAdvances** r = recentes.Find(font)) return **r;
  const TKey key{PrintFontFaceIndex(font), PrintFontPixelSize(font)};
  auto it = tables->find(key);
  if (it == tables->end()) it = tables->emplace(key, TAdvances(key.first, key.second)).first;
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

int PrintFontFaceIndex(const TPrintFont& font) {
  return (IsMonoName(font.Name) ? 4 : 0) + (font.Bold ? 2 : 0) + (font.Italic ? 1 : 0);
}

std::string PrintFontFile(int face) {
  static const char* const kFiles[kPrintFontFaces] = {
      "DejaVuSans.ttf",         "DejaVuSans-Oblique.ttf",
      "DejaVuSans-Bold.ttf",    "DejaVuSans-BoldOblique.ttf",
      "DejaVuSansMono.ttf",     "DejaVuSansMono-Oblique.ttf",
      "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-BoldOblique.ttf"};
  return FontDir() + "/" + kFiles[face & 7];
}

const char* PrintFontFamily(int face) { return (face & 4) ? "DejaVu Sans Mono" : "DejaVu Sans"; }

TPrintGlyphs::TPrintGlyphs(const TPrintFont& font) : FTable(&AdvancesOf(font)) {}

void TPrintGlyphs::Glyph(uint32_t cp, unsigned long& index, double& advance) const {
  static_cast<TAdvances*>(FTable)->Glyph(cp, index, advance);
}

const TPrintGlyphs::TEntry* TPrintGlyphs::Ascii() const { return static_cast<TAdvances*>(FTable)->AsciiTable(); }

std::string PrintableText(const std::string& text) {
  // Printable ASCII, most of a text, goes over in stretches, not a
  // character at a time.
  size_t i = PrintableAsciiRun(text.data(), text.size());
  if (i == text.size()) return text;
  std::string out;
  out.reserve(text.size());
  out.append(text, 0, i);
  while (i < text.size()) {
    if (const size_t run = PrintableAsciiRun(text.data() + i, text.size() - i)) {
      out.append(text, i, run);
      i += run;
      continue;
    }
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

double FontLineHeight(const TPrintFont& font) { return AdvancesOf(font).LineHeight(); }

double FontAscent(const TPrintFont& font) { return AdvancesOf(font).Ascent(); }

std::vector<std::string> WrapTextToWidth(const std::string& text, double width, const TPrintFont& font) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    // A line of printable ASCII that fits, most of them (a text broken for
    // its box before), is kept as it is without a copy made printable: its
    // width summed from the same table in the same order.
    size_t n = (end == std::string::npos ? text.size() : end) - start;
    if (n > 0 && text[start + n - 1] == '\r') --n;
    const char* p = text.data() + start;
    if (PrintableAsciiRun(p, n) == n && (!(width > 0) || n == 0 || AdvancesOf(font).RawLineWidth(p, n) <= width)) {
      lines.emplace_back(p, n);
      if (end == std::string::npos) break;
      start = end + 1;
      continue;
    }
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
