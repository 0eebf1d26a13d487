// nrw: the command-line host. It finds the report modules, describes them,
// prints them on a database as PDF, text or the JSON print log, and creates
// the demo database.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "db/demo_generator.h"
#include "host/app/modules.h"
#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/output/csv.h"
#include "host/output/pdf_renderer.h"
#include "host/output/renderer.h"

namespace fs = std::filesystem;
using namespace nrw;

namespace {

const char* kUsage =
    "nrw - relatórios contábeis\n"
    "\n"
    "Uso:\n"
    "  nrw list [--modules DIR]\n"
    "  nrw describe MODULE [--modules DIR]\n"
    "  nrw print MODULE --db DB [-p NOME=VALOR]... [--format pdf|text|json] [-o ARQUIVO]\n"
    "            [--export ARQUIVO.csv] [--cancel-at K] [--date dd/mm/aaaa] [--company N]\n"
    "            [--user N] [--modules DIR]\n"
    "  nrw demo-db DESTINO [--companies N] [--entries N] [--seed S]\n"
    "\n"
    "DB e DESTINO: um arquivo SQLite ou uma URI postgresql://usuario@host:porta/banco.\n"
    "Use 'nrw COMANDO --help' para os detalhes de cada comando.\n";

const char* kListHelp =
    "nrw list [--modules DIR]\n"
    "  Lista os módulos encontrados, com a versão e o título de cada um.\n"
    "  Pastas procuradas: --modules, a variável NRW_MODULES (separada por ':'),\n"
    "  modules/ ao lado de bin/ (árvore de compilação) e lib/nrw/modules (instalação).\n";

const char* kDescribeHelp =
    "nrw describe MODULE [--modules DIR]\n"
    "  Mostra a versão, os parâmetros com seus valores padrão, a consulta principal\n"
    "  e as seções com seus objetos.\n";

const char* kPrintHelp =
    "nrw print MODULE --db DB [opções]\n"
    "  -p NOME=VALOR      valor de um parâmetro (repita para vários)\n"
    "  --format F         pdf, text ou json (o log de impressão); padrão: pela extensão\n"
    "                     de -o (.pdf, .json, demais texto); texto sem -o\n"
    "  -o ARQUIVO         arquivo de saída (escrito por inteiro ou não escrito); sem -o, stdout\n"
    "  --export ARQ.csv   grava a tabela de exportação / consulta principal após a impressão\n"
    "  --cancel-at K      a K-ésima consulta de progresso responde 'cancelado' (testes)\n"
    "  --date D           data de emissão impressa no cabeçalho (dd/mm/aaaa)\n"
    "  --company N        empresa ativa da aplicação (gCodigoEmpresaAtiva)\n"
    "  --user N           código do usuário conectado (padrão 1)\n"
    "  Mensagens do relatório saem em stderr após a impressão (Aviso: / Erro:).\n"
    "  Ctrl-C durante a impressão cancela como o botão Cancelar.\n";

const char* kDemoHelp =
    "nrw demo-db DESTINO [--companies N] [--entries N] [--seed S]\n"
    "  Cria (ou substitui) o banco de demonstração: empresas, filiais, planos de contas,\n"
    "  lançamentos, centros de custo, orçamentos e cadastros, sempre iguais para a mesma\n"
    "  semente. DESTINO é um arquivo SQLite ou uma URI postgresql://.\n";

std::atomic<bool> gInterrupted{false};

void OnSigInt(int) {
  if (gInterrupted.exchange(true)) {
    signal(SIGINT, SIG_DFL);
    raise(SIGINT);
  }
}

bool WantsHelp(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

// Takes the value of an option at args[i]; raises when it is missing.
std::string TakeValue(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw Exception("A opção " + args[i] + " precisa de um valor.");
  return args[++i];
}

// Writes a file whole or not at all: into a temporary beside it, then renamed.
void WriteAtomically(const std::string& path, const std::string& bytes) {
  fs::path target(path);
  fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) throw Exception("A pasta de saída não existe: " + dir.string());
  fs::path tmp = dir / ("." + target.filename().string() + ".tmp" + std::to_string(getpid()));
  {
    std::ofstream out(tmp, std::ios::binary);
    if (!out) throw Exception("Não foi possível gravar " + path + ".");
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
      fs::remove(tmp, ec);
      throw Exception("Não foi possível gravar " + path + ".");
    }
  }
  fs::rename(tmp, target, ec);
  if (ec) {
    fs::remove(tmp, ec);
    throw Exception("Não foi possível gravar " + path + ".");
  }
}

int CmdList(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return std::cout << kListHelp, 0;
  std::string dir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--modules") dir = TakeValue(args, i);
    else throw Exception("Opção desconhecida: " + args[i]);
  }
  std::vector<TModuleInfo> mods = FindModules(dir);
  if (mods.empty()) {
    std::cerr << "Nenhum módulo encontrado.\n";
    return 1;
  }
  for (const TModuleInfo& m : mods) {
    std::string version, title;
    try {
      version = ModuleVersion(m.Name, dir);
      if (!m.DefinitionPath.empty()) title = TReportDefinition::LoadFromFile(m.DefinitionPath).Title;
    } catch (const std::exception& e) {
      version = std::string("(erro: ") + e.what() + ")";
    }
    std::cout << PadRight(m.Name, 44) << " " << PadRight(version, 22) << " " << title << "\n";
  }
  return 0;
}

int CmdDescribe(const std::vector<std::string>& args) {
  if (WantsHelp(args) || args.empty()) return std::cout << kDescribeHelp, args.empty() ? 2 : 0;
  std::string module = args[0], dir;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--modules") dir = TakeValue(args, i);
    else throw Exception("Opção desconhecida: " + args[i]);
  }
  TModuleInfo info = FindModule(module, dir);
  std::unique_ptr<TnrwReport> report = CreateReportForModule(info.Name, dir);
  const TReportDefinition& def = report->Definition();
  std::cout << info.Name << " " << ModuleVersion(info.Name, dir) << "\n";
  std::cout << "Título: " << def.Title << "\n";
  std::cout << "Biblioteca: " << info.LibraryPath << "\n";
  std::cout << "Página: " << def.Page.Width << " x " << def.Page.Height << (def.Page.Landscape ? " (paisagem)" : "")
            << "\n\nParâmetros:\n";
  for (const TDefParam& p : def.Params) {
    std::cout << "  " << PadRight(p.Name, 28) << " " << PadRight(p.Kind, 6) << " padrão '" << p.Default << "'";
    if (!p.Label.empty()) std::cout << "  " << p.Label;
    std::cout << "\n";
    if (!p.Help.empty()) std::cout << "      " << p.Help << "\n";
  }
  if (!def.Variables.empty()) {
    std::cout << "\nVariáveis de layout:";
    for (const auto& v : def.Variables) std::cout << " " << v.first;
    std::cout << "\n";
  }
  if (!Trim(def.Query).empty()) std::cout << "\nConsulta principal:\n  " << def.Query << "\n";
  std::cout << "\nSeções:\n";
  for (const auto& [n, s] : def.Sections) {
    std::cout << "  " << n << " " << s.Name << " (altura " << s.Height << ")\n";
    for (const TDefObject& o : s.Objects) {
      std::cout << "      " << PadRight(o.Kind, 6) << " " << o.Name;
      if (!o.Caption.empty()) std::cout << "  \"" << o.Caption << "\"";
      if (!o.Field.empty()) std::cout << "  campo " << o.Field;
      std::cout << "\n";
    }
  }
  return 0;
}

int CmdPrint(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return std::cout << kPrintHelp, 0;
  if (args.empty()) return std::cerr << kPrintHelp, 2;
  TPrintRequest req;
  req.Module = args[0];
  std::string format, output, exportPath;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--db") req.Database = TakeValue(args, i);
    else if (a == "-p" || a == "--param") {
      std::string kv = TakeValue(args, i);
      std::size_t eq = kv.find('=');
      if (eq == std::string::npos || eq == 0) throw Exception("Parâmetro sem '=': " + kv);
      req.Params.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else if (a == "--format") format = TakeValue(args, i);
    else if (a == "-o" || a == "--output") output = TakeValue(args, i);
    else if (a == "--export") exportPath = TakeValue(args, i);
    else if (a == "--cancel-at") req.CancelAt = StrToInt(TakeValue(args, i));
    else if (a == "--date") req.DataEmissao = DateToStr(StrToDate(TakeValue(args, i)));
    else if (a == "--company") req.EmpresaAtiva = IntToStr(StrToInt(TakeValue(args, i)));
    else if (a == "--user") req.Usuario = StrToInt(TakeValue(args, i));
    else if (a == "--modules") req.ModulesDir = TakeValue(args, i);
    else throw Exception("Opção desconhecida: " + a);
  }
  if (format.empty()) {
    std::string ext = LowerCase(fs::path(output).extension().string());
    format = ext == ".pdf" ? "pdf" : ext == ".json" ? "json" : "text";
  }
  std::unique_ptr<TRenderer> renderer = CreateRenderer(format);
  if (format == "pdf" && output.empty() && isatty(STDOUT_FILENO))
    throw Exception("Saída PDF precisa de -o ARQUIVO.pdf (ou redirecione a saída).");

  // Progress on a terminal; Ctrl-C answers the next progress call with a cancel.
  const bool terminal = isatty(STDERR_FILENO);
  signal(SIGINT, OnSigInt);
  req.Progress = [terminal](int cur, int total) {
    if (terminal && total > 0 && (cur == total || cur % 50 == 0)) {
      int width = 30, done = int(double(cur) / total * width);
      std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(std::size_t(done), '#').c_str(),
                   std::string(std::size_t(width - done), ' ').c_str(), cur, total);
      if (cur == total) std::fputc('\n', stderr);
    }
    return gInterrupted.load();
  };

  TPrintResult res = PrintReport(req);
  signal(SIGINT, SIG_DFL);
  if (terminal && res.ProgressCalls > 0) std::fputc('\n', stderr);

  std::ostringstream rendered;
  renderer->Render(res.Log, rendered);
  if (output.empty()) std::cout << rendered.str();
  else WriteAtomically(output, rendered.str());

  if (!exportPath.empty() && res.Export) {
    std::ostringstream csv;
    WriteCSV(*res.Export, csv);
    WriteAtomically(exportPath, csv.str());
  }
  if (auto* pdf = dynamic_cast<TPdfRenderer*>(renderer.get()))
    for (const std::string& n : pdf->Notices()) std::cerr << "Aviso: " << n << "\n";
  for (const TPrintMessage& m : res.Log.Messages) std::cerr << (m.Kind == 0 ? "Erro: " : "Aviso: ") << m.Text << "\n";
  if (res.Log.Cancelled) std::cerr << "Impressão cancelada pelo usuário.\n";
  return 0;
}

int CmdDemoDb(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return std::cout << kDemoHelp, 0;
  if (args.empty()) return std::cerr << kDemoHelp, 2;
  TDemoOptions opt;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--companies") opt.Companies = StrToInt(TakeValue(args, i));
    else if (args[i] == "--entries") opt.Entries = StrToInt64(TakeValue(args, i));
    else if (args[i] == "--seed") opt.Seed = uint32_t(StrToInt64(TakeValue(args, i)));
    else throw Exception("Opção desconhecida: " + args[i]);
  }
  GenerateDemoDatabase(args[0], opt);
  std::cerr << "Banco de demonstração criado: " << MaskConnectionTarget(args[0]) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::cout << kUsage;
    return args.empty() ? 2 : 0;
  }
  std::string cmd = args[0];
  args.erase(args.begin());
  try {
    if (cmd == "list") return CmdList(args);
    if (cmd == "describe") return CmdDescribe(args);
    if (cmd == "print") return CmdPrint(args);
    if (cmd == "demo-db") return CmdDemoDb(args);
    std::cerr << "Comando desconhecido: " << cmd << "\n\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
