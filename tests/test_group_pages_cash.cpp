// Pages that open inside a group: the entry checks (a branch with its
// total), the bank and card statement (an account) and the cash books (a
// day with its closing block, the property and counterpart headings within
// it), printed through the host on the demo ledger on both engines. Read
// from the print log alone:
// - a page that goes on inside a group opens with the group's heading again,
//   marked " (continuação)" (the test support's census of such pages finds
//   none unnamed), and only there;
// - a group that spans pages is taller than the room a page has for it: a
//   group whose lines and total fit on a page are on one page.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "db/demo_generator.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "tests/test_support.h"

namespace {

using namespace nrw;
using namespace nrwtest;

std::string PrimeiroTexto(const TPrintSection& s) {
  for (const TPrintObject& o : s.Objects)
    if (o.Visible && !o.Text.empty()) return o.Text;
  return {};
}

bool Continuacao(const TPrintSection& s) {
  return s.Heading && PrimeiroTexto(s).find(" (continuação)") != std::string::npos;
}

// How a report's groups read in its print log: the section that opens one
// (a heading not marked as going on), the section that ends one (printed
// last in it), the sections that stand outside every group (they end the
// open one), and the sections the page-header event prints under the header
// of every page.
struct TForma {
  std::function<bool(const TPrintSection&)> Abre;
  std::function<bool(const TPrintSection&)> Fim;
  std::function<bool(const TPrintSection&)> Fora;
  std::set<int> Cabeca;
};

struct TGrupoLido {
  std::string Titulo;
  int PrimeiraPagina = 0, UltimaPagina = 0;
  int64_t Altura = 0;       // of its sections, the headings a page repeats aside
  int64_t Sala = 0;         // the room under the head of the page after its first
};

// The groups of a log, each with the pages it spans and its height.
std::vector<TGrupoLido> GruposLidos(const TPrintLog& log, const TForma& f) {
  const int fundo = log.Page.Height - log.Page.MarginTop - log.Page.MarginBottom;
  // The room under each page's head: from the end of its last head section.
  std::vector<int64_t> sala(log.Pages.size() + 1, fundo);
  for (const TPrintPage& p : log.Pages) {
    int topo = 0;
    for (const TPrintSection& s : p.Sections)
      if (f.Cabeca.count(s.Number)) topo = std::max(topo, s.Top + s.Height);
    sala[std::size_t(p.Index)] = fundo - topo;
  }
  std::vector<TGrupoLido> grupos;
  bool aberto = false;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (f.Cabeca.count(s.Number) || Continuacao(s)) continue;
      if (f.Abre(s)) {
        TGrupoLido g;
        g.Titulo = PrimeiroTexto(s);
        g.PrimeiraPagina = p.Index;
        g.Sala = p.Index < int(log.Pages.size()) ? sala[std::size_t(p.Index) + 1] : fundo;
        grupos.push_back(g);
        aberto = true;
      } else if (f.Fora && f.Fora(s)) {
        aberto = false;
      }
      if (!aberto) continue;
      grupos.back().Altura += s.Height;
      // A space or rule that opens a page belongs to what follows it.
      if (!PrimeiroTexto(s).empty()) grupos.back().UltimaPagina = p.Index;
      if (f.Fim && f.Fim(s)) aberto = false;
    }
  return grupos;
}

struct TCaso {
  const char* Modulo;
  TParams Params;
  TForma Forma;
  bool Continua;  // some page goes on inside a group
};

std::vector<TCaso> Casos() {
  const TForma filial{[](const TPrintSection& s) { return s.Number == 10 && PrimeiroTexto(s).rfind("  Filial: ", 0) == 0; },
                      [](const TPrintSection& s) { return s.Number == 11; },
                      [](const TPrintSection& s) {
                        return s.Number == 10 && PrimeiroTexto(s).rfind("  Total da Empresa: ", 0) == 0;
                      },
                      {1}};
  const TForma conta{[](const TPrintSection& s) { return s.Number == 8; }, nullptr,
                     [](const TPrintSection& s) { return s.Number == 10; }, {1}};
  const TForma dia{[](const TPrintSection& s) { return s.Number == 9; },
                   [](const TPrintSection& s) { return s.Number == 10; }, nullptr, {1, 13, 14}};
  const TForma diaRural{dia.Abre, dia.Fim, nullptr, {1, 13}};
  const TParams ano = {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};
  return {
      {"nRptEntryCheck", MesclarParams(ano, {{"pCodigoEmpresa", "1"}}), filial, true},
      {"nRptEntryCheck", MesclarParams(ano, {{"pCodigoEmpresa", "1-4"}, {"pValorMin", "50000"}}), filial, true},
      {"nRptEntryCheckMgmt", MesclarParams(ano, {{"pCodigoEmpresa", "1"}}), filial, true},
      {"nRptEntryCheckMgmt", MesclarParams(ano, {{"pCodigoEmpresa", "1-4"}, {"pCodigoCentroCusto", "7;23"}}), filial, true},
      {"nRptBankEntryStatement", {{"pLancamentosConciliados", " "}}, conta, true},
      {"nRptBankEntryStatement", {{"pTipoMovimento", "2"}, {"pLancamentosConciliados", " "}}, conta, false},
      {"nRptCashBook", MesclarParams(ano, {{"pCodigoEmpresa", "1"}}), dia, true},
      {"nRptCashBook", MesclarParams(ano, {{"pCodigoEmpresa", "1"}, {"pEmiteContraPart", "1"}}), dia, true},
      {"nRptRuralCashBook", MesclarParams(ano, {{"pCodigoEmpresa", "1"}, {"pEmiteContraPart", "1"}}), diaRural, true},
  };
}

// One day of company 1's cash book taller than a page: a cash sale of
// 7 March 2024 entered 80 times more.
void DiaLongo(TnConnection& c) {
  auto q = c.Query(
      "select min(CHAVELCTOCTB) from LCTOCTB where CODIGOEMPRESA = 1 and DATALCTOCTB = :pDia and CONTACTBDEB = 1102 "
      "and CONTACTBCRED = 3102",
      Variant::Date(EncodeDate(2024, 3, 7)));
  ASSERT_FALSE(q->Fields(0)->IsNull());
  c.Execute(
      "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, DATAHORALCTOCTB, CONTACTBDEB, "
      "CONTACTBCRED, VALORLCTOCTB, VALORLCTOMOEDA, CODIGOHISTCTB, COMPLHIST, NUMERODCTO, CODIGOLOTECTB, "
      "CODIGOORIGLCTOCTB, CODIGOUSUARIO, LCTOCONCILDEB, LCTOCONCILCRED, CODIGOATIVDIF) "
      "with recursive N(K) as (select 1 union all select K + 1 from N where K < 80) "
      "select L.CODIGOEMPRESA, L.CHAVELCTOCTB + N.K * 1000000, L.CODIGOESTAB, L.DATALCTOCTB, L.DATAHORALCTOCTB, "
      "L.CONTACTBDEB, L.CONTACTBCRED, L.VALORLCTOCTB, L.VALORLCTOMOEDA, L.CODIGOHISTCTB, L.COMPLHIST, L.NUMERODCTO, "
      "L.CODIGOLOTECTB, L.CODIGOORIGLCTOCTB, L.CODIGOUSUARIO, L.LCTOCONCILDEB, L.LCTOCONCILCRED, L.CODIGOATIVDIF "
      "from LCTOCTB L cross join N where L.CODIGOEMPRESA = 1 and L.CHAVELCTOCTB = :pChave",
      Variant(q->Fields(0)->AsLargeInt()));
}

// Each case on a database: the census finds no page that opens inside a
// group without naming it, a repeated heading opens its page (under the
// head) and names the group open there, and a group cut over pages is
// taller than the room a page has under its head.
void Conferir(const std::string& db) {
  for (const TCaso& c : Casos()) {
    std::string params;
    for (const auto& [n, v] : c.Params) params += " " + n + "=" + v;
    SCOPED_TRACE(std::string(c.Modulo) + params);
    const TPrintResult r = PrintModule(c.Modulo, db, c.Params);
    ASSERT_FALSE(r.Log.Pages.empty());
    for (const std::string& m : PaginasDentroDeGrupoSemNome(r.Log)) ADD_FAILURE() << m;
    int repetidos = 0;
    for (const TPrintPage& p : r.Log.Pages) {
      bool cabeca = true;
      for (const TPrintSection& s : p.Sections) {
        if (c.Forma.Cabeca.count(s.Number)) continue;
        if (Continuacao(s)) {
          ++repetidos;
          EXPECT_TRUE(cabeca) << "página " << p.Index << ": " << PrimeiroTexto(s);
        } else {
          cabeca = false;
        }
      }
    }
    if (c.Continua) {
      EXPECT_GT(repetidos, 0);
    }
    const std::vector<TGrupoLido> grupos = GruposLidos(r.Log, c.Forma);
    EXPECT_FALSE(grupos.empty());
    for (const TGrupoLido& g : grupos) {
      if (g.UltimaPagina == g.PrimeiraPagina) continue;
      EXPECT_GT(g.Altura, g.Sala) << g.Titulo << ", páginas " << g.PrimeiraPagina << " a " << g.UltimaPagina;
    }
  }
}

class PaginasDeGrupo : public TSuiteComDemo<PaginasDeGrupo, 4, 20000, ::testing::Test> {
protected:
  static void SetUpTestSuite() {
    TSuiteComDemo::SetUpTestSuite();
    DiaLongo(*OpenConnection(Db));
  }
};

TEST_F(PaginasDeGrupo, ContinuedPagesNameTheirGroupsAndGroupsThatFitStayWhole) { Conferir(Db); }

TEST_F(PaginasDeGrupo, OnPostgreSQL) {
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  PgSchema schema("nrwgrupos");
  TDemoOptions o;
  o.Companies = 4;
  o.Entries = 20000;
  GenerateDemoDatabase(schema.Uri(), o);
  DiaLongo(*OpenConnection(schema.Uri()));
  Conferir(schema.Uri());
}

}  // namespace
