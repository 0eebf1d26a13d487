// The report class of the journal, shared by the files of its module:
// nRptJournal.cpp (run: parameters, the company and branch rows, the closing
// block), lancamentos.cpp (the entry queries and their reading one month at a
// time), eventos.cpp (page events, page ends and carried balance, blank
// pages, front and back, signatures), linhas.cpp (label layout and the lines
// of the detailed and simplified models with their export rows).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/books/assinaturas.h"
#include "host/core/dataset.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "host/providers/valorsaldodebcred.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "host/report/paramread.h"
#include "reports/common/books/book_rows.h"
#include "reports/common/books/routines.h"
#include "reports/common/catalogue/bookfolio.h"

namespace nrw {

class TnRptJournal : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnRptJournal() override { Liberar(); }

  std::string Versao() override { return "[versao: 1.1.112.0]"; }
  void ImprimirInterno() override;
  // On the parameter form: a new active company clears the branch, book and
  // folio fields; "pInclLivroFol" and "pImpRelCadaFilial" decide whether the
  // book-and-folio button (F6) is enabled.
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    FConfLivroFolha.DoParamChangeFiliais(Report->GetParams(), FOldCodEmpAtiva, Param);
  }
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConfLivroFolha.DepoisConfigurar(Report->GetParams(), Control);
  }

private:
  // The amount mask of lines, day totals and the carried balance.
  static constexpr const char* kMascara = "##,###,##0.00";
  // An entry's amount in cents (within what a column holds), as printed.
  static std::string TextoValor(int64_t centavos) { return FormatFloat(kMascara, double(centavos) / 100.0); }
  // An integer parameter; blank gives `padrao`.

  // ---- page events (eventos.cpp) ----
  void DoBeforeSection(int s);
  void DoAfterSection(int s);
  void EncerrarFolha();
  void QuebrarFolha(bool mostrarSaldo);
  void TransportarSaldoFolha(bool mostrar);
  void ManterComPrimeiraLinha(int secaoCabecalho, int secaoLinha, const std::vector<int>& seguintes = {});
  void FecharFrenteVerso();
  void ImprimirFolhaEmBranco(int empresa, bool verso);
  int64_t SaldoPagina() const { return FSaldoCredPag - FSaldoDebPag; }
  std::vector<int> BlocoFechamento() const;
  std::vector<int> BlocoRodape() const;
  bool ReconhecimentoNoRodape() const;
  bool ComAssinaturas() const { return FImpSocio || FImpContador; }

  // ---- signatures (eventos.cpp); label layout and entry text columns (linhas.cpp) ----
  void ImprimirAssinaturasEmpresa();
  void AjustarEtiquetasGrafico(bool mostrarFilial, int incDetalhado, int incSimplificado);
  void AjustarEtiquetasPadrao(bool mostrarFilial, int incDetalhado, int incSimplificado);
  void AjustarEtiquetas(bool grafico, bool mostrarFilial, int incDetalhado, int incSimplificado);
  void SetLeft(const std::string& nome, int left);
  void SetWidth(const std::string& nome, int width);
  // Sets the entry line's columns, broken to their labels' widths, and
  // prints every line of the entry but the last (the caller prints it, then
  // closes the entry's group with Report->FecharGrupos()).
  void QuebrarTextoLancamento();

  // ---- entries, one month at a time, read in blocks (lancamentos.cpp) ----
  Variant ValoresLctos(int empresa, int filial, TDateTime ini, TDateTime fim) const;
  bool AbrirLctos(int empresa, int filial);
  void PlanejarProgresso(TDateTime inicio, TDateTime fim);
  int LinhasPorLancamento() const;
  const std::string& SQLLctos();
  void LocalizarCamposLctos();
  // The current row's amount in the report's currency, in whole cents.
  int64_t CentavosLcto(int empresa);
  // A sum the book prints (a day's total, a cash run, a page's balance) as
  // its amount column shows it; beyond what the column holds it is refused
  // naming `oQue`.
  std::string TextoSoma(int64_t centavos, const std::string& oQue, const char* mascara = kMascara) const;

  // ---- run (nRptJournal.cpp) ----
  void MontarListaEmpresas();
  bool VerificarMoedaFuncional(int empresa, int filial);
  void Liberar();

  // ---- detailed model: queries (lancamentos.cpp), lines (linhas.cpp) ----
  std::string CampoValorLcto() const { return FGerarSaldoMoedaFuncional ? "VALORLCTOMOEDA" : "VALORLCTOCTB"; }
  std::string CondicaoFilial() const;
  std::string MontarSQLDetalhado() const;
  std::string MontarSQLZeramentoDetalhado() const;
  bool ImprimirDetalhado(int empresa, int filial);
  void ExportarLinhaDetalhado(const std::string& historico, const std::string& classificacao,
                              const std::string& codigo, const std::string& data, const std::string& documento,
                              const std::string& debito, const std::string& credito);

  // ---- simplified model: query (lancamentos.cpp), lines (linhas.cpp) ----
  std::string MontarSQLSimplificado() const;
  std::string MontarSQLZeramentoSimplificado() const;
  bool ImprimirSimplificado(int empresa, int filial);
  void ExportarLinhaSimplificado(const std::string& debito, const std::string& credito,
                                 const std::string& historico, const std::string& valor, const std::string& data);
  void Par(const char* n, const std::string& v) {
    if (TnpqParamItem* it = ItemLinha(n, true)) it->SetValue(v);
    else Report->GetParams()->SetValues(n, v);
  }
  std::string Par(const char* n) {
    if (TnpqParamItem* it = ItemLinha(n, false)) return it->IsBlank() ? std::string() : it->Value();
    return Report->GetParams()->GetValues(n);
  }
  // The variables of the printed lines ("R1".."R99", "C1".."C99") are set
  // and read for every line: their items are found once (nullptr for any
  // other name, or one not yet created when `criar` is false).
  TnpqParamItem* ItemLinha(const char* n, bool criar);
  // A label of the definition by name, found once (the journal adds none
  // while running, so a name always finds the same object).
  TnpqLabel* Etq(const char* nome);
  // The branch of an entry line ("R10"): empty when the company prints no
  // branch column, so that no hidden text stands under the other columns.
  void ParFilial(const std::string& v) { Par("R10", FMostrarFilial ? v : std::string()); }

  int FModelo = 1;
  int FGrafico = 0;
  int FIncDetalhado = 1;
  // The text of the last date printed (FmtData).
  std::string FmtData(TDateTime d);
  TDateTime FUltimaData = 0;
  std::string FTextoData;
  int FOrdemDetalhado = 1;
  int FIncSimplificado = 1;
  int FCodigoIdioma = 0;
  int FCodigoMoeda = 0;
  int FTotPagina = 0;
  bool FContinuacao = false;
  bool FImprimeRecTodasFolhas = false;
  bool FImpSocio = false;
  bool FImpContador = false;
  std::string FCodigoCont;
  bool FImpRelCadaFilial = false;
  bool FMostrarFilial = false;  // the company row prints the branch column
  bool FGerarSaldoMoedaFuncional = false;
  bool FImprimindoReconhecimento = false;
  bool FImprimindoCabecalho = false;  // in the sections printed under the page header
  int64_t FSaldoDebPag = 0;  // cents
  int64_t FSaldoCredPag = 0;
  // Amounts of the detailed line being printed: each enters the page sums
  // with the section that shows it, so that a line whose history goes on
  // over a page break counts on the page where its amount stands.
  int64_t FDebPendente = 0;  // cents
  int64_t FCredPendente = 0;
  TDateTime FDataInicial = 0;
  TDateTime FDataFinal = 0;
  TColor FCorZebra = 0xFFFFFF;
  std::string FCodigoEstabParam;

  // The entry query and the option values its text was built with: the text
  // is rebuilt when the functional-currency option or the per-branch mode of
  // the company row differs from those, so that each company reads its own
  // amount column and zeroing entries. FLctos reads the company row's
  // entries, the month under way in blocks, and counts their progress.
  std::string FSQLLctos;
  livros::TLinhasLivro FLctos;
  // The run's progress over the rows of every company row (PlanejarProgresso).
  livros::TProgressoDoLivro FProgresso;
  bool FSQLMoedaFuncional = false;
  bool FSQLPorFilial = false;
  bool FSQLModelo2 = false;
  TField *fDeb = nullptr, *fCred = nullptr;  // simplified model's account columns
  TField *fOrigem = nullptr, *fChave = nullptr, *fData = nullptr, *fConta = nullptr, *fValor = nullptr,
         *fDescrHist = nullptr, *fCompl = nullptr, *fDcto = nullptr, *fDescrConta = nullptr, *fClassif = nullptr,
         *fCodEstab = nullptr, *fApelido = nullptr;
  TnClientDataSet* curNaturezaGrupo = nullptr;
  livros::TContasCaixa FCaixas;              // cash accounts of the run's companies
  TnClientDataSet* curPlanoEspec = nullptr;  // the chart's accounts (simplified model), with descriptions
  std::unique_ptr<TnControleAssinaturas> FControleAssinatura;
  // The company whose signatures print at the foot of a page and at the end:
  // the last company row that printed.
  int FEmpresaAssinatura = 0;
  std::string FNomeEmpresaAssinatura;
  // The book printed last, whose front-and-back parity is settled when the
  // next book begins or after the closing block: company, branch (0 by
  // company) and the pages of the run before it began.
  struct TLivroAberto {
    bool Aberto = false;
    int Empresa = 0, Filial = 0, PaginasAntes = 0;
  } FLivroAberto;
  TnClientDataSet* cdsLivroDiario = nullptr;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  // Parameter-form state: the active company seen by the last DoParamChange
  // and the book-and-folio rows the user left in the dialog.
  std::string FOldCodEmpAtiva;
  catalogo::TConfLivroFolha FConfLivroFolha;
  std::unique_ptr<TnDMValorSaldoDebCred> FDiferenca;
  // Found once: the line variables' items (by letter and number) and the
  // labels by name; the account natures by company and account.
  TnpqParamItem* FItensLinha[2][100] = {};
  uint64_t FGeracaoItens = 0;
  const TnpqPowerParam* FParamsItens = nullptr;  // the set the items belong to
  std::unordered_map<const char*, TnpqLabel*> FEtiquetas;
  std::unordered_map<long long, int> FNaturezas;
  std::vector<std::string> FColunas[4];  // the broken columns of an entry line
  // The account descriptions of the company being printed, broken into the
  // lines of the heading's label.
  std::unordered_map<std::string, std::vector<std::string>> FDescricoesQuebradas;
  std::vector<int> FBlocoPrimeiraLinha;  // reused by ManterComPrimeiraLinha
};

}  // namespace nrw
