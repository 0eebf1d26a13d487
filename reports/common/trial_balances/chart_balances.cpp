/*
 * Prints, for each company of the main query, its accounts with their balances. ImprimirInterno
 * reads the parameters, sets up the page header and the balance provider once, then runs the
 * provider for each row of the main query. ImprimirContas walks that result and ImprimirLinha
 * turns each account into the layout variables R1 to R7 and pParentD before printing section 8.
 * DataSet holds the companies and FDataSet the accounts of the current one, so the two cursors
 * must not be mixed up. Whatever a run creates is released by Liberar.
 */
#include "reports/common/trial_balances/chart_balances.h"

#include <cmath>

#include "host/books/opcoes.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/nrwutilapp.h"
#include "host/report/paramread.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/debit_credit_setup.h"
#include "reports/common/trial_balances/balance_routines.h"

namespace nrw::balancetes {

// ImprimirInterno normally has released everything already; a second Liberar finds empty pointers
// and does no harm. It still writes to Report, so the report has to outlive this object.
TPlanoComSaldos::~TPlanoComSaldos() { Liberar(); }

void TPlanoComSaldos::DoParamChange(TObject*, TnpqParamItem*) {
  livros::DoParamChange(Report->GetParams(), FOldCodEmpAtiva);
}

// The handler goes first because it captures this object and uses FCabecalho. FDataSet is only
// borrowed from FProvedor, so it is cleared and not deleted when the provider goes.
void TPlanoComSaldos::Liberar() {
  Report->OnAfterSection = nullptr;
  FCacheUltMov.reset();
  FProvedor.reset();
  FDataSet = nullptr;
  FCabecalho.reset();
  FCopia.reset();
}

void TPlanoComSaldos::LerParametros() {
  TnpqPowerParam* p = Report->GetParams();
  // A blank or non-numeric text gives `padrao` here, whereas `estrito` names no fallback. The
  // parameters read with `inteiro` are therefore the ones that may be left blank.
  auto inteiro = [&](const char* n, int padrao) { return StrToIntDef(Trim(p->GetValues(n)), padrao); };
  auto estrito = [&](const char* n) { return InteiroEstrito(p, n); };
  FCodigoCont = Trim(p->GetValues("pCodigoCont"));
  FAssinSocio = estrito("pAssinSocio");
  FAssinCont = estrito("pAssinCont") == 1;
  FInclLivroFol = estrito("pInclLivroFol") == 1;
  FFrenteVerso = estrito("pFrenteVerso") == 1;
  FUltMovim = estrito("pUltMovim") == 1;
  FImpSintetica = estrito("pImpSintetica") == 1;
  FQuebraGrupo = estrito("pQuebraGrupo") == 1;
  FPularLinha = estrito("pPularLinha") == 1;
  FImpressaoIndividual = inteiro("pImpressaoIndividual", 1) == 1;
  FImpFolhaInicial = inteiro("pImpFolhaInicial", 1) == 1;
  FNumeroFolha = inteiro("pNumeroFolha", 2);
  FNumeroLivro = inteiro("pNumeroLivro", 1);
  FImpSaldoZero = inteiro("pImpSaldoZero", 0) != 0;
  // Kept untrimmed for the provider; the page header receives a trimmed copy.
  FCodigoEstab = p->GetValues("pCodigoEstab");
  // The final date serves the entry-filter notice and the signatures; both
  // dates the last-movement column.
  DataEstrita(p, "pDataFinal");
  FDataFinal = Trim(p->GetValues("pDataFinal"));
  if (FUltMovim) DataEstrita(p, "pDataInicial");
  // The start date is checked and trimmed only when the last-movement column needs it; otherwise
  // the provider receives the text as typed.
  FDataInicial = FUltMovim ? Trim(p->GetValues("pDataInicial")) : p->GetValues("pDataInicial");
  // Read twice with different defaults: a blank text counts as 0 for the notice but as 16 for the
  // height. So blank gives the notice and height 16, "12" gives the notice and height 12, and "20"
  // gives height 20 without a notice.
  const int banda = inteiro("pTamanhoBanda", 0);
  if (banda < 16) Report->MsgMensagem(1, kAvisoBanda);
  FTamanhoBanda = inteiro("pTamanhoBanda", 16);
}

void TPlanoComSaldos::ImprimirInterno() {
  // Without companies the run ends here, before any layout variable, parameter or handler is
  // touched.
  if (!DataSet) return;
  DataSet->First();
  if (DataSet->Eof()) return;
  TnpqPowerParam* p = Report->GetParams();
  for (const char* n : {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8"}) p->SetValues(n, "");
  // Has to precede LerParametros, which can already send the band notice.
  Report->MsgConfigurar({"Mensagem"});
  LerParametros();

  // The final block, on every way out from here on: the line's height back
  // to 16, the handler removed, the run's objects freed.
  struct TFinal {
    TPlanoComSaldos* R;
    ~TFinal() {
      if (TnpqSection* s = R->Report->GetSections(8)) s->Height = 16;
      R->Liberar();
    }
  } final{this};
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, FInclLivroFol, FImpressaoIndividual, FFrenteVerso,
                                                      FImpFolhaInicial, VarArrayOf({11, 11, 11}), 12, FNumeroFolha,
                                                      FNumeroLivro, Trim(FCodigoEstab), "", false);
  if (FUltMovim) p->SetValues("R8", "Últ.Mov.");
  if (TnpqSection* s = Report->GetSections(8)) s->Height = FTamanhoBanda;
  // The header is printed after section 1 from whatever company FCabecalho last loaded, which is
  // why the page end is set before Executar loads the next company.
  Report->OnAfterSection = [this](TObject*, int s) {
    if (s == 1 && FCabecalho) FCabecalho->ImpressaoCabecalho();
  };

  FProvedor.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  FProvedor->Inicializar();
  // These values hold for the whole run; only pCodigoEmpresa changes inside the loop.
  auto item = [&](const char* n, const std::string& v) { FProvedor->Param(n)->SetValue(v); };
  item("pCodigoEstab", FCodigoEstab);
  item("pDataInicial", FDataInicial);
  item("pDataFinal", FDataFinal);
  item("pClassifConta", p->GetValues("pClassifConta"));
  item("pValidarPeriodoIFRS", "0");
  item("pListarContasMovimentoZero", "1");
  item("pReferReport", Report->HandleText());
  // StrToDate has no fallback value here; it relies on LerParametros having put pDataFinal through
  // DataEstrita.
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(StrToDate(FDataFinal)))
    Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);

  TField* fEmpresa = DataSet->FieldByName("CODIGOEMPRESA");
  TField* fNome = DataSet->FieldByName("NOMEEMPRESA");
  int empresaImpressa = 0;
  while (!DataSet->Eof()) {
    // Code and name are copied because the main query moves on before the signatures and their
    // notice use them.
    const int empresa = fEmpresa->AsInteger();
    const std::string nome = fNome->AsString();
    Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
    FProvedor->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
    FProvedor->Executar();
    // Fetched again after each Executar, and then put in classification order, on which the page
    // break per group depends.
    FDataSet = FProvedor->ClientDataSet();
    FDataSet->SetIndexFieldNames("CLASSIFCONTA");
    FDataSet->First();
    // The copy is refilled for each row of the main query and before ImprimirSinteticas works on
    // FDataSet, so the zero-balance test does not see what that call changes.
    if (!FImpSaldoZero) CopiarParaTesteZero(FCopia, FDataSet);
    if (FImpSintetica) Nrwutilapp::ImprimirSinteticas(FDataSet);
    // A row without accounts gets neither header nor signatures, and empresaImpressa keeps the
    // last company that had some, so no page is ended for it.
    if (FDataSet->IsEmpty()) {
      DataSet->Next();
      continue;
    }
    // Every company begins a page of its own (the page header shows the
    // company loaded when the page begins); a repeated row of the same
    // company goes on where the previous one ended.
    if (empresaImpressa != 0 && empresaImpressa != empresa && Report->PageCount() > 0 && !Report->CSLIsPageEnd())
      Report->SetCSLIsPageEnd(true);
    empresaImpressa = empresa;
    FCabecalho->Executar(empresa);
    // Balances cut short by a cancel while they were read are not printed.
    if (!FProvedor->Interrompido) ImprimirContas(empresa);

    // Moving first lets the next row decide whether the company is finished. With companies 1, 1,
    // 2 the signatures of 1 come after the second row and those of 2 at the end of the query. This
    // needs the rows of a company to be adjacent: 1, 2, 1 would close company 1 twice.
    DataSet->Next();
    if (!DataSet->Eof() && fEmpresa->AsInteger() == empresa) continue;
    if (FAssinSocio == 1 || FAssinSocio == 2 || FAssinCont) {
      const std::string aviso = Nrwutilapp::ImprimeAssinaturas(Report, 10, 13, FAssinSocio, empresa, FAssinCont,
                                                               FDataFinal, true, FCodigoCont, false, false);
      if (!aviso.empty())
        Report->MsgMensagem(1, "Empresa: " + FormatFloat("0000", empresa) + " " + nome + " - " + aviso);
    }
  }
}

// Walks the provider's result for one company. The field positions are looked up on each call
// because the result is fetched anew for each row of the main query.
void TPlanoComSaldos::ImprimirContas(int empresa) {
  ixContaCtb = FDataSet->FieldByName("ContaCtb")->Index();
  ixTipoConta = FDataSet->FieldByName("TipoConta")->Index();
  ixClassifConta = FDataSet->FieldByName("ClassifConta")->Index();
  ixDescrConta = FDataSet->FieldByName("DescrConta")->Index();
  ixSaldoAnt = FDataSet->FieldByName("SaldoAnterior")->Index();
  ixValorDeb = FDataSet->FieldByName("Debito")->Index();
  ixValorCred = FDataSet->FieldByName("Credito")->Index();
  ixSaldoAtual = FDataSet->FieldByName("SaldoAtual")->Index();
  // Emptied so that the first line printed in this walk never counts as a change of group.
  FGrupoAnterior.clear();
  FTotalLinhas = FDataSet->RecordCount();
  FLinha = 0;
  for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
    // Accounts that ImprimirLinha leaves out are counted too, so the progress can reach
    // FTotalLinhas.
    ImprimirLinha(empresa);
    // A cancel ends this company's walk; its signatures still print.
    if (Report->CSLShowProgress(++FLinha, FTotalLinhas)) break;
  }
}

void TPlanoComSaldos::ImprimirLinha(int empresa) {
  TnpqPowerParam* p = Report->GetParams();
  auto campo = [&](int ix) { return FDataSet->Fields(ix); };
  const int tipo = campo(ixTipoConta)->AsInteger();
  const std::string classif = campo(ixClassifConta)->AsString();
  const double debito = campo(ixValorDeb)->AsFloat(), credito = campo(ixValorCred)->AsFloat();
  // Leaving here, before the group test, means an omitted account neither ends the page nor
  // becomes the previous group. A group whose accounts are all omitted leaves no trace in the
  // output.
  if (!FImpSaldoZero &&
      !Nrwutilapp::AvaliarContaSaldoZero(
          tipo, classif, VarArrayOf({Variant(campo(ixSaldoAnt)->AsFloat()), Variant(debito), Variant(credito)}),
          VarArrayOf({Variant("SaldoAnterior"), Variant("Debito"), Variant("Credito")}), FCopia.get(), ""))
    return;
  if (FQuebraGrupo) {
    const std::string grupo = Trim(Nrwutilapp::PegarGrupoClassif(classif));
    // The page end is set before this line prints, so the first account of the new group opens the
    // next page.
    if (!FGrupoAnterior.empty() && FGrupoAnterior != grupo) Report->SetCSLIsPageEnd(true);
    FGrupoAnterior = grupo;
  }
  p->SetValues("R1", campo(ixContaCtb)->AsString());
  p->SetValues("R2", tipo == 1 ? "S" : "");
  const bool linhaEmBranco = tipo == 1 && FPularLinha;
  p->SetValues("R3", classif + "   " + campo(ixDescrConta)->AsString());
  // The date is looked up only for accounts with a debit or credit above zero in the period; the
  // others get an empty text, which also clears the date of the line before.
  p->SetValues("R4", FUltMovim && (debito > 0 || credito > 0)
                         ? Nrwutilapp::ImprimeDataUltimoMov(empresa, campo(ixContaCtb)->AsLargeInt(), FDataInicial,
                                                            FDataFinal, {tsSocietario}, FCacheUltMov, 0)
                         : "");
  // Without movement R5 and R6 stay as ImprimirInterno emptied them.
  if (FComMovimento) {
    p->SetValues("R5", Nrwutilapp::FormatValorCtb(debito));
    p->SetValues("R6", Nrwutilapp::FormatValorCtb(credito));
  }
  // The sign is decided on the balance rounded to cents.
  const double saldo = Nutil::RoundValor(campo(ixSaldoAtual)->AsFloat(), 2);
  if (saldo < 0) {
    p->SetValues("pParentD", ")");
    p->SetValues("R7", "(" + FormatFloat("##,###,##0.00", std::fabs(saldo)));
  } else {
    // The closing parenthesis lives in its own variable, so it must be emptied here or the one
    // from an earlier negative line would print again.
    p->SetValues("pParentD", "");
    p->SetValues("R7", FormatFloat("##,###,##0.00", saldo));
  }
  if (linhaEmBranco) RepPrintSection(9);
  RepPrintSection(8);
}

}  // namespace nrw::balancetes
