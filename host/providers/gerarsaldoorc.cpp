/*
 * Turns the text parameters of a budget report into a TnConfigOrcamento, has CalcularOrcamento do
 * the computation and copies its lines into the result dataset. One base class serves the
 * accounting and the management variant: FGerencial, given at construction, picks the parameter
 * names, the columns and the row layout. The column order in DefinirCampos, the field count tested
 * in Executar and the value lists passed to BulkAppend describe the same layout and must change
 * together.
 */
#include "host/providers/gerarsaldoorc.h"

#include <cmath>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/providers/calculoorcamento.h"
#include "host/providers/parametrosdp.h"

namespace nrw {

NRW_REGISTER_DM(TnCtbDPGerarSaldoOrc)
NRW_REGISTER_DM(TnCtbDPGerarSaldoOrcGer)

namespace {

namespace P = Nparametrosdp_u;

// Names and defaults of the accounting variant, used by both the constructor and Inicializar so
// that the two agree. The two output flags are listed as well, since Executar writes them through
// Param.
const std::vector<std::pair<const char*, const char*>>& PadroesCtb() {
  static const std::vector<std::pair<const char*, const char*>> p = {
      {"pCodigoEmpresa", ""},        {"pCodigoEstab", ""},          {"pClassifConta", ""},
      {"pTipoOrcamento", ""},        {"pDataOrcamento", ""},        {"pDataFinal", ""},
      {"pDataRealizadoInicial", ""}, {"pDataRealizadoFinal", ""},   {"pRelacionarEstab", "0"},
      {"pTipoConverter", "0"},       {"pCodigoMoeda", "0"},         {"pConsiderarFiltroLctoCtb", "1"},
      {"pReferReport", ""},          {"pUsouValorCotacaoInvalida", "0"}, {"pImplSaldoMoedaInvalida", "0"},
  };
  return p;
}

// The management variant has its own names for similar inputs: pCodigoTipoOrcam here is
// pTipoOrcamento above, and pDataFinalOrcamento is pDataFinal. A renamed entry must also be
// renamed in the branch of Executar that reads it.
const std::vector<std::pair<const char*, const char*>>& PadroesGer() {
  static const std::vector<std::pair<const char*, const char*>> p = {
      {"pCodigoEmpresa", ""},      {"pCodigoEstab", ""},         {"pContaCtb", ""},
      {"pCodigoCentroCusto", ""},  {"pClassifContaCtb", ""},     {"pClassifCentroCusto", ""},
      {"pCodigoTipoOrcam", ""},    {"pDataOrcamento", ""},       {"pDataFinalOrcamento", ""},
      {"pDataRealizado", ""},      {"pDataFinalRealizado", ""},  {"pTipoConverter", "0"},
      {"pCodigoMoeda", "0"},       {"pCodigoIdioma", ""},        {"pRelacionarEstab", "0"},
      {"pTipoMesclarPlano", "2"},  {"pConsiderarFiltroLctoCtb", "1"}, {"pListarContasMovimentoZero", "1"},
      {"pReferReport", ""},        {"pUsouValorCotacaoInvalida", "0"}, {"pImplSaldoMoedaInvalida", "0"},
  };
  return p;
}

}  // namespace

// FGerencial is set in the initialiser list because DefinirCampos, called in the body, already
// reads it to choose the columns.
TnCtbDPGerarSaldoOrcBase::TnCtbDPGerarSaldoOrcBase(bool gerencial) : FGerencial(gerencial) {
  DeclararParametros(gerencial ? PadroesGer() : PadroesCtb());
  DefinirCampos();
}

TnCtbDPGerarSaldoOrc::TnCtbDPGerarSaldoOrc() : TnCtbDPGerarSaldoOrcBase(false) {}
void TnCtbDPGerarSaldoOrc::Inicializar() { RestaurarPadroes(PadroesCtb()); }
TnCtbDPGerarSaldoOrcGer::TnCtbDPGerarSaldoOrcGer() : TnCtbDPGerarSaldoOrcBase(true) {}
void TnCtbDPGerarSaldoOrcGer::Inicializar() { RestaurarPadroes(PadroesGer()); }

// Builds 13 columns for management and 12 for accounting: ID and DATASALDO exist only in the
// first, SINTFILIAL only in the second, and the budget and actual columns change name.
void TnCtbDPGerarSaldoOrcBase::DefinirCampos() {
  TnClientDataSet* r = Result();
  r->FieldDefs().Clear();
  if (FGerencial) r->FieldDefs().Add("ID", ftInteger);
  r->FieldDefs().Add("CONTACTB", ftInteger);
  r->FieldDefs().Add("TIPOCONTA", ftInteger);
  r->FieldDefs().Add("CLASSIFCONTA", ftString, 30);
  r->FieldDefs().Add("DESCRCONTA", ftString, 100);
  if (FGerencial) r->FieldDefs().Add("DATASALDO", ftDate);
  r->FieldDefs().Add(FGerencial ? "ORCADO" : "VALORORCADO", ftFloat);
  r->FieldDefs().Add(FGerencial ? "REALIZADO" : "VALORREALIZADO", ftFloat);
  r->FieldDefs().Add("SALDO", ftFloat);
  r->FieldDefs().Add("PERCENTUAL", ftFloat);
  r->FieldDefs().Add("CODIGOTIPOORCAM", ftInteger);
  r->FieldDefs().Add("CODIGOESTAB", ftInteger);
  r->FieldDefs().Add("APELIDOESTAB", ftString, 10);
  if (!FGerencial) r->FieldDefs().Add("SINTFILIAL", ftInteger);
  r->CreateDataSet();
  r->SetLogChanges(false);
}

// Clears the outputs and the rows before any input parameter is read, so a run that raises or is
// cancelled does not leave the previous run's rows behind.
void TnCtbDPGerarSaldoOrcBase::Executar() {
  Interrompido = false;
  FConsultas = 0;
  Param("pUsouValorCotacaoInvalida")->SetValue("0");
  Param("pImplSaldoMoedaInvalida")->SetValue("0");
  TnClientDataSet* res = Result();
  // Rebuilds the columns when the dataset was closed or no longer has this variant's field count,
  // because the rows below are filled by position.
  if (!res->Active() || res->FieldCount() != (FGerencial ? 13 : 12)) DefinirCampos();
  res->EmptyDataSet();

  const TnpqPowerParam& p = FParams;
  Ncalculoorcamento_u::TnConfigOrcamento cfg;
  cfg.Gerencial = FGerencial;
  cfg.CodigoEmpresa = P::Inteiro(p, "pCodigoEmpresa", 0);
  // Inteiro gives 0 for a blank text, so blank, 0 and negative codes all end in this message.
  if (cfg.CodigoEmpresa <= 0) throw Exception("Parâmetro \"pCodigoEmpresa\" não informado.");
  cfg.CodigoEstab = P::Intervalo(p, "pCodigoEstab");
  cfg.PorFilial = P::Flag(p, "pRelacionarEstab", false);
  // The currency is read only when conversion is on; otherwise it is 0 and even a malformed
  // pCodigoMoeda raises nothing.
  cfg.CodigoMoeda = P::Flag(p, "pTipoConverter", false) ? P::Inteiro(p, "pCodigoMoeda", 0) : 0;
  cfg.ConsiderarFiltroLctoCtb = P::Flag(p, "pConsiderarFiltroLctoCtb", true);
  if (FGerencial) {
    cfg.ContaCtb = P::Intervalo(p, "pContaCtb");
    cfg.CodigoCentroCusto = P::Intervalo(p, "pCodigoCentroCusto");
    cfg.ClassifConta = P::Texto(p, "pClassifContaCtb");
    cfg.ClassifCentro = P::Texto(p, "pClassifCentroCusto");
    cfg.Tipos = P::Intervalo(p, "pCodigoTipoOrcam");
    cfg.Idioma = P::Inteiro(p, "pCodigoIdioma", 0);
    cfg.OrcadoInicial = P::DataObrigatoria(p, "pDataOrcamento");
    const P::TnData fimOrc = P::Data(p, "pDataFinalOrcamento", false);
    cfg.OrcadoFinal = fimOrc.Informada ? fimOrc.Valor : cfg.OrcadoInicial;
    // Both ends are widened to whole months: 15/03/2024 with a blank end gives 01/03/2024 to
    // 31/03/2024.
    cfg.RealizadoInicial = StartOfTheMonth(P::DataObrigatoria(p, "pDataRealizado"));
    const P::TnData fimReal = P::Data(p, "pDataFinalRealizado", false);
    // EndOfTheMonth includes the time up to the end of the day; floor keeps the date alone.
    cfg.RealizadoFinal = std::floor(EndOfTheMonth(fimReal.Informada ? fimReal.Valor : cfg.RealizadoInicial));
    // The value is not kept, but the read still raises for a text that is not a whole number.
    P::Inteiro(p, "pTipoMesclarPlano", 2);
    P::Flag(p, "pListarContasMovimentoZero", true);
  } else {
    cfg.ClassifConta = P::Texto(p, "pClassifConta");
    cfg.Tipos = P::Intervalo(p, "pTipoOrcamento");
    cfg.OrcadoInicial = P::DataObrigatoria(p, "pDataOrcamento");
    const P::TnData fimOrc = P::Data(p, "pDataFinal", false);
    cfg.OrcadoFinal = fimOrc.Informada ? fimOrc.Valor : cfg.OrcadoInicial;
    cfg.RealizadoInicial = P::DataObrigatoria(p, "pDataRealizadoInicial");
    cfg.RealizadoFinal = P::DataObrigatoria(p, "pDataRealizadoFinal");
  }
  // An end before the start falls back to the start without an error: 01/05/2024 to 01/03/2024 is
  // computed with 01/05/2024 at both ends.
  if (cfg.OrcadoFinal < cfg.OrcadoInicial) cfg.OrcadoFinal = cfg.OrcadoInicial;
  TnrwReport* relatorio = P::Relatorio(p);
  // When cancelled here the computation has not run and ConsultasUltimaExecucao gives 0.
  if (Cancelou(relatorio, 1, 2)) return;

  const Ncalculoorcamento_u::TnResultadoOrcamento r = Ncalculoorcamento_u::CalcularOrcamento(cfg);
  FConsultas = r.Consultas;
  Param("pUsouValorCotacaoInvalida")->SetValue(r.CotacaoDesatualizada ? "1" : "0");
  Param("pImplSaldoMoedaInvalida")->SetValue(r.ImplantadoSemMoeda ? "1" : "0");
  // When cancelled here the outputs and the statement count already describe this run, while the
  // dataset stays empty.
  if (Cancelou(relatorio, 2, 2)) return;

  const Variant dataSaldo = Variant::Date(std::floor(cfg.RealizadoFinal));
  res->BeginBulkLoad();
  for (const auto& l : r.Linhas) {
    const Variant conta(static_cast<long long>(l.Conta));
    // The last accounting value turns the branch count into a mark: QtdFiliais 3 gives 1, while 1
    // or 0 gives 0.
    if (FGerencial)
      res->BulkAppend({Variant(l.Id), conta, Variant(l.TipoConta), Variant(l.Classif), Variant(l.Descr), dataSaldo,
                       Variant(l.Orcado), Variant(l.Realizado), Variant(l.Saldo), Variant(l.Percentual),
                       Variant(l.TipoOrcamento), Variant(l.Filial), Variant(l.Apelido)});
    else
      res->BulkAppend({conta, Variant(l.TipoConta), Variant(l.Classif), Variant(l.Descr), Variant(l.Orcado),
                       Variant(l.Realizado), Variant(l.Saldo), Variant(l.Percentual), Variant(l.TipoOrcamento),
                       Variant(l.Filial), Variant(l.Apelido), Variant(l.QtdFiliais > 1 ? 1 : 0)});
  }
  res->EndBulkLoad();
}

}  // namespace nrw
