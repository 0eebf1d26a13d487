// Unreconciled entries (Lançamentos Não Conciliados): per company and account,
// the entry sides of the period not yet reconciled (LCTOCONCILDEB or
// LCTOCONCILCRED '0'), each account with its previous balance, the debit and
// credit totals of the listed sides and its current balance. Accounts,
// branches, counterparts, batches, histories, users and origins are chosen
// by intervals; a synthetic account stands for the analytic accounts under
// it. Portrait or landscape ("pOrientacao" 1), on 8.5 x 11 inch paper.
//
// The entries are read through a cursor a block at a time: one statement per
// company, or one per selected account, ordered by account. The balances come
// from one balance-provider run per company, looked up by account.
//
// A page that goes on inside an account opens, under its header, with the
// account's heading marked " (continuação)" and the column titles.
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/core/centavos.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/report/paramread.h"
#include "reports/common/books/routines.h"
#include "reports/common/cash_checks/reconciliation.h"

namespace nrw {

class TnRptUnreconciledEntries : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnRptUnreconciledEntries() override { Liberar(); }

  std::string Versao() override { return "[versao: 1.1.24.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    Report->SetOnPageSetup(this, [this](TObject*) { AjustarOrientacao(); });
  }

  // Paper and the widths of the labels that span the page, by orientation.
  void AjustarOrientacao();
  bool PaisagemSelecionada() { return StrToIntDef(Trim(RepParam("pOrientacao")), 0) == 1; }

private:
  struct TConta {
    long long Codigo = 0;
    int Tipo = 2;
    std::string Classif, Descr;
  };

  void Liberar();
  std::string SqlLancamentos(bool porConta) const;
  void CarregarContas(int empresa);
  // Prints the account blocks of the rows the reading walks (ordered by
  // account); false when it has no row.
  bool ImprimirLancamentos(Nutildb::TnLeituraEmBlocos& leitura, int empresa);
  void IniciarConta(long long conta);
  void FecharConta();

  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> FProvedor;
  TDateTime FDataInicial = 0, FDataFinal = 0;
  std::string FCodigoEstab, FContas, FFiltros, FFiltrosCred;
  int FOrdem = 0;
  std::map<long long, TConta> FPlano;   // the company's chart
  std::array<int, 10> FNaturezas{};
  int FNatureza = 1;
  long long FContaAtual = 0;
  double FTotalDebito = 0, FTotalCredito = 0;
};

void TnRptUnreconciledEntries::AjustarOrientacao() {
  const bool paisagem = PaisagemSelecionada();
  if (paisagem)
    Report->SetPageSetup(1, 11, 8.5);
  else
    Report->SetPageSetup(0, 8.5, 11);
  // What spans the printable width follows it (740 units upright, 980 turned);
  // the narrower labels widen by as much.
  const int folga = paisagem ? 240 : 0;
  struct TLargura {
    const char* Nome;
    int Retrato;
  };
  static const TLargura kLarguras[] = {{"etqDataENumPag", 156}, {"EtqEmissao", 156}, {"etqPeriodo", 234},
                                       {"etqTitulo", 740},      {"etqLabelHistorico", 270}, {"etqLinha", 740},
                                       {"etqContaClassDescSaldo", 740}, {"etqHistorico", 270}, {"pTotalSaldo", 270},
                                       {"LinhaTitulos", 740}};
  for (const TLargura& l : kLarguras) {
    TnpqObject* obj = Report->LabelByName(l.Nome);
    if (!obj) obj = Report->ShapeByName(l.Nome);
    if (obj) obj->Width = l.Retrato + folga;
  }
  // The right-hand labels of the page header keep to the right edge.
  for (const char* nome : {"etqDataENumPag", "EtqEmissao"})
    if (TnpqObject* obj = Report->LabelByName(nome)) obj->Left = 740 - 156;
}

void TnRptUnreconciledEntries::Liberar() {
  FProvedor.reset();
  FCabecalho.reset();
  FPlano.clear();
}

// The union of the debit and the credit sides not reconciled, with the
// user's interval conditions, ordered by account and "pOrdem".
std::string TnRptUnreconciledEntries::SqlLancamentos(bool porConta) const {
  auto parte = [&](bool debito) {
    const std::string lado = debito ? "DEB" : "CRED", outro = debito ? "CRED" : "DEB";
    return std::string("select CAST('") + (debito ? "D" : "C") +
           "' AS VARCHAR(1)) ORIGEM, L.CODIGOESTAB, L.DATALCTOCTB, L.CHAVELCTOCTB, L.CONTACTB" + lado +
           " CONTACTB, L.COMPLHIST, L.VALORLCTOCTB, L.LCTOCONCIL" + lado +
           " CONCILIADO, H.DESCRHISTCTB, L.CONTACTB" + outro +
           " CONTRAPARTIDA, E.APELIDOESTAB from LCTOCTB L inner join ESTAB E on L.CODIGOEMPRESA = E.CODIGOEMPRESA "
           "and L.CODIGOESTAB = E.CODIGOESTAB left outer join HISTORICOCTB H on L.CODIGOHISTCTB = H.CODIGOHISTCTB "
           "where L.CODIGOEMPRESA = :pCodigoEmpresa and L.CONTACTB" + lado + " is not null" +
           (porConta ? " and L.CONTACTB" + lado + " = :pConta" : std::string()) +
           " and L.DATALCTOCTB between :pDataInicial and :pDataFinal and L.LCTOCONCIL" + lado + " = '0'" +
           (debito ? FFiltros : FFiltrosCred);
  };
  std::string ordem;
  switch (FOrdem) {
    case 1: ordem = " order by 5, 3, 4, 7"; break;
    case 2: ordem = " order by 5, 4, 3, 7"; break;
    case 3: ordem = " order by 5, 7, 3, 4"; break;
    default: ordem = " order by 5"; break;
  }
  return parte(true) + " union all " + parte(false) + ordem;
}

void TnRptUnreconciledEntries::CarregarContas(int empresa) {
  FPlano.clear();
  std::unique_ptr<TnClientDataSet> ds = Nutildb::Query(
      "select CONTACTB, TIPOCONTA, CLASSIFCONTA, DESCRCONTA from PLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa",
      Variant(static_cast<long long>(empresa)));
  for (ds->First(); !ds->Eof(); ds->Next()) {
    TConta c;
    c.Codigo = ds->Fields(0)->AsLargeInt();
    c.Tipo = ds->Fields(1)->IsNull() ? 2 : ds->Fields(1)->AsInteger();
    c.Classif = ds->Fields(2)->AsString();
    c.Descr = ds->Fields(3)->AsString();
    FPlano[c.Codigo] = std::move(c);
  }
}

void TnRptUnreconciledEntries::IniciarConta(long long conta) {
  auto it = FPlano.find(conta);
  TnClientDataSet* saldos = FProvedor->ClientDataSet();
  const bool temSaldo = saldos->FindKey({Variant(conta)});
  FContaAtual = conta;
  const std::string descrConta = it != FPlano.end() ? it->second.Descr : std::string();
  if (it != FPlano.end()) {
    FNatureza = concil::NaturezaGrupo(FNaturezas, it->second.Classif);
    RepParam("pContaCtb", std::to_string(conta));
    RepParam("pClassifConta", it->second.Classif);
    RepParam("pDescrConta", it->second.Descr);
  } else {
    // An account the chart lacks is headed by its code alone.
    FNatureza = 1;
    RepParam("pContaCtb", std::to_string(conta));
    RepParam("pClassifConta", "");
    RepParam("pDescrConta", "");
  }
  RepParam("pSaldoAnterior",
           livros::FormatarSaldoNatureza(temSaldo ? saldos->FieldByName("SALDOANTERIOR")->AsFloat() : 0, FNatureza));
  // The account, from its heading to its totals, is a group the engine
  // keeps: on one page when it fits one, its heading kept with room for its
  // column titles and first three lines, and repeated with the column
  // titles on a page that opens inside it.
  TnrwReport::TTituloDeGrupo titulo(10, "pDescrConta", descrConta, {10, 1, 8, 1, 9, 3});
  titulo.Imprimir = [this](const std::string& marcado) {
    const std::string descricao = RepParam("pDescrConta");
    RepParam("pDescrConta", marcado);
    RepPrintSection(10);
    RepParam("pDescrConta", descricao);
    RepPrintSection(8);
  };
  Report->AbrirGrupo(1, std::move(titulo));
  RepPrintSection(10);
  RepPrintSection(8);
  FTotalDebito = FTotalCredito = 0;
}

void TnRptUnreconciledEntries::FecharConta() {
  TnClientDataSet* saldos = FProvedor->ClientDataSet();
  const double atual = saldos->FindKey({Variant(FContaAtual)}) ? saldos->FieldByName("SALDOATUAL")->AsFloat() : 0;
  // The account's totals of unreconciled sides are printed: refused by name
  // beyond what an amount column holds.
  auto onde = [&](const char* lado) {
    return [&, lado] { return "lançamentos não conciliados da conta " + std::to_string(FContaAtual) + ", total a " + lado; };
  };
  RepParam("pTotalDebito", FormatFloat("#,##0.00", ValorNoLimite(FTotalDebito, onde("débito"))));
  RepParam("pTotalCredito", FormatFloat("#,##0.00", ValorNoLimite(FTotalCredito, onde("crédito"))));
  RepParam("pTotalSaldo", "Saldo: " + livros::FormatarSaldoNatureza(atual, FNatureza));
  RepPrintSection(11);
  Report->FecharGrupos();
  FTotalDebito = FTotalCredito = 0;
}

bool TnRptUnreconciledEntries::ImprimirLancamentos(Nutildb::TnLeituraEmBlocos& leitura, int empresa) {
  if (leitura.Eof()) return false;
  TnClientDataSet* t = leitura.Tabela();
  TField* fOrigem = t->FieldByName("ORIGEM");
  TField* fData = t->FieldByName("DATALCTOCTB");
  TField* fChave = t->FieldByName("CHAVELCTOCTB");
  TField* fConta = t->FieldByName("CONTACTB");
  TField* fCompl = t->FieldByName("COMPLHIST");
  TField* fValor = t->FieldByName("VALORLCTOCTB");
  TField* fHist = t->FieldByName("DESCRHISTCTB");
  TField* fContra = t->FieldByName("CONTRAPARTIDA");
  TField* fApelido = t->FieldByName("APELIDOESTAB");
  FCabecalho->Executar(empresa);
  bool aberta = false;
  long long contaAtual = 0;
  for (; !leitura.Eof(); leitura.Next()) {
    const long long conta = fConta->AsLargeInt();
    if (!aberta || conta != contaAtual) {
      if (aberta) FecharConta();
      IniciarConta(conta);
      aberta = true;
      contaAtual = conta;
    }
    const double valor = fValor->AsFloat();
    RepParam("pData", DateToStr(fData->AsDateTime()));
    RepParam("pSeq", fChave->AsString());
    RepParam("pContrapartida", fContra->IsNull() ? std::string() : fContra->AsString());
    if (fOrigem->AsString() == "D") {
      RepParam("pCredito", "");
      RepParam("pDebito", FormatFloat("#,##0.00", valor));
      FTotalDebito += valor;
    } else {
      RepParam("pDebito", "");
      RepParam("pCredito", FormatFloat("#,##0.00", valor));
      FTotalCredito += valor;
    }
    RepParam("pEstab", fApelido->AsString());
    RepParam("pHistorico", Nutil::MontarHist(fHist->AsString(), fCompl->AsString()));
    RepPrintSection(9);
  }
  if (aberta) FecharConta();
  return true;
}

void TnRptUnreconciledEntries::ImprimirInterno() {
  // 1. No company, nothing printed. The paper follows "pOrientacao" also
  // when no parameter form set the page up.
  DataSet->First();
  if (DataSet->Eof()) return;
  if (!Report->HasOnPageSetup()) Report->SetOnPageSetup(this, [this](TObject*) { AjustarOrientacao(); });
  // 2. Parameters, filters, header object, provider.
  TnpqPowerParam* p = Report->GetParams();
  FDataInicial = DataEstrita(p, "pDataInicial");
  FDataFinal = DataEstrita(p, "pDataFinal");
  FCodigoEstab = Trim(RepParam("pCodigoEstab"));
  FContas = Trim(RepParam("pContaCtb"));
  FOrdem = StrToIntDef(Trim(RepParam("pOrdem")), 0);
  auto filtro = [&](const char* coluna, const char* parametro, int tipo) {
    return ConverterParametro(p, parametro, [&](const std::string& t) {
      return Nutilinclusao::FilterInterval({coluna}, t, {tipo}, true, 1);
    });
  };
  const std::string comuns = filtro("L.CODIGOLOTECTB", "pCodigoLoteCtb", 1) +
                             filtro("L.CODIGOHISTCTB", "pCodigoHistCtb", 1) +
                             filtro("L.CODIGOUSUARIO", "pCodigoUsuario", 1) +
                             filtro("L.CODIGOORIGLCTOCTB", "pCodigoOrigLctoCtb", 2);
  const std::string estab = filtro("L.CODIGOESTAB", "pCodigoEstab", 1);
  FFiltros = estab + filtro("L.CONTACTBCRED", "pContraPart", 1) + comuns;
  FFiltrosCred = estab + filtro("L.CONTACTBDEB", "pContraPart", 1) + comuns;
  const std::string condicaoContas =
      FContas.empty() ? std::string() : filtro("CONTACTB", "pContaCtb", 1);
  struct TFinal {
    TnRptUnreconciledEntries* Self;
    ~TFinal() {
      Self->Report->OnAfterSection = nullptr;
      Self->Liberar();
    }
  } final{this};
  FCabecalho = concil::CriarCabecalho(Report, FCodigoEstab);
  FProvedor.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  FProvedor->Inicializar();
  auto item = [&](const char* n, const std::string& v) { FProvedor->Param(n)->SetValue(v); };
  item("pCodigoEmpresa", "");
  item("pCodigoEstab", FCodigoEstab);
  item("pContaCtb", "");
  item("pClassifConta", "");
  item("pDataInicial", DateToStr(FDataInicial));
  item("pDataFinal", DateToStr(FDataFinal));
  item("pCodigoMoeda", "0");
  item("pRelacionarEstab", "0");
  item("pTipoAgruparData", "0");
  item("pTotalizarSintetica", "0");
  item("pConsiderarFiltroLctoCtb", "0");
  item("pListarContasMovimentoZero", "1");
  item("pFiltroOrigemLcto", "");
  const std::string sqlEmpresa = SqlLancamentos(false), sqlConta = SqlLancamentos(true);

  // 3. Company by company.
  TField* fEmp = DataSet->FieldByName("CODIGOEMPRESA");
  bool primeira = true;
  const int empresas = DataSet->RecordCount();
  int indice = 0;
  for (; !DataSet->Eof(); DataSet->Next()) {
    const int empresa = fEmp->AsInteger();
    Report->CSLShowProgress(++indice, empresas);
    if (!primeira) {
      Report->SetPageNo(0);
      Report->SetCSLIsPageEnd(true);
    }
    primeira = false;
    CarregarContas(empresa);
    FNaturezas = Nctbsfuncoes_u::NaturezasGrupos(empresa);
    // The balances of every account of the company, found by account.
    item("pCodigoEmpresa", IntToStr(empresa));
    FProvedor->Executar();
    FProvedor->ClientDataSet()->SetIndexFieldNames("CONTACTB");
    const Variant emp(static_cast<long long>(empresa));
    if (FContas.empty()) {
      Nutildb::TnLeituraEmBlocos leitura(sqlEmpresa,
                                          VarArrayOf({emp, Variant::Date(FDataInicial), Variant::Date(FDataFinal)}));
      ImprimirLancamentos(leitura, empresa);
      continue;
    }
    // With a selection: the analytic accounts in the interval or under a
    // synthetic account in it, once each, in classification order.
    std::unique_ptr<TnClientDataSet> escolhidas = Nutildb::Query(
        "select CONTACTB from PLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa" + condicaoContas, emp);
    std::vector<const TConta*> raizes;
    for (escolhidas->First(); !escolhidas->Eof(); escolhidas->Next()) {
      auto it = FPlano.find(escolhidas->Fields(0)->AsLargeInt());
      if (it != FPlano.end()) raizes.push_back(&it->second);
    }
    std::vector<const TConta*> contas;
    for (const auto& [codigo, c] : FPlano) {
      if (c.Tipo == 1) continue;
      for (const TConta* r : raizes)
        if (r->Codigo == codigo || (r->Tipo == 1 && Nctbsfuncoes_u::ClassifSubordinada(c.Classif, r->Classif))) {
          contas.push_back(&c);
          break;
        }
    }
    std::stable_sort(contas.begin(), contas.end(), [](const TConta* a, const TConta* b) {
      if (a->Classif != b->Classif) return a->Classif < b->Classif;
      if (a->Tipo != b->Tipo) return a->Tipo < b->Tipo;
      const int d = AnsiCompareStr(a->Descr, b->Descr);
      if (d != 0) return d < 0;
      return a->Codigo < b->Codigo;
    });
    int posicao = 0;
    for (const TConta* c : contas) {
      Report->CSLShowProgress(++posicao, int(contas.size()));
      Nutildb::TnLeituraEmBlocos leitura(
          sqlConta, VarArrayOf({emp, Variant(c->Codigo), Variant::Date(FDataInicial), Variant::Date(FDataFinal)}));
      ImprimirLancamentos(leitura, empresa);
    }
  }
}

}  // namespace nrw

using namespace nrw;
NRW_MAIN_BLOCK(TnRptUnreconciledEntries)
