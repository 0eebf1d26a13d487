// The charts of accounts with balances (with debits and credits, and with
// the current balance only): for each company of the main query, its chart
// in classification order, one line per account with the reduced code, the
// synthetic mark, classification and description, optionally the date of
// the account's last movement, the period's debits and credits (with
// movement) and the current balance, a negative one in parentheses (")" in
// "pParentD"). Options: a page per first-level group, accounts without
// balance left out, synthetic accounts only, a blank line before synthetic
// accounts, book and folio numbering, and the signature block closing each
// company (after its last row of the main query).
//
// Every conversion is read once before anything prints, so a bad value
// fails before the first page. A company starts a page of its own. A cancel
// in the progress display ends the current company: its signatures and the
// following companies still print.
#pragma once
#include <memory>
#include <string>

#include "host/core/dataset.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"

namespace nrw::balancetes {

class TPlanoComSaldos : public TnrwBaseDll {
public:
  TPlanoComSaldos(TnrwReport* report, bool comMovimento) : TnrwBaseDll(report), FComMovimento(comMovimento) {}
  ~TPlanoComSaldos() override;
  void ImprimirInterno() final;
  // The books' reset of book, folio and branch when the active company changes.
  void DoParamChange(TObject* Sender, TnpqParamItem* Param) override;

private:
  void LerParametros();
  void ImprimirEmpresa(int empresa);
  void ImprimirContas(int empresa);
  void ImprimirLinha(int empresa);
  void Liberar();

  const bool FComMovimento;
  std::string FOldCodEmpAtiva;
  std::string FGrupoAnterior;
  TnClientDataSet* FDataSet = nullptr;  // the provider's result
  int ixContaCtb = 0, ixTipoConta = 0, ixClassifConta = 0, ixDescrConta = 0, ixSaldoAnt = 0, ixValorDeb = 0,
      ixValorCred = 0, ixSaldoAtual = 0;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> FProvedor;
  std::unique_ptr<TnClientDataSet> FCopia;        // for the zero-balance test
  std::unique_ptr<TnClientDataSet> FCacheUltMov;  // last-movement dates of the run
  int FLinha = 0, FTotalLinhas = 0;

  // Parameters, read once.
  int FAssinSocio = 3;
  bool FAssinCont = false, FInclLivroFol = false, FFrenteVerso = false, FImpressaoIndividual = true,
       FImpFolhaInicial = true, FUltMovim = false, FImpSintetica = false, FQuebraGrupo = false,
       FPularLinha = false, FImpSaldoZero = false;
  int FNumeroFolha = 2, FNumeroLivro = 1, FTamanhoBanda = 16;
  std::string FCodigoCont, FCodigoEstab, FDataInicial, FDataFinal;
};

}  // namespace nrw::balancetes
