// TnrwBaseAnaliseDll: the base class of the horizontal and vertical analyses
// (balance sheet, income statement, trial balance, monthly tracking). It owns
// three period columns and the data cursor an analysis fills and prints.
//
// Kinds of analysis (SetAnalise): 0 horizontal, 1 vertical; any other number
// counts as horizontal. Period kinds (SetPeriodo): 1 monthly, 2 bimonthly,
// 3 quarterly, 4 half-yearly, 5 yearly, that is 1, 2, 3, 6 or 12 months a
// column; any other number counts as monthly. The columns are calendar
// periods (a quarter is January-March, April-June...); the third holds the
// period of the base date "pDataBase", the first two the periods before it:
//   column k runs from d(k) = IncMonth(DataInicial, (k - 1) x MesesPorColuna)
//   to EndOfTheMonth(IncMonth(d(k), MesesPorColuna - 1));
//   DataFinal is the end of column 3, 0 when "pDataBase" is not a date.
//
// The cursor. ImprimirInterno builds it: the analysis' own columns
// (CriarCursorDeDados), then the base's value columns VALOR1..VALOR3,
// PERCENTUAL1..PERCENTUAL3 and VALORTOTAL. It is open and empty afterwards.
// An analysis puts a row in edit or append state, adds amounts with
// SomarValorColuna and posts; TotalizarAnalise (once per company, after the
// last amount) computes each row's total and percentages:
//   horizontal  percentage k = value k / value of column 1 x 100 (column 1
//               shows 100; a zero base gives 0);
//   vertical    percentage k = value k / the reference row's value k x 100
//               (a zero reference gives 0). The reference row is the row's
//               first-level group (the row whose CLASSIFCONTA is the group of
//               the row's CLASSIFCONTA) with TotalizarAnalise(), or the one
//               row whose key field holds the value given with
//               TotalizarAnalise(valor, campo) (0: the first row of the
//               cursor's current order).
// Captions of the columns (PegarDescricaoColuna): "03/2024", "1º Bim/2024",
// "1º Trim/2024", "1º Sem/2024", "2024".
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/core/dataset.h"
#include "host/report/basedll.h"

namespace nrw {

enum TAnalise : int8_t { taHorizontal = 0, taVertical = 1 };
enum TPeriodo : int { tpMensal = 1, tpBimestral = 2, tpTrimestral = 3, tpSemestral = 4, tpAnual = 5 };

class TnrwBaseAnaliseDll : public TnrwBaseDll {
public:
  static constexpr int kColunas = 3;

  explicit TnrwBaseAnaliseDll(TnrwReport* report);
  ~TnrwBaseAnaliseDll() override;

  // Builds the cursor (see above). The analysis calls it first of its own run.
  void ImprimirInterno() override;
  // Where an analysis adds its field definitions to the cursor.
  virtual void CriarCursorDeDados(TnClientDataSet* cursor);

  // ---- kind, period and dates ----
  void SetAnalise(int analise);
  void SetPeriodo(int periodo);
  // The base date's editor keeps the date kind whatever the period: the
  // period's column that holds the date is the third; its help text says so.
  void TrocarTipoDeDadoData();
  // Dates and months per column from the period kind and "pDataBase".
  void GerarDatas();
  TPeriodo Periodo() const { return FPeriodo; }
  // First day of column k (1 to 3), and its last day.
  TDateTime InicioColuna(int k) const;
  TDateTime FimColuna(int k) const;

  // ---- values of the cursor's current row ----
  // Adds to column k (1 to 3; another number adds nothing) of the current
  // row, which the caller holds in edit or append state.
  void SomarValorColuna(int coluna, double valor);
  // Adds to the column whose period holds the date; a date outside every
  // column adds nothing.
  void SomarValorColuna(TDateTime data, double valor);
  // The column (1 to 3) whose period holds the date, 0 when none does.
  int ColunaDaData(TDateTime data) const;
  void TotalizarAnalise();
  void TotalizarAnalise(double valorChave, const std::string& campoChave);
  double PegarValorColuna(int coluna) const;
  double PegarPercentualColuna(int coluna) const;
  // True when the column's percentage has no base (the base column or the
  // reference row reads zero): it prints blank, not 0.
  bool PercentualSemBase(int coluna) const;
  double PegarValorTotal() const;

  // ---- captions ----
  std::string PegarDescricaoColuna(int coluna) const;
  std::string GetLabelPeriodo() const;
  std::string GetLabelTipoAnalise() const;

  int8_t TipoAnalise = taHorizontal;
  uint8_t MesesPorColuna = 1;
  TDateTime DataInicial = 0;
  TDateTime DataFinal = 0;
  TnClientDataSet* CursorDeDados = nullptr;

private:
  // Percentages of every row against the reference values that `referencia`
  // gives for it (null: no reference, horizontal).
  void Totalizar(const std::function<const double*(TnClientDataSet*)>& referencia);
  std::unique_ptr<TnClientDataSet> FCursor;
  TPeriodo FPeriodo = tpMensal;
  int ixValor[kColunas] = {-1, -1, -1};
  int ixPercentual[kColunas] = {-1, -1, -1};
  int ixTotal = -1;
};

}  // namespace nrw
