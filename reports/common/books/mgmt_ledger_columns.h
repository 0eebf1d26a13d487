// The books by cost centre (journal and ledger): the columns of the
// management ledger rows (the provider TnCtbDPConsultaRazaoGer, or a caller's
// table of the same shape) bound once by name, and the report class both
// derive from, which holds the start and the end of their runs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "host/core/dataset.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/basedll.h"
#include "reports/common/books/caller_rows.h"

namespace nrw::livros {

struct TColunasRazaoGer {
  TField *Data = nullptr, *Sequencia = nullptr, *Historico = nullptr, *ValorLctoCtb = nullptr, *ValorLctoGer = nullptr,
         *Filial = nullptr, *ContaCtb = nullptr, *ClassifConta = nullptr, *DescrConta = nullptr,
         *CodigoCentroCusto = nullptr, *ClassifCentroCusto = nullptr, *DescrCentroCusto = nullptr, *CodigoEstab = nullptr,
         *NaturezaLctoGer = nullptr, *Ordem = nullptr, *Saldo = nullptr;
  // Binds the columns of `ds`; a missing one raises the data layer's error
  // naming it (Saldo may be missing: it is then left null).
  void Vincular(TnClientDataSet* ds);
};

// The report titles of a book by cost centre, accounts first
// ("pTipoMesclarPlano" 2) or centres first, in graphic mode or not.
struct TTitulosRazaoGer {
  const char *ContasGrafico, *Contas, *CentrosGrafico, *Centros;
};

// The report class of the books by cost centre: the companies of a run, the
// caller's rows ("pClientRefer") or the management ledger provider, each
// company's rows, and what a run leaves (freed on every way out of the run
// and with the object; the caller's rows get their filter and order back).
// The header object is the base's per-print one.
class TnLivroRazaoGer : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnLivroRazaoGer() override { Liberar(); }
  void DoParamChange(TObject*, TnpqParamItem*) override;

protected:
  std::string Par(const std::string& n) const { return Report->GetParams()->GetValues(n); }
  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }

  // The " where ..." condition over EMPRESA of "pCodigoEmpresa" (blank: all
  // companies); a malformed interval raises naming the parameter.
  static std::string CondicaoEmpresas(const std::string& empresas);
  // "pContaCentro" and "pTituloRelat" by "pTipoMesclarPlano" (`tipoMescla`).
  void AjustarTitulo(int tipoMescla, bool grafico, const TTitulosRazaoGer& titulos);
  // Opens the caller's rows when "pClientRefer" holds a handle (0: none).
  void AbrirChamador();
  // The companies of the run (CODIGOEMPRESA, NOMEEMPRESA in code order); the
  // caller's rows without a company column stand for one company only.
  void AbrirEmpresas(const std::string& condEmpresas);
  // Without the caller's rows: the provider with the run's period, merge
  // kind, centre and account intervals, branches, order and the synthetic
  // rows listed; the book sets its own further parameters on FProvedor.
  void CriarProvedor(const std::string& estab, int ordem);
  // The rows of one company (the caller's or the provider's); nullptr when
  // the provider's run was cancelled.
  TnClientDataSet* LinhasDaEmpresa(int empresa);
  // The provider gives the parts alone, in a journal's order (per branch,
  // the branch first), a block at a time: a book that prints the parts in
  // that order holds one block whatever its period. Its walk goes on with
  // ProximaLinha.
  void LerPartesEmBlocos(bool filialPrimeiro);
  // The caller's rows in the order of `campos` (the provider's come in it).
  void OrdenarLinhas(const std::string& campos);
  // The rows' next row (the provider's next block past the last of one).
  void ProximaLinha();
  void Liberar();

  std::string FOldCodEmpAtiva;
  std::unique_ptr<TnDMPowerParam> FProvedor;
  TnClientDataSet* curEmpresas = nullptr;
  TnClientDataSet* cdsRazGer = nullptr;  // not owned
  TLinhasChamador FChamador;
  // The caller's order as it was before the run's first company, given back
  // at the end (a book may reorder the rows).
  std::string FIndiceChamador;
  bool FIndiceGuardado = false;
  TColunasRazaoGer C;
  bool FEmBlocos = false;  // the provider's parts come a block at a time
};

}  // namespace nrw::livros
