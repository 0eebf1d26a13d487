// Apportionment table: per account, the cost centres that share its amounts
// with their percentages, closed by the account's percentage total. The rows
// are taken in the query's order: an account whose rows come apart gets a
// head and a total for each run of rows. A new company starts a new page
// numbered from 1 under its own header.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/rtl.h"
#include "host/report/cabecalho.h"
#include "reports/common/catalogue/ordering.h"
#include "reports/common/catalogue/walk.h"

using namespace nrw;

class TnRptApportionmentTable : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.18.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
};

void TnRptApportionmentTable::ImprimirInterno() {
  // 1. The query's order with accounts and centres in classification order
  // ("2.01.001" before "10.1"); fields, running total, progress total.
  catalogo::OrdenarComoLeitor(DataSet, catalogo::OrdemDaConsulta(Report->Definition().Query),
                              {"CLASSIFCONTA", "CLASSIFCENTROCUSTO"});
  DataSet->First();
  if (DataSet->IsEmpty()) return;
  TField* fldPerc = DataSet->FieldByName("PercRateio");
  TField* fldEmpresa = DataSet->FieldByName("CodigoEmpresa");
  TField* fldConta = DataSet->FieldByName("ContaCtb");
  double totalPercent = 0;
  catalogo::TProgresso progresso(Report, DataSet->RecordCount(), true);

  // 2. The header object and the first account's head.
  catalogo::TLiberarAoSair<TnCabecalhoRelatorio> liberar(FCabecalho);
  FCabecalho = catalogo::CriarCabecalhoListagem(Report);
  FCabecalho->Executar(fldEmpresa->AsInteger());
  RepPrintSection(8);

  // 3. One line per cost centre; a total when the account ends.
  while (!DataSet->Eof()) {
    RepPrintSection(9);
    totalPercent += fldPerc->AsFloat();
    if (progresso.Avancar()) break;

    const int empresa = fldEmpresa->AsInteger();
    const int conta = fldConta->AsInteger();
    DataSet->Next();
    const bool fim = DataSet->Eof();
    const bool mesmaEmpresa = fldEmpresa->AsInteger() == empresa;
    if (mesmaEmpresa && fldConta->AsInteger() == conta && !fim) continue;

    RepParam("pTotalPercent", FormatFloat("##,###,##0.00", totalPercent));
    RepPrintSection(10);
    totalPercent = 0;
    if (fim) break;
    if (mesmaEmpresa) {
      RepPrintSection(8);
    } else {
      catalogo::IniciarEmpresa(Report, FCabecalho.get(), fldEmpresa->AsInteger());
      RepPrintSection(8);
    }
  }
}

NRW_MAIN_BLOCK(TnRptApportionmentTable)
