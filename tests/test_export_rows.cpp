// --export on the reports that print lines without a main query: each
// printed line is a row of the file, in the columns the report declares.
// The entry checks write the columns their "pClientRefer" rows are read
// from, so the file --export writes prints again through --table with the
// same lines and totals. Counts and sums expected are computed here by plain
// SQL over LCTOCTB and LCTOGER.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "db/demo_generator.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/output/csv.h"
#include "host/report/definition.h"
#include "tests/test_support.h"

namespace {

using namespace nrw;
using namespace nrwtest;

class ExportRows : public TSuiteComDemo<ExportRows, 4, 20000, ::testing::Test> {
protected:
  static std::string Print(const std::string& module, const std::string& args) {
    return Nrw() + " print " + module + " --modules " + Quote(ModulesDir()) + " --db " + Quote(Db) +
           " --date 13/12/2026 " + args;
  }
};

// The texts of every visible label of the sections numbered `numero`, one
// line of " | "-joined texts per printed section, in print order.
std::vector<std::string> LinhasImpressas(const nlohmann::json& log, int numero) {
  std::vector<std::string> out;
  for (const auto& page : log["pages"])
    for (const auto& sec : page["sections"]) {
      if (sec["number"] != numero) continue;
      std::string linha;
      for (const auto& o : sec["objects"])
        if (o.contains("text") && o["visible"] == true) linha += o["text"].get<std::string>() + " | ";
      out.push_back(linha);
    }
  return out;
}

struct TCaso {
  std::string Modulo;
  std::string Cabecalho;      // the first line of the file
  std::string Contagem;       // SQL: count and sum in cents of the entries listed
  std::string ColunaValor;
};

}  // namespace

// The entry checks, by company 2 (whose one-sided entries leave a blank
// account): --export writes one row per printed entry with the amounts
// whole, and --table pClientRefer prints that file again with the same
// entry lines and the same company total.
TEST_F(ExportRows, EntryCheckExportPrintsAgainThroughTable) {
  const std::string periodo = "01/03/2023";
  const TCaso casos[] = {
      {"nRptEntryCheck",
       "CODIGOEMPRESA:int;CODIGOESTAB:int;APELIDOESTAB:text;CHAVELCTOCTB:int;DATALCTOCTB:date;CONTACTBDEB:int;"
       "CONTACTBCRED:int;VALORLCTOCTB:float;HISTORICO:text",
       "select count(*), sum(cast(round(VALORLCTOCTB * 100) as integer)) from LCTOCTB where CODIGOEMPRESA = 2 and "
       "DATALCTOCTB between '2023-03-01' and '2023-03-31'",
       "VALORLCTOCTB"},
      {"nRptEntryCheckMgmt",
       "CODIGOEMPRESA:int;CODIGOESTAB:int;APELIDOESTAB:text;CHAVELCTOCTB:int;DATALCTOCTB:date;CODIGOCENTROCUSTO:int;"
       "CONTACTBDEB:int;CONTACTBCRED:int;VALORLCTOGER:float;HISTORICO:text",
       "select count(*), sum(cast(round(VALORLCTOGER * 100) as integer)) from LCTOGER where CODIGOEMPRESA = 2 and "
       "DATALCTOCTB between '2023-03-01' and '2023-03-31'",
       "VALORLCTOGER"},
  };
  auto c = OpenConnection(Db);
  for (const TCaso& k : casos) {
    SCOPED_TRACE(k.Modulo);
    TempDir t;
    // Listed by date, the order the caller's rows are walked in.
    const CmdResult primeira =
        RunCmd(Print(k.Modulo, "-p pCodigoEmpresa=2 -p pDataInicial=" + periodo +
                                   " -p pDataFinal=31/03/2023 -p pOrdem=2 --format json -o " + Quote(t / "a.json") +
                                   " --export " + Quote(t / "linhas.csv")));
    ASSERT_EQ(primeira.Status, 0) << primeira.Err;
    const std::string csv = ReadFile(t / "linhas.csv");
    EXPECT_EQ(csv.substr(0, csv.find('\n')), k.Cabecalho);

    // Row count and amounts, read back as --table reads them.
    std::istringstream in(csv);
    std::unique_ptr<TnClientDataSet> rows = ReadCSV(in, "linhas.csv");
    auto q = c->Query(k.Contagem, Variant());
    const int64_t esperadas = q->Fields(0)->AsLargeInt(), soma = q->Fields(1)->AsLargeInt();
    ASSERT_GT(esperadas, 10);
    EXPECT_EQ(rows->RecordCount(), esperadas);
    int64_t lida = 0;
    int semDebito = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
      lida += int64_t(std::llround(rows->FieldByName(k.ColunaValor)->AsFloat() * 100));
      EXPECT_EQ(rows->FieldByName("CODIGOEMPRESA")->AsInteger(), 2);
      semDebito += rows->FieldByName("CONTACTBDEB")->IsNull();
    }
    EXPECT_EQ(lida, soma);
    EXPECT_GT(semDebito, 0);

    const CmdResult segunda = RunCmd(Print(k.Modulo, "-p pCodigoEmpresa=2 --table pClientRefer=" +
                                                         Quote(t / "linhas.csv") + " --format json -o " +
                                                         Quote(t / "b.json")));
    ASSERT_EQ(segunda.Status, 0) << segunda.Err;
    const nlohmann::json a = nlohmann::json::parse(ReadFile(t / "a.json"));
    const nlohmann::json b = nlohmann::json::parse(ReadFile(t / "b.json"));
    // The same entry lines (section 8) and the same totals (section 9).
    const std::vector<std::string> linhasA = LinhasImpressas(a, 8), linhasB = LinhasImpressas(b, 8);
    EXPECT_EQ(int64_t(linhasA.size()), esperadas);
    EXPECT_EQ(linhasA, linhasB);
    const std::vector<std::string> totaisA = LinhasImpressas(a, 9), totaisB = LinhasImpressas(b, 9);
    ASSERT_FALSE(totaisA.empty());
    EXPECT_EQ(totaisA, totaisB);
    // The company total holds the count of the entries.
    EXPECT_NE(totaisA.back().find(std::to_string(esperadas) + " | "), std::string::npos) << totaisA.back();
  }
}

// The amounts are written whole, the largest an amount column holds
// included, and read back to the cent.
TEST_F(ExportRows, EntryCheckExportWritesTheLargestAmountWhole) {
  TempDir t;
  const std::string db = t / "maior.sqlite";
  std::filesystem::copy_file(Db, db);
  // The entry holds the largest amount; the stored daily sum of its
  // account, with the day's other entries, goes past what its column holds.
  EscreverSemChecagens(db,
                       "update LCTOCTB set VALORLCTOCTB = 9999999999999.99 where CODIGOEMPRESA = 1 and CHAVELCTOCTB = 7");
  const CmdResult r = RunCmd(Nrw() + " print nRptEntryCheck --modules " + Quote(ModulesDir()) + " --db " + Quote(db) +
                             " -p pCodigoEmpresa=1 -p pChaveInicial=7 -p pChaveFinal=7 -o " + Quote(t / "a.pdf") +
                             " --export " + Quote(t / "linhas.csv"));
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string csv = ReadFile(t / "linhas.csv");
  EXPECT_NE(csv.find(";9999999999999,99;"), std::string::npos) << csv;
  std::istringstream in(csv);
  std::unique_ptr<TnClientDataSet> rows = ReadCSV(in, "linhas.csv");
  ASSERT_EQ(rows->RecordCount(), 1);
  EXPECT_EQ(rows->FieldByName("CHAVELCTOCTB")->AsInteger(), 7);
}

// The bank statement of company 1's banks (debit-nature accounts) from July:
// a row per printed line, the balance before the period first; the debit
// and credit columns add up to SQL's sums of the period, each account's
// first balance is SQL's sum before the period and its last one SQL's sum
// to the period's end.
TEST_F(ExportRows, BankStatementExportHoldsItsPrintedLines) {
  TempDir t;
  const CmdResult r =
      RunCmd(Print("nRptBankEntryStatement", "-p pCodigoEmpresa=1 -p pDataInicial=01/07/2024 -p pDataFinal=31/12/2024 "
                                             "--format json -o " + Quote(t / "a.json") + " --export " +
                                             Quote(t / "extrato.csv")));
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string csv = ReadFile(t / "extrato.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "CODIGOEMPRESA:int;CODIGOESTAB:int;CONTACTB:int;DATA:date;DESCRICAO:text;DOCUMENTO:text;"
            "VALORDEBITO:float;VALORCREDITO:float;VALORSALDO:float;CONCILIADO:text");
  std::istringstream in(csv);
  std::unique_ptr<TnClientDataSet> rows = ReadCSV(in, "extrato.csv");
  // One row per printed line.
  const nlohmann::json log = nlohmann::json::parse(ReadFile(t / "a.json"));
  EXPECT_EQ(int64_t(LinhasImpressas(log, 9).size()), int64_t(rows->RecordCount()));

  auto c = OpenConnection(Db);
  const std::string periodo = " and DATALCTOBANC between '2024-07-01' and '2024-12-31'";
  auto cents = [](double v) { return int64_t(std::llround(v * 100)); };
  auto escalar = [&](const std::string& sql) {
    auto q = c->Query(sql, Variant());
    return q->Fields(0)->IsNull() ? int64_t(0) : int64_t(std::llround(q->Fields(0)->AsFloat() * 100));
  };
  int64_t deb = 0, cred = 0, entradas = 0;
  struct TConta {
    int64_t Primeiro = 0, Ultimo = 0;
    bool Anterior = false;
  };
  std::map<std::pair<int, long long>, TConta> contas;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    EXPECT_EQ(rows->FieldByName("CODIGOEMPRESA")->AsInteger(), 1);
    TConta& conta = contas[{rows->FieldByName("CODIGOESTAB")->AsInteger(), rows->FieldByName("CONTACTB")->AsLargeInt()}];
    const TField* saldo = rows->FieldByName("VALORSALDO");
    if (rows->FieldByName("DESCRICAO")->AsString() == "Saldo Anterior...") {
      EXPECT_FALSE(conta.Anterior);
      conta.Anterior = true;
      conta.Primeiro = cents(saldo->AsFloat());
      EXPECT_TRUE(rows->FieldByName("DATA")->IsNull());
      continue;
    }
    ++entradas;
    EXPECT_FALSE(rows->FieldByName("DATA")->IsNull());
    deb += cents(rows->FieldByName("VALORDEBITO")->AsFloat());
    cred += cents(rows->FieldByName("VALORCREDITO")->AsFloat());
    if (!saldo->IsNull()) conta.Ultimo = cents(saldo->AsFloat());
  }
  EXPECT_EQ(entradas, escalar("select count(*) from CONCBANCLCTO where CODIGOEMPRESA = 1" + periodo) / 100);
  EXPECT_EQ(deb, escalar("select sum(VALORLCTO) from CONCBANCLCTO where NATURLCTO = 1 and CODIGOEMPRESA = 1" + periodo));
  EXPECT_EQ(cred, escalar("select sum(VALORLCTO) from CONCBANCLCTO where NATURLCTO = -1 and CODIGOEMPRESA = 1" + periodo));
  EXPECT_GT(deb, 0);
  EXPECT_GT(cred, 0);
  ASSERT_FALSE(contas.empty());
  for (const auto& [chave, conta] : contas) {
    SCOPED_TRACE(std::to_string(chave.first) + "/" + std::to_string(chave.second));
    EXPECT_TRUE(conta.Anterior);
    const std::string onde = " from CONCBANCLCTO where CODIGOEMPRESA = 1 and CODIGOESTAB = " +
                             std::to_string(chave.first) + " and CONTACTB = " + std::to_string(chave.second);
    const std::string soma = "select sum(case when NATURLCTO = -1 then -VALORLCTO else VALORLCTO end)" + onde;
    EXPECT_EQ(conta.Primeiro, escalar(soma + " and DATALCTOBANC < '2024-07-01'"));
    EXPECT_EQ(conta.Ultimo, escalar(soma + " and DATALCTOBANC <= '2024-12-31'"));
  }
}

// The export columns a definition declares are checked when it is read:
// a column needs a name and a known kind, appears once, and a report with a
// main query exports the query's own columns.
TEST(ExportColumns, DefinitionRefusesColumnsItCannotWrite) {
  const std::string secoes = R"("sections": [{"number": 1, "height": 10}])";
  const struct {
    std::string Export, Query, Expected;
  } cases[] = {
      {R"(["VALOR:money"])", "", "coluna 'VALOR:money'"},
      {R"(["VALOR"])", "", "coluna 'VALOR'"},
      {R"([":int"])", "", "coluna ':int'"},
      {R"(["A:int", "a:text"])", "", "coluna 'a' repetida"},
      {R"([])", "", "esperada uma lista de colunas"},
      {R"(["A:int"])", "select 1 as A", "exporta as colunas da consulta"},
  };
  for (const auto& c : cases) {
    const std::string json = "{" + (c.Query.empty() ? std::string() : "\"query\": \"" + c.Query + "\", ") +
                             "\"export\": " + c.Export + ", " + secoes + "}";
    try {
      TReportDefinition::LoadFromText(json, "x.json");
      ADD_FAILURE() << json;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << json << ": " << e.what();
    }
  }
  const TReportDefinition def =
      TReportDefinition::LoadFromText(R"({"export": ["A:int", "B:float", "C:date", "D:datetime", "E:text"], )" + secoes +
                                          "}",
                                      "x.json");
  ASSERT_EQ(def.ExportColumns.size(), 5u);
  EXPECT_EQ(def.ExportColumns[1], std::make_pair(std::string("B"), std::string("float")));
  EXPECT_TRUE(TemTabelaDeExportacao(def));
}
