// Line and page routines that the balance reports share (the trial balances,
// and statements, budget and analysis reports that print the same way): the
// line's layout variables, amount texts with parentheses, the balance
// cursor with its group-change flag, stripes and fit tests before sections,
// the page end with its closing section, the digital-signature options of
// the parameter form, the hand-over of the printed lines to the report's
// main query, the table of totals waiting to be printed below their
// accounts, and the final block of a run.
//
// The reports differ only in section sets, fit pairs, the section striped
// white and the closing section: TConfigPagina carries them, with the two
// usual sets ready-made (ConfigPaginaA, ConfigPaginaB).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/report/nrwutilapp.h"
#include "host/report/params.h"
#include "host/report/report.h"

namespace nrw::balancetes {

// Mask of every amount text of these routines.
inline constexpr const char* kMascaraValor = "##,###,##0.00";

// ---- line texts -----------------------------------------------------------

// Empties the layout variables of a line: "p1" to "p3" and "R1" to "R12".
void LimparLabelsLinha(TnpqPowerParam* params);

// An amount with its parentheses in the text: "1.234,50", "(1.234,50)". The
// sign is the value's own, so -0.001 gives "(0,00)". The column is not used.
std::string FormatarValorBalancete(double valor, int coluna = 0);
// An amount whose closing parenthesis goes into the variable "p" + n: a
// negative value sets it to ")" and returns "(" + the absolute value; any
// other value returns the amount and leaves the variable as it is.
std::string FormatarValorColuna(TnpqPowerParam* params, double valor, int coluna);
// The same with the variable "P" + n, which a value that is not negative
// (zero and NaN included) empties.
std::string FormatarValorParenteses(TnpqPowerParam* params, double valor, int coluna);

// ---- balance cursor -------------------------------------------------------

// The fields of the balance provider's result a trial balance prints from,
// taken once per company (LerCampos), and their positions, which the table
// of totals below shares.
struct TCamposBalancete {
  TField *fConta = nullptr, *fClassif = nullptr, *fTipo = nullptr, *fDescr = nullptr, *fEstab = nullptr,
         *fSaldoAnt = nullptr, *fDeb = nullptr, *fCred = nullptr, *fMov = nullptr, *fSaldoAtual = nullptr,
         *fSemSaldoMov = nullptr;
  int ixConta = -1, ixClassif = -1, ixTipo = -1, ixDescr = -1, ixEstab = -1, ixSaldoAnt = -1, ixDeb = -1,
      ixCred = -1, ixMov = -1, ixSaldoAtual = -1;
  void LerCampos(TnClientDataSet* d);
};

// The walk state of a balance table: the classification of the last printed
// line (kept with totals below), the group of the row last left, and
// whether the current row starts another first-level group.
struct TCursorConta {
  std::string OldClassif;
  std::string OldClassifGrupo;
  bool TrocouGrupo = false;
};

// Moves the cursor of `dados` one row: with `totalEmBaixo` and `registrar`
// (a line was printed) remembers the row's classification as the last
// printed one; remembers its group; then, after the move, sets TrocouGrupo
// when the row now current belongs to another group. At the end of the data
// the cursor stays on the last row and TrocouGrupo ends False.
void AvancarConta(TnClientDataSet* dados, TField* classifConta, bool totalEmBaixo, bool registrar,
                  TCursorConta& cursor);

// ---- page events ----------------------------------------------------------

// What sets the balance reports apart in their page events.
struct TConfigPagina {
  std::vector<int> SemTeste;           // sections printed without a fit test first
  std::vector<int> Zebradas;           // sections striped in turn
  std::vector<int> Brancas;            // sections before which the white stripe is reset
  int SecaoBranca = 11;                // the section striped white before those
  int SecaoLinha = 10;                 // the account line (its band height decides its pair)
  std::vector<int> SecoesLinha{10, 11};// sections tested by the band height
  std::map<int, std::vector<int>> Pares;  // own fit pairs of some sections
  std::vector<int> ParPadrao{10, 2};   // the pair of every other section
  int SecaoFechamento = 16;            // page-closing section of the graphic layout
  bool TesteSoGrafico = true;          // the fit test runs only in the graphic layout
};

// Kind A (trial balance, cash-flow and horizontal-analysis trial balances):
// striped 10 and 11, white 11 before 12 to 15, no test before 16, own pairs
// [10, 4] before 12 and [14, 2] before 14; graphic layout only.
TConfigPagina ConfigPaginaA();
// Kind B with the given no-test, striped and white sets (white stripe on 9):
// the management trial balances by cost centre.
TConfigPagina ConfigPaginaB(std::vector<int> semTeste, std::vector<int> zebradas, std::vector<int> brancas);
// The fit test of the simulated closing trial balances: also outside the
// graphic layout, no own case for 12, section 14 tested with [secao14, 2].
TConfigPagina ConfigQuebraSimulado(int secao14);

class TPaginaBalancete {
public:
  TPaginaBalancete(TnrwReport* report, TConfigPagina config);
  // `report` is the owner's report pointer, read at each use: a report object
  // printing from a form is pointed at each run's own report.
  TPaginaBalancete(TnrwReport* const* report, TConfigPagina config);

  // Before-section event (installed by the report): nothing outside the
  // graphic layout; otherwise the fit test (unless the section is in the
  // no-test set), then the stripe of a striped section, or for a section of
  // the white set the stripe colour reset to white and the white section
  // striped.
  void DoBeforeSection(int secao);
  // Ends the page when the section's pair no longer fits: the band-height
  // pair [line, band div 16 + 1] (at least 2) for the line sections, the
  // section's own pair, or the default pair.
  void VerificarQuebraPagina(int secao);
  // The pair VerificarQuebraPagina tests before a section.
  std::vector<int> ParDaSecao(int secao) const;
  // Ends the page once: nothing when the page end is already set; in the
  // graphic layout the closing section first (when it fits) and the stripe
  // colour back to the first stripe.
  void FinalizarPagina();

  bool Grafico = false;
  TColor CorZebra = 0;
  int TamanhoBanda = 16;
  // The module's own fit test, run in place of VerificarQuebraPagina.
  std::function<void(int)> TesteProprio;
  const TConfigPagina& Config() const { return FConfig; }

private:
  struct TRelatorioDoDono {
    TnrwReport* Fixo;
    TnrwReport* const* Dono;
    TnrwReport* operator->() const { return Dono ? *Dono : Fixo; }
    operator TnrwReport*() const { return Dono ? *Dono : Fixo; }
  };
  TRelatorioDoDono FReport;
  TConfigPagina FConfig;
};

// ---- parameter form -------------------------------------------------------

// The right that lets a user generate digital signatures.
inline constexpr const char* kDireitoAssinaturaDigital = "DireitoControleGerarAssinaturaDigital";

// Enables the digital-signature options of the accountant
// ("pGerarAssinaturaContador") and of the partners ("pGerarAssinaturaSocio")
// only for a user who holds the right at level "8" and when that signature
// is wanted ("pAssinCont" 1, empty counting as 1; "pAssinSocio" not 3, empty
// counting as 1); a disabled option is set back to 1.
void ConfigurarAssinaturaDigital(TnpqPowerParam* params);

// ---- printed lines and totals below ---------------------------------------

// Replaces the content of the report's main query by the printed-lines table
// (fields and rows) and frees the table; nothing when there is none.
void TransferirDados(TnClientDataSet* mainQuery, std::unique_ptr<TnClientDataSet>& dados);

// Prepares the table of totals below for a company: emptied when it exists,
// otherwise created with the fields of the balance table and indexed by
// CLASSIFCONTA.
void PrepararTotalBaixo(std::unique_ptr<TnClientDataSet>& totais, TnClientDataSet* origem);
// Appends a copy of the current row of `origem`, field by field in position
// order, to `destino`.
void IncluirTotalBaixo(TnClientDataSet* origem, TnClientDataSet* destino);

// ---- final block of a run ---------------------------------------------------

// The final block of a balance report's run, set up before the first handler
// is installed so that it covers the set-up too: sets the line sections back
// to height 16, frees the run's objects (the caller's routine), removes both
// section events and, last, hands the printed lines to the main query.
// Encerrar() runs it on the normal road (its errors reach the caller); the
// destructor runs it when an exception left the run, swallowing errors of
// its own so that the first one reaches the host.
class TFinalBalancete {
public:
  TFinalBalancete(TnrwReport* report, std::vector<int> secoesLinha, const bool& grafico, std::function<void()> liberar,
                  std::unique_ptr<TnClientDataSet>* dados);
  ~TFinalBalancete();
  TFinalBalancete(const TFinalBalancete&) = delete;
  TFinalBalancete& operator=(const TFinalBalancete&) = delete;
  void Encerrar();

private:
  TnrwReport* FReport;
  std::vector<int> FSecoes;
  const bool& FGrafico;
  std::function<void()> FLiberar;
  std::unique_ptr<TnClientDataSet>* FDados;
  bool FEncerrado = false;
};

}  // namespace nrw::balancetes
