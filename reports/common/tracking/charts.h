// Routines of the chart reports (the monthly tracking chart, the branch
// account comparison): the chart object of the definition, the amount the
// user lists, the filter over a balance table, and the series modelled on the
// chart's first one.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/report/params.h"
#include "host/report/report.h"

namespace nrw::graficos {

// A provider stopped the run: the report ends quietly, keeping what it printed.
struct EInterrompido {};

// The definition's chart of that name; a definition without it cannot print
// the report: raises a message naming the chart.
TnpqChart* GraficoObrigatorio(TnrwReport* report, const std::string& nome);

// "pListar" (default 1) when it is 1 to 4; any other value raises a message
// listing the accepted values.
int OpcaoListar(TnpqPowerParam* params);

// The non-empty conditions joined with " and ".
std::string JuntarCondicoes(const std::vector<std::string>& condicoes);

// Adds the condition to the table's filter (in parentheses with one already
// there) and switches it on; an empty condition changes nothing.
void AplicarFiltro(TnClientDataSet* tabela, const std::string& condicao);

// A second cursor over the table's rows, as filtered and ordered now: the
// copy the zero-balance test of Nrwutilapp::AvaliarContaSaldoZero reads.
std::unique_ptr<TnClientDataSet> CopiaParaSaldoZero(TnClientDataSet* tabela);

// A new series of the chart's first series' kind and format, keeping the
// automatic colour it was given (each series a colour of its own).
TnpqSeries* NovaSerieComoPrimeira(TnpqChart* chart);

}  // namespace nrw::graficos
