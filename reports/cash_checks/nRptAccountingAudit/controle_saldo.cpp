// The audit's balance control: for the company's accounts under daily or
// monthly balance control (PLANOESPEC.CTRLSALDO 1 or 2) moved in the period,
// the days or months whose balance lies against the nature of the account's
// first-level group. Provider B runs month by month over whole months (a
// period from 15/03 is controlled from 01/03) for at most 900 accounts at a time, grouping
// its rows by day (daily accounts) or by month (monthly accounts).
#include <algorithm>
#include <cmath>

#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "reports/cash_checks/nRptAccountingAudit/auditoria.h"
#include "reports/common/books/routines.h"
#include "reports/common/cash_checks/reconciliation.h"

namespace nrw {

namespace {

constexpr int kContasPorExecucao = 900;

Variant Inteiro(long long v) { return Variant(v); }

}  // namespace

std::vector<std::string> TnRptAccountingAudit::DividirLista(const std::string& lista, int tamanho) {
  std::vector<std::string> partes;
  std::string atual;
  int itens = 0;
  std::size_t inicio = 0;
  while (true) {
    const std::size_t fim = lista.find(';', inicio);
    const std::string item = lista.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    atual += (itens ? ";" : "") + item;
    if (++itens == tamanho) {
      partes.push_back(atual);
      atual.clear();
      itens = 0;
    }
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  if (itens) partes.push_back(atual);
  return partes;
}

void TnRptAccountingAudit::CriarProvedorB() {
  FProvedorB.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  FProvedorB->Inicializar();
  auto item = [&](const char* n, const std::string& v) { FProvedorB->Param(n)->SetValue(v); };
  item("pCodigoEstab", FCodigoEstab);
  item("pClassifConta", "");
  item("pDataInicial", DateToStr(FDataInicial));
  item("pDataFinal", DateToStr(FDataFinal));
  item("pCodigoMoeda", "0");
  item("pRelacionarEstab", "0");
  item("pTotalizarSintetica", "1");
  item("pValidarPeriodoIFRS", "0");
  item("pConsiderarFiltroLctoCtb", "1");
}

// The company's controlled accounts moved in the period (one statement), the
// natures of its groups (the configuration, else the group roots' natures,
// else debit) and provider B's company.
void TnRptAccountingAudit::PrepararControle(int empresa) {
  FEmpresaControle = empresa;
  FContasControle.clear();
  std::unique_ptr<TnClientDataSet> ds = Nutildb::Query(
      "select P.CONTACTB, P.CLASSIFCONTA, P.DESCRCONTA, P.NATURSALDO, P.CTRLSALDO from PLANOESPEC P where "
      "P.CODIGOEMPRESA = :pCodigoEmpresa and P.CTRLSALDO <> 3 and (exists (select 1 from LCTOCTB lc where "
      "lc.CODIGOEMPRESA = :pCodigoEmpresa and lc.DATALCTOCTB between :pDataInicial and :pDataFinal and "
      "lc.CONTACTBDEB = P.CONTACTB) or exists (select 1 from LCTOCTB lc where lc.CODIGOEMPRESA = :pCodigoEmpresa "
      "and lc.DATALCTOCTB between :pDataInicial and :pDataFinal and lc.CONTACTBCRED = P.CONTACTB)) order by "
      "P.CONTACTB",
      VarArrayOf({Inteiro(empresa), Variant::Date(FDataInicial), Variant::Date(FDataFinal)}));
  for (ds->First(); !ds->Eof(); ds->Next()) {
    TContaControle c;
    c.Classif = ds->Fields(1)->AsString();
    c.Descr = ds->Fields(2)->AsString();
    c.Natureza = ds->Fields(3)->IsNull() ? 1 : ds->Fields(3)->AsInteger();
    c.Controle = ds->Fields(4)->IsNull() ? 3 : ds->Fields(4)->AsInteger();
    FContasControle[ds->Fields(0)->AsLargeInt()] = std::move(c);
  }
  FNaturezas = Nctbsfuncoes_u::NaturezasGrupos(empresa);
  FProvedorB->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
}

std::string TnRptAccountingAudit::ValidarGerarMensal() {
  std::unique_ptr<TnClientDataSet> ds = Nutildb::Query(
      "select CONTACTB from PLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa and CTRLSALDO <> 3 and CTRLSALDO <> 1 "
      "order by CONTACTB",
      Inteiro(FEmpresaControle));
  std::string lista;
  for (ds->First(); !ds->Eof(); ds->Next()) lista += ds->Fields(0)->AsString() + ";";
  return lista;
}

std::vector<TnRptAccountingAudit::TSaldoControle> TnRptAccountingAudit::GerarSaldosMensais(
    TDateTime inicio, TDateTime fim, const std::string& lista, const std::string& agrupar) {
  std::vector<TSaldoControle> saldos;
  const std::vector<std::string> partes = DividirLista(lista, kContasPorExecucao);
  int meses = 0;
  for (TDateTime m = StartOfTheMonth(inicio); m <= fim; m = IncMonth(m, 1)) ++meses;
  int indice = 0;
  // Every run covers its month from the first day, the first one too: a
  // balance is controlled for the whole month the period starts in; the
  // last run ends on the period's last day.
  for (TDateTime mes = StartOfTheMonth(inicio); mes <= fim; mes = IncMonth(mes, 1), ++indice) {
    Report->CSLShowProgress(indice, meses);
    const TDateTime fimMes = std::min(std::floor(EndOfTheMonth(mes)), fim);
    int parte = 0;
    for (const std::string& contas : partes) {
      Report->CSLShowProgress(++parte, int(partes.size()));
      auto item = [&](const char* n, const std::string& v) { FProvedorB->Param(n)->SetValue(v); };
      item("pDataInicial", DateToStr(mes));
      item("pDataFinal", DateToStr(fimMes));
      item("pContaCtb", contas);
      item("pFiltrarContaCtb", "0");
      item("pTipoAgruparData", agrupar);
      FProvedorB->Executar();
      TnClientDataSet* r = FProvedorB->ClientDataSet();
      if (!r) continue;
      TField* fConta = r->FieldByName("CONTACTB");
      TField* fData = r->FieldByName("DATASALDO");
      TField* fAnt = r->FieldByName("SALDOANTERIOR");
      TField* fDeb = r->FieldByName("DEBITO");
      TField* fCred = r->FieldByName("CREDITO");
      TField* fAtual = r->FieldByName("SALDOATUAL");
      for (r->First(); !r->Eof(); r->Next()) {
        const double deb = fDeb->AsFloat(), cred = fCred->AsFloat();
        if (deb == 0 && cred == 0) continue;
        saldos.push_back({fConta->AsLargeInt(), fData->AsDateTime(), fAnt->AsFloat(), deb, cred, fAtual->AsFloat()});
      }
      r->EmptyDataSet();
    }
  }
  return saldos;
}

void TnRptAccountingAudit::ImprimirPassagem(std::vector<TSaldoControle>& saldos, int secaoTitulo,
                                            const std::string& tipo, bool diario) {
  std::stable_sort(saldos.begin(), saldos.end(), [](const TSaldoControle& a, const TSaldoControle& b) {
    return a.Data != b.Data ? a.Data < b.Data : a.Conta < b.Conta;
  });
  // The pass's heading, unless a page is about to start (its header prints it).
  if (!Report->CSLIsPageEnd() && !Report->HeadingNeedsNewPage({20, 1, secaoTitulo, 1, 18, 2})) {
    RepPrintSection(20);
    RepPrintSection(secaoTitulo);
  } else {
    Report->SetCSLIsPageEnd(true);
  }
  bool impressa = false;
  int contador = 0;
  const int total = int(saldos.size());
  for (const TSaldoControle& s : saldos) {
    Report->CSLShowProgress(++contador, total);
    auto it = FContasControle.find(s.Conta);
    if (it == FContasControle.end()) continue;
    const TContaControle& c = it->second;
    const int natGrupo = concil::NaturezaGrupo(FNaturezas, c.Classif);
    // A balance against the group's side for an account of the group's
    // nature, or on it for an account of the other nature; never zero.
    const double saldo = Nutil::RoundValor(s.SaldoAtual, 2);
    if (!((natGrupo == c.Natureza && saldo < 0) || (natGrupo != c.Natureza && saldo > 0))) continue;
    RepParam("pCtrlContaCtb", std::to_string(s.Conta));
    RepParam("pCtrlDescrContaCtb", c.Descr);
    RepParam("pCtrlTipo", tipo);
    RepParam("pCtrlData", diario ? DateToStr(s.Data) : FormatDateTime("mm/yyyy", s.Data));
    RepParam("pCtrlSaldoAtual", livros::FormatarSaldoNatureza(s.SaldoAtual, natGrupo));
    RepParam("pCtrlSaldoAnterior", livros::FormatarSaldoNatureza(s.SaldoAnterior, natGrupo));
    RepParam("pCtrlDebito", FormatFloat("#,##0.00", s.Debito));
    RepParam("pCtrlCredito", FormatFloat("#,##0.00", s.Credito));
    RepPrintSection(18);
    impressa = true;
  }
  if (!impressa) {
    RepPrintSection(20);
    RepPrintSection(17);
  }
}

void TnRptAccountingAudit::ImprimirControleSaldo() {
  // 1-2. Daily accounts.
  std::string diarias;
  for (const auto& [conta, c] : FContasControle)
    if (c.Controle == 1) diarias += std::to_string(conta) + ";";
  if (!diarias.empty()) {
    FTipoCabDiaMem = 1;
    diarias.pop_back();
    std::vector<TSaldoControle> saldos = GerarSaldosMensais(FDataInicial, FDataFinal, diarias, "1");
    if (!saldos.empty()) ImprimirPassagem(saldos, 19, DescricaoTipo(3, 1), true);
  }
  // 3. Monthly accounts.
  std::string mensais = ValidarGerarMensal();
  if (!mensais.empty()) {
    FTipoCabDiaMem = 2;
    mensais.pop_back();
    std::vector<TSaldoControle> saldos = GerarSaldosMensais(FDataInicial, FDataFinal, mensais, "2");
    if (!saldos.empty()) ImprimirPassagem(saldos, 16, DescricaoTipo(3, 2), false);
  }
}

}  // namespace nrw
