// TnrwBaseDll: the base class of every report class. A module derives its one
// report class from it and overrides the virtual operations by these names;
// the host creates objects of that class through the module's class
// reference (ClassDll) for the parameter form and for each print (Imprimir).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/object.h"
#include "host/report/cabecalho.h"
#include "host/report/params.h"
#include "host/report/report.h"

namespace nrw {

class TnrwBaseDll;
class TnDMReport;     // a report data module printed inside the current job
class TWinControl;    // the parameter form's control (see host/report/form.h)

// A report printed inside another report's job: the side of a report data
// module (TnDMReport, host/providers/dmreport.h) that RepInterno uses. Its
// report has its own definition, parameters and sections; printing runs its
// module on it.
class TnRelatorioInterno {
public:
  virtual ~TnRelatorioInterno() = default;
  virtual TnrwReport* Relatorio() = 0;
  virtual void ImprimirRelatorio() = 0;
};
// The report side of a data module (defined with TnDMReport); nullptr for null.
TnRelatorioInterno* RelatorioInterno(TnDMReport* dm);

// The class reference a module registers: its name and its virtual constructor.
struct TnrwBaseDllClass {
  const char* ClassName;
  TnrwBaseDll* (*Create)(TnrwReport* report);
};

class TnrwBaseDll : public TObject {
public:
  explicit TnrwBaseDll(TnrwReport* report);
  ~TnrwBaseDll() override;

  // Virtual operations, in the order the host knows them.
  virtual std::string Versao();
  virtual std::vector<int> CriarListaSectionsParaZebrar();
  virtual std::vector<int> CriarListaSectionsTrocaCor();
  // Prints the data module's report inside this report's job: the open
  // page is ended, the data module's pages (its own page header and
  // sections) follow as pages of this run, its notices join this report's,
  // and this report's next section starts a new page. Afterwards the data
  // module's "pNumeroFolha" holds the folio of its last page (its page
  // number when it numbers no book). Its progress and cancel are this run's.
  virtual void RepInterno(TnDMReport* dm);
  virtual void ImprimirInterno();
  virtual void DoParamChange(TObject* Sender, TnpqParamItem* Param);
  virtual void DoParamEnter(TObject* Sender, TnpqParamItem* Param);
  virtual void DoParamExit(TObject* Sender, TnpqParamItem* Param);
  // Stripes the sections CriarListaSectionsParaZebrar lists ($DDDDDD first on
  // every page, as Nrwutilapp::ZebrarSection); the colour alternates after
  // the sections CriarListaSectionsTrocaCor lists. Installed on the report's
  // before-section event by Imprimir for a class whose list is not empty
  // (and whose ImprimirInterno leaves the event free).
  virtual void DoZebradoBeforeSection(TObject* Sender, int Section);
  virtual void DepoisConfigurar(TWinControl* Control);
  virtual void AntesConfigurar(TWinControl* Control);

  // The report definition's name (the file stem of the definition the host
  // built the report from): modules with several definitions read their
  // kind from it.
  std::string GetDMPower() const;

  // Runs ImprimirInterno with the base class's striping installed when the
  // class lists sections to stripe; the event is removed on every way out.
  // The print's header object (DefinirCabecalho) is freed before and after
  // the print, however it ends.
  void ImprimirComZebrado();

  // The page-header object of the running print, owned by the base: the
  // module makes it during its print and the base frees it when the print
  // ends, so a form that prints again with the same report object starts
  // without one and no header outlives its print. Setting it frees the one
  // set before. CabecalhoImpressao is null until one is set.
  TnCabecalhoRelatorio* DefinirCabecalho(std::unique_ptr<TnCabecalhoRelatorio> cabecalho);
  TnCabecalhoRelatorio* CabecalhoImpressao() const { return FCabecalhoImpressao.get(); }

  // The engine draws every page in its one normal mode (no draft pass).
  bool IsDrawNormal() const { return true; }

  // Shorthands on the report.
  std::string RepParam(const std::string& name);
  void RepParam(const std::string& name, const std::string& text);
  void RepObjCaption(const std::string& objName, const std::string& text);
  void RepPrintSection(int n);
  void RepEndOfPage(bool v);

  TnrwReport* Report;        // the report passed to the constructor
  TnClientDataSet* DataSet;  // the report's main query, open when ImprimirInterno starts

private:
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalhoImpressao;
  std::vector<int> FZebrar, FTrocaCor;
  uint32_t FCorZebrado = 0xDDDDDD;
};

// The frame's print entry: resolves the 32-bit handle to a live TnrwReport
// (else raises "Erro: Endereço: XXXXXXXX nao é de relatório."), checks the
// class reference (else "FClassDll está nil."), creates the report object,
// runs ImprimirInterno and frees the object whatever happens. Every module's
// exported Imprimir calls this with its own class reference.
void ImprimirRelatorio(const TnrwBaseDllClass* cls, int32_t report);

}  // namespace nrw
