// Rich text: the reader, its plain text, and the rich memo printed by the
// engine (styled lines, sections continued over pages, JSON, text and PDF).
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/core/rtf.h"
#include "host/core/rtl.h"
#include "host/output/fontmetrics.h"
#include "host/output/renderer.h"
#include "host/report/definition.h"
#include "host/report/report.h"
#include "host/report/richtext.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// ---- the reader ------------------------------------------------------------------

TEST(RichTextReader, PlainTextOfEachCase) {
  // Rtf is the input and Text the expected UTF-8 plain text; Name appears only in the failure
  // message, to tell which row failed.
  struct Case {
    const char* Name;
    const char* Rtf;
    const char* Text;
  };
  const Case cases[] = {
      {"code page 1252", R"({\rtf1\ansi Concilia\'e7\'e3o \'80 \'93x\'94})", "Conciliação € “x”"},
      {"unicode, one fallback", R"({\rtf1\uc1 a\u231?b})", "açb"},
      {"unicode, no fallback", R"({\rtf1\uc0 a\u231 b})", "açb"},
      {"unicode, two fallbacks", R"({\rtf1\uc2 a\u231\'e7?b})", "açb"},
      {"unicode, negative", R"({\rtf1 \u-1279?m})", "ﬁm"},
      {"unicode, surrogate pair", R"({\rtf1 \u-10179?\u-8704?!})", "😀!"},
      {"escapes", R"({\rtf1 a\\b\{c\}})", "a\\b{c}"},
      {"tables of the header skipped",
       R"({\rtf1\ansi{\fonttbl{\f0\fswiss Arial;}{\f1 Times;}}{\colortbl;\red0\green0\blue255;})"
       R"({\stylesheet{\s0 Normal;}}{\info{\title Nota}{\author X}}{\*\generator Riched20 10.0;})"
       R"(\viewkind4\uc1\pard Texto{\pict\pngblip 89504e470d0a}{\*\unknown oculto} final})",
       "Texto final"},
      {"paragraph, line and tab", R"({\rtf1 um\par dois\line tres\tab quatro})", "um\ndois\ntres\tquatro"},
      {"empty paragraphs kept", R"({\rtf1 um\par\par dois\par})", "um\n\ndois"},
      {"pard is no paragraph mark", R"({\rtf1 um\pard dois\par12 tres})", "umdois\ntres"},
      {"table row with three cells",
       R"({\rtf1 antes\par\trowd\cellx1000\cellx2000\cellx3000\pard\intbl A\cell B\cell C\cell\row\pard depois\par})",
       "antes\nA\tB\tC\ndepois"},
      {"binary data skipped", R"({\rtf1 a\bin3 {}}b})", "ab"},
      {"hidden text left out", R"({\rtf1 a{\v oculto}b\v c\v0 d})", "abd"},
      {"field result kept", R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "link"},
      {"UTF-8 bytes pass", "{\\rtf1 ação}", "ação"},
      {"unbalanced groups closed", R"({\rtf1 {\b aberto)", "aberto"},
      {"plain text", "linha 1\r\nlinha 2\n", "linha 1\nlinha 2"},
      {"plain text with braces", "a {b} \\par c", "a {b} \\par c"},
      {"empty", "", ""},
  };
  // EXPECT, not ASSERT, so that one wrong case doesn't hide the results of those after it.
  for (const Case& c : cases) EXPECT_EQ(Nutilrtf::RTFToTXT(c.Rtf), c.Text) << c.Name;
}

// A style set inside a group must end at its closing brace, and neighbouring text of equal style
// must come out as one run.
TEST(RichTextReader, StylesAndGroups) {
  const TRichDocument d =
      ParseRichText(R"({\rtf1\ansi\fs20 n {\b negrito {\i ambos}} {\ul sub\ulnone x} fim\b0\par {\plain z}})");
  ASSERT_EQ(d.Paragraphs.size(), 2u);
  struct Run {
    const char* Text;
    bool B, I, U;
    int Fs;
  };
  const Run want[] = {{"n ", false, false, false, 20}, {"negrito ", true, false, false, 20},
                      {"ambos", true, true, false, 20}, {" ", false, false, false, 20},
                      {"sub", false, false, true, 20},  {"x fim", false, false, false, 20}};
  const auto& runs = d.Paragraphs[0].Runs;
  // The count must match before the loop, which uses the same index into both lists.
  ASSERT_EQ(runs.size(), std::size(want));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].Text, want[i].Text) << i;
    EXPECT_EQ(runs[i].Style.Bold, want[i].B) << i;
    EXPECT_EQ(runs[i].Style.Italic, want[i].I) << i;
    EXPECT_EQ(runs[i].Style.Underline, want[i].U) << i;
    EXPECT_EQ(runs[i].Style.FontSize, want[i].Fs) << i;
  }
  // No \par follows the z: the end of the document closes the last paragraph.
  ASSERT_EQ(d.Paragraphs[1].Runs.size(), 1u);
  EXPECT_EQ(d.Paragraphs[1].Runs[0].Style.FontSize, 0);   // \plain: the memo's size
}

TEST(RichTextReader, ParagraphPropertiesAndTables) {
  // The second paragraph has its \qr after the text, yet it must be right aligned: alignment
  // belongs to the whole paragraph, whichever side of the words it is set on. Each \pard clears
  // what the paragraph before had set, which the left indent of 0 below checks against the earlier
  // 720.
  const TRichDocument d = ParseRichText(
      R"({\rtf1\pard\qc\li720\ri360\fi-360 centro\par\pard direita\qr\par\pard\qj justo\par)"
      R"(\trowd\cellx1440\cellx4320\pard\intbl {\b A}\par a2\cell B\cell\row})");
  ASSERT_EQ(d.Paragraphs.size(), 4u);
  EXPECT_EQ(d.Paragraphs[0].Alignment, raCenter);
  EXPECT_EQ(d.Paragraphs[0].LeftIndent, 720);
  EXPECT_EQ(d.Paragraphs[0].RightIndent, 360);
  EXPECT_EQ(d.Paragraphs[0].FirstIndent, -360);
  EXPECT_EQ(d.Paragraphs[1].Alignment, raRight);
  EXPECT_EQ(d.Paragraphs[1].LeftIndent, 0);
  EXPECT_EQ(d.Paragraphs[2].Alignment, raJustify);
  const TRichParagraph& row = d.Paragraphs[3];
  // A whole table row is one paragraph with Row set, its content held in Cells. Each cell's Right
  // is the \cellx value as written, in twips from the left, not a width.
  ASSERT_TRUE(row.Row);
  ASSERT_EQ(row.Cells.size(), 2u);
  EXPECT_EQ(row.Cells[0].Right, 1440);
  EXPECT_EQ(row.Cells[1].Right, 4320);
  // A \par inside a cell starts a second paragraph of that cell and doesn't end the row. In the
  // row's plain text the cell's paragraphs are joined by a space and the cells by a tab, so a row
  // stays on one line.
  ASSERT_EQ(row.Cells[0].Paragraphs.size(), 2u);
  EXPECT_TRUE(row.Cells[0].Paragraphs[0].Runs.at(0).Style.Bold);
  EXPECT_EQ(row.PlainText(), "A a2\tB");
}

// Every prefix of a document (a text cut anywhere: inside a control word, a
// "\'hh", a "\u" and its fallback, a table row) reads without fault, and
// arbitrary bytes after "{\rtf" too.
TEST(RichTextReader, CutOrGarbledDocumentsReadWithoutFault) {
  // Besides the constructs to be cut, it holds numbers out of range: a negative font size and an
  // indent that doesn't fit in 32 bits.
  const std::string doc =
      R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\uc1\pard\qc\b T\'edtulo\b0\par\u8364?\bin2 xy)"
      R"(\trowd\cellx1000\cellx2000\pard\intbl A\cell B\cell\row{\*\x y}\fs-5\li99999999999 z\par})";
  // The bound is inclusive, so both the empty text and the whole document are tried. Nothing is
  // compared: a prefix passes when reading it and laying it out neither throws nor crashes.
  for (std::size_t n = 0; n <= doc.size(); ++n) {
    const TRichDocument d = ParseRichText(doc.substr(0, n));
    TPrintFont font;
    LayoutRichDocument(d, 200, font);
  }
  std::string bytes = "{\\rtf1 ";
  // A linear congruential generator with a fixed seed, so each run tests the same bytes and a
  // failure can be repeated. It is unsigned because the multiplication is meant to wrap. Bits 16
  // to 23 are taken since the lowest bits of such a generator repeat after short cycles.
  unsigned x = 12345;
  for (int i = 0; i < 4000; ++i) {
    x = x * 1103515245u + 12345u;
    bytes += char((x >> 16) & 0xFF);
  }
  TPrintFont font;
  // Whatever the bytes turn into, each run must still end inside the 120 units of the box; the
  // extra 0.01 absorbs floating-point rounding.
  const std::vector<TPrintLine> lines = LayoutRichDocument(ParseRichText(bytes), 120, font);
  for (const TPrintLine& l : lines)
    for (const TPrintRun& r : l.Runs) EXPECT_LE(r.X + MeasureTextWidth(r.Text, r.Font), 120.01);
}

// ---- layout ---------------------------------------------------------------------

std::string LineText(const TPrintLine& l) {
  // Joins the runs in order and adds nothing for gaps between them, so a distance made by position
  // alone doesn't show in the text.
  std::string s;
  for (const TPrintRun& r : l.Runs) s += r.Text;
  return s;
}

TEST(RichTextLayout, WrapsStyledRunsWithinTheBoxInBothMeasures) {
  TPrintFont font;
  font.Size = 9;
  // The row of W has no space to break at and is wider than the box, so the layout has to cut it
  // between characters.
  const std::string words =
      "Os valores {\\b apresentados} nas demonstra\\'e7\\'f5es {\\i cont\\'e1beis} foram {\\ul conciliados} "
      "com os registros do {\\b\\i Livro Di\\'e1rio} e WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW.";
  const TRichDocument d = ParseRichText("{\\rtf1\\fs18 " + words + "\\par\\qr\\fs28 Grande\\par}");
  const int width = 150;
  const std::vector<TPrintLine> lines = LayoutRichDocument(d, width, font);
  ASSERT_GT(lines.size(), 4u);
  std::string all;
  int top = 0;
  for (const TPrintLine& l : lines) {
    // Lines are stacked without gaps or overlaps: each Top is the sum of the heights before it.
    EXPECT_EQ(l.Top, top);
    EXPECT_GE(l.Height, 14);
    top += l.Height;
    for (const TPrintRun& r : l.Runs) {
      // A run has two positions: X in page units, measured with its font, and Col in characters
      // for the text output. Both must fit, because text narrow enough in the font may still have
      // too many characters for the columns, kTextColumnUnits units each.
      EXPECT_LE(r.X + MeasureTextWidth(r.Text, r.Font), width + 0.01) << r.Text;
      EXPECT_LE(r.Col + Utf8Length(r.Text), width / kTextColumnUnits) << r.Text;
    }
    if (!all.empty()) all += ' ';
    all += LineText(l);
  }
  // Nothing lost: the words in order (the long word cut by characters).
  std::string joined;
  // Spaces are left out of the comparison: wrapping may drop one at a line's end, and the loop
  // above puts one between lines, even in the middle of the word that was cut.
  for (char c : all)
    if (c != ' ') joined += c;
  // "Grande" is appended without a paragraph mark, since the laid-out lines carry no newline to
  // compare with it.
  std::string expected;
  for (char c : Nutilrtf::RTFToTXT("{\\rtf1 " + words + "Grande}"))
    if (c != ' ') expected += c;
  EXPECT_EQ(joined, expected);
  // The last paragraph: right aligned, 14 pt, its line taller than the others.
  const TPrintLine& last = lines.back();
  ASSERT_EQ(last.Runs.size(), 1u);
  EXPECT_EQ(last.Runs[0].Text, "Grande");
  // \fs28 is 28 half-points, hence 14 points.
  EXPECT_DOUBLE_EQ(last.Runs[0].Font.Size, 14);
  // Right alignment is checked at the run's end: X plus the measured width must meet the box's
  // edge.
  EXPECT_NEAR(last.Runs[0].X + MeasureTextWidth("Grande", last.Runs[0].Font), width, 0.01);
  EXPECT_GT(last.Height, lines.front().Height);
}

TEST(RichTextLayout, JustifiedLinesReachTheRightEdgeButTheLast) {
  TPrintFont font;
  const TRichDocument d = ParseRichText(
      R"({\rtf1\qj Os valores apresentados nas demonstra\'e7\'f5es cont\'e1beis foram conciliados com os )"
      R"(registros do Livro Di\'e1rio e conferidos pela administra\'e7\'e3o da empresa.\par})");
  const std::vector<TPrintLine> lines = LayoutRichDocument(d, 200, font);
  ASSERT_GE(lines.size(), 3u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TPrintRun& last = lines[i].Runs.back();
    const double right = last.X + MeasureTextWidth(last.Text, last.Font);
    // A full line is stretched to the edge at 200, while the paragraph's last line keeps its
    // natural width and here ends before 190.
    if (i + 1 < lines.size()) EXPECT_NEAR(right, 200, 0.01) << i;
    else EXPECT_LT(right, 190) << i;
    EXPECT_EQ(lines[i].Runs.front().Col, 0);   // the text output keeps it left aligned
  }
}

TEST(RichTextLayout, TableCellsSideBySideInTheirColumns) {
  TPrintFont font;
  // At 15 twips to a unit, the \cellx values 1500, 3000 and 4500 put the column edges at 100, 200
  // and 300 units. The \qr applies to the third cell only.
  const TRichDocument d = ParseRichText(
      R"({\rtf1\trowd\cellx1500\cellx3000\cellx4500\pard\intbl Conta\cell Saldo anterior do exerc\'edcio\cell)"
      R"(\qr 1.234,56\cell\row})");
  // 4500 twips = 300 units: the memo is exactly as wide.
  const std::vector<TPrintLine> lines = LayoutRichDocument(d, 300, font);
  ASSERT_GE(lines.size(), 2u);   // the middle cell wraps
  // One run for each cell on the first line, in column order, so the indexes below are cell
  // numbers.
  ASSERT_EQ(lines[0].Runs.size(), 3u);
  EXPECT_EQ(lines[0].Runs[0].Text, "Conta");
  EXPECT_EQ(lines[0].Runs[2].Text, "1.234,56");
  EXPECT_LT(lines[0].Runs[0].X, 100);
  EXPECT_GE(lines[0].Runs[1].X, 100);
  EXPECT_GE(lines[0].Runs[2].X, 200);
  // The right-aligned figure stops about 3 units short of the cell's edge at 300, the cell's
  // padding.
  EXPECT_LE(lines[0].Runs[2].X + MeasureTextWidth("1.234,56", font), 300 - 2.99);
  for (const TPrintLine& l : lines)
    for (const TPrintRun& r : l.Runs) {
      // Each cell's text stays in its column, in units and in characters.
      const int cell = r.X < 100 ? 0 : r.X < 200 ? 1 : 2;
      // For the middle cell, for example, a run starting between 100 and 200 must end by 200.
      EXPECT_LE(r.X + MeasureTextWidth(r.Text, r.Font), 100 * (cell + 1) + 0.01) << r.Text;
      EXPECT_LE(r.Col + Utf8Length(r.Text), (100 * (cell + 1)) / kTextColumnUnits) << r.Text;
    }
  EXPECT_EQ(RichLinesText(lines).rfind(" Conta", 0), 0u);   // from the first cell's padding
}

// ---- the rich memo in the engine -----------------------------------------------

// Printable height 300: header 40, a one-line title section, then the memo
// band; a page holds (300 - 40) / 14 = 18 lines of 14 units at most.
TReportDefinition RichDef(const std::string& memoKind = "richmemo") {
  // The memo's width of 360 is the page's 400 less the two margins of 20. The label at top 16
  // starts just under the memo's designed height of 14, so it has to move down whenever the memo
  // grows. memoKind is spliced between two raw strings and must need no JSON escaping.
  return TReportDefinition::LoadFromText(R"({
 "title": "Notas",
 "page": {"width": 400, "height": 300, "margins": {"left": 20, "top": 0, "right": 20, "bottom": 0}},
 "variables": {"Titulo": ""},
 "sections": [
  {"number": 1, "name": "Cabeçalho", "height": 40, "objects": [
    {"kind": "label", "name": "EtqPagina", "caption": "Folha [PageNo]", "left": 0, "top": 0, "width": 360,
     "height": 14, "align": "right"}]},
  {"number": 8, "name": "Texto", "height": 16, "objects": [
    {"kind": ")" + memoKind + R"(", "name": "Memo", "left": 0, "top": 0, "width": 360, "height": 14,
     "font": {"size": 8}},
    {"kind": "label", "name": "EtqDepois", "caption": "fim da nota", "left": 0, "top": 16, "width": 100,
     "height": 14}]}]
})", "/defs/TesteRich.json");
}

// Turns the global ModoRich on for one test and off again on leaving it, also when an ASSERT
// returns early. It goes back to false, not to the earlier value, so two must not be nested.
// Declared before the report, it is destroyed after it, and the mode holds for the report's whole
// life.
struct TModoRich {
  explicit TModoRich(bool v) { ModoRich = v; }
  ~TModoRich() { ModoRich = false; }
};

// Numbered lines make a lost, repeated or misplaced one visible. Each third has a bold run: number
// 3 reads "Linha 3 negrito" once laid out. \fs16 is 8 points, the memo's own size in RichDef.
std::string RichNote(int paragraphs) {
  std::string rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\fs16 )";
  for (int i = 1; i <= paragraphs; ++i)
    rtf += "Linha " + std::to_string(i) + (i % 3 == 0 ? " {\\b negrito}" : "") + "\\par ";
  return rtf + "}";
}

TEST(RichMemo, IsARichMemoAndPrintsStyledRunsInTheJsonLog) {
  TModoRich modo(true);
  TnrwReport r(RichDef());
  TnpqObject* obj = r.GetObjects(r.GetObjectNameIndex("Memo"));
  // The kind in the definition must have created the rich class; this is settled before the
  // caption is set through the label type.
  ASSERT_NE(dynamic_cast<TnpqRichMemo*>(obj), nullptr);
  static_cast<TnpqLabel*>(obj)->Caption =
      R"({\rtf1 Texto {\b negrito}, {\i it\'e1lico} e {\ul sublinhado}.\par\qc Centro\par})";
  r.RepPrintSection(8);
  r.Finish();
  std::ostringstream out;
  CreateRenderer("json")->Render(r.Log(), out);
  const nlohmann::json j = nlohmann::json::parse(out.str());
  // Section 0 of the page is the header, printed by the engine without being asked for, so the
  // memo's section is at index 1.
  const nlohmann::json& memo = j["pages"][0]["sections"][1]["objects"][0];
  EXPECT_EQ(memo["kind"], "richmemo");
  EXPECT_EQ(memo["text"].get<std::string>().rfind("Texto negrito, itálico e sublinhado.\n", 0), 0u);
  const nlohmann::json& runs = memo["lines"][0]["runs"];
  // Each run's flags become letters under its text, so the checks don't depend on how the line is
  // split into runs.
  std::map<std::string, std::string> styles;
  for (const auto& run : runs)
    styles[run["text"]] = std::string(run["bold"] ? "b" : "") + (run["italic"] ? "i" : "") +
                          (run["underline"] ? "u" : "");
  EXPECT_EQ(styles["negrito"], "b");
  EXPECT_EQ(styles["itálico"], "i");
  EXPECT_EQ(styles["sublinhado"], "u");
  EXPECT_EQ(styles["Texto "], "");
  EXPECT_GT(memo["lines"][1]["runs"][0]["x"].get<double>(), 100);   // centred
  // The label under the memo moved down below its two lines.
  EXPECT_GE(j["pages"][0]["sections"][1]["objects"][1]["top"].get<int>(), 28);
  EXPECT_TRUE(SectionLayoutFaults(r.Log().Pages[0].Sections[1]).empty());
}

// No TModoRich here, so the mode is off: the markup must be removed, not printed, and the bold of
// the source must not reach the runs.
TEST(RichMemo, OutsideRichModePrintsThePlainTextInTheMemoFont) {
  TnrwReport r(RichDef());
  r.SetNativeObjCaption("Memo", R"({\rtf1 Texto {\b negrito}\par segunda})");
  r.RepPrintSection(8);
  r.Finish();
  const TPrintObject& memo = r.Log().Pages[0].Sections[1].Objects[0];
  EXPECT_EQ(memo.Text, "Texto negrito\nsegunda");
  for (const TPrintLine& l : memo.Lines)
    for (const TPrintRun& run : l.Runs) EXPECT_FALSE(run.Font.Bold) << run.Text;
}

// Two notes of 50 lines are 100 lines, and at 18 a page at most they need six pages or more.
TEST(RichMemo, ALongTextContinuesOnTheNextPagesAtLineBoundaries) {
  TModoRich modo(true);
  TnrwReport r(RichDef());
  r.SetNativeObjCaption("Memo", RichNote(50));
  r.GetParams()->SetValues("Titulo", "x");
  r.RepPrintSection(8);
  r.RepPrintSection(8);   // a second note right after the first
  r.Finish();
  const TPrintLog& log = r.Log();
  ASSERT_GE(log.Pages.size(), 6u);
  std::vector<std::string> seen;
  int fins = 0;
  for (const TPrintPage& p : log.Pages) {
    ASSERT_FALSE(p.Sections.empty());
    EXPECT_EQ(p.Sections.front().Number, 1) << "page " << p.Index;   // the header on every page
    for (const TPrintSection& s : p.Sections) {
      // 300 is the page's printable height; a section that went on past it instead of breaking
      // would fail here.
      EXPECT_LE(s.Top + s.Height, 300) << "page " << p.Index;
      EXPECT_TRUE(SectionLayoutFaults(s).empty()) << "page " << p.Index;
      for (const TPrintObject& o : s.Objects) {
        if (o.Name == "EtqDepois") ++fins;
        if (o.Kind != "richmemo") continue;
        for (const TPrintLine& l : o.Lines) {
          // A line's Top counts from its object and the object's from its section, so the three
          // are added to get the place on the page.
          EXPECT_LE(s.Top + o.Top + l.Top + l.Height, 300);
          seen.push_back(LineText(l));
        }
      }
    }
  }
  // Every line once, in order, for both notes; the label under the memo
  // printed once a note, under its last line.
  std::vector<std::string> want;
  for (int k = 0; k < 2; ++k)
    for (int i = 1; i <= 50; ++i) want.push_back("Linha " + std::to_string(i) + (i % 3 == 0 ? " negrito" : ""));
  // Comparing the whole sequence catches a line lost or printed twice at a page break, as well as
  // one out of order.
  EXPECT_EQ(seen, want);
  EXPECT_EQ(fins, 2);
  // The text output shows the same lines.
  std::ostringstream txt;
  CreateRenderer("text")->Render(log, txt);
  // The newlines in the searched text also require the note's last three lines to follow each
  // other with no page mark between them.
  EXPECT_NE(txt.str().find("Linha 48 negrito\nLinha 49\nLinha 50\n"), std::string::npos) << txt.str();
  EXPECT_NE(txt.str().find("--- Página 6 ---"), std::string::npos);
}

TEST(RichMemo, PdfDrawsTheStyledFacesAndKeepsTheWordsInOrder) {
  if (RunCmd("command -v pdffonts && command -v pdftotext").Status != 0)
    GTEST_SKIP() << "poppler-utils is not installed";
  TModoRich modo(true);
  TnrwReport r(RichDef());
  r.SetNativeObjCaption(
      "Memo", R"({\rtf1\fs18 Comum {\b Negrito} {\i Inclinado} {\b\i Ambos} {\ul Sublinhado} Acentua\'e7\'e3o\par})");
  r.RepPrintSection(8);
  r.Finish();
  TempDir t;
  const std::string pdf = t / "rich.pdf";
  {
    // The inner block closes the stream, so the file is complete on disk before the tools read it.
    std::ofstream out(pdf, std::ios::binary);
    CreateRenderer("pdf")->Render(r.Log(), out);
  }
  const CmdResult fonts = RunCmd("pdffonts " + Quote(pdf));
  // The space after Bold matters: without it, DejaVuSans-BoldOblique would satisfy this check too.
  EXPECT_NE(fonts.Out.find("DejaVuSans-Bold "), std::string::npos) << fonts.Out;
  EXPECT_NE(fonts.Out.find("DejaVuSans-Oblique"), std::string::npos) << fonts.Out;
  EXPECT_NE(fonts.Out.find("DejaVuSans-BoldOblique"), std::string::npos) << fonts.Out;
  const CmdResult text = RunCmd("pdftotext -enc UTF-8 " + Quote(pdf) + " -");
  // Each search starts where the last word was found, so a word drawn out of order counts as
  // missing. When one is missing the position stays put, and the later words are still checked.
  std::size_t at = 0;
  for (const char* word : {"Comum", "Negrito", "Inclinado", "Ambos", "Sublinhado", "Acentuação"}) {
    const std::size_t next = text.Out.find(word, at);
    EXPECT_NE(next, std::string::npos) << word << " in " << text.Out;
    if (next != std::string::npos) at = next;
  }
}

}  // namespace
