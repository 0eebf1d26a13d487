// What a column of the ledger's tables holds on SQLite: what its type holds
// on PostgreSQL. A new database refuses to store anything else; a database
// made otherwise that holds such a value is refused by the print that reads
// it, naming the table, the row's key and the column, never printed without
// the row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/exception.h"
#include "host/core/variant.h"
#include "host/data/connection.h"
#include "test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// One value written to one column of a new database: refused by the
// column's CHECK (named after the column and its type) or stored.
struct TValorEscrito {
  const char* Tabela;
  const char* Coluna;
  const char* Valor;  // an SQL literal
  bool Recusado;
};

// A row of each table the cases write, with its key filled, for the case's
// column to be set on.
const char* const kLinhas = R"SQL(
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB) values (1, 1);
insert into COTACAO (CODIGOMOEDA, DATACOTACAO) values (2, '2024-06-14');
insert into TABELARATEIO (CODIGOEMPRESA, CONTACTB, CODIGOCENTROCUSTO) values (1, 1, 1);
insert or ignore into SALDOCTBTOTAL (CODIGOEMPRESA) values (1);
)SQL";

const TValorEscrito kValores[] = {
    // A date: a real day, written 'aaaa-mm-dd', from year 1 on.
    {"LCTOCTB", "DATALCTOCTB", "'2024-06-14'", false},
    {"LCTOCTB", "DATALCTOCTB", "'2024-02-29'", false},
    {"LCTOCTB", "DATALCTOCTB", "'0001-01-01'", false},
    {"LCTOCTB", "DATALCTOCTB", "null", false},
    {"LCTOCTB", "DATALCTOCTB", "'abc'", true},
    {"LCTOCTB", "DATALCTOCTB", "'15/06/2024'", true},
    {"LCTOCTB", "DATALCTOCTB", "20240614", true},
    {"LCTOCTB", "DATALCTOCTB", "'20240614'", true},
    {"LCTOCTB", "DATALCTOCTB", "'2024-02-30'", true},
    {"LCTOCTB", "DATALCTOCTB", "'2023-02-29'", true},
    {"LCTOCTB", "DATALCTOCTB", "'2024-13-01'", true},
    {"LCTOCTB", "DATALCTOCTB", "'2024-6-1'", true},
    {"LCTOCTB", "DATALCTOCTB", "'2024-06-14 10:30:00'", true},
    {"LCTOCTB", "DATALCTOCTB", "' 2024-06-14'", true},
    {"LCTOCTB", "DATALCTOCTB", "'0000-01-01'", true},
    {"LCTOCTB", "DATALCTOCTB", "''", true},
    {"LCTOCTB", "DATALCTOCTB", "2460475.5", true},
    {"LCTOCTB", "DATALCTOCTB", "x'323032342d30362d3134'", true},
    // A date and time: a real day, with or without a time.
    {"LCTOCTB", "DATAHORALCTOCTB", "'2024-06-14 10:30:00'", false},
    {"LCTOCTB", "DATAHORALCTOCTB", "'2024-06-14'", false},
    {"LCTOCTB", "DATAHORALCTOCTB", "'2024-06-31 10:30:00'", true},
    {"LCTOCTB", "DATAHORALCTOCTB", "'ontem'", true},
    // An amount of NUMERIC(15,2): a number up to 9.999.999.999.999,99 either way.
    {"LCTOCTB", "VALORLCTOCTB", "9999999999999.99", false},
    {"LCTOCTB", "VALORLCTOCTB", "-9999999999999.99", false},
    {"LCTOCTB", "VALORLCTOCTB", "'1234.56'", false},
    {"LCTOCTB", "VALORLCTOCTB", "0", false},
    {"LCTOCTB", "VALORLCTOCTB", "null", false},
    {"LCTOCTB", "VALORLCTOCTB", "'1.234,56'", true},
    {"LCTOCTB", "VALORLCTOCTB", "'12,50'", true},
    {"LCTOCTB", "VALORLCTOCTB", "'abc'", true},
    {"LCTOCTB", "VALORLCTOCTB", "''", true},
    {"LCTOCTB", "VALORLCTOCTB", "10000000000000", true},
    {"LCTOCTB", "VALORLCTOCTB", "-10000000000000", true},
    {"LCTOCTB", "VALORLCTOCTB", "1e18", true},
    {"LCTOCTB", "VALORLCTOCTB", "'1e400'", true},
    {"LCTOCTB", "VALORLCTOCTB", "x'01'", true},
    // No decimal past the scale (which PostgreSQL would round away as it
    // stored the amount), told at 15 significant digits: a sum of reals
    // that are cents is cents.
    {"LCTOCTB", "VALORLCTOCTB", "0.29", false},
    {"LCTOCTB", "VALORLCTOCTB", "0.1 + 0.2", false},
    {"LCTOCTB", "VALORLCTOCTB", "56483.34", false},
    {"LCTOCTB", "VALORLCTOCTB", "1234.56 + 0.01", false},
    {"LCTOCTB", "VALORLCTOCTB", "1.005", true},
    {"LCTOCTB", "VALORLCTOCTB", "56483.34 + 0.005", true},
    {"LCTOCTB", "VALORLCTOCTB", "-0.125", true},
    {"LCTOCTB", "VALORLCTOCTB", "'12.001'", true},
    {"LCTOCTB", "VALORLCTOCTB", "123456789012.345", true},
    // Another scale: NUMERIC(7,4) and NUMERIC(18,2).
    {"TABELARATEIO", "PERCRATEIO", "999.9999", false},
    {"TABELARATEIO", "PERCRATEIO", "12.3456", false},
    {"TABELARATEIO", "PERCRATEIO", "12.34565", true},
    {"TABELARATEIO", "PERCRATEIO", "1000", true},
    {"SALDOCTBTOTAL", "VALORDEB", "99999999999999.99", false},
    {"SALDOCTBTOTAL", "VALORDEB", "1e17", true},
    // The stored sums' tables, which the triggers write at every entry,
    // check the magnitude alone (the triggers round each sum to cents).
    {"SALDOCTBTOTAL", "VALORDEB", "1234567.891", false},
    // A whole number of 32 bits.
    {"LCTOCTB", "CODIGOHISTCTB", "2147483647", false},
    {"LCTOCTB", "CODIGOHISTCTB", "-2147483648", false},
    {"LCTOCTB", "CODIGOHISTCTB", "'42'", false},
    {"LCTOCTB", "CODIGOHISTCTB", "3.0", false},
    {"LCTOCTB", "CODIGOHISTCTB", "null", false},
    {"LCTOCTB", "CODIGOHISTCTB", "'abc'", true},
    {"LCTOCTB", "CODIGOHISTCTB", "1.5", true},
    {"LCTOCTB", "CODIGOHISTCTB", "'1.5'", true},
    {"LCTOCTB", "CODIGOHISTCTB", "2147483648", true},
    {"LCTOCTB", "CODIGOHISTCTB", "-2147483649", true},
    {"LCTOCTB", "CODIGOHISTCTB", "1e308", true},
    {"LCTOCTB", "CODIGOHISTCTB", "''", true},
    // A real number.
    {"COTACAO", "VALORCOTACAO", "5.2512", false},
    {"COTACAO", "VALORCOTACAO", "'5.2512'", false},
    {"COTACAO", "VALORCOTACAO", "'5,2512'", true},
};

}  // namespace

// Each value is written to its column of a new database: refused, naming
// the column and its type, exactly where PostgreSQL's type refuses it, or
// stored; a refused write leaves the row as it was.
TEST(ColumnKinds, TheSchemaRefusesWhatTheColumnsTypeDoesNotHold) {
  TempDir t;
  auto conn = CreateSchemaDb(t / "novo.sqlite");
  conn->ExecuteScript(kLinhas);
  for (const TValorEscrito& c : kValores) {
    const std::string caso = std::string(c.Tabela) + "." + c.Coluna + " = " + c.Valor;
    auto tipo = conn->Query("select type from pragma_table_info(:pTabela) where name = :pColuna",
                            VarArrayOf({Variant(c.Tabela), Variant(c.Coluna)}));
    ASSERT_FALSE(tipo->Eof()) << caso;
    const std::string restricao = std::string(c.Coluna) + " " + tipo->Fields(0)->AsString();
    std::string erro;
    try {
      conn->Execute("update " + std::string(c.Tabela) + " set " + c.Coluna + " = " + c.Valor, Variant());
    } catch (const Exception& e) {
      erro = e.Message;
    }
    if (c.Recusado)
      EXPECT_NE(erro.find("CHECK constraint failed: " + restricao), std::string::npos) << caso << ": " << erro;
    else
      EXPECT_EQ(erro, "") << caso;
    // The value stored is the one written, or null again after a refusal.
    auto lido = conn->Query("select " + std::string(c.Coluna) + " is " + (c.Recusado ? "null" : c.Valor) + " from " +
                                c.Tabela,
                            Variant());
    EXPECT_EQ(lido->Fields(0)->AsInteger(), 1) << caso;
    conn->Execute("update " + std::string(c.Tabela) + " set " + c.Coluna + " = null", Variant());
  }
}

// A database made otherwise (the columns' checks bypassed) holding a value
// of another kind where a print reads entries: the print stops with status
// 1 and one line naming the value, the table, the row's key and the column,
// and writes nothing; before, the entry was dropped from the print or the
// print failed on a date or number naming nothing.
TEST(ColumnKinds, AValueNotOfItsColumnsKindIsRefusedNamingWhereItIs) {
  TempDir t;
  const std::string base = CopiaDoDemo(t, "base.sqlite", 1, 300);
  // The entry changed: company 1's first of June 2024 with both sides.
  std::string chave;
  {
    auto k = OpenConnection(base)->Query(
        "select min(CHAVELCTOCTB) from LCTOCTB where CODIGOEMPRESA = 1 and DATALCTOCTB between '2024-06-01' and "
        "'2024-06-30' and CONTACTBDEB is not null and CONTACTBCRED is not null",
        Variant());
    chave = k->Fields(0)->AsString();
  }
  ASSERT_FALSE(chave.empty());
  const std::string entrada = "update LCTOCTB set %s where CODIGOEMPRESA = 1 and CHAVELCTOCTB = " + chave;
  struct TCaso {
    std::string Alteracao;  // the SET clause of the entry's update, or a whole statement
    std::vector<const char*> Modulos;
    std::string Esperado;
  } casos[] = {
      {"DATALCTOCTB = '2024-06-31'", {"nRptJournal", "nRptLedger"},
       "Valor '2024-06-31' em LCTOCTB, chave (1, " + chave + "), coluna DATALCTOCTB não é uma data (aaaa-mm-dd)"},
      {"DATALCTOCTB = '2024-06-15x'", {"nRptJournal", "nRptLedger"},
       "Valor '2024-06-15x' em LCTOCTB, chave (1, " + chave + "), coluna DATALCTOCTB não é uma data (aaaa-mm-dd)"},
      {"CHAVELCTOCTB = 'abc'", {"nRptJournal", "nRptLedger"},
       "Valor 'abc' em LCTOCTB, chave (1, abc), coluna CHAVELCTOCTB não é um número inteiro"},
      {"VALORLCTOCTB = '1.234,56'", {"nRptJournal", "nRptLedger"},
       "Valor '1.234,56' em LCTOCTB, chave (1, " + chave + "), coluna VALORLCTOCTB não é um número"},
      // The natures of the chart's groups, read by every balance.
      {"update CFGPLANOESPEC set NATURGRUPO2 = 1e308 where CODIGOEMPRESA = 1", {"nRptTrialBalances", "nRptLedger"},
       "Valor 1e+308 em CFGPLANOESPEC, chave 1, coluna NATURGRUPO2 não é um número inteiro"},
      {"update CFGPLANOESPEC set NATURGRUPO2 = 'abc' where CODIGOEMPRESA = 1", {"nRptTrialBalances"},
       "Valor 'abc' em CFGPLANOESPEC, chave 1, coluna NATURGRUPO2 não é um número inteiro"},
      {"update CFGPLANOESPEC set NATURGRUPO2 = 2.5 where CODIGOEMPRESA = 1", {"nRptTrialBalances"},
       "Valor 2.5 em CFGPLANOESPEC, chave 1, coluna NATURGRUPO2 não é um número inteiro"},
  };
  for (const TCaso& c : casos) {
    const std::string db = t / "alterado.sqlite";
    std::filesystem::copy_file(base, db, std::filesystem::copy_options::overwrite_existing);
    std::string sql = c.Alteracao;
    if (sql.rfind("update ", 0) != 0) sql = entrada.substr(0, entrada.find("%s")) + sql + entrada.substr(entrada.find("%s") + 2);
    EscreverSemChecagens(db, sql);
    for (const char* m : c.Modulos) {
      const std::string saida = t / "saida.txt";
      const CmdResult r = RunCmd(Nrw() + " print " + m + " --db " + Quote(db) +
                                 " -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024 "
                                 "--date 13/12/2026 -o " + Quote(saida));
      EXPECT_EQ(r.Status, 1) << m << " " << c.Alteracao << ": " << r.Err;
      EXPECT_EQ(r.Err, c.Esperado + ": corrija o valor antes de imprimir.\n") << m << " " << c.Alteracao;
      EXPECT_FALSE(std::filesystem::exists(saida)) << m << " " << c.Alteracao;
    }
  }
}

// The demo generator writes its rows without the columns' checks (they hold
// by construction): SQLite's quick_check, which evaluates every CHECK of
// every row, finds none broken, and the connection refuses a value of
// another kind again once the load is done.
TEST(ColumnKinds, TheDemoLedgerHoldsWhatItsColumnsHold) {
  TempDir t;
  auto conn = OpenConnection(t / "demo.sqlite", true);
  TDemoOptions o;
  o.Companies = 3;
  o.Entries = 3000;
  GenerateDemoData(*conn, o);
  auto verificacao = conn->Query("PRAGMA quick_check", Variant());
  EXPECT_EQ(verificacao->Fields(0)->AsString(), "ok");
  EXPECT_THROW(conn->Execute("update LCTOCTB set DATALCTOCTB = '2024-02-30' where CODIGOEMPRESA = 1", Variant()),
               Exception);
}
