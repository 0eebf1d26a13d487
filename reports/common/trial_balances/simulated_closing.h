// The run of the two simulated-closing trial balances (per period and
// accumulated): for each company of the main query the balances of the
// period from the balance provider, the result groups of the chart closed
// into the company's profit or loss account in memory (nothing is posted),
// the synthetic accounts re-totalled, and one line per account with the
// opening balance, debit, credit and current balance; totals below on
// request, recognition and signatures. The per-period report shows the
// result-group accounts with their period movement closed (current balance
// zero) and hands the printed lines to the main query; the accumulated
// report carries the whole result (opening and movement) into the debit and
// credit of the profit or loss account and shows the result groups with
// their own balances.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/cabecalho.h"
#include "host/report/report.h"
#include "reports/common/trial_balances/debit_credit_setup.h"
#include "reports/common/trial_balances/lines.h"

namespace nrw::balancetes {

// The sums of the first-level rows of the result groups by group nature.
struct TSomasResultado {
  double AnteriorDevedora = 0, AnteriorCredora = 0;
  double MovimentoDevedora = 0, MovimentoCredora = 0;
  double AtualDevedora = 0, AtualCredora = 0;
};

// The amounts of one account row that the closing reads and writes.
struct TValoresConta {
  double SaldoAnterior = 0, Debito = 0, Credito = 0, Movimento = 0, SaldoAtual = 0;
};

// Group nature as the closing reads it: -1 credit, anything else debit.
inline bool NaturezaCredora(int natureza) { return natureza == -1; }

// Per period, opening part (step A): the opening sums' net added to the
// target's opening balance on the side of its nature; the current balance
// follows.
void FecharAnterior(TValoresConta& v, int natureza, const TSomasResultado& s);
// The movement part: per period the movement sums, accumulated the opening
// and movement sums together, added to the target's debit and credit (a
// negative side moved to the other side as its absolute value); the current
// balance follows from the opening balance on the side of the nature.
void FecharMovimento(TValoresConta& v, int natureza, const TSomasResultado& s, bool acumulado);
// Whether the profit account (True) or the loss account takes a part: the
// credit-nature sum less the debit-nature sum is not negative.
inline bool ContaLucroEscolhida(double credora, double devedora) { return credora - devedora >= 0; }
// The closed amounts of a result-group line (per period): opening 0, the
// period movement shown as a closing entry on the opposite side, so the
// current amount is zero when the movement is the net of debit and credit.
TValoresConta ValoresFechados(const TValoresConta& linha, int natureza);

// The run, shared by both modules.
class TnBalanceteSimulado : private TParametrosBalancete, private TCamposBalancete {
public:
  TnBalanceteSimulado(TnrwReport* report, TnClientDataSet* mainQuery, bool acumulado);
  ~TnBalanceteSimulado();
  void Executar();

private:
  void LerParametros();
  void Configurar();
  void ImprimirEmpresa();
  bool CarregarGruposResultado(int empresa);
  bool GrupoResultado(const std::string& classif) const;
  TValoresConta ValoresLinha() const;
  void Fechar(int empresa, double contaLucro, double contaPrejuizo);
  void GravarValores(const TValoresConta& v);
  void ImprimirLinhas(int empresa);
  bool LinhaOmitida();
  void PreencherValores(const TValoresConta& v, bool resultado);
  void ImprimirTotal(const std::string& chave, bool& primeiro, bool negrito);
  void IncluirTotalBaixo(const TValoresConta& v);
  void CriarCdsDados();
  void IncluirLinhaCdsDados(int conta, const std::string& classif, const TValoresConta& v);
  void DoBeforeSection(int secao);
  void Liberar();
  void Par(const std::string& n, const std::string& v);
  std::string Par(const std::string& n) const;

  TnrwReport* Report;
  TnClientDataSet* DataSet;
  const bool FAcumulado;

  int ixCodigoEmpresa = -1, ixNomeEmpresa = -1;

  // ---- objects of the run ----
  TPaginaBalancete FPagina;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> dmSaldo;
  TnClientDataSet* nClientDataSet = nullptr;  // owned by the provider
  TnClientDataSet* curGruposDemonst = nullptr;
  TnClientDataSet* cdsNaturezas = nullptr;
  std::unique_ptr<TnClientDataSet> cdsDados, cdsTotalBaixo, cdsGruposIncluir, cdsGruposOmitir, cdsDataUltMov;
  std::vector<std::string> lstClienteFornec;

  // ---- company state ----
  int FEmpresa = 0;
  std::array<bool, 10> FGrupos{};  // result groups by first digit
  TCursorConta FCursor;
  std::string FGrupoUltimaLinha;
  bool Impresso = false;
};

}  // namespace nrw::balancetes
