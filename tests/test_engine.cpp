// The report engine: definitions, pagination, re-entrant section events,
// object resolution, text wrapping, scripts, progress and the JSON and text
// renderers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/core/dataset.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/output/renderer.h"
#include "host/report/definition.h"
#include "host/report/report.h"
#include "host/sheet/planilha.h"

using namespace nrw;

namespace {

// Printable height 200: header 40, detail 30, so five details fit under the
// header of a page.
std::string DefText(const std::string& extraSections = "") {
  // The extra sections are spliced in just before the bracket that closes "sections", so a
  // caller's text must begin with a comma. Tests lean on these heights: 40 for the header, 20 for
  // the sub-header and 30 for the detail, which leave 200 - 40 = 160 units under the header. The
  // label captions hold bracketed names, so the printed text shows what the parameters held at the
  // moment of printing.
  return R"({
 "title": "Teste do motor",
 "page": {"width": 600, "height": 200, "margins": {"left": 10, "top": 0, "right": 10, "bottom": 0}},
 "params": [{"name": "pDataEmissao", "default": "31/12/2023", "kind": "date"}],
 "variables": {"R1": "", "CabTitulo": "Título"},
 "sections": [
  {"number": 1, "name": "Cabeçalho", "height": 40, "objects": [
    {"kind": "label", "name": "EtqTitulo", "caption": "[CabTitulo] - Folha [PageNo]", "left": 0, "top": 0,
     "width": 580, "height": 14, "align": "center", "font": {"size": 12, "bold": true}}]},
  {"number": 2, "name": "Subcabeçalho", "height": 20},
  {"number": 8, "name": "Detalhe", "height": 30, "objects": [
    {"kind": "label", "name": "EtqR1", "caption": "[R1]", "left": 0, "top": 0, "width": 300, "height": 14}]})" +
         extraSections + R"(
 ]
})";
}

// The path is a label here and no file is opened. Its name without folder and extension becomes
// the module name, "TesteMotor", which later tests expect in the log and in the JSON.
TReportDefinition Def(const std::string& extraSections = "") {
  return TReportDefinition::LoadFromText(DefText(extraSections), "/defs/TesteMotor.json");
}

// Reduces a page to its section numbers in print order, so a whole layout can be compared in one
// line, for example {1, 8, 8} for a header and two details.
std::vector<int> Numbers(const TPrintPage& p) {
  std::vector<int> out;
  for (const TPrintSection& s : p.Sections) out.push_back(s.Number);
  return out;
}

// Returns a reference into the section it was given, so the report or log that owns the section
// has to outlive it. The name must match exactly, and the first object of that name wins. A
// missing object raises rather than returning an empty one, so a misspelt name cannot pass as an
// empty text.
const TPrintObject& Obj(const TPrintSection& s, const std::string& name) {
  for (const TPrintObject& o : s.Objects)
    if (o.Name == name) return o;
  throw std::runtime_error("no object " + name);
}

// Catches the library's Exception and nothing else: an error of another type escapes and fails the
// test. When nothing is raised it returns a marker text that contains none of the fragments looked
// for, so a missing error also fails the comparison.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message;
  }
  return "<no error>";
}

// Sets R1 before each print because the caption [R1] is resolved when the section is placed. The
// texts run L1, L2 and so on, which lets a test tell which detail landed on which page.
void PrintDetails(TnrwReport& r, int count) {
  for (int i = 1; i <= count; ++i) {
    r.GetParams()->SetValues("R1", "L" + std::to_string(i));
    r.RepPrintSection(8);
  }
}

// ---- definitions -------------------------------------------------------------------

TEST(EngineDefinition, ReadsEveryPart) {
  // The literal gives values that differ from one another, four different margins for instance, so
  // a value read into the wrong member shows up. The variables are written with R2 before R1 to
  // tell file order from sorted order.
  TReportDefinition d = TReportDefinition::LoadFromText(R"({
   "title": "Centros de Custo",
   "page": {"width": 794, "height": 1123, "margins": {"left": 20, "top": 30, "right": 40, "bottom": 50}},
   "params": [{"name": "pClassif", "default": 12, "kind": "int", "label": "Classificação", "help": "ajuda",
               "required": true}],
   "variables": {"R2": "b", "R1": "a"},
   "query": "select 1",
   "scripts": {"ctbVSetParam": "set:R5=$2"},
   "sections": [{"number": 8, "name": "Linha", "height": 16, "objects": [
     {"kind": "label", "name": "Step_1.VALOR", "mask": "#,##0.00", "align": "right", "left": 5, "top": 1,
      "width": 90, "height": 14, "font": {"name": "DejaVu Sans Mono", "size": 9, "bold": true, "italic": true,
      "underline": true, "color": "#FF8000"}, "backColor": "#dddddd", "visible": false, "wordWrap": true},
     {"kind": "label", "name": "Step_1.OUTRO", "field": "CAMPO"},
     {"kind": "memo", "name": "Memo1", "lines": ["um", "dois"]},
     {"kind": "shape", "name": "Linha1", "shape": "hline", "penWidth": 2}]}]
  })", "/x/nRptCostCenters.json");
  EXPECT_EQ(d.Module, "nRptCostCenters");
  EXPECT_EQ(d.Title, "Centros de Custo");
  EXPECT_EQ(d.Page.MarginLeft, 20);
  EXPECT_EQ(d.Page.MarginBottom, 50);
  ASSERT_EQ(d.Params.size(), 1u);
  // The file gives this default as the number 12. It is kept as text, whatever the declared kind
  // is.
  EXPECT_EQ(d.Params[0].Default, "12");
  EXPECT_EQ(d.Params[0].Kind, "int");
  EXPECT_TRUE(d.Params[0].Required);
  ASSERT_EQ(d.Variables.size(), 2u);
  EXPECT_EQ(d.Variables[0].first, "R2");  // file order kept
  EXPECT_EQ(d.Query, "select 1");
  EXPECT_EQ(d.Scripts.at("ctbVSetParam"), "set:R5=$2");
  const TDefSection& s = d.Sections.at(8);
  ASSERT_EQ(s.Objects.size(), 4u);
  const TDefObject& v = s.Objects[0];
  // No "field" is given for this object, so the part of its name after the dot becomes the field:
  // Step_1.VALOR reads VALOR.
  EXPECT_EQ(v.Field, "VALOR");
  EXPECT_EQ(v.Alignment, taRightJustify);
  EXPECT_EQ(v.Font.Name, "DejaVu Sans Mono");
  EXPECT_DOUBLE_EQ(v.Font.Size, 9);
  EXPECT_TRUE(v.Font.Bold && v.Font.Italic && v.Font.Underline);
  // Colours are held as 0xRRGGBB, so "#FF8000" keeps its digits in the same order. The background
  // below is written in lower case and reads the same way.
  EXPECT_EQ(v.Font.Color, 0xFF8000u);
  EXPECT_EQ(v.BackColor, 0xDDDDDDu);
  EXPECT_FALSE(v.Visible);
  EXPECT_TRUE(v.WordWrap);
  EXPECT_EQ(s.Objects[1].Field, "CAMPO");  // an explicit field wins over the name
  // The list in "lines" is joined with line feeds into the caption, so a memo keeps its text in
  // the same member as a label.
  EXPECT_EQ(s.Objects[2].Caption, "um\ndois");
  EXPECT_EQ(s.Objects[3].Shape, "hline");
  EXPECT_EQ(s.Objects[3].PenWidth, 2);

  // With no width or height in the text, "landscape" alone gives the default sheet lying on its
  // side, 1123 by 794. An empty section list is accepted here, while a text that leaves "sections"
  // out is an error.
  TReportDefinition l = TReportDefinition::LoadFromText(R"({"page": {"landscape": true}, "sections": []})", "x");
  EXPECT_EQ(l.Page.Width, 1123);
  EXPECT_EQ(l.Page.Height, 794);
}

// Every bad text must raise a message that names both the source it came from and the spot or
// value at fault, since whoever edits a definition has just that message to go by.
TEST(EngineDefinition, ErrorsNameTheFileAndThePlace) {
  struct Case {
    const char* Text;
    const char* Fragment;
  };
  const Case cases[] = {
      {"{\n \"sections\": [\n", "JSON mal formado na linha 3"},
      {"[]", "esperado um objeto JSON"},
      {"{}", "falta a lista \"sections\""},
      {R"({"sections": [{"number": 8, "objects": [{"align": "middle"}]}]})",
       "sections[0].objects[0].align: alinhamento desconhecido 'middle'"},
      {R"({"sections": [{"number": 8, "objects": [{"font": {"color": "#12345"}}]}]})", "cor inválida '#12345'"},
      {R"({"sections": [{"number": 8}, {"number": 8}]})", "seção 8 repetida"},
      {R"({"sections": [{"number": 8, "height": -1}]})", "sections[0].height"},
      {R"({"sections": [{"name": "x"}]})", "seção sem \"number\""},
      {R"({"sections": [{"number": 8, "objects": [{"kind": "barcode"}]}]})", "tipo de objeto desconhecido 'barcode'"},
      {R"({"sections": [{"number": 8, "objects": [{"left": "10"}]}]})", "left: esperado um número inteiro"},
      {R"({"sections": [{"number": 8, "objects": [{"left": 1.5}]}]})", "left: esperado um número inteiro"},
      {R"({"params": [{"default": "1"}], "sections": []})", "params[0]: parâmetro sem \"name\""},
      {R"({"params": [{"name": "p"}, {"name": "P"}], "sections": []})", "parâmetro 'P' repetido"},
      {R"({"page": {"height": 100, "margins": {"top": 50, "bottom": 50}}, "sections": []})", "margens"},
  };
  for (const Case& c : cases) {
    std::string msg = ErrorOf([&] { TReportDefinition::LoadFromText(c.Text, "defs/origem.json"); });
    EXPECT_NE(msg.find("'defs/origem.json'"), std::string::npos) << c.Text << " -> " << msg;
    EXPECT_NE(msg.find(c.Fragment), std::string::npos) << c.Text << " -> " << msg;
  }
}

TEST(EngineDefinition, LoadFromFile) {
  // The process id in the folder name keeps test processes that run at the same time from writing
  // over each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("nrw-engine-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "nRptExemplo.json").string();
  // The stream is a temporary that is destroyed at the end of this statement. That flushes and
  // closes the file before LoadFromFile opens it, and the later rewrites of the same path depend
  // on this too.
  std::ofstream(path) << DefText();
  TReportDefinition d = TReportDefinition::LoadFromFile(path);
  EXPECT_EQ(d.Module, "nRptExemplo");
  EXPECT_EQ(d.Sections.size(), 3u);
  // A file read again is read as it is now: changed, the new text; back to
  // the first text, the first definition.
  std::ofstream(path) << R"({"title": "Outro", "sections": [{"number": 8}]})";
  TReportDefinition outra = TReportDefinition::LoadFromFile(path);
  EXPECT_EQ(outra.Title, "Outro");
  EXPECT_EQ(outra.Sections.size(), 1u);
  std::ofstream(path) << DefText();
  TReportDefinition de_novo = TReportDefinition::LoadFromFile(path);
  EXPECT_EQ(de_novo.Module, "nRptExemplo");
  EXPECT_EQ(de_novo.Title, d.Title);
  EXPECT_EQ(de_novo.Sections.size(), 3u);
  // The path was read well three times before this, so an error here shows that the broken text
  // was really parsed and that no earlier definition was handed back in its place.
  std::ofstream(path) << "{";
  EXPECT_NE(ErrorOf([&] { TReportDefinition::LoadFromFile(path); }).find("JSON mal formado"), std::string::npos);
  std::string missing = (dir / "falta.json").string();
  EXPECT_NE(ErrorOf([&] { TReportDefinition::LoadFromFile(missing); }).find(missing), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(EngineReport, ConstructionFromTheDefinition) {
  // Taken before the report exists and compared after the inner block has destroyed it. Equal
  // counts mean that the report and the objects it made have all given their handles back.
  std::size_t live = HandleRegistry::LiveCount();
  {
    TnrwReport r(Def());
    // The definition spells this name pDataEmissao. Lookups of parameters and of objects ignore
    // case, and the tests below use both spellings.
    TnpqParamItem* p = r.GetParams()->ParamUnCheck("PDATAEMISSAO");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Declared);
    EXPECT_EQ(p->Kind, "date");
    EXPECT_EQ(p->DefaultValue, "31/12/2023");
    EXPECT_EQ(p->GetValue(), "31/12/2023");
    ASSERT_NE(r.GetParams()->ParamUnCheck("CabTitulo"), nullptr);
    // Entries of "params" and of "variables" end up in the same parameter list. The Declared flag
    // is what tells them apart, and it is false for a variable.
    EXPECT_FALSE(r.GetParams()->ParamUnCheck("CabTitulo")->Declared);
    EXPECT_EQ(r.GetParams()->GetValues("cabtitulo"), "Título");
    ASSERT_NE(r.LabelByName("etqtitulo"), nullptr);
    EXPECT_EQ(r.LabelByName("EtqTitulo")->Font.Style, fsBold);
    EXPECT_EQ(r.ShapeByName("EtqTitulo"), nullptr);  // wrong kind
    EXPECT_EQ(r.LabelByName("Nada"), nullptr);
    // GetSections gives a pointer for a number in the definition and null for one that is absent,
    // so callers have to test it. Tests that write through it use numbers that DefText or their
    // extra section defines.
    EXPECT_EQ(r.GetSections(8)->Height, 30);
    EXPECT_EQ(r.GetSections(9), nullptr);
    EXPECT_EQ(r.PageHeaderHeight(), 40);
    EXPECT_EQ(r.Log().Module, "TesteMotor");
  }
  EXPECT_EQ(HandleRegistry::LiveCount(), live);
}

// ---- pagination ----------------------------------------------------------------------

TEST(EnginePagination, HeaderOnEveryPageAndOverflowStartsAPage) {
  // Twelve details at five a page make pages of 5, 5 and 2. No call opens a page here: the first
  // detail opens page one, and a detail that no longer fits opens the next page with its header.
  TnrwReport r(Def());
  PrintDetails(r, 12);
  r.Finish();
  const auto& pages = r.Log().Pages;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(Numbers(pages[0]), (std::vector<int>{1, 8, 8, 8, 8, 8}));
  EXPECT_EQ(Numbers(pages[2]), (std::vector<int>{1, 8, 8}));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].Index, int(i) + 1);
    EXPECT_EQ(pages[i].PageNo, int(i) + 1);
    EXPECT_EQ(Obj(pages[i].Sections[0], "EtqTitulo").Text, "Título - Folha " + std::to_string(i + 1));
  }
  // Tops are measured from the start of the printable area. The first detail sits right under the
  // header at 40 and the fifth at 40 + 4 * 30 = 160, ending at 190. A sixth would end at 220, past
  // 200, so L6 is the first detail of page two.
  EXPECT_EQ(pages[0].Sections[1].Top, 40);
  EXPECT_EQ(pages[0].Sections[5].Top, 160);
  EXPECT_EQ(Obj(pages[1].Sections[1], "EtqR1").Text, "L6");
}

TEST(EnginePagination, SectionTallerThanAPageIsPlacedOnce) {
  // Section 9 is 500 high and the room under a header is 160, so no page can ever hold it. Moving
  // it on whenever it does not fit would open pages without end, hence the rule that a page
  // holding nothing but its header takes it anyway.
  TnrwReport r(Def(R"(, {"number": 9, "name": "Alta", "height": 500})"));
  r.RepPrintSection(9);   // alone under the header: placed although it overflows
  r.RepPrintSection(8);   // next page
  r.RepPrintSection(9);   // the page holds a detail: a new page, then placed
  r.Finish();
  const auto& pages = r.Log().Pages;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(Numbers(pages[0]), (std::vector<int>{1, 9}));
  EXPECT_EQ(Numbers(pages[1]), (std::vector<int>{1, 8}));
  EXPECT_EQ(Numbers(pages[2]), (std::vector<int>{1, 9}));

  // A page opened beforehand that holds only its header takes it too.
  TnrwReport r2(Def(R"(, {"number": 9, "name": "Alta", "height": 500})"));
  r2.BeginPage(true);
  r2.RepPrintSection(9);
  ASSERT_EQ(r2.PageCount(), 1);
  EXPECT_EQ(Numbers(r2.Log().Pages[0]), (std::vector<int>{1, 9}));
}

// Sections as tall as a whole number holds: each is placed alone on its
// page, and the placements add up without overflow.
TEST(EnginePagination, SectionsOfTheLargestHeightArePlacedAlone) {
  TnrwReport r(Def(R"(, {"number": 9, "name": "Alta", "height": 100})"));
  // The height is raised on the section object after loading. With the header's 40 above it, a
  // plain int sum of top and height would already pass the largest int, which is what this test
  // leans on.
  r.GetSections(9)->Height = std::numeric_limits<int>::max();
  for (int i = 0; i < 3; ++i) r.RepPrintSection(9);
  r.RepPrintSection(8);
  r.Finish();
  const auto& pages = r.Log().Pages;
  ASSERT_EQ(pages.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Numbers(pages[i]), (std::vector<int>{1, 9}));
    // A sum that wrapped round would show up as a negative height or top, so the signs are checked
    // beside the layout.
    EXPECT_GT(pages[i].Sections[1].Height, 0);
    EXPECT_GE(pages[i].Sections[1].Top, 0);
  }
  EXPECT_EQ(Numbers(pages[3]), (std::vector<int>{1, 8}));
  EXPECT_FALSE(r.NativeCanPrintSection(9));
  // The list holds pairs of section number and count. The product of the largest height and the
  // largest count is far beyond an int, and the answer still has to be that it does not fit.
  EXPECT_FALSE(r.NativeCanPrintSection(std::vector<int>{9, std::numeric_limits<int>::max()}));
}

TEST(EnginePagination, PageEndClosesThePageAtOnce) {
  TnrwReport r(Def());
  int afterPage = 0;
  r.OnAfterPage = [&](TObject*) { ++afterPage; };
  // Asking for a page end before anything is printed leaves no mark: the next detail goes to page
  // one, and no after-page event is counted for it.
  r.SetCSLIsPageEnd(true);  // nothing printed yet: no empty page
  r.RepPrintSection(8);
  EXPECT_EQ(r.PageCount(), 1);
  EXPECT_FALSE(r.CSLIsPageEnd());
  // With a page open, the same call closes it on the spot. The after-page event is raised inside
  // the call, before the next section is known, and the flag stays true until a section opens the
  // following page.
  r.SetCSLIsPageEnd(true);
  EXPECT_TRUE(r.CSLIsPageEnd());
  EXPECT_EQ(afterPage, 1);
  r.SetCSLIsPageEnd(true);  // already ended
  EXPECT_EQ(afterPage, 1);
  EXPECT_EQ(r.PageCount(), 1);
  r.RepPrintSection(8);
  EXPECT_FALSE(r.CSLIsPageEnd());
  EXPECT_EQ(r.PageCount(), 2);
  EXPECT_EQ(Numbers(r.Log().Pages[1]), (std::vector<int>{1, 8}));
  r.Finish();
  // A second Finish has no page left to close, so the count stays at two events for two pages.
  r.Finish();
  EXPECT_EQ(afterPage, 2);
}

TEST(EnginePagination, SetPageNoRestartsTheNumbers) {
  TnrwReport r(Def());
  PrintDetails(r, 1);
  r.SetCSLIsPageEnd(true);
  // The value set is the last number used, so 0 makes the next page number 1. Page one was ended
  // first and keeps its own number. Index is the position in the log and runs on, while PageNo is
  // what [PageNo] prints, so the second page has Index 2 and PageNo 1.
  r.SetPageNo(0);
  PrintDetails(r, 6);  // the sixth overflows onto a third page
  r.Finish();
  const auto& pages = r.Log().Pages;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1].Index, 2);
  EXPECT_EQ(pages[1].PageNo, 1);
  EXPECT_EQ(pages[2].PageNo, 2);
  EXPECT_EQ(Obj(pages[1].Sections[0], "EtqTitulo").Text, "Título - Folha 1");
}

TEST(EnginePagination, CanPrintSection) {
  TnrwReport r(Def(R"(, {"number": 9, "name": "Zero", "height": 0})"));
  // No page yet: room = 200 - header 40.
  EXPECT_EQ(r.RemainingHeight(), 160);
  // Five details need 150 of the 160 units and six need 180. With no page open, the answer is
  // worked out for a fresh page with its header already taken off.
  EXPECT_TRUE(r.NativeCanPrintSection(std::vector<int>{8, 5}));
  EXPECT_FALSE(r.NativeCanPrintSection(std::vector<int>{8, 6}));
  PrintDetails(r, 4);  // cursor at 160
  // Four details leave 200 - 160 = 40 units: one more needs 30 and two need 60. In the longer
  // lists below, the heights are added up over the pairs before the comparison.
  EXPECT_TRUE(r.NativeCanPrintSection(8));
  EXPECT_FALSE(r.NativeCanPrintSection(std::vector<int>{8, 2}));
  EXPECT_TRUE(r.NativeCanPrintSection(std::vector<int>{8, 1, 9, 10, 77, 3}));  // zero and absent sections
  EXPECT_FALSE(r.NativeCanPrintSection(std::vector<int>{8, 1, 8}));           // a last section counts once
  r.SetCSLIsPageEnd(true);
  // An ended page no longer limits the answer. The room is again that of a fresh page, so five
  // details fit where two did not a moment ago.
  EXPECT_TRUE(r.NativeCanPrintSection(std::vector<int>{8, 5}));
  r.GetSections(8)->Visible = false;  // hidden sections take no room
  EXPECT_TRUE(r.NativeCanPrintSection(std::vector<int>{8, 100}));
}

TEST(EnginePagination, FooterAtTheBottomOfEveryPage) {
  TnrwReport r(Def(R"(, {"number": 50, "name": "Rodapé", "height": 20, "objects": [
    {"kind": "label", "name": "EtqRodape", "caption": "Folha [PageNo] [Transporte]", "width": 200}]})"));
  // The handlers record the footer and the page end in one list, so the order between them can be
  // checked and not just how often they happen.
  std::vector<std::string> events;
  r.OnBeforeSection = [&](TObject*, int s) { if (s == 50) events.push_back("before50"); };
  r.OnAfterSection = [&](TObject*, int s) { if (s == 50) events.push_back("after50"); };
  r.OnAfterPage = [&](TObject*) { events.push_back("afterPage"); };
  // The footer's room is kept: 200 - 40 - 20 leaves four details.
  EXPECT_EQ(r.RemainingHeight(), 140);
  r.GetParams()->SetValues("Transporte", "A");
  // Four details take 120 of the 140 units, and a fifth would need 150. The footer of page one is
  // printed at that moment, when the page closes, and its two events come before the after-page
  // event.
  PrintDetails(r, 5);  // four on page 1, the fifth opens page 2
  EXPECT_EQ((std::vector<std::string>{"before50", "after50", "afterPage"}), events);
  // The footer's text is resolved when its page closes. Ending the page here, before Transporte
  // changes to "B" and the numbering restarts, is what keeps "Folha 2 A" on page two. Were these
  // lines swapped, the footer would already read the new values.
  r.SetCSLIsPageEnd(true);  // closes page 2 now, with "A"
  r.GetParams()->SetValues("Transporte", "B");
  r.SetPageNo(0);
  PrintDetails(r, 1);
  r.Finish();
  const auto& pages = r.Log().Pages;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(Numbers(pages[0]), (std::vector<int>{1, 8, 8, 8, 8, 50}));
  const TPrintSection& f1 = pages[0].Sections.back();
  // The footer stands at 200 - 20 = 180 however full the page is. Page two holds a single detail,
  // which ends at 70, and its footer has the same top.
  EXPECT_EQ(f1.Top, 180);
  EXPECT_EQ(Obj(f1, "EtqRodape").Text, "Folha 1 A");
  EXPECT_EQ(Obj(pages[1].Sections.back(), "EtqRodape").Text, "Folha 2 A");
  EXPECT_EQ(pages[1].Sections.back().Top, 180);
  EXPECT_EQ(Obj(pages[2].Sections.back(), "EtqRodape").Text, "Folha 1 B");
  EXPECT_EQ(std::count(events.begin(), events.end(), "afterPage"), 3);
}

TEST(EnginePagination, HiddenAbsentAndEmptySections) {
  TnrwReport r(Def(R"(, {"number": 9, "name": "Zero", "height": 0})"));
  std::vector<int> before, after;
  r.OnBeforeSection = [&](TObject*, int s) { before.push_back(s); };
  r.OnAfterSection = [&](TObject*, int s) { after.push_back(s); };
  r.GetSections(8)->Visible = false;
  r.RepPrintSection(8);
  // The definition has no section 77. Both section events are still raised for it, as they are for
  // the hidden section 8, so handlers that count or calculate run even when nothing is placed.
  r.RepPrintSection(77);
  EXPECT_EQ(r.PageCount(), 0);  // nothing printed, no page opened
  EXPECT_EQ(before, (std::vector<int>{8, 77}));
  EXPECT_EQ(after, (std::vector<int>{8, 77}));
  r.GetSections(8)->Visible = true;
  r.RepPrintSection(8);
  // A section of height 0 is still recorded, at 40 + 30 = 70, and leaves the cursor where it was.
  r.RepPrintSection(9);
  const TPrintPage& p = r.Log().Pages.at(0);
  EXPECT_EQ(Numbers(p), (std::vector<int>{1, 8, 9}));
  EXPECT_EQ(p.Sections[2].Top, 70);
  EXPECT_EQ(p.Sections[2].Height, 0);
}

TEST(EnginePagination, ExplicitPageControl) {
  TnrwReport r(Def());
  int afterPage = 0;
  r.OnAfterPage = [&](TObject*) { ++afterPage; };
  // The false asks for a page without its header, so the detail starts at 0 and not at 40. The
  // choice holds for this page alone: the one opened by the next detail has its header again.
  r.BeginPage(false);
  r.RepPrintSection(8);
  r.FinishPage();
  EXPECT_EQ(afterPage, 1);
  r.RepPrintSection(8);
  r.Finish();
  const auto& pages = r.Log().Pages;
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Numbers(pages[0]), (std::vector<int>{8}));
  EXPECT_EQ(pages[0].Sections[0].Top, 0);
  EXPECT_EQ(Numbers(pages[1]), (std::vector<int>{1, 8}));
}

TEST(EnginePagination, HeaderPrintedByTheModuleIsNotDoubled) {
  TnrwReport r(Def());
  int headers = 0;
  r.OnPageHeader = [&](TnrwReport*) { ++headers; };
  // Printing the header when no page is open would otherwise give two: the one that comes with the
  // new page and the one asked for. A single section 1 is logged and the page-header event is
  // raised once.
  r.RepPrintSection(1);
  r.RepPrintSection(8);
  ASSERT_EQ(r.PageCount(), 1);
  EXPECT_EQ(Numbers(r.Log().Pages[0]), (std::vector<int>{1, 8}));
  EXPECT_EQ(headers, 1);
}

// ---- re-entrant events -----------------------------------------------------------------

TEST(EngineEvents, AfterHeaderPrintsASubHeader) {
  TnrwReport r(Def());
  // The handler prints from inside the placing of the header, which itself happens while the first
  // detail waits for its page. The sub-header must therefore move the cursor to 60 before that
  // detail gets its top. Ten details at four a page make 4, 4 and 2.
  r.OnAfterSection = [&](TObject*, int s) { if (s == 1) r.RepPrintSection(2); };
  PrintDetails(r, 10);  // 200 - 40 - 20 leaves four details a page
  r.Finish();
  const auto& pages = r.Log().Pages;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(Numbers(pages[0]), (std::vector<int>{1, 2, 8, 8, 8, 8}));
  EXPECT_EQ(Numbers(pages[2]), (std::vector<int>{1, 2, 8, 8}));
  EXPECT_EQ(pages[0].Sections[2].Top, 60);
}

TEST(EngineEvents, OversizedHeaderDoesNotLoop) {
  TnrwReport r(Def());
  // The two headers take 40 + 300 = 340 units of a 200-unit page, so no detail ever fits below
  // them. Each new page would bring the same headers back, so a detail is placed past the bottom
  // of a page that has no detail yet. Three details make three pages.
  r.GetSections(2)->Height = 300;  // header plus sub-header exceed the page
  r.OnAfterSection = [&](TObject*, int s) { if (s == 1) r.RepPrintSection(2); };
  PrintDetails(r, 3);
  r.Finish();
  const auto& pages = r.Log().Pages;
  ASSERT_EQ(pages.size(), 3u);
  for (const TPrintPage& p : pages) EXPECT_EQ(Numbers(p), (std::vector<int>{1, 2, 8}));
}

TEST(EngineEvents, BeforeHandlerEndsThePage) {
  TnrwReport r(Def());
  int details = 0;
  // The third and the sixth detail end the page from their own before event. The count grows once
  // for each detail: the section moved to the new page does not raise the event a second time.
  // Otherwise the count would run ahead and the second page would not hold L3, L4 and L5.
  r.OnBeforeSection = [&](TObject*, int s) {
    if (s == 8 && ++details % 3 == 0 && !r.CSLIsPageEnd()) r.SetCSLIsPageEnd(true);
  };
  PrintDetails(r, 6);
  r.Finish();
  const auto& pages = r.Log().Pages;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(Numbers(pages[0]), (std::vector<int>{1, 8, 8}));
  EXPECT_EQ(Numbers(pages[1]), (std::vector<int>{1, 8, 8, 8}));
  // The section that raised the event opens the new page under its header.
  EXPECT_EQ(Obj(pages[1].Sections[1], "EtqR1").Text, "L3");
  EXPECT_EQ(pages[1].Sections[1].Top, 40);
  EXPECT_EQ(Obj(pages[2].Sections[1], "EtqR1").Text, "L6");
}

TEST(EngineEvents, HeaderHeightSetInBeforeHeader) {
  TnrwReport r(Def());
  // The height is changed while the header is about to be placed, so it has to be read after the
  // event for this same page to use it. The new value also stays on section 1 itself, as the last
  // checks show.
  r.OnBeforeSection = [&](TObject*, int s) { if (s == 1) r.SetPageHeaderHeight(60); };
  PrintDetails(r, 5);  // 60 + 4 * 30 = 180: the fifth goes to page 2
  const auto& pages = r.Log().Pages;
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].Sections[0].Height, 60);
  EXPECT_EQ(pages[0].Sections[1].Top, 60);
  EXPECT_EQ(Numbers(pages[0]), (std::vector<int>{1, 8, 8, 8, 8}));
  EXPECT_EQ(r.PageHeaderHeight(), 60);
  EXPECT_EQ(r.GetSections(1)->Height, 60);
}

TEST(EngineEvents, EndlessRecursionRaises) {
  TnrwReport r(Def());
  // Printing a section from its own before event never ends by itself. The report stops it at a
  // nesting limit with an error that names the section, in place of running out of stack.
  r.OnBeforeSection = [&](TObject*, int s) { if (s == 8) r.RepPrintSection(8); };
  std::string msg = ErrorOf([&] { r.RepPrintSection(8); });
  EXPECT_NE(msg.find("seção 8"), std::string::npos) << msg;
  EXPECT_NE(msg.find("aninhadas"), std::string::npos) << msg;
  r.OnBeforeSection = nullptr;
  EXPECT_NO_THROW(r.RepPrintSection(8));  // the nesting count was restored

  // A handler that ends the page before every section makes one page each, no loop.
  TnrwReport r2(Def());
  // Each detail here ends the page and then moves to a new one. If that move raised the before
  // event again, the handler would end the new page too and no detail would ever be placed.
  r2.OnBeforeSection = [&](TObject*, int s) { if (s == 8) r2.SetCSLIsPageEnd(true); };
  PrintDetails(r2, 3);
  EXPECT_EQ(r2.PageCount(), 3);
}

TEST(EngineEvents, RefreshLastInstanceAndSectionTop) {
  TnrwReport r(Def());
  // This event comes after the new page has its number and before the header's texts are resolved,
  // so the value set here reaches the header of the very page being opened.
  r.OnPageHeader = [&](TnrwReport* rep) {
    rep->GetParams()->SetValues("CabTitulo", "Antes " + std::to_string(rep->PageNo()));
  };
  r.OnAfterSection = [&](TObject*, int s) {
    if (s != 1) return;
    r.GetParams()->SetValues("CabTitulo", "Depois");
    // Once placed, a header keeps its text: page one still reads "Antes 1" although the variable
    // has changed since. The refresh resolves the texts of the last placed section 1 again, so
    // page two reads "Depois".
    if (r.PageCount() == 2) r.RefreshLastInstance(1);
  };
  PrintDetails(r, 7);
  EXPECT_EQ(Obj(r.Log().Pages[0].Sections[0], "EtqTitulo").Text, "Antes 1 - Folha 1");
  EXPECT_EQ(Obj(r.Log().Pages[1].Sections[0], "EtqTitulo").Text, "Depois - Folha 2");
  // Seven details leave L6 and L7 on page two, at 40 and 70. The answer is the top of the last one
  // on the current page, and -1 for a section that was not printed there.
  EXPECT_EQ(r.GetSectionTop(8), 70);
  EXPECT_EQ(r.GetSectionTop(1), 0);
  EXPECT_EQ(r.GetSectionTop(2), -1);
}

// ---- resolving objects -------------------------------------------------------------------

std::unique_ptr<TnClientDataSet> Rows() {
  // Builds two rows that between them hold the awkward values: a null amount, a negative one below
  // 1, and a name with a bracketed token in it, which shows whether field data is scanned for
  // names. The cursor goes back to the first row, because a report prints whatever row is current.
  auto ds = std::make_unique<TnClientDataSet>();
  ds->FieldDefs().Add("CODIGO", ftInteger);
  ds->FieldDefs().Add("VALOR", ftFloat);
  ds->FieldDefs().Add("DATA", ftDate);
  ds->FieldDefs().Add("NOME", ftString, 40);
  ds->FieldDefs().Add("VAZIO", ftFloat);
  ds->CreateDataSet();
  ds->AppendRecord({7, 1234.5, Variant::Date(EncodeDate(2024, 3, 5)), "Ana [R1]", Variant()});
  ds->AppendRecord({12, -0.5, Variant::Date(EncodeDate(2023, 12, 31)), "Bia", 3.0});
  ds->First();
  return ds;
}

// One object for each way a text can come about: a field with a mask, a field without one, an
// unknown field with a caption to fall back on, and a caption with tokens. The caption of Modelo
// mixes a field in lower case, a variable, an unknown name, the date and a bracket that is never
// closed.
const char* kFieldSection = R"(, {"number": 9, "name": "Campos", "height": 20, "objects": [
  {"kind": "label", "name": "Step_1.VALOR", "mask": "#,##0.00"},
  {"kind": "label", "name": "Step_1.DATA", "mask": "dd/mm/yyyy"},
  {"kind": "label", "name": "SemMascara", "field": "VALOR"},
  {"kind": "label", "name": "Step_1.NOME"},
  {"kind": "label", "name": "Step_1.VAZIO", "mask": "#,##0.00"},
  {"kind": "label", "name": "Step_1.CODIGO", "mask": "0000"},
  {"kind": "label", "name": "Step_1.INEXISTENTE", "caption": "sem campo"},
  {"kind": "label", "name": "Modelo", "caption": "Cód. [Step_1.codigo]/[r1]/[Desconhecido]/[Date]/[aberto"},
  {"kind": "label", "name": "Oculto", "caption": "oculto", "visible": false},
  {"kind": "shape", "name": "Traco", "shape": "hline", "width": 100},
  {"kind": "image", "name": "ImgLogo"}]})";

TEST(EngineResolve, FieldsMasksAndVariables) {
  TnrwReport r(Def(kFieldSection));
  r.SetDataSet(Rows());
  r.GetParams()->SetValues("R1", "x[R1]y");  // a value is never scanned for names
  r.RepPrintSection(9);
  // Printing a section does not move the data set. The caller steps to the next row between two
  // prints, and the second copy of the section reads that row.
  r.DataSet()->Next();
  r.RepPrintSection(9);
  const TPrintPage& p = r.Log().Pages.at(0);
  // Entry 0 of the page is the header, so the two prints of section 9 are entries 1 and 2.
  const TPrintSection& a = p.Sections.at(1);
  const TPrintSection& b = p.Sections.at(2);
  struct Case {
    const char* Name;
    const char* Row1;
    const char* Row2;
  };
  // A null stays empty even under a mask and does not become 0,00. Without a mask the decimal
  // comma is kept but no thousands point is added: 1234,5. In Modelo the unknown name leaves
  // nothing between its slashes, [Date] takes the default of pDataEmissao, and the open bracket is
  // printed as it stands.
  const Case cases[] = {
      {"Step_1.VALOR", "1.234,50", "-0,50"},
      {"Step_1.DATA", "05/03/2024", "31/12/2023"},
      {"SemMascara", "1234,5", "-0,5"},
      {"Step_1.NOME", "Ana [R1]", "Bia"},
      {"Step_1.VAZIO", "", "3,00"},
      {"Step_1.CODIGO", "0007", "0012"},
      {"Step_1.INEXISTENTE", "sem campo", "sem campo"},
      {"Modelo", "Cód. 7/x[R1]y//31/12/2023/[aberto", "Cód. 12/x[R1]y//31/12/2023/[aberto"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Obj(a, c.Name).Text, c.Row1) << c.Name;
    EXPECT_EQ(Obj(b, c.Name).Text, c.Row2) << c.Name;
  }
  // Hidden objects stay in the log, marked.
  EXPECT_FALSE(Obj(a, "Oculto").Visible);
  EXPECT_EQ(Obj(a, "Oculto").Text, "oculto");
  EXPECT_EQ(Obj(a, "Traco").Shape, "hline");
}

TEST(EngineResolve, CaptionsSetWhileRunning) {
  TnrwReport r(Def(kFieldSection));
  r.SetDataSet(Rows());
  // A caption set while running replaces whatever the definition said. The same holds for Modelo
  // below, whose Caption is set directly on the object: the [R1] in it is printed and not looked
  // up.
  r.SetNativeObjCaption("step_1.valor", "manual [R1]");  // wins over the field, printed as given
  r.LabelByName("Modelo")->Caption = "direto [R1]";
  r.RepPrintSection(9);
  const TPrintSection& s = r.Log().Pages.at(0).Sections.at(1);
  EXPECT_EQ(Obj(s, "Step_1.VALOR").Text, "manual [R1]");
  EXPECT_EQ(Obj(s, "Modelo").Text, "direto [R1]");
  EXPECT_NE(ErrorOf([&] { r.SetNativeObjCaption("NaoExiste", "x"); }).find("NaoExiste"), std::string::npos);
}

TEST(EngineResolve, DateTokenWithoutIssueDateIsToday) {
  TnrwReport r(Def(kFieldSection));
  // Clearing the parameter takes away the issue date that [Date] prefers, so the token falls back
  // to the current date.
  r.GetParams()->SetValues("pDataEmissao", "");
  r.RepPrintSection(9);
  std::string text = Obj(r.Log().Pages.at(0).Sections.at(1), "Modelo").Text;
  EXPECT_NE(text.find(DateToStr(Date())), std::string::npos) << text;
  // No main query: field tokens are empty, field labels fall back to their caption.
  EXPECT_EQ(text.rfind("Cód. /", 0), 0u) << text;
}

TEST(EngineResolve, ImagesMemosAndSectionColour) {
  TnrwReport r(Def(R"(, {"number": 9, "name": "Memo", "height": 60, "objects": [
     {"kind": "memo", "name": "Memo1", "caption": "fixo", "width": 60, "wordWrap": true},
     {"kind": "memo", "name": "Memo2", "caption": "a\nb"},
     {"kind": "image", "name": "ImgLogo"}]})"));
  struct ImageCase {
    std::string Bytes;
    const char* Kind;
  };
  // The kind is told from the first bytes of the data. Data that matches no known start, and empty
  // data, gives an empty kind and no error.
  const ImageCase images[] = {{std::string("\x89PNG\r\n\x1a\n", 8), "png"},
                              {std::string("\xFF\xD8\xFF\xE0", 4), "jpeg"},
                              {"BM\x10\x00", "bmp"},
                              {"GIF89a", ""},
                              {"", ""}};
  TnpqImage* img = r.ImageByName("imglogo");
  ASSERT_NE(img, nullptr);
  for (const ImageCase& c : images) {
    img->SetImage(c.Bytes);
    EXPECT_EQ(img->ImageKind, c.Kind) << c.Bytes;
  }
  img->SetImage(std::string("\x89PNG\r\n\x1a\n....", 12));
  // Lines set while running take the place of the caption "fixo", and each entry is wrapped on its
  // own to the memo's 60 units. Memos are found through LabelByName, just as labels are.
  r.LabelByName("Memo1")->Lines = {"um dois três quatro", "cinco seis"};
  r.GetSections(9)->BackColor = 0xDDDDDD;
  r.RepPrintSection(9);
  const TPrintSection& s = r.Log().Pages.at(0).Sections.at(1);
  EXPECT_EQ(s.BackColor, 0xDDDDDDu);
  EXPECT_EQ(Obj(s, "ImgLogo").ImageKind, "png");
  EXPECT_EQ(Obj(s, "ImgLogo").ImageBytes.size(), 12u);
  EXPECT_EQ(Obj(s, "Memo2").Text, "a\nb");
  const std::string memo = Obj(s, "Memo1").Text;
  std::vector<std::string> lines;
  std::stringstream ss(memo);
  for (std::string l; std::getline(ss, l);) lines.push_back(l);
  EXPECT_GE(lines.size(), 3u) << memo;
  for (const std::string& l : lines) EXPECT_LE(TnrwReport::TextWidth(l, r.LabelByName("Memo1")->Font), 60) << l;
  // A break swallows the blanks where it falls, so the texts are compared without blanks and line
  // feeds. Any lost, repeated or reordered letter would still show.
  EXPECT_EQ(StringReplaceAll(StringReplaceAll(memo, "\n", ""), " ", ""), "umdoistrêsquatrocincoseis");
}

// ---- wrapping -----------------------------------------------------------------------------

bool ValidUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length of the character: 110 means two bytes, 1110
    // three and 11110 four. For "ç", the bytes C3 A7, C3 >> 5 is 6 and so n is 2. A byte that can
    // only continue a character gives 0, which is how a line that starts in the middle of one is
    // caught.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The length is checked against the end before the following bytes are read, so a character
    // cut off at the end of a line is reported and nothing is read past the text.
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

std::string JoinAll(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Wrapping may drop blanks at a break and turns line ends into separate lines. Taking both out on
// each side leaves the characters that must survive, in their order.
std::string NoBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\n' && c != '\r') out += c;
  return out;
}

TEST(EngineWrap, LinesFitAreFullAndLoseNothing) {
  TnrwReport r(Def());
  const TnpqFont font;  // the default font WrapText(text, width) measures with
  const std::string texts[] = {
      "O rato roeu a roupa do rei de Roma e a rainha com raiva resolveu remendar",
      "ParalelepípedoParalelepípedoParalelepípedoParalelepípedo fim",
      "  recuo inicial com  dois espaços entre palavras acentuadas: ação, índice, órgão",
      "ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ",
      // Measured from its text at every step (a carriage return inside it),
      // and blanks at the end kept only where they fit.
      "Pagamento\rao fornecedor conforme nota fiscal de entrada 4711 parcela 2/3",
      "saldo transportado do exercício anterior      ",
  };
  for (const std::string& text : texts) {
    // At 6 units a column these widths allow 2, 6, 13 and 25 columns. The narrowest forces breaks
    // inside words, next to or inside accented letters of two bytes, which is where a cut in the
    // wrong place would show.
    for (int width : {12, 40, 80, 150}) {
      std::vector<std::string> lines = r.WrapText(text, width);
      ASSERT_FALSE(lines.empty());
      std::string joined;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        EXPECT_TRUE(ValidUtf8(l)) << l;
        // A line of a single character is let off the width check, because a character wider than
        // the box still has to go somewhere. Without that rule the wrapping could make no
        // progress.
        if (Utf8Length(l) > 1) {
          EXPECT_LE(TnrwReport::TextWidth(l, font), width) << text << " @" << width << ": " << l;
        }
        joined += l;
        // Every line fits the text output's columns too (one per 6 units).
        EXPECT_LE(Utf8Length(l), std::max(1, width / 6)) << l;
        // Greedy: the next line's first word would not have fitted here, by
        // the font's measure or by the text output's columns.
        if (i + 1 < lines.size()) {
          // The first word runs to the first blank, or to the end of the line when there is none.
          // Joined to the current line with one blank, it must break at least one of the two
          // limits, or the line was ended too early.
          std::string next = lines[i + 1];
          std::string first = next.substr(0, next.find(' '));
          const std::string junto = l + " " + first;
          EXPECT_TRUE(TnrwReport::TextWidth(junto, font) > width || Utf8Length(junto) > std::max(1, width / 6))
              << l << " | " << first;
        }
      }
      EXPECT_EQ(NoBlanks(joined), NoBlanks(text)) << width;
    }
  }
}

// A word of a million characters and a million characters of short words
// break into lines that fit, and nothing is lost. The time of these breaks
// (in proportion to the text's length) is measured by bench/bench_wrap, not
// here: a break that grew with the square of the length would run for many
// minutes on these texts, where a linear one takes a fraction of a second.
TEST(EngineWrap, LongTextsBreakInLinearTime) {
  TnrwReport r(Def());
  const std::string palavra(1 << 20, 'x');
  std::string palavras;
  while (palavras.size() < (1u << 20)) palavras += "ação ";
  // The list holds pointers, so the two texts of a megabyte each are not copied into it.
  for (const std::string* texto : std::vector<const std::string*>{&palavra, &palavras}) {
    const std::vector<std::string> linhas = r.WrapText(*texto, 150);
    // At 150 units a line has at most 150 / 6 = 25 columns, so the single word of 1,048,576
    // letters alone needs over 41,000 lines. The loop asserts and does not merely expect, so a
    // fault stops at the first bad line and does not print thousands of messages.
    ASSERT_GT(linhas.size(), 1000u);
    for (const std::string& l : linhas) ASSERT_LE(Utf8Length(l), 25) << l;
    EXPECT_EQ(NoBlanks(JoinAll(linhas)), NoBlanks(*texto));
  }
}

TEST(EngineWrap, LineBreaksAndShortTexts) {
  struct Case {
    std::string Text;
    std::vector<std::string> Lines;
  };
  // An empty text gives no lines at all, not one empty line. A line end at the very end of a text
  // adds nothing after it, while an empty line in the middle is kept.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a  b", {"a  b"}},  // fits: inner blanks kept
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
  };
  TnrwReport r(Def());
  for (const Case& c : cases) EXPECT_EQ(r.WrapText(c.Text, 500), c.Lines) << c.Text;
  // A width of zero or less does not wrap.
  EXPECT_EQ(r.WrapText("um dois tres", 0), (std::vector<std::string>{"um dois tres"}));
}

TEST(EngineWrap, ListInPlaceToTheLabelWidth) {
  TnrwReport r(Def());
  TnpqLabel* lbl = r.LabelByName("EtqR1");
  lbl->Width = 70;
  std::vector<std::string> lines = {"Histórico do lançamento contábil", "com complemento longo e mais palavras"};
  // The joined text is taken first because the call below rewrites the list in place, and the
  // original lines are gone afterwards.
  const std::string before = NoBlanks(lines[0] + lines[1]);
  r.WrapText(lines, lbl, true, true);
  EXPECT_GT(lines.size(), 2u);
  for (const std::string& l : lines) EXPECT_LE(TnrwReport::TextWidth(l, lbl->Font), 70) << l;
  EXPECT_EQ(NoBlanks(JoinAll(lines)), before);
  EXPECT_EQ(lines[0].rfind("Histórico", 0), 0u);
  std::vector<std::string> none;
  // The list is empty, so there would be nothing to wrap, and still a null label is refused with
  // an error.
  EXPECT_THROW(r.WrapText(none, nullptr), Exception);
}

// ---- progress, messages, scripts --------------------------------------------------------

TEST(EngineProgress, CancelIsRemembered) {
  TnrwReport r(Def());
  EXPECT_FALSE(r.CSLShowProgress(1, 10));  // no handler: never cancelled
  std::vector<std::pair<int, int>> calls;
  r.ProgressHandler = [&](int cur, int total) {
    calls.emplace_back(cur, total);
    // Returning true asks for the report to be cancelled. The answer goes back to the caller of
    // CSLShowProgress and is also kept in the log, from where the JSON output takes it.
    return cur >= 3;
  };
  EXPECT_FALSE(r.CSLShowProgress(1, 10));
  EXPECT_FALSE(r.Log().Cancelled);
  EXPECT_TRUE(r.CSLShowProgress(3, 10));
  EXPECT_TRUE(r.Log().Cancelled);
  EXPECT_EQ(calls.back(), std::make_pair(3, 10));

  r.MsgConfigurar({"Mensagem"});
  r.MsgMensagem(1, "aviso");
  r.MsgMensagem(0, "erro");
  // Two entries, so MsgConfigurar has added none of its own. Kind 1 is a warning and kind 0 an
  // error, and they stay in the order in which they were given.
  ASSERT_EQ(r.Log().Messages.size(), 2u);
  EXPECT_EQ(r.Log().Messages[1].Kind, 0);
  r.MsgLimparListaMensagem();
  EXPECT_TRUE(r.Log().Messages.empty());
}

TEST(EngineSchema, RepVarAndRun) {
  TReportDefinition d = Def();
  // Commands are separated by semicolons. $1, $2 and $3 stand for arguments and $$ for a dollar
  // sign. The third script holds no known command, yet the report is built without complaint: its
  // text is judged when it is run.
  d.Scripts = {{"ctbVSetParam", "set:R5=$2; set:R6=[$1]"}, {"Soma", "return:$1+$2;set:X=$$$3"}, {"Ruim", "apaga tudo"}};
  TnrwReport r(std::move(d));
  TnpqSchema* s = r.Schema();
  int h = s->RepVar("CTBVSETPARAM");
  ASSERT_GE(h, 0);
  EXPECT_EQ(s->RepVar("naoexiste"), -1);
  // The argument "a;b" holds the command separator. The script is cut into commands before the
  // arguments are put in, so R6 receives it whole. The brackets around $1 are plain text here and
  // are not looked up as a name.
  EXPECT_EQ(s->Run(h, {"a;b", "valor"}), "");
  EXPECT_EQ(r.GetParams()->GetValues("R5"), "valor");
  EXPECT_EQ(r.GetParams()->GetValues("R6"), "[a;b]");
  EXPECT_EQ(s->Run(s->RepVar("soma"), {"1", "2"}), "1+2");
  // In $$$3 the first two signs give one dollar and $3 has no argument, so it gives nothing. The
  // command stands after the "return", which shows that returning a value does not end the script.
  EXPECT_EQ(r.GetParams()->GetValues("X"), "$");
  EXPECT_NE(ErrorOf([&] { s->Run(s->RepVar("Ruim"), {}); }).find("comando desconhecido"), std::string::npos);
  EXPECT_NE(ErrorOf([&] { s->Run(99, {}); }).find("99"), std::string::npos);
  EXPECT_THROW(s->Run(-1, {}), Exception);
}

TEST(EngineSchema, ObjectTargetsAndVariablesInScripts) {
  TReportDefinition d = Def();
  // The scripts address an object by the text of its handle. Liga also stores that handle in
  // parameter P, so Troca can reach the same object through {:P} without being given it again. In
  // {$3|0000} the value after $3 is shaped by the mask behind the bar.
  d.Scripts = {{"Liga", "obj:$1.EmpresaAtual=$2;set:P=$1"},
               {"Troca", "obj:{:P}.DataFinal={$3|0000}"},
               {"Errado", "obj:$1.Nada=1"},
               {"SemPonto", "obj:$1=1"}};
  TnrwReport r(std::move(d));
  TnpqSchema* s = r.Schema();
  TnCtbDMPlanilha planilha(nullptr, std::make_unique<TAction>());
  // The blanks around 7 are trimmed on the way to the member. The handle stays valid for as long
  // as planilha lives, and so does the copy kept in P.
  s->Run(s->RepVar("Liga"), {planilha.HandleText(), " 7 "});
  EXPECT_EQ(planilha.EmpresaAtual, "7");
  s->Run(s->RepVar("Troca"), {"", "", "31"});
  EXPECT_EQ(planilha.DataFinal, "0031");
  EXPECT_NE(ErrorOf([&] { s->Run(s->RepVar("Errado"), {planilha.HandleText()}); }).find("Nada"), std::string::npos);
  // Without a dot there is no member to set, and the message shows the expected form of the
  // command.
  EXPECT_NE(ErrorOf([&] { s->Run(s->RepVar("SemPonto"), {planilha.HandleText()}); }).find("obj:OBJETO.NOME"),
            std::string::npos);
  // A handle of an object that takes no script values, or no handle at all.
  for (const std::string& h : {r.HandleText(), std::string("0"), std::string("x"), std::string("99999999")})
    EXPECT_NE(ErrorOf([&] { s->Run(s->RepVar("Liga"), {h, "1"}); }).find("não é um objeto"), std::string::npos) << h;
}

// ---- renderers ------------------------------------------------------------------------------

TEST(EngineRender, JsonRoundTrip) {
  TnrwReport r(Def(R"(, {"number": 9, "name": "Extras", "height": 30, "objects": [
     {"kind": "shape", "name": "Linha", "shape": "hline", "width": 100, "penWidth": 2},
     {"kind": "image", "name": "Img"}]})"));
  r.Log().Version = "1.0";
  r.ImageByName("Img")->SetImage(std::string("\x89PNG\r\n\x1a\nabc", 11));
  // The byte FF can occur nowhere in valid UTF-8. Data like this can reach a report from outside,
  // and one such byte must not cost the whole output.
  r.GetParams()->SetValues("R1", std::string("bad \xFF byte"));
  r.GetSections(8)->BackColor = 0xDDDDDD;
  r.RepPrintSection(8);
  r.RepPrintSection(9);
  r.MsgMensagem(1, "Aviso de teste");
  r.ProgressHandler = [](int, int) { return true; };
  r.CSLShowProgress(1, 1);
  r.Finish();
  std::ostringstream out;
  ASSERT_NO_THROW(CreateRenderer("json")->Render(r.Log(), out));
  // The ordered type keeps keys as they were written, which is what gives the check of the first
  // key a meaning. A plain json object would sort them.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(out.str());
  EXPECT_EQ(j.begin().key(), "module");
  EXPECT_EQ(j["module"], "TesteMotor");
  EXPECT_EQ(j["version"], "1.0");
  EXPECT_EQ(j["title"], "Teste do motor");
  EXPECT_EQ(j["page"]["height"], 200);
  EXPECT_EQ(j["page"]["margins"]["left"], 10);
  ASSERT_EQ(j["pages"].size(), 1u);
  const auto& page = j["pages"][0];
  EXPECT_EQ(page["index"], 1);
  EXPECT_EQ(page["pageNo"], 1);
  const auto& header = page["sections"][0];
  EXPECT_EQ(header["number"], 1);
  EXPECT_EQ(header["name"], "Cabeçalho");
  // The key is left out for a section without a colour of its own. Only the detail, which was
  // given one above, carries it.
  EXPECT_FALSE(header.contains("backColor"));
  const auto& title = header["objects"][0];
  EXPECT_EQ(title["text"], "Título - Folha 1");
  EXPECT_EQ(title["align"], "center");
  EXPECT_EQ(title["font"]["bold"], true);
  EXPECT_EQ(title["font"]["size"], 12.0);
  EXPECT_EQ(title["font"]["color"], "#000000");
  const auto& detail = page["sections"][1];
  EXPECT_EQ(detail["backColor"], "#DDDDDD");
  EXPECT_EQ(detail["top"], 40);
  EXPECT_EQ(detail["objects"][0]["text"], "bad \xEF\xBF\xBD byte");  // replaced, not thrown
  const auto& extras = page["sections"][2]["objects"];
  EXPECT_EQ(extras[0]["shape"], "hline");
  EXPECT_EQ(extras[0]["penWidth"], 2);
  EXPECT_FALSE(extras[0].contains("text"));
  EXPECT_EQ(extras[1]["imageKind"], "png");
  // The JSON carries the size of the image, 8 bytes of signature plus 3, and not its data.
  EXPECT_EQ(extras[1]["imageBytes"], 11);
  EXPECT_EQ(j["messages"][0]["kind"], 1);
  EXPECT_EQ(j["messages"][0]["text"], "Aviso de teste");
  EXPECT_EQ(j["cancelled"], true);
}

TEST(EngineRender, TextColumnsAndAlignment) {
  // The log is built by hand, without a report, so positions can be picked that test the rounding
  // to rows and columns. A column is 6 units wide.
  auto label = [](const std::string& name, const std::string& text, int left, int top, int width, int align) {
    TPrintObject o;
    o.Kind = "label";
    o.Name = name;
    o.Text = text;
    o.Left = left;
    o.Top = top;
    o.Width = width;
    o.Alignment = align;
    return o;
  };
  TPrintLog log;
  TPrintPage page;
  page.Index = 1;
  TPrintSection s;
  s.Objects.push_back(label("Esq", "Esq", 0, 0, 60, taLeftJustify));
  // Its top is 2 and that of Esq is 0, near enough to share a row. The text has 2 of 10 columns,
  // so it starts at (10 - 2) / 2 = 4, right after "Esq" and a blank.
  s.Objects.push_back(label("Centro", "ab", 0, 2, 60, taCenter));        // columns 0..10: starts at 4
  s.Objects.push_back(label("Dir", "Dir", 60, 0, 120, taRightJustify));  // ends at column 30
  s.Objects.push_back(label("Memo", "l1\nl2", 12, 14, 60, taLeftJustify));
  TPrintObject hidden = label("Oculto", "nunca", 0, 14, 60, taLeftJustify);
  hidden.Visible = false;
  s.Objects.push_back(hidden);
  TPrintObject line;
  line.Kind = "shape";
  line.Shape = "hline";
  line.Left = 6;
  line.Top = 42;
  line.Width = 30;
  s.Objects.push_back(line);
  s.Objects.push_back(label("Sob", "x", 12, 46, 6, taLeftJustify));  // just under the rule: a row of its own
  page.Sections.push_back(s);
  page.Sections.push_back(TPrintSection());  // a blank separator line
  log.Pages.push_back(page);
  log.Messages.push_back({1, "tudo certo"});
  log.Messages.push_back({0, "falhou"});
  std::ostringstream out;
  CreateRenderer("text")->Render(log, out);
  // Dir ends at column (60 + 120) / 6 = 30 and so starts at 27: "Esq ab" fills 6 columns and 21
  // blanks follow. The rule starts at column 1 and is 30 / 6 = 5 dashes long. The hidden label
  // takes no room. Of the two blank lines, one belongs to the empty section and the other stands
  // between the page and the messages.
  EXPECT_EQ(out.str(),
            "--- Página 1 ---\n"
            "Esq ab" + std::string(21, ' ') + "Dir\n"
            "  l1\n"
            "  l2\n"
            " -----\n"
            "  x\n"
            "\n"
            "\n"
            "Aviso: tudo certo\n"
            "Erro: falhou\n");
}

TEST(EngineRender, UnknownFormat) {
  EXPECT_NE(CreateRenderer("json"), nullptr);
  EXPECT_NE(CreateRenderer("text"), nullptr);
  // The whole message is compared, because the format is typed by a user who should see which name
  // was refused.
  EXPECT_EQ(ErrorOf([] { CreateRenderer("xml"); }), "Formato de saída desconhecido: xml");
}

}  // namespace

// A figure wider than its box takes the blank room beside it, on the side
// its alignment grows to, as far as the next text's box less one text
// column: the PDF and the text output show it whole. Without room (a text
// next to the box) it keeps its box; a text that is no figure keeps it too.
TEST(EngineFigures, AFigureWiderThanItsBoxTakesTheBlankRoomBesideIt) {
  // Each case prints one detail through the report and the text output, so both the box kept in
  // the log and the visible line are checked.
  struct TCaso {
    const char* Nome;
    const char* Vizinho;     // caption of a label at 0..240 (left of the figure)
    const char* Valor;       // the figure's text, in a right-aligned box 300..360
    bool Inteiro;            // printed whole in the text output
  };
  const TCaso casos[] = {
      {"a figure with blank room on its left", "", "(10.327.960,92)", true},
      {"a neighbour leaves 6 columns and a gap", "Total de bancos", "(10.327.960,92)", true},
      {"a percentage", "", "-1.234.567,89%", true},
      {"a debit-marked amount", "", "1.010.802.466,46D", true},
      {"no figure: clipped as any text", "", "Descrição longa demais", false},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    // The box of Valor is 60 units, or 10 columns, and "(10.327.960,92)" has 15 characters, so it
    // needs 90. Being right-aligned, it grows to the left, where up to 240 or all the way to 0 may
    // be free. The label X at 366 stands one column to its right, so there is nothing to gain on
    // that side.
    TnrwReport r(Def(R"(, {"number": 9, "name": "Valores", "height": 16, "objects": [
      {"kind": "label", "name": "Esq", "caption": "[R2]", "left": 0, "top": 0, "width": 240, "height": 14},
      {"kind": "label", "name": "Valor", "caption": "[R3]", "left": 300, "top": 0, "width": 60, "height": 14,
       "align": "right"},
      {"kind": "label", "name": "Dir", "caption": "X", "left": 366, "top": 0, "width": 30, "height": 14}]})"));
    r.GetParams()->SetValues("R2", c.Vizinho);
    r.GetParams()->SetValues("R3", c.Valor);
    r.RepPrintSection(9);
    r.Finish();
    const TPrintSection& s = r.Log().Pages.at(0).Sections.back();
    const TPrintObject& v = Obj(s, "Valor");
    EXPECT_EQ(v.Left + v.Width, 360) << "the right edge stays";
    std::ostringstream out;
    CreateRenderer("text")->Render(r.Log(), out);
    EXPECT_EQ(out.str().find(c.Valor) != std::string::npos, c.Inteiro) << out.str();
    if (c.Inteiro) {
      // The figures are plain ASCII, so the byte count is also the number of columns. The widest
      // one has 17 characters and needs 102 units, which puts its left edge at 258 or further
      // left.
      EXPECT_GE(v.Width, int(std::string(c.Valor).size()) * 6) << v.Width;
      // A neighbour with text ends at 240, and one free column of 6 must remain, so the box may
      // not start before 246. When the caption is empty, its first character is the terminator,
      // and the space under that label counts as blank.
      EXPECT_GE(v.Left, *c.Vizinho ? 246 : 0);
    } else {
      // The text has 22 characters for 10 columns and still keeps its box, so the text output cuts
      // it and the whole value is not found there.
      EXPECT_EQ(v.Left, 300);
    }
  }
}
