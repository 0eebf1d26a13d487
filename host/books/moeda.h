// Currencies and their rates (nKitBooks5, unit Nutilmoeda_u): the rate of a
// currency on a date from the rate table COTACAO, the test of an outdated
// rate, and the conversion of an amount booked in reais into a currency.
//
// The ledger books every amount in reais. A currency's rate is the price of
// one unit of it in reais (US$ 1 = R$ 5,25), so an amount in reais is
// expressed in the currency by dividing it by the rate of the day.
//
// Which rate applies on a day depends on the currency's kind (MOEDA.TIPOCOTACAO):
//   1 (or empty)  daily: the rate of that day; a rate up to
//                 kDiasToleranciaCotacao days older still counts as current
//                 (weekends and holidays have no rate of their own);
//   2             monthly: the latest rate of the same month.
// When only an older rate exists, that rate is used and flagged Desatualizada;
// when the currency has no rate on or before the day, its first later rate
// is used, also flagged. A currency without any rate cannot convert.
#pragma once
#include <string>
#include <vector>

#include "host/core/variant.h"

namespace nrw {
namespace Nutilmoeda_u {

// The ledger's own currency. Code 0 ("no currency asked") means the same.
inline constexpr int kMoedaNacional = 1;
// Days a daily rate stays current after its own date.
inline constexpr int kDiasToleranciaCotacao = 3;

// True when amounts must be converted to be expressed in the currency (any
// code other than 0 and the national currency).
bool PrecisaConverter(int codigoMoeda);

enum class TnTipoCotacao { Diaria = 1, Mensal = 2 };

// The rate that applies on a day.
struct TnCotacao {
  bool Encontrada = false;     // the currency has a rate usable for the day
  TDateTime Data = 0;          // date of the rate used
  double Valor = 0;            // reais per unit of the currency
  bool Desatualizada = false;  // the rate used is not current for the day
};

// The rates of one currency, loaded with one query and searched in O(log n).
class TnTabelaCotacao {
public:
  // Loads the currency's kind (MOEDA) and all its rates (COTACAO) on the
  // current connection. Rows with an empty or non-positive rate are ignored.
  // Raises Exception "Moeda N não cadastrada." for an unknown currency.
  void Carregar(int codigoMoeda);
  bool Carregada() const { return FCarregada; }
  int CodigoMoeda() const { return FCodigoMoeda; }
  TnTipoCotacao Tipo() const { return FTipo; }
  const std::string& Nome() const { return FNome; }
  bool TemCotacao() const { return !FDatas.empty(); }

  // The rate that applies on the day (see the rules above).
  TnCotacao Cotacao(TDateTime data) const;
  // An amount in reais expressed in the currency at the rate of the day
  // (amount / rate), not rounded. `desatualizada`, when given, is set to
  // true when the rate used is outdated (never reset to false). Raises
  // Exception when the currency has no rate at all.
  double Converter(double valorReais, TDateTime data, bool* desatualizada = nullptr) const;
  // The inverse: an amount in the currency expressed in reais (amount x rate).
  double ConverterParaReais(double valorMoeda, TDateTime data, bool* desatualizada = nullptr) const;

private:
  bool FCarregada = false;
  int FCodigoMoeda = 0;
  TnTipoCotacao FTipo = TnTipoCotacao::Diaria;
  std::string FNome;
  std::vector<TDateTime> FDatas;   // ascending
  std::vector<double> FValores;
};

// One rate looked up with one query, for callers that need a single day.
TnCotacao BuscarCotacao(int codigoMoeda, TDateTime data);

// The company's functional-currency option (CFGIFRSCTB): whether it keeps
// its books also in a functional currency (VALORLCTOMOEDA of the entries and
// the zeroing entries of ZERAMENTOCTBMOEDA), which one, and since when.
struct TnOpcaoMoedaFuncional {
  bool UsaMoedaFuncional = false;
  int CodigoMoeda = 0;           // the functional currency
  TDateTime DataInicio = 0;      // first day kept in it (0 = no date set)
  bool AdotaIFRS = false;        // the company adopted IFRS
  TDateTime DataAdocaoIFRS = 0;  // date of the adoption (0 = none)
};
// Reads the company's row of CFGIFRSCTB; a company without one uses neither.
TnOpcaoMoedaFuncional LerOpcaoMoedaFuncional(int codigoEmpresa);
// True when the functional currency `codigoMoeda` is valid for the company
// over the whole period [dataInicial, dataFinal]: the company uses it, it is
// the asked currency, and the period does not begin before its start.
bool MoedaFuncionalValida(const TnOpcaoMoedaFuncional& opcao, int codigoMoeda, TDateTime dataInicial);

}  // namespace Nutilmoeda_u

class TnpqPowerParam;

// A currency code: 0 is the ledger's own currency, any other code must be
// registered (table MOEDA), else it is refused before the run: "Moeda N não
// cadastrada." as the reason. MoedaEstrita reads the whole number strictly
// (blank reads as 0); VerificarMoeda checks a code the report read itself.
int MoedaEstrita(const TnpqPowerParam* params, const std::string& nome);
void VerificarMoeda(const TnpqPowerParam* params, const std::string& nome, int codigo);

}  // namespace nrw
