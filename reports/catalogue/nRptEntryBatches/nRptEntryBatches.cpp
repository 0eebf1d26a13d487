// Entry batches: one line per batch of the report's main query, with the
// total value of the batch's entries when "pTipo" is "2". A new company
// starts a new page numbered from 1 under its own header. The listing does
// not stop on a cancel.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/cabecalho.h"
#include "reports/common/catalogue/walk.h"

using namespace nrw;

namespace {

// Sum of one batch's entries; the batch and company go in as markers.
std::string SqlSomaLote() {
  return "select Sum(" + Nutildb::ValorSql("VALORLCTOCTB") +
         ") from LCTOCTB L  where L.CODIGOLOTECTB = :pCodigoLoteCtb and L.CODIGOEMPRESA = :pCodigoEmpresa ";
}

}  // namespace

class TnRptEntryBatches : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.25.1]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
};

void TnRptEntryBatches::ImprimirInterno() {
  TnClientDataSet* soma = nullptr;
  struct TLiberarSoma {
    TnClientDataSet*& ds;
    ~TLiberarSoma() { Nutildb::DestruirSQL(ds); }
  } liberarSoma{soma};
  catalogo::TLiberarAoSair<TnCabecalhoRelatorio> liberar(FCabecalho);

  // 1-2. Progress total and the period caption, texts as typed.
  DataSet->First();
  catalogo::TProgresso progresso(Report, DataSet->RecordCount(), false);
  RepObjCaption("data", catalogo::LegendaPeriodo(RepParam("pDataInicial"), RepParam("pDataFinal")));

  // 3. Fields and the header object.
  TField* fldLote = DataSet->FieldByName("CodigoLoteCtb");
  TField* fldEmpresa = DataSet->FieldByName("CodigoEmpresa");
  FCabecalho = catalogo::CriarCabecalhoListagem(Report);
  FCabecalho->Executar(fldEmpresa->AsInteger());

  // 4. One line per batch. Only the exact text "2" asks for the values.
  const bool comValor = RepParam("pTipo") == "2";
  while (!DataSet->Eof()) {
    if (comValor) {
      const Variant valores = VarArrayOf({fldLote->AsInteger(), fldEmpresa->AsInteger()});
      if (!soma) soma = Nutildb::ExecutarSQL(SqlSomaLote(), valores, false, true, -1, "", nullptr, true);
      else Nutildb::RefreshSQL(soma, valores, true);
      RepObjCaption("valorlctotitulo", "Valor Lcto");
      RepObjCaption("valorlcto", FormatFloat("#,##0.00", soma->Fields(0)->AsFloat()));
    } else {
      RepObjCaption("valorlctotitulo", "");
      RepObjCaption("valorlcto", "");
    }
    RepPrintSection(8);
    progresso.Avancar();  // a cancel does not stop this listing

    const int empresa = fldEmpresa->AsInteger();
    DataSet->Next();
    if (!DataSet->Eof() && fldEmpresa->AsInteger() != empresa)
      catalogo::IniciarEmpresa(Report, FCabecalho.get(), fldEmpresa->AsInteger());
  }
}

NRW_MAIN_BLOCK(TnRptEntryBatches)
