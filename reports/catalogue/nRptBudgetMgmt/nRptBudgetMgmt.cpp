// Management budget: one line per budget line of the report's main query
// (per cost centre when "pCentro" is 1), under the period of whole months
// that the dates cover. A new company starts a new page numbered from 1
// under its own header. The listing does not stop on a cancel.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/centavos.h"
#include "host/core/rtl.h"
#include "host/report/cabecalho.h"
#include "host/report/larguras.h"
#include "reports/common/catalogue/walk.h"

using namespace nrw;

class TnRptBudgetMgmt : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.4.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  void AjustarColunaValor();
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
};

// The budgeted amount's column holds the widest amount the listing prints:
// as defined for ordinary amounts, widened toward the left when a line's
// figure needs more (the period moves with it, the account's description
// gives the room).
void TnRptBudgetMgmt::AjustarColunaValor() {
  TColunasValor colunas(Report, {{"TitValor", "Step_1.ValorOrcado"}}, {"TitCompetencia", "Step_1.Competencia"},
                        {"TitConta", "EtqConta"});
  const TnpqLabel* valor = Report->LabelByName("Step_1.ValorOrcado");
  if (!valor) return;
  TDigitosMaximos digitos;
  TField* fldValor = DataSet->FieldByName("ValorOrcado");
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) digitos.Incluir(fldValor->AsFloat());
  DataSet->First();
  const int largura = LarguraEmColunas(TextoMaisLargo(valor->Mask, digitos.Digitos()), valor->Font);
  colunas.Aplicar({largura - colunas.Largura(0)});
}

void TnRptBudgetMgmt::ImprimirInterno() {
  catalogo::TLiberarAoSair<TnCabecalhoRelatorio> liberar(FCabecalho);

  // 1-2. The amount column, progress total, the cost-centre choice and the
  // period caption.
  AjustarColunaValor();
  catalogo::TProgresso progresso(Report, DataSet->RecordCount(), false);
  const int centro = StrToIntDef(RepParam("pCentro"), 0);
  RepObjCaption("data", catalogo::LegendaPeriodoMensal(RepParam("pDataInicial"), RepParam("pDataFinal")));

  // 3. The header object.
  TField* fldEmpresa = DataSet->FieldByName("CodigoEmpresa");
  TField* fldCentro = DataSet->FieldByName("CodigoCentroCusto");
  TField* fldValor = DataSet->FieldByName("ValorOrcado");
  // A line's amount (a budget line, or the sum of an account's cost centres)
  // beyond what its column holds is refused naming the line.
  auto onde = [&] {
    std::string o = "ORCAMENTOGER, empresa " + fldEmpresa->AsString() + ", tipo " +
                    DataSet->FieldByName("CodigoTipoOrcam")->AsString() + ", filial " +
                    DataSet->FieldByName("CodigoEstab")->AsString();
    o += centro == 1 ? ", centro de custo " + fldCentro->AsString() : std::string(", soma dos centros de custo");
    return o + ", conta " + DataSet->FieldByName("ContaCtb")->AsString() + ", competência " +
           FormatDateTime("mm/yyyy", DataSet->FieldByName("Competencia")->AsDateTime()) + ", coluna VALORORCADO";
  };
  FCabecalho = catalogo::CriarCabecalhoListagem(Report);
  FCabecalho->Executar(fldEmpresa->AsInteger());

  // 4. One line per row.
  while (!DataSet->Eof()) {
    ValorEmCentavos(fldValor->AsFloat(), onde);
    if (centro == 1) RepObjCaption("Step_1.Codigocentrocusto", FormatFloat("#", fldCentro->AsFloat()));
    RepPrintSection(8);
    progresso.Avancar();  // a cancel does not stop this listing

    const int empresa = fldEmpresa->AsInteger();
    DataSet->Next();
    if (!DataSet->Eof() && fldEmpresa->AsInteger() != empresa)
      catalogo::IniciarEmpresa(Report, FCabecalho.get(), fldEmpresa->AsInteger());
  }
}

NRW_MAIN_BLOCK(TnRptBudgetMgmt)
