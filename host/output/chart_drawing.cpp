// The charts of the print log drawn with cairo (the PDF's), in the drawing
// library.
#include "host/output/chart_drawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/core/rtl.h"
#include "host/output/chart_output.h"
#include "host/output/fontmetrics.h"
#include "host/output/textlayout.h"

namespace nrw {

namespace {

constexpr double kPadding = 6;
constexpr uint32_t kGridColor = 0xD9D9D9;
constexpr uint32_t kAxisColor = 0x404040;

void Cor(cairo_t* cr, uint32_t rgb, double alpha = 1) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

// The smallest amount the axis labels show: they print cents.
constexpr double kUnidadeEixo = 0.01;

// A step of 1, 2, 2.5 or 5 times a power of ten near `bruto`, and a whole
// number of cents: the labels print two decimals, so a step below a cent, or
// of two and a half cents, would print two marks alike ("0,01" twice).
double PassoRedondo(double bruto) {
  if (!(bruto > 0) || !std::isfinite(bruto)) return 1;
  if (bruto <= kUnidadeEixo) return kUnidadeEixo;
  const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
  const double f = bruto / potencia;
  for (const double m : {1.0, 2.0, 2.5, 5.0}) {
    if (f > m) continue;
    const double centavos = m * potencia / kUnidadeEixo;
    if (std::fabs(centavos - std::round(centavos)) < 1e-6) return m * potencia;
  }
  return 10 * potencia;
}

struct TEscala {
  double Min = 0, Max = 1, Passo = 1;
};

// The value axis: round steps covering every value (and zero for bars and
// areas, which stand on it), about one step per `alturaPasso` units.
TEscala Escala(const std::vector<const TChartSeries*>& ativas, double altura, double alturaPasso) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  bool zero = false;
  for (const TChartSeries* s : ativas) {
    if (s->Kind == "bar" || s->Kind == "area") zero = true;
    for (double v : s->Values)
      if (std::isfinite(v)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
  }
  if (!std::isfinite(lo)) lo = hi = 0;
  if (zero) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  }
  if (hi - lo < 1e-9) {
    const double margem = std::max(std::fabs(hi) * 0.1, 1.0);
    if (lo >= 0 && lo - margem < 0 && lo < 1e-9) {
      hi += margem;
    } else {
      lo -= margem;
      hi += margem;
    }
  }
  const int passos = std::clamp(int(altura / alturaPasso), 2, 10);
  TEscala e;
  e.Passo = PassoRedondo((hi - lo) / passos);
  e.Min = std::floor(lo / e.Passo + 1e-9) * e.Passo;
  e.Max = std::ceil(hi / e.Passo - 1e-9) * e.Passo;
  if (e.Max - e.Min < e.Passo / 2) e.Max = e.Min + e.Passo;
  return e;
}

// A series with a title and points has a legend entry; an empty one draws
// nothing and is not listed.
bool NaLegenda(const TChartSeries& s) { return !s.Title.empty() && !s.Values.empty(); }

struct TRotulo {
  double Centro;
  double Largura;
  std::string Texto;
};

struct TItemLegenda {
  uint32_t Cor;
  std::vector<std::string> Linhas;
};

}  // namespace

void DesenharGrafico(cairo_t* cr, const TChartData& chart, const TPrintFont& font, double x, double y, double w,
                     double h, const TDesenharLinha& linha) {
  if (w <= 2 * kPadding || h <= 2 * kPadding) return;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);

  const double lh = FontLineHeight(font);
  TPrintFont fonteTitulo = font;
  fonteTitulo.Bold = true;
  fonteTitulo.Size = font.Size + 1.5;
  const double lhTitulo = FontLineHeight(fonteTitulo);

  double topo = y + kPadding;
  const double esquerda = x + kPadding, largura = w - 2 * kPadding;
  for (const std::string& t : chart.Title)
    for (const std::string& l : WrapTextToWidth(t, largura, fonteTitulo)) {
      linha(l, fonteTitulo, esquerda, topo, largura, taCenter);
      topo += lhTitulo;
    }
  if (!chart.Title.empty()) topo += lh / 2;
  double base = y + h - kPadding;

  const std::vector<const TChartSeries*> ativas = SeriesAtivas(chart);
  const std::vector<std::string> categorias = Categorias(ativas);

  // Legend: one entry per active series with a title.
  const double amostra = lh * 0.7, recuoLegenda = amostra + 4;
  std::vector<TItemLegenda> legenda;
  double direita = esquerda + largura;
  if (chart.Legend != "none") {
    double larguraTexto = 0;
    for (const TChartSeries* s : ativas)
      if (NaLegenda(*s)) larguraTexto = std::max(larguraTexto, MeasureTextWidth(s->Title, font));
    if (chart.Legend == "right") {
      const double maxima = largura * 0.3 - recuoLegenda;
      larguraTexto = std::min(larguraTexto, std::max(maxima, 20.0));
      for (const TChartSeries* s : ativas)
        if (NaLegenda(*s)) legenda.push_back({s->Color, WrapTextToWidth(s->Title, larguraTexto, font)});
      if (!legenda.empty()) {
        const double larguraLegenda = recuoLegenda + larguraTexto;
        double yl = topo;
        for (const TItemLegenda& item : legenda) {
          Cor(cr, item.Cor);
          cairo_rectangle(cr, direita - larguraLegenda, yl + (lh - amostra) / 2, amostra, amostra);
          cairo_fill(cr);
          for (const std::string& l : item.Linhas) {
            linha(l, font, direita - larguraTexto, yl, larguraTexto, taLeftJustify);
            yl += lh;
          }
          yl += lh * 0.3;
        }
        direita -= larguraLegenda + kPadding;
      }
    } else {
      // Under the plot, in as many columns as the widest entry allows.
      const double larguraItem = std::min(larguraTexto, largura - recuoLegenda) + recuoLegenda + 2 * kPadding;
      const int colunas = std::max(1, int(largura / std::max(larguraItem, 1.0)));
      for (const TChartSeries* s : ativas)
        if (NaLegenda(*s))
          legenda.push_back({s->Color, WrapTextToWidth(s->Title, larguraItem - recuoLegenda - 2 * kPadding, font)});
      if (!legenda.empty()) {
        std::vector<double> alturaLinha;
        for (std::size_t i = 0; i < legenda.size(); i += std::size_t(colunas)) {
          std::size_t maior = 1;
          for (std::size_t j = i; j < std::min(legenda.size(), i + std::size_t(colunas)); ++j)
            maior = std::max(maior, legenda[j].Linhas.size());
          alturaLinha.push_back(double(maior) * lh);
        }
        double total = 0;
        for (double a : alturaLinha) total += a;
        double yl = base - total;
        base = yl - lh / 2;
        for (std::size_t i = 0; i < legenda.size(); ++i) {
          const std::size_t fila = i / std::size_t(colunas), coluna = i % std::size_t(colunas);
          if (coluna == 0 && i > 0) yl += alturaLinha[fila - 1];
          const double xl = esquerda + double(coluna) * larguraItem;
          Cor(cr, legenda[i].Cor);
          cairo_rectangle(cr, xl, yl + (lh - amostra) / 2, amostra, amostra);
          cairo_fill(cr);
          double yt = yl;
          for (const std::string& l : legenda[i].Linhas) {
            linha(l, font, xl + recuoLegenda, yt, larguraItem - recuoLegenda - 2 * kPadding, taLeftJustify);
            yt += lh;
          }
        }
      }
    }
  }

  // The value axis labels decide the plot's left edge.
  const double alturaPlotBruta = std::max(base - topo - lh * 2, lh * 2);
  TEscala escala = Escala(ativas, alturaPlotBruta, lh * 3);
  std::vector<const TChartSeries*> barras;
  for (const TChartSeries* s : ativas)
    if (s->Kind == "bar") barras.push_back(s);
  std::vector<std::pair<double, std::string>> marcas;
  double larguraEixo = 0, plotEsq = 0, plotDir = 0, slot = 0, larguraBarra = 0, larguraRotulo = 0;
  double alturaRotulos = 0, plotTopo = 0, plotBase = 0, alturaPlot = 0;
  bool deitados = true;
  int salto = 1;
  std::vector<TRotulo> rotulos;
  auto xBarra = [&](std::size_t b, std::size_t i) {
    return plotEsq + slot * double(i) + slot * 0.1 + larguraBarra * double(b);
  };
  auto yDe = [&](double v) { return plotBase - (v - escala.Min) / (escala.Max - escala.Min) * alturaPlot; };
  auto xDe = [&](std::size_t i) { return plotEsq + slot * (double(i) + 0.5); };
  // The plot's geometry for the scale: the axis marks, the plot's edges and
  // the labels under it.
  auto medir = [&] {
    marcas.clear();
    // When every step is a whole number the labels leave out ",00".
    const bool inteiros = std::fabs(escala.Passo - std::round(escala.Passo)) < 1e-9 &&
                          std::fabs(escala.Min - std::round(escala.Min)) < 1e-9;
    for (int i = 0;; ++i) {
      const double v = escala.Min + escala.Passo * i;
      if (v > escala.Max + escala.Passo / 2 || i > 100) break;
      const double marca = std::fabs(v) < escala.Passo * 1e-9 ? 0.0 : v;
      marcas.emplace_back(v, inteiros ? FormatFloat("#,##0", std::round(marca)) : ValorGrafico(marca));
    }
    larguraEixo = 0;
    for (const auto& m : marcas) larguraEixo = std::max(larguraEixo, MeasureTextWidth(m.second, font));
    plotEsq = esquerda + larguraEixo + 4;
    plotDir = std::max(direita, plotEsq + 10);
    const double n = std::max<double>(1, double(categorias.size()));
    slot = (plotDir - plotEsq) / n;
    larguraBarra = barras.empty() ? 0 : slot * 0.8 / double(barras.size());
    // The labels under the plot: one per category, or one per bar.
    rotulos.clear();
    if (RotulosPorBarra(ativas)) {
      for (std::size_t b = 0; b < barras.size(); ++b)
        for (std::size_t i = 0; i < barras[b]->Labels.size(); ++i)
          if (!barras[b]->Labels[i].empty())
            rotulos.push_back({xBarra(b, i) + larguraBarra / 2, larguraBarra, barras[b]->Labels[i]});
    } else {
      for (std::size_t i = 0; i < categorias.size(); ++i)
        if (!categorias[i].empty()) rotulos.push_back({plotEsq + slot * (double(i) + 0.5), slot, categorias[i]});
    }
    // Side by side when each fits its room, upright otherwise; upright labels
    // closer than a line to each other are drawn one in every `salto`.
    larguraRotulo = 0;
    double espaco = slot;
    for (const TRotulo& r : rotulos) {
      larguraRotulo = std::max(larguraRotulo, MeasureTextWidth(r.Texto, font));
      espaco = std::min(espaco, r.Largura);
    }
    deitados = larguraRotulo <= espaco - 2;
    salto = deitados ? 1 : std::max(1, int(std::ceil(lh / std::max(espaco, 0.1))));
    alturaRotulos = rotulos.empty() ? 0 : deitados ? lh + 2 : larguraRotulo + 4;
    plotTopo = topo + lh / 2;
    plotBase = std::max(base - alturaRotulos, plotTopo + lh);
    alturaPlot = plotBase - plotTopo;
  };
  // The value written under the end of a bar below zero must stay inside the
  // plot, clear of the labels under it: while one would reach past the
  // plot's base, the axis goes a step further down.
  auto valorAbaixoDaBase = [&] {
    for (const TChartSeries* s : barras)
      if (s->Marks)
        for (double v : s->Values)
          if (std::isfinite(v) && v < 0 && yDe(v) + 2 + lh > plotBase) return true;
    return false;
  };
  medir();
  for (int passo = 0; passo < 4 && valorAbaixoDaBase(); ++passo) {
    escala.Min -= escala.Passo;
    medir();
  }

  // Grid, axes and the value labels.
  cairo_set_line_width(cr, 0.5);
  for (const auto& [v, texto] : marcas) {
    const double yv = yDe(v);
    if (chart.Grid) {
      Cor(cr, kGridColor);
      cairo_move_to(cr, plotEsq, yv);
      cairo_line_to(cr, plotDir, yv);
      cairo_stroke(cr);
    }
    linha(texto, font, esquerda, yv - lh / 2, larguraEixo, taRightJustify);
  }
  Cor(cr, kAxisColor);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, plotEsq, plotTopo);
  cairo_line_to(cr, plotEsq, plotBase);
  cairo_line_to(cr, plotDir, plotBase);
  cairo_stroke(cr);
  if (escala.Min < 0 && escala.Max > 0) {
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, plotEsq, yDe(0));
    cairo_line_to(cr, plotDir, yDe(0));
    cairo_stroke(cr);
  }
  for (std::size_t k = 0; k < rotulos.size(); k += std::size_t(salto)) {
    const TRotulo& r = rotulos[k];
    if (deitados) {
      linha(r.Texto, font, r.Centro - r.Largura / 2, plotBase + 2, r.Largura, taCenter);
    } else {
      cairo_save(cr);
      cairo_translate(cr, r.Centro - lh / 2, plotBase + 4);
      cairo_rotate(cr, -M_PI / 2);
      linha(r.Texto, font, -larguraRotulo, 0, larguraRotulo, taRightJustify);
      cairo_restore(cr);
    }
  }

  // The series, clipped to the plot.
  cairo_save(cr);
  cairo_rectangle(cr, plotEsq, plotTopo - 4, plotDir - plotEsq + 4, plotBase - plotTopo + 8);
  cairo_clip(cr);
  const double zero = yDe(std::clamp(0.0, escala.Min, escala.Max));
  for (std::size_t b = 0; b < barras.size(); ++b) {
    const TChartSeries* s = barras[b];
    Cor(cr, s->Color);
    for (std::size_t i = 0; i < s->Values.size(); ++i) {
      if (!std::isfinite(s->Values[i])) continue;
      const double xb = xBarra(b, i);
      const double yv = yDe(s->Values[i]);
      cairo_rectangle(cr, xb, std::min(yv, zero), std::max(larguraBarra - 1, 1.0), std::fabs(zero - yv));
      cairo_fill(cr);
    }
  }
  for (const TChartSeries* s : ativas) {
    if (s->Kind == "bar" || s->Values.empty()) continue;
    if (s->Kind == "area") {
      cairo_move_to(cr, xDe(0), zero);
      for (std::size_t i = 0; i < s->Values.size(); ++i) cairo_line_to(cr, xDe(i), yDe(s->Values[i]));
      cairo_line_to(cr, xDe(s->Values.size() - 1), zero);
      cairo_close_path(cr);
      Cor(cr, s->Color, 0.3);
      cairo_fill(cr);
    }
    if (s->Kind == "line" || s->Kind == "area") {
      Cor(cr, s->Color);
      cairo_set_line_width(cr, std::max(1, s->LineWidth));
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      for (std::size_t i = 0; i < s->Values.size(); ++i) {
        if (i == 0) cairo_move_to(cr, xDe(i), yDe(s->Values[i]));
        else cairo_line_to(cr, xDe(i), yDe(s->Values[i]));
      }
      cairo_stroke(cr);
    }
    if (s->Markers || s->Kind == "points" || s->Values.size() == 1) {
      Cor(cr, s->Color);
      const double r = s->Kind == "points" ? 3 : 2.5;
      for (std::size_t i = 0; i < s->Values.size(); ++i) {
        cairo_arc(cr, xDe(i), yDe(s->Values[i]), r, 0, 2 * M_PI);
        cairo_fill(cr);
      }
    }
  }
  cairo_restore(cr);
  // Value marks above their points.
  for (const TChartSeries* s : ativas) {
    if (!s->Marks) continue;
    const std::size_t ib = std::size_t(std::find(barras.begin(), barras.end(), s) - barras.begin());
    for (std::size_t i = 0; i < s->Values.size(); ++i) {
      const std::string texto = ValorGrafico(s->Values[i]);
      const double larguraTexto = MeasureTextWidth(texto, font);
      double xc = xDe(i);
      if (ib < barras.size()) xc = xBarra(ib, i) + larguraBarra / 2;
      // Above a point or a bar's end, below the end of a bar under zero, so
      // that the zero line never crosses it.
      const bool abaixo = ib < barras.size() && s->Values[i] < 0;
      // Never under the plot's base, where the category labels are (a plot
      // too short for the extra steps keeps it just above the base).
      const double yt = abaixo ? std::min(yDe(s->Values[i]) + 2, plotBase - lh - 1) : yDe(s->Values[i]) - lh - 2;
      linha(texto, font, xc - larguraTexto / 2, yt, larguraTexto, taCenter);
    }
  }
  cairo_restore(cr);
}

}  // namespace nrw
