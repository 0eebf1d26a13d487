// The accounting audit printed through the host: rule totals against plain
// SQL over the entries, the two listing modes, odd rule lines, and the
// balance control (the demo's deliberate overdraft and supplier advance,
// a fixture of 1,801 monthly accounts and a period that starts mid-month).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/demo_generator.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "tests/test_support.h"

namespace {

using namespace nrw;
using namespace nrwtest;

using Secs = std::vector<PrintedSection>;

std::string Valor(double v) { return FormatFloat("#,##0.00", v); }
// A date column as "yyyy-mm-dd" whether the engine types it as a date or a text.
std::string Iso(TField* f) {
  return f->DataType() == ftDate || f->DataType() == ftDateTime ? FormatDateTime("yyyy-mm-dd", f->AsDateTime())
                                                                 : f->AsString();
}

class Auditoria : public TSuiteComDemo<Auditoria, 4, 20000, ::testing::Test> {
protected:
  static Secs Imprimir(const std::string& db, TParams extra) {
    TParams p = {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};
    for (auto& e : extra) p.push_back(e);
    return PrintedSections(PrintModule("nRptAccountingAudit", db, p).Log);
  }
  // A copy of the suite's demo with some statements run on it.
  static std::string Copia(TempDir& dir, const std::string& sql) {
    const std::string path = dir / "copia.sqlite";
    std::filesystem::copy_file(Db, path);
    OpenConnection(path)->ExecuteScript(sql);
    return path;
  }
};

// What a rule line is worth, by plain SQL over the entries: the account and
// the accounts under it, signed by the nature of its first-level group.
double ValorLinha(TnConnection& c, int empresa, const std::string& classif, int tipoSaldo) {
  auto ds = c.Query(
      "select coalesce(sum(case when L.CONTACTBDEB = P.CONTACTB and L.DATALCTOCTB < '2024-01-01' then L.VALORLCTOCTB "
      "else 0 end) - sum(case when L.CONTACTBCRED = P.CONTACTB and L.DATALCTOCTB < '2024-01-01' then L.VALORLCTOCTB "
      "else 0 end), 0), coalesce(sum(case when L.CONTACTBDEB = P.CONTACTB and L.DATALCTOCTB >= '2024-01-01' then "
      "L.VALORLCTOCTB else 0 end), 0), coalesce(sum(case when L.CONTACTBCRED = P.CONTACTB and L.DATALCTOCTB >= "
      "'2024-01-01' then L.VALORLCTOCTB else 0 end), 0) from PLANOESPEC P join LCTOCTB L on L.CODIGOEMPRESA = "
      "P.CODIGOEMPRESA and (L.CONTACTBDEB = P.CONTACTB or L.CONTACTBCRED = P.CONTACTB) where P.CODIGOEMPRESA = " +
          std::to_string(empresa) + " and (P.CLASSIFCONTA = :c or P.CLASSIFCONTA like :p) and L.DATALCTOCTB <= '2024-12-31'",
      VarArrayOf({Variant(classif), Variant(classif + ".%")}));
  const double ant = ds->Fields(0)->AsFloat(), deb = ds->Fields(1)->AsFloat(), cred = ds->Fields(2)->AsFloat();
  auto nat = c.Query("select NATURGRUPO" + classif.substr(0, 1) + " from CFGPLANOESPEC where CODIGOEMPRESA = " +
                         std::to_string(empresa),
                     Variant());
  const double n = nat->Fields(0)->AsFloat();
  switch (tipoSaldo) {
    case 1: return ant * n;
    case 2: return (deb - cred) * n;
    case 3: return deb;
    case 4: return cred;
    default: return (ant + deb - cred) * n;
  }
}

struct TRegraEsperada {
  int Regra;
  double Origem = 0, Confronto = 0;
  std::size_t Linhas = 0;
};

std::vector<TRegraEsperada> RegrasEsperadas(const std::string& db, int empresa) {
  auto c = OpenConnection(db);
  std::vector<TRegraEsperada> out;
  auto regras = c->Query("select CODIGOREGRAAUDCTB from PLESPREGRAAUDCTB where ORIGEMDADO <> 0 and CODIGOEMPRESA = " +
                             std::to_string(empresa) + " order by CODIGOGRUAUDITORIA, CODIGOREGRAAUDCTB",
                         Variant());
  for (regras->First(); !regras->Eof(); regras->Next()) {
    TRegraEsperada r;
    r.Regra = regras->Fields(0)->AsInteger();
    auto linhas = c->Query("select S.TIPOREGRAAUDCTB, P.CLASSIFCONTA, S.TIPOSALDO, S.OPERACAO from PLESPREGRAAUDCTBSEQ S "
                           "join PLANOESPEC P on P.CODIGOEMPRESA = S.CODIGOEMPRESA and P.CONTACTB = S.CONTACTB where "
                           "S.CODIGOEMPRESA = " + std::to_string(empresa) + " and S.CODIGOREGRAAUDCTB = " +
                               std::to_string(r.Regra),
                           Variant());
    std::size_t lados[3] = {0, 0, 0};
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
      const int lado = linhas->Fields(0)->AsInteger();
      const double v = ValorLinha(*c, empresa, linhas->Fields(1)->AsString(), linhas->Fields(2)->AsInteger());
      const double s = linhas->Fields(3)->AsInteger() == 1 ? v : linhas->Fields(3)->AsInteger() == 2 ? -v : 0;
      (lado == 1 ? r.Origem : r.Confronto) += s;
      ++lados[lado];
    }
    r.Linhas = std::max(lados[1], lados[2]);
    out.push_back(r);
  }
  return out;
}

// Detailed and totals-only listings of companies 1 and 4: each side total is
// the signed sum of the SQL balances its lines name; rules 1 and 5 (a line
// that subtracts) balance, rule 6 does not.
TEST_F(Auditoria, SideTotalsAreTheSignedSqlBalancesOfTheirLines) {
  for (int empresa : {1, 4}) {
    SCOPED_TRACE("empresa " + std::to_string(empresa));
    const std::vector<TRegraEsperada> esperadas = RegrasEsperadas(Db, empresa);
    ASSERT_EQ(esperadas.size(), 5u);  // rule 4 has no data origin
    const Secs det = Imprimir(Db, {{"pCodigoEmpresa", std::to_string(empresa)}, {"pTipoRelatorio", "1"}});
    const Secs tot = Imprimir(Db, {{"pCodigoEmpresa", std::to_string(empresa)}, {"pTipoRelatorio", "2"}});
    std::vector<const PrintedSection*> regras, totais, resumo;
    std::vector<std::size_t> linhas;
    for (const PrintedSection& s : det) {
      if (s.Number == 15) regras.push_back(&s), linhas.push_back(0);
      if (s.Number == 13) ++linhas.back();
      if (s.Number == 14) totais.push_back(&s);
      EXPECT_NE(s.Number, 11);
    }
    for (const PrintedSection& s : tot) {
      if (s.Number == 11) resumo.push_back(&s);
      EXPECT_TRUE(s.Number != 13 && s.Number != 14 && s.Number != 15) << s.Number;
    }
    ASSERT_EQ(regras.size(), esperadas.size());
    ASSERT_EQ(totais.size(), esperadas.size());
    ASSERT_EQ(resumo.size(), esperadas.size());
    for (std::size_t i = 0; i < esperadas.size(); ++i) {
      const TRegraEsperada& e = esperadas[i];
      SCOPED_TRACE("regra " + std::to_string(e.Regra));
      EXPECT_EQ((*regras[i])["EtqRegra"].rfind("Regra " + std::to_string(e.Regra) + " - ", 0), 0u);
      EXPECT_EQ(linhas[i], e.Linhas);
      EXPECT_EQ((*totais[i])["EtqTotalRegraOrigem"], Valor(e.Origem));
      EXPECT_EQ((*totais[i])["EtqTotalRegraConfronto"], Valor(e.Confronto));
      EXPECT_EQ((*resumo[i])["EtqRegraResumo"].rfind(std::to_string(e.Regra) + " - ", 0), 0u);
      EXPECT_EQ((*resumo[i])["EtqTotalOrigem3"], Valor(e.Origem));
      EXPECT_EQ((*resumo[i])["EtqTotalConfronto3"], Valor(e.Confronto));
      if (e.Regra == 1 || e.Regra == 5) {
        EXPECT_EQ(Valor(e.Origem), Valor(e.Confronto));
      }
      if (e.Regra == 6) {
        EXPECT_NE(Valor(e.Origem), Valor(e.Confronto));
      }
    }
  }
}

// Rule 1 of company 1: one origin line beside four confront lines; the
// second to fourth lines leave the origin columns empty.
TEST_F(Auditoria, ShorterSideLeavesItsColumnsEmpty) {
  const Secs s = Imprimir(Db, {{"pCodigoEmpresa", "1"}, {"pTipoRelatorio", "1"}});
  std::vector<PrintedSection> linhas;
  bool naRegra = false;
  for (const PrintedSection& x : s) {
    if (x.Number == 15) naRegra = x["EtqRegra"].rfind("Regra 1 - ", 0) == 0;
    if (naRegra && x.Number == 13) linhas.push_back(x);
  }
  ASSERT_EQ(linhas.size(), 4u);
  auto c = OpenConnection(Db);
  EXPECT_EQ(linhas[0]["EtqOrigemValor"], Valor(ValorLinha(*c, 1, "1.1.01", 5)));
  EXPECT_EQ(linhas[0]["EtqOrigemTipo"], "Saldo Atual");
  EXPECT_EQ(linhas[0]["EtqOrigemOp"], "+");
  EXPECT_EQ(linhas[0]["EtqConfrontoValor"], Valor(ValorLinha(*c, 1, "1.1.01.001", 5)));
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(linhas[i]["EtqOrigemConta"], "");
    EXPECT_EQ(linhas[i]["EtqOrigemValor"], "");
    EXPECT_NE(linhas[i]["EtqConfrontoValor"], "");
  }
}

// Odd rule data on a copy of the demo: an operation other than 1 and 2 shows
// its amount and leaves the total; a rule without an audit group prints
// section 21 instead of totals; "pTipoRelatorio" 3 prints only the group
// headings and section 21; a balance kind outside 1 to 5 ends the run naming
// company, rule and line.
TEST_F(Auditoria, OddRuleLines) {
  TempDir dir;
  const std::string db = Copia(dir,
      "update PLESPREGRAAUDCTBSEQ set OPERACAO = 3 where CODIGOEMPRESA = 1 and CODIGOREGRAAUDCTB = 5 and SEQ = 2;\n"
      "insert into PLESPREGRAAUDCTB (CODIGOEMPRESA, CODIGOREGRAAUDCTB, DESCRREGRAAUDCTB, CODIGOGRUAUDITORIA, ORIGEMDADO) "
      "values (1, 7, 'Regra sem grupo', null, 1);\n");
  auto c = OpenConnection(db);
  const Secs s = Imprimir(db, {{"pCodigoEmpresa", "1"}, {"pTipoRelatorio", "1"}});
  bool naRegra5 = false;
  int secoes21 = 0;
  std::string totalOrigem5, valorCaixa;
  for (const PrintedSection& x : s) {
    if (x.Number == 15) naRegra5 = x["EtqRegra"].rfind("Regra 5 - ", 0) == 0;
    if (naRegra5 && x.Number == 13 && x["EtqOrigemConta"] != "" && x["EtqOrigemOp"] == "") valorCaixa = x["EtqOrigemValor"];
    if (naRegra5 && x.Number == 14) totalOrigem5 = x["EtqTotalRegraOrigem"];
    if (x.Number == 21) {
      ++secoes21;
      EXPECT_NE(x["EtqSemGrupo"].find("Regra 7 - Regra sem grupo"), std::string::npos);
    }
  }
  EXPECT_EQ(valorCaixa, Valor(ValorLinha(*c, 1, "1.1.01.001", 5)));
  EXPECT_EQ(totalOrigem5, Valor(ValorLinha(*c, 1, "1.1.01", 5)));
  EXPECT_EQ(secoes21, 1);
  // The rule without a group comes first (group 0) and prints no totals.
  std::set<int> so3;
  for (const PrintedSection& x : Imprimir(db, {{"pCodigoEmpresa", "1"}, {"pTipoRelatorio", "3"}}))
    if (x.Number != 1) so3.insert(x.Number);
  EXPECT_EQ(so3, (std::set<int>{8, 9, 10, 20, 21}));

  c.reset();
  OpenConnection(db)->Execute(
      "update PLESPREGRAAUDCTBSEQ set TIPOSALDO = 7 where CODIGOEMPRESA = 1 and CODIGOREGRAAUDCTB = 5 and SEQ = 2",
      Variant());
  try {
    Imprimir(db, {{"pCodigoEmpresa", "1"}});
    ADD_FAILURE() << "a balance kind 7 was accepted";
  } catch (const nrw::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Regra de auditoria 5 da empresa 1, linha 2: tipo de saldo 7 inválido"),
              std::string::npos)
        << e.what();
  }
}

// ---- balance control ----------------------------------------------------------

// Balances against the group's nature at the end of each day (daily
// accounts) or month (monthly accounts) with movement in 2024, computed from
// the entries alone: "account|date|balance" as the report prints them.
std::set<std::string> ContrariosPorSql(const std::string& db, int empresa, bool diario) {
  auto c = OpenConnection(db);
  std::array<int, 10> nat{};
  auto n = c->Query("select NATURGRUPO1, NATURGRUPO2, NATURGRUPO3, NATURGRUPO4, NATURGRUPO5 from CFGPLANOESPEC where "
                    "CODIGOEMPRESA = " + std::to_string(empresa),
                    Variant());
  for (int i = 0; i < 5; ++i) nat[std::size_t(i + 1)] = n->Fields(i)->AsInteger();
  const std::string periodo = diario ? "L.DATALCTOCTB" : "substr(L.DATALCTOCTB, 1, 7)";
  auto ds = c->Query(
      "select P.CONTACTB, P.CLASSIFCONTA, P.NATURSALDO, " + periodo + " D, sum(case when L.CONTACTBDEB = P.CONTACTB "
      "then L.VALORLCTOCTB else -L.VALORLCTOCTB end) from PLANOESPEC P join LCTOCTB L on L.CODIGOEMPRESA = "
      "P.CODIGOEMPRESA and (L.CONTACTBDEB = P.CONTACTB or L.CONTACTBCRED = P.CONTACTB) where P.CODIGOEMPRESA = " +
          std::to_string(empresa) + " and P.CTRLSALDO = " + (diario ? "1" : "2") +
          " and L.DATALCTOCTB <= '2024-12-31' group by P.CONTACTB, P.CLASSIFCONTA, P.NATURSALDO, " + periodo +
          " order by P.CONTACTB, D",
      Variant());
  std::set<std::string> out;
  std::map<long long, double> saldo;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const long long conta = ds->Fields(0)->AsLargeInt();
    const int ng = nat[std::size_t(ds->Fields(1)->AsString()[0] - '0')];
    double& s = saldo[conta];
    s += ds->Fields(4)->AsFloat();
    const std::string d = Iso(ds->Fields(3));
    if (d < "2024") continue;
    const double assinado = s * ng;  // on the group's side
    const double cents = std::round(assinado * 100) / 100;
    const bool contrario = (ng == ds->Fields(2)->AsInteger() && cents < 0) || (ng != ds->Fields(2)->AsInteger() && cents > 0);
    if (!contrario) continue;
    const std::string data = diario ? d.substr(8, 2) + "/" + d.substr(5, 2) + "/" + d.substr(0, 4)
                                    : d.substr(5, 2) + "/" + d.substr(0, 4);
    out.insert(std::to_string(conta) + "|" + data + "|" + FormatFloat(ng == 1 ? "#,##0.00D;#,##0.00C" : "#,##0.00C;#,##0.00D", assinado));
  }
  return out;
}

std::set<std::string> Impressos(const Secs& s, const std::string& tipo) {
  std::set<std::string> out;
  for (const PrintedSection& x : s)
    if (x.Number == 18 && x["EtqCtrlTipo"] == tipo)
      out.insert(x["EtqCtrlConta"] + "|" + x["EtqCtrlData"] + "|" + x["EtqCtrlSaldo"]);
  return out;
}

// Company 4: exactly the deliberate overdraft days of its first bank and the
// month-end debit of its first supplier, as the entries give them; the daily
// lines first under heading 19, then the monthly ones under heading 16.
TEST_F(Auditoria, BalanceControlListsExactlyTheBalancesAgainstTheGroupNature) {
  const Secs s = Imprimir(Db, {{"pCodigoEmpresa", "4"}, {"pTipoRelatorio", "2"}, {"pControlaSaldo", "1"}});
  auto c = OpenConnection(Db);
  const std::string banco = c->Query("select CONTACTB from PLANOESPEC where CODIGOEMPRESA = 4 and CLASSIFCONTA = "
                                     "'1.1.01.003.01'", Variant())->Fields(0)->AsString();
  const std::string fornecedor = c->Query("select CONTACTB from PLANOESPEC where CODIGOEMPRESA = 4 and CLASSIFCONTA = "
                                          "'2.1.01.001.01'", Variant())->Fields(0)->AsString();
  EXPECT_EQ(Impressos(s, "Diário"), ContrariosPorSql(Db, 4, true));
  EXPECT_EQ(Impressos(s, "Diário"),
            (std::set<std::string>{banco + "|07/09/2024|50,00C", banco + "|08/09/2024|75,00C"}));
  EXPECT_EQ(Impressos(s, "Mensal"), ContrariosPorSql(Db, 4, false));
  EXPECT_EQ(Impressos(s, "Mensal"), (std::set<std::string>{fornecedor + "|06/2024|50,00D"}));
  std::vector<int> ordem;
  for (const PrintedSection& x : s)
    if (x.Number == 16 || x.Number == 19 || x.Number == 18) ordem.push_back(x.Number);
  EXPECT_EQ(ordem, (std::vector<int>{19, 18, 18, 16, 18}));
}

// Company 1 has nothing against its nature: each pass prints its heading,
// then sections 20 and 17.
TEST_F(Auditoria, BalanceControlWithNothingToListPrintsSection17) {
  const Secs s = Imprimir(Db, {{"pCodigoEmpresa", "1"}, {"pControlaSaldo", "1"}});
  std::vector<int> fim;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i].Number == 14) fim.clear();
    else if (s[i].Number != 1 && s[i].Number != 12) fim.push_back(s[i].Number);
  EXPECT_EQ(fim, (std::vector<int>{9, 20, 20, 19, 20, 17, 20, 16, 20, 17}));
}

// With the natures of company 4's controlled accounts turned, almost every
// day contradicts: the listing runs over pages, each of which opens with the
// heading of the pass in progress.
TEST_F(Auditoria, BalanceControlRepeatsItsHeadingOnEveryPage) {
  TempDir dir;
  const std::string db = Copia(dir, "update PLANOESPEC set NATURSALDO = -NATURSALDO where CODIGOEMPRESA = 4 and "
                                    "CTRLSALDO in (1, 2);");
  const Secs s = Imprimir(db, {{"pCodigoEmpresa", "4"}, {"pTipoRelatorio", "2"}, {"pControlaSaldo", "1"}});
  std::map<int, std::vector<int>> paginas;
  for (const PrintedSection& x : s) paginas[x.Page].push_back(x.Number);
  int comLinhas = 0;
  for (const auto& [pagina, secoes] : paginas) {
    if (std::find(secoes.begin(), secoes.end(), 18) == secoes.end()) continue;
    ++comLinhas;
    ASSERT_GE(secoes.size(), 2u);
    if (pagina == paginas.begin()->first) continue;
    EXPECT_EQ(secoes[0], 1);
    EXPECT_TRUE(secoes[1] == 19 || secoes[1] == 16) << "página " << pagina << ": " << secoes[1];
  }
  EXPECT_GE(comLinhas, 3);
  EXPECT_TRUE(LayoutFaults(PrintModule("nRptAccountingAudit", db,
                                       {{"pCodigoEmpresa", "4"}, {"pTipoRelatorio", "2"}, {"pControlaSaldo", "1"},
                                        {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}})
                               .Log)
                  .empty());
}

// A company of its own: 1,801 monthly accounts of credit nature, each with a
// debit balance from one entry in March (provider runs of 900, 900 and 1
// accounts; account 1000 also debited on 10/03), and a daily bank overdrawn
// on 05/03 and still on 20/03. The period 15/03 to 10/05 is controlled over
// whole months from 01/03: the daily pass lists 05/03 and 20/03, the
// monthly one every account in 03/2024 with March's whole movement.
TEST(AuditoriaControle, ChunksOfNineHundredAndAPeriodStartingMidMonthControlsWholeMonths) {
  std::string sql = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Controle Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB) values (1, 1, 'Matriz', 'MATRIZ');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3) values (1, 1, -1, -1);
insert into GRUAUDITORIA (CODIGOGRUAUDITORIA, DESCRGRUAUDITORIA) values (1, 'Geral');
insert into PLESPREGRAAUDCTB (CODIGOEMPRESA, CODIGOREGRAAUDCTB, DESCRREGRAAUDCTB, CODIGOGRUAUDITORIA, ORIGEMDADO)
  values (1, 1, 'Regra sem linhas', 1, 1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, CTRLSALDO, SITUACAOCONTA) values
  (1, 1, '1', 'ATIVO', 1, 1, 3, 1), (1, 2, '1.1', 'CIRCULANTE', 1, 1, 3, 1), (1, 3, '1.1.01', 'Banco', 2, 1, 1, 1),
  (1, 4, '2', 'PASSIVO', 1, -1, 3, 1), (1, 5, '2.1', 'FORNECEDORES', 1, -1, 3, 1),
  (1, 6, '3', 'RECEITAS', 1, -1, 3, 1), (1, 7, '3.1', 'Receitas', 2, -1, 3, 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOORIGLCTOCTB) values (1, 1, 1, '2024-03-05', 7, 3, 100, 'LM'), (1, 2, 1, '2024-03-20', 3, 7, 30, 'LM'),
  (1, 3, 1, '2024-03-10', 1000, 7, 2, 'LM');
)SQL";
  for (int i = 0; i < 1801; ++i) {
    const std::string conta = std::to_string(1000 + i);
    sql += "insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, CTRLSALDO, "
           "SITUACAOCONTA) values (1, " + conta + ", '2.1." + std::to_string(1000 + i) + "', 'Fornecedor " + conta +
           "', 2, -1, 2, 1);\n";
    sql += "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
           "VALORLCTOCTB, CODIGOORIGLCTOCTB) values (1, " + std::to_string(10 + i) + ", 1, '2024-03-" +
           (i % 2 ? "16" : "25") + "', " + conta + ", 7, 1, 'LM');\n";
  }
  FixtureDb f({sql.c_str()});
  const Secs s = PrintedSections(f.Print("nRptAccountingAudit", {{"pCodigoEmpresa", "1"}, {"pDataInicial", "15/03/2024"},
                                                                   {"pDataFinal", "10/05/2024"}, {"pControlaSaldo", "1"}})
                                     .Log);
  EXPECT_EQ(Impressos(s, "Diário"), ContrariosPorSql(f.Path, 1, true));
  EXPECT_EQ(Impressos(s, "Diário"), (std::set<std::string>{"3|05/03/2024|100,00C", "3|20/03/2024|70,00C"}));
  std::set<std::string> mensais = Impressos(s, "Mensal");
  EXPECT_EQ(mensais, ContrariosPorSql(f.Path, 1, false));
  EXPECT_EQ(mensais.size(), 1801u);
  EXPECT_EQ(mensais.count("1000|03/2024|3,00D"), 1u);
  EXPECT_EQ(mensais.count("2800|03/2024|1,00D"), 1u);
  // The month's debits and credits are March's, from its first day.
  auto c = OpenConnection(f.Path);
  auto movimento = [&](const char* lado, const char* conta) {
    return Valor(c->Query(std::string("select coalesce(sum(VALORLCTOCTB), 0) from LCTOCTB where CODIGOEMPRESA = 1 and ") +
                              lado + " = " + conta + " and DATALCTOCTB between '2024-03-01' and '2024-03-31'",
                          Variant())
                     ->Fields(0)
                     ->AsFloat());
  };
  std::map<std::string, std::string> debitos, creditos;
  for (const PrintedSection& x : s)
    if (x.Number == 18) {
      debitos[x["EtqCtrlConta"] + "|" + x["EtqCtrlData"]] = x["EtqCtrlDebito"];
      creditos[x["EtqCtrlConta"] + "|" + x["EtqCtrlData"]] = x["EtqCtrlCredito"];
    }
  EXPECT_EQ(debitos["1000|03/2024"], movimento("CONTACTBDEB", "1000"));
  EXPECT_EQ(debitos["1000|03/2024"], "3,00");
  EXPECT_EQ(creditos["3|05/03/2024"], "100,00");
}

}  // namespace
