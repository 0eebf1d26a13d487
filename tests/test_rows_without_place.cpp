// A ledger another program wrote with plain SQL, with one row no print can
// place (an entry on an account, branch or centre the company lacks, or on a
// synthetic one; a nature other than debit or credit; a null where a figure
// must be; a row of the chart or of the cost centres without classification
// or of an unknown kind), printed by every item of `nrw list`: each either
// prints the very bytes it prints from the ledger undamaged, or refuses the
// whole print naming the value, the table, the row's key and the column, the
// same words on SQLite and on PostgreSQL. Before, most of these printed with
// status 0 and the row left out of some lines and totals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "host/app/runner.h"
#include "host/data/connection.h"
#include "host/ledger/lugares.h"
#include "host/output/csv.h"
#include "host/output/renderer.h"
#include "test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// An item of `nrw list` and the arguments of its print: those of
// scripts/compare-prints.sh's variant "empresa1" (company 1, 2024, and every
// value a module cannot print without).
struct TItem {
  std::string Nome, Args;
};

std::vector<TItem> Itens() {
  std::vector<std::string> nomes;
  std::istringstream lista(RunCmd(Nrw() + " list").Out);
  std::string modulo;
  for (std::string linha; std::getline(lista, linha);) {
    std::istringstream palavras(linha);
    std::string primeira, segunda;
    palavras >> primeira >> segunda;
    if (linha.rfind("  --definition ", 0) == 0) nomes.push_back(modulo + "@" + segunda);
    else if (!linha.empty() && linha[0] != ' ') nomes.push_back(modulo = primeira);
  }
  const CmdResult r =
      RunCmd(SourceDir() + "/scripts/compare-prints.sh --list " + Quote(BuildDir()) + " --variants empresa1");
  EXPECT_EQ(r.Status, 0) << r.Err;
  std::map<std::string, std::string> args;
  std::istringstream jobs(r.Out);
  for (std::string linha; std::getline(jobs, linha);) {
    const std::size_t tab = linha.find('\t');
    const std::string unidade = linha.substr(0, tab);
    args[unidade.substr(0, unidade.rfind(".empresa1"))] = linha.substr(tab + 1);
  }
  std::vector<TItem> itens;
  for (const std::string& n : nomes) {
    auto it = args.find(n);
    if (it == args.end()) ADD_FAILURE() << n << ": compare-prints.sh não o imprime";
    else itens.push_back({n, it->second});
  }
  EXPECT_EQ(itens.size(), args.size()) << "compare-prints.sh imprime o que nrw list não lista";
  return itens;
}

// The words of a command line as the shell reads them (printf %q's quoting:
// a backslash before a special character, or quotes).
std::vector<std::string> Palavras(const std::string& linha) {
  std::vector<std::string> out;
  std::string atual;
  bool tem = false;
  char aspa = 0;
  for (std::size_t i = 0; i < linha.size(); ++i) {
    const char c = linha[i];
    if (aspa) {
      if (c == aspa) aspa = 0;
      else atual += c;
    } else if (c == '\\' && i + 1 < linha.size()) {
      atual += linha[++i];
      tem = true;
    } else if (c == '\'' || c == '"') {
      aspa = c;
      tem = true;
    } else if (c == ' ' || c == '\t') {
      if (tem) out.push_back(atual);
      atual.clear();
      tem = false;
    } else {
      atual += c;
      tem = true;
    }
  }
  if (tem) out.push_back(atual);
  return out;
}

// What a print gave: its JSON log (the bytes `nrw print --format json`
// writes), or the message it was refused with.
struct TSaida {
  bool Impresso = false;
  std::string Log, Erro;
  bool operator==(const TSaida& o) const { return Impresso == o.Impresso && Log == o.Log && Erro == o.Erro; }
};

// An item printed from `db` through the print driver, with the values and
// checks `nrw print` gives it (its --table files read as nrw reads them).
TSaida Imprimir(const TItem& item, const std::string& db) {
  const std::vector<std::string> a = Palavras(item.Args);
  TPrintRequest req;
  req.Module = a.at(1);
  req.ModulesDir = ModulesDir();
  req.Database = db;
  req.VerificarValores = true;
  req.Exportar = false;
  std::vector<std::unique_ptr<TnClientDataSet>> tabelas;
  std::vector<std::pair<std::string, std::string>> arquivos;
  for (std::size_t i = 2; i + 1 < a.size(); i += 2) {
    if (a[i] == "--date") req.DataEmissao = a[i + 1];
    else if (a[i] == "--definition") req.Definition = a[i + 1];
    else if (a[i] == "-p" || a[i] == "--table") {
      const std::size_t igual = a[i + 1].find('=');
      (a[i] == "-p" ? req.Params : arquivos).push_back({a[i + 1].substr(0, igual), a[i + 1].substr(igual + 1)});
    } else ADD_FAILURE() << item.Nome << ": argumento " << a[i];
  }
  for (const auto& [parametro, arquivo] : arquivos) {
    const std::unique_ptr<TnrwReport> definido = CreateReportForModule(req.Module, req.ModulesDir, req.Definition);
    std::vector<TColunaDeclarada> colunas;
    for (const TDefParam& d : definido->Definition().Params)
      if (d.Name == parametro) colunas = d.Columns;
    std::ifstream in(arquivo, std::ios::binary);
    tabelas.push_back(ReadCSV(in, arquivo, nullptr, colunas));
    req.Params.push_back({parametro, tabelas.back()->HandleText()});
  }
  TSaida s;
  std::ostringstream out;
  std::unique_ptr<TRenderer> json = CreateRenderer("json");
  TRendererSink sink(*json, out);
  req.Sink = &sink;
  try {
    PrintReport(req);
    s.Impresso = true;
    s.Log = out.str();
  } catch (const std::exception& e) {
    s.Erro = e.what();
  }
  return s;
}

std::vector<TSaida> Imprimir(const std::vector<TItem>& itens, const std::string& db) {
  std::vector<TSaida> saidas;
  for (const TItem& i : itens) saidas.push_back(Imprimir(i, db));
  return saidas;
}

// One row damaged by one update: the columns it sets (SQL literals) on the
// row its key names, and the refusal every print that reads it ends with (a
// regular expression of the whole message).
struct TDano {
  const char* Nome;
  const char* Tabela;
  std::vector<std::pair<const char*, const char*>> Muda, Onde;
  std::string Recusa;
  bool SoSQLite = false;  // a value PostgreSQL's types do not store
};

std::string Literal(const std::string& s) {
  static const std::regex especiais(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(s, especiais, R"(\$&)");
}
// "Valor V em T, chave K, coluna C <motivo>: corrija <objeto> antes de imprimir."
std::string Recusa(const std::string& valor, const std::string& onde, const std::string& motivo,
                   const std::string& corrija) {
  return Literal("Valor " + valor + " em " + onde + " " + motivo + ": corrija " + corrija + " antes de imprimir.");
}

const std::string kForaDoPlano = "não é uma conta do plano de contas da empresa";
const std::string kNaoInteiro = "não é um número inteiro";
const std::string kNatureza = "não é uma natureza (1 débito, -1 crédito)";

const std::vector<TDano>& Danos() {
  static const std::vector<TDano> danos = {
      // The entries: company 1's entry 17 (4209 against 1105, branch 1) and entry 8.
      {"conta a débito fora do plano", "LCTOCTB", {{"CONTACTBDEB", "77777"}}, {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "17"}},
       Recusa("77777", "LCTOCTB, chave (1, 17), coluna CONTACTBDEB", kForaDoPlano, "o lançamento ou o plano de contas")},
      {"conta a crédito fora do plano", "LCTOCTB", {{"CONTACTBCRED", "77777"}}, {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "8"}},
       Recusa("77777", "LCTOCTB, chave (1, 8), coluna CONTACTBCRED", kForaDoPlano, "o lançamento ou o plano de contas")},
      {"conta a débito em texto", "LCTOCTB", {{"CONTACTBDEB", "'abc'"}}, {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "17"}},
       Recusa("'abc'", "LCTOCTB, chave (1, 17), coluna CONTACTBDEB", kNaoInteiro, "o valor"), true},
      {"conta a crédito em texto", "LCTOCTB", {{"CONTACTBCRED", "'xyz'"}}, {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "8"}},
       Recusa("'xyz'", "LCTOCTB, chave (1, 8), coluna CONTACTBCRED", kNaoInteiro, "o valor"), true},
      // Between two accounts of the chart that follow each other.
      {"conta a débito fracionária", "LCTOCTB", {{"CONTACTBDEB", "1105.5"}}, {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "17"}},
       Recusa("1105.5", "LCTOCTB, chave (1, 17), coluna CONTACTBDEB", kNaoInteiro, "o valor"), true},
      {"conta a débito além de 32 bits", "LCTOCTB", {{"CONTACTBDEB", "99999999999"}},
       {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "17"}},
       Recusa("99999999999", "LCTOCTB, chave (1, 17), coluna CONTACTBDEB",
              kNaoInteiro + " de 32 bits (de -2147483648 a 2147483647)", "o valor"),
       true},
      {"conta a débito sintética", "LCTOCTB", {{"CONTACTBDEB", "1000"}}, {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "17"}},
       Recusa("1000", "LCTOCTB, chave (1, 17), coluna CONTACTBDEB",
              "é uma conta sintética do plano de contas da empresa, que não recebe lançamentos",
              "o lançamento ou o plano de contas")},
      {"filial inexistente", "LCTOCTB", {{"CODIGOESTAB", "9"}}, {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "17"}},
       Recusa("9", "LCTOCTB, chave (1, 17), coluna CODIGOESTAB", "não é uma filial da empresa",
              "o lançamento ou o cadastro de filiais")},
      {"sem filial", "LCTOCTB", {{"CODIGOESTAB", "NULL"}}, {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "17"}},
       Recusa("nulo", "LCTOCTB, chave (1, 17), coluna CODIGOESTAB", "deixa o lançamento sem filial", "o lançamento")},
      {"sem conta", "LCTOCTB", {{"CONTACTBDEB", "NULL"}, {"CONTACTBCRED", "NULL"}},
       {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "17"}},
       Literal("Valores nulos em LCTOCTB, chave (1, 17), colunas CONTACTBDEB e CONTACTBCRED deixam o lançamento sem "
               "conta: corrija o lançamento antes de imprimir.")},
      {"sem valor", "LCTOCTB", {{"VALORLCTOCTB", "NULL"}}, {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "17"}},
       Recusa("nulo", "LCTOCTB, chave (1, 17), coluna VALORLCTOCTB", "deixa o lançamento sem valor", "o lançamento")},
      {"sem data", "LCTOCTB", {{"DATALCTOCTB", "NULL"}}, {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "17"}},
       Recusa("nulo", "LCTOCTB, chave (1, 17), coluna DATALCTOCTB", "deixa o lançamento sem data", "o lançamento")},
      // A management part of company 1's entry 804 (centre 11, account 3102, credit).
      {"parte gerencial fora do plano", "LCTOGER", {{"CONTACTB", "77777"}},
       {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "804"}, {"SEQLCTOGER", "1"}},
       Recusa("77777", "LCTOGER, chave (1, 804, 1), coluna CONTACTB", kForaDoPlano,
              "o lançamento gerencial ou o plano de contas")},
      {"centro inexistente", "LCTOGER", {{"CODIGOCENTROCUSTO", "999"}},
       {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "804"}, {"SEQLCTOGER", "1"}},
       Recusa("999", "LCTOGER, chave (1, 804, 1), coluna CODIGOCENTROCUSTO", "não é um centro de custo da empresa",
              "o lançamento gerencial ou o cadastro de centros de custo")},
      {"centro sintético", "LCTOGER", {{"CODIGOCENTROCUSTO", "10"}},
       {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "804"}, {"SEQLCTOGER", "1"}},
       Recusa("10", "LCTOGER, chave (1, 804, 1), coluna CODIGOCENTROCUSTO",
              "é um centro de custo sintético da empresa, que não recebe lançamentos",
              "o lançamento gerencial ou o cadastro de centros de custo")},
      {"sem centro", "LCTOGER", {{"CODIGOCENTROCUSTO", "NULL"}},
       {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "804"}, {"SEQLCTOGER", "1"}},
       Recusa("nulo", "LCTOGER, chave (1, 804, 1), coluna CODIGOCENTROCUSTO",
              "deixa o lançamento gerencial sem centro de custo", "o lançamento gerencial")},
      {"natureza 9", "LCTOGER", {{"NATURLCTOCTB", "9"}}, {{"CODIGOEMPRESA", "1"}, {"CHAVELCTOCTB", "804"}, {"SEQLCTOGER", "1"}},
       Recusa("9", "LCTOGER, chave (1, 804, 1), coluna NATURLCTOCTB", kNatureza, "o lançamento gerencial")},
      // Company 3's opening balances, one moved to company 1, whose chart has no account 1212.
      {"saldo implantado fora do plano", "SALDOIMPLANTADO", {{"CODIGOEMPRESA", "1"}},
       {{"CODIGOEMPRESA", "3"}, {"CONTACTB", "1212"}},
       Recusa("1212", "SALDOIMPLANTADO, chave (1, 1, 1, 1212, 2022-12-31), coluna CONTACTB", kForaDoPlano,
              "o saldo implantado ou o plano de contas")},
      {"saldo implantado de natureza 9", "SALDOIMPLANTADO",
       {{"CODIGOEMPRESA", "1"}, {"CONTACTB", "1211"}, {"NATUREZASALDO", "9"}}, {{"CODIGOEMPRESA", "3"}, {"CONTACTB", "1212"}},
       Recusa("9", "SALDOIMPLANTADO, chave (1, 1, 1, 1211, 2022-12-31), coluna NATUREZASALDO", kNatureza,
              "o saldo implantado")},
      {"saldo implantado gerencial fora do plano", "SALDOIMPLANTADOGER", {{"CODIGOEMPRESA", "1"}, {"CONTACTB", "77777"}},
       {{"CODIGOEMPRESA", "3"}, {"CODIGOCENTROCUSTO", "17"}},
       Recusa("77777", "SALDOIMPLANTADOGER, chave (1, 1, 1, 77777, 17, 2022-12-31), coluna CONTACTB", kForaDoPlano,
              "o saldo implantado gerencial ou o plano de contas")},
      {"saldo implantado gerencial sem centro", "SALDOIMPLANTADOGER",
       {{"CODIGOEMPRESA", "1"}, {"CODIGOCENTROCUSTO", "999"}}, {{"CODIGOEMPRESA", "3"}, {"CODIGOCENTROCUSTO", "17"}},
       Recusa("999", "SALDOIMPLANTADOGER, chave (1, 1, 1, 1208, 999, 2022-12-31), coluna CODIGOCENTROCUSTO",
              "não é um centro de custo da empresa", "o saldo implantado gerencial ou o cadastro de centros de custo")},
      {"orçamento fora do plano", "ORCAMENTOCTB", {{"CONTACTB", "77777"}},
       {{"CODIGOEMPRESA", "1"}, {"CODIGOTIPOORCAM", "1"}, {"CODIGOESTAB", "1"}, {"CONTACTB", "4209"},
        {"COMPETENCIA", "'2023-01-01'"}},
       Recusa("77777", "ORCAMENTOCTB, chave (1, 1, 1, 77777, 2023-01-01), coluna CONTACTB", kForaDoPlano,
              "o orçamento ou o plano de contas")},
      {"orçamento gerencial fora do plano", "ORCAMENTOGER", {{"CONTACTB", "77777"}},
       {{"CODIGOEMPRESA", "1"}, {"CODIGOTIPOORCAM", "1"}, {"CODIGOESTAB", "1"}, {"CODIGOCENTROCUSTO", "12"},
        {"CONTACTB", "3102"}, {"COMPETENCIA", "'2023-01-01'"}},
       Recusa("77777", "ORCAMENTOGER, chave (1, 1, 1, 12, 77777, 2023-01-01), coluna CONTACTB", kForaDoPlano,
              "o orçamento gerencial ou o plano de contas")},
      // Company 1's chart row of 4209, an expense with entries.
      {"conta sem classificação", "PLANOESPEC", {{"CLASSIFCONTA", "NULL"}}, {{"CODIGOEMPRESA", "1"}, {"CONTACTB", "4209"}},
       Recusa("nulo", "PLANOESPEC, chave (1, 4209), coluna CLASSIFCONTA", "deixa a conta sem classificação",
              "o plano de contas")},
      {"conta sem tipo", "PLANOESPEC", {{"TIPOCONTA", "NULL"}}, {{"CODIGOEMPRESA", "1"}, {"CONTACTB", "4209"}},
       Recusa("nulo", "PLANOESPEC, chave (1, 4209), coluna TIPOCONTA", "não é um tipo de conta (1 sintética, 2 analítica)",
              "o plano de contas")},
      {"conta de tipo 9", "PLANOESPEC", {{"TIPOCONTA", "9"}}, {{"CODIGOEMPRESA", "1"}, {"CONTACTB", "4209"}},
       Recusa("9", "PLANOESPEC, chave (1, 4209), coluna TIPOCONTA", "não é um tipo de conta (1 sintética, 2 analítica)",
              "o plano de contas")},
      // Company 1's branch 3 renumbered: its entries, budgets and bank rows name a branch it no longer has.
      {"filial renumerada", "ESTAB", {{"CODIGOESTAB", "9"}}, {{"CODIGOEMPRESA", "1"}, {"CODIGOESTAB", "3"}},
       R"(Valor 3 em [A-Z]+, chave (\d+|\(1(, [-0-9]+)+\)), coluna CODIGOESTAB não é uma filial da empresa: )"
       R"(corrija [^:]+ ou o cadastro de filiais antes de imprimir\.)"},
      // Company 1's centre 12 (2.01.002, analytic, with parts).
      {"centro sem classificação", "CENTROCUSTO", {{"CLASSIFCENTROCUSTO", "NULL"}},
       {{"CODIGOEMPRESA", "1"}, {"CODIGOCENTROCUSTO", "12"}},
       Recusa("nulo", "CENTROCUSTO, chave (1, 12), coluna CLASSIFCENTROCUSTO", "deixa o centro de custo sem classificação",
              "o cadastro de centros de custo")},
      {"centro de tipo 9", "CENTROCUSTO", {{"TIPOCENTROCUSTO", "9"}}, {{"CODIGOEMPRESA", "1"}, {"CODIGOCENTROCUSTO", "12"}},
       Recusa("9", "CENTROCUSTO, chave (1, 12), coluna TIPOCENTROCUSTO",
              "não é um tipo de centro de custo (1 sintético, 2 analítico)", "o cadastro de centros de custo")},
      {"lançamento bancário de natureza 2", "CONCBANCLCTO", {{"NATURLCTO", "2"}},
       {{"CODIGOEMPRESA", "1"}, {"CODIGOESTAB", "1"}, {"CONTACTB", "1105"}, {"SEQLCTOBANC", "1"}},
       Recusa("2", "CONCBANCLCTO, chave (1, 1, 1105, 1), coluna NATURLCTO", kNatureza, "o lançamento bancário")},
  };
  return danos;
}

std::string Atribuicoes(const std::vector<std::pair<const char*, const char*>>& pares, const char* juncao) {
  std::string s;
  for (const auto& [coluna, valor] : pares) s += (s.empty() ? "" : juncao) + std::string(coluna) + " = " + valor;
  return s;
}
std::string Danificar(const TDano& d) {
  return std::string("update ") + d.Tabela + " set " + Atribuicoes(d.Muda, ", ") + " where " + Atribuicoes(d.Onde, " and ");
}

// Each item's print from the damaged ledger against its print from the
// undamaged one: the same, or the case's refusal and no file. Gives each
// item's outcome ("" the same print, else the refusal).
std::vector<std::string> Conferir(const TDano& d, const std::vector<TItem>& itens, const std::vector<TSaida>& limpas,
                                  const std::vector<TSaida>& danificadas) {
  std::vector<std::string> desfechos;
  const std::regex recusa(d.Recusa);
  for (std::size_t i = 0; i < itens.size(); ++i) {
    const TSaida& s = danificadas[i];
    if (s == limpas[i]) {
      desfechos.push_back("");
      continue;
    }
    desfechos.push_back(s.Erro);
    EXPECT_TRUE(!s.Impresso && std::regex_match(s.Erro, recusa))
        << d.Nome << ", " << itens[i].Nome << ": " << (s.Impresso ? "impresso, diferente" : s.Erro);
  }
  return desfechos;
}

// The outcomes of every case and item on SQLite, for PostgreSQL to agree with.
std::map<std::string, std::vector<std::string>>& DesfechosSQLite() {
  static std::map<std::string, std::vector<std::string>> d;
  return d;
}

}  // namespace

// Each damaged copy of the small demo (a file of its own, written past the
// schema's checks as another program would) printed by every item.
TEST(LinhasSemLugar, EveryItemPrintsTheSameOrRefusesTheRowOnSQLite) {
  if (SanitizedBuild()) GTEST_SKIP() << "a run of every module per damage: the release suite's";
  TempDir t;
  const std::vector<TItem> itens = Itens();
  const std::string base = CopiaDoDemo(t, "base.sqlite", 4, 4000);
  const std::vector<TSaida> limpas = Imprimir(itens, base);
  for (const TDano& d : Danos()) {
    const std::string db = t / "danificado.sqlite";
    std::filesystem::copy_file(base, db, std::filesystem::copy_options::overwrite_existing);
    auto conn = OpenConnection(db);
    conn->ExecuteScript("PRAGMA ignore_check_constraints = ON");
    ASSERT_EQ(conn->Execute(Danificar(d), Variant()), 1) << d.Nome;
    conn.reset();
    DesfechosSQLite()[d.Nome] = Conferir(d, itens, limpas, Imprimir(itens, db));
  }
}

// The same damages on PostgreSQL, each written into the demo and undone
// after the prints: the same outcome for every item as on SQLite (run
// after it in one program; alone, it checks its own).
TEST(LinhasSemLugar, EveryItemPrintsTheSameOrRefusesTheRowOnPostgreSQL) {
  if (SanitizedBuild()) GTEST_SKIP() << "a run of every module per damage: the release suite's";
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  const std::vector<TItem> itens = Itens();
  PgSchema schema("nrwlugares");
  TDemoOptions o;
  o.Entries = 4000;
  GenerateDemoDatabase(schema.Uri(), o);
  const std::vector<TSaida> limpas = Imprimir(itens, schema.Uri());
  auto conn = OpenConnection(schema.Uri());
  for (const TDano& d : Danos()) {
    if (d.SoSQLite) continue;
    // The columns the damage sets, as they were, to be written back where
    // the key (renumbered too, maybe) names the row then.
    std::vector<std::pair<const char*, const char*>> depois = d.Onde;
    std::string colunas, volta;
    for (const auto& [coluna, valor] : d.Muda) {
      colunas += (colunas.empty() ? "" : ", ") + std::string(coluna);
      volta += (volta.empty() ? "" : ", ") + std::string(coluna) + " = :p" + coluna;
      for (auto& [k, v] : depois)
        if (std::string(k) == coluna) v = valor;
    }
    auto antes = conn->Query("select " + colunas + " from " + d.Tabela + " where " + Atribuicoes(d.Onde, " and "), Variant());
    ASSERT_EQ(antes->RecordCount(), 1) << d.Nome;
    VariantArray valores;
    for (int c = 0; c < antes->FieldCount(); ++c) valores.push_back(antes->Fields(c)->Value());
    ASSERT_EQ(conn->Execute(Danificar(d), Variant()), 1) << d.Nome;
    const std::vector<std::string> desfechos = Conferir(d, itens, limpas, Imprimir(itens, schema.Uri()));
    ASSERT_EQ(conn->Execute("update " + std::string(d.Tabela) + " set " + volta + " where " + Atribuicoes(depois, " and "),
                            Variant(std::move(valores))),
              1)
        << d.Nome;
    auto sqlite = DesfechosSQLite().find(d.Nome);
    if (sqlite == DesfechosSQLite().end()) continue;
    for (std::size_t i = 0; i < itens.size(); ++i)
      EXPECT_EQ(desfechos[i], sqlite->second[i]) << d.Nome << ", " << itens[i].Nome << ": PostgreSQL e SQLite";
  }
}

// A file made before the indexes the check walks (another program's, or an
// older nrw's) gets them at its first print, which prints the same bytes as
// from a file that had them, and leaves nothing beside it; the prints after
// it then read through them.
TEST(LinhasSemLugar, AFileMadeBeforeTheIndexesGetsThemAtItsFirstPrint) {
  TempDir t;
  const std::string novo = CopiaDoDemo(t, "novo.sqlite", 2, 1500);
  const std::string antigo = t / "antigo.sqlite";
  std::filesystem::copy_file(novo, antigo);
  auto indices = [](const std::string& db) {
    std::vector<std::string> nomes;
    auto ds = OpenConnection(db)->Query(
        "select name from sqlite_master where type = 'index' and name like 'IX!_%' escape '!' order by name", Variant());
    for (ds->First(); !ds->Eof(); ds->Next()) nomes.push_back(ds->Fields(0)->AsString());
    return nomes;
  };
  const std::vector<std::string> todos = indices(novo);
  std::string apagar;
  for (const std::string& indice : Nlugares_u::IndicesDosLugares()) {
    std::istringstream palavras(indice);
    std::string create, index, nome;
    palavras >> create >> index >> nome;
    ASSERT_NE(std::find(todos.begin(), todos.end(), nome), todos.end()) << nome;
    apagar += "drop index " + nome + ";\n";
  }
  OpenConnection(antigo)->ExecuteScript(apagar);
  ASSERT_NE(indices(antigo), todos);

  const std::string args = " -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024 --date 17/12/2026 -o ";
  const CmdResult a = RunCmd(Nrw() + " print nRptTrialBalances --db " + Quote(novo) + args + Quote(t / "a.txt"));
  const CmdResult b = RunCmd(Nrw() + " print nRptTrialBalances --db " + Quote(antigo) + args + Quote(t / "b.txt"));
  ASSERT_EQ(a.Status, 0) << a.Err;
  ASSERT_EQ(b.Status, 0) << b.Err;
  EXPECT_EQ(ReadFile(t / "a.txt"), ReadFile(t / "b.txt"));
  EXPECT_EQ(indices(antigo), todos);
  for (const auto& e : std::filesystem::directory_iterator(t.Path))
    EXPECT_TRUE(e.path().extension() == ".sqlite" || e.path().extension() == ".txt") << e.path();
}
