// The report class of the debit-and-credit trial balance, shared by the files
// of its module: nRptTrialBalanceCashFlow.cpp (run), movimento.cpp (the
// period's debits and credits from the entries, the chart rows and their
// merge), linhas.cpp (account lines and totals below).
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/books/utilmoeda.h"
#include "host/core/dataset.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/trial_balances/debit_credit_setup.h"
#include "reports/common/trial_balances/lines.h"

namespace nrw {

// Field references into the movement set, bound by name (the branch column
// only when branches are related).
struct TMapBalancete {
  TField *Conta = nullptr, *CodigoEstab = nullptr, *Debito = nullptr, *Credito = nullptr;
};

// Field references into the chart-row set (and, by the same positions, the
// table of totals below), bound by name.
struct TMapPlano {
  TField *ContaCtb = nullptr, *DescrConta = nullptr, *TipoConta = nullptr, *ClassifConta = nullptr,
         *CodEstab = nullptr, *SemSaldoMov = nullptr, *Debito = nullptr, *Credito = nullptr;
};

class TnRptTrialBalanceCashFlow : public TnrwBaseDll, private balancetes::TParametrosBalancete {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnRptTrialBalanceCashFlow() override;

  std::string Versao() override { return "[versao: 1.1.0.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject* Sender, TnpqParamItem* Param) override;

private:
  // ---- run (nRptTrialBalanceCashFlow.cpp) ----
  void CarregarParametros();
  void Configurar();
  void ImprimirEmpresa();
  void Liberar();

  // ---- balances from the entries (movimento.cpp) ----
  void VerificarMoedaFuncional(int empresa);
  bool IncluirZeramento() const;
  std::string MontarSQLMovimento() const;
  std::string MontarSQLPlanoContas() const;
  std::map<std::string, Variant> ValoresSQL(int empresa) const;
  void CarregarMovimento(int empresa);
  void CarregarPlanoContas(int empresa);
  void AtualizarDados(int empresa);

  // ---- lines and totals below (linhas.cpp) ----
  void ImprimirLinhas(int empresa);
  bool LinhaOmitida();
  std::string DescricaoLinha() const;
  void PreencherDebitoCredito(double debito, double credito);
  double ConverterValorMoeda(double valor) const;
  void ImprimirTotal(const std::string& chave, bool& primeiro, bool maiusculas, bool negrito);

  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }
  std::string Par(const std::string& n) const { return Report->GetParams()->GetValues(n); }

  // ---- parameters (the shared ones are fields of TParametrosBalancete) ----
  std::string FOldCodEmpAtiva;
  int FRelacionarFiliais = 0;
  int ixCodigoEmpresa = -1, ixNomeEmpresa = -1;

  // ---- company state ----
  bool FGerarSaldoMoedaFuncional = false;
  bool FImprimeRec = false;
  bool FTotalizadora = false;
  std::string FOldContaTotal;
  std::string FGrupoUltimaLinha;
  balancetes::TCursorConta FCursor;
  // Rate of the report currency on the final date; none when nothing converts.
  std::optional<Nutilmoeda_u::TnUtilCotacao> FCotacao;

  // ---- objects of the run ----
  balancetes::TPaginaBalancete FPagina{&Report, balancetes::ConfigPaginaA()};
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnApelidoEstab> FApelidoEstab;
  TnClientDataSet* cdsBalancete = nullptr;
  TnClientDataSet* cdsPlanoConta = nullptr;
  std::string FSqlBalancete, FSqlPlanoConta;  // the statements the two sets were opened with
  std::unique_ptr<TnClientDataSet> cdsTotalBaixo, cdsGruposOmitir, cdsDataUltMov;
  std::vector<std::string> FLstClienteFornec;
  TMapBalancete FMapBalancete;
  TMapPlano FMapPlano;
};

}  // namespace nrw
