// Journal: the page events (page header, striped lines, the page sums of the
// graphic layout carried from page to page), page ends with the recognition
// on every page, headings kept with their first line, blank pages and the
// back page of front-and-back books, and the company's signatures.
#include "reports/books/nRptJournal/diario.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/books/pages.h"
#include "reports/common/books/routines.h"

namespace nrw {

std::vector<int> TnRptJournal::BlocoFechamento() const {
  const int q = FCabecalho ? FCabecalho->QtdLinhasTermo() : 0;
  if (ComAssinaturas()) return {26, q, 9, 5, 27, 2, 28, 1, 29, 1, 25, 1};
  return {26, q, 9, 5, 27, 2, 25, 1};
}

// The recognition at the foot of every page, when asked and when it fits a
// page: one taller than a page is printed once, at the end, where it flows
// on (kept at the foot it would end every page it is tried on).
bool TnRptJournal::ReconhecimentoNoRodape() const {
  return FImprimeRecTodasFolhas && livros::ParesCabemEmFolhaVazia(Report, BlocoRodape());
}

std::vector<int> TnRptJournal::BlocoRodape() const {
  const int q = FCabecalho ? FCabecalho->QtdLinhasTermo() : 0;
  if (ComAssinaturas()) return {26, q, 9, 4, 27, 2, 28, 1, 29, 1, 25, 1};
  return {26, q, 9, 4, 27, 2, 25, 1};
}

void TnRptJournal::DoBeforeSection(int s) {
  // Every page counts, also one begun by a closing block: the count decides
  // the blank back page of front-and-back books.
  if (s == 1) {
    Report->SetPageHeaderHeight(FModelo == 1 ? 176 : 224);
    ++FTotPagina;
  }
  if (FImprimindoReconhecimento) return;
  static const int kZebradas[] = {9, 10, 12, 14, 15, 16, 19, 22, 23, 24, 25};
  if (FGrafico == 1 && std::find(std::begin(kZebradas), std::end(kZebradas), s) != std::end(kZebradas))
    Nrwutilapp::ZebrarSection(Report, s, FCorZebra, true);
  // The sections under the page header belong to the page just begun.
  if (s == 1 || FImprimindoCabecalho) return;
  static const std::vector<int> kPe{25, 3};
  if (!Report->NativeCanPrintSection(ReconhecimentoNoRodape() ? BlocoRodape() : kPe)) QuebrarFolha(s != 11 && s != 12);
}

// Ends the page: the carried balance and, with the recognition on every
// page, the recognition and signatures at its foot.
void TnRptJournal::QuebrarFolha(bool mostrarSaldo) {
  FImprimindoReconhecimento = true;
  TransportarSaldoFolha(mostrarSaldo);
  if (ReconhecimentoNoRodape()) {
    FCabecalho->ImprimeReconhecimento(RepParam("pImpReconhecimento"), 23, 26, 27, RepParam("pDataFinal"), true,
                                      FGrafico == 1, -1, "MemoRec", "DataRec");
    if (ComAssinaturas()) ImprimirAssinaturasEmpresa();
  }
  EncerrarFolha();
  FImprimindoReconhecimento = false;
}

void TnRptJournal::DoAfterSection(int s) {
  // The detailed line just printed shows its debit (R3) or its credit (R4):
  // that amount enters the sums of this page.
  if (s == 9 && FGrafico == 1 && !FImprimindoReconhecimento) {
    if (FDebPendente != 0 && !Trim(Par("R3")).empty()) {
      FSaldoDebPag += FDebPendente;
      FDebPendente = 0;
    }
    if (FCredPendente != 0 && !Trim(Par("R4")).empty()) {
      FSaldoCredPag += FCredPendente;
      FCredPendente = 0;
    }
  }
  if (s == 1) {
    livros::TMarcaDurante cabecalho{FImprimindoCabecalho};
    if (FCabecalho) FCabecalho->ImpressaoCabecalho();
    RepPrintSection(FModelo == 1 ? 8 : (FIncSimplificado == 1 ? 13 : 21));
    if (FGrafico == 0) RepPrintSection(11);
    if (FGrafico == 1 && SaldoPagina() != 0) {
      Par("R8", "Saldo Transportado:");
      Par("R9", TextoSoma(SaldoPagina(), "saldo transportado da folha"));
      RepPrintSection(25);
    }
    if (FContinuacao) RepPrintSection(FModelo == 1 ? 16 : 19);
  }
  if (FGrafico == 1 && s == 12 && Report->NativeCanPrintSection(11)) RepPrintSection(11);
}

// A heading (of an account, of a day) keeps at least its first line with it:
// when both do not fit with the room the page keeps for its foot, the page
// ends before the heading. `seguintes` are (section, count) pairs the heading
// prints under itself (the further lines of a long account description).
void TnRptJournal::ManterComPrimeiraLinha(int secaoCabecalho, int secaoLinha, const std::vector<int>& seguintes) {
  if (Report->PageCount() == 0 || Report->CSLIsPageEnd()) return;
  std::vector<int>& bloco = FBlocoPrimeiraLinha;
  bloco.assign({secaoCabecalho, 1});
  bloco.insert(bloco.end(), seguintes.begin(), seguintes.end());
  bloco.insert(bloco.end(), {secaoLinha, 1});
  if (ReconhecimentoNoRodape()) {
    const std::vector<int> pe = BlocoRodape();
    bloco.insert(bloco.end(), pe.begin(), pe.end());
  } else {
    bloco.insert(bloco.end(), {25, 3});
  }
  if (!Report->NativeCanPrintSection(bloco)) QuebrarFolha(true);
}

void TnRptJournal::TransportarSaldoFolha(bool mostrar) {
  if (FGrafico != 1 || !mostrar || SaldoPagina() == 0) return;
  Par("R8", "Saldo a Transportar:");
  Par("R9", TextoSoma(SaldoPagina(), "saldo a transportar da folha"));
  RepPrintSection(25);
}

void TnRptJournal::EncerrarFolha() {
  if (FGrafico == 1) FCorZebra = 0xDDDDDD;
  if (!Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
}

void TnRptJournal::ImprimirFolhaEmBranco(int empresa, bool verso) {
  FCabecalho->Executar(empresa);
  Par("R1", "");
  const int rf = InteiroEstrito(Report->GetParams(), "ReportFor", 1);
  std::string texto;
  TnpqLabel* etq = Etq("Etiqueta26");
  if (etq) {
    etq->Font.Style = 0;
    etq->Font.Size = 8;
  }
  if (verso) {
    texto = rf == 1 ? "E M     B R A N C O" : "                  E M     B R A N C O";
  } else {
    texto = rf == 1 ? "P E R Í O D O    S E M    M O V I M E N T O"
                    : "        P E R Í O D O   S E M   M O V I M E N T O";
  }
  // A page without movement leaves room for the closing block that may
  // follow it; the blank back page comes after the closing block, so it is
  // crossed to its foot and holds no closing text.
  const int q = FCabecalho->QtdLinhasTermo();
  std::vector<int> reserva{17, 1};
  if (!verso) {
    reserva.insert(reserva.end(), {26, q, 9, 4, 27, 2});
    if (ComAssinaturas()) reserva.insert(reserva.end(), {28, 1, 29, 1});
  }
  const bool suprimir = FImprimindoReconhecimento;
  FImprimindoReconhecimento = verso || suprimir;
  livros::ImprimirFolhaSemLinhas(
      Report, 17, etq, [this](const std::string& t) { Par("R1", t); }, 54, reserva, texto, rf == 1 ? 100 : 25, verso);
  FImprimindoReconhecimento = suprimir;
}

void TnRptJournal::ImprimirAssinaturasEmpresa() {
  if (!FControleAssinatura || FEmpresaAssinatura == 0) return;
  nrw::ImprimirAssinaturasEmpresa(*FControleAssinatura, FEmpresaAssinatura, FNomeEmpresaAssinatura);
}

// Front and back: a book printed on both sides of the sheet ends on an even
// page of its own count; the blank back page follows everything the book
// printed, its closing block included.
void TnRptJournal::FecharFrenteVerso() {
  if (!FLivroAberto.Aberto) return;
  const TLivroAberto livro = FLivroAberto;
  FLivroAberto.Aberto = false;
  if (!livros::VersoEmBrancoDevido(livro.Empresa, livro.Filial != 0 ? livro.Filial : 1, 13,
                                   FTotPagina - livro.PaginasAntes))
    return;
  EncerrarFolha();  // the back page is a page of its own
  ImprimirFolhaEmBranco(livro.Empresa, true);
}

}  // namespace nrw
