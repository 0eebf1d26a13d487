// TnCtbDPGerarSaldoCtbIndividual: the balances of a company's accounts for a
// branch selection and a period, the provider behind the balance sheets,
// trial balances, statements, trackings and the budget, revenue, expense,
// ratio and audit reports.
//
// Parameters (text; names without regard to case) and their defaults:
//   pCodigoEmpresa              company (required)
//   pCodigoEstab                ""          branch interval ("1;3", "1-4"); "" = all branches
//   pDataInicial                "01/01/0001" first day; blank or year 1 = no lower bound
//   pDataFinal                  ""          last day; blank = no upper bound
//   pContaCtb                   ""          accounts (interval of reduced codes); "" = all. A
//                                           synthetic code lists that account with its subtree's
//                                           totals. Only the listed accounts come back.
//   pFiltrarContaCtb            "1"         accepted; "0" and "1" select alike
//   pClassifConta               ""          the account of that classification, then those under it
//   pCodigoHistCtb              ""          standard-history interval of the entries
//   pFiltroOrigemLcto           ""          entry origins to include, ";"-separated ("AI",
//                                           "LM;FP;"); "ZZ" includes the zeroing entries of the
//                                           functional currency; "" = every origin
//   pFiltroOrigemLctoExc        ""          entry origins to leave out, ";"-separated ("AI"); "SI"
//                                           leaves out the opening balances, "ZZ" the zeroing
//                                           entries; entries of every other origin, listed in
//                                           ORIGEMLCTOCTB or not, still count
//   pConsiderarFiltroLctoCtb    "1"         apply the application's entry filter
//   pMovimentoSemEncerramento   "0"         "1": DEBITO, CREDITO and MOVIMENTO leave out the
//                                           year-end closing entries (origin "EN"), which still
//                                           count in SALDOANTERIOR and SALDOATUAL, unless
//                                           pFiltroOrigemLcto names "EN": a closed year then shows
//                                           what it earned and spent, and its balances after closing
//   pTipoSaldoCtb               "0"         0 corporate; 1 fiscal (IFRS adjustments, origin "AI", left out)
//   pCodigoMoeda                "0"         0 or 1 = reais; the company's functional currency =
//                                           its functional amounts; another = converted at the daily rate
//   pGerarMoedaFuncionalEmReais "0"         "1": the functional amounts translated to reais
//   pCodigoIdioma               ""          language of DESCRCONTA (PLANOESPECIDIOMA); "" = the chart's
//   pRelacionarEstab            "0"         "1": besides each account's company row (CODIGOESTAB 0)
//                                           one row per branch with balance or movement
//   pTipoAgruparData            "0"         0 one row per account for the period (DATASALDO =
//                                           pDataFinal); 1 per account and day with movement;
//                                           2 per account and month of the period (DATASALDO =
//                                           first day of the month)
//   pTotalizarSintetica         "1"         synthetic rows carry their subtree's totals; "0" = no
//                                           synthetic rows
//   pListarContasMovimentoZero  "1"         "0" leaves out the rows with SEMSALDOMOV 1
//   pConsiderarEntraBalanco     "0"         "1": only accounts entering the balance sheet
//                                           (chart-cache code 1 or 10)
//   pValidarPeriodoIFRS         "0"         "1": an IFRS adopter's period may not begin before the adoption
//   pPercentualCotas            ""          a share (50 = half) of every amount: the exact product of
//                                           the percentage (as the text reads) and the whole cents,
//                                           the half cent away from zero (TParteCotas), taken of each
//                                           analytic account's figures; synthetic rows are the sums
//                                           of the shares under them. 0 is a share (every amount
//                                           nothing); "" and 100 = whole; beyond 0 to 100 refused
//   pInicioCotas                ""          with a share, a day on or before pDataInicial from which
//                                           the share is carried as a partner's book prints it:
//                                           SALDOANTERIOR is the share of the balance before that
//                                           day plus the share of each entry since, and DEBITO and
//                                           CREDITO the sums of each entry's share, so a run of
//                                           monthly periods opens each at the close the one before
//                                           printed; "" = the share of each figure whole
//   pContasCotasPorLancamento   ""          with pInicioCotas, the accounts (an interval, as pContaCtb)
//                                           whose movement is shared entry by entry, the others' each
//                                           run's figures whole and their balance carried month by
//                                           month: a partner's book names its cash accounts, whose
//                                           lines are the entries' shares, so that only their entries
//                                           are read one by one; "" = every account entry by entry
//   pCadeiaCotas                ""          with pInicioCotas, the handle of a TnCadeiaCotas the
//                                           caller keeps from one monthly run to the next: each run
//                                           starts from the balances it holds and leaves there its
//                                           own closing ones
//   pReferReport                ""          the report's handle: progress and cancel
//   pUsarSaldoArmazenado        "1"         "0" sums everything from the entries even when the
//                                           stored daily and monthly sums could serve
// Outputs (after each run): "pUsouValorCotacaoInvalida" and
// "pImplSaldoMoedaInvalida", "1" when an outdated rate was used or an opening
// balance had no amount in the currency, else "0".
//
// Result "nClientDataSet" (the same object for the provider's whole life; a
// filter or index a caller set on it stays across runs): CONTACTB,
// CLASSIFCONTA, TIPOCONTA (1 synthetic, 2 analytic), DESCRCONTA, DATASALDO,
// CODIGOESTAB (0 = company row), SALDOANTERIOR, DEBITO, CREDITO, MOVIMENTO,
// SALDOATUAL, SEMSALDOMOV (1 = neither balance nor movement), SINTFILIAL (1 on
// a company row whose account has balance or movement in more than one
// branch). Rows come in classification order, the company row before the
// branch rows. Amounts are signed by the nature of the account's first-level
// group: DEBITO and CREDITO are the period's sums; SALDOANTERIOR the balance
// before pDataInicial; MOVIMENTO = (DEBITO - CREDITO) x nature; SALDOATUAL =
// SALDOANTERIOR + MOVIMENTO (+ the closing entries' movement with
// pMovimentoSemEncerramento). Positive is the natural side of the group.
//
// Property "ExisteMovimento": the run found movement within the filters.
// Interrompido: the user cancelled in the report's progress display.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "host/core/object.h"
#include "host/core/rtl.h"
#include "host/providers/dmpowerparam.h"

namespace nrw {

// A partner's balances carried from one run of the provider to the next
// (a partner's book prints a trial balance after each month, each a run of
// its own): every account's share at the close of the last period run, so
// that the next month opens there instead of summing every entry's share
// since "pInicioCotas" again. The caller keeps it for a company and hands
// its handle ("pCadeiaCotas"); balances kept for another company, share or
// selection are not used.
class TnCadeiaCotas : public TObject {
public:
  std::string Chave;  // what the balances are of: company, share, branches, filters, first day
  TDateTime Dia = 0;  // the balances are those before this day; 0 none yet
  std::map<std::pair<int64_t, int>, int64_t> Saldos;  // (account, branch or company node) -> cents
};

class TnCtbDPGerarSaldoCtbIndividual : public TnDMPowerParam {
public:
  TnCtbDPGerarSaldoCtbIndividual();
  ~TnCtbDPGerarSaldoCtbIndividual() override;

  // Every parameter back to its default.
  void Inicializar() override;
  void Executar() override;
  Variant GetPropertyValue(const std::string& name) override;
  std::string ClassName() const override { return "TnCtbDPGerarSaldoCtbIndividual"; }

  bool ExisteMovimento() const { return FExisteMovimento; }
  // Statements the last run sent to the database, and whether its previous
  // balance came from the stored daily sums.
  int ConsultasUltimaExecucao() const { return FConsultas; }
  bool UsouSaldoArmazenado() const { return FUsouArmazenado; }
  // Whether whole months came from the monthly sums, and whether the
  // period's movement came from the stored sums instead of the entries.
  bool UsouSaldoMensal() const { return FUsouMensal; }
  bool MovimentoArmazenado() const { return FMovimentoArmazenado; }
  // Rows the balance statements of the last run returned (they grow with
  // accounts, branches and days, not with entries).
  int64_t LinhasLidasUltimaExecucao() const { return FLinhasLidas; }

private:
  void DefinirCampos();
  bool FExisteMovimento = false;
  int FConsultas = 0;
  bool FUsouArmazenado = false;
  bool FUsouMensal = false;
  bool FMovimentoArmazenado = false;
  int64_t FLinhasLidas = 0;
};

}  // namespace nrw
