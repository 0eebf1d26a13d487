// The statement layout manager: turns a column list known only at run time
// (one column per equity component, grouped under its type, between a
// history column and a total column) into labels and lines added to the
// report, spreads the columns over the table's width, prints the two header
// rows and prints the statement one line at a time, growing a line whose
// history needs more rows.
//
// One component in variants (TVarianteGerente): the portrait and the
// landscape statement of changes in equity, and any other table that needs
// the same (a budget by periods). A variant gives the table width, the
// history length beyond which the history is wrapped, and whether a column's
// item objects are added only when the report has none of that name (then
// the existing ones are taken by name and their engine indexes used).
//
// Sections: 12 group captions, 13 column captions, 11 one statement line.
// Positions are relative to the section's instance; the table starts at
// `Esquerda` of the printable area. Objects of an earlier manager of the run
// (another company's table) stay in the report, hidden, so each table shows
// only its own columns.
//
// Layout variables: "Data" + column label name per column ("DataColHistorico",
// "DataColTotal", "DataCol" + the component's order) and "Auxiliar1",
// "Auxiliar2" (the second and third row of a wrapped history).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/report/report.h"

namespace nrw::demonstracoes {

// Rows of a history line; the section grows by this much per added row.
inline constexpr int kAlturaLinhaHistorico = 12;
// The size of the tables' captions and values, and the mask of their amounts.
inline constexpr double kFonteGerente = 7;
inline constexpr const char* kMascaraValorGerente = "##,###,##0.00;(##,###,##0.00)";

struct TVarianteGerente {
  int Largura = 717;               // W: the table's width
  int LimiteHistorico = 15;        // histories longer than this (with the line break) are wrapped
  bool ReaproveitarItens = true;   // item objects taken by name when they exist
  int Esquerda = 0;                // the table's left edge
  // The description column of the first group: its caption, the field of the
  // lines table that feeds it, and the step between its wrapped rows.
  const char* CaptionDescricao = "Histórico";
  const char* CampoDescricao = "Historico";
  int PassoLinha = kAlturaLinhaHistorico;
  // Each table adds its own "Auxiliar1" and "Auxiliar2" (else the run's first pair serves every table).
  bool AuxiliaresPorTabela = false;
};
extern const TVarianteGerente kGerenteRetrato;    // 717, 15, reuse
extern const TVarianteGerente kGerentePaisagem;   // 1046, 25, always added

enum TSecaoGerente { secGerenteLinha = 11, secGerenteGrupos = 12, secGerenteColunas = 13 };

class TGerenteDemonstrativo;

class TGerenteBase {
public:
  virtual ~TGerenteBase() = default;
  virtual void SetLeft(int v);
  virtual void SetWidth(int v);
  virtual std::string GetLabelName() const = 0;
  int GetLeft() const;
  int GetWidth() const;

  TnrwReport* FReport = nullptr;
  int Index = 0;
  int LabelIndex = -1;
  int LinhaInferior = -1;
  int LinhaDireita = -1;
  int LinhaEsquerda = -1;
  std::string Caption;
  TGerenteDemonstrativo* Gerente = nullptr;

protected:
  // Adds the lines and the caption label of a group or column.
  void Criar(int secao, bool comLinhas, bool comLinhaInferior);
  TnpqObject* Obj(int ix) const { return ix >= 0 ? FReport->GetObjects(ix) : nullptr; }
  TnpqLabel* Rotulo() const { return dynamic_cast<TnpqLabel*>(Obj(LabelIndex)); }
};

class TGerenteColuna;

class TGerenteGrupo : public TGerenteBase {
public:
  TGerenteGrupo(TGerenteDemonstrativo* gerente, int secao, const std::string& caption, int index, bool comLinhas,
                bool comLinhaInferior);
  void SetWidth(int w) override;   // w: the width of one column
  std::string GetLabelName() const override { return "G" + std::to_string(Index); }

  std::vector<std::unique_ptr<TGerenteColuna>> Colunas;
  int LinhaSuperior = -1;
};

class TGerenteColuna : public TGerenteBase {
public:
  TGerenteColuna(TGerenteDemonstrativo* gerente, int secao, const std::string& caption, const std::string& fieldName,
                 int index, bool comLinhas);
  void SetLeft(int v) override;
  void SetWidth(int v) override;
  std::string GetLabelName() const override { return "Col" + FieldName; }
  // Puts one value of the line into the column's layout variable.
  void SetText(const std::string& texto, const std::vector<std::string>& linhas);

  std::string FieldName;
  int LabelData = -1;
  int LinhaDataDireita = -1;
  int LinhaDataEsquerda = -1;
  int Linhadata = -1;

private:
  int Item(int (TnrwReport::*adicionar)(int, const std::string&, int, int, int, int, bool), const std::string& nome,
           int left, int top, int height, int width);
};

class TGerenteDemonstrativo {
public:
  TGerenteDemonstrativo(TnrwReport* report, const TVarianteGerente& variante, std::string codigoEmpresa,
                        std::string nomeEmpresa);
  virtual ~TGerenteDemonstrativo();
  TGerenteDemonstrativo(const TGerenteDemonstrativo&) = delete;
  TGerenteDemonstrativo& operator=(const TGerenteDemonstrativo&) = delete;

  // Builds groups and columns from the column table ("visivel",
  // "DESCRICAOTIPOCONTA", "DESCRICAOITEM", "ORDEM") and lays them out.
  void Preparar(TnClientDataSet* plano);
  void ImprimirCabecalho();
  // Prints the lines table's current row ("Historico", one field per
  // component's order, "Total").
  void ImprimirItem(TnClientDataSet* dados);

  // The history broken into rows, and the extra height they need (0 for one row).
  std::vector<std::string> QuebrarHistorico(const std::string& texto, int& alturaExtra);

  TnrwReport* FReport;
  const TVarianteGerente& Variante;
  std::vector<std::unique_ptr<TGerenteGrupo>> Grupos;
  std::vector<TGerenteColuna*> Colunas;
  int LarguraColuna = 0;   // w of the last layout

protected:
  // Hides the objects of an earlier table of the run.
  void OcultarTabelaAnterior();
  // Readies the two header rows before they print (their bold captions).
  virtual void PrepararCabecalho();
  // The label of the description column's values ("Data" + its label name).
  std::string RotuloDescricao() const { return std::string("DataCol") + Variante.CampoDescricao; }
  void PosicionarAuxiliares(const std::vector<std::string>& linhas);
  TGerenteGrupo* NovoGrupo(const std::string& caption, bool comLinhas, bool comLinhaInferior);
  TGerenteColuna* NovaColuna(TGerenteGrupo* g, const std::string& caption, const std::string& campo, bool comLinhas);
  std::string FCodigoEmpresa, FNomeEmpresa;

private:
  void DistribuirLarguras();
};

// w for n columns of the width: the nearest integer, a half to the even one.
int LarguraColunaGerente(int largura, int colunas);

}  // namespace nrw::demonstracoes
