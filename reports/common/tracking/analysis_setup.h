// The set-up the four analyses (balance sheet, income statement, trial
// balance, monthly tracking) share on the analysis base: the kind of analysis
// and the period kind from the report's parameters, and the parameter form's
// reactions (leaving the base date regenerates the column dates; changing
// the period kind sets new ones; the company-change reset of the branch,
// book and folio fields; the reactions of each analysis).
#pragma once
#include <string>

#include "host/report/baseanalisedll.h"
#include "host/report/cabecalho.h"
#include "host/report/form.h"
#include "host/report/params.h"
#include "reports/common/statements/frame.h"

namespace nrw::analise {

// The kind of analysis from "pTipoAnalise" (not a number: 0).
void DefinirTipoAnalise(TnrwBaseAnaliseDll* base);
// The period kind from "pPeriodo" (not a number: 1), then the date editor's
// kind and the column dates.
void DefinirPeriodo(TnrwBaseAnaliseDll* base);
// Leaving the editor "pDataBase" (any letter case) regenerates the dates.
void DoParamExit(TnrwBaseAnaliseDll* base, const TnpqParamItem* item);

// The analyses whose forms react to changes.
enum class TFormAnalise { Balanco, Resultado, Balancete, Acompanhamento };

// The parameter-change reaction of an analysis. But for the monthly
// tracking, every call first clears "pCodigoEstab", "pNumeroLivro" and
// "pNumeroFolha" when the active company changed since `FOldCodEmpAtiva`
// (compared trimmed by the income statement, as read by the others). Then:
//   balance sheet      "pImpRelCadaFilial": the book-and-folio action (when
//                      there is one) enabled when "pInclLivroFol" and
//                      "pImpRelCadaFilial" are both "1"; "pPeriodo": new dates;
//   income statement   the same two, and "pCodigoEmpresa" while the kind is
//                      vertical: "pCodigoDRE" := the company's statement model;
//   trial balance      "pAssinCont": "pCodigoCont" enabled when it is "1";
//                      "pPeriodo": new dates;
//   monthly tracking   "pPeriodo": new dates.
void DoParamChange(TFormAnalise analise, TnrwBaseAnaliseDll* base, std::string& FOldCodEmpAtiva, TAction* acao,
                   const TnpqParamItem* item);

// The statement model of a company (CFGPLANOESPEC.CODIGODRE): 0 when the
// company has no configuration row or no model.
int PegarCodigoDREEmpresa(int codigoEmpresa);

// The form of the income-statement analysis once built: the kind of
// analysis from the parameters and, for a vertical analysis, "pCodigoDRE"
// filled from the company and both fields hidden.
void ConfigurarFormResultado(TnrwBaseAnaliseDll* base);


// The company row of an analysis printed per company or branch (the
// balance sheet's and the income statement's): the row's branch
// (demonstracoes::EstabDaLinha, which sets it on the header with the row's
// book and folio; false for a row that prints nothing) and, when the row's
// company is not `empresaAnterior` (its code as text), the company's start
// (demonstracoes::IniciarEmpresa, with the logo when `logo` and no book and
// folio print); `novaEmpresa` tells which.
struct TLinhaEmpresa {
  bool CadaFilial = false, LivroFolha = false, Logo = false;
  int NumeroLivro = 1, NumeroFolha = 1;
  std::string CodigoEstab;
};
bool IniciarLinhaEmpresa(TnrwReport* report, const demonstracoes::TCursorEmpresas& empresas, const TLinhaEmpresa& l,
                         TnCabecalhoRelatorio* cabecalho, const std::string& empresaAnterior, std::string& estab,
                         bool& novaEmpresa);

// A dataset filter condition on `campo` for an interval of account codes
// typed by the user ("10-20;35"): "" for a blank text; a malformed one
// raises EConvertError naming the text.
std::string CondicaoIntervaloContas(const std::string& campo, const std::string& texto);

// An amount of an analysis in its pair of layout variables: the absolute
// value, to the cent, under "##,###,##0.00"; with `entreParenteses` the text
// opens with "(" and `varParenteses` gets ")", otherwise it is emptied.
void EscreverValor(TnpqPowerParam* params, const std::string& varTexto, const std::string& varParenteses,
                   double valor, bool entreParenteses);
// Blanks both variables of an amount (a percentage without a base).
void EscreverSemValor(TnpqPowerParam* params, const std::string& varTexto, const std::string& varParenteses);
// The sign rule of the balance analyses: negative to the cent (so -0,004
// prints "0,00" without parentheses).
bool Negativo(double valor);

}  // namespace nrw::analise
