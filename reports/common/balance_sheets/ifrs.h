// Routines of the IFRS balance sheet: the dates that follow from a company's
// IFRS adoption date (the IFRS balance date of the third column and the
// dates the parameter form proposes) and the message for a company that has
// not adopted IFRS.
#pragma once
#include <string>

#include "host/core/variant.h"

namespace nrw::balanco {

// The date of the IFRS balances: the first day of the year of the day before
// the adoption (adoption 15/06/2010 -> 01/01/2010; 01/01/2010 -> 01/01/2009).
TDateTime DataSaldoIFRS(TDateTime dataAdocao);

// The dates the parameter form proposes for a company that adopted IFRS on
// `dataAdocao`: the last day of the adoption year as "pDataFinal" and the day
// before the first day of that year as "pDataBalancoAnt" (15/06/2010 ->
// 31/12/2010 and 31/12/2009). False (and nothing set) without an adoption
// date (0), so a company that has not adopted IFRS leaves the form's dates
// as they are.
bool DatasPropostasIFRS(TDateTime dataAdocao, TDateTime& dataFinal, TDateTime& dataBalancoAnt);

// "Empresa: 0001 <nome> -  Não possui a configuração da Adoção!  Para
// configurar acesse o menu "<menu>"": the error for a company without the
// IFRS adoption, naming the menu of the IFRS option.
std::string MensagemSemAdocaoIFRS(int codigoEmpresa, const std::string& nomeEmpresa);

}  // namespace nrw::balanco
