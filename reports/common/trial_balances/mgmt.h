// Routines of the management trial balances (by cost centre and chart, by
// account and cost centre, by cost centre and account): the provider's
// zeroing rule and the active-filter notice, the percentage text, the group
// filters set on a balance table, and the printed-lines table of the two
// crossed reports.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/rtl.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/params.h"
#include "host/report/report.h"

namespace nrw::balancetes {

// The fields of a management balance table (the provider's result or a
// table of its layout), taken once and read by reference per row.
struct TCamposSaldoGer {
  TField *Centro = nullptr, *Conta = nullptr, *Tipo = nullptr, *Classif = nullptr, *Descr = nullptr,
         *SaldoAnt = nullptr, *Deb = nullptr, *Cred = nullptr, *Mov = nullptr, *SaldoAtual = nullptr;
  void Pegar(TnClientDataSet* tabela);
};

// The parameters the management trial balances give the provider alike:
// branches and centres as the report has them, the period as dates, currency
// and language, one row per item for the period, the merge order `mescla`
// ("1" centres first, "2" accounts first), the application's entry filter,
// the trimmed origin filter and, when it asks for zeroing entries alone,
// "pConsiderarZeramentoGer" "0".
void ParametrosProvedorGer(TnDMPowerParam* provedor, TnpqPowerParam* params, const std::string& contas,
                           const std::string& mescla, TDateTime dataInicial, TDateTime dataFinal);

// Whether the origin filter asks for the zeroing entries alone: the trimmed
// text is "ZZ" or "'ZZ'", in any case. The management provider then gets
// "pConsiderarZeramentoGer" "0".
bool SomenteZeramentoGer(const std::string& filtroOrigem);

// The notice that entries are filtered (Zhconsts::nCtbSRelatorioFiltrosAtivos,
// kind 1): when the trimmed origin filter is not blank or the application's
// entry filter is active for `dataFinal`.
void AvisarFiltrosAtivos(TnrwReport* report, const std::string& filtroOrigem, TDateTime dataFinal);

// A share of `base` in percent with `mascara` ("###,##0.0000"); a base of
// zero gives the mask's zero.
std::string PercentualGer(double valor, double base, const char* mascara);

// Narrows a balance table by a group condition (IncluiExcluiGruposClassif):
// a blank condition changes nothing; otherwise the table's filter becomes the
// condition, or "(previous) and condition" when it already has one, and is
// switched on.
void AcrescentarFiltroGrupo(TnClientDataSet* tabela, const std::string& condicao);

// ---- amount columns as wide as a company's figures -------------------------

// The width of the amount columns for a company whose widest figure is
// `maior`, printed negative (`abertura`, the opening bracket as printed,
// then the amount with "##,###,##0.00") in bold of `fonte`: the box that
// holds it whole within its edges wherever they fall on the text columns
// (LarguraEmColunas, `inteiroNaCaixa`); no narrower than `minima` (an
// ordinary company's figures keep the column the layout had for them) and
// no wider than `maxima` (the definition's box, sized for the widest amount
// the ledger stores). The columns are placed by TColunasValor::Dimensionar
// (host/report/larguras.h), each figure's closing bracket moving with the
// columns to its right.
int LarguraColunasValorGer(double maior, const std::string& abertura, TnpqFont fonte, int minima, int maxima);

// The width a left-aligned text from `left` may take on a line whose first
// figure is `texto`, right-aligned in `valor` (in its font): `folga` units
// short of where the figure begins on the page, and a blank column short of
// where it begins in the text output, so that the text wraps only when it
// would reach the figure.
int LarguraAteValorGer(int left, const TnpqLabel* valor, const std::string& texto, int folga);

// ---- printed lines of the crossed reports ----------------------------------

// The columns of the table: CODIGOEMPRESA, CENTROCUSTO, CONTACONTABIL (with
// the account-code column), CLASSIFCENTRO (30), DESCRCENTRO (50), then in the
// four-amount layout SALDOANTERIOR, DEBITO, CREDITO, MOVIMENTO (with the
// movement column), SALDOATUAL, or in the percentage layout MOVIMENTO,
// PERCENTUALMOVIMENTO, SALDOATUAL, PERCENTUALSALDO (texts of 30).
struct TLayoutDadosGer {
  bool QuatroValores = true;   // "pListar" 1
  bool ComConta = false;       // CONTACONTABIL from "R6"
  bool ComMovimento = false;   // MOVIMENTO from "R7" and its "p7" in the four-amount layout
  // An amount without closing parenthesis is followed by one blank (the
  // report by centre and account keeps one in place of the parenthesis).
  bool BrancoSemParenteses = false;
};

std::unique_ptr<TnClientDataSet> CriarTabelaDadosGer(const TLayoutDadosGer& layout);

// Appends to a table CriarTabelaDadosGer made with the same layout the
// printed line held in the layout variables: the company, "R0"
// (a blank one gives null), "R1" split at its first three-blank separator
// into classification and description (the description keeps any further
// blanks), "R6", and each amount "R" + n followed by its parenthesis
// variable "p" + n (names without regard to case).
void GravarLinhaDadosGer(TnClientDataSet* dados, TnpqPowerParam* params, int empresa, const TLayoutDadosGer& layout);

}  // namespace nrw::balancetes
