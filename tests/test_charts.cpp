// Charts: the chart object of a definition (series modelled on the first,
// automatic colours, the copy the print log keeps), its drawing and its text
// table, and the two chart reports printed through the host: the monthly
// tracking chart and the branch account comparison, on a hand-checked
// fixture whose figures the tests also take from the entries by plain SQL.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/providers/gerarsaldoctbindividual.h"
#include "host/output/chart_drawing.h"
#include "host/output/chart_output.h"
#include "host/output/fontmetrics.h"
#include "host/report/definition.h"
#include "host/report/report.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Company 1, branches 1 Matriz, 2 Filial Sul, 3 Filial Norte; 2024:
//   01/01 b1 Caixa D / Vendas C 100     01/20 b2 Caixa D / Vendas C 50
//   02/10 b1 Banco D / Caixa C 30       02/15 b3 Caixa D / Vendas C 70
//   03/03 b1 Estoques D / Banco C 20    03/09 b2 Banco D / Vendas C 40
// Movement (debits - credits) by month: Caixa 150, 40, 0; Banco 0, 30, 20;
// Estoques 0, 0, 20 (first moved in March); 1.1 Circulante 150, 70, 40.
// Company 2, branches 1 Sede Beta and 5 Loja Centro: Banco Beta D / Receita
// C 70 (b1) and 30 (b5) in January.
const char* kFixture = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda'), (2, 'Beta Comércio S.A.');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values
  (1, 1, 'Matriz', '11222333000181', 2, 'SP'), (1, 2, 'Filial Sul', '11222333000262', 2, 'SP'),
  (1, 3, 'Filial Norte', '11222333000343', 2, 'SP'), (2, 1, 'Sede Beta', '12345678909', 1, 'AL'),
  (2, 5, 'Loja Centro', '12345678909', 1, 'AL');
insert into CFGPLANOESPEC (CODIGOEMPRESA, TIPOGRUPO1, TIPOGRUPO3, NATURGRUPO1, NATURGRUPO3) values
  (1, 1, 3, 1, -1), (2, 1, 3, 1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA) values
  (1, 1, '1', 'ATIVO', 1, 1, 1), (1, 11, '1.1', 'CIRCULANTE', 1, 1, 1), (1, 111, '1.1.01', 'Caixa', 2, 1, 1),
  (1, 112, '1.1.02', 'Banco', 2, 1, 1), (1, 113, '1.1.03', 'Estoques', 2, 1, 1),
  (1, 3, '3', 'RECEITAS', 1, -1, 1), (1, 311, '3.1.01', 'Vendas', 2, -1, 1),
  (2, 1, '1', 'ATIVO', 1, 1, 1), (2, 11, '1.1.01', 'Banco Beta', 2, 1, 1), (2, 31, '3.1.01', 'Receita', 2, -1, 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (1, 1, 1, '2024-01-05', 111, 311, 100), (1, 2, 2, '2024-01-20', 111, 311, 50),
  (1, 3, 1, '2024-02-10', 112, 111, 30), (1, 4, 3, '2024-02-15', 111, 311, 70),
  (1, 5, 1, '2024-03-03', 113, 112, 20), (1, 6, 2, '2024-03-09', 112, 311, 40),
  (2, 1, 1, '2024-01-10', 11, 31, 70), (2, 2, 5, '2024-01-11', 11, 31, 30);
)SQL";

const TParams kTrimestre = {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}};

TParams Com(TParams base, const TParams& mais) {
  for (const auto& p : mais) base.push_back(p);
  return base;
}

// The chart objects printed, in order, with the page each is on.
struct TGraficoImpresso {
  int Pagina = 0;
  int NumeroPagina = 0;
  const TPrintObject* Objeto = nullptr;
  std::vector<const TChartSeries*> Ativas() const {
    std::vector<const TChartSeries*> out;
    for (const TChartSeries& s : Objeto->Chart->Series)
      if (s.Active) out.push_back(&s);
    return out;
  }
};

std::vector<TGraficoImpresso> Graficos(const TPrintLog& log) {
  std::vector<TGraficoImpresso> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections)
      for (const TPrintObject& o : s.Objects)
        if (o.Kind == "chart" && o.Chart) out.push_back({p.Index, p.PageNo, &o});
  return out;
}

// Debits, credits or movement of an account of a company within dates, from
// the entries (branch 0 = every branch).
double DoLancamento(const FixtureDb& db, const std::string& coluna, int empresa, int conta, const std::string& de,
                    const std::string& ate, int estab = 0) {
  auto conn = OpenConnection(db.Path);
  const std::string deb = "coalesce(sum(case when CONTACTBDEB = :c then VALORLCTOCTB end), 0)";
  const std::string cred = "coalesce(sum(case when CONTACTBCRED = :c then VALORLCTOCTB end), 0)";
  const std::string expr = coluna == "DEBITO" ? deb : coluna == "CREDITO" ? cred : deb + " - " + cred;
  auto q = conn->Query("select " + expr +
                           " from LCTOCTB where CODIGOEMPRESA = :e and DATALCTOCTB between :de and :ate"
                           " and (:estab = 0 or CODIGOESTAB = :estab)",
                       VarArrayOf({Variant(static_cast<long long>(conta)), Variant(static_cast<long long>(empresa)),
                                   Variant(de), Variant(ate), Variant(static_cast<long long>(estab))}));
  return q->Fields(0)->AsFloat();
}

class ChartReports : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Db = new FixtureDb({kFixture}); }
  static void TearDownTestSuite() {
    delete Db;
    Db = nullptr;
  }
  static inline FixtureDb* Db = nullptr;
};

// ---- the chart object --------------------------------------------------------

TEST(ChartObject, SeriesModelledOnTheFirstKeepTheirOwnColourAndTheLogKeepsACopy) {
  TReportDefinition def = TReportDefinition::LoadFromText(R"({
    "sections": [{"number": 9, "height": 300, "objects": [
      {"kind": "chart", "name": "Gráfico1", "width": 400, "height": 280, "title": ["Vendas"],
       "legend": "bottom", "series": [{"kind": "bar", "lineWidth": 3, "markers": false, "color": "#102030"}]}]}]})",
                                                          "teste");
  TnrwReport report(def);
  TnpqChart* chart = report.GraficoByName("Gráfico1");
  ASSERT_NE(chart, nullptr);
  ASSERT_EQ(chart->SeriesCount(), 1);
  TnpqSeries* primeira = chart->GetSeries(0);
  EXPECT_EQ(primeira->Kind, "bar");
  EXPECT_EQ(primeira->GetSeriesColor(), 0x102030u);
  EXPECT_EQ(chart->Legend, "bottom");

  std::set<uint32_t> cores{primeira->GetSeriesColor()};
  for (int i = 0; i < 5; ++i) {
    TnpqSeries* s = chart->AddSeries(primeira->Kind);
    const uint32_t cor = s->GetSeriesColor();
    s->AssignFormat(*primeira);
    s->SetSeriesColor(cor);
    EXPECT_EQ(s->Kind, "bar");
    EXPECT_EQ(s->LineWidth, 3);
    EXPECT_FALSE(s->Markers);
    EXPECT_TRUE(cores.insert(cor).second) << "colour repeated: " << cor;
    s->SetTitle("Série " + std::to_string(i));
    s->Add(i * 10.0, "rótulo");
  }
  primeira->Add(1, "a");
  report.RepPrintSection(9);
  // Changes after printing do not reach the page already printed.
  chart->GetSeries(1)->Clear();
  chart->GetSeries(2)->Active = false;
  chart->ReiniciarSeries();
  EXPECT_EQ(chart->SeriesCount(), 1);
  EXPECT_EQ(chart->GetSeries(0)->Count(), 0);
  EXPECT_TRUE(chart->GetSeries(0)->Active);
  report.Finish();
  ASSERT_EQ(report.Log().Pages.size(), 1u);
  const TPrintObject& impresso = report.Log().Pages[0].Sections[0].Objects[0];
  ASSERT_TRUE(impresso.Chart);
  ASSERT_EQ(impresso.Chart->Series.size(), 6u);
  EXPECT_EQ(impresso.Chart->Series[1].Values, std::vector<double>{0});
  EXPECT_TRUE(impresso.Chart->Series[2].Active);
  EXPECT_EQ(impresso.Chart->Title, std::vector<std::string>{"Vendas"});
  EXPECT_THROW(chart->GetSeries(3), Exception);
}

TEST(ChartObject, DefinitionErrorsNameThePlace) {
  for (const char* json : {R"({"sections": [{"number": 1, "objects": [{"kind": "chart", "series": [{"kind": "pie"}]}]}]})",
                           R"({"sections": [{"number": 1, "objects": [{"kind": "chart", "legend": "left"}]}]})",
                           R"({"sections": [{"number": 1, "objects": [{"kind": "chart", "title": 3}]}]})"}) {
    try {
      TReportDefinition::LoadFromText(json, "def.json");
      ADD_FAILURE() << json;
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find("sections[0].objects[0]"), std::string::npos) << e.what();
    }
  }
}

TEST(ChartObject, KeptCopiesAreIndependentAndInOrder) {
  TnClientDataSet t;
  t.FieldDefs().Add("CONTACTB", ftInteger);
  t.CreateDataSet();
  t.AppendRecord({Variant(1LL)});
  std::unique_ptr<Nutildb::TListaCDS> lista;
  Nutildb::ListCDSPegar(lista, &t, "3");
  t.AppendRecord({Variant(2LL)});
  Nutildb::ListCDSPegar(lista, &t, "1");
  ASSERT_TRUE(lista);
  ASSERT_EQ(lista->Count(), 2);
  EXPECT_EQ(lista->Chave(0), "3");
  EXPECT_EQ(lista->Item(0)->RecordCount(), 1);
  EXPECT_EQ(lista->Buscar("1")->RecordCount(), 2);
  t.EmptyDataSet();
  EXPECT_EQ(lista->Item(1)->RecordCount(), 2);
  Nutildb::ListCDSDestruir(lista.get());
  EXPECT_EQ(lista->Count(), 0);
  Nutildb::ListCDSDestruir(nullptr);
}

// ---- drawing and text --------------------------------------------------------

// The mean height (y, downwards) of the pixels of a colour in a band of columns.
double AlturaMedia(cairo_surface_t* s, uint32_t rgb, int x0, int x1) {
  const int stride = cairo_image_surface_get_stride(s), h = cairo_image_surface_get_height(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  double soma = 0;
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t px = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
      if (px == rgb) {
        soma += y;
        ++n;
      }
    }
  return n ? soma / n : -1;
}

std::vector<std::string> DesenharEmImagem(const TChartData& dados, cairo_surface_t* surface) {
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  std::vector<std::string> textos;
  DesenharGrafico(cr, dados, TPrintFont{}, 0, 0, 600, 400,
                  [&](const std::string& t, const TPrintFont&, double, double, double, int) { textos.push_back(t); });
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return textos;
}

TEST(ChartDrawing, LinesRiseAndFallWhereTheirValuesDoAndTheAxesAreLabelled) {
  TChartData dados;
  dados.Title = {"Movimento por mês"};
  dados.Series = {{"Sobe", 0xFF0000, {1000, 2000, 3000, 4000}, {"01/2024", "02/2024", "03/2024", "04/2024"}},
                  {"Desce", 0x0000FF, {4000, 3000, 2000, 1000}, {"01/2024", "02/2024", "03/2024", "04/2024"}},
                  {"Desligada", 0x00FF00, {9000, 9000, 9000, 9000}, {}}};
  dados.Series[0].Markers = dados.Series[1].Markers = false;
  dados.Series[2].Active = false;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 400);
  const std::vector<std::string> textos = DesenharEmImagem(dados, s);
  const double vermelhoEsq = AlturaMedia(s, 0xFF0000, 60, 200), vermelhoDir = AlturaMedia(s, 0xFF0000, 300, 420);
  const double azulEsq = AlturaMedia(s, 0x0000FF, 60, 200), azulDir = AlturaMedia(s, 0x0000FF, 300, 420);
  ASSERT_GT(vermelhoEsq, 0);
  ASSERT_GT(azulEsq, 0);
  EXPECT_GT(vermelhoEsq, vermelhoDir + 40) << "the rising series must go up (smaller y) to the right";
  EXPECT_LT(azulEsq, azulDir - 40);
  EXPECT_LT(AlturaMedia(s, 0x00FF00, 0, 600), 0) << "an inactive series is not drawn";
  cairo_surface_destroy(s);
  std::set<std::string> vistos(textos.begin(), textos.end());
  // Whole steps: the axis labels leave out the cents.
  for (const char* t : {"Movimento por mês", "01/2024", "04/2024", "Sobe", "Desce", "1.000", "4.000"})
    EXPECT_TRUE(vistos.count(t)) << t;
  EXPECT_FALSE(vistos.count("Desligada"));
}

TEST(ChartDrawing, ANegativeBarHangsBelowTheZeroLine) {
  TChartData dados;
  dados.Legend = "none";
  dados.Series = {{"Resultado", 0xFF0000, {-500, 500}, {"2023", "2024"}}};
  dados.Series[0].Kind = "bar";
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 400);
  DesenharEmImagem(dados, s);
  const double negativa = AlturaMedia(s, 0xFF0000, 60, 320), positiva = AlturaMedia(s, 0xFF0000, 340, 600);
  ASSERT_GT(negativa, 0);
  ASSERT_GT(positiva, 0);
  EXPECT_GT(negativa, positiva + 80);
  cairo_surface_destroy(s);
}

// Where the drawing puts each text: its inked box on the surface (the
// text's measure within the box it is given, turned with the drawing).
struct TTextoPosto {
  std::string Texto;
  double X0, Y0, X1, Y1;
};

std::vector<TTextoPosto> TextosPostos(const TChartData& dados, double largura, double altura) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(largura), int(altura));
  cairo_t* cr = cairo_create(s);
  std::vector<TTextoPosto> out;
  const TPrintFont fonte{};
  DesenharGrafico(cr, dados, fonte, 0, 0, largura, altura,
                  [&](const std::string& t, const TPrintFont& f, double x, double top, double w, int alinhamento) {
                    const double tw = MeasureTextWidth(t, f), lh = FontLineHeight(f);
                    const double x0 = alinhamento == taCenter ? x + (w - tw) / 2
                                      : alinhamento == taRightJustify ? x + w - tw
                                                                      : x;
                    double xs[2] = {x0, x0 + tw}, ys[2] = {top, top + lh};
                    TTextoPosto p{t, 1e9, 1e9, -1e9, -1e9};
                    for (double cx : xs)
                      for (double cy : ys) {
                        double dx = cx, dy = cy;
                        cairo_user_to_device(cr, &dx, &dy);
                        p.X0 = std::min(p.X0, dx), p.X1 = std::max(p.X1, dx);
                        p.Y0 = std::min(p.Y0, dy), p.Y1 = std::max(p.Y1, dy);
                      }
                    out.push_back(p);
                  });
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return out;
}

// Bars of one point each, a branch to a bar, each labelled with its number
// under the plot and its value written at its end (below the end of a bar
// under zero), as the branch comparison draws them: the lowest bar reaches
// the bottom of a round axis (-19.390,91 on an axis that would end at
// -20.000). No value overlaps a label under the plot, with the labels side
// by side or upright, and every value stays within the chart.
TEST(ChartDrawing, ValueMarksNeverOverlapTheLabelsUnderThePlot) {
  struct TCaso {
    const char* Nome;
    std::vector<double> Valores;
    std::vector<std::string> Rotulos;
    double Largura, Altura;
  };
  const TCaso casos[] = {
      {"deitados", {-19390.91, 8200.5, -3000, 12000}, {"1", "2", "3", "4"}, 600, 400},
      {"em pé", {-19390.91, 8200.5, -3000, 12000, -150, 40, -19999.99, 700},
       {"1 Matriz", "2 Filial Sul", "3 Filial Norte", "4 Loja", "5 Loja", "6 Depósito", "7 Centro", "8 Porto"}, 300, 260},
      {"só negativos", {-19390.91, -400, -10}, {"1", "2", "3"}, 500, 300},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TChartData dados;
    for (std::size_t i = 0; i < c.Valores.size(); ++i) {
      TChartSeries s;
      s.Title = "Estab. " + c.Rotulos[i];
      s.Color = 0x102030 + uint32_t(i) * 0x101010;
      s.Kind = "bar";
      s.Marks = true;
      s.Values = {c.Valores[i]};
      s.Labels = {c.Rotulos[i].substr(0, c.Rotulos[i].find(' '))};
      if (std::string(c.Nome) == "em pé") s.Labels = {c.Rotulos[i]};
      dados.Series.push_back(s);
    }
    const std::vector<TTextoPosto> textos = TextosPostos(dados, c.Largura, c.Altura);
    std::set<std::string> valores, rotulos;
    for (std::size_t i = 0; i < c.Valores.size(); ++i) {
      valores.insert(ValorGrafico(c.Valores[i]));
      rotulos.insert(dados.Series[i].Labels[0]);
    }
    int vistos = 0;
    for (const TTextoPosto& v : textos) {
      if (!valores.count(v.Texto)) continue;
      ++vistos;
      EXPECT_GE(v.Y0, 0) << v.Texto;
      EXPECT_LE(v.Y1, c.Altura) << v.Texto;
      for (const TTextoPosto& r : textos) {
        if (!rotulos.count(r.Texto) || r.Y0 < v.Y0) continue;  // only the labels under the plot
        const bool cruza = v.X0 < r.X1 && r.X0 < v.X1 && v.Y0 < r.Y1 && r.Y0 < v.Y1;
        EXPECT_FALSE(cruza) << v.Texto << " [" << v.X0 << "," << v.Y0 << " " << v.X1 << "," << v.Y1 << "] over " << r.Texto
                            << " [" << r.X0 << "," << r.Y0 << " " << r.X1 << "," << r.Y1 << "]";
      }
    }
    EXPECT_EQ(vistos, int(c.Valores.size()));
  }
}

TEST(ChartText, TheTableKeepsEveryFigureWithinItsColumns) {
  TChartData dados;
  dados.Title = {"Débito por mês"};
  for (int k = 0; k < 3; ++k) {
    TChartSeries s;
    s.Title = k == 2 ? "1.1.01.0001 Conta de descrição muito longa que não cabe na coluna dos títulos" : "Conta " +
                                                                                                          std::to_string(k);
    for (int m = 1; m <= 12; ++m) {
      s.Values.push_back(1234567.89 * (k + 1) + m);
      s.Labels.push_back(FormatFloat("00", m) + "/2024");
    }
    dados.Series.push_back(s);
  }
  const std::vector<std::string> linhas = LinhasTextoGrafico(dados, 80);
  std::string tudo;
  for (const std::string& l : linhas) {
    EXPECT_LE(Utf8Length(l), 80) << l;
    tudo += l + "\n";
  }
  for (int k = 0; k < 3; ++k)
    for (int m = 1; m <= 12; ++m) EXPECT_NE(tudo.find(ValorGrafico(1234567.89 * (k + 1) + m)), std::string::npos);
  for (const char* t : {"Débito por mês", "01/2024", "12/2024", "muito longa", "que não cabe na coluna dos títulos"})
    EXPECT_NE(tudo.find(t), std::string::npos) << t;
}

// ---- the monthly tracking chart ------------------------------------------------

TEST_F(ChartReports, MonthlyPointsAreEachMonthsMovementInTheOrderAccountsAppear) {
  TPrintResult r = Db->Print("nGphMonthlyTracking", Com(kTrimestre, {{"pCodigoEmpresa", "1"}, {"pListar", "3"},
                                                                    {"pClassifContaInc", "1.1"}, {"pLegenda", "1"}}));
  const std::vector<TGraficoImpresso> g = Graficos(r.Log);
  ASSERT_EQ(g.size(), 1u);
  const auto series = g[0].Ativas();
  ASSERT_EQ(series.size(), 4u);
  const std::map<std::string, std::vector<double>> esperado = {
      {"11", {150, 70, 40}}, {"111", {150, 40, 0}}, {"112", {0, 30, 20}}, {"113", {0, 0, 20}}};
  const std::vector<std::string> ordem = {"11", "111", "112", "113"};
  const std::vector<std::pair<std::string, std::string>> meses = {
      {"2024-01-01", "2024-01-31"}, {"2024-02-01", "2024-02-29"}, {"2024-03-01", "2024-03-31"}};
  for (std::size_t i = 0; i < series.size(); ++i) {
    EXPECT_EQ(series[i]->Title, ordem[i]);
    EXPECT_EQ(series[i]->Labels, (std::vector<std::string>{"01/2024", "02/2024", "03/2024"}));
    EXPECT_EQ(series[i]->Values, esperado.at(ordem[i])) << ordem[i];
    if (ordem[i] == "11") continue;
    for (std::size_t m = 0; m < meses.size(); ++m)
      EXPECT_DOUBLE_EQ(series[i]->Values[m],
                       DoLancamento(*Db, "MOVIMENTO", 1, std::stoi(ordem[i]), meses[m].first, meses[m].second));
  }
  EXPECT_EQ(g[0].Objeto->Chart->Title, std::vector<std::string>{"Movimento por mês"});
  EXPECT_TRUE(LayoutFaults(r.Log).empty());
}

TEST_F(ChartReports, SeriesBeyondAPageContinueOnTheNextWithTheFirstSwitchedOff) {
  TPrintResult r = Db->Print("nGphMonthlyTracking", Com(kTrimestre, {{"pCodigoEmpresa", "1"}, {"pListar", "1"},
                                                                    {"pQtdSeriesPag", "2"}, {"pLegenda", "3"}}));
  const std::vector<TGraficoImpresso> g = Graficos(r.Log);
  // Debits: 1 ATIVO, 1.1, Caixa, Banco, Estoques (3 RECEITAS and Vendas have none).
  ASSERT_EQ(g.size(), 3u);
  std::vector<std::string> titulos;
  for (std::size_t p = 0; p < g.size(); ++p) {
    EXPECT_EQ(g[p].Pagina, int(p) + 1);
    EXPECT_EQ(g[p].Objeto->Chart->Series[0].Active, p == 0) << "page " << p + 1;
    for (const TChartSeries* s : g[p].Ativas()) titulos.push_back(s->Title);
    EXPECT_EQ(g[p].Ativas().size(), p < 2 ? 2u : 1u);
  }
  EXPECT_EQ(titulos, (std::vector<std::string>{"1 ATIVO", "11 CIRCULANTE", "111 Caixa", "112 Banco", "113 Estoques"}));
  const TChartSeries* estoques = g[2].Ativas()[0];
  EXPECT_EQ(estoques->Values, (std::vector<double>{0, 0, 20}));
}

TEST_F(ChartReports, LegendByCodeDescriptionOrBoth) {
  for (const auto& [legenda, titulo] : std::vector<std::pair<std::string, std::string>>{
           {"1", "111"}, {"2", "Caixa"}, {"3", "111 Caixa"}, {"9", "111 Caixa"}}) {
    TPrintResult r = Db->Print("nGphMonthlyTracking", Com(kTrimestre, {{"pCodigoEmpresa", "1"}, {"pContaCtb", "111"},
                                                                      {"pLegenda", legenda}}));
    const std::vector<TGraficoImpresso> g = Graficos(r.Log);
    ASSERT_EQ(g.size(), 1u);
    ASSERT_EQ(g[0].Ativas().size(), 1u);
    EXPECT_EQ(g[0].Ativas()[0]->Title, titulo) << legenda;
  }
}

TEST_F(ChartReports, EachCompanyHasItsOwnChartPagesAndSignatures) {
  TPrintResult r =
      Db->Print("nGphMonthlyTracking", Com(kTrimestre, {{"pListar", "1"}, {"pAssinSocio", "1"}, {"pLegenda", "1"}}));
  const std::vector<TGraficoImpresso> g = Graficos(r.Log);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[1].NumeroPagina, 1);
  std::set<std::string> segunda;
  for (const TChartSeries* s : g[1].Ativas()) segunda.insert(s->Title);
  EXPECT_EQ(segunda, (std::set<std::string>{"1", "11"}));
  // No partner is registered: one notice per company, the run goes on.
  int avisos = 0;
  for (const TPrintMessage& m : r.Log.Messages)
    if (m.Text.rfind("Empresa: 0001 Alfa", 0) == 0 || m.Text.rfind("Empresa: 0002 Beta", 0) == 0) ++avisos;
  EXPECT_EQ(avisos, 2);
}

TEST_F(ChartReports, WrongValuesStopBeforePrinting) {
  for (const TParams& p : {Com(kTrimestre, {{"pListar", "5"}}),
                           TParams{{"pDataInicial", "01/04/2024"}, {"pDataFinal", "31/03/2024"}}}) {
    try {
      Db->Print("nGphMonthlyTracking", p);
      ADD_FAILURE() << "printed";
    } catch (const Exception& e) {
      const std::string msg = e.what();
      EXPECT_TRUE(msg.find("pListar") != std::string::npos || msg.find("data final") != std::string::npos) << msg;
    }
  }
}

TEST_F(ChartReports, TheChartIsDrawnInThePdfAndListedInTheText) {
  TempDir dir;
  const std::string pdf = dir / "grafico.pdf", txt = dir / "grafico.txt";
  for (const std::string& out : {pdf, txt}) {
    CmdResult r = RunCmd(Quote(Nrw()) + " print nGphMonthlyTracking --db " + Quote(Db->Path) +
                         " -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/03/2024 -p pListar=3" +
                         " -p pClassifContaInc=1.1 -o " + Quote(out));
    ASSERT_EQ(r.Status, 0) << r.Out + r.Err;
  }
  const std::string texto = ReadFile(txt);
  for (const char* t : {"Movimento por mês", "01/2024", "03/2024", "150,00", "70,00", "40,00"})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
  if (RunCmd("command -v pdftotext").Status != 0) GTEST_SKIP() << "pdftotext is not installed";
  CmdResult t = RunCmd("pdftotext -layout " + Quote(pdf) + " -");
  for (const char* s : {"Movimento por mês", "01/2024", "03/2024", "111 Caixa", "113 Estoques"})
    EXPECT_NE(t.Out.find(s), std::string::npos) << s << "\n" << t.Out;
}

// ---- the branch account comparison ---------------------------------------------

TEST_F(ChartReports, BranchSeriesAddUpToTheCompanyAndZeroBranchesAreLeftOut) {
  TPrintResult r = Db->Print("nRptBranchAccountComparison",
                             Com(kTrimestre, {{"pCodigoEmpresa", "1"}, {"pListar", "2"}}));
  const std::vector<TGraficoImpresso> g = Graficos(r.Log);
  std::map<std::string, const TGraficoImpresso*> porConta;
  for (const TGraficoImpresso& x : g) porConta[x.Objeto->Chart->Title.at(0)] = &x;
  ASSERT_TRUE(porConta.count("111   1.1.01   Caixa"));
  ASSERT_TRUE(porConta.count("112   1.1.02   Banco"));
  const std::map<int, std::string> nomes = {{1, "1 Matriz"}, {2, "2 Filial Sul"}, {3, "3 Filial Norte"}};
  for (int conta : {111, 112, 113}) {
    const TGraficoImpresso* x = nullptr;
    for (const auto& [titulo, grafico] : porConta)
      if (titulo.rfind(std::to_string(conta) + " ", 0) == 0) x = grafico;
    ASSERT_NE(x, nullptr) << conta;
    double soma = 0;
    std::set<std::string> vistos;
    for (const TChartSeries* s : x->Ativas()) {
      if (s->Values.empty()) continue;
      ASSERT_EQ(s->Values.size(), 1u);
      const int estab = std::stoi(s->Labels[0]);
      EXPECT_EQ(s->Title, nomes.at(estab));
      EXPECT_DOUBLE_EQ(s->Values[0], DoLancamento(*Db, "DEBITO", 1, conta, "2024-01-01", "2024-03-31", estab));
      EXPECT_NE(s->Values[0], 0) << "a branch without debits is left out";
      vistos.insert(s->Title);
      soma += s->Values[0];
    }
    EXPECT_DOUBLE_EQ(soma, DoLancamento(*Db, "DEBITO", 1, conta, "2024-01-01", "2024-03-31")) << conta;
    if (conta == 112) {
      EXPECT_EQ(vistos, (std::set<std::string>{"1 Matriz", "2 Filial Sul"}));
    }
  }
  EXPECT_TRUE(LayoutFaults(r.Log).empty());
}

TEST_F(ChartReports, TitlesWithoutClassificationAndEachCompanyNamesItsBranches) {
  TPrintResult r = Db->Print("nRptBranchAccountComparison",
                             Com(kTrimestre, {{"pListar", "4"}, {"pIncluiClassif", "0"}, {"pImpSaldoZero", "1"}}));
  const std::vector<TGraficoImpresso> g = Graficos(r.Log);
  bool caixa = false, beta = false;
  int paginaBeta = 0;
  for (const TGraficoImpresso& x : g) {
    const std::string& titulo = x.Objeto->Chart->Title.at(0);
    if (titulo == "111      Caixa") caixa = true;
    if (titulo == "11      Banco Beta") {
      beta = true;
      paginaBeta = x.NumeroPagina;
      std::vector<std::string> titulos;
      std::vector<double> valores;
      for (const TChartSeries* s : x.Ativas()) {
        titulos.push_back(s->Title);
        valores.push_back(s->Values.at(0));
      }
      EXPECT_EQ(titulos, (std::vector<std::string>{"1 Sede Beta", "5 Loja Centro"}));
      EXPECT_EQ(valores, (std::vector<double>{70, 30}));
    }
  }
  EXPECT_TRUE(caixa);
  EXPECT_TRUE(beta);
  EXPECT_EQ(paginaBeta, 1) << "page numbers restart with each company";
}

// The series follow the accounts' classification, not the month an account
// first moved in (credits: Vendas in January, Caixa in February, Banco in
// March), and the default legend names the account.
TEST_F(ChartReports, SeriesFollowTheClassificationAndTheDefaultLegendNamesTheAccount) {
  TPrintResult r = Db->Print("nGphMonthlyTracking", Com(kTrimestre, {{"pCodigoEmpresa", "1"}, {"pListar", "3"}}));
  std::vector<std::string> titulos;
  for (const TGraficoImpresso& g : Graficos(r.Log))
    for (const TChartSeries* s : g.Ativas()) titulos.push_back(s->Title);
  // Every account charted, in the chart's classification order (plain SQL).
  auto conn = OpenConnection(Db->Path);
  auto q = conn->Query(
      "select P.CONTACTB || ' ' || P.DESCRCONTA from PLANOESPEC P where P.CODIGOEMPRESA = 1 order by P.CLASSIFCONTA",
      Variant());
  const std::set<std::string> vistos(titulos.begin(), titulos.end());
  std::vector<std::string> esperado;
  for (; !q->Eof(); q->Next())
    if (vistos.count(q->Fields(0)->AsString())) esperado.push_back(q->Fields(0)->AsString());
  EXPECT_EQ(titulos.size(), esperado.size());
  EXPECT_EQ(titulos, esperado);
  // Vendas (3.1.01) moved in January, Caixa and Banco only later: the
  // chart still begins with the asset accounts.
  ASSERT_FALSE(titulos.empty());
  EXPECT_EQ(titulos.front(), "1 ATIVO");
  EXPECT_EQ(titulos.back(), "311 Vendas");
}

// An account without an amount in any branch gets no chart: every chart has
// a bar, and the charts are those of the accounts whose subtree has credits
// in the quarter (Estoques has none).
TEST_F(ChartReports, AnAccountWithNothingToShowGetsNoChart) {
  TPrintResult r = Db->Print("nRptBranchAccountComparison", Com(kTrimestre, {{"pCodigoEmpresa", "1"}, {"pListar", "3"}}));
  std::vector<std::string> contas;
  for (const TGraficoImpresso& g : Graficos(r.Log)) {
    std::size_t pontos = 0;
    for (const TChartSeries* s : g.Ativas()) pontos += s->Values.size();
    EXPECT_GT(pontos, 0u) << g.Objeto->Chart->Title.at(0);
    contas.push_back(g.Objeto->Chart->Title.at(0).substr(0, g.Objeto->Chart->Title.at(0).find(' ')));
  }
  auto conn = OpenConnection(Db->Path);
  auto q = conn->Query(
      "select P.CONTACTB from PLANOESPEC P where P.CODIGOEMPRESA = 1 and exists (select 1 from LCTOCTB L join "
      "PLANOESPEC A on A.CODIGOEMPRESA = L.CODIGOEMPRESA and A.CONTACTB = L.CONTACTBCRED where L.CODIGOEMPRESA = 1 "
      "and L.DATALCTOCTB between '2024-01-01' and '2024-03-31' and (A.CLASSIFCONTA = P.CLASSIFCONTA or "
      "A.CLASSIFCONTA like P.CLASSIFCONTA || '.%')) order by P.CLASSIFCONTA",
      Variant());
  std::vector<std::string> esperado;
  for (; !q->Eof(); q->Next()) esperado.push_back(q->Fields(0)->AsString());
  EXPECT_EQ(contas, esperado);
}

// The value axis leaves out ",00" when every step is whole, and keeps the
// cents when a step is not; a bar's value under zero is written below its
// end, clear of the zero line.
TEST(ChartDrawing, WholeStepsDropTheCentsAndNegativeMarksStayClearOfTheZeroLine) {
  struct TCaso {
    std::vector<double> Valores;
    bool Centavos;  // the axis labels show cents
  };
  const TCaso casos[] = {{{-500, 500}, false}, {{1500, 250000}, false}, {{0.2, 0.7}, true}};
  for (const TCaso& c : casos) {
    TChartData dados;
    dados.Legend = "none";
    dados.Series = {{"Resultado", 0xFF0000, c.Valores, {"2023", "2024"}}};
    dados.Series[0].Kind = "bar";
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 400);
    const std::vector<std::string> textos = DesenharEmImagem(dados, s);
    cairo_surface_destroy(s);
    // The texts drawn: the category labels and the axis labels.
    int comCentavos = 0, eixo = 0;
    for (const std::string& t : textos) {
      if (t == "2023" || t == "2024") continue;
      ++eixo;
      if (t.find(',') != std::string::npos) ++comCentavos;
    }
    EXPECT_GE(eixo, 2) << c.Valores[1];
    EXPECT_EQ(comCentavos, c.Centavos ? eixo : 0) << c.Valores[1];
  }
  // The mark of the negative bar lies below the bar's end, the positive
  // one's above it: both clear of the zero line between them.
  TChartData dados;
  dados.Legend = "none";
  dados.Series = {{"Resultado", 0xFF0000, {-500, 500}, {"2023", "2024"}}};
  dados.Series[0].Kind = "bar";
  dados.Series[0].Marks = true;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 400);
  cairo_t* cr = cairo_create(s);
  double zero = -1;
  std::vector<std::pair<std::string, double>> marcas;
  DesenharGrafico(cr, dados, TPrintFont{}, 0, 0, 600, 400,
                  [&](const std::string& t, const TPrintFont&, double, double y, double, int) {
                    if (t == "0") zero = y;
                    if (t == "-500,00" || t == "500,00") marcas.emplace_back(t, y);
                  });
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  ASSERT_GE(zero, 0);
  ASSERT_EQ(marcas.size(), 2u);
  const double lh = FontLineHeight(TPrintFont{});
  for (const auto& [t, y] : marcas) {
    // The axis label "0" is centred on the zero line: its text spans
    // zero - lh/2 .. zero + lh/2, and so does the line itself.
    const double linhaZero = zero + lh / 2;
    EXPECT_TRUE(y >= linhaZero || y + lh <= linhaZero) << t << " at " << y << ", zero line at " << linhaZero;
  }
}

TEST_F(ChartReports, ABranchIntervalLimitsTheSeries) {
  TPrintResult r = Db->Print("nRptBranchAccountComparison",
                             Com(kTrimestre, {{"pCodigoEmpresa", "1"}, {"pCodigoEstab", "2-3"}, {"pContaCtb", "111"}}));
  const std::vector<TGraficoImpresso> g = Graficos(r.Log);
  ASSERT_EQ(g.size(), 1u);
  std::vector<std::string> titulos;
  for (const TChartSeries* s : g[0].Ativas())
    if (!s->Values.empty()) titulos.push_back(s->Title);
  EXPECT_EQ(titulos, (std::vector<std::string>{"2 Filial Sul", "3 Filial Norte"}));
}

// A chain of 3,000 branches of company 1 registered beside the fixture's
// three, two of them with entries in February 2024: 3002 Caixa D / Banco C
// 25 (Circulante nets to nothing there, its accounts do not), 3003 Caixa D /
// Vendas C 15. The comparison charts what the branches hold, whatever the
// branches without movement, from one run of the balance provider for the
// branches' rows and one for the accounts, the same runs (and the same
// statements each) as for the fixture's three branches: never a balance
// run per branch.
const char* kRedeDeLojas = R"SQL(
with recursive N(I) as (select 4 union all select I + 1 from N where I < 3003)
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO)
  select 1, I, 'Loja ' || I, '11222333000181', 2, 'SP' from N;
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (1, 7, 3002, '2024-02-20', 111, 112, 25), (1, 8, 3003, '2024-02-21', 111, 311, 15);
)SQL";

// The balance provider the modules create by name, counting its runs and
// the statements each sent, while the object lives.
class TProvedorContado : public TnCtbDPGerarSaldoCtbIndividual {
public:
  static inline std::vector<int> Consultas;  // per run, in order
  void Executar() override {
    TnCtbDPGerarSaldoCtbIndividual::Executar();
    Consultas.push_back(ConsultasUltimaExecucao());
  }
};
struct TContarProvedor {
  TContarProvedor() {
    TProvedorContado::Consultas.clear();
    Nutilform::RegistrarClasseDM("TnCtbDPGerarSaldoCtbIndividual", [] { return new TProvedorContado(); });
  }
  ~TContarProvedor() {
    Nutilform::RegistrarClasseDM("TnCtbDPGerarSaldoCtbIndividual", [] { return new TnCtbDPGerarSaldoCtbIndividual(); });
  }
};

TEST(BranchAccountComparison, ManyBranchesChartWhatTheyHold) {
  std::vector<int> poucas;
  {
    FixtureDb tres({kFixture});
    TContarProvedor contar;
    tres.Print("nRptBranchAccountComparison", Com(kTrimestre, {{"pCodigoEmpresa", "1"}}));
    poucas = TProvedorContado::Consultas;
  }
  FixtureDb db({kFixture, kRedeDeLojas});
  TContarProvedor contar;
  TPrintResult r = db.Print("nRptBranchAccountComparison", Com(kTrimestre, {{"pCodigoEmpresa", "1"}}));
  EXPECT_EQ(TProvedorContado::Consultas.size(), 2u);
  EXPECT_EQ(TProvedorContado::Consultas, poucas) << "the provider's runs grew with the branches";
  // The balance at 31/03 of each account and branch from the entries.
  auto conn = OpenConnection(db.Path);
  auto q = conn->Query(
      "select P.CONTACTB, P.CLASSIFCONTA, P.DESCRCONTA, L.CODIGOESTAB, E.NOMEESTAB, P.TIPOCONTA, P.NATURSALDO * "
      "(coalesce(sum(case when A.CONTACTB = L.CONTACTBDEB then L.VALORLCTOCTB end), 0) - "
      "coalesce(sum(case when A.CONTACTB = L.CONTACTBCRED then L.VALORLCTOCTB end), 0)) "
      "from PLANOESPEC P join PLANOESPEC A on A.CODIGOEMPRESA = P.CODIGOEMPRESA and "
      "(A.CLASSIFCONTA = P.CLASSIFCONTA or A.CLASSIFCONTA like P.CLASSIFCONTA || '.%') "
      "join LCTOCTB L on L.CODIGOEMPRESA = P.CODIGOEMPRESA and A.CONTACTB in (L.CONTACTBDEB, L.CONTACTBCRED) "
      "join ESTAB E on E.CODIGOEMPRESA = L.CODIGOEMPRESA and E.CODIGOESTAB = L.CODIGOESTAB "
      "where P.CODIGOEMPRESA = 1 and L.DATALCTOCTB <= '2024-03-31' "
      "group by P.CONTACTB, P.CLASSIFCONTA, P.DESCRCONTA, L.CODIGOESTAB, E.NOMEESTAB, P.TIPOCONTA order by P.CLASSIFCONTA, L.CODIGOESTAB",
      Variant());
  // Per chart title, its bars in branch order: a branch with an amount; a
  // synthetic account also where it nets to nothing over accounts that move
  // (Ativo and Circulante at 3002, the only such in the fixture).
  std::map<std::string, std::vector<std::pair<std::string, double>>> esperado;
  for (; !q->Eof(); q->Next()) {
    const std::string titulo =
        q->Fields(0)->AsString() + "   " + q->Fields(1)->AsString() + "   " + q->Fields(2)->AsString();
    const double valor = q->Fields(6)->AsFloat();
    if (valor != 0 || q->Fields(5)->AsInteger() == 1)
      esperado[titulo].push_back({q->Fields(3)->AsString() + " " + q->Fields(4)->AsString(), valor});
  }
  const std::string circulante = "11   1.1   CIRCULANTE";
  std::map<std::string, std::vector<std::pair<std::string, double>>> impresso;
  for (const TGraficoImpresso& g : Graficos(r.Log))
    for (const TChartSeries* s : g.Ativas())
      if (!s->Values.empty()) impresso[g.Objeto->Chart->Title.at(0)].push_back({s->Title, s->Values.at(0)});
  EXPECT_EQ(impresso, esperado);
  ASSERT_GE(impresso[circulante].size(), 2u);
  EXPECT_EQ(impresso[circulante].back(), (std::pair<std::string, double>{"3003 Loja 3003", 15}));
  EXPECT_EQ(impresso[circulante].at(impresso[circulante].size() - 2), (std::pair<std::string, double>{"3002 Loja 3002", 0}));

  // Every branch, with nothing where it has no amount, when asked.
  TPrintResult todas = db.Print("nRptBranchAccountComparison",
                                Com(kTrimestre, {{"pCodigoEmpresa", "1"}, {"pContaCtb", "113"}, {"pImpSaldoZero", "1"}}));
  const std::vector<TGraficoImpresso> g = Graficos(todas.Log);
  ASSERT_EQ(g.size(), 1u);
  std::map<std::string, double> barras;
  for (const TChartSeries* s : g[0].Ativas()) barras[s->Title] = s->Values.at(0);
  EXPECT_EQ(barras.size(), 3003u);
  EXPECT_EQ(barras["1 Matriz"], 20);
  EXPECT_EQ(barras["2 Filial Sul"], 0);
  EXPECT_EQ(barras["3003 Loja 3003"], 0);
}

// Tiny amounts on the value axis: three companies, each with one account
// debited a few cents a month in the first quarter of 2024 (Caixa D /
// Vendas C): 1: 0,01 0,02 0,03; 2: 0,05 0,16 0,27; 3: 1,00 1,01 1,03.
const char* kCentavos = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Um Centavo Ltda'), (2, 'Dois Centavos Ltda'),
  (3, 'Tres Centavos Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values
  (1, 1, 'Matriz', '11222333000181', 2, 'SP'), (2, 1, 'Matriz', '11222333000181', 2, 'SP'),
  (3, 1, 'Matriz', '11222333000181', 2, 'SP');
insert into CFGPLANOESPEC (CODIGOEMPRESA, TIPOGRUPO1, TIPOGRUPO3, NATURGRUPO1, NATURGRUPO3) values
  (1, 1, 3, 1, -1), (2, 1, 3, 1, -1), (3, 1, 3, 1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA)
  select E.CODIGOEMPRESA, C.CONTACTB, C.CLASSIF, C.DESCR, C.TIPO, C.NATUR, 1 from EMPRESA E,
  (select 1 as CONTACTB, '1' as CLASSIF, 'ATIVO' as DESCR, 1 as TIPO, 1 as NATUR
   union all select 111, '1.1.01', 'Caixa', 2, 1 union all select 311, '3.1.01', 'Vendas', 2, -1) C;
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (1, 1, 1, '2024-01-05', 111, 311, 0.01), (1, 2, 1, '2024-02-05', 111, 311, 0.02),
  (1, 3, 1, '2024-03-05', 111, 311, 0.03), (2, 1, 1, '2024-01-05', 111, 311, 0.05),
  (2, 2, 1, '2024-02-05', 111, 311, 0.16), (2, 3, 1, '2024-03-05', 111, 311, 0.27),
  (3, 1, 1, '2024-01-05', 111, 311, 1.00), (3, 2, 1, '2024-02-05', 111, 311, 1.01),
  (3, 3, 1, '2024-03-05', 111, 311, 1.03);
)SQL";

// Cents of an amount as the axis writes it ("1.234,56" or "1.234").
long long CentavosDoRotulo(const std::string& rotulo) {
  std::string digitos;
  bool virgula = false;
  int decimais = 0;
  for (char c : rotulo) {
    if (c == ',') virgula = true;
    if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      digitos += c;
      if (virgula && c != '-') ++decimais;
    }
  }
  long long v = std::stoll(digitos);
  for (; decimais < 2; ++decimais) v *= 10;
  return v;
}

// The monthly tracking chart of a few cents a month: the value axis marks
// are distinct and evenly spaced as printed (a step of a whole number of
// cents), and they span the debits, which equal the entries.
TEST(ChartTinyAmounts, AxisMarksAreDistinctAndEvenAtTheirPrintedCents) {
  const FixtureDb db({kCentavos});
  for (int empresa = 1; empresa <= 3; ++empresa) {
    SCOPED_TRACE("empresa " + std::to_string(empresa));
    const TPrintResult r = db.Print("nGphMonthlyTracking",
                                    Com(kTrimestre, {{"pCodigoEmpresa", std::to_string(empresa)}, {"pListar", "1"}}));
    const std::vector<TGraficoImpresso> graficos = Graficos(r.Log);
    ASSERT_FALSE(graficos.empty());
    std::vector<double> esperado;
    for (const char* ate : {"2024-01-31", "2024-02-29", "2024-03-31"})
      esperado.push_back(
          DoLancamento(db, "DEBITO", empresa, 111, std::string(ate).substr(0, 8) + "01", ate));
    bool caixa = false;
    for (const TGraficoImpresso& g : graficos) {
      for (const TChartSeries* s : g.Ativas())
        if (s->Title.find("Caixa") != std::string::npos) {
          caixa = true;
          ASSERT_EQ(s->Values.size(), esperado.size());
          for (std::size_t i = 0; i < esperado.size(); ++i) EXPECT_NEAR(s->Values[i], esperado[i], 1e-9);
        }
      // The axis labels: right-aligned at the plot's left (the upright
      // category labels are drawn turned, left of the origin).
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, g.Objeto->Width, g.Objeto->Height);
      cairo_t* cr = cairo_create(surface);
      std::vector<std::string> eixo;
      DesenharGrafico(cr, *g.Objeto->Chart, g.Objeto->Font, 0, 0, g.Objeto->Width, g.Objeto->Height,
                      [&](const std::string& t, const TPrintFont&, double x, double, double, int alinhamento) {
                        if (alinhamento == taRightJustify && x > 0) eixo.push_back(t);
                      });
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
      ASSERT_GE(eixo.size(), 2u);
      std::vector<long long> centavos;
      for (const std::string& t : eixo) centavos.push_back(CentavosDoRotulo(t));
      std::string todos;
      for (const std::string& t : eixo) todos += " \"" + t + "\"";
      const long long passo = centavos[1] - centavos[0];
      EXPECT_GT(passo, 0) << todos;
      for (std::size_t i = 1; i < centavos.size(); ++i) EXPECT_EQ(centavos[i] - centavos[i - 1], passo) << todos;
      EXPECT_LE(centavos.front(), std::llround(esperado.front() * 100)) << todos;
      EXPECT_GE(centavos.back(), std::llround(esperado.back() * 100)) << todos;
    }
    EXPECT_TRUE(caixa);
  }
}

}  // namespace
