// nrw: the command-line host. It finds the report modules, describes them,
// prints them on a database as PDF, text or the JSON print log, and creates
// the demo database.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
#include "host/app/outputfile.h"
#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/core/interrupcao.h"
#include "host/core/rtl.h"
#include "host/core/utf8.h"
#include "host/data/connection.h"
#include "host/output/csv.h"
#include "host/output/renderer.h"
#include "host/report/paramcheck.h"

namespace fs = std::filesystem;
using namespace nrw;

namespace {

const char* kUsage =
    "nrw - relatórios contábeis\n"
    "\n"
    "Uso:\n"
    "  nrw list [--modules DIR]\n"
    "  nrw describe MODULE [--definition NOME] [--modules DIR]\n"
    "  nrw print MODULE --db DB [--definition NOME] [-p NOME=VALOR]... [--format pdf|text|json] [-o ARQUIVO]\n"
    "            [--export ARQUIVO.csv] [--cancel-at K] [--date dd/mm/aaaa] [--company N]\n"
    "            [--user N] [--global NOME=VALOR]... [--table NOME=ARQUIVO.csv]... [--modules DIR]\n"
    "  nrw form MODULE --db DB [--script ARQUIVO | AÇÃO...] [--company N] [--date dd/mm/aaaa]\n"
    "            [--user N] [--modules DIR]\n"
    "  nrw demo-db DESTINO [--companies N] [--entries N] [--seed S] [--force]\n"
    "\n"
    "DB e DESTINO: um arquivo SQLite ou uma URI postgresql://usuario@host:porta/banco.\n"
    "MODULE pode vir antes ou depois das opções; --modules DIR precisa ser uma pasta existente.\n"
    "Use 'nrw COMANDO --help' para os detalhes de cada comando.\n";

const char* kListHelp =
    "nrw list [--modules DIR]\n"
    "  Lista os módulos encontrados, com a versão e o título de cada um.\n"
    "  Pastas procuradas: --modules, a variável NRW_MODULES (separada por ':'),\n"
    "  modules/ ao lado de bin/ (árvore de compilação) e lib/nrw/modules (instalação).\n";

const char* kDescribeHelp =
    "nrw describe MODULE [--definition NOME] [--modules DIR]\n"
    "  Mostra a versão, os parâmetros com seus valores padrão, as colunas que o\n"
    "  relatório lê de cada tabela de --table, o que --export grava, a consulta principal\n"
    "  e as seções com seus objetos (da definição NOME.json ao lado do módulo, com\n"
    "  --definition).\n";

const char* kPrintHelp =
    "nrw print MODULE --db DB [opções]\n"
    "  -p NOME=VALOR      valor de um parâmetro (repita para vários)\n"
    "  --definition NOME  outra definição do módulo (NOME.json ao lado dele, ex.:\n"
    "                     nRptAccountingStatementDFCI)\n"
    "  --format F         pdf, text ou json (o log de impressão); padrão: pela extensão\n"
    "                     de -o (.pdf, .json, demais texto); texto sem -o\n"
    "  -o ARQUIVO         arquivo de saída (escrito por inteiro ou não escrito); sem -o ou com\n"
    "                     -o -, stdout; um link simbólico é seguido; dispositivo ou pipe (/dev/null)\n"
    "                     recebe a saída no lugar; nunca o próprio banco de dados\n"
    "  --export ARQ.csv   grava a tabela de exportação / consulta principal após a impressão\n"
    "                     (recusado antes da impressão num relatório sem consulta principal)\n"
    "  --cancel-at K      a K-ésima consulta de progresso responde 'cancelado' (testes)\n"
    "  --date D           data de emissão impressa no cabeçalho (dd/mm/aaaa)\n"
    "  --company N        empresa ativa da aplicação (gCodigoEmpresaAtiva)\n"
    "  --user N           código do usuário conectado (padrão 1)\n"
    "  --global NOME=VALOR  valor da lista de valores da aplicação (ex.: pTermoNumeroFolha,\n"
    "                     gFiltroLctoCtbDataInicial); repita para vários\n"
    "  --table NOME=ARQ.csv  lê o CSV (\";\" entre campos, cabeçalho com os nomes das colunas,\n"
    "                     cada um opcionalmente NOME:tipo, tipo int, float, date, datetime ou text;\n"
    "                     o formato que --export grava) numa tabela em memória e passa a\n"
    "                     referência dela no parâmetro NOME (ex.: pClientRefer, pDados; as\n"
    "                     colunas que o relatório lê: nrw describe MODULE)\n"
    "  Mensagens do relatório saem em stderr após a impressão (Aviso: / Erro:).\n"
    "  Ctrl-C durante a impressão cancela como o botão Cancelar. Um sinal ignorado quando\n"
    "  nrw começa (SIGHUP sob nohup) continua ignorado.\n"
    "  Valores de parâmetros são conferidos antes da impressão (tipo, opções, faixa; uma\n"
    "  empresa que o banco não tem é recusada).\n"
    "  Status: 0 impresso; 1 erro (também um erro do relatório sem páginas) ou cancelamento\n"
    "  por --cancel-at; 2 uso errado da linha de comando; 3 nenhuma página impressa (os avisos\n"
    "  do relatório dizem por quê); 4 impresso em parte (o relatório deixou de fora o que suas\n"
    "  mensagens de erro dizem, ex.: uma empresa recusada; o arquivo é gravado); 130 cancelado\n"
    "  com Ctrl-C; 143 e 129 encerrado por SIGTERM ou SIGHUP (impressão cancelada, encerrada\n"
    "  ou sem páginas não grava arquivo).\n";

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
    "  Um erro numa ação é mostrado em stderr e encerra com status 1; uma impressão sem\n"
    "  páginas não grava arquivo e o status final é o dela (3, ou 1 com erro do relatório;\n"
    "  4 impressa com erro do relatório).\n"
    "  Exemplo:\n"
    "    nrw form nRptPersonGroups --db demo.sqlite 'set pListaClienteFornec=0' \\\n"
    "        'set pOrdenarLista=NOMEPESSOA desc' 'print -o grupos.pdf'\n";

const char* kDemoHelp =
    "nrw demo-db DESTINO [--companies N] [--entries N] [--seed S] [--force]\n"
    "  Cria (ou substitui) o banco de demonstração: empresas, filiais, planos de contas,\n"
    "  lançamentos, centros de custo, orçamentos e cadastros, sempre iguais para a mesma\n"
    "  semente. DESTINO é um arquivo SQLite ou uma URI postgresql://.\n"
    "  Um arquivo existente só é substituído se foi criado por nrw demo-db (ou com --force).\n";

std::atomic<bool> gInterrupted{false};
// SIGTERM or SIGHUP received during a print (0: none): the run stops as on
// Ctrl-C and nrw then ends by that signal.
volatile sig_atomic_t gSinalFim = 0;

// Temporary files of the running print that have a name on disk (where the
// file system has no unnamed files), or of the demo database being made,
// removed by a handler that ends the process at once (unlink is safe in a
// signal handler).
char gTemporarios[6][4096];
// What the handler that ends the process at once writes on stderr first
// ("" for nothing): the demo database being made says nothing was written.
char gMensagemAoEncerrar[4400];

void GuardarTemporario(int i, const fs::path& p) {
  const std::string s = p.string();
  if (s.size() < sizeof gTemporarios[i]) std::memcpy(gTemporarios[i], s.c_str(), s.size() + 1);
}

[[noreturn]] void EncerrarJa(int sig) {
  for (char* t : gTemporarios)
    if (t[0]) unlink(t);
  if (gMensagemAoEncerrar[0]) {
    const ssize_t n = write(STDERR_FILENO, gMensagemAoEncerrar, std::strlen(gMensagemAoEncerrar));
    (void)n;
  }
  signal(sig, SIG_DFL);
  raise(sig);
  _exit(128 + sig);
}

// Ctrl-C asks the run to stop (the next section, query or block of rows
// ends it); a second one ends the process at once.
void OnSigInt(int) {
  if (gInterrupted.exchange(true)) EncerrarJa(SIGINT);
  PedirInterrupcao();
}

// SIGTERM and SIGHUP stop the run the same way, then end nrw by the signal
// (status 143 or 129 as a shell shows it); a second signal, or a run still
// going five seconds later, ends it at once.
void OnSigFim(int sig) {
  if (gSinalFim != 0) EncerrarJa(gSinalFim);
  gSinalFim = sig;
  PedirInterrupcao();
  alarm(5);
}

void OnSigAlarm(int) { EncerrarJa(gSinalFim != 0 ? int(gSinalFim) : SIGTERM); }

// Catches `sig` with `tratador`, unless nrw started with it ignored: a
// signal ignored by whoever started nrw stays ignored, as the shells keep it
// (`nohup` ignores SIGHUP so that logging out does not end the print; a
// background job of a script ignores SIGINT).
void Tratar(int sig, void (*tratador)(int)) {
  struct sigaction antes {};
  if (sigaction(sig, nullptr, &antes) == 0 && antes.sa_handler == SIG_IGN) return;
  signal(sig, tratador);
}

void InstalarSinais() {
  Tratar(SIGINT, OnSigInt);
  Tratar(SIGTERM, OnSigFim);
  Tratar(SIGHUP, OnSigFim);
  signal(SIGALRM, OnSigAlarm);
}

// Exit status of a run the user cancelled with Ctrl-C (128 + SIGINT), as a shell reports it.
constexpr int kStatusCtrlC = 130;
// A run ended by SIGTERM or SIGHUP: main ends the process by that signal
// once every temporary file is gone.
constexpr int kStatusSinal = -1;
// Exit status of a run that printed no page (nothing written).
constexpr int kStatusSemPaginas = 3;
// Exit status of a run that printed pages while the report said an error: it
// left something out (a company refused, a statement it could not build).
// The file is written, with what was printed.
constexpr int kStatusEmParte = 4;
const char* const kSemPaginas = "Relatório sem páginas: nenhuma página impressa, nenhum arquivo foi gravado.";
const char* const kComErro = "Relatório não impresso: o relatório terminou com erro, nenhum arquivo foi gravado.";
const char* const kEmParte =
    "Relatório impresso em parte: o que as mensagens de erro acima apontam ficou de fora (status 4).";

// The status of a run that ended without a cancel, from its pages and its
// messages: pages and no error 0; pages and an error 4 (the file is
// written); an error and no page 1; no page 3.
int StatusDaImpressao(int paginas, const std::vector<TPrintMessage>& mensagens) {
  const bool erro = std::any_of(mensagens.begin(), mensagens.end(), [](const TPrintMessage& m) { return m.Kind == 0; });
  if (paginas == 0) return erro ? 1 : kStatusSemPaginas;
  return erro ? kStatusEmParte : 0;
}

// The line nrw adds after the report's messages for a status.
void ExplicarStatus(int status) {
  if (status == 1) std::cerr << kComErro << "\n";
  else if (status == kStatusSemPaginas) std::cerr << kSemPaginas << "\n";
  else if (status == kStatusEmParte) std::cerr << kEmParte << "\n";
}

// A failure is one line on stderr: line breaks and tabs (an SQL text in a
// database error) become blanks, other control characters are escaped.
std::string UmaLinha(const std::string& msg) {
  std::string s;
  for (char c : msg) {
    if (c == '\n' || c == '\r' || c == '\t') {
      if (!s.empty() && s.back() != ' ') s += ' ';
    } else {
      s += c;
    }
  }
  return TextoParaMensagem(Trim(s), 4000);
}

// SQLite's own files (the temporary files of its sorts, a database's log)
// are held to the process's file-size limit too, and a write past it fails
// as a disk's error, or as the limit where SQLite kept the reason: with a
// limit set, such a failure is told the limit and what to do (`deNovo`, the
// last words); "" otherwise.
std::string DicaDoLimite(const std::string& msg, const std::string& deNovo) {
  if (LimiteDeArquivo() == 0 ||
      (msg.find("disk I/O error") == std::string::npos && msg.find("(ulimit -f)") == std::string::npos))
    return "";
  return " (este processo tem um limite de tamanho de arquivo, " + LimiteDeArquivoEmTexto() +
         ": se foi ele, aumente-o, ulimit -f unlimited, e " + deNovo + ")";
}

bool WantsHelp(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

// Wrong usage of the command line (an unknown option, an option without its
// value or with one it cannot take): nrw ends with status 2.
class EUso : public Exception {
public:
  using Exception::Exception;
};
constexpr int kStatusUso = 2;

// Takes the value of an option at args[i]; raises when it is missing.
std::string TakeValue(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw EUso("A opção " + args[i] + " precisa de um valor.");
  return args[++i];
}

// The file of -o or --export: an empty name would print nowhere the user
// could find it (-o "" wrote to stdout in silence), and a name of blanks
// alone (-o " ", a variable left empty between quotes) makes a file no
// listing shows, so both are refused.
std::string OpcaoArquivo(const std::vector<std::string>& args, std::size_t& i, const char* oQueFazer) {
  const std::string opcao = args[i];
  std::string v = TakeValue(args, i);
  if (v.empty()) throw EUso("A opção " + opcao + " recebeu um nome de arquivo vazio: " + oQueFazer + ".");
  if (Trim(v).empty())
    throw EUso("A opção " + opcao + " recebeu um nome de arquivo só com espaços ('" + TextoParaMensagem(v) + "'): " +
               oQueFazer + ".");
  return v;
}

// The options of each command that take a value, for the hint about
// "--opção=valor".
const std::vector<std::string>& OpcoesComValor(const std::string& comando) {
  static const std::vector<std::string> print = {"--db",   "--param",  "--format",     "--output", "--export",
                                                 "--cancel-at", "--date", "--company", "--user",   "--modules",
                                                 "--definition", "--global", "--table"};
  static const std::vector<std::string> form = {"--db", "--script", "--company", "--date", "--user", "--modules"};
  static const std::vector<std::string> demo = {"--companies", "--entries", "--seed"};
  static const std::vector<std::string> describe = {"--modules", "--definition"};
  static const std::vector<std::string> list = {"--modules"};
  static const std::vector<std::string> nenhuma;
  return comando == "print"      ? print
         : comando == "form"     ? form
         : comando == "demo-db"  ? demo
         : comando == "describe" ? describe
         : comando == "list"     ? list
                                 : nenhuma;
}

// A word that names a database: a postgresql:// URI, a file of SQLite's or
// a name with a database's extension.
bool PareceBanco(const std::string& a) {
  if (a.rfind("postgresql://", 0) == 0 || a.rfind("postgres://", 0) == 0) return true;
  const std::string ext = LowerCase(fs::path(a).extension().string());
  if (ext == ".sqlite" || ext == ".sqlite3" || ext == ".db") return true;
  char cab[16] = {};
  std::ifstream in(a, std::ios::binary);
  return in.read(cab, sizeof cab) && std::memcmp(cab, "SQLite format 3", 16) == 0;
}

// An unknown option or a word out of place, with what the user most likely
// meant: "--db=x.sqlite" is "--db x.sqlite", a database given alone goes
// with --db, "NOME=VALOR" alone with -p.
[[noreturn]] void OpcaoDesconhecida(const std::string& opcao, const std::string& comando) {
  std::string dica;
  const std::size_t eq = opcao.find('=');
  const std::vector<std::string>& comValor = OpcoesComValor(comando);
  auto mostrar = [](const std::string& s) { return TextoParaMensagem(s, 200); };
  if (opcao.rfind("--", 0) == 0 && eq != std::string::npos &&
      std::find(comValor.begin(), comValor.end(), opcao.substr(0, eq)) != comValor.end()) {
    dica = "use " + opcao.substr(0, eq) + " " + mostrar(opcao.substr(eq + 1)) +
           ", a opção e o valor separados por um espaço; ";
  } else if (!opcao.empty() && opcao[0] != '-' && (comando == "print" || comando == "form")) {
    if (eq != std::string::npos && eq > 0) dica = "um parâmetro vai com -p: -p " + mostrar(opcao) + "; ";
    else if (PareceBanco(opcao)) dica = "o banco de dados vai com --db: --db " + mostrar(opcao) + "; ";
  }
  throw EUso("Opção desconhecida: " + mostrar(opcao) + " (" + dica + "veja nrw " + comando + " --help).");
}

// The value of an option that takes a whole number, refused naming the option.
int64_t OpcaoInteira(const std::vector<std::string>& args, std::size_t& i, int64_t minimo, int64_t maximo) {
  const std::string opcao = args[i];
  const std::string v = TakeValue(args, i);
  int64_t n = 0;
  bool ok = true;
  try {
    n = StrToInt64(Trim(v));
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok || n < minimo || n > maximo)
    throw EUso("Valor inválido para " + opcao + ": '" + TextoParaMensagem(v) + "'. Informe um número inteiro de " +
               std::to_string(minimo) + " a " + std::to_string(maximo) + ".");
  return n;
}

// The value of an option that takes a date (dd/mm/aaaa, the year whole as a
// date parameter takes it), refused naming the option.
std::string OpcaoData(const std::vector<std::string>& args, std::size_t& i) {
  const std::string opcao = args[i];
  const std::string v = TakeValue(args, i);
  if (DataComAnoInteiro(Trim(v))) return DateToStr(StrToDate(Trim(v)));
  throw EUso("Valor inválido para " + opcao + ": '" + TextoParaMensagem(v) + "'. Informe uma data válida (dd/mm/aaaa).");
}

// The folder of --modules, refused when it is no folder: a module looked
// for there would be found elsewhere, or not at all, without a word.
std::string OpcaoPastaModulos(const std::vector<std::string>& args, std::size_t& i) {
  const std::string v = TakeValue(args, i);
  std::error_code ec;
  if (!fs::is_directory(v, ec))
    throw EUso("A pasta de módulos " + TextoParaMensagem(v, 200) + " (--modules) não existe ou não é uma pasta.");
  return v;
}

// The folders of NRW_MODULES, each refused as --modules refuses its own
// when it is no folder: a module looked for there would be found elsewhere,
// or not at all, without a word.
void VerificarNrwModules() {
  for (const std::string& pasta : PastasDeNrwModules()) {
    std::error_code ec;
    if (!fs::is_directory(pasta, ec))
      throw EUso("A pasta de módulos " + TextoParaMensagem(pasta, 200) +
                 " (NRW_MODULES) não existe ou não é uma pasta.");
  }
}

// A word that is no option: the module's name where none was given yet
// (before or after the options), else an unknown option.
void Posicional(const std::string& a, std::string& modulo, const std::string& comando) {
  if (modulo.empty() && !a.empty() && a[0] != '-') modulo = a;
  else OpcaoDesconhecida(a, comando);
}

// The module's name, missing from the command line.
void ExigirModulo(const std::string& modulo, const std::string& comando) {
  if (modulo.empty())
    throw EUso("Informe o módulo: nrw " + comando + " MÓDULO ... (veja os módulos com nrw list).");
}

// The formats nrw prints in.
const char* const kFormatos = "pdf, text ou json";
void VerificarFormato(const std::string& format) {
  if (format != "pdf" && format != "text" && format != "json")
    throw EUso("Formato desconhecido: '" + TextoParaMensagem(format) + "'. Use " + kFormatos + ".");
}

// "NOME=VALOR" of -p: the parameter and its value.
std::pair<std::string, std::string> ParamValue(const std::string& kv) {
  const std::size_t eq = kv.find('=');
  if (eq == std::string::npos)
    throw EUso("Parâmetro sem '=': '" + TextoParaMensagem(kv) + "'. Use -p NOME=VALOR.");
  if (Trim(kv.substr(0, eq)).empty())
    throw EUso("Parâmetro sem nome antes do '=': '" + TextoParaMensagem(kv) + "'. Use -p NOME=VALOR.");
  return {kv.substr(0, eq), kv.substr(eq + 1)};
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception("Não foi possível ler " + path + ".");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The title of one of a module's other definitions ("" when it cannot be read).
std::string TituloDaDefinicao(const TModuleInfo& m, const std::string& definicao) {
  try {
    return TReportDefinition::LoadFromFile(ArquivoDefinicao(m, definicao)).Title;
  } catch (const std::exception&) {
    return "";
  }
}

int CmdList(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return std::cout << kListHelp, 0;
  std::string dir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--modules") dir = OpcaoPastaModulos(args, i);
    else if (!args[i].empty() && args[i][0] != '-')
      throw EUso("nrw list não recebe nomes: '" + TextoParaMensagem(args[i]) +
                 "'. Liste todos os módulos (nrw list) ou veja um deles com nrw describe MÓDULO.");
    else OpcaoDesconhecida(args[i], "list");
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
    // The module's other definitions, printed with --definition.
    for (const std::string& d : DefinicoesDoModulo(m))
      std::cout << "  --definition " << PadRight(d, 52) << " " << TituloDaDefinicao(m, d) << "\n";
  }
  return 0;
}

int CmdDescribe(const std::vector<std::string>& args) {
  if (WantsHelp(args) || args.empty()) return std::cout << kDescribeHelp, args.empty() ? 2 : 0;
  std::string module, dir, definicao;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--modules") dir = OpcaoPastaModulos(args, i);
    else if (args[i] == "--definition") definicao = TakeValue(args, i);
    else Posicional(args[i], module, "describe");
  }
  ExigirModulo(module, "describe");
  TModuleInfo info = FindModule(module, dir);
  std::unique_ptr<TnrwReport> report = CreateReportForModule(info.Name, dir, definicao);
  const TReportDefinition& def = report->Definition();
  std::cout << info.Name << " " << ModuleVersion(info.Name, dir) << "\n";
  std::cout << "Título: " << def.Title << "\n";
  std::cout << "Biblioteca: " << info.LibraryPath << "\n";
  if (!definicao.empty()) std::cout << "Definição: " << definicao << "\n";
  std::cout << "Página: " << def.Page.Width << " x " << def.Page.Height << (def.Page.Landscape ? " (paisagem)" : "")
            << "\n\nParâmetros"
            << (std::any_of(def.Params.begin(), def.Params.end(), [](const TDefParam& p) { return p.Required; })
                    ? " ([obrigatório]: precisa de um valor para imprimir)"
                    : "")
            << ":\n";
  for (const TDefParam& p : def.Params) {
    std::cout << "  " << PadRight(p.Name, 28) << " " << PadRight(p.Kind, 6) << " padrão '" << p.Default << "'";
    if (!p.Label.empty()) std::cout << "  " << p.Label;
    if (p.Required) std::cout << (p.OrGlobal.empty() ? " [obrigatório]" : " [obrigatório, ou --global " + p.OrGlobal + "]");
    std::cout << "\n";
    if (!p.Help.empty()) std::cout << "      " << p.Help << "\n";
  }
  // The columns each table parameter reads, and what --export writes.
  for (const TDefParam& p : def.Params) {
    if (p.Columns.empty()) continue;
    std::cout << "\nTabela de " << p.Name << " (--table " << p.Name << "=ARQUIVO.csv, campos separados por \";\"):\n";
    for (const TColunaDeclarada& c : p.Columns) {
      std::cout << "  " << PadRight(c.Nome, 20) << " " << PadRight(c.Opcional ? "opcional" : "obrigatória", 11) << "  "
                << DescricaoDoTipoColuna(c.Tipo) << DescricaoDoBranco(c) << (c.Empresa ? "; a empresa de -p pCodigoEmpresa" : "");
      for (const std::string& outro : c.OutrosNomes) std::cout << "; também escrita " << outro;
      std::cout << "\n";
    }
  }
  if (!def.ExportColumns.empty()) {
    std::cout << "\nExportação (--export ARQUIVO.csv): uma linha por linha impressa, colunas\n  ";
    for (std::size_t i = 0; i < def.ExportColumns.size(); ++i)
      std::cout << (i ? ";" : "") << def.ExportColumns[i].first << ":" << def.ExportColumns[i].second;
    std::cout << "\n";
  } else if (TemTabelaDeExportacao(def)) {
    std::cout << "\nExportação (--export ARQUIVO.csv): a consulta principal do relatório (nos livros, a sua tabela "
                 "de exportação).\n";
  }
  if (!def.Variables.empty()) {
    std::cout << "\nVariáveis de layout:";
    for (const auto& v : def.Variables) std::cout << " " << v.first;
    std::cout << "\n";
  }
  if (!Trim(def.Query).empty()) std::cout << "\nConsulta principal:\n  " << def.Query << "\n";
  // The module's other definitions, each printed with --definition NOME.
  const std::vector<std::string> outras = DefinicoesDoModulo(info);
  if (!outras.empty()) {
    std::cout << "\nOutras definições (nrw print " << info.Name << " --definition NOME):\n";
    for (const std::string& d : outras) std::cout << "  " << PadRight(d, 44) << " " << TituloDaDefinicao(info, d) << "\n";
  }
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
  if (eq == std::string::npos || Trim(kv.substr(0, eq)).empty())
    throw EUso("Valor global sem '=': '" + TextoParaMensagem(kv) + "'. Use --global NOME=VALOR.");
  return {Trim(kv.substr(0, eq)), kv.substr(eq + 1)};
}

// "NOME=ARQUIVO.csv" of --table: the parameter that receives the table's handle.
std::pair<std::string, std::string> TableValue(const std::string& kv) {
  const std::size_t eq = kv.find('=');
  if (eq == std::string::npos || Trim(kv.substr(0, eq)).empty() || kv.size() == eq + 1)
    throw EUso("Use: --table NOME=ARQUIVO.csv ('" + TextoParaMensagem(kv) + "').");
  return {Trim(kv.substr(0, eq)), kv.substr(eq + 1)};
}

// A table of --table: the parameter that receives its handle, the file it
// was read from, and the table, alive until the run ends.
struct TTabelaDoArquivo {
  std::string Parametro, Arquivo;
  std::unique_ptr<TnClientDataSet> Tabela;
  std::vector<int> Linhas;  // each record's line in the file
};

// How every message about a --table file names it: the file and the
// parameter, "linhas.csv (--table pClientRefer)".
std::string OrigemDaTabela(const std::string& parametro, const std::string& arquivo) {
  return TextoParaMensagem(arquivo, 200) + " (--table " + TextoParaMensagem(parametro) + ")";
}

// Reads the file of --table NOME=ARQUIVO for the parameter `par` of the
// report's definition: the columns it declares are read as their kinds.
TTabelaDoArquivo LerTabela(const std::string& parametro, const std::string& arquivo, const TDefParam* par) {
  const std::string origem = OrigemDaTabela(parametro, arquivo);
  std::error_code ec;
  if (!fs::exists(arquivo, ec)) throw Exception(origem + ": arquivo CSV não encontrado.");
  if (!fs::is_regular_file(arquivo, ec)) throw Exception(origem + ": não é um arquivo CSV.");
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) throw Exception(origem + ": o arquivo CSV não pode ser lido (sem permissão de leitura).");
  TTabelaDoArquivo t{parametro, arquivo, nullptr, {}};
  t.Tabela = ReadCSV(in, origem, &t.Linhas, par ? par->Columns : std::vector<TColunaDeclarada>{});
  return t;
}

// The table parameters of a definition, named for a message: "pDados", or
// "pClientRefer e pDados".
std::string ParametrosDeTabela(const TReportDefinition& def) {
  std::string nomes;
  for (const TDefParam& p : def.Params)
    if (!p.Columns.empty()) nomes += (nomes.empty() ? "" : " e ") + p.Name;
  return nomes;
}

// The parameter of the definition that --table NOME fills: one that
// declares its table's columns. A parameter that takes no table is refused
// (its value would be the table's handle, a number the user never gave); a
// name the report does not have is left to the check of the parameters,
// which names it.
const TDefParam* ParametroDaTabela(const TReportDefinition& def, const std::string& parametro,
                                   const std::string& arquivo) {
  for (const TDefParam& p : def.Params) {
    if (!SameText(p.Name, parametro)) continue;
    if (!p.Columns.empty()) return &p;
    const std::string tabelas = ParametrosDeTabela(def);
    throw EUso(OrigemDaTabela(parametro, arquivo) + ": o parâmetro " + p.Name + " não recebe uma tabela" +
               (tabelas.empty() ? "; o relatório não lê tabelas (--table)." : "; use --table " + tabelas + "."));
  }
  return nullptr;
}

// For rows printed under the one company "pCodigoEmpresa" names (the
// column the definition marks "company"), that company given as one code
// and every row's company that one, checked where each value stands before
// the run.
void VerificarEmpresaDaTabela(const TReportDefinition& def, const std::vector<std::pair<std::string, std::string>>& params,
                              const TDefParam& par, TTabelaDoArquivo& t) {
  const std::string origem = OrigemDaTabela(t.Parametro, t.Arquivo);
  for (const TColunaDeclarada& c : par.Columns) {
    if (!c.Empresa) continue;
    const char* const kEmpresa = "pCodigoEmpresa";
    TDefParam parEmpresa;
    parEmpresa.Name = kEmpresa;
    for (const TDefParam& e : def.Params)
      if (SameText(e.Name, kEmpresa)) parEmpresa = e;
    std::string valor = parEmpresa.Default;
    for (const auto& [nome, v] : params)
      if (SameText(nome, kEmpresa)) valor = v;
    int empresa = 0;
    if (!TryStrToInt(Trim(valor), empresa))
      throw Exception(MensagemValorInvalido(parEmpresa, valor, "As linhas de " + origem +
                                                                   " são impressas sob uma só empresa: informe-a (-p " +
                                                                   kEmpresa + "=N)."));
    TField* f = t.Tabela->FindField(c.Nome);
    int r = 0;
    for (t.Tabela->First(); f && !t.Tabela->Eof(); t.Tabela->Next(), ++r)
      if (f->IsNull() || f->AsLargeInt() != empresa)
        throw Exception(origem + ", linha " + std::to_string(t.Linhas[std::size_t(r)]) + ", coluna " + f->FieldName() +
                        ": " +
                        (f->IsNull() ? std::string("a linha não diz a sua empresa")
                                     : "a linha é da empresa " + f->AsString()) +
                        ", e o relatório imprime a empresa " + std::to_string(empresa) + " (-p " + kEmpresa + "=" +
                        std::to_string(empresa) + "): imprima cada empresa com as suas linhas.");
    t.Tabela->First();
  }
}

// True when `msg` holds `nome` as a whole word (not inside a longer name).
bool CitaNome(const std::string& msg, const std::string& nome) {
  auto letra = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t p = msg.find(nome); !nome.empty() && p != std::string::npos; p = msg.find(nome, p + 1))
    if ((p == 0 || !letra(msg[p - 1])) && (p + nome.size() == msg.size() || !letra(msg[p + nome.size()]))) return true;
  return false;
}

// A failure of a run given --table files, in words that name the file and
// its parameter where the report's own words do not: a column the report
// reads that the file lacks ("Campo 'X' não encontrado", also inside a
// filter); a refusal that names the parameter; a value the report could not
// convert, found in one file (its line and column), or any conversion or
// filter failure when one file was given.
std::string ErroComTabelas(const std::string& msg, bool conversao, const std::vector<TTabelaDoArquivo>& tabelas) {
  if (tabelas.empty()) return msg;
  for (const TTabelaDoArquivo& t : tabelas)
    if (msg.find(TextoParaMensagem(t.Arquivo, 200)) != std::string::npos) return msg;
  const std::string baixo = LowerCase(msg);
  const std::size_t a = baixo.find("campo '");
  const std::size_t f = a == std::string::npos ? a : baixo.find("' não encontrado", a + 7);
  if (f != std::string::npos) {
    const std::string coluna = msg.substr(a + 7, f - a - 7);
    for (const TTabelaDoArquivo& t : tabelas)
      if (!t.Tabela->FindField(coluna))
        return MensagemColunasAusentes(OrigemDaTabela(t.Parametro, t.Arquivo), {TextoParaMensagem(coluna)});
  }
  for (const TTabelaDoArquivo& t : tabelas)
    if (CitaNome(msg, t.Parametro)) {
      // The parameter holds the table's handle, a number the user never
      // gave: the file stands for it.
      std::string sem = msg;
      const std::string citado = "(" + t.Parametro + "): '" + t.Tabela->HandleText() + "'";
      const std::size_t p = sem.find(citado);
      if (p != std::string::npos) sem.replace(p, citado.size(), "(" + t.Parametro + ")");
      return OrigemDaTabela(t.Parametro, t.Arquivo) + ": " + sem;
    }
  conversao = conversao || msg.rfind("Expressão de filtro inválida", 0) == 0;
  if (!conversao) return msg;
  // The value the report quotes ('abc'), looked for in the files.
  const std::size_t q = msg.find('\'');
  const std::size_t qf = q == std::string::npos ? q : msg.find('\'', q + 1);
  if (qf != std::string::npos) {
    const std::string valor = msg.substr(q + 1, qf - q - 1);
    for (const TTabelaDoArquivo& t : tabelas) {
      std::ifstream in(t.Arquivo, std::ios::binary);
      const std::string onde = in ? LocalizarNoCSV(in, valor) : std::string();
      if (!onde.empty()) return OrigemDaTabela(t.Parametro, t.Arquivo) + ", " + onde + ": " + msg;
    }
  }
  if (tabelas.size() == 1) return OrigemDaTabela(tabelas[0].Parametro, tabelas[0].Arquivo) + ": " + msg;
  return msg;
}

// The run's messages on stderr, "Erro: " or "Aviso: " before each, without
// control characters: a name from the database may hold an escape that a
// terminal would obey (a title set, a line rewritten).
void EscreverMensagens(const std::vector<TPrintMessage>& mensagens, const std::vector<TTabelaDoArquivo>& tabelas = {}) {
  for (const TPrintMessage& m : mensagens)
    std::cerr << WithoutControls(m.Kind == 0 ? "Erro: " + ErroComTabelas(m.Text, false, tabelas) : "Aviso: " + m.Text)
              << "\n";
}

int CmdPrint(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return std::cout << kPrintHelp, 0;
  if (args.empty()) return std::cerr << kPrintHelp, 2;
  TPrintRequest req;
  req.VerificarValores = true;
  std::string format, output, exportPath;
  std::vector<TTabelaDoArquivo> tabelas;  // the tables of --table, alive until the run ends
  struct TTabelaPedida {
    std::string Parametro, Arquivo;
    std::size_t Indice;  // of its value in req.Params
  };
  std::vector<TTabelaPedida> pedidas;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--db") req.Database = TakeValue(args, i);
    else if (a == "-p" || a == "--param") req.Params.push_back(ParamValue(TakeValue(args, i)));
    else if (a == "--format") format = TakeValue(args, i);
    else if (a == "-o" || a == "--output")
      output = OpcaoArquivo(args, i, "informe o arquivo de saída, ou - para a saída padrão");
    else if (a == "--export") exportPath = OpcaoArquivo(args, i, "informe o arquivo da exportação");
    else if (a == "--cancel-at") req.CancelAt = int(OpcaoInteira(args, i, 0, INT32_MAX));
    else if (a == "--date") req.DataEmissao = OpcaoData(args, i);
    else if (a == "--company") req.EmpresaAtiva = std::to_string(OpcaoInteira(args, i, 0, INT32_MAX));
    else if (a == "--user") req.Usuario = int(OpcaoInteira(args, i, 0, INT32_MAX));
    else if (a == "--modules") req.ModulesDir = OpcaoPastaModulos(args, i);
    else if (a == "--definition") req.Definition = TakeValue(args, i);
    else if (a == "--global") req.Globals.push_back(GlobalValue(TakeValue(args, i)));
    else if (a == "--table") {
      // Read once the report's definition tells its columns; the parameter
      // keeps its place among the others.
      const auto [nome, arquivo] = TableValue(TakeValue(args, i));
      pedidas.push_back({nome, arquivo, req.Params.size()});
      req.Params.emplace_back(nome, "");
    } else Posicional(a, req.Module, "print");
  }
  ExigirModulo(req.Module, "print");
  // The report's definition, read once where a check before the run needs it.
  std::unique_ptr<TnrwReport> definido;
  if (!pedidas.empty() || !exportPath.empty()) definido = CreateReportForModule(req.Module, req.ModulesDir, req.Definition);
  // Each table lives for the run; the report receives its handle.
  for (const TTabelaPedida& p : pedidas) {
    const TDefParam* par = ParametroDaTabela(definido->Definition(), p.Parametro, p.Arquivo);
    tabelas.push_back(LerTabela(p.Parametro, p.Arquivo, par));
    if (par) VerificarEmpresaDaTabela(definido->Definition(), req.Params, *par, tabelas.back());
    req.Params[p.Indice].second = tabelas.back().Tabela->HandleText();
  }
  // Only a report with a main query (the books: their export table) has
  // rows to export; for any other, --export is refused before the run
  // rather than written as an empty file.
  if (!exportPath.empty() && !TemTabelaDeExportacao(definido->Definition()))
    throw EUso("O relatório " + FindModule(req.Module, req.ModulesDir).Name +
               (req.Definition.empty() ? "" : " (--definition " + TextoParaMensagem(req.Definition) + ")") +
               " não tem tabela para exportar: imprima sem --export (o relatório sai em -o).");
  definido.reset();
  if (req.Database.empty()) throw EUso("Informe o banco de dados: nrw print " + TextoParaMensagem(req.Module) + " --db BANCO.");
  if (!format.empty()) VerificarFormato(format);
  if (format.empty()) {
    std::string ext = LowerCase(fs::path(output).extension().string());
    format = ext == ".pdf" ? "pdf" : ext == ".json" ? "json" : "text";
  }
  std::unique_ptr<TRenderer> renderer = CreateRenderer(format);
  if (format == "pdf" && (output.empty() || output == "-") && isatty(STDOUT_FILENO))
    throw Exception("Saída PDF precisa de -o ARQUIVO.pdf (ou redirecione a saída).");

  // Progress on a terminal; Ctrl-C answers the next progress call with a cancel.
  const bool terminal = isatty(STDERR_FILENO);
  // One bar for the whole run, redrawn in place when it moves (the run's
  // fraction done as the runner makes it of the module's reports; see
  // TProgressoDaExecucao).
  double fracao = 0;
  std::string desenhada;
  req.ProgressoDaExecucao = [terminal, &fracao, &desenhada](double feito) {
    if (terminal) {
      fracao = feito;
      std::string linha = LinhaDaExecucao(fracao);
      if (linha != desenhada) {
        desenhada = std::move(linha);
        std::fprintf(stderr, "\r%s\033[K", desenhada.c_str());
      }
    }
    return gInterrupted.load();
  };
  req.ProgressText = [terminal, &desenhada](const std::string& texto) {
    if (!terminal) return;
    std::fprintf(stderr, "\r%s\033[K", texto.c_str());
    desenhada.clear();  // the bar is drawn again at the next step
  };

  // Every format is written page by page while the module prints, so a book
  // of any length is never held whole; the output (and the export) is
  // published only when the run ends well. Both destinations are checked
  // before the module starts. The signals that stop a print are caught from
  // before the first temporary file is made: a stop that comes while the
  // outputs are being set up cancels the run as one that comes during it.
  InstalarSinais();
  TOutputFile file(output, req.Database);
  GuardarTemporario(0, file.TempPath());
  std::unique_ptr<TOutputFile> exportFile;
  if (!exportPath.empty()) {
    if (exportPath == "-") throw EUso("A exportação precisa de um arquivo (--export ARQUIVO.csv).");
    exportFile = std::make_unique<TOutputFile>(exportPath, req.Database);
    GuardarTemporario(1, exportFile->TempPath());
    RefuseSameOutput(file, *exportFile);
  }
  // A --table file is read by the run: no output replaces it.
  for (const TTabelaDoArquivo& t : tabelas)
    for (const TOutputFile* saida : {&file, exportFile.get()})
      if (saida) RefuseInputAsOutput(*saida, t.Arquivo, "o arquivo " + OrigemDaTabela(t.Parametro, t.Arquivo));
  TRendererSink sink(*renderer, file.Stream());
  req.Sink = &sink;
  // The export table is built only when asked for, and written while the
  // module fills it.
  req.Exportar = exportFile != nullptr;
  if (exportFile) req.ExportStream = &exportFile->Stream();
  TPrintResult res;
  try {
    res = PrintReport(req);
  } catch (const std::exception& e) {
    // Whatever a stopped run raised on its way out, it was stopped.
    if (!InterrupcaoPedida()) {
      // An output whose write failed (a full disk, the process's
      // file-size limit) is what failed, whatever the writer made of it.
      file.VerificarEscrita();
      if (exportFile) exportFile->VerificarEscrita();
      std::string msg = ErroComTabelas(e.what(), dynamic_cast<const EConvertError*>(&e) != nullptr, tabelas);
      msg += DicaDoLimite(msg, "imprima de novo");
      if (msg != e.what()) throw Exception(msg);
      throw;
    }
    res.Log.Cancelled = true;
  } catch (...) {
    if (!InterrupcaoPedida()) throw;
    res.Log.Cancelled = true;
  }
  if (terminal && res.ProgressCalls > 0) {
    if (!res.Log.Cancelled && !gInterrupted.load() && gSinalFim == 0) fracao = 1.0;
    std::fprintf(stderr, "\r%s\033[K\n", LinhaDaExecucao(fracao).c_str());
  }

  for (const std::string& n : renderer->Notices()) std::cerr << "Aviso: " << WithoutControls(n) << "\n";
  EscreverMensagens(res.Log.Messages, tabelas);
  // A cancelled run is a cut report: nothing is published, and the status
  // tells a script so (a module that went on with the next company after a
  // cancel has said so above).
  if (gSinalFim != 0) {
    std::cerr << "Impressão encerrada por sinal: nenhum arquivo foi gravado.\n";
    return kStatusSinal;
  }
  if (res.Log.Cancelled || gInterrupted.load()) {
    std::cerr << "Impressão cancelada pelo usuário: nenhum arquivo foi gravado.\n";
    return gInterrupted.load() ? kStatusCtrlC : 1;
  }
  // A run that printed no page is not a report: no empty file stands for
  // one, and the status tells a script so (the module's messages above say
  // why: an error, or nothing that matched).
  const int status = StatusDaImpressao(sink.Pages() + int(res.Log.Pages.size()), res.Log.Messages);
  ExplicarStatus(status);
  if (status == 1 || status == kStatusSemPaginas) return status;
  // Both outputs are checked whole before either replaces its file.
  if (exportFile && !res.Export) {
    std::cerr << "Aviso: o relatório não tem tabela para exportar; " << exportPath << " não foi gravado.\n";
    exportFile.reset();
  }
  PublicarJuntos({&file, exportFile.get()});
  return status;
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

// The status of the form's last print (StatusDaImpressao), the session's own.
int gFormStatus = 0;

void ImprimirDoFormulario(TFormSession& form, const std::vector<std::string>& w) {
  TPrintRequest req;
  req.VerificarValores = true;
  std::string format, output;
  for (std::size_t i = 1; i < w.size(); ++i) {
    if (w[i] == "-o" || w[i] == "--output") output = TakeValue(w, i);
    else if (w[i] == "--format") format = TakeValue(w, i);
    else if (w[i] == "-p" || w[i] == "--param") req.Params.push_back(ParamValue(TakeValue(w, i)));
    else throw Exception("Opção desconhecida em print: " + w[i]);
  }
  if (!format.empty()) VerificarFormato(format);
  if (format.empty()) {
    std::string ext = LowerCase(fs::path(output).extension().string());
    format = ext == ".pdf" ? "pdf" : ext == ".json" ? "json" : "text";
  }
  std::unique_ptr<TRenderer> renderer = CreateRenderer(format);
  if (format == "pdf" && output.empty()) throw Exception("Saída PDF precisa de -o ARQUIVO.pdf.");
  TOutputFile file(output, form.Options().Database);
  GuardarTemporario(0, file.TempPath());
  struct TEsquecer {
    ~TEsquecer() { GuardarTemporario(0, fs::path()); }
  } esquecer;
  TPrintResult res = form.Imprimir(req);
  if (res.Log.Cancelled) throw Exception("Impressão cancelada pelo usuário: nenhum arquivo foi gravado.");
  // The session ends with the status of its last print that was not clean.
  if (const int st = StatusDaImpressao(int(res.Log.Pages.size()), res.Log.Messages)) gFormStatus = st;
  if (res.Log.Pages.empty()) {
    EscreverMensagens(res.Log.Messages);
    ExplicarStatus(StatusDaImpressao(0, res.Log.Messages));
    return;
  }
  std::ostringstream rendered;
  renderer->Render(res.Log, rendered);
  if (output.empty()) std::cout << rendered.str();
  else {
    file.Stream() << rendered.str();
    file.Commit();
    std::cout << "  impresso em " << output << " (" << res.Log.Pages.size() << " página(s))\n";
  }
  EscreverMensagens(res.Log.Messages);
  ExplicarStatus(StatusDaImpressao(int(res.Log.Pages.size()), res.Log.Messages));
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
  std::string script;
  std::vector<std::string> acoes;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--db") opt.Database = TakeValue(args, i);
    else if (a == "--script") script = TakeValue(args, i);
    else if (a == "--company") opt.EmpresaAtiva = std::to_string(OpcaoInteira(args, i, 0, INT32_MAX));
    else if (a == "--date") opt.DataEmissao = OpcaoData(args, i);
    else if (a == "--user") opt.Usuario = int(OpcaoInteira(args, i, 0, INT32_MAX));
    else if (a == "--modules") opt.ModulesDir = OpcaoPastaModulos(args, i);
    else if (a.rfind("--", 0) == 0) OpcaoDesconhecida(a, "form");
    else if (opt.Module.empty()) opt.Module = a;  // the module comes first among the words, before or after options
    else acoes.push_back(a);
  }
  ExigirModulo(opt.Module, "form");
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
  // Ctrl-C, SIGTERM and SIGHUP stop the form's work as they stop a print:
  // the form closes its database (no file left beside it) and says so.
  InstalarSinais();
  {
    TFormSession form(opt);
    std::cout << "Formulário de " << form.ModuleName() << " - " << form.Definition().Title << "\n";
    MostrarCampos(form);
    try {
      for (const std::string& acao : acoes) {
        if (InterrupcaoPedida()) break;
        ExecutarAcao(form, acao);
      }
    } catch (...) {
      if (!InterrupcaoPedida()) throw;
    }
  }
  if (gSinalFim != 0) {
    std::cerr << "Formulário encerrado por sinal.\n";
    return kStatusSinal;
  }
  if (gInterrupted.load()) {
    std::cerr << "Formulário cancelado pelo usuário.\n";
    return kStatusCtrlC;
  }
  return gFormStatus;
}

// Raises when the file at `destino` is one `nrw demo-db` may not replace: a
// file that is not a demonstration database (the SQLite application id
// kIdBancoDemo marks one), or not a regular file. A missing or empty file
// may be made.
void RecusarSeNaoForDemo(const std::string& destino) {
  std::error_code ec;
  const fs::file_status st = fs::status(destino, ec);
  if (!fs::exists(st)) return;
  const std::string nome = TextoParaMensagem(destino, 200);
  if (!fs::is_regular_file(st))
    throw Exception(nome + " não é um arquivo comum: o banco de demonstração não o substitui.");
  if (fs::file_size(destino, ec) == 0) return;
  unsigned char cab[72] = {};
  std::ifstream in(destino, std::ios::binary);
  in.read(reinterpret_cast<char*>(cab), sizeof cab);
  const bool sqlite = in.gcount() == sizeof cab && std::memcmp(cab, "SQLite format 3", 16) == 0;
  const uint32_t id = uint32_t(cab[68]) << 24 | uint32_t(cab[69]) << 16 | uint32_t(cab[70]) << 8 | cab[71];
  if (!sqlite || id != kIdBancoDemo)
    throw Exception(nome + " já existe e não foi criado por nrw demo-db: use --force para substituí-lo.");
}

// A PostgreSQL database keeps, in the table NRWDEMO, the names of the tables
// demo-db made: a schema holding any other table (or view) is the user's.
constexpr const char* kTabelaDemo = "NRWDEMO";

std::string TabelasDoEsquema(TnConnection& conn, const std::string& exceto) {
  auto ds = conn.Query("select table_name from information_schema.tables where table_schema = current_schema()" +
                           exceto + " order by 1",
                       Variant());
  std::string nomes;
  int n = 0;
  for (ds->First(); !ds->Eof(); ds->Next(), ++n)
    if (n < 5) nomes += (nomes.empty() ? "" : ", ") + ds->Fields(0)->AsString();
  if (n > 5) nomes += " e outras " + std::to_string(n - 5);
  return nomes;
}

void RecusarBancoPostgresAlheio(const std::string& destino) {
  std::unique_ptr<TnConnection> conn = OpenConnection(destino, false);
  const std::string exceto = conn->TableExists(kTabelaDemo)
                                 ? " and upper(table_name) not in (select upper(TABELA) from " + std::string(kTabelaDemo) + ")"
                                 : std::string();
  const std::string alheias = TabelasDoEsquema(*conn, exceto);
  if (!alheias.empty())
    throw Exception(MaskConnectionTarget(destino) + " tem tabelas que não foram criadas por nrw demo-db (" +
                    TextoParaMensagem(alheias, 200) + "): use --force para substituí-las.");
}

void MarcarBancoPostgres(const std::string& destino) {
  std::unique_ptr<TnConnection> conn = OpenConnection(destino, false);
  if (!conn->TableExists(kTabelaDemo))
    conn->Execute("create table " + std::string(kTabelaDemo) + " (TABELA varchar(128) not null)", Variant());
  conn->Execute("delete from " + std::string(kTabelaDemo), Variant());
  conn->Execute("insert into " + std::string(kTabelaDemo) +
                    " (TABELA) select table_name from information_schema.tables where table_schema = current_schema()",
                Variant());
}

// Why the demo database could not be made, in the user's words where nrw
// knows the cause: the process's file-size limit, a full disk (SQLite says
// "disk I/O error" of the file being made, which the user never named).
std::string MotivoDoDemo(const std::string& msg, const std::string& temporario, const std::string& destino) {
  struct stat st {};
  const uint64_t limite = LimiteDeArquivo();
  uint64_t maior = 0;
  for (const char* sufixo : {"", "-journal", "-wal"})
    if (::stat((temporario + sufixo).c_str(), &st) == 0) maior = std::max<uint64_t>(maior, uint64_t(st.st_size));
  const std::string nome = TextoParaMensagem(destino, 200);
  if (limite > 0 && maior >= limite)
    return "Não foi possível criar o banco de demonstração " + nome + ": " + MotivoDoLimiteDeArquivo("crie-o de novo") +
           ".";
  // SQLite names the file being made, which the user never named.
  std::string motivo = msg;
  const std::string prefixo = "Erro no banco de dados " + temporario + ": ";
  if (motivo.rfind(prefixo, 0) == 0) {
    motivo = motivo.substr(prefixo.size());
    const std::size_t comando = motivo.rfind(" [");
    if (comando != std::string::npos && motivo.back() == ']') motivo.erase(comando);
  }
  return "Não foi possível criar o banco de demonstração " + nome + ": " + motivo +
         (motivo.empty() || motivo.back() == '.' ? "" : ".") + DicaDoLimite(motivo, "crie-o de novo");
}

int CmdDemoDb(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return std::cout << kDemoHelp, 0;
  if (args.empty()) return std::cerr << kDemoHelp, 2;
  TDemoOptions opt;
  bool forcar = false;
  std::string destino;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--force") forcar = true;
    else if (args[i] == "--companies") opt.Companies = int(OpcaoInteira(args, i, 1, 9));
    else if (args[i] == "--entries") opt.Entries = OpcaoInteira(args, i, 0, 1000000000);
    else if (args[i] == "--seed") opt.Seed = uint32_t(OpcaoInteira(args, i, 0, UINT32_MAX));
    // The destination comes first among the words, before or after the options.
    else if (destino.empty() && !args[i].empty() && args[i][0] != '-') destino = args[i];
    else OpcaoDesconhecida(args[i], "demo-db");
  }
  if (destino.empty()) throw EUso("Informe o destino: nrw demo-db DESTINO ... (um arquivo SQLite ou uma URI postgresql://).");
  const bool arquivo = destino.rfind("postgresql://", 0) != 0 && destino.rfind("postgres://", 0) != 0;
  if (!forcar) {
    if (arquivo) RecusarSeNaoForDemo(destino);
    else RecusarBancoPostgresAlheio(destino);
  }
  const std::string nome = TextoParaMensagem(MaskConnectionTarget(destino), 200);
  const std::string aviso = "\nCriação do banco de demonstração interrompida: nada foi gravado em " +
                            TextoParaMensagem(MaskConnectionTarget(destino), 4000) + ".\n";
  if (aviso.size() < sizeof gMensagemAoEncerrar) std::memcpy(gMensagemAoEncerrar, aviso.c_str(), aviso.size() + 1);
  if (!arquivo) {
    // A server database in one transaction: a run stopped by a signal
    // leaves it as it was.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) Tratar(sig, EncerrarJa);
    GenerateDemoDatabase(destino, opt);
    gMensagemAoEncerrar[0] = '\0';
    MarcarBancoPostgres(destino);
    std::cerr << "Banco de demonstração criado: " << MaskConnectionTarget(destino) << "\n";
    return 0;
  }
  // The folder must be there: the user is told which file could not be made.
  const fs::path pasta = fs::path(destino).parent_path();
  std::error_code ec;
  if (!pasta.empty() && !fs::is_directory(pasta, ec))
    throw Exception("Não foi possível criar o banco de demonstração " + nome + ": a pasta " +
                    TextoParaMensagem(pasta.string(), 200) + " não existe.");
  // It is made beside the destination and renamed: the folder must be
  // writable, which the user is told in those words rather than the
  // engine's about a file they never named.
  if (access(pasta.empty() ? "." : pasta.c_str(), W_OK | X_OK) != 0) {
    const int erro = errno;
    const std::string onde = pasta.empty() ? fs::current_path(ec).string() : pasta.string();
    throw Exception("Não foi possível criar o banco de demonstração " + nome + ": a pasta " +
                    TextoParaMensagem(onde, 200) + " não pode ser gravada (" + MotivoDaFalha(erro) + ").");
  }
  // The database is made in a file of its own beside the destination and
  // renamed over it when complete: a run ended by Ctrl-C, SIGTERM or SIGHUP
  // removes that file (and its journals) and says that nothing was written.
  // The signals wait while the file is made and its names kept for them.
  std::string temporario;
  {
    sigset_t sinais, antes;
    sigemptyset(&sinais);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sinais, sig);
    pthread_sigmask(SIG_BLOCK, &sinais, &antes);
    try {
      temporario = ArquivoTemporarioAoLado(destino, "o banco de demonstração " + nome);
    } catch (...) {
      pthread_sigmask(SIG_SETMASK, &antes, nullptr);
      throw;
    }
    int i = 0;
    for (const char* sufixo : {"", "-journal", "-wal", "-shm"}) GuardarTemporario(i++, temporario + sufixo);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) Tratar(sig, EncerrarJa);
    pthread_sigmask(SIG_SETMASK, &antes, nullptr);
  }
  try {
    try {
      GenerateDemoFile(temporario, opt);
    } catch (const std::exception& e) {
      throw Exception(MotivoDoDemo(e.what(), temporario, destino));
    }
    // Another run may have put its own file there meanwhile: it is replaced
    // only as the destination would have been at the start (one run's
    // database whole, never a mixture), and each run says what it did.
    if (!forcar) RecusarSeNaoForDemo(destino);
    ReplaceWithDemoFile(temporario, destino);
  } catch (...) {
    RemoveDemoFile(temporario);
    for (char* t : gTemporarios) t[0] = '\0';
    throw;
  }
  for (char* t : gTemporarios) t[0] = '\0';
  gMensagemAoEncerrar[0] = '\0';
  std::cerr << "Banco de demonstração criado: " << MaskConnectionTarget(destino) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A file grown past the process's file-size limit (ulimit -f) fails its
  // write instead of ending nrw at once (SIGXFSZ), so that the run closes
  // its database, leaves no file behind and says what stopped it.
  signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::cout << kUsage;
    return args.empty() ? 2 : 0;
  }
  std::string cmd = args[0];
  args.erase(args.begin());
  try {
    if ((cmd == "list" || cmd == "describe" || cmd == "print" || cmd == "form") && !WantsHelp(args))
      VerificarNrwModules();
    if (cmd == "list") return CmdList(args);
    if (cmd == "describe") return CmdDescribe(args);
    if (cmd == "print" || cmd == "form") {
      // A run stopped by SIGTERM or SIGHUP ends nrw by that signal.
      const int status = cmd == "print" ? CmdPrint(args) : CmdForm(args);
      if (status == kStatusSinal) {
        signal(gSinalFim, SIG_DFL);
        raise(gSinalFim);
      }
      return status;
    }
    if (cmd == "demo-db") return CmdDemoDb(args);
    std::cerr << "Comando desconhecido: " << cmd << "\n\n" << kUsage;
    return 2;
  } catch (const EUso& e) {
    std::cerr << UmaLinha(e.what()) << "\n";
    return kStatusUso;
  } catch (const std::exception& e) {
    std::cerr << UmaLinha(e.what()) << "\n";
    return 1;
  }
}
