#include "reports/common/books/paginas.h"

#include <algorithm>

#include "host/core/rtl.h"

namespace nrw::livros {

namespace {

// The label of section `secao` whose caption shows the variable `var`.
TnpqLabel* EtiquetaDaVariavel(TnrwReport* report, int secao, const std::string& var) {
  const auto& secoes = report->Definition().Sections;
  auto it = secoes.find(secao);
  if (it == secoes.end()) return nullptr;
  for (const TDefObject& o : it->second.Objects)
    if (o.Caption.find("[" + var + "]") != std::string::npos) return report->LabelByName(o.Name);
  return nullptr;
}

}  // namespace

void PreencherRestoFolha(TnrwReport* report, int secA, int secB, const std::string& var,
                         const std::vector<int>& blocoFechamento) {
  TnpqPowerParam* params = report->GetParams();
  TnpqLabel* etiqueta = EtiquetaDaVariavel(report, secA, var);
  params->SetValues(var, "");
  for (int i = 1; i <= 60; ++i) {
    params->SetValues(var, RecuoNaLargura(etiqueta, std::size_t(i) * kPassoDiagonal, "**"));
    if (!blocoFechamento.empty() && !report->NativeCanPrintSection(blocoFechamento)) break;
    if (!report->NativeCanPrintSection(secA)) break;
    report->RepPrintSection(secA);
    if (!report->NativeCanPrintSection(secB)) break;
    report->RepPrintSection(secB);
  }
}

namespace {

// The text output gives every character a column of 6 report units: a text
// fits its label there when it has at most Width / 6 characters.
constexpr int kUnidadesPorCaractere = 6;

// The text as characters (UTF-8 sequences).
std::vector<std::string> Caracteres(const std::string& texto) {
  std::vector<std::string> c;
  for (std::size_t i = 0; i < texto.size();) {
    std::size_t n = 1;
    const unsigned char b = static_cast<unsigned char>(texto[i]);
    if (b >= 0xF0) n = 4;
    else if (b >= 0xE0) n = 3;
    else if (b >= 0xC0) n = 2;
    n = std::min(n, texto.size() - i);
    c.push_back(texto.substr(i, n));
    i += n;
  }
  return c;
}

// Appends to `out` one paragraph broken at blanks into lines that satisfy
// `cabe`; a word that does not fit a line alone is cut by characters. Blanks
// at a break are dropped.
template <class TCabe>
void QuebrarParagrafo(const std::string& texto, const TCabe& cabe, std::vector<std::string>& out) {
  if (cabe(texto)) {
    out.push_back(texto);
    return;
  }
  std::string linha;
  std::size_t i = 0;
  const std::size_t n = texto.size();
  while (i < n) {
    std::size_t j = i;
    while (j < n && texto[j] == ' ') ++j;
    std::size_t k = j;
    while (k < n && texto[k] != ' ') ++k;
    if (j == k) break;  // blanks at the end
    const std::string brancos = texto.substr(i, j - i), palavra = texto.substr(j, k - j);
    i = k;
    if (cabe(linha + brancos + palavra)) {
      linha += brancos + palavra;
      continue;
    }
    if (!linha.empty()) out.push_back(linha);
    linha.clear();
    if (cabe(palavra)) {
      linha = palavra;
      continue;
    }
    for (const std::string& c : Caracteres(palavra)) {
      if (!linha.empty() && !cabe(linha + c)) {
        out.push_back(linha);
        linha.clear();
      }
      linha += c;
    }
  }
  if (!linha.empty() || out.empty()) out.push_back(linha);
}

}  // namespace

std::string RecuoNaLargura(TnpqLabel* etiqueta, std::size_t brancos, const std::string& texto) {
  if (!etiqueta) return std::string(brancos, ' ') + texto;
  const std::size_t maximo = std::size_t(std::max(1, etiqueta->Width / kUnidadesPorCaractere));
  const std::size_t n = Utf8Length(texto);
  if (n + brancos > maximo) brancos = maximo > n ? maximo - n : 0;
  std::string linha = std::string(brancos, ' ') + texto;
  while (brancos > 0 && TnrwReport::TextWidth(linha, etiqueta->Font) > etiqueta->Width) linha.erase(0, 1), --brancos;
  return linha;
}

// Breaks a column's lines so that each fits its label both on the printed
// page (measured in the label's font) and in the text output (at most
// Width / 6 characters). Line breaks of the text stay.
void QuebrarNaLargura(std::vector<std::string>& linhas, TnpqLabel* etiqueta) {
  const int largura = etiqueta->Width;
  const int maximo = std::max(1, largura / kUnidadesPorCaractere);
  const TnpqFont fonte = etiqueta->Font;
  auto cabe = [&](const std::string& t) {
    return Utf8Length(t) <= maximo && TnrwReport::TextWidth(t, fonte) <= largura;
  };
  std::vector<std::string> out;
  for (const std::string& l : linhas) QuebrarParagrafo(l, cabe, out);
  linhas = std::move(out);
}

}  // namespace nrw::livros
