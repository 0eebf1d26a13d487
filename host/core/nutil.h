// General routines the modules share: splitting, SQL and filter literals,
// rounding, interval filters typed by the user.
#pragma once
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/variant.h"

namespace nrw {

namespace Nutil {
// Parts of text split at sep. An empty text gives an empty list.
std::vector<std::string> StrToStrArray(const std::string& text, const std::string& sep);
// A safe SQL literal of the value as the field kind: numbers plainly (raises
// EConvertError when the value is not a number), dates as 'yyyy-mm-dd', text
// quoted with inner quotes doubled.
std::string ValorParaSQL(const Variant& value, TFieldType kind);
// A literal for a dataset filter: numbers plainly, text and dates quoted.
std::string ValorParaFiltro(const Variant& value, int kind);
// Value rounded half away from zero to that many decimals.
double RoundValor(double value, int decimals);
int ContarQtdeChar(const std::string& ch, const std::string& text, bool = false);
// The printed history of an entry: the standard history text, then the complement.
std::string MontarHist(const std::string& history, const std::string& complement);
// First letter of each word upper case, the rest lower ("janeiro / 2024" -> "Janeiro / 2024").
std::string CapitalizeCaption(const std::string& text);
// A variant as an integer: Null (or a text that is not a whole number) gives
// `def`; a number is truncated.
int VarToIntDef(const Variant& value, int def);
// The text with its accented Latin letters written without the accent
// ("Conta Contábil Ação" -> "Conta Contabil Acao"); other characters stay.
std::string LimparAcentuacao(const std::string& text);
// The text without its #0 characters (a text saved in a two-byte encoding
// read back byte by byte).
std::string LimparNull(const std::string& text);
}  // namespace Nutil

namespace Npqutil {
std::string RepeatChar(const std::string& ch, int count);
}  // namespace Npqutil

namespace Nutilinclusao {
// SQL condition from an interval the user typed: single codes and ranges
// separated by "," or ";" ("1,3-5,8"; "A-C" for text). `kinds` per field:
// 1 numeric, 2 text (a range "A-N" takes every text from "A" up to "N"
// and every text that begins with "N"). With several fields the condition applies to each field
// alike, joined by "or". With `appendFlag` the text begins with " and ".
// Values are checked (numbers must be numbers) and quoted, so the user's text
// can never change the statement: a bad entry raises EConvertError.
// An empty interval gives "".
std::string FilterInterval(const std::vector<std::string>& fields, const std::string& interval,
                           const std::vector<int>& kinds, bool appendFlag, int = 0);
}  // namespace Nutilinclusao

}  // namespace nrw
