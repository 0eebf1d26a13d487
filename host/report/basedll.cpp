/*
 * Runs a report object from its creation to its release. ImprimirRelatorio resolves the handle,
 * creates the object and passes control to ImprimirComZebrado, which sets up striping and calls
 * the module's ImprimirInterno; a module can nest another report there through RepInterno.
 * Handlers are installed on the shared TnrwReport, so local guard objects remove them on return
 * and on exceptions alike.
 */
#include "host/report/basedll.h"

#include <algorithm>
#include <memory>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/report/nrwutilapp.h"

namespace nrw {

TnrwBaseDll::TnrwBaseDll(TnrwReport* report) : Report(report), DataSet(report ? report->DataSet() : nullptr) {}
TnrwBaseDll::~TnrwBaseDll() = default;

std::string TnrwBaseDll::Versao() { return "[versao: 0.0.0.0]"; }
std::vector<int> TnrwBaseDll::CriarListaSectionsParaZebrar() { return {}; }
std::vector<int> TnrwBaseDll::CriarListaSectionsTrocaCor() { return {}; }
void TnrwBaseDll::RepInterno(TnDMReport* dm) {
  TnRelatorioInterno* ri = RelatorioInterno(dm);
  TnrwReport* interno = ri ? ri->Relatorio() : nullptr;
  if (!interno || !Report) throw Exception("Relatório interno inexistente.");
  if (!Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
  // The sink captures raw pointers to both reports and the inner report can outlive this call, so
  // the guard detaches it and the progress handlers even when printing throws.
  struct TRestaurar {
    TnrwReport* R;
    ~TRestaurar() {
      R->SetPageSink(nullptr);
      R->ProgressHandler = nullptr;
      R->ProgressTextHandler = nullptr;
    }
  } restaurar{interno};
  interno->ProgressHandler = Report->ProgressHandler;
  interno->ProgressTextHandler = Report->ProgressTextHandler;
  interno->SetExportRequested(false);
  TnrwReport* externo = Report;
  interno->SetPageSink([externo, interno](TPrintPage&& page) {
    // The page carries its own paper only where the inner report's differs from the outer one's.
    if (!(interno->Log().Page == externo->Log().Page)) page.Papel = interno->Log().Page;
    externo->AcrescentarPagina(std::move(page));
  });
  ri->ImprimirRelatorio();
  // Finishing and flushing happen while the sink is still attached, so the last pages reach the
  // outer report too.
  interno->Finish();
  interno->FlushPages();
  for (const TPrintMessage& m : interno->Log().Messages) Report->MsgMensagem(m.Kind, m.Text);
  // Cleared once passed on, so printing the same data module again does not repeat its notices.
  interno->Log().Messages.clear();
  interno->GetParams()->SetValues("pNumeroFolha", std::to_string(interno->UltimaPagina()));
}
void TnrwBaseDll::ImprimirInterno() {}
void TnrwBaseDll::DoParamChange(TObject*, TnpqParamItem*) {}
void TnrwBaseDll::DoParamEnter(TObject*, TnpqParamItem*) {}
void TnrwBaseDll::DoParamExit(TObject*, TnpqParamItem*) {}
void TnrwBaseDll::DoZebradoBeforeSection(TObject*, int Section) {
  if (std::find(FZebrar.begin(), FZebrar.end(), Section) == FZebrar.end()) return;
  // The colour change only counts for sections that are also in the striping list, since others
  // have already returned above.
  const bool trocar = std::find(FTrocaCor.begin(), FTrocaCor.end(), Section) != FTrocaCor.end();
  Nrwutilapp::ZebrarSection(Report, Section, FCorZebrado, trocar);
}

std::string TnrwBaseDll::GetDMPower() const { return Report ? Report->Definition().Module : std::string(); }

TnCabecalhoRelatorio* TnrwBaseDll::DefinirCabecalho(std::unique_ptr<TnCabecalhoRelatorio> cabecalho) {
  // The new header took the report's page-header event when it was made;
  // the old one clears that event as it goes, so the new one's is put back.
  if (FCabecalhoImpressao) {
    auto evento = Report ? Report->OnPageHeader : nullptr;
    FCabecalhoImpressao.reset();
    if (Report) Report->OnPageHeader = std::move(evento);
  }
  FCabecalhoImpressao = std::move(cabecalho);
  // The returned pointer is not owned by the caller; it dies with the next header set or at the
  // end of the print.
  return FCabecalhoImpressao.get();
}

void TnrwBaseDll::ImprimirComZebrado() {
  FCabecalhoImpressao.reset();
  struct TLiberarCabecalho {
    std::unique_ptr<TnCabecalhoRelatorio>& Cabecalho;
    ~TLiberarCabecalho() { Cabecalho.reset(); }
  } liberarCabecalho{FCabecalhoImpressao};
  FZebrar = CriarListaSectionsParaZebrar();
  FTrocaCor = CriarListaSectionsTrocaCor();
  FCorZebrado = clZebra;
  // With nothing to stripe the event is left untouched, so the module may install its own handler.
  if (FZebrar.empty() || !Report) {
    ImprimirInterno();
    return;
  }
  // Declared after the header guard, so it is destroyed first: the event goes before the header is
  // freed. It sets the event to null and does not bring back an earlier handler.
  struct TRemover {
    TnrwReport* R;
    ~TRemover() { R->OnBeforeSection = nullptr; }
  } remover{Report};
  Report->OnBeforeSection = [this](TObject* sender, int secao) { DoZebradoBeforeSection(sender, secao); };
  ImprimirInterno();
}
void TnrwBaseDll::DepoisConfigurar(TWinControl*) {}
void TnrwBaseDll::AntesConfigurar(TWinControl*) {}

// These shorthands use Report without a null check, unlike GetDMPower, so they need an object
// built on a real report.
std::string TnrwBaseDll::RepParam(const std::string& name) { return Report->GetParams()->GetValues(name); }
void TnrwBaseDll::RepParam(const std::string& name, const std::string& text) { Report->GetParams()->SetValues(name, text); }
void TnrwBaseDll::RepObjCaption(const std::string& objName, const std::string& text) { Report->SetNativeObjCaption(objName, text); }
void TnrwBaseDll::RepPrintSection(int n) { Report->RepPrintSection(n); }
void TnrwBaseDll::RepEndOfPage(bool v) { Report->SetCSLIsPageEnd(v); }

void ImprimirRelatorio(const TnrwBaseDllClass* cls, int32_t report) {
  TnrwReport* rep = HandleRegistry::ResolveAs<TnrwReport>(report);
  if (!rep) throw Exception("Erro: Endereço: " + IntToHex(report, 8) + " nao é de relatório.");
  if (!cls) throw Exception("FClassDll está nil.");
  // The unique_ptr owns the created object, so it is freed even when the print throws.
  std::unique_ptr<TnrwBaseDll> obj(cls->Create(rep));
  obj->ImprimirComZebrado();
}

}  // namespace nrw
