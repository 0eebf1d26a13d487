// The road the two balance listings share (accounting balances and
// management balances): for each company of the main query, the balances of
// a provider run once per company, or the caller's rows ("pClientRefer", a
// table's handle, each company printing its own rows), printed line by line
// under the header object, with the date of each row, "D"/"C" balances by
// group nature and, optionally, the branch nickname.
//
// The module's report class derives from TListagemSaldos, gives the
// provider's class and parameters, the page title and the header sections,
// and prints a company's rows; everything else is here: parameters, the
// validation of the dates ("Data inicial incorreta!", "Data final
// incorreta!"), the header object and both section events, the entry-filter
// notice, the provider's notices per company, a new page at each change of
// company, and the final block (events removed, objects freed, the caller's
// filter given back) on every way out.
#pragma once
#include <memory>
#include <string>

#include "host/core/dataset.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/report/grupo.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/books/caller_rows.h"
#include "reports/common/trial_balances/mgmt.h"

namespace nrw::balancetes {

class TListagemSaldos : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TListagemSaldos() override;
  void ImprimirInterno() final;

protected:
  // What sets a listing apart.
  virtual std::string ClasseProvedor() const = 0;
  // The provider's parameters (every one but "pCodigoEmpresa").
  virtual void ConfigurarProvedor(TnDMPowerParam* provedor) = 0;
  // The listing's own checks after the dates (nothing printed yet).
  virtual void Validar() {}
  // A filter over the company's rows ("" = every row), set once.
  virtual std::string FiltroLinhas() { return ""; }
  // The company's rows, not empty; the header object already runs on it.
  virtual void ImprimirEmpresa(TnClientDataSet* dados, int empresa) = 0;
  // The page title ("Saldos Contábeis") and its layout variable; the header
  // sections and the extra section of the header object.
  virtual std::string TituloBase() const = 0;
  virtual std::string VariavelTitulo() const = 0;
  virtual int SecaoCabecalho() const = 0;
  virtual int SecaoExtra() const = 0;
  // Before-section event of page 1's header, after the title (a caption
  // variable of its own).
  virtual void PrimeiraPagina() {}

  // The heading (section 8: "R1" the code, "R2" the synthetic mark, "R3"
  // classification and description) of the lines that follow: printed here
  // and kept open until FecharTitulo, so that a page that opens inside it
  // repeats it, " (continuação)", under its page header. The caller decides
  // first whether the heading starts a new page.
  void ImprimirTitulo(const std::string& codigo, const std::string& sintetica, const std::string& descricao);
  void FecharTitulo() { FTitulo.Fechar(); }
  // Whether the header sections and then the (section, count) pairs fit on a
  // page holding only its header: lines that would go over a new page anyway
  // are no reason to leave this one.
  bool CabeEmFolhaNova(const std::vector<int>& pares);

  // Parameters shared by both listings.
  int FTipoCons = 0;
  bool FImpSaldoZero = true;
  bool FRelacionarFiliais = false;
  bool FImpressaoIndividual = true;
  int FClientRefer = 0;
  TDateTime FDataInicial = 0, FDataFinal = 0;
  std::string FCodigoEstab, FCodigoMoeda;

  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> FProvedor;
  // Nicknames of the company's branches (with "pRelacionarFiliais").
  std::unique_ptr<TnApelidoEstab> FApelidos;
  // The company's rows as the zero-balance test reads them (when zero
  // balances are left out).
  std::unique_ptr<TnClientDataSet> FCopia;
  // Row count and counter of the progress display.
  int FLinha = 0, FTotalLinhas = 0;

  // The progress display after a row; its answer is not used (a listing is
  // not cancelled).
  void MostrarProgresso() { Report->CSLShowProgress(++FLinha, FTotalLinhas); }

private:
  void Liberar();
  void NovaEmpresa(TnClientDataSet* dados, int empresa);
  // After the page header of every page: the open heading repeated.
  void ContinuarPagina();
  TTituloContinuado FTitulo;
  std::string FCodigoTitulo, FSinteticaTitulo;
  livros::TLinhasChamador FChamador;
  int FEmpresaImpressa = 0;
};

}  // namespace nrw::balancetes
