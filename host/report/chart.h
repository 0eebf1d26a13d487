// Charts of a report definition: a chart object holds series of points that a
// module fills while it runs; printing the chart's section copies them into
// the print log as they are at that moment (TChartData), and the renderers
// draw that copy.
//
// The first series of a chart comes from the definition and is the model of
// the series a module adds: AddSeries(kind of series 0), then AssignFormat
// (series 0) copies its kind and format but not its colour, title or points.
// Every new series gets an automatic colour of its own from a fixed palette.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/object.h"
#include "host/report/printlog.h"

namespace nrw {

// The colours given to new series, in order: far apart from each other and
// legible on white paper.
const std::vector<uint32_t>& PaletaGrafico();

class TnpqSeries : public TObject {
public:
  std::string Kind = "line";          // "line", "bar", "area", "points"
  int LineWidth = 2;
  bool Markers = true;
  bool Marks = false;
  bool Active = true;

  uint32_t GetSeriesColor() const { return FColor; }
  void SetSeriesColor(uint32_t color) { FColor = color & 0xFFFFFF; }
  const std::string& GetTitle() const { return FTitle; }
  void SetTitle(const std::string& title) { FTitle = title; }
  // Kind, line width, markers and value marks of the other series.
  void AssignFormat(const TnpqSeries& other);
  // Drops every point.
  void Clear();
  // Appends a point drawn in the series' colour; returns its index.
  int Add(double value, const std::string& label = "");
  int Count() const { return int(FValues.size()); }
  double Value(int i) const;
  const std::string& Label(int i) const;

  TChartSeries Copia() const;

private:
  friend class TSeriesGrafico;
  uint32_t FColor = 0;
  std::string FTitle;
  std::vector<double> FValues;
  std::vector<std::string> FLabels;
};

// The series and options of a chart; the report's chart object (TnpqChart in
// host/report/report.h) is a TnpqObject with these.
class TSeriesGrafico {
public:
  TSeriesGrafico();
  virtual ~TSeriesGrafico();
  TSeriesGrafico(const TSeriesGrafico&) = delete;
  TSeriesGrafico& operator=(const TSeriesGrafico&) = delete;

  // Title lines drawn centred above the plot.
  std::vector<std::string> Title;
  std::string Legend = "right";       // "right", "bottom", "none"
  bool Grid = true;
  TPrintFont Font;                    // titles, labels and legend

  int SeriesCount() const { return int(FSeries.size()); }
  // The series at index i (0 = the definition's first); raises for an index
  // out of range.
  TnpqSeries* GetSeries(int i) const;
  // A new empty series of the kind, at the end of the chart, with the next
  // automatic colour.
  TnpqSeries* AddSeries(const std::string& kind);
  // Removes the series from the chart and frees it (the pointer dies).
  void FreeSeries(TnpqSeries* series);
  // Replaces the title with the text's lines ("\n" separates them).
  void SetTitleText(const std::string& text);

  // Back to the definition's state as far as a run cares: every series but
  // the first freed (from the last down), the first emptied and switched on.
  void ReiniciarSeries();

  // The chart as it is now, for the print log.
  TChartData Copia() const;

private:
  uint32_t ProximaCor() const;
  std::vector<std::unique_ptr<TnpqSeries>> FSeries;
};

}  // namespace nrw
