// TnDMReport: a report data module, created by its registered name like the
// providers (Nutilform::CriarDMNovo) and printed inside another report's job
// with TnrwBaseDll::RepInterno. It holds a report made from a module's
// definition; the caller writes that report's parameters (ParamsRelatorio)
// and reads back what the run leaves there ("pNumeroFolha": the folio of its
// last page). The host registers:
//   "nDmTrialBalanceMovement"  the trial balance by movement (module
//                              nRptTrialBalances), printed inside the rural
//                              producer's cash book after each month.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "host/providers/dmpowerparam.h"
#include "host/report/basedll.h"
#include "host/report/report.h"

namespace nrw {

class TnDMReport : public TnDMPowerParam, public TnRelatorioInterno {
public:
  using TImprimir = std::function<void(TnrwReport&)>;
  TnDMReport(std::string className, std::unique_ptr<TnrwReport> report, TImprimir imprimir);
  ~TnDMReport() override;

  TnpqPowerParam* ParamsRelatorio() { return FReport->GetParams(); }
  TnrwReport* Relatorio() override { return FReport.get(); }
  // Runs the module on the data module's report (its pages stay in that
  // report's log unless RepInterno hands them to a job).
  void ImprimirRelatorio() override { FImprimir(*FReport); }
  void Executar() override { ImprimirRelatorio(); }
  std::string ClassName() const override { return FClassName; }

private:
  std::string FClassName;
  std::unique_ptr<TnrwReport> FReport;
  TImprimir FImprimir;
};

}  // namespace nrw
