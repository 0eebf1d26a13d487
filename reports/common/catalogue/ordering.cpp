/*
 * Handles a sort order twice: as SQL text built from a list of permitted columns, and as an
 * in-memory reordering of the rows already fetched. The same "order by" text can drive both, and
 * OrdemDaConsulta extracts it from a finished statement. The reordering copies the rows out, sorts
 * their indexes and reloads the dataset.
 */
#include "reports/common/catalogue/ordering.h"

#include <algorithm>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/core/variant.h"
#include "host/ledger/nctbsfuncoes.h"

namespace nrw::catalogo {

namespace {

// Runs of blanks count as one separator, so no empty word is returned and a blank text gives an
// empty list.
std::vector<std::string> Palavras(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!cur.empty()) out.push_back(cur), cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

std::string OrdenacaoPermitida(const std::string& texto, const std::vector<TColunaOrdenacao>& colunas,
                               const std::string& parametro) {
  std::string aceitas;
  // Joins the names for the messages: three columns A, B and C give "A, B ou C".
  for (std::size_t i = 0; i < colunas.size(); ++i)
    aceitas += (i == 0 ? "" : i + 1 == colunas.size() ? " ou " : ", ") + colunas[i].Nome;
  auto erro = [&]() {
    return Exception("Ordenação inválida em \"" + parametro + "\": '" + TextoParaMensagem(Trim(texto)) + "'. Use " + aceitas +
                     ", cada uma seguida ou não de \"desc\", separadas por vírgula.");
  };
  if (Trim(texto).empty())
    throw Exception("Informe a ordenação em \"" + parametro + "\": " + aceitas + ", seguida ou não de \"desc\".");

  std::string sql;
  std::size_t inicio = 0;
  // The "<=" lets a trailing comma produce one last empty item, which is then refused: for "A,"
  // the second pass starts at 2, the text's size.
  while (inicio <= texto.size()) {
    std::size_t fim = texto.find(',', inicio);
    if (fim == std::string::npos) fim = texto.size();
    const std::vector<std::string> w = Palavras(texto.substr(inicio, fim - inicio));
    if (w.empty() || w.size() > 2) throw erro();
    const TColunaOrdenacao* achada = nullptr;
    for (const TColunaOrdenacao& c : colunas)
      if (SameText(w[0], c.Nome) || SameText(w[0], c.Sql)) achada = &c;
    if (!achada) throw erro();
    // Only the list's own SQL text is copied, never the typed word; this keeps foreign text out of
    // the statement.
    std::string item = achada->Sql;
    if (w.size() == 2) {
      // "asc" is accepted but not written, being the SQL default.
      if (SameText(w[1], "desc")) item += " desc";
      else if (!SameText(w[1], "asc")) throw erro();
    }
    sql += (sql.empty() ? "" : ", ") + item;
    inicio = fim + 1;
  }
  return sql;
}

// The last "ORDER BY" is used, so one inside an earlier subquery is passed over. The position
// found in the uppercase copy is applied to the original, and 8 is the length of the keyword.
std::string OrdemDaConsulta(const std::string& sql) {
  const std::string maiusculas = UpperCase(sql);
  const std::size_t p = maiusculas.rfind("ORDER BY");
  return p == std::string::npos ? std::string() : sql.substr(p + 8);
}

void OrdenarComoLeitor(TnClientDataSet* ds, const std::string& ordemSql, const std::vector<std::string>& classificacoes) {
  if (!ds) return;
  struct TColuna {
    int Campo;
    bool Desc;
    int Chave;  // index of the row's classification key, -1 for a plain column
  };
  std::vector<TColuna> colunas;
  int nChaves = 0;
  std::size_t inicio = 0;
  while (inicio <= ordemSql.size()) {
    std::size_t fim = ordemSql.find(',', inicio);
    if (fim == std::string::npos) fim = ordemSql.size();
    const std::vector<std::string> w = Palavras(ordemSql.substr(inicio, fim - inicio));
    inicio = fim + 1;
    // Unlike OrdenacaoPermitida, empty items are skipped here, so an empty order leaves the
    // dataset untouched.
    if (w.empty()) continue;
    std::string nome = w[0];
    if (std::size_t ponto = nome.rfind('.'); ponto != std::string::npos) nome = nome.substr(ponto + 1);
    TField* f = ds->FindField(nome);
    if (!f) continue;  // a sort column the result does not carry
    const bool classif = std::any_of(classificacoes.begin(), classificacoes.end(),
                                     [&](const std::string& c) { return SameText(c, nome); });
    // Key slots are numbered in column order, the same order in which the row loop pushes the
    // keys; the two must stay in step. With a plain column followed by a classification, Chave is
    // -1 and then 0.
    colunas.push_back({f->Index(), w.size() > 1 && SameText(w[1], "desc"), classif ? nChaves++ : -1});
  }
  if (colunas.empty()) return;

  // Filter and index go first so that the walk copies every row in natural order; a row hidden by
  // the filter would be lost when the dataset is emptied. The filter is still off on return.
  ds->SetFiltered(false);
  ds->SetIndexFieldNames("");
  const int n = ds->FieldCount();
  std::vector<std::vector<Variant>> linhas;
  linhas.reserve(std::size_t(ds->RecordCount()));
  // Classification keys are made once per row, not once per comparison.
  std::vector<std::vector<std::string>> chaves;
  if (nChaves > 0) chaves.reserve(std::size_t(ds->RecordCount()));
  for (ds->First(); !ds->Eof(); ds->Next()) {
    std::vector<Variant> l(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) l[std::size_t(i)] = ds->CurrentValue(i);
    if (nChaves > 0) {
      std::vector<std::string> k;
      k.reserve(std::size_t(nChaves));
      for (const TColuna& c : colunas)
        if (c.Chave >= 0) {
          const Variant& v = l[std::size_t(c.Campo)];
          // A null classification gets the empty key and so comes first in ascending order.
          k.push_back(v.IsNull() ? std::string() : Nctbsfuncoes_u::ChaveOrdemClassif(Trim(v.AsString())));
        }
      chaves.push_back(std::move(k));
    }
    linhas.push_back(std::move(l));
  }
  auto comparar = [](const Variant& a, const Variant& b) {
    if (a.Type() == VarType::String && b.Type() == VarType::String) return AnsiCompareStr(a.AsString(), b.AsString());
    return Variant::Compare(a, b);
  };
  std::vector<std::size_t> ordem(linhas.size());
  for (std::size_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
  // Indexes are sorted instead of rows, so linhas and chaves stay aligned. The stable sort keeps
  // fully equal rows in their fetched order.
  std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
    for (const TColuna& c : colunas) {
      int r;
      if (c.Chave >= 0) {
        const std::string& ka = chaves[a][std::size_t(c.Chave)];
        const std::string& kb = chaves[b][std::size_t(c.Chave)];
        r = ka < kb ? -1 : (kb < ka ? 1 : 0);
      } else {
        r = comparar(linhas[a][std::size_t(c.Campo)], linhas[b][std::size_t(c.Campo)]);
      }
      // Both directions use a strict comparison and ties fall through to the next column, as
      // std::stable_sort requires.
      if (r != 0) return c.Desc ? r > 0 : r < 0;
    }
    return false;
  });
  ds->EmptyDataSet();
  ds->BeginBulkLoad();
  // Each index occurs once in ordem, so no row is read again after being moved.
  for (std::size_t i : ordem) ds->BulkAppend(std::move(linhas[i]));
  ds->EndBulkLoad();
  ds->First();
}

}  // namespace nrw::catalogo
