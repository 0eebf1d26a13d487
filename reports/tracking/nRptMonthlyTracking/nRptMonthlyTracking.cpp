// Monthly tracking (Acompanhamento Mensal): for each company of the main
// query, every account of its chart with one amount per month of the period
// (the balance, the debits, the credits or the movement), the lines wrapped
// after "pMax_Col" months, an optional total and percentage, and in layout 2
// ("pTipoRel" 2) the variation of each month against the account's monthly
// average (red below, blue above the threshold) and the average itself on a
// landscape page. Totals of synthetic accounts may be printed below their
// subtree, groups may start pages, and each company closes with its
// signature block. The balances come from one run of the balance provider
// per company, one row per account and month. In layout 2 every printed line
// is also a row of a text table that replaces the main query at the end of
// the run (the export of the printed figures).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/books/assinaturas.h"
#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/output/fontmetrics.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "host/report/paramread.h"
#include "reports/common/books/routines.h"
#include "reports/common/tracking/account_tracking.h"
#include "reports/common/trial_balances/debit_credit_setup.h"
#include "reports/common/trial_balances/lines.h"

using namespace nrw;
namespace ac = nrw::acompanhamento;

namespace {

const char* const kMascaraValor = "##,###,##0.00;(##,###,##0.00)";
const char* const kMascaraPercentual = "##,###,##0.00%;(##,###,##0.00)%";

std::string Col(const char* prefixo, int k) { return prefixo + IntToStr(k); }

// Narrowest description the measured layouts leave.
constexpr int kDescrMinima = ac::kDescricaoMinima;

// The integer digits the columns hold whatever the figures: a month and
// the average "(9.999.999.999,99)" (a group's balance runs to billions),
// the total of the months one digit group more, "(99.999.999.999,99)", a
// variation or a percentage, ratios that do not grow with the amounts,
// "(999.999.999,99)". A run whose figures are wider widens its columns.
constexpr int kDigitosValor = 10;
constexpr int kDigitosTotal = 11;
constexpr int kDigitosRazao = 9;

// A variation wider than its column's "(999.999.999,99)" (months of
// thousands against an average of a few cents) prints blank: it would only
// widen every column, and the month and the average already tell it.
bool VariacaoCabe(double variacao) { return DigitosInteiros(variacao) <= kDigitosRazao; }

}  // namespace

class TnRptMonthlyTracking : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnRptMonthlyTracking() override { Liberar(); }

  std::string Versao() override { return "[versao: 1.1.138.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override { livros::DoParamChange(Report->GetParams(), FOldCodEmpAtiva); }
  // The page set-up follows the layout chosen on the form; the engine drops
  // the handler when this object is freed.
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    Report->SetOnPageSetup(this, [this](TObject*) { ConfigurarPagina(); });
  }

private:
  void CarregarParametros();
  bool GeraPercentualVariacao();
  void ConfigurarPagina();
  int LarguraColunas();
  // Printable widths of the definition's sheet upright and turned (the
  // sheet's short and long side less the side margins).
  int LarguraRetrato() const;
  int LarguraPaisagem() const;
  void AjustarCabecalho(int largura);
  void CriarDMSaldos();
  void CriarCdsDados();
  std::unique_ptr<ac::TPivo> LerEmpresa();
  void MedirFiguras();
  void ImprimirEmpresa(std::unique_ptr<ac::TPivo> pivo);
  void CalcularTotalPercentual(ac::TPivo& pivo, int empresa);
  void Liberar();

  // ---- layout ----
  void PosicionarColunas();
  void PosicionarConta(int leftTipo, int leftDescr, int widthDescr, bool showConta);
  void AjustarColunasPeriodo(int widthDescr, int firstLeft, int step);
  void DistribuirColunas(int count, int left, int step);
  void PosicionarColunasVariacao();
  void ColocarColunasMedidas(bool variacao);
  bool ColunasSeparadas();
  void VisibilidadeLabel(const std::string& nome, bool visivel) {
    if (TnpqLabel* l = Report->LabelByName(nome)) l->Visible = visivel;
  }
  void PosicaoLabel(const std::string& nome, int left) {
    if (TnpqLabel* l = Report->LabelByName(nome)) l->Left = left;
  }
  void LarguraLabel(const std::string& nome, int width) {
    if (TnpqLabel* l = Report->LabelByName(nome)) l->Width = width;
  }
  void VisibilidadeColuna(int k, bool v) {
    VisibilidadeLabel(Col("C", k), v);
    VisibilidadeLabel(Col("D", k), v);
  }
  void PosicaoColuna(int k, int left) {
    PosicaoLabel(Col("C", k), left);
    PosicaoLabel(Col("D", k), left);
  }

  // ---- printing ----
  // In layout 2 each line and blank line becomes a row of the export table,
  // added once the section has printed (so after the caption rows of a page
  // the line opens), from the line's texts, which a page start leaves as
  // they are.
  void DoAfterSection(int secao) {
    if (secao == 1) ImprimirCabecalhoColunas();
    if ((secao == 8 || secao == 9) && FLinhaPendente) {
      FLinhaPendente = false;
      IncluirRegistroDados(secao == 9);
    }
  }
  void DoBeforeSection(int secao) {
    if (FTipoRel != 2 || !cdsDados) return;
    if (secao == 8 || secao == 9) FLinhaPendente = true;
  }
  bool FLinhaPendente = false;
  void ImprimirCabecalhoColunas();
  void ImprimirLinhas();
  void ImprimirValores(const ac::TLinhaPivo& l, bool comVariacao);
  void ImprimirTotal(const ac::TLinhaPivo& l, bool primeira);
  void ImprimirAssinaturas();
  void LimparLinha();
  void LimparValores();
  void DefinirDescricao(const std::string& texto);
  void DescricaoDaLinha(bool ultima);
  void FormatarValorColuna(double v, int col) { Par(Col("D", col), FormatFloat(col == 14 ? kMascaraPercentual : kMascaraValor, v)); }
  void FormatarPercentualVariacao(double v, double media, int col);

  // ---- export table ----
  void IncluirRegistroCabecalho();
  void IncluirRegistroDados(bool branco);
  static std::string FormatarValorExportacao(std::string t);
  int ColunasExportadas() const { return std::min(FIntervalo, FMax_Col); }

  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }
  std::string Par(const std::string& n) const { return Report->GetParams()->GetValues(n); }

  // ---- parameters ----
  std::string FCodEstab, FContasCtb, FClassifInc, FClassifExc, FCodigoOrigLctoCtb, FCodigoCont, FCampoImprimir,
      FOldCodEmpAtiva, FCodigoIdioma;
  int FTipoRel = 2, FNivel = 0, FListar = 1, FMax_Col = 6, FNumeroLivro = 1, FNumeroFolha = 1, FAssinSocio = 3,
      FIntervalo = 0;
  std::vector<TDateTime> FIntervaloDatas;  // first day of each month of the period
  std::string FTitulosCabecalho[3];
  bool FQuebraGrupo = false, FImpSintetica = false, FPularLinha = false, FInclLivroFol = false, FFrenteVerso = false,
       FImpFolhaInicial = true, FAssinCont = false, FImpSaldoZero = false, FImpContaCtb = false, FImpClassif = false,
       FTotalEmBaixo = false, FImpIndiv = false, FGerarPercVariacao = false, FImpTotal = false, FImpPercent = false,
       FIncluiuRegistroDadosCabecalho = false;
  TDateTime FDataInicial = 0, FDataFinal = 0;
  double FPercVariacao = 0;

  // ---- objects of the run ----
  std::unique_ptr<TnDMPowerParam> FDM;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnClientDataSet> cdsDados;
  std::unique_ptr<TnClientDataSet> FClone;
  TnClientDataSet* FCdsSaldoCtb = nullptr;  // the provider's result (owned by the provider)
  std::unique_ptr<ac::TPivo> FPivo;
  // The pivot of each company of the main query, in its order, read before
  // anything prints (null for a company whose reading was cut short).
  std::vector<std::unique_ptr<ac::TPivo>> FPivos;
  // Integer digits of the widest month (and average), month total and
  // ratio (variation, percentage) the run prints, at least those the
  // columns hold in any case.
  int FDigitosValor = kDigitosValor, FDigitosTotal = kDigitosTotal, FDigitosRazao = kDigitosRazao;
  ac::TTotaisAbaixo FTotais;

  // ---- description of the lines of one account ----
  ac::TDescricaoEmPartes FDescr;
  std::string FDescrExportacao;  // the indented text, on the account's first export row
};

// ---- parameters -------------------------------------------------------------

void TnRptMonthlyTracking::CarregarParametros() {
  TnpqPowerParam* p = Report->GetParams();
  auto inteiro = [&](const char* n, int padrao) { return StrToIntDef(Trim(p->GetValues(n)), padrao); };
  auto estrito = [&](const char* n) { return InteiroEstrito(Report->GetParams(), n); };
  auto data = [&](const char* n) {
    TDateTime d = 0;
    return TryStrToDateTime(Trim(p->GetValues(n)), d) ? DateOf(d) : TDateTime(0);
  };
  auto declarado = [&](const char* n) {
    for (const TDefParam& d : Report->Definition().Params)
      if (SameText(d.Name, n)) return true;
    return false;
  };
  FDataInicial = data("pDataInicial");
  FDataFinal = data("pDataFinal");
  FQuebraGrupo = estrito("pQuebraGrupo") == 1;
  FImpSintetica = estrito("pImpSintetica") == 1;
  FPularLinha = estrito("pPularLinha") == 1;
  FImpSaldoZero = estrito("pImpSaldoZero") == 1;
  FImpContaCtb = estrito("pIncluiCodReduz") == 1;
  FImpClassif = estrito("pIncluiClassif") == 1;
  FImpIndiv = estrito("pImpressaoIndividual") == 1;
  FNivel = inteiro("pImpNivel", 0);
  FCodEstab = Trim(p->GetValues("pCodigoEstab"));
  FContasCtb = ConverterParametro(Report->GetParams(), "pContaCtb", [](const std::string& t) {
    return Nutilinclusao::FilterInterval({"ContaCtb"}, t, {1}, false);
  });
  FClassifInc = ConverterParametro(Report->GetParams(), "pClassifContaInc",
                                   [](const std::string& t) { return Nrwutilapp::IncluiExcluiGruposClassif(1, t); });
  FClassifExc = ConverterParametro(Report->GetParams(), "pClassifContaExc",
                                   [](const std::string& t) { return Nrwutilapp::IncluiExcluiGruposClassif(2, t); });
  FListar = estrito("pListar");
  VerificarOpcao(Report->GetParams(), "pListar", FListar, 1, 4, ac::kListarAceitos);
  FMax_Col = inteiro("pMax_Col", 6);
  FTipoRel = inteiro("pTipoRel", 2);
  FCodigoOrigLctoCtb = Trim(p->GetValues("pCodigoOrigLctoCtb"));
  FNumeroLivro = inteiro("pNumeroLivro", 1);
  FNumeroFolha = inteiro("pNumeroFolha", 1);
  FAssinSocio = inteiro("pAssinSocio", 3);
  FInclLivroFol = inteiro("pInclLivroFol", 0) == 1;
  FFrenteVerso = inteiro("pFrenteVerso", 0) == 1;
  FAssinCont = inteiro("pAssinCont", 0) == 1;
  FImpFolhaInicial = inteiro("pImpFolhaInicial", 1) == 1;
  FCodigoCont = Trim(p->GetValues("pCodigoCont"));
  FCodigoIdioma = p->GetValues("pCodigoIdioma");
  FTotalEmBaixo = declarado("pTotalEmBaixo") && inteiro("pTotalEmBaixo", 0) == 1;
  auto booleano = [&](const char* n) {
    if (!declarado(n)) return false;
    try {
      return StrToBool(p->GetValues(n));
    } catch (const EConvertError&) {
      return false;
    }
  };
  FImpTotal = booleano("pIncluirTotais");
  FImpPercent = booleano("pIncluirPercent");
  // Read before anything prints, also for the page set-up of the run.
  FGerarPercVariacao = FTipoRel == 2 && estrito("pGerarPercentualVariacao") == 1;
  FPercVariacao = NumeroEstrito(p, "pPercentualVariacao", 0);
  FCampoImprimir = ac::CampoValor(FListar);
}

bool TnRptMonthlyTracking::GeraPercentualVariacao() {
  return StrToIntDef(Trim(Par("pTipoRel")), 2) == 2 && InteiroEstrito(Report->GetParams(), "pGerarPercentualVariacao") == 1;
}

void TnRptMonthlyTracking::ConfigurarPagina() {
  const bool layout2 = StrToIntDef(Trim(Par("pTipoRel")), 2) == 2;
  // Columns placed past the portrait width (the total and percentage after
  // three or more months, more months a line than portrait holds) take the
  // landscape paper too, in either layout.
  const bool paisagem = (layout2 && GeraPercentualVariacao()) || LarguraColunas() > LarguraRetrato();
  // The definition's paper, upright or turned.
  const TPageSetup& folha = Report->PageSetup();
  const double curto = std::min(folha.Width, folha.Height) / 96.0, longo = std::max(folha.Width, folha.Height) / 96.0;
  if (paisagem)
    Report->SetPageSetup(1, longo, curto);
  else if (layout2)
    Report->SetPageSetup(0, curto, longo);
  const TPageSetup& pg = Report->PageSetup();
  AjustarCabecalho(pg.Width - pg.MarginLeft - pg.MarginRight);
}

// The page header, closing lines and caption rule are laid out for the
// portrait page; on a wider page what stands at the portrait's right edge
// moves to the page's right edge, what spans the portrait width spans the
// page, and the left column widens by as much. Positions come from the
// definition, so the result does not depend on earlier calls.
void TnRptMonthlyTracking::AjustarCabecalho(int largura) {
  const int retrato = LarguraRetrato();
  const int folga = largura - retrato;
  for (int secao : {1, 10, 16}) {
    auto it = Report->Definition().Sections.find(secao);
    if (it == Report->Definition().Sections.end()) continue;
    for (const TDefObject& o : it->second.Objects) {
      TnpqObject* obj = Report->LabelByName(o.Name);
      if (!obj) obj = Report->ShapeByName(o.Name);
      if (!obj) continue;
      obj->Left = o.Left;
      obj->Width = o.Width;
      if (folga <= 0) continue;
      if (o.Left + o.Width == retrato && o.Left > 0)
        obj->Left = o.Left + folga;
      else if (o.Left == 0)
        obj->Width = o.Width + folga;
    }
  }
}

int TnRptMonthlyTracking::LarguraRetrato() const {
  const TPageSetup& p = Report->PageSetup();
  return std::min(p.Width, p.Height) - p.MarginLeft - p.MarginRight;
}

int TnRptMonthlyTracking::LarguraPaisagem() const {
  const TPageSetup& p = Report->PageSetup();
  return std::max(p.Width, p.Height) - p.MarginLeft - p.MarginRight;
}

int TnRptMonthlyTracking::LarguraColunas() {
  int direita = 0;
  for (int secao : {8, 11}) {
    auto it = Report->Definition().Sections.find(secao);
    if (it == Report->Definition().Sections.end()) continue;
    for (const TDefObject& o : it->second.Objects)
      if (TnpqLabel* l = Report->LabelByName(o.Name); l && l->Visible) direita = std::max(direita, l->Left + l->Width);
  }
  return direita;
}

// ---- label layout -------------------------------------------------------------

void TnRptMonthlyTracking::PosicionarConta(int leftTipo, int leftDescr, int widthDescr, bool showConta) {
  for (const char* n : {"pTipoConta", "pCabTipoConta"}) PosicaoLabel(n, leftTipo);
  for (const char* n : {"pDescrConta", "pCabDescrConta"}) {
    PosicaoLabel(n, leftDescr);
    LarguraLabel(n, widthDescr);
  }
  for (const char* n : {"pConta", "pCabContaCtb"}) VisibilidadeLabel(n, showConta);
}

void TnRptMonthlyTracking::DistribuirColunas(int count, int left, int step) {
  for (int k = 1; k <= count; ++k) {
    PosicaoColuna(k, left);
    VisibilidadeColuna(k, true);
    left += step;
  }
  PosicaoColuna(13, left);
  PosicaoColuna(14, left + step);
}

void TnRptMonthlyTracking::AjustarColunasPeriodo(int widthDescr, int firstLeft, int step) {
  for (const char* n : {"pCabDescrConta", "pDescrConta"}) LarguraLabel(n, widthDescr);
  DistribuirColunas(FIntervalo, firstLeft, step);
  for (int k = FIntervalo + 1; k <= FMax_Col; ++k) VisibilidadeColuna(k, false);
  VisibilidadeColuna(13, FImpTotal);
  VisibilidadeColuna(14, FImpPercent);
}

void TnRptMonthlyTracking::PosicionarColunas() {
  FMax_Col = std::clamp(FMax_Col, 1, 12);
  const int n = FIntervalo;
  if (FTipoRel == 2) {
    if (FImpContaCtb)
      PosicionarConta(72, 96, 186, true);
    else
      PosicionarConta(30, 54, 228, false);
    // The definition's columns (a step of 84 units) hold no month of
    // "(99.999.999,99)": every count of months is placed by measure.
    (void)n;
    PosicionarColunasVariacao();
    if (!FGerarPercVariacao) ColocarColunasMedidas(false);
    VisibilidadeColuna(13, FImpTotal);
    VisibilidadeColuna(14, FImpPercent);
  } else {
    // Layout 1 was drawn with a step of 65 units, narrower than its amounts
    // ("1.010.802,46" takes 12 text columns): placed by measure.
    ColocarColunasMedidas(false);
    // Layout 1 has no variation: its columns stay hidden.
    for (int k = 1; k <= 6; ++k) {
      VisibilidadeLabel(Col("PercC", k), false);
      VisibilidadeLabel(Col("PercD", k), false);
    }
    VisibilidadeLabel("DReceitaTotalMedia", false);
    VisibilidadeLabel("CReceitaTotalMedia", false);
  }
  FDescr.Lembrar(Report->LabelByName("pDescrConta"));
}

void TnRptMonthlyTracking::PosicionarColunasVariacao() {
  for (int k = 1; k <= 6; ++k) {
    VisibilidadeLabel(Col("PercC", k), FGerarPercVariacao);
    VisibilidadeLabel(Col("PercD", k), FGerarPercVariacao);
  }
  VisibilidadeLabel("DReceitaTotalMedia", FGerarPercVariacao);
  VisibilidadeLabel("CReceitaTotalMedia", FGerarPercVariacao);
  // The header's labels follow the page (ConfigurarPagina). The variation
  // columns of the definition (36 units after a step of 114) hold neither a
  // variation of two digits in brackets nor a space between the texts:
  // placed by measure.
  if (FGerarPercVariacao) ColocarColunasMedidas(true);
}

// True when every month of a line has a visible column and no two visible
// amount columns (months, total, percentage) share room.
bool TnRptMonthlyTracking::ColunasSeparadas() {
  std::vector<TnpqLabel*> colunas;
  for (int k = 1; k <= 14; ++k) {
    TnpqLabel* d = Report->LabelByName(Col("D", k));
    if (!d) continue;
    if (d->Visible) colunas.push_back(d);
    else if (k <= std::min(FIntervalo, FMax_Col)) return false;
  }
  std::sort(colunas.begin(), colunas.end(), [](TnpqLabel* a, TnpqLabel* b) { return a->Left < b->Left; });
  for (std::size_t i = 1; i < colunas.size(); ++i)
    if (colunas[i - 1]->Left + colunas[i - 1]->Width > colunas[i]->Left) return false;
  return true;
}

// Places the account part, the months, the variation and average (with
// `variacao`), the total and the percentage by the width of their widest
// texts, each with a blank column before it: the widest of the run's
// figures (MedirFiguras), at least the digits every run's columns hold. The
// columns end at the printable right edge of the portrait page when the
// months a line fit there beside a description of at least 20 text columns,
// else of the landscape page (always with the variation); when even that
// cannot hold them, fewer months go on a line ("pMax_Col" is lowered for
// the run: captions, lines and the export table follow it). The description
// takes the room left.
void TnRptMonthlyTracking::ColocarColunasMedidas(bool variacao) {
  TnpqLabel* d1 = Report->LabelByName("D1");
  TnpqLabel* p1 = Report->LabelByName("PercD1");
  const TnpqFont fonte = d1 ? d1->Font : TnpqFont();
  const int valor = LarguraEmColunas(TextoMaisLargo(kMascaraValor, FDigitosValor), fonte) + kTextColumnUnits;
  const int largo = LarguraEmColunas(TextoMaisLargo(kMascaraValor, FDigitosTotal), fonte) + kTextColumnUnits;
  const int razao = LarguraEmColunas(TextoMaisLargo(kMascaraValor, FDigitosRazao), p1 ? p1->Font : fonte) +
                    kTextColumnUnits;
  const int var = variacao ? razao : 0;
  const int bloco = valor + var;
  const int media = variacao ? valor : 0;
  const int total = FImpTotal ? largo : 0;
  const int extras = total + (FImpPercent ? razao : 0);
  const int descrLeft = FImpContaCtb ? 96 : 54;
  PosicionarConta(FImpContaCtb ? 72 : 30, descrLeft, kDescrMinima, FImpContaCtb);
  auto cabe = [&](int meses, int largura) {
    return descrLeft + kDescrMinima + kTextColumnUnits + media + meses * bloco + extras <= largura;
  };
  const int pedidos = FMax_Col;
  int meses = std::min(FMax_Col, variacao ? 6 : 12);
  const int largura = !variacao && cabe(std::min(meses, std::max(FIntervalo, 1)), LarguraRetrato())
                          ? LarguraRetrato()
                          : LarguraPaisagem();
  while (meses > 1 && !cabe(meses, largura)) --meses;
  FMax_Col = meses;
  // Fewer months a line than asked, where the period has more: the notice
  // says how many fit.
  if (meses < std::min(pedidos, FIntervalo))
    Report->MsgMensagem(1, std::string(meses == 1 ? "Cabe 1 mês" : "Cabem " + IntToStr(meses) + " meses") +
                               " por linha" + (variacao ? " com a variação" : "") + ": " +
                               ParametroCitado(Report->GetParams(), "pMax_Col") + " foi reduzido a " +
                               IntToStr(meses) + ".");
  const int n = std::max(1, std::min(FIntervalo, FMax_Col));
  const int x0 = largura - n * bloco - extras;
  for (const char* nome : {"pDescrConta", "pCabDescrConta"})
    LarguraLabel(nome, x0 - media - kTextColumnUnits - descrLeft);
  for (const char* nome : {"DReceitaTotalMedia", "CReceitaTotalMedia"}) {
    PosicaoLabel(nome, x0 - media);
    LarguraLabel(nome, valor);
  }
  for (int k = 1; k <= 12; ++k) {
    const int left = x0 + (k - 1) * bloco;
    PosicaoColuna(k, left);
    for (const char* pre : {"C", "D"}) LarguraLabel(Col(pre, k), valor);
    VisibilidadeColuna(k, k <= n);
    if (k > 6) continue;
    for (const char* pre : {"PercC", "PercD"}) {
      PosicaoLabel(Col(pre, k), left + valor);
      LarguraLabel(Col(pre, k), std::max(var, 1));
      VisibilidadeLabel(Col(pre, k), variacao && k <= n);
    }
  }
  PosicaoColuna(13, x0 + n * bloco);
  PosicaoColuna(14, x0 + n * bloco + total);
  for (const char* pre : {"C", "D"}) {
    LarguraLabel(Col(pre, 13), largo);
    LarguraLabel(Col(pre, 14), razao);
  }
  VisibilidadeColuna(13, FImpTotal);
  VisibilidadeColuna(14, FImpPercent);
}

// ---- run ----------------------------------------------------------------------

void TnRptMonthlyTracking::CriarDMSaldos() {
  FDM.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  auto item = [&](const char* n, const std::string& v) { FDM->Param(n)->SetValue(v); };
  item("pCodigoEstab", FCodEstab);
  item("pContaCtb", "");
  item("pClassifConta", "");
  item("pCodigoHistCtb", "");
  item("pDataInicial", DateToStr(FDataInicial));
  item("pDataFinal", DateToStr(FDataFinal));
  item("pCodigoMoeda", "0");
  item("pFiltroOrigemLcto", FCodigoOrigLctoCtb);
  item("pRelacionarEstab", "0");
  item("pTipoAgruparData", "2");
  item("pTotalizarSintetica", "1");
  item("pConsiderarFiltroLctoCtb", "1");
  item("pReferReport", Report->HandleText());
  item("pCodigoIdioma", FCodigoIdioma);
}

void TnRptMonthlyTracking::CriarCdsDados() {
  if (FTipoRel != 2) return;
  cdsDados = std::make_unique<TnClientDataSet>();
  TFieldDefs& d = cdsDados->FieldDefs();
  d.Add("CODIGOEMPRESA", ftInteger);
  d.Add("CONTACTB", ftString, 30);
  d.Add("TIPOCONTA", ftString, 1);
  d.Add("DESCRCONTA", ftString, 100);
  for (int k = 1; k <= ColunasExportadas(); ++k) {
    d.Add(Col("PERIODO", k), ftString, 30);
    if (FGerarPercVariacao) d.Add(Col("PERCPERIODO", k), ftString, 30);
  }
  if (FGerarPercVariacao) d.Add("RECEITATOTALMEDIA", ftString, 30);
  cdsDados->CreateDataSet();
  cdsDados->SetLogChanges(false);
  FIncluiuRegistroDadosCabecalho = false;
}

void TnRptMonthlyTracking::Liberar() {
  FDM.reset();
  FCdsSaldoCtb = nullptr;
  FCabecalho.reset();
  FClone.reset();
  FPivo.reset();
  FPivos.clear();
  FTotais.Limpar();
}

void TnRptMonthlyTracking::ImprimirInterno() {
  // 1-2. No company, or no valid period: nothing at all.
  if (!DataSet) return;
  DataSet->First();
  if (DataSet->Eof()) return;
  CarregarParametros();
  if (FDataInicial == 0 || FDataFinal == 0 || FDataInicial > FDataFinal) return;
  // The page set-up of this run, unless the form installed it already.
  if (!Report->HasOnPageSetup()) Report->SetOnPageSetup(this, [this](TObject*) { ConfigurarPagina(); });

  // 3. Section handlers and messages.
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };
  Report->OnBeforeSection = [this](TObject*, int s) { DoBeforeSection(s); };
  auto final = [this](bool normal) {
    Report->OnAfterSection = nullptr;
    Report->OnBeforeSection = nullptr;
    Liberar();
    if (FTipoRel != 2) return;
    if (normal) {
      balancetes::TransferirDados(DataSet, cdsDados);
    } else {
      try {
        balancetes::TransferirDados(DataSet, cdsDados);
      } catch (...) {
      }
    }
  };
  try {
    Report->MsgConfigurar({"Mensagem"});
    // 4. User line.
    balancetes::ConfigurarUsuario(Report);
    // 5-7. Header object, value kind, captions and months.
    FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, FInclLivroFol, FImpIndiv, FFrenteVerso,
                                                        FImpFolhaInicial, VarArrayOf({14, 14}), -1, FNumeroFolha,
                                                        FNumeroLivro, FCodEstab, "", false);
    Par("pTipoMovim", ac::TextoTipoMovim(FListar));
    FTitulosCabecalho[0] = "Conta";
    FTitulosCabecalho[1] = "S";
    FTitulosCabecalho[2] = FImpClassif ? "Classificação" : "Descrição";
    FIntervalo = Zhsfuncoes_u::MonthsBetween(FDataInicial, FDataFinal);
    FIntervaloDatas.clear();
    for (int k = 0; k < FIntervalo; ++k) FIntervaloDatas.push_back(IncMonth(StartOfTheMonth(FDataInicial), k));
    // 8. Provider, filters in force.
    CriarDMSaldos();
    if (!FCodigoOrigLctoCtb.empty() || Nctbsfuncoes_u::FiltroLctoCtbAtivo(FDataFinal))
      Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
    // 9. Every company's pivot, read before anything prints: the columns
    // are as wide as the run's widest figure asks.
    FCdsSaldoCtb = FDM->ClientDataSet();
    FPivos.clear();
    for (; !DataSet->Eof(); DataSet->Next()) FPivos.push_back(LerEmpresa());
    MedirFiguras();
    // 10. Layout, export table.
    PosicionarColunas();
    CriarCdsDados();
    // 11. The companies.
    DataSet->First();
    for (std::size_t i = 0; !DataSet->Eof() && i < FPivos.size(); ++i) {
      ImprimirEmpresa(std::move(FPivos[i]));
      DataSet->Next();
      if (!DataSet->Eof()) Report->SetCSLIsPageEnd(true);
    }
  } catch (...) {
    final(false);
    throw;
  }
  final(true);
}

// The pivot of the company at the main query's row, its totals and
// percentages computed; null when a cancel in the provider cut its
// balances short (they would print wrong figures: the company is passed
// over and the run goes on).
std::unique_ptr<ac::TPivo> TnRptMonthlyTracking::LerEmpresa() {
  const int empresa = DataSet->FieldByName("CODIGOEMPRESA")->AsInteger();
  FDM->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
  FDM->Executar();
  if (FDM->Interrompido) return nullptr;
  TnClientDataSet* r = FCdsSaldoCtb;
  if (!FImpSaldoZero) FClone.reset(Nutildb::CloneCDS(r));
  if (FImpSintetica) Nrwutilapp::ImprimirSinteticas(r);
  ac::FiltrarSaldos(r, ac::MontarFiltroContas(FContasCtb, FClassifInc, FClassifExc));
  auto pivo = std::make_unique<ac::TPivo>(FIntervalo);
  r->SetIndexFieldNames("CLASSIFCONTA;TIPOCONTA;CONTACTB");
  int y0, m0, d0;
  DecodeDate(FDataInicial, y0, m0, d0);
  TField* fData = r->FieldByName("DATASALDO");
  // A row whose month lies outside the period has no column and is passed over.
  pivo->Preencher(r, FCampoImprimir, FImpSaldoZero, FClone.get(), [&](TnClientDataSet*) {
    int y, m, d;
    DecodeDate(fData->AsDateTime(), y, m, d);
    return (y * 12 + m) - (y0 * 12 + m0);
  });
  pivo->Ordenar();
  CalcularTotalPercentual(*pivo, empresa);
  return pivo;
}

// The digits of the widest figure each kind of column prints in the run,
// from the pivots in memory: the months of every line within the level
// limit (accounts and totals below), the total and percentage of an
// account when printed, and with the variation an analytic account's
// average and variations.
void TnRptMonthlyTracking::MedirFiguras() {
  TDigitosMaximos valor(kDigitosValor), total(kDigitosTotal), razao(kDigitosRazao);
  for (const std::unique_ptr<ac::TPivo>& p : FPivos) {
    if (!p) continue;
    for (const ac::TLinhaPivo& l : p->Linhas()) {
      if (FNivel > 0 && Zhsfuncoes_u::QtdNiveis(l.Classif) > FNivel) continue;
      for (int m = 0; m < FIntervalo; ++m) valor.Incluir(l.Valores[std::size_t(m)]);
      if (FImpTotal) total.Incluir(l.TotalImpresso);
      if (FImpPercent) razao.Incluir(l.Percent);
      if (!FGerarPercVariacao || l.Tipo != 2) continue;
      valor.Incluir(l.Media);
      for (int m = 0; m < FIntervalo; ++m) {
        const double x = ac::CalcularVariacao(l.Valores[std::size_t(m)], l.Media);
        if (VariacaoCabe(x)) razao.Incluir(x);
      }
    }
  }
  FDigitosValor = valor.Digitos();
  FDigitosTotal = total.Digitos();
  FDigitosRazao = razao.Digitos();
}

void TnRptMonthlyTracking::ImprimirEmpresa(std::unique_ptr<ac::TPivo> pivo) {
  const int empresa = DataSet->FieldByName("CODIGOEMPRESA")->AsInteger();
  Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
  FCabecalho->Executar(empresa);
  if (!pivo) return;
  FPivo = std::move(pivo);
  FTotais.Limpar();
  if (FTotalEmBaixo)
    for (const ac::TLinhaPivo& l : FPivo->Linhas())
      if (l.Tipo == 1 && (FNivel <= 0 || Zhsfuncoes_u::QtdNiveis(l.Classif) <= FNivel)) FTotais.Incluir(l);
  ImprimirLinhas();
  ImprimirAssinaturas();
}

// Each line's total of the months and its percentage of its group's. The
// debits, credits or movement of the months add up; balances do not: a
// month's balance already holds the months before it, so the total of a
// line of balances is its last month's, the balance at the period's end.
// The total is taken in cents, so that it prints exact; beyond what an
// amount column holds (the movement of many months of the largest
// accounts) it is refused before anything prints, naming the account. The
// percentage divides that whole-cents total and the monthly average the
// months' whole-cents sum, so months that cancel out total and average
// exactly 0, and a percentage of such a group, or a variation against such
// an average, is 0.
void TnRptMonthlyTracking::CalcularTotalPercentual(ac::TPivo& pivo, int empresa) {
  const int de = FImpTotal || FGerarPercVariacao ? 0 : FIntervalo - 1;
  const bool saldos = FListar == 1;
  double ref = 0;
  std::string k;
  for (ac::TLinhaPivo& l : pivo.Linhas()) {
    auto onde = [&] {
      return "acompanhamento mensal da empresa " + IntToStr(empresa) + ", conta " + FloatToStr(l.Conta) +
             ", total dos meses";
    };
    int64_t soma = 0;
    for (int m = std::max(0, de); m < FIntervalo; ++m)
      SomarCentavos(soma, ValorEmCentavos(l.Valores[std::size_t(m)], onde), onde);
    const int64_t total = saldos ? ValorEmCentavos(l.Valores[std::size_t(FIntervalo - 1)], onde) : soma;
    if (FImpTotal) ConferirSoma(total, onde);
    l.TotalImpresso = double(total) / 100.0;
    l.Media = double(soma) / (100.0 * FIntervalo);
    const std::string g = Nrwutilapp::PegarGrupoClassif(l.Classif);
    if (g != k) {
      ref = l.TotalImpresso;
      k = l.Classif;
    }
    l.Percent = ref != 0 ? l.TotalImpresso / ref * 100 : 0;
  }
}

// ---- lines ----------------------------------------------------------------------

void TnRptMonthlyTracking::LimparLinha() {
  for (const char* n : {"pConta", "pTipoConta", "pDescrConta"}) Par(n, "");
  FDescrExportacao.clear();
  if (FTipoRel == 2) Par("DReceitaTotalMedia", "");
}

// The description of an account or total line, its indentation kept (the
// export shows it so).
void TnRptMonthlyTracking::DefinirDescricao(const std::string& texto) {
  FDescrExportacao = texto;
  FDescr.Definir(Report, texto);
}

// Puts the next part of the description into "pDescrConta" for the line
// about to print: one part, or on the account's last line every part left
// (the line grows by them).
void TnRptMonthlyTracking::DescricaoDaLinha(bool ultima) { Par("pDescrConta", FDescr.Proxima(ultima)); }

void TnRptMonthlyTracking::LimparValores() {
  for (int k = 1; k <= FMax_Col; ++k) {
    Par(Col("D", k), "");
    if (FTipoRel == 2) Par(Col("PercD", k), "");
  }
  Par("D13", "");
  Par("D14", "");
}

void TnRptMonthlyTracking::FormatarPercentualVariacao(double v, double media, int col) {
  if (FTipoRel != 2) return;
  const double x = ac::CalcularVariacao(v, media);
  const bool cabe = VariacaoCabe(x);
  Par(Col("PercD", col), cabe ? FormatFloat(kMascaraValor, x) : "");
  if (TnpqLabel* l = Report->LabelByName(Col("PercD", col)))
    l->Font.Color = cabe ? ac::CorVariacao(x, FPercVariacao) : ac::kCorVariacaoNormal;
}

// The month amounts of a line (and, for an account, its variations, total
// and percentage), one section 8 per "pMax_Col" months.
void TnRptMonthlyTracking::ImprimirValores(const ac::TLinhaPivo& l, bool conta) {
  // An account's lines stay together: when they do not fit in the room
  // left, they start the next page (the description's further parts add
  // rows of their own to the last line).
  const int linhas = (FIntervalo + FMax_Col - 1) / FMax_Col;
  if (linhas > 1) {
    const int extras = std::max(0, int(FDescr.Partes()) - linhas);
    if (Report->AlturaAtual(8) * linhas + extras * 14 > Report->RemainingHeight()) Report->SetCSLIsPageEnd(true);
  }
  int col = 1;
  for (int m = 1; m <= FIntervalo; ++m) {
    const double v = l.Valores[std::size_t(m - 1)];
    FormatarValorColuna(v, col);
    if (conta && l.Tipo == 2) FormatarPercentualVariacao(v, l.Media, col);
    ++col;
    if (col > FMax_Col || m == FIntervalo) {
      if (conta && m == FIntervalo) {
        Par("D13", FImpTotal ? FormatFloat(kMascaraValor, l.TotalImpresso) : "");
        Par("D14", FImpPercent ? FormatFloat(kMascaraPercentual, l.Percent) : "");
      }
      DescricaoDaLinha(m == FIntervalo);
      RepPrintSection(8);
      LimparLinha();
      col = 1;
      LimparValores();
    }
  }
}

void TnRptMonthlyTracking::ImprimirTotal(const ac::TLinhaPivo& l, bool primeira) {
  if (!primeira) RepPrintSection(9);
  DefinirDescricao(ac::DescricaoTotal(l.Classif, l.Descr));
  ImprimirValores(l, false);
}

void TnRptMonthlyTracking::ImprimirLinhas() {
  std::vector<ac::TLinhaPivo>& linhas = FPivo->Linhas();
  const int total = int(linhas.size());
  std::string g;
  auto grupo = [](const ac::TLinhaPivo& l) { return Trim(Nrwutilapp::PegarGrupoClassif(l.Classif)); };
  auto totais = [&](std::size_t proxima) {
    if (!FTotalEmBaixo) return;
    if (FTipoRel == 2) {
      for (int k = 1; k <= FMax_Col; ++k) Par(Col("PercD", k), "");
      Par("DReceitaTotalMedia", "");
    }
    FTotais.AposLinha(linhas[proxima - 1], proxima < linhas.size() ? &linhas[proxima] : nullptr,
                      [&](const ac::TLinhaPivo& t, bool primeira) { ImprimirTotal(t, primeira); });
  };
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const ac::TLinhaPivo& l = linhas[i];
    Report->CSLShowProgress(int(i) + 1, total);  // a cancel is not consulted: the run goes on
    // Rows below the level limit print nothing; the totals of a subtree still
    // print where it ends.
    if (FNivel > 0 && Zhsfuncoes_u::QtdNiveis(l.Classif) > FNivel) {
      if (FQuebraGrupo) g = grupo(l);
      totais(i + 1);
      if (FQuebraGrupo && i + 1 < linhas.size() && grupo(linhas[i + 1]) != g) Report->SetCSLIsPageEnd(true);
      continue;
    }
    LimparLinha();
    LimparValores();
    Par("pConta", FloatToStr(l.Conta));
    if (l.Tipo == 1) {
      Par("pTipoConta", "S");
      if (FPularLinha) RepPrintSection(9);
    }
    DefinirDescricao(ac::DescricaoConta(l.Classif, l.Descr, FImpClassif));
    if (l.Tipo == 2 && FTipoRel == 2) Par("DReceitaTotalMedia", FormatFloat(kMascaraValor, l.Media));
    if (FTotalEmBaixo && l.Tipo == 1) {
      DescricaoDaLinha(true);
      RepPrintSection(8);
    } else
      ImprimirValores(l, true);
    if (FQuebraGrupo) g = grupo(l);
    totais(i + 1);
    if (FQuebraGrupo && i + 1 < linhas.size() && grupo(linhas[i + 1]) != g) Report->SetCSLIsPageEnd(true);
  }
}

void TnRptMonthlyTracking::ImprimirAssinaturas() {
  ac::ImprimirAssinaturas(Report, DataSet->FieldByName("CODIGOEMPRESA")->AsInteger(),
                          DataSet->FieldByName("NOMEEMPRESA")->AsString(), FAssinSocio, FAssinCont, FDataFinal, false,
                          FCodigoCont);
}

void TnRptMonthlyTracking::ImprimirCabecalhoColunas() {
  if (FCabecalho) FCabecalho->ImpressaoCabecalho();
  for (int k = 1; k <= FMax_Col; ++k) {
    Par(Col("C", k), "");
    if (FTipoRel == 2) Par(Col("PercC", k), "");
  }
  auto titulos = [&](bool com) {
    Par("pCabContaCtb", com ? FTitulosCabecalho[0] : "");
    Par("pCabTipoConta", com ? FTitulosCabecalho[1] : "");
    Par("pCabDescrConta", com ? FTitulosCabecalho[2] : "");
    if (FTipoRel == 2) Par("CReceitaTotalMedia", com ? "Rec.Tot.Média" : "");
  };
  titulos(true);
  Par("C13", FImpTotal ? "Total" : "");
  Par("C14", FImpPercent ? "Perc." : "");
  int col = 1;
  for (int i = 1; i <= FIntervalo; ++i) {
    Par(Col("C", col), FormatDateTime("mm/yyyy", FIntervaloDatas[std::size_t(i - 1)]));
    if (FTipoRel == 2) Par(Col("PercC", col), i <= FMax_Col ? "%" : "");
    ++col;
    if (col > FMax_Col || i == FIntervalo) {
      IncluirRegistroCabecalho();
      RepPrintSection(11);
      titulos(false);
      col = 1;
      for (int k = 1; k <= FMax_Col; ++k) {
        Par(Col("C", k), "");
        if (FTipoRel == 2) Par(Col("PercC", k), "");
      }
    }
  }
  RepPrintSection(10);
  if (FTipoRel == 2) FIncluiuRegistroDadosCabecalho = true;
}

// ---- export table ---------------------------------------------------------------

std::string TnRptMonthlyTracking::FormatarValorExportacao(std::string t) {
  std::string out;
  for (char c : t) {
    if (c == '(') out += '-';
    else if (c != ')') out += c;
  }
  return out;
}

void TnRptMonthlyTracking::IncluirRegistroCabecalho() {
  if (FTipoRel != 2 || !cdsDados || FIncluiuRegistroDadosCabecalho) return;
  cdsDados->Append();
  cdsDados->FieldByName("CODIGOEMPRESA")->SetAsInteger(DataSet->FieldByName("CODIGOEMPRESA")->AsInteger());
  cdsDados->FieldByName("CONTACTB")->SetAsString(Par("pCabContaCtb"));
  cdsDados->FieldByName("TIPOCONTA")->SetAsString(Par("pCabTipoConta"));
  cdsDados->FieldByName("DESCRCONTA")->SetAsString(Nutil::LimparAcentuacao(Par("pCabDescrConta")));
  for (int k = 1; k <= ColunasExportadas(); ++k) {
    cdsDados->FieldByName(Col("PERIODO", k))->SetAsString(Par(Col("C", k)));
    if (FGerarPercVariacao) cdsDados->FieldByName(Col("PERCPERIODO", k))->SetAsString(Par(Col("PercC", k)));
  }
  if (FGerarPercVariacao)
    cdsDados->FieldByName("RECEITATOTALMEDIA")->SetAsString(Nutil::LimparAcentuacao(Par("CReceitaTotalMedia")));
  cdsDados->Post();
}

void TnRptMonthlyTracking::IncluirRegistroDados(bool branco) {
  cdsDados->Append();
  if (!branco) {
    cdsDados->FieldByName("CODIGOEMPRESA")->SetAsInteger(DataSet->FieldByName("CODIGOEMPRESA")->AsInteger());
    cdsDados->FieldByName("CONTACTB")->SetAsString(Par("pConta"));
    cdsDados->FieldByName("TIPOCONTA")->SetAsString(Par("pTipoConta"));
    cdsDados->FieldByName("DESCRCONTA")->SetAsString(Nutil::LimparAcentuacao(FDescrExportacao));
    for (int k = 1; k <= ColunasExportadas(); ++k) {
      cdsDados->FieldByName(Col("PERIODO", k))->SetAsString(FormatarValorExportacao(Par(Col("D", k))));
      if (FGerarPercVariacao)
        cdsDados->FieldByName(Col("PERCPERIODO", k))->SetAsString(FormatarValorExportacao(Par(Col("PercD", k))));
    }
    if (FGerarPercVariacao)
      cdsDados->FieldByName("RECEITATOTALMEDIA")->SetAsString(FormatarValorExportacao(Par("DReceitaTotalMedia")));
  }
  cdsDados->Post();
}

NRW_MAIN_BLOCK(TnRptMonthlyTracking)
