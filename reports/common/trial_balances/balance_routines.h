// Routines the balance listings (accounting and management balances) and
// the charts of accounts with balances share: the nature that gives a
// balance its "D" or "C", the page title in the chosen currency, the date of
// a balance row, the lenient reading of their dates, the provider's
// notices per company and the copy of a balance table that the zero-balance
// test reads.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "host/core/dataset.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/params.h"
#include "host/report/report.h"

namespace nrw::balancetes {

// Natures (1 debit, -1 credit) of the company's first-level groups of cost
// centres (CFGCENTROCUSTO.NATURGRUPOn), index 1..9; a company without the
// row, or a group without a value, is debit.
std::array<int, 10> NaturezasCentros(int codigoEmpresa);

// The nature of a classification's group: the first character 1..9 picks
// its nature; any other first character ("0", a letter, nothing) is debit.
int NaturezaClassif(const std::array<int, 10>& naturezas, const std::string& classif);

// The page title: `base` alone for a blank currency code or "0", else
// `base` + " em " + the currency's NOMEMOEDA (nothing after " em " for a
// code without a MOEDA row). The code reaches SQL as a bound value; a code
// that is not a number has no row.
std::string TituloMoeda(const std::string& base, const std::string& codigoMoeda);

// The date of a balance row as "dd/mm/yyyy"; with `tipoCons` 2 (rows per
// month) the last day of the row's month. A null date gives "".
std::string DataSaldoTexto(const Variant& data, int tipoCons);

// A date parameter of the listings: 0 when blank or not a date.
TDateTime DataOuZero(TnpqPowerParam* params, const std::string& nome);

// The provider's notices after a company's run: an outdated exchange rate
// ("pUsouValorCotacaoInvalida") and an opening balance without an amount in
// the currency ("pImplSaldoMoedaInvalida"), each as the company code "0000",
// a blank, the company name and the notice text (kind 1).
void AvisosProvedorSaldo(TnrwReport* report, TnDMPowerParam* provedor, int codigoEmpresa, const std::string& nome);

// Refills `copia` (created on the first call) with every row of `origem`
// and gives it `origem`'s filter, so that the zero-balance test
// (Nrwutilapp::AvaliarContaSaldoZero) reads exactly the rows being printed.
void CopiarParaTesteZero(std::unique_ptr<TnClientDataSet>& copia, TnClientDataSet* origem);

// An account interval typed by the user as a dataset filter over
// CONTACTB ("" for a blank text); a malformed text ends the run with a
// message naming `nomeParametro`.
std::string FiltroContas(const std::string& intervalo, const std::string& nomeParametro);

}  // namespace nrw::balancetes
