/*
 * Drives the page layout of the balance sheets through two report events. Before a section prints,
 * one handler stripes it, checks its room and may close the page with the recognition block; after
 * the page header prints, the other adds the company header and the lines under it. Printing
 * inside a handler raises the same events again, so ImprimindoReconhecimento and
 * ImprimindoCabecalho hold back the nested calls. The rest prepares a run: signature settings, the
 * band height limit and the queries for a restated period.
 */
#include "reports/common/balance_sheets/page_events.h"

#include "host/core/dataset.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "reports/common/books/pages.h"

namespace nrw::balanco {

// The lambdas capture this object, so it must stay alive while they are hooked; the destructor
// unhooks them through Remover.
void TnEventosBalanco::Instalar() {
  FReport->OnAfterSection = [this](TObject* sender, int secao) { DoImprimirCabecalho(sender, secao); };
  FReport->OnBeforeSection = [this](TObject* sender, int secao) { DoAntesImprimirSection(sender, secao); };
  FInstalado = true;
}

void TnEventosBalanco::Remover() {
  // Without a previous Instalar the report is not touched, so handlers set by other code survive
  // and a second call does nothing.
  if (!FInstalado) return;
  FReport->OnAfterSection = nullptr;
  FReport->OnBeforeSection = nullptr;
  FInstalado = false;
}

void TnEventosBalanco::DoImprimirCabecalho(TObject*, int secao) {
  // The sections printed below raise this event again and leave here, since none of them is the
  // page header.
  if (secao != secCabecalho) return;
  // The sections under the page header belong to the page just begun: the
  // foot block is tested before the first section of the body, not here
  // (a test here would end the page it opens, and the next page again).
  livros::TMarcaDurante cabecalho{ImprimindoCabecalho};
  if (Cabecalho) Cabecalho->ImpressaoCabecalho();
  if (!Grafico) FReport->RepPrintSection(secBranco);
  if (UsaBalancoAnt && (Modelo == 3 || Modelo == 6 || Modelo == 9))
    FReport->RepPrintSection(secTitulosColunas);
}

// The counts follow the current company: 5 recognition lines and 2 signature rows ask for 5 + 4 +
// 2 sections, then one spacer and the 2 rows. Without a header object the recognition text counts
// as 0 lines.
std::vector<int> TnEventosBalanco::BlocoReconhecimento() const {
  std::vector<int> pares = {secTermo, Cabecalho ? Cabecalho->QtdLinhasTermo() : 0, secBranco, 4,
                            secDataTermo, 2};
  if (ImpSocio || ImpContador) {
    pares.insert(pares.end(), {secEspacoAssinatura, 1, SecaoAssinaturas, std::max(1, LinhasAssinatura)});
  }
  return pares;
}

void TnEventosBalanco::DoAntesImprimirSection(TObject*, int secao) {
  // Sections of the block itself arrive here while it prints; going on would start the block again
  // inside itself.
  if (ImprimindoReconhecimento) return;
  if (Grafico) {
    // The closing line is left out because QuebrarPagina prints it: checking its room could break
    // the page again and recurse.
    if (secao != secFechamento) VerificarEspacoSection(secao);
    if (secao == secLinha || secao == secBranco || secao == secDuasColunas) {
      Nrwutilapp::ZebrarSection(FReport, secao, CorZebra, true);
    } else if ((secao >= secEspacoAssinatura && secao <= secAssinaturas) || secao == SecaoAssinaturas) {
      CorZebra = clBranco;
      Nrwutilapp::ZebrarSection(FReport, secBranco, CorZebra, true);
    }
    if (secao == secTituloGrupo) PodeOcultarBarraD7 = false;
  }
  // The block must still fit once the section is printed: tested before the
  // section, so that the block is never pushed off the page it closes.
  std::vector<int> pares;
  // A block taller than a page is printed once, at the end, where it flows on.
  if (ImprimeRecTodasFolhas && secao != secFechamento && !ImprimindoCabecalho &&
      livros::ParesCabemEmFolhaVazia(FReport, BlocoReconhecimento())) {
    pares = BlocoReconhecimento();
    // The section about to print is added to the block, so the test asks whether both still fit on
    // this page.
    pares.insert(pares.end(), {secao, 1});
  }
  if (!pares.empty() && !FReport->NativeCanPrintSection(pares)) {
    // The flag keeps this handler away from the sections of the block itself;
    // it is cleared however the block ends.
    struct TFlag {
      bool& F;
      ~TFlag() { F = false; }
    } flag{ImprimindoReconhecimento};
    ImprimindoReconhecimento = true;
    TnpqPowerParam* p = FReport->GetParams();
    if (Cabecalho)
      Cabecalho->ImprimeReconhecimento(p->GetValues("pImpReconhecimento"), secBranco, secTermo,
                                       secDataTermo, p->GetValues("pDataFinal"), true, Grafico,
                                       secFechamento, "MemoRec", "DataRec");
    if (ImpSocio || ImpContador) ImprimirAssinaturasEmpresa();
    // The break runs while the flag is still set, so the closing line it prints passes straight
    // through the handler.
    QuebrarPagina();
  }
}

void TnEventosBalanco::VerificarEspacoSection(int secao) {
  if (!Grafico) return;
  std::vector<int> pares;
  if (secao == secLinha || secao == secBranco) {
    // Integer division: a band of 40 asks for 40 / 16 + 1 = 3 lines and the closing line, while 16
    // or less asks for two lines.
    if (TamanhoBanda > 16) pares = {secLinha, TamanhoBanda / 16 + 1, secFechamento, 1};
    else pares = {secLinha, 2};
  } else if (secao == secEspacoAssinatura) {
    pares = {secEspacoAssinatura, 1, secFechamento, 1};
  } else if (secao == secTermo) {
    pares = {secTermo, 2};
  } else {
    pares = {secBranco, 2};
  }
  if (!FReport->NativeCanPrintSection(pares)) QuebrarPagina();
}

void TnEventosBalanco::QuebrarPagina() {
  if (Grafico) {
    if (!FReport->CSLIsPageEnd()) FReport->RepPrintSection(secFechamento);
    CorZebra = clZebra;
  }
  // Asked again because printing the closing line may itself have ended the page.
  if (!FReport->CSLIsPageEnd()) FReport->SetCSLIsPageEnd(true);
}

void TnEventosBalanco::ImprimirAssinaturasEmpresa() {
  if (!ControleAssinatura) return;
  // The qualified name is needed: inside the class the plain name finds this method, not the free
  // function.
  nrw::ImprimirAssinaturasEmpresa(*ControleAssinatura, CodigoEmpresa, NomeEmpresa);
}

void TnEventosBalanco::LinhasD7D8(bool visivel) {
  if (!Grafico) return;
  for (const char* nome : {"LinhaHorizontalD7", "LinhaHorizontalD8"})
    if (TnpqShape* s = FReport->ShapeByName(nome)) s->Visible = visivel;
}

void TnEventosBalanco::MostrarLinhasD7D8() { LinhasD7D8(true); }
void TnEventosBalanco::OcultarLinhasD7D8() { LinhasD7D8(false); }

Nassinaturaconfiguracao_u::TRecParams ParametrosAssinatura(TnrwReport* report, bool impContador,
                                                           const std::string& codigoCont,
                                                           int tipoAssinaturaContador,
                                                           int tipoAssinaturaSocio) {
  TnpqPowerParam* p = report->GetParams();
  Nassinaturaconfiguracao_u::TRecParams r;
  r.Report = report;
  r.SecaoEspaco = secEspacoAssinatura;
  r.SecaoAssinaturas = secAssinaturasBalanco;
  r.SecaoFechamento = secFechamento;
  r.OpcaoSocio = StrToInt(p->GetValues("pAssinSocio"));
  r.ImprimirContador = impContador;
  r.DataAssinatura = StrToDate(p->GetValues("pDataFinal"));
  r.ImprimirRegistro = true;
  r.CodigoContador = codigoCont;
  r.UmaPorLinha = false;
  r.TipoAssinaturaContador = tipoAssinaturaContador;
  r.TipoAssinaturaSocio = tipoAssinaturaSocio;
  return r;
}

// Rounds up to whole rows: 3 signatures take 1 row, 4 take 2, and 0 is raised to 1.
int LinhasDeAssinaturas(std::size_t assinantes) { return std::max(1, int((assinantes + 2) / 3)); }

// Tries heights upward from 1 and stops at the first that does not fit, which works because the
// room needed grows with the band. In the graphic layout, with a body of 700 units and a closing
// line of 10, 98 fits (7 * 98 + 10 = 696) and 99 does not (703). The result is 1 even when no
// height fits.
int MaiorTamanhoBanda(TnrwReport* report, bool grafico, int alturaCabecalho) {
  const TPageSetup& pg = report->Definition().Page;
  const int corpo = pg.Height - pg.MarginTop - pg.MarginBottom - alturaCabecalho;
  const int fechamento = Nrwutilapp::AlturaSecao(report, secFechamento);
  auto cabe = [&](int b) {
    if (!grafico) return 2 * b <= corpo;  // the blank band under the header, then the line
    const int linhas = b > 16 ? (b / 16 + 1) * b + fechamento : 2 * b;
    return std::max(linhas, 2 * b) <= corpo;
  };
  int maior = 1;
  while (maior < corpo && cabe(maior + 1)) ++maior;
  return maior;
}

void ValidarTamanhoBanda(TnrwReport* report, int banda, bool grafico, int alturaCabecalho) {
  const int maior = MaiorTamanhoBanda(report, grafico, alturaCabecalho);
  if (banda > maior)
    throw Exception("Espaçamento entrelinhas (\"pTamanhoBanda\") " + std::to_string(banda) +
                    " não cabe na página: o maior valor possível é " + std::to_string(maior) + ".");
}

// ---- restated periods ----

bool ExercicioReelaborado(int empresa, TDateTime data) {
  std::string e = Nutil::ValorParaSQL(Variant(static_cast<long long>(empresa)), ftInteger);
  std::string d = Nutil::ValorParaSQL(Variant::Date(data), ftDate);
  // A year without a final date counts as still open, so it matches every date from its first day
  // on.
  Variant v = nDMSQLDataSet::PegarValorCampo(
      "STATUSEXERCSOCIALCTB", "SITUACAO",
      "CODIGOEMPRESA = " + e + " and ((DATAINICIAL <= " + d + " and DATAFINAL >= " + d +
          ") or (DATAINICIAL <= " + d + " and DATAFINAL is null)) ");
  if (v.IsNull()) return false;
  // The value may come as an array: its first element is used, and an empty one becomes null and
  // so gives false.
  if (v.IsArray()) v = v.ArrayCount() ? v[0] : Variant();
  return !v.IsNull() && v.AsInteger() == 4;
}

bool ExisteLancamentoReelaboracao(int empresa, TDateTime data) {
  std::string e = Nutil::ValorParaSQL(Variant(static_cast<long long>(empresa)), ftInteger);
  // The search covers the whole calendar month: 15/03 looks at entries from 01/03 to 31/03.
  std::string de = Nutil::ValorParaSQL(Variant::Date(StartOfTheMonth(data)), ftDate);
  std::string ate = Nutil::ValorParaSQL(Variant::Date(EndOfTheMonth(data)), ftDate);
  Variant v = nDMSQLDataSet::PegarValorCampo(
      "LCTOCTB", "count(CHAVELCTOCTB)",
      "CODIGOEMPRESA = " + e + " and DATALCTOCTB between " + de + " and " + ate +
          " and CODIGOORIGLCTOCTB = " + Nutil::ValorParaSQL(Variant(std::string("AA")), ftString));
  return !v.IsNull() && v.AsInt64() > 0;
}

bool PeriodoReelaborado(int empresa, TDateTime data) {
  return ExercicioReelaborado(empresa, data) && ExisteLancamentoReelaboracao(empresa, data);
}

}  // namespace nrw::balanco
