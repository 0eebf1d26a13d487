// Opening balances listing: one line per balance of the report's main query,
// grouped by company, branch and either currency (account lines) or account
// (currency lines), with debit and credit totals per group, branch and company.
// Each company starts on a new page whose numbering restarts.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/rtl.h"
#include "host/report/cabecalho.h"
#include "reports/common/catalogue/opening_balances.h"
#include "reports/common/catalogue/walk.h"

using namespace nrw;

// Prints opening balances in one pass over the sorted main query, with subtotals at three nested
// levels: group, branch and company. Each row adds its cents to the group totals only; printing a
// level's total passes its amounts up to the next level and zeroes them, so totals must be printed
// in the order group, branch, company. Headings read the row the cursor is on, whereas totals use
// codes and names remembered from the row before, because a change is noticed only after the
// cursor has moved on.
class TnRptOpeningBalances : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.20.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

  // Headings and totals, on the current row and the values remembered from
  // the row printed last.
  void ImprimeCabecalhoFilial();
  void ImprimeCabecalhoContaMoeda();
  void ImprimeTotalContaMoeda();
  void ImprimeTotalFilial();
  void ImprimeTotalEmpresa();

private:
  int ACodigoCabecalhoAnt = 0;
  int ACodigoEmpresaAnt = 0;
  int ACodigoFilialAnt = 0;
  // Column positions in the main query, set on each run from the chosen layout before the first
  // heading is printed.
  int FIndexCodigoFilial = 0, FIndexDescrFilial = 0;
  int FIndexCodigoCabecalho = 0, FIndexDescrCabecalho = 0;
  std::string FNomeCabecalhoAnt, FNomeEmpresaAnt, FNomeFilialAnt;
  std::string FTituloFilial = "Filial: ";
  std::string FTituloCabecalho;
  // 1-2 debit and credit of the group, 3-4 of the branch, 5-6 of the company
  // (0 unused), in cents.
  int64_t ATotais[7] = {};
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;

  void Total(const std::string& legenda, int64_t debito, int64_t credito);
};

// Reads the current row, so it is called only once the cursor stands on the first row of the new
// branch.
void TnRptOpeningBalances::ImprimeCabecalhoFilial() {
  RepParam("pFilial", FTituloFilial + DataSet->Fields(FIndexCodigoFilial)->AsString() + " " +
                          DataSet->Fields(FIndexDescrFilial)->AsString());
  RepPrintSection(8);
}

void TnRptOpeningBalances::ImprimeCabecalhoContaMoeda() {
  RepParam("pCabecalho", FTituloCabecalho + DataSet->Fields(FIndexCodigoCabecalho)->AsString() + " " +
                             DataSet->Fields(FIndexDescrCabecalho)->AsString());
  RepPrintSection(9);
}

void TnRptOpeningBalances::Total(const std::string& legenda, int64_t debito, int64_t credito) {
  RepParam("pTotal", legenda);
  RepParam("TR3", catalogo::FormatarTotalSaldo(debito, legenda + ", coluna Débito"));
  RepParam("TR4", catalogo::FormatarTotalSaldo(credito, legenda + ", coluna Crédito"));
  RepPrintSection(11);
}

// Prints first, then rolls up. With group totals of 1500 and 200 cents and branch totals of 3000
// and 0, it prints 1500 and 200, leaves the branch at 4500 and 200 and the group at zero.
void TnRptOpeningBalances::ImprimeTotalContaMoeda() {
  Total("Total da " + FTituloCabecalho + " " + IntToStr(ACodigoCabecalhoAnt) + " " + FNomeCabecalhoAnt, ATotais[1],
        ATotais[2]);
  catalogo::SomarSaldo(ATotais[3], ATotais[1]);
  catalogo::SomarSaldo(ATotais[4], ATotais[2]);
  ATotais[1] = ATotais[2] = 0;
}

// Needs ImprimeTotalContaMoeda to have run just before; otherwise the last group is missing from
// this branch and its amounts slip into the next one.
void TnRptOpeningBalances::ImprimeTotalFilial() {
  Total("Total da Filial: " + IntToStr(ACodigoFilialAnt) + " " + FNomeFilialAnt, ATotais[3], ATotais[4]);
  catalogo::SomarSaldo(ATotais[5], ATotais[3]);
  catalogo::SomarSaldo(ATotais[6], ATotais[4]);
  ATotais[3] = ATotais[4] = 0;
}

// Last step of the roll-up: there is no level above, so the company amounts are only cleared.
void TnRptOpeningBalances::ImprimeTotalEmpresa() {
  Total("Total da Empresa: " + IntToStr(ACodigoEmpresaAnt) + " " + FNomeEmpresaAnt, ATotais[5], ATotais[6]);
  ATotais[5] = ATotais[6] = 0;
}

void TnRptOpeningBalances::ImprimirInterno() {
  TnpqPowerParam* params = Report->GetParams();

  // 1. Parameters; a layout the listing does not offer ends the run here.
  DataSet->First();
  catalogo::TProgresso progresso(Report, DataSet->RecordCount(), true);
  const int quebra = StrToIntDef(Trim(params->GetValues("pQuebra")), 1);
  const int ordem = StrToIntDef(Trim(params->GetValues("poStep_1")), 1);
  const catalogo::TQuebraSaldos niveis = catalogo::EscolherQuebraSaldos(quebra);
  FIndexCodigoFilial = FIndexDescrFilial = FIndexCodigoCabecalho = FIndexDescrCabecalho = 0;
  // A cancelled run skips the closing totals, which are what clears these amounts, so each run
  // zeroes them itself.
  for (int64_t& t : ATotais) t = 0;

  // 2. Nothing to list: no header, no page.
  if (DataSet->IsEmpty()) return;

  // 3. Titles, field indexes and order of the chosen layout.
  RepParam("pTitulo", niveis.Linha.Nome);
  FTituloCabecalho = std::string(niveis.Cabecalho.Nome) + ": ";
  FIndexCodigoFilial = DataSet->FieldByName("CodigoEstab")->Index();
  FIndexDescrFilial = DataSet->FieldByName("NomeEstab")->Index();
  FIndexCodigoCabecalho = DataSet->FieldByName(niveis.Cabecalho.CampoCodigo)->Index();
  FIndexDescrCabecalho = DataSet->FieldByName(niveis.Cabecalho.CampoNome)->Index();
  TField* fldCodigoLinha = DataSet->FieldByName(niveis.Linha.CampoCodigo);
  TField* fldNomeLinha = DataSet->FieldByName(niveis.Linha.CampoNome);
  TField* fldEmpresa = DataSet->FieldByName("CodigoEmpresa");
  TField* fldNomeEmpresa = DataSet->FieldByName("NomeEmpresa");
  TField* fldData = DataSet->FieldByName("DataSaldo");
  TField* fldNatureza = DataSet->FieldByName("NaturezaSaldo");
  TField* fldFilial = DataSet->Fields(FIndexCodigoFilial);
  TField* fldNomeFilial = DataSet->Fields(FIndexDescrFilial);
  TField* fldGrupo = DataSet->Fields(FIndexCodigoCabecalho);
  TField* fldNomeGrupo = DataSet->Fields(FIndexDescrCabecalho);

  // 1 sorts the groups by code, any other number by name; the lines inside a group are sorted by
  // code either way.
  const std::string grupoOrdem = ordem == 1 ? UpperCase(niveis.Cabecalho.CampoCodigo)
                                            : UpperCase(niveis.Cabecalho.CampoNome);
  // Company and branch lead the sort because the loop compares only neighbouring rows: rows of one
  // branch that were not adjacent would print several partial totals.
  DataSet->SetIndexFieldNames("CODIGOEMPRESA;CODIGOESTAB;" + grupoOrdem + ";" + UpperCase(niveis.Linha.CampoCodigo));
  DataSet->First();

  // 4. Header object on the first company; the first headings.
  FCabecalho = catalogo::CriarCabecalhoListagem(Report);
  catalogo::TLiberarAoSair<TnCabecalhoRelatorio> liberar(FCabecalho);
  FCabecalho->Executar(fldEmpresa->AsInteger());
  ImprimeCabecalhoFilial();
  ImprimeCabecalhoContaMoeda();

  // 5. One line per balance, totals at every change of group, branch or company.
  bool cancelado = false;
  while (!DataSet->Eof()) {
    RepParam("R1", fldCodigoLinha->AsString());
    RepParam("R2", fldNomeLinha->AsString());
    RepParam("R5", fldData->AsString());
    const int64_t valor = catalogo::CentavosSaldo(*DataSet, "SALDOIMPLANTADO", "VALORSALDO");
    // Nature 1 is a debit, any other value a credit. The opposite column is emptied on each row so
    // that the previous row's amount does not remain in it.
    if (fldNatureza->AsInteger() == 1) {
      RepParam("R3", catalogo::FormatarValorSaldo(valor));
      RepParam("R4", "");
      catalogo::SomarSaldo(ATotais[1], valor);
    } else {
      RepParam("R4", catalogo::FormatarValorSaldo(valor));
      RepParam("R3", "");
      catalogo::SomarSaldo(ATotais[2], valor);
    }
    RepPrintSection(10);

    if (progresso.Avancar()) {
      cancelado = true;
      break;
    }

    // Taken before Next(), since the totals below name the group, branch and company just
    // finished.
    ACodigoCabecalhoAnt = fldGrupo->AsInteger();
    FNomeCabecalhoAnt = fldNomeGrupo->AsString();
    ACodigoFilialAnt = fldFilial->AsInteger();
    FNomeFilialAnt = fldNomeFilial->AsString();
    ACodigoEmpresaAnt = fldEmpresa->AsInteger();
    FNomeEmpresaAnt = fldNomeEmpresa->AsString();
    DataSet->Next();
    if (DataSet->Eof()) break;

    // The widest level is tested first. Going from company 1, branch 1 to company 2, branch 1
    // leaves the branch code unchanged, so only this test sees the break.
    if (fldEmpresa->AsInteger() != ACodigoEmpresaAnt) {
      ImprimeTotalContaMoeda();
      RepPrintSection(12);
      ImprimeTotalFilial();
      ImprimeTotalEmpresa();
      // Comes after the three totals, so that they still belong to the old company's page, and
      // before the new headings.
      catalogo::IniciarEmpresa(Report, FCabecalho.get(), fldEmpresa->AsInteger());
      ImprimeCabecalhoFilial();
      ImprimeCabecalhoContaMoeda();
    } else if (fldFilial->AsInteger() != ACodigoFilialAnt) {
      // A new branch also closes the group, even when the next row has the same group code.
      ImprimeTotalContaMoeda();
      ImprimeTotalFilial();
      RepPrintSection(12);
      ImprimeCabecalhoFilial();
      ImprimeCabecalhoContaMoeda();
    } else if (fldGrupo->AsInteger() != ACodigoCabecalhoAnt) {
      ImprimeTotalContaMoeda();
      RepPrintSection(12);
      ImprimeCabecalhoContaMoeda();
    }
  }

  // 6. Closing totals, only when every row was listed.
  if (!cancelado) {
    // The last row has no successor to trigger a break, so its group, branch and company are
    // closed here. The remembered values are set, because an empty query returned earlier.
    ImprimeTotalContaMoeda();
    RepPrintSection(12);
    ImprimeTotalFilial();
    ImprimeTotalEmpresa();
  }
}

NRW_MAIN_BLOCK(TnRptOpeningBalances)
