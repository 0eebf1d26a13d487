// The run shared by the explanatory notes and the declaration under NBC TG
// 1002: the company cursor (companies, or companies and branches, the
// book-and-folio dialog's rows when given), the header object, the band
// heights of the memo and spacer sections (restored at the end), the
// sheet module handed to the definition's scripts ("ctbVSetParam"), and per
// company its texts through the note text engine, then the recognition text
// and the signatures; with "pImpReconhecimentoTodasFolhas" the recognition
// also closes every page that the next band would overflow.
//
// Notes: the company's active general notes, then its notes dated in the
// period, split into chunks; or, with "pIndiceNotaExplica", each chosen
// index as a page of titles ("ÍNDICE") followed by the notes it lists, the
// next index on a new page.
// Declaration: the company's declarations in the period, each printed whole;
// the first time a company's declarations are read, those saved in a
// two-byte encoding (more than half of their characters outside 32 to 126)
// are repaired in the database, each in a change of its own, and read again.
//
// Sections: 1 page header; 8 memo band ("Memo"); 9 spacer; 10 and 11 title
// and period (without, with book and folio); 12 extra header section; 13,
// 15, 19 the note tables; 16 recognition text ("MemoRec"); 17 its date
// ("DataRec", also the index heading); 14, 18, 20 the signature block.
#pragma once
#include <memory>
#include <set>
#include <string>

#include "host/books/assinaturas.h"
#include "host/core/dataset.h"
#include "host/report/cabecalho.h"
#include "host/report/report.h"
#include "host/sheet/planilha.h"
#include "reports/common/statements/frame.h"
#include "reports/common/statements/note_text.h"

namespace nrw::demonstracoes {

class TnRelatorioNotas {
public:
  enum class TTipo { Notas, Declaracao };
  // `conf`: the book-and-folio dialog's rows kept by the report object (may be null).
  TnRelatorioNotas(TnrwReport* report, TTipo tipo, TnClientDataSet* conf);
  ~TnRelatorioNotas();
  TnRelatorioNotas(const TnRelatorioNotas&) = delete;
  TnRelatorioNotas& operator=(const TnRelatorioNotas&) = delete;

  void Executar();

private:
  void LerParametros();
  void AbrirNotasEmpresa(int empresa);
  void AbrirDeclaracoes(int empresa);
  void CorrigirCodificacao(int empresa);
  void AbrirIndiceNotas();
  void ImprimirIndice();
  void ImprimirNotaIndice(int tipo, TDateTime data, int codigo, const std::string& titulo);
  void Fechamento(int secFechamento);
  void DoBeforeSection(int secao);
  void DoAfterSection(int secao);
  void Var(const std::string& n, const std::string& v) { FReport->GetParams()->SetValues(n, v); }
  void Finalizar() noexcept;

  TnrwReport* FReport;
  TTipo FTipo;
  TnClientDataSet* FConf;
  TnHandlersDemonstracao FHandlers;

  // parameters
  std::string FModeloReconhec, FCodigoCont, FCodigoEmpresa, FCodigoEstab, FIndice, FDataFinalTexto;
  TDateTime FDataInicial = 0, FDataFinal = 0;
  bool FImpSocio = false, FImpContador = false, FImprimeRecTodasFolhas = false, FIncluirLogo = false,
       FCadaFilial = false, FInclLivroFol = false;
  int FNumeroLivro = 1, FNumeroFolha = 1, FTipoAssinaturaContador = 0, FTipoAssinaturaSocio = 0;

  bool FImprimindoReconhecimento = false;
  bool FPaginaVazia = true;   // no band under the header of the current page yet
  int FAlturaMemo = -1, FAlturaEspaco = -1;   // heights to restore
  TCursorEmpresas FCursor;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnControleAssinaturas> FControleAssinatura;
  std::unique_ptr<TnCtbDMPlanilha> FPlanilha;
  std::unique_ptr<TnImpressaoNotas> FNotas;
  std::unique_ptr<TnClientDataSet> cdsNotasExplicEmpresa, cdsNotasExplicPeriodo, cdsIndiceNotaExplica,
      cdsDeclaracaoNBCTG1002;
  std::set<int> FEmpresasVerificadas;
  int FEmpresaAtual = 0;
  std::string FNomeEmpresa;
};

}  // namespace nrw::demonstracoes
