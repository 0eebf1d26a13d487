#include "host/output/chart_output.h"

#include <algorithm>
#include <cmath>

#include "host/core/rtl.h"

namespace nrw {

std::string ValorGrafico(double valor) { return FormatFloat("#,##0.00", valor); }

std::vector<const TChartSeries*> SeriesAtivas(const TChartData& chart) {
  std::vector<const TChartSeries*> out;
  for (const TChartSeries& s : chart.Series)
    if (s.Active) out.push_back(&s);
  return out;
}

// The categories of the chart: as many as the longest active series has
// points, each named by the first active series that labels it.
std::vector<std::string> Categorias(const std::vector<const TChartSeries*>& ativas) {
  std::size_t n = 0;
  for (const TChartSeries* s : ativas) n = std::max(n, s->Values.size());
  std::vector<std::string> out(n);
  for (std::size_t i = 0; i < n; ++i)
    for (const TChartSeries* s : ativas)
      if (i < s->Labels.size() && !s->Labels[i].empty()) {
        out[i] = s->Labels[i];
        break;
      }
  return out;
}

// Bars whose own labels differ within a category (one series per branch,
// each bar named by its branch) are labelled one by one; otherwise each
// category has one label.
bool RotulosPorBarra(const std::vector<const TChartSeries*>& ativas) {
  if (ativas.empty()) return false;
  for (const TChartSeries* s : ativas)
    if (s->Kind != "bar") return false;
  std::size_t n = 0;
  for (const TChartSeries* s : ativas) n = std::max(n, s->Labels.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string* primeiro = nullptr;
    for (const TChartSeries* s : ativas) {
      if (i >= s->Labels.size() || s->Labels[i].empty()) continue;
      if (primeiro && *primeiro != s->Labels[i]) return true;
      if (!primeiro) primeiro = &s->Labels[i];
    }
  }
  return false;
}

namespace {

std::vector<std::string> QuebrarPorCaracteres(const std::string& texto, int colunas) {
  std::vector<std::string> out;
  std::string atual;
  std::size_t pos = 0;
  while (pos <= texto.size()) {
    std::size_t fim = texto.find(' ', pos);
    if (fim == std::string::npos) fim = texto.size();
    std::string palavra = texto.substr(pos, fim - pos);
    pos = fim + 1;
    if (palavra.empty() && fim == texto.size() && atual.empty()) break;
    const std::string tentativa = atual.empty() ? palavra : atual + " " + palavra;
    if (Utf8Length(tentativa) <= colunas || atual.empty()) {
      atual = tentativa;
    } else {
      out.push_back(atual);
      atual = palavra;
    }
    // A word longer than the line breaks between characters.
    while (Utf8Length(atual) > colunas) {
      std::size_t corte = 0;
      for (int c = 0; c < colunas && corte < atual.size(); ++c) {
        ++corte;
        while (corte < atual.size() && (static_cast<unsigned char>(atual[corte]) & 0xC0) == 0x80) ++corte;
      }
      out.push_back(atual.substr(0, corte));
      atual = atual.substr(corte);
    }
  }
  if (!atual.empty() || out.empty()) out.push_back(atual);
  return out;
}

std::string Preencher(const std::string& texto, int largura, bool direita) {
  const int falta = std::max(0, largura - Utf8Length(texto));
  return direita ? std::string(std::size_t(falta), ' ') + texto : texto + std::string(std::size_t(falta), ' ');
}

}  // namespace

std::vector<std::string> LinhasTextoGrafico(const TChartData& chart, int colunas) {
  colunas = std::max(colunas, 12);
  std::vector<std::string> out;
  for (const std::string& t : chart.Title)
    for (std::string& l : QuebrarPorCaracteres(t, colunas)) out.push_back(std::move(l));
  std::vector<const TChartSeries*> ativas;
  for (const TChartSeries* s : SeriesAtivas(chart))
    if (!s->Values.empty()) ativas.push_back(s);
  std::vector<std::string> categorias = Categorias(ativas);
  if (ativas.empty() || categorias.empty()) return out;
  // Series that name a category each their own way (a bar per branch) leave
  // its heading blank: their titles say what each amount is.
  if (RotulosPorBarra(ativas))
    for (std::string& c : categorias) c.clear();

  int larguraValor = 0, larguraTitulo = 0;
  std::vector<std::vector<std::string>> valores;
  for (const TChartSeries* s : ativas) {
    larguraTitulo = std::max(larguraTitulo, Utf8Length(s->Title));
    std::vector<std::string> linha;
    for (double v : s->Values) {
      linha.push_back(ValorGrafico(v));
      larguraValor = std::max(larguraValor, Utf8Length(linha.back()));
    }
    valores.push_back(std::move(linha));
  }
  for (const std::string& c : categorias) larguraValor = std::max(larguraValor, Utf8Length(c));
  larguraValor += 2;
  // Titles whole when every category still fits beside them; else a third
  // of the width, longer titles getting lines of their own.
  if (larguraTitulo + int(categorias.size()) * larguraValor > colunas)
    larguraTitulo = std::min(larguraTitulo, std::max(colunas / 3, 10));
  const int porBloco = std::max(1, (colunas - larguraTitulo) / larguraValor);
  for (std::size_t inicio = 0; inicio < categorias.size(); inicio += std::size_t(porBloco)) {
    const std::size_t fim = std::min(categorias.size(), inicio + std::size_t(porBloco));
    std::string cabecalho(std::size_t(larguraTitulo), ' ');
    for (std::size_t i = inicio; i < fim; ++i) cabecalho += Preencher(categorias[i], larguraValor, true);
    out.push_back(cabecalho);
    for (std::size_t k = 0; k < ativas.size(); ++k) {
      std::string linha;
      const std::string& titulo = ativas[k]->Title;
      if (Utf8Length(titulo) <= larguraTitulo) {
        linha = Preencher(titulo, larguraTitulo, false);
      } else {
        for (std::string& l : QuebrarPorCaracteres(titulo, colunas)) out.push_back(std::move(l));
        linha = std::string(std::size_t(larguraTitulo), ' ');
      }
      for (std::size_t i = inicio; i < fim; ++i)
        linha += Preencher(i < valores[k].size() ? valores[k][i] : std::string(), larguraValor, true);
      linha.erase(linha.find_last_not_of(' ') + 1);
      out.push_back(std::move(linha));
    }
  }
  return out;
}

}  // namespace nrw
