// Sort orders typed by the user for a query's "order by": only the query's
// own sort columns are accepted, each optionally followed by "asc" or
// "desc", and they are mapped to fixed SQL text, so that the parameter can
// never add anything else to the statement.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "host/core/dataset.h"

namespace nrw::catalogo {

// One allowed column: the name the user may type (with or without the
// table alias) and the SQL text it stands for ("NOMEPESSOA", "P.NOMEPESSOA").
struct TColunaOrdenacao {
  std::string Nome;
  std::string Sql;
};

// Maps a list like "p.nomepessoa desc, CODIGOPESSOA" to "P.NOMEPESSOA desc, P.CODIGOPESSOA".
// A blank text, an unknown column, a wrong alias or anything after the
// direction raises Exception naming the parameter and the accepted columns.
std::string OrdenacaoPermitida(const std::string& texto, const std::vector<TColunaOrdenacao>& colunas,
                               const std::string& parametro);

// Puts the rows of a query result in the reader's order of an "order by"
// text built by OrdenacaoPermitida or written by the module
// ("P.NOMEPESSOA desc, P.CODIGOPESSOA"; aliases are dropped): texts as
// AnsiCompareStr orders them (base letter, then accent, then case), the same
// whichever database answered; other values by value; "desc" reverses a
// column. Rows equal on every column keep the database's order. The result
// keeps no index: its natural order is the new one.
// Columns the result does not carry are passed over. The columns named in
// `classificacoes` hold classifications and sort level by level with digits
// as numbers (Nctbsfuncoes_u::ChaveOrdemClassif: "2.01.001" before "10.1").
void OrdenarComoLeitor(TnClientDataSet* ds, const std::string& ordemSql,
                       const std::vector<std::string>& classificacoes = {});
// The "order by" list of a statement ('' when it has none).
std::string OrdemDaConsulta(const std::string& sql);

}  // namespace nrw::catalogo
