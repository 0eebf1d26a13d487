// The balance engine behind the accounting providers (unit
// Ncalculosaldoctb_u): the debits and credits of a company's accounts over a
// period and their balance before it, with a constant number of set-based
// queries whatever the number of accounts, days or entries.
//
// Sources:
//   - LCTOCTB, the entries: the period's movement, always; the balance before
//     the period when a filter needs the entries themselves (see below);
//   - SALDOCTB, the stored balances: its rows of kind "LN" are the daily sums
//     of the entries, kept in step with them; its other rows mirror the
//     opening balances and are not read;
//   - SALDOIMPLANTADO, the opening balances (implanted when the books moved
//     to this ledger), in the national currency and possibly in others.
//     Those dated before the period make part of the previous balance; those
//     within it count as movement of their day;
//   - ZERAMENTOCTBMOEDA, the zeroing entries of the functional currency, in
//     the functional-currency modes.
//   - SALDOCTBMENSAL, the monthly sums of those daily sums. Triggers on
//     LCTOCTB keep both in step with every write (db/stored_sums.h), so
//     every month is complete.
// The previous balance is read from the stored sums when nothing asks
// for the entries themselves (no history or origin filter, no active entry
// filter that reaches before the period, corporate balance kind, amounts in
// reais or converted from reais); otherwise it is summed from the entries,
// on SQLite in the same statement as the period's movement when that comes
// from the entries too.
// Stored sums are read only when they hold the company's entries
// (SomasArmazenadasCobrem).
// In reais, with monthly sums, whole months come from them and only the days
// of a month cut by the period from the daily sums; the period's movement
// then comes from the stored sums too when no entry filter is active and the
// days need not be kept apart. Every way gives the same figures; the stored
// sums read one row per account (and branch) and day or month instead of
// one per entry.
//
// Amounts are kept in whole cents (int64), debit positive, so that every sum
// is exact and totals add up at every level.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/variant.h"
#include "host/report/params.h"

namespace nrw {
class TParteCotas;
namespace Ncalculosaldoctb_u {

// How amounts are expressed.
enum class TnModoValor {
  Reais,             // as booked
  Conversao,         // converted from reais at the daily rate of the currency
  Funcional,         // in the company's functional currency (VALORLCTOMOEDA and zeroing entries)
  FuncionalEmReais,  // the functional-currency amounts translated to reais at the daily rate
};

struct TnConfigSaldo {
  int CodigoEmpresa = 0;
  bool TemDataInicial = false;     // false: no lower bound
  TDateTime DataInicial = 0;
  bool TemDataFinal = false;       // false: no upper bound
  TDateTime DataFinal = 0;
  std::string CodigoEstab;         // branch interval text ("" = all)
  std::string CodigoHistCtb;       // history interval text ("" = all)
  std::string FiltroOrigemLcto;    // origins to include, ";"-separated ("ZZ" = zeroing entries); "" = all
  std::string ExcluirOrigemLcto;   // origins to leave out, ";"-separated ("SI" = opening balances,
                                   // "ZZ" = zeroing entries); entries of any other origin still count
  bool ConsiderarFiltroLctoCtb = true;  // apply the application's entry filter
  bool MovimentoSemEncerramento = false;  // the period's year-end closing entries (origin "EN")
                                          // also given apart (TnResultadoSaldo::Encerramentos)
  int TipoSaldoCtb = 0;            // 0 corporate; 1 fiscal: IFRS adjustments (origin "AI") left out
  int CodigoMoeda = 0;             // 0 or 1: reais
  bool GerarMoedaFuncionalEmReais = false;
  bool UsarSaldoArmazenado = true; // false forces the previous balance from the entries
  bool PorFilial = false;          // keep branches apart
  bool PorDia = false;             // keep the days of the period apart
  bool PorMes = false;             // keep the months of the period apart (days of a month may merge)
  bool SomenteSaldoAnterior = false;  // no period movement wanted
  bool RestringirContas = false;   // only the accounts of Contas
  int MesFinalMensal = -1;         // last month (yyyymm) read from the monthly sums, 0 = none,
                                   // kTodosOsMeses = all; -1: all when the database has them
  std::vector<int64_t> Contas;     // accounts whose amounts are wanted (any order)
  // A share taken of each entry by itself (a partner's book, which prints
  // the share of every entry): each amount of the period's movement (an
  // entry, a closing or zeroing entry, an opening balance dated within the
  // period) is shared before it is summed, so that an account's debits are
  // the sum of its entries' shares. The movement then comes from the
  // entries, never from the stored sums. The balance before the period
  // stays whole. nullptr: every amount whole.
  const TParteCotas* CotasPorLancamento = nullptr;
  // With CotasPorLancamento, the accounts whose movement is shared entry by
  // entry (a partner's book's cash accounts, whose lines are the entries'
  // shares); every other account's movement then comes whole, from the
  // stored sums where they serve, for the caller to share. Only these
  // accounts' entries are read one by one. nullptr: every account's.
  const std::set<int64_t>* ContasPorLancamento = nullptr;
  // The balance before the period is not read (a caller that carries it
  // from an earlier run): Anteriores stays empty.
  bool SemSaldoAnterior = false;
};

// Reads the parameters every balance run shares: the company (required), the
// period (checked), branches, origins, the application's entry filter, the
// balance kind, the currency and the functional-currency option.
TnConfigSaldo LerConfigSaldo(const TnpqPowerParam& p);

// Movement of an account (in a branch, on a day) within the period.
struct TnMovimento {
  int64_t Conta = 0;
  int Filial = 0;      // 0 unless PorFilial
  int32_t Dia = 0;     // day serial (TDateTime) with PorDia; with PorMes a day of the month
                       // (its first day when it came from the monthly sums); else 0
  int64_t Debito = 0;  // cents
  int64_t Credito = 0;
};

// Balance of an account (in a branch) before the period, debit positive.
struct TnSaldoAnterior {
  int64_t Conta = 0;
  int Filial = 0;
  int64_t Saldo = 0;   // cents
};

struct TnResultadoSaldo {
  TnModoValor Modo = TnModoValor::Reais;
  int MoedaConversao = 0;                // the currency whose rates were used (0: none)
  std::vector<TnMovimento> Movimentos;   // ordered by (Conta, Filial, Dia)
  std::vector<TnSaldoAnterior> Anteriores;  // ordered by (Conta, Filial)
  // With MovimentoSemEncerramento: the part of Movimentos that the year-end
  // closing entries make, keyed as Movimentos, ordered by (Conta, Filial, Dia).
  std::vector<TnMovimento> Encerramentos;
  bool ExisteMovimento = false;          // an entry (or opening balance) lies in the period
  bool CotacaoDesatualizada = false;     // an outdated rate was used
  bool ImplantadoSemMoeda = false;       // an opening balance had no amount in the currency
  bool UsouSaldoArmazenado = false;      // the previous balance came from the stored sums
  bool UsouSaldoMensal = false;          // whole months came from the monthly sums
  bool MovimentoArmazenado = false;      // the period's movement came from the stored sums
  bool SomasNaoConferem = false;         // the stored sums did not hold the entries: not read
  int Consultas = 0;                     // statements run (for the tests of the query count)
  int64_t LinhasLidas = 0;               // rows the statements returned
};

// The amount mode a configuration asks for (reads the company's
// functional-currency option when a currency is involved).
TnModoValor DecidirModo(const TnConfigSaldo& cfg, int* moedaTaxas);

// The month value that stands for every month of the monthly sums.
inline constexpr int kTodosOsMeses = 999912;
// Whether the database has the monthly sums (SALDOCTBMENSAL).
bool TemSaldoMensal();

// Whether the stored sums of a company hold its entries as they stand. The
// triggers on the entries keep, per company, the totals of the sides the
// sums should hold; triggers on the daily and monthly tables keep beside
// them the totals those tables do hold (SALDOCTBTOTAL). A table of sums
// emptied or changed by hand, a trigger missing or disabled (entries written
// without it), or a database without these totals fail, and the balances are
// then read from the entries. One row and the catalogue, whatever the number
// of entries; asked once per snapshot and company.
bool SomasArmazenadasCobrem(int empresa);

// Runs the engine. Raises Exception naming the parameter for a malformed
// interval text, and the data layer's errors.
TnResultadoSaldo CalcularSaldos(const TnConfigSaldo& cfg);

// For a run over every account (no RestringirContas): refuses the first
// account of the sums that the company's chart does not hold (`noPlano`
// false), naming the row that brought it (Zhsfuncoes_u::
// RecusarContaForaDoPlano); a report would leave its amounts out of every
// line and total.
void ConferirContasDoPlano(const TnResultadoSaldo& r, int empresa, const std::function<bool(int64_t)>& noPlano);

// Columns of an entry table for CondicaoLancamentos.
struct TnColunasLcto {
  std::string Data, Estab, Hist, Origem;
};
// The conditions (each beginning with " and ") that admit an entry under the
// configuration: branch and history intervals, fiscal balance kind, the
// application's entry filter and, unless `zeramento` (the zeroing entries,
// which "ZZ" takes whole), the origin inclusion and exclusion. Host-formatted literals only.
std::string CondicaoLancamentos(const TnConfigSaldo& cfg, const TnColunasLcto& col, bool zeramento);
// True when the configuration's origin text admits the zeroing entries.
bool IncluiZeramento(const TnConfigSaldo& cfg);

// The origin of the year-end closing entries, which bring every result
// account back to zero at the end of a closed year.
inline constexpr const char* kOrigemEncerramento = "EN";
// Whether an origin text (";" or "," separated, codes optionally quoted)
// names the origin `origem`, in any letter case.
bool OrigemNomeada(const std::string& filtro, const std::string& origem);

// The SQL condition of an origin-inclusion text on a column ("" when the
// text lists no entry origin), and whether it asks for the zeroing entries.
std::string CondicaoOrigens(const std::string& filtro, const std::string& coluna, bool* incluiZeramento);
// The SQL condition of an origin-exclusion text on a column: entries whose
// origin is listed are left out, entries without an origin stay ("" when the
// text lists no entry origin). `excluiZeramento` and `excluiImplantados` tell
// whether "ZZ" (the zeroing entries) and "SI" (the opening balances) are listed.
std::string CondicaoOrigensExcluidas(const std::string& filtro, const std::string& coluna, bool* excluiZeramento,
                                     bool* excluiImplantados);

// Amount text of a balance by the "D"/"C" convention of the group nature:
// debit-positive cents -> ("1.234,56D", "") or ("", "1.234,56C"); a zero
// balance takes the side of the nature.
void TextoSaldo(int64_t saldoDevedor, int natureza, std::string& textoDeb, std::string& textoCred);

// The company's chart, one query: CONTACTB, CLASSIFCONTA, DESCRCONTA (in the
// language `idioma` where the chart has a description in it; 0 the chart's
// own), TIPOCONTA, then `colunas` (", P.SITUACAOCONTA", over the chart P).
std::unique_ptr<TnClientDataSet> ConsultarPlano(int empresa, int idioma, const std::string& colunas = "");

}  // namespace Ncalculosaldoctb_u
}  // namespace nrw
