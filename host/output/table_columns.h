// The columns a report reads from a caller's table (nrw print --table), as
// its definition declares them; read by ReadCSV (csv.h), listed by nrw
// describe. Kept apart from the reader so that the report definitions carry
// them without the reader's includes.
#pragma once
#include <string>

namespace nrw {

// What a report reads from a column of a caller's table, as the definition
// of the parameter that receives the table declares it ("columns", see
// host/report/definition.h). The kind is what the report reads, whatever the
// file's header says; a value that is not of it would print as something
// else (an account cut to its last digits, a text sorted among the dates, a
// row left out), so it is refused where it stands.
enum class TTipoColuna {
  Texto,   // any text
  Valor,   // an amount: "-" or not, digits, "," and decimals; within 9.999.999.999.999,99
  Saldo,   // a balance as the ledger writes it, a text the report prints as it stands:
           // an amount with points between thousands allowed, then D or C or nothing ("1.234,56D")
  Data,    // a day written dd/mm/aaaa (no time)
  Conta,   // an account code: a whole number of up to 9 digits
  Codigo,  // a code or an entry's key: a whole number of 32 bits
};
struct TColunaDeclarada {
  std::string Nome;
  TTipoColuna Tipo = TTipoColuna::Texto;
  bool Opcional = false;    // the report reads it only when the file has it
  bool Preenchida = false;  // no row may leave it blank (a row the report would drop or misplace)
  bool Empresa = false;     // the row's company, checked by the host against the one printed
};
// The kind's name in a definition: "text", "amount", "balance", "date",
// "account", "code"; false for another name.
bool TipoColunaPorNome(const std::string& nome, TTipoColuna& tipo);
// What a value of the kind is, in the user's words ("data (dd/mm/aaaa)").
const char* DescricaoDoTipoColuna(TTipoColuna tipo);

}  // namespace nrw
