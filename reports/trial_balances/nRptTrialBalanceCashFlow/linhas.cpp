// Debit-and-credit trial balance: the account lines of a company (filters,
// branch modes, title marks, last-movement dates, converted amounts, a page
// per group) and the totals printed below their accounts.
#include "host/core/centavos.h"
#include "host/core/rtl.h"
#include "host/ledger/nutilctb.h"
#include "host/ledger/zhsfuncoes.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/totals_below.h"
#include "reports/trial_balances/nRptTrialBalanceCashFlow/debcred.h"

namespace nrw {

// The filters of a row, in their order; True leaves the row out.
bool TnRptTrialBalanceCashFlow::LinhaOmitida() {
  const TMapPlano& m = FMapPlano;
  const int tipo = m.TipoConta->AsInteger();
  const int estab = m.CodEstab->AsInteger();
  const std::string classif = m.ClassifConta->AsString();
  if (FRelacionarFiliais != 0 && tipo == 1 && estab != 0) return true;
  if (FRelacionarFiliais == 1 && tipo == 2 && estab == 0) return true;
  if (FImpSintetica && tipo == 2) return true;
  if (!FImpSaldoMovZero && m.SemSaldoMov->AsInteger() == 1) return true;
  if (FImpNivel > 0 && Zhsfuncoes_u::QtdNiveis(classif) > FImpNivel) return true;
  if (!FDetalharCliFornec && Nrwutilapp::ContaNaLista(FLstClienteFornec, classif)) return true;
  if (!FClassifExcluir.empty() && cdsGruposOmitir && cdsGruposOmitir->FindKey({m.ContaCtb->Value()}))
    return true;
  return Nutilctb_u::ControleCTB().DadosConta(m.ContaCtb->AsFloat()).TipoBalanco == Nutilctb_u::kBalancoInativa;
}

std::string TnRptTrialBalanceCashFlow::DescricaoLinha() const {
  const TMapPlano& m = FMapPlano;
  const std::string classif = m.ClassifConta->AsString();
  const std::string inicio = FIncluiClassif ? classif + "   " : std::string(Utf8Length(classif), ' ');
  const int estab = m.CodEstab->AsInteger();
  if (FRelacionarFiliais == 0) return inicio + m.DescrConta->AsString();
  if ((FRelacionarFiliais == 2 || FRelacionarFiliais == 3) && estab == 0 && m.TipoConta->AsInteger() == 1)
    return inicio + AnsiUpperCase(m.DescrConta->AsString());
  return inicio + m.DescrConta->AsString() + " " + (FApelidoEstab ? FApelidoEstab->PegarApelidoEstab(estab) : "");
}

void TnRptTrialBalanceCashFlow::PreencherDebitoCredito(double debito, double credito) {
  // A line's figure (an account's, or a group's total) beyond what its
  // column holds is refused naming the line.
  auto onde = [&](const char* lado) { return std::string(lado) + " da linha \"" + Trim(Par("R3")) + "\""; };
  Par("R5", FormatFloat(balancetes::kMascaraValor, ValorNoLimite(debito, [&] { return onde("débito"); })));
  Par("R6", FormatFloat(balancetes::kMascaraValor, ValorNoLimite(credito, [&] { return onde("crédito"); })));
}

// An amount in the report currency at the final date's rate; unchanged in
// reais or when the company keeps its books in that functional currency.
double TnRptTrialBalanceCashFlow::ConverterValorMoeda(double valor) const {
  return FCotacao ? FCotacao->ConverterValorEmMoeda(valor) : valor;
}

void TnRptTrialBalanceCashFlow::ImprimirTotal(const std::string& chave, bool& primeiro, bool maiusculas,
                                              bool negrito) {
  TnClientDataSet* t = cdsTotalBaixo.get();
  if (!primeiro) RepPrintSection(11);
  primeiro = false;
  const std::string descr = t->Fields(FMapPlano.DescrConta->Index())->AsString();
  if (FGrafico) livros::AplicarEstiloSection(Report, 10, negrito ? fsBold : 0);
  Par("R3", std::string(Utf8Length(chave) + (FIncluiClassif ? 3 : 0), ' ') + "*** Total " +
                (maiusculas ? AnsiUpperCase(descr) : descr));
  PreencherDebitoCredito(ConverterValorMoeda(t->Fields(FMapPlano.Debito->Index())->AsFloat()),
                         ConverterValorMoeda(t->Fields(FMapPlano.Credito->Index())->AsFloat()));
  FImprimeRec = true;
  balancetes::ImprimirLinhaDescricao(Report, FPagina);
  balancetes::LimparLabelsLinha(Report->GetParams());
}

void TnRptTrialBalanceCashFlow::ImprimirLinhas(int empresa) {
  const TMapPlano& m = FMapPlano;
  FCursor = {};
  FGrupoUltimaLinha.clear();
  FTotalizadora = false;
  FOldContaTotal.clear();
  const int ixTipo = m.TipoConta->Index();
  auto pendente = [&](const std::string& chave, bool& primeiro) {
    ImprimirTotal(chave, primeiro, cdsTotalBaixo->Fields(ixTipo)->AsInteger() != 1, true);
  };
  int contador = 0;
  const int total = cdsPlanoConta->RecordCount();
  for (cdsPlanoConta->First(); !cdsPlanoConta->Eof();) {
    // Progress; a cancel does not stop the walk.
    Report->CSLShowProgress(++contador, total);
    if (LinhaOmitida()) {
      balancetes::AvancarConta(cdsPlanoConta, m.ClassifConta, FTotalEmBaixo, false, FCursor);
      continue;
    }
    const int tipo = m.TipoConta->AsInteger();
    const int estab = m.CodEstab->AsInteger();
    const std::string conta = m.ContaCtb->AsString();
    const std::string classif = m.ClassifConta->AsString();
    const bool consolidada = (FRelacionarFiliais == 2 || FRelacionarFiliais == 3) && estab == 0;
    // Totals whose subtree ended before this line; a title (or a
    // consolidated account in modes 2 and 3) waits for its own below.
    if (FTotalEmBaixo) {
      balancetes::ImprimirTotaisFechados(cdsTotalBaixo.get(), FCursor.OldClassif, classif, tipo, FRelacionarFiliais,
                                         ixTipo, pendente);
      if (estab == 0 && (tipo == 1 || consolidada)) balancetes::IncluirTotalBaixo(cdsPlanoConta, cdsTotalBaixo.get());
    }
    // A page per first-level group, tested between printed lines.
    const std::string grupo = Nrwutilapp::PegarGrupoClassif(classif);
    if (FQuebraGrupo && !FGrupoUltimaLinha.empty() && grupo != FGrupoUltimaLinha) {
      if (FGrafico && FImprimeRec && !Report->CSLIsPageEnd()) RepPrintSection(16);
      Report->SetCSLIsPageEnd(true);
    }
    FGrupoUltimaLinha = grupo;
    Par("R1", conta);
    bool linhaEmBranco = false;
    if (tipo == 1) {
      Par("R2", "S");
      linhaEmBranco = FPularLinha;
      if (FGrafico) livros::AplicarEstiloSection(Report, 10, fsBold);
      if (FRelacionarFiliais == 3) FTotalizadora = false;
    } else {
      Par("R2", "");
      if (FGrafico) livros::AplicarEstiloSection(Report, 10, 0);
      if (consolidada) {
        Par("R2", "S");
        linhaEmBranco = FPularLinha;
        if (FGrafico) livros::AplicarEstiloSection(Report, 10, fsBold);
        if (FRelacionarFiliais == 3) {
          FTotalizadora = true;
          FOldContaTotal = conta;
        }
      } else if (FRelacionarFiliais == 3 && FTotalizadora && conta != FOldContaTotal) {
        FTotalizadora = false;
        linhaEmBranco = true;
      }
    }
    if (linhaEmBranco) RepPrintSection(11);
    Par("R3", DescricaoLinha());
    if (FUltMovim && tipo == 2 && m.SemSaldoMov->AsInteger() == 0) {
      const std::string texto =
          Nrwutilapp::ImprimeDataUltimoMov(empresa, m.ContaCtb->AsLargeInt(), DateToStr(FDataInicial),
                                           DateToStr(FDataFinal), {0}, cdsDataUltMov, 0);
      TDateTime d = 0;
      // A text that is not a date leaves the column blank.
      Par("R4", TryStrToDateTime(Trim(texto), d) ? FormatDateTime("dd/mm/yy", d) : std::string());
    }
    // Values, unless they follow in a total below.
    if (!(FTotalEmBaixo && (tipo == 1 || (consolidada && tipo == 2))))
      PreencherDebitoCredito(ConverterValorMoeda(m.Debito->AsFloat()), ConverterValorMoeda(m.Credito->AsFloat()));
    FImprimeRec = true;
    balancetes::ImprimirLinhaDescricao(Report, FPagina);
    balancetes::LimparLabelsLinha(Report->GetParams());
    balancetes::AvancarConta(cdsPlanoConta, m.ClassifConta, FTotalEmBaixo, true, FCursor);
  }
  if (FTotalEmBaixo)
    balancetes::ImprimirTotaisRestantes(cdsTotalBaixo.get(), m.ClassifConta->Index(),
                                        [&](const std::string& chave, bool& primeiro) {
                                          ImprimirTotal(chave, primeiro, false, true);
                                        });
}

}  // namespace nrw
