// Finding and loading report modules. A module is <Module>.so with its report
// definition <Module>.json beside it, in one of the module folders: the one
// given on the command line, NRW_MODULES, the build tree's modules/ beside
// the executable's bin/, and the install prefix's lib/nrw/modules.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/report/basedll.h"

namespace nrw {

struct TModuleInfo {
  std::string Name;
  std::string LibraryPath;
  std::string DefinitionPath;   // "" when the definition is missing
};

// The folders of $NRW_MODULES (":"-separated, empty pieces skipped).
std::vector<std::string> PastasDeNrwModules();
// The folders searched, in order: `explicitDir`, $NRW_MODULES (":"-separated),
// then those relative to the running executable.
std::vector<std::string> ModuleSearchPath(const std::string& explicitDir = "");
// Every module found (first folder wins for a name), sorted by name.
std::vector<TModuleInfo> FindModules(const std::string& explicitDir = "");
// One module by name (case-insensitive); raises Exception "Módulo 'X' não encontrado ..." when absent,
// offering the nearest names found and pointing to `nrw list`.
TModuleInfo FindModule(const std::string& name, const std::string& explicitDir = "");

// Up to `maximo` of `nomes` nearest to `nome` (case-insensitive edit
// distance; a name holding the other counts as near), nearest first; none
// when nothing is close enough to be a typo of it.
std::vector<std::string> NomesParecidos(const std::string& nome, const std::vector<std::string>& nomes,
                                        std::size_t maximo = 3);
// " Você quis dizer: A, B?" for the names NomesParecidos finds, "" for none.
std::string SugestaoDeNomes(const std::string& nome, const std::vector<std::string>& nomes);

// The other definitions a module prints through `--definition`: the
// NAME*.json files beside its library that are no module of their own
// (nRptAccountingStatement: nRptAccountingStatementDFCD, ...), sorted.
std::vector<std::string> DefinicoesDoModulo(const TModuleInfo& info);

// The definition file a run uses: the module's own for "", else the named one
// beside the module's library ("nRptAccountingStatementDVA" ->
// nRptAccountingStatementDVA.json), a name that begins with the module's
// name and holds only letters, digits and "_". Raises Exception for any
// other name or a missing file.
std::string ArquivoDefinicao(const TModuleInfo& info, const std::string& definicao);

// A loaded module: its two exports. Libraries stay loaded for the process's
// lifetime (report objects' code must outlive any handler they installed).
struct TLoadedModule {
  std::string Name;
  const TnrwBaseDllClass* (*ClassDll)() = nullptr;
  void (*Imprimir)(int32_t) = nullptr;
};
// dlopen + dlsym; raises Exception with the loader's message on failure.
TLoadedModule LoadModule(const TModuleInfo& info);

}  // namespace nrw
