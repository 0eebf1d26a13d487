// The budget-against-actual reports: the column and line resets, the parent
// classification, the quotation text, the "pConverteMoeda" editor rule, and
// the run they share (TRelatorioOrcamento): company by company, the budget
// provider's rows by budget type, with the type heading (again, marked
// "Continuação...", on a page that opens inside a type), the branch modes,
// totals below and the group and type breaks.
//
// Branch modes ("pRelacionarFiliais"): 0 every row as delivered; 1 synthetic
// accounts as company rows, analytic accounts per branch only; 2 each
// analytic account's company line (upper case, marked "S") followed by its
// branch lines (description + " " + nickname); 3 as 2, but an account found
// in one branch shows its branch line alone.
//
// Totals below ("pTotalEmBaixo"): a synthetic line, and in modes 2 and 3 an
// analytic company line, prints without amounts; exactly one "* Total de "
// line repeats its amounts after its subtree (deepest first; blank line
// before every total but the first of a run of totals), through the walk of
// reports/common/trial_balances/totals_below.h. The reports never add amounts.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/report/params.h"

namespace nrw {

class TnDMPowerParam;

namespace orcamento {

// "R1" to "R6" and "P3" to "P6" emptied.
void LimparColunas(TnpqPowerParam* params);
// "R1" to "R6" and "P1" to "P4" emptied.
void LimparLinha(TnpqPowerParam* params);
// The classification up to its last "." ("1.1.01" -> "1.1"); whole without one.
std::string PegarClassifSuperior(const std::string& classif);

// "pCotacaoDataValor": "" when "pConverteMoeda" is "0"; otherwise "Cotação em "
// + currency name + " - Data: " + date + " - Valor: " + rate ("#,##0.00"),
// naming the rate the conversion uses on `data` for the currency of the
// parameter `parametroMoeda` (a whole number, bound). A code that is not a
// number, a currency without a name or quotation kind, or without a rate
// leave the variable as it is.
void CarregarCotacao(TnpqPowerParam* params, const std::string& parametroMoeda, TDateTime data);

// With "pConverteMoeda" "1", the currency of `parametroMoeda` must be
// registered: an unknown code is refused naming the parameter (moeda.h,
// MoedaEstrita). Without the conversion the code is not read.
void VerificarMoedaConvertida(const TnpqPowerParam* params, const std::string& parametroMoeda);

// The editor of `parametroMoeda` is enabled and required exactly while the
// editor of "pConverteMoeda" reads "1" (on a change of "pConverteMoeda").
void DoParamChangeMoeda(TnpqPowerParam* params, TnpqParamItem* item, const std::string& parametroMoeda);

// ---- pieces of a budget report's run -----------------------------------------
// Shared by TRelatorioOrcamento below and the reports that run their own
// listings over the budget provider (the period report's three listings).

// The companies of "pCodigoEmpresa" (an interval; blank: every company):
// CODIGOEMPRESA, NOMEEMPRESA by code.
std::unique_ptr<TnClientDataSet> ConsultarEmpresas(TnpqPowerParam* params);

// The budget provider's notices after a company's run: an outdated rate, an
// opening balance without the currency ("Empresa: 0001 NOME" + the notice).
void AvisosProvedor(TnrwReport* report, TnDMPowerParam* provedor, int empresa, const std::string& nome);

// For each row of a budget provider's result, in its order, how many title
// rows follow it directly: company rows of synthetic accounts of the same
// budget type (a synthetic account's branch rows, never listed, are passed
// over) and, with `empresaTitulo`, the company row of the analytic account
// that ends the run (a title over its branch rows).
std::vector<int> TitulosSeguintes(TnClientDataSet* dados, bool empresaTitulo);

// A title line (a synthetic account, a company line over its branches) stays
// with the lines under it: before the first of a run of titles the page ends
// when the titles (this one as high as its text makes it, `seguintes` more,
// each after a blank line with `branco`) and two lines more no longer fit
// here but would on a new page.
void ManterTituloComLinha(TnrwReport* report, int secaoLinha, int secaoBranco, int seguintes, bool branco);

// The budget-type heading: "pTipoOrcamento" is the type's code ("0000") and
// description (the code alone for a type not registered), printed once per
// type and kept with what follows it; while a type's lines print, a page
// that opens repeats it marked "Continuação..." (label "pContinua") with a
// blank line after it (Continuar, from the page header's answer).
class TTipoOrcamento {
public:
  // `dono` is the report object that prints (its current report is used:
  // a form's object prints on the report of each run).
  TTipoOrcamento(TnrwBaseDll* dono, int secaoTipo, int secaoBranco);
  // The company's types (TIPOORCAMENTO): read at the first call, read again
  // with the new code at the next ones.
  void Carregar(int empresa);
  // The heading of `tipo`; a new page first when the heading and the
  // (section, count) pairs `seguintes` would not stay together.
  void Imprimir(int tipo, const std::vector<int>& seguintes);
  // The type's lines are over: a new page repeats no heading.
  void Encerrar() { FAtivo = false; }
  bool Ativo() const { return FAtivo; }
  // The answer to the page header, after the company header.
  void Continuar();
  void Liberar();

private:
  TnrwBaseDll* FDono;
  int FSecaoTipo, FSecaoBranco;
  std::unique_ptr<TnClientDataSet> FTipos;
  bool FAtivo = false;
};

// ---- the run of the one-month reports -----------------------------------------

// What sets the three reports apart.
struct TConfigOrcamento {
  std::string Provedor;            // provider class
  std::string CampoOrcado, CampoRealizado;
  int SecaoLinha = 8, SecaoBranco = 10, SecaoTipo = 11;
  int PrimeiroMarcador = 3;        // bracket variables "P3".."P6" or "P1".."P4"
  bool ChavesEstritas = true;      // switches read with StrToInt (else StrToIntDef, most default 1)
  bool CancelaEmpresa = true;      // a cancel ends the company's lines (else ignored)
  bool ErroComoMensagem = false;   // an error becomes "Não foi possível gerar o relatório: " + message
  bool QuebraEmpresaVazia = false; // an empty company still ends the page
  bool BrancoAntesTotalAnalitico = true;  // blank-line rule of totals (see ImprimirTotal)
};

// The configuration of a report on the accounting (TnCtbDPGerarSaldoOrc) or
// the management budget provider (TnCtbDPGerarSaldoOrcGer), with its blank
// and type sections and its first bracket variable; the rest as declared.
TConfigOrcamento ConfigOrcamento(bool gerencial, int secaoBranco, int secaoTipo, int primeiroMarcador);

// The switches of a run.
struct TChavesOrcamento {
  bool QuebraGrupo = true, PularLinha = true, ListaOrcZero = true, TotalEmBaixo = true, IncluiClassif = true,
       QuebraTipo = true, FolhaInicial = true, Individual = true, Sintetica = false;
  int Filiais = 0;
};

class TRelatorioOrcamento : public TnrwBaseDll {
public:
  TRelatorioOrcamento(TnrwReport* report, TConfigOrcamento config);
  ~TRelatorioOrcamento() override;
  void ImprimirInterno() override;
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

protected:
  // Dates and the report's own variables, before the switches are read.
  virtual void LerDatas() = 0;
  // The provider's run-independent parameters.
  virtual void ConfigurarProvedor(TnDMPowerParam* provedor) = 0;
  // The company's own provider parameters, before its run.
  virtual void PrepararEmpresa(TnDMPowerParam* provedor, int empresa);
  // The date of the active-entry-filter notice.
  virtual TDateTime DataFiltro() const = 0;

  // The two months compared ("pPeriodoOrcado", "pPeriodoRealizado", any
  // day of each): "pDataFinal" the budget month's last day, "R10" and "R11"
  // the months as "mm/yyyy".
  void LerMesesComparados();
  TDateTime FDataOrcado = 0, FDataRealizado = 0;

  TnpqPowerParam* P() { return Report->GetParams(); }
  std::string Par(const std::string& n) { return P()->GetValues(n); }
  // A switch of the run: strict (StrToInt) or with its default.
  int Chave(const std::string& nome, int padrao);

  TConfigOrcamento FConfig;
  TChavesOrcamento FChaves;

private:
  void Executar();
  void ImprimirEmpresa(int empresa, const std::string& nome);
  bool ImprimirLinhas();
  void TrocarTipo(int tipo, int titulos);  // titulos: the run of titles that opens its lines
  void ImprimirTotal(const std::string& chave, bool& primeiro);
  void EscreverValores(double orcado, double realizado, double saldo, double perc);
  void DoAfterSection(int secao);
  void Liberar();

  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> FProvedor;
  std::unique_ptr<TnClientDataSet> FTotais;
  TTipoOrcamento FTipo;
  TnClientDataSet* FDados = nullptr;
  int FCodTipo = -1;               // the type of the last printed line
  TField *fConta = nullptr, *fTipoConta = nullptr, *fClassif = nullptr, *fDescr = nullptr, *fOrcado = nullptr,
         *fRealizado = nullptr, *fSaldo = nullptr, *fPerc = nullptr, *fTipoOrc = nullptr, *fEstab = nullptr,
         *fApelido = nullptr;
};

}  // namespace orcamento
}  // namespace nrw
