/*
 * Helper routines for chart reports: they check the chart and the listing option, narrow a balance
 * table by a filter, copy it for the zero-balance test and add series to the chart.
 * JuntarCondicoes produces the kind of text AplicarFiltro takes, and both treat an empty condition
 * as no restriction.
 */
#include "reports/common/tracking/charts.h"

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"

namespace nrw::graficos {

TnpqChart* GraficoObrigatorio(TnrwReport* report, const std::string& nome) {
  TnpqChart* chart = report->GraficoByName(nome);
  // A chart without series is refused too, because NovaSerieComoPrimeira needs series 0 as its
  // model.
  if (!chart || chart->SeriesCount() == 0)
    throw Exception("A definição do relatório não tem o gráfico \"" + nome + "\": o relatório não pode ser impresso.");
  return chart;
}

int OpcaoListar(TnpqPowerParam* params) {
  const std::string texto = Trim(params->GetValues("pListar"));
  const int listar = StrToIntDef(texto, 1);
  if (listar < 1 || listar > 4)
    throw Exception("O parâmetro \"pListar\" aceita 1, 2, 3 ou 4: '" + TextoParaMensagem(texto) + "'.");
  return listar;
}

std::string JuntarCondicoes(const std::vector<std::string>& condicoes) {
  std::string out;
  for (const std::string& c : condicoes) {
    if (c.empty()) continue;
    if (!out.empty()) out += " and ";
    out += c;
  }
  return out;
}

void AplicarFiltro(TnClientDataSet* tabela, const std::string& condicao) {
  if (condicao.empty()) return;
  tabela->SetFiltered(false);
  const std::string atual = Trim(tabela->Filter());
  // The old filter is wrapped because "and" binds tighter than "or": "A=1 or A=2" plus "B=3" gives
  // "(A=1 or A=2) and B=3". The new condition is not wrapped, so one containing "or" must arrive
  // in its own parentheses.
  tabela->SetFilter(atual.empty() ? condicao : "(" + atual + ") and " + condicao);
  tabela->SetFiltered(true);
}

std::unique_ptr<TnClientDataSet> CopiaParaSaldoZero(TnClientDataSet* tabela) {
  std::unique_ptr<TnClientDataSet> copia = tabela->Clone();
  if (tabela->Filtered() && !Trim(tabela->Filter()).empty()) {
    copia->SetFilter(tabela->Filter());
    copia->SetFiltered(true);
  }
  copia->First();
  return copia;
}

TnpqSeries* NovaSerieComoPrimeira(TnpqChart* chart) {
  TnpqSeries* primeira = chart->GetSeries(0);
  TnpqSeries* serie = chart->AddSeries(primeira->Kind);
  // Read before AssignFormat and put back after it, so the colour copied from the first series
  // does not replace this one's.
  const uint32_t cor = serie->GetSeriesColor();
  serie->AssignFormat(*primeira);
  serie->SetSeriesColor(cor);
  return serie;
}

}  // namespace nrw::graficos
