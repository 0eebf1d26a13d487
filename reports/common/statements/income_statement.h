// The income statement, shared by its two modules: the fiscal-year statement
// (one amount column per line kind: analytic lines in the first, group
// totals in the second) and the period-and-accumulated statement (the
// period's and the accumulated amount of every line and total, from two
// provider runs merged line by line).
//
// A run walks the company cursor (companies, or companies and branches);
// per row it runs the statement provider (process kind 1), prints the
// layout lines the print and regime rules let through, indented by their
// classification, closes each group with a "*** Total" line carrying the
// group line's balance, and ends with the recognition text and the
// signatures. The graphic layout stripes the lines and fills every page to
// its foot.
//
// Sections of the definitions: 1 page header; 8 and 9 the period under the
// header (without and with book and folio); 10 column titles; 11 statement
// line; 12 recognition text; 13 its date; 14 signature spacer; 15 signature
// row; 16 blank line; 17 closing line of a page (graphic); 18 empty striped
// line (graphic). Layout variables: "R1" the line text, "R2" and "R3" the
// amounts, "p1" and "p2" their closing parentheses.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/books/assinaturas.h"
#include "host/core/dataset.h"
#include "host/ledger/nutildemonstcontabil.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "host/report/report.h"
#include "reports/common/balance_sheets/amounts.h"
#include "reports/common/statements/frame.h"

namespace nrw::demonstracoes {

enum TSecaoDre {
  secDreCabecalho = 1, secDrePeriodo = 8, secDrePeriodoLivro = 9, secDreColunas = 10, secDreLinha = 11,
  secDreTermo = 12, secDreDataTermo = 13, secDreEspacoAssinatura = 14, secDreAssinaturas = 15, secDreBranco = 16,
  secDreFechamento = 17, secDreVazia = 18
};

// The (section, line count) pairs that must fit before `secao` prints in the
// graphic layout; empty when the section needs no check.
std::vector<int> ParesQuebraGrafico(bool trimestral, int secao, int tamanhoBanda);
// The pairs the recognition block (with the signatures when they are due)
// needs at the foot of a page, with `linhasTermo` lines of text.
std::vector<int> ParesReconhecimentoTodasFolhas(bool trimestral, bool assinaturas, int linhasTermo);

// The indentation of a line (as many blanks as the classification has
// characters, five more) and of a total line (then the total mark).
std::string PrefixoLinhaDre(const std::string& classif);
std::string PrefixoTotalDre(const std::string& classif, bool livroFolha);
// The line text: as many blanks as the classification has characters, five
// more, then the description (letter-spaced when asked).
std::string TextoLinhaDre(const std::string& classif, const std::string& descricao, bool espacar);
// The total line's text: the same indentation, then "*** Total  " and the
// letter-spaced description with book and folio, else "*** Total " and the
// description.
std::string TextoTotalDre(const std::string& classif, const std::string& descricao, bool livroFolha);

// The quarterly statement's lines: a copy of every accumulated line with the
// period's amount in SALDOATUALPER beside it, found by the print index; a
// period line the accumulated result lacks joins with every field of the
// period's row but SALDOATUAL, which stays empty. `mesclada` is created at
// the first call (the accumulated table's fields plus SALDOATUALPER) and
// emptied at the next ones.
void MesclarResultadoPeriodo(TnClientDataSet* acumulado, TnClientDataSet* periodo,
                             std::unique_ptr<TnClientDataSet>& mesclada);

class TnDemonstracaoResultado {
public:
  // `conf`: the book-and-folio dialog's rows kept by the report object (may be null).
  TnDemonstracaoResultado(TnrwReport* report, bool trimestral, TnClientDataSet* conf);
  ~TnDemonstracaoResultado();
  TnDemonstracaoResultado(const TnDemonstracaoResultado&) = delete;
  TnDemonstracaoResultado& operator=(const TnDemonstracaoResultado&) = delete;

  void Executar();

private:
  // ---- run
  void LerParametros();
  void Preparar();
  TnDMPowerParam* CriarProvedor(TDateTime inicio, TDateTime fim);
  bool CarregarLinhas(int codigoEmpresa, const std::string& estab);
  void ImprimirLinhas();
  void ImprimirLinhaTexto(const std::string& prefixo, const std::string& descricao, bool espacar,
                          const std::string& sufixo, bool negrito, int natureza, double valorPer, double valor, int modo);
  void Finalizar() noexcept;

  // ---- totals
  void ImprimirTotaisNiveis();
  void ImprimirTotaisRestantes();
  void ImprimirTotal(const std::string& classif, bool& primeiro, bool retirar);
  void ProximaLinha(bool lembrar);
  void LimparLinha();
  void Estilo(bool negrito);

  // ---- page events
  void DoBeforeSection(int secao);
  void DoAfterSection(int secao);
  void VerificarQuebraGrafico(int secao);
  void FinalizarPagina();
  void CompletarPaginaGrafico();
  void ImprimirAssinaturas();
  bool AssinaturasDevidas() const { return FAssinCont || FAssinSocio != 3; }
  TBlocoFechamento Bloco() const;

  void Var(const std::string& n, const std::string& v) { FReport->GetParams()->SetValues(n, v); }

  TnrwReport* FReport;
  bool FTrimestral;
  TnClientDataSet* FConf;

  // parameters
  std::string FTitulo, FFiltroOrigem, FIndiceNotaExplica, FImpReconhecimento, FCodigoEmpresa, FCodigoEstab,
      FCodigoCont, FCodigoIdioma, FCodigoMoedaTexto;
  bool FReportFor = true, FImpSintetica = false, FPularLinha = true, FIncluirLogo = false, FInclLivroFol = false,
       FFrenteVerso = false, FAssinCont = false, FCadaFilial = false, FImpressaoIndividual = true,
       FImpFolhaInicial = true, FGrafico = false, FImprimeRecTodasFolhas = false;
  int FNumeroLivro = 1, FNumeroFolha = 2, FAssinSocio = 3, FTamanhoBanda = 16, FCodigoMoeda = 0;
  TDateTime FDataInicial = 0, FDataFinal = 0, FDataInicialPer = 0, FDataFinalPer = 0;

  // state of the run
  TnHandlersDemonstracao FHandlers;
  std::unique_ptr<TnUtilDemonstContabil> FUtil;
  TCursorEmpresas FCursor;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> FProvedor, FProvedorPer;
  std::unique_ptr<TnControleAssinaturas> FControleAssinatura;
  std::unique_ptr<balanco::TnNotasExplicativas> FNotas;
  std::unique_ptr<TnClientDataSet> FMesclada;  // the quarterly statement's merged lines
  std::unique_ptr<TnClientDataSet> FLista;     // open totals
  TnClientDataSet* FLinhas = nullptr;          // the lines being printed
  TField *ixContaDRE = nullptr, *ixClassifContaDRE = nullptr, *ixTipoClassifDRE = nullptr, *ixDescrContaDRE = nullptr,
         *ixNaturezaContaDRE = nullptr, *ixSaldoAtual = nullptr, *ixSaldoAtualPer = nullptr,
         *ixImprimirContaDRE = nullptr, *ixImpDRERegime = nullptr, *ixMovimento = nullptr;
  std::string FUltimaClassif;
  int FEmpresaAtual = 0;
  std::string FOldCodEmpresa, FOldNomeEmpresa, FOldCodEstab;
  bool FImprimindoReconhecimento = false;
  bool FImprimindoCabecalho = false;  // in the sections printed under the page header
  TColor FCorZebra;
  bool FAlturas = false, FTituloAlterado = false;
};

}  // namespace nrw::demonstracoes
