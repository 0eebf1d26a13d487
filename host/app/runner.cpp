#include "host/app/runner.h"

#include "host/app/modules.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/basedll.h"

namespace nrw {

namespace {

// Restores the application's globals whatever happens during a print.
struct TGlobalsGuard {
  std::unique_ptr<TnConnection> Conn;
  ~TGlobalsGuard() {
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

std::unique_ptr<TnrwReport> CreateReportForModule(const std::string& module, const std::string& modulesDir) {
  TModuleInfo info = FindModule(module, modulesDir);
  if (info.DefinitionPath.empty())
    throw Exception("O módulo " + info.Name + " não tem definição de relatório (" + info.Name + ".json).");
  return std::make_unique<TnrwReport>(TReportDefinition::LoadFromFile(info.DefinitionPath));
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

TPrintResult PrintReport(const TPrintRequest& req) {
  TModuleInfo info = FindModule(req.Module, req.ModulesDir);
  TLoadedModule lib = LoadModule(info);
  std::unique_ptr<TnrwReport> report = CreateReportForModule(info.Name, req.ModulesDir);

  TnpqPowerParam* params = report->GetParams();
  for (const auto& [name, value] : req.Params) {
    TnpqParamItem* item = params->ParamUnCheck(name);
    if (!item || !item->Declared)
      throw Exception("Parâmetro '" + name + "' não existe no relatório " + info.Name + ".");
    item->SetValue(value);
  }

  TGlobalsGuard guard;
  if (!req.Database.empty()) {
    guard.Conn = OpenConnection(req.Database);
    nDMConexao::SetConnection(guard.Conn.get());
  }
  nDMConexao::SetCodigoUsuario(req.Usuario);
  if (!req.EmpresaAtiva.empty()) nDMDBXDataModel::SetValue("gCodigoEmpresaAtiva", req.EmpresaAtiva);
  if (!req.DataEmissao.empty()) nDMDBXDataModel::SetValue("gDataEmissao", req.DataEmissao);

  // The main query is open before the module starts, as the engine promises.
  const std::string& sql = report->Definition().Query;
  if (!Trim(sql).empty()) {
    if (!guard.Conn) throw Exception("O relatório " + info.Name + " precisa de um banco de dados (--db).");
    report->SetDataSet(guard.Conn->Query(sql, MainQueryValues(*report, sql)));
  } else {
    auto empty = std::make_unique<TnClientDataSet>();
    empty->CreateDataSet();
    report->SetDataSet(std::move(empty));
  }

  TPrintResult result;
  report->ProgressHandler = [&](int cur, int total) {
    ++result.ProgressCalls;
    bool cancel = req.CancelAt > 0 && result.ProgressCalls >= req.CancelAt;
    if (req.Progress && req.Progress(cur, total)) cancel = true;
    return cancel;
  };

  const TnrwBaseDllClass* cls = lib.ClassDll();
  if (cls) {
    std::unique_ptr<TnrwBaseDll> obj(cls->Create(report.get()));
    report->Log().Version = obj->Versao();
  }
  report->Log().Module = info.Name;
  report->Log().Title = report->Definition().Title;

  lib.Imprimir(report->Handle());
  report->Finish();

  result.Log = report->Log();
  if (report->DataSet()) result.Export = report->DataSet()->Clone();
  return result;
}

}  // namespace nrw
