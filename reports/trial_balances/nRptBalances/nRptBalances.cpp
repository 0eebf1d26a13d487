// Accounting balances (Saldos Contábeis): for each company of the main
// query, every account of the chart with one line per balance row (date,
// previous balance, debits, credits, movement, current balance, the
// balances with "D" or "C" by the nature of the account's group), optionally
// narrowed to the accounts typed in "pContaCtb", and with branches a line
// per branch and a bold "Total" line closing each account. The balances come
// from the accounting balance provider, run once per company, or from the
// caller's table ("pClientRefer", by handle).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/core/centavos.h"
#include "host/core/rtl.h"
#include "host/ledger/nctbsfuncoes.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/balance_listing.h"
#include "reports/common/trial_balances/balance_routines.h"

using namespace nrw;

namespace {

// The figures of an account over its branches (with branches): the
// debits, credits and movement of every line added up, the previous balance
// of each branch's first line and the current balance of its last line
// added up. A branch with a line per day or month carries its balance from
// line to line: adding every line's balance would count it once per date.
// In whole cents, so the total is the sum of the cents its lines print, and
// a total no amount column holds is refused by name instead of printed.
struct TnTotalBaixo {
  int64_t SaldoAnterior = 0, Debito = 0, Credito = 0, Movimento = 0, SaldoAtual = 0;
};

// A line the listing prints under its account.
struct TLinhaSaldo {
  Variant Data;
  int Estab = 0;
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
  void ImprimirConta();
  void LinhaValores(double saldoAnt, double deb, double cred, double mov, double saldoAtual);

  // Adds `valor` (a figure of the account's row) to `total`, in cents.
  void Somar(int64_t& total, double valor, const char* figura);
  std::string OndeTotal(const char* figura) const;

  std::array<int, 10> FNaturezas{};
  int FNatureza = 1;
  int FEmpresa = 0;
  // The account whose rows are being read: its heading, the lines it
  // prints and its total over the branches.
  std::string FConta, FSintetica, FDescricao;
  std::vector<TLinhaSaldo> FLinhas;
  TnTotalBaixo FTotal;
  // The branch of the account's last row read, and that row's current balance.
  int FEstab = 0;
  bool FTemEstab = false;
  double FSaldoEstab = 0;
};

std::string TnRptBalances::OndeTotal(const char* figura) const {
  return "Total da conta " + FConta + " da empresa " + FormatFloat("0000", FEmpresa) + ", " + figura;
}

void TnRptBalances::Somar(int64_t& total, double valor, const char* figura) {
  auto onde = [&] { return OndeTotal(figura); };
  SomarCentavos(total, ValorEmCentavos(valor, onde), onde);
}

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

// The account whose rows were read, when any of them prints: its heading,
// its lines and, with branches, its bold "Total". The account starts a new
// page when its lines (with the total) do not fit in the room left but fit
// on a new page; one longer than a page starts where its heading and first
// line fit, and a page that opens inside it repeats the heading. Its last
// line and its total stay together.
void TnRptBalances::ImprimirConta() {
  if (FTemEstab) Somar(FTotal.SaldoAtual, FSaldoEstab, "saldo atual");
  FTemEstab = false;
  if (FLinhas.empty()) return;
  TnpqPowerParam* p = Report->GetParams();
  const int linhas = int(FLinhas.size()) + (FRelacionarFiliais ? 1 : 0);
  const std::vector<int> conta{8, 1, 9, linhas};
  if (!Report->NativeCanPrintSection(13) || (Report->HeadingNeedsNewPage(conta) && CabeEmFolhaNova(conta)))
    Report->SetCSLIsPageEnd(true);
  ImprimirTitulo("Conta: " + FConta, FSintetica, FDescricao);
  for (std::size_t i = 0; i < FLinhas.size(); ++i) {
    const TLinhaSaldo& l = FLinhas[i];
    if (FRelacionarFiliais && i + 1 == FLinhas.size() && !Report->NativeCanPrintSection(std::vector<int>{9, 2}))
      Report->SetCSLIsPageEnd(true);
    p->SetValues("R1", balancetes::DataSaldoTexto(l.Data, FTipoCons));
    LinhaValores(l.SaldoAnterior, l.Debito, l.Credito, l.Movimento, l.SaldoAtual);
    if (FRelacionarFiliais) p->SetValues("R7", FApelidos ? FApelidos->PegarApelidoEstab(l.Estab) : "");
    RepPrintSection(9);
  }
  if (FRelacionarFiliais) {
    for (const auto& [soma, figura] : {std::pair{FTotal.SaldoAnterior, "saldo anterior"},
                                       {FTotal.Debito, "débitos"}, {FTotal.Credito, "créditos"},
                                       {FTotal.Movimento, "movimento"}, {FTotal.SaldoAtual, "saldo atual"}})
      ConferirSoma(soma, [&] { return OndeTotal(figura); });
    // In bold, with the nature of the account's lines.
    TnpqLabel* r7 = Report->LabelByName("R7");
    if (r7) r7->Font.Style = fsBold;
    p->SetValues("R7", "Total");
    p->SetValues("R1", "");
    auto reais = [](int64_t centavos) { return double(centavos) / 100; };
    LinhaValores(reais(FTotal.SaldoAnterior), reais(FTotal.Debito), reais(FTotal.Credito), reais(FTotal.Movimento),
                 reais(FTotal.SaldoAtual));
    RepPrintSection(9);
    if (r7) r7->Font.Style = 0;
  }
  FecharTitulo();
  FLinhas.clear();
}

void TnRptBalances::ImprimirEmpresa(TnClientDataSet* dados, int empresa) {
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
  FEmpresa = empresa;
  dados->SetIndexFieldNames(FRelacionarFiliais ? "CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB;CODIGOESTAB;DATASALDO"
                                               : "CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB;DATASALDO");
  // An account is read whole before it prints: how many lines it prints
  // decides where it starts, and its total is known by its last row.
  FConta.clear();
  FLinhas.clear();
  FTemEstab = false;
  // The account and branch of the last line kept: a row without movement
  // after it only repeats its balance. Each branch's first row is kept (its
  // balance is in the account's total).
  std::string ultimaImpressa;
  int ultimoEstab = 0;
  bool primeira = true;
  for (dados->First(); !dados->Eof(); dados->Next()) {
    MostrarProgresso();
    if (FRelacionarFiliais && fEstab->AsInteger() == 0) continue;
    const std::string conta = fConta->AsString();
    if (primeira || conta != FConta) {
      ImprimirConta();
      primeira = false;
      FConta = conta;
      FSintetica = fTipo->AsInteger() == 1 ? "S" : "";
      FDescricao = fClassif->AsString() + "   " + fDescr->AsString();
      FNatureza = balancetes::NaturezaClassif(FNaturezas, fClassif->AsString());
      FTotal = {};
    }
    // Every row of the account counts in its total, printed or not (a row
    // left out has no debit or credit; its balances are those of the
    // branch's lines around it).
    const int estab = fEstab->AsInteger();
    if (FRelacionarFiliais) {
      if (!FTemEstab || estab != FEstab) {
        if (FTemEstab) Somar(FTotal.SaldoAtual, FSaldoEstab, "saldo atual");
        Somar(FTotal.SaldoAnterior, fSaldoAnt->AsFloat(), "saldo anterior");
        FEstab = estab;
        FTemEstab = true;
      }
      FSaldoEstab = fSaldoAtual->AsFloat();
      Somar(FTotal.Debito, fDeb->AsFloat(), "débitos");
      Somar(FTotal.Credito, fCred->AsFloat(), "créditos");
      Somar(FTotal.Movimento, fMov->AsFloat(), "movimento");
    }
    if (!FImpSaldoZero) {
      if (!fSemSaldo->IsNull() && fSemSaldo->AsInteger() == 1) continue;
      if (FTipoCons == 1 && fDeb->AsFloat() == 0 && fCred->AsFloat() == 0 && conta == ultimaImpressa &&
          (!FRelacionarFiliais || estab == ultimoEstab))
        continue;
    }
    FLinhas.push_back({fData->Value(), estab, fSaldoAnt->AsFloat(), fDeb->AsFloat(), fCred->AsFloat(),
                       fMov->AsFloat(), fSaldoAtual->AsFloat()});
    ultimaImpressa = conta;
    ultimoEstab = estab;
  }
  ImprimirConta();
}

NRW_MAIN_BLOCK(TnRptBalances)
