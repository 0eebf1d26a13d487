/*
 * Turns the coded columns of definition lines into texts, checks the origins and the sort order a
 * user typed, and reads the lines themselves. The typed texts are parsed strictly: what is not
 * recognised raises a message quoting it, and typed text does not reach the SQL order. The line
 * reader holds one chart's rows at a time and narrows them to a definition by a key range, so
 * callers should ask for definitions grouped by chart.
 */
#include "reports/common/catalogue/definition_lines.h"

#include <utility>

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "reports/common/catalogue/ordering.h"

namespace nrw::catalogo {

std::string TextoTipoSaldo(int tipoSaldo, bool mediaPeriodo) {
  switch (tipoSaldo) {
    case 1:
      return "Saldo Anterior";
    case 2:
      return "Movimento";
    case 3:
      return "Débito";
    case 4:
      return "Crédito";
    case 5:
      return "Saldo Atual";
    case 6:
      return mediaPeriodo ? "Média Período" : "";
    default:
      return "";
  }
}

std::string TextoTipoRegra(int tipoRegra) {
  switch (tipoRegra) {
    case 1:
      return "Origem";
    case 2:
      return "Confronto";
    default:
      return "";
  }
}

std::string TextoControleSaldo(int ctrlSaldo) {
  switch (ctrlSaldo) {
    case 1:
      return "Diário";
    case 2:
      return "Mensal";
    default:
      return "";
  }
}

std::string TextoNaturezaSaldo(int naturSaldo) {
  switch (naturSaldo) {
    case 1:
      return "Débito";
    case -1:
      return "Crédito";
    default:
      return "";
  }
}

std::string TextoTipoResultado(int tipoResultado) {
  switch (tipoResultado) {
    case 1:
      return "= R$";
    case 2:
      return "x 100 =";
    default:
      return "";
  }
}

const TPlanoDef& DefinicaoPlano(TPlano plano) {
  // Both records are static, so the reference returned stays valid and may be kept by the caller.
  static const TPlanoDef empresa{TPlano::Empresa, "CODIGOEMPRESA", "PLANOESPEC", "PLESP", ":pCodigoEmpresa"};
  static const TPlanoDef padrao{TPlano::Padrao, "CODIGOPADRAO", "PLANOPADRAO", "PLPAD", ":pCodigoPadrao"};
  return plano == TPlano::Empresa ? empresa : padrao;
}

// ---- origin filter ------------------------------------------------------------

TFiltroOrigem::TFiltroOrigem(const std::string& nomeParametro, const std::string& texto) {
  if (Trim(texto).empty()) {
    FTodas = true;
    return;
  }
  for (const std::string& parte : Nutil::StrToStrArray(texto, ";")) {
    const std::string item = Trim(parte);
    if (item.empty()) {
      // The loop goes on after an empty entry, so a wrong entry later in the list is still refused
      // although every origin is already shown.
      FTodas = true;
      continue;
    }
    int origem = 0;
    if (!TryStrToInt(item, origem))
      throw Exception("Origem inválida em \"" + nomeParametro + "\": '" + TextoParaMensagem(item) +
                      "'. Informe as origens separadas por \";\" (por exemplo 0;1;2) ou deixe em branco para todas.");
    FOrigens.push_back(origem);
  }
}

bool TFiltroOrigem::Mostra(int origem) const {
  if (FTodas) return true;
  for (int o : FOrigens)
    if (o == origem) return true;
  return false;
}

// ---- rule-line order -------------------------------------------------------------

namespace {
[[noreturn]] void RecusarOrdem(const std::string& texto) {
  throw Exception("Ordenação inválida em \"pOrdenarSeq\": '" + TextoParaMensagem(texto) +
                  "'. Informe colunas das linhas da regra (SEQ, TIPOREGRAAUDCTB, CONTACTB, TIPOSALDO, OPERACAO "
                  "ou DESCRCONTA) separadas por vírgula, cada uma seguida ou não de desc; por exemplo: PS.SEQ.");
}
}  // namespace

// Typed words are only compared with the table; the result is put together from its fixed texts.
// For example "seq desc, PL.descrconta" is split at the comma, upper-cased and matched, giving
// "PS.SEQ desc, PL.DESCRCONTA".
std::string OrdemLinhasRegra(const std::string& texto, const TPlanoDef& plano) {
  // Column as typed (without alias) -> fixed text of the rule-line query.
  const std::pair<std::string, std::string> colunas[] = {
      {"SEQ", "PS.SEQ"},
      {"TIPOREGRAAUDCTB", "PS.TIPOREGRAAUDCTB"},
      {"CONTACTB", "PS.CONTACTB"},
      {"TIPOSALDO", "PS.TIPOSALDO"},
      {"OPERACAO", "PS.OPERACAO"},
      {"DESCRCONTA", "PL.DESCRCONTA"},
      {"CODIGOREGRAAUDCTB", "PS.CODIGOREGRAAUDCTB"},
      {plano.Chave, std::string("PS.") + plano.Chave},
  };
  std::string ordem;
  const std::vector<std::string> itens = Nutil::StrToStrArray(texto, ",");
  if (itens.empty()) RecusarOrdem(texto);
  for (const std::string& bruto : itens) {
    // Words of the item: the column, then at most "desc".
    std::vector<std::string> palavras;
    // Tabs count as blanks and empty pieces are dropped, so several blanks between the column and
    // "desc" still give two words.
    for (const std::string& p : Nutil::StrToStrArray(StringReplaceAll(Trim(bruto), "\t", " "), " "))
      if (!p.empty()) palavras.push_back(UpperCase(p));
    // An item without words, as between two commas in a row, is refused and not skipped.
    if (palavras.empty() || palavras.size() > 2) RecusarOrdem(texto);
    bool desc = false;
    if (palavras.size() == 2) {
      if (palavras[1] != "DESC") RecusarOrdem(texto);
      desc = true;
    }
    std::string coluna = palavras[0];
    const std::string* fixo = nullptr;
    for (const auto& [nome, sql] : colunas) {
      // Relies on each fixed text starting with a two-letter alias and a dot; a new column must
      // keep that form. The alias has to be the column's own: "PL.SEQ" matches nothing, because
      // SEQ belongs to PS.
      const std::string alias = sql.substr(0, 3);  // "PS." or "PL."
      if (coluna == nome || coluna == alias + nome) fixo = &sql;
    }
    if (!fixo) RecusarOrdem(texto);
    if (!ordem.empty()) ordem += ", ";
    ordem += *fixo;
    if (desc) ordem += " desc";
  }
  return ordem;
}

// ---- lines of one chart ----------------------------------------------------------

TLinhasDefinicao::TLinhasDefinicao(std::string sql, std::string campoItem)
    : FSQL(std::move(sql)), FCampoItem(std::move(campoItem)) {}

TLinhasDefinicao::~TLinhasDefinicao() { Nutildb::DestruirSQL(FLinhas); }

// Works in three ways: the first call runs the query, another chart refreshes it, and the same
// chart only moves the range. The dataset returned belongs to this object and is the same one each
// time, so the next call replaces the lines the caller was reading.
TnClientDataSet* TLinhasDefinicao::Selecionar(int chave, int item) {
  if (!FLinhas) {
    FLinhas = Nutildb::ExecutarSQL(FSQL, Variant(chave), true, true, -1, "", nullptr, true);
    // The statement's order as a reader orders names (descriptions among
    // the sort columns), then a stable sort on the definition keeps it.
    OrdenarComoLeitor(FLinhas, OrdemDaConsulta(FSQL));
    // SetRange below compares its bounds with the index field, so this index must be in place
    // before it.
    FLinhas->SetIndexFieldNames(FCampoItem);
    FChave = chave;
  } else if (chave != FChave) {
    // The range of the previous definition is lifted first, so that the refresh and the sort work
    // on the whole chart and not on one definition's lines.
    FLinhas->CancelRange();
    Nutildb::RefreshSQL(FLinhas, Variant(chave), true);
    OrdenarComoLeitor(FLinhas, OrdemDaConsulta(FSQL));
    FLinhas->SetIndexFieldNames(FCampoItem);
    FChave = chave;
  }
  // Equal bounds keep just this definition's lines: item 7 gives the range 7 to 7, which is empty
  // when the definition has none.
  FLinhas->SetRange({Variant(item)}, {Variant(item)});
  FLinhas->First();
  return FLinhas;
}

}  // namespace nrw::catalogo
