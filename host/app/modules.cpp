/*
 * Turns a module or definition name into files on disk, and a library file into callable entry
 * points. One ordered folder list drives both the full listing and the single lookup, so an
 * earlier folder hides a module of the same name in a later one. The lookup stops at the first
 * folder that answers; when none does, it lists everything to build an error message with near
 * names picked by edit distance. Searches read the disk afresh on each call, and only the table of
 * loaded libraries is kept between calls.
 */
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

// Empty when the link cannot be read; ModuleSearchPath then leaves out the folders relative to the
// executable.
std::string ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

std::vector<std::string> PastasDeNrwModules() {
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("NRW_MODULES")) {
    std::string list = env;
    std::size_t start = 0;
    // The bound is inclusive so that the last piece, which has no ":" after it, goes through the
    // same body; start then becomes size + 1 and ends the loop. For "a::b" the pieces are "a", an
    // empty one at 2 that is skipped, and "b", after which start is 5 against a size of 4.
    while (start <= list.size()) {
      std::size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      if (end > start) dirs.push_back(list.substr(start, end - start));
      start = end + 1;
    }
  }
  return dirs;
}

std::vector<std::string> ModuleSearchPath(const std::string& explicitDir) {
  std::vector<std::string> dirs;
  if (!explicitDir.empty()) dirs.push_back(explicitDir);
  for (std::string& d : PastasDeNrwModules()) dirs.push_back(std::move(d));
  std::string exe = ExecutableDir();
  if (!exe.empty()) {
    // Normalised as text only, so the folder need not exist: /opt/nrw/bin/../modules becomes
    // /opt/nrw/modules.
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
  // The definition goes by the stripped name: libX.so is paired with X.json, not libX.json.
  fs::path def = p.parent_path() / (name + ".json");
  if (fs::exists(def, ec)) info.DefinitionPath = def.string();
  return info;
}

// Adds the modules of one folder to `found` (keyed by upper-case name; a
// name already found stays). With `somente`, only that upper-case name.
void ModulosDaPasta(const std::string& dir, std::map<std::string, TModuleInfo>& found,
                    const std::string* somente = nullptr) {
  std::error_code ec;
  // A folder that is missing or cannot be examined adds nothing and raises no error, so stale
  // entries in the search path are harmless.
  if (!fs::is_directory(dir, ec)) return;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const fs::path& p = entry.path();
    if (p.extension() != ".so") continue;
    std::string name = p.stem().string();
    if (name.rfind("lib", 0) == 0 && name.size() > 3) name = name.substr(3);
    std::string key = UpperCase(name);
    // X.so and libX.so give the same key, so only one of them is kept.
    if (found.count(key) || (somente && key != *somente)) continue;
    found[key] = InfoDoArquivo(p);
  }
}

}  // namespace

std::vector<TModuleInfo> FindModules(const std::string& explicitDir) {
  std::map<std::string, TModuleInfo> found;
  // The same map goes through the folders in search order, which is what makes the first folder
  // win.
  for (const std::string& dir : ModuleSearchPath(explicitDir)) ModulosDaPasta(dir, found);
  std::vector<TModuleInfo> out;
  for (auto& [k, v] : found) out.push_back(v);
  // The map is ordered by upper-case key, while the result is ordered by the name as spelled: "B"
  // comes before "a" here, but after it in the map.
  std::sort(out.begin(), out.end(), [](const TModuleInfo& a, const TModuleInfo& b) { return a.Name < b.Name; });
  return out;
}

std::string ArquivoDefinicao(const TModuleInfo& info, const std::string& definicao) {
  if (definicao.empty()) return info.DefinitionPath;
  // A name shorter than the module's is compared whole and so fails. With letters, digits and "_"
  // as the only characters allowed, the name cannot hold a "/" or "." that would lead out of the
  // module's folder.
  bool valido = definicao.size() <= 120 && SameText(definicao.substr(0, std::min(definicao.size(), info.Name.size())), info.Name);
  for (char c : definicao)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) valido = false;
  std::error_code ec;
  const fs::path arquivo = fs::path(info.LibraryPath).parent_path() / (definicao + ".json");
  if (valido && fs::is_regular_file(arquivo, ec)) return arquivo.string();
  // The definitions there are, by their full names.
  const std::vector<std::string> outras = DefinicoesDoModulo(info);
  std::string lista;
  for (const std::string& d : outras) lista += (lista.empty() ? "" : ", ") + d;
  throw Exception("Definição '" + TextoParaMensagem(definicao) + "' não encontrada para o módulo " + info.Name + "." +
                  (outras.empty() ? " O módulo não tem outras definições."
                                  : SugestaoDeNomes(definicao, outras) + " Definições do módulo (--definition NOME): " +
                                        lista + "."));
}

TModuleInfo FindModule(const std::string& name, const std::string& explicitDir) {
  // Folder by folder, as FindModules ranks them: the library of that very
  // name when the folder has it (a print's usual case, without listing the
  // folder), else the folder's files compared without case.
  const std::string key = UpperCase(name);
  // The explicit length 2 keeps the NUL in the set of refused characters; without it the literal
  // would end at "/".
  const bool simples = !name.empty() && name.find_first_of(std::string("/\0", 2)) == std::string::npos &&
                       name != "." && name != "..";
  for (const std::string& dir : ModuleSearchPath(explicitDir)) {
    std::error_code ec;
    // A name beginning with "lib" goes to the scan instead: InfoDoArquivo would strip the prefix
    // and return module X for a request for "libX", which the scan does not match.
    if (simples && name.rfind("lib", 0) != 0) {
      const fs::path p = fs::path(dir) / (name + ".so");
      if (fs::is_regular_file(p, ec)) return InfoDoArquivo(p);
    }
    std::map<std::string, TModuleInfo> found;
    // Scanned before moving to the next folder, so a match differing only in case here beats an
    // exact spelling in a later folder, as in FindModules.
    ModulosDaPasta(dir, found, &key);
    if (!found.empty()) return found.begin()->second;
  }
  std::string where;
  for (const std::string& d : ModuleSearchPath(explicitDir)) where += (where.empty() ? "" : ", ") + d;
  std::vector<std::string> nomes;
  for (const TModuleInfo& m : FindModules(explicitDir)) {
    nomes.push_back(m.Name);
    // Another definition of a module, asked for as a module.
    if (name.size() > m.Name.size() && SameText(name.substr(0, m.Name.size()), m.Name))
      for (const std::string& d : DefinicoesDoModulo(m))
        if (SameText(d, name))
          throw Exception("'" + d + "' não é um módulo: é uma definição do módulo " + m.Name + ". Use nrw print " +
                          m.Name + " --definition " + d + " (nrw describe " + m.Name + " --definition " + d + ").");
  }
  throw Exception("Módulo '" + TextoParaMensagem(name) + "' não encontrado (procurado em: " + where + ")." +
                  SugestaoDeNomes(name, nomes) + " Veja os módulos com nrw list.");
}

namespace {

// Edit distance between two texts (insertions, deletions, replacements).
std::size_t Distancia(const std::string& a, const std::string& b) {
  // A single row of the distance table, rewritten for each character of `a`: linha[j] is the
  // distance from the part of `a` read so far to the first j bytes of `b`. `diagonal` holds the
  // previous row's value at j - 1, already overwritten in the row. For "ab" and "b" the row goes
  // from 0 1 to 1 1 to 2 1, giving 1.
  std::vector<std::size_t> linha(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) linha[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = linha[0];
    linha[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t acima = linha[j];
      linha[j] = std::min({linha[j] + 1, linha[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = acima;
    }
  }
  return linha[b.size()];
}

}  // namespace

std::vector<std::string> NomesParecidos(const std::string& nome, const std::vector<std::string>& nomes,
                                        std::size_t maximo) {
  const std::string alvo = LowerCase(Trim(nome));
  std::vector<std::pair<std::size_t, std::string>> perto;
  if (alvo.empty() || alvo.size() > 200) return {};
  for (const std::string& n : nomes) {
    const std::string c = LowerCase(n);
    std::size_t d = Distancia(alvo, c);
    // A name given in part ("ledger" for nRptLedger) is near whatever its length.
    if (alvo.size() >= 4 && c.find(alvo) != std::string::npos) d = std::min<std::size_t>(d, 1);
    // The tolerance is a third of the shorter name, but at least 2. "nrptledgr" against
    // "nrptledger" allows 3 and is 1 away; "ledger" is 4 away with only 2 allowed, and passes only
    // because the rule above lowers it to 1.
    if (d <= std::max<std::size_t>(2, std::min(alvo.size(), c.size()) / 3)) perto.emplace_back(d, n);
  }
  // Stable, so names at equal distance keep the caller's order.
  std::stable_sort(perto.begin(), perto.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (const auto& [d, n] : perto)
    if (out.size() < maximo) out.push_back(n);
  return out;
}

std::string SugestaoDeNomes(const std::string& nome, const std::vector<std::string>& nomes) {
  const std::vector<std::string> perto = NomesParecidos(nome, nomes);
  if (perto.empty()) return "";
  std::string s;
  for (const std::string& n : perto) s += (s.empty() ? "" : ", ") + n;
  // The leading space lets callers append the result straight after a finished sentence.
  return " Você quis dizer: " + s + "?";
}

std::vector<std::string> DefinicoesDoModulo(const TModuleInfo& info) {
  std::vector<std::string> out;
  const fs::path pasta = fs::path(info.LibraryPath).parent_path();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(pasta, ec)) {
    const fs::path& p = entry.path();
    const std::string nome = p.stem().string();
    // The strictly longer name leaves out the module's own definition.
    if (p.extension() != ".json" || nome.size() <= info.Name.size() || nome.rfind(info.Name, 0) != 0) continue;
    // A longer name with a library of its own is another module's definition, not a variant of
    // this one.
    if (fs::exists(pasta / (nome + ".so"), ec) || fs::exists(pasta / ("lib" + nome + ".so"), ec)) continue;
    out.push_back(nome);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TLoadedModule LoadModule(const TModuleInfo& info) {
  static std::map<std::string, TLoadedModule> loaded;
  auto it = loaded.find(info.LibraryPath);
  if (it != loaded.end()) return it->second;
  // RTLD_NOW makes an unresolved function fail here rather than in the middle of a report;
  // RTLD_LOCAL keeps the exports that every module names alike from being used to resolve another
  // library's symbols.
  void* h = dlopen(info.LibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) throw Exception("Não foi possível carregar o módulo " + info.Name + ": " + dlerror());
  TLoadedModule m;
  m.Name = info.Name;
  // Looked up by plain name, so a module must export both functions with C linkage.
  m.ClassDll = reinterpret_cast<const TnrwBaseDllClass* (*)()>(dlsym(h, "ClassDll"));
  m.Imprimir = reinterpret_cast<void (*)(int32_t)>(dlsym(h, "Imprimir"));
  if (!m.ClassDll || !m.Imprimir)
    throw Exception("O módulo " + info.Name + " não exporta ClassDll e Imprimir.");
  // Stored only after both exports are found, so a module that failed is tried again on the next
  // call.
  loaded[info.LibraryPath] = m;
  return m;
}

}  // namespace nrw
