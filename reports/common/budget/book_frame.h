// The book frame of the expense, revenue and ratio books: pages of the
// company's books around each report's own figures. It reads the frame's
// parameters, opens the cursor of companies (or of company and branch pairs,
// from the F6 book-and-folio configuration when it was made for the typed
// filters), fills the user line and the currency text, sizes the body
// bands, creates the header object and answers the page header, walks the
// cursor rows (rows of the configuration switched off are skipped, book and
// folio numbers per row, company-level work once per company) and closes a
// row with the recognition text, the signatures and the cancelled rest of
// the last folio. The statements' frame (reports/common/statements/frame.h)
// does the cursor, the user and currency texts, the band heights and the
// company's start; this frame strings them together for the books.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/core/dataset.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/cabecalho.h"
#include "host/report/report.h"
#include "reports/common/statements/frame.h"

namespace nrw::livro {

// The sections and labels one book hands to the frame.
struct TSecoesLivro {
  std::vector<int> Cabecalho;     // the header object's section list (by numbering mode)
  std::string Etiquetas;          // the labels that show book and folio ("Etiqueta1;Etiqueta20")
  std::vector<int> Banda;         // body sections sized by "pTamanhoBanda" (none: the book sizes them)
  std::vector<int> Colunas;       // sections printed with the page header (column headings)
  int RecBranco = -1, RecTexto = -1, RecData = -1;  // recognition text
  int AssEspaco = -1, AssLinhas = -1;               // signature block
  int CancA = -1, CancB = -1;                       // cancelling of the rest of the folio
  std::string CancVar;                              // the variable its diagonal goes in
  // The header's own folio label (in section 1): hidden when the book-and-folio
  // section under the header shows book and folio, so they print once a page.
  std::string EtiquetaFolhaCabecalho;
};

class TnLivro {
public:
  // `estrito`: the switches convert without a default (a text that is not a
  // number ends the run with the conversion message naming the parameter).
  TnLivro(TnrwReport* report, TSecoesLivro secoes, bool estrito);
  ~TnLivro();
  TnLivro(const TnLivro&) = delete;
  TnLivro& operator=(const TnLivro&) = delete;

  // Reads the frame's parameters.
  void LerParametros();
  // Opens the company cursor (`conf`: the F6 rows kept by the report object,
  // may be null). False when it is empty: the run prints nothing.
  bool AbrirCursor(TnClientDataSet* conf);
  // User line, currency text, header object, band heights with their
  // notice, the page-header answer (header, then `colunas` when set, else
  // the sections of TSecoesLivro::Colunas).
  void Preparar(std::function<void()> colunas = nullptr);

  // ---- the row loop ----
  TnClientDataSet* Cursor() const { return FCursor.Dados.get(); }
  // The branch of the row the cursor stands on, set on the header with its
  // book and folio numbers; false for a row that prints nothing (INDICE 0 or -1).
  bool LinhaImprime(std::string& estab);
  int Empresa() const;
  std::string NomeEmpresa() const;
  // The row's company is not the one of the last row processed to its end.
  bool EmpresaMudou() const;
  // "pControleCustoEmpresa", the entries' difference check and the logo.
  void IniciarEmpresa();
  // The row was processed to its end: its company is remembered.
  void LembrarEmpresa();
  // The header object loads the row's company before its first line.
  void ExecutarCabecalho();
  // The branches whose balances a row relates, in order: the row's branch
  // `estab` with one report per branch, else the company's branches within
  // the "pCodigoEstab" filter.
  std::vector<int> FiliaisRelacionadas(const std::string& estab) const;

  // ---- closing a row ----
  void ImprimirReconhecimento();
  // The signature block when the accountant's or the partners' flag is set,
  // its problem as the notice "Empresa: 0001 <name> - <problem>".
  void ImprimirAssinaturas(bool imprimirCargo, bool umaPorLinha);
  // The rest of the last folio cancelled (only a page holding lines).
  void CancelarRestoFolha();

  TnrwReport* Report() const { return FReport; }
  TnCabecalhoRelatorio* Cabecalho() const { return FCabecalho.get(); }
  const TSecoesLivro& Secoes() const { return FSecoes; }

  // ---- parameters ----
  TDateTime DataInicial = 0, DataFinal = 0;
  std::string DataFinalTexto;     // "pDataFinal" as typed (recognition and signature date)
  std::string CodigoEmpresa, CodigoEstab, ModReconhec, CodigoCont;
  int NumeroLivro = 1, NumeroFolha = 1, CodigoMoeda = 0, OpcaoSocio = 1;
  bool IncluirLogo = false, InclLivroFol = false, ImpRelCadaFilial = false, ImpressaoIndividual = true,
       FrenteVerso = true, ImpFolhaInicial = true, AssinCont = false, AssinSocio = false;

private:
  TnrwReport* FReport;
  TSecoesLivro FSecoes;
  bool FEstrito;
  demonstracoes::TnHandlersDemonstracao FHandlers;
  demonstracoes::TCursorEmpresas FCursor;
  demonstracoes::TCamposFilial FCampos;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::string FOldCodEmpresa;
  bool FAlturas = false;
};

// The sign of a definition line's amount (revenues and ratios). An account's
// amount is expressed in the account's own nature: positive on its natural
// side (a debit-nature deduction from revenue is positive when debited, a
// credit-nature revenue when credited). The line's operation then adds or
// subtracts it, so a definition whose lines have different natures converts
// each to its total's nature: revenue less its deductions. The balance
// provider signs the previous, current and average balances and the movement
// by the nature of the account's first-level group; an account whose own
// nature differs from its group's (the deductions inside the revenues, the
// contra accounts of the assets) is turned round here. Debit and credit are
// plain totals and keep their sign.
class TNaturezaContas {
public:
  // The company's accounts whose own nature (NATURSALDO) differs from their
  // group's: one query for the chart, one for the group natures.
  void Carregar(int empresa);
  // 1, or -1 for an account kept in its group's nature by the provider but
  // of the other nature itself.
  int Fator(int64_t conta) const;

private:
  std::unordered_map<int64_t, int> FInvertidas;
};

// A definition line's amount from its account's row of the balance result:
// 1 previous balance, 2 movement, 3 debit, 4 credit, 5 current balance, 6 the
// average of the previous and the current balance (to the cent); the signed
// kinds (all but debit and credit) in the account's own nature (`fator`,
// TNaturezaContas::Fator).
double ValorLinhaDefinicao(TnClientDataSet* saldos, int tipoSaldo, int fator);

// The month list of the monthly models: the first day of the month of
// `inicio` and each next month's first day, as many as MonthsBetween counts.
std::vector<TDateTime> MesesDoPeriodo(TDateTime inicio, TDateTime fim);

}  // namespace nrw::livro
