/*
 * Holds what the providers share: named parameters, a result table with further tables by name,
 * and the two ways to obtain a provider. Registration fills a map from class name to factory;
 * CriarDMNovo calls the factory and gives the object away, while CriarDM keeps one object per
 * class and context until it is destroyed or the registry is cleared. Names are put in upper case
 * before each map lookup.
 */
#include "host/providers/dmpowerparam.h"

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/report/report.h"

namespace nrw {

TnDMPowerParam::TnDMPowerParam() : FResult(std::make_unique<TnClientDataSet>()) {}
TnDMPowerParam::~TnDMPowerParam() = default;

void TnDMPowerParam::Inicializar() {}

void TnDMPowerParam::DeclararParametros(const TPadroes& padroes) {
  for (const auto& [n, v] : padroes) FParams.AddParam(n, v);
}

void TnDMPowerParam::RestaurarPadroes(const TPadroes& padroes) {
  for (const auto& [n, v] : padroes) FParams.Param(n)->SetValue(v);
}

bool TnDMPowerParam::Cancelou(TnrwReport* relatorio, int passo, int total) {
  if (relatorio && relatorio->CSLShowProgress(passo, total)) {
    Interrompido = true;
    return true;
  }
  return false;
}

// The result table is matched before the map, so a component added under its name would never be
// found.
TnClientDataSet* TnDMPowerParam::FindComponent(const std::string& name) {
  if (SameText(name, "nClientDataSet")) return FResult.get();
  auto it = FComponents.find(UpperCase(name));
  return it == FComponents.end() ? nullptr : it->second.get();
}

// Adding a name again frees the earlier table, and pointers to it with it.
void TnDMPowerParam::AddComponent(const std::string& name, std::unique_ptr<TnClientDataSet> ds) {
  FComponents[UpperCase(name)] = std::move(ds);
}

Variant TnDMPowerParam::GetPropertyValue(const std::string&) { return Variant(); }

namespace Nutilform {
namespace {
// A local static is built at first use, so registrars in other source files can run at load in
// whatever order.
std::map<std::string, TDMFactory>& Classes() {
  static std::map<std::string, TDMFactory> m;
  return m;
}
}  // namespace

void RegistrarClasseDM(const std::string& className, TDMFactory factory) {
  Classes()[UpperCase(className)] = std::move(factory);
}

TnDMPowerParam* CriarDMNovo(const std::string& className, TObject*) {
  auto it = Classes().find(UpperCase(className));
  if (it == Classes().end()) throw Exception("Classe '" + className + "' não encontrada.");
  return it->second();
}
namespace {
std::map<std::string, std::unique_ptr<TnDMPowerParam>>& Registrados() {
  static std::map<std::string, std::unique_ptr<TnDMPowerParam>> m;
  return m;
}
}  // namespace

TnDMPowerParam* CriarDM(const std::string& className, TObject* owner, const std::string& contexto) {
  const std::string chave = UpperCase(className) + "|" + UpperCase(contexto);
  auto& m = Registrados();
  auto it = m.find(chave);
  if (it != m.end()) return it->second.get();
  std::unique_ptr<TnDMPowerParam> dm(CriarDMNovo(className, owner));
  TnDMPowerParam* p = dm.get();
  m.emplace(chave, std::move(dm));
  return p;
}

void LiberarDMsRegistrados() { Registrados().clear(); }

void DestruirDM(const std::string& className, const std::string& contexto) {
  Registrados().erase(UpperCase(className) + "|" + UpperCase(contexto));
}
}  // namespace Nutilform

namespace Zhsfuncoes_u {
// Only for objects from CriarDMNovo; one kept by CriarDM would be deleted again by the registry.
void DestruirDMDefinitivo(TnDMPowerParam*& dm) {
  delete dm;
  dm = nullptr;
}
}  // namespace Zhsfuncoes_u

}  // namespace nrw
