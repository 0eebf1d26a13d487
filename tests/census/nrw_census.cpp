// nrw_census: the census of a print's pages over JSON print logs (nrw print
// --format json): the test support's check (CensoDasPaginas,
// tests/test_support.h: groups cut that fit a page, entries cut, blank
// pages, pages that open inside a group without naming it, repeated
// headings with nothing under them) run on each log, so that hundreds of
// prints (every module, definition and variant that scripts/compare-prints.sh
// prints, say) can be counted at once.
//
//   nrw_census [--pages] PATH...
//
// A PATH is a print log or a folder whose *.json files are print logs. One
// line per module (per module and definition when the file is named as
// scripts/compare-prints.sh names its prints, MODULE[@DEFINITION].VARIANT...):
// the prints, the pages that follow a page of the same header, and the
// count of each fault; then the totals. With --pages, each fault: file,
// page, what it is. Status 0 when there is none, 1 when there is some, 2 on
// wrong usage or a file that is no print log.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/rtl.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Reads a print log as it streams by, keeping what the census reads (the
// module, the pages with their index and number, the sections with their
// number, name and heading mark, the objects with their kind, name, text and
// visibility) and nothing else: a book's log runs to hundreds of megabytes.
class TLeitorDeLog : public nlohmann::json_sax<Json> {
public:
  explicit TLeitorDeLog(nrw::TPrintLog& log) : FLog(log) {}

  bool null() override { return true; }
  bool boolean(bool v) override {
    if (Em(kSecao) && FChave == "heading") FLog.Pages.back().Sections.back().Heading = v;
    if (Em(kObjeto) && FChave == "visible") Objeto().Visible = v;
    return true;
  }
  bool number_integer(number_integer_t v) override { return Inteiro(v); }
  bool number_unsigned(number_unsigned_t v) override { return Inteiro(static_cast<long long>(v)); }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t& v) override {
    if (Em(kRaiz) && FChave == "module") FLog.Module = v;
    if (Em(kRaiz) && FChave == "title") FLog.Title = v;
    if (Em(kSecao) && FChave == "name") FLog.Pages.back().Sections.back().Name = v;
    if (Em(kObjeto) && FChave == "kind") Objeto().Kind = v;
    if (Em(kObjeto) && FChave == "name") Objeto().Name = v;
    if (Em(kObjeto) && FChave == "text") Objeto().Text = v;
    return true;
  }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    TNivel n = kOutro;
    if (FNiveis.empty()) n = kRaiz;
    else if (Em(kPaginas)) n = kPagina, FLog.Pages.emplace_back();
    else if (Em(kSecoes)) n = kSecao, FLog.Pages.back().Sections.emplace_back();
    else if (Em(kObjetos)) n = kObjeto, FLog.Pages.back().Sections.back().Objects.emplace_back();
    FNiveis.push_back(n);
    return true;
  }
  bool key(string_t& k) override {
    FChave = k;
    return true;
  }
  bool end_object() override {
    FNiveis.pop_back();
    FChave.clear();
    return true;
  }
  bool start_array(std::size_t) override {
    TNivel n = kOutro;
    if (Em(kRaiz) && FChave == "pages") n = kPaginas, FTemPaginas = true;
    else if (Em(kPagina) && FChave == "sections") n = kSecoes;
    else if (Em(kSecao) && FChave == "objects") n = kObjetos;
    FNiveis.push_back(n);
    return true;
  }
  bool end_array() override {
    FNiveis.pop_back();
    FChave.clear();
    return true;
  }
  bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception& e) override {
    FErro = "JSON inválido no byte " + std::to_string(at) + ": " + e.what();
    return false;
  }

  bool TemPaginas() const { return FTemPaginas; }
  const std::string& Erro() const { return FErro; }

private:
  enum TNivel { kRaiz, kPaginas, kPagina, kSecoes, kSecao, kObjetos, kObjeto, kOutro };
  bool Em(TNivel n) const { return !FNiveis.empty() && FNiveis.back() == n; }
  nrw::TPrintObject& Objeto() { return FLog.Pages.back().Sections.back().Objects.back(); }
  bool Inteiro(long long v) {
    if (Em(kPagina) && FChave == "index") FLog.Pages.back().Index = int(v);
    if (Em(kPagina) && FChave == "pageNo") FLog.Pages.back().PageNo = int(v);
    if (Em(kSecao) && FChave == "number") FLog.Pages.back().Sections.back().Number = int(v);
    if (Em(kSecao) && FChave == "top") FLog.Pages.back().Sections.back().Top = int(v);
    if (Em(kSecao) && FChave == "height") FLog.Pages.back().Sections.back().Height = int(v);
    return true;
  }

  nrw::TPrintLog& FLog;
  std::vector<TNivel> FNiveis;
  std::string FChave;
  std::string FErro;
  bool FTemPaginas = false;
};

// The print log of a file; an empty message when it reads well.
std::string LerLog(const fs::path& arquivo, nrw::TPrintLog& log) {
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) return "não foi possível abrir o arquivo";
  // Read whole and parsed from memory: several times faster than from the stream.
  const std::string texto{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  TLeitorDeLog leitor(log);
  if (!Json::sax_parse(texto, &leitor)) return leitor.Erro().empty() ? "JSON inválido" : leitor.Erro();
  if (!leitor.TemPaginas()) return "não é um log de impressão (sem \"pages\")";
  return {};
}

// The census line of a file: per module, or per module and definition when
// the file is named MODULE@DEFINITION.VARIANT... as compare-prints names it.
std::string Unidade(const fs::path& arquivo, const nrw::TPrintLog& log) {
  const std::string nome = arquivo.filename().string();
  const std::string unidade = nome.substr(0, nome.find('.'));
  if (unidade == log.Module || unidade.rfind(log.Module + "@", 0) == 0) return unidade;
  return log.Module;
}

struct TLinha {
  int Impressoes = 0, Continuadas = 0, SemNome = 0, Cortados = 0, Lancamentos = 0, EmBranco = 0, Vazios = 0;
  void Somar(const TLinha& l) {
    Impressoes += l.Impressoes, Continuadas += l.Continuadas, SemNome += l.SemNome, Cortados += l.Cortados;
    Lancamentos += l.Lancamentos, EmBranco += l.EmBranco, Vazios += l.Vazios;
  }
};

// `t` padded with blanks to `largura` characters, on the left for a figure.
std::string Coluna(const std::string& t, int largura, bool figura) {
  const std::string brancos(std::size_t(std::max(0, largura - nrw::Utf8Length(t))), ' ');
  return figura ? brancos + t : t + brancos;
}

const char* const kColunas[] = {"impressões", "continuadas", "sem nome", "grupos cortados", "lançamentos cortados",
                                "em branco", "títulos vazios"};

std::string LinhaDoCenso(const std::string& unidade, const TLinha& l) {
  const int v[] = {l.Impressoes, l.Continuadas, l.SemNome, l.Cortados, l.Lancamentos, l.EmBranco, l.Vazios};
  std::string out = Coluna(unidade, 58, false);
  for (std::size_t i = 0; i < std::size(v); ++i)
    out += Coluna(std::to_string(v[i]), nrw::Utf8Length(kColunas[i]) + 2, true);
  return out;
}

int Uso() {
  std::cerr << "uso: nrw_census [--pages] ARQUIVO.json|PASTA...\n"
               "  Conta, nos logs de impressão JSON (nrw print --format json), as páginas que\n"
               "  abrem dentro de um grupo (conta, centro, dia, estabelecimento) sem nomeá-lo,\n"
               "  os grupos cortados que cabem numa folha, os lançamentos cortados, as páginas\n"
               "  em branco e os títulos repetidos sem nada sob eles.\n"
               "  --pages  lista cada uma dessas faltas\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool paginas = false;
  std::vector<fs::path> arquivos;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--pages") {
      paginas = true;
    } else if (a == "-h" || a == "--help" || (!a.empty() && a[0] == '-')) {
      return Uso();
    } else if (fs::is_directory(a)) {
      std::vector<fs::path> pasta;
      for (const fs::directory_entry& e : fs::directory_iterator(a))
        if (e.is_regular_file() && e.path().extension() == ".json") pasta.push_back(e.path());
      std::sort(pasta.begin(), pasta.end());
      arquivos.insert(arquivos.end(), pasta.begin(), pasta.end());
    } else if (fs::is_regular_file(a)) {
      arquivos.push_back(a);
    } else {
      std::cerr << a << ": não existe\n";
      return 2;
    }
  }
  if (arquivos.empty()) return Uso();
  std::map<std::string, TLinha> censo;
  int status = 0;
  for (const fs::path& arquivo : arquivos) {
    nrw::TPrintLog log;
    const std::string erro = LerLog(arquivo, log);
    if (!erro.empty()) {
      std::cerr << arquivo.string() << ": " << erro << "\n";
      status = 2;
      continue;
    }
    const nrwtest::TCensoDePaginas c = nrwtest::CensoDasPaginas(log);
    TLinha& l = censo[Unidade(arquivo, log)];
    l.Somar({1, c.Continuadas, c.SemNome, c.GruposCortados, c.LancamentosCortados, c.PaginasEmBranco, c.TitulosVazios});
    if (paginas)
      for (const std::string& f : c.Faltas) std::cout << arquivo.filename().string() << "\t" << f << "\n";
  }
  if (paginas) std::cout << "\n";
  TLinha total;
  std::string titulo = Coluna("módulo", 58, false);
  for (const char* c : kColunas) titulo += Coluna(c, nrw::Utf8Length(c) + 2, true);
  std::cout << titulo << "\n";
  for (const auto& [unidade, l] : censo) {
    std::cout << LinhaDoCenso(unidade, l) << "\n";
    total.Somar(l);
  }
  std::cout << LinhaDoCenso("total", total) << "\n";
  if (status == 0 && total.SemNome + total.Cortados + total.Lancamentos + total.EmBranco + total.Vazios > 0) status = 1;
  return status;
}
