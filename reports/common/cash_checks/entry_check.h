// What the two entry check listings share (accounting entries and
// management entries): the parameters of the listing, the branch and company
// breaks with their headings and totals, the caller's rows of
// "pClientRefer" and the branch names and nicknames of a company.
//
// A listing prints each row of a branch under a heading "  Filial: 0001 ...",
// sections 12 and 10 carrying R1; when the company's CONTROLAFECHAM is 2 each
// branch ends with its total (label, then section 9 with the totals and
// section 11), and every company with its total (label and section 9). A
// branch's or company's total prints when the next listed row belongs to
// another (or the data end), so rows left out never join two branches. A
// branch whose lines and total fit on a page prints on one; a page that opens
// inside a branch repeats its heading marked " (continuação)".
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/data/cursor.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"

namespace nrw::conferencia {

// Counts and sums of a branch or a company (amounts in cents).
struct TTotais {
  int64_t Qtde = 0, QtdeDeb = 0, QtdeCred = 0, Deb = 0, Cred = 0;
};

// The branch and company of a listed row.
struct TGrupo {
  int Empresa = 0;
  std::string NomeEmpresa;
  int Estab = 0;
  std::string NomeEstab, Apelido;
  int ControlaFecham = 1;
};

// The parameters both listings read, converted as the listing reads them:
// dates and times leniently (0 on a text that is not one), numbers with 0
// for a blank or foreign text, texts trimmed.
struct TParametros {
  TDateTime Inicial = 0, Final = 0;  // the times of day added with "pTipoPeriodo" 2
  int TipoPeriodo = 1;               // 1 by date, 2 by date and time (any other value reads as 1)
  std::string ContaCtb, CodigoEstab, CodigoHistCtb, ComplementoHist, CodigoUsuario, CodigoOrigLctoCtb,
      CodigoLoteCtb, CodigoEmpresa;
  double ChaveInicial = 0, ChaveFinal = 0;
  int Ordem = 1;
  bool ImpressaoIndividual = false;
};
TParametros LerParametros(TnrwBaseDll& rpt);
// "Período: 01/03/2023 a 31/03/2023" (with the times for a period by date
// and time; "desde"/"até" for a period open on one side; "" for none).
std::string TextoPeriodo(const TParametros& p);

// The header object of the listings, for the branch filter typed.
std::unique_ptr<TnCabecalhoRelatorio> CriarCabecalho(TnrwBaseDll& rpt, const TParametros& p);

// Whether the history complement holds the text typed (ignoring case); an
// empty text keeps every row.
bool ComplementoContem(const std::string& complemento, const std::string& procurado);

// The breaks of a listing. Abrir before each listed row's line, Linha to
// print it, Somar with the row's counts, Encerrar after the last row; after
// a cancel Interromper (the open totals are not printed then).
class TQuebras {
public:
  // `colunas` 6 prints the credit-minus-debit column in R6; 5 clears R6 and
  // R7 on the totals line. `porEmpresa`: every company after the first
  // starts a new page numbered from 1, and the header object is run with the
  // company at each branch heading.
  TQuebras(TnrwBaseDll& rpt, TnCabecalhoRelatorio& cabecalho, int colunas, bool porEmpresa);
  // Whether a row of that company and branch starts a new branch.
  bool Mudou(int empresa, int estab) const { return !FAberto || empresa != FAtual.Empresa || estab != FAtual.Estab; }
  // Closes the open branch (and company) when the row starts another and
  // opens a new branch; True when it did. The branch's heading waits for its
  // first line.
  bool Abrir(const TGrupo& g);
  // Prints a row's line, section `secao` with its variables (R1 to R7) set.
  // The branch is a group the engine keeps: its heading, lines and total
  // print on a new page when they do not fit in the room left but fit on
  // one; a branch taller than a page prints as it comes, its heading kept
  // with its first line (an entry's history of several lines counts whole).
  void Linha(int secao);
  void Somar(bool debito, bool credito, int64_t centavos);
  void Encerrar();
  // After a cancel: the lines held print under their heading, without the
  // open totals.
  void Interromper();
  // The branch and company of the rows being listed.
  const TGrupo& Atual() const { return FAtual; }

private:
  // Prints the waiting branch heading, opening the branch's group; nothing
  // when no heading waits.
  void ImprimirTitulo();
  void FecharFilial();
  void FecharEmpresa();
  // A total's label; `noGrupo`: inside the open group (a branch's total).
  void Rotulo(const std::string& texto, int seguinte, bool noGrupo);
  // The totals' line of a branch or company (`de` names it in a refusal).
  void Totais(const TTotais& t, const std::string& de);
  TnrwBaseDll& FRpt;
  TnCabecalhoRelatorio& FCabecalho;
  int FColunas;
  bool FPorEmpresa;
  bool FAberto = false;
  bool FTituloPendente = false;
  std::string FTitulo;
  TGrupo FAtual;
  TTotais FFilial, FEmpresa;
};

// The walk of a listing over its statement's rows, read a block at a time:
// progress and cancel per row (a cancel ends the walk without the open
// totals), the complement filter, the breaks (a new branch's names read from
// the row that opens it, "pControleCustoEmpresa" written with its company),
// then `linha` with the row's complement, which adds the row to the totals
// and prints it. The rows carry CODIGOEMPRESA, CODIGOESTAB, NOMEEMPRESA,
// NOMEESTAB, CONTROLAFECHAM and COMPLHIST. Every company on its own pages.
using TLinhaConsulta = std::function<void(TQuebras& quebras, const std::string& complemento)>;
void PercorrerConsulta(TnrwBaseDll& rpt, TnCabecalhoRelatorio& cabecalho, const TParametros& p,
                       Nutildb::TnLeituraEmBlocos& leitura, int colunas, const TLinhaConsulta& linha);

// The walk over the caller's rows, the company of "pCodigoEmpresa": its
// header run once, the rows in the order `indice` (CODIGOESTAB first, then
// the order of the lines) and the caller's order given back, a branch break
// at every change of CODIGOESTAB (the nickname from the row's APELIDOESTAB),
// the company total once after the last row; `linha` adds the row to the
// totals and prints it.
void PercorrerChamador(TnrwBaseDll& rpt, TnCabecalhoRelatorio& cabecalho, const TParametros& p, TnClientDataSet* linhas,
                       const std::string& indice, int colunas, const std::function<void(TQuebras& quebras)>& linha);

// The texts of a branch heading and total, and of a company total.
std::string TextoFilial(const std::string& prefixo, int estab, const std::string& nome, const std::string& apelido);
std::string TextoEmpresa(int empresa, const std::string& nome);

// The company of the caller's rows: its name, CONTROLAFECHAM (1 when the
// company has no configuration) and its branches' names, read once.
struct TEmpresaChamador {
  void Carregar(int empresa);
  std::string Nome;
  int ControlaFecham = 1;
  std::map<int, std::string> NomesEstab;
};

// Branch nicknames of the companies met, loaded once per company.
class TApelidos {
public:
  std::string Apelido(int empresa, int estab);

private:
  TnApelidoEstab FApelidos;
  bool FCarregado = false;
};

// Puts the caller's rows in the order of the walk ("CODIGOESTAB;
// DATALCTOCTB;CHAVELCTOCTB") and gives the table its own order back at the
// end, when it is still alive; the table is neither closed nor freed.
class TOrdemChamador {
public:
  TOrdemChamador(TnClientDataSet* tabela, const std::string& campos);
  ~TOrdemChamador();
  TOrdemChamador(const TOrdemChamador&) = delete;
  TOrdemChamador& operator=(const TOrdemChamador&) = delete;

private:
  TnClientDataSet* FTabela;
  int32_t FReferencia;
  std::string FIndice;
};

// Amount of a field in cents (Null is 0), checked before it is summed: an
// amount beyond what an amount column holds is refused naming `origem`
// (the table, or the caller's rows), the row's key and the column.
int64_t Centavos(const TField* valor, const TField* chave, const char* origem);
// The origin named for the caller's rows.
inline constexpr const char* kOrigemChamador = "linhas do chamador (pClientRefer)";
std::string TextoCentavos(int64_t centavos, const char* mascara = "##,###,##0.00");

// A printed line as a row of the export table, in the columns the caller's
// rows are read from ("pClientRefer"), so that the file --export writes is
// the one --table pClientRefer reads back: the company and branch (with its
// nickname) of the line, then `valores` (key, date, accounts, amount,
// history, in the module's declared order). A code read from the caller's
// rows as text must be a whole number (blank: none), else the export is
// refused naming the column.
void ExportarLinha(TnrwBaseDll& rpt, const TQuebras& quebras, const std::vector<Variant>& valores);
// A code column's value for the export: its whole number (Null when blank).
Variant CodigoExportado(const TField* campo);
// An amount in cents as the export writes it (plain decimal).
Variant ValorExportado(int64_t centavos);

}  // namespace nrw::conferencia
