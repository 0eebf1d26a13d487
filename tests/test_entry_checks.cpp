// The entry check listings (accounting and management entries), the entry
// differences and the entries against their management entries, printed
// through the host on the demo ledger and on small fixtures. Every figure
// expected is summed here by plain SQL over LCTOCTB and LCTOGER.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "db/demo_generator.h"
#include "host/core/exception.h"
#include "host/core/object.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/output/csv.h"
#include "tests/test_support.h"

namespace {

using namespace nrw;
using namespace nrwtest;

// A label and the totals printed under it (section 10, then section 9).
struct TTotalImpresso {
  int Page = 0;
  std::string Rotulo;
  std::vector<std::string> Valores;  // R1..R6 as printed ("" for an absent column)
};

std::vector<TTotalImpresso> TotaisImpressos(const TPrintLog& log) {
  std::vector<TTotalImpresso> out;
  std::string rotulo;
  for (const PrintedSection& s : PrintedSections(log)) {
    if (s.Number == 10) rotulo = s["EtqRotulo"];
    if (s.Number != 9) continue;
    TTotalImpresso t;
    t.Page = s.Page;
    t.Rotulo = rotulo;
    for (const char* n : {"EtqQtde", "EtqQtdeDeb", "EtqQtdeCred", "EtqTotDeb", "EtqTotCred", "EtqDif"})
      t.Valores.push_back(s.Texts.count(n) ? s[n] : "");
    out.push_back(t);
  }
  return out;
}

// Counts and sums of the entries a condition selects, as the totals line
// prints them: entries, with a debit account, with a credit account, debit
// sum, credit sum, credit minus debit.
std::vector<std::string> TotaisSql(TnConnection& c, const std::string& onde, const Variant& valores = Variant()) {
  auto q = c.Query(
      "select count(*), sum(case when L.CONTACTBDEB is not null then 1 else 0 end), "
      "sum(case when L.CONTACTBCRED is not null then 1 else 0 end), "
      "coalesce(sum(case when L.CONTACTBDEB is not null then cast(round(L.VALORLCTOCTB * 100) as integer) else 0 end), 0), "
      "coalesce(sum(case when L.CONTACTBCRED is not null then cast(round(L.VALORLCTOCTB * 100) as integer) else 0 end), 0) "
      "from LCTOCTB L join ESTAB F on F.CODIGOEMPRESA = L.CODIGOEMPRESA and F.CODIGOESTAB = L.CODIGOESTAB where " + onde,
      valores);
  const int64_t deb = q->Fields(3)->AsLargeInt(), cred = q->Fields(4)->AsLargeInt();
  auto dinheiro = [](int64_t c) { return FormatFloat("##,###,##0.00", double(c) / 100.0); };
  return {q->Fields(0)->AsString(), q->Fields(1)->AsString(), q->Fields(2)->AsString(), dinheiro(deb), dinheiro(cred),
          dinheiro(cred - deb)};
}

int64_t Escalar(TnConnection& c, const std::string& sql, const Variant& valores = Variant()) {
  auto q = c.Query(sql, valores);
  return q->Fields(0)->IsNull() ? 0 : q->Fields(0)->AsLargeInt();
}

class EntryChecks : public TSuiteComDemo<EntryChecks, 4, 20000, ::testing::Test> {
protected:
  static void SetUpTestSuite() {
    TSuiteComDemo::SetUpTestSuite();
    // A document number with a quote, on one entry of company 3.
    auto c = OpenConnection(Db);
    c->Execute("update LCTOCTB set NUMERODCTO = 'NF 12''A' where CODIGOEMPRESA = 3 and CHAVELCTOCTB = 50", Variant());
  }
  std::unique_ptr<TnConnection> Conn() { return OpenConnection(Db); }
};

// March 2023 of every company: each company total is the SQL count and sums
// of its entries, its branch totals (company 1 closes by branch) add up to
// it, and the credit-minus-debit column is zero but for company 2's
// one-sided entries.
TEST_F(EntryChecks, CompanyAndBranchTotalsAreTheEntriesSums) {
  auto c = Conn();
  TPrintResult r = PrintModule("nRptEntryCheck", Db, {{"pDataInicial", "01/03/2023"}, {"pDataFinal", "31/03/2023"}});
  const std::vector<TTotalImpresso> totais = TotaisImpressos(r.Log);
  const std::string periodo = " and L.DATALCTOCTB between '2023-03-01' and '2023-03-31'";
  int empresas = 0, filiais = 0;
  for (const TTotalImpresso& t : totais) {
    SCOPED_TRACE(t.Rotulo);
    if (t.Rotulo.rfind("  Total da Empresa: ", 0) == 0) {
      const int empresa = std::stoi(t.Rotulo.substr(20, 4));
      ++empresas;
      EXPECT_EQ(t.Valores, TotaisSql(*c, "L.CODIGOEMPRESA = " + std::to_string(empresa) + periodo));
      if (empresa != kOneSidedCompany) {
        EXPECT_EQ(t.Valores[5], "0,00");
      }
    } else {
      ASSERT_EQ(t.Rotulo.rfind("  Total da Filial: ", 0), 0u);
      ++filiais;
      const int estab = std::stoi(t.Rotulo.substr(19, 4));
      EXPECT_EQ(t.Valores, TotaisSql(*c, "L.CODIGOEMPRESA = 1 and L.CODIGOESTAB = " + std::to_string(estab) + periodo));
    }
  }
  EXPECT_EQ(empresas, 4);
  // Only company 1 closes by branch (CONTROLAFECHAM 2): its branches with entries.
  EXPECT_EQ(filiais, Escalar(*c, "select count(distinct CODIGOESTAB) from LCTOCTB L where L.CODIGOEMPRESA = 1" + periodo));
  EXPECT_GE(filiais, 2);
  // Company 2's difference is the one-sided credits less the one-sided debits.
  const int64_t umLado = Escalar(*c,
                                 "select sum(case when CONTACTBDEB is null then 1 else -1 end * "
                                 "cast(round(VALORLCTOCTB * 100) as integer)) from LCTOCTB where CODIGOEMPRESA = 2 and "
                                 "(CONTACTBDEB is null or CONTACTBCRED is null)");
  EXPECT_NE(umLado, 0);
  bool achou = false;
  for (const TTotalImpresso& t : totais)
    if (t.Rotulo.rfind("  Total da Empresa: 0002", 0) == 0) {
      achou = true;
      EXPECT_EQ(t.Valores[5], FormatFloat("##,###,##0.00", double(umLado) / 100.0));
    }
  EXPECT_TRUE(achou);
}

// Every company starts a new page numbered from 1, its lines under its own
// header; the company total closes its last page.
TEST_F(EntryChecks, EveryCompanyStartsItsOwnPage) {
  TPrintResult r = PrintModule("nRptEntryCheck", Db,
                               {{"pCodigoEmpresa", "1-2"}, {"pDataInicial", "01/03/2023"}, {"pDataFinal", "10/03/2023"}});
  std::map<int, std::set<int>> paginasPorEmpresa;  // company -> pages
  int empresa = 1;
  for (const PrintedSection& s : PrintedSections(r.Log)) {
    if (s.Number == 10 && s["EtqRotulo"].find("Total da Empresa: 0001") != std::string::npos) {
      paginasPorEmpresa[1].insert(s.Page);
      empresa = 2;
      continue;
    }
    if (s.Number == 8) paginasPorEmpresa[empresa].insert(s.Page);
  }
  ASSERT_EQ(paginasPorEmpresa.size(), 2u);
  EXPECT_LT(*paginasPorEmpresa[1].rbegin(), *paginasPorEmpresa[2].begin());
  // The first page of company 2 is its folio 1, under its own name.
  const int primeira = *paginasPorEmpresa[2].begin();
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Page == primeira && s.Number == 1) {
      EXPECT_NE(s["EtqFolha"].find("1"), std::string::npos) << s["EtqFolha"];
      EXPECT_NE(s["EtqEmpresa"].find("Atlântico"), std::string::npos) << s["EtqEmpresa"];
    }
  for (const auto& p : r.Log.Pages)
    if (p.Index == primeira) {
      EXPECT_EQ(p.PageNo, 1);
    }
}

struct TFiltro {
  const char* Nome;
  TParams Params;
  std::string Onde;  // the same selection in SQL over LCTOCTB L
};

// Each filter selects exactly what the same condition selects in SQL: the
// sum of the company totals is the SQL count and sums.
TEST_F(EntryChecks, FiltersSelectWhatTheirSqlSelects) {
  auto c = Conn();
  const std::string conta = IntToStr(Escalar(*c,
                                             "select CONTACTBDEB from LCTOCTB where CODIGOEMPRESA = 1 and "
                                             "CONTACTBDEB is not null group by CONTACTBDEB order by count(*) desc limit 1"));
  const std::string contaAte = IntToStr(StrToInt(conta) + 5);
  const std::vector<TFiltro> filtros = {
      {"intervalo de empresas e filiais", {{"pCodigoEmpresa", "1;3-4"}, {"pCodigoEstab", "1"}},
       "L.CODIGOEMPRESA in (1, 3, 4) and L.CODIGOESTAB = 1"},
      {"contas a débito ou a crédito", {{"pCodigoEmpresa", "1"}, {"pContaCtb", conta + "-" + contaAte}},
       "L.CODIGOEMPRESA = 1 and (L.CONTACTBDEB between " + conta + " and " + contaAte + " or L.CONTACTBCRED between " +
           conta + " and " + contaAte + ")"},
      {"valores", {{"pValorMin", "1000"}, {"pValorMax", "5000,50"}}, "L.VALORLCTOCTB between 1000 and 5000.50"},
      {"chaves", {{"pChaveInicial", "100"}, {"pChaveFinal", "250"}}, "L.CHAVELCTOCTB between 100 and 250"},
      {"complemento sem diferença de caixa", {{"pComplementoHist", "SEM contrapartida"}},
       "upper(L.COMPLHIST) like '%SEM CONTRAPARTIDA%'"},
      {"documento com aspas", {{"pNumDocumento", "NF 12'A"}}, "L.NUMERODCTO = 'NF 12''A'"},
      {"origens de texto", {{"pCodigoOrigLctoCtb", "FI;LM"}}, "L.CODIGOORIGLCTOCTB in ('FI', 'LM')"},
      {"históricos", {{"pCodigoHistCtb", "70-76"}}, "L.CODIGOHISTCTB between 70 and 76"},
      {"usuários e lotes", {{"pCodigoUsuario", "1-3"}, {"pCodigoLoteCtb", "11-31;901-904"}},
       "L.CODIGOUSUARIO between 1 and 3 and (L.CODIGOLOTECTB between 11 and 31 or L.CODIGOLOTECTB between 901 and 904)"},
      {"data e hora das 08:00 às 18:00",
       {{"pTipoPeriodo", "2"}, {"pHoraInicial", "480"}, {"pHoraFinal", "1080"}, {"pDataInicial", "01/03/2023"},
        {"pDataFinal", "31/03/2023"}},
       "L.DATAHORALCTOCTB between '2023-03-01 08:00:00' and '2023-03-31 18:00:00'"},
  };
  for (const TFiltro& f : filtros) {
    SCOPED_TRACE(f.Nome);
    TParams params = f.Params;
    bool temPeriodo = false;
    for (const auto& [k, v] : params) temPeriodo = temPeriodo || k == "pDataInicial";
    if (!temPeriodo) params.insert(params.end(), {{"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/12/2024"}});
    const std::string onde = std::string(temPeriodo ? "" : "L.DATALCTOCTB between '2023-01-01' and '2024-12-31' and ") + f.Onde;
    const std::vector<std::string> esperado = TotaisSql(*c, onde);
    ASSERT_NE(esperado[0], "0") << onde;
    TPrintResult r = PrintModule("nRptEntryCheck", Db, params);
    int64_t qtde = 0, deb = 0, cred = 0;
    int linhas = 0;
    for (const TTotalImpresso& t : TotaisImpressos(r.Log))
      if (t.Rotulo.find("Total da Empresa") != std::string::npos) {
        qtde += StrToInt(t.Valores[0]);
        deb += std::llround(StrToFloat(t.Valores[3]) * 100);
        cred += std::llround(StrToFloat(t.Valores[4]) * 100);
      }
    for (const PrintedSection& s : PrintedSections(r.Log)) linhas += s.Number == 8;
    EXPECT_EQ(IntToStr(qtde), esperado[0]);
    EXPECT_EQ(IntToStr(linhas), esperado[0]);
    EXPECT_EQ(FormatFloat("##,###,##0.00", double(deb) / 100.0), esperado[3]);
    EXPECT_EQ(FormatFloat("##,###,##0.00", double(cred) / 100.0), esperado[4]);
  }
}

// An interval that tries to reach the statement is refused, naming nothing
// of the database; a period kind other than 1 and 2 reads as 1.
TEST_F(EntryChecks, HostileIntervalRefusedAndUnknownPeriodKindReadAsDate) {
  for (const char* malicioso : {"1) or (1=1", "1; drop table LCTOCTB", "1' or '1'='1"}) {
    SCOPED_TRACE(malicioso);
    EXPECT_THROW(PrintModule("nRptEntryCheck", Db, {{"pCodigoEstab", malicioso}}), Exception);
  }
  EXPECT_GT(Escalar(*Conn(), "select count(*) from LCTOCTB"), 0);
  auto linhas = [&](const char* tipo) {
    int n = 0;
    TPrintResult r = PrintModule("nRptEntryCheck", Db,
                                 {{"pTipoPeriodo", tipo}, {"pDataInicial", "01/03/2023"}, {"pDataFinal", "05/03/2023"}});
    for (const PrintedSection& s : PrintedSections(r.Log)) n += s.Number == 8;
    return n;
  };
  EXPECT_EQ(linhas("7"), linhas("1"));
  EXPECT_EQ(linhas("1"), Escalar(*Conn(), "select count(*) from LCTOCTB where DATALCTOCTB between '2023-03-01' and '2023-03-05'"));
}

// A cancel ends the listing where it is: the lines printed stay, the open
// branch and company totals do not print.
TEST_F(EntryChecks, CancelEndsTheListingWithoutOpenTotals) {
  TPrintResult r = PrintModule("nRptEntryCheck", Db,
                               {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/03/2023"}, {"pDataFinal", "31/03/2023"}}, 6);
  int linhas = 0, totais = 0;
  for (const PrintedSection& s : PrintedSections(r.Log)) {
    linhas += s.Number == 8;
    totais += s.Number == 9;
  }
  EXPECT_EQ(linhas, 5);
  EXPECT_EQ(totais, 0);
}

// The caller's rows: two branches of company 1 (which closes by branch),
// each with its heading and total, the company total once; the caller's
// table stays alive and keeps its order.
std::unique_ptr<TnClientDataSet> LinhasDoChamador() {
  auto t = std::make_unique<TnClientDataSet>();
  TFieldDefs& d = t->FieldDefs();
  d.Add("CHAVELCTOCTB", ftInteger);
  d.Add("DATALCTOCTB", ftDate);
  d.Add("CONTACTBDEB", ftInteger);
  d.Add("CONTACTBCRED", ftInteger);
  d.Add("VALORLCTOCTB", ftFloat);
  d.Add("HISTORICO", ftString, 100);
  d.Add("CODIGOESTAB", ftInteger);
  d.Add("APELIDOESTAB", ftString, 10);
  t->CreateDataSet();
  auto dia = [](int d) { return Variant::Date(EncodeDate(2024, 5, d)); };
  t->AppendRecord({Variant(12LL), dia(3), Variant(101LL), Variant(202LL), Variant(100.5), Variant("Venda"), Variant(2LL), Variant("RJ")});
  t->AppendRecord({Variant(10LL), dia(2), Variant(101LL), Variant(), Variant(40.0), Variant("Adiantamento"), Variant(1LL), Variant("SP")});
  t->AppendRecord({Variant(11LL), dia(2), Variant(), Variant(303LL), Variant(15.25), Variant("Provisão"), Variant(1LL), Variant("SP")});
  t->SetIndexFieldNames("CHAVELCTOCTB");
  return t;
}

TEST_F(EntryChecks, CallerRowsTwoBranches) {
  auto linhas = LinhasDoChamador();
  TPrintResult r = PrintModule("nRptEntryCheck", Db, {{"pClientRefer", linhas->HandleText()}, {"pCodigoEmpresa", "1"}});
  std::vector<std::string> ordem;
  std::vector<std::string> rotulos;
  for (const PrintedSection& s : PrintedSections(r.Log)) {
    if (s.Number == 8) ordem.push_back(s["EtqChave"] + " " + s["EtqHistorico"]);
    if (s.Number == 10) rotulos.push_back(s["EtqRotulo"]);
  }
  EXPECT_EQ(ordem, (std::vector<std::string>{"10 Adiantamento", "11 Provisão", "12 Venda"}));
  ASSERT_EQ(rotulos.size(), 5u);
  EXPECT_EQ(rotulos[0].rfind("  Filial: 0001 ", 0), 0u) << rotulos[0];
  EXPECT_NE(rotulos[0].find(" - SP"), std::string::npos) << rotulos[0];
  EXPECT_EQ(rotulos[1].rfind("  Total da Filial: 0001 ", 0), 0u) << rotulos[1];
  EXPECT_EQ(rotulos[2].rfind("  Filial: 0002 ", 0), 0u) << rotulos[2];
  EXPECT_EQ(rotulos[4].rfind("  Total da Empresa: 0001 Comercial Aurora", 0), 0u) << rotulos[4];
  const std::vector<TTotalImpresso> totais = TotaisImpressos(r.Log);
  ASSERT_EQ(totais.size(), 3u);
  EXPECT_EQ(totais[0].Valores, (std::vector<std::string>{"2", "1", "1", "40,00", "15,25", "-24,75"}));
  EXPECT_EQ(totais[1].Valores, (std::vector<std::string>{"1", "1", "1", "100,50", "100,50", "0,00"}));
  EXPECT_EQ(totais[2].Valores, (std::vector<std::string>{"3", "2", "2", "140,50", "115,75", "-24,75"}));
  EXPECT_EQ(HandleRegistry::ResolveAs<TnClientDataSet>(linhas->Handle()), linhas.get());
  EXPECT_EQ(linhas->GetIndexFieldNames(), "CHAVELCTOCTB");
  EXPECT_EQ(linhas->RecordCount(), 3);
}

// A handle that is not a live table ends the run with a message naming the
// parameter.
TEST_F(EntryChecks, CallerHandleThatIsNoTableIsRefused) {
  int32_t morto = 0;
  {
    TnClientDataSet t;
    morto = t.Handle();
  }
  TObject outro;
  for (int32_t h : {morto, outro.Handle(), 987654321}) {
    SCOPED_TRACE(h);
    try {
      PrintModule("nRptEntryCheck", Db, {{"pClientRefer", IntToStr(h)}, {"pCodigoEmpresa", "1"}});
      ADD_FAILURE() << "printed";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("pClientRefer"), std::string::npos) << e.what();
    }
  }
}

// nrw print --table reads the CSV into a table and hands its handle over:
// the caller's rows print as they do in process; a file of a wrong kind is
// refused before the run.
TEST_F(EntryChecks, NrwTableOptionReadsTheCallerRows) {
  TempDir dir;
  {
    std::ofstream csv(dir / "linhas.csv");
    csv << "CHAVELCTOCTB;DATALCTOCTB;CONTACTBDEB;CONTACTBCRED;VALORLCTOCTB;HISTORICO:text;CODIGOESTAB;APELIDOESTAB\n"
           "12;03/05/2024;101;202;100,5;\"Venda; à vista\";2;RJ\n"
           "10;02/05/2024;101;;40;Adiantamento;1;SP\n"
           "11;02/05/2024;;303;15,25;\"Provisão \"\"13º\"\"\";1;SP\n";
  }
  CmdResult r = RunCmd(Nrw() + " print nRptEntryCheck --db " + Quote(Db) + " -p pCodigoEmpresa=1 --table pClientRefer=" +
                       Quote(dir / "linhas.csv") + " --date 13/12/2026");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("Venda; à vista"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Provisão \"13º\""), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("140,50"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("-24,75"), std::string::npos) << r.Out;
  {
    std::ofstream csv(dir / "ruim.csv");
    csv << "CHAVELCTOCTB:int;VALORLCTOCTB\nabc;1\n";
  }
  r = RunCmd(Nrw() + " print nRptEntryCheck --db " + Quote(Db) + " --table pClientRefer=" + Quote(dir / "ruim.csv"));
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("ruim.csv (--table pClientRefer), linha 2, coluna CHAVELCTOCTB"), std::string::npos) << r.Err;
}

// On the form, a period by date and time needs both times and a user; by
// date the times are switched off.
TEST_F(EntryChecks, FormAsksTimesAndUserForAPeriodByTime) {
  auto linha = [](const std::string& saida, const std::string& nome) {
    // The last listing of the field (the form is shown after each action).
    std::string achada;
    std::istringstream in(saida);
    for (std::string l; std::getline(in, l);)
      if (l.find(nome + " ") != std::string::npos && l.find(" = ") != std::string::npos) achada = l;
    return achada;
  };
  CmdResult r = RunCmd(Nrw() + " form nRptEntryCheck --db " + Quote(Db) + " 'set pTipoPeriodo=2'");
  ASSERT_EQ(r.Status, 0) << r.Err;
  for (const char* nome : {"pHoraInicial", "pHoraFinal", "pCodigoUsuario"}) {
    EXPECT_NE(linha(r.Out, nome).find("[obrigatório]"), std::string::npos) << linha(r.Out, nome);
    EXPECT_EQ(linha(r.Out, nome).find("[desabilitado]"), std::string::npos) << linha(r.Out, nome);
  }
  r = RunCmd(Nrw() + " form nRptEntryCheck --db " + Quote(Db) + " 'set pTipoPeriodo=2' 'set pTipoPeriodo=1'");
  ASSERT_EQ(r.Status, 0) << r.Err;
  for (const char* nome : {"pHoraInicial", "pHoraFinal"})
    EXPECT_NE(linha(r.Out, nome).find("[desabilitado]"), std::string::npos) << linha(r.Out, nome);
  EXPECT_EQ(linha(r.Out, "pCodigoUsuario").find("[obrigatório]"), std::string::npos) << linha(r.Out, "pCodigoUsuario");
}

// What --export writes reads back as the same table (kinds, values, texts
// with separators and quotes).
TEST(CsvTable, ExportFormatReadsBack) {
  auto t = LinhasDoChamador();
  std::stringstream s;
  WriteCSV(*t, s);
  auto lido = ReadCSV(s, "teste.csv");
  ASSERT_EQ(lido->FieldCount(), t->FieldCount());
  EXPECT_EQ(lido->FieldByName("CHAVELCTOCTB")->DataType(), ftInteger);
  EXPECT_EQ(lido->FieldByName("DATALCTOCTB")->DataType(), ftDate);
  EXPECT_EQ(lido->FieldByName("VALORLCTOCTB")->DataType(), ftFloat);
  EXPECT_EQ(lido->FieldByName("HISTORICO")->DataType(), ftString);
  ASSERT_EQ(lido->RecordCount(), 3);
  t->First();
  for (lido->First(); !lido->Eof(); lido->Next(), t->Next())
    for (int i = 0; i < t->FieldCount(); ++i) EXPECT_EQ(lido->Fields(i)->AsString(), t->Fields(i)->AsString()) << i;
}

}  // namespace
