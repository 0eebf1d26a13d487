// Definition lines of ratios, revenues and audit rules: each line of a
// definition names an account (CONTACTB), the balance of it that enters
// (TIPOSALDO) and whether it is added or subtracted (OPERACAO). The same
// definitions exist on the charts of the companies (tables PLESP*, chart
// PLANOESPEC, key CODIGOEMPRESA) and on the standard charts (tables PLPAD*,
// chart PLANOPADRAO, key CODIGOPADRAO); the listings of both kinds share the
// texts, the origin filter and the reading of the lines kept here.
//
// The operation text (1 "Somar", 2 "Diminuir") is DescricaoOperacao of
// statement_layout.h, shared with the statement-layout formulas.
#pragma once
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/variant.h"

namespace nrw::catalogo {

// ---- texts of the coded columns (any value not listed gives "") ----------

// Balance kind (TIPOSALDO): 1 "Saldo Anterior", 2 "Movimento", 3 "Débito",
// 4 "Crédito", 5 "Saldo Atual"; 6 "Média Período" only where the definition
// admits the period average (ratios).
std::string TextoTipoSaldo(int tipoSaldo, bool mediaPeriodo);
// Line kind of an audit rule (TIPOREGRAAUDCTB): 1 "Origem", 2 "Confronto".
std::string TextoTipoRegra(int tipoRegra);
// Balance control of an account (CTRLSALDO): 1 "Diário", 2 "Mensal".
std::string TextoControleSaldo(int ctrlSaldo);
// Nature of an account's balance (NATURSALDO): 1 "Débito", -1 "Crédito".
std::string TextoNaturezaSaldo(int naturSaldo);
// Result kind of a ratio (TIPORESULTADO): 1 "= R$" (an amount), 2 "x 100 =" (a percentage).
std::string TextoTipoResultado(int tipoResultado);

// ---- the two kinds of chart ----------------------------------------------

enum class TPlano { Empresa, Padrao };

// Names that tell a company chart's definitions from a standard chart's.
struct TPlanoDef {
  TPlano Plano;
  const char* Chave;        // "CODIGOEMPRESA" / "CODIGOPADRAO"
  const char* TabelaPlano;  // "PLANOESPEC" / "PLANOPADRAO"
  const char* Prefixo;      // "PLESP" / "PLPAD": tables <prefixo>INDICESEQ, RECEITASEQ, REGRAAUDCTBSEQ
  const char* Marcador;     // ":pCodigoEmpresa" / ":pCodigoPadrao"
  bool Empresa() const { return Plano == TPlano::Empresa; }
};
const TPlanoDef& DefinicaoPlano(TPlano plano);

// ---- origin filter of the company charts ---------------------------------

// Which origins (ORIGEMDADO 0, 1, 2) of the company's definitions are listed,
// from the parameter's text split at ";" ("1;2"). An empty text, or a list
// with an empty entry ("1;"), lists every origin. Entries are trimmed and
// compared as numbers; an entry that is not a whole number raises a message
// naming the parameter, so a typing error never silently empties the listing.
class TFiltroOrigem {
 public:
  TFiltroOrigem(const std::string& nomeParametro, const std::string& texto);
  bool Mostra(int origem) const;
  bool Todas() const { return FTodas; }

 private:
  bool FTodas = false;
  std::vector<int> FOrigens;
};

// ---- sort order of an audit rule's lines ----------------------------------

// The ORDER BY text of the rule lines from "pOrdenarSeq": a ","-separated list
// of the rule-line query's columns (SEQ, TIPOREGRAAUDCTB, CONTACTB, TIPOSALDO,
// OPERACAO, DESCRCONTA, CODIGOREGRAAUDCTB and the chart key), each with or
// without its alias ("PS.SEQ", "PL.DESCRCONTA"), each optionally followed by
// "desc"; case does not matter. The result is built from fixed texts only
// ("PS.TIPOREGRAAUDCTB, PS.SEQ desc"). Anything else, an empty text included,
// raises a message that names the parameter, the text and what is accepted.
std::string OrdemLinhasRegra(const std::string& texto, const TPlanoDef& plano);

// ---- the lines of the definitions of one chart ----------------------------

// Reads the definition lines of a whole chart with one query and hands out
// the lines of one definition at a time. `sql` has the chart's marker as its
// only marker and orders the lines by `campoItem` first, then in the order
// they print; the query runs again only when the chart changes (a main query
// ordered by chart reads each chart once) and each definition's lines are
// then found by key.
class TLinhasDefinicao {
 public:
  TLinhasDefinicao(std::string sql, std::string campoItem);
  ~TLinhasDefinicao();
  TLinhasDefinicao(const TLinhasDefinicao&) = delete;
  TLinhasDefinicao& operator=(const TLinhasDefinicao&) = delete;

  // Makes the lines of the chart's definition current and returns them on
  // their first line (Eof when the definition has no line).
  TnClientDataSet* Selecionar(int chave, int item);

 private:
  std::string FSQL;
  std::string FCampoItem;
  TnClientDataSet* FLinhas = nullptr;
  int FChave = 0;
};

}  // namespace nrw::catalogo
