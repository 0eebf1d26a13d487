// Management opening balances listing: one line per balance of the report's
// main query under indented headings (branch, then currency or account), with
// debit and credit totals at every level, deepest first. The levels are
// handled through small tables: the heading order, their fields and captions,
// and running sums per nature and level. Each company starts on a new page
// whose numbering restarts.
#include <array>
#include <cmath>
#include <map>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/rtl.h"
#include "host/report/larguras.h"
#include "reports/common/catalogue/opening_balances.h"
#include "reports/common/catalogue/ordering.h"
#include "reports/common/catalogue/walk.h"

using namespace nrw;

namespace {

// The three heading levels: 1 company, 2 branch, 3 the level chosen by "pQuebra".
constexpr int kNiveis = 3;

struct TNivel {
  std::string Legenda;   // total caption, "Total da Filial"
  TField* Codigo = nullptr;
  TField* Nome = nullptr;
  // The level's name in headings: the caption without "Total da ".
  std::string NomeNivel() const { return Copy(Legenda, 10, Utf8Length(Legenda)); }
};

// Running sums are indexed by nature: debit 1, credit -1, and 0 for a balance
// without a nature. Any other nature counts by its sign, so a stray value can
// neither index outside the table nor vanish from the totals.
int IndiceNatureza(int natureza) { return natureza > 0 ? 2 : (natureza < 0 ? 0 : 1); }

std::string Recuo(int nivel) { return std::string(std::size_t(3 * (nivel - 1)), ' '); }

// The debit and credit columns hold the widest amount the listing prints:
// as defined for ordinary amounts, both widened toward the left when a
// figure needs more (the centre and the date move with them, the line's
// name gives the room).
// A total never passes the sum of its company's amounts of its column, so
// the figures measured are the lines' and those sums.
void AjustarColunasValor(TnrwReport* report, TnClientDataSet* dados) {
  TColunasValor colunas(report, {{"TitDebito", "EtqDebito", "EtqTotalDebito"}, {"TitCredito", "EtqCredito", "EtqTotalCredito"}},
                        {"TitCentro", "Step_1.ClassifCentroCusto", "Step_1.DescrCentroCusto", "TitData", "Step_1.DataSaldo"},
                        {"TitLinha", "EtqNome", "EtqTotal"});
  const TnpqLabel* total = report->LabelByName("EtqTotalDebito");
  if (!total) return;
  TField* fldEmpresa = dados->FieldByName("CodigoEmpresa");
  TField* fldNatureza = dados->FieldByName("NaturSaldoGer");
  TField* fldValor = dados->FieldByName("ValorSaldoGer");
  TDigitosMaximos digitos;
  std::map<std::pair<int, bool>, double> somas;  // company, debit column
  for (dados->First(); !dados->Eof(); dados->Next()) {
    const double v = fldValor->AsFloat();
    digitos.Incluir(v);
    somas[{fldEmpresa->AsInteger(), IndiceNatureza(fldNatureza->AsInteger()) == 2}] += std::fabs(v);
  }
  dados->First();
  for (const auto& [chave, soma] : somas) digitos.Incluir(soma);
  // Measured in the totals' bold type, the widest of the column's objects.
  const int largura = LarguraEmColunas(TextoMaisLargo("##,###,##0.00", digitos.Digitos()), total->Font);
  colunas.Aplicar({largura - colunas.Largura(0), largura - colunas.Largura(1)});
}

}  // namespace

class TnRptOpeningBalancesMgmt : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.0.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
};

void TnRptOpeningBalancesMgmt::ImprimirInterno() {
  TnpqPowerParam* params = Report->GetParams();

  // 1. Nothing to list: no page, whatever the parameters hold. Within an
  // account the centres come in classification order ("2.01.001" before
  // "10.1"); the index below keeps that order among equal keys.
  catalogo::OrdenarComoLeitor(DataSet, catalogo::OrdemDaConsulta(Report->Definition().Query), {"CLASSIFCENTROCUSTO"});
  DataSet->First();
  if (DataSet->IsEmpty()) return;

  // Then the parameters: both convert strictly, and a layout the listing
  // does not offer ends the run before anything is printed.
  const int quebra = StrToInt(params->GetValues("pQuebra"));
  const int ordem = StrToInt(params->GetValues("poStep_1"));
  const catalogo::TQuebraSaldos escolha = catalogo::EscolherQuebraSaldos(quebra);
  AjustarColunasValor(Report, DataSet);
  catalogo::TProgresso progresso(Report, DataSet->RecordCount(), true);

  // Level tables; index 0 unused so that levels keep their numbers.
  std::array<TNivel, kNiveis + 1> niveis;
  niveis[1] = {"Total da Empresa", DataSet->FieldByName("CodigoEmpresa"), DataSet->FieldByName("NomeEmpresa")};
  niveis[2] = {"Total da Filial", DataSet->FieldByName("CodigoEstab"), DataSet->FieldByName("NomeEstab")};
  niveis[3] = {std::string("Total da ") + escolha.Cabecalho.Nome, DataSet->FieldByName(escolha.Cabecalho.CampoCodigo),
               DataSet->FieldByName(escolha.Cabecalho.CampoNome)};
  TField* fldCodigoLinha = DataSet->FieldByName(escolha.Linha.CampoCodigo);
  TField* fldNomeLinha = DataSet->FieldByName(escolha.Linha.CampoNome);
  TField* fldNatureza = DataSet->FieldByName("NaturSaldoGer");
  // somas[natureza][nivel] in cents; room for four levels.
  int64_t somas[3][kNiveis + 2] = {};

  // 2. The line level's name, for the column title of the page header.
  RepParam("R1", escolha.Linha.Nome);
  RepParam("TituloLinha", escolha.Linha.Nome);

  // 3. Order: company, branch, the heading level by code (1) or name (2),
  // then the line level. The names are the main query's own.
  std::string indice = niveis[1].Codigo->FieldName() + ";" + niveis[2].Codigo->FieldName() + ";";
  if (ordem == 1) indice += niveis[3].Codigo->FieldName() + ";";
  else if (ordem == 2) indice += niveis[3].Nome->FieldName() + ";";
  indice += fldCodigoLinha->FieldName();
  DataSet->SetIndexFieldNames(indice);
  DataSet->First();

  auto cabecalho = [&](int nivel) {
    const TNivel& n = niveis[nivel];
    RepParam("pCabecalho", Recuo(nivel) + n.NomeNivel() + ": " + n.Codigo->AsString() + " " + n.Nome->AsString());
    RepPrintSection(8);
  };

  // 4. The first headings (the company has none: it is on the page header).
  cabecalho(2);
  cabecalho(3);

  // 5. One line per balance.
  std::array<std::string, kNiveis + 1> anteriores, atuais;
  while (true) {
    RepParam("R1", "");
    RepParam("R2", "");
    RepParam("D1", "");
    RepParam("D2", "");
    RepParam("R1", fldCodigoLinha->AsString());
    RepParam("D1", fldNomeLinha->AsString());

    const int64_t valor = catalogo::CentavosSaldo(*DataSet, "SALDOIMPLANTADOGER", "VALORSALDOGER");
    const int natureza = IndiceNatureza(fldNatureza->AsInteger());
    for (int n = 1; n <= kNiveis; ++n) catalogo::SomarSaldo(somas[natureza][n], valor);
    if (natureza == 2) {
      RepParam("R6", catalogo::FormatarValorSaldo(valor));
      RepParam("R5", "");
    } else {
      RepParam("R5", catalogo::FormatarValorSaldo(valor));
      RepParam("R6", "");
    }
    RepPrintSection(9);

    if (progresso.Avancar()) return;

    for (int n = 1; n <= kNiveis; ++n) anteriores[n] = niveis[n].Codigo->AsString();
    DataSet->Next();
    const bool fim = DataSet->Eof();
    if (!fim) {
      for (int n = 1; n <= kNiveis; ++n) atuais[n] = niveis[n].Codigo->AsString();
      DataSet->Prior();
    }

    // 6. The outermost level that changed; totals from the deepest level up to it.
    int quebraNivel = kNiveis + 1;
    if (fim) {
      quebraNivel = 1;
    } else {
      for (int n = 1; n <= kNiveis; ++n)
        if (anteriores[n] != atuais[n]) {
          quebraNivel = n;
          break;
        }
    }
    for (int n = kNiveis; n >= quebraNivel; --n) {
      const TNivel& nv = niveis[n];
      const std::string legenda = nv.Legenda + ": " + nv.Codigo->AsString() + " " + nv.Nome->AsString();
      RepParam("R1", Recuo(n) + legenda);
      RepParam("R6", catalogo::FormatarTotalSaldo(somas[2][n], legenda + ", coluna Débito"));
      // A balance without a nature was listed in the credit column: it counts there.
      int64_t credito = somas[0][n];
      catalogo::SomarSaldo(credito, somas[1][n]);
      RepParam("R5", catalogo::FormatarTotalSaldo(credito, legenda + ", coluna Crédito"));
      RepPrintSection(10);
    }
    if (fim) break;

    // 7. On to the new row: restart the closed levels and open their headings.
    DataSet->Next();
    bool separado = false;
    for (int n = quebraNivel; n <= kNiveis; ++n) {
      for (auto& s : somas) s[n] = 0;
      if (n == 1) {
        catalogo::IniciarEmpresa(Report, nullptr, 0);
      } else {
        if (!separado && quebraNivel >= 2) {
          RepPrintSection(11);
          separado = true;
        }
        cabecalho(n);
      }
    }
  }
}

NRW_MAIN_BLOCK(TnRptOpeningBalancesMgmt)
