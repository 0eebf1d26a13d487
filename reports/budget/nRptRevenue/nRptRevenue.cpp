// Revenue book: the revenues each company defined in its chart (revenue
// groups, revenues and their account lines), valued from the account
// balances of the period: group by group with each revenue's value,
// optionally branch by branch (model 1); or each group month by month with
// its total, a page per group (every other model; a page that goes on inside
// a group's months names the group again, "(continuação)"). Pages of the company's
// books: the frame of reports/common/budget/book_frame.h.
//
// Sections: 1 page header; 8 and 11 the column heading (model 1); 9 a
// revenue, branch or total line ("P1" text, "P2" amount, "pParenteses" its
// parenthesis); 10 a group heading; 12 and 11 a group heading of the monthly
// model ("P3"); 13 a month line; 14 after a revenue's branch lines; 15 and
// 23 signatures; 16 and 17 the cancelled rest of the folio ("R2"); 18
// before a group's total; 19 and 20 the period under the header; 21 and 22
// the recognition text and its date.
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/grupo.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/budget/book_frame.h"
#include "reports/common/catalogue/activecompany.h"
#include "reports/common/catalogue/bookfolio.h"

namespace nrw {

namespace {

enum TSecao {
  secColunas = 8, secLinha = 9, secGrupo = 10, secColunasLinha = 11, secGrupoMensal = 12, secMes = 13,
  secDepoisFiliais = 14, secAssEspaco = 15, secCancA = 16, secCancB = 17, secAntesTotal = 18, secPeriodo = 19,
  secPeriodoLivro = 20, secRecTexto = 21, secRecData = 22, secAssinaturas = 23
};

const char* const kMascara = "##,###,##0.00";

struct TLinhaReceita {
  int Seq;
  int64_t ContaCtb;
  int TipoSaldo;
  int Operacao;
  int Fator;  // the account's own nature against its group's (livro::TNaturezaContas)
};

struct TReceita {
  int Grupo;
  std::string DescrGrupo;
  int Codigo;
  std::string Descr;
  std::vector<TLinhaReceita> Linhas;
};

// A revenue's value over one balance result (indexed by CONTACTB): each
// line's balance, in its account's own nature, added (OPERACAO 1) or
// subtracted (any other): a deduction subtracted reduces the revenue. An
// account the result lacks counts 0.
double ValorReceita(const TReceita& r, TnClientDataSet* saldos) {
  double v = 0;
  for (const TLinhaReceita& l : r.Linhas) {
    if (!saldos->FindKey({Variant(l.ContaCtb)})) continue;
    const double s = livro::ValorLinhaDefinicao(saldos, l.TipoSaldo, l.Fator);
    v += l.Operacao == 1 ? s : -s;
  }
  return v;
}

}  // namespace

class TnRptRevenue : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.22.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {
    catalogo::LimparFilialLivroFolhaAoTrocarEmpresa(Report->GetParams(), FOldCodEmpAtiva, true);
  }
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }

private:
  void LerReceitas(int empresa);
  bool ImprimirPorReceita(const std::string& estab);
  void ImprimirMensal(const std::string& estab);
  void ImprimirGrupo(const TReceita& r);
  void FormatarValorReceita(double v);
  TnClientDataSet* Executar();
  void Var(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }

  catalogo::TConfLivroFolha FConf;
  std::string FOldCodEmpAtiva;

  // state of a run
  livro::TnLivro* FLivro = nullptr;
  int FModelo = 1;
  bool FRelFiliais = false, FTotalEmBaixo = false, FInterrompido = false;
  std::string FCodigoReceita;
  std::vector<TDateTime> FArrayCompet;
  std::vector<TReceita> FReceitas;
  std::unique_ptr<TnDMPowerParam> FDMSaldoIndividual;
  std::unique_ptr<Nutildb::TListaCDS> FListDataSets;
  std::unique_ptr<TnApelidoEstab> FApelidoEstab;
  std::unique_ptr<TnClientDataSet> cdsDadosModeloSimpl;
  // Monthly model: the group whose months are printing (empty between groups),
  // named again at the top of a page that goes on inside it.
  std::string FGrupoAberto;
};

void TnRptRevenue::ImprimirInterno() {
  TnpqPowerParam* p = Report->GetParams();
  FModelo = StrToIntDef(Trim(p->GetValues("pModelo")), 1);
  const livro::TSecoesLivro s{{secPeriodo, secPeriodo, secPeriodoLivro, secPeriodoLivro},
                              "Etiqueta5;Etiqueta27",
                              {secLinha, secGrupo, secMes},
                              FModelo == 1 ? std::vector<int>{secColunas, secColunasLinha} : std::vector<int>{},
                              secDepoisFiliais, secRecTexto, secRecData, secAssEspaco, secAssinaturas, secCancA, secCancB,
                              "R2", "Etiqueta5"};
  livro::TnLivro lv(Report, s, false);
  struct TFim {
    TnRptRevenue* S;
    ~TFim() {
      S->FLivro = nullptr;
      Nutildb::ListCDSDestruir(S->FListDataSets.get());
      S->FListDataSets.reset();
      S->FDMSaldoIndividual.reset();
      S->FApelidoEstab.reset();
      S->cdsDadosModeloSimpl.reset();
      S->FReceitas.clear();
      S->FArrayCompet.clear();
    }
  } fim{this};
  FLivro = &lv;
  lv.LerParametros();
  FRelFiliais = StrToIntDef(Trim(p->GetValues("pRelacionarFiliais")), 0) == 1;
  FTotalEmBaixo = StrToIntDef(Trim(p->GetValues("pTotalEmBaixo")), 0) == 1;
  FCodigoReceita = Trim(p->GetValues("pCodigoReceita"));
  FInterrompido = false;
  Report->MsgConfigurar({"Mensagem"});
  if (!lv.AbrirCursor(FConf.cdsConfLivroFolha.get())) return;
  lv.Preparar([this] {
    if (FModelo == 1) {
      Report->RepPrintSection(secColunas);
      Report->RepPrintSection(secColunasLinha);
      return;
    }
    if (FGrupoAberto.empty()) return;
    const std::string grupo = Report->GetParams()->GetValues("P3");
    Var("P3", TTituloContinuado::Marcado(FGrupoAberto));
    Report->RepPrintSection(secGrupoMensal);
    Report->RepPrintSection(secColunasLinha);
    Var("P3", grupo);
  });
  if (FModelo != 1) FArrayCompet = livro::MesesDoPeriodo(lv.DataInicial, lv.DataFinal);
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(lv.DataFinal)) Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
  if (FRelFiliais) FApelidoEstab = std::make_unique<TnApelidoEstab>();

  TnClientDataSet* cur = lv.Cursor();
  const int total = cur->RecordCount();
  int n = 0;
  for (cur->First(); !cur->Eof() && !FInterrompido; cur->Next()) {
    Report->CSLShowProgress(++n, total);
    std::string estab;
    if (!lv.LinhaImprime(estab)) continue;
    const int empresa = lv.Empresa();
    if (lv.EmpresaMudou()) {
      lv.IniciarEmpresa();
      lv.LembrarEmpresa();
      LerReceitas(empresa);
      if (!FDMSaldoIndividual) {
        FDMSaldoIndividual.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual", nullptr));
        FDMSaldoIndividual->Inicializar();
      }
      TnDMPowerParam* dm = FDMSaldoIndividual.get();
      dm->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
      dm->Param("pCodigoEstab")->SetValue("");
      dm->Param("pValidarPeriodoIFRS")->SetValue("0");
      dm->Param("pListarContasMovimentoZero")->SetValue("1");
      dm->Param("pReferReport")->SetValue(IntToStr(Report->Handle()));
      dm->Param("pFiltroOrigemLcto")->SetValue(p->GetValues("pFiltroOrigemLcto"));
      // A closed year shows what it earned: its closing entries stay out of the movement.
      dm->Param("pMovimentoSemEncerramento")->SetValue("1");
      dm->Param("pCodigoMoeda")->SetValue(p->GetValues("pCodigoMoeda"));
      dm->Param("pConsiderarFiltroLctoCtb")->SetValue("1");
    }
    // A company without revenues prints nothing, silently.
    if (FReceitas.empty()) continue;
    if (FModelo == 1) {
      const bool teveImpressao = ImprimirPorReceita(estab);
      if (FInterrompido) break;
      if (teveImpressao) {
        lv.ImprimirReconhecimento();
        lv.ImprimirAssinaturas(true, false);
      }
      lv.CancelarRestoFolha();
    } else {
      ImprimirMensal(estab);
    }
  }
}

void TnRptRevenue::LerReceitas(int empresa) {
  FReceitas.clear();
  std::string filtro;
  if (!FCodigoReceita.empty())
    filtro = Nutilinclusao::FilterInterval({"R.CODIGORECEITA"}, FCodigoReceita, {1}, true, 1) + " ";
  auto receitas = Nutildb::Query(
      "select R.CODIGOGRURECEITA ,G.DESCRGRURECEITA ,R.CODIGORECEITA ,R.DESCRRECEITA from PLESPRECEITA R inner join "
      "GRURECEITA G on R.CODIGOGRURECEITA = G.CODIGOGRURECEITA and R.ORIGEMDADO <> 0 where R.CODIGOEMPRESA = "
      ":pCodigoEmpresa " + filtro + " order by 1, 3",
      VarArrayOf({Variant(empresa)}));
  for (receitas->First(); !receitas->Eof(); receitas->Next())
    FReceitas.push_back({receitas->Fields(0)->AsInteger(), receitas->Fields(1)->AsString(),
                         receitas->Fields(2)->AsInteger(), receitas->Fields(3)->AsString(), {}});
  if (FReceitas.empty()) return;
  livro::TNaturezaContas naturezas;
  naturezas.Carregar(empresa);
  auto linhas = Nutildb::Query(
      "select R.CODIGOGRURECEITA ,R.CODIGORECEITA ,S.SEQ ,S.CONTACTB ,S.TIPOSALDO ,S.OPERACAO from PLESPRECEITA R "
      "inner join PLESPRECEITASEQ S on R.CODIGOEMPRESA = S.CODIGOEMPRESA and R.CODIGORECEITA = S.CODIGORECEITA and "
      "R.ORIGEMDADO <> 0 where R.CODIGOEMPRESA = :pCodigoEmpresa " + filtro + " order by 1, 2, 3",
      VarArrayOf({Variant(empresa)}));
  // Both results come in group and revenue order: one merge pass.
  std::size_t i = 0;
  for (linhas->First(); !linhas->Eof(); linhas->Next()) {
    const int grupo = linhas->Fields(0)->AsInteger(), codigo = linhas->Fields(1)->AsInteger();
    while (i < FReceitas.size() &&
           (FReceitas[i].Grupo < grupo || (FReceitas[i].Grupo == grupo && FReceitas[i].Codigo < codigo)))
      ++i;
    if (i == FReceitas.size()) break;
    if (FReceitas[i].Grupo != grupo || FReceitas[i].Codigo != codigo) continue;
    const TLinhaReceita l{linhas->Fields(2)->AsInteger(), linhas->Fields(3)->AsLargeInt(),
                          linhas->Fields(4)->AsInteger(), linhas->Fields(5)->AsInteger(),
                          naturezas.Fator(linhas->Fields(3)->AsLargeInt())};
    // A balance kind without a balance ends the run before anything of the company prints.
    if (l.TipoSaldo < 1 || l.TipoSaldo > 6)
      throw Exception("Empresa: " + FormatFloat("0000", empresa) + " " + FLivro->NomeEmpresa() + " - Receita " +
                      IntToStr(FReceitas[i].Codigo) + " " + FReceitas[i].Descr + " - Linha " + IntToStr(l.Seq) +
                      ": tipo de saldo " + IntToStr(l.TipoSaldo) + " inválido (de 1 a 6).");
    FReceitas[i].Linhas.push_back(l);
  }
}

TnClientDataSet* TnRptRevenue::Executar() {
  TnDMPowerParam* dm = FDMSaldoIndividual.get();
  dm->Executar();
  // A cancel in the provider's progress ends the run quietly.
  if (dm->Interrompido) {
    FInterrompido = true;
    return nullptr;
  }
  TnClientDataSet* ds = dm->ClientDataSet();
  ds->SetIndexFieldNames("CONTACTB");
  return ds;
}

void TnRptRevenue::FormatarValorReceita(double v) {
  v = Nutil::RoundValor(v, 2);
  Var("pParenteses", v < 0 ? ")" : "");
  Var("P2", v < 0 ? "(" + FormatFloat(kMascara, -v) : FormatFloat(kMascara, v));
}

void TnRptRevenue::ImprimirGrupo(const TReceita& r) {
  Var("P1", r.DescrGrupo);
  Var("P2", "");
  Var("pParenteses", "");
  // A group heading never ends a page: it goes with its first line.
  if (Report->HeadingNeedsNewPage({secGrupo, 1, secLinha, 1})) Report->SetCSLIsPageEnd(true);
  Report->RepPrintSection(secGrupo);
}

bool TnRptRevenue::ImprimirPorReceita(const std::string& estab) {
  livro::TnLivro& lv = *FLivro;
  TnDMPowerParam* dm = FDMSaldoIndividual.get();
  dm->Param("pDataInicial")->SetValue(DateToStr(lv.DataInicial));
  dm->Param("pDataFinal")->SetValue(DateToStr(lv.DataFinal));
  Nutildb::ListCDSDestruir(FListDataSets.get());
  const int empresa = lv.Empresa();
  TnClientDataSet* saldos = nullptr;
  std::vector<int> filiais;
  if (FRelFiliais) {
    FApelidoEstab->Refresh(empresa);
    filiais = lv.FiliaisRelacionadas(estab);
    for (std::size_t i = 0; i < filiais.size(); ++i) {
      if (i > 0 && saldos && !saldos->IsEmpty()) {
        Nutildb::ListCDSPegar(FListDataSets, saldos, IntToStr(filiais[i - 1]));
        FListDataSets->Item(FListDataSets->Count() - 1)->SetIndexFieldNames("CONTACTB");
      }
      dm->Param("pCodigoEstab")->SetValue(IntToStr(filiais[i]));
      saldos = Executar();
      if (!saldos) return false;
    }
    if (!saldos) return false;
  } else {
    dm->Param("pCodigoEstab")->SetValue(lv.ImpRelCadaFilial ? estab : lv.CodigoEstab);
    saldos = Executar();
    if (!saldos || !dm->GetPropertyValue("ExisteMovimento").AsBoolean()) return false;
  }
  // The results of the branch relation in order, with their branch: the kept ones, the current last.
  std::vector<std::pair<TnClientDataSet*, int>> resultados;
  for (int i = 0; FListDataSets && i < FListDataSets->Count(); ++i)
    resultados.push_back({FListDataSets->Item(i), StrToIntDef(FListDataSets->Chave(i), 0)});
  resultados.push_back({saldos, filiais.empty() ? 0 : filiais.back()});

  lv.ExecutarCabecalho();
  ImprimirGrupo(FReceitas.front());
  for (std::size_t i = 0; i < FReceitas.size(); ++i) {
    const TReceita& r = FReceitas[i];
    if (i > 0 && r.Grupo != FReceitas[i - 1].Grupo) ImprimirGrupo(r);
    if (r.Linhas.empty()) continue;
    if (!FRelFiliais) {
      Var("P1", r.Descr);
      FormatarValorReceita(ValorReceita(r, saldos));
      Report->RepPrintSection(secLinha);
      continue;
    }
    std::vector<double> valores;
    double totalReceita = 0;
    for (const auto& res : resultados) {
      valores.push_back(ValorReceita(r, res.first));
      totalReceita += valores.back();
    }
    Var("P1", r.Descr);
    if (FTotalEmBaixo) {
      Var("P2", "");
      Var("pParenteses", "");
    } else {
      FormatarValorReceita(totalReceita);
    }
    Report->RepPrintSection(secLinha);
    for (std::size_t b = 0; b < resultados.size(); ++b) {
      Var("P1", "   Filial: " + FApelidoEstab->PegarApelidoEstab(resultados[b].second));
      FormatarValorReceita(valores[b]);
      Report->RepPrintSection(secLinha);
    }
    if (FTotalEmBaixo) {
      Var("P1", "*** Total de " + r.Descr);
      FormatarValorReceita(totalReceita);
      Report->RepPrintSection(secLinha);
    }
    Report->RepPrintSection(secDepoisFiliais);
  }
  return true;
}

void TnRptRevenue::ImprimirMensal(const std::string& estab) {
  livro::TnLivro& lv = *FLivro;
  if (!cdsDadosModeloSimpl) {
    cdsDadosModeloSimpl = std::make_unique<TnClientDataSet>();
    cdsDadosModeloSimpl->FieldDefs().Add("CodigoGrupo", ftInteger);
    cdsDadosModeloSimpl->FieldDefs().Add("Compet", ftDate);
    cdsDadosModeloSimpl->FieldDefs().Add("Valor", ftFloat);
    cdsDadosModeloSimpl->CreateDataSet();
  } else {
    // The rows of the previous cursor row are dropped.
    cdsDadosModeloSimpl->CancelUpdates();
  }
  TnClientDataSet* meses = cdsDadosModeloSimpl.get();
  meses->SetIndexFieldNames("");
  const int ixMCodigoGrupo = meses->FieldByName("CodigoGrupo")->Index();
  const int ixMData = meses->FieldByName("Compet")->Index();
  const int ixMValor = meses->FieldByName("Valor")->Index();
  TnDMPowerParam* dm = FDMSaldoIndividual.get();
  dm->Param("pCodigoEstab")->SetValue(lv.ImpRelCadaFilial ? estab : lv.CodigoEstab);
  for (TDateTime mes : FArrayCompet) {
    dm->Param("pDataInicial")->SetValue(DateToStr(mes));
    dm->Param("pDataFinal")->SetValue(DateToStr(EndOfTheMonth(mes)));
    TnClientDataSet* saldos = Executar();
    if (!saldos) return;
    double soma = 0;
    for (std::size_t i = 0; i < FReceitas.size(); ++i) {
      soma += ValorReceita(FReceitas[i], saldos);
      if (i + 1 == FReceitas.size() || FReceitas[i + 1].Grupo != FReceitas[i].Grupo) {
        meses->AppendRecord({Variant(FReceitas[i].Grupo), Variant(mes), Variant(soma)});
        soma = 0;
      }
    }
  }
  meses->SetIndexFieldNames("CodigoGrupo;Compet");
  if (meses->IsEmpty()) return;
  auto cabecalhoGrupo = [&] {
    const int grupo = meses->Fields(ixMCodigoGrupo)->AsInteger();
    std::string descr;
    for (const TReceita& r : FReceitas)
      if (r.Grupo == grupo) {
        descr = r.DescrGrupo;
        break;
      }
    Var("P3", descr);
    Report->RepPrintSection(secGrupoMensal);
    Report->RepPrintSection(secColunasLinha);
    FGrupoAberto = descr;
  };
  // A group closes with its total: what follows it names no group.
  struct TFechar {
    std::string& G;
    ~TFechar() { G.clear(); }
  } fechar{FGrupoAberto};
  lv.ExecutarCabecalho();
  meses->First();
  cabecalhoGrupo();
  double soma = 0;
  while (!meses->Eof()) {
    const int grupo = meses->Fields(ixMCodigoGrupo)->AsInteger();
    const double valor = meses->Fields(ixMValor)->AsFloat();
    Var("P1", FormatDateTime("mmm/yy", meses->Fields(ixMData)->AsDateTime()));
    FormatarValorReceita(valor);
    Report->RepPrintSection(secMes);
    soma += valor;
    meses->Next();
    if (!meses->Eof() && meses->Fields(ixMCodigoGrupo)->AsInteger() == grupo) continue;
    Report->RepPrintSection(secAntesTotal);
    Var("P1", "Total");
    FormatarValorReceita(soma);
    Report->RepPrintSection(secMes);
    FGrupoAberto.clear();
    lv.ImprimirReconhecimento();
    lv.ImprimirAssinaturas(false, false);
    lv.CancelarRestoFolha();
    if (!Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
    if (!meses->Eof()) {
      cabecalhoGrupo();
      soma = 0;
    }
  }
}

}  // namespace nrw

using nrw::TnRptRevenue;
NRW_MAIN_BLOCK(TnRptRevenue)
