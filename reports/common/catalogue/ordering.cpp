#include "reports/common/catalogue/ordering.h"

#include "host/core/exception.h"
#include "host/core/rtl.h"

namespace nrw::catalogo {

namespace {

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
  while (inicio <= texto.size()) {
    std::size_t fim = texto.find(',', inicio);
    if (fim == std::string::npos) fim = texto.size();
    const std::vector<std::string> w = Palavras(texto.substr(inicio, fim - inicio));
    if (w.empty() || w.size() > 2) throw erro();
    const TColunaOrdenacao* achada = nullptr;
    for (const TColunaOrdenacao& c : colunas)
      if (SameText(w[0], c.Nome) || SameText(w[0], c.Sql)) achada = &c;
    if (!achada) throw erro();
    std::string item = achada->Sql;
    if (w.size() == 2) {
      if (SameText(w[1], "desc")) item += " desc";
      else if (!SameText(w[1], "asc")) throw erro();
    }
    sql += (sql.empty() ? "" : ", ") + item;
    inicio = fim + 1;
  }
  return sql;
}

}  // namespace nrw::catalogo
