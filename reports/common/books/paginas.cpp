#include "reports/common/books/paginas.h"

#include <algorithm>
#include <array>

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

namespace {

// Bounds of the measure of a text of printable Latin-1 characters (ASCII
// and U+00A0 to U+00FF) in a font. The font's measure of a text is the sum
// of its characters' advances, and each advance is at most the character's
// own measure (rounded up to a unit) and more than that less one unit: a
// text whose upper bound stays under a width fits it, one whose lower bound
// reaches past it does not, and only a text between the two (or with other
// characters) is measured whole. The characters of a font are measured once.
class TLimitesLatin1 {
public:
  explicit TLimitesLatin1(const TnpqFont& fonte) {
    thread_local std::vector<TFonte> fontes;
    for (const TFonte& f : fontes)
      if (f.Nome == fonte.Name && f.Tamanho == fonte.Size && f.Estilo == fonte.Style) {
        FLarguras = f.Larguras;
        return;
      }
    TFonte f{fonte.Name, fonte.Size, fonte.Style, {}};
    for (std::size_t k = 0; k < f.Larguras.size(); ++k) {
      const unsigned cp = k < kAscii ? unsigned(0x20 + k) : unsigned(0xA0 + (k - kAscii));
      std::string c;
      if (cp < 0x80) {
        c = std::string(1, char(cp));
      } else {
        c += char(0xC0 | (cp >> 6));
        c += char(0x80 | (cp & 0x3F));
      }
      f.Larguras[k] = TnrwReport::TextWidth(c, fonte);
    }
    if (fontes.size() >= 32) fontes.erase(fontes.begin());
    FLarguras = f.Larguras;
    fontes.push_back(std::move(f));
  }
  // 1: the text fits the width; -1: it does not; 0: undecided.
  int Cabe(const std::string& t, int largura) const {
    long superior = 0, inferior = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(t[i]);
      std::size_t k;
      if (c >= 0x20 && c <= 0x7E) {
        k = c - 0x20;
      } else if ((c == 0xC2 || c == 0xC3) && i + 1 < t.size() &&
                 (static_cast<unsigned char>(t[i + 1]) & 0xC0) == 0x80) {
        const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(t[i + 1]) & 0x3Fu);
        if (cp < 0xA0) return 0;
        k = kAscii + (cp - 0xA0);
        ++i;
      } else {
        return 0;
      }
      const int w = FLarguras[k];
      superior += w;
      inferior += w - 1;
    }
    if (superior < largura) return 1;
    if (inferior >= long(largura) + 1) return -1;
    return 0;
  }

private:
  static constexpr std::size_t kAscii = 95;
  struct TFonte {
    std::string Nome;
    double Tamanho;
    int Estilo;
    std::array<int, kAscii + 96> Larguras;
  };
  std::array<int, kAscii + 96> FLarguras{};
};

}  // namespace

// Breaks a column's lines so that each fits its label both on the printed
// page (measured in the label's font) and in the text output (at most
// Width / 6 characters). Line breaks of the text stay.
void QuebrarNaLargura(std::vector<std::string>& linhas, TnpqLabel* etiqueta) {
  const int largura = etiqueta->Width;
  const int maximo = std::max(1, largura / kUnidadesPorCaractere);
  const TnpqFont fonte = etiqueta->Font;
  const TLimitesLatin1 limites(fonte);
  auto cabe = [&](const std::string& t) {
    if (Utf8Length(t) > maximo) return false;
    if (const int d = limites.Cabe(t, largura)) return d > 0;
    return TnrwReport::TextWidth(t, fonte) <= largura;
  };
  std::vector<std::string> out;
  for (const std::string& l : linhas) QuebrarParagrafo(l, cabe, out);
  linhas = std::move(out);
}

}  // namespace nrw::livros
