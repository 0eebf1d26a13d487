// The simulated-closing trial balances: the line walk of a company, the
// totals below and the printed-lines table.
#include "host/core/rtl.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/nutilctb.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/simulated_closing.h"
#include "reports/common/trial_balances/totals_below.h"

namespace nrw::balancetes {

// The filters of a row, in their order; True leaves the row out.
bool TnBalanceteSimulado::LinhaOmitida() {
  const int tipo = fTipo->AsInteger();
  const std::string classif = fClassif->AsString();
  if (FImpSintetica && tipo == 2) return true;
  if (!FClassifIncluir.empty() && !(cdsGruposIncluir && cdsGruposIncluir->FindKey({fConta->Value()}))) return true;
  if (!FImpSaldoMovZero && fSemSaldoMov->AsInteger() == 1) return true;
  if (FImpNivel > 0 && Zhsfuncoes_u::QtdNiveis(classif) > FImpNivel) return true;
  if (!FDetalharCliFornec && Nrwutilapp::ContaNaLista(lstClienteFornec, classif)) return true;
  if (!FClassifExcluir.empty() && cdsGruposOmitir && cdsGruposOmitir->FindKey({fConta->Value()})) return true;
  return Nutilctb_u::ControleCTB().DadosConta(fConta->AsFloat()).TipoBalanco == Nutilctb_u::kBalancoInativa;
}

// The value columns of a line: a closed result-group amount shows its sign
// as the ledger does; any other opening and current balance in parentheses.
void TnBalanceteSimulado::PreencherValores(const TValoresConta& v, bool resultado) {
  TnpqPowerParam* p = Report->GetParams();
  if (resultado) {
    Par("R5", Nrwutilapp::FormatValorCtb(v.SaldoAnterior));
    Par("R6", Nrwutilapp::FormatValorCtb(v.Debito));
    Par("R7", Nrwutilapp::FormatValorCtb(v.Credito));
    Par("R8", FormatFloat(kMascaraValor, v.SaldoAtual));
  } else {
    Par("R5", FormatarValorColuna(p, v.SaldoAnterior, 1));
    Par("R6", FormatFloat(kMascaraValor, v.Debito));
    Par("R7", FormatFloat(kMascaraValor, v.Credito));
    Par("R8", FormatarValorColuna(p, v.SaldoAtual, 2));
  }
}

// A pending total: a copy of the synthetic row, with the closed amounts for
// a row of a result group (per period).
void TnBalanceteSimulado::IncluirTotalBaixo(const TValoresConta& v) {
  TnClientDataSet* t = cdsTotalBaixo.get();
  balancetes::IncluirTotalBaixo(nClientDataSet, t);
  t->Edit();
  t->Fields(ixSaldoAnt)->SetAsFloat(v.SaldoAnterior);
  t->Fields(ixDeb)->SetAsFloat(v.Debito);
  t->Fields(ixCred)->SetAsFloat(v.Credito);
  t->Fields(ixMov)->SetAsFloat(v.Movimento);
  t->Fields(ixSaldoAtual)->SetAsFloat(v.SaldoAtual);
  t->Post();
}

void TnBalanceteSimulado::ImprimirTotal(const std::string& chave, bool& primeiro, bool negrito) {
  TnClientDataSet* t = cdsTotalBaixo.get();
  if (!primeiro) Report->RepPrintSection(11);
  primeiro = false;
  const std::string classif = t->Fields(ixClassif)->AsString();
  Par("R3", std::string(Utf8Length(chave) + (FIncluiClassif ? 3 : 0), ' ') + "*** Total " +
                t->Fields(ixDescr)->AsString());
  const TValoresConta v{t->Fields(ixSaldoAnt)->AsFloat(), t->Fields(ixDeb)->AsFloat(), t->Fields(ixCred)->AsFloat(),
                        t->Fields(ixMov)->AsFloat(), t->Fields(ixSaldoAtual)->AsFloat()};
  PreencherValores(v, !FAcumulado && GrupoResultado(classif));
  if (FGrafico && negrito) livros::AplicarEstiloSection(Report, 10, fsBold);
  if (cdsDados) IncluirLinhaCdsDados(t->Fields(ixConta)->AsInteger(), classif, v);
  ImprimirLinhaDescricao(Report, FPagina);
  LimparLabelsLinha(Report->GetParams());
  if (FGrafico && negrito) livros::AplicarEstiloSection(Report, 10, 0);
}

void TnBalanceteSimulado::ImprimirLinhas(int empresa) {
  FCursor = {};
  FGrupoUltimaLinha.clear();
  int contador = 0;
  const int total = nClientDataSet->RecordCount();
  Nutilctb_u::ControleCTB().SetCodigoEmpresa(empresa);
  nClientDataSet->SetIndexFieldNames("CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB;DATASALDO;CODIGOESTAB");
  nClientDataSet->First();
  auto pendentes = [this](const std::string& chave, bool& primeiro) { ImprimirTotal(chave, primeiro, true); };
  while (!nClientDataSet->Eof()) {
    // Progress; a cancel does not stop the walk.
    Report->CSLShowProgress(++contador, total);
    if (LinhaOmitida()) {
      AvancarConta(nClientDataSet, fClassif, FTotalEmBaixo, false, FCursor);
      continue;
    }
    const int tipo = fTipo->AsInteger();
    const std::string classif = fClassif->AsString();
    // A result-group line of the per-period report shows its movement closed.
    const bool resultado = !FAcumulado && GrupoResultado(classif);
    TValoresConta v = ValoresLinha();
    if (resultado) {
      v = ValoresFechados(v, Nctbsfuncoes_u::BuscarNaturezaGrupoCtb(cdsNaturezas, empresa, fConta->AsFloat(), "", true));
      if (!FImpSaldoMovZero && v.SaldoAnterior == 0 && v.Debito == 0 && v.Credito == 0) {
        AvancarConta(nClientDataSet, fClassif, FTotalEmBaixo, false, FCursor);
        continue;
      }
    }
    // Totals whose subtree ended before this line, then this synthetic
    // account's own total waits below.
    if (FTotalEmBaixo) {
      ImprimirTotaisFechados(cdsTotalBaixo.get(), FCursor.OldClassif, classif, tipo, 0, fTipo->Index(), pendentes);
      if (fEstab->AsInteger() == 0 && tipo == 1) IncluirTotalBaixo(v);
    }
    // A page per first-level group, tested between printed lines.
    const std::string grupo = Nrwutilapp::PegarGrupoClassif(classif);
    if (FQuebraGrupo && !FGrupoUltimaLinha.empty() && grupo != FGrupoUltimaLinha) FPagina.FinalizarPagina();
    FGrupoUltimaLinha = grupo;
    Par("R1", fConta->AsString());
    bool pularLinhaAntes = false;
    if (tipo == 2) {
      Par("R2", "");
    } else {
      Par("R2", "S");
      pularLinhaAntes = FPularLinha;
      if (FGrafico) livros::AplicarEstiloSection(Report, 10, fsBold);
    }
    if (pularLinhaAntes) Report->RepPrintSection(11);
    Par("R3", (FIncluiClassif ? classif + "   " : std::string(Utf8Length(classif), ' ')) + fDescr->AsString());
    if (FUltMovim && tipo == 2 && (fDeb->AsFloat() > 0 || fCred->AsFloat() > 0)) {
      const std::string texto = Nrwutilapp::ImprimeDataUltimoMov(empresa, fConta->AsLargeInt(), DateToStr(FDataInicial),
                                                                 DateToStr(FDataFinal), {0}, cdsDataUltMov, FCodigoMoeda);
      TDateTime d = 0;
      // A text that is not a date leaves the column blank.
      Par("R4", TryStrToDateTime(Trim(texto), d) ? FormatDateTime("dd/mm/yy", d) : std::string());
    }
    const bool impValores = !(FTotalEmBaixo && tipo == 1);
    if (!impValores && FGrafico) livros::AplicarEstiloSection(Report, 10, fsBold);
    if (impValores) PreencherValores(v, resultado);
    Impresso = true;
    // The printed-lines row holds what the line shows (closed amounts of a
    // result-group line; none for a heading whose values print below).
    if (cdsDados) IncluirLinhaCdsDados(fConta->AsInteger(), classif, impValores ? v : TValoresConta{});
    ImprimirLinhaDescricao(Report, FPagina);
    LimparLabelsLinha(Report->GetParams());
    if (FGrafico) livros::AplicarEstiloSection(Report, 10, 0);
    AvancarConta(nClientDataSet, fClassif, FTotalEmBaixo, true, FCursor);
  }
  if (FTotalEmBaixo)
    ImprimirTotaisRestantes(cdsTotalBaixo.get(), ixClassif,
                            [this](const std::string& chave, bool& primeiro) { ImprimirTotal(chave, primeiro, false); });
}

// ---- printed-lines table --------------------------------------------------------

void TnBalanceteSimulado::CriarCdsDados() {
  cdsDados = std::make_unique<TnClientDataSet>();
  TFieldDefs& d = cdsDados->FieldDefs();
  d.Add("CODIGOEMPRESA", ftInteger);
  d.Add("CONTACTB", ftInteger);
  d.Add("CLASSIFCONTA", ftString, 30);
  if (FUltMovim) d.Add("ULTIMOMOVIMENTO", ftString, 10);
  d.Add("SALDOANTERIOR", ftFloat);
  d.Add("DEBITO", ftFloat);
  d.Add("CREDITO", ftFloat);
  d.Add("SALDOATUAL", ftFloat);
  cdsDados->CreateDataSet();
  cdsDados->SetnLogChanges(false);
}

void TnBalanceteSimulado::IncluirLinhaCdsDados(int conta, const std::string& classif, const TValoresConta& v) {
  TnClientDataSet* d = cdsDados.get();
  d->Append();
  d->FieldByName("CODIGOEMPRESA")->SetAsInteger(FEmpresa);
  d->FieldByName("CONTACTB")->SetAsInteger(conta);
  d->FieldByName("CLASSIFCONTA")->SetAsString(classif);
  if (FUltMovim) d->FieldByName("ULTIMOMOVIMENTO")->SetAsString(Par("R4"));
  d->FieldByName("SALDOANTERIOR")->SetAsFloat(v.SaldoAnterior);
  d->FieldByName("DEBITO")->SetAsFloat(v.Debito);
  d->FieldByName("CREDITO")->SetAsFloat(v.Credito);
  d->FieldByName("SALDOATUAL")->SetAsFloat(v.SaldoAtual);
  d->Post();
}

}  // namespace nrw::balancetes
