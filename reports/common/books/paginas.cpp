#include "reports/common/books/paginas.h"

#include <algorithm>
#include <array>
#include <string_view>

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

namespace {

// What a piece of text adds to a line: its characters, and the bounds of its
// measure when all of it is printable Latin-1 (ASCII and U+00A0 to U+00FF).
struct TSoma {
  int Caracteres = 0;
  long Superior = 0, Inferior = 0;
  bool Latin1 = true;
  TSoma operator+(const TSoma& o) const {
    return {Caracteres + o.Caracteres, Superior + o.Superior, Inferior + o.Inferior, Latin1 && o.Latin1};
  }
};

// Whether texts fit a label, in its font and in the text output. The font's
// measure of a text is the sum of its characters' advances, and each advance
// is at most the character's own measure (rounded up to a unit) and more
// than that less one unit: a text whose upper bound stays under the width
// fits it, one whose lower bound reaches past it does not, and only a text
// between the two (or with other characters) is measured whole. The Latin-1
// characters of a font are measured once; the bounds of a line are summed
// from its pieces.
class TMedidor {
public:
  explicit TMedidor(TnpqLabel* etiqueta)
      : FLargura(etiqueta->Width),
        FMaximo(std::max(1, etiqueta->Width / kUnidadesPorCaractere)),
        FFonte(etiqueta->Font) {
    thread_local std::vector<TFonte> fontes;
    for (const TFonte& f : fontes)
      if (f.Nome == FFonte.Name && f.Tamanho == FFonte.Size && f.Estilo == FFonte.Style) {
        FLarguras = f.Larguras;
        return;
      }
    TFonte f{FFonte.Name, FFonte.Size, FFonte.Style, {}};
    for (std::size_t k = 0; k < f.Larguras.size(); ++k) {
      const unsigned cp = k < kAscii ? unsigned(0x20 + k) : unsigned(0xA0 + (k - kAscii));
      std::string c;
      if (cp < 0x80) {
        c = std::string(1, char(cp));
      } else {
        c += char(0xC0 | (cp >> 6));
        c += char(0x80 | (cp & 0x3F));
      }
      f.Larguras[k] = TnrwReport::TextWidth(c, FFonte);
    }
    FLarguras = f.Larguras;
    if (fontes.size() >= 32) fontes.erase(fontes.begin());
    fontes.push_back(std::move(f));
  }

  TSoma Somar(std::string_view t) const {
    TSoma s;
    for (std::size_t i = 0; i < t.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(t[i]);
      if ((c & 0xC0) != 0x80) ++s.Caracteres;
      if (!s.Latin1) continue;
      std::size_t k;
      if (c >= 0x20 && c <= 0x7E) {
        k = c - 0x20;
      } else if ((c == 0xC2 || c == 0xC3) && i + 1 < t.size() &&
                 (static_cast<unsigned char>(t[i + 1]) & 0xC0) == 0x80 &&
                 (((c & 0x1Fu) << 6) | (static_cast<unsigned char>(t[i + 1]) & 0x3Fu)) >= 0xA0) {
        k = kAscii + ((((c & 0x1Fu) << 6) | (static_cast<unsigned char>(t[i + 1]) & 0x3Fu)) - 0xA0);
        ++i;
      } else {
        s.Latin1 = false;
        continue;
      }
      s.Superior += FLarguras[k];
      s.Inferior += FLarguras[k] - 1;
    }
    return s;
  }

  // Whether the text of the sum `s` fits; `texto` gives the text when it
  // must be measured.
  template <class TTexto>
  bool Cabe(const TSoma& s, const TTexto& texto) const {
    if (s.Caracteres > FMaximo) return false;
    if (s.Latin1) {
      if (s.Superior < FLargura) return true;
      if (s.Inferior >= long(FLargura) + 1) return false;
    }
    return TnrwReport::TextWidth(texto(), FFonte) <= FLargura;
  }

private:
  static constexpr std::size_t kAscii = 95;
  struct TFonte {
    std::string Nome;
    double Tamanho;
    int Estilo;
    std::array<int, kAscii + 96> Larguras;
  };
  int FLargura, FMaximo;
  TnpqFont FFonte;
  std::array<int, kAscii + 96> FLarguras{};
};

// Appends to `out` one paragraph broken at blanks into lines that fit; a
// word that does not fit a line alone is cut by characters. Blanks at a
// break are dropped.
void QuebrarParagrafo(const std::string& texto, const TMedidor& m, std::vector<std::string>& out) {
  if (m.Cabe(m.Somar(texto), [&] { return texto; })) {
    out.push_back(texto);
    return;
  }
  std::string linha;
  TSoma soma;
  std::size_t i = 0;
  const std::size_t n = texto.size();
  while (i < n) {
    std::size_t j = i;
    while (j < n && texto[j] == ' ') ++j;
    std::size_t k = j;
    while (k < n && texto[k] != ' ') ++k;
    if (j == k) break;  // blanks at the end
    const std::string_view brancos(texto.data() + i, j - i), palavra(texto.data() + j, k - j);
    i = k;
    const TSoma somaPalavra = m.Somar(palavra);
    const TSoma junta = soma + m.Somar(brancos) + somaPalavra;
    if (m.Cabe(junta, [&] { return linha + std::string(brancos) + std::string(palavra); })) {
      linha.append(brancos).append(palavra);
      soma = junta;
      continue;
    }
    if (!linha.empty()) out.push_back(linha);
    linha.clear();
    soma = {};
    if (m.Cabe(somaPalavra, [&] { return std::string(palavra); })) {
      linha = palavra;
      soma = somaPalavra;
      continue;
    }
    for (const std::string& c : Caracteres(std::string(palavra))) {
      const TSoma somaC = m.Somar(c);
      if (!linha.empty() && !m.Cabe(soma + somaC, [&] { return linha + c; })) {
        out.push_back(linha);
        linha.clear();
        soma = {};
      }
      linha += c;
      soma = soma + somaC;
    }
  }
  if (!linha.empty() || out.empty()) out.push_back(linha);
}

}  // namespace

// Breaks a column's lines so that each fits its label both on the printed
// page (measured in the label's font) and in the text output (at most
// Width / 6 characters). Line breaks of the text stay.
void QuebrarNaLargura(std::vector<std::string>& linhas, TnpqLabel* etiqueta) {
  const TMedidor medidor(etiqueta);
  std::vector<std::string> out;
  for (const std::string& l : linhas) QuebrarParagrafo(l, medidor, out);
  linhas = std::move(out);
}

}  // namespace nrw::livros
