// Accounts deactivated in the standard charts, per company and standard
// chart: one line per account; another standard chart of the same company
// starts a new page, another company a new page numbered from 1 under its
// own header.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/report/cabecalho.h"
#include "reports/common/catalogue/walk.h"

using namespace nrw;

class TnRptDeletedAccounts : public TnrwBaseDll {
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

void TnRptDeletedAccounts::ImprimirInterno() {
  if (DataSet->IsEmpty()) return;

  // 1. Progress total, fields, the order of the listing.
  DataSet->First();
  catalogo::TProgresso progresso(Report, DataSet->RecordCount(), true);
  TField* fldEmpresa = DataSet->FieldByName("CodigoEmpresa");
  TField* fldPadrao = DataSet->FieldByName("CodigoPadrao");
  TField* fldConta = DataSet->FieldByName("ContaCtb");
  TField* fldDescrConta = DataSet->FieldByName("DescrConta");
  TField* fldDescrPlano = DataSet->FieldByName("DescrPlano");
  TField* fldClassif = DataSet->FieldByName("ClassifConta");
  DataSet->SetIndexFieldNames("CODIGOEMPRESA;CODIGOPADRAO;CLASSIFCONTA;");
  DataSet->First();

  // 2. The header object and the first standard chart's title.
  catalogo::TLiberarAoSair<TnCabecalhoRelatorio> liberar(FCabecalho);
  FCabecalho = catalogo::CriarCabecalhoListagem(Report);
  FCabecalho->Executar(fldEmpresa->AsInteger());
  auto tituloPlano = [&] { RepParam("R4", "Contas Desativadas do " + fldDescrPlano->AsString()); };
  tituloPlano();

  // 3. One line per account.
  while (!DataSet->Eof()) {
    RepParam("R1", fldConta->AsString());
    RepParam("R2", fldClassif->AsString());
    RepParam("R3", fldDescrConta->AsString());
    RepPrintSection(8);
    if (progresso.Avancar()) break;

    const int empresa = fldEmpresa->AsInteger();
    const int padrao = fldPadrao->AsInteger();
    DataSet->Next();
    if (DataSet->Eof()) break;

    if (fldEmpresa->AsInteger() != empresa) {
      catalogo::IniciarEmpresa(Report, FCabecalho.get(), fldEmpresa->AsInteger());
      tituloPlano();
    } else if (fldPadrao->AsInteger() != padrao) {
      // Another standard chart of the same company: a new page, same numbering.
      Report->SetCSLIsPageEnd(true);
      tituloPlano();
    }
  }
}

NRW_MAIN_BLOCK(TnRptDeletedAccounts)
