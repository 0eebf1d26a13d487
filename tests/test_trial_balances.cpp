// The trial balance (Balancete de Verificação) printed through the host, and
// the line and page routines the balance reports share: amount texts,
// the balance cursor, fit pairs, page ends, digital-signature options,
// the hand-over of the printed lines; filters, branch modes, totals below,
// value columns and layout of every balance type, on a small fixture and on
// the demo database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "db/demo_generator.h"
#include "host/app/formsession.h"
#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/direitousuario.h"
#include "host/data/nutildb.h"
#include "host/ledger/zhconsts.h"
#include "host/output/fontmetrics.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/form.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/trial_balances/lines.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

const char* const kModulo = "nRptTrialBalances";

// Company 1 (three branches, customer group, a switched-off account):
//   1.1.01 Caixa        500,00 brought forward; D 100 (b1), 50 (b2), 10 (b1); C 10 (b1)
//   1.1.02 Banco        D 300 (b1); C 30 (b1), 60 (b3)
//   1.1.03 Clientes     D 40 (b1)  (a customer account of the person group)
//   1.1.04 Estoques     nothing at all
//   1.1.05 Adiantamentos D 10, C 10 (b1): moved, zero at the end
//   1.2.01 Imobilizado  D 20 (b3)  (switched off)
//   1.2.02 Intangível   D 30 (b1)
//   2.1.01 Fornecedores 500,00 brought forward; D 60 (b3); C 300 (b1), 20 (b3)
//   3.1.01 Vendas       C 100 (b1), 50 (b2), 40 (b1)
// Company 2: a sale of 70,00 and a loan of 50,00; groups 2 and 3 without a
// synthetic root. Company 3: a chart without entries.
const char* kFixture = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda'), (2, 'Beta Comércio S.A.'),
  (3, 'Gama Serviços Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB) values
  (1, 1, '11222333000181', 2, 'SP', 'MATRIZ'), (1, 2, '11222333000262', 2, 'SP', 'FILIAL SUL'),
  (1, 3, '11222333000343', 2, 'SP', 'FIL. NORTE'), (2, 1, '12345678909', 1, 'AL', 'MATRIZ'),
  (3, 1, '11222333000424', 2, 'SP', 'MATRIZ');
insert into USUARIO (CODIGOUSUARIO, NOMEUSUARIO) values (1, 'Administrador'), (2, 'Maria Oliveira');
insert into DIREITOUSUARIO (CODIGOUSUARIO, NOMEDIREITO, NIVELDIREITO) values
  (1, 'DireitoControleGerarAssinaturaDigital', '8'), (2, 'DireitoControleGerarAssinaturaDigital', '1');
insert into MOEDA (CODIGOMOEDA, NOMEMOEDA, SIGLAMOEDA, TIPOCOTACAO) values (1, 'Real', 'R$', 1), (3, 'Euro', '€', 1);
insert into COTACAO (CODIGOMOEDA, DATACOTACAO, VALORCOTACAO) values (3, '2023-12-01', 5.0), (3, '2024-01-02', 5.0);
insert into CFGPLANOESPEC (CODIGOEMPRESA, CODIGOGRUPESSOA, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, NATURGRUPO1, NATURGRUPO2,
  NATURGRUPO3) values (1, 1, 1, 2, 3, 1, -1, -1), (2, null, 1, 2, 3, 1, -1, -1), (3, null, 1, 2, 3, 1, -1, -1);
insert into GRUPESSOA (CODIGOGRUPESSOA, DESCRGRUPESSOA, INTCONTACLIINI, INTCONTACLIFIM, INTCONTAFORINI, INTCONTAFORFIM)
  values (1, 'Clientes', 113, 113, 0, 0);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA) values
  (1, 1, '1', 'ATIVO', 1, 1, 1), (1, 11, '1.1', 'CIRCULANTE', 1, 1, 1), (1, 111, '1.1.01', 'Caixa', 2, 1, 1),
  (1, 112, '1.1.02', 'Banco', 2, 1, 1), (1, 113, '1.1.03', 'Clientes', 2, 1, 1), (1, 114, '1.1.04', 'Estoques', 2, 1, 1),
  (1, 115, '1.1.05', 'Adiantamentos', 2, 1, 1), (1, 12, '1.2', 'NÃO CIRCULANTE', 1, 1, 1),
  (1, 121, '1.2.01', 'Imobilizado', 2, 1, 9), (1, 122, '1.2.02', 'Intangível', 2, 1, 1),
  (1, 2, '2', 'PASSIVO', 1, -1, 1), (1, 21, '2.1', 'CIRCULANTE', 1, -1, 1), (1, 211, '2.1.01', 'Fornecedores', 2, -1, 1),
  (1, 3, '3', 'RECEITAS', 1, -1, 1), (1, 31, '3.1', 'RECEITA BRUTA', 1, -1, 1), (1, 311, '3.1.01', 'Vendas', 2, -1, 1),
  (2, 1, '1', 'ATIVO', 1, 1, 1), (2, 11, '1.1.01', 'Banco Beta', 2, 1, 1), (2, 12, '1.2', 'INVESTIMENTOS', 1, 1, 1),
  (2, 121, '1.2.01', 'Ações', 2, 1, 1), (2, 13, '1.3', 'Depósitos Judiciais', 2, 1, 1),
  (2, 21, '2.1.01', 'Empréstimos', 2, -1, 1),
  (2, 31, '3.1.01', 'Receita Beta', 2, -1, 1),
  (3, 1, '1', 'ATIVO', 1, 1, 1), (3, 11, '1.1.01', 'Banco Gama', 2, 1, 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (1, 1, 1, '2023-12-10', 111, 211, 500), (1, 2, 1, '2024-01-05', 111, 311, 100), (1, 3, 2, '2024-01-06', 111, 311, 50),
  (1, 4, 1, '2024-01-10', 112, 211, 300), (1, 5, 1, '2024-01-12', 113, 311, 40), (1, 6, 3, '2024-01-15', 121, 211, 20),
  (1, 7, 1, '2024-01-20', 122, 112, 30), (1, 8, 3, '2024-01-25', 211, 112, 60), (1, 9, 1, '2024-01-26', 115, 111, 10),
  (1, 10, 1, '2024-01-27', 111, 115, 10), (2, 1, 1, '2024-01-31', 11, 31, 70), (2, 2, 1, '2024-01-31', 11, 21, 50),
  (2, 3, 1, '2024-01-31', 121, 31, 5), (2, 4, 1, '2024-01-31', 13, 31, 7);
insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, TIPOSOCIO, RESPLEGAL) values
  (1, 1, 'Ana Sócia', 1, '12345678909', '2', '1');
)SQL";

// The printed sections of a run, in order, with their objects' texts.
struct TLinha {
  int Pagina = 0;
  int Secao = 0;
  std::map<std::string, TPrintObject> O;
  std::string operator[](const std::string& n) const {
    auto it = O.find(n);
    return it == O.end() ? "<absent>" : it->second.Text;
  }
  bool Visivel(const std::string& n) const {
    auto it = O.find(n);
    return it != O.end() && it->second.Visible;
  }
};

std::vector<TLinha> Secoes(const TPrintLog& log) {
  std::vector<TLinha> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      TLinha l;
      l.Pagina = p.Index;
      l.Secao = s.Number;
      for (const TPrintObject& o : s.Objects) l.O[o.Name] = o;
      out.push_back(std::move(l));
    }
  return out;
}

// The account and total lines (section 10).
std::vector<TLinha> Linhas(const TPrintLog& log) {
  std::vector<TLinha> out;
  for (TLinha& l : Secoes(log))
    if (l.Secao == 10) out.push_back(std::move(l));
  return out;
}

// "1.234,50" -> 1234.5; "(10,00)" -> -10; "" -> 0.
double Valor(const std::string& t) {
  if (t.empty()) return 0;
  std::string s;
  bool negativo = false;
  for (char c : t) {
    if (c == '(' || c == '-') negativo = true;
    else if (c == ',') s += '.';
    else if (c != '.' && c != ')') s += c;
  }
  return (negativo ? -1 : 1) * std::stod(s);
}

std::string Mensagens(const TPrintLog& log) {
  std::string s;
  for (const TPrintMessage& m : log.Messages) s += m.Text + "\n";
  return s;
}

// The base parameters with the extra ones in place of those of the same name.
TParams Mesclar(TParams base, const TParams& extra) {
  for (const auto& e : extra) {
    auto it = std::find_if(base.begin(), base.end(), [&](const auto& x) { return x.first == e.first; });
    if (it != base.end())
      it->second = e.second;
    else
      base.push_back(e);
  }
  return base;
}

class TrialBalanceFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Db = new FixtureDb({kFixture}); }
  static void TearDownTestSuite() { delete Db; }
  static TPrintResult Print(TParams extra) {
    return Db->Print(kModulo, Mesclar({{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"},
                                       {"pDataFinal", "31/01/2024"}, {"pTipoBalancete", "1"}},
                                      std::move(extra)));
  }
  static FixtureDb* Db;
};
FixtureDb* TrialBalanceFixture::Db = nullptr;

std::vector<std::string> Coluna(const std::vector<TLinha>& linhas, const std::string& nome) {
  std::vector<std::string> v;
  for (const TLinha& l : linhas) v.push_back(l[nome]);
  return v;
}

}  // namespace

// ---------------------------------------------------------------- shared routines

namespace {

const char* const kDefinicaoRotinas = R"({
  "title": "Rotinas", "page": {"width": 400, "height": 300, "margins": {"left": 0, "top": 0, "right": 0, "bottom": 0}},
  "sections": [
    {"number": 1, "name": "Cabeçalho", "height": 20, "objects": []},
    {"number": 10, "name": "Linha", "height": 20, "objects": [{"kind": "label", "name": "L", "caption": "[R1]",
      "left": 0, "top": 0, "width": 100, "height": 14}]},
    {"number": 11, "name": "Branco", "height": 20, "objects": []},
    {"number": 14, "name": "Assinaturas", "height": 20, "objects": []},
    {"number": 16, "name": "Fechamento", "height": 4, "objects": []}]})";

int Contar(const TPrintLog& log, int secao) {
  int n = 0;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) n += s.Number == secao;
  return n;
}

}  // namespace

TEST(TrialBalanceRoutines, AmountTextsAndParenthesisVariables) {
  TnrwReport r(TReportDefinition::LoadFromText(kDefinicaoRotinas, "rotinas"));
  TnpqPowerParam* p = r.GetParams();
  struct Caso {
    double Valor;
    const char* Texto;
  } casos[] = {{-1234.5, "(1.234,50)"}, {1234567.891, "1.234.567,89"}, {-0.001, "(0,00)"}, {0, "0,00"},
               {98765432.1, "98.765.432,10"}};
  for (const Caso& c : casos) EXPECT_EQ(balancetes::FormatarValorBalancete(c.Valor, 7), c.Texto) << c.Valor;

  p->SetValues("p2", "x");
  EXPECT_EQ(balancetes::FormatarValorColuna(p, 5, 2), "5,00");
  EXPECT_EQ(p->GetValues("p2"), "x");  // left as it was
  EXPECT_EQ(balancetes::FormatarValorColuna(p, -5, 2), "(5,00");
  EXPECT_EQ(p->GetValues("p2"), ")");

  p->SetValues("P1", ")");
  EXPECT_EQ(balancetes::FormatarValorParenteses(p, 0, 1), "0,00");
  EXPECT_EQ(p->GetValues("P1"), "");
  EXPECT_EQ(balancetes::FormatarValorParenteses(p, -0.5, 3), "(0,50");
  EXPECT_EQ(p->GetValues("P3"), ")");
  EXPECT_EQ(balancetes::FormatarValorParenteses(p, std::nan(""), 3), "0,00");
  EXPECT_EQ(p->GetValues("P3"), "");

  for (int i = 1; i <= 12; ++i) p->SetValues("R" + std::to_string(i), "v");
  for (int i = 1; i <= 3; ++i) p->SetValues("p" + std::to_string(i), ")");
  balancetes::LimparLabelsLinha(p);
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(p->GetValues("R" + std::to_string(i)), "") << i;
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(p->GetValues("p" + std::to_string(i)), "") << i;
}

TEST(TrialBalanceRoutines, CursorGroupChangeAndTotalsBelowCopy) {
  TnClientDataSet d;
  d.FieldDefs().Add("CLASSIFCONTA", ftString, 30);
  d.FieldDefs().Add("SALDOATUAL", ftFloat);
  d.CreateDataSet();
  for (auto [c, v] : {std::pair{"1", 10.0}, {"1.1", 10.0}, {"2", 5.0}}) d.AppendRecord({Variant(c), Variant(v)});
  d.First();
  TField* classif = d.FieldByName("CLASSIFCONTA");
  balancetes::TCursorConta cursor;
  balancetes::AvancarConta(&d, classif, true, false, cursor);  // a skipped row is not remembered
  EXPECT_EQ(cursor.OldClassif, "");
  EXPECT_FALSE(cursor.TrocouGrupo);
  balancetes::AvancarConta(&d, classif, true, true, cursor);
  EXPECT_EQ(cursor.OldClassif, "1.1");
  EXPECT_TRUE(cursor.TrocouGrupo);  // "2" starts another group
  balancetes::AvancarConta(&d, classif, false, true, cursor);  // without totals below nothing is remembered
  EXPECT_EQ(cursor.OldClassif, "1.1");
  EXPECT_TRUE(d.Eof());
  EXPECT_FALSE(cursor.TrocouGrupo);
  EXPECT_EQ(classif->AsString(), "2");  // the cursor stays on the last row

  std::unique_ptr<TnClientDataSet> totais;
  balancetes::PrepararTotalBaixo(totais, &d);
  balancetes::IncluirTotalBaixo(&d, totais.get());
  d.First();
  balancetes::IncluirTotalBaixo(&d, totais.get());
  ASSERT_EQ(totais->RecordCount(), 2);
  totais->First();
  EXPECT_EQ(totais->Fields(0)->AsString(), "1");  // indexed by classification
  EXPECT_EQ(totais->Fields(1)->AsFloat(), 10.0);
  TnClientDataSet* antes = totais.get();
  balancetes::PrepararTotalBaixo(totais, &d);  // emptied, the same table
  EXPECT_EQ(totais.get(), antes);
  EXPECT_TRUE(totais->IsEmpty());
}

TEST(TrialBalanceRoutines, FitPairsPageEndsAndStripes) {
  TnrwReport r(TReportDefinition::LoadFromText(kDefinicaoRotinas, "rotinas"));
  balancetes::TPaginaBalancete a(&r, balancetes::ConfigPaginaA());
  struct Par {
    int Banda, Secao;
    std::vector<int> Esperado;
  } pares[] = {{20, 10, {10, 2}}, {48, 10, {10, 4}}, {32, 11, {10, 3}}, {16, 10, {10, 2}}, {12, 11, {10, 2}},
               {48, 12, {10, 4}}, {48, 14, {14, 2}}, {48, 13, {10, 2}}};
  for (const Par& c : pares) {
    a.TamanhoBanda = c.Banda;
    EXPECT_EQ(a.ParDaSecao(c.Secao), c.Esperado) << c.Banda << " " << c.Secao;
  }
  EXPECT_EQ(balancetes::TPaginaBalancete(&r, balancetes::ConfigQuebraSimulado(11)).ParDaSecao(14),
            (std::vector<int>{11, 2}));
  EXPECT_EQ(balancetes::TPaginaBalancete(&r, balancetes::ConfigQuebraSimulado(11)).ParDaSecao(12),
            (std::vector<int>{10, 2}));

  // The page end, twice in a row: section 16 once, one page end.
  a.Grafico = true;
  r.GetParams()->SetValues("R1", "x");
  r.RepPrintSection(10);
  a.FinalizarPagina();
  a.FinalizarPagina();
  EXPECT_EQ(a.CorZebra, clZebra);
  r.RepPrintSection(10);
  r.Finish();
  EXPECT_EQ(Contar(r.Log(), 16), 1);
  EXPECT_EQ(r.Log().Pages.size(), 2u);
}

TEST(TrialBalanceRoutines, KindAOnlyInGraphicModeKindBTestsAlways) {
  // Page of 300 units, header 20, lines 20: 14 lines fill it.
  for (bool grafico : {false, true}) {
    TnrwReport r(TReportDefinition::LoadFromText(kDefinicaoRotinas, "rotinas"));
    balancetes::TPaginaBalancete a(&r, balancetes::ConfigPaginaA());
    a.Grafico = grafico;
    r.OnBeforeSection = [&](TObject*, int s) { a.DoBeforeSection(s); };
    for (int i = 0; i < 14; ++i) r.RepPrintSection(10);
    r.OnBeforeSection = nullptr;
    r.Finish();
    // Graphic mode keeps room for two lines: the page ends earlier and
    // carries the closing section; the lines are striped.
    EXPECT_EQ(r.Log().Pages.size(), grafico ? 2u : 1u) << grafico;
    EXPECT_EQ(Contar(r.Log(), 16), grafico ? 1 : 0);
    bool listrada = false;
    for (const TPrintSection& s : r.Log().Pages[0].Sections) listrada |= s.Number == 10 && s.BackColor == clZebra;
    EXPECT_EQ(listrada, grafico);
  }
  TnrwReport r(TReportDefinition::LoadFromText(kDefinicaoRotinas, "rotinas"));
  balancetes::TPaginaBalancete b(&r, balancetes::ConfigQuebraSimulado(14));
  b.Grafico = false;
  for (int i = 0; i < 14; ++i) {
    b.VerificarQuebraPagina(10);
    r.RepPrintSection(10);
  }
  r.Finish();
  EXPECT_EQ(r.Log().Pages.size(), 2u);  // kind B ends pages outside graphic mode too
  EXPECT_EQ(Contar(r.Log(), 16), 0);    // with no closing section
}

TEST(TrialBalanceRoutines, HandOverOfThePrintedLines) {
  TnClientDataSet principal;
  principal.FieldDefs().Add("CODIGOEMPRESA", ftInteger);
  principal.CreateDataSet();
  principal.AppendRecord({Variant(1LL)});
  auto dados = std::make_unique<TnClientDataSet>();
  dados->FieldDefs().Add("CONTACTB", ftInteger);
  dados->FieldDefs().Add("SALDOATUAL", ftFloat);
  dados->CreateDataSet();
  dados->AppendRecord({Variant(111LL), Variant(650.0)});
  balancetes::TransferirDados(&principal, dados);
  EXPECT_EQ(dados, nullptr);
  EXPECT_EQ(principal.FieldNames(), (std::vector<std::string>{"CONTACTB", "SALDOATUAL"}));
  ASSERT_EQ(principal.RecordCount(), 1);
  principal.First();
  EXPECT_EQ(principal.FieldByName("SALDOATUAL")->AsFloat(), 650.0);
  balancetes::TransferirDados(&principal, dados);  // no table: nothing handed over
  EXPECT_EQ(principal.RecordCount(), 1);
}

// The final block covers whatever happens after it is set up: heights back
// to 16, the run's objects freed, both events removed, the printed lines
// handed over last; on an exception the first error is the one that leaves.
TEST(TrialBalanceRoutines, FinalBlockOnBothRoads) {
  for (bool falha : {false, true}) {
    SCOPED_TRACE(falha ? "exceção" : "normal");
    TnrwReport r(TReportDefinition::LoadFromText(kDefinicaoRotinas, "rotinas"));
    auto principal = std::make_unique<TnClientDataSet>();
    principal->FieldDefs().Add("CODIGOEMPRESA", ftInteger);
    principal->CreateDataSet();
    r.SetDataSet(std::move(principal));
    std::unique_ptr<TnClientDataSet> dados = std::make_unique<TnClientDataSet>();
    dados->FieldDefs().Add("CONTACTB", ftInteger);
    dados->CreateDataSet();
    bool grafico = true;
    std::vector<std::string> ordem;
    try {
      balancetes::TFinalBalancete final(&r, {10, 11}, grafico, [&] { ordem.push_back(dados ? "liberar" : "tarde"); },
                                        &dados);
      r.OnBeforeSection = [](TObject*, int) {};
      r.OnAfterSection = [](TObject*, int) {};
      r.GetSections(10)->Height = 40;
      r.GetSections(11)->Height = 40;
      if (falha) throw Exception("falhou no meio");
      final.Encerrar();
      EXPECT_FALSE(falha);
    } catch (const Exception& e) {
      EXPECT_TRUE(falha);
      EXPECT_EQ(e.Message, "falhou no meio");
    }
    EXPECT_FALSE(r.OnBeforeSection);
    EXPECT_FALSE(r.OnAfterSection);
    EXPECT_EQ(r.GetSections(10)->Height, 16);
    EXPECT_EQ(r.GetSections(11)->Height, 16);
    EXPECT_EQ(ordem, (std::vector<std::string>{"liberar"}));  // freed before the hand-over
    EXPECT_EQ(dados, nullptr);
    EXPECT_EQ(r.DataSet()->FieldNames(), (std::vector<std::string>{"CONTACTB"}));
  }
}

TEST(TrialBalanceRoutines, RightsAndBranchNicknamesFromTheDatabase) {
  FixtureDb db({kFixture});
  auto conn = OpenConnection(db.Path);
  nDMConexao::SetConnection(conn.get());
  struct TVolta {
    ~TVolta() {
      nDMConexao::SetConnection(nullptr);
      nDMConexao::SetCodigoUsuario(0);
    }
  } volta;
  for (auto [usuario, nivel] : {std::pair{1, "8"}, {2, "1"}, {9, ""}}) {
    nDMConexao::SetCodigoUsuario(usuario);
    EXPECT_EQ(nDMDireitoUsuario::PegarDireito(balancetes::kDireitoAssinaturaDigital), nivel) << usuario;
  }
  nDMConexao::SetCodigoUsuario(1);
  EXPECT_EQ(nDMDireitoUsuario::PegarDireito("OutroDireito"), "");
  // A name with a quote is a value, not SQL.
  EXPECT_EQ(nDMDireitoUsuario::PegarDireito("x' or '1'='1"), "");

  TnApelidoEstab apelidos;
  apelidos.Refresh(1);
  EXPECT_EQ(apelidos.PegarApelidoEstab(2), "FILIAL SUL");
  EXPECT_EQ(apelidos.PegarApelidoEstab(0), "");
  EXPECT_EQ(apelidos.PegarApelidoEstab(7), "");
  apelidos.Refresh(2);
  EXPECT_EQ(apelidos.PegarApelidoEstab(1), "MATRIZ");
  EXPECT_EQ(apelidos.PegarApelidoEstab(2), "");
}

// ---------------------------------------------------------------- fixture runs

// The nine filters, each in its order: the accounts printed (reduced codes).
TEST_F(TrialBalanceFixture, FiltersLeaveOutTheirRowsInOrder) {
  struct Caso {
    const char* Nome;
    TParams Params;
    std::vector<std::string> Contas;
  } casos[] = {
      {"padrão (clientes, zeradas e a desativada fora)", {},
       {"1", "11", "111", "112", "115", "12", "122", "2", "21", "211", "3", "31", "311"}},
      {"modo 1: sintéticas só consolidadas, analíticas só por estabelecimento",
       {{"pRelacionarFiliais", "1"}},
       {"1", "11", "111", "111", "112", "112", "115", "12", "122", "2", "21", "211", "211", "3", "31", "311", "311"}},
      {"modo 3: consolidada de um só estabelecimento fora",
       {{"pRelacionarFiliais", "3"}},
       {"1", "11", "111", "111", "111", "112", "112", "112", "115", "12", "122", "2", "21", "211", "211", "211", "3",
        "31", "311", "311", "311"}},
      {"somente sintéticas", {{"pImpSintetica", "1"}}, {"1", "11", "12", "2", "21", "3", "31"}},
      {"contas sem saldo impressas", {{"pImpSaldoZero", "1"}},
       {"1", "11", "111", "112", "114", "115", "12", "122", "2", "21", "211", "3", "31", "311"}},
      {"tipo 8, saldo atual zero fora", {{"pTipoBalancete", "8"}, {"pImpSaldoZero", "2"}},
       {"1", "11", "111", "112", "12", "122", "2", "21", "211", "3", "31", "311"}},
      {"tipo 8, todas", {{"pTipoBalancete", "8"}, {"pImpSaldoZero", "1"}},
       {"1", "11", "111", "112", "114", "115", "12", "122", "2", "21", "211", "3", "31", "311"}},
      {"nível 2", {{"pImpNivel", "2"}}, {"1", "11", "12", "2", "21", "3", "31"}},
      {"clientes detalhados", {{"pDetalharCliFornec", "1"}},
       {"1", "11", "111", "112", "113", "115", "12", "122", "2", "21", "211", "3", "31", "311"}},
      {"grupos excluídos", {{"pClassifContaExc", "1.2.02; 3.1"}},
       {"1", "11", "111", "112", "115", "12", "2", "21", "211", "3"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    TParams p = c.Params;
    p.push_back({"pIncluiCodReduz", "1"});
    TPrintResult r = Print(p);
    EXPECT_EQ(Coluna(Linhas(r.Log), "EtqContaDIS"), c.Contas);
  }
}

// Hand-checked amounts of type 1, the synthetic mark and the printed-lines
// table of the same run.
TEST_F(TrialBalanceFixture, AccountLinesAndThePrintedLinesTable) {
  TPrintResult r = Print({{"pIncluiCodReduz", "1"}});
  const std::vector<TLinha> l = Linhas(r.Log);
  ASSERT_EQ(l.size(), 13u);
  struct Esperado {
    const char *Conta, *Tipo, *Descr, *Ant, *Deb, *Cred, *Atual;
  } esperado[] = {
      {"1", "S", " ATIVO", "500,00", "560,00", "110,00", "950,00"},
      {"11", "S", "   CIRCULANTE", "500,00", "510,00", "110,00", "900,00"},
      {"111", "", "      Caixa", "500,00", "160,00", "10,00", "650,00"},
      {"112", "", "      Banco", "0,00", "300,00", "90,00", "210,00"},
      {"115", "", "      Adiantamentos", "0,00", "10,00", "10,00", "0,00"},
      {"12", "S", "   NÃO CIRCULANTE", "0,00", "50,00", "0,00", "50,00"},
      {"122", "", "      Intangível", "0,00", "30,00", "0,00", "30,00"},
      {"2", "S", " PASSIVO", "500,00", "60,00", "320,00", "760,00"},
      {"21", "S", "   CIRCULANTE", "500,00", "60,00", "320,00", "760,00"},
      {"211", "", "      Fornecedores", "500,00", "60,00", "320,00", "760,00"},
      {"3", "S", " RECEITAS", "0,00", "0,00", "190,00", "190,00"},
      {"31", "S", "   RECEITA BRUTA", "0,00", "0,00", "190,00", "190,00"},
      {"311", "", "      Vendas", "0,00", "0,00", "190,00", "190,00"},
  };
  for (std::size_t i = 0; i < l.size(); ++i) {
    SCOPED_TRACE(esperado[i].Conta);
    EXPECT_EQ(l[i]["EtqContaDIS"], esperado[i].Conta);
    EXPECT_EQ(l[i]["EtqTipoDIS"], esperado[i].Tipo);
    EXPECT_EQ(l[i]["EdtDescrDIS"], esperado[i].Descr);
    EXPECT_EQ(l[i]["EtqR5"], esperado[i].Ant);
    EXPECT_EQ(l[i]["EtqR6"], esperado[i].Deb);
    EXPECT_EQ(l[i]["EtqR7"], esperado[i].Cred);
    EXPECT_EQ(l[i]["EtqR8"], esperado[i].Atual);
  }
  // One printed-lines row per line, with the same figures.
  ASSERT_TRUE(r.Export);
  EXPECT_EQ(r.Export->FieldNames(), (std::vector<std::string>{"CODIGOEMPRESA", "CONTACTB", "CLASSIFCONTA", "DESCRCONTA",
                                                                "SALDOANTERIOR", "DEBITO", "CREDITO", "SALDOATUAL"}));
  ASSERT_EQ(r.Export->RecordCount(), 13);
  std::size_t i = 0;
  for (r.Export->First(); !r.Export->Eof(); r.Export->Next(), ++i) {
    EXPECT_EQ(r.Export->FieldByName("CODIGOEMPRESA")->AsInteger(), 1);
    EXPECT_EQ(r.Export->FieldByName("CONTACTB")->AsString(), esperado[i].Conta);
    EXPECT_DOUBLE_EQ(r.Export->FieldByName("SALDOATUAL")->AsFloat(), Valor(esperado[i].Atual));
    EXPECT_DOUBLE_EQ(r.Export->FieldByName("DEBITO")->AsFloat(), Valor(esperado[i].Deb));
  }
  // Header texts.
  const std::vector<TLinha> s = Secoes(r.Log);
  ASSERT_EQ(s[0].Secao, 1);
  EXPECT_EQ(s[0]["EtqTipoSaldo"], "Balancete – Societário");
  EXPECT_EQ(s[0]["EtqTitulo"], "Balancete de Verificação");
  EXPECT_EQ(s[0]["EtqUsuario"], "");
  EXPECT_TRUE(r.Log.Messages.empty()) << Mensagens(r.Log);
}

// Branch modes: nicknames after the description, capitals and "S" on the
// consolidated analytic lines of modes 2 and 3, blank lines of mode 3, and
// every consolidated line the sum of its branch lines.
TEST_F(TrialBalanceFixture, BranchModes) {
  struct Caso {
    const char* Modo;
    std::vector<std::string> Descr;
  } casos[] = {
      {"1",
       {" ATIVO ", "   CIRCULANTE ", "      Caixa MATRIZ", "      Caixa FILIAL SUL", "      Banco MATRIZ",
        "      Banco FIL. NORTE", "      Adiantamentos MATRIZ", "   NÃO CIRCULANTE ", "      Intangível MATRIZ",
        " PASSIVO ", "   CIRCULANTE ", "      Fornecedores MATRIZ", "      Fornecedores FIL. NORTE", " RECEITAS ",
        "   RECEITA BRUTA ", "      Vendas MATRIZ", "      Vendas FILIAL SUL"}},
      {"2",
       {" ATIVO ", "   CIRCULANTE ", "      CAIXA", "      Caixa MATRIZ", "      Caixa FILIAL SUL", "      BANCO",
        "      Banco MATRIZ", "      Banco FIL. NORTE", "      ADIANTAMENTOS", "      Adiantamentos MATRIZ",
        "   NÃO CIRCULANTE ", "      INTANGÍVEL", "      Intangível MATRIZ", " PASSIVO ", "   CIRCULANTE ",
        "      FORNECEDORES", "      Fornecedores MATRIZ", "      Fornecedores FIL. NORTE", " RECEITAS ",
        "   RECEITA BRUTA ", "      VENDAS", "      Vendas MATRIZ", "      Vendas FILIAL SUL"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string("modo ") + c.Modo);
    TPrintResult r = Print({{"pRelacionarFiliais", c.Modo}, {"pPularLinha", "1"}});
    const std::vector<TLinha> l = Linhas(r.Log);
    EXPECT_EQ(Coluna(l, "EdtDescrDIS"), c.Descr);
  }
  // Mode 2: "S" on the consolidated analytic line, a blank line before it;
  // its amounts are the sum of its branch lines.
  TPrintResult r = Print({{"pRelacionarFiliais", "2"}, {"pPularLinha", "1"}});
  const std::vector<TLinha> s = Secoes(r.Log);
  int consolidadas = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i].Secao != 10 || s[i]["EtqTipoDIS"] != "S" || s[i]["EdtDescrDIS"].back() == ' ') continue;
    ++consolidadas;
    EXPECT_EQ(s[i - 1].Secao, 11) << s[i]["EdtDescrDIS"];
    double deb = 0, cred = 0, atual = 0;
    // Its branch lines follow (a page may begin between them).
    for (std::size_t j = i + 1; j < s.size() && s[j].Secao != 11 && (s[j].Secao != 10 || s[j]["EtqTipoDIS"].empty()); ++j) {
      if (s[j].Secao != 10) continue;
      deb += Valor(s[j]["EtqR6"]);
      cred += Valor(s[j]["EtqR7"]);
      atual += Valor(s[j]["EtqR8"]);
    }
    EXPECT_DOUBLE_EQ(deb, Valor(s[i]["EtqR6"])) << s[i]["EdtDescrDIS"];
    EXPECT_DOUBLE_EQ(cred, Valor(s[i]["EtqR7"])) << s[i]["EdtDescrDIS"];
    EXPECT_DOUBLE_EQ(atual, Valor(s[i]["EtqR8"])) << s[i]["EdtDescrDIS"];
  }
  EXPECT_EQ(consolidadas, 6);
  // Mode 3: the first branch line of another account after a consolidated one
  // gets a blank line; Adiantamentos (one branch) has no consolidated line.
  TPrintResult r3 = Print({{"pRelacionarFiliais", "3"}});
  const std::vector<TLinha> s3 = Secoes(r3.Log);
  for (std::size_t i = 1; i < s3.size(); ++i)
    if (s3[i].Secao == 10 && s3[i]["EdtDescrDIS"] == "      Adiantamentos MATRIZ") {
      EXPECT_EQ(s3[i - 1].Secao, 11);
    }
  for (const TLinha& x : Linhas(r3.Log)) EXPECT_NE(x["EdtDescrDIS"], "      ADIANTAMENTOS");
}

// Totals below in mode 0: synthetic lines without amounts, "*** Total" lines
// after their subtrees with the account's amounts, one blank line between
// totals of one call, the rest at the end of the company last to first.
TEST_F(TrialBalanceFixture, TotalsBelowInModeZero) {
  for (const char* classif : {"0", "1"}) {
    SCOPED_TRACE(std::string("classificação ") + classif);
    TPrintResult r = Print({{"pTotalEmBaixo", "1"}, {"pIncluiClassif", classif}});
    std::vector<std::string> seq;
    for (const TLinha& l : Secoes(r.Log)) {
      if (l.Secao == 11) seq.push_back("-");
      if (l.Secao == 10) seq.push_back(l["EdtDescrDIS"] + "|" + l["EtqR8"]);
    }
    const bool c = std::string(classif) == "1";
    auto d = [&](const char* cl, const char* descr) {
      return c ? std::string(cl) + "   " + descr : std::string(std::string(cl).size(), ' ') + descr;
    };
    auto t = [&](const char* cl, const char* descr) {
      return std::string(std::string(cl).size() + (c ? 3 : 0), ' ') + "*** Total " + descr;
    };
    const std::vector<std::string> esperado = {
        d("1", "ATIVO") + "|",
        d("1.1", "CIRCULANTE") + "|",
        d("1.1.01", "Caixa") + "|650,00",
        d("1.1.02", "Banco") + "|210,00",
        d("1.1.05", "Adiantamentos") + "|0,00",
        t("1.1", "CIRCULANTE") + "|900,00",
        d("1.2", "NÃO CIRCULANTE") + "|",
        d("1.2.02", "Intangível") + "|30,00",
        t("1.2", "NÃO CIRCULANTE") + "|50,00",
        "-",
        t("1", "ATIVO") + "|950,00",
        d("2", "PASSIVO") + "|",
        d("2.1", "CIRCULANTE") + "|",
        d("2.1.01", "Fornecedores") + "|760,00",
        t("2.1", "CIRCULANTE") + "|760,00",
        "-",
        t("2", "PASSIVO") + "|760,00",
        d("3", "RECEITAS") + "|",
        d("3.1", "RECEITA BRUTA") + "|",
        d("3.1.01", "Vendas") + "|190,00",
        t("3.1", "RECEITA BRUTA") + "|190,00",
        "-",
        t("3", "RECEITAS") + "|190,00",
    };
    EXPECT_EQ(seq, esperado);
    // A total line records its own account and amounts.
    ASSERT_TRUE(r.Export);
    std::map<std::string, std::vector<double>> porClassif;
    for (r.Export->First(); !r.Export->Eof(); r.Export->Next())
      porClassif[r.Export->FieldByName("CLASSIFCONTA")->AsString()].push_back(
          r.Export->FieldByName("SALDOATUAL")->AsFloat());
    EXPECT_EQ(porClassif["1.1"], (std::vector<double>{900, 900}));
    EXPECT_EQ(porClassif["1"], (std::vector<double>{950, 950}));
    EXPECT_EQ(r.Export->RecordCount(), int(esperado.size()) - 3);
  }
}

// A subtree followed by an analytic sibling, and a group whose first line is
// analytic: their totals print where the subtree ends, not at the company's end.
TEST_F(TrialBalanceFixture, TotalsBelowBeforeAnAnalyticSibling) {
  TPrintResult r = Print({{"pCodigoEmpresa", "2"}, {"pTotalEmBaixo", "1"}});
  std::vector<std::string> seq;
  for (const TLinha& l : Secoes(r.Log)) {
    if (l.Secao == 11) seq.push_back("-");
    if (l.Secao == 10) seq.push_back(l["EdtDescrDIS"] + "|" + l["EtqR8"]);
  }
  EXPECT_EQ(seq, (std::vector<std::string>{" ATIVO|", "      Banco Beta|120,00", "   INVESTIMENTOS|", "      Ações|5,00",
                                           "   *** Total INVESTIMENTOS|5,00", "   Depósitos Judiciais|7,00",
                                           " *** Total ATIVO|132,00", "      Empréstimos|50,00", "      Receita Beta|82,00"}));
}

// Totals below in the branch modes: the consolidated analytic line carries
// no amounts, its total (in capitals) follows its branch lines.
TEST_F(TrialBalanceFixture, TotalsBelowInBranchModes) {
  TPrintResult r2 = Print({{"pTotalEmBaixo", "1"}, {"pRelacionarFiliais", "2"}});
  std::vector<std::string> seq;
  for (const TLinha& l : Secoes(r2.Log)) {
    if (l.Secao == 11) seq.push_back("-");
    if (l.Secao == 10) seq.push_back(l["EdtDescrDIS"] + "|" + l["EtqR8"]);
  }
  const std::vector<std::string> inicio = {
      " ATIVO |",
      "   CIRCULANTE |",
      "      CAIXA|",
      "      Caixa MATRIZ|600,00",
      "      Caixa FILIAL SUL|50,00",
      "      *** Total CAIXA|650,00",
      "      BANCO|",
      "      Banco MATRIZ|270,00",
      "      Banco FIL. NORTE|(60,00)",
      "      *** Total BANCO|210,00",
      "      ADIANTAMENTOS|",
      "      Adiantamentos MATRIZ|0,00",
      // a synthetic row arrives: the consolidated analytic total two
      // characters further in, then the walk goes on from the same key
      "        *** Total ADIANTAMENTOS|0,00",
      "-",
      "   *** Total CIRCULANTE|900,00",
      "   NÃO CIRCULANTE |",
  };
  ASSERT_GE(seq.size(), inicio.size());
  EXPECT_EQ(std::vector<std::string>(seq.begin(), seq.begin() + std::ptrdiff_t(inicio.size())), inicio);
  // At the end of the company the pending totals keep their stored case.
  EXPECT_EQ(seq.back(), " *** Total RECEITAS|190,00");
  // Mode 3: a call for an analytic row stops at a pending synthetic total
  // without a pending analytic row of its key; nothing is lost by the end.
  TPrintResult r3 = Print({{"pTotalEmBaixo", "1"}, {"pRelacionarFiliais", "3"}});
  int totais = 0;
  std::set<std::string> contas;
  for (const TLinha& l : Linhas(r3.Log))
    if (l["EdtDescrDIS"].find("*** Total ") != std::string::npos) {
      ++totais;
      contas.insert(l["EdtDescrDIS"].substr(l["EdtDescrDIS"].find("*** Total ") + 10));
      EXPECT_FALSE(l["EtqR8"].empty());
    }
  EXPECT_EQ(contas, (std::set<std::string>{"ATIVO", "CIRCULANTE", "CAIXA", "BANCO", "NÃO CIRCULANTE", "PASSIVO",
                                           "FORNECEDORES", "RECEITAS", "RECEITA BRUTA", "Vendas"}));
  EXPECT_EQ(totais, 11);  // CIRCULANTE twice (assets and liabilities)
}

namespace {

std::string Objeto(const TLinha& l, const std::string& n) {
  auto it = l.O.find(n);
  if (it == l.O.end()) return "<absent>";
  return std::to_string(it->second.Left) + "/" + std::to_string(it->second.Width);
}

}  // namespace

// Every type's value columns and the places of the type and description labels.
TEST_F(TrialBalanceFixture, ValueColumnsAndLabelGeometryOfEveryType) {
  struct Caso {
    const char* Tipo;
    std::vector<std::string> Titulos;      // visible value-column titles
    std::vector<std::string> Caixa;        // 1.1.01's value texts, R5 onwards
    std::vector<std::string> Campos;       // amount fields of the printed-lines table
  } casos[] = {
      {"1", {"Saldo Anterior", "Débito", "Crédito", "Saldo Atual"}, {"500,00", "160,00", "10,00", "650,00"},
       {"SALDOANTERIOR", "DEBITO", "CREDITO", "SALDOATUAL"}},
      {"2", {"Saldo Anterior", "Débito", "Crédito", "Movimento", "Saldo Atual"},
       {"500,00", "160,00", "10,00", "150,00", "650,00"}, {"SALDOANTERIOR", "DEBITO", "CREDITO", "MOVIMENTO", "SALDOATUAL"}},
      {"5", {"Saldo Anterior", "Movimento", "Saldo Atual"}, {"500,00", "150,00", "650,00"},
       {"SALDOANTERIOR", "MOVIMENTO", "SALDOATUAL"}},
      {"6", {"Saldo Anterior", "Débito", "Crédito", "Movimento", "Saldo Atual"},
       {"500,00", "160,00", "10,00", "150,00", "650,00"}, {"SALDOANTERIOR", "DEBITO", "CREDITO", "MOVIMENTO", "SALDOATUAL"}},
      {"7", {"Saldo Anterior", "Movimento", "Saldo Atual", "%"}, {"500,00", "150,00", "650,00", "68,421"},
       {"SALDOANTERIOR", "MOVIMENTO", "SALDOATUAL", "PERCENTUAL"}},
      {"8", {"Saldo Atual"}, {"650,00"}, {"SALDOATUAL"}},
      {"3", {}, {}, {"SALDOANTERIOR", "MOVIMENTO", "SALDOATUAL"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string("tipo ") + c.Tipo);
    TPrintResult r = Print({{"pTipoBalancete", c.Tipo}});
    const std::vector<TLinha> s = Secoes(r.Log);
    auto titulos = std::find_if(s.begin(), s.end(), [](const TLinha& l) { return l.Secao == 9; });
    ASSERT_NE(titulos, s.end());
    std::vector<std::string> vistos, caixa;
    for (int i = 5; i <= 9; ++i)
      if (titulos->Visivel("TitR" + std::to_string(i))) vistos.push_back((*titulos)["TitR" + std::to_string(i)]);
    EXPECT_EQ(vistos, c.Titulos);
    const std::vector<TLinha> l = Linhas(r.Log);
    auto cx = std::find_if(l.begin(), l.end(), [](const TLinha& x) { return x["EdtDescrDIS"] == "      Caixa"; });
    ASSERT_NE(cx, l.end());
    for (int i = 5; i <= 9; ++i)
      if (cx->Visivel("EtqR" + std::to_string(i))) caixa.push_back((*cx)["EtqR" + std::to_string(i)]);
    EXPECT_EQ(caixa, c.Caixa);
    std::vector<std::string> campos = r.Export->FieldNames();
    campos.erase(campos.begin(), campos.begin() + 4);
    EXPECT_EQ(campos, c.Campos);
    if (std::string(c.Tipo) == "7") {
      // The group's first line is the base; PERCENTUAL holds the number.
      EXPECT_EQ(l[0]["EtqR8"], "100,000");
      r.Export->First();
      EXPECT_DOUBLE_EQ(r.Export->FieldByName("PERCENTUAL")->AsFloat(), 100.0);
      r.Export->Next();
      EXPECT_NEAR(r.Export->FieldByName("PERCENTUAL")->AsFloat(), 94.737, 1e-9);  // 900 / 950
    }
  }
  // Label places: type mark at B + L, description at B + L + 12 with width W,
  // less what the value columns (150 units each, the largest negative amount
  // in bold) need of it: 5 columns from 295 on, 4 from 445 on.
  struct Geo {
    const char *Tipo, *Grafico, *Cod, *UltMov;
    const char *TipoLeft, *Descr;
  } geo[] = {{"2", "1", "1", "1", "86/6", "98/137"},  {"2", "0", "0", "0", "30/6", "42/253"},
             {"1", "0", "1", "0", "96/6", "108/306"}, {"5", "0", "0", "1", "30/6", "42/366"},
             {"6", "1", "1", "0", "92/6", "104/191"}, {"7", "0", "1", "1", "90/6", "102/283"},
             {"8", "0", "0", "0", "96/6", "108/240"}};
  for (const Geo& g : geo) {
    SCOPED_TRACE(std::string("tipo ") + g.Tipo + " gráfico " + g.Grafico + " código " + g.Cod + " últ.mov " + g.UltMov);
    TPrintResult r = Print({{"pTipoBalancete", g.Tipo}, {"pImprimirGrafico", g.Grafico}, {"pIncluiCodReduz", g.Cod},
                            {"pUltMovim", g.UltMov}});
    const std::vector<TLinha> l = Linhas(r.Log);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(Objeto(l[0], "EtqTipoDIS"), g.TipoLeft);
    EXPECT_EQ(Objeto(l[0], "EdtDescrDIS"), g.Descr);
    EXPECT_EQ(l[0].Visivel("EtqContaDIS"), std::string(g.Cod) == "1");
    EXPECT_EQ(l[0].Visivel("EtqDataUltMovDIS"), std::string(g.UltMov) == "1");
  }
}

// Last-movement dates: only analytic lines that moved in the period.
TEST_F(TrialBalanceFixture, LastMovementDates) {
  TPrintResult r = Print({{"pUltMovim", "1"}, {"pImpSaldoZero", "1"}});
  std::map<std::string, std::string> datas;
  for (const TLinha& l : Linhas(r.Log)) datas[l["EdtDescrDIS"]] = l["EtqDataUltMovDIS"];
  EXPECT_EQ(datas["      Caixa"], "27/01/24");
  EXPECT_EQ(datas["      Fornecedores"], "25/01/24");
  EXPECT_EQ(datas["      Estoques"], "");  // no movement
  EXPECT_EQ(datas[" ATIVO"], "");           // synthetic
  r.Export->First();
  EXPECT_EQ(r.Export->FieldNames()[4], "ULTIMOMOVIMENTO");
}

// Band height, IFRS title of a non-adopter, the user line, the currency
// notices of type 6, the signature notice, a company without balances.
TEST_F(TrialBalanceFixture, SetUpNoticesAndEmptyResults) {
  {
    TPrintResult r = Print({{"pTamanhoBanda", "12"}, {"ReportFor", "1"}, {"pPularLinha", "1"}});
    EXPECT_NE(Mensagens(r.Log).find("Para valores abaixo de 16 no espaçamento entrelinhas"), std::string::npos);
    for (const TLinha& l : Secoes(r.Log))
      if (l.Secao == 10 || l.Secao == 11) {
        for (const TPrintPage& p : r.Log.Pages)
          for (const TPrintSection& s : p.Sections)
            if (s.Number == 10 || s.Number == 11) {
              EXPECT_EQ(s.Height, 12);
            }
        break;
      }
    TPrintResult sem = Print({{"pTamanhoBanda", "12"}});
    EXPECT_EQ(Mensagens(sem.Log), "");
    for (const TPrintPage& p : sem.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        if (s.Number == 10) {
          EXPECT_EQ(s.Height, 16);
        }
  }
  {
    TPrintResult r = Print({{"pTipoSaldoCtb", "1"}, {"pDemonstrarUsuario", "1"}});
    const std::vector<TLinha> s = Secoes(r.Log);
    EXPECT_EQ(s[0]["EtqTipoSaldo"], "Balancete – Fiscal");
    EXPECT_EQ(s[0]["EtqUsuario"], "Usuário: Administrador");
  }
  {
    TPrintResult r = Print({{"pTipoBalancete", "6"}, {"pCodigoMoeda", "3"}, {"pImprimirGrafico", "1"}});
    EXPECT_NE(Mensagens(r.Log).find("Empresa: 0001 Alfa Indústria Ltda" +
                                    std::string(Zhconsts::nCtbSDPGerSaldoIndCotDesatualizada)),
              std::string::npos)
        << Mensagens(r.Log);
    EXPECT_EQ(Secoes(r.Log)[0]["EtqMoeda"], "EURO");
    EXPECT_FALSE(Linhas(r.Log).empty());  // printed all the same
  }
  {
    TPrintResult r = Print({{"pAssinCont", "1"}, {"pAssinSocio", "1"}, {"pImpReconhecimento", "Reconhecemos."}});
    EXPECT_NE(Mensagens(r.Log).find("Empresa: 0001 Alfa Indústria Ltda - Contador não informado."), std::string::npos)
        << Mensagens(r.Log);
    bool socia = false, reconhecimento = false;
    for (const TLinha& l : Secoes(r.Log)) {
      socia |= l.Secao == 15 && l["AssinNome2"] == "Ana Sócia";
      reconhecimento |= l.Secao == 12 && l["MemoRec"] == "Reconhecemos.";
    }
    EXPECT_TRUE(socia);
    EXPECT_TRUE(reconhecimento);
  }
  {
    // Company 3 has no balances: nothing at all, not even its header; the
    // printed-lines table still reaches the main query with its fields.
    TPrintResult r = Print({{"pCodigoEmpresa", "3"}});
    EXPECT_TRUE(Linhas(r.Log).empty());
    EXPECT_TRUE(Secoes(r.Log).empty());
    ASSERT_TRUE(r.Export);
    EXPECT_EQ(r.Export->RecordCount(), 0);
    EXPECT_EQ(r.Export->FieldNames().size(), 8u);
  }
  {
    // All companies: each begins its own page.
    TPrintResult r = Print({{"pCodigoEmpresa", "0"}});
    std::map<int, std::set<std::string>> empresasPorPagina;
    for (const TLinha& l : Secoes(r.Log))
      if (l.Secao == 1) empresasPorPagina[l.Pagina].insert(l["EtqEmpresa"]);
    ASSERT_EQ(empresasPorPagina.size(), 2u);
    EXPECT_EQ(*empresasPorPagina.begin()->second.begin(), "Alfa Indústria Ltda");
    EXPECT_EQ(*empresasPorPagina.rbegin()->second.begin(), "Beta Comércio S.A.");
  }
}

// A cancel in the progress display does not stop the run: the lines of the
// company being printed go on to its end; a company whose balances were being
// read when the cancel came (the provider stops on it) is passed over, as its
// figures would be incomplete.
TEST_F(TrialBalanceFixture, CancelDoesNotStopTheRun) {
  const TParams todas{{"pCodigoEmpresa", "0"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/01/2024"}};
  TPrintResult alfa = Print({});
  // The host answers cancel from the 6th call on: inside company 1's lines.
  TPrintResult r = Db->Print(kModulo, todas, 6);
  EXPECT_TRUE(r.Log.Cancelled);
  EXPECT_EQ(Coluna(Linhas(r.Log), "EdtDescrDIS"), Coluna(Linhas(alfa.Log), "EdtDescrDIS"));
  std::set<std::string> empresas;
  for (const TLinha& l : Secoes(r.Log))
    if (l.Secao == 1) empresas.insert(l["EtqEmpresa"]);
  EXPECT_EQ(empresas, (std::set<std::string>{"Alfa Indústria Ltda"}));
  // From the first call on: no company is printed, the run ends normally.
  TPrintResult nada = Db->Print(kModulo, todas, 1);
  EXPECT_TRUE(nada.Log.Cancelled);
  EXPECT_TRUE(nada.Log.Pages.empty());
  ASSERT_TRUE(nada.Export);
  EXPECT_EQ(nada.Export->RecordCount(), 0);
}

// A date that is not a date ends the run with a message naming the parameter.
TEST_F(TrialBalanceFixture, DatesThatAreNotDatesEndTheRun) {
  for (const char* nome : {"pDataInicial", "pDataFinal"}) {
    try {
      Print({{nome, "31/02/2024x"}});
      ADD_FAILURE() << nome;
    } catch (const Exception& e) {
      EXPECT_NE(e.Message.find(std::string("(") + nome + "): '31/02/2024x'. Informe uma data válida"), std::string::npos)
          << e.Message;
    }
  }
}

// Page per group in the graphic layout: a group whose first rows are left
// out by a filter still starts its page.
TEST_F(TrialBalanceFixture, PagePerGroupBetweenPrintedLines) {
  TPrintResult r = Print({{"pQuebraGrupo", "1"}, {"pClassifContaExc", "2"}, {"pImprimirGrafico", "1"},
                          {"pImpSintetica", "0"}});
  std::map<std::string, int> pagina;
  for (const TLinha& l : Linhas(r.Log)) pagina[l["EdtDescrDIS"]] = l.Pagina;
  EXPECT_EQ(pagina[" ATIVO"], 1);
  EXPECT_EQ(pagina[" RECEITAS"], 2);
  // Company 2 in branch mode 1: groups 2 and 3 begin with a consolidated
  // analytic row, left out; their branch lines still begin a page and a base.
  TPrintResult m = Print({{"pCodigoEmpresa", "2"}, {"pQuebraGrupo", "1"}, {"pTipoBalancete", "7"},
                          {"pRelacionarFiliais", "1"}});
  std::vector<std::string> seq;
  for (const TLinha& x : Linhas(m.Log)) seq.push_back(std::to_string(x.Pagina) + "|" + x["EdtDescrDIS"] + "|" + x["EtqR8"]);
  EXPECT_EQ(seq, (std::vector<std::string>{"1| ATIVO |100,000", "1|      Banco Beta MATRIZ|90,909",
                                           "1|   INVESTIMENTOS |3,788", "1|      Ações MATRIZ|3,788",
                                           "1|   Depósitos Judiciais MATRIZ|5,303", "2|      Empréstimos MATRIZ|100,000",
                                           "3|      Receita Beta MATRIZ|100,000"}));
}

// The same figures, texts and rights on PostgreSQL.
TEST_F(TrialBalanceFixture, PostgreSqlPrintsTheSameAsSqlite) {
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  PgSchema schema("nrwbal");
  const std::string pg = schema.Uri();
  {
    auto conn = OpenConnection(pg);
    CreateSchema(*conn);
    conn->ExecuteScript(kFixture);
  }
  for (const TParams& extra : std::vector<TParams>{{{"pTipoBalancete", "2"}, {"pRelacionarFiliais", "2"}},
                                                   {{"pTipoBalancete", "7"}, {"pTotalEmBaixo", "1"}, {"pUltMovim", "1"}},
                                                   {{"pCodigoEmpresa", "0"}, {"pDemonstrarUsuario", "1"}}}) {
    const TParams p =
        Mesclar({{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/01/2024"}}, extra);
    TPrintResult a = Db->Print(kModulo, p);
    TPrintResult b = PrintModule(kModulo, pg, p);
    EXPECT_EQ(Coluna(Linhas(b.Log), "EdtDescrDIS"), Coluna(Linhas(a.Log), "EdtDescrDIS"));
    for (const char* c : {"EtqR5", "EtqR6", "EtqR7", "EtqR8", "EtqR9", "EtqDataUltMovDIS"})
      EXPECT_EQ(Coluna(Linhas(b.Log), c), Coluna(Linhas(a.Log), c)) << c;
    EXPECT_EQ(Secoes(b.Log)[0]["EtqUsuario"], Secoes(a.Log)[0]["EtqUsuario"]);
    EXPECT_EQ(b.Export->RecordCount(), a.Export->RecordCount());
  }
  auto conn = OpenConnection(pg);
  nDMConexao::SetConnection(conn.get());
  nDMConexao::SetCodigoUsuario(1);
  EXPECT_EQ(nDMDireitoUsuario::PegarDireito(balancetes::kDireitoAssinaturaDigital), "8");
  nDMConexao::SetCodigoUsuario(0);
  nDMConexao::SetConnection(nullptr);
}

// ---------------------------------------------------------------- parameter form

TEST(TrialBalanceForm, ActiveCompanyResetAndDigitalSignatureOptionsByRight) {
  FixtureDb db({kFixture});
  for (int usuario : {1, 2}) {
    SCOPED_TRACE("usuário " + std::to_string(usuario));
    TFormOptions opt;
    opt.Module = kModulo;
    opt.ModulesDir = ModulesDir();
    opt.Database = db.Path;
    opt.EmpresaAtiva = "1";
    opt.Usuario = usuario;
    TFormSession f(opt);
    // The first change sees the active company: branch, book and folio cleared.
    f.Alterar("pCodigoEstab", "2");
    f.Alterar("pNumeroFolha", "9");
    f.SetEmpresaAtiva("2");
    f.Alterar("pNumeroLivro", "4");
    for (const char* campo : {"pCodigoEstab", "pNumeroLivro", "pNumeroFolha"})
      EXPECT_EQ(f.Editor(campo)->GetAsString(), "") << campo;
    // Digital signatures: only for the holder of the right, and only for the
    // signatures wanted.
    f.Alterar("pGerarAssinaturaContador", "2");
    f.Alterar("pGerarAssinaturaSocio", "2");
    f.Alterar("pAssinCont", "1");
    f.Alterar("pAssinSocio", "3");
    f.Alterar("pTipoAssinatura", "1");
    const bool direito = usuario == 1;
    EXPECT_EQ(f.Editor("pGerarAssinaturaContador")->Enabled(), direito);
    EXPECT_EQ(f.Editor("pGerarAssinaturaContador")->GetAsString(), direito ? "2" : "1");
    EXPECT_FALSE(f.Editor("pGerarAssinaturaSocio")->Enabled());  // no partner signs
    EXPECT_EQ(f.Editor("pGerarAssinaturaSocio")->GetAsString(), "1");
    f.Alterar("pAssinSocio", "1");
    EXPECT_EQ(f.Editor("pGerarAssinaturaSocio")->Enabled(), direito);
  }
}

TEST(TrialBalanceForm, CommandLineFormWithAndWithoutTheRight) {
  FixtureDb db({kFixture});
  for (int usuario : {1, 2}) {
    CmdResult r = RunCmd(Nrw() + " form " + kModulo + " --db " + Quote(db.Path) + " --user " + std::to_string(usuario) +
                         " 'set pAssinSocio=1' 'set pTipoAssinatura=1'");
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::string ultimo = r.Out.substr(r.Out.rfind("> set pTipoAssinatura=1"));
    const std::size_t pos = ultimo.find("pGerarAssinaturaSocio");
    ASSERT_NE(pos, std::string::npos) << ultimo;
    const std::string linha = ultimo.substr(pos, ultimo.find('\n', pos) - pos);
    EXPECT_EQ(linha.find("[desabilitado]") != std::string::npos, usuario != 1) << linha;
  }
}

// ---------------------------------------------------------------- demo data

class TrialBalanceDemo : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Db = *Dir / "demo.sqlite";
    CopyDemoDatabase(Db);
  }
  static void TearDownTestSuite() { delete Dir; }
  static TPrintResult Print(int empresa, TParams extra) {
    TParams p{{"pCodigoEmpresa", std::to_string(empresa)}, {"pDataInicial", "01/01/2024"},
              {"pDataFinal", "31/12/2024"}, {"pIncluiCodReduz", "1"}};
    p.insert(p.end(), extra.begin(), extra.end());
    return PrintModule(kModulo, Db, p);
  }
  static TempDir* Dir;
  static std::string Db;
};
TempDir* TrialBalanceDemo::Dir = nullptr;
std::string TrialBalanceDemo::Db;

namespace {

// The provider's company rows of a period, by account.
std::map<int, std::array<double, 5>> SaldosProvedor(const std::string& db, int empresa) {
  auto conn = OpenConnection(db);
  nDMConexao::SetConnection(conn.get());
  std::unique_ptr<TnDMPowerParam> saldo(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  saldo->Param("pCodigoEmpresa")->SetValue(std::to_string(empresa));
  saldo->Param("pDataInicial")->SetValue("01/01/2024");
  saldo->Param("pDataFinal")->SetValue("31/12/2024");
  saldo->Executar();
  std::map<int, std::array<double, 5>> out;
  TnClientDataSet* s = saldo->ClientDataSet();
  for (s->First(); !s->Eof(); s->Next())
    if (s->FieldByName("CODIGOESTAB")->AsInteger() == 0)
      out[s->FieldByName("CONTACTB")->AsInteger()] = {
          s->FieldByName("SALDOANTERIOR")->AsFloat(), s->FieldByName("DEBITO")->AsFloat(),
          s->FieldByName("CREDITO")->AsFloat(), s->FieldByName("MOVIMENTO")->AsFloat(),
          s->FieldByName("SALDOATUAL")->AsFloat()};
  saldo.reset();
  nDMConexao::SetConnection(nullptr);
  return out;
}

double SomaLancamentos(const std::string& db, int empresa) {
  auto conn = OpenConnection(db);
  auto ds = conn->Query(
      "select sum(VALORLCTOCTB) from LCTOCTB where CODIGOEMPRESA = :e and DATALCTOCTB between :i and :f",
      VarArrayOf({Variant(static_cast<long long>(empresa)), Variant::Date(StrToDate("01/01/2024")),
                  Variant::Date(StrToDate("31/12/2024"))}));
  ds->First();
  return ds->Fields(0)->AsFloat();
}

}  // namespace

// Companies 1, 3 and 4 over 2024, type 2: first-level debits equal credits
// and the period's entries; every line's amounts are the provider's row;
// every exported row is the printed line.
TEST_F(TrialBalanceDemo, LinesMatchTheEntriesTheProviderAndTheExport) {
  for (int empresa : {1, 3, 4}) {
    SCOPED_TRACE("empresa " + std::to_string(empresa));
    TPrintResult r = Print(empresa, {{"pTipoBalancete", "2"}});
    const std::vector<TLinha> l = Linhas(r.Log);
    ASSERT_GT(l.size(), 20u);
    ASSERT_TRUE(r.Export);
    ASSERT_EQ(r.Export->RecordCount(), int(l.size()));
    double debitos = 0, creditos = 0;
    std::size_t i = 0;
    for (r.Export->First(); !r.Export->Eof(); r.Export->Next(), ++i) {
      EXPECT_EQ(r.Export->FieldByName("CONTACTB")->AsString(), l[i]["EtqContaDIS"]);
      EXPECT_NEAR(r.Export->FieldByName("SALDOANTERIOR")->AsFloat(), Valor(l[i]["EtqR5"]), 0.005);
      EXPECT_NEAR(r.Export->FieldByName("DEBITO")->AsFloat(), Valor(l[i]["EtqR6"]), 0.005);
      EXPECT_NEAR(r.Export->FieldByName("CREDITO")->AsFloat(), Valor(l[i]["EtqR7"]), 0.005);
      EXPECT_NEAR(r.Export->FieldByName("MOVIMENTO")->AsFloat(), Valor(l[i]["EtqR8"]), 0.005);
      EXPECT_NEAR(r.Export->FieldByName("SALDOATUAL")->AsFloat(), Valor(l[i]["EtqR9"]), 0.005);
      if (r.Export->FieldByName("CLASSIFCONTA")->AsString().find('.') == std::string::npos) {
        debitos += r.Export->FieldByName("DEBITO")->AsFloat();
        creditos += r.Export->FieldByName("CREDITO")->AsFloat();
      }
    }
    const double lancamentos = SomaLancamentos(Db, empresa);
    EXPECT_GT(lancamentos, 0);
    EXPECT_NEAR(debitos, lancamentos, 0.005);
    EXPECT_NEAR(creditos, lancamentos, 0.005);
    const auto provedor = SaldosProvedor(Db, empresa);
    for (const TLinha& x : l) {
      auto it = provedor.find(std::stoi(x["EtqContaDIS"]));
      ASSERT_NE(it, provedor.end()) << x["EtqContaDIS"];
      for (int c = 0; c < 5; ++c)
        EXPECT_NEAR(Valor(x["EtqR" + std::to_string(c + 5)]), it->second[std::size_t(c)], 0.005)
            << x["EtqContaDIS"] << " R" << c + 5;
    }
  }
}

// Totals below: every "*** Total" line shows its synthetic account's amounts.
TEST_F(TrialBalanceDemo, TotalsBelowEqualTheirSyntheticAccounts) {
  for (int empresa : {1, 3}) {
    SCOPED_TRACE("empresa " + std::to_string(empresa));
    TPrintResult r = Print(empresa, {{"pTipoBalancete", "1"}, {"pTotalEmBaixo", "1"}});
    const std::vector<TLinha> l = Linhas(r.Log);
    const auto provedor = SaldosProvedor(Db, empresa);
    ASSERT_EQ(r.Export->RecordCount(), int(l.size()));
    int totais = 0;
    std::size_t i = 0;
    for (r.Export->First(); !r.Export->Eof(); r.Export->Next(), ++i) {
      if (l[i]["EdtDescrDIS"].find("*** Total ") == std::string::npos) continue;
      ++totais;
      const auto& p = provedor.at(r.Export->FieldByName("CONTACTB")->AsInteger());
      EXPECT_NEAR(Valor(l[i]["EtqR5"]), p[0], 0.005);
      EXPECT_NEAR(Valor(l[i]["EtqR6"]), p[1], 0.005);
      EXPECT_NEAR(Valor(l[i]["EtqR7"]), p[2], 0.005);
      EXPECT_NEAR(Valor(l[i]["EtqR8"]), p[4], 0.005);
      EXPECT_NEAR(r.Export->FieldByName("SALDOATUAL")->AsFloat(), p[4], 0.005);
    }
    EXPECT_GT(totais, 5);
  }
}

// Branch modes on company 1: each consolidated line equals the sum of its
// branch lines; type 7 with a page per group: each group's first line 100%.
TEST_F(TrialBalanceDemo, BranchSumsAndGroupPercentages) {
  for (const char* modo : {"2", "3"}) {
    SCOPED_TRACE(std::string("modo ") + modo);
    TPrintResult r = Print(1, {{"pTipoBalancete", "1"}, {"pRelacionarFiliais", modo}});
    const std::vector<TLinha> l = Linhas(r.Log);
    int consolidadas = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i]["EtqTipoDIS"] != "S" || l[i]["EdtDescrDIS"].back() == ' ') continue;
      if (i + 1 >= l.size() || l[i + 1]["EtqContaDIS"] != l[i]["EtqContaDIS"]) continue;
      ++consolidadas;
      for (int c = 5; c <= 8; ++c) {
        double soma = 0;
        for (std::size_t j = i + 1; j < l.size() && l[j]["EtqContaDIS"] == l[i]["EtqContaDIS"]; ++j)
          soma += Valor(l[j]["EtqR" + std::to_string(c)]);
        EXPECT_NEAR(soma, Valor(l[i]["EtqR" + std::to_string(c)]), 0.005) << l[i]["EdtDescrDIS"];
      }
    }
    EXPECT_GT(consolidadas, 10);
  }
  for (int empresa : {1, 3, 4}) {
    TPrintResult r = Print(empresa, {{"pTipoBalancete", "7"}, {"pQuebraGrupo", "1"}});
    const std::vector<TLinha> l = Linhas(r.Log);
    ASSERT_EQ(r.Export->RecordCount(), int(l.size()));
    std::string grupo;
    int grupos = 0;
    std::size_t i = 0;
    for (r.Export->First(); !r.Export->Eof(); r.Export->Next(), ++i) {
      const std::string g = Nrwutilapp::PegarGrupoClassif(r.Export->FieldByName("CLASSIFCONTA")->AsString());
      if (g == grupo) continue;
      // Each group begins a page, with its first line as the base.
      ++grupos;
      if (i > 0) {
        EXPECT_GT(l[i].Pagina, l[i - 1].Pagina) << empresa << " grupo " << g;
      }
      EXPECT_EQ(l[i]["EtqR8"], "100,000") << empresa << " grupo " << g;
      EXPECT_DOUBLE_EQ(r.Export->FieldByName("PERCENTUAL")->AsFloat(), 100.0);
      grupo = g;
    }
    EXPECT_GE(grupos, 3) << empresa;
  }
}

// Type 6 in euros over the first days of April 2024, which have no euro
// quotation: the outdated-rate notice, and the company printed all the same.
TEST_F(TrialBalanceDemo, EuroWithoutQuotationGivesTheNotice) {
  TPrintResult r = PrintModule(kModulo, Db,
                               {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/04/2024"}, {"pDataFinal", "10/04/2024"},
                                {"pTipoBalancete", "6"}, {"pCodigoMoeda", "3"}});
  EXPECT_NE(Mensagens(r.Log).find("Empresa: 0001 Comercial Aurora Ltda" +
                                  std::string(Zhconsts::nCtbSDPGerSaldoIndCotDesatualizada)),
            std::string::npos)
      << Mensagens(r.Log);
  EXPECT_FALSE(Linhas(r.Log).empty());
  EXPECT_EQ(Secoes(r.Log)[0]["EtqMoeda"], "Euro");
}

// ---------------------------------------------------------------- layout guard

namespace {

// Long names, deep classifications and large amounts.
const char* kNomesLongos = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values
  (1, 'Companhia Brasileira de Distribuição de Produtos Alimentícios e Bebidas do Nordeste S.A.');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB) values
  (1, 1, '11222333000181', 2, 'SP', 'MATRIZ SÃO PAULO CENTRO'),
  (1, 2, '11222333000262', 2, 'SP', 'FILIAL JABOATÃO DOS GUARARAPES');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2) values (1, 1, -1);
insert into MOEDA (CODIGOMOEDA, NOMEMOEDA, SIGLAMOEDA, TIPOCOTACAO) values (3, 'Unidade Monetária Europeia Convertida', '€', 1);
insert into COTACAO (CODIGOMOEDA, DATACOTACAO, VALORCOTACAO) values (3, '2023-12-08', 5.0), (3, '2024-01-05', 5.0);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (1, 1, '1', 'ATIVO TOTAL DA COMPANHIA E DE SUAS CONTROLADAS DIRETAS', 1, 1),
  (1, 101, '1.01', 'ATIVO CIRCULANTE E REALIZÁVEL A CURTO PRAZO CONSOLIDADO', 1, 1),
  (1, 10101, '1.01.001', 'DISPONIBILIDADES EM CAIXA, BANCOS E APLICAÇÕES FINANCEIRAS', 1, 1),
  (1, 9876543, '1.01.001.0001.00001', 'Aplicações financeiras de liquidez imediata em CDB', 2, 1),
  (1, 9876544, '1.01.001.0001.00002', 'WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW', 2, 1),
  (1, 2, '2', 'PASSIVO E PATRIMÔNIO LÍQUIDO DA COMPANHIA CONSOLIDADOS', 1, -1),
  (1, 9876545, '2.01.001.0001.00001', 'Fornecedores nacionais de mercadorias para revenda', 2, -1),
  (1, 9876546, '2.01.001.0001.00002',
   'Obrigações com fornecedores estrangeiros de máquinas, equipamentos e peças de reposição importados', 2, -1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (1, 1, 1, '2023-12-10', 9876543, 9876545, 98765432.10), (1, 2, 2, '2024-01-05', 9876545, 9876543, 87654321.99),
  (1, 3, 2, '2024-01-06', 9876544, 9876545, 12345678.91), (1, 4, 1, '2024-01-07', 9876545, 9876544, 99999999.99),
  (1, 5, 1, '2024-01-08', 9876543, 9876546, 1.00);
)SQL";

// Every visible text of the checked sections within its box, by the font's
// measure and by characters of the text output; no two texts overlapping or
// touching; no description cut: the words of a description come back from
// its line and continuation lines.
void VerificarLayout(const TPrintLog& log, const std::string& contexto) {
  static const std::set<int> kVerificadas = {1, 8, 9, 10, 13, 15, 17};
  int linhas = 0;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      for (const std::string& o : OverlappingTexts(s, 6))
        ADD_FAILURE() << contexto << " section " << s.Number << ": " << o;
      if (!kVerificadas.count(s.Number)) continue;
      linhas += s.Number == 10;
      for (const TPrintObject& o : s.Objects) {
        if (!o.Visible || o.Text.empty() || o.Kind == "image") continue;
        EXPECT_LE(Utf8Length(o.Text) * 6, o.Width) << contexto << " " << s.Number << " " << o.Name << " \"" << o.Text << "\"";
        EXPECT_LE(MeasureTextWidth(o.Text, o.Font), o.Width + 0.01)
            << contexto << " " << s.Number << " " << o.Name << " \"" << o.Text << "\"";
        EXPECT_GE(o.Left, 0) << contexto << " " << o.Name;
        EXPECT_LE(o.Left + o.Width, 1047) << contexto << " " << o.Name;
      }
    }
  EXPECT_GT(linhas, 0) << contexto;
}

std::string SemBrancos(const std::string& t) {
  std::string s;
  for (char c : t)
    if (c != ' ' && c != '\n') s += c;
  return s;
}

}  // namespace

TEST_F(TrialBalanceDemo, LayoutGuardEveryTypeBothLayouts) {
  FixtureDb longos({kNomesLongos});
  for (const char* tipo : {"1", "2", "5", "6", "7", "8"})
    for (const char* grafico : {"0", "1"}) {
      const std::string ctx = std::string("tipo ") + tipo + " gráfico " + grafico;
      SCOPED_TRACE(ctx);
      TParams p{{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/01/2024"}, {"pTipoBalancete", tipo},
                {"pImprimirGrafico", grafico}, {"pIncluiCodReduz", "1"}, {"pUltMovim", "1"},
                {"pIncluiClassif", "1"}, {"pRelacionarFiliais", "2"}, {"pTotalEmBaixo", "1"},
                {"pDemonstrarUsuario", "1"}, {"pImpReconhecimento", "Reconhecemos a exatidão deste balancete."},
                {"pAssinSocio", "1"}, {"pCodigoMoeda", std::string(tipo) == "6" ? "3" : "0"}};
      TParams demo = p;
      demo.push_back({"pCodigoEmpresa", "1"});
      VerificarLayout(PrintModule(kModulo, Db, demo).Log, "demo " + ctx);
      TParams fx = p;
      fx.push_back({"pCodigoEmpresa", "1"});
      TPrintResult r = longos.Print(kModulo, fx);
      VerificarLayout(r.Log, "nomes longos " + ctx);
      std::string descricoes;
      for (const TPrintPage& pg : r.Log.Pages)
        for (const TPrintSection& s : pg.Sections)
          for (const TPrintObject& o : s.Objects)
            if (o.Name == "EdtDescrDIS" || o.Name == "EdtDescrCont") descricoes += o.Text;
      EXPECT_NE(SemBrancos(descricoes).find(std::string(50, 'W')), std::string::npos);
      EXPECT_NE(SemBrancos(descricoes).find(SemBrancos("Fornecedores nacionais de mercadorias para revenda")),
                std::string::npos);
      // The whole description of the chart, printed and exported.
      const std::string longa =
          "Obrigações com fornecedores estrangeiros de máquinas, equipamentos e peças de reposição importados";
      EXPECT_NE(SemBrancos(descricoes).find(SemBrancos(longa)), std::string::npos);
      ASSERT_TRUE(r.Export->Locate("CONTACTB", Variant(9876546LL)));
      EXPECT_EQ(r.Export->FieldByName("DESCRCONTA")->AsString(), longa);
    }
}

// The user line under the title, alike in every report that shows one (the
// balance sheets, a statement of the statements' frame, the trial balance,
// the monthly and annual trackings): "Usuário: " and the connected user's
// name (read here by plain SQL) with "pDemonstrarUsuario" 1; "Usuário: "
// alone for a user code without a row in USUARIO; nothing with the switch off.
class LinhaDoUsuario : public TSuiteComDemo<LinhaDoUsuario, 4, 6000, ::testing::Test> {};

TEST_F(LinhaDoUsuario, MesmaLinhaEmTodosOsRelatorios) {
  const std::string maria =
      OpenConnection(Db)->Query("select NOMEUSUARIO from USUARIO where CODIGOUSUARIO = 2", Variant())->Fields(0)->AsString();
  ASSERT_FALSE(maria.empty());
  const TParams periodo{{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};
  struct TCaso {
    const char* Modulo;
    TParams Params;
  };
  const TCaso casos[] = {{"nRptBalanceSheet", {{"pDataFinal", "31/12/2024"}}},
                         {"nRptBalanceSheetIfrs", {}},
                         {"nRptIncomeStatementFiscalYear", periodo},
                         {"nRptTrialBalances", periodo},
                         {"nRptMonthlyTracking", periodo},
                         {"nRptAnnualTracking", {}}};
  struct TUsuario {
    int Codigo;
    const char* Mostrar;
    std::string Esperado;   // "" = no user line
  };
  const TUsuario usuarios[] = {{2, "1", "Usuário: " + maria}, {77, "1", "Usuário: "}, {2, "0", ""}};
  for (const TCaso& c : casos)
    for (const TUsuario& u : usuarios) {
      SCOPED_TRACE(std::string(c.Modulo) + " user " + std::to_string(u.Codigo) + " switch " + u.Mostrar);
      TPrintRequest req = PrintRequest(c.Modulo, Db, MesclarParams(c.Params, {{"pDemonstrarUsuario", u.Mostrar}}));
      req.Usuario = u.Codigo;
      const TPrintResult r = PrintReport(req);
      ASSERT_FALSE(r.Log.Pages.empty());
      int linhas = 0;
      for (const TPrintPage& p : r.Log.Pages)
        for (const TPrintSection& s : p.Sections)
          for (const TPrintObject& o : s.Objects)
            if (o.Visible && o.Text.rfind("Usuário:", 0) == 0) {
              ++linhas;
              EXPECT_EQ(o.Text, u.Esperado) << o.Name;
            }
      if (u.Esperado.empty()) EXPECT_EQ(linhas, 0);
      else EXPECT_GT(linhas, 0);
    }
}
