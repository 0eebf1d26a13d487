// The PDF renderer and the font metrics it shares with the report engine.
//
// Print logs are built by hand. The PDF is checked by its structure (pages,
// page size) and, when poppler-utils is installed, by what a reader sees:
// pdftotext for the texts and their boxes, pdftoppm for the pixels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/exception.h"
#include "host/output/fontmetrics.h"
#include "host/output/pdf_renderer.h"
#include "host/output/renderer.h"
#include "host/output/textlayout.h"

namespace fs = std::filesystem;
using namespace nrw;

namespace {

// --- pictures made here, byte by byte ----------------------------------------

void PutBe32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
}
void PutLe16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void PutLe32(std::string& s, uint32_t v) {
  PutLe16(s, v & 0xFFFF);
  PutLe16(s, v >> 16);
}

uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A PNG of one colour (8-bit RGB, zlib with stored blocks).
std::string MakePng(int width, int height, uint32_t rgb) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';   // no filter
    for (int x = 0; x < width; ++x) {
      raw += char(rgb >> 16);
      raw += char(rgb >> 8);
      raw += char(rgb);
    }
  }
  std::string zlib = "\x78\x01";
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    zlib += char(at + n >= raw.size() ? 1 : 0);
    PutLe16(zlib, uint32_t(n));
    PutLe16(zlib, uint32_t(~n & 0xFFFF));
    zlib.append(raw, at, n);
  }
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBe32(zlib, b << 16 | a);
  auto chunk = [](const std::string& type, const std::string& body) {
    std::string out;
    PutBe32(out, uint32_t(body.size()));
    out += type + body;
    PutBe32(out, Crc32(type + body));
    return out;
  };
  std::string ihdr;
  PutBe32(ihdr, uint32_t(width));
  PutBe32(ihdr, uint32_t(height));
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", zlib) + chunk("IEND", "");
}

// An uncompressed bottom-up BMP of one colour: 24 bits, or 8 bits whose
// palette's entry 1 holds the colour.
std::string MakeBmp(int width, int height, uint32_t rgb, int bits) {
  int stride = (width * bits + 31) / 32 * 4;
  int paletteSize = bits == 8 ? 256 * 4 : 0;
  std::string s = "BM";
  PutLe32(s, uint32_t(54 + paletteSize + stride * height));
  PutLe32(s, 0);
  PutLe32(s, uint32_t(54 + paletteSize));
  PutLe32(s, 40);
  PutLe32(s, uint32_t(width));
  PutLe32(s, uint32_t(height));
  PutLe16(s, 1);
  PutLe16(s, uint32_t(bits));
  for (int i = 0; i < 6; ++i) PutLe32(s, 0);   // compression .. important colours
  if (bits == 8) {
    for (int i = 0; i < 256; ++i) PutLe32(s, i == 1 ? rgb : 0x000000);
  }
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      if (bits == 8) {
        row += '\x01';
      } else {
        row += char(rgb);
        row += char(rgb >> 8);
        row += char(rgb >> 16);
      }
    }
    row.resize(size_t(stride), '\0');
    s += row;
  }
  return s;
}

// A baseline JPEG of mid grey, one 8x8 block: every coefficient zero, coded
// with one-code Huffman tables (DC category 0, AC end of block).
std::string MakeJpeg() {
  std::string j("\xFF\xD8", 2);
  j += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');            // quantisation
  j += std::string("\xFF\xC0\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);      // 8x8, 1 component
  std::string counts(16, '\0');
  counts[0] = 1;   // one code of 1 bit
  j += std::string("\xFF\xC4\x00\x14\x00", 5) + counts + std::string(1, '\x00');    // DC: category 0
  j += std::string("\xFF\xC4\x00\x14\x10", 5) + counts + std::string(1, '\x00');    // AC: end of block
  j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);                   // scan header
  j += std::string("\x3F\xFF\xD9", 3);   // bits 0,0 padded with ones; end of image
  return j;
}

// --- print logs --------------------------------------------------------------

TPrintObject Label(const std::string& name, const std::string& text, int left, int top, int width, int height,
                   int alignment = taLeftJustify, double size = 8, bool bold = false) {
  TPrintObject o;
  o.Kind = "label";
  o.Name = name;
  o.Text = text;
  o.Left = left;
  o.Top = top;
  o.Width = width;
  o.Height = height;
  o.Alignment = alignment;
  o.Font.Size = size;
  o.Font.Bold = bold;
  return o;
}

TPrintObject Shape(const std::string& shape, int left, int top, int width, int height, int pen = 1) {
  TPrintObject o;
  o.Kind = "shape";
  o.Name = "Shp" + shape;
  o.Shape = shape;
  o.Left = left;
  o.Top = top;
  o.Width = width;
  o.Height = height;
  o.PenWidth = pen;
  return o;
}

TPrintObject Image(const std::string& name, const std::string& bytes, int left, int top, int width, int height) {
  TPrintObject o;
  o.Kind = "image";
  o.Name = name;
  o.ImageKind = "png";
  o.ImageBytes = bytes;
  o.Left = left;
  o.Top = top;
  o.Width = width;
  o.Height = height;
  return o;
}

TPrintSection Section(int number, int top, int height, uint32_t back = 0xFFFFFFFF) {
  TPrintSection s;
  s.Number = number;
  s.Top = top;
  s.Height = height;
  s.BackColor = back;
  return s;
}

// The amounts column: right-aligned in a box from 560 to 710 (page x 598 to
// 748 units, 448.5 to 561 pt).
constexpr int kAmountLeft = 560, kAmountWidth = 150;
constexpr uint32_t kLogoColor = 0x1F4E79;
constexpr int kHeaderHeight = 70, kRowHeight = 16;

// A trial balance of two pages in the graphic layout: company header with
// logo and folio, column titles, striped detail rows with amounts, a memo.
TPrintLog SampleLog() {
  TPrintLog log;
  log.Module = "nRptTeste";
  log.Title = "Balancete de Verificação";
  const std::vector<std::vector<std::pair<std::string, std::string>>> rows = {
      {{"Caixa Geral", "1.234,56"}, {"Bancos Conta Movimento", "98.765.432,10"}, {"Clientes", "0,00"},
       {"Estoques", "7,89"}},
      {{"Fornecedores", "45.600,00"}, {"Capital Social", "250.000,00"}}};
  for (size_t p = 0; p < rows.size(); ++p) {
    TPrintPage page;
    page.Index = page.PageNo = int(p) + 1;
    TPrintSection header = Section(1, 0, kHeaderHeight);
    header.Objects.push_back(Image("ImgLogotipo", MakePng(48, 48, kLogoColor), 0, 0, 48, 48));
    header.Objects.push_back(Label("EtqEmpresa", "EMPRESA DEMONSTRAÇÃO LTDA", 60, 0, 400, 18, taLeftJustify, 12, true));
    header.Objects.push_back(
        Label("EtqFolha", "Folha: " + std::string(p == 0 ? "0001" : "0002"), 560, 0, 150, 14, taRightJustify));
    header.Objects.push_back(Label("EtqTitulo", "Balancete de Verificação", 0, 30, 718, 16, taCenter, 10, true));
    header.Objects.push_back(Shape("hline", 0, 60, 718, 10, 2));
    page.Sections.push_back(header);

    TPrintSection titles = Section(2, kHeaderHeight, 18);
    titles.Objects.push_back(Label("EtqConta", "Conta", 0, 2, 300, 14, taLeftJustify, 8, true));
    titles.Objects.push_back(Label("EtqSaldo", "Saldo", kAmountLeft, 2, kAmountWidth, 14, taRightJustify, 8, true));
    page.Sections.push_back(titles);

    int top = kHeaderHeight + 18;
    for (size_t r = 0; r < rows[p].size(); ++r) {
      // Stripes start from DDDDDD at every page.
      TPrintSection detail = Section(8, top, kRowHeight, r % 2 == 0 ? 0xDDDDDD : 0xFFFFFF);
      detail.Objects.push_back(Label("pDescricao", rows[p][r].first, 0, 1, 300, 14));
      detail.Objects.push_back(Label("pSaldo", rows[p][r].second, kAmountLeft, 1, kAmountWidth, 14, taRightJustify));
      page.Sections.push_back(detail);
      top += kRowHeight;
    }
    if (p == 0) {
      TPrintSection notes = Section(9, top + 10, 60);
      TPrintObject memo = Label("MemoObs", "Observação: os saldos das contas de resultado foram encerrados "
                                           "no fim do exercício social conforme a legislação vigente.",
                                0, 0, 200, 60);
      memo.Kind = "memo";
      notes.Objects.push_back(memo);
      notes.Objects.push_back(Shape("rect", 300, 0, 200, 40));
      notes.Objects.push_back(Shape("vline", 520, 0, 10, 40));
      page.Sections.push_back(notes);
    }
    log.Pages.push_back(page);
  }
  return log;
}

// --- tools -------------------------------------------------------------------

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string RunCapture(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), n);
  return out;
}

int CountPages(const std::string& pdf) {
  static const std::regex page("/Type\\s*/Page(?![a-zA-Z])");
  return int(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

struct TWordBox {
  std::string Text;
  double XMin, YMin, XMax, YMax;   // points
};

struct TPixels {
  int Width = 0, Height = 0;
  std::string Data;   // RGB
  std::array<int, 3> At(int x, int y) const {
    size_t i = (size_t(y) * size_t(Width) + size_t(x)) * 3;
    return {uint8_t(Data[i]), uint8_t(Data[i + 1]), uint8_t(Data[i + 2])};
  }
};

std::string ColorText(const std::array<int, 3>& c) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d, %d, %d)", c[0], c[1], c[2]);
  return text;
}

bool Near(const std::array<int, 3>& c, uint32_t rgb, int tolerance = 6) {
  return std::abs(c[0] - int((rgb >> 16) & 0xFF)) <= tolerance && std::abs(c[1] - int((rgb >> 8) & 0xFF)) <= tolerance &&
         std::abs(c[2] - int(rgb & 0xFF)) <= tolerance;
}

class PdfTest : public ::testing::Test {
protected:
  void SetUp() override {
    static int counter = 0;
    Dir = fs::temp_directory_path() / ("nrw_pdf_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    fs::create_directories(Dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }

  fs::path Render(const TPrintLog& log, const std::string& name = "out.pdf") {
    fs::path path = Dir / name;
    std::ofstream out(path, std::ios::binary);
    Renderer.Render(log, out);
    out.close();
    return path;
  }

  std::string PageText(const fs::path& pdf, int page) {
    return RunCapture("pdftotext -enc UTF-8 -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                      pdf.string() + "' -");
  }

  std::vector<TWordBox> PageWords(const fs::path& pdf, int page) {
    std::string html = RunCapture("pdftotext -enc UTF-8 -bbox -f " + std::to_string(page) + " -l " +
                                  std::to_string(page) + " '" + pdf.string() + "' -");
    static const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    std::vector<TWordBox> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
      words.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return words;
  }

  // Page 1 at 96 dpi: one pixel is one report unit.
  TPixels PagePixels(const fs::path& pdf) {
    fs::path prefix = Dir / "page";
    std::system(("pdftoppm -r 96 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" + prefix.string() + "'").c_str());
    std::string ppm = ReadFile(prefix.string() + ".ppm");
    TPixels pixels;
    std::istringstream header(ppm);
    std::string magic;
    int maxValue = 0;
    header >> magic >> pixels.Width >> pixels.Height >> maxValue;
    if (magic != "P6" || maxValue != 255) return {};
    size_t start = size_t(header.tellg()) + 1;
    pixels.Data = ppm.substr(start);
    if (pixels.Data.size() < size_t(pixels.Width) * size_t(pixels.Height) * 3) return {};
    return pixels;
  }

  fs::path Dir;
  TPdfRenderer Renderer;
};

#define REQUIRE_TOOL(name) \
  if (!HaveTool(name)) GTEST_SKIP() << name " is not installed (poppler-utils)"

// --- font metrics ------------------------------------------------------------

TPrintFont Font(const std::string& name, double size, bool bold = false, bool italic = false) {
  TPrintFont f;
  f.Name = name;
  f.Size = size;
  f.Bold = bold;
  f.Italic = italic;
  return f;
}

TEST(FontMetrics, WidthsFollowTheGlyphs) {
  TPrintFont sans = Font("DejaVu Sans", 8);
  EXPECT_EQ(MeasureTextWidth("", sans), 0);
  EXPECT_GT(MeasureTextWidth("MMMM", sans), MeasureTextWidth("iiii", sans));
  EXPECT_GT(MeasureTextWidth("Balancete", Font("DejaVu Sans", 8, true)), MeasureTextWidth("Balancete", sans));
  // Unhinted metrics: widths scale exactly with the size.
  EXPECT_NEAR(MeasureTextWidth("Balancete 2024", Font("DejaVu Sans", 16)),
              2 * MeasureTextWidth("Balancete 2024", sans), 1e-6);
  // Sizes are points: "M" of DejaVu Sans is 1767/2048 em, 8 pt = 10.667 px.
  EXPECT_NEAR(MeasureTextWidth("M", sans), 1767.0 / 2048.0 * 8 * 96 / 72, 0.01);
  // A line measured piece by piece, cut between any two characters, has
  // its whole width to the last bit; texts with line breaks or stray bytes
  // are not taken piece by piece.
  for (const std::string t : {"Integralização de capital 12/2024", "Ação ÇÃO € 𝄞 x", "WWWW    iiii"}) {
    const TTextMeasure medida(sans);
    for (std::size_t corte = 0; corte <= t.size(); ++corte) {
      if (corte < t.size() && (static_cast<unsigned char>(t[corte]) & 0xC0) == 0x80) continue;
      EXPECT_EQ(medida.Extend(medida.Extend(0, std::string_view(t).substr(0, corte)), std::string_view(t).substr(corte)),
                MeasureTextWidth(t, sans))
          << t << " / " << corte;
    }
    EXPECT_TRUE(TTextMeasure::Continuable(t));
  }
  EXPECT_FALSE(TTextMeasure::Continuable("a\nb"));
  EXPECT_FALSE(TTextMeasure::Continuable("a\rb"));
  EXPECT_FALSE(TTextMeasure::Continuable("Balan\xE7o"));
  double lineHeight = FontLineHeight(sans);
  EXPECT_GT(lineHeight, 8 * 96.0 / 72);
  EXPECT_LT(lineHeight, 2 * 8 * 96.0 / 72);
}

TEST(FontMetrics, MonoFontGivesEveryCharacterTheSameWidth) {
  for (bool bold : {false, true}) {
    TPrintFont mono = Font("DejaVu Sans Mono", 9, bold);
    double one = MeasureTextWidth("0", mono);
    for (const char* ch : {"i", "W", "M", ".", " ", "ç", "Ã", "|"}) EXPECT_DOUBLE_EQ(MeasureTextWidth(ch, mono), one) << ch;
    EXPECT_NEAR(MeasureTextWidth("1.234.567,89", mono), 12 * one, 1e-9);
  }
  // Fixed-pitch names of other systems use the mono face.
  EXPECT_DOUBLE_EQ(MeasureTextWidth("iW", Font("Courier New", 9)), MeasureTextWidth("iW", Font("DejaVu Sans Mono", 9)));
}

TEST(FontMetrics, DeterministicAndSafeOnAnyBytes) {
  TPrintFont sans = Font("DejaVu Sans", 8, false, true);
  std::string text = "Demonstração do Resultado do Exercício";
  double first = MeasureTextWidth(text, sans);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(MeasureTextWidth(text, sans), first);
  // Latin-1 bytes read as their letters.
  EXPECT_DOUBLE_EQ(MeasureTextWidth("Balan\xE7o", sans), MeasureTextWidth("Balanço", sans));
  // A text of several lines is as wide as its widest line.
  EXPECT_DOUBLE_EQ(MeasureTextWidth("ab\r\nMMMMMM\nc", sans), MeasureTextWidth("MMMMMM", sans));
  // Broken UTF-8, control characters, NUL, characters outside the font.
  for (const std::string& odd : {std::string("\xC3"), std::string("a\x80\xFF" "b"), std::string("x\0y", 3),
                                 std::string("\xED\xA0\x80"), std::string("日本語 \xF0\x9F\x98\x80 \x01\t")}) {
    double w = MeasureTextWidth(odd, sans);
    EXPECT_TRUE(std::isfinite(w) && w > 0) << odd;
  }
  // A size that is not positive counts as the default.
  EXPECT_DOUBLE_EQ(MeasureTextWidth("abc", Font("DejaVu Sans", 0)), MeasureTextWidth("abc", Font("DejaVu Sans", 8)));
}

TEST(PrintableText, KeepsUtf8AndRepairsTheRest) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Balanço Patrimonial", "Balanço Patrimonial"},
      {"Balan\xE7o", "Balanço"},                       // Latin-1 letter
      {"a\x85z", "a?z"},                               // not a Latin-1 letter
      {"\xC3(", "Ã("},                                 // cut sequence: the lead byte as Latin-1
      {"tab\there\r\n", "tab here  "},
      {std::string("a\0b", 3), "a b"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},        // outside the font, kept for the missing-glyph box
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0?"},          // encoded surrogate: bytes read one by one
      {"Conta\x7F" "1.1.01 ~ Caixa", "Conta 1.1.01 ~ Caixa"},  // DEL among plain characters
      {"Hist\xF3rico: pagamento NF 123\tparcela 2/3", "Histórico: pagamento NF 123 parcela 2/3"},
      {"\x01" "abc", " abc"},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(PrintableText(in), expected) << in;
}

TEST(WrapTextToWidth, LinesFitAndKeepTheWords) {
  TPrintFont font = Font("DejaVu Sans", 8);
  std::string text = "Saldo anterior transportado da conta de resultado acumulado no exercício social de 2024";
  // Widths where every word fits on a line of its own.
  for (double width : {80.0, 100.0, 150.0, 400.0}) {
    std::vector<std::string> lines = WrapTextToWidth(text, width, font);
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(MeasureTextWidth(line, font), width) << line;
      EXPECT_FALSE(line.empty());
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text) << width;
    // Greedy: the next line's first word would not have fitted.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
      EXPECT_GT(MeasureTextWidth(lines[i] + " " + lines[i + 1].substr(0, lines[i + 1].find(' ')), font), width);
  }
}

TEST(WrapTextToWidth, ParagraphsLongWordsAndNoLimit) {
  TPrintFont font = Font("DejaVu Sans", 8);
  EXPECT_EQ(WrapTextToWidth("um\r\n\ndois", 200, font), (std::vector<std::string>{"um", "", "dois"}));
  EXPECT_EQ(WrapTextToWidth("", 200, font), (std::vector<std::string>{""}));
  std::string longText = "uma descrição bem comprida que não cabe";
  EXPECT_EQ(WrapTextToWidth(longText, 0, font), (std::vector<std::string>{longText}));

  std::string word = "ABCDEFGHIJKLMNOPQRSTUVWXYZÇÃÉ";
  std::vector<std::string> pieces = WrapTextToWidth(word, 40, font);
  ASSERT_GT(pieces.size(), 2u);
  std::string joined;
  for (const std::string& piece : pieces) {
    EXPECT_LE(MeasureTextWidth(piece, font), 40);
    joined += piece;
  }
  EXPECT_EQ(joined, word);   // broken between characters, never inside one
  // Narrower than one character: one character a line, nothing lost.
  EXPECT_EQ(WrapTextToWidth("WÃO", 1, font), (std::vector<std::string>{"W", "Ã", "O"}));
}

TEST(WrapTextToWidth, LinesAlreadyBrokenAreKeptAndMadePrintable) {
  TPrintFont font = Font("DejaVu Sans", 8);
  // A line exactly as wide as the box stays whole; one word more breaks.
  const std::string line = "Total do grupo 1.1.01";
  const double width = MeasureTextWidth(line, font);
  EXPECT_EQ(WrapTextToWidth(line + "\r\n" + line + " Caixa\n" + line, width, font),
            (std::vector<std::string>{line, line, "Caixa", line}));
  // Control characters print as blanks, stray bytes as Latin-1, in lines
  // that fit as in lines that break.
  EXPECT_EQ(WrapTextToWidth("a\tb\x7F" "c\nBalan\xE7o\n\x01", 400, font),
            (std::vector<std::string>{"a b c", "Balanço", " "}));
  EXPECT_EQ(WrapTextToWidth("a\tb\x7F" "c", 0, font), (std::vector<std::string>{"a b c"}));
}

// --- the PDF ---------------------------------------------------------------------

TEST(PdfRendererRegistry, PdfFormatIsRegistered) {
  std::unique_ptr<TRenderer> renderer = CreateRenderer("pdf");
  ASSERT_NE(renderer, nullptr);
  EXPECT_NE(dynamic_cast<TPdfRenderer*>(renderer.get()), nullptr);
}

TEST_F(PdfTest, OnePdfPagePerLogPageOfTheReportSize) {
  TPrintLog log = SampleLog();
  std::string pdf = ReadFile(Render(log));
  ASSERT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  EXPECT_EQ(CountPages(pdf), 2);
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 595.5 842.25 ]"), std::string::npos);   // A4 in points
  EXPECT_TRUE(Renderer.Notices().empty());

  // Landscape given in portrait measures is turned.
  log.Page.Landscape = true;
  pdf = ReadFile(Render(log, "landscape.pdf"));
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 842.25 595.5 ]"), std::string::npos);

  if (HaveTool("pdfinfo")) {
    std::string info = RunCapture("pdfinfo '" + (Dir / "out.pdf").string() + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+2\\n"))) << info;
    EXPECT_NE(info.find("Balancete de Verificação"), std::string::npos) << info;
  }
}

TEST_F(PdfTest, EachPageHoldsItsHeaderAndAmounts) {
  REQUIRE_TOOL("pdftotext");
  fs::path pdf = Render(SampleLog());
  std::string page1 = PageText(pdf, 1), page2 = PageText(pdf, 2);
  for (const char* text : {"EMPRESA DEMONSTRAÇÃO LTDA", "Folha: 0001", "Balancete de Verificação", "Conta", "Saldo",
                           "Bancos Conta Movimento", "1.234,56", "98.765.432,10", "0,00", "7,89"})
    EXPECT_NE(page1.find(text), std::string::npos) << text << "\n" << page1;
  for (const char* text : {"EMPRESA DEMONSTRAÇÃO LTDA", "Folha: 0002", "45.600,00", "250.000,00"})
    EXPECT_NE(page2.find(text), std::string::npos) << text << "\n" << page2;
  EXPECT_EQ(page1.find("250.000,00"), std::string::npos);
  EXPECT_EQ(page2.find("1.234,56"), std::string::npos);
  // The memo is wrapped, its words in order.
  size_t memoStart = page1.find("Observação:"), memoEnd = page1.find("vigente.");
  EXPECT_NE(memoStart, std::string::npos);
  EXPECT_NE(memoEnd, std::string::npos);
  EXPECT_LT(memoStart, memoEnd);
}

TEST_F(PdfTest, TextsSitWhereTheirAlignmentPutsThem) {
  REQUIRE_TOOL("pdftotext");
  fs::path pdf = Render(SampleLog());
  const double left = 38 * 0.75;   // margin, in points
  for (int page : {1, 2}) {
    std::map<std::string, TWordBox> at;
    std::vector<double> amountRights;
    for (const TWordBox& w : PageWords(pdf, page)) {
      at.emplace(w.Text, w);
      if (w.Text.find(',') != std::string::npos && std::isdigit(static_cast<unsigned char>(w.Text[0])))
        amountRights.push_back(w.XMax);
    }
    // Every amount ends at the right edge of the amounts column.
    ASSERT_EQ(amountRights.size(), page == 1 ? 4u : 2u);
    for (double right : amountRights) EXPECT_NEAR(right, left + (kAmountLeft + kAmountWidth) * 0.75, 0.3);
    // The folio ends there too; the left column starts at the margin.
    ASSERT_TRUE(at.count("Saldo") && at.count("Conta") && at.count("Verificação") && at.count("Balancete"));
    EXPECT_NEAR(at["Saldo"].XMax, left + (kAmountLeft + kAmountWidth) * 0.75, 0.3);
    EXPECT_NEAR(at["Conta"].XMin, left, 0.3);
    // The title is centred on the printable width.
    double centre = (at["Balancete"].XMin + at["Verificação"].XMax) / 2;
    EXPECT_NEAR(centre, left + 718 / 2.0 * 0.75, 0.5);
    // Labels of one row share their baseline.
    TWordBox desc = page == 1 ? at["Caixa"] : at["Fornecedores"];
    TWordBox amount = page == 1 ? at["1.234,56"] : at["45.600,00"];
    EXPECT_NEAR(desc.YMax, amount.YMax, 0.3);
  }
  // The memo's lines stay inside its box (200 units wide).
  for (const TWordBox& w : PageWords(pdf, 1))
    if (w.YMin > (38 + 88 + 4 * kRowHeight + 10) * 0.75 && w.XMin < left + 250 * 0.75) {
      EXPECT_LE(w.XMax, left + 200 * 0.75 + 0.3) << w.Text;
    }
}

// Plain ASCII texts and texts with accents, signs and control characters
// share a page, its fonts and their glyphs: each prints whole, in place, and
// reads back as it was written (control characters as blanks).
TEST_F(PdfTest, PlainAndAccentedTextsReadBackInPlace) {
  REQUIRE_TOOL("pdftotext");
  struct TCase {
    std::string Text;   // as printed
    std::vector<std::string> Words;   // as read back
  };
  const std::vector<TCase> cases = {
      {"Caixa geral 1102", {"Caixa", "geral", "1102"}},
      {"Ação à vista: preço médio", {"Ação", "à", "vista:", "preço", "médio"}},
      {"Total 1.234,56", {"Total", "1.234,56"}},
      {"Razão	social", {"Razão", "social"}},
      {"Nota 00042 - serviço", {"Nota", "00042", "-", "serviço"}},
      {"Conta 2.1.01 (fornecedores)", {"Conta", "2.1.01", "(fornecedores)"}},
      {"€ 12,00 ½ ± §3", {"€", "12,00", "½", "±", "§3"}},
      {"abc ABC xyz", {"abc", "ABC", "xyz"}},
  };
  TPrintLog log;
  TPrintPage page;
  TPrintSection section = Section(1, 0, 400);
  for (size_t i = 0; i < cases.size(); ++i) {
    // Two columns, the same font (and one in bold) on each row.
    TPrintObject left = Label("Esq" + std::to_string(i), cases[i].Text, 0, int(i) * 20, 300, 14);
    TPrintObject right = Label("Dir" + std::to_string(i), cases[cases.size() - 1 - i].Text, 350, int(i) * 20, 300, 14,
                               taLeftJustify, 8, i % 2 == 1);
    section.Objects.push_back(left);
    section.Objects.push_back(right);
  }
  page.Sections.push_back(section);
  log.Pages.push_back(page);
  fs::path pdf = Render(log);
  const std::vector<TWordBox> words = PageWords(pdf, 1);
  const double margin = 38 * 0.75;
  for (size_t i = 0; i < cases.size(); ++i) {
    for (int column : {0, 1}) {
      const TCase& c = column == 0 ? cases[i] : cases[cases.size() - 1 - i];
      const double x0 = margin + (column == 0 ? 0 : 350) * 0.75;
      const double top = margin + double(i) * 20 * 0.75;
      // The row's words in the column, left to right.
      std::vector<std::string> found;
      for (const TWordBox& w : words)
        if (w.XMin >= x0 - 0.5 && w.XMin < x0 + 300 * 0.75 && w.YMin >= top - 1 && w.YMax <= top + 14 * 0.75 + 2)
          found.push_back(w.Text);
      EXPECT_EQ(found, c.Words) << c.Text;
    }
  }
}

TEST_F(PdfTest, StripesLinesAndLogoAreDrawn) {
  REQUIRE_TOOL("pdftoppm");
  TPixels page = PagePixels(Render(SampleLog()));
  ASSERT_EQ(page.Width, 794);
  ASSERT_EQ(page.Height, 1123);
  const int x0 = 38, y0 = 38;
  int firstRow = y0 + kHeaderHeight + 18;
  // Stripes across the printable width, starting from DDDDDD; nothing in the margins.
  for (int x : {x0 + 1, x0 + 400, x0 + 716}) EXPECT_TRUE(Near(page.At(x, firstRow + 14), 0xDDDDDD)) << x;
  EXPECT_TRUE(Near(page.At(x0 + 400, firstRow + kRowHeight + 14), 0xFFFFFF));
  EXPECT_TRUE(Near(page.At(x0 + 400, firstRow + 2 * kRowHeight + 14), 0xDDDDDD));
  EXPECT_TRUE(Near(page.At(x0 - 5, firstRow + 14), 0xFFFFFF));
  // The logo, fitted to its 48 x 48 box.
  EXPECT_TRUE(Near(page.At(x0 + 24, y0 + 24), kLogoColor)) << ColorText(page.At(x0 + 24, y0 + 24));
  EXPECT_TRUE(Near(page.At(x0 + 52, y0 + 24), 0xFFFFFF));
  // The header's line (pen 2) at the middle of its box: 60 + 10 / 2.
  EXPECT_TRUE(Near(page.At(x0 + 300, y0 + 65), 0x000000, 60)) << ColorText(page.At(x0 + 300, y0 + 65));
  EXPECT_TRUE(Near(page.At(x0 + 300, y0 + 61), 0xFFFFFF));
}

// Texts of one font are handed to cairo together, but a fill drawn after a
// text still covers it and a text drawn after a fill still shows on it.
TEST_F(PdfTest, FillsAndTextsOverlapInTheirOrder) {
  REQUIRE_TOOL("pdftoppm");
  const uint32_t blue = 0x2060C0;
  TPrintSection section = Section(1, 0, 600);
  section.Objects.push_back(Label("EtqCoberta", "MMMMM", 0, 0, 200, 40, taLeftJustify, 20, true));
  section.Objects.push_back(Label("EtqOutra", "MMMMM", 300, 0, 200, 40, taLeftJustify, 20));
  TPrintObject cover = Shape("rect", 0, 0, 200, 40);
  cover.BackColor = blue;
  section.Objects.push_back(cover);
  TPrintObject under = Shape("rect", 0, 100, 200, 40);
  under.BackColor = blue;
  section.Objects.push_back(under);
  section.Objects.push_back(Label("EtqPorCima", "MMMMM", 0, 100, 200, 40, taLeftJustify, 20, true));
  TPrintLog log;
  TPrintPage page;
  page.Sections.push_back(section);
  log.Pages.push_back(page);
  TPixels pixels = PagePixels(Render(log));
  ASSERT_GT(pixels.Width, 0);
  // Dark pixels inside a box (its outline left out).
  auto ink = [&](int left, int top) {
    int n = 0;
    for (int y = top + 3; y < top + 37; ++y)
      for (int x = left + 3; x < left + 197; ++x) n += pixels.At(38 + x, 38 + y)[0] < 80 && pixels.At(38 + x, 38 + y)[2] < 80;
    return n;
  };
  EXPECT_EQ(ink(0, 0), 0);        // covered by the fill drawn after it
  EXPECT_GT(ink(0, 100), 200);    // drawn on the fill before it
  EXPECT_GT(ink(300, 0), 200);    // beside the fill, in another face
  EXPECT_TRUE(Near(pixels.At(38 + 100, 38 + 20), blue)) << ColorText(pixels.At(38 + 100, 38 + 20));
}

TEST_F(PdfTest, PicturesOfEveryKindAreDrawn) {
  REQUIRE_TOOL("pdftoppm");
  struct TCase {
    const char* Name;
    std::string Bytes;
    uint32_t Color;
    int Tolerance;
  };
  const std::vector<TCase> cases = {
      {"png", MakePng(20, 10, 0x2060C0), 0x2060C0, 6},
      {"bmp24", MakeBmp(21, 10, 0xC02020, 24), 0xC02020, 6},
      {"bmp8", MakeBmp(10, 5, 0x20A040, 8), 0x20A040, 6},
      {"jpeg", MakeJpeg(), 0x808080, 12},
  };
  TPrintLog log;
  TPrintPage page;
  TPrintSection section = Section(1, 0, 600);
  for (size_t i = 0; i < cases.size(); ++i)
    section.Objects.push_back(Image(cases[i].Name, cases[i].Bytes, int(i) * 100, 0, 80, 80));
  page.Sections.push_back(section);
  log.Pages.push_back(page);
  TPixels pixels = PagePixels(Render(log));
  ASSERT_GT(pixels.Width, 0);
  for (size_t i = 0; i < cases.size(); ++i) {
    auto centre = pixels.At(38 + int(i) * 100 + 40, 38 + 40);
    EXPECT_TRUE(Near(centre, cases[i].Color, cases[i].Tolerance)) << cases[i].Name << " " << ColorText(centre);
  }
  EXPECT_TRUE(Renderer.Notices().empty());
  // A wide picture keeps its proportions: the PNG (2:1) fills 80 x 40, centred.
  EXPECT_TRUE(Near(pixels.At(38 + 40, 38 + 10), 0xFFFFFF));
}

TEST_F(PdfTest, EmptyLogGivesOnePageSayingSo) {
  TPrintLog log;
  fs::path pdf = Render(log);
  EXPECT_EQ(CountPages(ReadFile(pdf)), 1);
  if (HaveTool("pdftotext")) {
    EXPECT_NE(PageText(pdf, 1).find("Nenhum dado para imprimir"), std::string::npos);
  }
}

TEST_F(PdfTest, BadPicturesAreSkippedWithANotice) {
  std::string png = MakePng(8, 8, 0x000000);
  std::string bmp = MakeBmp(8, 8, 0, 24);
  std::string jpeg = MakeJpeg();
  std::string hugePng = png;
  hugePng.replace(16, 8, std::string("\x00\x01\x00\x00\x00\x01\x00\x00", 8));   // 65536 x 65536
  std::string hugeBmp = bmp;
  hugeBmp.replace(18, 8, std::string("\xFF\xFF\x00\x00\xFF\xFF\x00\x00", 8));   // 65535 x 65535
  std::string rleBmp = bmp;
  rleBmp[30] = 1;
  std::string jpegNoFrame = jpeg;
  jpegNoFrame.erase(71, 13);   // drop the frame header
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty-kind", "texto qualquer"},
      {"png-truncated", png.substr(0, png.size() / 2)},
      {"png-bad-data", png.substr(0, 41) + std::string(30, 'x') + png.substr(71)},
      {"png-huge", hugePng},
      {"bmp-truncated", bmp.substr(0, 60)},
      {"bmp-huge", hugeBmp},
      {"bmp-rle", rleBmp},
      {"jpeg-truncated", jpeg.substr(0, 20)},
      {"jpeg-no-frame", jpegNoFrame},
      {"jpeg-no-end", jpeg.substr(0, jpeg.size() - 2)},
  };
  TPrintLog log;
  TPrintPage page;
  TPrintSection section = Section(1, 0, 300);
  for (size_t i = 0; i < cases.size(); ++i)
    section.Objects.push_back(Image(cases[i].first, cases[i].second, int(i) * 60, 0, 50, 50));
  section.Objects.push_back(Label("EtqDepois", "Texto depois das imagens", 0, 100, 300, 14));
  page.Sections.push_back(section);
  log.Pages.push_back(page);

  fs::path pdf = Render(log);
  EXPECT_EQ(CountPages(ReadFile(pdf)), 1);
  ASSERT_EQ(Renderer.Notices().size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_NE(Renderer.Notices()[i].find(std::string("\"") + cases[i].first + "\""), std::string::npos)
        << Renderer.Notices()[i];
  if (HaveTool("pdftotext")) {
    EXPECT_NE(PageText(pdf, 1).find("Texto depois das imagens"), std::string::npos);
  }
}

TEST_F(PdfTest, TextOutsideTheFontStillPrintsThePage) {
  TPrintLog log;
  TPrintPage page;
  TPrintSection section = Section(1, 0, 200);
  const std::vector<std::string> odd = {"\xC3", "a\x80\xFF" "b", std::string("x\0y", 3), "日本語 \xF0\x9F\x98\x80",
                                        "\x01\x02\t\r\n",
                                        "Sem\xEF\xBF\xBF" "caractere\xEF\xB7\x90 \xF4\x8F\xBF\xBE" "final", std::string(3000, 'W')};
  for (size_t i = 0; i < odd.size(); ++i) {
    TPrintObject label = Label("Etq" + std::to_string(i), odd[i], 0, int(i) * 15, 300, 14);
    label.WordWrap = i % 2 == 1 && i + 1 < odd.size();   // the long one is cut at the box
    label.Font.Underline = true;
    section.Objects.push_back(label);
  }
  section.Objects.push_back(Label("EtqFim", "Total do Ativo", 0, 120, 300, 14, taLeftJustify, 0));   // no size
  TPrintObject chart;
  chart.Kind = "chart";
  chart.Name = "Grafico1";
  chart.Left = 320;
  chart.Width = 390;
  chart.Height = 180;
  auto dados = std::make_shared<TChartData>();
  dados->Title = {"Gráfico"};
  dados->Series = {{"Receitas", 0x2060C0, {1, 2}, {"jan", "fev"}}, {"Despesas", 0xC02020, {3}, {"jan"}}};
  chart.Chart = dados;
  section.Objects.push_back(chart);
  page.Sections.push_back(section);
  log.Pages.push_back(page);
  fs::path pdf = Render(log);
  EXPECT_EQ(CountPages(ReadFile(pdf)), 1);
  if (HaveTool("pdftotext")) {
    std::string text = PageText(pdf, 1);
    // Noncharacters print as the missing-glyph box; the text around them stays.
    for (const char* expected : {"Total do Ativo", "Gráfico", "Receitas", "Despesas", "日本語", "caractere", "final"})
      EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
}

// A stream that accepts a few bytes, then fails (a full disk).
class TFailingBuffer : public std::streambuf {
public:
  explicit TFailingBuffer(size_t room) : Room(room) {}

protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    if (size_t(n) > Room) return 0;
    Room -= size_t(n);
    return n;
  }
  int_type overflow(int_type c) override { return Room-- > 0 ? c : traits_type::eof(); }

private:
  size_t Room;
};

TEST(PdfRendererErrors, AStreamThatFailsRaisesAClearError) {
  TPdfRenderer renderer;
  TPrintLog log = SampleLog();
  for (size_t room : {size_t(0), size_t(100), size_t(5000)}) {
    TFailingBuffer buffer(room);
    std::ostream out(&buffer);
    try {
      renderer.Render(log, out);
      ADD_FAILURE() << "no error with room for " << room << " bytes";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Não foi possível gravar o arquivo PDF.");
    }
  }
  // A stream that throws on failure: still the same clear error.
  TFailingBuffer buffer(100);
  std::ostream out(&buffer);
  out.exceptions(std::ios::badbit);
  EXPECT_THROW(renderer.Render(log, out), Exception);
}

}  // namespace
