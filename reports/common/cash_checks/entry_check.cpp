/*
 * Reads the parameters of an entry listing, walks the entries and prints them broken by branch,
 * with counts and debit and credit totals per branch and per company. One walk takes rows from a
 * block reader and may cross companies; the other takes a table handed over by the caller and
 * serves a single company. Both open a row's branch before handing the row to a callback, which
 * gets the TQuebras object that prints lines and sums amounts. Rows have to arrive grouped by
 * company and branch, because a break is found by comparing with the open branch alone. A
 * cancelled walk ends without the totals still open.
 */
#include "reports/common/cash_checks/entry_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/object.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/grupo.h"
#include "host/report/paramread.h"
#include "reports/common/catalogue/walk.h"

namespace nrw::conferencia {

namespace {

// A date (with its time, when typed) or 0 for a blank or foreign text.
TDateTime DataOuZero(const std::string& texto) {
  TDateTime d = 0;
  // Zero stands for "no date" in the rest of the code, so a failed parse returns an explicit 0
  // instead of whatever the parser left in d.
  return TryStrToDateTime(Trim(texto), d) ? d : TDateTime(0);
}

}  // namespace

TParametros LerParametros(TnrwBaseDll& rpt) {
  TParametros p;
  p.Inicial = DataOuZero(rpt.RepParam("pDataInicial"));
  p.Final = DataOuZero(rpt.RepParam("pDataFinal"));
  // Anything but 2, blank and non-numeric text included, falls back to 1, so the rest of the code
  // has just two cases to handle.
  p.TipoPeriodo = StrToIntDef(Trim(rpt.RepParam("pTipoPeriodo")), 1) == 2 ? 2 : 1;
  // The minutes go in only where a date was given: added to a 0 they would make a missing bound
  // look like a real one, since 480 / 1440 = 0.333 is no longer 0.
  if (p.TipoPeriodo == 2) {
    // Minutes after midnight: 480 is 08:00.
    if (p.Inicial != 0) p.Inicial += StrToFloatDef(Trim(rpt.RepParam("pHoraInicial")), 0) / 1440.0;
    if (p.Final != 0) p.Final += StrToFloatDef(Trim(rpt.RepParam("pHoraFinal")), 0) / 1440.0;
  }
  p.ContaCtb = Trim(rpt.RepParam("pContaCtb"));
  p.CodigoEstab = Trim(rpt.RepParam("pCodigoEstab"));
  p.ChaveInicial = StrToFloatDef(Trim(rpt.RepParam("pChaveInicial")), 0);
  p.ChaveFinal = StrToFloatDef(Trim(rpt.RepParam("pChaveFinal")), 0);
  p.CodigoHistCtb = Trim(rpt.RepParam("pCodigoHistCtb"));
  p.ComplementoHist = Trim(rpt.RepParam("pComplementoHist"));
  p.CodigoUsuario = Trim(rpt.RepParam("pCodigoUsuario"));
  p.CodigoOrigLctoCtb = Trim(rpt.RepParam("pCodigoOrigLctoCtb"));
  p.CodigoLoteCtb = Trim(rpt.RepParam("pCodigoLoteCtb"));
  p.CodigoEmpresa = Trim(rpt.RepParam("pCodigoEmpresa"));
  p.Ordem = StrToIntDef(Trim(rpt.RepParam("pOrdem")), 1);
  p.ImpressaoIndividual = StrToIntDef(Trim(rpt.RepParam("pImpressaoIndividual")), 0) == 1;
  return p;
}

// An open side is worded by itself: with both bounds "a" joins them, with one it reads "desde" or
// "até", and with none the text is empty. In the mask the minutes are "nn", because "mm" means the
// month.
std::string TextoPeriodo(const TParametros& p) {
  const char* mascara = p.TipoPeriodo == 2 ? "dd/mm/yyyy hh:nn" : "dd/mm/yyyy";
  if (p.Inicial != 0 && p.Final != 0)
    return "Período: " + FormatDateTime(mascara, p.Inicial) + " a " + FormatDateTime(mascara, p.Final);
  if (p.Inicial != 0) return "Período: desde " + FormatDateTime(mascara, p.Inicial);
  if (p.Final != 0) return "Período: até " + FormatDateTime(mascara, p.Final);
  return "";
}

std::unique_ptr<TnCabecalhoRelatorio> CriarCabecalho(TnrwBaseDll& rpt, const TParametros& p) {
  return std::make_unique<TnCabecalhoRelatorio>(rpt.Report, false, false, p.ImpressaoIndividual, false, true, Variant(),
                                                -1, 0, 0, p.CodigoEstab, "", false);
}

// Matches anywhere in the text and ignores case, as both sides are upper-cased first. An empty
// search text accepts every entry.
bool ComplementoContem(const std::string& complemento, const std::string& procurado) {
  if (procurado.empty()) return true;
  return AnsiUpperCase(complemento).find(AnsiUpperCase(procurado)) != std::string::npos;
}

// The code is padded to four digits: prefix "  Filial: ", branch 7, name "Centro" and nickname
// "CTR" give "  Filial: 0007 Centro - CTR".
std::string TextoFilial(const std::string& prefixo, int estab, const std::string& nome, const std::string& apelido) {
  return prefixo + FormatFloat("0000", estab) + " " + nome + " - " + apelido;
}

std::string TextoEmpresa(int empresa, const std::string& nome) {
  return "  Total da Empresa: " + FormatFloat("0000", empresa) + " " + nome;
}

// A null amount counts as 0 cents. The lambda puts together the origin, key and column for a
// refusal, so that text is built only if it is called.
int64_t Centavos(const TField* valor, const TField* chave, const char* origem) {
  if (valor->IsNull()) return 0;
  return ValorEmCentavos(valor->AsFloat(), [&] {
    return std::string(origem) + ", chave " + chave->AsString() + ", coluna " + valor->FieldName();
  });
}

std::string TextoCentavos(int64_t centavos, const char* mascara) { return FormatFloat(mascara, double(centavos) / 100.0); }

// ---- breaks ------------------------------------------------------------------

TQuebras::TQuebras(TnrwBaseDll& rpt, TnCabecalhoRelatorio& cabecalho, int colunas, bool porEmpresa)
    : FRpt(rpt), FCabecalho(cabecalho), FColunas(colunas), FPorEmpresa(porEmpresa) {}

// Answers false, changing nothing, while the same branch goes on. On a change the old branch
// closes before the old company, and both before FAtual is replaced, because their labels and
// totals are read from FAtual. The new heading is only marked as pending here; it prints with the
// branch's first line, or at the latest when the branch closes.
bool TQuebras::Abrir(const TGrupo& g) {
  if (FAberto && g.Empresa == FAtual.Empresa && g.Estab == FAtual.Estab) return false;
  if (FAberto) {
    FecharFilial();
    if (g.Empresa != FAtual.Empresa) {
      FecharEmpresa();
      // Every company on a page of its own, numbered from 1.
      if (FPorEmpresa) catalogo::IniciarEmpresa(FRpt.Report, &FCabecalho, g.Empresa);
    }
  }
  FAberto = true;
  FAtual = g;
  if (FPorEmpresa) FCabecalho.Executar(g.Empresa);
  FTitulo = TextoFilial("  Filial: ", g.Estab, g.NomeEstab, g.Apelido);
  FTituloPendente = true;
  return true;
}

// The branch is a group the engine keeps: its heading (sections 12 and 10,
// the name in R1), its lines and its total on one page when they fit one; a
// page that opens inside it repeats the heading.
void TQuebras::ImprimirTitulo() {
  if (!FTituloPendente) return;
  FTituloPendente = false;
  TnrwReport* r = FRpt.Report;
  // Group 1 is opened before the heading sections print, so that they belong to the group that
  // keeps the branch together.
  r->AbrirGrupo(1, {10, "R1", FTitulo, {}});
  // The heading and the line share "R1": the line's value is put back.
  const std::string r1 = FRpt.RepParam("R1");
  FRpt.RepParam("R1", FTitulo);
  FRpt.RepPrintSection(12);
  FRpt.RepPrintSection(10);
  FRpt.RepParam("R1", r1);
}

// Lines should print through here, since this is what brings out a pending heading ahead of them.
void TQuebras::Linha(int secao) {
  ImprimirTitulo();
  FRpt.RepPrintSection(secao);
}

// Ends a cancelled run: groups are closed but no total prints. FAberto stays set, so calling
// Encerrar afterwards would still print the totals; the walks return right away instead.
void TQuebras::Interromper() {
  ImprimirTitulo();
  FRpt.Report->FecharGrupos();
}

void TQuebras::Somar(bool debito, bool credito, int64_t centavos) {
  // Summed in whole cents; past 64 bits a sum is refused, never wrapped.
  auto onde = [&] { return "totais dos lançamentos da empresa " + std::to_string(FAtual.Empresa); };
  // Branch and company are summed side by side, so the company total does not depend on branch
  // totals being printed. An entry of 150,00 that is both debit and credit adds 1 to Qtde, 1 to
  // each of the other counts, and 15000 cents to both Deb and Cred.
  for (TTotais* t : {&FFilial, &FEmpresa}) {
    ++t->Qtde;
    if (debito) ++t->QtdeDeb, SomarCentavos(t->Deb, centavos, onde);
    if (credito) ++t->QtdeCred, SomarCentavos(t->Cred, centavos, onde);
  }
}

void TQuebras::Encerrar() {
  // With no branch ever opened there is nothing to close, so an empty result prints no zero
  // totals. Clearing FAberto at the end makes a second call harmless.
  if (!FAberto) return;
  FecharFilial();
  FecharEmpresa();
  FAberto = false;
}

// The branch total prints only when ControlaFecham is 2; otherwise the branch just closes its
// groups. In both cases FFilial is reset for the next branch, while FEmpresa keeps adding up.
void TQuebras::FecharFilial() {
  const bool total = FAtual.ControlaFecham == 2;
  const std::string rotulo = TextoFilial("  Total da Filial: ", FAtual.Estab, FAtual.NomeEstab, FAtual.Apelido);
  ImprimirTitulo();
  if (total) {
    // The total's label stays with its line.
    FRpt.Report->AbrirGrupo(2, {});
    Rotulo(rotulo, 9, true);
    Totais(FFilial, "da filial " + std::to_string(FAtual.Estab) + " da empresa " + std::to_string(FAtual.Empresa));
    FRpt.Report->FecharGrupo(2);
    FRpt.RepPrintSection(11);
  }
  FRpt.Report->FecharGrupos();
  FFilial = TTotais();
}

// Expects FecharFilial to have run already, so the label and total stand outside the branch's
// groups and include its last entries.
void TQuebras::FecharEmpresa() {
  Rotulo(TextoEmpresa(FAtual.Empresa, FAtual.NomeEmpresa), 9, false);
  Totais(FEmpresa, "da empresa " + std::to_string(FAtual.Empresa));
  FEmpresa = TTotais();
}

// R1 gets the text before the height is measured, so that a wrapped name is measured as it will
// print. The label must print before Totais runs, which reuses R1 for the entry count.
void TQuebras::Rotulo(const std::string& texto, int seguinte, bool noGrupo) {
  FRpt.RepParam("R1", texto);
  // A label stays with the line it opens; a long branch or company name
  // wraps, and its lines count.
  TnrwReport* r = FRpt.Report;
  if (r->HeadingNeedsNewPage(r->AlturaAtual(10), {12, 1, seguinte, 1})) r->SetCSLIsPageEnd(true);
  FRpt.RepPrintSection(12);
  // The label prints in the heading's section; a branch's total's, inside
  // the branch's group, is logged as a line of it (the company's, after the
  // last branch, keeps the section's mark).
  if (noGrupo)
    ImprimirComMarca(r, 10, false);
  else
    FRpt.RepPrintSection(10);
}

// All limits are checked before any parameter is written. The difference is checked only in the
// six-column layout, the one that prints it: debits of 10000 cents and credits of 2500 give -7500,
// that is -75,00.
void TQuebras::Totais(const TTotais& t, const std::string& de) {
  // A total prints within its amount column, as every account figure does:
  // beyond the largest amount a column holds it is refused, naming the total.
  ConferirSoma(t.Deb, [&] { return "total a débito " + de; });
  ConferirSoma(t.Cred, [&] { return "total a crédito " + de; });
  if (FColunas == 6) ConferirSoma(t.Cred - t.Deb, [&] { return "crédito - débito " + de; });
  FRpt.RepParam("R1", IntToStr(t.Qtde));
  FRpt.RepParam("R2", IntToStr(t.QtdeDeb));
  FRpt.RepParam("R3", IntToStr(t.QtdeCred));
  FRpt.RepParam("R4", TextoCentavos(t.Deb));
  FRpt.RepParam("R5", TextoCentavos(t.Cred));
  if (FColunas == 6) {
    FRpt.RepParam("R6", TextoCentavos(t.Cred - t.Deb));
  } else {
    // These columns have no total here; blanking them keeps the values of the last printed line
    // from showing again beside the totals.
    FRpt.RepParam("R6", "");
    FRpt.RepParam("R7", "");
  }
  FRpt.RepPrintSection(9);
}

// ---- the caller's company, nicknames -----------------------------------------

void TEmpresaChamador::Carregar(int empresa) {
  const Variant codigo(static_cast<long long>(empresa));
  // The left join keeps a company that has no CFGEMPRESACTB row, and the coalesce gives it 1,
  // which means no branch totals.
  auto ds = Nutildb::Query(
      "select E.NOMEEMPRESA, coalesce(C.CONTROLAFECHAM, 1) as CONTROLAFECHAM from EMPRESA E "
      "left join CFGEMPRESACTB C on C.CODIGOEMPRESA = E.CODIGOEMPRESA where E.CODIGOEMPRESA = :pCodigoEmpresa",
      codigo);
  if (!ds->IsEmpty()) {
    Nome = ds->Fields(0)->AsString();
    ControlaFecham = ds->Fields(1)->IsNull() ? 1 : ds->Fields(1)->AsInteger();
  }
  // All branch names are read at once and keyed by code, so the walk needs no query at each break.
  auto estabs = Nutildb::Query("select CODIGOESTAB, NOMEESTAB from ESTAB where CODIGOEMPRESA = :pCodigoEmpresa", codigo);
  for (estabs->First(); !estabs->Eof(); estabs->Next())
    NomesEstab[estabs->Fields(0)->AsInteger()] = estabs->Fields(1)->AsString();
}

std::string TApelidos::Apelido(int empresa, int estab) {
  // Nicknames are reloaded only when the company changes. The flag forces the first load, whatever
  // company code the fresh table reports.
  if (!FCarregado || FApelidos.CodigoEmpresa() != empresa) {
    FApelidos.Refresh(empresa);
    FCarregado = true;
  }
  return FApelidos.PegarApelidoEstab(estab);
}

// Remembers the table's index order before setting its own. The table belongs to the caller, so
// its order is put back when this object goes out of scope, on early returns and exceptions too.
TOrdemChamador::TOrdemChamador(TnClientDataSet* tabela, const std::string& campos)
    : FTabela(tabela), FReferencia(tabela->Handle()), FIndice(tabela->GetIndexFieldNames()) {
  FTabela->SetIndexFieldNames(campos);
}

TOrdemChamador::~TOrdemChamador() {
  // The handle is resolved first because the table may have been freed in the meantime; the raw
  // pointer is used only if the handle still leads to it.
  if (HandleRegistry::Resolve(FReferencia) == FTabela) FTabela->SetIndexFieldNames(FIndice);
}

// ---- the walks ---------------------------------------------------------------

void PercorrerConsulta(TnrwBaseDll& rpt, TnCabecalhoRelatorio& cabecalho, const TParametros& p,
                       Nutildb::TnLeituraEmBlocos& leitura, int colunas, const TLinhaConsulta& linha) {
  // The entries are read with their branch: a company without one prints nothing.
  Zhsfuncoes_u::AvisarEmpresasSemFilial(p.CodigoEmpresa, rpt.Report);
  // The branch warning above comes out even when there are no entries to print.
  if (leitura.Eof()) return;
  TnClientDataSet* ds = leitura.Tabela();
  TField* fEmpresa = ds->FieldByName("CODIGOEMPRESA");
  TField* fEstab = ds->FieldByName("CODIGOESTAB");
  TField* fNomeEmpresa = ds->FieldByName("NOMEEMPRESA");
  TField* fNomeEstab = ds->FieldByName("NOMEESTAB");
  TField* fControla = ds->FieldByName("CONTROLAFECHAM");
  TField* fCompl = ds->FieldByName("COMPLHIST");
  TQuebras quebras(rpt, cabecalho, colunas, true);
  TApelidos apelidos;
  TGrupo g;
  int contador = 0;
  for (; !leitura.Eof(); leitura.Next()) {
    ++contador;
    // The total number of rows is not known while blocks are still being read, so the rows read so
    // far stand in for it, never less than the current position.
    if (rpt.Report->CSLShowProgress(contador, int(std::max<int64_t>(leitura.Lidas(), contador)))) {
      quebras.Interromper();
      return;
    }
    const std::string complemento = fCompl->AsString();
    // Rows are dropped before the break test, so a branch with no matching entry gets neither
    // heading nor total.
    if (!ComplementoContem(complemento, p.ComplementoHist)) continue;
    const int empresa = fEmpresa->AsInteger();
    if (quebras.Mudou(empresa, fEstab->AsInteger())) {
      g.Empresa = empresa;
      g.Estab = fEstab->AsInteger();
      g.NomeEmpresa = fNomeEmpresa->AsString();
      g.NomeEstab = fNomeEstab->AsString();
      g.Apelido = apelidos.Apelido(empresa, g.Estab);
      g.ControlaFecham = fControla->IsNull() ? 1 : fControla->AsInteger();
      quebras.Abrir(g);
      rpt.RepParam("pControleCustoEmpresa", IntToStr(empresa));
    }
    linha(quebras, complemento);
  }
  quebras.Encerrar();
}

void PercorrerChamador(TnrwBaseDll& rpt, TnCabecalhoRelatorio& cabecalho, const TParametros& p, TnClientDataSet* linhas,
                       const std::string& indice, int colunas, const std::function<void(TQuebras& quebras)>& linha) {
  // Leaves before the header runs, so an empty table prints nothing.
  if (linhas->IsEmpty()) return;
  const int empresa = StrToIntDef(p.CodigoEmpresa, 0);
  // The header runs once here, because the breaks are created with porEmpresa false and so do not
  // run it again at each branch.
  cabecalho.Executar(empresa);
  TEmpresaChamador dados;
  dados.Carregar(empresa);
  rpt.RepParam("pControleCustoEmpresa", p.CodigoEmpresa);
  TOrdemChamador ordem(linhas, indice);
  TField* fEstab = linhas->FieldByName("CODIGOESTAB");
  TField* fApelido = linhas->FieldByName("APELIDOESTAB");
  TQuebras quebras(rpt, cabecalho, colunas, false);
  TGrupo g;
  g.Empresa = empresa;
  g.NomeEmpresa = dados.Nome;
  g.ControlaFecham = dados.ControlaFecham;
  const int total = linhas->RecordCount();
  int contador = 0;
  // Looked up with FindField because the key column is optional: it only adds detail to the
  // refusal below.
  TField* fChave = linhas->FindField("CHAVELCTOCTB");
  for (linhas->First(); !linhas->Eof(); linhas->Next()) {
    if (rpt.Report->CSLShowProgress(++contador, total)) {
      quebras.Interromper();
      return;
    }
    // A branch code beyond a whole number of 32 bits is no branch: refused
    // rather than printed wrapped.
    if (!fEstab->IsNull() && (fEstab->AsLargeInt() < INT32_MIN || fEstab->AsLargeInt() > INT32_MAX)) {
      const TnpqPowerParam* params = rpt.Report->GetParams();
      RecusarParametro(params, "pClientRefer", params->GetValues("pClientRefer"),
                       "Estabelecimento " + fEstab->AsString() + " fora do intervalo de um código (coluna CODIGOESTAB" +
                           (fChave ? ", chave " + fChave->AsString() : std::string()) + ").");
    }
    if (quebras.Mudou(empresa, fEstab->AsInteger())) {
      g.Estab = fEstab->AsInteger();
      auto nome = dados.NomesEstab.find(g.Estab);
      // A branch code that the company's branch list lacks still prints, with an empty name.
      g.NomeEstab = nome == dados.NomesEstab.end() ? std::string() : nome->second;
      g.Apelido = fApelido->AsString();
      quebras.Abrir(g);
    }
    linha(quebras);
  }
  quebras.Encerrar();
}

// ---- the export rows ---------------------------------------------------------

Variant CodigoExportado(const TField* campo) {
  // A missing column, a null and a blank text all export as an empty value rather than 0.
  if (!campo || campo->IsNull()) return Variant();
  if (campo->IsNumeric()) return Variant(static_cast<long long>(campo->AsLargeInt()));
  const std::string texto = Trim(campo->AsString());
  if (texto.empty()) return Variant();
  int64_t n = 0;
  const char* fim = texto.data() + texto.size();
  // from_chars does not accept a leading "+", so it is skipped: "+42" gives 42. The whole text
  // must be consumed, so "12a" is refused and not cut to 12.
  auto r = std::from_chars(texto.data() + (texto[0] == '+' ? 1 : 0), fim, n);
  // A conversion error: the host names where the value stands in a
  // caller's file.
  if (r.ec != std::errc() || r.ptr != fim)
    throw EConvertError("Exportação: a coluna " + campo->FieldName() + " tem '" + TextoParaMensagem(texto) +
                    "', que não é um código (número inteiro).");
  return Variant(static_cast<long long>(n));
}

Variant ValorExportado(int64_t centavos) { return Variant(double(centavos) / 100.0); }

void ExportarLinha(TnrwBaseDll& rpt, const TQuebras& quebras, const std::vector<Variant>& valores) {
  if (!rpt.Report->ExportRequested()) return;
  // Company, branch and nickname come from the open branch and lead every row, ahead of the
  // caller's values. This has to run after Abrir, as it does inside the walks' callbacks.
  const TGrupo& g = quebras.Atual();
  std::vector<Variant> linha = {Variant(static_cast<long long>(g.Empresa)), Variant(static_cast<long long>(g.Estab)),
                                Variant(g.Apelido)};
  linha.insert(linha.end(), valores.begin(), valores.end());
  rpt.Report->ExportarLinha(linha);
}

}  // namespace nrw::conferencia
