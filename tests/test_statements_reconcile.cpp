// The statements of one company and period agree with each other and with
// the entries: every sheet balances at a date whose year is not closed (the
// result not yet closed inside equity), the retained earnings close where
// the statement of changes in equity and the balance sheet do, blank
// previous periods are refused, codes that select nothing get a notice, and
// the statement by activity shows the result of each activity. Printed
// through the host on the demo ledger; amounts by plain SQL over the entries.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "tests/dre_fixture.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// One printed line of any statement: its description (the leftmost text with
// a letter, blanks removed, so a letter-spaced heading reads as the plain
// one) and its amounts left to right, in cents ("(1.234,56" with ")" beside
// it, or "(1.234,56)", is negative).
struct TLinha {
  int Secao = 0;
  std::string Descr;
  std::vector<int64_t> Valores;
};

bool Valor(std::string t, int64_t& centavos) {
  t = Trim(t);
  bool negativo = false;
  if (!t.empty() && t[0] == '(') negativo = true, t = t.substr(1);
  if (!t.empty() && t.back() == ')') t.pop_back();
  if (t.size() < 4 || t[t.size() - 3] != ',') return false;
  std::string d;
  for (char c : t) {
    if (c >= '0' && c <= '9') d += c;
    else if (c != '.' && c != ',') return false;
  }
  centavos = std::atoll(d.c_str()) * (negativo ? -1 : 1);
  return true;
}

std::string SemBrancos(const std::string& s) {
  std::string o;
  for (char c : s)
    if (c != ' ' && c != '\n') o += c;
  return o;
}

std::vector<TLinha> Linhas(const TPrintLog& log) {
  std::vector<TLinha> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      std::vector<const TPrintObject*> t;
      for (const TPrintObject& o : s.Objects)
        if (o.Visible && o.Kind == "label" && !Trim(o.Text).empty()) t.push_back(&o);
      std::stable_sort(t.begin(), t.end(),
                       [](auto a, auto b) { return a->Left != b->Left ? a->Left < b->Left : a->Top < b->Top; });
      TLinha l;
      l.Secao = s.Number;
      for (const TPrintObject* o : t) {
        int64_t v = 0;
        if (Valor(o->Text, v)) {
          l.Valores.push_back(v);
        } else if (std::any_of(o->Text.begin(), o->Text.end(), [](unsigned char c) { return std::isalnum(c); })) {
          l.Descr += SemBrancos(o->Text);  // a history wrapped over labels reads whole
        }
      }
      out.push_back(l);
    }
  return out;
}

// The last line whose description begins with `inicio` (blanks removed).
const TLinha* Ultima(const std::vector<TLinha>& ls, const std::string& inicio, const std::string& exceto = "") {
  const TLinha* achada = nullptr;
  const std::string i = SemBrancos(inicio), x = SemBrancos(exceto);
  for (const TLinha& l : ls)
    if (!l.Valores.empty() && l.Descr.rfind(i, 0) == 0 && (x.empty() || l.Descr != x)) achada = &l;
  return achada;
}

std::string Mensagens(const TPrintLog& log) {
  std::string m;
  for (const TPrintMessage& x : log.Messages) m += x.Text + "\n";
  return m;
}

// Credit-positive balance in cents at the end of `ate` (ISO) of the accounts
// whose classification the SQL condition `classif` (over P.CLASSIFCONTA)
// selects: opening balances and every entry up to the date.
int64_t SaldoCredor(TnConnection& c, int empresa, const std::string& classif, const std::string& ate) {
  const std::string e = std::to_string(empresa);
  const std::string contas = "(select P.CONTACTB from PLANOESPEC P where P.CODIGOEMPRESA = " + e + " and (" + classif + "))";
  auto ds = c.Query(
      "select coalesce((select sum(VALORLCTOCTB) from LCTOCTB where CODIGOEMPRESA = " + e + " and DATALCTOCTB <= '" + ate +
          "' and CONTACTBCRED in " + contas + "), 0) - coalesce((select sum(VALORLCTOCTB) from LCTOCTB where CODIGOEMPRESA = " +
          e + " and DATALCTOCTB <= '" + ate + "' and CONTACTBDEB in " + contas +
          "), 0) + coalesce((select sum(case when NATUREZASALDO = 1 then -VALORSALDO else VALORSALDO end) from "
          "SALDOIMPLANTADO where CODIGOEMPRESA = " + e + " and CODIGOMOEDA in (0, 1) and CONTACTB in " + contas + "), 0)",
      Variant());
  return std::llround(ds->Fields(0)->AsFloat() * 100.0);
}

const char* const kResultado = "substr(P.CLASSIFCONTA, 1, 1) in ('3', '4', '5')";

// Credit-positive movement in cents in 2024 of the result accounts, the
// entries of one business activity only.
int64_t SaldoCredorNoPeriodo(TnConnection& c, int empresa, const std::string& atividade) {
  const std::string e = std::to_string(empresa);
  const std::string contas = "(select P.CONTACTB from PLANOESPEC P where P.CODIGOEMPRESA = " + e + " and " + kResultado + ")";
  const std::string periodo = " and DATALCTOCTB between '2024-01-01' and '2024-12-31' and CODIGOATIVDIF = " + atividade;
  auto ds = c.Query("select coalesce((select sum(VALORLCTOCTB) from LCTOCTB where CODIGOEMPRESA = " + e + periodo +
                        " and CONTACTBCRED in " + contas + "), 0) - coalesce((select sum(VALORLCTOCTB) from LCTOCTB where "
                        "CODIGOEMPRESA = " + e + periodo + " and CONTACTBDEB in " + contas + "), 0)",
                    Variant());
  return std::llround(ds->Fields(0)->AsFloat() * 100.0);
}

class Conciliacao : public DemoLedgerSuite {};

// The books' own imbalance at the end of `ate` (ISO), in cents: debits less
// credits of the opening balances and of every entry up to it (company 2's
// one-sided entry of 2023 leaves it non-zero).
int64_t Diferenca(TnConnection& c, int empresa, const std::string& ate) {
  const std::string e = std::to_string(empresa);
  auto ds = c.Query(
      "select (select coalesce(sum(case when NATUREZASALDO = 1 then VALORSALDO else -VALORSALDO end), 0) from "
      "SALDOIMPLANTADO where CODIGOEMPRESA = " + e + " and CODIGOMOEDA in (0, 1)) + (select coalesce(sum(case when "
      "CONTACTBDEB is not null then VALORLCTOCTB else 0 end), 0) - coalesce(sum(case when CONTACTBCRED is not null then "
      "VALORLCTOCTB else 0 end), 0) from LCTOCTB where CODIGOEMPRESA = " + e + " and DATALCTOCTB <= '" + ate + "')",
      Variant());
  return std::llround(ds->Fields(0)->AsFloat() * 100.0);
}

// At a date whose year is not closed (30/06/2024) and at the end of the closed
// year, the IFRS sheet and the balance-sheet analysis balance: total assets
// equal total liabilities and equity (with the result not yet closed),
// column by column, but for the books' own imbalance.
TEST_F(Conciliacao, IfrsSheetAndAnalysisBalanceAtAnyDate) {
  auto conn = OpenConnection(Path);
  struct Caso {
    const char* Modulo;
    TParams Params;
    int Empresa;
    const char* Data;
  } casos[] = {
      {"nRptBalanceSheetIfrs", {{"pCodigoEmpresa", "2"}, {"pDataFinal", "30/06/2024"}}, 2, "2024-06-30"},
      {"nRptBalanceSheetIfrs", {{"pCodigoEmpresa", "2"}, {"pDataFinal", "31/12/2023"}}, 2, "2023-12-31"},
      {"nRptBalanceSheetAnalysis", {{"pCodigoEmpresa", "1"}, {"pDataBase", "30/06/2024"}, {"pPeriodo", "5"}}, 1, ""},
      {"nRptBalanceSheetAnalysis", {{"pCodigoEmpresa", "3"}, {"pDataBase", "30/06/2024"}, {"pPeriodo", "1"}}, 3, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.Modulo) + " " + c.Params[0].second + " " + c.Params[1].second);
    TPrintResult r = PrintModule(c.Modulo, Path, c.Params);
    const std::vector<TLinha> ls = Linhas(r.Log);
    const TLinha* a = Ultima(ls, "TOTAL DO ATIVO");
    const TLinha* p = Ultima(ls, "TOTAL DO PASSIVO", "TOTAL DO PASSIVO A DESCOBERTO");
    ASSERT_TRUE(a && p) << Mensagens(r.Log);
    ASSERT_EQ(a->Valores.size(), p->Valores.size());
    ASSERT_FALSE(a->Valores.empty());
    EXPECT_GT(*std::max_element(a->Valores.begin(), a->Valores.end()), 0);
    const int64_t diferenca = *c.Data ? Diferenca(*conn, c.Empresa, c.Data) : 0;
    for (std::size_t i = 0; i < a->Valores.size(); ++i)
      EXPECT_EQ(a->Valores[i] - p->Valores[i], a->Valores[i] == 0 ? 0 : diferenca) << i;
  }
}

// The retained earnings close where the statement of changes in equity
// closes its retained-earnings column and where the balance sheet puts the
// accumulated profits with the result not yet closed: a closed year and an
// open one, every company that has both statements' accounts.
TEST_F(Conciliacao, RetainedEarningsEquityStatementAndBalanceSheetAgree) {
  auto conn = OpenConnection(Path);
  struct TAno {
    const char* De;
    const char* Ate;
    const char* Iso;
    const char* Vespera;
  } anos[] = {{"01/01/2023", "31/12/2023", "2023-12-31", "2022-12-31"},
              {"01/01/2024", "31/12/2024", "2024-12-31", "2023-12-31"}};
  for (const TAno& a : anos)
    for (int empresa : {1, 2, 3}) {
      SCOPED_TRACE(std::string(a.Ate) + " empresa " + std::to_string(empresa));
      const TParams periodo = {{"pCodigoEmpresa", std::to_string(empresa)}, {"pDataInicial", a.De}, {"pDataFinal", a.Ate}};
      const int64_t lucros = SaldoCredor(*conn, empresa, "P.CLASSIFCONTA like '2.3.03%'", a.Iso);
      const int64_t resultado = SaldoCredor(*conn, empresa, kResultado, a.Iso);
      if (std::string(a.Iso) == "2023-12-31") { EXPECT_EQ(resultado, 0); }

      TParams dlpa = periodo;
      dlpa.push_back({"pInclPeriodoAnt", "0"});
      const std::vector<TLinha> ld = Linhas(PrintModule("nRptRetainedEarnings", Path, dlpa).Log);
      const TLinha* fim = Ultima(ld, std::string("SALDO FINAL EM ") + a.Ate);
      ASSERT_TRUE(fim);
      EXPECT_EQ(fim->Valores.front(), lucros + resultado);
      const TLinha* aberto = Ultima(ld, "Resultado do período não encerrado");
      if (resultado != 0) {
        ASSERT_TRUE(aberto);
        EXPECT_EQ(aberto->Valores.front(), resultado - SaldoCredor(*conn, empresa, kResultado, a.Vespera));
      }

      // The statement of changes in equity: its retained-earnings column is
      // the one whose amount on the closing line the rest of the table does
      // not explain; its total is the equity with the result.
      TPrintResult dmpl = PrintModule("nRptEquityChangesPortrait", Path, periodo);
      const std::vector<TLinha> lm = Linhas(dmpl.Log);
      const TLinha* saldo = Ultima(lm, std::string("Saldo em ") + a.Ate);
      ASSERT_TRUE(saldo);
      EXPECT_EQ(saldo->Valores.back(), SaldoCredor(*conn, empresa,
                                                   "P.CLASSIFCONTA like '2.3.%' or " + std::string(kResultado), a.Iso));
      EXPECT_NE(std::find(saldo->Valores.begin(), saldo->Valores.end(), lucros + resultado), saldo->Valores.end());

      // The balance sheet: accumulated profits and the unclosed result line.
      const std::vector<TLinha> lb =
          Linhas(PrintModule("nRptBalanceSheet", Path, {{"pCodigoEmpresa", std::to_string(empresa)}, {"pDataFinal", a.Ate}}).Log);
      const TLinha* acumulados = Ultima(lb, "LUCROS OU PREJUÍZOS ACUMULADOS");
      ASSERT_TRUE(acumulados);
      const TLinha* linhaResultado = Ultima(lb, "Resultado do período não encerrado");
      EXPECT_EQ(linhaResultado != nullptr, resultado != 0);
      EXPECT_EQ(acumulados->Valores.back() + (linhaResultado ? linhaResultado->Valores.back() : 0), lucros + resultado);
    }
}

// A blank previous period is refused before anything prints, naming the
// parameter (it used to print an uncaptioned column over all history, or a
// period starting on 30/12/1899).
TEST_F(Conciliacao, BlankPreviousPeriodIsRefusedNamingTheParameter) {
  struct Caso {
    const char* Modulo;
    const char* Definicao;
    const char* Branco;
  } casos[] = {{"nRptAccountingStatement", "", "pDataInicialPerAnt"},
               {"nRptAccountingStatement", "nRptAccountingStatementDVA", "pDataFinalPerAnt"},
               {"nRptEquityChanges", "", "pDataInicialPerAnt"},
               {"nRptEquityChangesPortrait", "", "pDataFinalPerAnt"},
               {"nRptFundsStatement", "", "pDataInicialPerAnt"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.Modulo) + " " + c.Definicao + " " + c.Branco);
    TParams p = {{"pCodigoEmpresa", "1"},          {"pDataInicial", "01/01/2024"},     {"pDataFinal", "31/12/2024"},
                 {"pInclPeriodoAnt", "1"},         {"pDataInicialPerAnt", "01/01/2023"}, {"pDataFinalPerAnt", "31/12/2023"}};
    for (auto& [n, v] : p)
      if (n == c.Branco) v = "";
    TPrintRequest req = PrintRequest(c.Modulo, Path, p);
    req.Definition = c.Definicao;
    req.VerificarValores = false;
    try {
      PrintReport(req);
      ADD_FAILURE() << "printed";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("(") + c.Branco + ")"), std::string::npos) << e.what();
    }
  }
}

// Codes that select nothing get a notice naming the company; a retained
// earnings statement whose accounts did not move prints its opening and
// closing lines.
TEST_F(Conciliacao, CodesThatSelectNothingGetANotice) {
  auto conn = OpenConnection(Path);
  auto nome = [&](int e) {
    auto ds = conn->Query("select NOMEEMPRESA from EMPRESA where CODIGOEMPRESA = " + std::to_string(e), Variant());
    return ds->Fields(0)->AsString();
  };
  const TParams k2024 = {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};
  for (const char* modulo : {"nRptAccountingStatement", "nRptFundsStatement", "nRptRetainedEarnings",
                             "nRptEquityChangesPortrait", "nRptStatementByActivity", "nRptIncomeStatementFiscalYear"}) {
    SCOPED_TRACE(modulo);
    TPrintResult semEmpresa = PrintModule(modulo, Path, MesclarParams(k2024, {{"pCodigoEmpresa", "98"}}));
    EXPECT_NE(Mensagens(semEmpresa.Log).find("Empresa: 0098 - Empresa não cadastrada!"), std::string::npos)
        << Mensagens(semEmpresa.Log);
    TPrintResult semFilial = PrintModule(modulo, Path, MesclarParams(k2024, {{"pCodigoEmpresa", "1"}, {"pCodigoEstab", "9"}}));
    EXPECT_NE(Mensagens(semFilial.Log).find("Empresa: 0001 " + nome(1) + " - Estabelecimento 0009 não cadastrado!"),
              std::string::npos)
        << Mensagens(semFilial.Log);
  }
  // A range covers what it finds: no notice.
  TPrintResult faixa = PrintModule("nRptFundsStatement", Path, MesclarParams(k2024, {{"pCodigoEmpresa", "1-98"}}));
  EXPECT_EQ(Mensagens(faixa.Log).find("não cadastrad"), std::string::npos) << Mensagens(faixa.Log);

  // Company 3's retained earnings did not move in 2024: the balance prints
  // as the opening and the closing line, equal to the accounts' balance.
  const int64_t saldo = SaldoCredor(*conn, 3, "P.CONTACTB in (select CONTACTB from DEFPLANOESPEC where CODIGOEMPRESA = 3 and "
                                              "TIPOCONTA in (4, 5))", "2024-12-31") +
                        SaldoCredor(*conn, 3, kResultado, "2024-12-31");
  const std::vector<TLinha> ls =
      Linhas(PrintModule("nRptRetainedEarnings", Path, MesclarParams(k2024, {{"pCodigoEmpresa", "3"}, {"pInclPeriodoAnt", "0"}})).Log);
  const TLinha* inicio = Ultima(ls, "SALDO INICIAL EM 01/01/2024");
  const TLinha* fim = Ultima(ls, "SALDO FINAL EM 31/12/2024");
  ASSERT_TRUE(inicio && fim);
  EXPECT_EQ(fim->Valores.front(), saldo);
  EXPECT_NE(saldo, 0);
}

// The statement by activity lists the result accounts only and ends with the
// result of each activity and of the whole, by plain SQL over the entries.
TEST_F(Conciliacao, StatementByActivityShowsTheResultOfEachActivity) {
  auto conn = OpenConnection(Path);
  for (int empresa : {1, 2}) {
    SCOPED_TRACE(empresa);
    TPrintResult r = PrintModule("nRptStatementByActivity", Path,
                                 {{"pCodigoEmpresa", std::to_string(empresa)}, {"pDataInicial", "01/01/2024"},
                                  {"pDataFinal", "31/12/2024"}});
    std::vector<TLinha> contas;
    for (const TLinha& l : Linhas(r.Log))
      if (l.Secao == 11) contas.push_back(l);
    ASSERT_FALSE(contas.empty());
    // No balance-sheet account.
    auto patrimoniais = conn->Query("select DESCRCONTA from PLANOESPEC where CODIGOEMPRESA = " + std::to_string(empresa) +
                                        " and substr(CLASSIFCONTA, 1, 1) in ('1', '2')",
                                    Variant());
    for (patrimoniais->First(); !patrimoniais->Eof(); patrimoniais->Next())
      for (const TLinha& l : contas) EXPECT_NE(l.Descr, SemBrancos(patrimoniais->Fields(0)->AsString()));
    // The result line: each activity (columns in description order) and the total.
    const TLinha& resultado = contas.back();
    EXPECT_EQ(resultado.Descr, SemBrancos("RESULTADO DO PERÍODO"));
    auto ativ = conn->Query(
        "select A.CODIGOATIVDIF from ATIVDIFERENC A where A.CODIGOEMPRESA = " + std::to_string(empresa) +
            " and (A.DATAFINAL is null or A.DATAFINAL >= '2024-01-01') and A.DATAINICIAL <= '2024-12-31' order by A.DESCRATIVDIF",
        Variant());
    std::vector<int64_t> esperado;
    int64_t total = 0;
    for (ativ->First(); !ativ->Eof(); ativ->Next()) {
      const std::string a = ativ->Fields(0)->AsString();
      const int64_t v = SaldoCredorNoPeriodo(*conn, empresa, a);
      esperado.push_back(v);
      total += v;
    }
    esperado.push_back(total);
    EXPECT_EQ(resultado.Valores, esperado);
  }
}

// A negative amount prints as "(5.069.742,72)" in the text output, the
// closing bracket right after the last digit, in every statement whose
// bracket stands in a label of its own.
TEST_F(Conciliacao, NegativeAmountsCloseTheirBracketWithoutABlank) {
  struct Caso {
    const char* Modulo;
    const char* Definicao;
    const char* Params;
  } casos[] = {
      {"nRptAccountingStatement", "nRptAccountingStatementDVA", "-p pInclPeriodoAnt=0"},
      {"nRptAccountingStatement", "nRptAccountingStatementDVA", "-p pInclPeriodoAnt=1"},
      {"nRptAccountingStatement", "nRptAccountingStatementDFCD", "-p pInclPeriodoAnt=0"},
      {"nRptRetainedEarnings", "", "-p pInclPeriodoAnt=1"},
      {"nRptRetainedEarnings", "", "-p pInclPeriodoAnt=0"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.Modulo) + " " + c.Definicao + " " + c.Params);
    CmdResult r = RunCmd(Nrw() + " print " + c.Modulo + (*c.Definicao ? std::string(" --definition ") + c.Definicao : "") +
                         " --modules " + Quote(ModulesDir()) + " --db " + Quote(Path) + " -p pCodigoEmpresa=1 " + c.Params +
                         " --format text");
    ASSERT_EQ(r.Status, 0) << r.Err;
    int fechados = 0;
    std::istringstream linhas(r.Out);
    for (std::string l; std::getline(linhas, l);)
      for (std::size_t i = l.find('('); i != std::string::npos; i = l.find('(', i + 1)) {
        std::size_t j = i + 1;
        while (j < l.size() && (std::isdigit(static_cast<unsigned char>(l[j])) || l[j] == '.' || l[j] == ',')) ++j;
        if (j < i + 5 || l[j - 3] != ',') continue;  // not an amount
        EXPECT_TRUE(j < l.size() && l[j] == ')') << l;
        ++fechados;
      }
    EXPECT_GT(fechados, 0);
  }
}

}  // namespace
