// Data providers: host data modules created by class name. A report sets the
// provider's named text parameters, runs it (once per company, branch, period
// or account), reads its result table "nClientDataSet", its published
// properties and its output parameters, and frees it.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/object.h"
#include "host/core/variant.h"
#include "host/report/params.h"

namespace nrw {

class TnrwReport;

class TnDMPowerParam : public TObject {
public:
  TnDMPowerParam();
  ~TnDMPowerParam() override;

  virtual void Inicializar();
  // A provider kept by the host's registry (Nutilform::CriarDM) prepares its
  // reference members once; Preparado tells whether that is done.
  virtual bool Preparado() const { return true; }
  virtual void Preparar() {}
  // Runs the provider with the parameters set so far; they stay in force.
  virtual void Executar() = 0;
  bool Interrompido = false;

  TnpqPowerParam* GetParams() { return &FParams; }
  TnpqParamItem* Param(const std::string& name) { return FParams.Param(name); }
  // A component by name ("nClientDataSet"), or nullptr.
  TnClientDataSet* FindComponent(const std::string& name);
  TnClientDataSet* ClientDataSet() { return FindComponent("nClientDataSet"); }
  // A published property ("ExisteMovimento"); Null when the provider has none.
  virtual Variant GetPropertyValue(const std::string& name);
  virtual std::string ClassName() const = 0;

protected:
  // The result table, created empty; providers fill it in Executar.
  TnClientDataSet* Result() { return FResult.get(); }
  void AddComponent(const std::string& name, std::unique_ptr<TnClientDataSet> ds);

  // A provider's parameters with their defaults: declared once (in its
  // constructor) and given their defaults back by Inicializar.
  using TPadroes = std::vector<std::pair<const char*, const char*>>;
  void DeclararParametros(const TPadroes& padroes);
  void RestaurarPadroes(const TPadroes& padroes);
  // Step `passo` of `total` shown on the calling report's progress (none:
  // nothing shown); a cancel there sets Interrompido and answers true.
  bool Cancelou(TnrwReport* relatorio, int passo, int total);

  TnpqPowerParam FParams;

private:
  std::unique_ptr<TnClientDataSet> FResult;
  std::map<std::string, std::unique_ptr<TnClientDataSet>> FComponents;
};

namespace Nutilform {
using TDMFactory = std::function<TnDMPowerParam*()>;
// Registers a provider class (the host does this at load for each provider).
void RegistrarClasseDM(const std::string& className, TDMFactory factory);
// Creates a provider by class name (case-insensitive); raises Exception
// "Classe 'X' não encontrada." for an unknown name. Owned by the caller.
TnDMPowerParam* CriarDMNovo(const std::string& className, TObject* owner = nullptr);
// The instance of the class the host keeps for a context ("Relat") during a
// print run: created at the first call, the same one afterwards; owned by
// the host, never by the caller, and freed by LiberarDMsRegistrados at the
// end of the run.
TnDMPowerParam* CriarDM(const std::string& className, TObject* owner, const std::string& contexto);
void LiberarDMsRegistrados();
// Frees the instance CriarDM keeps for the class and context (nothing when
// there is none).
void DestruirDM(const std::string& className, const std::string& contexto);
}  // namespace Nutilform

namespace Zhsfuncoes_u {
void DestruirDMDefinitivo(TnDMPowerParam*& dm);
}  // namespace Zhsfuncoes_u

// Registers a provider class at load: NRW_REGISTER_DM(TnCtbDPX).
#define NRW_REGISTER_DM(Cls)                                                              \
  namespace {                                                                             \
  struct Cls##Registrar {                                                                 \
    Cls##Registrar() { ::nrw::Nutilform::RegistrarClasseDM(#Cls, [] { return new Cls(); }); } \
  } Cls##RegistrarRun;                                                                    \
  }

}  // namespace nrw
