// Report utility routines shared by the modules: title lettering, stripes of
// the graphic layout, band heights, company address and logo, the customer
// and supplier accounts left out of statements, synthetic-only balances,
// classification helpers and the signature block.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/object.h"
#include "host/report/report.h"

namespace nrw {

// A colour as 0xRRGGBB (the stripe colours are greys, the same either way round).
using TColor = uint32_t;
constexpr TColor clZebra = 0xDDDDDD;   // first stripe of every page
constexpr TColor clBranco = 0xFFFFFF;  // the other stripe, and the reset colour

namespace Nrwutilapp {

// The group (first level) of a dotted classification: the text before the
// first "."; the whole text when there is none ("1.01.002" -> "1", "10" -> "10").
std::string PegarGrupoClassif(const std::string& classif);
// The classification cut to its first n levels ("1.01.002.0003", 2 -> "1.01");
// the whole text when it has n levels or fewer; "" for n below 1.
std::string ClassifAteNivel(const std::string& classif, int nivel);

// A blank between letters, for titles ("BALANÇO" -> "B A L A N Ç O"; a blank
// of the text becomes three: "DO BALANÇO" -> "D O   B A L A N Ç O").
std::string PorEspacosEntreLetras(const std::string& text);
// The inverse: a text made by PorEspacosEntreLetras gets its letters back
// ("D O   B A L A N Ç O" -> "DO BALANÇO"); any other text has its single
// blanks between letters removed and each run of two or more blanks made one
// ("T O T A L  D O  A T I V O" -> "TOTAL DO ATIVO"). Leading and trailing
// blanks are dropped.
std::string TiraEspacosEntreLetras(const std::string& text);

// Stripes a detail section of the graphic layout: the section's next
// instances get the background `cor`, and with `alternar` the colour switches
// to the other stripe ($DDDDDD <-> $FFFFFF) for the next call. The first
// striped section of every page starts from $DDDDDD, whatever `cor` holds
// (a section that will open a new page counts as the first of that page).
// Call it from the before-section event of the section.
void ZebrarSection(TnrwReport* report, int section, TColor& cor, bool alternar = true);

// Keeps a block of `altura` report units on one page: when it does not fit
// under what the current page holds (and the page holds more than its
// header), prints the closing section (when above 0) and ends the page, so
// that the block starts the next page. Returns True when it ended the page.
bool ManterBlocoNaPagina(TnrwReport* report, int altura, int secFechamento);
// Height a section takes when printed (0 when absent, hidden or below 1).
int AlturaSecao(TnrwReport* report, int section);

// Sets the height of each listed section (absent sections are passed over; a
// height below 1 counts as 1). In the graphic layout the vertical lines of
// those sections are stretched to the new height, so that the column rules of
// consecutive lines meet, and objects taller than the band are cut to it.
void AjustarSectionsHeigth(TnrwReport* report, const std::vector<int>& sections, int height, bool grafico);

// The address of a company's branch (the head office for branch 0 or below)
// in one line: "Rua das Flores, 120 - Sala 4 - Centro - Maceió - AL - CEP:
// 57020-050"; parts the database lacks are left out; "" for an unknown branch.
std::string BuscarEnderecoEmpresa(TnrwReport* report, int codigoEmpresa, int codigoEstab);

// Classifications (sorted) of the company's analytic accounts of customers and
// suppliers: the accounts within the customer and supplier ranges of the
// company's person group (CFGPLANOESPEC.CODIGOGRUPESSOA, GRUPESSOA) and those
// the group links to a person (GRUPESSOACONTACTB). Empty when the company has
// no person group.
std::vector<std::string> OmitirContasClienteFornec(int codigoEmpresa);
// True when the (trimmed) classification is one of a sorted list, ignoring case.
bool ContaNaLista(const std::vector<std::string>& lista, const std::string& classif);

// Reduces a balance table to its synthetic rows: every row whose TIPOCONTA is
// 2 (analytic) is deleted, whatever the filter shows; the synthetic rows keep
// their totals. The filter, filtered flag and index stay; the cursor goes to
// the first row. Raises EDatabaseError when the table has no TIPOCONTA.
void ImprimirSinteticas(TnClientDataSet* dataset);

// The graphic kind of image bytes, from their signature: "png", "jpeg", "bmp",
// "gif", "tiff", "ico", "emf", "wmf", or "" when none is recognised.
std::string TipoGrafico(const std::string& bytes);
// The company logo of a blob field (LOGOTIPOEMPRESA), as the bytes to hand to
// TnpqImage::SetImage; "" for a null or missing field. Bytes of a kind the
// host cannot draw are handed over as they are (the image then shows nothing).
std::string CarregarLogoEmpresa(TnrwReport* report, TField* blobField);
std::string CarregarLogoEmpresa(TnrwReport* report, const Variant& blob);

// Prints the signature block of a company in two sections (see
// host/books/assinaturas.h for the block): `secEspaco` once before the rows,
// `secAssinaturas` once per row of signatures. `opcaoSocio` is the
// "pAssinSocio" option, `dataAssinatura` the signature date as text
// ("dd/mm/yyyy"; blank: no date, every partner counts; any other text that is
// not a date raises EConvertError), `imprimirCargo`
// prints each signer's role, `umaPorLinha` one signature per row. Returns ''
// or the problem text (no partner, accountant missing or unknown).
std::string ImprimeAssinaturas(TnrwReport* report, int secEspaco, int secAssinaturas, int opcaoSocio,
                               int codigoEmpresa, bool imprimirContador, const std::string& dataAssinatura,
                               bool imprimirRegistro, const std::string& codigoContador, bool imprimirCargo,
                               bool umaPorLinha);

// ---- classification groups, zero balances, amounts, last movement ----

// The classification groups of a user's text: classifications separated by
// ";" or "," ("1.1; 3"), blanks around each dropped, trailing dots removed,
// repeats dropped. Raises EConvertError naming the text when a group holds
// anything but digits and dots ("1.a", "1..2", ".1").
std::vector<std::string> GruposClassif(const std::string& texto);
// Whether a classification lies in one of the groups (the group's own
// account or one under it: "1.1" takes "1.1.01", not "1.10"); true when
// there are no groups.
bool NosGruposClassif(const std::vector<std::string>& grupos, const std::string& classif);

// A filter condition (TnClientDataSet::SetFilter language) over the
// classification column `coluna` that keeps (tipo 1) or drops (tipo 2) the
// accounts of the groups named in the text: each group is the account of
// that classification and every account under it ("1.1" takes "1.1.01", not
// "1.10"). "" for a blank text. Raises EConvertError for a malformed text or
// a tipo other than 1 and 2.
std::string IncluiExcluiGruposClassif(int tipo, const std::string& texto, const std::string& coluna = "CLASSIFCONTA");

// The company's accounts that lie in the groups of the text (see
// GruposClassif): a table of CONTACTB and CLASSIFCONTA indexed by CONTACTB,
// so that FindKey({account}) tells whether an account is to be left out.
// Empty (but open) for a blank text. The second form refills the caller's
// table, creating it when null.
std::unique_ptr<TnClientDataSet> OmitirGruposClassif(int codigoEmpresa, const std::string& texto);
void OmitirGruposClassif(std::unique_ptr<TnClientDataSet>& tabela, int codigoEmpresa, const std::string& texto);

// Whether a balance row is printed when zero balances are left out: True
// when one of `valores` (array of amounts) is not zero (to the cent); for an
// analytic row (TIPOCONTA 2) False otherwise. A synthetic row whose own
// amounts are all zero is printed when an account under it, in `copia` (a
// copy of the balance table, read and left on its current row) and within
// `condicao` (a filter over copia's columns, "" = every row), has a non-zero
// amount in one of the columns `nomes` (array of column names): its
// subtree's amounts cancel out but are there. Raises EDatabaseError for an
// unknown column or an invalid condition.
bool AvaliarContaSaldoZero(int tipoConta, const std::string& classifConta, const Variant& valores, const Variant& nomes,
                           TnClientDataSet* copia, const std::string& condicao);

// An accounting amount for the debit, credit and movement columns:
// "#,##0.00" of the amount rounded to the cent ("1.234,56", "-80,00"); a
// negative amount that rounds to zero shows "0,00".
std::string FormatValorCtb(double valor);

// An amount in the pair of layout variables "R3;p3": the value variable
// gets the amount "##,###,##0.00", a negative one as "(" + its absolute
// value with ")" in the parenthesis variable (emptied otherwise). A pair
// without ";" names only the value variable.
void FormatarValoresComParenteses(TnrwReport* report, const std::string& pares, double valor);

// Number of "."-separated levels of a classification ("" has none).
int QtdNiveis(const std::string& classif);

// The term texts of the legal books with their words spaced evenly: in every
// line, each run of blanks (and tabs) between two words becomes one blank
// and the blanks at both ends go; the lines (and empty lines between
// paragraphs) stay.
std::string PorEspacosEntrePalavras(const std::string& texto);

// The date ("dd/mm/yyyy") of the last entry of an account on or before the
// final date (`dataFinal` "dd/mm/yyyy"; blank: no bound), "" when the account
// has none. `tiposSaldo` holds the balance kinds asked for (TnTipoSaldoCtb):
// with only the fiscal kind the IFRS adjustments (origin "AI") do not count.
// The initial date and the currency do not change the date (a movement is
// one whatever the currency); they are accepted for the callers. The last
// dates of every account of the company come with one statement into the
// cache table (created on the first call, kept by the caller for the run);
// later calls for the same company, final date and kinds read the cache.
// Raises EConvertError for a final date that is not a date.
std::string ImprimeDataUltimoMov(int codigoEmpresa, int64_t contaCtb, const std::string& dataInicial,
                                 const std::string& dataFinal, const std::vector<int>& tiposSaldo,
                                 std::unique_ptr<TnClientDataSet>& cache, int codigoMoeda);

}  // namespace Nrwutilapp

// The nicknames of a company's branches (ESTAB.APELIDOESTAB), read with one
// statement per company: the trial balances and balance listings show them
// after the description of a branch's line. Branch 0 (a company's
// consolidated row) and an unknown branch give ''.
class TnApelidoEstab : public TObject {
public:
  TnApelidoEstab() = default;
  // Loads the nicknames of the company's branches (again on every call).
  void Refresh(int codigoEmpresa);
  std::string PegarApelidoEstab(int codigoEstab) const;
  int CodigoEmpresa() const { return FCodigoEmpresa; }

private:
  int FCodigoEmpresa = 0;
  std::vector<std::pair<int, std::string>> FApelidos;  // by branch code
};

// A total printed below its account's subtree (totals-below layouts): the
// account's classification, the description template ("%s " + description),
// the previous and the current balance.
class TnTotalEmBaixo : public TObject {
public:
  TnTotalEmBaixo() = default;
  std::string ClassifConta;
  std::string Descricao;
  double SaldoAnterior = 0;
  double SaldoAtual = 0;
};

}  // namespace nrw
