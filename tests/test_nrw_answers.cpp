// nrw answers clearly: wrong usage ends with status 2 and a message naming
// what to fix; a company the database does not hold is refused by name in
// every report that takes one; the status of a print tells a complete print
// (0) from one that left something out (4), one that failed (1) and one
// without pages (3); --export is refused where a report has no export table;
// describe and list show what a user needs to find a report's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <sstream>

#include "host/app/modules.h"
#include "host/app/runner.h"
#include "host/data/connection_internal.h"
#include "host/core/rtl.h"
#include "host/report/definition.h"
#include "test_support.h"

using namespace nrw;
using namespace nrwtest;
namespace fs = std::filesystem;

namespace {

class NrwAnswers : public TSuiteComDemo<NrwAnswers, 2, 300, ::testing::Test> {
protected:
  static std::string Print(const std::string& args) {
    return Nrw() + " print " + args + " --modules " + Quote(ModulesDir()) + " --db " + Quote(Db) +
           " --date 13/12/2026";
  }
};

// The export answers over every report, on a demo whose companies cover
// every kind of data (the third holds implanted opening balances).
class ExportAnswers : public TSuiteComDemo<ExportAnswers, 4, 400, ::testing::Test> {
protected:
  static std::string Print(const std::string& args, const std::string& db = Db) {
    return Nrw() + " print " + args + " --modules " + Quote(ModulesDir()) + " --db " + Quote(db) +
           " --date 13/12/2026";
  }
};

int Lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')) + (!s.empty() && s.back() != '\n'); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Values for the required parameters without a default, so that a run
// reaches the value under test.
std::string ValoresDeBase(const TReportDefinition& def, const std::string& exceto) {
  std::string args;
  for (const TDefParam& p : def.Params)
    if (p.Required && Trim(p.Default).empty() && p.Name != exceto)
      args += " -p " + Quote(p.Name + "=" + (p.Kind == "date" ? "31/12/2023" : "1"));
  return args;
}

// Runs the command lines four at a time; the results in their order.
std::vector<CmdResult> RodarEmLotes(const std::vector<std::string>& comandos) {
  std::vector<CmdResult> out;
  for (std::size_t i = 0; i < comandos.size(); i += 4) {
    std::vector<std::future<CmdResult>> lote;
    for (std::size_t k = i; k < std::min(comandos.size(), i + 4); ++k)
      lote.push_back(std::async(std::launch::async, [&comandos, k] { return RunCmd(comandos[k]); }));
    for (auto& f : lote) out.push_back(f.get());
  }
  return out;
}

}  // namespace

// ---- wrong usage: status 2, the message names what to fix ---------------------------

TEST_F(NrwAnswers, WrongUsageEndsWithStatusTwoNamingWhatToFix) {
  const std::string db = " --modules " + Quote(ModulesDir()) + " --db " + Quote(Db);
  struct Case {
    std::string Args;
    std::vector<std::string> Expected;  // parts of the one line on stderr
    std::string Env = "";               // the environment the command runs with
  } cases[] = {
      {"print nRptCostCenters" + db + " --colour azul", {"Opção desconhecida: --colour", "nrw print --help"}},
      {"print nRptCostCenters" + db + " -o", {"A opção -o precisa de um valor."}},
      {"print nRptCostCenters" + db + " -p pImpSintetica", {"Parâmetro sem '=': 'pImpSintetica'", "-p NOME=VALOR"}},
      {"print nRptCostCenters" + db + " -p =1", {"Parâmetro sem nome antes do '=': '=1'", "-p NOME=VALOR"}},
      // An empty file name prints nowhere the user can find.
      {"print nRptCostCenters" + db + " -o ''",
       {"A opção -o recebeu um nome de arquivo vazio", "ou - para a saída padrão"}},
      {"print nRptLedger" + db + " --export ''", {"A opção --export recebeu um nome de arquivo vazio"}},
      {"print nRptCostCenters" + db + " --format docx", {"Formato desconhecido: 'docx'. Use pdf, text ou json."}},
      {"print nRptCostCenters", {"Informe o banco de dados", "--db BANCO"}},
      {"list balancete", {"nrw list não recebe nomes: 'balancete'", "nrw describe MÓDULO"}},
      {"print nRptCostCenters" + db + " --date 31/02/2025",
       {"Valor inválido para --date: '31/02/2025'. Informe uma data válida (dd/mm/aaaa)."}},
      {"print nRptCostCenters" + db + " --company abc", {"Valor inválido para --company: 'abc'."}},
      {"demo-db /tmp/nrw-nunca.sqlite --entries abc", {"Valor inválido para --entries: 'abc'."}},
      {"form nRptCostCenters" + db + " --date 00/00/0000", {"Valor inválido para --date: '00/00/0000'."}},
      // The year whole, as a date parameter and --global take it.
      {"print nRptCostCenters" + db + " --date 31/12/24",
       {"Valor inválido para --date: '31/12/24'. Informe uma data válida (dd/mm/aaaa)."}},
      {"form nRptCostCenters" + db + " --date 1/1/024 show", {"Valor inválido para --date: '1/1/024'."}},
      {"print nRptBalanceSheet" + db + " --export balanco.csv",
       {"O relatório nRptBalanceSheet não tem tabela para exportar"}},
      {"print nRptAccountingStatement --definition nRptAccountingStatementDVA" + db + " --export dva.csv",
       {"O relatório nRptAccountingStatement (--definition nRptAccountingStatementDVA) não tem tabela para exportar"}},
      // A modules folder that is not there, wherever the option stands.
      {"print nRptCostCenters --db x.sqlite --modules /nrw/nao-existe",
       {"A pasta de módulos /nrw/nao-existe (--modules) não existe ou não é uma pasta."}},
      {"list --modules /nrw/nao-existe", {"A pasta de módulos /nrw/nao-existe (--modules) não existe"}},
      {"describe --modules /nrw/nao-existe nRptCostCenters", {"A pasta de módulos /nrw/nao-existe (--modules)"}},
      {"form nRptCostCenters --db x.sqlite --modules /nrw/nao-existe show", {"A pasta de módulos /nrw/nao-existe"}},
      // One of NRW_MODULES likewise, with --modules or without.
      {"list", {"A pasta de módulos /nrw/nao-existe (NRW_MODULES) não existe ou não é uma pasta."},
       "NRW_MODULES=/nrw/nao-existe "},
      {"print nRptCostCenters" + db, {"A pasta de módulos /nrw/nao-existe (NRW_MODULES)"},
       "NRW_MODULES=" + Quote(ModulesDir()) + ":/nrw/nao-existe "},
      {"describe nRptCostCenters", {"A pasta de módulos /nrw/nao-existe (NRW_MODULES)"}, "NRW_MODULES=/nrw/nao-existe "},
      // Options alone, or two names.
      {"print" + db, {"Informe o módulo: nrw print MÓDULO", "nrw list"}},
      {"describe --definition nRptAccountingStatementDVA", {"Informe o módulo: nrw describe MÓDULO"}},
      {"print nRptCostCenters nRptLedger" + db, {"Opção desconhecida: nRptLedger"}},
      // A file name of blanks alone would make a file no listing shows.
      {"print nRptCostCenters" + db + " -o ' '", {"A opção -o recebeu um nome de arquivo só com espaços"}},
      {"print nRptLedger" + db + " --export '  '", {"A opção --export recebeu um nome de arquivo só com espaços"}},
      // What the user most likely meant: the database goes with --db, an
      // option's value after a blank, a parameter with -p.
      {"print nRptCostCenters " + Quote(Db), {"Opção desconhecida: " + Db, "o banco de dados vai com --db: --db " + Db}},
      {"print nRptCostCenters --db=" + Quote(Db),
       {"Opção desconhecida: --db=" + Db, "use --db " + Db + ", a opção e o valor separados por um espaço"}},
      {"print nRptCostCenters" + db + " pImpSintetica=1", {"um parâmetro vai com -p: -p pImpSintetica=1"}},
      {"print nRptCostCenters" + db + " --format=pdf", {"use --format pdf"}},
      {"demo-db --companies 2", {"Informe o destino: nrw demo-db DESTINO"}},
      {"demo-db /tmp/nrw-nunca.sqlite --entries=5", {"use --entries 5"}},
  };
  for (const Case& c : cases) {
    const CmdResult r = RunCmd(c.Env + Nrw() + " " + c.Args);
    EXPECT_EQ(r.Status, 2) << c.Args << ": " << r.Err;
    EXPECT_EQ(Lines(r.Err), 1) << c.Args << ": " << r.Err;
    for (const std::string& e : c.Expected) EXPECT_TRUE(Has(r.Err, e)) << c.Args << ": " << r.Err;
  }
  EXPECT_FALSE(fs::exists("/tmp/nrw-nunca.sqlite"));
  EXPECT_FALSE(fs::exists("balanco.csv"));
}

// ---- a failed run keeps the user's files -----------------------------------------------

// The print and its export are checked whole before either replaces its
// file: one that cannot be written (a name longer than the folder takes, a
// full device) leaves the other's older file as it was; a name the folder
// takes is written, however long; the two are one file by their resolved
// path, whether it exists or not, in any spelling. Every format names the
// file that could not be written and why. Nothing else is left in the
// folder.
TEST_F(NrwAnswers, AFailedRunKeepsTheUsersFiles) {
  TempDir t;
  const fs::path pasta = t.Path / "pasta";
  fs::create_directories(pasta / "sub");
  const std::string p = pasta.string();
  const std::string longo = std::string(240, 'e') + ".csv", longoDemais = std::string(256, 'e') + ".csv";
  struct Case {
    std::string Args;
    int Status;
    std::string Err;                     // a part of stderr ("" for none)
    std::set<std::string> Escritos;      // files of the folder that hold a print afterwards
  } cases[] = {
      // The folder takes 255 bytes: a name of 244 is written.
      {"-o saida.txt --export " + longo, 0, "", {"saida.txt", longo}},
      {"-o saida.txt --export " + longoDemais, 1, ": nome longo demais.", {}},
      {"-o saida.txt --export /dev/full", 1, "Não foi possível gravar /dev/full: disco cheio.", {}},
      {"-o mesmo.csv --export ./mesmo.csv", 1, "O relatório e a exportação não podem ir para o mesmo arquivo", {}},
      {"-o " + Quote(p + "/mesmo.csv") + " --export mesmo.csv", 1, "não podem ir para o mesmo arquivo", {}},
      {"-o sub/../mesmo.csv --export mesmo.csv", 1, "não podem ir para o mesmo arquivo", {}},
      {"-o sub/../saida.txt --export ../pasta/saida.txt", 1, "não podem ir para o mesmo arquivo", {}},
      {"-o /dev/full", 1, "Não foi possível gravar /dev/full: disco cheio.", {}},
      {"-o /dev/full --format pdf", 1, "Não foi possível gravar /dev/full: disco cheio.", {}},
      {"-o /dev/full --format json", 1, "Não foi possível gravar /dev/full: disco cheio.", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args);
    for (const auto& e : fs::directory_iterator(pasta))
      if (e.path().filename() != "sub") fs::remove(e.path());
    std::ofstream(pasta / "saida.txt") << "VELHO";
    const CmdResult r = RunCmd("cd " + Quote(p) + " && " + Print("nRptDeletedAccounts " + c.Args));
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
    if (c.Status != 0) {
      EXPECT_EQ(Lines(r.Err), 1) << r.Err;
    }
    std::set<std::string> todos = {"saida.txt", "sub"};
    todos.insert(c.Escritos.begin(), c.Escritos.end());
    std::set<std::string> achados;
    for (const auto& e : fs::directory_iterator(pasta)) achados.insert(e.path().filename().string());
    EXPECT_EQ(achados, todos);
    EXPECT_TRUE(fs::is_empty(pasta / "sub"));
    EXPECT_EQ(ReadFile(pasta / "saida.txt") == "VELHO", !c.Escritos.count("saida.txt"));
    for (const std::string& n : c.Escritos) EXPECT_GT(fs::file_size(pasta / n), 100u) << n;
  }
}

// ---- --export on every report ------------------------------------------------------------

// Every module and every other definition beside it, asked for --export: it
// is refused before the run (status 2, no file) or it prints and writes its
// rows, never a file that holds a header alone.
TEST_F(ExportAnswers, RefusedOrWritesRows) {
  const std::vector<TDefinicaoDoModulo> defs = TodasAsDefinicoes();
  ASSERT_GT(defs.size(), 90u);
  TempDir t;
  std::vector<std::string> comandos;
  for (const TDefinicaoDoModulo& d : defs)
    comandos.push_back(Print(d.Modulo + (d.Definicao.empty() ? "" : " --definition " + d.Definicao) +
                             ValoresDeBase(d.Def, "") + " -o /dev/null --export " + Quote(t / (d.Nome + ".csv"))));
  const std::vector<CmdResult> res = RodarEmLotes(comandos);
  int recusados = 0, gravados = 0;
  for (std::size_t k = 0; k < defs.size(); ++k) {
    const CmdResult& r = res[k];
    const std::string csv = t / (defs[k].Nome + ".csv");
    if (r.Status == 2) {
      ++recusados;
      EXPECT_TRUE(Has(r.Err, "não tem tabela para exportar")) << defs[k].Nome << ": " << r.Err;
      EXPECT_FALSE(fs::exists(csv)) << defs[k].Nome;
      continue;
    }
    ++gravados;
    EXPECT_TRUE(r.Status == 0 || r.Status == 4) << defs[k].Nome << ": " << r.Err;
    ASSERT_TRUE(fs::exists(csv)) << defs[k].Nome << ": " << r.Err;
    std::istringstream in(ReadFile(csv));
    std::vector<std::string> linhas;
    for (std::string l; std::getline(in, l);) linhas.push_back(l);
    ASSERT_GE(linhas.size(), 2u) << defs[k].Nome << " wrote a header alone: " << ReadFile(csv);
    EXPECT_FALSE(Trim(linhas[0]).empty()) << defs[k].Nome;
  }
  // Both answers occur: the statements refuse, the listings and books write.
  EXPECT_GT(recusados, 20);
  EXPECT_GT(gravados, 50);
}

// The file --export writes is the same on SQLite and PostgreSQL, header
// included, for every module and definition: scripts/compare-prints.sh
// --engines (run by scripts/test.sh with the release build) writes each
// print's export table on both engines and compares the files byte for
// byte, with its exit status.

// ---- messages that name what to fix (status 1) ----------------------------------------

TEST_F(NrwAnswers, MessagesNameWhatToFix) {
  TempDir t;
  const std::string semColuna = t / "linhas.csv";
  {
    std::ofstream f(semColuna);
    f << "CODIGOEMPRESA:int;CHAVELCTOCTB:int\n1;10\n";
  }
  // --table files the report cannot use, each named with its parameter.
  const std::string cab =
      "CHAVELCTOCTB;DATALCTOCTB;CONTACTBDEB;CONTACTBCRED;VALORLCTOCTB;HISTORICO:text;CODIGOESTAB;APELIDOESTAB\n";
  const std::string campos = t / "campos.csv", valor = t / "valor.csv", filial = t / "filial.csv",
                    semData = t / "semdata.csv", falta = t / "falta.csv";
  std::ofstream(campos) << "A;B\n1;2;3\n";
  std::ofstream(valor) << cab << "1;02/05/2024;101;202;abc;a;1;SP\n";
  std::ofstream(filial) << cab << "1;02/05/2024;101;202;10;a;2147483648;SP\n";
  std::ofstream(semData) << "HISTORICO;VALOR\num;1\n";
  struct Case {
    std::string Args;
    std::vector<std::string> Expected;
  } cases[] = {
      // The nearest names, and where to see them all.
      {"nRptLeger", {"Módulo 'nRptLeger' não encontrado", "Você quis dizer: nRptLedger", "nrw list"}},
      {"nRptLedger -p pCodigoEmpressa=1",
       {"Parâmetro 'pCodigoEmpressa' não existe no relatório nRptLedger.", "Você quis dizer: pCodigoEmpresa",
        "nrw describe nRptLedger"}},
      // A --table file without columns the report reads: file, parameter, every column.
      {"nRptEntryCheck -p pCodigoEmpresa=1 --table pClientRefer=" + Quote(semColuna),
       {"O arquivo " + semColuna + " (--table pClientRefer) não tem as colunas CODIGOESTAB, APELIDOESTAB, "
                                   "DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB e HISTORICO, que o relatório lê."}},
      {"nRptEntryCheck --table pClientRefer=" + Quote(falta), {falta + " (--table pClientRefer): arquivo CSV não encontrado."}},
      {"nRptEntryCheck --table pClientRefer=" + Quote(campos),
       {campos + " (--table pClientRefer), linha 2: 3 campos, o cabeçalho tem 2."}},
      // A value its column cannot hold: where it stands in the file.
      {"nRptEntryCheck -p pCodigoEmpresa=1 --table pClientRefer=" + Quote(valor),
       {valor + " (--table pClientRefer), linha 2, coluna VALORLCTOCTB: \"abc\" não é um valor"}},
      {"nRptEntryCheck -p pCodigoEmpresa=1 --table pClientRefer=" + Quote(filial),
       {filial + " (--table pClientRefer), linha 2, coluna CODIGOESTAB: \"2147483648\" não é um código"}},
      // A column the report filters on.
      {"nRptSupplierReconciliation --table pDados=" + Quote(semData),
       {"O arquivo " + semData + " (--table pDados) não tem as colunas CLIENTEFORNEC, SEQ, DATA, CONTACTB, DEBITO, "
                                 "CREDITO, CHAVELCTO e SALDO, que o relatório lê."}},
      {"nRptLedger --table pLinhas=" + Quote(semColuna),
       {semColuna + " (--table pLinhas): Parâmetro 'pLinhas' não existe no relatório nRptLedger."}},
      // The previous balance sheet's date, asked for and not given.
      {"nRptBalanceSheet -p pInclPeriodoAnt=1 -p pDataFinal=31/12/2024",
       {"(pDataBalancoAnt): ''. Informe uma data válida"}},
      // A date with a two-digit year, refused as the other malformed dates.
      {"nRptBalanceSheet -p pDataFinal=31/12/24",
       {"(pDataFinal): '31/12/24'. Informe uma data válida no formato dd/mm/aaaa."}},
      {"nRptLedger -p pDataInicial=1/1/024", {"(pDataInicial): '1/1/024'. Informe uma data válida"}},
      // Another definition asked for as a module, or by a part of its name:
      // the full names and --definition.
      {"nRptAccountingStatementDFCI",
       {"'nRptAccountingStatementDFCI' não é um módulo: é uma definição do módulo nRptAccountingStatement.",
        "Use nrw print nRptAccountingStatement --definition nRptAccountingStatementDFCI"}},
      {"nRptAccountingStatement --definition DFCI",
       {"Definição 'DFCI' não encontrada para o módulo nRptAccountingStatement.",
        "Você quis dizer: nRptAccountingStatementDFCI",
        "Definições do módulo (--definition NOME): nRptAccountingStatementDFCD, nRptAccountingStatementDFCI, "}},
      {"nRptLedger --definition nRptLedgerX", {"Definição 'nRptLedgerX' não encontrada para o módulo nRptLedger. "
                                               "O módulo não tem outras definições."}},
      // A year that is no year.
      {"nRptLetterItg1000 -p pAnoBase=abc", {"(pAnoBase): 'abc'. Informe o ano (aaaa) ou uma data (dd/mm/aaaa)."}},
      // The reconciliation's period, left blank.
      {"nRptSupplierReconciliation -p pDataInicial=", {"(pDataInicial): ''."}},
      {"nRptSupplierReconciliation -p pDataFinal=", {"(pDataFinal): ''."}},
  };
  for (const Case& c : cases) {
    const CmdResult r = RunCmd(Print(c.Args));
    EXPECT_EQ(r.Status, 1) << c.Args << ": " << r.Err;
    EXPECT_EQ(Lines(r.Err), 1) << c.Args << ": " << r.Err;
    for (const std::string& e : c.Expected) EXPECT_TRUE(Has(r.Err, e)) << c.Args << ": " << r.Err;
    EXPECT_EQ(r.Out, "") << c.Args;
  }
}

// ---- a company the database does not hold --------------------------------------------

// Every report that takes a company refuses one the demo does not hold (99),
// naming the parameter and the code, before it runs; a range that holds no
// company likewise.
TEST_F(NrwAnswers, EveryModuleRefusesAnUnknownCompanyByName) {
  std::vector<std::string> modulos;
  std::map<std::string, std::string> base;
  for (const TModuleInfo& m : FindModules(ModulesDir())) {
    const TReportDefinition def = TReportDefinition::LoadFromFile(m.DefinitionPath);
    if (std::none_of(def.Params.begin(), def.Params.end(), [](const TDefParam& p) { return p.Name == "pCodigoEmpresa"; }))
      continue;
    modulos.push_back(m.Name);
    base[m.Name] = ValoresDeBase(def, "pCodigoEmpresa");
  }
  ASSERT_GT(modulos.size(), 70u);
  for (std::size_t i = 0; i < modulos.size(); i += 4) {
    std::vector<std::future<CmdResult>> runs;
    for (std::size_t k = i; k < std::min(modulos.size(), i + 4); ++k)
      runs.push_back(std::async(std::launch::async, [&, k] {
        return RunCmd(Print(modulos[k] + base[modulos[k]] + " -p pCodigoEmpresa=99"));
      }));
    for (std::size_t k = i; k < std::min(modulos.size(), i + 4); ++k) {
      const CmdResult r = runs[k - i].get();
      EXPECT_EQ(r.Status, 1) << modulos[k] << ": " << r.Err;
      EXPECT_EQ(Lines(r.Err), 1) << modulos[k] << ": " << r.Err;
      EXPECT_TRUE(Has(r.Err, "(pCodigoEmpresa): '99'. Empresa: 0099 - Empresa não cadastrada!"))
          << modulos[k] << ": " << r.Err;
    }
  }
  // An interval: a code of it, and a range holding no company.
  CmdResult r = RunCmd(Print("nRptLedger -p pCodigoEmpresa=1,99"));
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(Has(r.Err, "(pCodigoEmpresa): '1,99'. Empresa: 0099 - Empresa não cadastrada!")) << r.Err;
  r = RunCmd(Print("nRptLedger -p pCodigoEmpresa=50-60"));
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(Has(r.Err, "(pCodigoEmpresa): '50-60'. Nenhuma empresa cadastrada de 50 a 60.")) << r.Err;
  // 0 is a code as any other, which no company has, but where the
  // definition makes it every company's (the default of a single company's
  // code): there it prints them all.
  for (const char* m : {"nRptEntryCheck", "nRptLedger", "nRptExplanatoryNotesPeriod", "nRptSupplierReconciliation"}) {
    r = RunCmd(Print(std::string(m) + " -p pCodigoEmpresa=0"));
    EXPECT_EQ(r.Status, 1) << m << ": " << r.Err;
    EXPECT_TRUE(Has(r.Err, "(pCodigoEmpresa): '0'. Empresa: 0000 - Empresa não cadastrada!")) << m << ": " << r.Err;
  }
  r = RunCmd(Print("nRptCostCenters -p pCodigoEmpresa=0"));
  EXPECT_EQ(r.Status, 0) << r.Err;
  auto empresas = OpenConnection(Db)->Query("select NOMEEMPRESA from EMPRESA", Variant());
  for (empresas->First(); !empresas->Eof(); empresas->Next())
    EXPECT_TRUE(Has(r.Out, empresas->Fields(0)->AsString())) << empresas->Fields(0)->AsString();
  // Companies the demo holds still print.
  r = RunCmd(Print("nRptLedger -p pCodigoEmpresa=1-2 -o /dev/null"));
  EXPECT_EQ(r.Status, 0) << r.Err;
}

// ---- the status of a print ------------------------------------------------------------

// One place decides: pages and no error 0; pages and an error 4 (the file is
// written); an error and no page 1; no page 3.
TEST_F(NrwAnswers, StatusTellsACompletePrintFromAPartialOneAndAFailure) {
  TempDir t;
  struct Case {
    std::string Args;
    int Status;
    std::string Line;  // nrw's own closing line ("" for none)
    bool Written;
  } cases[] = {
      {"nRptCostCenters", 0, "", true},
      // Company 1 has no IFRS adoption: it is refused, company 2 prints.
      {"nRptBalanceSheetIfrs -p pCodigoEmpresa=1-2", 4, "Relatório impresso em parte", true},
      // A month outside the calendar's reach: the report's own error, no page.
      {"nRptBudgetActualCompareMgmt -p pPeriodoOrcado=01/01/2024 -p pPeriodoRealizado=01/01/0001", 1,
       "Relatório não impresso: o relatório terminou com erro, nenhum arquivo foi gravado.", false},
      {"nRptCostCenters -p pClassifCentro=9.99", 3,
       "Relatório sem páginas: nenhuma página impressa, nenhum arquivo foi gravado.", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string out = t / ("saida" + std::to_string(++n) + ".txt");
    const CmdResult r = RunCmd(Print(c.Args + " -o " + Quote(out)));
    EXPECT_EQ(r.Status, c.Status) << c.Args << ": " << r.Err;
    EXPECT_TRUE(Has(r.Err, c.Line)) << c.Args << ": " << r.Err;
    EXPECT_EQ(Has(r.Err, "Erro: "), c.Status == 4 || c.Status == 1) << c.Args << ": " << r.Err;
    EXPECT_EQ(fs::exists(out), c.Written) << c.Args;
    EXPECT_EQ(fs::exists(out) && fs::file_size(out) > 100u, c.Written) << c.Args;
  }
}

// ---- describe and list ----------------------------------------------------------------

TEST(NrwDescribe, MarksRequiredParametersAndShowsTheOtherDefinitions) {
  // Each parameter the definition marks required, and only those, carry the mark.
  const TReportDefinition def =
      TReportDefinition::LoadFromFile(FindModule("nRptBudgetActualPeriod", ModulesDir()).DefinitionPath);
  const CmdResult d = RunCmd(Nrw() + " describe nRptBudgetActualPeriod --modules " + Quote(ModulesDir()));
  ASSERT_EQ(d.Status, 0) << d.Err;
  int marcados = 0;
  for (const TDefParam& p : def.Params) {
    std::istringstream in(d.Out);
    for (std::string linha; std::getline(in, linha);)
      if (linha.rfind("  " + p.Name + " ", 0) == 0) {
        EXPECT_EQ(Has(linha, "[obrigatório]"), p.Required) << linha;
        marcados += Has(linha, "[obrigatório]");
      }
  }
  EXPECT_GT(marcados, 0);

  const char* const definicoes[] = {"nRptAccountingStatementDFCD", "nRptAccountingStatementDFCI",
                                    "nRptAccountingStatementDLPA"};
  const CmdResult s = RunCmd(Nrw() + " describe nRptAccountingStatement --modules " + Quote(ModulesDir()));
  ASSERT_EQ(s.Status, 0) << s.Err;
  EXPECT_TRUE(Has(s.Out, "Outras definições (nrw print nRptAccountingStatement --definition NOME):")) << s.Out;
  const CmdResult l = RunCmd(Nrw() + " list --modules " + Quote(ModulesDir()));
  ASSERT_EQ(l.Status, 0) << l.Err;
  for (const char* n : definicoes) {
    EXPECT_TRUE(Has(s.Out, std::string("  ") + n + " ")) << n;
    EXPECT_TRUE(Has(l.Out, std::string("  --definition ") + n + " ")) << n;
  }
  // A module of its own is no definition of the one whose name it extends.
  EXPECT_FALSE(Has(l.Out, "--definition nRptBalanceSheetIfrs"));
}

// The parameters that receive a caller's table ("pClientRefer", "pDados")
// declare the columns their report reads, and describe lists each with what
// it holds, required or optional (the reconciliation's nine, in one
// answer); every report with an export table says what --export writes, and
// no other does.
TEST(NrwDescribe, ListsTheTablesColumnsAndWhatExportWrites) {
  const std::string modulos = " --modules " + Quote(ModulesDir());
  // The lines of a section of describe, from its title to the blank line.
  auto secao = [](const std::string& texto, const std::string& titulo) {
    std::vector<std::string> linhas;
    std::istringstream in(texto);
    bool dentro = false;
    for (std::string l; std::getline(in, l);) {
      if (dentro && l.empty()) break;
      if (dentro) linhas.push_back(l);
      dentro = dentro || l.rfind(titulo, 0) == 0;
    }
    return linhas;
  };
  const CmdResult c = RunCmd(Nrw() + " describe nRptSupplierReconciliation" + modulos);
  ASSERT_EQ(c.Status, 0) << c.Err;
  EXPECT_EQ(secao(c.Out, "Tabela de pDados (--table pDados=ARQUIVO.csv"),
            (std::vector<std::string>{
                "  CLIENTEFORNEC        obrigatória  código (número inteiro de 32 bits), em toda linha",
                "  SEQ                  obrigatória  código (número inteiro de 32 bits), em toda linha",
                "  DATA                 obrigatória  data (dd/mm/aaaa), em toda linha",
                "  CONTACTB             obrigatória  código de conta (número inteiro de até 9 dígitos), em toda linha",
                "  HISTORICO            obrigatória  texto",
                "  DEBITO               obrigatória  valor (número com vírgula decimal, até os centavos, ex.: 1234,56), "
                "em branco só onde CHAVELCTO também está",
                "  CREDITO              obrigatória  valor (número com vírgula decimal, até os centavos, ex.: 1234,56), "
                "em branco só onde CHAVELCTO também está",
                "  CHAVELCTO            obrigatória  texto",
                "  SALDO                obrigatória  saldo (valor com D ou C, ex.: 1.234,56D), pode ficar em branco",
            }))
      << c.Out;
  const CmdResult e = RunCmd(Nrw() + " describe nRptEntryCheck" + modulos);
  ASSERT_EQ(e.Status, 0) << e.Err;
  EXPECT_TRUE(Has(e.Out, "  CODIGOEMPRESA        opcional     código (número inteiro de 32 bits), em toda linha; a "
                         "empresa de -p pCodigoEmpresa\n"))
      << e.Out;
  EXPECT_EQ(secao(e.Out, "Exportação (--export ARQUIVO.csv): uma linha por linha impressa, colunas"),
            (std::vector<std::string>{"  CODIGOEMPRESA:int;CODIGOESTAB:int;APELIDOESTAB:text;CHAVELCTOCTB:int;"
                                      "DATALCTOCTB:date;CONTACTBDEB:int;CONTACTBCRED:int;VALORLCTOCTB:float;"
                                      "HISTORICO:text"}))
      << e.Out;

  // Every module: its table parameters and their columns, its export.
  int tabelas = 0, exportacoes = 0;
  for (const TModuleInfo& m : FindModules(ModulesDir())) {
    SCOPED_TRACE(m.Name);
    const TReportDefinition def = TReportDefinition::LoadFromFile(m.DefinitionPath);
    const CmdResult d = RunCmd(Nrw() + " describe " + m.Name + modulos);
    ASSERT_EQ(d.Status, 0) << d.Err;
    for (const TDefParam& p : def.Params) {
      EXPECT_EQ(!p.Columns.empty(), p.Name == "pClientRefer" || p.Name == "pDados") << p.Name;
      if (p.Columns.empty()) continue;
      ++tabelas;
      const std::vector<std::string> linhas = secao(d.Out, "Tabela de " + p.Name + " (--table " + p.Name + "=");
      ASSERT_EQ(linhas.size(), p.Columns.size()) << d.Out;
      for (std::size_t i = 0; i < linhas.size(); ++i) {
        EXPECT_EQ(linhas[i].rfind("  " + p.Columns[i].Nome + " ", 0), 0u) << linhas[i];
        EXPECT_TRUE(Has(linhas[i], p.Columns[i].Opcional ? " opcional " : " obrigatória ")) << linhas[i];
      }
    }
    const bool exporta = Has(d.Out, "\nExportação (--export ARQUIVO.csv): ");
    EXPECT_EQ(exporta, TemTabelaDeExportacao(def));
    exportacoes += exporta;
  }
  EXPECT_EQ(tabelas, 8);
  EXPECT_GT(exportacoes, 3);
  for (const char* m : {"nRptEntryCheckMgmt", "nRptBankEntryStatement", "nRptLedger"})
    EXPECT_TRUE(Has(RunCmd(Nrw() + " describe " + m + modulos).Out, "\nExportação (--export ARQUIVO.csv): ")) << m;
  EXPECT_FALSE(Has(RunCmd(Nrw() + " describe nRptBalanceSheet" + modulos).Out, "Exportação")) << "nRptBalanceSheet";
}

// The module's name after the options is the same command as before them.
TEST_F(NrwAnswers, ModuleNameMayFollowTheOptions) {
  TempDir t;
  const std::string opcoes = " --modules " + Quote(ModulesDir()) + " --db " + Quote(Db) + " --date 13/12/2026 ";
  const CmdResult antes =
      RunCmd(Nrw() + " print nRptCostCenters" + opcoes + "-p pCodigoEmpresa=1 -o " + Quote(t / "antes.json"));
  const CmdResult depois =
      RunCmd(Nrw() + " print" + opcoes + "-p pCodigoEmpresa=1 -o " + Quote(t / "depois.json") + " nRptCostCenters");
  ASSERT_EQ(antes.Status, 0) << antes.Err;
  ASSERT_EQ(depois.Status, 0) << depois.Err;
  EXPECT_EQ(ReadFile(t / "depois.json"), ReadFile(t / "antes.json"));
  const CmdResult d = RunCmd(Nrw() + " describe --modules " + Quote(ModulesDir()) +
                             " --definition nRptAccountingStatementDVA nRptAccountingStatement");
  ASSERT_EQ(d.Status, 0) << d.Err;
  EXPECT_TRUE(Has(d.Out, "Definição: nRptAccountingStatementDVA")) << d.Out;
  const CmdResult f = RunCmd(Nrw() + " form --modules " + Quote(ModulesDir()) + " --db " + Quote(Db) +
                             " nRptCostCenters 'set pCodigoEmpresa=1'");
  ASSERT_EQ(f.Status, 0) << f.Err;
  EXPECT_TRUE(Has(f.Out, "pCodigoEmpresa")) << f.Out;
  // describe of another definition named as a module points to --definition.
  const CmdResult m = RunCmd(Nrw() + " describe nRptAccountingStatementDFCI --modules " + Quote(ModulesDir()));
  EXPECT_EQ(m.Status, 1);
  EXPECT_TRUE(Has(m.Err, "Use nrw print nRptAccountingStatement --definition nRptAccountingStatementDFCI "
                         "(nrw describe nRptAccountingStatement --definition nRptAccountingStatementDFCI).")) << m.Err;
}

// The terms need the book's last folio, from the parameter or the global
// value: describe, the form and the help say so, and the print does it.
TEST_F(NrwAnswers, TermsSayTheLastFolioIsRequired) {
  const std::string modulos = " --modules " + Quote(ModulesDir());
  const CmdResult d = RunCmd(Nrw() + " describe nRptBookOpeningClosingTerms" + modulos);
  ASSERT_EQ(d.Status, 0) << d.Err;
  const std::size_t p = d.Out.find("  pNumeroUltFolha ");
  ASSERT_NE(p, std::string::npos) << d.Out;
  const std::string linha = d.Out.substr(p, d.Out.find('\n', p) - p);
  EXPECT_TRUE(Has(linha, "[obrigatório, ou --global pTermoNumeroFolha]")) << linha;
  const std::size_t ajuda = p + linha.size() + 1;
  const std::string textoAjuda = d.Out.substr(ajuda, d.Out.find('\n', ajuda) - ajuda);
  EXPECT_TRUE(Has(textoAjuda, "obrigatório para imprimir qualquer termo")) << textoAjuda;
  EXPECT_TRUE(Has(textoAjuda, "a impressão é recusada com erro")) << textoAjuda;

  const CmdResult f = RunCmd(Nrw() + " form nRptBookOpeningClosingTerms" + modulos + " --db " + Quote(Db) + " show");
  ASSERT_EQ(f.Status, 0) << f.Err;
  EXPECT_TRUE(Has(f.Out, "pNumeroUltFolha       = \"\" [obrigatório]")) << f.Out;

  TempDir t;
  struct Case {
    std::string Args;
    int Status;
    std::string Err;  // a part of stderr
  } cases[] = {
      // Neither: refused with an error naming both, for an opening term too.
      {"-p pTermo=1", 1, "\"pNumeroUltFolha\" (Número da última folha) não informado"},
      {"-p pTermo=2", 1, "ou o valor global pTermoNumeroFolha."},
      // Either one prints.
      {"-p pTermo=1 -p pNumeroUltFolha=250", 0, ""},
      {"-p pTermo=3 --global pTermoNumeroFolha=250", 0, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string saida = t / ("termo" + std::to_string(++n) + ".txt");
    const CmdResult r = RunCmd(Print("nRptBookOpeningClosingTerms -p pCodigoEmpresa=1 " + c.Args + " -o " + Quote(saida)));
    EXPECT_EQ(r.Status, c.Status) << c.Args << ": " << r.Err;
    EXPECT_TRUE(Has(r.Err, c.Err)) << c.Args << ": " << r.Err;
    EXPECT_EQ(fs::exists(saida), c.Status == 0) << c.Args;
  }
}

// ---- one progress bar for the whole run -----------------------------------------------

TEST(RunProgress, OneBarAdvancesOverStagesThatStartAgain) {
  // A journal read in blocks of 4,096 rows: 28 blocks reporting 0..4096 each,
  // then a last short one. The bar never goes back, is never full before the
  // run ends, and is full when it does.
  TProgressoDaExecucao p;
  double antes = 0;
  for (int bloco = 0; bloco < 28; ++bloco)
    for (int linha = 0; linha <= 4096; linha += 512) {
      const double f = p.Registrar(linha, 4096);
      EXPECT_GE(f, antes);
      EXPECT_LT(f, 1.0);
      antes = f;
    }
  EXPECT_EQ(p.Etapa(), 28);
  for (int linha = 0; linha <= 1720; linha += 430) EXPECT_GE(p.Registrar(linha, 1720), antes);
  p.Concluir();
  EXPECT_EQ(p.Fracao(), 1.0);
  EXPECT_EQ(LinhaDaExecucao(p.Fracao(), 10), "[##########] 100%");

  // A run of one stage that knows its length goes straight along its three
  // quarters of the bar.
  TProgressoDaExecucao um;
  EXPECT_EQ(um.Registrar(0, 2000), 0.0);
  EXPECT_DOUBLE_EQ(um.Registrar(1000, 2000), 0.375);
  EXPECT_DOUBLE_EQ(um.Registrar(2000, 2000), 0.75);
  EXPECT_EQ(LinhaDaExecucao(0.375, 8), "[###     ]  37%");

  // A module that counts its whole run: the bar is its count, whatever
  // stages were guessed before it or are reported beside it.
  TProgressoDaExecucao todo;
  EXPECT_DOUBLE_EQ(todo.Registrar(1, 4), 0.1875);
  EXPECT_DOUBLE_EQ(todo.Registrar(250, 1000, true), 0.25);
  EXPECT_DOUBLE_EQ(todo.Registrar(4, 4), 0.25);
  EXPECT_DOUBLE_EQ(todo.Registrar(600, 1000, true), 0.6);
  EXPECT_DOUBLE_EQ(todo.Registrar(1, 2), 0.6);
  EXPECT_DOUBLE_EQ(todo.Registrar(500, 1000, true), 0.6);
  EXPECT_DOUBLE_EQ(todo.Registrar(1000, 1000, true), 1.0);
}

TEST(DemoDbCommand, MissingFolderNamesTheUsersFile) {
  TempDir t;
  const std::string pasta = t / "nao-existe";
  const std::string alvo = pasta + "/demo.sqlite";
  const CmdResult r = RunCmd(Nrw() + " demo-db " + Quote(alvo) + " --companies 1 --entries 10");
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "Não foi possível criar o banco de demonstração " + alvo + ": a pasta " +
                       pasta + " não existe.\n");
  EXPECT_FALSE(fs::exists(pasta));
}

// Runs of demo-db on one destination at the same time each build a file of
// their own and rename it whole over the destination: each says it made the
// database, the database is one run's whole (its data's checksum that of one
// seed), and nothing is left beside it. The destination may come after the
// options. Under a file-size limit the run names the destination and the
// limit, and leaves nothing.
TEST(DemoDbCommand, RunsAtOnceLeaveOneWholeDatabaseAndNothingBeside) {
  TempDir t;
  std::set<std::string> referencias;
  for (int semente : {1, 2}) {
    TDemoOptions o;
    o.Companies = 1;
    o.Entries = 300;
    o.Seed = uint32_t(semente);
    const std::string ref = t / ("ref" + std::to_string(semente) + ".sqlite");
    GenerateDemoDatabase(ref, o);
    referencias.insert(DemoChecksum(*OpenConnection(ref)));
  }
  ASSERT_EQ(referencias.size(), 2u);
  const fs::path pasta = t.Path / "pasta";
  fs::create_directories(pasta);
  const std::string alvo = (pasta / "dd.sqlite").string();
  const std::string um = Nrw() + " demo-db --companies 1 --entries 300 --seed ";
  for (int tentativa = 0; tentativa < 3; ++tentativa) {
    SCOPED_TRACE(tentativa);
    const CmdResult r = RunCmd("{ " + um + "1 " + Quote(alvo) + " & a=$!; " + um + "2 " + Quote(alvo) +
                               " & b=$!; wait $a; echo $?; wait $b; echo $?; }");
    EXPECT_EQ(r.Out, "0\n0\n") << r.Err;
    EXPECT_EQ(r.Err, "Banco de demonstração criado: " + alvo + "\nBanco de demonstração criado: " + alvo + "\n");
    std::set<std::string> arquivos;
    for (const auto& e : fs::directory_iterator(pasta)) arquivos.insert(e.path().filename().string());
    EXPECT_EQ(arquivos, std::set<std::string>{"dd.sqlite"});
    EXPECT_EQ(referencias.count(DemoChecksum(*OpenConnection(alvo))), 1u);
    fs::remove(alvo);
  }
  const std::string grande = (pasta / "grande.sqlite").string();
  const CmdResult r = RunCmd("bash -c " + Quote("ulimit -f 200 && " + Nrw() + " demo-db " + Quote(grande) +
                                                " --companies 1 --entries 2000"));
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "Não foi possível criar o banco de demonstração " + grande +
                       ": o arquivo chegou ao limite de tamanho de arquivo deste processo (ulimit -f: 200 KiB); "
                       "aumente o limite (ulimit -f unlimited) e crie-o de novo.\n");
  EXPECT_TRUE(fs::is_empty(pasta));
}
