// What a value may be, declared in the definitions and checked before a run:
// every parameter states its kind and, where its help lists the choices, the
// options; a period is never reversed and never longer than its report
// shows; the application's values given on the command line are checked like
// parameters; a message quotes at most 60 characters of any value.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/demo_generator.h"
#include "host/app/modules.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/sqlite_steps.h"
#include "host/ledger/intervalo.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/report/definition.h"
#include "host/report/nrwutilapp.h"
#include "host/report/paramcheck.h"
#include "test_support.h"

using namespace nrw;
using namespace nrwtest;
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// The numbers a help text offers as choices: "1 Diário, 2 Razão", "2 agrupa
// ...; 1 agrupa ...": a number that opens the text or a clause and is
// followed by a word. A help that allows "outro valor" lists no closed set.
std::set<std::string> EscolhasDaAjuda(const std::string& ajuda) {
  std::set<std::string> out;
  if (ajuda.find("outro valor") != std::string::npos || ajuda.find("outro número") != std::string::npos ||
      ajuda.find("outros valores") != std::string::npos)
    return out;
  auto letra = [](unsigned char c) { return std::isalpha(c) || c >= 0xC3; };
  for (std::size_t i = 0; i < ajuda.size(); ++i) {
    // The start of the text or of a clause.
    std::size_t k = i;
    if (i > 0) {
      if (std::string(";,:.").find(ajuda[i]) == std::string::npos) continue;
      ++k;
    }
    while (k < ajuda.size() && ajuda[k] == ' ') ++k;
    const std::size_t inicio = k;
    if (k < ajuda.size() && ajuda[k] == '-') ++k;
    const std::size_t digitos = k;
    while (k < ajuda.size() && std::isdigit(static_cast<unsigned char>(ajuda[k]))) ++k;
    if (k == digitos || k >= ajuda.size() || ajuda[k] != ' ') continue;
    const std::string numero = ajuda.substr(inicio, k - inicio);
    ++k;
    if (ajuda.compare(k, 4, "(ou ") == 0) {
      const std::size_t f = ajuda.find(") ", k);
      if (f == std::string::npos) continue;
      k = f + 2;
    }
    if (k < ajuda.size() && letra(static_cast<unsigned char>(ajuda[k]))) out.insert(numero);
  }
  if (out.size() < 2) out.clear();
  return out;
}

// What is missing from one parameter's declaration ("" = nothing).
std::string FaltaNaDeclaracao(const Json& p) {
  if (!p.contains("kind")) return "sem \"kind\"";
  const std::string kind = p["kind"].get<std::string>();
  if (kind == "flag") return "";
  const std::set<std::string> escolhas = EscolhasDaAjuda(p.value("help", ""));
  if (escolhas.empty()) return "";
  if (!p.contains("options")) return "a ajuda lista opções e não há \"options\"";
  std::set<std::string> opcoes;
  for (const Json& o : p["options"]) opcoes.insert(o.is_string() ? o.get<std::string>() : o.dump());
  for (const std::string& e : escolhas)
    if (!opcoes.count(e)) return "a opção " + e + " da ajuda não está em \"options\"";
  return "";
}

std::string Recusa(const std::function<void()>& f) {
  try {
    f();
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace

// ---- every definition declares its parameters ---------------------------------------

TEST(DeclaredValues, TheDetectorSeesAMissingDeclaration) {
  struct Caso {
    const char* Json;
    bool Falta;
  } casos[] = {
      {R"({"name": "p", "default": "1", "help": "1 sim."})", true},
      {R"({"name": "p", "kind": "int", "help": "1 Diário, 2 Razão, 3 Caixa."})", true},
      {R"({"name": "p", "kind": "int", "options": [1, 2], "help": "1 Diário, 2 Razão, 3 Caixa."})", true},
      {R"({"name": "p", "kind": "int", "options": [1, 2, 3], "help": "1 Diário, 2 Razão, 3 Caixa."})", false},
      {R"({"name": "p", "kind": "int", "help": "2 por conta; 1 por centro de custo."})", true},
      {R"({"name": "p", "kind": "int", "help": "1 só as do usuário; 2 só as padrão; outro número, todas."})", false},
      {R"({"name": "p", "kind": "int", "help": "Código da empresa; 0 imprime todas as empresas."})", false},
      {R"({"name": "p", "kind": "flag", "help": "1 imprime; 0 omite."})", false},
  };
  for (const Caso& c : casos) EXPECT_EQ(!FaltaNaDeclaracao(Json::parse(c.Json)).empty(), c.Falta) << c.Json;
}

TEST(DeclaredValues, EveryParameterOfEveryDefinitionDeclaresItsKindAndOptions) {
  std::vector<std::string> faltas;
  int definicoes = 0;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(SourceDir()) / "reports")) {
    if (e.path().extension() != ".json") continue;
    ++definicoes;
    const Json def = Json::parse(ReadFile(e.path().string()));
    for (const Json& p : def.value("params", Json::array())) {
      const std::string falta = FaltaNaDeclaracao(p);
      if (!falta.empty()) faltas.push_back(e.path().stem().string() + "." + p.value("name", "?") + ": " + falta);
    }
    // The host reads it too (a period's start names another date parameter).
    EXPECT_NO_THROW(TReportDefinition::LoadFromFile(e.path().string())) << e.path();
  }
  EXPECT_GT(definicoes, 0);
  for (const std::string& f : faltas) ADD_FAILURE() << f;
}

// ---- periods --------------------------------------------------------------------

TEST(DeclaredValues, PeriodsAreNeitherReversedNorLongerThanTheReportShows) {
  auto data = [](const std::string& nome, const std::string& label) {
    TDefParam d;
    d.Name = nome;
    d.Kind = "date";
    d.Label = label;
    return d;
  };
  std::vector<TDefParam> meses = {data("pDataInicial", "Data inicial"), data("pDataFinal", "Data final")};
  meses[1].PeriodStart = "pDataInicial";
  meses[1].MaxMonths = 12;
  std::vector<TDefParam> anos = {data("pAnoInicial", "Ano inicial"), data("pAnoFinal", "Ano final")};
  anos[1].PeriodStart = "pAnoInicial";
  anos[1].MaxYears = 6;
  struct Caso {
    const std::vector<TDefParam>* Defs;
    const char *Inicio, *Fim;
    const char* Erro;  // "" = accepted
  } casos[] = {
      {&meses, "01/01/2024", "31/12/2024", ""},
      {&meses, "31/12/2024", "31/12/2024", ""},
      {&meses, "15/01/2024", "01/12/2024", ""},
      {&meses, "", "31/12/2024", ""},
      {&meses, "01/01/2024", "", ""},
      {&meses, "xx", "31/12/2024", ""},  // the value check refuses it, with its own message
      {&meses, "02/01/2024", "01/01/2024",
       "Período inválido: \"Data final\" (pDataFinal) '01/01/2024' é anterior a \"Data inicial\" (pDataInicial) "
       "'02/01/2024'."},
      {&meses, "31/12/2023", "01/12/2024",
       "Período longo demais: de \"Data inicial\" (pDataInicial) '31/12/2023' a \"Data final\" (pDataFinal) "
       "'01/12/2024' são 13 meses; o relatório mostra no máximo 12 meses."},
      {&meses, "01/01/0001", "31/12/2024",
       "Período longo demais: de \"Data inicial\" (pDataInicial) '01/01/0001' a \"Data final\" (pDataFinal) "
       "'31/12/2024' são 24.288 meses; o relatório mostra no máximo 12 meses."},
      {&anos, "31/12/2024", "01/01/2024", ""},  // one year, whatever the days
      {&anos, "01/01/2019", "31/12/2024", ""},
      {&anos, "01/01/2024", "31/12/2023",
       "Período inválido: \"Ano final\" (pAnoFinal) '31/12/2023' é anterior a \"Ano inicial\" (pAnoInicial) "
       "'01/01/2024'."},
      {&anos, "31/12/2018", "01/01/2024",
       "Período longo demais: de \"Ano inicial\" (pAnoInicial) '31/12/2018' a \"Ano final\" (pAnoFinal) "
       "'01/01/2024' são 7 anos; o relatório mostra no máximo 6 anos."},
  };
  for (const Caso& c : casos) {
    const std::map<std::string, std::string> v = {{(*c.Defs)[0].Name, c.Inicio}, {(*c.Defs)[1].Name, c.Fim}};
    EXPECT_EQ(Recusa([&] { VerificarPeriodos(*c.Defs, [&](const std::string& n) { return v.at(n); }); }), c.Erro)
        << c.Inicio << " - " << c.Fim;
  }
}

namespace {

class DeclaredValuesNrw : public TSuiteComDemo<DeclaredValuesNrw, 2, 300, ::testing::Test> {
protected:
  static CmdResult Nrw(const std::string& args, const std::string& saida = "") {
    return RunCmd(nrwtest::Nrw() + " print " + args + " --modules " + Quote(ModulesDir()) + " --db " + Quote(Db) +
                  " --date 13/12/2026 -o " + Quote(saida.empty() ? *Dir / "saida.txt" : saida));
  }
};

}  // namespace

// Every period a definition declares is refused reversed, naming both dates,
// before the module runs.
TEST_F(DeclaredValuesNrw, EveryDeclaredPeriodIsRefusedReversed) {
  int periodos = 0;
  for (const TModuleInfo& m : FindModules(ModulesDir())) {
    const TReportDefinition def = TReportDefinition::LoadFromFile(m.DefinitionPath);
    for (const TDefParam& fim : def.Params) {
      if (fim.PeriodStart.empty()) continue;
      ++periodos;
      const bool anos = fim.MaxYears > 0;
      const CmdResult r = Nrw(m.Name + " -p " + fim.PeriodStart + "=" + (anos ? "01/01/2024" : "02/03/2024") + " -p " +
                              fim.Name + "=" + (anos ? "31/12/2023" : "01/03/2024"));
      EXPECT_EQ(r.Status, 1) << m.Name << " " << fim.Name << ": " << r.Err;
      EXPECT_EQ(r.Err.rfind("Período inválido: ", 0), 0u) << m.Name << ": " << r.Err;
      EXPECT_NE(r.Err.find("(" + fim.Name + ")"), std::string::npos) << r.Err;
      EXPECT_NE(r.Err.find("(" + fim.PeriodStart + ")"), std::string::npos) << r.Err;
    }
  }
  EXPECT_GE(periodos, 10);
}

// A start typed centuries back is refused before the run; the longest
// period each tracking module shows still prints.
TEST_F(DeclaredValuesNrw, TrackingPeriodsAreBoundedByWhatTheReportShows) {
  struct Caso {
    const char* Modulo;
    const char *Inicio, *Fim, *NomeFim;
    int Limite;  // the longest period accepted, months (or years for the annual tracking)
  } casos[] = {
      {"nRptMonthlyTracking", "pDataInicial", "pDataFinal", "pDataFinal", 60},
      {"nRptCostCenterTrackingByAccount", "pDataInicial", "pDataFinal", "pDataFinal", 60},
      {"nGphMonthlyTracking", "pDataInicial", "pDataFinal", "pDataFinal", 36},
      {"nRptAnnualTracking", "pAnoInicial", "pAnoFinal", "pAnoFinal", 30},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Modulo);
    const bool anual = std::string(c.Inicio) == "pAnoInicial";
    // Refused before the module runs: no statement reaches the database.
    TPrintRequest req = PrintRequest(c.Modulo, Db, {{"pCodigoEmpresa", "1"}, {c.Inicio, "01/01/0001"}, {c.Fim, "31/12/2024"}});
    req.VerificarValores = true;
    const uint64_t antes = SQLiteStatements();
    EXPECT_THROW(PrintReport(req), Exception);
    EXPECT_EQ(SQLiteStatements(), antes) << "the refusal came after the run";
    CmdResult r = Nrw(std::string(c.Modulo) + " -p pCodigoEmpresa=1 -p " + c.Inicio + "=01/01/0001 -p " + c.Fim +
                      "=31/12/2024");
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Err.rfind("Período longo demais: ", 0), 0u) << r.Err;
    EXPECT_NE(r.Err.find(std::string("(") + c.NomeFim + ")"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("no máximo " + std::to_string(c.Limite) + (anual ? " anos" : " meses")), std::string::npos)
        << r.Err;
    // The longest period accepted ends with 2024; one more month (year) is refused.
    const int anoInicial = anual ? 2024 - c.Limite + 1 : 2024 - c.Limite / 12 + 1;
    const std::string inicio = "01/01/" + std::to_string(anoInicial);
    const std::string antesDoInicio = anual ? "31/12/" + std::to_string(anoInicial - 1)
                                            : "01/12/" + std::to_string(anoInicial - 1);
    r = Nrw(std::string(c.Modulo) + " -p pCodigoEmpresa=1 -p " + c.Inicio + "=" + inicio + " -p " + c.Fim +
            "=31/12/2024");
    EXPECT_EQ(r.Status, 0) << inicio << ": " << r.Err;
    r = Nrw(std::string(c.Modulo) + " -p pCodigoEmpresa=1 -p " + c.Inicio + "=" + antesDoInicio + " -p " + c.Fim +
            "=31/12/2024");
    EXPECT_EQ(r.Status, 1) << antesDoInicio;
    EXPECT_EQ(r.Err.rfind("Período longo demais: ", 0), 0u) << r.Err;
  }
}

// The journal with an end date far ahead reads only the months with
// entries: the same book as with the last month that has any, from the
// same statements (one per month with entries, whatever the months
// after it) and about the same work of SQLite's.
TEST_F(DeclaredValuesNrw, AJournalEndingFarAheadReadsOnlyTheMonthsWithEntries) {
  auto conn = OpenConnection(Db);
  auto ultimo = conn->Query("select max(DATALCTOCTB) from LCTOCTB where CODIGOEMPRESA = 1", Variant());
  const TDateTime ultimoDia = ultimo->Fields(0)->AsDateTime();
  int a, m, d;
  DecodeDate(ultimoDia, a, m, d);
  const std::string fimDoMes = DateToStr(EncodeDate(a, m, DaysInMonth(a, m)));
  const int mesesComLancamentos = int(conn->Query("select count(distinct substr(DATALCTOCTB, 1, 7)) from LCTOCTB "
                                                  "where CODIGOEMPRESA = 1 and DATALCTOCTB >= '2023-03-01'",
                                                  Variant())
                                          ->Fields(0)
                                          ->AsInteger());
  ASSERT_GT(mesesComLancamentos, 3);
  struct TLido {
    std::vector<std::string> Linhas;  // the book's texts without the heading's period
    uint64_t Comandos = 0, Passos = 0;
  };
  auto imprimir = [&](const std::string& fim) {
    const TParams p = {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/03/2023"}, {"pDataFinal", fim}};
    PrintModule("nRptJournal", Db, p);  // the module loaded, the catalogue read
    TLido lido;
    const uint64_t comandos = SQLiteStatements(), passos = SQLiteSteps();
    const TPrintResult r = PrintModule("nRptJournal", Db, p);
    lido.Comandos = SQLiteStatements() - comandos;
    lido.Passos = SQLiteSteps() - passos;
    for (const TPrintPage& pagina : r.Log.Pages)
      for (const TPrintSection& s : pagina.Sections)
        for (const TPrintObject& o : s.Objects)
          if (o.Visible && !o.Text.empty() && o.Text.find("01/03/2023 a " + fim) == std::string::npos)
            lido.Linhas.push_back(o.Text);
    return lido;
  };
  const TLido ateOMes = imprimir(fimDoMes), longe = imprimir("31/12/9999");
  EXPECT_EQ(longe.Linhas, ateOMes.Linhas);
  EXPECT_GT(ateOMes.Linhas.size(), 20u);
  // A month read one by one is a statement of its own: the far end adds
  // none of them (ninety thousand months), nor the work they would take.
  EXPECT_EQ(longe.Comandos, ateOMes.Comandos) << "months without entries were read one by one";
  EXPECT_GE(ateOMes.Comandos, uint64_t(mesesComLancamentos));
  EXPECT_LE(longe.Passos, ateOMes.Passos + 2 * 4096);
}

// ---- the application's values on the command line --------------------------------

TEST_F(DeclaredValuesNrw, GlobalValuesAreCheckedLikeParameters) {
  struct Caso {
    const char* Global;
    const char* Erro;  // "" = printed
  } casos[] = {
      {"gDataEmissao=abc",
       "Valor inválido para \"Data de emissão\" (gDataEmissao): 'abc'. Informe uma data válida no formato dd/mm/aaaa."},
      {"gDataEmissao=31/02/2024",
       "Valor inválido para \"Data de emissão\" (gDataEmissao): '31/02/2024'. Informe uma data válida no formato "
       "dd/mm/aaaa."},
      {"pTermoNumeroFolha=-1",
       "Valor inválido para \"Número de folhas do livro\" (pTermoNumeroFolha): '-1'. Informe um número inteiro de 1 a "
       "999999."},
      {"pTermoNumeroFolha=0",
       "Valor inválido para \"Número de folhas do livro\" (pTermoNumeroFolha): '0'. Informe um número inteiro de 1 a "
       "999999."},
      {"pTermoNumeroFolha=1000000",
       "Valor inválido para \"Número de folhas do livro\" (pTermoNumeroFolha): '1000000'. Informe um número inteiro de "
       "1 a 999999."},
      {"gCodigoEmpresaAtiva=x1",
       "Valor inválido para \"Empresa ativa\" (gCodigoEmpresaAtiva): 'x1'. Informe um número inteiro de 0 a "
       "2147483647."},
      {"gFiltroLctoCtbDataInicial=1/13/2024",
       "Valor inválido para \"Filtro de lançamentos: data inicial\" (gFiltroLctoCtbDataInicial): '1/13/2024'. Informe "
       "uma data válida no formato dd/mm/aaaa."},
      {"gNaoExiste=1",
       "Valor global desconhecido: 'gNaoExiste'. Informe um destes: gDataEmissao, gCodigoEmpresaAtiva, "
       "pTermoNumeroFolha, gFiltroLctoCtbDataInicial, gFiltroLctoCtbDataFinal, gFiltroLctoCtbOrigens."},
      {"pTermoNumeroFolha=320", ""},
      {"gDataEmissao=01/02/2025", ""},
      {"pTermoNumeroFolha=", ""},
  };
  for (const Caso& c : casos) {
    const std::string saida = *Dir / "termo.txt";
    std::error_code ec;
    fs::remove(saida, ec);
    const CmdResult r =
        Nrw("nRptBookOpeningClosingTerms -p pCodigoEmpresa=1 -p pTermo=2 -p pNumeroUltFolha=10 --global " +
                Quote(c.Global),
            saida);
    if (*c.Erro) {
      EXPECT_EQ(r.Status, 1) << c.Global;
      EXPECT_EQ(r.Err, std::string(c.Erro) + "\n") << c.Global;
      EXPECT_FALSE(fs::exists(saida)) << c.Global;
    } else {
      EXPECT_EQ(r.Status, 0) << c.Global << ": " << r.Err;
    }
  }
  // What a value that passes prints.
  CmdResult r =
      Nrw("nRptBookOpeningClosingTerms -p pCodigoEmpresa=1 -p pTermo=2 --global pTermoNumeroFolha=320", *Dir / "termo.txt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string texto = ReadFile(*Dir / "termo.txt");
  EXPECT_NE(texto.find("Livro: 0001 Folha: 0320"), std::string::npos) << texto;
}

// ---- values quoted in messages -----------------------------------------------------

// Every routine that names a value it could not read shows at most its first
// 60 characters, then "…", whatever the value's length.
TEST(DeclaredValues, MessagesQuoteAtMostSixtyCharactersOfAValue) {
  const std::string longo = std::string(10000, 'A');
  const std::string numeros = "1;" + std::string(10000, '9') + "x";
  struct Caso {
    const char* Rotina;
    std::function<void()> F;
  } casos[] = {
      {"StrToInt", [&] { StrToInt(longo); }},
      {"StrToInt64", [&] { StrToInt64(longo); }},
      {"StrToFloat", [&] { StrToFloat(longo); }},
      {"StrToDate", [&] { StrToDate(longo); }},
      {"StrToDateTime", [&] { StrToDateTime(longo); }},
      {"StrToBool", [&] { StrToBool(longo); }},
      {"IncluiExcluiGruposClassif", [&] { Nrwutilapp::IncluiExcluiGruposClassif(1, "1;" + longo + "?"); }},
      {"FilterInterval", [&] { Nutilinclusao::FilterInterval({"X"}, numeros, {1}, false); }},
      {"LerIntervaloNumerico", [&] { Nctbsfuncoes_u::LerIntervaloNumerico(numeros); }},
  };
  for (const Caso& c : casos) {
    const std::string m = Recusa(c.F);
    ASSERT_FALSE(m.empty()) << c.Rotina << " accepted the value";
    EXPECT_NE(m.find("…"), std::string::npos) << c.Rotina << ": " << m.substr(0, 200);
    EXPECT_EQ(m.find(std::string(61, 'A')), std::string::npos) << c.Rotina << ": " << m.substr(0, 200);
    EXPECT_EQ(m.find(std::string(61, '9')), std::string::npos) << c.Rotina << ": " << m.substr(0, 200);
    EXPECT_LT(Utf8Length(m), 300) << c.Rotina << ": " << m.substr(0, 200);
  }
}

// Through nrw: a module that reads an amount from a text parameter quotes
// the value cut.
TEST_F(DeclaredValuesNrw, ModulesQuoteLongValuesCut) {
  struct Caso {
    const char *Modulo, *Periodo, *Parametro;
    std::string Valor;
  } casos[] = {
      {"nRptTrialBalances", " -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024", "pPercentualCotas",
       std::string(300, '9')},
  };
  for (const Caso& c : casos) {
    const CmdResult r =
        Nrw(std::string(c.Modulo) + c.Periodo + " -p " + Quote(std::string(c.Parametro) + "=" + c.Valor));
    EXPECT_EQ(r.Status, 1) << c.Modulo << " " << c.Parametro;
    EXPECT_LT(Utf8Length(r.Err), 300) << r.Err.substr(0, 300);
    EXPECT_NE(r.Err.find("…"), std::string::npos) << r.Err.substr(0, 300);
  }
}

// ---- a number as the user writes it ------------------------------------------------

// A number is never read two ways: one point followed by exactly three
// digits ("1.000", "-12.500") is a thousands separator to one reader and a
// decimal point to another. Every number parameter of every item of `nrw
// list` refuses it before the run, naming the parameter and the forms that
// say either; it takes those forms, and what the README and the tests write
// ("33.3333333333333"). The entry check's minimum written 1000, 1000,00 or
// 1.000,00 lists the entries plain SQL counts at 1000 or more.
TEST_F(DeclaredValuesNrw, ANumberIsNeverReadTwoWays) {
  int numeros = 0;
  for (const TDefinicaoDoModulo& d : TodasAsDefinicoes())
    for (const TDefParam& p : d.Def.Params) {
      if (p.Kind != "float") continue;
      ++numeros;
      SCOPED_TRACE(d.Nome + " " + p.Name);
      for (const char* aceito : {"1000", "1.000,00", "1,000", "1.000,5", "1.000.000", "33.3333333333333", "0.125",
                                 "1234.567", "12.5", "-5", "1e3", ""})
        EXPECT_EQ(Recusa([&] { VerificarValorParametro(p, aceito); }), "") << aceito;
      EXPECT_EQ(Recusa([&] { VerificarValorParametro(p, "-12.500"); }),
                MensagemValorInvalido(p, "-12.500",
                                      "Ambíguo: o ponto seguido de três dígitos pode separar milhares (-12500) ou "
                                      "decimais (-12,500); informe -12500 ou -12.500,00 para o primeiro, -12,500 para o "
                                      "segundo."));
      const CmdResult r =
          Nrw(d.Modulo + (d.Definicao.empty() ? "" : " --definition " + d.Definicao) + " -p " + p.Name + "=1.000");
      EXPECT_EQ(r.Status, 1) << r.Err;
      EXPECT_EQ(r.Err, MensagemValorInvalido(p, "1.000",
                                             "Ambíguo: o ponto seguido de três dígitos pode separar milhares (1000) ou "
                                             "decimais (1,000); informe 1000 ou 1.000,00 para o primeiro, 1,000 para o "
                                             "segundo.") +
                           "\n");
    }
  EXPECT_GE(numeros, 4);

  const int esperadas = int(OpenConnection(Db)
                                ->Query("select count(*) from LCTOCTB where CODIGOEMPRESA = 1 and VALORLCTOCTB >= 1000",
                                        Variant())
                                ->Fields(0)
                                ->AsInteger());
  ASSERT_GT(esperadas, 0);
  for (const char* mil : {"1000", "1000,00", "1.000,00"}) {
    const std::string exportado = *Dir / "conferencia.csv";
    const CmdResult r =
        Nrw(std::string("nRptEntryCheck -p pCodigoEmpresa=1 -p pValorMin=") + mil + " --export " + Quote(exportado));
    ASSERT_EQ(r.Status, 0) << mil << ": " << r.Err;
    const std::string linhas = ReadFile(exportado);
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), '\n') - 1, esperadas) << mil;
  }
}
