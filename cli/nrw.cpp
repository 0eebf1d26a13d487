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
#include "host/app/formsession.h"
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
    "            [--user N] [--global NOME=VALOR]... [--modules DIR]\n"
    "  nrw form MODULE --db DB [--script ARQUIVO | AÇÃO...] [--company N] [--date dd/mm/aaaa]\n"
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
    "  --global NOME=VALOR  valor da lista de valores da aplicação (ex.: pTermoNumeroFolha,\n"
    "                     gFiltroLctoCtbDataInicial); repita para vários\n"
    "  Mensagens do relatório saem em stderr após a impressão (Aviso: / Erro:).\n"
    "  Ctrl-C durante a impressão cancela como o botão Cancelar.\n";

const char* kFormHelp =
    "nrw form MODULE --db DB [--script ARQUIVO | AÇÃO...] [opções]\n"
    "  Abre o formulário de parâmetros do relatório (sem janela) e executa as ações\n"
    "  do usuário, uma por argumento ou uma por linha do roteiro (--script; linhas em\n"
    "  branco e iniciadas por # são ignoradas). Após cada ação mostra os campos: texto,\n"
    "  [desabilitado] e [obrigatório], e as ações do formulário com seus atalhos.\n"
    "  Ações:\n"
    "    set NOME=VALOR      digita VALOR no campo NOME: entra no campo (DoParamEnter),\n"
    "                        altera (DoParamChange, só quando o texto muda) e sai\n"
    "                        (DoParamExit); campo desabilitado é erro\n"
    "    enter NOME          entra no campo sem alterar (DoParamEnter)\n"
    "    leave NOME          sai do campo (DoParamExit)\n"
    "    company N           a empresa ativa da aplicação passa a ser N (gCodigoEmpresaAtiva)\n"
    "    press TECLA [ARQ.csv] [cancel]\n"
    "                        pressiona o atalho (ex.: F6): executa a ação habilitada\n"
    "                        que o tem. No diálogo de livro e folha o usuário aplica\n"
    "                        as edições do CSV (cabeçalho CODIGOEMPRESA;CODIGOESTAB;\n"
    "                        LIVRO;FOLHA;INDICE, uma linha por filial listada; INDICE\n"
    "                        0 ou -1 deixa a filial de fora) e fecha com OK, ou com\n"
    "                        Cancelar quando 'cancel' é dado (as linhas ficam assim\n"
    "                        mesmo guardadas no relatório)\n"
    "    print [-o ARQUIVO] [--format pdf|text|json] [-p NOME=VALOR]...\n"
    "                        imprime com os valores do formulário, no mesmo objeto do\n"
    "                        relatório que o formulário usa (a configuração de livro e\n"
    "                        folha feita no formulário vale para a impressão); sem -o,\n"
    "                        texto na saída padrão; campo obrigatório vazio impede\n"
    "    show                mostra os campos\n"
    "  --company N  empresa ativa ao abrir o formulário   --date D  data de emissão\n"
    "  --user N     usuário conectado (padrão 1)          --modules DIR\n"
    "  Um erro numa ação é mostrado em stderr e encerra com status 1.\n"
    "  Exemplo:\n"
    "    nrw form nRptPersonGroups --db demo.sqlite 'set pListaClienteFornec=0' \\\n"
    "        'set pOrdenarLista=NOMEPESSOA desc' 'print -o grupos.pdf'\n";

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

// A file written as it goes and published whole: the bytes go to a temporary
// beside the target (or, for standard output, to a temporary file copied out
// at the end), and Commit renames it into place. Dropped without Commit (a
// failed or interrupted run), it removes the temporary: nothing half-written
// is left and nothing reaches standard output.
class TAtomicOutput {
public:
  // An empty path means standard output.
  explicit TAtomicOutput(const std::string& path) : FPath(path) {
    std::error_code ec;
    if (path.empty()) {
      std::string templ = (fs::temp_directory_path(ec) / "nrw-print-XXXXXX").string();
      if (ec) templ = "/tmp/nrw-print-XXXXXX";
      std::vector<char> name(templ.begin(), templ.end());
      name.push_back('\0');
      int fd = mkstemp(name.data());
      if (fd < 0) throw Exception("Não foi possível criar um arquivo temporário para a saída.");
      close(fd);
      FTmp = name.data();
    } else {
      fs::path target(path);
      fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
      if (!fs::is_directory(dir, ec)) throw Exception("A pasta de saída não existe: " + dir.string());
      FTmp = dir / ("." + target.filename().string() + ".tmp" + std::to_string(getpid()));
    }
    FOut.open(FTmp, std::ios::binary | std::ios::trunc);
    if (!FOut) {
      fs::remove(FTmp, ec);
      throw Exception("Não foi possível gravar " + Name() + ".");
    }
  }
  TAtomicOutput(const TAtomicOutput&) = delete;
  TAtomicOutput& operator=(const TAtomicOutput&) = delete;
  ~TAtomicOutput() {
    if (FCommitted) return;
    FOut.close();
    std::error_code ec;
    fs::remove(FTmp, ec);
  }

  std::ostream& Stream() { return FOut; }

  void Commit() {
    FOut.close();
    if (!FOut) throw Exception("Não foi possível gravar " + Name() + ".");
    std::error_code ec;
    if (FPath.empty()) {
      std::ifstream in(FTmp, std::ios::binary);
      std::vector<char> buffer(1 << 16);
      while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        if (in.gcount() > 0) std::cout.write(buffer.data(), in.gcount());
      }
      std::cout.flush();
      in.close();
      fs::remove(FTmp, ec);
      FCommitted = true;
      if (!std::cout) throw Exception("Não foi possível gravar a saída padrão.");
      return;
    }
    fs::rename(FTmp, FPath, ec);
    if (ec) throw Exception("Não foi possível gravar " + FPath + ".");
    FCommitted = true;
  }

private:
  std::string Name() const { return FPath.empty() ? "a saída padrão" : FPath; }
  std::string FPath;
  fs::path FTmp;
  std::ofstream FOut;
  bool FCommitted = false;
};

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception("Não foi possível ler " + path + ".");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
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

// "NOME=VALOR" of --global: a value of the application's value list.
std::pair<std::string, std::string> GlobalValue(const std::string& kv) {
  const std::size_t eq = kv.find('=');
  if (eq == std::string::npos || Trim(kv.substr(0, eq)).empty()) throw Exception("Valor global sem '=': " + kv);
  return {Trim(kv.substr(0, eq)), kv.substr(eq + 1)};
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
    else if (a == "--global") req.Globals.push_back(GlobalValue(TakeValue(args, i)));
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

  // Every format is written page by page while the module prints, so a book
  // of any length is never held whole; the output is published only when
  // the run ends well.
  TAtomicOutput file(output);
  TRendererSink sink(*renderer, file.Stream());
  req.Sink = &sink;
  TPrintResult res = PrintReport(req);
  signal(SIGINT, SIG_DFL);
  if (terminal && res.ProgressCalls > 0) std::fputc('\n', stderr);
  file.Commit();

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

// ---- nrw form ------------------------------------------------------------------

// Splits an action line into words; "..." and '...' keep blanks.
std::vector<std::string> Palavras(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool any = false;
  char quote = 0;
  for (char c : line) {
    if (quote) {
      if (c == quote) quote = 0;
      else cur += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      any = true;
    } else if (c == ' ' || c == '\t') {
      if (any || !cur.empty()) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
    }
  }
  if (quote) throw Exception("Aspas sem fechamento: " + line);
  if (any || !cur.empty()) out.push_back(cur);
  return out;
}

void MostrarCampos(TFormSession& form) {
  std::vector<TEditorState> estados = form.Estados();
  std::size_t largura = 0;
  for (const TEditorState& e : estados) largura = std::max<std::size_t>(largura, std::size_t(Utf8Length(e.Name)));
  for (const TEditorState& e : estados) {
    std::cout << "  " << PadRight(e.Name, int(largura)) << " = \"" << e.Text << "\"";
    if (!e.Enabled) std::cout << " [desabilitado]";
    if (e.Required) std::cout << " [obrigatório]";
    std::cout << "\n";
  }
  for (TAction* a : form.Form()->ActionList()->Actions()) {
    std::cout << "  ação " << a->Name;
    if (a->ShortCut) std::cout << " (" << ShortCutToText(a->ShortCut) << ")";
    std::cout << (a->Enabled ? " habilitada" : " desabilitada");
    if (!a->Hint.empty()) std::cout << " - " << a->Hint;
    std::cout << "\n";
  }
}

void MostrarDialogo(const TDialogRecord& d) {
  if (d.Filtros)
    std::cout << "  diálogo de livro e folha: empresa \"" << d.CodigoEmpresa << "\", filial \"" << d.CodigoEstab
              << "\" (linhas do banco de dados)\n";
  else
    std::cout << "  diálogo de livro e folha: sem filtros (linhas guardadas na última abertura)\n";
  TnClientDataSet& ds = *d.Finais;
  std::cout << "    " << PadLeft("EMPRESA", 7) << " " << PadLeft("FILIAL", 6) << "  " << PadRight("NOME", 40) << " "
            << PadLeft("LIVRO", 6) << " " << PadLeft("FOLHA", 6) << " " << PadLeft("INDICE", 6) << "\n";
  for (ds.First(); !ds.Eof(); ds.Next())
    std::cout << "    " << PadLeft(ds.FieldByName("CODIGOEMPRESA")->AsString(), 7) << " "
              << PadLeft(ds.FieldByName("CODIGOESTAB")->AsString(), 6) << "  "
              << PadRight(Copy(ds.FieldByName("NOMEEMPRESA")->AsString(), 1, 40), 40) << " "
              << PadLeft(ds.FieldByName("LIVRO")->AsString(), 6) << " " << PadLeft(ds.FieldByName("FOLHA")->AsString(), 6)
              << " " << PadLeft(ds.FieldByName("INDICE")->AsString(), 6) << "\n";
  std::cout << "    " << ds.RecordCount() << " linha(s); " << d.Editadas << " editada(s); fechado com "
            << (d.Resultado == mrCancel ? "Cancelar" : "OK") << "\n";
}

void ImprimirDoFormulario(TFormSession& form, const std::vector<std::string>& w) {
  TPrintRequest req;
  std::string format, output;
  for (std::size_t i = 1; i < w.size(); ++i) {
    if (w[i] == "-o" || w[i] == "--output") output = TakeValue(w, i);
    else if (w[i] == "--format") format = TakeValue(w, i);
    else if (w[i] == "-p" || w[i] == "--param") {
      std::string kv = TakeValue(w, i);
      std::size_t eq = kv.find('=');
      if (eq == std::string::npos || eq == 0) throw Exception("Parâmetro sem '=': " + kv);
      req.Params.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else throw Exception("Opção desconhecida em print: " + w[i]);
  }
  if (format.empty()) {
    std::string ext = LowerCase(fs::path(output).extension().string());
    format = ext == ".pdf" ? "pdf" : ext == ".json" ? "json" : "text";
  }
  std::unique_ptr<TRenderer> renderer = CreateRenderer(format);
  if (format == "pdf" && output.empty()) throw Exception("Saída PDF precisa de -o ARQUIVO.pdf.");
  TPrintResult res = form.Imprimir(req);
  std::ostringstream rendered;
  renderer->Render(res.Log, rendered);
  if (output.empty()) std::cout << rendered.str();
  else {
    WriteAtomically(output, rendered.str());
    std::cout << "  impresso em " << output << " (" << res.Log.Pages.size() << " página(s))\n";
  }
  for (const TPrintMessage& m : res.Log.Messages) std::cerr << (m.Kind == 0 ? "Erro: " : "Aviso: ") << m.Text << "\n";
}

// Runs one action; false when the line holds none (blank or comment).
bool ExecutarAcao(TFormSession& form, const std::string& line) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] == '#') return false;
  std::cout << "> " << t << "\n";
  const std::size_t sp = t.find_first_of(" \t");
  const std::string cmd = LowerCase(t.substr(0, sp));
  const std::string resto = sp == std::string::npos ? "" : Trim(t.substr(sp));
  if (cmd == "set") {
    std::size_t eq = resto.find('=');
    if (eq == std::string::npos || eq == 0) throw Exception("Use: set NOME=VALOR");
    if (!form.Digitar(Trim(resto.substr(0, eq)), resto.substr(eq + 1))) std::cout << "  (o texto não mudou)\n";
  } else if (cmd == "enter" || cmd == "leave") {
    if (resto.empty()) throw Exception("Use: " + cmd + " NOME");
    if (cmd == "enter") form.Entrar(resto);
    else form.Sair(resto);
  } else if (cmd == "company") {
    form.SetEmpresaAtiva(resto.empty() ? "" : IntToStr(StrToInt(resto)));
  } else if (cmd == "press") {
    std::vector<std::string> w = Palavras(resto);
    if (w.empty()) throw Exception("Use: press TECLA [ARQUIVO.csv] [cancel]");
    TShortCut sc = TextToShortCut(w[0]);
    if (!sc) throw Exception("Tecla desconhecida: " + w[0]);
    std::string csv;
    bool cancelar = false;
    for (std::size_t i = 1; i < w.size(); ++i) {
      if (SameText(w[i], "cancel")) cancelar = true;
      else if (!csv.empty()) throw Exception("Mais de um arquivo CSV em press.");
      else {
        std::error_code ec;
        if (!fs::is_regular_file(w[i], ec)) throw Exception("Arquivo CSV não encontrado: " + w[i]);
        csv = ReadWholeFile(w[i]);
        if (Trim(csv).empty()) csv = "\n";
      }
    }
    form.DefinirUsuarioDialogo(csv, cancelar);
    struct TRestaurar {
      TFormSession& F;
      ~TRestaurar() { F.DefinirUsuarioDialogo("", false); }
    } restaurar{form};
    const std::size_t antes = form.Dialogos().size();
    bool executou = false;
    TAction* act = form.Pressionar(sc, executou);
    if (!act) throw Exception("O formulário não tem ação com o atalho " + ShortCutToText(sc) + ".");
    if (!executou) std::cout << "  a ação " << act->Name << " está desabilitada: nada acontece\n";
    for (std::size_t i = antes; i < form.Dialogos().size(); ++i) MostrarDialogo(form.Dialogos()[i]);
  } else if (cmd == "print") {
    std::vector<std::string> w = Palavras(t);
    ImprimirDoFormulario(form, w);
    return true;
  } else if (cmd == "show") {
  } else {
    throw Exception("Ação desconhecida: " + cmd + " (use set, enter, leave, company, press, print ou show).");
  }
  MostrarCampos(form);
  return true;
}

int CmdForm(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return std::cout << kFormHelp, 0;
  if (args.empty()) return std::cerr << kFormHelp, 2;
  TFormOptions opt;
  opt.Module = args[0];
  std::string script;
  std::vector<std::string> acoes;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--db") opt.Database = TakeValue(args, i);
    else if (a == "--script") script = TakeValue(args, i);
    else if (a == "--company") opt.EmpresaAtiva = IntToStr(StrToInt(TakeValue(args, i)));
    else if (a == "--date") opt.DataEmissao = DateToStr(StrToDate(TakeValue(args, i)));
    else if (a == "--user") opt.Usuario = StrToInt(TakeValue(args, i));
    else if (a == "--modules") opt.ModulesDir = TakeValue(args, i);
    else if (a.rfind("--", 0) == 0) throw Exception("Opção desconhecida: " + a);
    else acoes.push_back(a);
  }
  if (!script.empty()) {
    if (!acoes.empty()) throw Exception("Use --script ou ações na linha de comando, não os dois.");
    std::error_code ec;
    if (!fs::is_regular_file(script, ec)) throw Exception("Roteiro não encontrado: " + script);
    std::istringstream in(ReadWholeFile(script));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      acoes.push_back(line);
    }
  }
  TFormSession form(opt);
  std::cout << "Formulário de " << form.ModuleName() << " - " << form.Definition().Title << "\n";
  MostrarCampos(form);
  for (const std::string& acao : acoes) ExecutarAcao(form, acao);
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
    if (cmd == "form") return CmdForm(args);
    if (cmd == "demo-db") return CmdDemoDb(args);
    std::cerr << "Comando desconhecido: " << cmd << "\n\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
