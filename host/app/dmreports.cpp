// The report data modules the host registers by name (TnDMReport): each
// makes a report from a module's definition and runs the module on it, its
// main query opened first with the parameters the caller wrote.
#include <memory>

#include "host/app/modules.h"
#include "host/app/runner.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/providers/dmreport.h"

namespace nrw {
namespace {

TnDMPowerParam* CriarDMReport(const char* classe, const char* modulo) {
  const TModuleInfo info = FindModule(modulo, PastaModulosDaExecucao());
  const TLoadedModule lib = LoadModule(info);
  std::unique_ptr<TnrwReport> report = CreateReportForModule(info.Name, PastaModulosDaExecucao(), "");
  report->Log().Module = info.Name;
  return new TnDMReport(classe, std::move(report), [lib](TnrwReport& r) {
    const std::string& sql = r.Definition().Query;
    if (!Trim(sql).empty()) {
      r.SetDataSet(nDMConexao::Connection()->Query(sql, MainQueryValues(r, sql)));
    } else {
      auto vazio = std::make_unique<TnClientDataSet>();
      vazio->CreateDataSet();
      r.SetDataSet(std::move(vazio));
    }
    lib.Imprimir(r.Handle());
  });
}

struct TRegistrarDMReports {
  TRegistrarDMReports() {
    Nutilform::RegistrarClasseDM("nDmTrialBalanceMovement",
                                 [] { return CriarDMReport("nDmTrialBalanceMovement", "nRptTrialBalances"); });
  }
} registrarDMReports;

}  // namespace
}  // namespace nrw
