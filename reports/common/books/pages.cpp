#include "reports/common/books/pages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "host/core/rtl.h"
#include "host/output/fontmetrics.h"
#include "host/report/nrwutilapp.h"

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

// Whether a text holds a line break (memchr scans many bytes a step).
bool TemQuebra(std::string_view t) {
  return !t.empty() && (std::memchr(t.data(), '\n', t.size()) || std::memchr(t.data(), '\r', t.size()));
}

// Characters of a text counted as UTF-8 lead bytes: every byte but the
// continuation ones (10xxxxxx), eight bytes at a time.
std::size_t ContarCaracteres(std::string_view t) {
  const char* p = t.data();
  std::size_t n = t.size(), continuacoes = 0;
  constexpr std::uint64_t kAltos = 0x8080808080808080ull;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    // Bit 7 set and bit 6 clear, in every byte at once.
    const std::uint64_t m = (x & ~(x << 1)) & kAltos;
    continuacoes += ((m >> 7) * 0x0101010101010101ull) >> 56;
  }
  for (; n > 0; ++p, --n) continuacoes += (static_cast<unsigned char>(*p) & 0xC0) == 0x80;
  return t.size() - continuacoes;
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

void InvalidarFinalFolha(TnrwReport* report, int secA, int secB, const std::string& var,
                         const std::vector<int>& cabecalho) {
  if (report->CSLIsPageEnd() || report->PageCount() == 0 || report->Log().Pages.empty()) return;
  const TPrintPage& pagina = report->Log().Pages.back();
  const bool temLinhas = std::any_of(pagina.Sections.begin(), pagina.Sections.end(), [&](const TPrintSection& s) {
    return s.Number != 1 && s.Number != secA && s.Number != secB &&
           std::find(cabecalho.begin(), cabecalho.end(), s.Number) == cabecalho.end();
  });
  if (temLinhas) PreencherRestoFolha(report, secA, secB, var, {});
}

namespace {

// The text output gives every character a column of 6 report units: a text
// fits its label there when it has at most Width / 6 characters.
constexpr int kUnidadesPorCaractere = 6;

// Bytes of the character (UTF-8 sequence) that starts at texto[i].
std::size_t BytesDoCaractere(std::string_view texto, std::size_t i) {
  std::size_t n = 1;
  const unsigned char b = static_cast<unsigned char>(texto[i]);
  if (b >= 0xF0) n = 4;
  else if (b >= 0xE0) n = 3;
  else if (b >= 0xC0) n = 2;
  return std::min(n, texto.size() - i);
}

std::size_t Caracteres(std::string_view t) {
  std::size_t n = 0;
  for (unsigned char c : t) n += (c & 0xC0) != 0x80;
  return n;
}

// Appends to `out` one paragraph broken at blanks into lines that fit the
// column (`maximo` characters, `largura` units in the font); a word that
// does not fit a line alone is cut by characters. Blanks at a break are
// dropped. `medir(linhaComPeca, larguraDaLinha, peca)` is the width of the
// line continued with the piece (`linhaComPeca` is both): a candidate line
// is measured from the line already measured, not from its start. A line is
// always a stretch of the text, kept as where it starts and how long it is.
template <class TMedir>
void QuebrarParagrafo(const std::string& texto, const TMedir& medir, int largura, std::size_t maximo,
                      std::vector<std::string>& out) {
  auto cabe = [&](double w, std::size_t n) { return n <= maximo && int(std::ceil(w - 1e-6)) <= largura; };
  const std::string_view t = texto;
  if (cabe(medir(t, 0.0, t), Caracteres(t))) {
    out.push_back(texto);
    return;
  }
  std::size_t inicio = 0, bytes = 0;  // the line so far: t.substr(inicio, bytes)
  // The line continued with a piece that follows it in the text.
  auto comPeca = [&](std::string_view peca) {
    return bytes == 0 ? peca : t.substr(inicio, std::size_t(peca.data() + peca.size() - (t.data() + inicio)));
  };
  auto fechar = [&]() {
    if (bytes > 0) out.emplace_back(t.substr(inicio, bytes));
    bytes = 0;
  };
  double wLinha = 0;
  std::size_t nLinha = 0;
  std::size_t i = 0;
  const std::size_t n = t.size();
  while (i < n) {
    std::size_t j = i;
    while (j < n && t[j] == ' ') ++j;
    std::size_t k = j;
    while (k < n && t[k] != ' ') ++k;
    if (j == k) break;  // blanks at the end
    const std::string_view pedaco = t.substr(i, k - i), palavra = t.substr(j, k - j);
    i = k;
    const std::size_t nPedaco = nLinha + Caracteres(pedaco);
    const double wPedaco = medir(comPeca(pedaco), wLinha, pedaco);
    if (cabe(wPedaco, nPedaco)) {
      if (bytes == 0) inicio = std::size_t(pedaco.data() - t.data());
      bytes += pedaco.size();
      wLinha = wPedaco;
      nLinha = nPedaco;
      continue;
    }
    fechar();
    const std::size_t nPalavra = Caracteres(palavra);
    const double wPalavra = medir(palavra, 0.0, palavra);
    if (cabe(wPalavra, nPalavra)) {
      inicio = j;
      bytes = palavra.size();
      wLinha = wPalavra;
      nLinha = nPalavra;
      continue;
    }
    wLinha = 0;
    nLinha = 0;
    for (std::size_t c = 0; c < palavra.size();) {
      const std::string_view caractere = palavra.substr(c, BytesDoCaractere(palavra, c));
      c += caractere.size();
      const std::size_t nCaractere = Caracteres(caractere);
      double w = medir(comPeca(caractere), wLinha, caractere);
      if (bytes > 0 && !cabe(w, nLinha + nCaractere)) {
        fechar();
        nLinha = 0;
        w = medir(caractere, 0.0, caractere);
      }
      if (bytes == 0) inicio = std::size_t(caractere.data() - t.data());
      bytes += caractere.size();
      wLinha = w;
      nLinha += nCaractere;
    }
  }
  if (bytes > 0 || out.empty()) out.emplace_back(t.substr(inicio, bytes));
}

// The measure of a label's font. A book's columns share a few fonts: the
// last one asked for is kept (telling a font's face from its name costs more
// than measuring a short text). The cache belongs to the process: a print
// runs on one thread, like the connection and the engine it uses (a
// thread-local object with a destructor in this library made the leak
// checker's tracer fault at exit).
const TTextMeasure& MedidaDaFonte(const TnpqFont& f) {
  static TnpqFont ultima;
  static std::optional<TTextMeasure> medida;
  if (!medida || ultima.Size != f.Size || ultima.Style != f.Style || ultima.Name != f.Name) {
    medida.emplace(TnrwReport::PrintFont(f));
    ultima = f;
  }
  return *medida;
}

}  // namespace

void ImprimirFolhaSemLinhas(TnrwReport* report, int secao, TnpqLabel* etiqueta,
                            const std::function<void(const std::string&)>& escrever, int linhas,
                            const std::vector<int>& reserva, const std::string& legenda, std::size_t recuo,
                            bool destaque) {
  for (int i = 1; i <= linhas; ++i) {
    if (!report->NativeCanPrintSection(reserva)) break;
    // The caption and the diagonal fit the label in the text output too.
    if (i != 25) {
      escrever(RecuoNaLargura(etiqueta, std::size_t(i) * kPassoDiagonal, "**"));
    } else {
      if (destaque && etiqueta) {
        etiqueta->Font.Style = fsBold;
        etiqueta->Font.Size = 10;
      }
      escrever(RecuoNaLargura(etiqueta, recuo, legenda));
    }
    report->RepPrintSection(secao);
    if (etiqueta) {
      etiqueta->Font.Style = 0;
      etiqueta->Font.Size = 8;
    }
  }
}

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
  const std::size_t maximo = std::size_t(std::max(1, largura / kUnidadesPorCaractere));
  // Most texts fit their column: each line is counted and measured once, and
  // the lines are left as they are unless one is wider than the column.
  // (A line without line breaks measures the same whole or piece by piece.)
  std::size_t primeira = 0;
  {
    const TTextMeasure& medida = MedidaDaFonte(etiqueta->Font);
    for (; primeira < linhas.size(); ++primeira) {
      const std::string& l = linhas[primeira];
      // (A text no longer in bytes than the limit is no longer in characters.)
      if (TemQuebra(l) || (l.size() > maximo && ContarCaracteres(l) > maximo)) break;
      if (int(std::ceil(medida.Extend(0.0, l) - 1e-6)) > largura) break;
    }
  }
  if (primeira == linhas.size()) return;
  const TPrintFont fonte = TnrwReport::PrintFont(etiqueta->Font);
  const TTextMeasure& medida = MedidaDaFonte(etiqueta->Font);
  // A one-line text of valid UTF-8 is measured piece by piece; any other is
  // measured whole at every step (its line breaks and stray bytes measure
  // differently in pieces).
  auto porPartes = [&](std::string_view, double w, std::string_view peca) { return medida.Extend(w, peca); };
  auto inteira = [&](std::string_view linhaComPeca, double, std::string_view) {
    return MeasureTextWidth(std::string(linhaComPeca), fonte);
  };
  std::vector<std::string> out;
  out.reserve(linhas.size() + 1);
  for (std::size_t i = 0; i < primeira; ++i) out.push_back(std::move(linhas[i]));
  for (std::size_t i = primeira; i < linhas.size(); ++i) {
    const std::string& l = linhas[i];
    if (TTextMeasure::Continuable(l)) QuebrarParagrafo(l, porPartes, largura, maximo, out);
    else QuebrarParagrafo(l, inteira, largura, maximo, out);
  }
  linhas = std::move(out);
}

// The lines go into the strings `linhas` already holds (their buffers are
// reused from one call to the next), then the list is cut to the count.
void DividirLinhas(const std::string& texto, std::vector<std::string>& linhas, bool ultimaVazia) {
  std::size_t n = 0;
  auto linha = [&]() -> std::string& {
    if (n == linhas.size()) linhas.emplace_back();
    return linhas[n++];
  };
  const std::string_view t = texto;
  if (!TemQuebra(t)) {
    linha().assign(t);
    linhas.resize(n);
    return;
  }
  std::size_t inicio = 0;
  while (true) {
    const std::size_t fim = t.find('\n', inicio);
    const std::string_view parte = t.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio);
    if (fim == std::string_view::npos && !ultimaVazia && n > 0 && parte.find_first_not_of('\r') == std::string_view::npos)
      break;  // the text ended in a line break (and carriage returns)
    std::string& l = linha();
    l.clear();
    for (char c : parte)
      if (c != '\r') l += c;
    if (fim == std::string_view::npos) break;
    inicio = fim + 1;
  }
  linhas.resize(n);
}

bool ParesCabemEmFolhaVazia(TnrwReport* report, const std::vector<int>& pares) {
  if (!report) return false;
  const TPageSetup& pg = report->Definition().Page;
  const int64_t vazia = int64_t(pg.Height) - pg.MarginTop - pg.MarginBottom - Nrwutilapp::AlturaSecao(report, 50) -
                        report->PageHeaderHeight();
  int64_t altura = 0;
  for (std::size_t i = 0; i < pares.size(); i += 2)
    altura += int64_t(Nrwutilapp::AlturaSecao(report, pares[i])) * (i + 1 < pares.size() ? std::max(0, pares[i + 1]) : 1);
  return altura <= vazia;
}

}  // namespace nrw::livros
