// TnCabecalhoRelatorio: the header object of one print run. It loads a
// company's (and branch's) header data and puts it on every page header:
// company name, registration (CNPJ, CPF or CEI formatted), address, logo,
// report title, period, folio and book number, emission date. It also keeps
// the recognition text and prints it with the memo and date label it is given.
//
// The page header (section 1) of a report definition shows these layout
// variables, which the header object fills before each page header prints:
//   [CabEmpresa]   company name          [CabInscricao] "CNPJ: 12.345.678/0001-95"
//   [CabEndereco]  street, number        [CabCidade]    "Maceió - AL"
//   [CabEstab]     "Estabelecimento: 0002 - Filial Centro" when a branch other than
//                  the head office is loaded or the run prints per branch, else ""
//   [CabTitulo]    the definition's title
//   [CabPeriodo]   "Período: 01/01/2024 a 31/12/2024" when the report has both dates
//   [CabFolha]     "Folha: 0001"         [CabLivro]     "Livro: 0001" (book and folio only)
//   [CabLivroFolha] "Livro: 0001 - Folha: 0002" (book and folio), else the folio text
//   [CabEmissao]   "Emissão: dd/mm/yyyy" (the value list's "gDataEmissao", else today)
// and the image "ImgLogoEmpresa" when the logo flag is set.
//
// Folio numbering.
//   - Without book and folio the folio is the report's page number. With
//     individual printing the first page of each book after the first (the
//     page after Executar loaded another company, or another branch when the
//     run prints per branch) is numbered 1 again, the report's page number
//     with it, so each company's folios start at 1; without it they run on.
//     Modules that number other groups restart the page number themselves
//     (SetPageNo).
//   - With book and folio the header object counts the pages of the current
//     book: the first page of a book carries the folio NumeroFolha (as it is
//     when that page begins; 1 when not positive) and the book number
//     NumeroLivro, and every further page the next folio. A new book begins at
//     the first page of the run and, with individual printing, at the first
//     page after Executar loaded another company; when the run prints per
//     branch, also after another branch was loaded (SetCodigoEstab, then
//     Executar). Without individual printing the folios run on across
//     companies.
//   - Front and back (book and folio only): a folio is a sheet with two
//     pages; the front shows "Folha: 0002", the back "Folha: 0002 - Verso",
//     and the next front the next folio.
//   - First folio flag off (book and folio only): the first page of each book
//     shows no folio text (its folio is the book's opening); it still counts.
//   - FolhaAtual is the folio of the page begun last (0 before the first).
//     LivroAtual is the book number on the pages; setting it changes the
//     number for the pages that follow.
//   - ContinuarFolhas(outro): the next page follows the page another header
//     object began last (a report printed inside another's book, and the
//     book after it): with front and back, the back of that folio when that
//     page was its front, else the next folio's front.
//
// Header sections. The section list gives, by numbering mode, a section the
// header object prints right under the page header of every page (once per
// page, as part of the header): element 0 without book and folio, 1 without
// book and folio with front and back, 2 with book and folio, 3 with book and
// folio front and back; a shorter list uses its last element for the modes
// beyond it, Null or an empty list prints none, a number below 1 prints none.
// The extra section (-1 for none) is printed after it on every page (column
// titles, for instance). Both print when the module's after-section handler
// of section 1 calls ImpressaoCabecalho. A section the definition lacks prints
// nothing. The labels of the ";"-separated label list show the
// [CabLivroFolha] text on every page.
//
// A page carries its folio and book once: when the header section or the
// extra section of the page shows the folio ([CabFolha], [CabLivroFolha], a
// label of the label list), the page header (section 1) shows no folio, and
// when it shows the book ([CabLivro], [CabLivroFolha], a label of the list),
// no book; what the page header shows apart from them stays.
#pragma once
#include <string>
#include <vector>

#include "host/core/object.h"
#include "host/core/variant.h"
#include "host/report/report.h"

namespace nrw {

class TnCabecalhoRelatorio : public TObject {
public:
  TnCabecalhoRelatorio(TnrwReport* report, bool logo, bool livroFolha, bool impressaoIndividual,
                       bool frenteVerso, bool primeiraFolha, const Variant& sections, int section,
                       int folha, int livro, const std::string& estab, const std::string& labels,
                       bool porEstab);
  ~TnCabecalhoRelatorio() override;

  // Branch of the header: a single branch code; any other text (blank, a list
  // or a range) means the head office.
  void SetCodigoEstab(const std::string& codigoEstab);
  // Loads the company's header data (the branch set by SetCodigoEstab, else the
  // head office). An unknown company leaves the header blank. Calling it again
  // for the company and branch already loaded does not query again.
  void Executar(int codigoEmpresa);
  void Executar(const Variant& codigoEmpresa) { Executar(codigoEmpresa.IsNull() ? 0 : codigoEmpresa.AsInteger()); }
  // Puts the header on the page header just printed (after-section event of
  // section 1) and prints the header sections of the page.
  void ImpressaoCabecalho();
  // Keeps the recognition text (wrapped at the memo's width) so that
  // QtdLinhasTermo is known; with all section numbers -1 that is all it does.
  // Otherwise it prints the block: secAntes twice, secTexto once per line of
  // the text (through the memo memoName), secAntes once, then, when
  // imprimirData, secData once with the date label dataName set to
  // "<cidade>, 31 de dezembro de 2024" (dataFinal as a date; the text itself
  // when it is not one), then secAntes once; a section below 1 is left out.
  // When the block does not fit under what the page holds, the page is closed
  // first: secFechamento (the page-closing line, when above 0) is printed and
  // the page ends; the block then starts the next page. In the graphic layout
  // the block's sections are printed on a white background. A blank text
  // prints nothing.
  void ImprimeReconhecimento(const std::string& texto, int secAntes, int secTexto, int secData,
                             const std::string& dataFinal, bool imprimirData, bool grafico, int secFechamento,
                             const std::string& memoName, const std::string& dataName);
  // Lines of the recognition text at the memo's width.
  int QtdLinhasTermo() const { return int(FLinhasTermo.size()); }

  // The section list (replaced per company by some runs) and the extra section.
  void SetSections(const Variant& sections);
  const std::vector<int>& Sections() const { return FSecoes; }
  // The header section of the current numbering mode (0 when none).
  int SecaoCabecalho() const;
  int SecaoExtra() const { return FSecaoExtra; }

  // Folio and book of the pages (see the numbering rules above).
  int FolhaAtual() const { return FFolhaAtual; }
  // The largest folio the header numbers; a page past it raises
  // MensagemFolhaDemais() instead of wrapping the count around.
  static constexpr int kMaiorFolha = 99999999;
  static std::string MensagemFolhaDemais();
  void ContinuarFolhas(const TnCabecalhoRelatorio& outro);
  int LivroAtual() const { return FLivroAtual; }
  void SetLivroAtual(int livro);
  // Texts shown on the page begun last.
  std::string TextoFolha() const { return FTextoFolha; }
  std::string TextoLivro() const { return FTextoLivro; }

  // Loaded data, for modules that print it themselves.
  int CodigoEmpresa = 0;
  int CodigoEstab = 0;
  std::string NomeEmpresa;
  std::string NomeEstab;
  std::string Inscricao;        // formatted registration with its kind ("CNPJ: ...")
  std::string Endereco;
  std::string Cidade;
  std::string SiglaEstado;
  std::string LogoBytes;
  // Book number and first folio of the next book; the reports write them per
  // company or branch row (LIVRO and FOLHA of the book-and-folio settings).
  int NumeroLivro = 0;
  int NumeroFolha = 0;

private:
  // What the page header leaves to the header sections of the page.
  struct TNasSecoes {
    bool Folha = false, Livro = false;
  };
  TNasSecoes MostradoNasSecoes() const;
  void NovaPagina();
  // The header's layout variables; `paraSecao1` leaves out what the header
  // sections show.
  void Preencher(TNasSecoes paraSecao1);
  void Preencher() { Preencher(TNasSecoes()); }
  void ImprimirSecoesCabecalho();
  int AlturaSecao(int n);

  TnrwReport* FReport;
  bool FLogo, FLivroFolha, FIndividual, FFrenteVerso, FPrimeiraFolha, FPorEstab;
  std::vector<int> FSecoes;
  int FSecaoExtra;
  std::vector<std::string> FEtiquetas;
  std::vector<std::string> FLinhasTermo;

  // what was loaded last (Executar does not query again for the same pair)
  bool FCarregado = false;
  int FEmpresaCarregada = 0, FEstabCarregado = 0;

  // the current book
  bool FNovoLivro = true;
  bool FLivroIniciado = false;  // a book was begun in this run
  int FEmpresaLivro = 0, FEstabLivro = 0;
  int FFolhaInicial = 1;        // folio of the book's first page
  int FPaginaLivro = 0;         // pages of the current book so far
  int FFolhaAtual = 0;
  int FLivroAtual = 0;
  bool FVerso = false;
  std::string FTextoFolha, FTextoLivro;
  int FPaginaSecoes = 0;        // physical page whose header sections were printed
};

// The company's and branch's texts come from the register as long as their
// columns (a name, a street of 100 characters): every label of the report
// whose template shows [CabEmpresa], [CabEndereco], [CabCidade] or [CabEstab]
// is made to wrap in its box, so that such a text goes on in a second line
// (the page header grows by it, what lies under it moves down) instead of
// losing characters at the box's edge. A text that fits prints as before.
// The header object does it for its report when it is made.
void QuebrarTextosDoCadastro(TnrwReport* report);

// "12.345.678/0001-95" (CNPJ, kind 2), "123.456.789-09" (CPF, kind 1),
// "12.345.67890/12" (CEI, kind 3); other texts unchanged.
std::string FormatarInscricao(int tipoInscr, const std::string& numero);
// "CNPJ", "CPF", "CEI" or "".
std::string NomeTipoInscricao(int tipoInscr);

}  // namespace nrw
