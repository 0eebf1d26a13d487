// Page events of the balance sheets and statements: the company header at
// the top of every page, striping and room checks of the graphic layout, the
// recognition text and signatures at the foot of every page when asked, the
// page break, the signature block of a company, the signature printer's
// configuration and the test of a restated ("Reelaborado") period.
#pragma once
#include <string>

#include "host/books/assinaturas.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "host/report/report.h"

namespace nrw::balanco {

// Section numbers of the balance-sheet layouts.
enum TSecaoBalanco {
  secCabecalho = 1, secLinha = 8, secBranco = 9, secTituloGrupo = 11, secDuasColunas = 12,
  secTitulosColunas = 13, secEspacoAssinatura = 17, secTermo = 18, secDataTermo = 19,
  secAssinaturas = 20, secEspacoIdentificacao = 21, secFechamento = 22,
  // The balance sheet's signature printer prints its rows in section 21,
  // which the definition lays out for the signatures and which also holds
  // the room tested before the identification block.
  secAssinaturasBalanco = 21
};

// The state the handlers read and the handlers themselves. The run fills the
// flags from its parameters, points `Cabecalho` and `ControleAssinatura` at
// its own objects (not owned) and sets the current company before printing
// it. Instalar hooks the handlers on the report; Remover (and the destructor)
// unhooks them, so a run that fails anywhere leaves no handler behind.
class TnEventosBalanco {
public:
  explicit TnEventosBalanco(TnrwReport* report) : FReport(report) {}
  ~TnEventosBalanco() { Remover(); }
  TnEventosBalanco(const TnEventosBalanco&) = delete;
  TnEventosBalanco& operator=(const TnEventosBalanco&) = delete;

  TnCabecalhoRelatorio* Cabecalho = nullptr;
  TnControleAssinaturas* ControleAssinatura = nullptr;
  bool Grafico = false;
  bool UsaBalancoAnt = false;
  int Modelo = 1;
  int TamanhoBanda = 16;
  bool ImprimeRecTodasFolhas = false;
  bool ImpSocio = false;
  bool ImpContador = false;
  bool ImprimindoReconhecimento = false;
  bool ImprimindoCabecalho = false;  // in the sections printed under the page header
  TColor CorZebra = clZebra;
  bool PodeOcultarBarraD7 = false;
  int CodigoEmpresa = 0;
  std::string NomeEmpresa;
  // The section of one row of signatures and the rows the current company's
  // signature block takes (up to three signatures a row); the run sets them
  // for each company, so the room kept at the foot of a page is the room the
  // block really takes.
  int SecaoAssinaturas = secAssinaturas;
  int LinhasAssinatura = 1;

  void Instalar();
  void Remover();

  // After-section handler: the header on section 1, then (text layout) a
  // blank line and, with the previous column in the totals-below models,
  // the column headings.
  void DoImprimirCabecalho(TObject* sender, int secao);
  // Before-section handler: striping and room checks of the graphic layout,
  // and the recognition block at the foot of the page when the next section
  // would leave it no room.
  void DoAntesImprimirSection(TObject* sender, int secao);
  // Graphic layout: ends the page when the section and what must follow it
  // do not fit.
  void VerificarEspacoSection(int secao);
  // Ends the page (the closing line first in the graphic layout).
  void QuebrarPagina();
  // The current company's signatures; a problem becomes the notice
  // "Empresa: 0001 <name> - <problem>".
  void ImprimirAssinaturasEmpresa();
  // Show or hide the lines of the group titles (graphic layout only).
  void MostrarLinhasD7D8();
  void OcultarLinhasD7D8();
  // The room the recognition block (and the signatures when they are
  // printed) takes, as (section, count) pairs.
  std::vector<int> BlocoReconhecimento() const;

private:
  void LinhasD7D8(bool visivel);
  TnrwReport* FReport;
  bool FInstalado = false;
};

// Rows a signature block of `assinantes` signatures takes, three to a row
// (at least one, so that a block without signers still keeps its spacer row).
int LinhasDeAssinaturas(std::size_t assinantes);

// The largest band height ("pTamanhoBanda") with which a line still fits on a
// page under `alturaCabecalho` units of page header: in the text layout a
// blank band follows the header; in the graphic layout a line asks for room
// for band / 16 + 1 lines and the closing line. Raises, naming the parameter
// and that largest value, when `banda` is larger: the run would otherwise
// start page after page without ever placing the line.
int MaiorTamanhoBanda(TnrwReport* report, bool grafico, int alturaCabecalho);
void ValidarTamanhoBanda(TnrwReport* report, int banda, bool grafico, int alturaCabecalho);

// The signature printer's configuration of a balance sheet: sections 17
// (spacer), 21 (signature rows) and 22 (closing line); the partner option
// "pAssinSocio" and the signature date "pDataFinal" read strictly (a value
// that does not convert raises EConvertError); registrations printed; the
// accountant code and the two signature kinds as given.
Nassinaturaconfiguracao_u::TRecParams ParametrosAssinatura(TnrwReport* report, bool impContador,
                                                           const std::string& codigoCont,
                                                           int tipoAssinaturaContador,
                                                           int tipoAssinaturaSocio);

// The fiscal year holding `data` has status 4 (restated).
bool ExercicioReelaborado(int empresa, TDateTime data);
// The company has an entry of origin 'AA' in the month of `data`.
bool ExisteLancamentoReelaboracao(int empresa, TDateTime data);
// Both of the above (the second asked only when the first holds).
bool PeriodoReelaborado(int empresa, TDateTime data);

}  // namespace nrw::balanco
