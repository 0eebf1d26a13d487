// Explanatory notes of each company, or company and branch: the active
// general notes and then the notes dated in the period, each followed by the
// tables it asks for (a sheet's balances, the partners, the active partners,
// the entries of an origin); or, with "pIndiceNotaExplica", each chosen
// index as a page of titles followed by the notes it lists. Each company
// ends with the recognition text and the signatures. The run itself is the
// shared notes report of reports/common/statements.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/bookfolio.h"
#include "reports/common/statements/frame.h"
#include "reports/common/statements/notes_report.h"

using namespace nrw;

class TnRptExplanatoryNotes : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override {
    demonstracoes::TnRelatorioNotas notas(Report, demonstracoes::TnRelatorioNotas::TTipo::Notas,
                                          FConf.cdsConfLivroFolha.get());
    notas.Executar();
  }
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    demonstracoes::DoParamChange(demonstracoes::TDemonstracao::ExplanatoryNotes, Report->GetParams(), FOldCodEmpAtiva,
                                 FConf.FAction, Param);
  }

private:
  catalogo::TConfLivroFolha FConf;
  std::string FOldCodEmpAtiva;
};

NRW_MAIN_BLOCK(TnRptExplanatoryNotes)
