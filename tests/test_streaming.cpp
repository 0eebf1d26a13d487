// Streaming output: the engine hands pages over once they can no longer
// change, the renderers take them one by one with the same bytes as from the
// whole log, nrw print writes text and PDF that way (and still leaves no
// file behind a failed run), and the text renderer clips each text to its
// object's columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "db/demo_generator.h"
#include "host/core/exception.h"
#include "host/output/csv.h"
#include "host/output/pdf_renderer.h"
#include "host/output/renderer.h"
#include "host/report/definition.h"
#include "host/report/report.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;
namespace fs = std::filesystem;

namespace {

// Printable height 200: header 40 and details of 30, five details a page;
// the footer shows the page number.
TReportDefinition SmallDef() {
  return TReportDefinition::LoadFromText(R"({
 "title": "Fluxo de páginas",
 "page": {"width": 600, "height": 230, "margins": {"left": 10, "top": 0, "right": 10, "bottom": 0}},
 "variables": {"R1": "", "CabTitulo": "Título"},
 "sections": [
  {"number": 1, "name": "Cabeçalho", "height": 40, "objects": [
    {"kind": "label", "name": "EtqTitulo", "caption": "[CabTitulo] - Folha [PageNo]", "left": 0, "top": 0,
     "width": 580, "height": 14}]},
  {"number": 8, "name": "Detalhe", "height": 30, "objects": [
    {"kind": "label", "name": "EtqR1", "caption": "[R1]", "left": 0, "top": 0, "width": 300, "height": 14}]},
  {"number": 50, "name": "Rodapé", "height": 30, "objects": [
    {"kind": "label", "name": "EtqPag", "caption": "Página [PageNo]", "left": 0, "top": 0, "width": 300,
     "height": 14}]}
 ]
})",
                                         "/defs/TesteFluxo.json");
}

void Details(TnrwReport& r, int from, int to) {
  for (int i = from; i <= to; ++i) {
    r.GetParams()->SetValues("R1", "L" + std::to_string(i));
    r.RepPrintSection(8);
  }
}

std::string Json(const TPrintLog& log) {
  std::ostringstream out;
  CreateRenderer("json")->Render(log, out);
  return out.str();
}

// A renderer's output for a log given page by page.
std::string Streamed(TRenderer& renderer, const TPrintLog& log) {
  std::ostringstream out;
  renderer.Begin(log, out);
  for (const TPrintPage& p : log.Pages) renderer.AddPage(p);
  renderer.End(log);
  return out.str();
}

// cairo stamps the creation time into the document's information.
std::string WithoutDates(const std::string& pdf) {
  static const std::regex date(R"(/(CreationDate|ModDate) \(D:[^)]*\))");
  return std::regex_replace(pdf, date, "");
}

// ---- the engine ----------------------------------------------------------------

TEST(StreamingEngine, PagesGoToTheSinkOnceTheNextPageOpens) {
  TnrwReport r(SmallDef());
  std::vector<TPrintPage> sent;
  r.SetPageSink([&](TPrintPage&& p) { sent.push_back(std::move(p)); });

  Details(r, 1, 4);  // fills page 1
  EXPECT_TRUE(sent.empty());
  ASSERT_EQ(r.Log().Pages.size(), 1u);

  // Ending the page closes it (footer printed) but it stays reachable until
  // the next one opens: a header refresh or striping still reads it.
  r.SetCSLIsPageEnd(true);
  EXPECT_TRUE(sent.empty());
  ASSERT_EQ(r.Log().Pages.size(), 1u);
  EXPECT_EQ(Text(r.Log().Pages[0].Sections.back(), "EtqPag"), "Página 1");

  Details(r, 5, 5);  // opens page 2: page 1 is handed over
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Index, 1);
  ASSERT_EQ(r.Log().Pages.size(), 1u);
  EXPECT_EQ(r.Log().Pages[0].Index, 2);
  EXPECT_EQ(r.PageCount(), 2);

  // The current page's header is refreshed in place, the page sent is not.
  r.GetParams()->SetValues("CabTitulo", "Outro");
  r.RefreshLastInstance(1);
  EXPECT_EQ(Text(r.Log().Pages[0].Sections[0], "EtqTitulo"), "Outro - Folha 2");
  EXPECT_EQ(Text(sent[0].Sections[0], "EtqTitulo"), "Título - Folha 1");
  EXPECT_EQ(r.GetSectionTop(8), 40);

  r.SetPageNo(0);  // a number restart reaches only the pages to come
  Details(r, 6, 12);
  r.Finish();
  r.FlushPages();
  EXPECT_TRUE(r.Log().Pages.empty());
  EXPECT_EQ(r.PageCount(), int(sent.size()));
  std::vector<int> indexes, numbers;
  for (const TPrintPage& p : sent) {
    indexes.push_back(p.Index);
    numbers.push_back(p.PageNo);
  }
  EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 1}));
  // Nothing to refresh once everything went out.
  r.RefreshLastInstance(1);
  EXPECT_EQ(r.GetSectionTop(8), -1);
}

TEST(StreamingEngine, SameLogWithAndWithoutASink) {
  auto run = [](TnrwReport& r) {
    r.OnAfterSection = [&r](TObject*, int n) {
      // A handler that ends the page after the 7th detail and restarts the numbers.
      if (n == 8 && r.GetParams()->GetValues("R1") == "L7") {
        r.SetCSLIsPageEnd(true);
        r.SetPageNo(0);
      }
    };
    Details(r, 1, 23);
    r.Finish();
  };
  TnrwReport whole(SmallDef());
  run(whole);

  TnrwReport streamed(SmallDef());
  TPrintLog collected = streamed.Log();
  streamed.SetPageSink([&](TPrintPage&& p) {
    // Each page arrives whole: never again touched in the log.
    EXPECT_TRUE(streamed.Log().Pages.empty() || streamed.Log().Pages.front().Index > p.Index);
    collected.Pages.push_back(std::move(p));
  });
  run(streamed);
  EXPECT_LE(streamed.Log().Pages.size(), 1u);
  streamed.FlushPages();
  ASSERT_GT(whole.Log().Pages.size(), 4u);
  EXPECT_EQ(Json(collected), Json(whole.Log()));
  EXPECT_EQ(streamed.PageCount(), whole.PageCount());
}

// A sink that leaves each page in place (as the renderers do) lets the
// engine print the next pages on the storage of the pages handed over. The
// objects change from line to line in every way a module may change them
// (font, visibility, lines, set caption, word wrap, shape, image, an object
// added while running, a rich memo): the pages are those of the whole log.
TEST(StreamingEngine, PagesPrintedOnStorageHandedBackAreTheSame) {
  const std::string def = R"({
 "page": {"width": 600, "height": 230, "margins": {"left": 10, "top": 0, "right": 10, "bottom": 0}},
 "variables": {"R1": ""},
 "sections": [
  {"number": 1, "name": "Cabeçalho", "height": 20, "objects": [
    {"kind": "label", "name": "EtqTitulo", "caption": "Folha [PageNo]", "left": 0, "top": 0, "width": 580,
     "height": 14}]},
  {"number": 8, "name": "Detalhe", "height": 30, "objects": [
    {"kind": "label", "name": "EtqR1", "caption": "[R1]", "left": 0, "top": 0, "width": 120, "height": 14,
     "wordWrap": true},
    {"kind": "label", "name": "EtqVaria", "caption": "fixo [PageNo]", "left": 130, "top": 0, "width": 200,
     "height": 14, "font": {"name": "DejaVu Sans Mono", "size": 9}},
    {"kind": "shape", "name": "Traco", "shape": "hline", "left": 0, "top": 16, "width": 300, "height": 1},
    {"kind": "image", "name": "Img", "left": 340, "top": 0, "width": 20, "height": 20}]},
  {"number": 9, "name": "Nota", "height": 20, "objects": [
    {"kind": "richmemo", "name": "Rico", "left": 0, "top": 0, "width": 200, "height": 14}]}
 ]})";
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "dados";
  auto run = [&](TnrwReport& r) {
    for (int i = 1; i <= 40; ++i) {
      r.GetParams()->SetValues("R1", "L" + std::to_string(i) +
                                         (i % 3 == 0 ? " com um histórico comprido que não cabe na coluna" : ""));
      TnpqLabel* varia = r.LabelByName("EtqVaria");
      switch (i % 5) {
        case 0: varia->Font.Name = ""; varia->Font.Style = fsBold | fsItalic; varia->Visible = false; break;
        case 1: varia->Visible = true; varia->Lines = {"primeira", "segunda"}; break;
        case 2: varia->Lines.clear(); r.SetNativeObjCaption("EtqVaria", "posto [PageNo]"); break;
        case 3: varia->Font.Name = "DejaVu Sans Mono"; varia->Font.Style = fsUnderline; varia->Font.Size = 7; break;
        case 4: varia->WordWrap = !varia->WordWrap; varia->Caption = "uma legenda mais longa posta a cada linha"; break;
      }
      TnpqShape* traco = r.ShapeByName("Traco");
      traco->Shape = i % 2 ? "hline" : "rect";
      traco->PenWidth = i % 3 + 1;
      if (i % 4 == 0) r.ImageByName("Img")->SetImage(png);
      else r.ImageByName("Img")->Clear();
      if (i == 17) r.AddLabel(8, "Extra", 400, 0, 14, 100, "acrescentado [PageNo]");
      r.RepPrintSection(8);
      if (i % 6 == 0) {
        r.LabelByName("Rico")->Caption = i % 12 ? "nota curta" : "nota de várias linhas que segue\npela página";
        r.RepPrintSection(9);
      }
    }
    r.Finish();
  };
  TnrwReport whole(TReportDefinition::LoadFromText(def, "/defs/TesteReuso.json"));
  run(whole);

  TnrwReport streamed(TReportDefinition::LoadFromText(def, "/defs/TesteReuso.json"));
  TPrintLog collected = streamed.Log();
  streamed.SetPageSink([&](TPrintPage&& p) { collected.Pages.push_back(p); });  // a copy: p stays whole
  run(streamed);
  streamed.FlushPages();
  ASSERT_GT(whole.Log().Pages.size(), 5u);
  EXPECT_EQ(Json(collected), Json(whole.Log()));
}

TEST(StreamingEngine, ASinkThatFailsStopsThePrint) {
  TnrwReport r(SmallDef());
  r.SetPageSink([](TPrintPage&&) { throw Exception("disco cheio"); });
  Details(r, 1, 4);
  try {
    Details(r, 5, 6);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "disco cheio");
  }
}

TEST(StreamingEngine, FlushKeepsAnOpenPage) {
  TnrwReport r(SmallDef());
  std::vector<TPrintPage> sent;
  r.SetPageSink([&](TPrintPage&& p) { sent.push_back(std::move(p)); });
  Details(r, 1, 2);
  r.FlushPages();  // the page is still open: more sections go on it
  EXPECT_TRUE(sent.empty());
  Details(r, 3, 3);
  ASSERT_EQ(r.Log().Pages.size(), 1u);
  EXPECT_EQ(r.Log().Pages[0].Sections.size(), 4u);
}

// ---- renderers -----------------------------------------------------------------

TPrintLog SampleLog(int pages) {
  TnrwReport r(SmallDef());
  Details(r, 1, pages * 4);
  r.Finish();
  TPrintLog log = r.Log();
  log.Module = "TesteFluxo";
  log.Messages.push_back({1, "aviso"});
  log.Cancelled = true;
  return log;
}

TEST(StreamingRenderers, PageByPageGivesTheBytesOfTheWholeLog) {
  for (int pages : {0, 1, 3}) {
    SCOPED_TRACE(pages);
    TPrintLog log = SampleLog(pages);
    for (const char* format : {"text", "json", "pdf"}) {
      SCOPED_TRACE(format);
      std::ostringstream whole;
      CreateRenderer(format)->Render(log, whole);
      std::unique_ptr<TRenderer> renderer = CreateRenderer(format);
      std::string streamed = Streamed(*renderer, log);
      if (std::string(format) == "pdf") {
        EXPECT_EQ(WithoutDates(streamed), WithoutDates(whole.str()));
        EXPECT_EQ(streamed.rfind("%PDF-", 0), 0u);
      } else {
        EXPECT_EQ(streamed, whole.str());
      }
      // The same renderer serves a second document.
      std::string again = Streamed(*renderer, log);
      EXPECT_EQ(again.size(), streamed.size());
    }
  }
}

TEST(StreamingRenderers, TextAndPdfWriteEachPageAsItComes) {
  TPrintLog log = SampleLog(3);
  std::ostringstream text;
  auto renderer = CreateRenderer("text");
  renderer->Begin(log, text);
  renderer->AddPage(log.Pages[0]);
  EXPECT_EQ(text.str().rfind("--- Página 1 ---\n", 0), 0u);
  EXPECT_EQ(text.str().find("--- Página 2"), std::string::npos);

  std::ostringstream pdf;
  TPdfRenderer p;
  p.Begin(log, pdf);
  p.AddPage(log.Pages[0]);
  const std::size_t afterOne = pdf.str().size();
  p.AddPage(log.Pages[1]);
  EXPECT_GT(pdf.str().size(), afterOne);  // the second page's objects are out already
  p.AddPage(log.Pages[2]);
  p.End(log);
  EXPECT_NE(pdf.str().find("%%EOF"), std::string::npos);
}

TEST(StreamingRenderers, AnAbandonedPdfWritesNothingMore) {
  TPrintLog log = SampleLog(2);
  auto out = std::make_unique<std::ostringstream>();
  auto pdf = std::make_unique<TPdfRenderer>();
  pdf->Begin(log, *out);
  pdf->AddPage(log.Pages[0]);
  out.reset();  // the run failed: its stream is gone before the renderer
  pdf.reset();  // must not write to it
  SUCCEED();
}

TEST(StreamingRenderers, EndWithoutBeginIsAnError) {
  for (const char* format : {"text", "json", "pdf"}) {
    SCOPED_TRACE(format);
    EXPECT_THROW(CreateRenderer(format)->End(TPrintLog()), Exception);
  }
}

// ---- the text renderer clips to the object ----------------------------------------

TEST(TextRendererClip, EachTextStaysWithinItsColumns) {
  struct TCase {
    const char* Name;
    std::string Text;
    int Left, Width, Align;
    std::string Line;  // the row as printed, a neighbour "|" at column 10
  };
  const std::vector<TCase> cases = {
      {"fits", "abc", 0, 60, taLeftJustify, "abc       |"},
      {"left cut at the end", "abcdefghijklmn", 0, 60, taLeftJustify, "abcdefghij|"},
      {"right cut at the start", "abcdefghijklmn", 0, 60, taRightJustify, "efghijklmn|"},
      {"centre cut at both ends", "abcdefghijklmn", 0, 60, taCenter, "cdefghijkl|"},
      {"right fits", "xy", 0, 60, taRightJustify, "        xy|"},
      {"narrower than a column keeps one", "abc", 0, 4, taLeftJustify, "a         |"},
      {"an edge inside a column keeps its character", "abcdefghijklmn", 0, 56, taLeftJustify, "abcdefghij|"},
      {"right-aligned in a part column", "abcdefghijklmn", 0, 56, taRightJustify, "fghijklmn |"},
      {"accents count as one character", "ççççççççççççç", 0, 60, taLeftJustify, "çççççççççç|"},
      {"no width: not clipped", "abcdefghijklmn", 0, 0, taLeftJustify, "abcdefghij|lmn"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPrintObject o;
    o.Kind = "label";
    o.Text = c.Text;
    o.Left = c.Left;
    o.Width = c.Width;
    o.Alignment = c.Align;
    TPrintObject bar;
    bar.Kind = "label";
    bar.Text = "|";
    bar.Left = 60;
    bar.Width = 6;
    TPrintSection s;
    s.Objects = {o, bar};
    TPrintPage page;
    page.Index = 1;
    page.Sections.push_back(s);
    TPrintLog log;
    log.Pages.push_back(page);
    std::ostringstream out;
    CreateRenderer("text")->Render(log, out);
    EXPECT_EQ(out.str(), "--- Página 1 ---\n" + c.Line + "\n");
  }
}

TEST(TextRendererClip, EveryLineOfAMemoIsClipped) {
  TPrintObject memo;
  memo.Kind = "memo";
  memo.Text = "primeira linha longa\ncurta\n0123456789abc";
  memo.Left = 12;
  memo.Width = 48;  // columns 2 to 9
  TPrintSection s;
  s.Objects = {memo};
  TPrintPage page;
  page.Index = 1;
  page.Sections.push_back(s);
  TPrintLog log;
  log.Pages.push_back(page);
  std::ostringstream out;
  CreateRenderer("text")->Render(log, out);
  EXPECT_EQ(out.str(), "--- Página 1 ---\n  primeira\n  curta\n  01234567\n");
}

// ---- a real run: runner and nrw print ------------------------------------------

class StreamingRun : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Db = *Dir / "demo.sqlite";
    TDemoOptions o;
    o.Companies = 1;
    o.Entries = 400;
    CopyDemoDatabase(Db, o);
  }
  static void TearDownTestSuite() { delete Dir; }
  static TParams Params(const std::string& module) {
    if (module == "nRptJournal")
      return {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/12/2023"}};
    return {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/12/2023"}};
  }
  static TempDir* Dir;
  static std::string Db;
};
TempDir* StreamingRun::Dir = nullptr;
std::string StreamingRun::Db;

// Collects what a run hands over, as the renderers would get it.
struct TCollector : TPrintSink {
  TPrintLog Log;
  int Begins = 0, Ends = 0;
  void Begin(const TPrintLog& head) override {
    ++Begins;
    Log = head;
  }
  void Page(TPrintPage&& page) override { Log.Pages.push_back(std::move(page)); }
  void End(const TPrintLog& tail) override {
    ++Ends;
    Log.Messages = tail.Messages;
    Log.Cancelled = tail.Cancelled;
  }
};

TEST_F(StreamingRun, ASinkGetsTheSamePagesAsTheWholeLog) {
  for (const char* module : {"nRptJournal", "nRptLedger"}) {
    SCOPED_TRACE(module);
    TPrintResult whole = PrintModule(module, Db, Params(module));
    ASSERT_GT(whole.Log.Pages.size(), 2u);
    TCollector sink;
    TPrintRequest req = PrintRequest(module, Db, Params(module));
    req.Sink = &sink;
    TPrintResult streamed = PrintReport(req);
    EXPECT_EQ(sink.Begins, 1);
    EXPECT_EQ(sink.Ends, 1);
    EXPECT_TRUE(streamed.Log.Pages.empty());
    EXPECT_EQ(Json(sink.Log), Json(whole.Log));
    ASSERT_TRUE(streamed.Export && whole.Export);
    EXPECT_EQ(streamed.Export->RecordCount(), whole.Export->RecordCount());
  }
}

TEST_F(StreamingRun, AFailingSinkFailsTheRunWithoutEnd) {
  struct TFailing : TCollector {
    void Page(TPrintPage&&) override { throw Exception("Não foi possível gravar o arquivo PDF."); }
  } sink;
  TPrintRequest req = PrintRequest("nRptJournal", Db, Params("nRptJournal"));
  req.Sink = &sink;
  EXPECT_THROW(PrintReport(req), Exception);
  EXPECT_EQ(sink.Begins, 1);
  EXPECT_EQ(sink.Ends, 0);
}

TEST_F(StreamingRun, NrwPrintStreamsEveryFormatWithTheSameBytes) {
  for (const char* module : {"nRptJournal", "nRptLedger"}) {
    SCOPED_TRACE(module);
    TPrintResult whole = PrintModule(module, Db, Params(module));
    std::string args;
    for (const auto& [k, v] : Params(module)) args += " -p " + Quote(k + "=" + v);
    const std::string base = Nrw() + " print " + module + " --db " + Quote(Db) + " --modules " +
                             Quote(ModulesDir()) + " --date 13/12/2026" + args;

    std::ostringstream text;
    CreateRenderer("text")->Render(whole.Log, text);
    CmdResult toStdout = RunCmd(base + " --format text");
    ASSERT_EQ(toStdout.Status, 0) << toStdout.Err;
    EXPECT_EQ(toStdout.Out, text.str());
    const std::string txt = *Dir / (std::string(module) + ".txt");
    ASSERT_EQ(RunCmd(base + " -o " + Quote(txt)).Status, 0);
    EXPECT_EQ(ReadFile(txt), text.str());

    std::ostringstream json;
    CreateRenderer("json")->Render(whole.Log, json);
    CmdResult asJson = RunCmd(base + " --format json");
    ASSERT_EQ(asJson.Status, 0) << asJson.Err;
    EXPECT_EQ(asJson.Out, json.str());

    std::ostringstream pdf;
    CreateRenderer("pdf")->Render(whole.Log, pdf);
    const std::string pdfPath = *Dir / (std::string(module) + ".pdf");
    CmdResult r = RunCmd(base + " -o " + Quote(pdfPath));
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(WithoutDates(ReadFile(pdfPath)), WithoutDates(pdf.str()));
  }
}

// The books' export tables, written by nrw print a block of rows at a time
// while the book prints, hold the bytes of the whole table written after the
// run; without --export the book prints the same pages. The ledger of 3,000
// entries makes export tables of more than one block.
TEST(StreamingExport, NrwPrintWritesTheExportTableWhileItPrints) {
  TempDir dir;
  const std::string db = dir / "demo.sqlite";
  TDemoOptions o;
  o.Companies = 1;
  o.Entries = 3000;
  GenerateDemoDatabase(db, o);
  const TParams params{{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/12/2024"}};
  for (const char* module : {"nRptJournal", "nRptLedger"}) {
    SCOPED_TRACE(module);
    TPrintResult whole = PrintModule(module, db, params);
    ASSERT_TRUE(whole.Export);
    EXPECT_GT(whole.Export->RecordCount(), TnrwReport::kExportBlock);
    std::ostringstream csv;
    WriteCSV(*whole.Export, csv);
    std::ostringstream text;
    CreateRenderer("text")->Render(whole.Log, text);

    std::string args;
    for (const auto& [k, v] : params) args += " -p " + Quote(k + "=" + v);
    const std::string base = Nrw() + " print " + module + " --db " + Quote(db) + " --modules " + Quote(ModulesDir()) +
                             " --date 13/12/2026 --format text" + args;
    const std::string exported = dir / (std::string(module) + ".csv");
    CmdResult comExport = RunCmd(base + " --export " + Quote(exported));
    ASSERT_EQ(comExport.Status, 0) << comExport.Err;
    EXPECT_EQ(ReadFile(exported), csv.str());
    EXPECT_EQ(comExport.Out, text.str());
    CmdResult semExport = RunCmd(base);
    ASSERT_EQ(semExport.Status, 0) << semExport.Err;
    EXPECT_EQ(semExport.Out, text.str());
  }
}

TEST_F(StreamingRun, AFailedPrintLeavesNoFileNorTemporary) {
  TempDir out;
  const std::string target = out / "livro.pdf";
  // The date is refused after the output was opened.
  const std::string base = Nrw() + " print nRptJournal --db " + Quote(Db) + " --modules " + Quote(ModulesDir()) +
                           " -p pCodigoEmpresa=1 -p pDataInicial=99/99/2023";
  CmdResult r = RunCmd(base + " -o " + Quote(target));
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("(pDataInicial): '99/99/2023'. Informe uma data válida"), std::string::npos) << r.Err;
  EXPECT_TRUE(fs::is_empty(out.Path));
  // Nor anything half-written on standard output.
  CmdResult t = RunCmd(base + " --format text");
  EXPECT_EQ(t.Status, 1);
  EXPECT_EQ(t.Out, "");
}

TEST_F(StreamingRun, AnEmptyPrintGoesToStandardOutputWhole) {
  // A year without entries: a run whose text may be short or empty.
  const std::string base = Nrw() + " print nRptJournal --db " + Quote(Db) + " --modules " + Quote(ModulesDir()) +
                           " --date 13/12/2026 -p pCodigoEmpresa=1 -p pDataInicial=01/01/1990 -p pDataFinal=31/12/1990";
  TPrintResult whole = PrintModule("nRptJournal", Db,
                                   {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/1990"}, {"pDataFinal", "31/12/1990"}});
  std::ostringstream text;
  CreateRenderer("text")->Render(whole.Log, text);
  CmdResult t = RunCmd(base + " --format text");
  // A run without pages is no report: nothing reaches standard output, and
  // the status says that no page was printed.
  if (whole.Log.Pages.empty()) {
    EXPECT_EQ(t.Status, 3) << t.Err;
    EXPECT_EQ(t.Out, "");
    EXPECT_NE(t.Err.find("nenhuma página impressa"), std::string::npos) << t.Err;
  } else {
    EXPECT_EQ(t.Status, 0) << t.Err;
    EXPECT_EQ(t.Out, text.str());
  }
}

}  // namespace
