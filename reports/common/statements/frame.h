// The frame every financial statement shares: the parameter-form reactions
// (one table for the ten statements), the signature printer's configuration
// and the company's signature block, the amount formatters that put a
// negative or contrary amount in parentheses, and the common road of a run
// (company cursor, user line, currency text, band height, active-filter
// notice, section handlers removed on every way out, closing block).
//
// The statements: the income statements (fiscal year; period and
// accumulated), the accounting statement by layout, the statement by
// business activity, the explanatory notes, the statements of changes in
// equity (portrait and landscape), retained earnings, the declaration under
// NBC TG 1002 and the funds statement.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/books/assinaturas.h"
#include "host/core/dataset.h"
#include "host/report/cabecalho.h"
#include "host/report/form.h"
#include "host/report/paramread.h"
#include "host/report/params.h"
#include "host/report/report.h"

namespace nrw::demonstracoes {

enum class TDemonstracao {
  IncomeStatementFiscalYear,
  IncomeStatementQuarterly,
  AccountingStatement,
  StatementByActivity,
  ExplanatoryNotes,
  EquityChangesPortrait,
  EquityChanges,
  RetainedEarnings,
  DeclarationNbcTg1002,
  FundsStatement,
};

// ---- parameter form ----

// The parameter-change reaction of a statement, on every change:
//   1. the active company (trimmed) against `FOldCodEmpAtiva` clears
//      "pCodigoEstab", "pNumeroLivro" and "pNumeroFolha";
//   2. the statement's rows of the table for the changed parameter (any
//      case): the book-and-folio action (when `acao` is not null) enabled
//      by TConfLivroFolha::HabilitarConfiguracaoLivroFolha, dependants
//      enabled and required;
//   3. the digital-signature switches, for the statements that have them.
// `Param` may be null (only steps 1 and 3 then).
void DoParamChange(TDemonstracao d, TnpqPowerParam* params, std::string& FOldCodEmpAtiva, TAction* acao,
                   const TnpqParamItem* Param);

// Whether the statement's form reacts with the digital-signature switches.
bool TemAssinaturaDigital(TDemonstracao d);

// The digital-signature switches "pGerarAssinaturaContador" and
// "pGerarAssinaturaSocio": allowed only to a user holding the right (the
// host keeps no user rights, so nobody does) and then by "pAssinCont" = 1
// and "pAssinSocio" <> 3; a disabled switch is set to 1.
void ConfigurarAssinaturaDigital(TnpqPowerParam* params);

// ---- signatures ----

// The values a statement hands to PreencherParamsAssinatura.
struct TDadosAssinatura {
  bool AssinCont = false;           // FAssinCont / FImpContador
  std::string CodigoCont;           // FCodigoCont
  TDateTime DataFinal = 0;          // FDataFinal (the quarterly statement's signature date)
  int TipoAssinaturaContador = 0;
  int TipoAssinaturaSocio = 0;
};

// The signature printer's configuration of a statement: its three sections,
// the partner option "pAssinSocio" and, but in the quarterly statement, the
// signature date "pDataFinal", both read strictly (host/report/paramread.h:
// a text that does not convert raises EConvertError naming the parameter).
// Statements without a
// signature printer of their own raise Exception.
Nassinaturaconfiguracao_u::TRecParams PreencherParamsAssinatura(TDemonstracao d, TnrwReport* report,
                                                                const TDadosAssinatura& dados);

// The company whose block prints: the remembered code and name of the row
// printed last when set, else those of the cursor's current row.
struct TEmpresaAssinatura {
  int Codigo = 0;
  std::string Nome;
};
TEmpresaAssinatura EmpresaAssinatura(const std::string& FOldCodEmpresa, const std::string& FOldNomeEmpresa,
                                     TnClientDataSet* curEmpresas);

// The block through the signature printer; a problem becomes the notice
// "Empresa: 0007 <name> - <problem>".
void ImprimirAssinaturasEmpresa(TnControleAssinaturas& controle, const TEmpresaAssinatura& e);

// The block through the engine routine (sections `secEspaco` and
// `secAssinaturas`, partner option, accountant, the end date as text), the
// same notice, and then the labels `visiveis` shown again.
void ImprimirAssinaturasEmpresaRotina(TnrwReport* report, int secEspaco, int secAssinaturas, int opcaoSocio,
                                      const TEmpresaAssinatura& e, bool assinCont, TDateTime dataFinal,
                                      const std::string& codigoCont, const std::vector<std::string>& visiveis);

// ---- amounts ----

// Income statements: "##,###,##0.00" of the absolute value; in parentheses
// when (nature 1 and value > 0) or (nature -1 and value < 0): the result
// begins with "(" and layout variable "p<n>" gets ")"; otherwise the
// variable is left as it is (the line routine clears it).
std::string FormatarValorParentesesDRE(TnpqPowerParam* vars, double valor, int natureza, int coluna);
// Accounting statement: the same rule; "pP<n>" gets ")" or is emptied.
std::string FormatarValorParentesesContabil(TnpqPowerParam* vars, int natureza, int coluna, double valor);
// Funds statement: in parentheses when negative; "pP<n>" gets ")" or one blank.
std::string FormatarValorParentesesOrigens(TnpqPowerParam* vars, double valor, int coluna);
// Retained earnings: "#,##0.00", "(" + the absolute value when negative;
// the caller sets its own closing variable.
std::string FormatarValorParentesesLucros(double valor);
// The sign rule alone: the amount (rounded to cents) is contrary to the
// nature as the income statements show it. Zero never is.
bool ContrarioNatureza(double valor, int natureza);

// ---- the common road ----

// A title the user typed letter-spaced ("D R E") with its letters taken
// back together; any other title as it is (its word gaps kept).
std::string TituloSemEspacamento(const std::string& titulo);

// The company cursor of a run, in one of three forms:
//   - per branch with the book-and-folio dialog's rows for the typed texts
//     (`conf` holds the key company + ";" + branch): a clone of those rows,
//     in their order (the dialog's index is restored);
//   - per branch otherwise: companies joined with their branches,
//     LIVRO 0, FOLHA 0, INDICE -2;
//   - per company: the companies, branch column `colunaEstab` 0
//     (CODIGOFILIAL for the statements, CODIGOESTABEMP for the books of
//     expenses, revenues and ratios).
// Interval texts go through the strict FilterInterval (a malformed one
// raises EConvertError before anything prints).
struct TCursorEmpresas {
  std::unique_ptr<TnClientDataSet> Dados;
  bool Clone = false;
  bool PorFilial = false;
  // Field positions, taken once.
  int ixCodigoEmpresa = -1, ixNomeEmpresa = -1, ixLogoEmpresa = -1, ixCodigoEstab = -1, ixLivro = -1,
      ixFolha = -1, ixIndice = -1;
  TField* Campo(int ix) const { return ix >= 0 ? Dados->Fields(ix) : nullptr; }
};
TCursorEmpresas AbrirCursorEmpresas(bool cadaFilial, TnClientDataSet* conf, const std::string& codigoEmpresa,
                                    const std::string& codigoEstab, const std::string& colunaEstab = "CODIGOFILIAL");
// The fields of a company cursor that say which branch a row prints; a
// field the cursor lacks is null. Taken once per run, before the rows.
struct TCamposFilial {
  TField* Estab = nullptr;
  TField* Livro = nullptr;
  TField* Folha = nullptr;
  TField* Indice = nullptr;
};
TCamposFilial CamposFilial(const TCursorEmpresas& empresas);
// The same fields of a company cursor a report opened itself (CODIGOESTAB,
// LIVRO, FOLHA, INDICE).
TCamposFilial CamposFilial(TnClientDataSet* empresas);
// The branch the row the cursor stands on prints, set on the header: the
// run's branch text `codigoEstab` as typed, or with one report per branch
// (`cadaFilial`) the row's branch code, trimmed, with the row's book and
// folio (0 or no such field: the run's `numeroLivro`, `numeroFolha`) on the
// header when they print (`livroFolha`). False for the rows that stand for
// the company itself (index 0 or -1), which print nothing; a cursor without
// an index field has no such rows.
bool EstabDaLinha(const TCamposFilial& campos, bool cadaFilial, bool livroFolha, int numeroLivro, int numeroFolha,
                  const std::string& codigoEstab, TnCabecalhoRelatorio* cabecalho, std::string& estab);
// A company begins (not another branch of the one printed last): its cost
// control variable "pControleCustoEmpresa", its entries' difference notice,
// and with `logo` its logo from the row on "ImgLogoEmpresa" (left as it is
// when the cursor has no logo field).
void IniciarEmpresa(TnrwReport* report, const TCursorEmpresas& empresas, int empresa, bool logo);
// A company (or, per branch, a branch) of a run begins on a page of its own
// under its own header: the page in progress ends (unless none has begun or
// it is already ending) and the header object loads the company, so the next
// page shows its name and registration and takes its folio by the header's
// rule (individual printing numbers each company's folios from the first,
// otherwise they run on). Call it before anything of the company prints.
void IniciarPaginaEmpresa(TnrwReport* report, TnCabecalhoRelatorio& cabecalho, int empresa);
// The statements built on the same SQL text with a filter of their own.
std::string SqlEmpresasFiliais();
std::string SqlEmpresas(const std::string& colunaEstab = "CODIGOFILIAL");

// "pUsuarioExibir" := "Usuário: " + the user's name with "pDemonstrarUsuario"
// = "1", else empty; "pValoresExpressos" := the currency text of the code.
void PreencherUsuarioEMoeda(TnrwReport* report, int codigoMoeda);

// The band height of the line sections: with `aplicar` (the band-height
// parameter is "1") a height below 16 adds the notice, `secoesLinha` get
// `tamanho` and `secoesAjuste` are adjusted; otherwise `secoesLinha` get 16.
// Returns true when the heights were changed (to be restored).
extern const char* const kMsgBanda;
bool AplicarAlturaBanda(TnrwReport* report, bool aplicar, int tamanho, const std::vector<int>& secoesLinha,
                        const std::vector<int>& secoesAjuste, bool grafico);
void RestaurarAlturaBanda(TnrwReport* report, const std::vector<int>& secoesLinha,
                          const std::vector<int>& secoesAjuste, bool grafico);

// The active-filter notice when an entry filter is active at `dataFinal` or
// an origin filter was typed.
void AvisarFiltrosAtivos(TnrwReport* report, TDateTime dataFinal, const std::string& filtroOrigem);

// A code typed that selects nothing would give an empty print or a statement
// of zeros: each single company code of "pCodigoEmpresa" that no company has
// gets the notice "Empresa: 0099 - Empresa não cadastrada!", and each single
// branch code of "pCodigoEstab" that a selected company lacks "Empresa: 0001
// <name> - Estabelecimento 0009 não cadastrado!". A range covers what it
// finds and gives no notice; a malformed text is left to the module's own
// strict reading. Two statements (companies and branches).
void AvisarCodigosInexistentes(TnrwReport* report);

// The report's before- and after-section handlers of one run: installed
// together, removed by Remover and by the destructor, so a run that fails
// anywhere leaves none behind. The handlers go on the report given, or, for
// an object that keeps them across runs, on the report its owner's pointer
// designates when they are installed (a report object printing from a form
// is pointed at each run's own report). Removal touches only a report that
// is still alive: a run's report may be gone when its object is freed.
class TnHandlersDemonstracao {
public:
  explicit TnHandlersDemonstracao(TnrwReport* report) : FFixo(report) {}
  explicit TnHandlersDemonstracao(TnrwReport* const* report) : FOrigem(report) {}
  ~TnHandlersDemonstracao() { Remover(); }
  TnHandlersDemonstracao(const TnHandlersDemonstracao&) = delete;
  TnHandlersDemonstracao& operator=(const TnHandlersDemonstracao&) = delete;
  void InstalarAntes(std::function<void(int)> antes);
  void InstalarDepois(std::function<void(int)> depois);
  void Remover();

private:
  TnrwReport* Alvo() const { return FOrigem ? *FOrigem : FFixo; }
  TnrwReport* FFixo = nullptr;
  TnrwReport* const* FOrigem = nullptr;
  int32_t FAntes = 0, FDepois = 0;  // the handle of the report each handler went on (0 = none)
};

// The closing block of a company cursor row: the totals still open, the
// recognition text and the signatures, kept together.
struct TBlocoFechamento {
  std::vector<int> ParesFechamento;   // (section, lines) that must fit before the block
  std::vector<int> ParesAssinatura;   // (section, lines) that must fit before the signatures
  int SecA = -1, SecB = -1, SecC = -1, SecD = -1;  // recognition sections
  std::string Texto;                  // the recognition text model
  std::string DataFinal;              // the end date as text
  bool Grafico = false;
  bool Assinaturas = false;           // the accountant signs or a partner option other than 3
};
// The block of a statement whose recognition prints in the sections
// `branco`, `termo` and `dataTermo` (`linhasTermo` lines of text), closed in
// graphic mode by `fechamento`, with the signatures after `espacoAssinatura`
// in `assinaturas`: the closing pairs {termo, linhasTermo, branco, 4,
// dataTermo, 2}, the signature pairs {espacoAssinatura, 1, assinaturas, 2}.
struct TSecoesFechamento {
  int Branco, Termo, DataTermo, Fechamento, EspacoAssinatura, Assinaturas;
};
TBlocoFechamento BlocoFechamento(const TSecoesFechamento& secoes, int linhasTermo, const std::string& texto,
                                 const std::string& dataFinal, bool grafico, bool assinaturas);
// Runs the block: `totais`; the flag set; the page ended first (by
// `quebrarPagina`) when the closing pairs do not fit; the recognition; the
// signatures (`assinar`) after their own fit check; the flag cleared on
// every way out.
void ImprimirBlocoFechamento(TnrwReport* report, TnCabecalhoRelatorio& cabecalho, const TBlocoFechamento& b,
                             bool& imprimindoReconhecimento, const std::function<void()>& totais,
                             const std::function<void()>& quebrarPagina, const std::function<void()>& assinar);

}  // namespace nrw::demonstracoes
