// Accounting balances (Saldos Contábeis): for each company of the main
// query, every account of the chart with one line per balance row (date,
// previous balance, debits, credits, movement, current balance, the
// balances with "D" or "C" by the nature of the account's group), optionally
// narrowed to the accounts typed in "pContaCtb", and with branches a line
// per branch and a bold "Total" line closing each account. The balances come
// from the accounting balance provider, run once per company, or from the
// caller's table ("pClientRefer", by handle).
#include <array>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/rtl.h"
#include "host/ledger/nctbsfuncoes.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/balance_listing.h"
#include "reports/common/trial_balances/balance_routines.h"

using namespace nrw;

namespace {

// The running sums of the current account's printed lines (with branches).
struct TnTotalBaixo {
  double SaldoAnterior = 0, Debito = 0, Credito = 0, Movimento = 0, SaldoAtual = 0;
};

}  // namespace

class TnRptBalances : public balancetes::TListagemSaldos {
public:
  using TListagemSaldos::TListagemSaldos;
  std::string Versao() override { return "[versao: 1.1.25.0]"; }
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

protected:
  std::string ClasseProvedor() const override { return "TnCtbDPGerarSaldoCtbIndividual"; }
  std::string TituloBase() const override { return "Saldos Contábeis"; }
  std::string VariavelTitulo() const override { return "pTituloSaldoCtb"; }
  int SecaoCabecalho() const override { return 10; }
  int SecaoExtra() const override { return 11; }
  void PrimeiraPagina() override { Report->GetParams()->SetValues("pFilial", FRelacionarFiliais ? "Filial" : ""); }
  std::string FiltroLinhas() override;
  void ConfigurarProvedor(TnDMPowerParam* provedor) override;
  void ImprimirEmpresa(TnClientDataSet* dados, int empresa) override;

private:
  void ImprimirTotal();
  void LinhaValores(double saldoAnt, double deb, double cred, double mov, double saldoAtual);

  TnTotalBaixo FTotal;
  std::array<int, 10> FNaturezas{};
  int FNatureza = 1;
};

std::string TnRptBalances::FiltroLinhas() {
  TnpqPowerParam* p = Report->GetParams();
  if (StrToIntDef(Trim(p->GetValues("pImpCtaAnalitica")), 1) == 1) return "";
  return balancetes::FiltroContas(p->GetValues("pContaCtb"), "pContaCtb");
}

void TnRptBalances::ConfigurarProvedor(TnDMPowerParam* provedor) {
  TnpqPowerParam* p = Report->GetParams();
  auto item = [&](const char* n, const std::string& v) { provedor->Param(n)->SetValue(v); };
  item("pCodigoEstab", FCodigoEstab);
  item("pContaCtb", p->GetValues("pContaCtb"));
  item("pClassifConta", "");
  item("pDataInicial", DateToStr(FDataInicial));
  item("pDataFinal", DateToStr(FDataFinal));
  item("pCodigoMoeda", Trim(FCodigoMoeda).empty() ? "0" : FCodigoMoeda);
  item("pCodigoHistCtb", "");
  item("pFiltroOrigemLcto", "");
  item("pRelacionarEstab", p->GetValues("pRelacionarFiliais"));
  item("pTipoAgruparData", p->GetValues("pTipoCons"));
  item("pTotalizarSintetica", "1");
  item("pConsiderarFiltroLctoCtb", "1");
  item("pListarContasMovimentoZero", p->GetValues("pImpSaldoZero"));
}

void TnRptBalances::LinhaValores(double saldoAnt, double deb, double cred, double mov, double saldoAtual) {
  TnpqPowerParam* p = Report->GetParams();
  p->SetValues("R2", livros::FormatarSaldoNatureza(saldoAnt, FNatureza));
  p->SetValues("R3", FormatFloat("#,##0.00", deb));
  p->SetValues("R4", FormatFloat("#,##0.00", cred));
  p->SetValues("R5", livros::FormatarSaldoNatureza(mov, FNatureza));
  p->SetValues("R6", livros::FormatarSaldoNatureza(saldoAtual, FNatureza));
}

// The "Total" line of the account just printed: its branch lines' sums, in
// bold, with the nature of the account's last line.
void TnRptBalances::ImprimirTotal() {
  TnpqPowerParam* p = Report->GetParams();
  TnpqLabel* r7 = Report->LabelByName("R7");
  if (r7) r7->Font.Style = fsBold;
  p->SetValues("R7", "Total");
  p->SetValues("R1", "");
  LinhaValores(FTotal.SaldoAnterior, FTotal.Debito, FTotal.Credito, FTotal.Movimento, FTotal.SaldoAtual);
  RepPrintSection(9);
  if (r7) r7->Font.Style = 0;
  FTotal = {};
}

void TnRptBalances::ImprimirEmpresa(TnClientDataSet* dados, int empresa) {
  TnpqPowerParam* p = Report->GetParams();
  TField* fClassif = dados->FieldByName("CLASSIFCONTA");
  TField* fTipo = dados->FieldByName("TIPOCONTA");
  TField* fDescr = dados->FieldByName("DESCRCONTA");
  TField* fConta = dados->FieldByName("CONTACTB");
  TField* fEstab = dados->FieldByName("CODIGOESTAB");
  TField* fData = dados->FieldByName("DATASALDO");
  TField* fSaldoAnt = dados->FieldByName("SaldoAnterior");
  TField* fDeb = dados->FieldByName("Debito");
  TField* fCred = dados->FieldByName("Credito");
  TField* fMov = dados->FieldByName("Movimento");
  TField* fSaldoAtual = dados->FieldByName("SaldoAtual");
  TField* fSemSaldo = dados->FieldByName("SemSaldoMov");
  FNaturezas = Nctbsfuncoes_u::NaturezasGrupos(empresa);
  dados->SetIndexFieldNames(FRelacionarFiliais ? "CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB;CODIGOESTAB;DATASALDO"
                                               : "CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB;DATASALDO");
  FTotal = {};
  std::string ultimaConta;
  bool imprimiuConta = false;
  for (dados->First(); !dados->Eof(); dados->Next()) {
    MostrarProgresso();
    if (FRelacionarFiliais && fEstab->AsInteger() == 0) continue;
    const std::string conta = fConta->AsString();
    const bool novaConta = conta != ultimaConta;
    if (!FImpSaldoZero) {
      if (!fSemSaldo->IsNull() && fSemSaldo->AsInteger() == 1) continue;
      if (FTipoCons == 1 && fDeb->AsFloat() == 0 && fCred->AsFloat() == 0 && !novaConta) continue;
    }
    if (novaConta) {
      imprimiuConta = true;
      if (FRelacionarFiliais && !ultimaConta.empty()) ImprimirTotal();
      p->SetValues("R1", "Conta: " + conta);
      p->SetValues("R2", fTipo->AsInteger() == 1 ? "S" : "");
      p->SetValues("R3", fClassif->AsString() + "   " + fDescr->AsString());
      if (!Report->NativeCanPrintSection(13)) Report->SetCSLIsPageEnd(true);
      RepPrintSection(8);
    }
    FNatureza = balancetes::NaturezaClassif(FNaturezas, fClassif->AsString());
    if (FRelacionarFiliais) {
      FTotal.SaldoAnterior += fSaldoAnt->AsFloat();
      FTotal.Debito += fDeb->AsFloat();
      FTotal.Credito += fCred->AsFloat();
      FTotal.Movimento += fMov->AsFloat();
      FTotal.SaldoAtual += fSaldoAtual->AsFloat();
    }
    p->SetValues("R1", balancetes::DataSaldoTexto(fData->Value(), FTipoCons));
    LinhaValores(fSaldoAnt->AsFloat(), fDeb->AsFloat(), fCred->AsFloat(), fMov->AsFloat(), fSaldoAtual->AsFloat());
    if (FRelacionarFiliais) p->SetValues("R7", FApelidos ? FApelidos->PegarApelidoEstab(fEstab->AsInteger()) : "");
    RepPrintSection(9);
    ultimaConta = conta;
  }
  if (FRelacionarFiliais && imprimiuConta) ImprimirTotal();
}

NRW_MAIN_BLOCK(TnRptBalances)
