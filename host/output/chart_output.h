// Charts of the print log on paper and in text.
//
// PDF (host/output/chart_drawing.h): inside the object's box, from the top:
// the title lines centred; then the plot with its value axis on the left
// (round steps, gridlines, amounts as "1.500,00"), a zero line when the values change sign, the category
// labels under the plot (turned upright when they do not fit side by side),
// and the legend (a swatch and the series' title, wrapped) on the right or
// under the plot. Only active series are drawn: lines with markers, areas,
// points, or bars side by side in each category.
//
// Text: the same figures as a table: the title lines, then per block of
// categories that fits the width a heading of the labels and a line per
// active series (its title, and the amounts right-aligned under their
// labels). A title wider than its column gets lines of its own above the
// amounts, so nothing is cut.
#pragma once
#include <string>
#include <vector>

#include "host/report/printlog.h"

namespace nrw {

// The chart as text lines of at most `colunas` characters.
std::vector<std::string> LinhasTextoGrafico(const TChartData& chart, int colunas);

// The amount as the chart writes it: "#,##0.00".
std::string ValorGrafico(double valor);

// What the drawing and the table share: the active series, in order; the
// categories (as many as the longest active series has points, each named
// by the first active series that labels it); whether bars are labelled one
// by one (their own labels differ within a category).
std::vector<const TChartSeries*> SeriesAtivas(const TChartData& chart);
std::vector<std::string> Categorias(const std::vector<const TChartSeries*>& ativas);
bool RotulosPorBarra(const std::vector<const TChartSeries*>& ativas);

}  // namespace nrw
