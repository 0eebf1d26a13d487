#include "host/app/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "host/core/exception.h"
#include "host/core/rtl.h"

namespace fs = std::filesystem;

namespace nrw {

namespace {

std::string ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

std::vector<std::string> ModuleSearchPath(const std::string& explicitDir) {
  std::vector<std::string> dirs;
  if (!explicitDir.empty()) dirs.push_back(explicitDir);
  if (const char* env = std::getenv("NRW_MODULES")) {
    std::string list = env;
    std::size_t start = 0;
    while (start <= list.size()) {
      std::size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      if (end > start) dirs.push_back(list.substr(start, end - start));
      start = end + 1;
    }
  }
  std::string exe = ExecutableDir();
  if (!exe.empty()) {
    dirs.push_back((fs::path(exe) / ".." / "modules").lexically_normal().string());
    dirs.push_back((fs::path(exe) / ".." / "lib" / "nrw" / "modules").lexically_normal().string());
  }
  return dirs;
}

namespace {

// The module a library file in a folder stands for: the file's stem without
// a "lib" prefix, with its definition beside it when there is one.
TModuleInfo InfoDoArquivo(const fs::path& p) {
  std::string name = p.stem().string();
  if (name.rfind("lib", 0) == 0 && name.size() > 3) name = name.substr(3);
  TModuleInfo info{name, p.string(), ""};
  std::error_code ec;
  fs::path def = p.parent_path() / (name + ".json");
  if (fs::exists(def, ec)) info.DefinitionPath = def.string();
  return info;
}

// Adds the modules of one folder to `found` (keyed by upper-case name; a
// name already found stays). With `somente`, only that upper-case name.
void ModulosDaPasta(const std::string& dir, std::map<std::string, TModuleInfo>& found,
                    const std::string* somente = nullptr) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const fs::path& p = entry.path();
    if (p.extension() != ".so") continue;
    std::string name = p.stem().string();
    if (name.rfind("lib", 0) == 0 && name.size() > 3) name = name.substr(3);
    std::string key = UpperCase(name);
    if (found.count(key) || (somente && key != *somente)) continue;
    found[key] = InfoDoArquivo(p);
  }
}

}  // namespace

std::vector<TModuleInfo> FindModules(const std::string& explicitDir) {
  std::map<std::string, TModuleInfo> found;
  for (const std::string& dir : ModuleSearchPath(explicitDir)) ModulosDaPasta(dir, found);
  std::vector<TModuleInfo> out;
  for (auto& [k, v] : found) out.push_back(v);
  std::sort(out.begin(), out.end(), [](const TModuleInfo& a, const TModuleInfo& b) { return a.Name < b.Name; });
  return out;
}

std::string ArquivoDefinicao(const TModuleInfo& info, const std::string& definicao) {
  if (definicao.empty()) return info.DefinitionPath;
  bool valido = definicao.size() <= 120 && SameText(definicao.substr(0, std::min(definicao.size(), info.Name.size())), info.Name);
  for (char c : definicao)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) valido = false;
  std::error_code ec;
  const fs::path arquivo = fs::path(info.LibraryPath).parent_path() / (definicao + ".json");
  if (!valido || !fs::is_regular_file(arquivo, ec))
    throw Exception("Definição '" + TextoParaMensagem(definicao) + "' não encontrada para o módulo " + info.Name + ".");
  return arquivo.string();
}

TModuleInfo FindModule(const std::string& name, const std::string& explicitDir) {
  // Folder by folder, as FindModules ranks them: the library of that very
  // name when the folder has it (a print's usual case, without listing the
  // folder), else the folder's files compared without case.
  const std::string key = UpperCase(name);
  const bool simples = !name.empty() && name.find_first_of(std::string("/\0", 2)) == std::string::npos &&
                       name != "." && name != "..";
  for (const std::string& dir : ModuleSearchPath(explicitDir)) {
    std::error_code ec;
    if (simples && name.rfind("lib", 0) != 0) {
      const fs::path p = fs::path(dir) / (name + ".so");
      if (fs::is_regular_file(p, ec)) return InfoDoArquivo(p);
    }
    std::map<std::string, TModuleInfo> found;
    ModulosDaPasta(dir, found, &key);
    if (!found.empty()) return found.begin()->second;
  }
  std::string where;
  for (const std::string& d : ModuleSearchPath(explicitDir)) where += (where.empty() ? "" : ", ") + d;
  throw Exception("Módulo '" + name + "' não encontrado (procurado em: " + where + ").");
}

TLoadedModule LoadModule(const TModuleInfo& info) {
  static std::map<std::string, TLoadedModule> loaded;
  auto it = loaded.find(info.LibraryPath);
  if (it != loaded.end()) return it->second;
  void* h = dlopen(info.LibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) throw Exception("Não foi possível carregar o módulo " + info.Name + ": " + dlerror());
  TLoadedModule m;
  m.Name = info.Name;
  m.ClassDll = reinterpret_cast<const TnrwBaseDllClass* (*)()>(dlsym(h, "ClassDll"));
  m.Imprimir = reinterpret_cast<void (*)(int32_t)>(dlsym(h, "Imprimir"));
  if (!m.ClassDll || !m.Imprimir)
    throw Exception("O módulo " + info.Name + " não exporta ClassDll e Imprimir.");
  loaded[info.LibraryPath] = m;
  return m;
}

}  // namespace nrw
