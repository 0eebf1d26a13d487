// The statements by layout (value added, cash flows, retained earnings,
// comprehensive income), the funds statement and the statement by business
// activity as a user meets them: printed through the host on the demo ledger
// and on hand-checked fixtures, the amounts checked against plain SQL over
// the entries.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

#include "db/demo_generator.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "reports/common/statements/layout_lines.h"
#include "tests/dre_fixture.h"
#include "tests/layout_statements_fixture.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

const char* kContabil = "nRptAccountingStatement";
const char* kOrigens = "nRptFundsStatement";
const char* kAtividade = "nRptStatementByActivity";

// Without book and folio: first-level lines are not letter-spaced.
const TParams k2024 = {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pInclPeriodoAnt", "0"}, {"pInclLivroFol", "0"}};

// A printed amount: "(1.234,56" (with ")" beside it) or "(1.234,56)" is negative.
double Valor(std::string t) {
  t = Trim(t);
  bool negativo = !t.empty() && t[0] == '(';
  t = StringReplaceAll(StringReplaceAll(StringReplaceAll(t, "(", ""), ")", ""), ".", "");
  const double v = t.empty() ? 0.0 : StrToFloat(t);
  return negativo ? -v : v;
}

// One printed statement line: its text and amounts by label.
struct TLinha {
  int Pagina = 0;
  std::string Empresa;
  std::map<std::string, std::string> T;
  std::map<std::string, int> Left, Width;
  bool Negrito = false;
  uint32_t Cor = 0;
};

std::vector<TLinha> Linhas(const TPrintLog& log, int secao) {
  std::vector<TLinha> out;
  for (const TPrintPage& p : log.Pages) {
    std::string empresa;
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 1) empresa = Text(s, "EtqEmpresa");
      if (s.Number != secao) continue;
      TLinha l;
      l.Pagina = p.Index;
      l.Empresa = empresa;
      l.Cor = s.BackColor;
      for (const TPrintObject& o : s.Objects) {
        l.T[o.Name] = o.Visible ? o.Text : "<hidden>";
        l.Left[o.Name] = o.Left;
        l.Width[o.Name] = o.Width;
        if (o.Name == "pDescriContaDem" || o.Name == "pDescriContaDOAR" || o.Name == "pDescricaoConta")
          l.Negrito = o.Font.Bold;
      }
      out.push_back(l);
    }
  }
  return out;
}

// The line whose description (trimmed) is `texto`; fails when absent.
const TLinha& Achar(const std::vector<TLinha>& ls, const std::string& campo, const std::string& texto,
                    const std::string& empresa = "") {
  for (const TLinha& l : ls)
    if (Trim(l.T.at(campo)) == texto && (empresa.empty() || l.Empresa == empresa)) return l;
  static TLinha vazia;
  ADD_FAILURE() << "no line " << texto << " of " << empresa;
  return vazia;
}

std::string Mensagens(const TPrintLog& log) {
  std::string m;
  for (const TPrintMessage& x : log.Messages) m += x.Text + "\n";
  return m;
}

// Plain SQL over the demo's entries: the debit-positive movement in 2024 of
// the accounts under `classif` of a company, in cents.
int64_t MovimentoSql(TnConnection& c, int empresa, const std::string& classif, const char* ate = "2024-12-31",
                     const char* de = "2024-01-01", bool semEncerramento = false) {
  const std::string filtro = "P.CODIGOEMPRESA = L.CODIGOEMPRESA and (P.CLASSIFCONTA = '" + classif +
                             "' or P.CLASSIFCONTA like '" + classif + ".%')";
  const std::string sql =
      "select coalesce(sum(case when exists (select 1 from PLANOESPEC P where P.CONTACTB = L.CONTACTBDEB and " + filtro +
      ") then L.VALORLCTOCTB else 0 end), 0) - coalesce(sum(case when exists (select 1 from PLANOESPEC P where "
      "P.CONTACTB = L.CONTACTBCRED and " + filtro + ") then L.VALORLCTOCTB else 0 end), 0) from LCTOCTB L where "
      "L.CODIGOEMPRESA = " + std::to_string(empresa) + " and L.DATALCTOCTB >= '" + de + "' and L.DATALCTOCTB <= '" + ate + "'" +
      (semEncerramento ? " and coalesce(L.CODIGOORIGLCTOCTB, '') <> 'EN'" : "");
  auto ds = c.Query(sql, Variant());
  return std::llround(ds->Fields(0)->AsFloat() * 100.0);
}

// The books' own imbalance in a period, in cents: debits less credits of
// every entry (a one-sided entry of the demo leaves it non-zero). A
// statement whose lines take every account but one group shows that group's
// movement less it.
int64_t DiferencaSql(TnConnection& c, int empresa, const char* de, const char* ate) {
  auto ds = c.Query("select coalesce(sum(case when CONTACTBDEB is not null then VALORLCTOCTB else 0 end), 0) - "
                    "coalesce(sum(case when CONTACTBCRED is not null then VALORLCTOCTB else 0 end), 0) from LCTOCTB where "
                    "CODIGOEMPRESA = " + std::to_string(empresa) + " and DATALCTOCTB >= '" + de + "' and DATALCTOCTB <= '" +
                        ate + "'",
                    Variant());
  return std::llround(ds->Fields(0)->AsFloat() * 100.0);
}

class DemonstracoesDemo : public DemoLedgerSuite {
protected:
  static TPrintResult Imprimir(const char* modulo, const std::string& definicao, int empresa, TParams extra = {}) {
    // The statement by business activity has no previous period.
    TParams base = std::string(modulo) == kAtividade ? TParams{k2024[0], k2024[1]} : k2024;
    TPrintRequest req = PrintRequest(modulo, Path, MesclarParams(MesclarParams(base, {{"pCodigoEmpresa", std::to_string(empresa)}}), extra));
    req.Definition = definicao;
    return PrintReport(req);
  }
};

// ---- the statements by layout on the demo ledger

TEST_F(DemonstracoesDemo, ValueAddedIsDistributedWhole) {
  auto conn = OpenConnection(Path);
  for (int empresa = 1; empresa <= 4; ++empresa) {
    TPrintResult r = Imprimir(kContabil, "nRptAccountingStatementDVA", empresa);
    std::vector<TLinha> ls = Linhas(r.Log, 8);
    const double va = Valor(Achar(ls, "pDescriContaDem", "VALOR ADICIONADO TOTAL A DISTRIBUIR").T.at("pSaldoContaDEMAnt"));
    const double dist = Valor(Achar(ls, "pDescriContaDem", "DISTRIBUIÇÃO DO VALOR ADICIONADO").T.at("pSaldoContaDEMAnt"));
    EXPECT_NEAR(va, dist, 0.005) << empresa;
    // Revenues and income received less bought-in inputs, by plain SQL.
    const int64_t esperado = -MovimentoSql(*conn, empresa, "3.1") - MovimentoSql(*conn, empresa, "3.3") -
                             MovimentoSql(*conn, empresa, "4.1") - MovimentoSql(*conn, empresa, "4.2.02") -
                             MovimentoSql(*conn, empresa, "4.2.03");
    EXPECT_EQ(std::llround(va * 100), esperado) << empresa;
    // The title-only line carries no amounts.
    const TLinha& titulo = Achar(ls, "pDescriContaDem", "GERAÇÃO DO VALOR ADICIONADO");
    EXPECT_EQ(titulo.T.at("pSaldoContaDEMAnt"), "");
  }
}

TEST_F(DemonstracoesDemo, IndirectCashFlowEndsWithTheChangeInCash) {
  auto conn = OpenConnection(Path);
  for (int empresa = 1; empresa <= 4; ++empresa) {
    for (const char* def : {"nRptAccountingStatementDFCI", "nRptAccountingStatementDFCD"}) {
      TPrintResult r = Imprimir(kContabil, def, empresa);
      std::vector<TLinha> ls = Linhas(r.Log, 8);
      ASSERT_FALSE(ls.empty());
      EXPECT_EQ(Trim(ls.back().T.at("pDescriContaDem")), "AUMENTO (REDUÇÃO) LÍQUIDO DE CAIXA E EQUIVALENTES");
      EXPECT_EQ(std::llround(Valor(ls.back().T.at("pSaldoContaDEMAnt")) * 100), MovimentoSql(*conn, empresa, "1.1.01"))
          << def << " " << empresa;
    }
  }
}

// The credit-positive balance of the accounts under `classif` at the end of
// `ate`: their opening balances and every entry up to it, by plain SQL.
int64_t SaldoCredorSql(TnConnection& c, int empresa, const std::string& classif, const char* ate) {
  auto imp = c.Query("select coalesce(sum(S.VALORSALDO * case when S.NATUREZASALDO = 1 then -1 else 1 end), 0) from "
                     "SALDOIMPLANTADO S join PLANOESPEC P on P.CODIGOEMPRESA = S.CODIGOEMPRESA and P.CONTACTB = "
                     "S.CONTACTB where S.CODIGOEMPRESA = " + std::to_string(empresa) +
                         " and S.CODIGOMOEDA in (0, 1) and (P.CLASSIFCONTA = '" + classif + "' or P.CLASSIFCONTA like '" +
                         classif + ".%')",
                     Variant());
  return std::llround(imp->Fields(0)->AsFloat() * 100) - MovimentoSql(c, empresa, classif, ate, "0001-01-01");
}

// The credits of the accounts under `classif` in a period, by plain SQL, in cents.
int64_t CreditosSql(TnConnection& c, int empresa, const std::string& classif, const char* de, const char* ate) {
  auto ds = c.Query("select coalesce(sum(L.VALORLCTOCTB), 0) from LCTOCTB L join PLANOESPEC P on P.CODIGOEMPRESA = "
                    "L.CODIGOEMPRESA and P.CONTACTB = L.CONTACTBCRED where L.CODIGOEMPRESA = " + std::to_string(empresa) +
                        " and L.DATALCTOCTB >= '" + de + "' and L.DATALCTOCTB <= '" + ate + "' and (P.CLASSIFCONTA = '" +
                        classif + "' or P.CLASSIFCONTA like '" + classif + ".%')",
                    Variant());
  return std::llround(ds->Fields(0)->AsFloat() * 100.0);
}

struct TAno {
  const char* Ano;
  const char* De;
  const char* Ate;
};
// 2023 is closed by its year-end entries (origin EN), 2024 is not.
const TAno kAnos[] = {{"2023", "2023-01-01", "2023-12-31"}, {"2024", "2024-01-01", "2024-12-31"}};
TParams Periodo(const TAno& a) {
  return {{"pDataInicial", std::string("01/01/") + a.Ano}, {"pDataFinal", std::string("31/12/") + a.Ano}};
}

TEST_F(DemonstracoesDemo, RetainedEarningsCloseAtTheBalanceOfTheAccount) {
  auto conn = OpenConnection(Path);
  for (const TAno& a : kAnos)
    for (int empresa = 1; empresa <= 4; ++empresa) {
      SCOPED_TRACE(std::string(a.Ano) + " empresa " + std::to_string(empresa));
      TPrintResult r = Imprimir(kContabil, "nRptAccountingStatementDLPA", empresa, Periodo(a));
      std::vector<TLinha> ls = Linhas(r.Log, 8);
      // The balance of 2.3.03 at the end date with the result not yet closed
      // then (0 at the end of a closed year): what the balance sheet shows.
      const int64_t resultado = SaldoCredorSql(*conn, empresa, "3", a.Ate) + SaldoCredorSql(*conn, empresa, "4", a.Ate) +
                                SaldoCredorSql(*conn, empresa, "5", a.Ate);
      if (std::string(a.Ano) == "2023") { EXPECT_EQ(resultado, 0); }
      EXPECT_EQ(std::llround(Valor(Achar(ls, "pDescriContaDem", "SALDO NO FIM DO PERÍODO").T.at("pSaldoContaDEMAnt")) * 100),
                SaldoCredorSql(*conn, empresa, "2.3.03", a.Ate) + resultado);
      // The period's result, the closing entries left out.
      const int64_t doPeriodo = -(MovimentoSql(*conn, empresa, "3", a.Ate, a.De, true) + MovimentoSql(*conn, empresa, "4", a.Ate, a.De, true) +
                                  MovimentoSql(*conn, empresa, "5", a.Ate, a.De, true));
      EXPECT_EQ(std::llround(Valor(Achar(ls, "pDescriContaDem", "Resultado Líquido do Período").T.at("pSaldoContaDEMAnt")) * 100),
                doPeriodo);
    }
}

// Every cash flow, of a closed and of an open year, ends with the change in
// cash (less the books' own imbalance): the year-end closing moves the
// result into equity and has no cash effect, so no line counts it.
TEST_F(DemonstracoesDemo, CashFlowOfEveryYearEndsWithTheChangeInCash) {
  auto conn = OpenConnection(Path);
  for (const TAno& a : kAnos)
    for (const char* def : {"nRptAccountingStatementDFCI", "nRptAccountingStatementDFCD"})
      for (int empresa = 1; empresa <= 4; ++empresa) {
        SCOPED_TRACE(std::string(a.Ano) + " " + def + " empresa " + std::to_string(empresa));
        TPrintResult r = Imprimir(kContabil, def, empresa, Periodo(a));
        std::vector<TLinha> ls = Linhas(r.Log, 8);
        ASSERT_FALSE(ls.empty());
        EXPECT_EQ(Trim(ls.back().T.at("pDescriContaDem")), "AUMENTO (REDUÇÃO) LÍQUIDO DE CAIXA E EQUIVALENTES");
        EXPECT_EQ(std::llround(Valor(ls.back().T.at("pSaldoContaDEMAnt")) * 100),
                  MovimentoSql(*conn, empresa, "1.1.01", a.Ate, a.De) - DiferencaSql(*conn, empresa, a.De, a.Ate));
        // Equity without the closing entries: capital, reserves and
        // retained earnings as the entries other than the closing moved them.
        const int64_t pl = -(MovimentoSql(*conn, empresa, "2.3.01", a.Ate, a.De, true) + MovimentoSql(*conn, empresa, "2.3.02", a.Ate, a.De, true) +
                             MovimentoSql(*conn, empresa, "2.3.03", a.Ate, a.De, true));
        EXPECT_EQ(std::llround(Valor(Achar(ls, "pDescriContaDem", "Capital e Reservas").T.at("pSaldoContaDEMAnt")) * 100), pl);
      }
}

// Sources less applications is the change in working capital (current
// assets less current liabilities; less the books' own imbalance, which
// only company 2's one-sided entry of 2023 makes) for every company and year; the
// dividends proposed are the credits of the dividends payable, an application.
TEST_F(DemonstracoesDemo, FundsStatementMatchesTheChangeInWorkingCapital) {
  auto conn = OpenConnection(Path);
  for (const TAno& a : kAnos)
    for (int empresa = 1; empresa <= 4; ++empresa) {
      SCOPED_TRACE(std::string(a.Ano) + " empresa " + std::to_string(empresa));
      TPrintResult r = Imprimir(kOrigens, "", empresa, Periodo(a));
      std::vector<TLinha> ls = Linhas(r.Log, 8);
      auto valor = [&](const char* linha) {
        return std::llround(Valor(Achar(ls, "pDescriContaDOAR", linha).T.at("pSaldoContaDOAR")) * 100);
      };
      const int64_t ccl = MovimentoSql(*conn, empresa, "1.1", a.Ate, a.De) + MovimentoSql(*conn, empresa, "2.1", a.Ate, a.De) -
                          DiferencaSql(*conn, empresa, a.De, a.Ate);
      EXPECT_EQ(valor("VARIAÇÃO DO CAPITAL CIRCULANTE LÍQUIDO"), ccl);
      EXPECT_EQ(valor("ORIGENS DE RECURSOS") - valor("APLICAÇÕES DE RECURSOS"), ccl);
      EXPECT_EQ(valor("Dividendos Propostos"), CreditosSql(*conn, empresa, "2.1.06.003", a.De, a.Ate));
      // Depreciation added back once: the credits less debits of the
      // accumulated depreciation and amortisation.
      EXPECT_EQ(valor("Depreciações e Amortizações"),
                -(MovimentoSql(*conn, empresa, "1.2.03.009", a.Ate, a.De) + MovimentoSql(*conn, empresa, "1.2.04.002", a.Ate, a.De)));
    }
}

// The distribution of the value added, each part as printed (a part in
// parentheses subtracts), adds up to the value added; personnel, taxes and
// third parties' capital are the expenses, printed positive.
TEST_F(DemonstracoesDemo, ValueAddedDistributionAddsUpAsPrinted) {
  auto conn = OpenConnection(Path);
  for (const TAno& a : kAnos)
    for (int empresa = 1; empresa <= 4; ++empresa) {
      SCOPED_TRACE(std::string(a.Ano) + " empresa " + std::to_string(empresa));
      TPrintResult r = Imprimir(kContabil, "nRptAccountingStatementDVA", empresa, Periodo(a));
      std::vector<TLinha> ls = Linhas(r.Log, 8);
      auto valor = [&](const char* linha) {
        const TLinha& l = Achar(ls, "pDescriContaDem", linha);
        // The closing parenthesis of a negative amount stands beside it.
        const std::string& v = l.T.at("pSaldoContaDEMAnt");
        EXPECT_EQ(!v.empty() && v[0] == '(', l.T.at("pP2") == ")") << linha;
        return std::llround(Valor(v) * 100);
      };
      const int64_t pessoal = valor("Pessoal"), impostos = valor("Impostos, Taxas e Contribuições"),
                    terceiros = valor("Remuneração de Capitais de Terceiros"), proprios = valor("Remuneração de Capitais Próprios");
      EXPECT_EQ(pessoal + impostos + terceiros + proprios, valor("DISTRIBUIÇÃO DO VALOR ADICIONADO"));
      EXPECT_EQ(valor("DISTRIBUIÇÃO DO VALOR ADICIONADO"), valor("VALOR ADICIONADO TOTAL A DISTRIBUIR"));
      EXPECT_EQ(pessoal, MovimentoSql(*conn, empresa, "4.2.01", a.Ate, a.De, true));
      EXPECT_EQ(terceiros, MovimentoSql(*conn, empresa, "4.3", a.Ate, a.De, true));
      EXPECT_EQ(impostos, MovimentoSql(*conn, empresa, "3.2", a.Ate, a.De, true) + MovimentoSql(*conn, empresa, "4.2.04", a.Ate, a.De, true) +
                              MovimentoSql(*conn, empresa, "4.4", a.Ate, a.De, true));
      EXPECT_GT(pessoal, 0);
    }
}

TEST_F(DemonstracoesDemo, FundsStatementChangeIsSourcesLessUses) {
  for (int empresa = 1; empresa <= 4; ++empresa) {
    TPrintResult r = Imprimir(kOrigens, "", empresa);
    std::vector<TLinha> ls = Linhas(r.Log, 8);
    const double origens = Valor(Achar(ls, "pDescriContaDOAR", "ORIGENS DE RECURSOS").T.at("pSaldoContaDOAR"));
    const double aplicacoes = Valor(Achar(ls, "pDescriContaDOAR", "APLICAÇÕES DE RECURSOS").T.at("pSaldoContaDOAR"));
    const double variacao = Valor(Achar(ls, "pDescriContaDOAR", "VARIAÇÃO DO CAPITAL CIRCULANTE LÍQUIDO").T.at("pSaldoContaDOAR"));
    EXPECT_NEAR(variacao, origens - aplicacoes, 0.005) << empresa;
  }
}

TEST_F(DemonstracoesDemo, ActivityColumnsAddUpToTheAccountMovement) {
  auto conn = OpenConnection(Path);
  TPrintResult r = Imprimir(kAtividade, "", 1);
  std::vector<TLinha> ls = Linhas(r.Log, 11);
  ASSERT_FALSE(ls.empty());
  auto plano = conn->Query("select CLASSIFCONTA, DESCRCONTA, NATURSALDO from PLANOESPEC where CODIGOEMPRESA = 1 and TIPOCONTA = 2 "
                           "and (CLASSIFCONTA like '3.%' or CLASSIFCONTA like '4.%')",
                           Variant());
  int conferidas = 0;
  for (plano->First(); !plano->Eof(); plano->Next()) {
    const std::string descr = plano->Fields(1)->AsString();
    const TLinha* l = nullptr;
    for (const TLinha& x : ls)
      if (StringReplaceAll(x.T.at("pDescricaoConta"), "\n", " ") == descr) l = &x;  // wrapped in its column
    const int64_t mov = MovimentoSql(*conn, 1, plano->Fields(0)->AsString());
    if (!l) {
      EXPECT_EQ(mov, 0) << descr;
      continue;
    }
    double soma = 0;
    for (int k = 1; k <= 11; ++k) {
      const std::string& t = l->T.at("pAtiv" + std::to_string(k));
      if (t != "<hidden>") soma += Valor(t);
    }
    const double total = Valor(l->T.at("pAtivTotal"));
    EXPECT_NEAR(soma, total, 0.005) << descr;
    // Revenues (group 3) show their credit side, expenses their debit side.
    const int natureza = plano->Fields(0)->AsString()[0] == '3' ? -1 : 1;
    EXPECT_EQ(std::llround(total * 100), mov * natureza) << descr;
    ++conferidas;
  }
  EXPECT_GT(conferidas, 10);
}

TEST_F(DemonstracoesDemo, DiscontinuedActivityIsFootnoted) {
  TPrintResult r = Imprimir(kAtividade, "", kAtividadeEncerradaEmpresa);
  std::vector<TLinha> titulos = Linhas(r.Log, 10);
  ASSERT_FALSE(titulos.empty());
  EXPECT_EQ(titulos[0].T.at("pTitAtiv2"), "Serviços de usinagem sob encomenda(1)");
  std::string rodape;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 50) rodape = Text(s, "pRodape");
  EXPECT_EQ(rodape, "    (1) Descontinuada em 31/10/2024");
}

// ---- hand-checked fixtures

class DemonstracoesFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Db = new FixtureDb({kDre, kDemonstracoesLayout, kAtividades}); }
  static void TearDownTestSuite() { delete Db; }
  static TPrintResult Imprimir(const char* modulo, TParams p, const std::string& definicao = "") {
    TPrintRequest req = PrintRequest(modulo, Db->Path, MesclarParams({{"pInclLivroFol", "0"}}, p));
    req.Definition = definicao;
    return PrintReport(req);
  }
  static inline FixtureDb* Db = nullptr;
};

TEST(DemonstracaoLayout, KindFromTheDefinitionName) {
  struct {
    const char* Nome;
    const char* Tipo;
    int Esperado;
  } casos[] = {{"nRptAccountingStatementDVA", "", 3},  {"nRptAccountingStatementDFCD", "", 4},
               {"nRptAccountingStatementDFCI", "", 5}, {"nRptAccountingStatementDLPA", "", 6},
               {"nRptAccountingStatementDRA", "", 7},  {"nRptAccountingStatementDFCIDRA", "", 5},
               {"nRptAccountingStatementdva", "2", 2}, {"nRptAccountingStatement", "6", 6},
               {"nRptAccountingStatement", "x", 1}};
  for (const auto& c : casos) EXPECT_EQ(demonstracoes::TipoDemonstracaoPorNome(c.Nome, c.Tipo), c.Esperado) << c.Nome;
}

TEST_F(DemonstracoesFixture, FundsStatementWithThePreviousPeriod) {
  TPrintResult r = Imprimir(kOrigens, {{"pCodigoEmpresa", "11"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
                                       {"pInclPeriodoAnt", "1"}, {"pDataInicialPerAnt", "01/01/2023"},
                                       {"pDataFinalPerAnt", "31/12/2023"}});
  std::vector<TLinha> ls = Linhas(r.Log, 8);
  struct {
    const char* Linha;
    const char* Atual;
    const char* P1;
    const char* Anterior;
  } esperado[] = {{"ORIGENS", "900,00", " ", "650,00"},  {"Vendas", "900,00", " ", "400,00"},
                  {"Serviços", "0,00", "", "250,00"},    {"APLICAÇÕES", "1.200,00", " ", "0,00"},
                  {"Custos", "1.200,00", " ", "0,00"},   {"VARIAÇÃO", "(300,00", ")", "650,00"}};
  ASSERT_EQ(ls.size(), std::size(esperado));  // rule 5 never holds: "Serviços negativos" is left out
  for (std::size_t i = 0; i < ls.size(); ++i) {
    EXPECT_EQ(Trim(ls[i].T.at("pDescriContaDOAR")), esperado[i].Linha);
    EXPECT_EQ(ls[i].T.at("pSaldoContaDOAR"), esperado[i].Atual) << esperado[i].Linha;
    EXPECT_EQ(Trim(ls[i].T.at("pP1")), Trim(esperado[i].P1)) << esperado[i].Linha;
    EXPECT_EQ(ls[i].T.at("pSaldoContaDOARAnt"), esperado[i].Anterior) << esperado[i].Linha;
    // Two periods: description 0/416, current at 422 with ")" at its edge 558.
    EXPECT_EQ(ls[i].Left.at("pDescriContaDOAR"), 0);
    EXPECT_EQ(ls[i].Width.at("pDescriContaDOAR"), 416);
    EXPECT_EQ(ls[i].Left.at("pSaldoContaDOAR"), 422);
    EXPECT_EQ(ls[i].Left.at("pP1"), 558);
  }
  // The column titles of the two periods follow every page header.
  EXPECT_EQ(Linhas(r.Log, 15).size(), r.Log.Pages.size());
}

TEST_F(DemonstracoesFixture, FundsStatementOnePeriodColumns) {
  TPrintResult r = Imprimir(kOrigens, {{"pCodigoEmpresa", "11"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}});
  std::vector<TLinha> ls = Linhas(r.Log, 8);
  ASSERT_EQ(ls.size(), 5u);  // "Serviços" (rule 3, 0,00) and rule 5 left out
  for (const TLinha& l : ls) {
    EXPECT_EQ(l.Width.at("pDescriContaDOAR"), 566);
    EXPECT_EQ(l.Left.at("pSaldoContaDOAR"), 572);
    EXPECT_EQ(l.Left.at("pP1"), 708);
    EXPECT_EQ(l.T.at("pSaldoContaDOARAnt"), "<hidden>");
  }
  EXPECT_TRUE(Linhas(r.Log, 15).empty());
}

TEST_F(DemonstracoesFixture, AccountingStatementColumnsAndTitleLine) {
  const TParams base = {{"pCodigoEmpresa", "11"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};
  // Without the previous period the amount stands in the rightmost column.
  std::vector<TLinha> um = Linhas(Imprimir(kContabil, MesclarParams(base, {{"pInclPeriodoAnt", "0"}}),
                                           "nRptAccountingStatementDVA").Log, 8);
  ASSERT_EQ(um.size(), 4u);
  EXPECT_EQ(Trim(um[0].T.at("pDescriContaDem")), "GERAÇÃO DO VALOR");
  EXPECT_EQ(um[0].T.at("pSaldoContaDEMAnt"), "");
  EXPECT_EQ(um[3].T.at("pSaldoContaDEMAnt"), "(300,00");
  EXPECT_EQ(um[3].T.at("pP2"), ")");
  // The description ends a text column short of the amount column.
  EXPECT_EQ(um[1].Width.at("pDescriContaDem"), 570);
  EXPECT_EQ(um[1].T.at("pSaldoContaDEM"), "<hidden>");
  // With it: description 420 wide, the period in the middle, the previous right.
  std::vector<TLinha> dois = Linhas(Imprimir(kContabil, MesclarParams(base, {{"pInclPeriodoAnt", "1"}, {"pDataInicialPerAnt", "01/01/2023"},
                                                                             {"pDataFinalPerAnt", "31/12/2023"}}),
                                             "nRptAccountingStatementDVA").Log, 8);
  ASSERT_EQ(dois.size(), 4u);
  EXPECT_EQ(dois[1].Width.at("pDescriContaDem"), 420);
  EXPECT_EQ(dois[1].T.at("pSaldoContaDEM"), "900,00");
  EXPECT_EQ(dois[1].T.at("pSaldoContaDEMAnt"), "650,00");
  EXPECT_EQ(dois[3].T.at("pSaldoContaDEM"), "(300,00");
  EXPECT_EQ(dois[3].T.at("pSaldoContaDEMAnt"), "650,00");
}

TEST_F(DemonstracoesFixture, PreviousPeriodMustComeFirst) {
  for (const char* modulo : {kContabil, kOrigens}) {
    try {
      Imprimir(modulo, {{"pCodigoEmpresa", "11"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
                        {"pInclPeriodoAnt", "1"}, {"pDataInicialPerAnt", "01/01/2023"}, {"pDataFinalPerAnt", "01/01/2024"}});
      ADD_FAILURE() << modulo;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "O período Anterior deve ser inferior ao período Inicial e Final!");
    }
  }
}

TEST_F(DemonstracoesFixture, StrictConversionsNameTheParameter) {
  struct {
    const char* Modulo;
    const char* Nome;
    const char* Valor;
  } casos[] = {{kContabil, "pImpSintetica", "x"}, {kContabil, "pIncluirLogo", "1a"}, {kOrigens, "pAssinSocio", "dois"},
               {kOrigens, "pFrenteVerso", "?"},   {kContabil, "pDataFinal", "31/02/2024"}};
  for (const auto& c : casos) {
    try {
      Imprimir(c.Modulo, {{"pCodigoEmpresa", "11"}, {c.Nome, c.Valor}});
      ADD_FAILURE() << c.Nome;
    } catch (const std::exception& e) {
      const std::string m = e.what();
      EXPECT_EQ(m.rfind("Valor inválido para ", 0), 0u) << m;
      EXPECT_NE(m.find(std::string("(") + c.Nome + "): '" + c.Valor + "'."), std::string::npos) << m;
    }
  }
}

TEST_F(DemonstracoesFixture, ActivityColumnsFootnoteAndNegativeTotal) {
  TPrintResult r = Imprimir(kAtividade, {{"pCodigoEmpresa", "14"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}});
  std::vector<TLinha> titulos = Linhas(r.Log, 10);
  ASSERT_FALSE(titulos.empty());
  // Three activities and the total: columns 202 wide, labels 200, from 213.
  const TLinha& t = titulos[0];
  EXPECT_EQ(t.T.at("pTitAtiv1"), "Alfa");
  EXPECT_EQ(t.T.at("pTitAtiv2"), "Beta(1)");
  EXPECT_EQ(t.T.at("pTitAtiv3"), "Gama");
  EXPECT_EQ(t.T.at("pTitAtiv4"), "<hidden>");
  int k = 0;
  for (const char* n : {"pTitAtiv1", "pTitAtiv2", "pTitAtiv3", "pTitAtivTotal"}) {
    EXPECT_EQ(t.Left.at(n), 213 + 201 * k) << n;
    EXPECT_EQ(t.Width.at(n), 200) << n;
    ++k;
  }
  std::vector<TLinha> ls = Linhas(r.Log, 11);
  const TLinha& vendas = Achar(ls, "pDescricaoConta", "Vendas");
  EXPECT_EQ(vendas.T.at("pAtiv1"), "1.000,00");
  EXPECT_EQ(vendas.T.at("pAtiv2"), "300,00");
  EXPECT_EQ(vendas.T.at("pAtiv3"), "(2.000,00)");
  EXPECT_EQ(vendas.Left.at("pAtiv3"), 615 + 4);
  EXPECT_EQ(vendas.T.at("pAtivTotal"), "(700,00)");
  EXPECT_EQ(vendas.Left.at("pAtivTotal"), 816 + 4);
  EXPECT_FALSE(vendas.Negrito);
  const TLinha& adm = Achar(ls, "pDescricaoConta", "Administrativas");
  // Cleared at every account: no value of the sales line stays behind.
  EXPECT_EQ(adm.T.at("pAtiv1"), "0,00");
  EXPECT_EQ(adm.T.at("pAtiv3"), "500,00");
  EXPECT_EQ(adm.T.at("pAtivTotal"), "500,00");
  EXPECT_EQ(adm.Left.at("pAtivTotal"), 816);
  EXPECT_TRUE(Achar(ls, "pDescricaoConta", "RECEITAS").Negrito);
  // The account lines are striped, alternating.
  ASSERT_GE(ls.size(), 2u);
  EXPECT_EQ(ls[0].Cor, 0xDDDDDDu);
  EXPECT_EQ(ls[1].Cor, 0xFFFFFFu);
}

TEST_F(DemonstracoesFixture, ElevenActivitiesFitTwelveDoNot) {
  TPrintResult onze = Imprimir(kAtividade, {{"pCodigoEmpresa", "15"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}});
  EXPECT_EQ(Mensagens(onze.Log), "");
  TPrintResult doze = Imprimir(kAtividade, {{"pCodigoEmpresa", "16"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}});
  EXPECT_EQ(Mensagens(doze.Log),
            "A empresa 'Doze Atividades Ltda' apresenta mais de 11 atividades, as atividades excedentes('Zeta 12') não "
            "serão demonstradas por falta de espaço no relatório.\n");
  ASSERT_EQ(doze.Log.Messages.size(), 1u);
  EXPECT_EQ(doze.Log.Messages[0].Kind, 1);
  // Twelve columns of 68 (810 / 12 = 67.5, the half to the even one).
  std::vector<TLinha> t = Linhas(doze.Log, 10);
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t[0].Width.at("pTitAtiv11"), 66);
  EXPECT_EQ(t[0].Left.at("pTitAtivTotal"), 213 + 67 * 11);
}

TEST_F(DemonstracoesFixture, BranchesShareAPageCompaniesDoNot) {
  TPrintResult r = Imprimir(kAtividade, {{"pCodigoEmpresa", "14-15"}, {"pImpRelCadaFilial", "1"}, {"pDataInicial", "01/01/2024"},
                                         {"pDataFinal", "31/12/2024"}});
  std::map<std::string, std::set<int>> paginas;
  for (const TLinha& l : Linhas(r.Log, 11)) paginas[l.Empresa].insert(l.Pagina);
  ASSERT_EQ(paginas.size(), 2u);
  EXPECT_EQ(paginas["Delta Atividades Ltda"], std::set<int>{1});
  EXPECT_EQ(paginas["Onze Atividades Ltda"], std::set<int>{2});
  // Both branches of company 14 printed on its page.
  int vendas = 0;
  for (const TLinha& l : Linhas(r.Log, 11))
    if (l.T.at("pDescricaoConta") == "Vendas") ++vendas;
  EXPECT_EQ(vendas, 2);  // branch 1 and company 15
}

TEST(DefinicaoDoModulo, OtherDefinitionsByNameOnly) {
  for (const char* nome : {"../nRptFundsStatement", "nRptAccountingStatementXYZ", "nRptFundsStatement", "nRptAccountingStatement/x"}) {
    CmdResult r = RunCmd(Nrw() + " describe nRptAccountingStatement --definition " + Quote(nome) + " --modules " + Quote(ModulesDir()));
    EXPECT_NE(r.Status, 0) << nome;
  }
  CmdResult ok = RunCmd(Nrw() + " describe nRptAccountingStatement --definition nRptAccountingStatementDFCI --modules " +
                        Quote(ModulesDir()));
  EXPECT_EQ(ok.Status, 0) << ok.Out + ok.Err;
  EXPECT_NE(ok.Out.find("Método Indireto"), std::string::npos);
}

}  // namespace
