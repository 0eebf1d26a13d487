// Reading the text parameters of the data providers (unit Nparametrosdp_u):
// strict conversions whose errors name the parameter, the open ends of a
// period, validated interval texts and the report behind "pReferReport".
#pragma once
#include <string>

#include "host/core/variant.h"
#include "host/report/params.h"

namespace nrw {

class TnrwReport;

namespace Nparametrosdp_u {

// The trimmed text of a parameter ('' when absent).
std::string Texto(const TnpqPowerParam& p, const char* nome);
// A flag: set when the text is the number 1; blank gives `padrao`.
bool Flag(const TnpqPowerParam& p, const char* nome, bool padrao);
// A whole number; blank gives `padrao`; anything else that is not a whole
// number raises Exception "Parâmetro "X" inválido: "texto".".
int Inteiro(const TnpqPowerParam& p, const char* nome, int padrao);
// A number in the Brazilian or plain form ("1.234,56", "1234.56"), never
// read two ways ("1.000" raises, LerNumero in host/report/paramcheck.h);
// blank gives `padrao`.
double Numero(const TnpqPowerParam& p, const char* nome, double padrao);

struct TnData {
  bool Informada = false;  // false: the period is open on that side
  TDateTime Valor = 0;
};
// A date "dd/mm/yyyy". Blank, and for an initial date any date of year 1
// ("01/01/0001"), leave that side open. Not a date: Exception naming the parameter.
TnData Data(const TnpqPowerParam& p, const char* nome, bool inicial);
// A date the provider cannot do without: blank raises Exception
// "Parâmetro \"<nome>\" não informado.".
TDateTime DataObrigatoria(const TnpqPowerParam& p, const char* nome);

// An interval text checked by the host's interval routine; a malformed one
// raises Exception naming the parameter. Returns the trimmed text.
std::string Intervalo(const TnpqPowerParam& p, const char* nome);

// The report behind "pReferReport" (a handle), or nullptr when the
// parameter is blank or 0. A number that is not a live report's handle
// raises Exception.
TnrwReport* Relatorio(const TnpqPowerParam& p, const char* nome = "pReferReport");

}  // namespace Nparametrosdp_u
}  // namespace nrw
