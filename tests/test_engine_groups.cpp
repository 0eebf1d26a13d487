// Groups kept by the engine: a group that fits a page goes whole to a new
// page, a longer one goes on over pages naming itself again, a heading never
// ends a page, a repeated heading is cut to two lines, the groups inside a
// long group stay whole, and a module's events and page ends keep their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/report/definition.h"
#include "host/report/report.h"

using namespace nrw;

namespace {

// Printable height 200: header 40, so the body holds 160: five lines of 30,
// a heading of 20 (its label wraps), a closing line of 20.
TReportDefinition Def() {
  return TReportDefinition::LoadFromText(R"({
 "title": "Grupos",
 "page": {"width": 600, "height": 200, "margins": {"left": 10, "top": 0, "right": 10, "bottom": 0}},
 "variables": {"R1": ""},
 "sections": [
  {"number": 1, "name": "Cabeçalho", "height": 40, "objects": [
    {"kind": "label", "name": "EtqFolha", "caption": "Folha [PageNo]", "left": 0, "top": 0, "width": 300, "height": 14}]},
  {"number": 8, "name": "Linha", "height": 30, "objects": [
    {"kind": "label", "name": "EtqR1", "caption": "[R1]", "left": 0, "top": 0, "width": 300, "height": 14}]},
  {"number": 9, "name": "Título", "height": 20, "heading": true, "objects": [
    {"kind": "label", "name": "EtqTitulo", "caption": "[R1]", "left": 0, "top": 0, "width": 300, "height": 14,
     "wordwrap": true}]},
  {"number": 10, "name": "Fecho", "height": 20, "objects": [
    {"kind": "label", "name": "EtqFecho", "caption": "[R1]", "left": 0, "top": 0, "width": 300, "height": 14}]},
  {"number": 11, "name": "Fechamento da folha", "height": 10, "objects": [
    {"kind": "shape", "name": "LinhaFolha", "shape": "hline", "left": 0, "top": 2, "width": 300, "height": 1}]}
 ]
})",
                                         "/defs/TesteGrupos.json");
}

void Print(TnrwReport& r, int secao, const std::string& texto) {
  r.GetParams()->SetValues("R1", texto);
  r.RepPrintSection(secao);
}

void Lines(TnrwReport& r, const std::string& prefixo, int n) {
  for (int i = 1; i <= n; ++i) Print(r, 8, prefixo + std::to_string(i));
}

// A group: its heading, `linhas` lines and its closing line.
void Group(TnrwReport& r, const std::string& nome, int linhas, bool manter = true, int nivel = 1) {
  r.AbrirGrupo(nivel, {9, "R1", nome, {}}, manter);
  Print(r, 9, nome);
  Lines(r, nome + ".", linhas);
  Print(r, 10, "Total " + nome);
  r.FecharGrupo(nivel);
}

// Each page's body (header left out) as "section:text".
std::vector<std::vector<std::string>> Bodies(const TPrintLog& log) {
  std::vector<std::vector<std::string>> out;
  for (const TPrintPage& p : log.Pages) {
    out.emplace_back();
    for (const TPrintSection& s : p.Sections)
      if (s.Number != 1) out.back().push_back(std::to_string(s.Number) + ":" + (s.Objects.empty() ? "" : s.Objects[0].Text));
  }
  return out;
}

using Body = std::vector<std::string>;

TEST(EngineGroups, AGroupThatFitsAPageIsNeverCut) {
  struct TCaso {
    const char* Nome;
    int Antes;    // lines before the group
    int Linhas;   // the group's lines
    std::vector<Body> Paginas;
  };
  const TCaso casos[] = {
      // fits where it is
      {"cabe aqui", 1, 2, {{"8:x1", "9:G", "8:G.1", "8:G.2", "10:Total G"}}},
      // does not fit the room left, fits a new page: goes whole
      {"vai inteiro", 3, 3, {{"8:x1", "8:x2", "8:x3"}, {"9:G", "8:G.1", "8:G.2", "8:G.3", "10:Total G"}}},
      // taller than a page: starts where it is, and the page it goes on names it
      {"mais alto que a folha",
       2,
       6,
       {{"8:x1", "8:x2", "9:G", "8:G.1", "8:G.2"},
        {"9:G (continuação)", "8:G.3", "8:G.4", "8:G.5", "8:G.6", "10:Total G"}}},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TnrwReport r(Def());
    Lines(r, "x", c.Antes);
    Group(r, "G", c.Linhas);
    r.Finish();
    EXPECT_EQ(Bodies(r.Log()), c.Paginas);
  }
}

// A foot kept (two closing rules' room, 20): the body holds 140, lines never
// enter the foot, a group is judged against the body left above it, and
// every page closes with the rule under its last line.
TEST(EngineGroups, AFootKeptHoldsForLinesAndGroupsAndClosesEveryPage) {
  struct TCaso {
    const char* Nome;
    int Antes;    // lines before the group
    int Linhas;   // the group's lines (-1: no group)
    std::vector<Body> Paginas;
  };
  const TCaso casos[] = {
      // five lines of 30 fit 160, not 140
      {"linhas", 5, -1, {{"8:x1", "8:x2", "8:x3", "8:x4", "11:"}, {"8:x5", "11:"}}},
      // 30 + a group of 100: 130 fits 140
      {"grupo cabe", 1, 2, {{"8:x1", "9:G", "8:G.1", "8:G.2", "10:Total G", "11:"}}},
      // 30 + a group of 130: 160 fits the page, not its body above the foot: the group goes whole
      {"grupo vai inteiro",
       1,
       3,
       {{"8:x1", "11:"}, {"9:G", "8:G.1", "8:G.2", "8:G.3", "10:Total G", "11:"}}},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TnrwReport r(Def());
    r.ReservarPe({11, 2}, 11);
    Lines(r, "x", c.Antes);
    if (c.Linhas >= 0) Group(r, "G", c.Linhas);
    r.Finish();
    EXPECT_EQ(Bodies(r.Log()), c.Paginas);
    for (const TPrintPage& p : r.Log().Pages) EXPECT_LE(p.Sections.back().Top + p.Sections.back().Height, 200 - 10);
  }
}

TEST(EngineGroups, AHeadingNeverEndsAPage) {
  // Four lines leave 40: the heading fits, its line does not. Not kept whole:
  // the heading goes on with its first line; the continued page names it.
  TnrwReport r(Def());
  Lines(r, "x", 4);
  Group(r, "G", 6, false);
  r.Finish();
  const auto b = Bodies(r.Log());
  ASSERT_GE(b.size(), 2u);
  EXPECT_EQ(b[0], (Body{"8:x1", "8:x2", "8:x3", "8:x4"}));
  EXPECT_EQ(b[1].front(), "9:G");
  for (std::size_t i = 2; i < b.size(); ++i) EXPECT_EQ(b[i].front(), "9:G (continuação)");
}

TEST(EngineGroups, AClosedGroupIsNotRepeatedAndNestedGroupsAreNamedOutermostFirst) {
  // A day (not kept whole) holding two counterparts: the page the second one
  // opens names the day alone (the first is closed), and a page that opens
  // inside the second names both.
  TnrwReport r(Def());
  r.AbrirGrupo(1, {9, "R1", "Dia", {}}, false);
  Print(r, 9, "Dia");
  r.AbrirGrupo(2, {9, "R1", "A", {}}, false);
  Print(r, 9, "A");
  Lines(r, "A.", 3);  // 20 + 20 + 90: 130 of 160
  r.AbrirGrupo(2, {9, "R1", "B", {}}, false);
  Print(r, 9, "B");
  Lines(r, "B.", 6);
  r.FecharGrupos();
  r.Finish();
  const auto b = Bodies(r.Log());
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[1], (Body{"9:Dia (continuação)", "9:B", "8:B.1", "8:B.2", "8:B.3", "8:B.4"}));
  EXPECT_EQ(b[2], (Body{"9:Dia (continuação)", "9:B (continuação)", "8:B.5", "8:B.6"}));
}

TEST(EngineGroups, GroupsInsideALongGroupStayWhole) {
  // A day taller than a page whose entries are two lines each (kept, with no
  // heading): no entry is cut across two pages.
  TnrwReport r(Def());
  Lines(r, "x", 1);
  r.AbrirGrupo(1, {9, "R1", "Dia", {}}, true);
  Print(r, 9, "Dia");
  for (int e = 1; e <= 7; ++e) {
    r.AbrirGrupo(2, {}, true);
    Print(r, 8, "E" + std::to_string(e) + "a");
    Print(r, 8, "E" + std::to_string(e) + "b");
    r.FecharGrupo(2);
  }
  r.FecharGrupos();
  r.Finish();
  const auto b = Bodies(r.Log());
  ASSERT_GE(b.size(), 3u);
  EXPECT_EQ(b[0], (Body{"8:x1", "9:Dia", "8:E1a", "8:E1b"}));
  for (const Body& pagina : b) {
    // Every page ends on the second line of an entry.
    const std::string& ultima = pagina.back();
    EXPECT_EQ(ultima.back(), 'b') << ultima;
  }
  for (std::size_t i = 1; i < b.size(); ++i) EXPECT_EQ(b[i].front(), "9:Dia (continuação)");
}

TEST(EngineGroups, ARepeatedHeadingTakesAtMostTwoLines) {
  // A heading of thousands of characters prints whole once; every page that
  // goes on inside its group repeats it in two lines, cut with "…", so the
  // print grows with the heading's text once, not once a page.
  std::string longo;
  for (int i = 0; i < 600; ++i) longo += "palavra" + std::to_string(i) + " ";
  TnrwReport r(Def());
  r.AbrirGrupo(1, {9, "R1", longo, {}}, true);
  Print(r, 9, longo);
  Lines(r, "L", 40);
  r.FecharGrupos();
  r.Finish();
  const TPrintLog& log = r.Log();
  int repetidos = 0;
  for (std::size_t p = 1; p < log.Pages.size(); ++p)
    for (const TPrintSection& s : log.Pages[p].Sections) {
      if (s.Number != 9) continue;
      const std::string& t = s.Objects[0].Text;
      if (t.find("(continuação)") == std::string::npos) continue;
      ++repetidos;
      EXPECT_LE(std::count(t.begin(), t.end(), '\n'), 1) << t;
      EXPECT_NE(t.find("… (continuação)"), std::string::npos) << t;
      EXPECT_EQ(t.rfind("palavra0 palavra1", 0), 0u) << t;
    }
  EXPECT_GE(repetidos, 8);
  // Pages after the heading's own: 40 lines of 30 under a two-line heading,
  // four lines a page.
  EXPECT_LE(log.Pages.size(), 20u);
}

TEST(EngineGroups, EventsRunOnceInOrderAndAPageEndPlacesWhatIsHeld) {
  TnrwReport r(Def());
  std::vector<std::string> eventos;
  r.OnBeforeSection = [&](TObject*, int n) {
    if (n != 1) eventos.push_back("antes " + std::to_string(n) + " " + r.GetParams()->GetValues("R1"));
  };
  r.OnAfterSection = [&](TObject*, int n) {
    if (n != 1) eventos.push_back("depois " + std::to_string(n) + " " + r.GetParams()->GetValues("R1"));
  };
  Lines(r, "x", 3);
  r.AbrirGrupo(1, {9, "R1", "G", {}}, true);
  Print(r, 9, "G");
  Lines(r, "G.", 2);  // held: the group runs past the page's foot
  // The module ends the page inside the group: the group goes to a new page
  // as it would if it ended here, then the page ends.
  r.SetCSLIsPageEnd(true);
  Print(r, 8, "depois");
  r.FecharGrupos();
  r.Finish();
  const auto b = Bodies(r.Log());
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[1], (Body{"9:G", "8:G.1", "8:G.2"}));
  EXPECT_EQ(b[2], (Body{"9:G (continuação)", "8:depois"}));
  const std::vector<std::string> esperados = {
      "antes 8 x1", "depois 8 x1", "antes 8 x2", "depois 8 x2", "antes 8 x3", "depois 8 x3",
      "antes 9 G",  "depois 9 G",  "antes 8 G.1", "depois 8 G.1", "antes 8 G.2", "depois 8 G.2",
      "antes 8 depois",
      // the new page repeats the heading, then the line goes on
      "antes 9 G (continuação)", "depois 9 G (continuação)", "depois 8 depois"};
  EXPECT_EQ(eventos, esperados);
}

}  // namespace

namespace {

TEST(EngineGroups, ARuleOrABlankLineThatNoLongerFitsNeverMakesAPageOfItsOwn) {
  // Section 11 is a rule without text, 12 a blank line (no objects). Five
  // lines fill the page's body: what does not fit under them opens the next
  // page only with a line after it (the blank lines printed meanwhile with
  // it); a page end asked first, or the run's end, leaves it out.
  auto def = [] {
    return TReportDefinition::LoadFromText(R"({
 "page": {"width": 600, "height": 200, "margins": {"left": 10, "top": 0, "right": 10, "bottom": 0}},
 "variables": {"R1": ""},
 "sections": [
  {"number": 1, "name": "Cabeçalho", "height": 40},
  {"number": 8, "name": "Linha", "height": 32, "objects": [
    {"kind": "label", "name": "EtqR1", "caption": "[R1]", "left": 0, "top": 0, "width": 300, "height": 14}]},
  {"number": 11, "name": "Fecho", "height": 4, "objects": [
    {"kind": "shape", "name": "Regua", "shape": "hline", "left": 0, "top": 1, "width": 580, "height": 1}]},
  {"number": 12, "name": "Linha em branco", "height": 16}
 ]
})",
                                           "/defs/TesteRegua.json");
  };
  const Body cheia{"8:x1", "8:x2", "8:x3", "8:x4", "8:x5"};
  struct TCaso {
    const char* Nome;
    std::vector<int> Secoes;  // printed after the five lines
    bool FimDePagina;         // a page end asked after them
    bool Linha;               // a line printed last
    std::vector<Body> Esperado;
  };
  const std::vector<TCaso> casos = {
      {"rule, page end, line", {11}, true, true, {cheia, {"8:y1"}}},
      {"rule, line", {11}, false, true, {cheia, {"11:", "8:y1"}}},
      {"rule, run's end", {11}, false, false, {cheia}},
      {"blank, page end, line", {12}, true, true, {cheia, {"8:y1"}}},
      {"two blanks, page end, line", {12, 12}, true, true, {cheia, {"8:y1"}}},
      {"blank, blank, line", {12, 12}, false, true, {cheia, {"12:", "12:", "8:y1"}}},
      {"rule, blank, line", {11, 12}, false, true, {cheia, {"11:", "12:", "8:y1"}}},
      {"blank, run's end", {12}, false, false, {cheia}},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TnrwReport r(def());
    Lines(r, "x", 5);  // 160 of 160
    for (int s : c.Secoes) r.RepPrintSection(s);
    if (c.FimDePagina) r.SetCSLIsPageEnd(true);
    if (c.Linha) Lines(r, "y", 1);
    r.Finish();
    EXPECT_EQ(Bodies(r.Log()), c.Esperado);
    for (std::size_t p = 0; p < r.Log().Pages.size(); ++p) EXPECT_EQ(r.Log().Pages[p].PageNo, int(p) + 1);
  }
  // A blank line that fits prints where it is.
  TnrwReport r(def());
  Lines(r, "x", 4);
  r.RepPrintSection(12);
  Lines(r, "y", 1);
  r.Finish();
  EXPECT_EQ(Bodies(r.Log()), (std::vector<Body>{{"8:x1", "8:x2", "8:x3", "8:x4", "12:"}, {"8:y1"}}));
}

}  // namespace

namespace {

TEST(EngineGroups, AGroupWhoseFirstLinesAreDeclaredAndThatFitsWhereItIsStaysThere) {
  // The heading asks room for three lines under it; the group has one and
  // its total, and fits the room left though three lines would not.
  TnrwReport r(Def());
  Lines(r, "x", 3);  // 90 of 160: 70 left
  r.AbrirGrupo(1, {9, "R1", "G", {9, 1, 8, 3}});
  Print(r, 9, "G");
  Lines(r, "G.", 1);
  Print(r, 10, "Total G");
  r.FecharGrupos();
  Lines(r, "y", 1);
  r.Finish();
  EXPECT_EQ(Bodies(r.Log()),
            (std::vector<Body>{{"8:x1", "8:x2", "8:x3", "9:G", "8:G.1", "10:Total G"}, {"8:y1"}}));
}

}  // namespace
