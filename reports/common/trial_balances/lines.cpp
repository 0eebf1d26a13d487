/*
 * Supplies the mechanics that balance reports share while printing: amount texts, the step from
 * account to account, page ends and stripes, and the closing of a run. A report's section event
 * reaches TPaginaBalancete, which tests the fit, ends the page if needed and then stripes, guided
 * by the section sets in TConfigPagina. Grafico, CorZebra and TamanhoBanda are public state that
 * the report and these events share. TFinalBalancete ends the run by restoring the sections,
 * releasing objects, removing the handlers and handing over the printed lines, in that order.
 */
#include "reports/common/trial_balances/lines.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/direitousuario.h"
#include "host/report/form.h"
#include "reports/common/catalogue/activecompany.h"

namespace nrw::balancetes {

namespace {

bool Contem(const std::vector<int>& v, int n) { return std::find(v.begin(), v.end(), n) != v.end(); }

}  // namespace

// ---- line texts -------------------------------------------------------------

void LimparLabelsLinha(TnpqPowerParam* params) {
  // Needed before each line that uses FormatarValorColuna, which never removes a parenthesis
  // itself. Only columns 1 to 3 are covered here.
  for (int i = 1; i <= 3; ++i) params->SetValues("p" + std::to_string(i), "");
  for (int i = 1; i <= 12; ++i) params->SetValues("R" + std::to_string(i), "");
}

std::string FormatarValorBalancete(double valor, int) {
  if (valor < 0) return "(" + FormatFloat(kMascaraValor, std::fabs(valor)) + ")";
  return FormatFloat(kMascaraValor, valor);
}

std::string FormatarValorColuna(TnpqPowerParam* params, double valor, int coluna) {
  // Written as a negation so that NaN takes this branch as well. For -1234.5 in column 2 the
  // result is "(1.234,50" and p2 receives ")".
  if (!(valor < 0)) return FormatFloat(kMascaraValor, valor);
  params->SetValues("p" + std::to_string(coluna), ")");
  return "(" + FormatFloat(kMascaraValor, std::fabs(valor));
}

std::string FormatarValorParenteses(TnpqPowerParam* params, double valor, int coluna) {
  const std::string var = "P" + std::to_string(coluna);
  if (valor < 0) {
    params->SetValues(var, ")");
    return "(" + FormatFloat(kMascaraValor, std::fabs(valor));
  }
  // Emptying the variable here makes the function independent of a clearing step between lines.
  params->SetValues(var, "");
  return FormatFloat(kMascaraValor, std::isnan(valor) ? 0.0 : valor);
}

// ---- balance cursor -------------------------------------------------------

void AvancarConta(TnClientDataSet* dados, TField* classifConta, bool totalEmBaixo, bool registrar,
                  TCursorConta& cursor) {
  // Read before Next because the field follows the cursor and would afterwards give the next row's
  // classification.
  const std::string classif = classifConta->AsString();
  if (totalEmBaixo && registrar) cursor.OldClassif = classif;
  cursor.OldClassifGrupo = Nrwutilapp::PegarGrupoClassif(classif);
  dados->Next();
  // Reset first, so the end of the data never reports a change of group. Going from a row of group
  // 1 to one of group 2 gives True.
  cursor.TrocouGrupo = false;
  if (!dados->Eof()) cursor.TrocouGrupo = Nrwutilapp::PegarGrupoClassif(classifConta->AsString()) != cursor.OldClassifGrupo;
}

// ---- page events ----------------------------------------------------------

TConfigPagina ConfigPaginaA() {
  TConfigPagina c;
  c.SemTeste = {16};
  c.Zebradas = {10, 11};
  c.Brancas = {12, 13, 14, 15};
  c.SecaoBranca = 11;
  c.Pares = {{12, {10, 4}}, {14, {14, 2}}};
  return c;
}

TConfigPagina ConfigPaginaB(std::vector<int> semTeste, std::vector<int> zebradas, std::vector<int> brancas) {
  TConfigPagina c;
  c.SemTeste = std::move(semTeste);
  c.Zebradas = std::move(zebradas);
  c.Brancas = std::move(brancas);
  c.SecaoBranca = 9;
  return c;
}

TConfigPagina ConfigQuebraSimulado(int secao14) {
  TConfigPagina c = ConfigPaginaA();
  // Replaces the whole map taken from ConfigPaginaA, so section 12 falls back to ParPadrao, [10,
  // 2]. The striped and white sets of kind A stay.
  c.Pares = {{14, {secao14, 2}}};
  c.TesteSoGrafico = false;
  return c;
}

TPaginaBalancete::TPaginaBalancete(TnrwReport* report, TConfigPagina config)
    : FReport{report, nullptr}, FConfig(std::move(config)) {}

// The address of the owner's pointer is kept, so that pointer variable must outlive this object.
TPaginaBalancete::TPaginaBalancete(TnrwReport* const* report, TConfigPagina config)
    : FReport{nullptr, report}, FConfig(std::move(config)) {}

void TPaginaBalancete::DoBeforeSection(int secao) {
  if (!Grafico) return;
  // The fit test comes before the stripe because ending the page sets CorZebra back to the first
  // stripe; in the other order the section would be striped with the old page's colour.
  if (!Contem(FConfig.SemTeste, secao)) {
    if (TesteProprio)
      TesteProprio(secao);
    else
      VerificarQuebraPagina(secao);
  }
  if (Contem(FConfig.Zebradas, secao)) {
    Nrwutilapp::ZebrarSection(FReport, secao, CorZebra, true);
  } else if (Contem(FConfig.Brancas, secao)) {
    CorZebra = clBranco;
    Nrwutilapp::ZebrarSection(FReport, FConfig.SecaoBranca, CorZebra, true);
  }
}

std::vector<int> TPaginaBalancete::ParDaSecao(int secao) const {
  // The line sections are looked up first, so an entry for them in Pares has no effect. Integer
  // division gives 2 for heights up to 31, 3 from 32 to 47, and so on.
  if (Contem(FConfig.SecoesLinha, secao))
    return {FConfig.SecaoLinha, TamanhoBanda > 16 ? TamanhoBanda / 16 + 1 : 2};
  auto it = FConfig.Pares.find(secao);
  return it != FConfig.Pares.end() ? it->second : FConfig.ParPadrao;
}

void TPaginaBalancete::VerificarQuebraPagina(int secao) {
  // DoBeforeSection already stops outside the graphic layout, so a report that sets TesteSoGrafico
  // to false has to call this method itself there.
  if (FConfig.TesteSoGrafico && !Grafico) return;
  if (!FReport->NativeCanPrintSection(ParDaSecao(secao))) FinalizarPagina();
}

void TPaginaBalancete::FinalizarPagina() {
  // Keeps the closing section from printing twice on a page when several tests ask for the end.
  if (FReport->CSLIsPageEnd()) return;
  if (Grafico) {
    // The page end is set only after this section has printed, so a fit test made for the closing
    // section itself could lead back here. ConfigPaginaA avoids that by listing 16 in SemTeste;
    // other configurations need the same for their closing section.
    if (FConfig.SecaoFechamento > 0 && FReport->NativeCanPrintSection(FConfig.SecaoFechamento))
      FReport->RepPrintSection(FConfig.SecaoFechamento);
    CorZebra = clZebra;
  }
  FReport->SetCSLIsPageEnd(true);
}

// ---- balance cursor -------------------------------------------------------

void TCamposBalancete::LerCampos(TnClientDataSet* d) {
  // The pointers belong to `d` and must be read again when the provider's result is replaced. The
  // positions also serve the totals table, which PrepararTotalBaixo builds with the same field
  // order.
  fConta = d->FieldByName("CONTACTB");
  fClassif = d->FieldByName("CLASSIFCONTA");
  fTipo = d->FieldByName("TIPOCONTA");
  fDescr = d->FieldByName("DESCRCONTA");
  fEstab = d->FieldByName("CODIGOESTAB");
  fSaldoAnt = d->FieldByName("SALDOANTERIOR");
  fDeb = d->FieldByName("DEBITO");
  fCred = d->FieldByName("CREDITO");
  fMov = d->FieldByName("MOVIMENTO");
  fSaldoAtual = d->FieldByName("SALDOATUAL");
  fSemSaldoMov = d->FieldByName("SEMSALDOMOV");
  ixConta = fConta->Index();
  ixClassif = fClassif->Index();
  ixTipo = fTipo->Index();
  ixDescr = fDescr->Index();
  ixEstab = fEstab->Index();
  ixSaldoAnt = fSaldoAnt->Index();
  ixDeb = fDeb->Index();
  ixCred = fCred->Index();
  ixMov = fMov->Index();
  ixSaldoAtual = fSaldoAtual->Index();
}

// ---- parameter form -------------------------------------------------------

void ConfigurarAssinaturaDigital(TnpqPowerParam* params) {
  const bool direito = nDMDireitoUsuario::PegarDireito(kDireitoAssinaturaDigital) == "8";
  // A blank or non-numeric choice counts as 1, so the option is open by default to a user holding
  // the right. With pAssinSocio at 3 the partners' option is disabled and set to 1.
  const bool contador = direito && StrToIntDef(Trim(catalogo::TextoEditor(params, "pAssinCont")), 1) == 1;
  const bool socio = direito && StrToIntDef(Trim(catalogo::TextoEditor(params, "pAssinSocio")), 1) != 3;
  params->EdEnabledField("pGerarAssinaturaContador", contador);
  params->EdEnabledField("pGerarAssinaturaSocio", socio);
  if (!contador)
    if (TnFraControle* ed = params->EdFindFieldControl("pGerarAssinaturaContador")) ed->SetAsInteger(1);
  if (!socio)
    if (TnFraControle* ed = params->EdFindFieldControl("pGerarAssinaturaSocio")) ed->SetAsInteger(1);
}

// ---- printed lines and totals below ---------------------------------------

void TransferirDados(TnClientDataSet* mainQuery, std::unique_ptr<TnClientDataSet>& dados) {
  // Without a table the main query keeps its rows. With a table but no main query, the printed
  // lines are simply freed.
  if (!dados) return;
  if (mainQuery) {
    if (mainQuery->Active()) mainQuery->Close();
    mainQuery->CopyFrom(*dados);
  }
  dados.reset();
}

void PrepararTotalBaixo(std::unique_ptr<TnClientDataSet>& totais, TnClientDataSet* origem) {
  // Only the rows are dropped; the fields remain those of the first `origem`, so later companies
  // must bring the same layout.
  if (totais) {
    totais->EmptyDataSet();
    return;
  }
  totais = std::make_unique<TnClientDataSet>();
  for (int i = 0; i < origem->FieldCount(); ++i) {
    TField* f = origem->Fields(i);
    totais->FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
  }
  totais->CreateDataSet();
  // Switches off the change log, which would otherwise keep a record of each appended row.
  totais->SetnLogChanges(false);
  totais->SetIndexFieldNames("CLASSIFCONTA");
}

void IncluirTotalBaixo(TnClientDataSet* origem, TnClientDataSet* destino) {
  destino->Append();
  // Matches fields by position and not by name, so `destino` needs at least the fields of `origem`
  // in the same order, as PrepararTotalBaixo creates them.
  for (int i = 0; i < origem->FieldCount(); ++i) destino->Fields(i)->SetValue(origem->Fields(i)->Value());
  destino->Post();
}

// ---- final block of a run ---------------------------------------------------

TFinalBalancete::TFinalBalancete(TnrwReport* report, std::vector<int> secoesLinha, const bool& grafico,
                                 std::function<void()> liberar, std::unique_ptr<TnClientDataSet>* dados)
    : FReport(report), FSecoes(std::move(secoesLinha)), FGrafico(grafico), FLiberar(std::move(liberar)), FDados(dados) {}

TFinalBalancete::~TFinalBalancete() {
  if (FEncerrado) return;
  // An exception leaving a destructor would terminate the program, so nothing may pass beyond this
  // block.
  try {
    Encerrar();
  } catch (...) {
    // The run already fails with its own error; the events are off whatever happened here.
    FReport->OnBeforeSection = nullptr;
    FReport->OnAfterSection = nullptr;
  }
}

void TFinalBalancete::Encerrar() {
  if (FEncerrado) return;
  // Marked before the work starts: if a step below throws, the destructor does not run the block a
  // second time.
  FEncerrado = true;
  // Removes both handlers at the end of the inner block even when restoring the sections or the
  // caller's routine throws.
  struct TEventos {
    TnrwReport* r;
    ~TEventos() {
      r->OnBeforeSection = nullptr;
      r->OnAfterSection = nullptr;
    }
  };
  {
    TEventos eventos{FReport};
    // FGrafico is a reference, so the layout in force at this moment counts, not the one at
    // construction; the caller's variable must still exist.
    Nrwutilapp::AjustarSectionsHeigth(FReport, FSecoes, 16, FGrafico);
    if (FLiberar) FLiberar();
  }
  // Runs with the handlers already off, and last because it replaces the main query's content. If
  // a step above throws, it is skipped and the table stays with its owner.
  if (FDados) TransferirDados(FReport->DataSet(), *FDados);
}

}  // namespace nrw::balancetes
