// Companies' charts of accounts without balances: one line per account of
// each company's chart, under the company header with book and folio
// numbering, narrowed by a classification prefix and to synthetic accounts
// on request, with the balance-sheet column, a blank line before synthetic
// accounts and a page break when the first classification level changes.
// With book and folio or individual printing each company starts a page
// (and book) of its own; otherwise the next company's accounts follow on the
// same page under a company heading line. On the parameter form a
// change of the host's active company empties the book and folio fields.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/rtl.h"
#include "host/report/cabecalho.h"
#include "reports/common/catalogue/activecompany.h"
#include "reports/common/catalogue/chartlisting.h"
#include "reports/common/catalogue/listing.h"

using namespace nrw;

class TnRptCompanyChartWithoutBalance : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.14.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {
    catalogo::LimparLivroFolhaAoTrocarEmpresa(Report->GetParams(), FOldCodEmpAtiva);
  }

private:
  void DoAfterSection(TObject*, int section) {
    if (section == 1 && FCabecalho) FCabecalho->ImpressaoCabecalho();
  }

  std::string FGrupoAnterior;
  std::string FOldCodEmpAtiva;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
};

void TnRptCompanyChartWithoutBalance::ImprimirInterno() {
  TnpqPowerParam* params = Report->GetParams();

  // 1. Filters, then company and classification order.
  catalogo::FiltrarPlanoDeContas(DataSet, params, "CLASSIFCONTA");
  DataSet->SetIndexFieldNames("CODIGOEMPRESA;CLASSIFCONTA;TIPOCONTA;DESCRCONTA");
  DataSet->First();
  // 2. Nothing to list: no header, no further parameter read.
  if (DataSet->IsEmpty()) return;

  // 3. Flags, numbering and the header object; the handler and the header
  // object are released on every way out.
  const catalogo::TOpcoesPlano op = catalogo::LerOpcoesPlano(params);
  const bool inclLivroFol = FlagEstrita(params, "pInclLivroFol");
  const bool frenteVerso = FlagEstrita(params, "pFrenteVerso");
  const bool individual = StrToIntDef(params->GetValues("pImpressaoIndividual"), 1) == 1;
  const bool folhaInicial = StrToIntDef(params->GetValues("pImpFolhaInicial"), 1) == 1;
  const int numeroFolha = StrToIntDef(params->GetValues("pNumeroFolha"), 2);
  const int numeroLivro = StrToIntDef(params->GetValues("pNumeroLivro"), 1);

  struct TLiberar {
    TnRptCompanyChartWithoutBalance* R;
    ~TLiberar() {
      R->Report->OnAfterSection = nullptr;
      R->FCabecalho.reset();
    }
  } liberar{this};
  // The switch numbers this print's book from its first folio: the page
  // numbers of a print without book and folio run on across the companies.
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, inclLivroFol, individual && inclLivroFol, frenteVerso,
                                                      folhaInicial, VarArrayOf({10, 10, 10}), 11, numeroFolha,
                                                      numeroLivro, "", "", false);
  const int total = DataSet->RecordCount();
  Report->OnAfterSection = [this](TObject* sender, int section) { DoAfterSection(sender, section); };

  // 4-5. The header follows each row's company (the header object reads a
  // company's data once); the rest is the shared walk. A company's chart is
  // a book of its own with book and folio or individual printing: it starts
  // on a page of its own, under its own header and folio. Otherwise the
  // charts follow one another and a heading line names each new company.
  TField* fldEmpresa = DataSet->FieldByName("CODIGOEMPRESA");
  TField* fldNome = DataSet->FindField("NOMEEMPRESA");
  const bool paginaPorEmpresa = inclLivroFol || individual;
  int empresaAtual = 0;
  catalogo::ImprimirContasPlano(Report, DataSet, op, total, FGrupoAnterior, [&] {
    const int empresa = fldEmpresa->AsInteger();
    if (empresaAtual != 0 && empresa != empresaAtual) {
      if (paginaPorEmpresa) {
        if (!Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
      } else {
        FCabecalho->Executar(empresa);
        params->SetValues("REmpresa", "Empresa: " + FormatFloat("0000", empresa) + " - " +
                                          (fldNome ? fldNome->AsString() : FCabecalho->NomeEmpresa));
        Report->RepPrintSection(12);
      }
    }
    empresaAtual = empresa;
    FCabecalho->Executar(empresa);
  });
}

NRW_MAIN_BLOCK(TnRptCompanyChartWithoutBalance)
