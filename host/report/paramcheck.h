// Checking a parameter's value before a module runs, as the parameter form's
// editors do: a flag is 0 or 1, an integer is a whole number in its range
// (32 bits at most), a date is a real date, a value with options is one of
// them, an interval reads as codes and ranges, and no text carries control
// characters or bytes that are not UTF-8. A refused value raises
// EConvertError with one line that names the parameter by its label and name
// (as `nrw describe` shows them) and shows at most the first 60 characters of
// the value, escaped (TextoParaMensagem).
//
// Blank values: a text, a date (an open period) and an int whose default is
// blank or that is declared "blank" may stay blank; a flag and any other int
// may not. Values that pass are handed to the module unchanged, so its own
// conversions keep working as before.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/report/definition.h"

namespace nrw {

// "\"Label\" (pName)", or "pName" without a label.
std::string NomeDoParametro(const TDefParam& param);

// A valid date written dd/mm/aaaa with its year whole: a report prints the
// date as it was typed, so "31/12/24" would head a balance sheet as such.
bool DataComAnoInteiro(const std::string& texto);

// A number as the user writes it (a parameter of kind "float", a number a
// provider reads from its parameters): "1234,56", "1.234,56", "1234.56",
// "-5", "33.3333333333333". A number is never read two ways: one point
// followed by exactly three digits, after one to three digits and with no
// comma ("1.000", "12.500"), is a thousands separator to one reader and a
// decimal point to another, so it is refused with the forms that say
// either ("1000" or "1.000,00"; "1,000"). Gives false and, in `motivo`,
// what to write when the text is no number or such a one.
bool LerNumero(const std::string& texto, double& valor, std::string& motivo);

// Raises EConvertError when the value could not come from the form's editor.
void VerificarValorParametro(const TDefParam& param, const std::string& value);

// Raises EConvertError when a period the definition declares ("period-start"
// on its end date) is reversed or spans more months or years than the report
// shows. `valor` gives a parameter's current text by name; a blank or
// unreadable date leaves its period unchecked (the value check has its say).
void VerificarPeriodos(const std::vector<TDefParam>& params,
                       const std::function<std::string(const std::string&)>& valor);

// Raises EConvertError when `nome` is not one of the application's values a
// caller may set for a run (nrw --global) or `valor` could not be one of it:
// each has a kind and a range, checked as a parameter's value is, and the
// message names it the same way.
void VerificarValorGlobal(const std::string& nome, const std::string& valor);

// The message of a refused value: "Valor inválido para <nome>: '<valor>'. <motivo>"
std::string MensagemValorInvalido(const TDefParam& param, const std::string& value, const std::string& motivo);

}  // namespace nrw
