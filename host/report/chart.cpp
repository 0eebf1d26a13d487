/*
 * Keeps the series of a chart while a module fills them and gives out a detached copy for
 * printing. TSeriesGrafico owns each TnpqSeries, so a pointer from AddSeries or GetSeries lasts
 * until FreeSeries or ReiniciarSeries drops that series or the chart dies. A series holds its
 * points in two parallel vectors, which Add and Clear change together so that one index serves
 * both. Copia copies chart and series by value, so points added later do not reach a copy already
 * taken.
 */
#include "host/report/chart.h"

#include <algorithm>

#include "host/core/exception.h"
#include "host/core/rtl.h"

namespace nrw {

const std::vector<uint32_t>& PaletaGrafico() {
  static const std::vector<uint32_t> paleta = {
      0x1F5FBF, 0xD62728, 0x2CA02C, 0xFF7F0E, 0x9467BD, 0x8C564B, 0xE377C2, 0x17BECF,
      0xBCBD22, 0x7F7F7F, 0x0B3D91, 0xA50F15, 0x006D2C, 0xB35806, 0x54278F, 0x636363,
  };
  return paleta;
}

void TnpqSeries::AssignFormat(const TnpqSeries& other) {
  // Active stays as it is too, so a series switched off remains off.
  Kind = other.Kind;
  LineWidth = other.LineWidth;
  Markers = other.Markers;
  Marks = other.Marks;
}

void TnpqSeries::Clear() {
  FValues.clear();
  FLabels.clear();
}

int TnpqSeries::Add(double value, const std::string& label) {
  FValues.push_back(value);
  FLabels.push_back(label);
  return int(FValues.size()) - 1;
}

double TnpqSeries::Value(int i) const {
  if (i < 0 || i >= Count()) throw Exception("Índice de ponto fora dos limites (" + IntToStr(i) + ").");
  return FValues[std::size_t(i)];
}

const std::string& TnpqSeries::Label(int i) const {
  if (i < 0 || i >= Count()) throw Exception("Índice de ponto fora dos limites (" + IntToStr(i) + ").");
  return FLabels[std::size_t(i)];
}

TChartSeries TnpqSeries::Copia() const {
  TChartSeries s;
  s.Title = FTitle;
  s.Color = FColor;
  s.Values = FValues;
  s.Labels = FLabels;
  s.Active = Active;
  s.Kind = Kind;
  s.LineWidth = LineWidth;
  s.Markers = Markers;
  s.Marks = Marks;
  return s;
}

TSeriesGrafico::TSeriesGrafico() = default;
TSeriesGrafico::~TSeriesGrafico() = default;

TnpqSeries* TSeriesGrafico::GetSeries(int i) const {
  if (i < 0 || i >= SeriesCount())
    throw Exception("O gráfico não tem a série " + IntToStr(i) + ".");
  return FSeries[std::size_t(i)].get();
}

// The first palette colour no series of the chart has; when every one is
// taken, the palette again from its start, by the number of series.
uint32_t TSeriesGrafico::ProximaCor() const {
  const std::vector<uint32_t>& paleta = PaletaGrafico();
  for (uint32_t cor : paleta)
    if (std::none_of(FSeries.begin(), FSeries.end(), [&](const auto& s) { return s->FColor == cor; })) return cor;
  // Reached with 16 series holding the 16 colours, this gives 16 % 16 = 0, the first colour again.
  return paleta[FSeries.size() % paleta.size()];
}

TnpqSeries* TSeriesGrafico::AddSeries(const std::string& kind) {
  auto s = std::make_unique<TnpqSeries>();
  s->Kind = kind;
  // The colour is chosen before the series joins FSeries, so its own initial colour does not count
  // as taken.
  s->FColor = ProximaCor();
  FSeries.push_back(std::move(s));
  return FSeries.back().get();
}

void TSeriesGrafico::FreeSeries(TnpqSeries* series) {
  auto it = std::find_if(FSeries.begin(), FSeries.end(), [&](const auto& s) { return s.get() == series; });
  // A pointer that is not in this chart, null included, is ignored.
  if (it != FSeries.end()) FSeries.erase(it);
}

void TSeriesGrafico::SetTitleText(const std::string& text) {
  Title.clear();
  std::size_t inicio = 0;
  for (;;) {
    const std::size_t fim = text.find('\n', inicio);
    // "A\r\nB" gives "A" and "B"; an empty text gives one empty line.
    std::string linha = text.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    Title.push_back(std::move(linha));
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
}

void TSeriesGrafico::ReiniciarSeries() {
  while (SeriesCount() > 1) FSeries.pop_back();
  if (SeriesCount() == 1) {
    // Colour, title and format are left as they stand.
    FSeries[0]->Clear();
    FSeries[0]->Active = true;
  }
}

TChartData TSeriesGrafico::Copia() const {
  TChartData d;
  d.Title = Title;
  d.Legend = Legend;
  d.Grid = Grid;
  d.Series.reserve(FSeries.size());
  for (const auto& s : FSeries) d.Series.push_back(s->Copia());
  return d;
}

}  // namespace nrw
