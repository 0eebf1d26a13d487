// Accounting routines of nKitLedger5, unit Nctbsfuncoes_u: the
// application's entry filter, account-group natures, classification levels
// and the re-totalling of title (synthetic) rows of a balance table.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/variant.h"

namespace nrw {
namespace Nctbsfuncoes_u {

// ---- the application's entry filter ------------------------------------------
//
// The user may switch on, for the whole application, a filter that leaves
// out of every figure the entries of some origins booked within a period.
// It lives in the application's value list (nDMDBXDataModel):
//   "gFiltroLctoCtbDataInicial", "gFiltroLctoCtbDataFinal"  the period, dd/mm/yyyy
//   "gFiltroLctoCtbOrigens"   the origin codes left out, separated by ";" or ","
// The filter is configured when both dates are valid dates and at least one
// origin is given. An entry is left out when its date lies within the period
// (both days included) and its origin code, upper case, is one of the codes.
inline constexpr const char* kFiltroDataInicial = "gFiltroLctoCtbDataInicial";
inline constexpr const char* kFiltroDataFinal = "gFiltroLctoCtbDataFinal";
inline constexpr const char* kFiltroOrigens = "gFiltroLctoCtbOrigens";

struct TnFiltroLctoCtb {
  bool Configurado = false;
  TDateTime DataInicial = 0, DataFinal = 0;
  std::vector<std::string> Origens;   // upper case, no blanks, no duplicates
};

// The filter as the value list holds it now (reversed dates are put in order).
TnFiltroLctoCtb LerFiltroLctoCtb();
// Writes (or, with an empty origin text, clears) the application's filter.
void DefinirFiltroLctoCtb(TDateTime dataInicial, TDateTime dataFinal, const std::string& origens);
void LimparFiltroLctoCtb();
// True when the filter is configured and leaves out entries that count in
// figures up to `data`, that is when its period begins on or before `data`.
bool FiltroLctoCtbAtivo(TDateTime data);
// Fills the filter's origin text (codes joined by ";") and puts the dates
// in order; leaves the dates as given when the filter has none of its own.
void CarregarFiltroLctoCtbAtivo(TDateTime& dataInicial, TDateTime& dataFinal, std::string& origens);
// SQL condition that leaves the filtered entries out, beginning with " and ",
// for an entry date column and an origin column; "" when the filter is not
// configured. Dates and codes are host-formatted literals.
std::string CondicaoFiltroLctoCtb(const TnFiltroLctoCtb& filtro, const std::string& colunaData,
                                  const std::string& colunaOrigem);

// ---- classifications -----------------------------------------------------------

// Number of "."-separated levels ("1.1.01" -> 3, "" -> 0).
int CountLevels(const std::string& classif);
// The group of a classification: its first digit 1..9; any other first
// character (or an empty text) counts as group 1.
int GrupoClassificacao(const std::string& classif);
// True when `classif` is `raiz` or lies under it ("1.1.01" under "1.1", not "1.10").
bool ClassifSubordinada(const std::string& classif, const std::string& raiz);
// A key whose text order is the classification order: level by level, a
// level of digits taken as a number ("2" before "10"), a level before the
// levels under it: "1" < "1.02.003" < "2" < "2.01.001" < "10" < "10.1".
std::string ChaveOrdemClassif(const std::string& classif);
// The classification order of two classifications (by their keys).
bool ClassifAntes(const std::string& a, const std::string& b);

// ---- group natures --------------------------------------------------------------

// Natures (1 debit, -1 credit) of the company's first-level groups, index 1..9
// (index 0 unused): CFGPLANOESPEC.NATURGRUPOn, or the group root's
// NATURSALDO when that is missing, or 1. One query for the configuration and
// one for the roots.
std::array<int, 10> NaturezasGrupos(int codigoEmpresa);
// The accounts of a company's chart that carry a nature of their own
// (PLANOESPEC.NATURSALDO not zero): 1 debit, -1 credit. An account's amount
// is expressed in this nature where it has one (a debit-nature deduction
// inside the credit group 3), else in its first-level group's.
struct TNaturezaPropria {
  int64_t Conta = 0;
  std::string Classif;
  int Natureza = 1;
};
std::vector<TNaturezaPropria> NaturezasProprias(int codigoEmpresa);
// The same as a variant array of nine integers, the group of first digit d
// at index d - 1.
Variant CriarNaturezaGrupos(int codigoEmpresa);
// The nature of the first-level group of an account. `cache` is a table the
// caller keeps for the run (created here when null, freed by the caller);
// it holds each asked company's group natures and account groups, loaded
// once per company. With an empty classification the account's own is
// looked up. Returns 1 (debit) or -1 (credit); 0 for an account the chart
// does not have when no classification is given.
int BuscarNaturezaGrupoCtb(TnClientDataSet*& cache, int codigoEmpresa, double contaCtb, const std::string& classif,
                           bool buscarClassificacao);

// ---- title rows ------------------------------------------------------------------

// Re-totals the title (synthetic) rows of a balance table from the analytic
// rows beneath them along the classification: every present amount column
// among SALDOANTERIOR, DEBITO, CREDITO, MOVIMENTO and SALDOATUAL of a title
// row becomes the sum of those of the analytic rows whose classification is
// the title's or lies under it. Works on the visible rows.
//   apenasAnaliticas   true: titles are summed from analytic rows only (the
//                      only mode: a title never adds another title);
//   campoFilial        branch column; "" finds CODIGOESTAB or CODESTAB. A
//                      title row of branch 0 takes, per account, the
//                      account's branch-0 row when it has one, else the sum
//                      of its branch rows (no double count); a title row of
//                      branch b takes the analytic rows of branch b;
//   nivelMinimo        titles with fewer levels are left as they are (0: all);
//   tipoTitulo         TIPOCONTA of the title rows (1);
//   atualizarSemSaldoMov  SEMSALDOMOV of a title row := 0 when anything
//                      beneath it has a balance or movement, else 1.
// Rows dated differently (DATASALDO, when present) are totalled apart.
// Raises EDatabaseError when CLASSIFCONTA or TIPOCONTA is missing.
void TotalizacaoContasTitulo(TnClientDataSet* ds, bool apenasAnaliticas = true, const std::string& campoFilial = "",
                             int nivelMinimo = 0, int tipoTitulo = 1, bool atualizarSemSaldoMov = true);

// ";"-separated codes of the analytic accounts selected by an interval text
// of account codes: an analytic account stands for itself, a synthetic one
// for every analytic account under it. Raises EConvertError for a malformed
// interval. An empty text selects nothing.
std::string PegarContasAnaliticas(int codigoEmpresa, const std::string& contas);

// The selection PegarContasAnaliticas makes, over chart rows the caller has
// read in classification order: the indexes of the analytic rows (TIPOCONTA
// other than 1) the interval text selects, in the rows' order.
struct TnContaPlano {
  int64_t Conta = 0;
  std::string Classif;  // trimmed
  int Tipo = 0;
};
std::vector<std::size_t> SelecionarContasAnaliticas(const std::vector<TnContaPlano>& plano, const std::string& contas);

}  // namespace Nctbsfuncoes_u
}  // namespace nrw
