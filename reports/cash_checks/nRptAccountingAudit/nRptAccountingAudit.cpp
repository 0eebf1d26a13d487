// Accounting audit (Auditoria Contábil): for every audit rule of the main
// query (company, group, rule order) the accounts of its origin side beside
// those of its confront side, each valued with the balance kind its line
// names from one balance-provider run per company, added or subtracted by
// the line's operation, with the two side totals ("pTipoRelatorio" 1: every
// line; 2: one totals line per rule). With "pControlaSaldo" each company ends
// with the accounts whose daily or monthly balance contradicts their group's
// nature (controle_saldo.cpp). Each company starts a page numbered 1.
#include "reports/cash_checks/nRptAccountingAudit/auditoria.h"

#include "frame/nrwBaseDllReg.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/paramread.h"
#include "reports/common/cash_checks/reconciliation.h"

namespace nrw {

namespace {

// The provider's balance fields by TIPOSALDO (1 to 5).
const char* const kCamposSaldo[] = {"SALDOANTERIOR", "MOVIMENTO", "DEBITO", "CREDITO", "SALDOATUAL"};

Variant Inteiro(long long v) { return Variant(v); }

}  // namespace

TnRptAccountingAudit::~TnRptAccountingAudit() { Liberar(); }

std::string TnRptAccountingAudit::DescricaoTipo(int tipo, int valor) {
  static const char* const kSaldos[] = {"Saldo Anterior", "Movimento", "Débito", "Crédito", "Saldo Atual"};
  if (tipo == 1 && valor >= 1 && valor <= 5) return kSaldos[valor - 1];
  if (tipo == 2 && (valor == 1 || valor == 2)) return valor == 1 ? "+" : "-";
  if (tipo == 3 && (valor == 1 || valor == 2)) return valor == 1 ? "Diário" : "Mensal";
  return "";
}

void TnRptAccountingAudit::DoAfterSection(int secao) {
  if (secao != 1) return;
  if (FTipoCabecalho == 1)
    RepPrintSection(FTipoRelatorio == "1" ? 12 : 8);
  else
    RepPrintSection(FTipoCabDiaMem == 1 ? 19 : 16);
}

void TnRptAccountingAudit::Liberar() {
  if (Report) Report->OnAfterSection = nullptr;
  FLinhas.clear();
  FContasControle.clear();
  FProvedorA.reset();
  FProvedorB.reset();
  FCabecalho.reset();
}

// The lines of every rule the report may print, read at once: the rules of
// the selected companies with a data origin, joined to their group, to the
// lines and to the chart (a line whose account the chart lacks is left out).
void TnRptAccountingAudit::CarregarLinhas() {
  const int empresa = InteiroOuPadrao(Report->GetParams(), "pCodigoEmpresa", 0);
  std::unique_ptr<TnClientDataSet> ds = Nutildb::Query(
      "select PS.CODIGOEMPRESA, PS.CODIGOREGRAAUDCTB, PS.SEQ, PS.TIPOREGRAAUDCTB, PS.CONTACTB, PS.TIPOSALDO, "
      "PS.OPERACAO, PE.DESCRCONTA from PLESPREGRAAUDCTB PL inner join PLESPREGRAAUDCTBSEQ PS on "
      "PL.CODIGOEMPRESA = PS.CODIGOEMPRESA and PL.CODIGOREGRAAUDCTB = PS.CODIGOREGRAAUDCTB inner join GRUAUDITORIA PG "
      "on PG.CODIGOGRUAUDITORIA = PL.CODIGOGRUAUDITORIA inner join PLANOESPEC PE on PS.CODIGOEMPRESA = "
      "PE.CODIGOEMPRESA and PS.CONTACTB = PE.CONTACTB where PL.ORIGEMDADO <> 0 and (:pCodigoEmpresa = 0 or "
      "PS.CODIGOEMPRESA = :pCodigoEmpresa) and PS.TIPOREGRAAUDCTB in (1, 2) order by PS.CODIGOEMPRESA, "
      "PS.CODIGOREGRAAUDCTB, PS.TIPOREGRAAUDCTB, PS.SEQ",
      Inteiro(empresa));
  TField* fEmp = ds->FieldByName("CODIGOEMPRESA");
  TField* fRegra = ds->FieldByName("CODIGOREGRAAUDCTB");
  TField* fSeq = ds->FieldByName("SEQ");
  TField* fTipo = ds->FieldByName("TIPOREGRAAUDCTB");
  TField* fConta = ds->FieldByName("CONTACTB");
  TField* fSaldo = ds->FieldByName("TIPOSALDO");
  TField* fOper = ds->FieldByName("OPERACAO");
  TField* fDescr = ds->FieldByName("DESCRCONTA");
  for (ds->First(); !ds->Eof(); ds->Next()) {
    TLinhaRegra l;
    l.Seq = fSeq->AsInteger();
    l.Conta = fConta->AsLargeInt();
    l.Descr = fDescr->AsString();
    l.TipoSaldo = fSaldo->IsNull() ? 0 : fSaldo->AsInteger();
    l.Operacao = fOper->IsNull() ? 0 : fOper->AsInteger();
    FLinhas[{fEmp->AsInteger(), fRegra->AsInteger()}][std::size_t(fTipo->AsInteger() - 1)].push_back(std::move(l));
  }
}

void TnRptAccountingAudit::ExecutarProvedorA(int empresa) {
  FProvedorA->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
  FProvedorA->Executar();
  TnClientDataSet* saldos = FProvedorA->ClientDataSet();
  saldos->SetIndexFieldNames("CONTACTB");
  saldos->First();
}

void TnRptAccountingAudit::ValorarLinha(const TLinhaRegra* linha, int empresa, int regra, const char* prefixo,
                                        const char* variavelValor, double& total) {
  const std::string p = prefixo;
  if (!linha) {
    for (const char* v : {"ContaCtb", "DescrConta", "TipoSaldo", "Operacao"}) RepParam(p + v, "");
    RepParam(variavelValor, "");
    return;
  }
  if (linha->TipoSaldo < 1 || linha->TipoSaldo > 5)
    throw Exception("Regra de auditoria " + IntToStr(regra) + " da empresa " + IntToStr(empresa) + ", linha " +
                    IntToStr(linha->Seq) + ": tipo de saldo " + IntToStr(linha->TipoSaldo) +
                    " inválido (esperado de 1 a 5).");
  if (FTipoRelatorio == "1") {
    RepParam(p + "ContaCtb", std::to_string(linha->Conta));
    RepParam(p + "DescrConta", linha->Descr);
    RepParam(p + "TipoSaldo", DescricaoTipo(1, linha->TipoSaldo));
    RepParam(p + "Operacao", DescricaoTipo(2, linha->Operacao));
    RepParam(variavelValor, FormatFloat("#,##0.00", 0));
  }
  TnClientDataSet* saldos = FProvedorA->ClientDataSet();
  if (!saldos->FindKey({Inteiro(linha->Conta)})) return;
  const double valor = saldos->FieldByName(kCamposSaldo[linha->TipoSaldo - 1])->AsFloat();
  RepParam(variavelValor, FormatFloat("#,##0.00", valor));
  if (linha->Operacao == 1)
    total += valor;
  else if (linha->Operacao == 2)
    total -= valor;
}

void TnRptAccountingAudit::ImprimirInterno() {
  // 1. State of the run.
  DataSet->First();
  FTipoCabecalho = 1;
  FTipoCabDiaMem = 0;
  TnpqPowerParam* p = Report->GetParams();
  // 2. Period, branch, header object, messages.
  FDataInicial = DataEstrita(p, "pDataInicial");
  FDataFinal = DataEstrita(p, "pDataFinal");
  FCodigoEstab = Trim(RepParam("pCodigoEstab"));
  FTipoRelatorio = Trim(RepParam("pTipoRelatorio"));
  FControlaSaldo = Trim(RepParam("pControlaSaldo")) == "1";
  struct TFinal {
    TnRptAccountingAudit* Self;
    ~TFinal() { Self->Liberar(); }
  } final{this};
  FCabecalho = concil::CriarCabecalho(Report, FCodigoEstab);
  Report->MsgConfigurar({"Mensagem"});
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(FDataFinal)) Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
  // 4. The column heading of the listing in progress at every page header.
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };
  // 5. Provider A for the rules, B for the balance control.
  FProvedorA.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  FProvedorA->Inicializar();
  FProvedorA->Param("pCodigoEstab")->SetValue(FCodigoEstab);
  FProvedorA->Param("pDataInicial")->SetValue(DateToStr(FDataInicial));
  FProvedorA->Param("pDataFinal")->SetValue(DateToStr(FDataFinal));
  FProvedorA->Param("pClassifConta")->SetValue("");
  FProvedorA->Param("pValidarPeriodoIFRS")->SetValue("0");
  FProvedorA->Param("pListarContasMovimentoZero")->SetValue("0");
  if (FControlaSaldo) CriarProvedorB();
  if (DataSet->Eof()) return;
  CarregarLinhas();

  TField* fEmp = DataSet->FieldByName("CODIGOEMPRESA");
  TField* fGrupo = DataSet->FieldByName("CODIGOGRUAUDITORIA");
  TField* fRegra = DataSet->FieldByName("CODIGOREGRAAUDCTB");
  int empAnterior = 0, grupoAnterior = 0, regraAnterior = 0;
  bool primeiroGrupo = true, aposTitulo = true;
  int contador = 0;
  const int total = DataSet->RecordCount();
  const bool detalhado = FTipoRelatorio == "1";
  const std::vector<TLinhaRegra> kSemLinhas;
  while (!DataSet->Eof()) {
    const int empresa = fEmp->AsInteger();
    const int grupo = fGrupo->IsNull() ? 0 : fGrupo->AsInteger();
    const int regra = fRegra->AsInteger();
    // 6.1, 6.3. A new company: difference check, header, balances.
    if (empresa != empAnterior) {
      Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
      FCabecalho->Executar(empresa);
      ExecutarProvedorA(empresa);
      if (FControlaSaldo) PrepararControle(empresa);
    }
    // 6.4. Group heading, kept with what follows it. In the detailed listing
    // it waits, with the rule's heading, for the rule's first line.
    bool tituloGrupo = false;
    if (grupo != grupoAnterior) {
      if (!primeiroGrupo) {
        RepPrintSection(20);
        RepPrintSection(9);
      }
      if (detalhado) {
        tituloGrupo = true;
      } else {
        // A long group name wraps: its lines count.
        if (Report->HeadingNeedsNewPage(Report->AlturaAtual(10), {20, 1, 11, 3})) Report->SetCSLIsPageEnd(true);
        RepPrintSection(10);
        RepPrintSection(20);
      }
      primeiroGrupo = false;
      aposTitulo = true;
      grupoAnterior = grupo;
    }
    // 6.5. Rule heading.
    // It waits for its first line, so that the headings are kept on one page
    // with the line as the line prints (names and descriptions of several
    // lines count whole).
    bool tituloRegra = false;
    if (regra != regraAnterior && detalhado) {
      if (!aposTitulo) RepPrintSection(20);
      tituloRegra = true;
      aposTitulo = false;
    }
    auto imprimirTituloRegra = [&](int seguinte) {
      if (!tituloGrupo && !tituloRegra) return;
      int64_t altura = Report->AlturaAtual(seguinte);
      if (tituloGrupo) altura += int64_t(Report->AlturaAtual(10)) + Report->AlturaAtual(20);
      if (tituloRegra) altura += Report->AlturaAtual(15);
      if (Report->HeadingNeedsNewPage(altura, {})) Report->SetCSLIsPageEnd(true);
      if (tituloGrupo) {
        RepPrintSection(10);
        RepPrintSection(20);
      }
      if (tituloRegra) RepPrintSection(15);
      tituloGrupo = tituloRegra = false;
    };
    // 6.6. The lines, origin beside confront.
    double totalOrigem = 0, totalConfronto = 0;
    auto it = FLinhas.find({empresa, regra});
    const std::vector<TLinhaRegra>& origem = it == FLinhas.end() ? kSemLinhas : it->second[0];
    const std::vector<TLinhaRegra>& confronto = it == FLinhas.end() ? kSemLinhas : it->second[1];
    for (std::size_t i = 0; i < origem.size() || i < confronto.size(); ++i) {
      ValorarLinha(i < origem.size() ? &origem[i] : nullptr, empresa, regra, "pOrigem", "pTotalOrigem5", totalOrigem);
      ValorarLinha(i < confronto.size() ? &confronto[i] : nullptr, empresa, regra, "pConfronto", "pTotalConfronto5",
                   totalConfronto);
      if (detalhado) {
        imprimirTituloRegra(13);
        RepPrintSection(13);
      }
      ValorarLinha(nullptr, empresa, regra, "pOrigem", "pTotalOrigem5", totalOrigem);
      ValorarLinha(nullptr, empresa, regra, "pConfronto", "pTotalConfronto5", totalConfronto);
    }
    imprimirTituloRegra(14);
    // 6.7. Progress (a cancel stops the run at the next section).
    Report->CSLShowProgress(++contador, total);
    // 6.8. Totals.
    if (fGrupo->IsNull() || Trim(fGrupo->AsString()).empty()) {
      RepPrintSection(21);
    } else if (FTipoRelatorio == "2" && regra != regraAnterior) {
      RepParam("pTotalOrigem3", FormatFloat("#,##0.00", totalOrigem));
      RepParam("pTotalConfronto3", FormatFloat("#,##0.00", totalConfronto));
      RepPrintSection(11);
    } else if (detalhado) {
      RepParam("pTotalRegraOrigem", FormatFloat("#,##0.00", totalOrigem));
      RepParam("pTotalRegraConfronto", FormatFloat("#,##0.00", totalConfronto));
      RepPrintSection(14);
    }
    // 6.9. Next row.
    regraAnterior = regra;
    empAnterior = empresa;
    DataSet->Next();
    // 6.10. End of the company: its balance control, then a new page numbered 1.
    const bool fim = DataSet->Eof();
    if (fim || fEmp->AsInteger() != empresa) {
      if (FControlaSaldo && !FContasControle.empty()) {
        FTipoCabecalho = 2;
        RepPrintSection(9);
        RepPrintSection(20);
        ImprimirControleSaldo();
        FTipoCabecalho = 1;
      }
      if (!fim) {
        grupoAnterior = regraAnterior = 0;
        primeiroGrupo = aposTitulo = true;
        Report->SetPageNo(0);
        RepEndOfPage(true);
      }
    }
  }
}

}  // namespace nrw

using namespace nrw;
NRW_MAIN_BLOCK(TnRptAccountingAudit)
