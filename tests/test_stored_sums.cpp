// Entries written by any means reach every report at once: the stored daily
// and monthly sums follow plain SQL inserts, updates and deletes on both
// engines (triggers on LCTOCTB), and a print reads one snapshot while a
// writer goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

#include "db/demo_generator.h"
#include "db/stored_sums.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/data/sqlite_steps.h"
#include "host/providers/calculosaldoctb.h"
#include "host/providers/dmpowerparam.h"
#include "tests/mgmt_sums_check.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

int64_t Centavos(double v) { return std::llround(v * 100.0); }

// A demo ledger on one engine: a SQLite file or a PostgreSQL schema.
struct TDemo {
  explicit TDemo(const std::string& engine, int empresas = 2, int64_t lancamentos = 3000) {
    TDemoOptions o;
    o.Companies = empresas;
    o.Entries = lancamentos;
    o.Seed = 7;
    if (engine == "postgresql") {
      Pg = std::make_unique<PgSchema>("nrwsomas");
      Uri = Pg->Uri();
    } else {
      Uri = Dir / "demo.sqlite";
    }
    GenerateDemoDatabase(Uri, o);
  }
  TempDir Dir;
  std::unique_ptr<PgSchema> Pg;
  std::string Uri;
};

bool SemPostgres(const std::string& engine) { return engine == "postgresql" && !PgSchema::Available(); }

int64_t Inteiro(TnConnection& c, const std::string& sql) {
  auto ds = c.Query(sql, Variant());
  return ds->IsEmpty() || ds->Fields(0)->IsNull() ? 0 : ds->Fields(0)->AsLargeInt();
}

// Nine copies of the rows of an entries table (LCTOCTB or LCTOGER) under
// keys of their own (the key plus 100,000,000 times the copy), of the rows
// that meet `condicao` when one is given (a condition on the table's own
// columns, the same for an entry and its parts).
void CopiarNoveVezes(TnConnection& c, const std::string& tabela, const std::string& condicao = "") {
  std::string colunas, copia;
  auto ds = c.Query("select name from pragma_table_info('" + tabela + "')", Variant());
  for (; !ds->Eof(); ds->Next()) {
    const std::string n = ds->Fields(0)->AsString();
    colunas += (colunas.empty() ? "" : ", ") + n;
    copia += std::string(copia.empty() ? "" : ", ") + (n == "CHAVELCTOCTB" ? "CHAVELCTOCTB + :pVez * 100000000" : n);
  }
  for (int vez = 1; vez <= 9; ++vez)
    c.Execute("insert into " + tabela + " (" + colunas + ") select " + copia + " from " + tabela +
                  " where CHAVELCTOCTB < 100000000" + (condicao.empty() ? "" : " and " + condicao),
              Variant(vez));
}

// Rows of the stored sums that differ from the sums of the entries computed
// here from LCTOCTB alone (missing, extra or off by a cent), both tables.
int64_t DiferencasSomas(TnConnection& c) {
  const std::string lados =
      "select CODIGOEMPRESA as E, CONTACTBDEB as C, coalesce(CODIGOESTAB, 0) as B, DATALCTOCTB as D, VALORLCTOCTB as VD, "
      "0 as VC from LCTOCTB where CONTACTBDEB is not null and VALORLCTOCTB <> 0 union all "
      "select CODIGOEMPRESA, CONTACTBCRED, coalesce(CODIGOESTAB, 0), DATALCTOCTB, 0, VALORLCTOCTB from LCTOCTB "
      "where CONTACTBCRED is not null and VALORLCTOCTB <> 0";
  const std::string mes = "cast(substr(cast(D as varchar(10)), 1, 4) as integer) * 100 + "
                          "cast(substr(cast(D as varchar(10)), 6, 2) as integer)";
  const int64_t diarias = Inteiro(
      c, "select count(*) from (select E, C, B, D, sum(VD) as VD, sum(VC) as VC from (" + lados +
             ") X group by E, C, B, D having sum(VD) <> 0 or sum(VC) <> 0) A full join (select * from SALDOCTB "
             "where TIPOLANCAMENTO = 'LN') S on S.CODIGOEMPRESA = A.E and S.CONTACTB = A.C and S.CODIGOESTAB = A.B and "
             "S.DATASALDO = A.D where A.E is null or S.CODIGOEMPRESA is null or abs(S.VALORDEB - A.VD) > 0.004 or "
             "abs(S.VALORCRED - A.VC) > 0.004");
  const int64_t mensais = Inteiro(
      c, "select count(*) from (select E, C, B, " + mes + " as M, sum(VD) as VD, sum(VC) as VC from (" + lados +
             ") X group by E, C, B, " + mes + " having sum(VD) <> 0 or sum(VC) <> 0) A full join SALDOCTBMENSAL S "
             "on S.CODIGOEMPRESA = A.E and S.CONTACTB = A.C and S.CODIGOESTAB = A.B and S.MESSALDO = A.M "
             "where A.E is null or S.CODIGOEMPRESA is null or abs(S.VALORDEB - A.VD) > 0.004 or "
             "abs(S.VALORCRED - A.VC) > 0.004");
  // The per-company count of entries and totals of the sides the sums hold
  // (a company whose entries are all gone may keep a row of zeros).
  const std::string totais =
      "select CODIGOEMPRESA as E, count(*) as N, sum(case when CONTACTBDEB is not null and DATALCTOCTB is not null "
      "then coalesce(VALORLCTOCTB, 0) else 0 end) as VD, sum(case when CONTACTBCRED is not null and DATALCTOCTB is not "
      "null then coalesce(VALORLCTOCTB, 0) else 0 end) as VC from LCTOCTB group by CODIGOEMPRESA";
  const int64_t porEmpresa = Inteiro(
      c, "select count(*) from (" + totais + ") A full join SALDOCTBTOTAL T on T.CODIGOEMPRESA = A.E where "
             "(A.E is null and (T.QTDELCTOCTB <> 0 or abs(T.VALORDEB) > 0.004 or abs(T.VALORCRED) > 0.004)) or "
             "(A.E is not null and (T.CODIGOEMPRESA is null or T.QTDELCTOCTB <> A.N or abs(T.VALORDEB - A.VD) > 0.004 or "
             "abs(T.VALORCRED - A.VC) > 0.004))");
  return diarias + mensais + porEmpresa;
}

// Per analytic account of a company: the balance before `ini` (debit
// positive) and the debits and credits from `ini` to `fim`, in cents, from
// the entries and the opening balances alone.
struct TSomaConta {
  int64_t Anterior = 0, Debito = 0, Credito = 0;
};
// `porFilial` leaves out the entries without a branch, as a book printed
// branch by branch does.
std::map<int64_t, TSomaConta> SomasDosLancamentos(TnConnection& c, int empresa, const std::string& ini,
                                                 const std::string& fim, bool porFilial = false) {
  std::map<int64_t, TSomaConta> out;
  const std::string e = std::to_string(empresa) + (porFilial ? " and CODIGOESTAB is not null" : "");
  auto ds = c.Query(
      "select CONTA, DATALCTOCTB, VD, VC from (select CONTACTBDEB as CONTA, DATALCTOCTB, VALORLCTOCTB as VD, 0 as VC "
      "from LCTOCTB where CODIGOEMPRESA = " + e + " and CONTACTBDEB is not null union all select CONTACTBCRED, "
      "DATALCTOCTB, 0, VALORLCTOCTB from LCTOCTB where CODIGOEMPRESA = " + e + " and CONTACTBCRED is not null) X "
      "where DATALCTOCTB <= '" + fim + "'", Variant());
  for (ds->First(); !ds->Eof(); ds->Next()) {
    TSomaConta& s = out[ds->Fields(0)->AsLargeInt()];
    const int64_t d = Centavos(ds->Fields(2)->AsFloat()), k = Centavos(ds->Fields(3)->AsFloat());
    if (FormatDateTime("yyyy-mm-dd", ds->Fields(1)->AsDateTime()) < ini) {
      s.Anterior += d - k;
    } else {
      s.Debito += d;
      s.Credito += k;
    }
  }
  auto impl = c.Query("select CONTACTB, DATASALDO, VALORSALDO, NATUREZASALDO from SALDOIMPLANTADO where CODIGOEMPRESA = " +
                          std::to_string(empresa) + " and CODIGOMOEDA in (0, 1) and DATASALDO <= '" + fim + "'", Variant());
  for (impl->First(); !impl->Eof(); impl->Next()) {
    TSomaConta& s = out[impl->Fields(0)->AsLargeInt()];
    int64_t v = Centavos(impl->Fields(2)->AsFloat()) * (impl->Fields(3)->AsInteger() < 0 ? -1 : 1);
    if (FormatDateTime("yyyy-mm-dd", impl->Fields(1)->AsDateTime()) < ini) s.Anterior += v;
    else (v >= 0 ? s.Debito : s.Credito) += v >= 0 ? v : -v;
  }
  return out;
}

// The sign of each analytic account's balance: the nature of its first-level
// group (CFGPLANOESPEC.NATURGRUPOn, else the group root's nature, else debit).
std::map<int64_t, int> Naturezas(TnConnection& c, int empresa) {
  const std::string e = std::to_string(empresa);
  std::map<std::string, int> grupo;
  auto cfg = c.Query("select * from CFGPLANOESPEC where CODIGOEMPRESA = " + e, Variant());
  auto raizes = c.Query("select CLASSIFCONTA, NATURSALDO from PLANOESPEC where CODIGOEMPRESA = " + e +
                            " and CLASSIFCONTA in ('1','2','3','4','5','6','7','8','9')", Variant());
  for (raizes->First(); !raizes->Eof(); raizes->Next())
    grupo[Trim(raizes->Fields(0)->AsString())] = raizes->Fields(1)->AsInteger() < 0 ? -1 : 1;
  for (int g = 1; g <= 9 && !cfg->IsEmpty(); ++g) {
    TField* f = cfg->FindField("NATURGRUPO" + std::to_string(g));
    if (f && !f->IsNull() && f->AsInteger() != 0) grupo[std::to_string(g)] = f->AsInteger() < 0 ? -1 : 1;
  }
  std::map<int64_t, int> out;
  auto contas = c.Query("select CONTACTB, CLASSIFCONTA from PLANOESPEC where CODIGOEMPRESA = " + e + " and TIPOCONTA = 2",
                        Variant());
  for (contas->First(); !contas->Eof(); contas->Next()) {
    const std::string cl = Trim(contas->Fields(1)->AsString());
    auto it = grupo.find(cl.substr(0, 1));
    out[contas->Fields(0)->AsLargeInt()] = it == grupo.end() ? 1 : it->second;
  }
  return out;
}

// The balance provider of a company over a period, on the connection given.
void ConferirProvedor(TnConnection& leitura, TnConnection& c, int empresa, const std::string& ini, const std::string& fim,
                      const std::string& caso) {
  nDMConexao::SetConnection(&leitura);
  std::unique_ptr<TnDMPowerParam> dm(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual", nullptr));
  dm->Param("pCodigoEmpresa")->SetValue(std::to_string(empresa));
  auto br = [](const std::string& iso) { return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4); };
  dm->Param("pDataInicial")->SetValue(br(ini));
  dm->Param("pDataFinal")->SetValue(br(fim));
  dm->Executar();
  const std::map<int64_t, TSomaConta> esperado = SomasDosLancamentos(c, empresa, ini, fim);
  const std::map<int64_t, int> natureza = Naturezas(c, empresa);
  TnClientDataSet* ds = dm->ClientDataSet();
  int conferidas = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    if (ds->FieldByName("TIPOCONTA")->AsInteger() != 2) continue;
    const int64_t conta = ds->FieldByName("CONTACTB")->AsLargeInt();
    auto it = esperado.find(conta);
    const TSomaConta s = it == esperado.end() ? TSomaConta() : it->second;
    const int nat = natureza.count(conta) ? natureza.at(conta) : 1;
    EXPECT_EQ(Centavos(ds->FieldByName("SALDOANTERIOR")->AsFloat()), s.Anterior * nat) << caso << " conta " << conta;
    EXPECT_EQ(Centavos(ds->FieldByName("DEBITO")->AsFloat()), s.Debito) << caso << " conta " << conta;
    EXPECT_EQ(Centavos(ds->FieldByName("CREDITO")->AsFloat()), s.Credito) << caso << " conta " << conta;
    ++conferidas;
  }
  EXPECT_GT(conferidas, 10) << caso;
  dm.reset();
  nDMConexao::SetConnection(nullptr);
}

// Per account of a ledger's export, in cents, debit positive: the balance
// brought forward, the debits and credits of its lines, the last balance
// printed. Checks that each block ends at its balance (forward + lines).
struct TBlocoRazao {
  int64_t Anterior = 0, Debito = 0, Credito = 0, Final = 0;
};
std::map<int64_t, TBlocoRazao> BlocosDoRazao(TnClientDataSet* ex, const std::string& caso) {
  // A block per branch and account (the ledger prints each branch apart).
  std::map<std::pair<int, int64_t>, TBlocoRazao> blocos;
  for (ex->First(); !ex->Eof(); ex->Next()) {
    TBlocoRazao& b = blocos[{ex->FieldByName("CODIGOESTAB")->AsInteger(), ex->FieldByName("CONTACTB")->AsLargeInt()}];
    const int64_t d = Centavos(ex->FieldByName("DEBITO")->AsFloat()), c = Centavos(ex->FieldByName("CREDITO")->AsFloat());
    if (ex->FieldByName("HISTORICO")->AsString() == "Saldo anterior...") {
      b.Anterior += d - c;
    } else {
      b.Debito += d;
      b.Credito += c;
    }
    const std::string saldo = Trim(ex->FieldByName("SALDO")->AsString());
    if (!saldo.empty()) b.Final = CentavosTexto(saldo);
  }
  std::map<int64_t, TBlocoRazao> out;
  for (const auto& [chave, b] : blocos) {
    EXPECT_EQ(b.Anterior + b.Debito - b.Credito, b.Final) << caso << ", filial " << chave.first << ", conta " << chave.second;
    TBlocoRazao& t = out[chave.second];
    t.Anterior += b.Anterior;
    t.Debito += b.Debito;
    t.Credito += b.Credito;
    t.Final += b.Final;
  }
  return out;
}

// The ledger against the entries of one state: balance brought forward and
// each account's debits and credits.
void ConferirRazao(const std::map<int64_t, TBlocoRazao>& razao, const std::map<int64_t, TSomaConta>& somas,
                   const std::string& caso) {
  EXPECT_GT(razao.size(), 5u) << caso;
  for (const auto& [conta, b] : razao) {
    const TSomaConta s = somas.count(conta) ? somas.at(conta) : TSomaConta();
    EXPECT_EQ(b.Anterior, s.Anterior) << caso << ", conta " << conta;
    EXPECT_EQ(b.Debito, s.Debito) << caso << ", conta " << conta;
    EXPECT_EQ(b.Credito, s.Credito) << caso << ", conta " << conta;
  }
}

class SomasArmazenadas : public ::testing::TestWithParam<std::string> {};

// Plain SQL writes as another application makes them: an entry inside a
// month already summed, one moved to other accounts and another month, one
// moved to another branch, one to another company, a one-sided entry
// without a branch (refused by every print until it has one), a deletion,
// an insert and delete in one transaction.
// Afterwards the stored rows are the sums of the entries, and the provider,
// the balance sheet and the ledger give the entries' figures to the cent.
TEST_P(SomasArmazenadas, SeguemEscritasEmSQLSimples) {
  if (SemPostgres(GetParam())) GTEST_SKIP() << "NRW_TEST_PG not set";
  TDemo demo(GetParam());
  auto c = OpenConnection(demo.Uri);
  ASSERT_TRUE(HasStoredSumTriggers(*c));
  ASSERT_EQ(DiferencasSomas(*c), 0);
  const int64_t caixa = Inteiro(*c, "select min(CONTACTBDEB) from LCTOCTB where CODIGOEMPRESA = 1 and DATALCTOCTB >= '2024-03-01'");
  const int64_t receita = Inteiro(*c, "select min(CONTACTBCRED) from LCTOCTB where CODIGOEMPRESA = 1 and CONTACTBCRED <> " +
                                          std::to_string(caixa));
  const int64_t maio = Inteiro(*c, "select min(CHAVELCTOCTB) from LCTOCTB where CODIGOEMPRESA = 1 and DATALCTOCTB >= '2024-05-01'");
  const int64_t junho = Inteiro(*c, "select min(CHAVELCTOCTB) from LCTOCTB where CODIGOEMPRESA = 1 and DATALCTOCTB >= '2024-06-01'");
  const int64_t julho = Inteiro(*c, "select min(CHAVELCTOCTB) from LCTOCTB where CODIGOEMPRESA = 1 and DATALCTOCTB >= '2024-07-01'");
  const int64_t agosto = Inteiro(*c, "select min(CHAVELCTOCTB) from LCTOCTB where CODIGOEMPRESA = 1 and DATALCTOCTB >= '2024-08-01'");
  ASSERT_GT(caixa, 0);
  ASSERT_GT(receita, 0);
  ASSERT_GT(agosto, julho);

  const TParams balanco = {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}};
  const TParams razao = {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/12/2024"}};
  const std::vector<std::string> balancoAntes = Textos(PrintModule("nRptBalanceSheet", demo.Uri, balanco).Log);

  const std::string k = std::to_string(caixa), r = std::to_string(receita);
  const std::vector<std::string> escritas = {
      "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, "
      "CODIGOHISTCTB, CODIGOORIGLCTOCTB) values (1, 990001, 1, '2024-03-10', " + k + ", " + r + ", 1234.56, 1, 'LM')",
      "update LCTOCTB set CONTACTBDEB = " + r + ", CONTACTBCRED = " + k + ", DATALCTOCTB = '2024-09-17', "
      "VALORLCTOCTB = 77.77 where CODIGOEMPRESA = 1 and CHAVELCTOCTB = " + std::to_string(maio),
      "update LCTOCTB set CODIGOESTAB = 2 where CODIGOEMPRESA = 1 and CHAVELCTOCTB = " + std::to_string(junho),
      "update LCTOCTB set CODIGOEMPRESA = 2, CHAVELCTOCTB = 990002 where CODIGOEMPRESA = 1 and CHAVELCTOCTB = " +
          std::to_string(julho),
      "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, DATALCTOCTB, CONTACTBDEB, VALORLCTOCTB, CODIGOORIGLCTOCTB) "
      "values (1, 990003, '2024-04-30', " + k + ", 0.01, 'LM')",
      "delete from LCTOCTB where CODIGOEMPRESA = 1 and CHAVELCTOCTB = " + std::to_string(agosto),
  };
  for (const std::string& sql : escritas) c->Execute(sql, Variant());
  c->BeginTransaction();
  c->Execute("insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
             "VALORLCTOCTB) values (1, 990004, 1, '2024-03-11', " + k + ", " + r + ", 500)", Variant());
  c->Execute("delete from LCTOCTB where CODIGOEMPRESA = 1 and CHAVELCTOCTB = 990004", Variant());
  c->Commit();
  EXPECT_EQ(DiferencasSomas(*c), 0);

  // The provider, on periods cut inside months and on whole months.
  auto leitura = OpenConnection(demo.Uri, false, true);
  for (const auto& [ini, fim] : std::vector<std::pair<std::string, std::string>>{
           {"2024-03-01", "2024-03-31"}, {"2024-03-11", "2024-09-17"}, {"2024-01-01", "2024-12-31"}, {"2023-07-15", "2024-04-30"}})
    ConferirProvedor(*leitura, *c, 1, ini, fim, ini + ".." + fim);
  ConferirProvedor(*leitura, *c, 2, "2024-01-01", "2024-12-31", "empresa 2");

  // A print refuses the entry without a branch, naming it; the entry moved
  // to a branch (from the sums' branch 0) prints.
  try {
    PrintModule("nRptBalanceSheet", demo.Uri, balanco);
    ADD_FAILURE() << "impresso com um lançamento sem filial";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Valor nulo em LCTOCTB, chave (1, 990003), coluna CODIGOESTAB deixa o lançamento sem filial: "
                           "corrija o lançamento antes de imprimir.");
  }
  c->Execute("update LCTOCTB set CODIGOESTAB = 1 where CODIGOEMPRESA = 1 and CHAVELCTOCTB = 990003", Variant());
  EXPECT_EQ(DiferencasSomas(*c), 0);

  // The balance sheet shows the writes, and gives what it gives once the
  // sums are rebuilt from the entries.
  const std::vector<std::string> balancoDepois = Textos(PrintModule("nRptBalanceSheet", demo.Uri, balanco).Log);
  EXPECT_NE(balancoDepois, balancoAntes);
  TPrintResult livro = PrintModule("nRptLedger", demo.Uri, razao);
  const auto blocos = BlocosDoRazao(livro.Export.get(), "razão");
  ConferirRazao(blocos, SomasDosLancamentos(*c, 1, "2024-03-01", "2024-12-31", true), "razão");
  EXPECT_TRUE(blocos.count(caixa));
  RebuildStoredSums(*c);
  EXPECT_EQ(DiferencasSomas(*c), 0);
  EXPECT_EQ(Textos(PrintModule("nRptBalanceSheet", demo.Uri, balanco).Log), balancoDepois);
  EXPECT_EQ(Textos(PrintModule("nRptLedger", demo.Uri, razao).Log), Textos(livro.Log));
}

// Stored sums that no longer hold the entries (a table emptied or changed by
// hand, an entry written while the triggers were off, a database without the
// per-company totals) are not read: the provider gives the entries' figures
// to the cent, and the balance sheet, a year's trial balance and the income
// statement print what they print on the intact database.
TEST_P(SomasArmazenadas, SomasQueNaoCobremOsLancamentosNaoSaoLidas) {
  if (SemPostgres(GetParam())) GTEST_SKIP() << "NRW_TEST_PG not set";
  TDemo demo(GetParam());
  auto c = OpenConnection(demo.Uri);
  auto leitura = OpenConnection(demo.Uri, false, true);
  auto cobre = [&] {
    nDMConexao::SetConnection(leitura.get());
    const bool r = Ncalculosaldoctb_u::SomasArmazenadasCobrem(1);
    nDMConexao::SetConnection(nullptr);
    return r;
  };
  ASSERT_TRUE(cobre());
  const std::vector<std::pair<std::string, TParams>> modulos = {
      {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}}},
      {"nRptTrialBalances", {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}}},
      {"nRptIncomeStatementFiscalYear",
       {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}}},
  };
  // What each module prints while the sums hold the entries.
  std::map<std::string, std::vector<std::string>> intactos;
  auto imprimirIntactos = [&] {
    for (const auto& [m, p] : modulos) {
      intactos[m] = Textos(PrintModule(m, demo.Uri, p).Log);
      ASSERT_GT(intactos[m].size(), 20u) << m;
    }
  };
  const int64_t caixa = Inteiro(*c, "select min(CONTACTBDEB) from LCTOCTB where CODIGOEMPRESA = 1 and DATALCTOCTB >= '2024-03-01'");
  const int64_t receita = Inteiro(*c, "select min(CONTACTBCRED) from LCTOCTB L join PLANOESPEC P on P.CODIGOEMPRESA = "
                                          "L.CODIGOEMPRESA and P.CONTACTB = L.CONTACTBCRED where L.CODIGOEMPRESA = 1 and "
                                          "P.CLASSIFCONTA like '3.1%'");
  ASSERT_GT(receita, 0);
  struct Caso {
    const char* Nome;
    std::function<void()> Alterar;
    bool MesmaImpressao;  // the entries are those of the intact database
  };
  const std::vector<Caso> casos = {
      {"somas mensais esvaziadas", [&] { c->Execute("delete from SALDOCTBMENSAL", Variant()); }, true},
      {"somas diárias esvaziadas", [&] { c->Execute("delete from SALDOCTB where TIPOLANCAMENTO = 'LN'", Variant()); }, true},
      {"uma soma mensal alterada à mão",
       [&] {
         const std::string mes = std::to_string(
             Inteiro(*c, "select min(MESSALDO) from SALDOCTBMENSAL where CODIGOEMPRESA = 1 and MESSALDO >= 202403"));
         const std::string conta = std::to_string(
             Inteiro(*c, "select min(CONTACTB) from SALDOCTBMENSAL where CODIGOEMPRESA = 1 and MESSALDO = " + mes));
         c->Execute("update SALDOCTBMENSAL set VALORDEB = coalesce(VALORDEB, 0) + 100 where CODIGOEMPRESA = 1 and "
                    "MESSALDO = " + mes + " and CONTACTB = " + conta,
                    Variant());
       },
       true},
      {"lançamento gravado sem os gatilhos",
       [&] {
         DropStoredSumTriggers(*c);
         c->Execute("insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
                    "VALORLCTOCTB, CODIGOHISTCTB, CODIGOORIGLCTOCTB) values (1, 990101, 1, '2024-05-10', " +
                        std::to_string(caixa) + ", " + std::to_string(receita) + ", 4321.09, 1, 'LM')",
                    Variant());
       },
       false},
      {"banco sem os totais por empresa", [&] { c->Execute("drop table SALDOCTBTOTAL", Variant()); }, true},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    imprimirIntactos();
    caso.Alterar();
    EXPECT_FALSE(cobre());
    for (const auto& [ini, fim] : std::vector<std::pair<std::string, std::string>>{
             {"2024-01-01", "2024-12-31"}, {"2024-03-11", "2024-09-17"}, {"2023-07-15", "2024-04-30"}})
      ConferirProvedor(*leitura, *c, 1, ini, fim, std::string(caso.Nome) + " " + ini + ".." + fim);
    for (const auto& [m, p] : modulos) {
      const std::vector<std::string> textos = Textos(PrintModule(m, demo.Uri, p).Log);
      if (caso.MesmaImpressao) EXPECT_EQ(textos, intactos[m]) << m;
      else EXPECT_NE(textos, intactos[m]) << m;
    }
    // Rebuilt, the sums are read again.
    if (!c->TableExists("SALDOCTBTOTAL"))
      c->ExecuteScript("create table SALDOCTBTOTAL (CODIGOEMPRESA integer not null, QTDELCTOCTB integer, "
                       "VALORDEB numeric(18,2), VALORCRED numeric(18,2), primary key (CODIGOEMPRESA))");
    RebuildStoredSums(*c);
    EXPECT_EQ(DiferencasSomas(*c), 0);
    EXPECT_TRUE(cobre());
  }
}

// Triggers made again after entries were written without them: the sums
// start again from the entries, and are read.
TEST(SomasArmazenadasGatilhos, RecriadosRefazemAsSomas) {
  TDemo demo("sqlite");
  auto c = OpenConnection(demo.Uri);
  DropStoredSumTriggers(*c);
  c->Execute("insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
             "VALORLCTOCTB, CODIGOHISTCTB, CODIGOORIGLCTOCTB) select CODIGOEMPRESA, 990201, CODIGOESTAB, '2024-05-10', "
             "CONTACTBDEB, CONTACTBCRED, 777.77, CODIGOHISTCTB, CODIGOORIGLCTOCTB from LCTOCTB where CODIGOEMPRESA = 1 "
             "and CONTACTBDEB is not null and CONTACTBCRED is not null order by CHAVELCTOCTB limit 1",
             Variant());
  auto leitura = OpenConnection(demo.Uri, false, true);
  nDMConexao::SetConnection(leitura.get());
  EXPECT_FALSE(Ncalculosaldoctb_u::SomasArmazenadasCobrem(1));
  CreateStoredSumTriggers(*c);
  EXPECT_TRUE(Ncalculosaldoctb_u::SomasArmazenadasCobrem(1));
  nDMConexao::SetConnection(nullptr);
  EXPECT_EQ(DiferencasSomas(*c), 0);
  ConferirProvedor(*leitura, *c, 1, "2024-01-01", "2024-12-31", "gatilhos recriados");
}

// A balance sheet reads the stored sums and the company's totals, a
// management trial balance the monthly management sums: the work SQLite
// does for them stays the same when every company has ten times its entries
// and their management parts on the same days and accounts (the stored rows
// are the same rows, with larger sums), where a check that counted or summed
// the entries or parts would grow with them.
TEST(SomasArmazenadasTrabalho, BalancoNaoCresceComOsLancamentos) {
  struct TCaso {
    const char* Modulo;
    TParams Params;
  };
  const std::vector<TCaso> casos = {
      {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}}},
      {"nRptTrialBalanceCostCenterChartMgmt",
       {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pTotalizarCentroCusto", "1"}}},
      {"nRptTrialBalanceAccountCostCenterMgmt",
       {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pImpSaldoZero", "0"}}},
  };
  TDemo demo("sqlite", 2, 20000);
  auto imprimir = [&](const TCaso& caso, uint64_t& passos) {
    PrintModule(caso.Modulo, demo.Uri, caso.Params);  // the module loaded, the catalogue read
    const uint64_t antes = SQLiteSteps();
    std::vector<std::string> textos = Textos(PrintModule(caso.Modulo, demo.Uri, caso.Params).Log);
    passos = SQLiteSteps() - antes;
    return textos;
  };
  std::vector<uint64_t> passos1(casos.size()), passos10(casos.size());
  std::vector<std::vector<std::string>> textos1(casos.size());
  for (std::size_t i = 0; i < casos.size(); ++i) {
    textos1[i] = imprimir(casos[i], passos1[i]);
    ASSERT_GT(textos1[i].size(), 20u) << casos[i].Modulo;
  }
  auto c = OpenConnection(demo.Uri);
  const int64_t lancamentos = Inteiro(*c, "select count(*) from LCTOCTB where CODIGOEMPRESA = 1");
  const int64_t partes = Inteiro(*c, "select count(*) from LCTOGER where CODIGOEMPRESA = 1");
  ASSERT_GT(lancamentos, 5000);
  ASSERT_GT(partes, 1000);
  // Nine copies of every entry and of its parts under keys of their own.
  BulkLoad(*c, [&] {
    CopiarNoveVezes(*c, "LCTOCTB");
    CopiarNoveVezes(*c, "LCTOGER");
  });
  ASSERT_EQ(Inteiro(*c, "select count(*) from LCTOCTB where CODIGOEMPRESA = 1"), 10 * lancamentos);
  ASSERT_EQ(Inteiro(*c, "select count(*) from LCTOGER where CODIGOEMPRESA = 1"), 10 * partes);
  for (std::size_t i = 0; i < casos.size(); ++i) {
    const std::vector<std::string> textos10 = imprimir(casos[i], passos10[i]);
    EXPECT_NE(textos10, textos1[i]) << casos[i].Modulo;
    ASSERT_GT(passos1[i], 0u) << casos[i].Modulo;
    EXPECT_LE(passos10[i], passos1[i] + passos1[i] / 10 + 8192)
        << casos[i].Modulo << " with one time the entries: " << passos1[i];
  }
  auto leitura = OpenConnection(demo.Uri, false, true);
  nDMConexao::SetConnection(leitura.get());
  EXPECT_TRUE(Ncalculosaldoctb_u::SomasArmazenadasCobrem(1));
  nDMConexao::SetConnection(nullptr);
}

// A management budget against its actual reads the month's parts alone: the
// work SQLite does for a month's print stays the same when the company has
// ten times its entries and parts before the year, and the print is the
// same (the months before it are not part of the month's actual).
TEST(SomasArmazenadasTrabalho, OrcamentoGerencialNaoLeOsMesesAnteriores) {
  const TParams params = {{"pCodigoEmpresa", "1"}, {"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "01/03/2024"},
                          {"pRelacionarFiliais", "2"}};
  TDemo demo("sqlite", 2, 20000);
  auto imprimir = [&](uint64_t& passos) {
    PrintModule("nRptBudgetActualCompareMgmt", demo.Uri, params);  // the module loaded, the catalogue read
    const uint64_t antes = SQLiteSteps();
    std::vector<std::string> textos = Textos(PrintModule("nRptBudgetActualCompareMgmt", demo.Uri, params).Log);
    passos = SQLiteSteps() - antes;
    return textos;
  };
  uint64_t passos1 = 0, passos10 = 0;
  const std::vector<std::string> textos1 = imprimir(passos1);
  auto c = OpenConnection(demo.Uri);
  const std::string antesDoAno = "DATALCTOCTB < '2024-01-01'";
  const int64_t partes = Inteiro(*c, "select count(*) from LCTOGER where CODIGOEMPRESA = 1 and " + antesDoAno);
  ASSERT_GT(partes, 500);
  // The month's actual is there to be compared.
  ASSERT_GT(Inteiro(*c, "select count(*) from LCTOGER where CODIGOEMPRESA = 1 and DATALCTOCTB between '2024-03-01' and "
                        "'2024-03-31'"),
            50);
  BulkLoad(*c, [&] {
    CopiarNoveVezes(*c, "LCTOCTB", antesDoAno);
    CopiarNoveVezes(*c, "LCTOGER", antesDoAno);
  });
  ASSERT_EQ(Inteiro(*c, "select count(*) from LCTOGER where CODIGOEMPRESA = 1 and " + antesDoAno), 10 * partes);
  const std::vector<std::string> textos10 = imprimir(passos10);
  EXPECT_EQ(textos10, textos1);
  ASSERT_GT(passos1, 0u);
  EXPECT_LE(passos10, passos1 + passos1 / 10 + 8192) << "with one time the parts: " << passos1;
}

// ---- one snapshot per run ------------------------------------------------------

// The writer's k-th entry is worth 1000,00 plus k cents: the sum of its
// first K entries tells K.
int64_t ValorEscrito(int k) { return 100000 + k; }
// Its odd entries fall before the books' period (their balance brought
// forward), the even ones inside it (their lines).
bool AntesDoPeriodo(int k) { return k % 2 == 1; }
TDateTime DataEscrita(int k) { return AntesDoPeriodo(k) ? EncodeDate(2023, 12, 1 + k % 28) : EncodeDate(2024, 6, 1 + k % 28); }
// The K whose first K entries (those `conta` takes) sum to `soma` (-1:
// none, the book mixes states).
int PrefixoEscrito(int64_t soma, int maximo, bool (*conta)(int) = nullptr) {
  int64_t acc = 0;
  for (int k = 0; k <= maximo; ++k) {
    if (acc == soma) return k;
    if (!conta || conta(k + 1)) acc += ValorEscrito(k + 1);
  }
  return -1;
}

// The journal's line rows and daily totals from its export: debits equal
// credits on every day and over the book, each day's totals are the sums of
// its lines. Gives the book's total debits.
int64_t ConferirDiario(TnClientDataSet* ex, const std::string& caso) {
  int64_t deb = 0, cred = 0, diaDeb = 0, diaCred = 0, totais = 0;
  for (ex->First(); !ex->Eof(); ex->Next()) {
    const std::string hist = ex->FieldByName("Historico")->AsString();
    const int64_t d = CentavosTexto(ex->FieldByName("Debito")->AsString());
    const int64_t c = CentavosTexto(ex->FieldByName("Credito")->AsString());
    if (hist.rfind("Totais do Dia", 0) == 0) {
      EXPECT_EQ(d, diaDeb) << caso << " " << ex->FieldByName("Data")->AsString();
      EXPECT_EQ(c, diaCred) << caso << " " << ex->FieldByName("Data")->AsString();
      EXPECT_EQ(d, c) << caso << " " << ex->FieldByName("Data")->AsString();
      diaDeb = diaCred = 0;
      ++totais;
    } else if (!ex->FieldByName("Codigo")->AsString().empty()) {
      continue;  // an account heading
    } else {
      deb += d;
      cred += c;
      diaDeb += d;
      diaCred += c;
    }
  }
  EXPECT_GT(totais, 0) << caso;
  EXPECT_EQ(deb, cred) << caso;
  return deb;
}

// A management trial balance's line of an account and centre, in cents: the
// balance before the period as printed (its sign the nature's) and the
// period's debits.
std::pair<int64_t, int64_t> LinhaGerencial(TnClientDataSet* ex, int64_t conta, int64_t centro) {
  for (ex->First(); !ex->Eof(); ex->Next())
    if (!ex->FieldByName("CENTROCUSTO")->IsNull() && ex->FieldByName("CENTROCUSTO")->AsLargeInt() == centro &&
        ex->FieldByName("CONTACONTABIL")->AsLargeInt() == conta) {
      return {CentavosTexto(ex->FieldByName("SALDOANTERIOR")->AsString()),
              CentavosTexto(ex->FieldByName("DEBITO")->AsString())};
    }
  return {0, 0};
}

// A writer inserting balanced entries, each with a management part, in one
// transaction (bounded in count and time) while a ledger, a journal and a
// management trial balance print: each shows one state of the database,
// with the writer's first K entries for some K, its totals agreeing with its
// lines, the ledger's movement of every account equal to the entries of
// that state, and the management line of the writer's account and centre
// moved by that state's parts.
TEST_P(SomasArmazenadas, LivrosConsistentesComEscritorAtivo) {
  if (SemPostgres(GetParam())) GTEST_SKIP() << "NRW_TEST_PG not set";
  TDemo demo(GetParam(), 1, 3000);
  auto c = OpenConnection(demo.Uri);
  const int64_t caixa = Inteiro(*c, "select min(CONTACTBDEB) from LCTOCTB where CODIGOEMPRESA = 1 and DATALCTOCTB >= '2024-03-01'");
  const int64_t receita = Inteiro(*c, "select min(CONTACTBCRED) from LCTOCTB where CODIGOEMPRESA = 1 and CONTACTBCRED <> " +
                                          std::to_string(caixa));
  const TParams periodo = {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};
  const int64_t diarioBase = ConferirDiario(PrintModule("nRptJournal", demo.Uri, periodo).Export.get(), "antes");
  const std::map<int64_t, TSomaConta> antes = SomasDosLancamentos(*c, 1, "2024-01-01", "2024-12-31");
  const int64_t contaGer = Inteiro(*c, "select min(CONTACTB) from LCTOGER where CODIGOEMPRESA = 1");
  const int64_t centroGer = Inteiro(*c, "select min(CODIGOCENTROCUSTO) from LCTOGER where CODIGOEMPRESA = 1 and "
                                        "CONTACTB = " + std::to_string(contaGer));
  const char* const kGerencial = "nRptTrialBalanceAccountCostCenterMgmt";
  const TParams periodoGer = MesclarParams(periodo, {{"pImpCampo", "12"}});
  const auto gerBase = LinhaGerencial(PrintModule(kGerencial, demo.Uri, periodoGer).Export.get(), contaGer, centroGer);

  constexpr int kMaximo = 4000;
  std::atomic<bool> parar{false};
  std::atomic<int> escritos{0};
  std::string falha;
  std::thread escritor([&] {
    try {
      auto w = OpenConnection(demo.Uri);
      // A fast writer: more commits fall between a run's statements.
      if (w->Engine() == "sqlite") w->ExecuteScript("PRAGMA synchronous = OFF");
      const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      for (int k = 1; k <= kMaximo && !parar && std::chrono::steady_clock::now() < fim; ++k) {
        const int64_t v = ValorEscrito(k);
        w->BeginTransaction();
        w->Execute("insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
                   "VALORLCTOCTB, CODIGOHISTCTB, CODIGOORIGLCTOCTB) values (1, :k, 1, :d, :deb, :cred, :v, 1, 'LM')",
                   VarArrayOf({Variant(int64_t(880000 + k)), Variant::Date(DataEscrita(k)),
                               Variant(caixa), Variant(receita), Variant(double(v) / 100.0)}));
        w->Execute("insert into LCTOGER (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, "
                   "NATURLCTOCTB, VALORLCTOGER) values (1, :k, 1, :d, :centro, :conta, 1, :v)",
                   VarArrayOf({Variant(int64_t(880000 + k)), Variant::Date(DataEscrita(k)), Variant(centroGer),
                               Variant(contaGer), Variant(double(v) / 100.0)}));
        w->Commit();
        escritos = k;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    } catch (const std::exception& e) {
      falha = e.what();
    }
  });
  while (escritos < 3 && falha.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int inicio = escritos;
  TPrintResult razao = PrintModule("nRptLedger", demo.Uri, periodo);
  TPrintResult diario = PrintModule("nRptJournal", demo.Uri, periodo);
  TPrintResult gerencial = PrintModule(kGerencial, demo.Uri, periodoGer);
  const int meio = escritos;
  parar = true;
  escritor.join();
  ASSERT_EQ(falha, "");
  EXPECT_GT(meio, inicio) << "the writer went on while the books printed";

  // The journal: one state, its totals agreeing with its lines.
  const int kDiario = PrefixoEscrito(ConferirDiario(diario.Export.get(), "diário") - diarioBase, escritos,
                                     [](int k) { return !AntesDoPeriodo(k); });
  EXPECT_GE(kDiario, inicio - 1);

  // The ledger: each block ends at its balance; the cash account's balance
  // brought forward and debits together tell K, and every account, in its
  // balance brought forward as in its lines, is that of the entries with
  // the writer's first K (statements reading two states would mix them).
  const auto blocos = BlocosDoRazao(razao.Export.get(), "razão");
  ASSERT_TRUE(blocos.count(caixa));
  const int kRazao = PrefixoEscrito(blocos.at(caixa).Anterior - antes.at(caixa).Anterior + blocos.at(caixa).Debito -
                                        antes.at(caixa).Debito,
                                    escritos);
  ASSERT_GE(kRazao, inicio);
  std::map<int64_t, TSomaConta> esperado = antes;
  for (int k = 1; k <= kRazao; ++k) {
    if (AntesDoPeriodo(k)) {
      esperado[caixa].Anterior += ValorEscrito(k);
      esperado[receita].Anterior -= ValorEscrito(k);
    } else {
      esperado[caixa].Debito += ValorEscrito(k);
      esperado[receita].Credito += ValorEscrito(k);
    }
  }
  ConferirRazao(blocos, esperado, "razão com escritor");
  EXPECT_EQ(DiferencasSomas(*c), 0);

  // The management line: its debits tell the parts of the period among the
  // first K, its balance brought forward the parts before it; both of one K.
  const auto ger = LinhaGerencial(gerencial.Export.get(), contaGer, centroGer);
  const int kPeriodo = PrefixoEscrito(ger.second - gerBase.second, escritos, [](int k) { return !AntesDoPeriodo(k); });
  const int kAntes = PrefixoEscrito(std::llabs(ger.first - gerBase.first), escritos, AntesDoPeriodo);
  ASSERT_GE(kPeriodo, 0);
  ASSERT_GE(kAntes, 0);
  EXPECT_LE(std::abs(kPeriodo - kAntes), 1) << "the management trial balance mixes states";
  EXPECT_GE(std::max(kPeriodo, kAntes), inicio - 1);
  EXPECT_EQ(DiferencasSomasGer(*c), 0);
}

// A print's connection: read-only, and one snapshot that a writer's commits
// do not reach and a failed statement does not end.
TEST_P(SomasArmazenadas, InstantaneoDeLeitura) {
  if (SemPostgres(GetParam())) GTEST_SKIP() << "NRW_TEST_PG not set";
  TempDir dir;
  std::unique_ptr<PgSchema> pg;
  std::string uri = dir / "banco.sqlite";
  if (GetParam() == "postgresql") {
    pg = std::make_unique<PgSchema>("nrwinst");
    uri = pg->Uri();
  }
  auto w = OpenConnection(uri, true);
  CreateSchema(*w);
  auto insere = [&](int k) {
    w->Execute("insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
               "VALORLCTOCTB) values (1, :k, 1, '2024-01-05', 11, 21, 10)", Variant(k));
  };
  insere(1);
  auto r = OpenConnection(uri, false, true);
  EXPECT_THROW(r->Execute("delete from LCTOCTB", Variant()), std::exception);
  const std::string soma = "select sum(VALORDEB) from SALDOCTB where TIPOLANCAMENTO = 'LN'";
  r->BeginSnapshot();
  insere(2);
  EXPECT_EQ(Inteiro(*r, soma), 10);
  EXPECT_THROW(r->Query("select * from TABELA_QUE_NAO_EXISTE", Variant()), std::exception);
  insere(3);
  EXPECT_EQ(Inteiro(*r, soma), 10);
  EXPECT_EQ(Inteiro(*r, "select count(*) from LCTOCTB"), 1);
  // A marker whose type nothing tells is sent again typed, in the snapshot.
  EXPECT_EQ(r->Query("select :x as X", Variant(int64_t(7)))->Fields(0)->AsInteger(), 7);
  EXPECT_EQ(Inteiro(*r, "select count(*) from LCTOCTB"), 1);
  r->EndSnapshot();
  EXPECT_EQ(Inteiro(*r, soma), 30);
  EXPECT_EQ(Inteiro(*w, "select count(*) from LCTOCTB"), 3);
}

INSTANTIATE_TEST_SUITE_P(Motores, SomasArmazenadas, ::testing::Values("sqlite", "postgresql"));

// Sixteen prints of different modules at once against one PostgreSQL
// database, each through nrw in a process of its own: all succeed, each with
// the output it gives alone.
TEST(ImpressoesSimultaneas, DezesseisModulosNoMesmoBanco) {
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  TDemo demo("postgresql", 2, 3000);
  const std::string e1 = " -p pCodigoEmpresa=1", trimestre = " -p pDataInicial=01/01/2024 -p pDataFinal=31/03/2024";
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"nRptBalanceSheet", e1 + " -p pDataFinal=31/12/2024"},
      {"nRptBalanceSheetIfrs", " -p pCodigoEmpresa=2"},
      {"nRptJournal", e1 + trimestre},
      {"nRptLedger", e1 + trimestre},
      {"nRptAbbreviations", ""},
      {"nRptApportionmentTable", e1},
      {"nRptBudgetMgmt", e1},
      {"nRptCompanyChartWithoutBalance", e1},
      {"nRptCompanyChartStatement", e1},
      {"nRptCostCenters", e1},
      {"nRptDeletedAccounts", e1},
      {"nRptEntryBatches", e1},
      {"nRptEntryOrigins", ""},
      {"nRptCompanyChartHistoryGroups", e1},
      {"nRptPersonGroups", ""},
      {"nRptStandardHistories", e1},
  };
  TempDir dir;
  auto imprimir = [&](std::size_t i, const std::string& sufixo) {
    const std::string saida = dir / (casos[i].first + sufixo + ".txt");
    CmdResult r = RunCmd(Nrw() + " print " + casos[i].first + " --db " + Quote(demo.Uri) +
                         " --date 13/12/2026 --format text -o " + Quote(saida) + casos[i].second);
    // Company 2's IFRS sheet prints with the error of its entries without
    // counterpart: a sheet that does not close (status 4).
    EXPECT_EQ(r.Status, casos[i].first == "nRptBalanceSheetIfrs" ? 4 : 0) << casos[i].first << ": " << r.Err;
    return ReadFile(saida);
  };
  std::vector<std::string> sozinho(casos.size()), juntos(casos.size());
  for (std::size_t i = 0; i < casos.size(); ++i) sozinho[i] = imprimir(i, "-1");
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < casos.size(); ++i) threads.emplace_back([&, i] { juntos[i] = imprimir(i, "-16"); });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < casos.size(); ++i) {
    EXPECT_FALSE(sozinho[i].empty()) << casos[i].first;
    EXPECT_EQ(juntos[i], sozinho[i]) << casos[i].first;
  }
}

}  // namespace
