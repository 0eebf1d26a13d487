// The currency controller the reports use (nKitBooks5): a currency's name,
// symbol and the sentence saying in which currency a report's values are
// expressed, its rate on a day and the conversion of amounts, on top of the
// rate table of host/books/moeda.h.
//
//   Nutilmoeda_u::ControleMoeda().DadosMoeda(code)    positions on a currency
//     .GetTextoValoresExpressosEmMoeda()               "pValoresExpressos"
//     .GetCotacao(date).ConverterValorEmMoeda(value)   an amount in reais in the currency
//   Nutilcotacao_u::ControleCotacao().DadosCotacao(code, date)
//     .ConverterValorEmMoeda(value)                    the same, positioned by currency and day
//
// Code 0 and the national currency (1) mean reais: nothing is converted.
#pragma once
#include <string>

#include "host/books/moeda.h"
#include "host/core/variant.h"

namespace nrw {
namespace Nutilmoeda_u {

// A currency's rate on one day, ready to convert amounts.
class TnUtilCotacao {
public:
  // Positions on the rate of the currency that applies on the day (the rules of
  // host/books/moeda.h). The rates of a currency are read once and kept while
  // the same database is open.
  TnUtilCotacao& DadosCotacao(int codigoMoeda, TDateTime data);

  int CodigoMoeda() const { return FCodigoMoeda; }
  TDateTime Dia() const { return FDia; }                 // the day asked for
  const TnCotacao& Cotacao() const { return FCotacao; }  // the rate used
  double Valor() const { return FCotacao.Valor; }
  bool Desatualizada() const { return FCotacao.Desatualizada; }

  // An amount in reais expressed in the currency (amount / rate); unchanged for
  // reais. Raises Exception "A moeda N (Nome) não possui cotação em dd/mm/yyyy."
  // when the currency has no rate at all.
  double ConverterValorEmMoeda(double valorReais) const;
  // The inverse (amount x rate).
  double ConverterValorEmReais(double valorMoeda) const;

private:
  friend class TnUtilMoeda;
  int FCodigoMoeda = 0;
  std::string FNome;
  TDateTime FDia = 0;
  TnCotacao FCotacao;
};

class TnUtilMoeda {
public:
  // Positions on the currency (0: reais) and returns the controller. Reads the
  // currency and its rates again at every call. Raises Exception "Moeda N não
  // cadastrada." for a code the database does not have.
  TnUtilMoeda& DadosMoeda(int codigoMoeda);

  int CodigoMoeda() const { return FCodigoMoeda; }
  bool Nacional() const { return !PrecisaConverter(FCodigoMoeda); }
  std::string GetNomeMoeda() const { return FNome; }      // "Dólar Americano"; "Real" for reais
  std::string GetSiglaMoeda() const { return FSigla; }    // "US$"; "R$" for reais
  // The symbol, or the name when the currency has none.
  std::string GetCifraOuSimbolo() const { return FSigla.empty() ? FNome : FSigla; }
  // "Valores expressos em Reais (R$)", "Valores expressos em Dólar Americano (US$)".
  std::string GetTextoValoresExpressosEmMoeda() const;
  // The rate of the positioned currency on the day.
  TnUtilCotacao GetCotacao(TDateTime data) const;
  // An amount in reais in the positioned currency at the rate of the day;
  // `desatualizada` is set when the rate used is outdated (never reset).
  double ConverterValorEmMoeda(double valorReais, TDateTime data, bool* desatualizada = nullptr) const;

private:
  int FCodigoMoeda = 0;
  std::string FNome = "Real";
  std::string FSigla = "R$";
  TnTabelaCotacao FTabela;
};

// The application's currency controller.
TnUtilMoeda& ControleMoeda();

// "Valores expressos em …" of the currency a report parameter names; an
// unknown currency is refused naming the parameter, with the parameter
// readers' message (moeda.h, VerificarMoeda).
std::string TextoValoresExpressosParametro(const TnpqPowerParam* params, int codigoMoeda,
                                           const std::string& parametro = "pCodigoMoeda");

}  // namespace Nutilmoeda_u

namespace Nutilcotacao_u {
// The application's rate controller.
Nutilmoeda_u::TnUtilCotacao& ControleCotacao();
}  // namespace Nutilcotacao_u

}  // namespace nrw
