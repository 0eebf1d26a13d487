// Trial balance: the row loop of a company (filters, totals below, page per
// group, the texts of a line) and the totals printed below their accounts.
#include <algorithm>

#include "host/core/rtl.h"
#include "host/ledger/nutilctb.h"
#include "host/ledger/zhsfuncoes.h"
#include "reports/common/books/pages.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/totals_below.h"
#include "reports/trial_balances/nRptTrialBalances/balancete.h"

namespace nrw {

void TnRptTrialBalances::PegarCampos() {
  LerCampos(nClientDataSet);
  fSintFilial = nClientDataSet->FieldByName("SINTFILIAL");
}

// The filters of a row, in their order; True leaves the row out.
bool TnRptTrialBalances::LinhaOmitida() {
  const int tipo = fTipo->AsInteger();
  const int estab = fEstab->AsInteger();
  const bool saldoZeroImpresso = ATipoBalancete != 8 ? FImpSaldoMovZero : FModoSaldoZero == 1;
  if (FModoFiliais != 0 && tipo == 1 && estab != 0) return true;
  if (FModoFiliais == 1 && tipo == 2 && estab == 0) return true;
  if (FModoFiliais == 3 && tipo == 2 && estab == 0 && fSintFilial->AsInteger() == 0 && !saldoZeroImpresso) return true;
  if (FImpSintetica && tipo == 2) return true;
  if (ATipoBalancete != 8) {
    if (!FImpSaldoMovZero && fSemSaldoMov->AsInteger() == 1) return true;
  } else if ((FModoSaldoZero == 0 && fSemSaldoMov->AsInteger() == 1) ||
             (FModoSaldoZero == 2 && fSaldoAtual->AsFloat() == 0)) {
    return true;
  }
  if (FImpNivel > 0 && Zhsfuncoes_u::QtdNiveis(fClassif->AsString()) > FImpNivel) return true;
  if (!FDetalharCliFornec && Nrwutilapp::ContaNaLista(lstClienteFornec, fClassif->AsString())) return true;
  if (!FClassifExcluir.empty() && cdsGruposOmitir && cdsGruposOmitir->FindKey({fConta->Value()})) return true;
  return Nutilctb_u::ControleCTB().DadosConta(fConta->AsFloat()).TipoBalanco == Nutilctb_u::kBalancoInativa;
}

void TnRptTrialBalances::TotaisAntesDaLinha() {
  const int tipo = fTipo->AsInteger();
  const int estab = fEstab->AsInteger();
  if (estab == 0 && tipo == 1) {
    ImprimirTotaisBaixo();
    balancetes::IncluirTotalBaixo(nClientDataSet, cdsTotalBaixo.get());
  } else if ((FModoFiliais == 2 || FModoFiliais == 3) && estab == 0 && tipo == 2) {
    ImprimirTotaisBaixo();
    balancetes::IncluirTotalBaixo(nClientDataSet, cdsTotalBaixo.get());
  } else if (FModoFiliais == 3 && ContaComFiliais && fConta->AsString() != OldContaTotal && estab != 0 && tipo == 2) {
    ImprimirTotaisBaixo();
  } else if (FModoFiliais <= 1 && tipo == 2) {
    // An analytic line after a closed subtree (a sibling of a synthetic
    // account, or the first line of another group) prints its totals first,
    // instead of leaving them for the end of the company.
    ImprimirTotaisBaixo();
  }
}

std::string TnRptTrialBalances::DescricaoLinha() const {
  const std::string classif = fClassif->AsString();
  const std::string inicio = FIncluiClassif ? classif + "   " : std::string(Utf8Length(classif), ' ');
  const int estab = fEstab->AsInteger();
  if (FModoFiliais == 0) return inicio + fDescr->AsString();
  if ((FModoFiliais == 2 || FModoFiliais == 3) && estab == 0 && fTipo->AsInteger() == 2)
    return inicio + AnsiUpperCase(fDescr->AsString());
  return inicio + fDescr->AsString() + " " + (ApelidoEstab ? ApelidoEstab->PegarApelidoEstab(estab) : std::string());
}

// Prints the line built in the layout variables (a long description goes
// on over continuation lines kept with it on one page).
void TnRptTrialBalances::ImprimirLinha() { balancetes::ImprimirLinhaDescricao(Report, FPagina); }

void TnRptTrialBalances::ImprimirLinhas() {
  TnpqPowerParam* p = Report->GetParams();
  FCursor = {};
  FGrupoUltimaLinha.clear();
  ContaComFiliais = false;
  OldContaTotal.clear();
  BasePercentual = 0;
  int contador = 0;
  const int total = nClientDataSet->RecordCount();
  while (!nClientDataSet->Eof()) {
    // 1. Progress; a cancel does not stop the walk.
    Report->CSLShowProgress(++contador, total);
    // 2. Filters.
    if (LinhaOmitida()) {
      balancetes::AvancarConta(nClientDataSet, fClassif, FTotalEmBaixo, false, FCursor);
      continue;
    }
    const int tipo = fTipo->AsInteger();
    const int estab = fEstab->AsInteger();
    const std::string conta = fConta->AsString();
    // 3. Totals below.
    if (FTotalEmBaixo) TotaisAntesDaLinha();
    // 4-5. Another first-level group since the last printed line: a page
    // of its own on request, and the percentage base of type 7.
    const std::string grupo = Nrwutilapp::PegarGrupoClassif(fClassif->AsString());
    const bool novoGrupo = grupo != FGrupoUltimaLinha;
    if (novoGrupo && !FGrupoUltimaLinha.empty() && FQuebraGrupo) {
      if (FGrafico && FImprimeRec && !Report->CSLIsPageEnd()) RepPrintSection(16);
      Report->SetCSLIsPageEnd(true);
    }
    if (novoGrupo && ATipoBalancete == 7) BasePercentual = fSaldoAtual->AsFloat();
    FGrupoUltimaLinha = grupo;
    // 6. Reduced code and synthetic mark.
    Par("R1", conta);
    bool pularLinhaAntes = false;
    const bool consolidadaAnalitica = (FModoFiliais == 2 || FModoFiliais == 3) && estab == 0 && tipo == 2;
    if (tipo == 1) {
      Par("R2", "S");
      pularLinhaAntes = FPularLinha;
      if (FGrafico) livros::AplicarEstiloSection(Report, 10, fsBold);
      if (FModoFiliais == 3) ContaComFiliais = false;
    } else {
      Par("R2", "");
      if (FGrafico) livros::AplicarEstiloSection(Report, 10, 0);
      if (consolidadaAnalitica) {
        Par("R2", "S");
        pularLinhaAntes = FPularLinha;
        if (FGrafico) livros::AplicarEstiloSection(Report, 10, fsBold);
        if (FModoFiliais == 3) {
          ContaComFiliais = true;
          OldContaTotal = conta;
        }
      } else if (FModoFiliais == 3 && estab != 0 && ContaComFiliais && conta != OldContaTotal) {
        ContaComFiliais = false;
        pularLinhaAntes = true;
      }
    }
    if (pularLinhaAntes) RepPrintSection(11);
    // 7. Description.
    Par("R3", DescricaoLinha());
    // 8. Date of the last movement of an analytic line that moved.
    if (FUltMovim && tipo != 1 && !consolidadaAnalitica && (fDeb->AsFloat() > 0 || fCred->AsFloat() > 0)) {
      const std::string texto =
          Nrwutilapp::ImprimeDataUltimoMov(DataSet->Fields(ixCodigoEmpresa)->AsInteger(), fConta->AsLargeInt(),
                                           DateToStr(FDataInicial), DateToStr(FDataFinal), {FTipoSaldoEmpresa},
                                           cdsDataUltMov, FCodigoMoeda);
      TDateTime d = 0;
      // A text that is not a date leaves the column blank.
      Par("R4", TryStrToDateTime(Trim(texto), d) ? FormatDateTime("dd/mm/yy", d) : std::string());
    }
    // 9. Values, unless they follow in a total below.
    const bool impValores = !(FTotalEmBaixo && (tipo == 1 || consolidadaAnalitica));
    FPercentual = 0;
    if (impValores) PreencherColunasValor(nClientDataSet);
    // 10. The line.
    FImprimeRec = true;
    IncluirLinhaCdsDados(nClientDataSet);
    ImprimirLinha();
    balancetes::LimparLabelsLinha(p);
    balancetes::AvancarConta(nClientDataSet, fClassif, FTotalEmBaixo, true, FCursor);
  }
}

// ---- totals below ---------------------------------------------------------

// One total line from the current row of the table of totals below.
void TnRptTrialBalances::ImprimirTotal(const std::string& chave, const std::string& descricao, bool& primeiroTotal) {
  if (!primeiroTotal)
    RepPrintSection(11);
  else
    primeiroTotal = false;
  if (FGrafico) livros::AplicarEstiloSection(Report, 10, fsBold);
  Par("R3", std::string(Utf8Length(chave) + (FIncluiClassif ? 3 : 0), ' ') + "*** Total " + descricao);
  FPercentual = 0;
  PreencherColunasValor(cdsTotalBaixo.get());
  FImprimeRec = true;
  IncluirLinhaCdsDados(cdsTotalBaixo.get());
  ImprimirLinha();
  balancetes::LimparLabelsLinha(Report->GetParams());
}

void TnRptTrialBalances::ImprimirTotaisBaixo() {
  balancetes::ImprimirTotaisFechados(
      cdsTotalBaixo.get(), FCursor.OldClassif, fClassif->AsString(), fTipo->AsInteger(), FModoFiliais, ixTipo,
      [this](const std::string& chave, bool& primeiro) {
        const std::string descr = cdsTotalBaixo->Fields(ixDescr)->AsString();
        ImprimirTotal(chave, cdsTotalBaixo->Fields(ixTipo)->AsInteger() == 1 ? descr : AnsiUpperCase(descr), primeiro);
      });
}

void TnRptTrialBalances::ImprimirTotaisRestantes() {
  balancetes::ImprimirTotaisRestantes(cdsTotalBaixo.get(), ixClassif, [this](const std::string& chave, bool& primeiro) {
    ImprimirTotal(chave, cdsTotalBaixo->Fields(ixDescr)->AsString(), primeiro);
  });
}

}  // namespace nrw
