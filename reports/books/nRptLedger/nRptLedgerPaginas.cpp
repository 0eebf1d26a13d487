// General ledger: the page events (headings, foot, recognition term and
// signatures, blank and closing pages).
#include "reports/books/nRptLedger/nRptLedger.h"

// =====================================================================
// Page events
// =====================================================================

std::vector<int> TnRptLedger::BlocoRodape() const {
  const int q = FCabecalho ? FCabecalho->QtdLinhasTermo() : 0;
  std::vector<int> b{20, q, 9, 4, 21, 2};
  if (FImpSocio || FImpContador) b.insert(b.end(), {22, 1, 23, 4});
  return b;
}

// The recognition at the foot of every page, when asked and when it fits a
// page: one taller than a page is printed once, at the end, where it flows
// on (kept at the foot it would end every page it is tried on).
bool TnRptLedger::ReconhecimentoNoRodape() const {
  return FImprimeRecTodasFolhas && livros::ParesCabemEmFolhaVazia(Report, BlocoRodape());
}

void TnRptLedger::DoAfterSection(int secao) {
  if (secao != 1) return;
  // The sections under the page header belong to the page just begun: the
  // foot block is tested before the first section of the body, not here.
  livros::TMarcaDurante cabecalho{FImprimindoCabecalho};
  if (FCabecalho) FCabecalho->ImpressaoCabecalho();
  Par("pCabContaCtb", "Conta: " + AContaCtbAnt);
  Par("pCabClassifConta", AClassifContaAnt);
  Par("pCabDescrConta", QuebrarDescricao(ADescrContaAnt).front());
  if (FContinuacao) {
    const std::vector<std::string> descricao = QuebrarDescricao(ADescrContaAnt + " (continuação)");
    Par("pCabDescrCont", descricao.front());
    RepPrintSection(12);
    ImprimirLinhasDescricao(descricao);
  }
}

// An account description broken to the headings' description label: the
// first line goes in the heading, the others (ImprimirLinhasDescricao) in
// section 19 under it, so that a long description is shown whole.
std::vector<std::string> TnRptLedger::QuebrarDescricao(const std::string& texto) {
  std::vector<std::string> linhas{texto};
  if (TnpqLabel* l = Report->LabelByName("EtqDescr")) livros::QuebrarNaLargura(linhas, l);
  return linhas;
}

void TnRptLedger::ImprimirLinhasDescricao(const std::vector<std::string>& linhas) {
  for (std::size_t i = 1; i < linhas.size(); ++i) {
    Par("pCabDescrMais", linhas[i]);
    RepPrintSection(19);
  }
}

void TnRptLedger::DoBeforeSection(int secao) {
  // Every page counts, also one begun by a recognition block: the count
  // decides the blank back page of front-and-back books.
  if (secao == 1) {
    Report->SetPageHeaderHeight(144);
    ++FTotPagina;
  }
  if (FImprimindoReconhecimento) return;
  static const int kZebradas[] = {8, 10, 12, 13, 17, 18, 19};
  if (FImprimirGrafico == 1 && std::find(std::begin(kZebradas), std::end(kZebradas), secao) != std::end(kZebradas))
    Nrwutilapp::ZebrarSection(Report, secao, FCorZebra, true);
  if (!FImprimindoCabecalho && ReconhecimentoNoRodape() && !Report->NativeCanPrintSection(BlocoRodape()))
    ImprimirReconhecimentoRodape();
}

// The recognition term (and the signatures) at the foot of the page, then
// the page end; the section being printed goes to the next page.
void TnRptLedger::ImprimirReconhecimentoRodape() {
  ImprimirReconhecimento();
  FinalizarPagina();
}

// The recognition term and, when asked, the signatures; while they print, the
// page events know not to print them again.
void TnRptLedger::ImprimirReconhecimento() {
  FImprimindoReconhecimento = true;
  struct TVolta {
    bool& f;
    ~TVolta() { f = false; }
  } volta{FImprimindoReconhecimento};
  FCabecalho->ImprimeReconhecimento(Par("pImpReconhecimento"), 9, 20, 21, Par("pDataFinal"), true,
                                    FImprimirGrafico == 1, -1, "MemoRec", "DataRec");
  if (FImpSocio || FImpContador) ImprimirAssinaturasEmpresa();
}

void TnRptLedger::ImprimirAssinaturasEmpresa() {
  if (!FControleAssinatura || !curEmpresas || curEmpresas->Eof()) return;
  nrw::ImprimirAssinaturasEmpresa(*FControleAssinatura, curEmpresas->Fields(ixCodigoEmpresa)->AsInteger(),
                                  curEmpresas->Fields(ixNomeEmpresa)->AsString());
}

void TnRptLedger::FinalizarPagina() {
  if (FImprimirGrafico == 1) FCorZebra = clZebra;
  if (!Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
}

// Ends a page that holds lines: with the recognition on every page, the term
// goes to its foot first.
void TnRptLedger::EncerrarFolhaComRodape() {
  if (ReconhecimentoNoRodape() && Report->PageCount() > 0 && !Report->CSLIsPageEnd())
    ImprimirReconhecimentoRodape();
  else
    FinalizarPagina();
}

// One page of a company: the page of a period without movement, or the blank
// back page of a front-and-back book. It begins a page of its own. The page
// without movement stops where the closing block (recognition and
// signatures) would no longer fit, so that the block follows on it; the
// blank back page comes after the closing block and is crossed to its foot,
// without any closing text.
void TnRptLedger::ImprimirPaginaEmBranco(int codigoEmpresa, bool emBranco) {
  FCabecalho->Executar(codigoEmpresa);
  if (emBranco)
    FinalizarPagina();
  else
    EncerrarFolhaComRodape();
  Rv(9, "");
  TnpqLabel* etq = Report->LabelByName("Etiqueta6");
  std::vector<int> bloco{17, 1};
  if (!emBranco) {
    const std::vector<int> rodape = BlocoRodape();
    bloco.insert(bloco.end(), rodape.begin(), rodape.end());
  }
  // The back page holds nothing but its caption and diagonal: the handler
  // that prints the recognition at the foot of every page stays out.
  const bool suprimir = FImprimindoReconhecimento;
  FImprimindoReconhecimento = emBranco || suprimir;
  livros::ImprimirFolhaSemLinhas(Report, 17, etq, [this](const std::string& t) { Rv(9, t); }, 55, bloco,
                                 emBranco ? "   E M   B R A N C O" : "P E R Í O D O   S E M   M O V I M E N T O", 100,
                                 emBranco);
  FImprimindoReconhecimento = suprimir;
}

Nassinaturaconfiguracao_u::TRecParams& TnRptLedger::ConfigurarParamsAssinatura(
    Nassinaturaconfiguracao_u::TRecParams& rec) {
  rec = {};
  rec.Report = Report;
  rec.SecaoEspaco = 22;
  rec.SecaoAssinaturas = 23;
  rec.SecaoFechamento = 24;
  rec.OpcaoSocio = StrToInt(Par("pAssinSocio"));
  rec.ImprimirContador = FImpContador;
  rec.DataAssinatura = FDataFinal;
  rec.ImprimirRegistro = true;
  rec.CodigoContador = FCodigoCont;
  rec.UmaPorLinha = false;
  rec.TipoAssinaturaContador = 1;
  rec.TipoAssinaturaSocio = 1;
  return rec;
}

