// A chart of the print log drawn with cairo, as the PDF shows it (see
// host/output/chart_output.h). Part of the drawing library (nrwdraw).
#pragma once
#include <functional>
#include <string>

#include "host/report/printlog.h"

// cairo's drawing context (cairo.h).
typedef struct _cairo cairo_t;

namespace nrw {

// Draws one line of text with its top at `top`, aligned in [x, x + width].
using TDesenharLinha = std::function<void(const std::string& text, const TPrintFont& font, double x, double top,
                                          double width, int alignment)>;

void DesenharGrafico(cairo_t* cr, const TChartData& chart, const TPrintFont& font, double x, double y, double w,
                     double h, const TDesenharLinha& linha);

}  // namespace nrw
