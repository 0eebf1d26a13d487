// The budget computation (unit Ncalculoorcamento_u) behind the budget
// providers: for one company, the budget of a run of whole months set
// against the actual movement of a period, per budget type and account, and
// per branch when asked, with a constant number of set-based statements.
//
// Budget: the sums of ORCAMENTOCTB (accounting accounts) or ORCAMENTOGER
// (management accounts: only the cost centres selected), of the budget types
// asked (none named: every type with a budget in the months), of the months
// from the first budget month to the last one, of the branches of the
// branch interval.
// Signs: every amount of an account, budget and actual, is in the account's
// own nature (PLANOESPEC.NATURSALDO; its group's when it has none), positive
// on its natural side: a stored budget is read as typed, the actual is
// (debit - credit) x nature. A synthetic account's sums turn each amount
// under it to its own nature, so a debit-nature deduction inside a credit
// group reduces the group's total on both sides.
// Actual: the period's movement, without the year-end closing entries
// (origin "EN", which would empty the result accounts), from the balance engines:
// Ncalculosaldoctb_u over the entries (LCTOCTB) for accounting accounts,
// Ncalculosaldoger_u over the management parts (LCTOGER) of the selected
// centres for management accounts.
// Accounts: the analytic accounts of the selection that have a budget of a
// type asked or movement in the period, among those of the result groups
// (CFGPLANOESPEC.TIPOGRUPOn 3) for accounting accounts, or those under
// cost-centre control (PLESPECCENCUS) for management accounts, plus any
// account with a budget; every synthetic account above them. An account with
// neither budget nor movement gives no row.
// Rows: per budget type, in chart order (classification level by level with
// digits as numbers), each account's company row (branch 0) followed, when
// branches are kept apart, by one row per branch with budget or movement.
// A synthetic row carries the sums of the analytic rows under it, a company
// row the sums of its branch rows. SALDO = REALIZADO - ORCADO; PERCENTUAL is
// recomputed on every row (never summed), see PercentualRealizado.
// Conversion: with a currency that is not reais, the actual amounts come
// converted at the daily rates as the balance engines convert them, and each
// month's budget at the rate of that month's last day; an outdated rate sets
// CotacaoDesatualizada.
// Month by month (PorMes): the same single pass, its sums kept apart by
// month; budget month i (from the first budget month) is set against actual
// month i (from the month of RealizadoInicial; the actual period's days,
// RealizadoInicial to RealizadoFinal, are kept: a cut first or last month
// counts only its days within the period), and
// each month's rows (Mes i) are those a run for that month alone gives, or,
// with Acumulado, a run from the first months up to month i.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/variant.h"

namespace nrw {
namespace Ncalculoorcamento_u {

struct TnConfigOrcamento {
  int CodigoEmpresa = 0;
  bool Gerencial = false;          // management accounts (ORCAMENTOGER, LCTOGER)
  std::string CodigoEstab;         // branch interval ("" = all)
  std::string ContaCtb;            // account interval ("" = all)
  std::string ClassifConta;        // accounts of that classification and under it ("" = all)
  std::vector<std::string> GruposConta;   // only the analytic accounts of these classifications
                                          // and under them (none: every account)
  std::string CodigoCentroCusto;   // management: centre interval ("" = all)
  std::string ClassifCentro;       // management: centres of that classification and under it
  std::vector<std::string> GruposCentro;  // management: only the centres of these classifications
                                          // and under them (none: every centre)
  std::string Tipos;               // budget types asked (interval text "1", "1;3", "1-2"); "" = all.
                                   // One type named is listed even without a budget row; otherwise
                                   // the types are those with a budget in the months
  TDateTime OrcadoInicial = 0;     // a day of the first budget month
  TDateTime OrcadoFinal = 0;       // a day of the last budget month
  TDateTime RealizadoInicial = 0;  // first day of the actual period
  TDateTime RealizadoFinal = 0;    // last day of the actual period
  bool PorFilial = false;          // branch rows too
  int CodigoMoeda = 0;             // 0 or 1 reais; another converts
  bool ConsiderarFiltroLctoCtb = true;
  int Idioma = 0;                  // language of the account descriptions (0 the chart's)
  bool PorMes = false;             // rows for each budget month apart (see above)
  bool Acumulado = false;          // PorMes: each month's amounts from the first month on
};

struct TnLinhaOrcamento {
  int TipoOrcamento = 0;
  int Mes = 0;                     // PorMes: rank of the budget month (0 the first), else 0
  int Id = 0;                      // the account's position in chart order (shared by its branch rows)
  int64_t Conta = 0;
  int TipoConta = 2;               // 1 synthetic, 2 analytic
  std::string Classif, Descr;
  int Filial = 0;                  // 0 the company row
  std::string Apelido;             // branch nickname (branch rows)
  int QtdFiliais = 0;              // company row: how many branch rows follow
  double Orcado = 0, Realizado = 0, Saldo = 0, Percentual = 0;
};

struct TnResultadoOrcamento {
  std::vector<TnLinhaOrcamento> Linhas;  // by month, then type, then chart order
  int Meses = 1;                          // months listed (PorMes), else 1
  bool CotacaoDesatualizada = false;
  bool ImplantadoSemMoeda = false;
  int Consultas = 0;
};

// The percentage of the budget reached: RoundValor(realizado / orcado x 100,
// 2) when both are above 0; 100 when only the actual amount is; else 0.
double PercentualRealizado(double orcado, double realizado);

TnResultadoOrcamento CalcularOrcamento(const TnConfigOrcamento& cfg);

}  // namespace Ncalculoorcamento_u
}  // namespace nrw
