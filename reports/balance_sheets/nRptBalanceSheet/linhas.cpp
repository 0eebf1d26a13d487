// Balance sheet: the walk over a company's balance rows (selection, zero
// rule), the line texts and styles, the totals printed below their accounts,
// and the two-column model (assets on the left, liabilities on the right).
#include "reports/balance_sheets/nRptBalanceSheet/balanco.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/ledger/nutilctb.h"
#include "host/ledger/zhsfuncoes.h"

namespace nrw {

using namespace balanco;

namespace {

// Walks the balance rows of one company in classification order and turns the accepted ones into
// lines. PercorrerLinhas asks LinhaSelecionada and PassaRegraZero about the current row, hands it
// to ImprimirLinha and calls FimDeGrupo when the group changes. Model 2 prints nothing during the
// walk: it stores rows as text in FColunas, which ImprimirDuasColunas later splits and prints side
// by side. Models 3, 6 and 9 keep the open synthetic accounts on a stack, and their totals print
// once the walk has left them.
const char* kSep = "__S*E*P__";
// Both markers are 9 characters long, and ImprimirDuasColunas skips them with a literal 9. A
// change of length must be made there too.
const char* kCla = "__C*L*A__";

// True when some prefix with no more levels than the classification equals
// its first characters.
bool CasaPrefixo(const std::vector<std::string>& prefixos, const std::string& classif, int niveis) {
  for (const std::string& p : prefixos)
    if (Zhsfuncoes_u::QtdNiveis(p) <= niveis && classif.compare(0, p.size(), p) == 0) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// row walk

bool TnRptBalanceSheet::LinhaSelecionada() {
  const std::string classif = Trim(ixClassifConta->AsString());
  // The two group roots are not ordinary rows: their descriptions and totals appear in the group
  // title and the total lines.
  if (classif == FGrupoAtivo || classif == FGrupoPassivo) return false;
  const int niveis = Zhsfuncoes_u::QtdNiveis(classif);
  // An empty include list lets every account through. Exclusion is tested afterwards, so it wins
  // for an account that matches both lists.
  if (!FPrefixosIncl.empty() && !CasaPrefixo(FPrefixosIncl, classif, niveis)) return false;
  if (!FPrefixosExc.empty() && CasaPrefixo(FPrefixosExc, classif, niveis)) return false;
  if (FImpNivel > 0 && niveis > FImpNivel) return false;
  const int tipoBalanco = balanco::TipoBalancoLinha(ixContaCtb->AsFloat());
  if (FEmitirBalanco) {
    if (tipoBalanco != Nutilctb_u::kBalancoEntra && tipoBalanco != Nutilctb_u::kBalancoResultado)
      return false;
  } else if (tipoBalanco == Nutilctb_u::kBalancoInativa) {
    return false;
  }
  // Without customer and supplier detail, the analytic accounts (type 2) found in FOmitidas are
  // left out, while synthetic ones still pass.
  if (FDetalharCliFornec == 0 && ixTipoConta->AsInteger() == 2 && Nrwutilapp::ContaNaLista(FOmitidas, classif))
    return false;
  return true;
}

bool TnRptBalanceSheet::PassaRegraZero(double& anterior) {
  const double atual = ixSaldoAtual->AsFloat();
  // An account with debit 50, credit 50 and balance 0 did move. It is listed with FListarZeradas
  // and dropped without it.
  const bool semMovimento = ixDebito->AsFloat() == 0 && ixCredito->AsFloat() == 0 && atual == 0;
  if (FUsaBalancoAnt) {
    // The lookup is by account number, so the previous dataset must be indexed on it. The number
    // is read as a float and rounded to an integer key.
    if (cdsBalancoAnterior->FindKey({Variant(static_cast<long long>(std::llround(ixContaCtb->AsFloat())))})) {
      anterior = ixBalAntSaldoAtual->AsFloat();
      if (FListarZeradas)
        return !(semMovimento && ixBalAntDebito->AsFloat() == 0 && ixBalAntCredito->AsFloat() == 0 && anterior == 0);
      return !(atual == 0 && anterior == 0);
    }
    // An account absent from the previous period counts as 0 there, and the current period alone
    // decides.
    anterior = 0;
    return FListarZeradas ? !semMovimento : atual != 0;
  }
  anterior = 0;
  if (FListarZeradas) return !semMovimento;
  if (atual != 0) return true;
  if (ixTipoConta->AsInteger() == 2) return false;
  // A synthetic account can be zero because its children cancel out, such as 100 and -100. It is
  // kept when a descendant has a balance, so those children do not lose their title. The walk goes
  // on reading the current row, so the cursor must still be on it after this call.
  return TemDescendenteComSaldo(cdsBalanco, ixClassifConta, ixSaldoAtual);
}

void TnRptBalanceSheet::PercorrerLinhas() {
  // This order keeps the rows of a group together and puts a parent before its children. The group
  // change test and the stack of totals both depend on it.
  cdsBalanco->SetIndexFieldNames(kIndiceBalanco);
  const int total = cdsBalanco->RecordCount();
  FContador = 0;
  cdsBalanco->First();
  while (!cdsBalanco->Eof()) {
    if (LinhaSelecionada()) {
      double anterior = 0;
      if (PassaRegraZero(anterior)) ImprimirLinha(anterior);
    }
    // Skipped rows count too, so the progress reaches the record count.
    ++FContador;
    // A cancel ends this company at once: no group end, no closing block.
    if (Report->CSLShowProgress(FContador, total)) return;
    // The key is taken before Next, because afterwards the fields already belong to the following
    // row.
    const std::string chave = Trim(Nrwutilapp::PegarGrupoClassif(ixClassifConta->AsString()));
    cdsBalanco->Next();
    if (ModeloEmBaixo(FModelo)) {
      // A group's total prints as soon as the walk leaves the group, before
      // an analytic row outside it as much as before the next title.
      if (!cdsBalanco->Eof()) {
        ImprimirTotaisEmBaixo(FListaTotalEmBaixo, Trim(ixClassifConta->AsString()), false);
      } else {
        ImprimirTotaisEmBaixoRestantes(FListaTotalEmBaixo, false);
      }
      if (FGrafico) AplicarNegritoLinha(1);
    }
    // The end of the data is tested first, so no field is read past the last row. Totals below
    // have printed by now and therefore come before the group's closing lines.
    if (!cdsBalanco->Eof() && Trim(Nrwutilapp::PegarGrupoClassif(ixClassifConta->AsString())) == chave) continue;
    FimDeGrupo(chave, !cdsBalanco->Eof());
  }
}

void TnRptBalanceSheet::LimparValores() {
  for (const char* n : {"R1", "R2", "R3", "pParDir", "pParEsq"}) Par(n, "");
}

void TnRptBalanceSheet::EstiloLabels(std::initializer_list<const char*> nomes, bool negrito) {
  // A label that the layout does not have is skipped.
  for (const char* n : nomes)
    if (TnpqLabel* l = Report->LabelByName(n)) l->Font.Style = negrito ? fsBold : 0;
}

void TnRptBalanceSheet::EstiloLinha(bool negrito) { EstiloLabels({"Etiqueta2", "Etiqueta35", "Etiqueta14"}, negrito); }

// The amounts of a line: the base date in "R2" with the previous column
// (which goes to "R3"), else in "R3".
void TnRptBalanceSheet::ValoresLinha(double atual, double anterior) {
  // The formatter also receives the parameter item of the same column: pParEsq goes with R2 and
  // pParDir with R3.
  const std::string a = Colunas(atual);
  Par(FUsaBalancoAnt ? "R2" : "R3", a);
  if (FUsaBalancoAnt) Par("R3", FormatarValor(anterior, Item("pParDir")));
}

void TnRptBalanceSheet::ImprimirLinha(double anterior) {
  FGrupoImpresso = true;
  FCabecalho->Executar(FEmpresa);
  for (const char* n : {"R1", "R2", "R3", "R4"}) Par(n, "");
  const std::string classif = Trim(ixClassifConta->AsString());
  const std::string primeiro = classif.substr(0, 1);
  const int niveis = Zhsfuncoes_u::QtdNiveis(classif);
  const bool sintetica = ixTipoConta->AsInteger() == 1;
  const double atual = ixSaldoAtual->AsFloat();
  const std::string descricao = FNotas->DescricaoComNotas(ixDescrConta->AsString(), ixContaCtb->AsFloat());

  if (FModelo == 2) {
    // The first accepted row of a group puts the group title and its total at the top of the
    // column. A column must already exist, since back() on an empty FColunas is undefined.
    if (FPrimeiraLinha) {
      if (primeiro == FGrupoAtivo)
        FColunas.back().push_back(" " + FDescrAtivo + kSep + FloatToStr(FTotalAtivo) + kCla + FGrupoAtivo);
      else if (primeiro == FGrupoPassivo)
        FColunas.back().push_back(" " + FDescrPassivo + kSep + FloatToStr(FTotalPassivo) + kCla + FGrupoPassivo);
      FPrimeiraLinha = false;
    }
    // A row " Caixa" with 1500 and classification 1.1 would be stored as "
    // Caixa__S*E*P__1500__C*L*A__1.1", with more spaces in front for a longer classification.
    FColunas.back().push_back(std::string(Utf8Length(classif), ' ') + descricao + kSep + FloatToStr(atual) + kCla +
                              ixClassifConta->AsString());
    return;
  }

  if (FPrimeiraLinha) {
    const bool ativo = primeiro == FGrupoAtivo, passivo = primeiro == FGrupoPassivo;
    if (ModeloEmBaixo(FModelo)) {
      if (ativo || passivo) {
        FClassifConta = ativo ? FDescrAtivo : FDescrPassivo;
        // The group root goes on the stack before its accounts, so its total comes out after
        // theirs. The title printed here carries no amounts.
        EmpilharTotalEmBaixo(FListaTotalEmBaixo, FListaTotalEmBaixoAnt, ativo ? FGrupoAtivo : FGrupoPassivo,
                             FClassifConta, ativo ? FTotalAtivo : FTotalPassivo,
                             ativo ? FTotalAtivoAnt : FTotalPassivoAnt);
        EstiloLinha(CondicaoNegrito());
        LimparValores();
        Par("R1", " " + FClassifConta);
        RepPrintSection(secBranco);
        RepPrintSection(secLinha);
      }
    } else if (ativo || passivo) {
      FClassifConta = ativo ? FDescrAtivo : FDescrPassivo;
      Par("R1", FGrafico ? Trim(FClassifConta) : Nrwutilapp::PorEspacosEntreLetras(Trim(FClassifConta)));
      // The first title leaves the D7 and D8 lines as they are and sets the flag. Later titles
      // hide them, and they are shown again before the column headings.
      if (FEventos->PodeOcultarBarraD7) FEventos->OcultarLinhasD7D8();
      else FEventos->PodeOcultarBarraD7 = true;
      RepPrintSection(secTituloGrupo);
      FEventos->MostrarLinhasD7D8();
      RepPrintSection(secTitulosColunas);
    }
    FPrimeiraLinha = false;
  }

  // Where totals go below, levels 1 and 2 are bold. In the other models that reach this point it
  // is level 2 alone.
  const bool negrito = CondicaoNegrito() && (ModeloEmBaixo(FModelo) ? (niveis == 1 || niveis == 2) : niveis == 2);
  EstiloLinha(negrito);
  Par("R1", std::string(Utf8Length(classif), ' ') + (negrito ? Nrwutilapp::PorEspacosEntreLetras(descricao) : descricao));
  Par("R2", "");
  ValoresLinha(atual, anterior);
  if (sintetica) {
    if (ModeloEmBaixo(FModelo)) {
      for (const char* n : {"R2", "R3", "pParDir", "pParEsq"}) Par(n, "");
      RepPrintSection(secBranco);
      // The total takes the plain description, so the note references added to descricao stay on
      // the title line.
      EmpilharTotalEmBaixo(FListaTotalEmBaixo, FListaTotalEmBaixoAnt, classif, ixDescrConta->AsString(), atual,
                           anterior);
    } else {
      RepPrintSection(secBranco);
    }
    // In graphic mode a synthetic account is bold at any level, which overrides the style chosen
    // above.
    if (FGrafico) AplicarNegritoLinha(1);
  }
  RepPrintSection(secLinha);
  Par("pParDir", "");
  Par("pParEsq", "");
}

// ---------------------------------------------------------------------------
// totals below

void TnRptBalanceSheet::EmpilharTotalEmBaixo(TLista& lista, TLista& gemea, const std::string& classif,
                                             const std::string& descricao, double atual, double anterior) {
  auto t = std::make_unique<TnTotalEmBaixo>();
  t->ClassifConta = classif;
  // The "%s" stays in the text until ImprimirTotalEmBaixo replaces it with "*** Total de".
  t->Descricao = "%s " + descricao;
  t->SaldoAtual = atual;
  t->SaldoAnterior = anterior;
  lista.push_back(std::move(t));
  // With a previous column, an entry and its twin are pushed together, so both lists keep the same
  // length and order and can be matched by position.
  if (FUsaBalancoAnt) {
    auto a = std::make_unique<TnTotalEmBaixo>();
    a->ClassifConta = classif;
    a->Descricao = "%s " + descricao;
    a->SaldoAtual = anterior;  // the previous period's balance of the account
    a->SaldoAnterior = anterior;
    gemea.push_back(std::move(a));
  }
}

void TnRptBalanceSheet::ImprimirTotalEmBaixo(const TnTotalEmBaixo& t, const TnTotalEmBaixo* a, bool pl) {
  LimparValores();
  const std::string classif = Trim(t.ClassifConta);
  const int nivel = Zhsfuncoes_u::QtdNiveis(classif);
  const std::string indent(Utf8Length(classif), ' ');
  const std::string texto = StringReplaceAll(t.Descricao, "%s", "*** Total de");
  if ((nivel == 1 || nivel == 2) && CondicaoNegrito()) {
    EstiloLinha(true);
    Par("R1", indent + Nrwutilapp::PorEspacosEntreLetras(texto));
  } else {
    EstiloLinha(false);
    Par("R1", indent + texto);
  }
  if (!FUsaBalancoAnt) {
    Par("R3", FormatarValor(t.SaldoAtual, Item("pParDir")));
  } else {
    Par("R2", FormatarValor(t.SaldoAtual, Item("pParEsq")));
    // The twin holds the previous balance in both fields, so either choice gives the same amount.
    // Without a twin the column shows 0.
    Par("R3", FormatarValor(a ? (pl ? a->SaldoAnterior : a->SaldoAtual) : 0, Item("pParDir")));
  }
  RepPrintSection(secLinha);
  LimparValores();
}

void TnRptBalanceSheet::ImprimirTotaisEmBaixo(TLista& lista, const std::string& proxima, bool pl) {
  TLista& gemea = pl ? FListaTotalEmBaixoPassivoDescAnt : FListaTotalEmBaixoAnt;
  // The last entry is the deepest open account. With 1, 1.1 and 1.1.2 pending and 1.2 as the next
  // row, 1.1.2 and 1.1 print, and the loop stops at 1 because 1.2 lies inside it.
  while (!lista.empty()) {
    const TnTotalEmBaixo& t = *lista.back();
    const int a = Zhsfuncoes_u::QtdNiveis(t.ClassifConta);
    const int b = Zhsfuncoes_u::QtdNiveis(proxima);
    if (Trim(Nrwutilapp::ClassifAteNivel(proxima, a)) == Trim(t.ClassifConta)) return;
    ImprimirTotalEmBaixo(t, FUsaBalancoAnt && !gemea.empty() ? gemea.back().get() : nullptr, pl);
    // t and the twin pointer refer to objects owned by the lists, so both entries are removed
    // after printing.
    lista.pop_back();
    if (FUsaBalancoAnt && !gemea.empty()) gemea.pop_back();
    // When the next row is deeper than the account just closed, the loop stops here without a
    // blank section.
    if (b > a) return;
    RepPrintSection(secBranco);
  }
}

void TnRptBalanceSheet::ImprimirTotaisEmBaixoRestantes(TLista& lista, bool pl) {
  TLista& gemea = pl ? FListaTotalEmBaixoPassivoDescAnt : FListaTotalEmBaixoAnt;
  // Going backwards prints the deepest account first and the root last.
  for (size_t i = lista.size(); i-- > 0;) {
    ImprimirTotalEmBaixo(*lista[i], FUsaBalancoAnt && i < gemea.size() ? gemea[i].get() : nullptr, pl);
    // In graphic mode the blank section is printed if there is room for it; otherwise it is
    // skipped.
    if (!FGrafico || Report->NativeCanPrintSection({secBranco, 2})) RepPrintSection(secBranco);
  }
}

// ---------------------------------------------------------------------------
// two columns

void TnRptBalanceSheet::ImprimirDuasColunas() {
  // For " Caixa__S*E*P__1500__C*L*A__1.1", s is 6 and c is 19, so the amount starts at 15 and is 4
  // characters long. Without a separator the text before any class marker is not cut off: the
  // whole item becomes the description and the amount is 0.
  auto partes = [](const std::string& item, std::string& descr, double& valor, std::string& classif) {
    const size_t s = item.find(kSep);
    const size_t c = item.find(kCla, s == std::string::npos ? 0 : s);
    descr = item.substr(0, s);
    const std::string texto =
        s == std::string::npos ? "" : item.substr(s + 9, c == std::string::npos ? std::string::npos : c - s - 9);
    valor = StrToFloatDef(texto, 0);
    classif = c == std::string::npos ? "" : item.substr(c + 9);
  };
  auto negrito = [&](const std::string& classif) {
    const int nivel = Zhsfuncoes_u::QtdNiveis(classif);
    return ((nivel == 1 || nivel == 2) && (FInclLivroFolha || FInclLogo)) || (FGrafico && nivel < 5);
  };
  // Columns are taken in pairs, so a third one would start a new block below. If the last has no
  // partner, the right side stays empty.
  for (size_t e = 0; e < FColunas.size(); e += 2) {
    const std::vector<std::string>& esq = FColunas[e];
    const std::vector<std::string>* dir = e + 1 < FColunas.size() ? &FColunas[e + 1] : nullptr;
    const size_t linhas = std::max(esq.size(), dir ? dir->size() : 0);
    for (size_t n = 0; n < linhas; ++n) {
      // All values are cleared for each line, so the shorter column prints blanks instead of
      // repeating its last row.
      for (const char* v : {"R1", "R2", "R3", "R4", "pParDir", "pParEsq"}) Par(v, "");
      std::string descr, classif;
      double valor = 0;
      if (n < esq.size()) {
        partes(esq[n], descr, valor, classif);
        EstiloLabels({"Etiqueta13", "Etiqueta5"}, negrito(classif));
        Par("R1", descr);
        Par("R2", FormatarValor(valor, Item("pParEsq")));
      }
      if (dir && n < dir->size()) {
        partes((*dir)[n], descr, valor, classif);
        EstiloLabels({"Etiqueta7", "Etiqueta6"}, negrito(classif));
        Par("R3", descr);
        Par("R4", FormatarValor(valor, Item("pParDir")));
      }
      RepPrintSection(secDuasColunas);
    }
  }
}

}  // namespace nrw
