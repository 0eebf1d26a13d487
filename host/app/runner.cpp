#include "host/app/runner.h"

#include "host/providers/dmpowerparam.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/app/formsession.h"
#include "host/app/modules.h"
#include "host/app/outputfile.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/intervalo.h"
#include "host/ledger/lugares.h"
#include "host/output/csv.h"
#include "host/report/basedll.h"
#include "host/report/paramcheck.h"
#include "host/report/paramread.h"

namespace nrw {

namespace {

// Restores the application's globals whatever happens during a print.
struct TGlobalsGuard {
  std::unique_ptr<TnConnection> Conn;
  ~TGlobalsGuard() {
    Nutilform::LiberarDMsRegistrados();
    nDMConexao::SetConnection(nullptr);
    nDMDBXDataModel::Clear();
  }
};

Variant TypedValue(const TnpqParamItem* item, const std::string& marker) {
  std::string text = item ? Trim(item->GetValue()) : "";
  std::string kind = item ? item->Kind : "text";
  if (text.empty()) return kind == "text" || kind == "list" ? Variant(std::string()) : Variant();
  try {
    if (kind == "int" || kind == "flag") return Variant(static_cast<long long>(StrToInt64(text)));
    if (kind == "float") return Variant(StrToFloat(text));
    if (kind == "date") return Variant::Date(StrToDate(text));
  } catch (const EConvertError& e) {
    throw EConvertError("Parâmetro " + marker + ": " + e.Message);
  }
  return Variant(item->GetValue());
}

}  // namespace

bool TemTabelaDeExportacao(const TReportDefinition& def) {
  return !Trim(def.Query).empty() || !def.ExportColumns.empty();
}

Variant MainQueryValues(TnrwReport& report, const std::string& sql) {
  ParsedSQL parsed = ParseMarkers(sql, false);
  if (parsed.Names.empty()) return Variant();
  VariantArray values;
  for (const std::string& name : parsed.Names) {
    TnpqParamItem* item = report.GetParams()->ParamUnCheck(name);
    if (!item)
      throw Exception("A consulta principal usa o marcador :" + name + ", que não é parâmetro do relatório.");
    values.push_back(TypedValue(item, name));
  }
  return Variant(std::move(values));
}

std::unique_ptr<TnConnection> AbrirBancoDoRelatorio(const std::string& target, bool escreve) {
  namespace fs = std::filesystem;
  const bool pg = target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
  const std::string nome = TextoParaMensagem(MaskConnectionTarget(target), 200);
  if (!pg) {
    std::error_code ec;
    const fs::file_status st = fs::status(target, ec);
    if (!fs::exists(st)) throw Exception("O banco de dados " + nome + " não existe.");
    if (fs::is_directory(st)) throw Exception("O banco de dados " + nome + " é uma pasta, não um arquivo.");
    std::ifstream in(target, std::ios::binary);
    if (!in) throw Exception("O banco de dados " + nome + " não pode ser lido (sem permissão de leitura).");
    char cab[16] = {};
    in.read(cab, sizeof cab);
    if (in.gcount() == 0) throw Exception("O banco de dados " + nome + " está vazio.");
    if (in.gcount() < std::streamsize(sizeof cab) || std::memcmp(cab, "SQLite format 3", 16) != 0)
      throw Exception("O arquivo " + nome + " não é um banco de dados SQLite.");
    // A report that writes to the database needs the file and its folder
    // (where SQLite keeps its journal or log) writable: otherwise it would
    // fail at its first write and leave the log files behind.
    if (escreve) {
      const fs::path pasta = fs::absolute(target, ec).parent_path();
      const bool arquivo = ::access(target.c_str(), W_OK) == 0;
      if (!arquivo || ::access(pasta.c_str(), W_OK | X_OK) != 0)
        throw Exception("Este relatório grava no banco de dados, e " +
                        (arquivo ? "a pasta de " + nome + " não pode ser gravada"
                                 : "o banco de dados " + nome + " não pode ser gravado") +
                        " (sem permissão de escrita): imprima-o com um usuário que possa gravar no banco.");
      // Its writes (the log beside it, their checkpoint into it) must fit
      // the process's file-size limit, or they would fail half done.
      if (!CabeNoLimiteDeArquivo(target, true))
        throw Exception("Este relatório grava no banco de dados " + nome +
                        ", e o limite de tamanho de arquivo deste processo (" + LimiteDeArquivoEmTexto() +
                        ") não deixa gravá-lo: aumente o limite (ulimit -f unlimited) e imprima de novo.");
    }
  }
  std::unique_ptr<TnConnection> conn;
  try {
    conn = OpenConnection(target, false, !escreve);
  } catch (const std::exception& e) {
    // The connection's own message already names the database.
    std::string motivo = e.what();
    const std::size_t dp = motivo.rfind("Erro no banco de dados ", 0) == 0 ? motivo.find(": ") : std::string::npos;
    if (dp != std::string::npos) motivo = motivo.substr(dp + 2);
    if (!pg) {
      // A database in WAL mode is read with its log (-wal) and the log's
      // index (-shm): one the user cannot read is named, with what to do.
      for (const char* sufixo : {"-wal", "-shm"}) {
        const std::string companheiro = target + sufixo;
        std::error_code ec;
        if (fs::exists(fs::symlink_status(companheiro, ec)) && ::access(companheiro.c_str(), R_OK) != 0)
          throw Exception("Não foi possível abrir o banco de dados " + nome + ": o arquivo " +
                          TextoParaMensagem(companheiro, 200) + (sufixo[1] == 'w' ? ", com alterações ainda não "
                          "incorporadas ao banco," : ", o índice do log do banco,") + " não pode ser lido. Dê permissão "
                          "de leitura a ele, ou abra o banco uma vez com permissão de escrita na pasta para que o "
                          "log seja incorporado.");
      }
    }
    throw Exception("Não foi possível abrir o banco de dados " + nome + ": " + motivo);
  }
  // A file made before the indexes the check of the rows a print reads
  // walks gets them once, when its user may write it.
  if (!pg && CabeNoLimiteDeArquivo(target, true)) Nlugares_u::CriarIndicesQueFaltam(*conn, target);
  return conn;
}

namespace {

// A database without one of the system's tables answers every statement with
// the engine's own text; the user is told which table is missing instead.
[[noreturn]] void TraduzirErroDeBanco(const ESQLError& e, const std::string& target) {
  const std::string tabela = TabelaAusente(e.what());
  if (tabela.empty()) throw e;
  throw EDatabaseError("O banco de dados " + TextoParaMensagem(MaskConnectionTarget(target), 200) + " não tem a tabela " +
                       TextoParaMensagem(tabela) + ": não é um banco do sistema ou está incompleto.");
}

}  // namespace

std::unique_ptr<TnrwReport> CreateReportForModule(const std::string& module, const std::string& modulesDir,
                                                  const std::string& definition) {
  TModuleInfo info = FindModule(module, modulesDir);
  const std::string arquivo = ArquivoDefinicao(info, definition);
  if (arquivo.empty())
    throw Exception("O módulo " + info.Name + " não tem definição de relatório (" + info.Name + ".json).");
  return std::make_unique<TnrwReport>(TReportDefinition::LoadFromFile(arquivo));
}

std::string ModuleVersion(const std::string& module, const std::string& modulesDir) {
  TModuleInfo info = FindModule(module, modulesDir);
  TLoadedModule lib = LoadModule(info);
  const TnrwBaseDllClass* cls = lib.ClassDll();
  if (!cls) return "";
  TReportDefinition def;
  if (!info.DefinitionPath.empty()) def = TReportDefinition::LoadFromFile(info.DefinitionPath);
  TnrwReport report(def);
  std::unique_ptr<TnrwBaseDll> obj(cls->Create(&report));
  return obj->Versao();
}

namespace {

// Sets the caller's values on the report's declared parameters.
void AplicarParametros(TnrwReport& report, const TPrintRequest& req, const std::string& module, bool exigirObrigatorios) {
  TnpqPowerParam* params = report.GetParams();
  for (const auto& [name, value] : req.Params) {
    TnpqParamItem* item = params->ParamUnCheck(name);
    if (!item || !item->Declared) {
      std::vector<std::string> nomes;
      for (const TDefParam& d : report.Definition().Params) nomes.push_back(d.Name);
      throw Exception("Parâmetro '" + TextoParaMensagem(name) + "' não existe no relatório " + module + "." +
                      SugestaoDeNomes(name, nomes) + " Veja os parâmetros com nrw describe " + module + ".");
    }
    item->SetValue(value);
  }
  // Every value must be one the parameter form's editor could hold, whoever
  // set it, before the module sees it.
  if (req.VerificarValores)
    for (const TDefParam& d : report.Definition().Params)
      if (TnpqParamItem* item = params->ParamUnCheck(d.Name)) VerificarValorParametro(d, item->GetValue());
  if (req.VerificarValores)
    for (const auto& [nome, valor] : req.Globals) VerificarValorGlobal(nome, valor);
  if (req.VerificarValores)
    VerificarPeriodos(report.Definition().Params, [params](const std::string& nome) { return params->GetValues(nome); });
  // Without a form (which asks for its enabled required fields itself), a
  // parameter the definition marks as required must have a value before the
  // module runs, so the user is told which one is missing.
  if (!exigirObrigatorios) return;
  for (const TDefParam& d : report.Definition().Params) {
    // One an application value may stand in for is the module's to check:
    // it reads both.
    if (!d.Required || !d.OrGlobal.empty()) continue;
    TnpqParamItem* item = params->ParamUnCheck(d.Name);
    if (!item || Trim(item->GetValue()).empty())
      throw Exception("Preencha o campo obrigatório \"" + (d.Label.empty() ? d.Name : d.Label) + "\" (" + d.Name + ").");
  }
}

// The company a report is asked for must be one the database holds: a code
// typed alone ("99", or one of "1,99") that no company has, or a range that
// holds none, is refused naming the parameter and the code before the module
// runs, whatever the module would have made of it. Blank asks for every
// company; so does 0 where the definition makes it the default of a single
// company's code ("0 imprime todas as empresas"). Elsewhere 0 is a code as
// any other, which no company has.
const char* const kParametroEmpresa = "pCodigoEmpresa";

// The companies a print is asked for, as the interval text of its
// "pCodigoEmpresa": "" for every company (a blank value, a report without
// the parameter, or 0 where the definition makes it every company).
std::string EmpresasDaImpressao(TnrwReport& report) {
  TnpqParamItem* item = report.GetParams()->ParamUnCheck(kParametroEmpresa);
  if (!item || !item->Declared) return "";
  const std::string texto = Trim(item->GetValue());
  bool zeroTodas = false;
  for (const TDefParam& d : report.Definition().Params)
    if (d.Name == kParametroEmpresa) zeroTodas = d.Kind == "int" && Trim(d.Default) == "0";
  return texto == "0" && zeroTodas ? "" : texto;
}

void VerificarEmpresas(TnrwReport& report, TnConnection* conn) {
  static const char* const kNome = kParametroEmpresa;
  TnpqPowerParam* params = report.GetParams();
  TnpqParamItem* item = params->ParamUnCheck(kNome);
  if (!conn || !item || !item->Declared) return;
  const std::string texto = EmpresasDaImpressao(report);
  if (texto.empty()) return;
  std::vector<Nctbsfuncoes_u::TnFaixa> faixas;
  try {
    faixas = Nctbsfuncoes_u::LerIntervaloNumerico(texto);
  } catch (const EConvertError&) {
    return;  // a malformed text is the value check's to refuse
  }
  if (faixas.empty()) return;
  std::vector<int64_t> codigos;
  auto empresas = conn->Query("select CODIGOEMPRESA from EMPRESA order by CODIGOEMPRESA", Variant());
  for (empresas->First(); !empresas->Eof(); empresas->Next()) codigos.push_back(empresas->Fields(0)->AsLargeInt());
  for (const Nctbsfuncoes_u::TnFaixa& f : faixas) {
    const auto primeira = std::lower_bound(codigos.begin(), codigos.end(), f.De);
    if (primeira != codigos.end() && *primeira <= f.Ate) continue;
    if (f.De == f.Ate)
      RecusarParametro(params, kNome, texto, "Empresa: " + FormatFloat("0000", double(f.De)) + " - Empresa não cadastrada!");
    RecusarParametro(params, kNome, texto,
                     "Nenhuma empresa cadastrada de " + std::to_string(f.De) + " a " + std::to_string(f.Ate) + ".");
  }
}

// The part of a print run that does not depend on who holds the report
// object: opens the main query, installs progress, runs, closes the last page.
// Holds one snapshot of the database for the whole run (the main query,
// the module's statements, the providers'), so that a book's totals agree
// with its lines whatever writers commit meanwhile.
struct TSnapshotGuard {
  TnConnection* Conn;
  explicit TSnapshotGuard(TnConnection* conn) : Conn(conn) {
    if (Conn) Conn->BeginSnapshot();
  }
  ~TSnapshotGuard() {
    if (Conn) Conn->EndSnapshot();
  }
  TSnapshotGuard(const TSnapshotGuard&) = delete;
  TSnapshotGuard& operator=(const TSnapshotGuard&) = delete;
};

TPrintResult Executar(TnrwReport& report, TnConnection* conn, const std::string& module, const TPrintRequest& req,
                      const std::function<std::string()>& versao, const std::function<void()>& imprimir) {
  TSnapshotGuard snapshot(conn);
  // Rich mode is the module's to switch on for its run: one left on by an
  // earlier run that failed does not reach this one.
  ModoRich = false;
  // The main query is open before the module starts, as the engine promises.
  const std::string& sql = report.Definition().Query;
  if (!Trim(sql).empty()) {
    if (!conn) throw Exception("O relatório " + module + " precisa de um banco de dados (--db).");
    report.SetDataSet(conn->Query(sql, MainQueryValues(report, sql)));
  } else {
    // A report without a main query that declares export columns adds its
    // printed lines to this table as rows (TnrwReport::ExportarLinha).
    auto empty = std::make_unique<TnClientDataSet>();
    for (const auto& [nome, tipo] : report.Definition().ExportColumns)
      empty->FieldDefs().Add(nome, tipo == "int"        ? ftInteger
                                   : tipo == "float"    ? ftFloat
                                   : tipo == "date"     ? ftDate
                                   : tipo == "datetime" ? ftDateTime
                                                        : ftString);
    empty->CreateDataSet();
    report.SetDataSet(std::move(empty));
  }

  TPrintResult result;
  TProgressoDaExecucao progresso;
  report.ProgressHandler = [&](int cur, int total) {
    ++result.ProgressCalls;
    bool cancel = req.CancelAt > 0 && result.ProgressCalls >= req.CancelAt;
    if (req.Progress && req.Progress(cur, total)) cancel = true;
    if (req.ProgressoDaExecucao &&
        req.ProgressoDaExecucao(progresso.Registrar(cur, total, report.ProgressoDaExecucao())))
      cancel = true;
    return cancel;
  };
  report.ProgressTextHandler = req.ProgressText;

  // The export table is asked for or not; when streamed, its header goes
  // out with the first block of rows (or at the end).
  report.SetExportRequested(req.Exportar);
  // Declared columns are written with their kinds, so the file reads back
  // (--table) as the report wrote it.
  bool cabecalhoExportado = false;
  const bool colunasTipadas = Trim(sql).empty() && !report.Definition().ExportColumns.empty();
  auto exportar = [&](TnClientDataSet& table) {
    if (!cabecalhoExportado) WriteCSVHeader(table, *req.ExportStream, colunasTipadas);
    cabecalhoExportado = true;
    WriteCSVRows(table, *req.ExportStream);
  };
  if (req.ExportStream) report.SetExportHandler(exportar);
  struct TSemExportador {
    TnrwReport& R;
    ~TSemExportador() { R.SetExportHandler(nullptr); }
  } semExportador{report};

  report.Log().Version = versao();
  report.Log().Module = module;
  report.Log().Title = report.Definition().Title;

  // The sink's heading goes out with the first page handed over (or at the
  // end), so that it carries the paper the run's page set-up chose.
  bool sinkBegun = false;
  if (req.Sink) {
    report.SetPageSink([&report, &sinkBegun, sink = req.Sink](TPrintPage&& page) {
      if (!sinkBegun) {
        sinkBegun = true;
        sink->Begin(report.Log());
      }
      sink->Page(std::move(page));
    });
  }
  // A row of the ledger the run read and could not place refuses the whole
  // print, whatever the module made of the statement it failed (or of the
  // failure a row so damaged caused first).
  try {
    imprimir();
  } catch (...) {
    if (conn && conn->WatchFailure()) std::rethrow_exception(conn->WatchFailure());
    throw;
  }
  if (conn && conn->WatchFailure()) std::rethrow_exception(conn->WatchFailure());
  // What the reads noticed (a text cut to its column's size) goes with the
  // report's own messages.
  if (conn)
    for (std::string& aviso : conn->TomarAvisos()) report.MsgMensagem(1, aviso);
  report.SetExportHandler(nullptr);
  report.Finish();
  report.ProgressHandler = nullptr;
  report.ProgressTextHandler = nullptr;
  if (req.Sink) {
    report.FlushPages();
    report.SetPageSink(nullptr);
    if (!sinkBegun) req.Sink->Begin(report.Log());
    req.Sink->End(report.Log());
  }

  // The report is dropped after the run: its log and table are moved out.
  result.Log = std::move(report.Log());
  report.Log() = TPrintLog();
  if (std::unique_ptr<TnClientDataSet> table = report.TakeDataSet()) {
    // As a copy would be: every row in the current index's order, whatever
    // range, filter, pending edit or module hooks the run left on it.
    if (table->State() == TDataSetState::Edit || table->State() == TDataSetState::Insert) table->Cancel();
    table->CancelRange();
    table->SetFiltered(false);
    table->AfterInsert = nullptr;
    table->BeforePost = nullptr;
    if (req.ExportStream) {
      exportar(*table);
      table->EmptyDataSet();
    }
    result.Export = std::move(table);
  }
  return result;
}

// Printing from an open form, on the form's report object.
TPrintResult PrintOnForm(const TPrintRequest& req) {
  TFormSession& form = *req.Form;
  form.VerificarObrigatorios();
  auto report = std::make_unique<TnrwReport>(form.Definition());
  for (TnpqParamItem* item : form.Params()->Items())
    if (item->Declared) report->GetParams()->SetValues(item->Name(), item->GetValue());
  AplicarParametros(*report, req, form.ModuleName(), false);
  if (req.VerificarValores) VerificarEmpresas(*report, form.Connection());

  // The run may change the globals; the form gets its own back afterwards.
  struct TRestaurar {
    TFormSession& F;
    ~TRestaurar() { F.AplicarGlobais(); }
  } restaurar{form};
  form.AplicarGlobais();
  for (const auto& [nome, valor] : req.Globals) nDMDBXDataModel::SetValue(nome, valor);

  TnrwBaseDll* obj = form.ReportObject();
  Nlugares_u::TLugaresDaImpressao lugares(form.Connection(), EmpresasDaImpressao(*report));
  return Executar(
      *report, form.Connection(), form.ModuleName(), req, [&] { return obj->Versao(); },
      [&] {
        // The object made for the form prints on the run's report; it points
        // back at the form's report whatever happens.
        struct TApontar {
          TnrwBaseDll* O;
          TnrwReport* Report;
          TnClientDataSet* DataSet;
          ~TApontar() {
            O->Report = Report;
            O->DataSet = DataSet;
          }
        } apontar{obj, obj->Report, obj->DataSet};
        obj->Report = report.get();
        obj->DataSet = report->DataSet();
        obj->ImprimirComZebrado();
      });
}

}  // namespace

namespace {
std::string gPastaModulos;
}  // namespace

const std::string& PastaModulosDaExecucao() { return gPastaModulos; }

std::string LinhaDeProgresso(int atual, int total, int largura) {
  if (total <= 0) return std::to_string(atual);
  largura = std::max(largura, 0);
  const double fracao = std::clamp(double(atual) / total, 0.0, 1.0);
  const int feito = std::clamp(int(fracao * largura), 0, largura);
  return "[" + std::string(std::size_t(feito), '#') + std::string(std::size_t(largura - feito), ' ') + "] " +
         std::to_string(atual) + "/" + std::to_string(total);
}

std::string LinhaDaExecucao(double fracao, int largura) {
  largura = std::max(largura, 0);
  fracao = std::clamp(fracao, 0.0, 1.0);
  const int feito = std::clamp(int(fracao * largura), 0, largura);
  std::string pct = std::to_string(int(fracao * 100));
  return "[" + std::string(std::size_t(feito), '#') + std::string(std::size_t(largura - feito), ' ') + "] " +
         std::string(3 - std::min<std::size_t>(3, pct.size()), ' ') + pct + "%";
}

double TProgressoDaExecucao::Registrar(int atual, int total, bool daExecucao) {
  if (daExecucao) FDaExecucao = true;
  if (FDaExecucao) {
    // Only the run's own count moves the bar: a stage's report beside it
    // (a provider's step) leaves it.
    if (daExecucao && total > 0) FFeito = std::max(FFeito, std::clamp(double(atual) / total, 0.0, 1.0));
    return FFeito;
  }
  const bool novaEtapa = FEtapa == 0 || total != FTotal || atual < FAtual;
  // The first stage covers three quarters of the bar (most runs have one);
  // each later one half of what is left.
  auto cobertura = [this] { return (1.0 - FInicio) * (FEtapa == 1 ? 0.75 : 0.5); };
  if (novaEtapa) {
    if (FEtapa > 0) FInicio += cobertura();
    ++FEtapa;
  }
  FAtual = atual;
  FTotal = total;
  // A stage that does not know its length stays at its start.
  const double parte = total > 0 ? std::clamp(double(atual) / total, 0.0, 1.0) : 0.0;
  FFeito = std::max(FFeito, FInicio + parte * cobertura());
  return FFeito;
}

TPrintResult PrintReport(const TPrintRequest& req) {
  struct TPasta {
    std::string Antes = gPastaModulos;
    ~TPasta() { gPastaModulos = Antes; }
  } pasta;
  gPastaModulos = req.ModulesDir;
  if (req.Form) return PrintOnForm(req);

  TModuleInfo info = FindModule(req.Module, req.ModulesDir);
  TLoadedModule lib = LoadModule(info);
  std::unique_ptr<TnrwReport> report = CreateReportForModule(info.Name, req.ModulesDir, req.Definition);
  AplicarParametros(*report, req, info.Name, true);

  TGlobalsGuard guard;
  if (!req.Database.empty()) {
    // A print only reads: the user's database is opened read-only.
    guard.Conn = AbrirBancoDoRelatorio(req.Database, report->Definition().Writes);
    nDMConexao::SetConnection(guard.Conn.get());
  }
  nDMConexao::SetCodigoUsuario(req.Usuario);
  if (!req.EmpresaAtiva.empty()) nDMDBXDataModel::SetValue("gCodigoEmpresaAtiva", req.EmpresaAtiva);
  if (!req.DataEmissao.empty()) nDMDBXDataModel::SetValue("gDataEmissao", req.DataEmissao);
  for (const auto& [nome, valor] : req.Globals) nDMDBXDataModel::SetValue(nome, valor);

  const TnrwBaseDllClass* cls = lib.ClassDll();
  Nlugares_u::TLugaresDaImpressao lugares(guard.Conn.get(), EmpresasDaImpressao(*report));
  try {
    if (req.VerificarValores) VerificarEmpresas(*report, guard.Conn.get());
    return Executar(
        *report, guard.Conn.get(), info.Name, req,
        [&]() -> std::string {
          if (!cls) return "";
          std::unique_ptr<TnrwBaseDll> obj(cls->Create(report.get()));
          return obj->Versao();
        },
        [&] { lib.Imprimir(report->Handle()); });
  } catch (const ESQLError& e) {
    TraduzirErroDeBanco(e, req.Database);
  }
}

}  // namespace nrw
