// Cash movement (Movimento de Caixa): for each selected account of each
// company, the entries of the period with the amount in the increase or
// the decrease column by the nature of the account's group and the running
// balance after each entry ("1.234,56D"), from the balance before the
// period. Every page of an account opens with the balance brought forward
// ("Saldo de transporte") and closes with the balance carried forward
// ("Saldo a transportar") and the page's column totals ("Total da folha: ");
// a line that does not fit moves whole to the next page with its amount.
// The listing may break at each date or month with a totals line. Amounts,
// totals and the balance are kept in whole cents.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/books/utilmoeda.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "host/ledger/contaparcial.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/books/moeda.h"
#include "host/report/paramread.h"
#include "reports/common/books/routines.h"
#include "reports/common/cash_checks/cash.h"
#include "reports/common/trial_balances/debit_credit_setup.h"

namespace nrw {

class TnRptCashMovement : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override { livros::DoParamChange(Report->GetParams(), FOldCodEmpAtiva); }
  void DoAfterPage();

private:
  double ConverterMoeda(double valor) const {
    if (FCodigoMoeda == 0) return valor;
    return Nutilcotacao_u::ControleCotacao().DadosCotacao(FCodigoMoeda, FDataFinal).ConverterValorEmMoeda(valor);
  }
  void Par(const char* nome, const std::string& valor) { Report->GetParams()->SetValues(nome, valor); }
  void DoBeforeSection(int secao);
  void DoAfterSection(int secao);
  void ImprimirSaldoTransporte();
  void ImprimirSaldoATransportar();
  // One account: false when the user cancelled.
  bool ImprimirConta(int empresa, int64_t conta, const std::string& estab, const caixa::TFiltroAtivo& filtro,
                     const caixa::TFaixa& faixa);
  void PosicionarLinha(int64_t valor, bool credito);
  static std::string Saldo(int64_t centavos, int natureza) {
    return livros::FormatarSaldoNatureza(static_cast<double>(centavos) / 100, natureza);
  }
  void PassoPeriodo(TDateTime anterior, TDateTime atual, bool fim);
  // An account's figures named in a refusal.
  static std::string Onde(int empresa, int64_t conta) {
    return "movimento de caixa da empresa " + std::to_string(empresa) + ", conta " + std::to_string(conta);
  }

  std::string FOldCodEmpAtiva;
  bool FImprimeRodape = false;
  bool FNaoCoube = false;
  int64_t FTotalDeb = 0, FTotalCred = 0;  // cents
  // the amount of the line moved to the next page: it opens that page's totals
  int64_t FValorMovido = 0;
  bool FMovidoCredito = false;
  int FCodigoMoeda = 0;
  TDateTime FDataInicial = 0, FDataFinal = 0;
  int FQuebra = 0;
  int64_t FSaldo = 0;  // cents
  int FNatureza = 1;
  int FContador = 0;
  std::string FSqlNatureza[2];   // the entries statement of each nature
  std::unique_ptr<TnContaParcial> FContasCtb;
  TnClientDataSet* curNaturezaGrupoConta = nullptr;
};

void TnRptCashMovement::ImprimirSaldoTransporte() {
  Par("C1", "Saldo de transporte");
  Par("C2", "");
  Par("C3", "");
}

void TnRptCashMovement::ImprimirSaldoATransportar() {
  Par("D4", "Saldo a transportar");
  Par("D1", Saldo(FSaldo, FNatureza));
  const std::string deb = caixa::ValorCentavos(FTotalDeb), cred = caixa::ValorCentavos(FTotalCred);
  Par("D2", FNatureza == 1 ? deb : cred);
  Par("D3", FNatureza == 1 ? cred : deb);
  Par("pTextoTotalFolha", "Total da folha: ");
}

void TnRptCashMovement::DoBeforeSection(int secao) {
  if (secao != 50 || FImprimeRodape) return;
  for (const char* v : {"D2", "D3", "D4", "pTextoTotalFolha"}) Par(v, "");
}

void TnRptCashMovement::DoAfterSection(int secao) {
  if (secao == 1 && CabecalhoImpressao()) CabecalhoImpressao()->ImpressaoCabecalho();
  if (secao != 50) return;
  FTotalDeb = FTotalCred = 0;
  if (FImprimeRodape && FNaoCoube) (FMovidoCredito ? FTotalCred : FTotalDeb) = FValorMovido;
}

void TnRptCashMovement::DoAfterPage() { Par("C4", RepParam("D1")); }

// Places an entry line whose values are set: when it does not fit under
// what the page holds (its whole history counted), the page ends first with
// the balance and totals before it, and the line opens the next page.
void TnRptCashMovement::PosicionarLinha(int64_t valor, bool credito) {
  FImprimeRodape = true;
  FNaoCoube = false;
  if (FContador == 1 || Report->AlturaAtual(8) <= Report->RemainingHeight()) {
    ImprimirSaldoATransportar();
  } else {
    FNaoCoube = true;
    FValorMovido = valor;
    FMovidoCredito = credito;
    Report->SetCSLIsPageEnd(true);
    // The new page's carried values hold the moved line.
    ImprimirSaldoATransportar();
  }
  ImprimirSaldoTransporte();
  ++FContador;
}

// After a printed line, seeing the next printed row's date (or the end).
void TnRptCashMovement::PassoPeriodo(TDateTime anterior, TDateTime atual, bool fim) {
  const bool outroMes = !fim && (YearOf(atual) != YearOf(anterior) || MonthOf(atual) != MonthOf(anterior));
  if (fim || outroMes) {
    ImprimirSaldoATransportar();
    if (fim) {
      Par("D4", "");
      Par("D1", "");
    }
    if (fim && Report->NativeCanPrintSection(11)) {
      Report->RepPrintSection(11);
      FImprimeRodape = false;
      for (const char* v : {"D2", "D3", "pTextoTotalFolha"}) Par(v, "");
    } else {
      FImprimeRodape = true;
    }
  }
  if (!fim && ((FQuebra == 1 && std::floor(atual) != std::floor(anterior)) || (FQuebra == 2 && outroMes))) {
    Report->RepPrintSection(11);
    FContador = 0;
    FTotalDeb = FTotalCred = 0;
    FImprimeRodape = false;
    if (!Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
  }
}

bool TnRptCashMovement::ImprimirConta(int empresa, int64_t conta, const std::string& estab,
                                      const caixa::TFiltroAtivo& filtro, const caixa::TFaixa& faixa) {
  // One statement per nature, built at the company's first account of it
  // and run again for each further account with its own code.
  std::string& sql = FSqlNatureza[FNatureza == 1 ? 0 : 1];
  if (sql.empty()) {
    caixa::TSqlLctos q;
    q.ContaMarcador = true;
    q.Estabs = estab;
    q.Natureza = FNatureza;
    sql = caixa::SqlLancamentos(q);
  }
  bool aberta = false;   // the account's opening balance is read and its header loaded
  bool impresso = false;
  TDateTime anterior = 0;
  int linhas = 0;
  const bool inteiro = caixa::PercorrerMeses(
      sql, {Variant(static_cast<long long>(empresa)), Variant(static_cast<long long>(conta))}, FDataInicial,
      FDataFinal, faixa, filtro, [&](const caixa::TCamposLcto& c, int64_t lidas) {
        const TDateTime dia = std::floor(c.Data->AsDateTime());
        if (!aberta) {
          aberta = true;
          CabecalhoImpressao()->Executar(empresa);
          const caixa::TSomas s = caixa::SomasAnteriores(empresa, std::to_string(conta), estab, FDataInicial, filtro);
          FSaldo = caixa::Centavos(ConverterMoeda((s.Debito() - s.Credito()) * FNatureza), [&] {
            return Onde(empresa, conta) + ", saldo anterior a " + DateToStr(FDataInicial);
          });
          FTotalDeb = FTotalCred = 0;
          FContador = 0;
          Par("C4", Saldo(FSaldo, FNatureza));
        }
        if (impresso) PassoPeriodo(anterior, dia, false);
        if (FContador == 0) {
          ImprimirSaldoTransporte();
          FContador = 1;
        }
        Par("R1", FormatDateTime("dd/mm/yyyy", dia));
        Par("R2", Nutil::MontarHist(c.Hist->AsString(), c.Compl->AsString()));
        // The amount as booked and as it prints, each within what an amount
        // column holds, or refused naming the entry; so are the balance after
        // it and the page's totals.
        auto ondeLcto = [&] { return caixa::OndeLancamento(empresa, c.Chave->AsString()); };
        ValorEmCentavos(c.Valor->AsFloat(), ondeLcto);
        const int64_t v = caixa::Centavos(ConverterMoeda(c.Valor->AsFloat()), ondeLcto);
        const bool credito = Trim(c.Origem->AsString()) == "C";
        const bool aumenta = credito ? FNatureza == -1 : FNatureza == 1;
        Par("R3", aumenta ? caixa::ValorCentavos(v) : " ");
        Par("R4", aumenta ? " " : caixa::ValorCentavos(v));
        auto onde = [&](const char* figura) {
          return [&, figura] { return Onde(empresa, conta) + ", " + figura + " a chave " + c.Chave->AsString(); };
        };
        caixa::SomarImpresso(FSaldo, aumenta ? v : -v, onde("saldo após"));
        caixa::SomarImpresso(credito ? FTotalCred : FTotalDeb, v, onde("total da folha com"));
        Par("R5", Saldo(FSaldo, FNatureza));
        PosicionarLinha(v, credito);
        Report->RepPrintSection(8);
        impresso = true;
        anterior = dia;
        ++linhas;
        return !Report->CSLShowProgress(linhas, int(std::max<int64_t>(lidas, linhas)));
      });
  if (!inteiro) {
    // A cancel ends the account's lines and its page; the next account follows.
    if (!Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
    return false;
  }
  if (!impresso) return true;
  PassoPeriodo(anterior, anterior, true);
  if (!Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
  return true;
}

void TnRptCashMovement::ImprimirInterno() {
  TnpqPowerParam* p = Report->GetParams();
  FDataInicial = std::floor(DataEstrita(p, "pDataInicial"));
  FDataFinal = std::floor(DataEstrita(p, "pDataFinal"));
  FQuebra = InteiroEstrito(p, "pQuebra");
  FCodigoMoeda = MoedaEstrita(p, "pCodigoMoeda");
  caixa::NomearMoeda(Report, FCodigoMoeda);
  FContasCtb = std::make_unique<TnContaParcial>(RepParam("pContaCtb"), RepParam("pCodigoEmpresa"),
                                                InteiroEstrito(p, "pCodigoIdioma", 0));
  TnClientDataSet* cdsContasCtb = FContasCtb->Tabela();
  TField* ctConta = cdsContasCtb->FieldByName("ContaCtb");
  TField* ctEmpresa = cdsContasCtb->FieldByName("CodigoEmpresa");
  TField* ctDescr = cdsContasCtb->FieldByName("DescrConta");
  TField* ctClassif = cdsContasCtb->FieldByName("ClassifConta");

  struct TFinal {
    TnRptCashMovement* r;
    ~TFinal() {
      r->Report->OnBeforeSection = nullptr;
      r->Report->OnAfterSection = nullptr;
      r->Report->OnAfterPage = nullptr;
      Nutildb::DestruirSQL(r->curNaturezaGrupoConta);
      r->FContasCtb.reset();
    }
  } final{this};
  Report->OnBeforeSection = [this](TObject*, int s) { DoBeforeSection(s); };
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };
  Report->OnAfterPage = [this](TObject*) { DoAfterPage(); };

  const std::string estab = Trim(RepParam("pCodigoEstab"));
  // With individual printing the header object numbers each company's folios
  // from the first.
  const bool individual = InteiroEstrito(p, "pImpressaoIndividual", 1) == 1;
  DefinirCabecalho(std::make_unique<TnCabecalhoRelatorio>(
      Report, false, InteiroEstrito(p, "pInclLivroFol") == 1, individual,
      InteiroEstrito(p, "pFrenteVerso") == 1, InteiroEstrito(p, "pImpFolhaInicial", 1) == 1, VarArrayOf({12, 12, 12}),
      13, InteiroEstrito(p, "pNumeroFolha", 2), InteiroEstrito(p, "pNumeroLivro", 1), estab, "", false));

  std::unique_ptr<TnClientDataSet> curEmpresa = caixa::Empresas(RepParam("pCodigoEmpresa"));
  if (curEmpresa->IsEmpty()) return;
  balancetes::ConfigurarUsuario(Report);
  Report->MsgConfigurar({"Mensagem"});
  const caixa::TFiltroAtivo filtro = caixa::LerFiltroAtivo(Report, FDataFinal);

  for (curEmpresa->First(); !curEmpresa->Eof(); curEmpresa->Next()) {
    const int empresa = curEmpresa->Fields(0)->AsInteger();
    RepParam("pControleCustoEmpresa", std::to_string(empresa));
    Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
    FContasCtb->BuscarDadosContasCtb(empresa);
    FSqlNatureza[0].clear();
    FSqlNatureza[1].clear();
    if (!cdsContasCtb->FindKey({Variant(static_cast<long long>(empresa))})) continue;
    // The company's accounts to print, and the span of each one's entries in
    // the period, read once.
    std::vector<std::pair<int64_t, std::string>> contas;
    std::string lista;
    for (; !cdsContasCtb->Eof() && ctEmpresa->AsInteger() == empresa; cdsContasCtb->Next()) {
      if (!FContasCtb->PodeImprimir(ctClassif->AsString(), ctConta->AsFloat())) continue;
      contas.emplace_back(ctConta->AsLargeInt(), ctDescr->AsString());
      lista += (lista.empty() ? "" : ";") + std::to_string(contas.back().first);
    }
    if (contas.empty()) continue;
    const std::map<int64_t, caixa::TFaixa> faixas = caixa::FaixasPorConta(empresa, lista, FDataInicial, FDataFinal);
    for (const auto& [conta, descricao] : contas) {
      auto fx = faixas.find(conta);
      // An account without entries in the period prints nothing.
      if (fx == faixas.end()) continue;
      RepParam("pDescrConta", descricao);
      const int n = Nctbsfuncoes_u::BuscarNaturezaGrupoCtb(curNaturezaGrupoConta, empresa, double(conta), "", true);
      FNatureza = n == -1 ? -1 : 1;
      ImprimirConta(empresa, conta, estab, filtro, fx->second);
    }
  }
}

}  // namespace nrw

using nrw::TnRptCashMovement;
NRW_MAIN_BLOCK(TnRptCashMovement)
