// Bad input and faults, as a user or a script meets them through nrw: every
// parameter of every module answers a hostile value with status 0 or one
// message line naming the parameter; the database is never changed; output
// files are written whole, in place for devices and pipes, never over the
// database; a cancelled run leaves nothing and says so.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "db/demo_generator.h"
#include "host/app/modules.h"
#include "host/app/outputfile.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/output/csv.h"
#include "host/report/definition.h"
#include "host/report/paramcheck.h"
#include "test_support.h"
#include "tests/caller_tables.h"

using namespace nrw;
using namespace nrwtest;
namespace fs = std::filesystem;

namespace {

// FNV-1a over the file's bytes: enough to see that not one byte changed.
uint64_t Checksum(const std::string& path) {
  const std::string bytes = ReadFile(path);
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h ^ bytes.size();
}

int Lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  if (!s.empty() && s.back() != '\n') ++n;
  return n;
}

TDefParam Param(const std::string& kind, const std::string& def = "", const std::string& label = "Rótulo") {
  TDefParam p;
  p.Name = "pTeste";
  p.Kind = kind;
  p.Default = def;
  p.Label = label;
  return p;
}

// The message of a refused value, or "" when the value passes.
std::string Refusal(const TDefParam& p, const std::string& value) {
  try {
    VerificarValorParametro(p, value);
    return "";
  } catch (const EConvertError& e) {
    return e.Message;
  }
}

}  // namespace

// ---- the value shown in a message --------------------------------------------------

TEST(TextoParaMensagem, EscapesAndCuts) {
  struct Case {
    std::string In, Out;
  } cases[] = {
      {"abc", "abc"},
      {"ação", "ação"},
      {"a\nb\tc\r", "a\\nb\\tc\\r"},
      {std::string("x\0y", 3), "x\\x00y"},
      {"\x1b[31mvermelho", "\\x1B[31mvermelho"},
      {"\x7f", "\\x7F"},
      {"\xc2\x9b" "2J", "\\x9B2J"},                      // C1 CSI, a terminal escape
      {"\xff\xfe", "\\xFF\\xFE"},                         // not UTF-8
      {"\xc3\x28", "\\xC3("},                             // truncated sequence
      {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},                // overlong
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},                // surrogate
      {"abc\xe2\x80\xae" "def", "abc\\u{202E}def"},      // right-to-left override
      {std::string(100, 'x'), std::string(60, 'x') + "…"},
      {std::string(59, 'x') + "ção", std::string(59, 'x') + "ç…"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextoParaMensagem(c.In), c.Out) << c.In;
  EXPECT_TRUE(IsValidUtf8("ação €𝄞"));
  EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80"));  // past U+10FFFF
}

// ---- the checks of the parameter form ----------------------------------------------

TEST(ParamCheck, RefusesWhatNoEditorHolds) {
  TDefParam flag = Param("flag", "0", "Frente e verso");
  TDefParam inteiro = Param("int", "1", "Número");
  TDefParam faixa = Param("int", "1", "Folha inicial");
  faixa.HasMin = faixa.HasMax = true;
  faixa.Min = 0;
  faixa.Max = 999999;
  TDefParam opcoes = Param("int", "1", "Modelo");
  opcoes.Options = {"1", "2", "3"};
  TDefParam data = Param("date", "31/12/2023", "Data final");
  TDefParam intervalo = Param("text", "", "Empresas");
  intervalo.Format = "interval";
  TDefParam lista = Param("text", "", "Origens");
  lista.Format = "int-list";
  TDefParam texto = Param("text", "", "Título");
  TDefParam textoOpcoes = Param("text", "1", "Tipo");
  textoOpcoes.Options = {"1", "2"};
  TDefParam inteiroVazio = Param("int", "", "Empresa");
  TDefParam real = Param("float", "0", "Valor");

  struct Case {
    const TDefParam* P;
    std::string Value;
    bool Ok;
  } cases[] = {
      {&flag, "0", true}, {&flag, "1", true}, {&flag, " 1 ", true}, {&flag, "7", false}, {&flag, "abc", false},
      {&flag, "", false}, {&flag, "01", false}, {&flag, "1.0", false},
      {&inteiro, "-5", true}, {&inteiro, "2147483647", true}, {&inteiro, "2147483648", false},
      {&inteiro, "-2147483649", false}, {&inteiro, "99999999999999999999999", false}, {&inteiro, "", false},
      {&inteiro, "1e3", false}, {&inteiro, "0x10", false}, {&inteiro, "1 2", false},
      {&faixa, "0", true}, {&faixa, "999999", true}, {&faixa, "2147483647", false}, {&faixa, "-1", false},
      {&opcoes, "2", true}, {&opcoes, "12", false}, {&opcoes, "0", false},
      {&data, "28/02/2023", true}, {&data, "29/02/2024", true}, {&data, "", true}, {&data, "31/02/2023", false},
      {&data, "00/00/0000", false}, {&data, "32/01/2023", false}, {&data, "abc", false}, {&data, "1' or '1'='1", false},
      {&intervalo, "1;3-5", true}, {&intervalo, "1,3-5", true}, {&intervalo, "-5", true}, {&intervalo, "", true},
      {&intervalo, "9-1", false}, {&intervalo, "1-", false}, {&intervalo, "1,,2", false}, {&intervalo, ";", false},
      {&intervalo, "a", false}, {&intervalo, "1;' or 1=1 --", false}, {&intervalo, "99999999999", false},
      {&lista, "0;1;2", true}, {&lista, "1-2", false}, {&lista, "1;;2", false}, {&lista, "x", false},
      {&texto, "O'Brien \"x\" % _ ; drop table EMPRESA; --", true}, {&texto, std::string(10000, 'a'), true},
      {&texto, "linha 1\nlinha 2", true}, {&texto, "\xff", false}, {&texto, "a\x1b[2Jb", false},
      {&texto, std::string("a\0b", 3), false},
      {&textoOpcoes, "2", true}, {&textoOpcoes, "3", false},
      {&inteiroVazio, "", true}, {&inteiroVazio, "abc", false},
      {&real, "1.234,56", true}, {&real, "nan", false}, {&real, "abc", false},
  };
  for (const Case& c : cases) {
    const std::string msg = Refusal(*c.P, c.Value);
    EXPECT_EQ(msg.empty(), c.Ok) << c.P->Label << " = '" << c.Value << "': " << msg;
    if (msg.empty()) continue;
    // One line naming the parameter by label and name, the value cut and escaped.
    EXPECT_EQ(msg.find("Valor inválido para \"" + c.P->Label + "\" (pTeste): '"), 0u) << msg;
    EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
    EXPECT_EQ(msg.find('\x1b'), std::string::npos) << msg;
    EXPECT_TRUE(IsValidUtf8(msg)) << msg;
    EXPECT_LT(msg.size(), 400u) << msg;
  }
  EXPECT_EQ(Refusal(faixa, "2147483647"),
            "Valor inválido para \"Folha inicial\" (pTeste): '2147483647'. Informe um número inteiro de 0 a 999999.");
  EXPECT_EQ(Refusal(opcoes, "12"), "Valor inválido para \"Modelo\" (pTeste): '12'. Informe 1, 2 ou 3.");
}

// Every module's own defaults pass its checks, and the fixed sets the books and
// balance sheets document are declared.
TEST(ParamCheck, ModuleDefaultsPassAndFixedSetsAreDeclared) {
  std::vector<TModuleInfo> mods = FindModules(ModulesDir());
  ASSERT_GE(mods.size(), 36u);
  std::map<std::string, const TDefParam*> achados;
  std::vector<TReportDefinition> defs;
  defs.reserve(mods.size());
  for (const TModuleInfo& m : mods) {
    ASSERT_FALSE(m.DefinitionPath.empty()) << m.Name;
    defs.push_back(TReportDefinition::LoadFromFile(m.DefinitionPath));
    for (const TDefParam& p : defs.back().Params) {
      EXPECT_EQ(Refusal(p, p.Default), "") << m.Name << " " << p.Name;
      achados[m.Name + "." + p.Name] = &p;
    }
  }
  auto opcoes = [&](const std::string& key) {
    auto it = achados.find(key);
    return it == achados.end() ? std::vector<std::string>{"<absent>"} : it->second->Options;
  };
  EXPECT_EQ(opcoes("nRptBalanceSheet.pModeloBalanco"),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  EXPECT_EQ(opcoes("nRptLedger.pListarSaldo"), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(opcoes("nRptLedger.pTotalDebCred"), (std::vector<std::string>{"0", "1", "2", "3"}));
  for (const char* k : {"nRptLedger.pCodigoEmpresa", "nRptJournal.pCodigoEstab", "nRptLedger.pContaCtb",
                        "nRptBalanceSheet.pIndiceNotaExplica", "nRptCustSuppAccountMovementChart.pCodigoPessoa"})
    EXPECT_EQ(achados.count(k) ? achados[k]->Format : "<absent>", "interval") << k;
  for (const char* k : {"nRptCompanyChartAuditRules.pFiltrarRegras", "nRptCompanyChartRatios.pFiltrarIndices",
                        "nRptCompanyChartRevenue.pFiltrarReceitas"})
    EXPECT_EQ(achados.count(k) ? achados[k]->Format : "<absent>", "int-list") << k;
  ASSERT_TRUE(achados.count("nRptJournal.pNumeroFolha"));
  EXPECT_TRUE(achados["nRptJournal.pNumeroFolha"]->HasMax);
}

// ---- every module, every parameter, hostile values, through nrw ---------------------

namespace {

class HostileValues : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Db = *Dir / "demo.sqlite";
    TDemoOptions o;
    o.Companies = 2;
    o.Entries = 300;
    CopyDemoDatabase(Db, o);
    // The declaration's repair of texts saved in a two-byte encoding is the
    // one write of the system: done here once, no hostile run has anything
    // left to change.
    PrintModule("nRptDeclarationNbcTg1002", Db, {{"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/12/2024"}});
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  static TempDir* Dir;
  static std::string Db;
};
TempDir* HostileValues::Dir = nullptr;
std::string HostileValues::Db;

const std::vector<std::string>& Hostis() {
  static const std::vector<std::string> v = {
      "'",
      "O'Brien \"aspas\"",
      "1; drop table EMPRESA; --",
      "1' or '1'='1",
      "%",
      "_",
      std::string(10000, '9'),
      "\xff\xfe\xc3\x28",
      "\x1b[2J\x07",
      "99999999999999999999",
      "2147483648",
      "-2147483649",
      "31/02/2023",
      "00/00/0000",
      "9-1",
      "1-",
      "1,,2",
      "abc",
      " ",
      "7",
      "",
      std::string(10000, 'A'),
      "12abc",
      "-5",
      "01/01/0001",
      "31/12/9999",
  };
  return v;
}

// One run of nrw print: the module, the values set (" -p 'n=v'" each) and
// the parameters a refusal must name (one of them).
struct HostileRun {
  std::string Module, Args, Shown;
  std::vector<std::string> Names;
  bool MustRefuse = false;  // a value no report may print
  // Refused by the definition's checks, which nrw makes alike for every
  // module before any of the module's code runs.
  bool RefusedBeforeReport = false;
};

// Values for the parameters that a required one without a default would
// stop short of: each run reaches the parameter under test.
std::map<std::string, std::string> ValoresDeBase(const TReportDefinition& def) {
  std::map<std::string, std::string> base;
  for (const TDefParam& p : def.Params)
    // A required parameter without a default, and the book's last folio
    // (the terms print nothing without it: no default can stand for it).
    if ((p.Required && Trim(p.Default).empty()) || p.Name == "pNumeroUltFolha")
      base[p.Name] = p.Kind == "date" ? "31/12/2023" : "1";
  return base;
}

// Whether nrw refuses these values before the module's code runs: a value
// its parameter's kind refuses, a required parameter left blank, or a
// reversed or too long period the definition declares (the checks of
// host/report/paramcheck.h, each value not given at its default).
bool RecusadoAntesDoRelatorio(const TReportDefinition& def, const std::map<std::string, std::string>& valores) {
  auto valor = [&](const TDefParam& p) {
    auto it = valores.find(p.Name);
    return it == valores.end() ? p.Default : it->second;
  };
  try {
    for (const TDefParam& p : def.Params) {
      VerificarValorParametro(p, valor(p));
      if (p.Required && p.OrGlobal.empty() && Trim(valor(p)).empty()) return true;
    }
    VerificarPeriodos(def.Params, [&](const std::string& nome) {
      for (const TDefParam& p : def.Params)
        if (p.Name == nome) return valor(p);
      return std::string();
    });
  } catch (const EConvertError&) {
    return true;
  }
  return false;
}

// A run setting `valores` over the module's base values.
HostileRun Rodada(const TReportDefinition& def, const std::string& modulo,
                  const std::map<std::string, std::string>& base,
                  const std::vector<std::pair<std::string, std::string>>& valores) {
  HostileRun r;
  r.Module = modulo;
  std::map<std::string, std::string> todos = base;
  for (const auto& [n, v] : valores) todos[n] = v;
  r.RefusedBeforeReport = RecusadoAntesDoRelatorio(def, todos);
  for (const auto& [n, v] : base)
    if (std::none_of(valores.begin(), valores.end(), [&](const auto& nv) { return nv.first == n; }))
      r.Args += " -p " + Quote(n + "=" + v);
  for (const auto& [n, v] : valores) {
    r.Args += " -p " + Quote(n + "=" + v);
    r.Names.push_back(n);
    r.Shown += (r.Shown.empty() ? "" : " ") + n + "='" + TextoParaMensagem(v) + "'";
  }
  return r;
}

struct HostileTally {
  int Printed = 0, Refused = 0;
  int BeforeReport = 0;  // of the runs, those the definition's checks refuse
  int ReleaseOnly = 0;   // of those, the ones left to the release build
  std::vector<std::string> Failures;
};

// Runs each through nrw, four at a time: it prints (status 0, or 4 with the
// report's error shown), says it has no page and writes nothing (3), ends
// with the report's error and writes nothing (1), or refuses in one line
// naming one of its parameters, the value cut and escaped, leaving no file
// (1). A run the definition's checks refuse must be refused so, before the
// report (status 1 and its one line, no report error). A run still going
// after 120 s is stopped and reported as hung.
//
// The sanitizer build leaves those runs out: they end in the host's checks
// before any of the module's code runs, code that the release build's runs
// and the checks' own tests already cover, and each costs a sanitized start
// of nrw (about 0.4 s against 0.02 s). It runs the rest, the runs whose
// values reach the modules.
HostileTally RodarHostis(const std::vector<HostileRun>& todas, const std::string& db, const std::string& outDir) {
  HostileTally tally;
  std::vector<const HostileRun*> runs;
  for (const HostileRun& r : todas) {
    tally.BeforeReport += r.RefusedBeforeReport;
    if (!SanitizedBuild() || !r.RefusedBeforeReport) runs.push_back(&r);
  }
  tally.ReleaseOnly = int(todas.size() - runs.size());
  std::atomic<std::size_t> next{0};
  std::mutex mu;
  auto worker = [&](int w) {
    for (std::size_t i = next++; i < runs.size(); i = next++) {
      const HostileRun& r = *runs[i];
      const std::string out = outDir + "/w" + std::to_string(w) + ".txt";
      std::error_code ec;
      fs::remove(out, ec);
      // The timeout only keeps a run that hangs from holding the suite: a run
      // takes a few seconds at most (bench/ measures the prints).
      const CmdResult res = RunCmd("timeout 120 " + Nrw() + " print " + r.Module + " --modules " +
                                   Quote(ModulesDir()) + " --db " + Quote(db) + " --date 13/12/2026" + r.Args +
                                   " -o " + Quote(out));
      std::string problema;
      const bool nomeado = std::any_of(r.Names.begin(), r.Names.end(),
                                       [&](const std::string& n) { return res.Err.find(n) != std::string::npos; });
      // A report's own error ("Erro: ...") ends a run without pages with
      // status 1, and one with pages with status 4 (its file written).
      const bool erroDoRelatorio = res.Err.find("Erro: ") != std::string::npos;
      if (res.Status == 124) {
        problema = "travou: encerrado após 120 s";
      } else if (r.MustRefuse && res.Status != 1) {
        problema = "aceito (status " + std::to_string(res.Status) + ")";
      } else if (r.RefusedBeforeReport && (res.Status != 1 || erroDoRelatorio)) {
        problema = "não recusado antes do relatório (status " + std::to_string(res.Status) + ")";
      } else if (res.Status == 0) {
      } else if (res.Status == 4) {
        if (!erroDoRelatorio || res.Err.find("Relatório impresso em parte") == std::string::npos)
          problema = "impresso em parte sem erro";
      } else if (res.Status == 1 && erroDoRelatorio && !r.MustRefuse) {
        if (res.Err.find("Relatório não impresso") == std::string::npos) problema = "erro sem a linha de status";
        else if (fs::exists(out)) problema = "arquivo de saída deixado";
      } else if (res.Status == 3) {
        // Nothing to print for these values: said so, and no file written.
        if (res.Err.find("nenhuma página impressa") == std::string::npos) problema = "sem páginas sem aviso";
        else if (fs::exists(out)) problema = "arquivo de saída sem páginas";
      } else if (res.Status != 1) {
        problema = "status " + std::to_string(res.Status);
      } else if (Lines(res.Err) != 1) {
        problema = "mais de uma linha";
      } else if (!nomeado) {
        problema = "mensagem sem o nome do parâmetro";
      } else if (Utf8Length(res.Err) > 600 || !IsValidUtf8(res.Err) || res.Err.find('\x1b') != std::string::npos) {
        problema = "valor sem corte ou sem escape";
      } else if (fs::exists(out)) {
        problema = "arquivo de saída deixado";
      }
      std::lock_guard<std::mutex> l(mu);
      tally.Printed += res.Status == 0 || res.Status == 4;
      tally.Refused += res.Status == 1;
      if (!problema.empty())
        tally.Failures.push_back(r.Module + " " + r.Shown + ": " + problema + ": " + res.Err.substr(0, 2000));
    }
  };
  std::vector<std::thread> ts;
  for (int w = 0; w < 4; ++w) ts.emplace_back(worker, w);
  for (auto& t : ts) t.join();
  return tally;
}

}  // namespace

// The runs are dealt out in turn to kGruposHostis groups, one test of its own
// each, so that ctest runs the groups side by side; together they make every
// run of the whole list.
constexpr int kGruposHostis = 8;

class HostileValuesGroup : public HostileValues, public ::testing::WithParamInterface<int> {};

// Each (module, parameter) pair gets a few of the values, rotating so that
// every value meets every kind of parameter across the modules; NRW_HOSTILE_ALL=1
// runs every pair with every value. Runs go four at a time.
TEST_P(HostileValuesGroup, EveryModuleAnswersWithOneMessageOrPrints) {
  const bool todos = std::getenv("NRW_HOSTILE_ALL") != nullptr;
  const int porParametro = todos ? int(Hostis().size()) : 1;
  std::vector<HostileRun> runs;
  std::size_t rodada = 0;
  for (const TModuleInfo& m : FindModules(ModulesDir())) {
    const TReportDefinition def = TReportDefinition::LoadFromFile(m.DefinitionPath);
    const std::map<std::string, std::string> base = ValoresDeBase(def);
    for (const TDefParam& p : def.Params) {
      if (p.Name == "pClientRefer") continue;  // a handle; covered by the handle registry's own tests
      for (int k = 0; k < porParametro; ++k)
        runs.push_back(Rodada(def, m.Name, base, {{p.Name, Hostis()[(rodada + std::size_t(k)) % Hostis().size()]}}));
      ++rodada;
    }
  }
  // This group's share: every kGruposHostis-th run of the list.
  const std::size_t todas = runs.size();
  std::vector<HostileRun> grupo;
  for (std::size_t i = std::size_t(GetParam()); i < todas; i += kGruposHostis) grupo.push_back(std::move(runs[i]));
  runs = std::move(grupo);
  const uint64_t antes = Checksum(Db);
  const std::string outDir = *Dir / "out";
  fs::create_directories(outDir);
  const HostileTally t = RodarHostis(runs, Db, outDir);
  for (const std::string& f : t.Failures) ADD_FAILURE() << f;
  EXPECT_GT(t.Refused + t.ReleaseOnly, int(runs.size()) / 3);
  std::printf("%zu of %zu runs: %d printed, %d refused; %d refused before the report, %d of them left to the release "
              "build\n",
              runs.size(), todas, t.Printed, t.Refused, t.BeforeReport, t.ReleaseOnly);
  EXPECT_GT(t.Printed, 0);
  EXPECT_EQ(Checksum(Db), antes) << "the database file changed";
}

INSTANTIATE_TEST_SUITE_P(Grupos, HostileValuesGroup, ::testing::Range(0, kGruposHostis));

// Every date of every module blank, on the first day of the calendar and
// on its last, and every period reversed (a start and an end of one name,
// "pDataInicialX" and "pDataFinalX", or an end that declares its start):
// each run prints, or says it has no page, or is refused naming one of
// the dates it sets, within a few seconds. A reversed period is never
// printed.
TEST_F(HostileValues, EveryDateAtTheEdgesAndEveryPeriodReversed) {
  std::vector<HostileRun> runs;
  int invertidos = 0;
  for (const TModuleInfo& m : FindModules(ModulesDir())) {
    const TReportDefinition def = TReportDefinition::LoadFromFile(m.DefinitionPath);
    const std::map<std::string, std::string> base = ValoresDeBase(def);
    auto declarado = [&](const std::string& nome) {
      return std::any_of(def.Params.begin(), def.Params.end(), [&](const TDefParam& p) { return p.Name == nome; });
    };
    for (const TDefParam& p : def.Params) {
      if (p.Kind != "date") continue;
      for (const char* v : {"", "01/01/0001", "31/12/9999"}) runs.push_back(Rodada(def, m.Name, base, {{p.Name, v}}));
      std::string inicio = p.PeriodStart;
      const std::size_t f = p.Name.find("Final");
      if (inicio.empty() && f != std::string::npos) {
        const std::string par = p.Name.substr(0, f) + "Inicial" + p.Name.substr(f + 5);
        if (declarado(par)) inicio = par;
      }
      if (inicio.empty()) continue;
      // The previous period counts only when it is included.
      std::vector<std::pair<std::string, std::string>> valores{{inicio, "31/12/2023"}, {p.Name, "01/01/2022"}};
      if (p.Name.find("PerAnt") != std::string::npos && declarado("pInclPeriodoAnt"))
        valores.push_back({"pInclPeriodoAnt", "1"});
      ++invertidos;
      runs.push_back(Rodada(def, m.Name, base, valores));
      runs.back().Names.resize(2);  // the flag is no date of the period
      runs.back().MustRefuse = true;
    }
  }
  ASSERT_GT(runs.size(), 300u);
  ASSERT_GT(invertidos, 40);
  const std::string outDir = *Dir / "datas";
  fs::create_directories(outDir);
  const HostileTally t = RodarHostis(runs, Db, outDir);
  for (const std::string& f : t.Failures) ADD_FAILURE() << f;
  EXPECT_GT(t.Printed, 0);
  EXPECT_GT(t.Refused + t.ReleaseOnly, 0);
  std::printf("%zu runs: %d printed, %d refused; %d refused before the report, %d of them left to the release build\n",
              runs.size(), t.Printed, t.Refused, t.BeforeReport, t.ReleaseOnly);
}

// Values that once reached these modules unchecked, or were refused without
// the parameter's name, now end with a message that names it.
TEST_F(HostileValues, NamedRefusals) {
  const char* const kMoedaDesconhecida =
      "Valor inválido para \"Moeda\" (pCodigoMoeda): '999999999'. Moeda 999999999 não cadastrada.";
  const char* const kPeriodo = "pDataInicial=01/01/2024 pDataFinal=31/03/2024";
  const char* const kMesesComparados = "pConverteMoeda=1 pPeriodoOrcado=01/01/2024 pPeriodoRealizado=01/01/2024";
  static const std::string kCodigoLongo(10000, '7');
  struct Case {
    const char* Module;
    const char* Param;
    const char* Value;
    const char* Expected;
    // Other parameters the run needs, "pNome=valor" separated by spaces.
    const char* Outros = "";
  } cases[] = {
      {"nRptLedger", "pCodigoEmpresa", "9-1", "Valor inválido para \"Empresas\" (pCodigoEmpresa): '9-1'."},
      {"nRptLedger", "pContaCtb", "1,,2", "(pContaCtb): '1,,2'."},
      {"nRptJournal", "pNumeroFolha", "2147483647", "(pNumeroFolha): '2147483647'. Informe um número inteiro de 0 a 999999."},
      {"nRptBalanceSheet", "pModeloBalanco", "12", "Valor inválido para \"Modelo\" (pModeloBalanco): '12'."},
      {"nRptLedger", "pListarSaldo", "9", "(pListarSaldo): '9'. Informe 1, 2, 3 ou 4."},
      {"nRptLedger", "pTotalDebCred", "7", "(pTotalDebCred): '7'."},
      {"nRptAbbreviations", "pDataFinal", "31/02/2023", "(pDataFinal): '31/02/2023'. Informe uma data válida"},
      {"nRptBalanceSheet", "pDataBalancoAnt", "00/00/0000", "(pDataBalancoAnt): '00/00/0000'."},
      {"nRptLedger", "pFrenteVerso", "abc", "(pFrenteVerso): 'abc'. Informe 0 (não) ou 1 (sim)."},
      {"nRptBalanceSheet", "pAssinSocio", " ", "(pAssinSocio): ' '."},
      {"nRptJournal", "pNumeroLivro", "99999999999999999999", "(pNumeroLivro): '99999999999999999999'."},
      {"nRptCompanyChartAuditRules", "pFiltrarRegras", "9-1", "(pFiltrarRegras): '9-1'."},
      {"nRptBalanceSheet", "pIndiceNotaExplica", "1-", "(pIndiceNotaExplica): '1-'."},
      {"nRptCustSuppAccountMovementChart", "pCodigoPessoa", "9-1", "(pCodigoPessoa): '9-1'."},
      // A range of available numbers reversed, or too long to list: the
      // refusal names the number set, whichever end it is.
      {"nRptCompanyChartAvailableAccounts", "pNumeracaoInicial", "999999999",
       "(pNumeracaoInicial) '999999999'."},
      {"nRptCompanyChartAvailableAccounts", "pNumeracaoFinal", "999999999", "(pNumeracaoFinal): '999999999'."},
      // A currency the database does not know, refused before the run.
      {"nRptBudgetActualByPeriods", "pCodigoMoeda", "999999999", kMoedaDesconhecida,
       "pDataInicialOrcado=01/01/2024 pDataFinalOrcado=31/03/2024 pDataInicialRealizado=01/01/2024 "
       "pDataFinalRealizado=31/03/2024"},
      {"nRptCashBook", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptCashMovement", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptCostCenterTrackingByAccount", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptEntriesVsMgmtEntries", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptLedgerCostCenter", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptRuralCashBook", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptTrialBalanceAccountCostCenterMgmt", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptTrialBalanceCostCenterAccountMgmt", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptTrialBalanceCostCenterChartMgmt", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptBalances", "pCodigoMoeda", "999999999", kMoedaDesconhecida, kPeriodo},
      {"nRptBalancesMgmt", "pCodigoMoeda", "999999999", kMoedaDesconhecida, kPeriodo},
      // The statements, books, analyses and balance reports that read the
      // currency's text or convert through their providers, and the budget
      // reports that convert ("pConverteMoeda" 1).
      {"nRptBalanceSheet", "pCodigoMoeda", "999999999", kMoedaDesconhecida, "pDataFinal=31/12/2024"},
      {"nRptBalanceSheetIfrs", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptJournal", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptLedger", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptExpenses", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptRatios", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptRevenue", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptAccountingStatement", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptEquityChanges", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptEquityChangesPortrait", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptFundsStatement", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptIncomeStatementFiscalYear", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptIncomeStatementQuarterly", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptRetainedEarnings", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptStatementByActivity", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptBalanceSheetAnalysis", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptIncomeStatementHorizontalAnalysis", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptMonthlyTrackingHorizontalAnalysis", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptTrialBalanceHorizontalAnalysis", "pCodigoMoeda", "999999999", kMoedaDesconhecida},
      {"nRptSimulatedClosingTrialBalanceAccum", "pCodigoMoeda", "999999999", kMoedaDesconhecida, kPeriodo},
      {"nRptSimulatedClosingTrialBalancePeriod", "pCodigoMoeda", "999999999", kMoedaDesconhecida, kPeriodo},
      {"nRptTrialBalanceCashFlow", "pCodigoMoeda", "999999999", kMoedaDesconhecida, kPeriodo},
      {"nRptTrialBalances", "pCodigoMoeda", "999999999", kMoedaDesconhecida, kPeriodo},
      {"nRptBudgetActualCompare", "pMoeda", "999999999",
       "Valor inválido para \"Moeda\" (pMoeda): '999999999'. Moeda 999999999 não cadastrada.", kMesesComparados},
      {"nRptBudgetActualCompareMgmt", "pMoeda", "999999999",
       "Valor inválido para \"Moeda\" (pMoeda): '999999999'. Moeda 999999999 não cadastrada.", kMesesComparados},
      {"nRptBudgetActualPeriod", "pCodigoMoeda", "999999999", kMoedaDesconhecida,
       "pConverteMoeda=1 pDataInicial=01/01/2024 pDataFinal=31/03/2024 pDataRealizadoInicial=01/01/2024 "
       "pDataRealizadoFinal=31/03/2024"},
      {"nRptBudgetActualPeriodMgmt", "pCodigoMoeda", "999999999", kMoedaDesconhecida,
       "pConverteMoeda=1 pDataInicial=01/01/2024"},
      // Layout sizes outside their declared range.
      {"nRptRatios", "pTamanhoBanda", "2147483647",
       "Valor inválido para \"Espaçamento entrelinhas\" (pTamanhoBanda): '2147483647'. Informe um número inteiro de 1 "
       "a 999."},
      {"nRptRatios", "pTamanhoBanda", "0", "(pTamanhoBanda): '0'."},
      // A reconciliation mark that selects no entry.
      {"nRptBankEntryStatement", "pLancamentosConciliados", "2",
       "Valor inválido para \"Conciliação\" (pLancamentosConciliados): '2'. Informe 1 (conciliados), 0 (não "
       "conciliados), 1;0 ou um espaço (todos com os saldos)."},
      // A date the check would read as no limit.
      {"nRptEntryDifferences", "pDataFinal", "01/01/1899",
       "(pDataFinal): '01/01/1899'. Informe uma data a partir de 01/01/1900."},
      {"nRptEntryDifferences", "pDataInicial", "31/12/1800", "(pDataInicial): '31/12/1800'."},
      // The accountant's code: a whole number from 1, refused before the run
      // (not a notice for each company).
      {"nRptLedger", "pCodigoCont", "abc",
       "Valor inválido para \"Contador\" (pCodigoCont): 'abc'. Informe um número inteiro de 1 a 2147483647."},
      {"nRptTrialBalances", "pCodigoCont", "-1", "(pCodigoCont): '-1'. Informe um número inteiro de 1 a 2147483647.",
       kPeriodo},
      {"nRptBalanceSheet", "pCodigoCont", kCodigoLongo.c_str(), "(pCodigoCont): '777777", "pAssinCont=1"},
      // A number that is no live table's handle.
      {"nRptLedger", "pClientRefer", "-2147483648",
       "(pClientRefer): '-2147483648'. Não é a referência de uma tabela em memória aberta (Endereço: 80000000)."},
      {"nRptLedgerCostCenter", "pClientRefer", "-1",
       "Valor inválido para \"Dados do chamador\" (pClientRefer): '-1'. Não é a referência de uma tabela em memória "
       "aberta (Endereço: FFFFFFFF)."},
      {"nRptEntryCheck", "pClientRefer", "-2147483648", "(pClientRefer): '-2147483648'."},
      {"nRptSupplierReconciliation", "pDados", "7",
       "Valor inválido para \"Dados\" (pDados): '7'. Não é a referência de uma tabela em memória aberta "
       "(Endereço: 00000007)."},
  };
  for (const Case& c : cases) {
    std::string outros;
    std::istringstream lista(c.Outros);
    for (std::string o; lista >> o;) outros += " -p " + Quote(o);
    CmdResult r = RunCmd(Nrw() + " print " + c.Module + " --db " + Quote(Db) + outros + " -p " +
                         Quote(std::string(c.Param) + "=" + c.Value));
    EXPECT_EQ(r.Status, 1) << c.Module << " " << c.Param;
    EXPECT_EQ(Lines(r.Err), 1) << r.Err;
    EXPECT_NE(r.Err.find(c.Expected), std::string::npos) << c.Module << " " << c.Param << ": " << r.Err;
    EXPECT_EQ(r.Out, "");
    // A registered currency (the demo's dollar) still prints.
    if (std::string(c.Param) != "pCodigoMoeda" && std::string(c.Param) != "pMoeda") continue;
    CmdResult conhecida =
        RunCmd(Nrw() + " print " + c.Module + " --db " + Quote(Db) + outros + " -p " + c.Param + "=2");
    // It prints: whole (0), or with a company its report leaves out (4).
    EXPECT_TRUE(conhecida.Status == 0 || conhecida.Status == 4) << c.Module << ": " << conhecida.Err;
    EXPECT_NE(conhecida.Out, "") << c.Module;
  }
  // A long value with control characters: cut at 60 characters, escaped.
  CmdResult r = RunCmd(Nrw() + " print nRptLedger --db " + Quote(Db) + " -p " +
                       Quote("pCodigoEmpresa=\x1b[31m" + std::string(10000, '1') + "-"));
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("'\\x1B[31m" + std::string(55, '1') + "…'"), std::string::npos) << r.Err.substr(0, 300);
  EXPECT_LT(r.Err.size(), 400u);
}

// ---- output files -------------------------------------------------------------------

namespace {

CmdResult PrintTo(const std::string& db, const std::string& extra) {
  return RunCmd(Nrw() + " print nRptCostCenters --db " + Quote(db) + " --date 13/12/2026 " + extra);
}

}  // namespace

TEST_F(HostileValues, OutputToPipeLinkAndStandardOutput) {
  TempDir t;
  const CmdResult ref = PrintTo(Db, "");
  ASSERT_EQ(ref.Status, 0) << ref.Err;
  ASSERT_FALSE(ref.Out.empty());

  // "-o -" is standard output.
  CmdResult dash = PrintTo(Db, "-o -");
  EXPECT_EQ(dash.Status, 0) << dash.Err;
  EXPECT_EQ(dash.Out, ref.Out);

  // A named pipe is written in place and stays a pipe.
  const std::string fifo = t / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto leitor = std::async(std::launch::async, [&] { return ReadFile(fifo); });
  CmdResult viaPipe = PrintTo(Db, "-o " + Quote(fifo));
  EXPECT_EQ(viaPipe.Status, 0) << viaPipe.Err;
  EXPECT_EQ(leitor.get(), ref.Out);
  EXPECT_TRUE(fs::is_fifo(fifo));

  // The null device: in place; the device node is still one.
  CmdResult nulo = PrintTo(Db, "-o /dev/null");
  EXPECT_EQ(nulo.Status, 0) << nulo.Err;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // A symbolic link is followed: the file it points to gets the report.
  const std::string real = t / "real.txt", link = t / "link.txt";
  { std::ofstream(real) << "antigo"; }
  fs::create_symlink("real.txt", link);
  CmdResult viaLink = PrintTo(Db, "-o " + Quote(link));
  EXPECT_EQ(viaLink.Status, 0) << viaLink.Err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(real), ref.Out);
  // A dangling link creates the file it names.
  const std::string dangling = t / "pendente.txt";
  fs::create_symlink("novo.txt", dangling);
  EXPECT_EQ(PrintTo(Db, "-o " + Quote(dangling)).Status, 0);
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(ReadFile(t / "novo.txt"), ref.Out);

  // A regular file keeps its permissions when replaced; no temporary stays.
  const std::string comum = t / "comum.txt";
  { std::ofstream(comum) << "x"; }
  fs::permissions(comum, fs::perms(0640));
  EXPECT_EQ(PrintTo(Db, "-o " + Quote(comum)).Status, 0);
  EXPECT_EQ(ReadFile(comum), ref.Out);
  EXPECT_EQ(fs::status(comum).permissions() & fs::perms::all, fs::perms(0640));
  int arquivos = 0;
  for (const auto& e : fs::directory_iterator(t.Path)) arquivos += e.path().filename().string()[0] == '.';
  EXPECT_EQ(arquivos, 0);
}

TEST_F(HostileValues, OutputNeverReplacesTheDatabase) {
  TempDir t;
  const std::string db = t / "base.sqlite";
  fs::copy_file(Db, db);
  const std::string hard = t / "outro-nome.txt";
  fs::create_hard_link(db, hard);
  fs::create_symlink(db, t / "link.sqlite");
  const uint64_t antes = Checksum(db);
  const std::string cases[] = {
      "-o " + Quote(db),
      "-o " + Quote(hard) + " --format text",
      "-o " + Quote(t / "link.sqlite"),
      "-o " + Quote((t.Path / "." / "base.sqlite").string()),
      "-o " + Quote(t / "x.txt") + " --export " + Quote(db),
      "-o " + Quote(t / "x.txt") + " --export " + Quote(hard),
      "-o " + Quote(db + "-wal"),
  };
  for (const std::string& c : cases) {
    CmdResult r = PrintTo(db, c);
    EXPECT_EQ(r.Status, 1) << c;
    EXPECT_EQ(Lines(r.Err), 1) << r.Err;
    EXPECT_NE(r.Err.find("é o próprio banco de dados"), std::string::npos) << c << ": " << r.Err;
    EXPECT_EQ(Checksum(db), antes) << c;
    EXPECT_FALSE(fs::exists(t / "x.txt")) << c;
    EXPECT_FALSE(fs::exists(db + "-wal")) << c;
  }
  // The report and its export in one file.
  CmdResult same = PrintTo(db, "-o " + Quote(t / "a.csv") + " --export " + Quote(t / "a.csv"));
  EXPECT_EQ(same.Status, 1);
  EXPECT_NE(same.Err.find("mesmo arquivo"), std::string::npos) << same.Err;

  // Nor the file a --table reads: the output or the export on it, by its
  // name, another path, a symbolic or a hard link.
  const std::string tabela = t / "linhas.csv";
  {
    std::ofstream(tabela) << "CODIGOEMPRESA;CODIGOESTAB;APELIDOESTAB;CHAVELCTOCTB;DATALCTOCTB;CONTACTBDEB;CONTACTBCRED;"
                             "VALORLCTOCTB;HISTORICO\n1;1;SP;7;02/05/2024;101;202;10,00;um\n";
  }
  const std::string linhas = ReadFile(tabela);
  fs::create_symlink("linhas.csv", t / "link.csv");
  fs::create_hard_link(tabela, t / "outra.csv");
  const std::string conferencia = Nrw() + " print nRptEntryCheck --db " + Quote(db) +
                                  " -p pCodigoEmpresa=1 --table pClientRefer=" + Quote(tabela) + " ";
  const std::string comTabela[] = {
      "-o " + Quote(tabela),
      "-o " + Quote((t.Path / "." / "linhas.csv").string()),
      "-o " + Quote(t / "link.csv"),
      "-o " + Quote(t / "outra.csv"),
      "-o " + Quote(t / "x.txt") + " --export " + Quote(tabela),
      "-o " + Quote(t / "x.txt") + " --export " + Quote(t / "link.csv"),
  };
  for (const std::string& c : comTabela) {
    CmdResult r = RunCmd(conferencia + c);
    EXPECT_EQ(r.Status, 1) << c;
    EXPECT_EQ(Lines(r.Err), 1) << r.Err;
    EXPECT_NE(r.Err.find(" é o arquivo " + tabela + " (--table pClientRefer), que o relatório lê: escolha outro arquivo."),
              std::string::npos)
        << c << ": " << r.Err;
    EXPECT_EQ(ReadFile(tabela), linhas) << c;
    EXPECT_FALSE(fs::exists(t / "x.txt")) << c;
  }
  EXPECT_EQ(RunCmd(conferencia + "-o " + Quote(t / "x.txt")).Status, 0);
}

TEST_F(HostileValues, FaultsEndWithOneMessageAndNoOutput) {
  TempDir t;
  const std::string out = t / "saida.pdf";
  const std::string vazio = t / "vazio.sqlite", texto = t / "texto.sqlite", corrompido = t / "corrompido.sqlite",
                    semTabela = t / "semtabela.sqlite";
  { std::ofstream criar(vazio); }
  { std::ofstream(texto) << "isto não é um banco\n"; }
  {
    std::string bytes = ReadFile(Db);
    for (std::size_t i = 100; i < bytes.size(); i += 7) bytes[i] = char(0xA5);
    std::ofstream(corrompido, std::ios::binary) << bytes;
  }
  { OpenConnection(semTabela, true)->Execute("create table OUTRA (X integer)", Variant()); }
  struct Case {
    std::string Db, Extra, Expected;
  } cases[] = {
      {t / "nao-existe.sqlite", "", "não existe"},
      {vazio, "", "está vazio"},
      {texto, "", "não é um banco de dados SQLite"},
      {t.Path.string(), "", "é uma pasta"},
      {corrompido, "", ""},
      {semTabela, "", "não tem a tabela CENTROCUSTO"},
      {"postgresql://nrw@127.0.0.1:1/nada", "", "Não foi possível abrir o banco de dados"},
      {Db, "-o " + Quote((t.Path / "falta" / "saida.pdf").string()), "A pasta de saída não existe"},
      {Db, "-o " + Quote(t.Path.string()), "é uma pasta"},
      {Db, "--export " + Quote((t.Path / "falta" / "x.csv").string()), "A pasta de saída não existe"},
  };
  for (const Case& c : cases) {
    CmdResult r = RunCmd(Nrw() + " print nRptCostCenters --db " + Quote(c.Db) + " -o " + Quote(out) + " " + c.Extra);
    EXPECT_EQ(r.Status, 1) << c.Db << " " << c.Extra;
    EXPECT_EQ(Lines(r.Err), 1) << c.Db << ": " << r.Err;
    EXPECT_NE(r.Err.find(c.Expected), std::string::npos) << c.Db << ": " << r.Err;
    EXPECT_FALSE(fs::exists(out)) << c.Db;
    EXPECT_FALSE(fs::exists(t / "nao-existe.sqlite"));
  }
  for (const auto& e : fs::directory_iterator(t.Path)) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();

  // A read-only database file prints (the run only reads) and stays as it was.
  const std::string ro = t / "somente-leitura.sqlite";
  fs::copy_file(Db, ro);
  fs::permissions(ro, fs::perms(0444));
  const uint64_t antes = Checksum(ro);
  CmdResult r = RunCmd(Nrw() + " print nRptCostCenters --db " + Quote(ro) + " -o " + Quote(out));
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(fs::exists(out));
  EXPECT_EQ(Checksum(ro), antes);

  // An output file the user may not write (not testable as root, who may).
  if (geteuid() != 0) {
    const std::string travado = t / "travado.txt";
    { std::ofstream(travado) << "meu"; }
    fs::permissions(travado, fs::perms(0444));
    CmdResult w = RunCmd(Nrw() + " print nRptCostCenters --db " + Quote(Db) + " -o " + Quote(travado));
    EXPECT_EQ(w.Status, 1);
    EXPECT_EQ(Lines(w.Err), 1) << w.Err;
    EXPECT_EQ(ReadFile(travado), "meu");
  }
}

// ---- cancel -------------------------------------------------------------------------

TEST_F(HostileValues, CancelledRunLeavesNoFileAndFails) {
  TempDir t;
  const std::string out = t / "razao.pdf", csv = t / "razao.csv";
  { std::ofstream(out) << "anterior"; }
  CmdResult r = RunCmd(Nrw() + " print nRptLedger --db " + Quote(Db) + " --cancel-at 2 -o " + Quote(out) +
                       " --export " + Quote(csv));
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("Impressão cancelada pelo usuário: nenhum arquivo foi gravado."), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(out), "anterior");
  EXPECT_FALSE(fs::exists(csv));
  CmdResult toStdout = RunCmd(Nrw() + " print nRptJournal --db " + Quote(Db) + " --cancel-at 1");
  EXPECT_EQ(toStdout.Status, 1);
  EXPECT_EQ(toStdout.Out, "");
}

// Ctrl-C: the run ends with 130, the message, and no file. The ledger's
// entries never come (CopyDemoDatabaseSemFim): the run cannot end before
// the interrupt.
TEST_F(HostileValues, CtrlCEndsWith130) {
  TempDir t;
  const std::string big = t / "grande.sqlite";
  TDemoOptions o;
  o.Companies = 4;
  o.Entries = 4000;
  CopyDemoDatabaseSemFim(big, o);
  const std::string out = t / "razao.txt", err = t / "err.txt";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!freopen(err.c_str(), "w", stderr)) _exit(99);
    execl(Nrw().c_str(), "nrw", "print", "nRptLedger", "--db", big.c_str(), "-o", out.c_str(), (char*)nullptr);
    _exit(98);
  }
  ASSERT_TRUE(EsperarTratadoresDeSinal(pid, std::chrono::seconds(30))) << ReadFile(err);
  // Wait until the run writes its temporary output (a file of the folder
  // that has no name there yet, or a hidden one), then interrupt it.
  auto escrevendo = [&] {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(t.Path, ec))
      if (e.path().filename().string().rfind(".razao.txt", 0) == 0) return true;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
      std::error_code ec2;
      const std::string alvo = fs::read_symlink(fd.path(), ec2).string();
      if (!ec2 && alvo.rfind(t.Path.string() + "/", 0) == 0 && alvo.find("(deleted)") != std::string::npos) return true;
    }
    return false;
  };
  bool started = false;
  for (int i = 0; i < 400 && !started; ++i) {
    started = escrevendo();
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGINT);
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 130) << ReadFile(err);
  EXPECT_NE(ReadFile(err).find("Impressão cancelada pelo usuário"), std::string::npos) << ReadFile(err);
  EXPECT_FALSE(fs::exists(out));
  for (const auto& e : fs::directory_iterator(t.Path)) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// ---- nrw demo-db ----------------------------------------------------------------------

TEST(DemoDbCommand, ReplacesOnlyItsOwnFilesUnlessForced) {
  TempDir t;
  const std::string mine = t / "demo.sqlite", theirs = t / "dados.sqlite", doc = t / "carta.txt";
  const std::string gen = " --companies 1 --entries 50";
  ASSERT_EQ(RunCmd(Nrw() + " demo-db " + Quote(mine) + gen).Status, 0);
  CmdResult again = RunCmd(Nrw() + " demo-db " + Quote(mine) + gen);
  EXPECT_EQ(again.Status, 0) << again.Err;

  fs::copy_file(mine, theirs);
  OpenConnection(theirs)->Query("PRAGMA application_id = 0", Variant());
  { std::ofstream(doc) << "não apague"; }
  const uint64_t antes = Checksum(theirs);
  for (const std::string& alvo : {theirs, doc}) {
    CmdResult r = RunCmd(Nrw() + " demo-db " + Quote(alvo) + gen);
    EXPECT_EQ(r.Status, 1) << alvo;
    EXPECT_NE(r.Err.find("não foi criado por nrw demo-db: use --force"), std::string::npos) << r.Err;
  }
  EXPECT_EQ(Checksum(theirs), antes);
  EXPECT_EQ(ReadFile(doc), "não apague");
  EXPECT_EQ(RunCmd(Nrw() + " demo-db " + Quote(doc) + gen + " --force").Status, 0);
  EXPECT_EQ(ReadFile(doc).compare(0, 15, "SQLite format 3"), 0);
}

// On PostgreSQL demo-db replaces only the tables it made (it lists them in
// NRWDEMO): a schema with a table of the user's is refused, its rows kept,
// unless --force.
TEST(DemoDbCommand, PostgresReplacesOnlyItsOwnTablesUnlessForced) {
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  const std::string gen = " --companies 1 --entries 50";
  {
    PgSchema s("nrwdemodb");
    const CmdResult novo = RunCmd(Nrw() + " demo-db " + Quote(s.Uri()) + gen);
    ASSERT_EQ(novo.Status, 0) << novo.Err;
    const CmdResult denovo = RunCmd(Nrw() + " demo-db " + Quote(s.Uri()) + gen);
    EXPECT_EQ(denovo.Status, 0) << denovo.Err;
    OpenConnection(s.Uri())->Execute("create table NOTAS (TEXTO varchar(20))", Variant());
    const CmdResult alheio = RunCmd(Nrw() + " demo-db " + Quote(s.Uri()) + gen);
    EXPECT_EQ(alheio.Status, 1);
    EXPECT_NE(alheio.Err.find("tem tabelas que não foram criadas por nrw demo-db (notas): use --force"),
              std::string::npos)
        << alheio.Err;
    const CmdResult forcado = RunCmd(Nrw() + " demo-db " + Quote(s.Uri()) + gen + " --force");
    EXPECT_EQ(forcado.Status, 0) << forcado.Err;
  }
  {
    PgSchema s("nrwalheio");
    {
      auto c = OpenConnection(s.Uri());
      c->Execute("create table EMPRESA (CODIGOEMPRESA integer, NOMEEMPRESA varchar(60))", Variant());
      c->Execute("insert into EMPRESA values (77, 'Empresa do Usuário')", Variant());
    }
    const CmdResult r = RunCmd(Nrw() + " demo-db " + Quote(s.Uri()) + gen);
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("(empresa): use --force"), std::string::npos) << r.Err;
    auto ds = OpenConnection(s.Uri())->Query("select CODIGOEMPRESA, NOMEEMPRESA from EMPRESA", Variant());
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->Fields(0)->AsInteger(), 77);
  }
}

// ---- amounts beyond what a column holds --------------------------------------------

namespace {

// The demo's first entry of company 1 (its key), and a copy of the demo with
// that entry's amount set to `valor` (the stored sums follow it).
struct DemoComValor {
  TempDir Dir;
  std::string Db;
  std::string Chave;
  std::string Debito, Credito;  // the entry's accounts
  explicit DemoComValor(const std::string& valor) {
    Db = Dir / "valor.sqlite";
    TDemoOptions o;
    o.Companies = 1;
    o.Entries = 200;
    CopyDemoDatabase(Db, o);
    {
      auto c = OpenConnection(Db);
      auto ds = c->Query("select min(CHAVELCTOCTB) from LCTOCTB where CODIGOEMPRESA = 1 and CONTACTBDEB is not null "
                         "and CONTACTBCRED is not null",
                         Variant());
      Chave = ds->Fields(0)->AsString();
      auto contas = c->Query("select CONTACTBDEB, CONTACTBCRED from LCTOCTB where CODIGOEMPRESA = 1 and CHAVELCTOCTB = " +
                                 Chave,
                             Variant());
      Debito = contas->Fields(0)->AsString();
      Credito = contas->Fields(1)->AsString();
    }
    EscreverSemChecagens(Db, "update LCTOCTB set VALORLCTOCTB = " + valor + " where CODIGOEMPRESA = 1 and CHAVELCTOCTB = " +
                                 Chave);
  }
};

}  // namespace

// An amount no amount column holds (here 10^17) is refused before any sum
// takes it, naming where it was read; the run ends with one message and
// writes nothing.
TEST(ValoresForaDoLimite, RefusedNamingWhereTheyWereRead) {
  DemoComValor demo("100000000000000000");
  struct Case {
    const char* Module;
    const char* Args;
    std::string Onde;  // where the amount was read, as the message names it
  } cases[] = {
      {"nRptEntryCheck", "-p pCodigoEmpresa=1", "LCTOCTB, chave " + demo.Chave + ", coluna VALORLCTOCTB"},
      // A sum of the entries that holds it, naming its accounts.
      {"nRptTrialBalances", "-p pCodigoEmpresa=1 -p pDataInicial=01/01/2023 -p pDataFinal=31/12/2024",
       "(LCTOCTB, VALORLCTOCTB) da empresa 1, conta " + demo.Debito + " a débito"},
      {"nRptLedger", "-p pCodigoEmpresa=1",
       "(LCTOCTB, VALORLCTOCTB) da empresa 1, conta " + demo.Debito + " a débito, conta " + demo.Credito + " a crédito"},
  };
  for (const Case& c : cases) {
    TempDir t;
    const std::string out = t / "saida.txt";
    const CmdResult r = RunCmd(Nrw() + " print " + c.Module + " --db " + Quote(demo.Db) + " " + c.Args + " -o " + Quote(out));
    EXPECT_EQ(r.Status, 1) << c.Module << ": " << r.Err;
    EXPECT_NE(r.Err.find("Valor 10000000000"), std::string::npos) << c.Module << ": " << r.Err;
    EXPECT_NE(r.Err.find(c.Onde), std::string::npos) << c.Module << ": " << r.Err;
    EXPECT_NE(r.Err.find("fora do limite de um valor contábil (9.999.999.999.999,99)"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(out)) << c.Module;
  }
}

// The caller's rows: a value that is not what its column stands for (an
// amount beyond the limit or no number, a date that is not dd/mm/aaaa or
// does not exist, an account code beyond 9 digits, a branch code beyond 32
// bits, a code that is no number) is refused before the run naming the file,
// the line and the column. The largest amount a column holds prints whole.
TEST(ValoresForaDoLimite, CallerRowsFromAFile) {
  TempDir t;
  const std::string db = t / "demo.sqlite";
  TDemoOptions o;
  o.Companies = 1;
  o.Entries = 50;
  CopyDemoDatabase(db, o);
  const std::string cab =
      "CHAVELCTOCTB;DATALCTOCTB;CONTACTBDEB;CONTACTBCRED;VALORLCTOCTB;HISTORICO:text;CODIGOESTAB;APELIDOESTAB\n";
  const std::string kConcil = "CLIENTEFORNEC:int;SEQ:int;DATA;CONTACTB;HISTORICO:text;DEBITO;CREDITO;CHAVELCTO:text;"
                              "SALDO:text\n";
  struct Case {
    const char* Module;
    const char* Param;
    std::string Linhas;
    int Status;
    std::string Esperado;  // in the messages (status 1) or in the report (0)
  } cases[] = {
      {"nRptEntryCheck", "pClientRefer", cab + "1;02/05/2024;101;202;10;a;1;SP\n2;02/05/2024;101;202;100000000000000000;b;1;SP\n",
       1, "linhas.csv (--table pClientRefer), linha 3, coluna VALORLCTOCTB fora do limite"},
      // Quoted as written: the nearest double of 16 digits would read ...,98.
      {"nRptEntryCheck", "pClientRefer", cab + "1;02/05/2024;101;202;-99999999999999,99;a;1;SP\n", 1,
       "Valor -99999999999999,99 em "},
      {"nRptEntryCheck", "pClientRefer", cab + "1;02/05/2024;101;202;10;a;2147483648;SP\n", 1,
       "linhas.csv (--table pClientRefer), linha 2, coluna CODIGOESTAB: \"2147483648\" não é um código (número "
       "inteiro de 32 bits)."},
      // An account code is printed in 9 digits: a longer one is refused, not cut.
      {"nRptEntryCheck", "pClientRefer", cab + "1;02/05/2024;101;202;10;a;1;SP\n2;02/05/2024;2147483648;202;10;b;1;SP\n",
       1, "linhas.csv (--table pClientRefer), linha 3, coluna CONTACTBDEB: \"2147483648\" não é um código de conta "
          "(número inteiro de até 9 dígitos)."},
      {"nRptEntryCheck", "pClientRefer", cab + "1;02/05/2024;101;abc;10;a;1;SP\n", 1,
       "linhas.csv (--table pClientRefer), linha 2, coluna CONTACTBCRED: \"abc\" não é um código de conta"},
      {"nRptEntryCheck", "pClientRefer", cab + "1;02/05/2024;101;202;abc;a;1;SP\n", 1,
       "linhas.csv (--table pClientRefer), linha 2, coluna VALORLCTOCTB: \"abc\" não é um valor (número com vírgula "
       "decimal, ex.: 1234,56)."},
      {"nRptEntryCheck", "pClientRefer", cab + "1;2024-05-02;101;202;10;a;1;SP\n", 1,
       "linhas.csv (--table pClientRefer), linha 2, coluna DATALCTOCTB: \"2024-05-02\" não é uma data válida"},
      {"nRptEntryCheck", "pClientRefer", cab + "1;02/05/2024;999999999;202;10;a;1;SP\n", 0, "999999999"},
      // The reconciliation's amounts and dates: none prints as something else
      // (a 2023 row under a 2024 period, an amount wrapped).
      {"nRptSupplierReconciliation", "pDados", kConcil + "1;1;15/01/2024;1201;um;99999999999999999999;0;1;0,00D\n", 1,
       "linhas.csv (--table pDados), linha 2, coluna DEBITO fora do limite"},
      {"nRptSupplierReconciliation", "pDados", kConcil + "1;1;15/01/2024;1201;um;0;1e308;1;0,00D\n", 1,
       "linhas.csv (--table pDados), linha 2, coluna CREDITO: \"1e308\" não é um valor"},
      {"nRptSupplierReconciliation", "pDados", kConcil + "1;1;15/01/2024;1201;um;1;0;1;0,00D\n1;2;abc;1201;dois;1;0;2;0,00D\n", 1,
       "linhas.csv (--table pDados), linha 3, coluna DATA: \"abc\" não é uma data válida (dd/mm/aaaa)."},
      {"nRptSupplierReconciliation", "pDados", kConcil + "1;1;2023-03-15;1201;um;1;0;1;0,00D\n", 1,
       "linhas.csv (--table pDados), linha 2, coluna DATA: \"2023-03-15\" não é uma data válida"},
      {"nRptSupplierReconciliation", "pDados", kConcil + "1;1;15/03/23;1201;um;1;0;1;0,00D\n", 1,
       "linhas.csv (--table pDados), linha 2, coluna DATA: \"15/03/23\" não é uma data válida"},
      {"nRptSupplierReconciliation", "pDados", kConcil + "1;1;15/03/2024;1201;um;9999999999999,99;0;1;0,00D\n", 0,
       "9.999.999.999.999,99"},
      {"nRptEntryCheck", "pClientRefer", cab + "1;02/05/2024;101;;9999999999999,99;a;1;SP\n", 0,
       "9.999.999.999.999,99"},
      {"nRptSupplierReconciliation", "pDados",
       "DATA;HISTORICO\n01/02/2024;um\n31/02/2024;dois\n", 1,
       "linhas.csv (--table pDados), linha 3, coluna DATA: \"31/02/2024\" não é uma data válida"},
  };
  for (const Case& c : cases) {
    { std::ofstream(t / "linhas.csv") << c.Linhas; }
    const CmdResult r = RunCmd(Nrw() + " print " + c.Module + " --db " + Quote(db) + " -p pCodigoEmpresa=1 --table " +
                               c.Param + "=" + Quote(t / "linhas.csv") + " --date 13/12/2026" +
                               (std::string(c.Param) == "pDados" ? " -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024" : ""));
    EXPECT_EQ(r.Status, c.Status) << c.Linhas << r.Err;
    if (c.Status == 1) {
      EXPECT_NE(r.Err.find(c.Esperado), std::string::npos) << c.Linhas << r.Err;
      EXPECT_EQ(Lines(r.Err), 1) << r.Err;
    } else {
      EXPECT_NE(r.Out.find(c.Esperado), std::string::npos) << r.Out;
    }
  }
}

// ---- the caller's tables of --table ---------------------------------------------------

// The ledger prints rows of its own shape: the seventeen columns its
// provider gives (an origin code "LN", balances written "1.350,00D", the
// previous balance row without a date or key), saved as UTF-8 or, as a
// spreadsheet saves it here, in code page 1252.
TEST(TabelasDoChamador, LedgerPrintsRowsOfItsOwnShape) {
  DemoDasTabelas demo;
  const std::string linhas =
      "CONTACTB;CLASSIFCONTA;DESCRCONTA;DATALCTOCTB;HISTORICO;CONTRAPARTIDA;APELIDOESTAB;CODIGOORIGLCTOCTB;ORIGEMLCTO;"
      "CHAVELCTOCTB;NUMERODCTO;VALORSALDOANT;VALORLCTODEB;VALORLCTOCRED;VALORSALDODEB;VALORSALDOCRED;CODIGOESTAB\n"
      "1105;1.1.01.003.01;Banco do Brasil S.A.;;Saldo anterior...;;;;;;;100,00;0;0;100,00D;;\n"
      "1105;1.1.01.003.01;Banco do Brasil S.A.;02/01/2024;Venda à vista;3101;MATRIZ;LN;Lançamento normal;501;NF 12;"
      "100,00;1250,00;0;1.350,00D;;1\n"
      "1105;1.1.01.003.01;Banco do Brasil S.A.;03/01/2024;Tarifa;2101;MATRIZ;LN;Lançamento normal;502;;1350,00;0;"
      "1500,00;;150,00C;1\n";
  std::string cp1252 = linhas;
  for (const auto& [utf8, byte] : {std::pair<std::string, std::string>{"à", "\xE0"}, {"ç", "\xE7"}})
    for (std::size_t p = cp1252.find(utf8); p != std::string::npos; p = cp1252.find(utf8, p)) cp1252.replace(p, utf8.size(), byte);
  ASSERT_FALSE(IsValidUtf8(cp1252));
  const std::vector<std::vector<std::string>> esperadas = {
      {"31/12/2023", "Saldo", "anterior...", "100,00", "100,00D"},
      {"02/01/2024", "Venda", "à", "vista", "3101", "501", "NF", "12", "MATRIZ", "1.250,00", "1.350,00D"},
      {"03/01/2024", "Tarifa", "2101", "502", "MATRIZ", "1.500,00", "150,00C"},
  };
  for (const std::string& bytes : {linhas, cp1252}) {
    { std::ofstream(demo.Dir / "razao.csv", std::ios::binary) << bytes; }
    const CmdResult r = RunCmd(Nrw() + " print nRptLedger --db " + Quote(demo.Db) +
                               " -p pCodigoEmpresa=1 -p pCodigoEstab=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/01/2024"
                               " --table pClientRefer=" + Quote(demo.Dir / "razao.csv"));
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(LinhasQueComecam(r.Out, "Conta: 1105"),
              (std::vector<std::vector<std::string>>{{"Conta:", "1105", "1.1.01.003.01", "Banco", "do", "Brasil", "S.A."}}));
    std::vector<std::vector<std::string>> impressas;
    for (const char* dia : {"31/12/2023", "02/01/2024", "03/01/2024"})
      for (auto& l : LinhasQueComecam(r.Out, dia)) impressas.push_back(std::move(l));
    EXPECT_EQ(impressas, esperadas) << r.Out;
  }
}

// Every column a table module reads, given a value that is not what it
// stands for, is refused before the run naming the file, its parameter,
// the line and the column; the row as given prints.
TEST(TabelasDoChamador, EveryColumnRefusesAHostileValue) {
  DemoDasTabelas demo;
  struct Coluna {
    const char* Nome;
    std::string Hostil;
  };
  struct Modulo {
    const char* Module;
    const char* Param;
    const char* Args;
    std::string Cabecalho, Linha;
    std::vector<Coluna> Colunas;
  } modulos[] = {
      {"nRptEntryCheck", "pClientRefer", "-p pCodigoEmpresa=1",
       "CODIGOEMPRESA;CODIGOESTAB;APELIDOESTAB;CHAVELCTOCTB;DATALCTOCTB;CONTACTBDEB;CONTACTBCRED;VALORLCTOCTB;HISTORICO",
       "1;1;SP;7;02/05/2024;101;202;10,00;um",
       {{"CODIGOEMPRESA", "abc"}, {"CODIGOESTAB", "2147483648"}, {"CHAVELCTOCTB", "9223372036854775807"},
        {"CHAVELCTOCTB", "92233720368547758070"}, {"DATALCTOCTB", "31/02/2024"}, {"CONTACTBDEB", "1234567890"},
        {"CONTACTBCRED", "-1"}, {"VALORLCTOCTB", "99999999999999999999"}, {"VALORLCTOCTB", "1e3"},
        // A blank the row cannot go without; a figure beyond the cent.
        {"DATALCTOCTB", ""}, {"CODIGOESTAB", ""}, {"CHAVELCTOCTB", ""}, {"VALORLCTOCTB", ""}, {"VALORLCTOCTB", "10,005"}}},
      {"nRptEntryCheckMgmt", "pClientRefer", "-p pCodigoEmpresa=1",
       "CODIGOEMPRESA:int;CODIGOESTAB:int;APELIDOESTAB:text;CHAVELCTOCTB:int;DATALCTOCTB:date;CODIGOCENTROCUSTO:int;"
       "CONTACTBDEB:int;CONTACTBCRED:int;VALORLCTOGER:float;HISTORICO:text",
       "1;1;SP;7;02/05/2024;12;101;202;10,00;um",
       {{"CODIGOEMPRESA", "1,5"}, {"CODIGOESTAB", "x"}, {"CHAVELCTOCTB", "9223372036854775807"},
        {"DATALCTOCTB", "2024-05-02"}, {"CODIGOCENTROCUSTO", "2147483648"}, {"CONTACTBDEB", "1234567890"},
        {"CONTACTBCRED", "abc"}, {"VALORLCTOGER", "10000000000000,00"}}},
      {"nRptSupplierReconciliation", "pDados", "-p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024",
       "CLIENTEFORNEC;SEQ;DATA;CONTACTB;HISTORICO;DEBITO;CREDITO;CHAVELCTO;SALDO", "1;1;15/01/2024;1201;um;10,00;0;7;10,00D",
       {{"CLIENTEFORNEC", "abc"}, {"DATA", ""}, {"DATA", "15/13/2024"}, {"CONTACTB", "12345678901"},
        {"DEBITO", "99999999999999999999"}, {"CREDITO", "abc"}, {"SALDO", "99999999999999999999"}, {"SALDO", "abc"},
        {"SALDO", "1.2.3D"}, {"SEQ", "1,5"}, {"CLIENTEFORNEC", "2147483648"}, {"CLIENTEFORNEC", "1\x1b[2J"},
        {"CLIENTEFORNEC", "1\x07"}, {"DATA", "02/01/2024 10:30:00"},
        // A balance is a figure to the cent with its side, and nothing else.
        {"SALDO", "10,00"}, {"SALDO", "-10,00D"}, {"SALDO", "10,005D"}, {"SALDO", "10,00d"}, {"DEBITO", "0,001"},
        {"CLIENTEFORNEC", ""}, {"SEQ", ""}, {"CONTACTB", ""}, {"CREDITO", ""}}},
      // A company column declared a text is still read as the company's code.
      {"nRptEntryCheck", "pClientRefer", "-p pCodigoEmpresa=1",
       "CODIGOEMPRESA:text;CODIGOESTAB;APELIDOESTAB;CHAVELCTOCTB;DATALCTOCTB;CONTACTBDEB;CONTACTBCRED;VALORLCTOCTB;"
       "HISTORICO",
       "1;1;SP;7;02/05/2024;101;202;10,00;um",
       {{"CODIGOEMPRESA", "abc"}, {"CODIGOEMPRESA", "1,0"}, {"DATALCTOCTB", "02/05/2024 10:30"}}},
      {"nRptLedger", "pClientRefer", "-p pCodigoEmpresa=1 -p pCodigoEstab=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/01/2024",
       "CONTACTB;CLASSIFCONTA;DESCRCONTA;DATALCTOCTB;HISTORICO;CONTRAPARTIDA;APELIDOESTAB;CODIGOORIGLCTOCTB;ORIGEMLCTO;"
       "CHAVELCTOCTB;NUMERODCTO;VALORSALDOANT;VALORLCTODEB;VALORLCTOCRED;VALORSALDODEB;VALORSALDOCRED;CODIGOESTAB",
       "1105;1.1.01.003.01;Banco;02/01/2024;Venda;3101;MATRIZ;LN;Normal;501;NF 1;0;10,00;0;10,00D;;1",
       {{"CONTACTB", "1105x"}, {"DATALCTOCTB", "02/01/24"}, {"CHAVELCTOCTB", "9223372036854775807"},
        {"VALORSALDOANT", "abc"}, {"VALORLCTODEB", "99999999999999999999"}, {"VALORLCTOCRED", "1.000,00"},
        {"VALORSALDODEB", "10,00X"}, {"VALORSALDOCRED", "99.999.999.999.999,99C"}, {"CODIGOESTAB", "2147483648"},
        {"DATALCTOCTB", "02/01/2024 10:30:00"},
        // An entry (its key given) without a date or a branch; a balance without its side.
        {"DATALCTOCTB", ""}, {"CODIGOESTAB", ""}, {"CONTACTB", ""}, {"VALORLCTODEB", ""}, {"VALORLCTOCRED", "0,005"},
        {"VALORSALDODEB", "10,00"}, {"VALORSALDODEB", ""}}},
  };
  // The management books read one shape of rows.
  const std::string kCabRazaoGer = "Data;Sequencia;Historico;ValorLctoCtb;ValorLctoGer;Filial;ContaCtb;ClassifConta;DescrConta;"
                                   "CodigoCentroCusto;ClassifCentroCusto;DescrCentroCusto;CodigoEstab;NaturezaLctoGer;Ordem;Saldo";
  const std::string kLinhaRazaoGer = "02/01/2024;1;Venda;10,00;10,00;MATRIZ;1105;1.1.01.003.01;Banco;12;1.01;Centro;1;1;1;10,00D";
  const std::vector<Coluna> kHostisRazaoGer = {
      {"Data", "31/02/2024"},        {"ValorLctoCtb", "abc"},          {"ValorLctoGer", "99999999999999999999"},
      {"ContaCtb", "1234567890"},    {"CodigoCentroCusto", "2147483648"}, {"CodigoEstab", "x"},
      {"NaturezaLctoGer", "abc"},    {"Ordem", "abc"},                 {"Saldo", "abc"},
      {"Sequencia", "1,5"},          {"Sequencia", "NF 12"},
      // An entry (its key given) without its date, branch or account; a balance with a sign.
      {"Data", ""},                  {"CodigoEstab", ""},              {"ContaCtb", ""},
      {"NaturezaLctoGer", ""},       {"ValorLctoGer", "1,005"},        {"Saldo", "-10,00D"}};
  std::vector<Modulo> todos(std::begin(modulos), std::end(modulos));
  const char* const kPeriodo = "-p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/01/2024";
  for (const char* livro : {"nRptLedgerCostCenter", "nRptJournalCostCenter"})
    todos.push_back({livro, "pClientRefer", kPeriodo, kCabRazaoGer, kLinhaRazaoGer, kHostisRazaoGer});
  // The balance listings read the balances another report delivers.
  const std::vector<Coluna> kHostisSaldos = {
      {"TIPOCONTA", "x"},        {"CONTACTB", "1234567890"}, {"CODIGOESTAB", "2147483648"}, {"DATASALDO", "31/02/2024"},
      {"SaldoAnterior", "abc"},  {"Debito", "99999999999999999999"}, {"Credito", "abc"},   {"Movimento", "1.0"},
      {"SaldoAtual", "1e5"},     {"CODIGOESTAB", ""},        {"DATASALDO", ""},            {"Debito", "0,125"},
      {"TIPOCONTA", ""}};
  todos.push_back({"nRptBalances", "pClientRefer", kPeriodo,
                   "CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB;CODIGOESTAB;DATASALDO;SaldoAnterior;Debito;Credito;"
                   "Movimento;SaldoAtual;SemSaldoMov",
                   "1.1.01.003.01;2;Banco;1105;1;31/01/2024;100,00;50,00;20,00;30,00;130,00;0", kHostisSaldos});
  todos.back().Colunas.push_back({"SemSaldoMov", "sim"});
  todos.push_back({"nRptBalancesMgmt", "pClientRefer", kPeriodo,
                   "ID;CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB;CODIGOCENTROCUSTO;CODIGOESTAB;DATASALDO;SaldoAnterior;"
                   "Debito;Credito;Movimento;SaldoAtual",
                   "1;1.1.01.003.01;2;Banco;1105;12;1;31/01/2024;100,00;50,00;20,00;30,00;130,00", kHostisSaldos});
  todos.back().Colunas.push_back({"CODIGOCENTROCUSTO", "2147483648"});
  todos.back().Colunas.push_back({"ID", "abc"});
  const std::string arquivo = demo.Dir / "linhas.csv";
  for (const Modulo& m : todos) {
    auto rodar = [&](const std::string& linha) {
      { std::ofstream(arquivo) << m.Cabecalho << "\n" << linha << "\n"; }
      return RunCmd(Nrw() + " print " + m.Module + " --db " + Quote(demo.Db) + " " + m.Args + " --table " + m.Param + "=" +
                    Quote(arquivo) + " -o " + Quote(demo.Dir / "saida.txt"));
    };
    const CmdResult bom = rodar(m.Linha);
    EXPECT_EQ(bom.Status, 0) << m.Module << ": " << bom.Err;
    const std::vector<std::string> nomes = Split(m.Cabecalho, ';');
    for (const Coluna& c : m.Colunas) {
      std::vector<std::string> campos = Split(m.Linha, ';');
      std::size_t i = 0;
      while (i < nomes.size() && nomes[i].substr(0, nomes[i].find(':')) != c.Nome) ++i;
      ASSERT_LT(i, campos.size()) << c.Nome;
      campos[i] = c.Hostil;
      std::string linha;
      for (std::size_t k = 0; k < campos.size(); ++k) linha += (k ? ";" : "") + campos[k];
      fs::remove(demo.Dir / "saida.txt");
      const CmdResult r = rodar(linha);
      const std::string onde = "linhas.csv (--table " + std::string(m.Param) + "), linha 2, coluna " + c.Nome;
      EXPECT_EQ(r.Status, 1) << m.Module << " " << c.Nome << "='" << c.Hostil << "': " << r.Err;
      EXPECT_NE(r.Err.find(onde), std::string::npos) << m.Module << " " << c.Nome << "='" << c.Hostil << "': " << r.Err;
      EXPECT_EQ(Lines(r.Err), 1) << r.Err;
      EXPECT_FALSE(fs::exists(demo.Dir / "saida.txt")) << m.Module << " " << c.Nome;
    }
  }
}

// A file the report cannot read as a table of its columns is told so in one
// short line before the run, naming the file and its parameter: every
// column the report reads that it lacks (a header of other columns with no
// row too), a line ended by a lone CR, a file separated by tabs, a kind the
// header may not declare; a parameter that takes no table is refused the
// file. A column the report does not read is taken as it stands.
TEST(TabelasDoChamador, FilesOfAnotherShapeAreToldInOneLine) {
  DemoDasTabelas demo;
  const std::string arquivo = demo.Dir / "linhas.csv";
  const std::string kConcil = "CLIENTEFORNEC;SEQ;DATA;CONTACTB;HISTORICO;DEBITO;CREDITO;CHAVELCTO;SALDO";
  const std::string kConfer = "CODIGOEMPRESA;CODIGOESTAB;APELIDOESTAB;CHAVELCTOCTB;DATALCTOCTB;CONTACTBDEB;CONTACTBCRED;";
  const std::string kConcilArgs = "nRptSupplierReconciliation -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024 ";
  const std::string kConferArgs = "nRptEntryCheck -p pCodigoEmpresa=1 ";
  // The text in UTF-16, two bytes a character, low byte first.
  auto utf16 = [](const std::string& texto) {
    std::string b;
    for (char c : texto) b += std::string{c, '\0'};
    return b;
  };
  const std::string kLinhaConcil = "1;1;15/01/2024;1201;Preço;10,00;0;7;10,00D\n";
  struct Case {
    std::string Args;  // module, parameters and the --table parameter
    std::string Bytes;
    int Status;
    std::string Esperado;  // in the one line of stderr (status 1 or 2), or in the report (0)
  } cases[] = {
      {kConcilArgs + "--table pDados", "HISTORICO;VALOR\num;1\n", 1,
       "linhas.csv (--table pDados) não tem as colunas CLIENTEFORNEC, SEQ, DATA, CONTACTB, DEBITO, CREDITO, CHAVELCTO "
       "e SALDO, que o relatório lê."},
      {kConcilArgs + "--table pDados", "FOO;BAR\n", 1,
       "linhas.csv (--table pDados) não tem as colunas CLIENTEFORNEC, SEQ, DATA, CONTACTB, HISTORICO, DEBITO, CREDITO, "
       "CHAVELCTO e SALDO, que o relatório lê."},
      {kConferArgs + "--table pClientRefer", kConfer + "HISTORICO\n1;1;SP;7;02/05/2024;101;202;um\n", 1,
       "linhas.csv (--table pClientRefer) não tem a coluna VALORLCTOCTB, que o relatório lê."},
      {kConcilArgs + "--table pDados",
       kConcil + "\r1;1;15/01/2024;1201;um;10,00;0;7;10,00D\r1;2;16/01/2024;1201;dois;10,00;0;8;20,00D\r", 1,
       "linhas.csv (--table pDados), linha 1: linha terminada só por CR; grave o arquivo com fim de linha LF ou CR LF."},
      {kConcilArgs + "--table pDados",
       "CLIENTEFORNEC\tSEQ\tDATA\tCONTACTB\tHISTORICO\tDEBITO\tCREDITO\tCHAVELCTO\tSALDO\n"
       "1\t1\t15/01/2024\t1201\tum\t10,00\t0\t7\t10,00D\n",
       1, "linhas.csv (--table pDados): o cabeçalho não tem \";\": os campos são separados por \";\", não por tabulação."},
      {kConferArgs + "--table pClientRefer", kConfer + "VALORLCTOCTB:numero;HISTORICO\n1;1;SP;7;02/05/2024;101;202;10,00;um\n",
       1, "linhas.csv (--table pClientRefer), coluna VALORLCTOCTB: tipo de coluna desconhecido \"numero\" (use int, "
          "float, date, datetime ou text)."},
      {kConferArgs + "--table pCodigoEmpresa", kConfer + "VALORLCTOCTB;HISTORICO\n1;1;SP;7;02/05/2024;101;202;10,00;um\n",
       2, "linhas.csv (--table pCodigoEmpresa): o parâmetro pCodigoEmpresa não recebe uma tabela; use --table "
          "pClientRefer."},
      // Saved as UTF-16 (with its byte-order mark, or without), or as no text.
      {kConcilArgs + "--table pDados", "\xFF\xFE" + utf16(kConcil + "\n1;1;15/01/2024;1201;um;10,00;0;7;10,00D\n"), 1,
       "linhas.csv (--table pDados): o arquivo está em UTF-16; grave-o em UTF-8 (ou Windows-1252), como texto com os "
       "campos separados por \";\"."},
      {kConcilArgs + "--table pDados", utf16(kConcil + "\n"), 1,
       "linhas.csv (--table pDados): o arquivo está em UTF-16; grave-o em UTF-8 (ou Windows-1252), como texto com os "
       "campos separados por \";\"."},
      {kConcilArgs + "--table pDados", kConcil + "\n" + kLinhaConcil + "1;2;16/01/2024;1201;um" + std::string(1, '\0') + ";10,00;0;8;20,00D\n",
       1,
       "linhas.csv (--table pDados), linha 3: byte nulo; o arquivo não é um texto (grave-o em UTF-8, com os campos "
       "separados por \";\")."},
      // Lines in UTF-8 and in Windows-1252 ("Preço" both ways): neither
      // reading takes the whole file, so it is refused naming one of each.
      {kConcilArgs + "--table pDados", kConcil + "\n" + kLinhaConcil + "1;2;16/01/2024;1201;Pre\xE7o;10,00;0;8;20,00D\n",
       1,
       "linhas.csv (--table pDados): o arquivo mistura linhas em UTF-8 (linha 2) e em Windows-1252 (linha 3); grave-o "
       "todo numa só codificação, de preferência UTF-8."},
      {kConcilArgs + "--table pDados",
       "\xEF\xBB\xBF" + kConcil + "\n1;2;16/01/2024;1201;Pre\xE7o;10,00;0;8;20,00D\n", 1,
       "linhas.csv (--table pDados), linha 2: a linha não está em UTF-8, e o arquivo começa com a marca de UTF-8; "
       "grave-o todo em UTF-8."},
      // Wholly in one or the other, it prints.
      {kConcilArgs + "--table pDados", kConcil + "\n" + kLinhaConcil, 0, "Preço"},
      {kConcilArgs + "--table pDados", kConcil + "\n1;2;16/01/2024;1201;Pre\xE7o;10,00;0;8;20,00D\n", 0, "Preço"},
      // Columns the report does not read, of any kind, and the one it reads
      // after them: the row prints.
      {kConferArgs + "--table pClientRefer",
       "LOTE;OBS:text;" + kConfer + "VALORLCTOCTB;HISTORICO\nabc;1,5;1;1;SP;7;02/05/2024;101;202;10,00;Venda de teste\n", 0,
       "Venda de teste"},
  };
  for (const Case& c : cases) {
    { std::ofstream(arquivo, std::ios::binary) << c.Bytes; }
    const CmdResult r = RunCmd(Nrw() + " print " + c.Args + "=" + Quote(arquivo) + " --db " + Quote(demo.Db));
    EXPECT_EQ(r.Status, c.Status) << c.Args << ": " << r.Err;
    if (c.Status == 0) {
      EXPECT_NE(r.Out.find(c.Esperado), std::string::npos) << r.Out;
      continue;
    }
    EXPECT_NE(r.Err.find(c.Esperado), std::string::npos) << c.Args << ": " << r.Err;
    EXPECT_EQ(Lines(r.Err), 1) << r.Err;
    EXPECT_LT(r.Err.size(), arquivo.size() + c.Esperado.size() + 40) << r.Err;
  }
}

// A table of the report's own columns and no row prints nothing, in every
// table module: the run ends with no page (status 3), the ledger too (no
// book of a company without movement stands for rows never given).
TEST(TabelasDoChamador, AHeaderWithoutRowsPrintsNothing) {
  DemoDasTabelas demo;
  const std::string kPeriodo = "-p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/01/2024";
  const struct {
    const char* Module;
    const char* Param;
    std::string Args;
  } modulos[] = {
      {"nRptEntryCheck", "pClientRefer", "-p pCodigoEmpresa=1"},
      {"nRptEntryCheckMgmt", "pClientRefer", "-p pCodigoEmpresa=1"},
      {"nRptSupplierReconciliation", "pDados", kPeriodo},
      {"nRptLedger", "pClientRefer", kPeriodo},
      {"nRptLedgerCostCenter", "pClientRefer", kPeriodo},
      {"nRptJournalCostCenter", "pClientRefer", kPeriodo},
      {"nRptBalances", "pClientRefer", kPeriodo},
      {"nRptBalancesMgmt", "pClientRefer", kPeriodo},
  };
  for (const auto& m : modulos) {
    const TReportDefinition def = TReportDefinition::LoadFromFile(FindModule(m.Module, ModulesDir()).DefinitionPath);
    std::string cabecalho;
    for (const TDefParam& p : def.Params)
      if (p.Name == m.Param)
        for (const TColunaDeclarada& c : p.Columns) cabecalho += (cabecalho.empty() ? "" : ";") + c.Nome;
    ASSERT_FALSE(cabecalho.empty()) << m.Module;
    { std::ofstream(demo.Dir / "linhas.csv") << cabecalho << "\n"; }
    const CmdResult r = RunCmd(Nrw() + " print " + m.Module + " --db " + Quote(demo.Db) + " " + m.Args + " --table " +
                               m.Param + "=" + Quote(demo.Dir / "linhas.csv") + " -o " + Quote(demo.Dir / "saida.txt"));
    EXPECT_EQ(r.Status, 3) << m.Module << ": " << r.Err;
    EXPECT_NE(r.Err.find("Relatório sem páginas"), std::string::npos) << m.Module << ": " << r.Err;
    EXPECT_FALSE(fs::exists(demo.Dir / "saida.txt")) << m.Module;
  }
}

// The ledger tells a previous-balance row by its shape (no date, no key): an
// account whose first row is an entry prints its heading above that entry,
// which prints and is exported as an entry, with no balance brought forward
// made up; an account that opens with its balance prints it as before.
TEST(TabelasDoChamador, LedgerAccountOpeningWithAnEntry) {
  DemoDasTabelas demo;
  const std::string linhas =
      "CONTACTB;CLASSIFCONTA;DESCRCONTA;DATALCTOCTB;HISTORICO;CONTRAPARTIDA;APELIDOESTAB;CODIGOORIGLCTOCTB;ORIGEMLCTO;"
      "CHAVELCTOCTB;NUMERODCTO;VALORSALDOANT;VALORLCTODEB;VALORLCTOCRED;VALORSALDODEB;VALORSALDOCRED;CODIGOESTAB\n"
      "1105;1.1.01.003.01;Banco do Brasil S.A.;02/01/2024;Venda;3101;MATRIZ;LN;Normal;501;NF 1;0;10,00;0;10,00D;;1\n"
      "1105;1.1.01.003.01;Banco do Brasil S.A.;03/01/2024;Tarifa;2101;MATRIZ;LN;Normal;502;;10,00;0;4,00;6,00D;;1\n"
      "2101;2.1.01.001.01;Fornecedores;;Saldo anterior...;;;;;;;500,00;0;0;;500,00C;\n"
      "2101;2.1.01.001.01;Fornecedores;04/01/2024;Compra;1105;MATRIZ;LN;Normal;503;;500,00;0;250,00;;750,00C;1\n";
  { std::ofstream(demo.Dir / "razao.csv") << linhas; }
  const CmdResult r = RunCmd(Nrw() + " print nRptLedger --db " + Quote(demo.Db) +
                             " -p pCodigoEmpresa=1 -p pCodigoEstab=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/01/2024"
                             " --table pClientRefer=" + Quote(demo.Dir / "razao.csv") + " --export " +
                             Quote(demo.Dir / "razao_exportado.csv"));
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(LinhasQueComecam(r.Out, "Conta:"),
            (std::vector<std::vector<std::string>>{{"Conta:", "1105", "1.1.01.003.01", "Banco", "do", "Brasil", "S.A."},
                                                   {"Conta:", "2101", "2.1.01.001.01", "Fornecedores"}}))
      << r.Out;
  std::vector<std::vector<std::string>> impressas;
  std::istringstream in(r.Out);
  for (std::string l; std::getline(in, l);)
    if (l.size() > 10 && l[2] == '/' && l[5] == '/' && l[10] == ' ') impressas.push_back(Palavras(l));
  EXPECT_EQ(impressas, (std::vector<std::vector<std::string>>{
                           {"02/01/2024", "Venda", "3101", "501", "NF", "1", "MATRIZ", "10,00", "10,00D"},
                           {"03/01/2024", "Tarifa", "2101", "502", "MATRIZ", "4,00", "6,00D"},
                           {"31/12/2023", "Saldo", "anterior...", "500,00", "500,00C"},
                           {"04/01/2024", "Compra", "1105", "503", "MATRIZ", "250,00", "750,00C"},
                       }))
      << r.Out;
  // The export has one row per printed line: the entry first in its account
  // is no balance.
  std::ifstream ex(demo.Dir / "razao_exportado.csv");
  std::unique_ptr<TnClientDataSet> exportado = ReadCSV(ex, "razao_exportado.csv");
  std::vector<std::string> historicos;
  for (exportado->First(); !exportado->Eof(); exportado->Next())
    historicos.push_back(exportado->FieldByName("HISTORICO")->AsString());
  EXPECT_EQ(historicos, (std::vector<std::string>{"Venda", "Tarifa", "Saldo anterior...", "Compra"}));
}

// What a spreadsheet saves: a file separated by "," is answered with the
// separator; a row cut short or longer than the header is refused by line.
TEST(TabelasDoChamador, SeparatorAndRowLength) {
  DemoDasTabelas demo;
  const std::string arquivo = demo.Dir / "linhas.csv";
  const std::string cab = "CODIGOEMPRESA;CODIGOESTAB;APELIDOESTAB;CHAVELCTOCTB;DATALCTOCTB;CONTACTBDEB;CONTACTBCRED;"
                          "VALORLCTOCTB;HISTORICO\n";
  struct Case {
    std::string Bytes, Esperado;
  } cases[] = {
      {"CODIGOEMPRESA:int,CODIGOESTAB:int,HISTORICO:text\n1,1,um\n",
       "linhas.csv (--table pClientRefer): o cabeçalho não tem \";\": os campos são separados por \";\", não por \",\""},
      {"CODIGOEMPRESA,CODIGOESTAB,HISTORICO\n1,1,um\n", "os campos são separados por \";\", não por \",\""},
      {cab + "1\n", "linhas.csv (--table pClientRefer), linha 2: 1 campo, o cabeçalho tem 9."},
      {cab + "1;1;SP;7;02/05/2024;101;202;10,00;um\n1;1;SP\n", "linhas.csv (--table pClientRefer), linha 3: 3 campos, o cabeçalho tem 9."},
  };
  for (const Case& c : cases) {
    { std::ofstream(arquivo) << c.Bytes; }
    const CmdResult r = RunCmd(Nrw() + " print nRptEntryCheck --db " + Quote(demo.Db) +
                               " -p pCodigoEmpresa=1 --table pClientRefer=" + Quote(arquivo));
    EXPECT_EQ(r.Status, 1) << c.Bytes << r.Err;
    EXPECT_NE(r.Err.find(c.Esperado), std::string::npos) << c.Bytes << r.Err;
    EXPECT_EQ(Lines(r.Err), 1) << r.Err;
  }
}

// The entry checks print a caller's rows under the one company asked for:
// rows of another company (company 1's export printed as company 2), or no
// single company asked for, are refused before the run naming the file, the
// line and both codes; the file prints again as its own company.
TEST(TabelasDoChamador, EntryCheckRowsOfAnotherCompany) {
  DemoDasTabelas demo;
  for (const char* modulo : {"nRptEntryCheck", "nRptEntryCheckMgmt"}) {
    const std::string exportado = demo.Dir / (std::string(modulo) + ".csv");
    const std::string base = Nrw() + " print " + modulo + " --db " + Quote(demo.Db);
    const CmdResult ex = RunCmd(base + " -p pCodigoEmpresa=1 --export " + Quote(exportado) + " -o /dev/null");
    ASSERT_EQ(ex.Status, 0) << ex.Err;
    const std::string tabela = " --table pClientRefer=" + Quote(exportado);
    const std::string origem = modulo + std::string(".csv (--table pClientRefer)");
    struct Case {
      std::string Args, Esperado;
    } cases[] = {
        {"-p pCodigoEmpresa=2", origem + ", linha 2, coluna CODIGOEMPRESA: a linha é da empresa 1, e o relatório "
                                         "imprime a empresa 2 (-p pCodigoEmpresa=2)"},
        {"", "Valor inválido para \"Empresas\" (pCodigoEmpresa): ''. As linhas de "},
        {"", origem + " são impressas sob uma só empresa: informe-a (-p pCodigoEmpresa=N)."},
        {"-p pCodigoEmpresa=1-2", "(pCodigoEmpresa): '1-2'. As linhas de "},
    };
    for (const Case& c : cases) {
      const CmdResult r = RunCmd(base + " " + c.Args + tabela + " -o " + Quote(demo.Dir / "saida.txt"));
      EXPECT_EQ(r.Status, 1) << modulo << " " << c.Args << ": " << r.Err;
      EXPECT_NE(r.Err.find(c.Esperado), std::string::npos) << modulo << " " << c.Args << ": " << r.Err;
      EXPECT_EQ(Lines(r.Err), 1) << r.Err;
      EXPECT_FALSE(fs::exists(demo.Dir / "saida.txt")) << modulo << " " << c.Args;
    }
    // A row of another company among company 1's, named by its line.
    std::string bytes = ReadFile(exportado);
    const std::size_t terceira = bytes.find('\n', bytes.find('\n') + 1) + 1;
    ASSERT_EQ(bytes.compare(terceira, 2, "1;"), 0);
    bytes.replace(terceira, 1, "2");
    { std::ofstream(demo.Dir / "misturado.csv") << bytes; }
    const CmdResult misto = RunCmd(base + " -p pCodigoEmpresa=1 --table pClientRefer=" + Quote(demo.Dir / "misturado.csv"));
    EXPECT_EQ(misto.Status, 1) << misto.Err;
    EXPECT_NE(misto.Err.find("misturado.csv (--table pClientRefer), linha 3, coluna CODIGOEMPRESA: a linha é da empresa 2, "
                             "e o relatório imprime a empresa 1"),
              std::string::npos)
        << misto.Err;
    // As its own company, the file prints under that company's name.
    const CmdResult propria = RunCmd(base + " -p pCodigoEmpresa=1" + tabela);
    EXPECT_EQ(propria.Status, 0) << propria.Err;
    const std::string nome = OpenConnection(demo.Db)
                                 ->Query("select NOMEEMPRESA from EMPRESA where CODIGOEMPRESA = 1", Variant())
                                 ->Fields(0)
                                 ->AsString();
    EXPECT_EQ(propria.Out.find("--- Página 1 ---\n" + nome), 0u) << propria.Out.substr(0, 300);
  }
}

// The largest amounts on one debit account (every other amount of the
// ledger zero): three of them make its debits 29.999.999.999.999,97, more
// than its column holds, so a run that prints the account's figures is
// refused naming the account; the entry check's debit total is refused too,
// naming the total (its column holds no more than one amount column does).
// Ten of them and one of 0,07 make 99.999.999.999.999,97, past 2^53 cents,
// where a double no longer holds every cent: the refusal quotes the sum's
// exact cents all the same (from a double it read ...,95).
TEST(ValoresForaDoLimite, SumsOfTheLargestAmounts) {
  struct Razao {
    int Maximos;           // entries of 9.999.999.999.999,99 on the account
    const char* Centavos;  // one more entry of so much, on the same account
    const char* Soma;      // the debits as the refusal quotes them
    const char* Razao;     // the ledger's: the first sum past the limit it meets
  } razoes[] = {
      {3, "0", "29999999999999,97", "29999999999999,97"},
      {10, "0.07", "99999999999999,97", "19999999999999,98"},
  };
  for (const Razao& z : razoes) {
    SCOPED_TRACE(z.Soma);
    TempDir t;
    const std::string db = CopiaDoDemo(t, "somas.sqlite", 1, 200);
    std::string conta, script;
    {
      auto c = OpenConnection(db);
      auto ds = c->Query("select CONTACTBDEB from LCTOCTB where CODIGOEMPRESA = 1 and CONTACTBDEB is not null and "
                         "CONTACTBCRED is not null order by CHAVELCTOCTB limit 1",
                         Variant());
      conta = ds->Fields(0)->AsString();
      // The entries of the first entry's branch, so that the entry check's
      // first total holds them all.
      const std::string escolhidas =
          "select CHAVELCTOCTB from LCTOCTB where CODIGOEMPRESA = 1 and CONTACTBDEB is not null and CONTACTBCRED is "
          "not null and CODIGOESTAB = (select CODIGOESTAB from LCTOCTB where CODIGOEMPRESA = 1 and CONTACTBDEB is "
          "not null and CONTACTBCRED is not null order by CHAVELCTOCTB limit 1) order by CHAVELCTOCTB";
      script = "update LCTOCTB set VALORLCTOCTB = 0, VALORLCTOMOEDA = 0;\n"
               "update LCTOGER set VALORLCTOGER = 0, VALORLCTOGERMOEDA = 0;\n"
               "update SALDOIMPLANTADO set VALORSALDO = 0;\n"
               "update LCTOCTB set CONTACTBDEB = " + conta +
               ", VALORLCTOCTB = 9999999999999.99 where CODIGOEMPRESA = 1 and CHAVELCTOCTB in (" + escolhidas +
               " limit " + std::to_string(z.Maximos) + ");\n"
               "update LCTOCTB set CONTACTBDEB = " + conta + ", VALORLCTOCTB = " + z.Centavos +
               " where CODIGOEMPRESA = 1 and CHAVELCTOCTB in (" + escolhidas + " limit 1 offset " +
               std::to_string(z.Maximos) + ");\n";
    }
    // The stored sums of the account go past what their columns hold:
    // written past the columns' checks, a database made otherwise.
    EscreverSemChecagens(db, script);
    struct Case {
      const char* Module;
      const char* Args;
    } refusals[] = {
        {"nRptTrialBalances", "-p pCodigoEmpresa=1 -p pDataInicial=01/01/2023 -p pDataFinal=31/12/2024"},
        {"nRptLedger", "-p pCodigoEmpresa=1"},
        {"nRptBalances", "-p pCodigoEmpresa=1 -p pDataInicial=01/01/2023 -p pDataFinal=31/12/2024"},
    };
    for (const Case& c : refusals) {
      const std::string out = t / "saida.txt";
      const CmdResult r =
          RunCmd(Nrw() + " print " + c.Module + " --db " + Quote(db) + " " + c.Args + " -o " + Quote(out));
      EXPECT_EQ(r.Status, 1) << c.Module << ": " << r.Err;
      // The sum as read (the stored monthly sums, or the entries' sum).
      const std::string soma = std::string(c.Module) == "nRptLedger" ? z.Razao : z.Soma;
      EXPECT_EQ(r.Err.find("Valor " + soma + " em "), 0u) << c.Module << ": " << r.Err;
      EXPECT_TRUE(r.Err.find(" da empresa 1, conta " + conta + ",") != std::string::npos ||
                  r.Err.find(" da empresa 1, conta " + conta + " a débito") != std::string::npos)
          << c.Module << ": " << r.Err;
      EXPECT_NE(r.Err.find("fora do limite de um valor contábil (9.999.999.999.999,99)"), std::string::npos) << r.Err;
      EXPECT_EQ(Lines(r.Err), 1) << r.Err;
      EXPECT_FALSE(fs::exists(out)) << c.Module;
    }
    const CmdResult r = RunCmd(Nrw() + " print nRptEntryCheck --db " + Quote(db) + " -p pCodigoEmpresa=1");
    ASSERT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Err.find("Valor " + std::string(z.Soma) + " em total a débito da "), 0u) << r.Err;
    EXPECT_NE(r.Err.find("da empresa 1 fora do limite de um valor contábil (9.999.999.999.999,99)"), std::string::npos)
        << r.Err;
    EXPECT_EQ(Lines(r.Err), 1) << r.Err;
  }
}

// ---- values from the database beyond what their columns declare --------------------

namespace {

// "Ação " repeated to `n` characters: a text of two-byte letters, so that a
// cut by bytes would show.
std::string TextoLongo(std::size_t n) {
  std::string t;
  for (std::size_t i = 0; i < n; ++i) t += i % 5 == 1 ? "ç" : i % 5 == 2 ? "ã" : std::string(1, "A  o "[i % 5]);
  return t;
}

int Ocorrencias(const std::string& s, const std::string& parte) {
  int n = 0;
  for (std::size_t p = s.find(parte); p != std::string::npos; p = s.find(parte, p + 1)) ++n;
  return n;
}

}  // namespace

// A text longer than its column's declared size (SQLite stores it; PostgreSQL
// would refuse it) prints as the text cut to that size would, with one
// notice naming the table, the row's key and the column: a 3,000-character
// company name no longer wraps every page header.
TEST(TextosDoBanco, LongerThanTheirColumnAreCutWithOneNotice) {
  TempDir t;
  const std::string base = CopiaDoDemo(t, "base.sqlite", 1, 200);
  struct Case {
    const char* Tabela;
    const char* Coluna;
    int Tamanho;
    const char* Chave;  // the key columns, in the table's key order
    const char* Onde;   // the row changed
    const char* Module;
    const char* Args;
  } cases[] = {
      {"EMPRESA", "NOMEEMPRESA", 100, "CODIGOEMPRESA", "CODIGOEMPRESA = 1", "nRptJournal", "-p pCodigoEmpresa=1"},
      {"HISTORICOCTB", "DESCRHISTCTB", 100, "CODIGOHISTCTB",
       "CODIGOHISTCTB = (select min(CODIGOHISTCTB) from HISTORICOCTB)", "nRptStandardHistories", ""},
      // A key of two columns, read by the ledger's own query.
      {"LCTOCTB", "COMPLHIST", 250, "CODIGOEMPRESA, CHAVELCTOCTB",
       "CODIGOEMPRESA = 1 and CHAVELCTOCTB = (select min(CHAVELCTOCTB) from LCTOCTB where CODIGOEMPRESA = 1 and "
       "CONTACTBDEB is not null and DATALCTOCTB >= '2024-01-01')",
       "nRptLedger", "-p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024"},
  };
  const std::string longo = TextoLongo(3000);
  for (const Case& c : cases) {
    const std::string db = t / (std::string(c.Tabela) + ".sqlite"), cortado = t / (std::string(c.Tabela) + "-cortado.sqlite");
    std::string chave;
    for (const std::string& arquivo : {db, cortado}) {
      fs::copy_file(base, arquivo, fs::copy_options::overwrite_existing);
      auto conn = OpenConnection(arquivo);
      // The same text, whole or cut to the column's size by SQLite's own
      // substr (which counts characters).
      const std::string valor = arquivo == db ? ":pTexto" : "substr(:pTexto, 1, " + std::to_string(c.Tamanho) + ")";
      ASSERT_EQ(conn->Execute("update " + std::string(c.Tabela) + " set " + c.Coluna + " = " + valor + " where " + c.Onde,
                              Variant(longo)),
                1)
          << c.Tabela;
      auto k = conn->Query("select " + std::string(c.Chave) + " from " + c.Tabela + " where " + c.Onde, Variant());
      chave.clear();
      for (int i = 0; i < k->FieldCount(); ++i) chave += (i ? ", " : "") + k->Fields(i)->AsString();
      if (k->FieldCount() > 1) chave = "(" + chave + ")";
    }
    const std::string aviso = "O texto de " + std::string(c.Tabela) + ", chave " + chave + ", coluna " + c.Coluna +
                              " tem 3000 caracteres, mais que os " + std::to_string(c.Tamanho) +
                              " da coluna: foi lido com os " + std::to_string(c.Tamanho) + " primeiros.";
    auto imprimir = [&](const std::string& banco, const std::string& saida) {
      return RunCmd(Nrw() + " print " + c.Module + " --db " + Quote(banco) + " " + c.Args + " --date 13/12/2026 -o " +
                    Quote(saida));
    };
    const CmdResult a = imprimir(db, t / "longo.txt"), b = imprimir(cortado, t / "cortado.txt");
    ASSERT_EQ(a.Status, 0) << c.Tabela << ": " << a.Err;
    ASSERT_EQ(b.Status, 0) << c.Tabela << ": " << b.Err;
    EXPECT_EQ(a.Err, "Aviso: " + aviso + "\n") << c.Tabela;
    EXPECT_EQ(b.Err, "") << c.Tabela;
    // Page for page what the cut text prints, and the notice once after them.
    EXPECT_EQ(ReadFile(t / "longo.txt"), ReadFile(t / "cortado.txt") + "\nAviso: " + aviso + "\n") << c.Tabela;
    EXPECT_EQ(Ocorrencias(ReadFile(t / "longo.txt"), "Aviso: "), 1) << c.Tabela;
  }
}

// Every standard history longer than its column (each its own text): the
// journal and the ledger print what the cut texts print, with one notice
// for the column, naming the first history cut and saying that others were
// cut too.
TEST(TextosDoBanco, ManyCutTextsOfAColumnGiveOneNotice) {
  TempDir t;
  const std::string base = CopiaDoDemo(t, "base.sqlite", 1, 200);
  const std::string db = t / "longo.sqlite", cortado = t / "cortado.sqlite";
  const std::string longo = TextoLongo(3000);
  for (const std::string& arquivo : {db, cortado}) {
    fs::copy_file(base, arquivo);
    const std::string valor = "CODIGOHISTCTB || ' ' || :pTexto";
    ASSERT_GT(OpenConnection(arquivo)->Execute("update HISTORICOCTB set DESCRHISTCTB = " +
                                                   (arquivo == db ? valor : "substr(" + valor + ", 1, 100)"),
                                               Variant(longo)),
              5);
  }
  const std::string inicio = "O texto de HISTORICOCTB, chave ", fim =
      " caracteres, mais que os 100 da coluna: foi lido com os 100 primeiros. Outros textos dessa coluna mais longos "
      "que ela foram lidos cortados da mesma forma.";
  for (const char* modulo : {"nRptJournal", "nRptLedger"}) {
    SCOPED_TRACE(modulo);
    auto imprimir = [&](const std::string& banco, const std::string& saida) {
      return RunCmd(Nrw() + " print " + modulo + " --db " + Quote(banco) + " -p pCodigoEmpresa=1 --date 13/12/2026 -o " +
                    Quote(saida));
    };
    const CmdResult a = imprimir(db, t / "longo.txt"), b = imprimir(cortado, t / "cortado.txt");
    ASSERT_EQ(a.Status, 0) << a.Err;
    ASSERT_EQ(b.Status, 0) << b.Err;
    EXPECT_EQ(Lines(a.Err), 1) << a.Err;
    EXPECT_EQ(a.Err.rfind("Aviso: " + inicio, 0), 0u) << a.Err;
    EXPECT_NE(a.Err.find(", coluna DESCRHISTCTB tem 30"), std::string::npos) << a.Err;
    EXPECT_NE(a.Err.find(fim + "\n"), std::string::npos) << a.Err;
    const std::string texto = ReadFile(t / "longo.txt");
    EXPECT_EQ(texto.substr(0, texto.rfind("\nAviso: ")), ReadFile(t / "cortado.txt")) << a.Err;
  }
}

// The control characters of a text (C0 but the line break, DEL, C1), each
// written as a message shows it; "" when there are none.
std::string Controles(const std::string& s) {
  std::string controles;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    const bool c1 = b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0;
    if ((b < 0x20 && b != '\n') || b == 0x7F || c1) controles += TextoParaMensagem(s.substr(i, c1 ? 2 : 1)) + " ";
  }
  return controles;
}

// Control characters stored in the database (ESC, BEL, C1) never reach a
// text output nor a message: every report's texts and messages leave them
// out, on stdout, on stderr and in the JSON log's messages, and the rest of
// each text stays. A company name that sets a terminal's title ("ESC]0;…BEL")
// reaches the messages through the notice of the entries' differences
// (ledger, trial balance) and the journal's refusal of the company.
TEST(TextosDoBanco, ControlCharactersLeaveEveryTextOutput) {
  TempDir t;
  const std::string db = CopiaDoDemo(t, "controle.sqlite", 1, 200);
  {
    // The first two characters of every name, description and history
    // replaced by ESC and BEL, the third by a C1 control (U+009B), so that
    // no text grows past its column.
    auto conn = OpenConnection(db);
    auto cols = conn->Query("select m.name, p.name from sqlite_master m join pragma_table_info(m.name) p where m.type = "
                            "'table' and upper(p.type) like 'VARCHAR(%' and (p.name like 'NOME%' or p.name like "
                            "'DESCR%' or p.name like 'HIST%' or p.name like 'COMPL%')",
                            Variant());
    int alteradas = 0;
    for (cols->First(); !cols->Eof(); cols->Next()) {
      const std::string tab = cols->Fields(0)->AsString(), col = cols->Fields(1)->AsString();
      alteradas += int(conn->Execute("update " + tab + " set " + col + " = char(27, 7, 155) || substr(" + col +
                                         ", 4) where length(" + col + ") > 3",
                                     Variant()));
    }
    ASSERT_GT(alteradas, 100);
    conn->Execute("update EMPRESA set NOMEEMPRESA = char(27) || '[31mEmpresa' || char(7) || ' Vermelha'", Variant());
  }
  struct Case {
    const char* Module;
    const char* Args;
  } cases[] = {
      {"nRptLedger", "-p pCodigoEmpresa=1"},
      {"nRptStandardHistories", ""},
      {"nRptJournal", "-p pCodigoEmpresa=1"},
      {"nRptTrialBalances", "-p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024"},
  };
  for (const Case& c : cases) {
    const CmdResult r = RunCmd(Nrw() + " print " + c.Module + " --db " + Quote(db) + " " + c.Args + " --date 13/12/2026");
    ASSERT_EQ(r.Status, 0) << c.Module << ": " << r.Err;
    EXPECT_EQ(Controles(r.Out), "") << c.Module;
    EXPECT_EQ(Controles(r.Err), "") << c.Module;
    EXPECT_TRUE(IsValidUtf8(r.Out)) << c.Module;
    if (std::string(c.Module) != "nRptStandardHistories") {
      EXPECT_NE(r.Out.find("[31mEmpresa Vermelha"), std::string::npos) << c.Module << "\n" << r.Out.substr(0, 2000);
    }
  }
  // A debit without its credit: the company's books differ, and its name,
  // which would set the terminal's title, is in the messages.
  {
    auto conn = OpenConnection(db);
    conn->Execute("update EMPRESA set NOMEEMPRESA = 'Empresa ' || char(27) || ']0;titulo' || char(7) || ' Dois' || "
                  "char(13) || ' X'",
                  Variant());
    conn->Execute("insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, "
                  "VALORLCTOCTB) select CODIGOEMPRESA, 99999999, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, 10 from "
                  "LCTOCTB where CODIGOEMPRESA = 1 and CONTACTBDEB is not null order by CHAVELCTOCTB limit 1",
                  Variant());
  }
  const std::string nome = "Empresa: 0001 Empresa ]0;titulo Dois X - ";
  struct Mensagem {
    const char* Module;
    const char* Args;
    int Status;
    const char* Texto;  // after the company's name
  } mensagens[] = {
      {"nRptLedger", "-p pCodigoEmpresa=1", 0, "Há diferença entre débitos e créditos"},
      {"nRptTrialBalances", "-p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024", 0,
       "Há diferença entre débitos e créditos"},
      {"nRptJournal", "-p pCodigoEmpresa=1", 1, "Possui diferenças nos lançamentos!"},
  };
  for (const Mensagem& m : mensagens) {
    const CmdResult r = RunCmd(Nrw() + " print " + m.Module + " --db " + Quote(db) + " " + m.Args +
                               " --date 13/12/2026 --format json");
    ASSERT_EQ(r.Status, m.Status) << m.Module << ": " << r.Err;
    EXPECT_EQ(Controles(r.Err), "") << m.Module;
    EXPECT_NE(r.Err.find(nome + m.Texto), std::string::npos) << m.Module << ": " << r.Err;
    if (m.Status != 0) continue;
    const nlohmann::json log = nlohmann::json::parse(r.Out);
    ASSERT_FALSE(log["messages"].empty()) << m.Module;
    for (const auto& msg : log["messages"]) EXPECT_EQ(Controles(msg["text"].get<std::string>()), "") << m.Module;
    EXPECT_NE(log["messages"][0]["text"].get<std::string>().find(nome + m.Texto), std::string::npos) << m.Module;
  }
}

// A database without one of the system's tables: every report, those that
// print company by company and go on after a company's error too, stops
// with one line naming the table, never the engine's text and query.
TEST(TextosDoBanco, MissingTableNamedByEveryReport) {
  TempDir t;
  const std::string db = CopiaDoDemo(t, "semestab.sqlite", 2, 100);
  OpenConnection(db)->ExecuteScript("PRAGMA foreign_keys = OFF; DROP TABLE ESTAB");
  struct Case {
    const char* Module;
    const char* Args;
  } cases[] = {
      {"nRptTrialBalanceCashFlow", "-p pDataInicial=01/01/2024 -p pDataFinal=31/03/2024"},
      {"nRptBudgetActualCompareMgmt", "-p pPeriodoOrcado=01/01/2024 -p pPeriodoRealizado=01/01/2024"},
      {"nRptTrialBalances", "-p pDataInicial=01/01/2024 -p pDataFinal=31/03/2024"},
  };
  for (const Case& c : cases) {
    const std::string out = t / "saida.txt";
    const CmdResult r = RunCmd(Nrw() + " print " + c.Module + " --db " + Quote(db) + " " + c.Args + " -o " + Quote(out));
    EXPECT_EQ(r.Status, 1) << c.Module << ": " << r.Err;
    EXPECT_EQ(Lines(r.Err), 1) << c.Module << ": " << r.Err;
    EXPECT_NE(r.Err.find(" não tem a tabela ESTAB: não é um banco do sistema ou está incompleto."), std::string::npos)
        << c.Module << ": " << r.Err;
    EXPECT_EQ(LowerCase(r.Err).find("select"), std::string::npos) << c.Module << ": " << r.Err;
    EXPECT_FALSE(fs::exists(out)) << c.Module;
  }
}

// The declaration writes to its database by design: on a database the user
// may not write it says so before it starts, leaves no file beside the
// database (no -wal, no -shm) and changes nothing; a report that only reads
// prints from the same file; the demo database is not made in a folder the
// user may not write, which is named. Run as a user without the right to
// write (nobody, when the tests run as root).
TEST(TextosDoBanco, DeclarationOnADatabaseTheUserMayNotWrite) {
  std::string como;
  if (geteuid() == 0) {
    if (RunCmd("setpriv --reuid=65534 --regid=65534 --clear-groups true").Status != 0)
      GTEST_SKIP() << "no setpriv to run as another user";
    como = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  TempDir t;
  fs::permissions(t.Path, fs::perms::all);  // the folder is anyone's to write
  const std::string db = CopiaDoDemo(t, "somente-leitura.sqlite", 1, 100);
  fs::permissions(db, fs::perms(0444));
  const uint64_t antes = Checksum(db);
  const std::string out = t / "saida.txt";
  const std::string periodo = " -p pDataInicial=01/01/2023 -p pDataFinal=31/12/2024";
  const CmdResult r = RunCmd(como + Nrw() + " print nRptDeclarationNbcTg1002 --db " + Quote(db) + periodo + " -o " +
                             Quote(out));
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_EQ(Lines(r.Err), 1) << r.Err;
  EXPECT_EQ(r.Err.find("Este relatório grava no banco de dados, e o banco de dados " + db +
                       " não pode ser gravado (sem permissão de escrita)"),
            0u)
      << r.Err;
  EXPECT_EQ(r.Err.find("readonly"), std::string::npos) << r.Err;
  EXPECT_EQ(Checksum(db), antes);
  std::vector<std::string> arquivos;
  for (const auto& e : fs::directory_iterator(t.Path)) arquivos.push_back(e.path().filename().string());
  EXPECT_EQ(arquivos, std::vector<std::string>{"somente-leitura.sqlite"});
  // A report that only reads prints, and leaves nothing either.
  const CmdResult leitura = RunCmd(como + Nrw() + " print nRptCostCenters --db " + Quote(db) + " -o -");
  EXPECT_EQ(leitura.Status, 0) << leitura.Err;
  arquivos.clear();
  for (const auto& e : fs::directory_iterator(t.Path)) arquivos.push_back(e.path().filename().string());
  EXPECT_EQ(arquivos, std::vector<std::string>{"somente-leitura.sqlite"});
  // The demo database into a folder the user may not write: the folder is
  // named, in the user's words, not the temporary file the engine could not
  // open; nothing is made.
  const fs::path pasta = t.Path / "pasta-fechada";
  fs::create_directories(pasta);
  fs::permissions(pasta, fs::perms(0555));
  const std::string alvo = (pasta / "demo.sqlite").string();
  const CmdResult demo = RunCmd(como + Nrw() + " demo-db " + Quote(alvo) + " --force --entries 100");
  EXPECT_EQ(demo.Status, 1) << demo.Err;
  EXPECT_EQ(demo.Err, "Não foi possível criar o banco de demonstração " + alvo + ": a pasta " + pasta.string() +
                          " não pode ser gravada (sem permissão de escrita).\n");
  EXPECT_TRUE(fs::is_empty(pasta));
}
