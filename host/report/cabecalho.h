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
//   [CabTitulo]    "pTitulo" or the definition's title
//   [CabPeriodo]   "Período: 01/01/2024 a 31/12/2024" when the report has both dates
//   [CabFolha]     "Folha: 0001"         [CabLivro]     "Livro: 0001" (book and folio only)
//   [CabEmissao]   "Emissão: dd/mm/yyyy" (the value list's "gDataEmissao", else today)
// and the image "ImgLogoEmpresa" when the logo flag is set.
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

  void SetCodigoEstab(const std::string& codigoEstab);
  // Loads the company's header data (the branch set by SetCodigoEstab, else the head office).
  // An unknown company leaves the header blank.
  void Executar(int codigoEmpresa);
  void Executar(const Variant& codigoEmpresa) { Executar(codigoEmpresa.IsNull() ? 0 : codigoEmpresa.AsInteger()); }
  // Puts the header on the page header just printed (after-section event of section 1).
  void ImpressaoCabecalho();
  // Keeps the recognition text; with section numbers other than -1 prints it:
  // secAntes once (a blank line), secTexto once per line of the text through
  // the memo, secData once with the date label ("<cidade>, 31 de dezembro de 2024").
  void ImprimeReconhecimento(const std::string& texto, int secAntes, int secTexto, int secData,
                             const std::string& dataFinal, bool imprimirData, bool grafico, int secExtra,
                             const std::string& memoName, const std::string& dataName);
  // Lines of the recognition text at the memo's width.
  int QtdLinhasTermo() const { return int(FLinhasTermo.size()); }

  // Loaded data, for modules that print it themselves.
  int CodigoEmpresa = 0;
  int CodigoEstab = 0;
  std::string NomeEmpresa;
  std::string Inscricao;        // formatted registration with its kind ("CNPJ: ...")
  std::string Endereco;
  std::string Cidade;
  std::string SiglaEstado;
  std::string LogoBytes;
  int NumeroLivro = 0;
  int NumeroFolha = 0;          // first folio of the book

private:
  void Preencher();
  TnrwReport* FReport;
  bool FLogo, FLivroFolha, FIndividual, FFrenteVerso, FPrimeiraFolha, FPorEstab;
  std::string FEstabFiltro;
  std::vector<std::string> FLinhasTermo;
};

// "12.345.678/0001-95" (CNPJ, kind 2), "123.456.789-09" (CPF, kind 1),
// "12.345.67890/12" (CEI, kind 3); other texts unchanged.
std::string FormatarInscricao(int tipoInscr, const std::string& numero);
// "CNPJ", "CPF", "CEI" or "".
std::string NomeTipoInscricao(int tipoInscr);

}  // namespace nrw
