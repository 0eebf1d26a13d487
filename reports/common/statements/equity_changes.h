// The statement of changes in equity, shared by its portrait and landscape
// modules: per company (or branch) of the cursor, the provider
// TnCtbDPConsultaDMPL gives the columns and lines, the layout manager
// (layout_manager.h, the variant of the module) prints them, then the
// observations, the recognition text and the signatures.
//
// Sections of the definitions: 1 page header; 10 and 19 the title and the
// period under it (without and with book and folio); 9 observations; 11, 12
// and 13 the manager's rows; 14, 18 and 20 the signature printer's; 15, 16
// and 17 the recognition text (text, date, spacer). Each company (or branch)
// begins on a page of its own under its own header; within it pages break
// when a line no longer fits.
#pragma once
#include <memory>
#include <string>

#include "host/books/assinaturas.h"
#include "host/report/cabecalho.h"
#include "host/report/basedll.h"
#include "host/report/report.h"
#include "reports/common/catalogue/bookfolio.h"
#include "reports/common/statements/frame.h"
#include "reports/common/statements/layout_manager.h"

namespace nrw::demonstracoes {

enum TSecaoDmpl {
  secDmplObservacoes = 9, secDmplPeriodo = 10, secDmplPeriodoLivro = 19, secDmplAssinEspaco = 14,
  secDmplAssinaturas = 18, secDmplAssinFechamento = 20, secDmplTermo = 15, secDmplDataTermo = 16,
  secDmplEspacoTermo = 17
};

// The balance kind's caption: "DMPL - Societária" (0), "DMPL - Fiscal" (1),
// "" for any other kind (the parameter keeps its text).
std::string CaptionTipoSaldoDmpl(int tipo);

class TnMutacoesPatrimonio {
public:
  TnMutacoesPatrimonio(TnrwReport* report, bool paisagem, TnClientDataSet* conf);
  ~TnMutacoesPatrimonio();
  TnMutacoesPatrimonio(const TnMutacoesPatrimonio&) = delete;
  TnMutacoesPatrimonio& operator=(const TnMutacoesPatrimonio&) = delete;

  void ImprimirInterno();

private:
  bool VerificarMoedaFuncional(int empresa, const std::string& estab);
  void Finalizar() noexcept;
  void Var(const std::string& n, const std::string& v) { FReport->GetParams()->SetValues(n, v); }

  TnrwReport* FReport;
  bool FPaisagem;
  TnClientDataSet* FConf;
  TDateTime FDataInicialRel = 0, FDataFinalRel = 0, FDataInicialAnt = 0, FDataFinalAnt = 0, FDataInicial = 0,
            FDataFinal = 0;
  int FCodigoMoeda = 0;
  bool FImpSocio = false, FImpContador = false, FImpRelCadaFilial = false, FImprimeRecTodasFolhas = false;
  std::string FModeloReconhec, FCodigoContador;
  int FTipoAssinaturaContador = 0, FTipoAssinaturaSocio = 0;

  TnHandlersDemonstracao FHandlers;
  TCursorEmpresas FCursor;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnControleAssinaturas> FControleAssinatura;
};

// The module of either variant: the run above with the book-and-folio
// configuration and the statement frame's form reactions; the module class
// adds its version.
template <bool Paisagem, TDemonstracao Tipo>
class TnModuloMutacoes : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  void ImprimirInterno() override {
    TnMutacoesPatrimonio dmpl(Report, Paisagem, FConf.cdsConfLivroFolha.get());
    dmpl.ImprimirInterno();
  }
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    demonstracoes::DoParamChange(Tipo, Report->GetParams(), FOldCodEmpAtiva, FConf.FAction, Param);
  }
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  catalogo::TConfLivroFolha FConf;
  std::string FOldCodEmpAtiva;
};

}  // namespace nrw::demonstracoes
