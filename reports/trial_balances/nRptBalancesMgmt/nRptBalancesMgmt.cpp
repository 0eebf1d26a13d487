// Management balances (Saldos Gerenciais): for each company of the main
// query, every cost centre with its accounts below (structure 1) or every
// account with its cost centres below (structure 2), one line per balance
// row with its date, previous balance, debits, credits, movement and current
// balance, the balances with "D" or "C" by the nature of their group, and
// optionally the branch. The balances come from the management provider, run
// once per company, or from the caller's table ("pClientRefer", by handle).
#include <array>
#include <map>
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/balance_listing.h"
#include "reports/common/trial_balances/balance_routines.h"

using namespace nrw;

class TnRptBalancesMgmt : public balancetes::TListagemSaldos {
public:
  using TListagemSaldos::TListagemSaldos;
  std::string Versao() override { return "[versao: 1.1.25.0]"; }
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

protected:
  std::string ClasseProvedor() const override { return "TnCtbDPGerarSaldoGerIndividual"; }
  std::string TituloBase() const override { return "Saldos Gerenciais"; }
  std::string VariavelTitulo() const override { return "pTituloSaldoGer"; }
  int SecaoCabecalho() const override { return 11; }
  int SecaoExtra() const override { return 12; }
  void Validar() override;
  void ConfigurarProvedor(TnDMPowerParam* provedor) override;
  void ImprimirEmpresa(TnClientDataSet* dados, int empresa) override;

private:
  void ImprimirLinha();
  int NaturezaLinha(bool temConta, bool temCentro, const std::string& classif, const std::string& conta) const;

  int FEstrutura = 1;
  std::array<int, 10> FNatContas{}, FNatCentros{};
  // The group nature of each account, from its own row, for the centre rows
  // listed under it (their classification is the centre's).
  std::map<std::string, int> FNatPorConta;
  std::string FCentroAnterior, FContaAnterior;
  // Field positions of the current company's rows.
  TField *fClassif = nullptr, *fTipo = nullptr, *fDescr = nullptr, *fConta = nullptr, *fCentro = nullptr,
         *fEstab = nullptr, *fData = nullptr, *fSaldoAnt = nullptr, *fDeb = nullptr, *fCred = nullptr,
         *fMov = nullptr, *fSaldoAtual = nullptr;
};

void TnRptBalancesMgmt::Validar() {
  const std::string texto = Trim(Report->GetParams()->GetValues("pEstrutura"));
  FEstrutura = StrToIntDef(texto, 1);
  if (FEstrutura != 1 && FEstrutura != 2)
    throw Exception("O parâmetro \"pEstrutura\" deve ser 1 (centro de custo com as contas) ou 2 (conta com os "
                    "centros de custo): '" +
                    TextoParaMensagem(texto) + "'.");
}

void TnRptBalancesMgmt::ConfigurarProvedor(TnDMPowerParam* provedor) {
  TnpqPowerParam* p = Report->GetParams();
  auto item = [&](const char* n, const std::string& v) { provedor->Param(n)->SetValue(v); };
  item("pCodigoEstab", FCodigoEstab);
  item("pContaCtb", p->GetValues("pContaCtb"));
  item("pCodigoCentroCusto", p->GetValues("pCodigoCentroCusto"));
  item("pClassifCentroCusto", "");
  item("pClassifContaCtb", "");
  item("pDataInicial", DateToStr(FDataInicial));
  item("pDataFinal", DateToStr(FDataFinal));
  item("pTipoMesclarPlano", IntToStr(FEstrutura));
  item("pCodigoMoeda", Trim(FCodigoMoeda).empty() ? "0" : FCodigoMoeda);
  item("pRelacionarEstab", p->GetValues("pRelacionarFiliais"));
  item("pTipoAgruparData", p->GetValues("pTipoCons"));
  item("pConsiderarFiltroLctoCtb", "1");
  item("pTipoSaldoCtb", p->GetValues("pTipoSaldoCtb"));
  item("pListarSinteticasSemAnaliticas", "0");
}

int TnRptBalancesMgmt::NaturezaLinha(bool temConta, bool temCentro, const std::string& classif,
                                     const std::string& conta) const {
  // Each row shows the side of the nature the provider signed it with: a
  // centre's own row (centres first) by the centres' group natures; an
  // account's row, and a centre's row under an account (accounts first, its
  // classification the centre's), by the account's group nature.
  if (!temConta) return balancetes::NaturezaClassif(FNatCentros, classif);
  if (temCentro && FEstrutura == 2) {
    auto it = FNatPorConta.find(conta);
    if (it != FNatPorConta.end()) return it->second;
  }
  return balancetes::NaturezaClassif(FNatContas, classif);
}

void TnRptBalancesMgmt::ImprimirLinha() {
  TnpqPowerParam* p = Report->GetParams();
  MostrarProgresso();
  if (FRelacionarFiliais && fEstab->AsInteger() == 0) return;
  if (!FImpSaldoZero) {
    std::string cond;
    const std::string estab = "CODIGOESTAB = " + Nutil::ValorParaFiltro(Variant(fEstab->AsInteger()), ftInteger);
    const std::string data =
        fData->IsNull() ? "DATASALDO is null" : "DATASALDO = " + Nutil::ValorParaFiltro(fData->Value(), ftDate);
    if (FRelacionarFiliais && FTipoCons != 0) cond = "(" + estab + ") and (" + data + ")";
    else if (FRelacionarFiliais) cond = estab;
    else if (FTipoCons != 0) cond = data;
    if (!Nrwutilapp::AvaliarContaSaldoZero(
            fTipo->AsInteger(), fClassif->AsString(),
            VarArrayOf({Variant(fSaldoAnt->AsFloat()), Variant(fDeb->AsFloat()), Variant(fCred->AsFloat())}),
            VarArrayOf({Variant("SaldoAnterior"), Variant("Debito"), Variant("Credito")}), FCopia.get(), cond))
      return;
  }
  const bool temConta = !fConta->IsNull(), temCentro = !fCentro->IsNull();
  const std::string conta = temConta ? fConta->AsString() : "";
  const std::string centro = temCentro ? fCentro->AsString() : "";
  const std::string classifDescr = fClassif->AsString() + "   " + fDescr->AsString();
  const int natureza = NaturezaLinha(temConta, temCentro, fClassif->AsString(), conta);
  // The heading's lines are a group the engine keeps: on one page when they
  // fit one, the heading with its first line (no page ends on a heading),
  // repeated " (continuação)" on a page that opens inside it, with the
  // sub-heading open there.
  auto cabecalho = [&](const std::string& r1, bool comSubtitulo) {
    Report->FecharGrupos();
    if (!Report->NativeCanPrintSection(13)) Report->SetCSLIsPageEnd(true);
    const std::string sintetica = fTipo->AsInteger() == 1 ? "S" : "";
    TnrwReport::TTituloDeGrupo titulo(8, "R3", classifDescr, {8, 1, 10, comSubtitulo ? 1 : 0, 9, 1});
    titulo.Imprimir = [this, p, r1, sintetica](const std::string& marcado) {
      std::vector<std::string> linha;
      for (const char* v : {"R1", "R2", "R3"}) linha.push_back(p->GetValues(v));
      p->SetValues("R1", r1);
      p->SetValues("R2", sintetica);
      p->SetValues("R3", marcado);
      RepPrintSection(8);
      p->SetValues("R1", linha[0]);
      p->SetValues("R2", linha[1]);
      p->SetValues("R3", linha[2]);
    };
    Report->AbrirGrupo(1, std::move(titulo));
    ImprimirTitulo(r1, sintetica, classifDescr);
    // The engine repeats it, not the listing.
    FecharTitulo();
  };
  auto subtitulo = [&](const std::string& r1) {
    const std::string texto = r1 + "     " + classifDescr;
    Report->AbrirGrupo(2, {10, "R1", texto, {10, 1, 9, 1}});
    p->SetValues("R1", texto);
    RepPrintSection(10);
  };
  if (FEstrutura == 1) {
    if (centro != FCentroAnterior) {
      cabecalho("Centro: " + centro, temConta);
      FContaAnterior.clear();
    }
    if (temConta && conta != FContaAnterior) subtitulo("Conta: " + conta);
  } else {
    if (conta != FContaAnterior) {
      cabecalho("Conta: " + conta, temCentro);
      FCentroAnterior.clear();
    }
    if (temCentro && centro != FCentroAnterior) subtitulo("Centro: " + centro);
  }
  p->SetValues("R1", balancetes::DataSaldoTexto(fData->Value(), FTipoCons));
  p->SetValues("R2", livros::FormatarSaldoNatureza(fSaldoAnt->AsFloat(), natureza));
  p->SetValues("R3", FormatFloat("#,##0.00", fDeb->AsFloat()));
  p->SetValues("R4", FormatFloat("#,##0.00", fCred->AsFloat()));
  p->SetValues("R5", livros::FormatarSaldoNatureza(fMov->AsFloat(), natureza));
  p->SetValues("R6", livros::FormatarSaldoNatureza(fSaldoAtual->AsFloat(), natureza));
  p->SetValues("R7", FRelacionarFiliais && FApelidos ? FApelidos->PegarApelidoEstab(fEstab->AsInteger()) : "");
  RepPrintSection(9);
  FContaAnterior = conta;
  FCentroAnterior = centro;
}

void TnRptBalancesMgmt::ImprimirEmpresa(TnClientDataSet* dados, int empresa) {
  // Field positions by name (without regard to case), once per company.
  dados->FieldByName("ID");
  fClassif = dados->FieldByName("CLASSIFCONTA");
  fTipo = dados->FieldByName("TIPOCONTA");
  fDescr = dados->FieldByName("DESCRCONTA");
  fConta = dados->FieldByName("CONTACTB");
  fCentro = dados->FieldByName("CODIGOCENTROCUSTO");
  fEstab = dados->FieldByName("CODIGOESTAB");
  fData = dados->FieldByName("DATASALDO");
  fSaldoAnt = dados->FieldByName("SaldoAnterior");
  fDeb = dados->FieldByName("Debito");
  fCred = dados->FieldByName("Credito");
  fMov = dados->FieldByName("Movimento");
  fSaldoAtual = dados->FieldByName("SaldoAtual");

  FNatContas = Nctbsfuncoes_u::NaturezasGrupos(empresa);
  FNatCentros = balancetes::NaturezasCentros(empresa);

  const std::string estab = FRelacionarFiliais ? "CODIGOESTAB;" : "";
  dados->SetIndexFieldNames(FEstrutura == 2
                                ? "ID;CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB;CODIGOCENTROCUSTO;" + estab + "DATASALDO"
                                : "ID;CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CODIGOCENTROCUSTO;CONTACTB;" + estab + "DATASALDO");
  FNatPorConta.clear();
  if (FEstrutura == 2)
    for (dados->First(); !dados->Eof(); dados->Next())
      if (!fConta->IsNull() && fCentro->IsNull())
        FNatPorConta.emplace(fConta->AsString(), balancetes::NaturezaClassif(FNatContas, fClassif->AsString()));
  FCentroAnterior.clear();
  FContaAnterior.clear();
  Report->FecharGrupos();
  for (dados->First(); !dados->Eof(); dados->Next()) ImprimirLinha();
  Report->FecharGrupos();
}

NRW_MAIN_BLOCK(TnRptBalancesMgmt)
