// Sort orders typed by the user for a query's "order by": only the query's
// own sort columns are accepted, each optionally followed by "asc" or
// "desc", and they are mapped to fixed SQL text, so that the parameter can
// never add anything else to the statement.
#pragma once
#include <string>
#include <utility>
#include <vector>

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

}  // namespace nrw::catalogo
