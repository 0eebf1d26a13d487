// Financial ratios of each company or branch: every ratio the company
// defined (a numerator and a denominator, each a signed sum of account
// balances) valued for the period, as an amount or a percentage, inside the
// book frame of reports/common/budget/book_frame.h. Model 1 prints numerator,
// denominator, result and the observation (its "[INDICE]" replaced by the
// result); model 2 the results of the period and of the two earlier periods
// of equal length side by side and, on request, a bar chart per ratio.
//
// Sections: 1 page header; 8 column heading of model 1 ("C1"); 10 column
// heading of model 2 ("C1" to "C3"); 11 a ratio of model 1 ("P1" to "P4",
// "pDescricao"); 12 a ratio of model 2 ("P1" to "P4", "PP1" to "PP3"); 13
// its chart ("Gráfico1"); 9 after a ratio; 14 and 15 the period under the
// header; 16 and 20 signatures; 17, 18 and 19 the recognition text.
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/books/utilmoeda.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/chart.h"
#include "host/report/paramread.h"
#include "reports/common/budget/book_frame.h"
#include "reports/common/catalogue/activecompany.h"
#include "reports/common/catalogue/bookfolio.h"

namespace nrw {

namespace {

enum TSecao {
  secColunas1 = 8, secDepois = 9, secColunas2 = 10, secIndice1 = 11, secIndice2 = 12, secGrafico = 13,
  secPeriodo = 14, secPeriodoLivro = 15, secAssEspaco = 16, secRecBranco = 17, secRecTexto = 18, secRecData = 19,
  secAssinaturas = 20
};

struct TLinhaIndice {
  int Seq;
  int TipoIndice;
  int64_t ContaCtb;
  int TipoSaldo;
  int Operacao;
  int Fator;  // the account's own nature against its group's (livro::TNaturezaContas)
};

struct TIndice {
  int Codigo;
  std::string Descr;
  int TipoResultado;
  int NumeroDecimal;
  std::string Observacao;
  std::vector<TLinhaIndice> Linhas;
};

// "[INDICE]" in any letter case replaced by the result's text.
std::string SubstituirIndice(const std::string& obs, const std::string& valor) {
  static const std::string kMarca = "[INDICE]";
  const std::string maiusculas = AnsiUpperCase(obs);
  std::string out;
  std::size_t i = 0;
  while (i < obs.size()) {
    // Upper-casing keeps the byte positions of the marker's ASCII letters.
    const std::size_t achou = maiusculas.find(kMarca, i);
    if (achou == std::string::npos || maiusculas.size() != obs.size()) break;
    out += obs.substr(i, achou - i) + valor;
    i = achou + kMarca.size();
  }
  if (maiusculas.size() != obs.size()) return StringReplaceAll(obs, kMarca, valor);
  return out + obs.substr(std::min(i, obs.size()));
}

// The earlier periods of equal length: whole months when the period starts
// on a month's first day and ends on a month's last day, days otherwise.
struct TPeriodosAnteriores {
  TDateTime Inicio1, Fim1, Inicio2, Fim2;
};
TPeriodosAnteriores CalcularPeriodosAnteriores(TDateTime inicio, TDateTime fim) {
  TPeriodosAnteriores p;
  if (DateToStr(inicio) == DateToStr(StartOfTheMonth(inicio)) && DateToStr(fim) == DateToStr(EndOfTheMonth(fim))) {
    const int n = Zhsfuncoes_u::MonthsBetween(inicio, fim);
    p.Inicio1 = IncMonth(inicio, -n);
    p.Inicio2 = IncMonth(p.Inicio1, -n);
  } else {
    const double d = std::floor(fim) - std::floor(inicio) + 1;
    p.Inicio1 = inicio - d;
    p.Inicio2 = p.Inicio1 - d;
  }
  p.Fim1 = inicio - 1;
  p.Fim2 = p.Inicio1 - 1;
  return p;
}

}  // namespace

class TnRptRatios : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    TnpqPowerParam* p = Report->GetParams();
    catalogo::LimparFilialLivroFolhaAoTrocarEmpresa(p, FOldCodEmpAtiva, true);
    (void)Param;
    if (FConf.FAction) FConf.FAction->Enabled = catalogo::TConfLivroFolha::HabilitarConfiguracaoLivroFolha(p);
  }
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }

private:
  void LerIndices(int empresa, const std::string& nome);
  TnClientDataSet* ExecutarPeriodo(int periodo, TDateTime inicio, TDateTime fim, int empresa,
                                   const std::string& estab);
  void AplicarAlturas();
  void ImprimirIndice(const TIndice& ind, const std::array<TnClientDataSet*, 3>& saldos, int periodos);
  void RestaurarGrafico();
  void Var(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }

  catalogo::TConfLivroFolha FConf;
  std::string FOldCodEmpAtiva;

  // state of a run
  livro::TnLivro* FLivro = nullptr;
  int FModelo = 1, FCodigoMoeda = 0;
  bool FGrafico = false;
  std::string FCodigoIndice;
  TnpqChart* FChart = nullptr;
  int32_t FChartReport = 0;  // the report the chart belongs to (it may be gone when the object is freed)
  std::array<std::unique_ptr<TnDMPowerParam>, 3> FProvedores;
  std::vector<TIndice> FIndices;
};

void TnRptRatios::RestaurarGrafico() {
  if (!FChart || !HandleRegistry::ResolveAs<TnrwReport>(FChartReport)) return;
  for (int i = FChart->SeriesCount() - 1; i >= 1; --i) FChart->FreeSeries(FChart->GetSeries(i));
  if (FChart->SeriesCount() > 0) FChart->GetSeries(0)->Active = true;
}

void TnRptRatios::ImprimirInterno() {
  TnpqPowerParam* p = Report->GetParams();
  auto texto = [&](const char* n) { return Trim(p->GetValues(n)); };
  FModelo = StrToIntDef(texto("pModeloIndice"), 1);
  FCodigoMoeda = StrToIntDef(texto("pCodigoMoeda"), 0);
  FGrafico = StrToIntDef(texto("pImprimirComoGrafico"), 1) == 1 && FModelo == 2;
  FCodigoIndice = texto("pCodigoIndice");
  // No cancelled folio end: the ratios leave the rest of the page to the engine.
  const livro::TSecoesLivro s{{secPeriodo, secPeriodo, secPeriodoLivro, secPeriodoLivro},
                              "Etiqueta5;Etiqueta29",
                              {},
                              {FModelo == 1 ? int(secColunas1) : int(secColunas2)},
                              secRecBranco, secRecTexto, secRecData, secAssEspaco, secAssinaturas, -1, -1, "",
                              "Etiqueta5"};
  livro::TnLivro lv(Report, s, false);
  struct TFim {
    TnRptRatios* S;
    ~TFim() {
      try {
        S->RestaurarGrafico();
      } catch (...) {
        // Clean-up never hides the error that ended the run.
      }
      S->FChart = nullptr;
      S->FLivro = nullptr;
      for (auto& dm : S->FProvedores) dm.reset();
      S->FIndices.clear();
    }
  } fim{this};
  FLivro = &lv;
  FChart = Report->GraficoByName("Gráfico1");
  FChartReport = Report->Handle();
  if (FGrafico && !FChart)
    throw Exception("A definição do relatório não tem o gráfico \"Gráfico1\": os índices não podem ser impressos "
                    "como gráfico.");
  lv.LerParametros();
  Report->MsgConfigurar({"Mensagem"});
  if (!lv.AbrirCursor(FConf.cdsConfLivroFolha.get())) return;
  for (const char* n : {"EtqPeriodo", "EtqPeriodoLogo"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = FModelo == 1;
  lv.Preparar();
  AplicarAlturas();
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(lv.DataFinal)) Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
  // A partner's signature wanted: the option converts strictly.
  if (lv.AssinSocio || lv.AssinCont) lv.OpcaoSocio = InteiroEstrito(p, "pAssinSocio");

  TnClientDataSet* cur = lv.Cursor();
  const int total = cur->RecordCount();
  int n = 0;
  for (cur->First(); !cur->Eof(); cur->Next()) {
    if (Report->CSLShowProgress(++n, total)) break;
    std::string estab;
    if (!lv.LinhaImprime(estab)) continue;
    const int empresa = lv.Empresa();
    // Every row repeats the company's work (each branch has its own book).
    lv.IniciarEmpresa();
    LerIndices(empresa, lv.NomeEmpresa());
    if (FIndices.empty()) continue;
    const std::string estabProvedor = lv.ImpRelCadaFilial ? estab : lv.CodigoEstab;
    std::array<TnClientDataSet*, 3> saldos{};
    saldos[0] = ExecutarPeriodo(0, lv.DataInicial, lv.DataFinal, empresa, estabProvedor);
    if (!saldos[0]) return;
    for (const char* c : {"P1", "P2", "P3", "P4", "C1", "C2", "C3", "C4"}) Var(c, "");
    Var("C1", FormatDateTime("dd/mm/yyyy", lv.DataInicial) + " a " + FormatDateTime("dd/mm/yyyy", lv.DataFinal));
    int periodos = 1;
    if (FModelo == 2) {
      const TPeriodosAnteriores a = CalcularPeriodosAnteriores(lv.DataInicial, lv.DataFinal);
      saldos[1] = ExecutarPeriodo(1, a.Inicio1, a.Fim1, empresa, estabProvedor);
      if (!saldos[1]) return;
      Var("C2", FormatDateTime("dd/mm/yyyy", a.Inicio1) + " a " + FormatDateTime("dd/mm/yyyy", a.Fim1));
      saldos[2] = ExecutarPeriodo(2, a.Inicio2, a.Fim2, empresa, estabProvedor);
      if (!saldos[2]) return;
      Var("C3", FormatDateTime("dd/mm/yyyy", a.Inicio2) + " a " + FormatDateTime("dd/mm/yyyy", a.Fim2));
      periodos = 3;
    }
    if (!FProvedores[0]->GetPropertyValue("ExisteMovimento").AsBoolean()) continue;
    // Each company or branch opens its own page: its ratios print under its own header.
    if (Report->PageCount() > 0) Report->SetCSLIsPageEnd(true);
    for (const TIndice& ind : FIndices) ImprimirIndice(ind, saldos, periodos);
    lv.ImprimirReconhecimento();
    lv.ImprimirAssinaturas(true, false);
  }
}

void TnRptRatios::LerIndices(int empresa, const std::string& nome) {
  FIndices.clear();
  std::string filtroIndice, filtroLinha;
  if (!FCodigoIndice.empty()) {
    filtroIndice = Nutilinclusao::FilterInterval({"CodigoIndice"}, FCodigoIndice, {1}, true, 1) + " ";
    filtroLinha = Nutilinclusao::FilterInterval({"s.CodigoIndice"}, FCodigoIndice, {1}, true, 1) + " ";
  }
  auto indices = Nutildb::Query("select CodigoIndice, DescrIndice, TipoResultado, NumeroDecimal, Observacao from "
                                "PlEspIndice where CodigoEmpresa = :pCodigoEmpresa and OrigemDado <> 0 " +
                                    filtroIndice + " order by CodigoIndice",
                                VarArrayOf({Variant(empresa)}));
  for (indices->First(); !indices->Eof(); indices->Next())
    FIndices.push_back({indices->Fields(0)->AsInteger(), indices->Fields(1)->AsString(), indices->Fields(2)->AsInteger(),
                        indices->Fields(3)->AsInteger(), indices->Fields(4)->AsString(), {}});
  if (FIndices.empty()) return;
  livro::TNaturezaContas naturezas;
  naturezas.Carregar(empresa);
  auto linhas = Nutildb::Query(
      "select s.CodigoIndice, s.Seq, s.TipoIndice, s.ContaCtb, s.TipoSaldo, s.Operacao from PlEspIndiceSeq s inner "
      "join PlEspIndice p on s.CodigoEmpresa = p.CodigoEmpresa and s.CodigoIndice = p.CodigoIndice and p.OrigemDado "
      "<> 0 where s.CodigoEmpresa = :pCodigoEmpresa " + filtroLinha + "order by s.CodigoIndice, s.TipoIndice desc, s.Seq",
      VarArrayOf({Variant(empresa)}));
  std::size_t i = 0;
  for (linhas->First(); !linhas->Eof(); linhas->Next()) {
    const int codigo = linhas->Fields(0)->AsInteger();
    while (i < FIndices.size() && FIndices[i].Codigo < codigo) ++i;
    if (i == FIndices.size()) break;
    if (FIndices[i].Codigo != codigo) continue;
    const TLinhaIndice l{linhas->Fields(1)->AsInteger(), linhas->Fields(2)->AsInteger(), linhas->Fields(3)->AsLargeInt(),
                         linhas->Fields(4)->AsInteger(), linhas->Fields(5)->AsInteger(),
                         naturezas.Fator(linhas->Fields(3)->AsLargeInt())};
    // A balance kind without a balance ends the run before the company prints.
    if (l.TipoSaldo < 1 || l.TipoSaldo > 6)
      throw Exception("Empresa: " + FormatFloat("0000", empresa) + " " + nome + " - Índice " + IntToStr(codigo) + " " +
                      FIndices[i].Descr + " - Linha " + IntToStr(l.Seq) + ": tipo de saldo " + IntToStr(l.TipoSaldo) +
                      " inválido (de 1 a 6).");
    FIndices[i].Linhas.push_back(l);
  }
}

TnClientDataSet* TnRptRatios::ExecutarPeriodo(int periodo, TDateTime inicio, TDateTime fim, int empresa,
                                              const std::string& estab) {
  TnpqPowerParam* p = Report->GetParams();
  std::unique_ptr<TnDMPowerParam>& dm = FProvedores[std::size_t(periodo)];
  if (!dm) {
    dm.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual", nullptr));
    dm->Inicializar();
    dm->Param("pDataInicial")->SetValue(DateToStr(inicio));
    dm->Param("pDataFinal")->SetValue(DateToStr(fim));
    dm->Param("pValidarPeriodoIFRS")->SetValue("0");
    dm->Param("pListarContasMovimentoZero")->SetValue("0");
    dm->Param("pConsiderarFiltroLctoCtb")->SetValue("1");
    dm->Param("pFiltroOrigemLcto")->SetValue(p->GetValues("pFiltroOrigemLcto"));
    // Margins and turnover of a closed year: the movement kinds leave its
    // closing entries out, the balance kinds keep them.
    dm->Param("pMovimentoSemEncerramento")->SetValue("1");
    dm->Param("pCodigoMoeda")->SetValue(p->GetValues("pCodigoMoeda"));
    dm->Param("pReferReport")->SetValue(IntToStr(Report->Handle()));
  }
  dm->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
  dm->Param("pCodigoEstab")->SetValue(estab);
  dm->Executar();
  // A cancel in the provider's progress ends the run quietly.
  if (dm->Interrompido) return nullptr;
  TnClientDataSet* ds = dm->ClientDataSet();
  ds->SetIndexFieldNames("CONTACTB");
  ds->First();
  return ds;
}

void TnRptRatios::AplicarAlturas() {
  TnpqPowerParam* p = Report->GetParams();
  const bool aplicar = p->GetValues("ReportFor") == "1";
  const std::string banda = Trim(p->GetValues("pTamanhoBanda"));
  auto altura = [&](int secao, int h) {
    if (TnpqSection* sec = Report->GetSections(secao)) sec->Height = h;
  };
  auto aviso = [&](int minimo) {
    Report->MsgMensagem(1, "Para valores abaixo de " + IntToStr(minimo) +
                               " no espaçamento entrelinhas é possível surgirem problemas na impressão dos dados!");
  };
  if (FModelo == 1) {
    const int h = aplicar ? StrToIntDef(banda, 112) : 112;
    if (aplicar && h < 112) aviso(112);
    altura(secIndice1, h);
  } else if (FModelo == 2 && !FGrafico) {
    const int h = aplicar ? StrToIntDef(banda, 16) : 16;
    if (aplicar && h < 16) aviso(16);
    altura(secIndice2, h);
  } else if (FModelo == 2) {
    const int h = aplicar ? StrToIntDef(banda, 144) : 144;
    if (aplicar && h < 144) aviso(144);
    altura(secIndice2, aplicar ? h / 9 : 16);
    altura(secGrafico, h);
  }
}

void TnRptRatios::ImprimirIndice(const TIndice& ind, const std::array<TnClientDataSet*, 3>& saldos, int periodos) {
  if (ind.Linhas.empty()) return;
  std::array<double, 3> num{}, den{}, res{};
  for (const TLinhaIndice& l : ind.Linhas)
    for (int per = 0; per < periodos; ++per) {
      TnClientDataSet* s = saldos[std::size_t(per)];
      if (!s->FindKey({Variant(l.ContaCtb)})) continue;
      // Each account in its own nature: the operations turn a deduction into a reduction.
      const double v = livro::ValorLinhaDefinicao(s, l.TipoSaldo, l.Fator);
      double& alvo = l.TipoIndice == 2 ? num[std::size_t(per)] : den[std::size_t(per)];
      alvo += l.Operacao == 1 ? v : -v;
    }
  for (std::size_t per = 0; per < 3; ++per) res[per] = den[per] != 0 ? num[per] / den[per] : 0;
  // The mask's point shows no separator when no decimal follows it.
  const std::string mascara = "##,###,##0." + std::string(std::size_t(std::max(0, ind.NumeroDecimal)), '0');
  auto fmt = [&](double v) {
    std::string t = FormatFloat(mascara, v);
    if (ind.NumeroDecimal <= 0 && !t.empty() && t.back() == ',') t.pop_back();
    return t;
  };
  const bool moeda = ind.TipoResultado == 1;
  FLivro->ExecutarCabecalho();
  Var("P1", ind.Descr);
  if (FModelo == 1) {
    Var("P2", fmt(num[0]));
    Var("P3", fmt(den[0]));
    const double r = moeda ? res[0] : res[0] * 100;
    Var("P4", moeda ? " = " + Nutilmoeda_u::ControleMoeda().DadosMoeda(FCodigoMoeda).GetCifraOuSimbolo() + " " + fmt(r)
                    : " x 100 = " + fmt(r) + "%");
    Var("pDescricao", SubstituirIndice(ind.Observacao, fmt(r)));
    Report->RepPrintSection(secIndice1);
    Report->RepPrintSection(secDepois);
    return;
  }
  const char* const kValores[] = {"P2", "P3", "P4"};
  const char* const kPercentuais[] = {"PP1", "PP2", "PP3"};
  for (std::size_t per = 0; per < 3; ++per) {
    Var(kValores[per], fmt(moeda ? res[per] : res[per] * 100));
    Var(kPercentuais[per], moeda ? "" : "%");
  }
  // A ratio's line stays on the page of its chart.
  if (FGrafico && !Report->CSLIsPageEnd() && Report->HeadingNeedsNewPage({secIndice2, 1, secGrafico, 1}))
    Report->SetCSLIsPageEnd(true);
  Report->RepPrintSection(secIndice2);
  if (!FGrafico) return;
  for (int i = FChart->SeriesCount() - 1; i >= 1; --i) FChart->FreeSeries(FChart->GetSeries(i));
  TnpqSeries* modelo = FChart->GetSeries(0);
  modelo->Active = false;
  for (int i = 1; i <= 3; ++i) {
    TnpqSeries* serie = FChart->AddSeries(modelo->Kind);
    const uint32_t cor = serie->GetSeriesColor();
    serie->AssignFormat(*modelo);
    serie->SetSeriesColor(cor);
    serie->Clear();
    serie->SetTitle(Report->GetParams()->GetValues("C" + IntToStr(i)));
    serie->Add(res[std::size_t(i - 1)]);
  }
  Report->RepPrintSection(secGrafico);
  Report->RepPrintSection(secDepois);
}

}  // namespace nrw

using nrw::TnRptRatios;
NRW_MAIN_BLOCK(TnRptRatios)
