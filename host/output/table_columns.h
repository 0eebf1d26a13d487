// The columns a report reads from a caller's table (nrw print --table), as
// its definition declares them; read by ReadCSV (csv.h), listed by nrw
// describe. Kept apart from the reader so that the report definitions carry
// them without the reader's includes.
#pragma once
#include <string>
#include <vector>

namespace nrw {

// What a report reads from a column of a caller's table, as the definition
// of the parameter that receives the table declares it ("columns", see
// host/report/definition.h). The kind is what the report reads, whatever the
// file's header says; a value that is not of it would print as something
// else (an account cut to its last digits, a text sorted among the dates, a
// row left out), so it is refused where it stands.
enum class TTipoColuna {
  Texto,   // any text
  Valor,   // an amount: "-" or not, digits, "," and decimals, to the cent; within 9.999.999.999.999,99
  Saldo,   // a balance as the ledger writes it, a text the report prints as it stands: an amount
           // without sign, points between thousands allowed, at most two decimals, then D or C ("1.234,56D")
  Data,    // a day written dd/mm/aaaa (no time)
  Conta,   // an account code: a whole number of up to 9 digits
  Codigo,  // a code or an entry's key: a whole number of 32 bits
};

// Where a row may leave a column blank. A blank text is an empty text; a
// blank of another kind is no value, which a report would read as 0 (a
// branch "0000", an entry without a side) or leave out: such a column is
// filled on every row but where the definition says what a blank means
// there (a heading's or a balance's row has no date or key; an entry has
// one side; a management row one dimension).
enum class TBrancoColuna {
  Padrao,     // a text may be blank, another kind may not
  Nunca,      // "filled": no row may leave it blank
  Sempre,     // "blank": any row may
  ComOutra,   // "blank-with X": only a row where X is blank too
  SemOutra,   // "blank-unless X": only a row where X is filled (one of the two, at least)
};

struct TColunaDeclarada {
  std::string Nome;
  TTipoColuna Tipo = TTipoColuna::Texto;
  bool Opcional = false;  // the report reads it only when the file has it
  bool Empresa = false;   // the row's company, checked by the host against the one printed
  TBrancoColuna Branco = TBrancoColuna::Padrao;
  std::string Outra;      // the column X of blank-with and blank-unless
  // "also NAME": another spelling of the column that a file may use (the
  // one a report's export writes), read as this column.
  std::vector<std::string> OutrosNomes;
};
// The kind's name in a definition: "text", "amount", "balance", "date",
// "account", "code"; false for another name.
bool TipoColunaPorNome(const std::string& nome, TTipoColuna& tipo);
// What a value of the kind is, in the user's words ("data (dd/mm/aaaa)").
const char* DescricaoDoTipoColuna(TTipoColuna tipo);
// When a row may leave it blank, in the user's words, after its kind:
// ", em toda linha", ", em branco só onde CHAVELCTOCTB também está", ...;
// "" for a text that may be blank anywhere.
std::string DescricaoDoBranco(const TColunaDeclarada& coluna);

}  // namespace nrw
