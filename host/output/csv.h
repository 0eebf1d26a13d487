// Writes a table as CSV the way Brazilian spreadsheets read it: ";" between
// fields, amounts with "," decimals, dates dd/mm/yyyy, a header row of field
// names; a field holding ";", quotes or line breaks is quoted. Reads such a
// file back into an in-memory table.
#pragma once
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/output/table_columns.h"

namespace nrw {
void WriteCSV(TnClientDataSet& ds, std::ostream& out);
// The two halves of WriteCSV, for a table written a block of rows at a time:
// the header row, then the rows (in the current index's order) of each block.
// With `tipos`, each column name carries its kind ("VALOR:float"), so that
// reading the file back gives every column its kind even when all its values
// are blank.
void WriteCSVHeader(TnClientDataSet& ds, std::ostream& out, bool tipos = false);
void WriteCSVRows(TnClientDataSet& ds, std::ostream& out);

// Reads a ";"-separated file in the form WriteCSV writes into a new open
// table: the header names the columns, each optionally typed "NOME:tipo"
// (int, float, date, datetime, text). A column of `colunas` (matched by name
// or another spelling it declares, case ignored, and named as declared in
// the table) is read as its declared kind; any other column as its header
// says or, untyped, as the narrowest kind all its values read as (whole
// numbers, numbers with "," decimals, dates dd/mm/yyyy, dates with a time,
// else text). An empty value is Null (an empty text in a text column). A
// file that is not UTF-8 is read as code page 1252. Raises Exception naming
// `origem` (and the line and column where they can) for: a file in UTF-16,
// with a NUL byte, or whose lines mix UTF-8 and 1252; a header separated
// by "," or by tabs, a line ended by a lone CR, a repeated or unnamed column,
// an unknown kind, a row with another number of fields than the header, a
// value that is not of its column's kind (an amount beyond the cent
// included) or blank where its row may not leave it blank (TBrancoColuna),
// and, in one message, every column of `colunas` the file lacks that is not
// optional. `linhas`, when given, receives each record's line in the file.
std::unique_ptr<TnClientDataSet> ReadCSV(std::istream& in, const std::string& origem, std::vector<int>* linhas = nullptr,
                                         const std::vector<TColunaDeclarada>& colunas = {});

// "O arquivo ORIGEM não tem as colunas A, B e C, que o relatório lê."
std::string MensagemColunasAusentes(const std::string& origem, const std::vector<std::string>& nomes);

// Where `valor` stands in such a file: "linha L, coluna NOME" of the first
// record after the header holding a field equal to it; "" when none does.
std::string LocalizarNoCSV(std::istream& in, const std::string& valor);
}  // namespace nrw
