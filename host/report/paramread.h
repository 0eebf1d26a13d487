// Strict readers of a report's parameters, for modules and the units they
// share. Each reads the parameter's text (trimmed) and converts it; a text
// it cannot take raises EConvertError with the one refusal message of the
// system, the one `nrw` gives before a run (MensagemValorInvalido,
// host/report/paramcheck.h): "Valor inválido para "Rótulo" (pNome): 'valor'.
// <motivo>", the value cut at 60 characters and escaped, the parameter named
// by its label and name when the report declares it (by name otherwise).
//
// Where a report converts leniently (any text that is not a number gives the
// default), it says so at the call with InteiroOuPadrao.
#pragma once
#include <functional>
#include <string>

#include "host/core/dataset.h"
#include "host/core/rtl.h"
#include "host/report/definition.h"
#include "host/report/params.h"

namespace nrw {

// The parameter as its definition names it: the item's name and label when
// the store holds it, else `nome` alone.
TDefParam DefinicaoDoParametro(const TnpqPowerParam* params, const std::string& nome);

// Raises EConvertError with the refusal message of `nome` for `valor`.
[[noreturn]] void RecusarParametro(const TnpqPowerParam* params, const std::string& nome, const std::string& valor,
                                   const std::string& motivo);

// A whole number (32 bits); blank or anything else is refused.
int InteiroEstrito(const TnpqPowerParam* params, const std::string& nome);
// A whole number, `padrao` when blank; anything else is refused.
int InteiroEstrito(const TnpqPowerParam* params, const std::string& nome, int padrao);
// A whole number, `padrao` for a blank or any text that is not one (the
// lenient reading of StrToIntDef; nothing is refused).
int InteiroOuPadrao(const TnpqPowerParam* params, const std::string& nome, int padrao);

// A flag: the whole number is 1 (InteiroEstrito, so blank or a text that is
// not a number is refused; with `padrao`, a blank reads as `padrao`).
bool FlagEstrita(const TnpqPowerParam* params, const std::string& nome);
bool FlagEstrita(const TnpqPowerParam* params, const std::string& nome, int padrao);

// A number as the user writes it (LerNumero, host/report/paramcheck.h:
// "1.000" is refused as ambiguous), `padrao` when blank; anything else is
// refused.
double NumeroEstrito(const TnpqPowerParam* params, const std::string& nome, double padrao);

// A date (dd/mm/aaaa, a time after it accepted); blank or anything else is
// refused.
TDateTime DataEstrita(const TnpqPowerParam* params, const std::string& nome);
// A date, 0 when blank; anything else is refused.
TDateTime DataOpcional(const TnpqPowerParam* params, const std::string& nome);

// Refuses the calendar's first day (01/01/0001) for a date whose previous
// day the report reads (a balance brought forward); 0 (blank) passes.
void VerificarDiaAnterior(const TnpqPowerParam* params, const std::string& nome, TDateTime data);

// A parameter as a message quotes it beside the one refused: its label and
// name, then its text cut and escaped ("\"Data inicial\" (pDataInicial)
// '01/01/2024'").
std::string ParametroCitado(const TnpqPowerParam* params, const std::string& nome);

// Refuses a period that ends before it starts (`inicio` after `fim`, both
// read by the caller): the refusal of its end date `nomeFim` that names its
// start `nomeInicio` too, each with its text, the report's own words as the
// reason.
void VerificarOrdemDoPeriodo(const TnpqPowerParam* params, const std::string& nomeInicio, const std::string& nomeFim,
                             TDateTime inicio, TDateTime fim, const std::string& motivo);

// One of a list of options: the whole number read strictly, refused when it
// lies outside [minimo, maximo]; `aceitos` lists the accepted values for the
// message ("1 (Saldo), 2 (Débito), 3 (Crédito) e 4 (Movimento)").
int OpcaoEstrita(const TnpqPowerParam* params, const std::string& nome, int minimo, int maximo,
                 const std::string& aceitos);
// The same check on a value already read.
void VerificarOpcao(const TnpqPowerParam* params, const std::string& nome, int valor, int minimo, int maximo,
                    const std::string& aceitos);

// What `montar` makes of the parameter's trimmed text; an EConvertError it
// raises comes back as the refusal of the parameter, its text the reason.
std::string ConverterParametro(const TnpqPowerParam* params, const std::string& nome,
                               const std::function<std::string(const std::string&)>& montar);

// Classification groups ("1.1;3"): the dataset condition that includes
// (`tipo` 1) or excludes (2) them (Nrwutilapp::IncluiExcluiGruposClassif);
// a malformed list is refused.
std::string GruposClassifEstrito(const TnpqPowerParam* params, int tipo, const std::string& nome);
// The same check, the condition not needed.
void VerificarGruposClassif(const TnpqPowerParam* params, const std::string& nome);

// The in-memory table a caller hands over in a parameter by its handle
// ("pClientRefer", "pDados"; `nrw print --table`): the whole number read
// strictly (0 or blank: no table, nullptr) and resolved in the handle
// registry with a type check, never dereferenced. A handle that is not a
// live table is refused naming the parameter. The table stays the caller's:
// it is neither closed nor freed.
TnClientDataSet* TabelaDoParametro(const TnpqPowerParam* params, const std::string& nome);

}  // namespace nrw
