// Declaration under NBC TG 1002 of each company, or company and branch: the
// declarations the company keeps for the period, each printed whole and
// followed by the tables it asks for, then the recognition text and the
// signatures. The first time a company's declarations are read, those saved
// in a two-byte encoding are repaired in the database (the one write of the
// system, each row in a change of its own) and read again. The run itself
// is the shared notes report of reports/common/statements.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "reports/common/catalogue/bookfolio.h"
#include "reports/common/statements/frame.h"
#include "reports/common/statements/notes_report.h"

using namespace nrw;

class TnRptDeclarationNbcTg1002 : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override {
    demonstracoes::TnRelatorioNotas declaracao(Report, demonstracoes::TnRelatorioNotas::TTipo::Declaracao,
                                               FConf.cdsConfLivroFolha.get());
    declaracao.Executar();
  }
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    demonstracoes::DoParamChange(demonstracoes::TDemonstracao::DeclarationNbcTg1002, Report->GetParams(),
                                 FOldCodEmpAtiva, FConf.FAction, Param);
  }

private:
  catalogo::TConfLivroFolha FConf;
  std::string FOldCodEmpAtiva;
};

NRW_MAIN_BLOCK(TnRptDeclarationNbcTg1002)
