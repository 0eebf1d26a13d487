// What a column of the ledger's tables holds on SQLite: what nrw reads as a
// value of the column's type. A new database refuses to store anything
// else; a database
// made otherwise that holds such a value is refused by the print that reads
// it, naming the table, the row's key and the column, never printed without
// the row.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/core/variant.h"
#include "host/data/connection.h"
#include "test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// One value written to one column of a new database: refused by the
// column's CHECK (named after the column, or the table's columns of its
// type, and the type) or stored.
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
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB) values (1, 1);
insert into SALDOCTB (CODIGOEMPRESA, CONTACTB, CODIGOESTAB, DATASALDO, TIPOLANCAMENTO) values (1, 1, 0, '2024-01-01', 'SI');
)SQL";

const TValorEscrito kValores[] = {
    // A date: a real day, written 'aaaa-mm-dd', from year 1 on.
    {"LCTOCTB", "DATALCTOCTB", "'2024-06-14'", false},
    {"LCTOCTB", "DATALCTOCTB", "'2024-02-29'", false},
    {"LCTOCTB", "DATALCTOCTB", "'0001-01-01'", false},
    {"LCTOCTB", "DATALCTOCTB", "'1899-12-29'", false},
    {"LCTOCTB", "DATALCTOCTB", "'1582-10-10'", false},
    {"LCTOCTB", "DATALCTOCTB", "'1900-02-29'", true},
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
    // An opening balance of SALDOCTB, which other programs write (the
    // rows of kind 'LN' are the triggers'): the magnitude alone, as the
    // stored sums beside it.
    {"SALDOCTB", "VALORDEB", "9999999999999.99", false},
    {"SALDOCTB", "VALORDEB", "1e14", true},
    {"SALDOCTB", "VALORDEB", "'abc'", true},
    {"SALDOCTB", "VALORDEB", "1234567.891", false},
    // A whole number of 32 bits, in the entries' tables.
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
    {"LCTOCTB", "CODIGOHISTCTB", "x'01'", true},
    // A whole number, in the other tables (one check for all of a table's
    // whole-number columns; one beyond 32 bits is refused by the print that
    // reads it, as in a database made otherwise).
    {"PLANOESPEC", "TIPOCONTA", "42", false},
    {"PLANOESPEC", "TIPOCONTA", "'42'", false},
    {"PLANOESPEC", "TIPOCONTA", "-2147483648", false},
    {"PLANOESPEC", "TIPOCONTA", "3.0", false},
    {"PLANOESPEC", "TIPOCONTA", "null", false},
    {"PLANOESPEC", "TIPOCONTA", "2147483648", false},
    {"PLANOESPEC", "TIPOCONTA", "'abc'", true},
    {"PLANOESPEC", "TIPOCONTA", "''", true},
    {"PLANOESPEC", "TIPOCONTA", "'null'", true},
    {"PLANOESPEC", "TIPOCONTA", "1.5", true},
    {"PLANOESPEC", "TIPOCONTA", "'1.5'", true},
    {"PLANOESPEC", "TIPOCONTA", "-0.5", true},
    {"PLANOESPEC", "TIPOCONTA", "1e308", true},
    {"PLANOESPEC", "TIPOCONTA", "1e999", true},
    {"PLANOESPEC", "TIPOCONTA", "-1e999", true},
    {"PLANOESPEC", "TIPOCONTA", "x'01'", true},
    // A real number.
    {"COTACAO", "VALORCOTACAO", "5.2512", false},
    {"COTACAO", "VALORCOTACAO", "'5.2512'", false},
    {"COTACAO", "VALORCOTACAO", "'5,2512'", true},
};

// The name of the check of `coluna` (declared `tipo`) in `tabela`: its own,
// "COLUNA TIPO", or the table's, "A B C INTEGER", that names it among
// others.
std::string Restricao(TnConnection& conn, const std::string& tabela, const std::string& coluna,
                      const std::string& tipo) {
  auto q = conn.Query("select sql from sqlite_master where name = :pTabela", VarArrayOf({Variant(tabela)}));
  const std::string sql = q->Fields(0)->AsString();
  for (std::size_t at = sql.find("CONSTRAINT \""); at != std::string::npos; at = sql.find("CONSTRAINT \"", at + 1)) {
    const std::size_t ini = at + 12, fim = sql.find('"', ini);
    const std::string nome = sql.substr(ini, fim - ini);
    if (nome.size() > tipo.size() && nome.compare(nome.size() - tipo.size(), tipo.size(), tipo) == 0 &&
        (" " + nome + " ").find(" " + coluna + " ") != std::string::npos)
      return nome;
  }
  return coluna + " " + tipo;
}

}  // namespace

// Each value is written to its column of a new database: refused, naming
// the column and its type, where nrw does not read it as a value of that
// type, or stored; a refused write leaves the row as it was, and a date
// stored is read back by nrw as the day written (before 1900 too). The rule
// is nrw's, stricter than PostgreSQL's input in places: PostgreSQL stores
// '2024-6-1', ' 2024-06-14', '20240614' and '2024-06-14 10:30:00' in a DATE
// and 1.5 in an INTEGER (as 2), which are refused here. A whole number
// beyond 32 bits, outside the entries' tables, is stored and refused when
// read (AValueNotOfItsColumnsKindIsRefusedNamingWhereItIs).
TEST(ColumnKinds, TheSchemaRefusesWhatTheColumnsTypeDoesNotHold) {
  TempDir t;
  auto conn = CreateSchemaDb(t / "novo.sqlite");
  conn->ExecuteScript(kLinhas);
  for (const TValorEscrito& c : kValores) {
    const std::string caso = std::string(c.Tabela) + "." + c.Coluna + " = " + c.Valor;
    auto tipo = conn->Query("select type from pragma_table_info(:pTabela) where name = :pColuna",
                            VarArrayOf({Variant(c.Tabela), Variant(c.Coluna)}));
    ASSERT_FALSE(tipo->Eof()) << caso;
    const std::string restricao = Restricao(*conn, c.Tabela, c.Coluna, tipo->Fields(0)->AsString());
    std::string erro;
    try {
      conn->Execute("update " + std::string(c.Tabela) + " set " + c.Coluna + " = " + c.Valor, Variant());
    } catch (const Exception& e) {
      erro = e.Message;
    }
    // Bytes are refused by the check's function itself, before it answers.
    if (c.Recusado && std::string(c.Valor).rfind("x'", 0) == 0 && restricao.find(" INTEGER") != std::string::npos &&
        restricao != std::string(c.Coluna) + " INTEGER")
      EXPECT_NE(erro.find("JSON cannot hold BLOB values"), std::string::npos) << caso << ": " << erro;
    else if (c.Recusado)
      EXPECT_NE(erro.find("CHECK constraint failed: " + restricao), std::string::npos) << caso << ": " << erro;
    else
      EXPECT_EQ(erro, "") << caso;
    // The value stored is the one written, or null again after a refusal.
    auto lido = conn->Query("select " + std::string(c.Coluna) + " is " + (c.Recusado ? "null" : c.Valor) + " from " +
                                c.Tabela,
                            Variant());
    EXPECT_EQ(lido->Fields(0)->AsInteger(), 1) << caso;
    if (!c.Recusado && restricao.find(" DATE") != std::string::npos && std::string(c.Valor) != "null") {
      auto data = conn->Query("select " + std::string(c.Coluna) + " from " + c.Tabela, Variant());
      EXPECT_EQ("'" + FormatDateTime("yyyy-mm-dd", data->Fields(0)->AsDateTime()) + "'", c.Valor) << caso;
    }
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
      // A whole number beyond 32 bits, which this table's check lets by:
      // refused for its size.
      {"update CFGPLANOESPEC set NATURGRUPO2 = 2147483648 where CODIGOEMPRESA = 1", {"nRptTrialBalances"},
       "Valor 2147483648 em CFGPLANOESPEC, chave 1, coluna NATURGRUPO2 não é um número inteiro de 32 bits (de "
       "-2147483648 a 2147483647)"},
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

namespace {

// A damaged value of the demo ledger and what each module that reads it
// answers: the one refusal naming the value, the table, the row's key and the
// column (`Esperado`, "" for a print of the same figures as the undamaged
// ledger's). The entries damaged are company 1's first entry of 2024 with a
// cash account on the other side (so that the cash book reads it as a
// counterpart): KDEB has the cash account on the credit side, KCRED on the
// debit side; "%K" stands for the entry's key, "%M" for its month (yyyymm)
// and "%F" for its branch.
struct TDano {
  const char* Nome;
  const char* Sql;
  int Empresa;  // the company whose prints read it
  std::vector<std::pair<const char*, std::string>> Modulos;
};

// The parameters of a module's print of the company over 2024, as far as
// the module declares them; the entry differences over every day (the
// opening balances lie before 2024).
std::string Parametros(const std::string& modulo, int empresa) {
  const std::string e = " -p pCodigoEmpresa=" + std::to_string(empresa);
  if (modulo == "nRptStandardChartWithoutBalance") return "";
  if (modulo == "nRptOpeningBalances" || modulo == "nRptEntryDifferences") return e;
  if (modulo == "nRptBalanceSheet") return e + " -p pDataFinal=31/12/2024";
  return e + " -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024";
}

const std::string kRecusa = ": corrija o valor antes de imprimir.";
const std::string kForaDoPlano = " não é uma conta do plano de contas da empresa: corrija o lançamento ou o plano de contas "
                                 "antes de imprimir.";

std::string Substituir(std::string s, const std::string& de, const std::string& para) {
  for (std::size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + para.size())) s.replace(p, de.size(), para);
  return s;
}

}  // namespace

// Every module that reads a damaged value of the ledger (a database another
// program wrote, past the columns' checks) ends with the same refusal naming
// it, or, where it reads only what stands for it (stored sums that count an
// entry on its day), prints the figures of the undamaged ledger: no module
// leaves part of an entry out in silence. Before, the journal dropped an
// entry's side whose account was not a whole number of the chart (status 0,
// the day unbalanced), the ledger named the other column and no key, a day
// stored with a time was printed twice or left out, an opening balance that
// was no number counted as 0 and made a difference that does not exist, a
// branch's start of activity written dd/mm/aaaa emptied the journal (status
// 3), and a number beyond 32 bits was printed cut or refused naming nothing.
TEST(ColumnKinds, EveryModuleReadingADamagedValueRefusesItByName) {
  TempDir t;
  const std::string base = CopiaDoDemo(t, "base.sqlite", 4, 400);
  struct TEntrada {
    std::string Chave, Mes, Filial;
  };
  auto entrada = [&](const char* caixa, const char* outro) {
    auto k = OpenConnection(base)->Query(
        std::string("select CHAVELCTOCTB, DATALCTOCTB, CODIGOESTAB from LCTOCTB where CODIGOEMPRESA = 1 and "
                    "DATALCTOCTB between '2024-01-01' and '2024-12-30' and ") +
            caixa + " in (1102, 1103) and " + outro + " is not null order by CHAVELCTOCTB limit 1",
        Variant());
    EXPECT_FALSE(k->Eof());
    const std::string data = k->Fields(1)->AsString();  // dd/mm/aaaa
    return TEntrada{k->Fields(0)->AsString(), data.substr(6, 4) + data.substr(3, 2), k->Fields(2)->AsString()};
  };
  const TEntrada deb = entrada("CONTACTBCRED", "CONTACTBDEB"), cred = entrada("CONTACTBDEB", "CONTACTBCRED");
  const std::string lcto = "LCTOCTB, chave (1, %K), coluna ";
  // The same answer from each of the modules.
  using TModulos = std::vector<std::pair<const char*, std::string>>;
  auto mesma = [](const std::string& m, std::initializer_list<const char*> modulos, TModulos outros = {}) {
    for (const char* modulo : modulos) outros.emplace_back(modulo, m);
    return outros;
  };
  const std::initializer_list<const char*> lancamentos = {"nRptJournal", "nRptLedger", "nRptEntryCheck",
                                                          "nRptCashBook", "nRptTrialBalanceCashFlow"};
  // An entry's account that is not a whole number of 32 bits: every module
  // that reads the entries or their stored sums (the trial balance) names it
  // in the entry, where the check of the rows a print reads finds it first;
  // a whole number is refused for its size.
  const std::string de32 = " de 32 bits (de -2147483648 a 2147483647)";
  auto numa = [&](const std::string& valor, const std::string& coluna) {
    const std::string v = valor[0] == '\'' ? valor.substr(1, valor.size() - 2) : valor;
    const std::string tamanho = v.find_first_not_of("-0123456789") == std::string::npos ? de32 : "";
    const std::string m = "Valor " + valor + " em " + lcto + coluna + " não é um número inteiro" + tamanho + kRecusa;
    return mesma(m, lancamentos, {{"nRptTrialBalances", m}});
  };
  const std::string naoData = " não é uma data (aaaa-mm-dd)" + kRecusa;
  const std::string implantado = "em SALDOIMPLANTADO, chave (3, 1, 1, 1212, 2022-12-31), coluna ";
  const std::initializer_list<const char*> implantados = {"nRptEntryDifferences", "nRptOpeningBalances",
                                                          "nRptTrialBalances", "nRptLedger"};
  const std::string filial = "Valor '%V' em ESTAB, chave (4, 2), coluna DATAINICIOATIV" + naoData;
  const std::vector<TDano> danos = {
      {"CONTACTBDEB texto", "update LCTOCTB set CONTACTBDEB = 'abc' where CODIGOEMPRESA = 1 and CHAVELCTOCTB = KDEB", 1,
       numa("'abc'", "CONTACTBDEB")},
      {"CONTACTBDEB fração", "update LCTOCTB set CONTACTBDEB = 1105.5 where CODIGOEMPRESA = 1 and CHAVELCTOCTB = KDEB", 1,
       numa("1105.5", "CONTACTBDEB")},
      {"CONTACTBDEB além de 32 bits",
       "update LCTOCTB set CONTACTBDEB = 99999999999 where CODIGOEMPRESA = 1 and CHAVELCTOCTB = KDEB", 1,
       numa("99999999999", "CONTACTBDEB")},
      {"CONTACTBCRED texto", "update LCTOCTB set CONTACTBCRED = 'xyz' where CODIGOEMPRESA = 1 and CHAVELCTOCTB = KCRED", 1,
       numa("'xyz'", "CONTACTBCRED")},
      // A day with a time, on the period's last day: read, and refused, by
      // whatever reads the day; the stored sums count it on its day.
      {"DATALCTOCTB com hora",
       "update LCTOCTB set DATALCTOCTB = '2024-12-31 10:30:00' where CODIGOEMPRESA = 1 and CHAVELCTOCTB = KDEB", 1,
       mesma("Valor '2024-12-31 10:30:00' em " + lcto + "DATALCTOCTB" + naoData,
             {"nRptJournal", "nRptLedger", "nRptEntryCheck", "nRptCashBook"},
             {{"nRptTrialBalances", ""}, {"nRptTrialBalanceCashFlow", ""}})},
      // An account the chart does not hold: every module that maps the
      // entries to the chart names the entry and the account (the cash book
      // where it heads the counterparts); the listing of the entries prints
      // the code as it stands.
      {"CONTACTBDEB fora do plano",
       "update LCTOCTB set CONTACTBDEB = 77777 where CODIGOEMPRESA = 1 and CHAVELCTOCTB = KDEB", 1,
       mesma("Valor 77777 em " + lcto + "CONTACTBDEB" + kForaDoPlano,
             {"nRptJournal", "nRptLedger", "nRptTrialBalances", "nRptBalanceSheet", "nRptTrialBalanceCashFlow",
              "nRptCashBook -p pEmiteContraPart=1"})},
      {"VALORSALDO texto", "update SALDOIMPLANTADO set VALORSALDO = 'abc' where CODIGOEMPRESA = 3 and CONTACTB = 1212", 3,
       mesma("Valor 'abc' " + implantado + "VALORSALDO não é um número" + kRecusa, implantados)},
      {"NATUREZASALDO texto",
       "update SALDOIMPLANTADO set NATUREZASALDO = 'abc' where CODIGOEMPRESA = 3 and CONTACTB = 1212", 3,
       mesma("Valor 'abc' " + implantado + "NATUREZASALDO não é um número inteiro" + kRecusa, implantados)},
      {"DATAINICIOATIV dd/mm/aaaa",
       "update ESTAB set DATAINICIOATIV = '15/06/2024' where CODIGOEMPRESA = 4 and CODIGOESTAB = 2", 4,
       {{"nRptJournal", Substituir(filial, "%V", "15/06/2024")}}},
      {"DATAINICIOATIV texto", "update ESTAB set DATAINICIOATIV = 'abc' where CODIGOEMPRESA = 4 and CODIGOESTAB = 2", 4,
       {{"nRptJournal", Substituir(filial, "%V", "abc")}}},
      {"EMITIRBALANCO além de 32 bits",
       "update PLANOPADRAO set EMITIRBALANCO = '-9223372036854775808' where CODIGOPADRAO = 1 and CONTACTB = 1000", 1,
       {{"nRptStandardChartWithoutBalance",
         "Valor -9223372036854775808 em PLANOPADRAO, chave (1, 1000), coluna EMITIRBALANCO não é um número inteiro" +
             de32 + kRecusa}}},
  };
  auto imprimir = [&](const std::string& db, const std::string& modulo, int empresa, const std::string& saida) {
    std::filesystem::remove(saida);
    return RunCmd(Nrw() + " print " + modulo + " --db " + Quote(db) + Parametros(modulo, empresa) +
                  " --date 13/12/2026 -o " + Quote(saida));
  };
  for (const TDano& d : danos) {
    SCOPED_TRACE(d.Nome);
    const std::string db = t / "alterado.sqlite";
    std::filesystem::copy_file(base, db, std::filesystem::copy_options::overwrite_existing);
    EscreverSemChecagens(db, Substituir(Substituir(d.Sql, "KDEB", deb.Chave), "KCRED", cred.Chave));
    const TEntrada& e = std::string(d.Sql).find("KCRED") != std::string::npos ? cred : deb;
    for (const auto& [modulo, esperado] : d.Modulos) {
      SCOPED_TRACE(modulo);
      const std::string saida = t / "saida.txt";
      const CmdResult r = imprimir(db, modulo, d.Empresa, saida);
      if (esperado.empty()) {
        // The same figures as the undamaged ledger.
        EXPECT_EQ(r.Status, 0) << r.Err;
        const std::string impresso = ReadFile(saida);
        EXPECT_EQ(imprimir(base, modulo, d.Empresa, saida).Status, 0);
        EXPECT_EQ(impresso, ReadFile(saida));
        continue;
      }
      // The refusal is the run's one message (the debit-and-credit trial
      // balance, which would go on with the next company, stops too).
      EXPECT_EQ(r.Status, 1) << r.Err;
      const std::string m = Substituir(Substituir(Substituir(esperado, "%K", e.Chave), "%M", e.Mes), "%F", e.Filial);
      EXPECT_EQ(r.Err, m + "\n");
      EXPECT_FALSE(std::filesystem::exists(saida));
    }
  }
}

// On PostgreSQL, which holds an account missing from the chart (and no value
// of another kind), the modules answer it with the same refusal.
TEST(ColumnKinds, AnAccountMissingFromTheChartIsRefusedAlikeOnPostgreSQL) {
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  TempDir t;
  const std::string lite = CopiaDoDemo(t, "base.sqlite", 4, 400);
  PgSchema schema("nrwcolunas");
  TDemoOptions o;
  o.Companies = 4;
  o.Entries = 400;
  GenerateDemoDatabase(schema.Uri(), o);
  const std::string chave = OpenConnection(lite)
                                ->Query("select min(CHAVELCTOCTB) from LCTOCTB where CODIGOEMPRESA = 1 and DATALCTOCTB "
                                        "between '2024-01-01' and '2024-12-31' and CONTACTBCRED is not null",
                                        Variant())
                                ->Fields(0)
                                ->AsString();
  const std::string sql = "update LCTOCTB set CONTACTBDEB = 77777 where CODIGOEMPRESA = 1 and CHAVELCTOCTB = " + chave;
  EscreverSemChecagens(lite, sql);
  OpenConnection(schema.Uri())->ExecuteScript(sql);
  for (const char* m : {"nRptJournal", "nRptLedger", "nRptTrialBalances"}) {
    SCOPED_TRACE(m);
    std::vector<CmdResult> r;
    for (const std::string& db : {lite, schema.Uri()})
      r.push_back(RunCmd(Nrw() + " print " + m + " --db " + Quote(db) +
                         " -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024 --date 13/12/2026 "
                         "-o " + Quote(t / "saida.txt")));
    EXPECT_EQ(r[0].Status, 1);
    EXPECT_EQ(r[0].Err, "Valor 77777 em LCTOCTB, chave (1, " + chave + "), coluna CONTACTBDEB" + kForaDoPlano + "\n");
    EXPECT_EQ(r[1].Status, r[0].Status);
    EXPECT_EQ(r[1].Err, r[0].Err);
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
