// A group of lines on its pages: a heading section, the lines it opens and
// the lines that close it (a total). The report says what a group is; these
// keep its heading named on the pages it goes on and its lines together.
//
// - TTituloContinuado: the heading of the group printing; a page that opens
//   inside the group repeats it marked " (continuação)", so that no page
//   starts with lines that never say whose they are.
// - TDepoisDoCabecalho: runs a routine after the page header of every page
//   (where the repeated headings print), after the handler the report had.
// - TSecoesRetidas: the sections of a group held back while it is read, so
//   that a group whose lines and total fit on a page print on one
//   (TnrwReport::GroupNeedsNewPage decides, once the group is known whole
//   or known taller than a page).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/report/report.h"

namespace nrw {

class TTituloContinuado {
public:
  // From the heading's printing to the group's last line (its total).
  void Abrir(std::string titulo) { FTitulo = std::move(titulo); }
  void Fechar() { FTitulo.clear(); }
  bool Aberto() const { return !FTitulo.empty(); }
  const std::string& Titulo() const { return FTitulo; }
  // After the page header: the open heading, marked, through `imprimir`.
  template <class F>
  void Repetir(F&& imprimir) const {
    if (Aberto()) imprimir(Marcado(FTitulo));
  }
  // The same, printing section `secao` with the variable `variavel` set to
  // the marked heading; the variable's value is put back (the line whose
  // printing opened the page shares it).
  void Repetir(TnrwReport* report, int secao, const std::string& variavel) const;
  static std::string Marcado(const std::string& titulo) { return titulo + " (continuação)"; }

private:
  std::string FTitulo;
};

// While it lives, `depois` runs after section 1 (the page header) has
// printed, after the after-section handler the report had, which it gives
// back when it goes.
class TDepoisDoCabecalho {
public:
  TDepoisDoCabecalho(TnrwReport* report, std::function<void()> depois);
  ~TDepoisDoCabecalho();
  TDepoisDoCabecalho(const TDepoisDoCabecalho&) = delete;
  TDepoisDoCabecalho& operator=(const TDepoisDoCabecalho&) = delete;
  // What the page header's handlers printed under it on the last page
  // opened, before `depois` (column titles): the height a group moved to a
  // new page finds taken there (0 before the first page).
  int64_t SobCabecalho() const { return FSobCabecalho; }

private:
  TnrwReport* FReport;
  TSectionEvent FAnterior;
  int64_t FSobCabecalho = 0;
};

class TSecoesRetidas {
public:
  // `variaveis`: the layout variables the held sections print (those the
  // report has).
  TSecoesRetidas(TnrwReport* report, std::vector<std::string> variaveis);
  // Holds section `secao` with the variables' current values, measured
  // with them (a text of several lines counts whole); `depois` runs once it
  // has printed.
  void Reter(int secao, std::function<void()> depois = {});
  bool Vazia() const { return FSecoes.empty(); }
  // The height of the sections held, and of the first one.
  int64_t Altura() const { return FAltura; }
  int64_t AlturaDaPrimeira() const { return FSecoes.empty() ? 0 : FSecoes.front().Altura; }
  // Prints the sections held, in order, each with its own values; the
  // variables get back the values they had before. Empties the list.
  void Imprimir();

private:
  struct TSecao {
    int Numero = 0;
    int64_t Altura = 0;
    std::vector<std::string> Valores;
    std::function<void()> Depois;
  };
  std::vector<std::string> Valores() const;
  void Atribuir(const std::vector<std::string>& valores);

  TnrwReport* FReport;
  std::vector<std::string> FVariaveis;
  std::vector<TSecao> FSecoes;
  int64_t FAltura = 0;
};

}  // namespace nrw
