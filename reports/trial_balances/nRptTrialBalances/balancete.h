// The report class of the trial balance, shared by the files of its module:
// nRptTrialBalances.cpp (run), linhas.cpp (row loop, line texts, totals
// below), colunas.cpp (value columns, label layout, printed-lines table).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/books/assinaturas.h"
#include "host/core/dataset.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/trial_balances/debit_credit_setup.h"
#include "reports/common/trial_balances/lines.h"

namespace nrw {

class TnRptTrialBalances : public TnrwBaseDll,
                           private balancetes::TParametrosBalancete,
                           private balancetes::TCamposBalancete {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnRptTrialBalances() override;

  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject* Sender, TnpqParamItem* Param) override;

private:
  // ---- run (nRptTrialBalances.cpp) ----
  void LerParametros();
  void Configurar();
  void ImprimirEmpresa();
  void Liberar();
  void DoAfterSection(int secao);
  int TipoSaldoEmpresa();
  void NomearCotas();
  Nassinaturaconfiguracao_u::TRecParams& MontarParametrosAssinatura(Nassinaturaconfiguracao_u::TRecParams& rec);

  // ---- rows and totals below (linhas.cpp) ----
  void PegarCampos();
  void ImprimirLinhas();
  bool LinhaOmitida();
  void TotaisAntesDaLinha();
  std::string DescricaoLinha() const;
  void ImprimirLinha();
  void ImprimirTotal(const std::string& chave, const std::string& descricao, bool& primeiroTotal);
  void ImprimirTotaisBaixo();
  void ImprimirTotaisRestantes();

  // ---- value columns, layout, printed lines (colunas.cpp) ----
  void PreencherColunasValor(TnClientDataSet* tabela);
  void AjustarLarguraColunas(int tipo, bool ultMovim, bool codReduz);
  void CriarCdsDados();
  void IncluirLinhaCdsDados(const TnClientDataSet* tabela);
  bool TemSaldoAnterior() const { return ATipoBalancete != 8; }
  bool TemDebitoCredito() const { return ATipoBalancete == 1 || ATipoBalancete == 2 || ATipoBalancete == 6; }
  bool TemMovimento() const { return ATipoBalancete != 1 && ATipoBalancete != 8; }
  bool TemPercentual() const { return ATipoBalancete == 7; }

  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }
  std::string Par(const std::string& n) const { return Report->GetParams()->GetValues(n); }

  // ---- parameters (the shared ones are fields of TParametrosBalancete) ----
  int ixCodigoEmpresa = -1, ixNomeEmpresa = -1;
  std::string FOldCodEmpAtiva;
  int ATipoBalancete = 0;
  int FTipoAssinaturaContador = 0, FTipoAssinaturaSocio = 0;
  int FTipoSaldoCtb = 0;
  int FTipoSaldoEmpresa = 0;
  bool FImprimeRec = false;
  int FModoFiliais = 0;
  int FModoSaldoZero = 0;

  // ---- objects of the run ----
  balancetes::TPaginaBalancete FPagina{&Report, balancetes::ConfigPaginaA()};
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  int32_t FCabecalhoLivro = 0;  // the header object of the book this prints inside ("pCabecalho"), 0 none
  std::unique_ptr<TnControleAssinaturas> FControleAssinatura;
  std::unique_ptr<TnDMPowerParam> FProvedor;
  TnClientDataSet* nClientDataSet = nullptr;  // the provider's result (owned by the provider)
  std::unique_ptr<TnClientDataSet> cdsDados;
  std::unique_ptr<TnClientDataSet> cdsTotalBaixo;
  std::unique_ptr<TnClientDataSet> cdsGruposOmitir;
  std::unique_ptr<TnClientDataSet> cdsDataUltMov;
  std::unique_ptr<TnApelidoEstab> ApelidoEstab;
  std::vector<std::string> lstClienteFornec;
  // The page header as defined, before the lines of a share were added
  // (-1 until they first are).
  int FAlturaCabecalho = -1, FTopoLinhaCabecalho = -1;

  // ---- fields of the provider's result, taken once per company (the
  // shared ones are TCamposBalancete's) ----
  TField* fSintFilial = nullptr;

  // ---- row state of a company ----
  balancetes::TCursorConta FCursor;
  std::string FGrupoUltimaLinha;  // first-level group of the last printed line ('' before the first)
  bool ContaComFiliais = false;
  std::string OldContaTotal;
  double BasePercentual = 0;
  double FPercentual = 0;         // the percentage shown by the line being built
};

}  // namespace nrw
