#include "reports/common/statements/budget_layout_manager.h"

#include <algorithm>
#include <cmath>

#include "host/core/rtl.h"
#include "host/output/fontmetrics.h"
#include "host/report/larguras.h"

namespace nrw::demonstracoes {

// 854 units for the value columns from the table's left edge, the rows of a
// wrapped description 11 units apart (the step of a 7-point line), every
// object of a table its own (a second table of a form prints as the first).
const TVarianteGerente kGerenteOrcamento{854, 0, false, 0, "Classificação", "ClassifDescricao", 11, true};

namespace {

constexpr int kLarguraDescricao = 250;   // the description group's width, at most
constexpr int kLarguraMinimaDescricao = 60;
constexpr int kColunaMinima = 58;        // narrower value columns get the notice
constexpr int kAlturaItem = 16;

// A..Z lowered, other characters as they are.
std::string MinusculasAZ(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// Whether an amount (the period table's DESCRICAOCAMPO) gets a column.
bool Listar(const TColunasOrcamento& colunas, const std::string& descricaoCampo) {
  const std::string d = MinusculasAZ(descricaoCampo);
  return (d == "orçado" && colunas.Orcado) || (d == "realizado" && colunas.Realizado) ||
         (d == "saldo" && colunas.Saldo) || (d == "% realizado" && colunas.Percentual);
}

// The month of a row of the period table, counted from 0 in its order: a
// new month wherever MES differs from the row before (the layout's new
// group); rows of a blank MES before the first month (which the layout puts
// in the description's group) count with the first.
class TContadorMeses {
public:
  int Mes(const std::string& caption) {
    if (caption != FAnterior) ++FMes;
    FAnterior = caption;
    return std::max(FMes, 0);
  }

private:
  int FMes = -1;
  std::string FAnterior;
};

// The months of the period table in order: each one's listed fields.
std::vector<std::vector<std::string>> CamposPorMes(TnClientDataSet* periodos, const TColunasOrcamento& colunas) {
  std::vector<std::vector<std::string>> meses;
  if (!periodos || !periodos->Active()) return meses;
  TField* fMes = periodos->FieldByName("MES");
  TField* fDescricao = periodos->FieldByName("DESCRICAOCAMPO");
  TField* fOrdem = periodos->FieldByName("ORDEM");
  TContadorMeses contador;
  for (periodos->First(); !periodos->Eof(); periodos->Next()) {
    const std::size_t mes = std::size_t(contador.Mes(fMes->AsString()));
    if (meses.size() <= mes) meses.resize(mes + 1);
    if (Listar(colunas, fDescricao->AsString())) meses[mes].push_back(fOrdem->AsString());
  }
  return meses;
}

void Esticar(TnrwReport* r, int ix, int altura) {
  if (TnpqObject* o = ix >= 0 ? r->GetObjects(ix) : nullptr) {
    o->Top = 0;
    o->Height = altura;
  }
}

// Brings the label's right edge back so that no text it holds reaches the
// text output's column just before `proximo` (the next label of its row)
// begins: the two texts keep a blank column between them there.
void SepararDoProximo(TnpqLabel* l, const TnpqObject* proximo) {
  if (!l || !proximo) return;
  const int k = std::max(0, proximo->Left) / kTextColumnUnits;
  const int limite = l->Alignment == taLeftJustify ? kTextColumnUnits * (k - 1) : kTextColumnUnits * k - 1;
  if (l->Left + l->Width > limite) l->Width = std::max(1, limite - l->Left);
}

}  // namespace

TLargurasOrcamento LargurasOrcamento(int largura, int colunas, int grupos) {
  if (colunas <= 0 || grupos <= 0) return {};
  TLargurasOrcamento l;
  l.Coluna = LarguraColunaGerente(largura, colunas);
  // What rounding left over (w·n − c·n), spread over the groups, a half to the even number.
  const double resto = double(largura) - double(l.Coluna) * colunas;
  l.Ultimo = l.Coluna + int(std::nearbyint(resto / grupos));
  return l;
}

TGerenteOrcamento::TGerenteOrcamento(TnrwReport* report, int codigoEmpresa, const std::string& nomeEmpresa,
                                     TColunasOrcamento colunas)
    : TGerenteDemonstrativo(report, kGerenteOrcamento, IntToStr(codigoEmpresa), nomeEmpresa),
      FCodigoEmpresaNum(codigoEmpresa),
      FColunas(colunas) {}

std::vector<TFaixaMeses> FaixasDeMeses(TnClientDataSet* periodos, TnClientDataSet* linhas,
                                       TColunasOrcamento colunas) {
  auto faixa = [](int primeiro, int fim, int colunasAviso) {
    TFaixaMeses f;
    f.Primeiro = primeiro;
    f.Fim = fim;
    f.ColunasAviso = colunasAviso;
    return f;
  };
  const std::vector<std::vector<std::string>> meses = CamposPorMes(periodos, colunas);
  int total = 0;
  for (const auto& m : meses) total += int(m.size());
  const int largura = kGerenteOrcamento.Largura;
  if (total == 0) return {faixa(0, INT_MAX, total)};
  // The widest amount is the text of the lowest or of the highest value.
  double menor = 0, maior = 0;
  if (linhas && linhas->Active()) {
    std::vector<TField*> campos;
    for (const auto& m : meses)
      for (const std::string& c : m)
        if (TField* f = linhas->FindField(c)) campos.push_back(f);
    for (linhas->First(); !linhas->Eof(); linhas->Next())
      for (TField* f : campos) {
        const double v = StrToFloatDef(f->AsString(), 0);
        menor = std::min(menor, v);
        maior = std::max(maior, v);
      }
  }
  // A value column holds it on one line when the text's measure in both
  // outputs fits its label, which is 4 units narrower than the column and
  // gives up to a text column more to the blank before its neighbour: two
  // text columns beyond the text's own.
  TnpqFont fonte;
  fonte.Size = kFonteGerente;
  const int precisa = std::max(LarguraEmColunas(FormatFloat(kMascaraValorGerente, menor), fonte),
                               LarguraEmColunas(FormatFloat(kMascaraValorGerente, maior), fonte)) +
                      2 * kTextColumnUnits;
  // Whether the months [de, ate) hold it: their columns and groups (the
  // description's counted) laid out as one table.
  auto cabem = [&](int de, int ate) {
    int n = 0;
    for (int i = de; i < ate; ++i) n += int(meses[std::size_t(i)].size());
    if (n == 0) return true;
    const TLargurasOrcamento l = LargurasOrcamento(largura, n, ate - de + 1);
    return std::min(l.Coluna, l.Ultimo) >= precisa;
  };
  const int m = int(meses.size());
  if (cabem(0, m)) return {faixa(0, INT_MAX, total)};
  std::vector<TFaixaMeses> faixas;
  for (int de = 0; de < m;) {
    int ate = de + 1;
    while (ate < m && cabem(de, ate + 1)) ++ate;
    faixas.push_back(faixa(de, ate == m ? INT_MAX : ate, faixas.empty() ? total : 0));
    de = ate;
  }
  // Every band takes the first band's widths, month by month.
  const int mesesModelo = std::min(faixas.front().Fim, m);
  int n = 0;
  for (int i = 0; i < mesesModelo; ++i) n += int(meses[std::size_t(i)].size());
  const TLargurasOrcamento modelo = LargurasOrcamento(largura, n, mesesModelo + 1);
  int valores = 0;
  for (int i = 0; i < mesesModelo; ++i)
    valores += int(meses[std::size_t(i)].size()) * (i + 1 == mesesModelo ? modelo.Ultimo : modelo.Coluna);
  for (TFaixaMeses& f : faixas) {
    f.Larguras = modelo;
    f.MesesModelo = mesesModelo;
    f.ValoresModelo = valores;
  }
  return faixas;
}

void TGerenteOrcamento::PrepararPeriodos(TnClientDataSet* periodos, TFaixaMeses faixa) {
  OcultarTabelaAnterior();
  TGerenteGrupo* g = NovoGrupo("", true, false);
  NovaColuna(g, Variante.CaptionDescricao, Variante.CampoDescricao, true);
  if (periodos && periodos->Active()) {
    TField* fMes = periodos->FieldByName("MES");
    TField* fDescricao = periodos->FieldByName("DESCRICAOCAMPO");
    TField* fOrdem = periodos->FieldByName("ORDEM");
    TContadorMeses contador;
    for (periodos->First(); !periodos->Eof(); periodos->Next()) {
      const std::string caption = fMes->AsString();
      const int mes = contador.Mes(caption);
      if (mes < faixa.Primeiro || mes >= faixa.Fim) continue;
      if (caption != g->Caption) g = NovoGrupo(caption, true, true);
      const std::string descricao = fDescricao->AsString();
      if (Listar(FColunas, descricao)) NovaColuna(g, descricao, fOrdem->AsString(), false);
    }
  }
  // An amount wider than its column breaks into rows rather than lose figures.
  for (std::size_t i = 1; i < Colunas.size(); ++i)
    if (auto* l = dynamic_cast<TnpqLabel*>(FReport->GetObjects(Colunas[i]->LabelData))) l->WordWrap = true;
  DistribuirLargurasOrcamento(faixa);
  FReport->CompileSections();
  FReport->CompileStrings(true);
  FReport->SortObjects();
}

void TGerenteOrcamento::DistribuirLargurasOrcamento(const TFaixaMeses& faixa) {
  const int n = int(Colunas.size()) - 1;
  // A band of a split table lays out as the first band: its k-th month as
  // wide as the first band's k-th.
  const bool modelo = faixa.MesesModelo > 0;
  const TLargurasOrcamento l =
      modelo ? faixa.Larguras : LargurasOrcamento(Variante.Largura, n, int(Grupos.size()));
  const std::size_t ultimoGrupo = modelo ? std::size_t(faixa.MesesModelo) : Grupos.size() - 1;
  LarguraColuna = l.Coluna;
  const int aviso = faixa.ColunasAviso < 0 ? n : faixa.ColunasAviso;
  if (aviso > 0 && LarguraColunaGerente(Variante.Largura, aviso) < kColunaMinima)
    FReport->MsgMensagem(1, "Empresa: " + IntToStr(FCodigoEmpresaNum) + " " + FNomeEmpresa +
                                " - Atenção, talvez não haja espaço o suficiente para gerar todos as colunas do "
                                "demonstrativo de forma adequada.");
  // The description takes what the sheet's printable width leaves beside
  // the value columns, up to its own width.
  int valores = modelo ? faixa.ValoresModelo : 0;
  if (!modelo)
    for (std::size_t i = 1; i < Grupos.size(); ++i)
      valores += int(Grupos[i]->Colunas.size()) * (i == ultimoGrupo ? l.Ultimo : l.Coluna);
  TPageSetup pagina = FReport->PageSetup();
  if (pagina.Landscape && pagina.Width < pagina.Height) std::swap(pagina.Width, pagina.Height);
  const int util = pagina.Width - pagina.MarginLeft - pagina.MarginRight - 1 - Variante.Esquerda;
  LarguraDescricao =
      n > 0 ? std::clamp(util - valores, kLarguraMinimaDescricao, kLarguraDescricao) : kLarguraDescricao;

  for (std::size_t i = 0; i < Grupos.size(); ++i)
    Grupos[i]->SetWidth(Grupos[i]->Caption.empty() ? LarguraDescricao : i == ultimoGrupo ? l.Ultimo : l.Coluna);

  int direita = Variante.Esquerda;
  for (auto& g : Grupos) {
    // A period with every amount switched off has no room: its caption and
    // rules print no more.
    if (g->Colunas.empty()) {
      for (int ix : {g->LabelIndex, g->LinhaDireita, g->LinhaEsquerda, g->LinhaInferior, g->LinhaSuperior})
        if (TnpqObject* o = ix >= 0 ? FReport->GetObjects(ix) : nullptr) o->Visible = false;
      continue;
    }
    // The upper rule runs over its own group, so the groups' rules meet.
    if (TnpqObject* sup = g->LinhaSuperior >= 0 ? FReport->GetObjects(g->LinhaSuperior) : nullptr) {
      sup->Left = g->GetLeft();
      sup->Width = g->GetWidth();
    }
    direita = std::max(direita, g->GetLeft() + g->GetWidth());
  }
  // Neighbouring texts of a row keep a blank column of the text output
  // between them (the columns' rules stay where the widths put them).
  std::vector<TGerenteBase*> grupos;
  for (auto& g : Grupos)
    if (!g->Colunas.empty()) grupos.push_back(g.get());
  for (std::size_t i = 0; i + 1 < grupos.size(); ++i)
    SepararDoProximo(FReport->LabelByName(grupos[i]->GetLabelName()),
                     FReport->LabelByName(grupos[i + 1]->GetLabelName()));
  for (std::size_t i = 0; i + 1 < Colunas.size(); ++i) {
    SepararDoProximo(FReport->LabelByName(Colunas[i]->GetLabelName()),
                     FReport->LabelByName(Colunas[i + 1]->GetLabelName()));
    SepararDoProximo(dynamic_cast<TnpqLabel*>(FReport->GetObjects(Colunas[i]->LabelData)),
                     FReport->GetObjects(Colunas[i + 1]->LabelData));
  }
  // The rules under the column captions and under each line span the table.
  TGerenteColuna* descricao = Colunas.front();
  for (int ix : {descricao->LinhaInferior, descricao->Linhadata})
    if (TnpqObject* o = ix >= 0 ? FReport->GetObjects(ix) : nullptr) {
      o->Left = Variante.Esquerda;
      o->Width = direita - Variante.Esquerda;
    }
}

void TGerenteOrcamento::EsticarLinhas(int secao, int altura) {
  for (auto& g : Grupos) {
    if (secao == secGerenteGrupos) {
      Esticar(FReport, g->LinhaDireita, altura);
      Esticar(FReport, g->LinhaEsquerda, altura);
    }
    for (auto& c : g->Colunas) {
      if (secao == secGerenteColunas) {
        Esticar(FReport, c->LinhaDireita, altura);
        Esticar(FReport, c->LinhaEsquerda, altura);
      } else if (secao == secGerenteLinha) {
        Esticar(FReport, c->LinhaDataDireita, altura);
        Esticar(FReport, c->LinhaDataEsquerda, altura);
      }
    }
  }
}

void TGerenteOrcamento::PrepararCabecalho() {
  for (auto& g : Grupos)
    if (TnpqLabel* l = FReport->LabelByName(g->GetLabelName())) l->Font.Style |= fsBold;
  if (TnpqLabel* l = FReport->LabelByName(Colunas.front()->GetLabelName())) l->Font.Style |= fsBold;
  // A caption wrapped into more rows makes its row taller: the rules follow.
  EsticarLinhas(secGerenteGrupos, FReport->AlturaAtual(secGerenteGrupos));
  EsticarLinhas(secGerenteColunas, FReport->AlturaAtual(secGerenteColunas));
}

void TGerenteOrcamento::ImprimirItemOrcamento(TnClientDataSet* dados) {
  TnpqSection* sec = FReport->GetSections(secGerenteLinha);
  if (!sec) return;
  sec->Height = kAlturaItem;
  // The description (the lines table's fourth field) in the rows its column holds.
  std::vector<std::string> linhas{dados->Fields(3)->AsString()};
  if (TnpqLabel* l = FReport->LabelByName(RotuloDescricao())) FReport->WrapText(linhas, l, true, false);
  const int extra = std::max(0, (int(linhas.size()) - 1) * Variante.PassoLinha);
  if (extra > 0) {
    sec->Height += extra;
    PosicionarAuxiliares(linhas);
  }
  for (TGerenteColuna* c : Colunas) {
    c->SetText(dados->FieldByName(c->FieldName)->AsString(), linhas);
    if (c == Colunas.front()) continue;
    if (TnpqObject* d = FReport->GetObjects(c->LabelData)) {
      d->Top = 1;
      // Room for an amount wrapped into as many rows as the line has.
      d->Height = sec->Height - 4;
    }
  }
  if (TnpqObject* d = FReport->GetObjects(Colunas.front()->LabelData)) d->Top = 1;
  // The rule under the line sits at its foot; the engine moves it down with
  // a text that makes the line taller, and the upright rules take the
  // line's height as printed.
  if (TnpqObject* base = Colunas.front()->Linhadata >= 0 ? FReport->GetObjects(Colunas.front()->Linhadata) : nullptr)
    base->Top = sec->Height - 1;
  EsticarLinhas(secGerenteLinha, FReport->AlturaAtual(secGerenteLinha));
  if (!FReport->NativeCanPrintSection(secGerenteLinha)) {
    FReport->SetCSLIsPageEnd(true);
    ImprimirCabecalho();
  }
  FReport->RepPrintSection(secGerenteLinha);
}

}  // namespace nrw::demonstracoes
