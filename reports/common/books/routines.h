// Small routines that the books, the trial balances and the other balance
// reports share: the parameter-form reset when the host's active company
// changes, the font style of a whole section, and a balance as text with its
// debit ("D") or credit ("C") suffix chosen by the account's nature; and what
// the journal and the general ledger read alike (companies, a branch's
// activity, front and back, the cash accounts they consolidate).
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "host/books/assinaturas.h"
#include "host/core/dataset.h"
#include "host/core/variant.h"
#include "host/report/params.h"
#include "host/report/report.h"

namespace nrw::livros {

// Parameter-form reaction of the report classes that print one company's
// books: reads the host's "gCodigoEmpresaAtiva" (as it is, compared exactly)
// and, when it differs from `FOldCodEmpAtiva`, clears the editors of
// "pCodigoEstab", "pNumeroLivro" and "pNumeroFolha" (in this order; fields
// the form does not show are passed over) and remembers it. The remembered
// value starts empty with the report object, so the first change after the
// form opens clears the three fields whenever a company is active. True when
// the fields were cleared.
bool DoParamChange(TnpqPowerParam* params, std::string& FOldCodEmpAtiva);

// Gives every label and memo of section `secao` the font style `estilo`
// (TFontStyle bits; the whole set replaces the previous style). Objects of
// other kinds and of other sections are left as they are. Callers print a
// section in bold with: AplicarEstiloSection(r, n, fsBold); print n;
// AplicarEstiloSection(r, n, 0).
void AplicarEstiloSection(TnrwReport* report, int secao, int estilo);

// A balance as the books show it: rounded to cents, then "#,##0.00D;#,##0.00C"
// for a debit-nature account (1), "#,##0.00C;#,##0.00D" for a credit-nature
// one (-1); zero takes the account's own side; any other nature gives a plain
// "0.00" number with its sign. (0, 1) -> "0,00D"; (-1234.5, 1) -> "1.234,50C";
// (-1234.5, 0) -> "-1234,50".
std::string FormatarSaldoNatureza(double valor, int natureza);

// The room the company's signature block takes, as (section, count) pairs for
// NativeCanPrintSection: the spacer once and one section per row of
// signatures (three a row, or one with UmaPorLinha); at least one row.
std::vector<int> BlocoAssinaturas(TnControleAssinaturas& assinaturas, int codigoEmpresa);

// The statement of the companies a legal book prints, for the interval texts
// of companies and branches (blank: all). By company: CODIGOEMPRESA,
// NOMEEMPRESA and CODIGOFILIAL 0, one row per company in code order; the
// journal lists every company, the general ledger (`somenteComFilial`) only
// the companies that have a branch. By branch (`porFilial`): one row per
// company and branch in that order, the branch code as `colunaFilial`, with
// LIVRO and FOLHA 0 and INDICE -2 (no book-and-folio row of the dialog).
std::string SqlEmpresasLivro(const std::string& empresas, const std::string& estabs, bool porFilial,
                             bool somenteComFilial, const std::string& colunaFilial);

// The activity of a company's branch that the legal books clip their period
// to: the branch's first history date (ESTABHISTORICO) and its closing date
// (ESTAB.DATAENCERATIV), each Null when unknown. Each book applies its own
// clipping rule to them.
struct TAtividadeFilial {
  Variant Inicio, Encerramento;
};
TAtividadeFilial AtividadeFilial(int empresa, int estab);
// The same for a company as a whole: the earliest start of activity of its
// branches (ESTAB.DATAINICIOATIV) and, only when every branch is closed, the
// latest closing date.
TAtividadeFilial AtividadeEmpresa(int empresa);

// True when a legal book of kind `tipoLivro` (CONTROLELIVRO.TIPOLIVRO: 12
// the general ledger, 13 the journal) of the company and branch is printed
// front and back (FRENTEVERSO 1) and its own pages (`paginasDoLivro`) are an
// odd number: a blank back page is due to end it on an even page.
bool VersoEmBrancoDevido(int empresa, int estab, int tipoLivro, int paginasDoLivro);

// The cash accounts (DEFPLANOESPEC type 3) whose entries the journal and the
// general ledger consolidate into one debit and one credit line a day, with
// the texts of their debit and credit histories. The accounts of every
// company of the run are read once, at the first company that consolidates.
class TContasCaixa {
public:
  TContasCaixa() = default;
  TContasCaixa(const TContasCaixa&) = delete;
  TContasCaixa& operator=(const TContasCaixa&) = delete;
  ~TContasCaixa() { Liberar(); }
  // Begins a company: true when it consolidates its cash accounts
  // (CFGEMPRESACTB.CONSOLIDACONTACAIXA 1); `empresas` is the run's interval
  // text of companies (blank: all).
  bool IniciarEmpresa(int empresa, const std::string& empresas);
  // True when `conta` is a cash account of the company begun (never when it
  // does not consolidate); its history texts are then DescrDeb and DescrCred.
  // An account found not to be one is not searched for again.
  bool Caixa(long long conta);
  std::string DescrDeb() const { return FDescrDeb->AsString(); }
  std::string DescrCred() const { return FDescrCred->AsString(); }
  void Liberar();

private:
  TnClientDataSet* FContas = nullptr;
  TField *FDescrDeb = nullptr, *FDescrCred = nullptr;
  int FEmpresa = 0;
  bool FConsolida = false;
  std::unordered_map<long long, bool> FContasVistas;
};

}  // namespace nrw::livros
