// The ledger provider read whole (every row at once) past one block of the
// result table: each account's entries and running balance as the plain
// entries give them, and the same rows as read in blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/providers/consultacontactb.h"
#include "host/providers/dmpowerparam.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// "1.234,56D" / "1.234,56C" as signed cents (debit positive).
int64_t Centavos(const std::string& texto) {
  int64_t v = 0;
  for (char c : texto)
    if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
  return !texto.empty() && texto.back() == 'C' ? -v : v;
}

struct TConta {
  int64_t Lancamentos = 0;
  int64_t Movimento = 0;  // cents, debits less credits
};

std::vector<std::string> Linhas(TnCtbDPConsultaContaCtb& dm) {
  std::vector<std::string> v;
  TnClientDataSet* ds = dm.ClientDataSet();
  do {
    for (ds->First(); !ds->Eof(); ds->Next()) {
      std::string l;
      for (int i = 0; i < ds->FieldCount(); ++i) l += ds->Fields(i)->AsString() + "|";
      v.push_back(l);
    }
  } while (dm.ProximoBloco());
  return v;
}

// A one-company demo of `entries` entries at `path`, open as the providers'
// connection with no entry filter.
auto AbrirDemoDeUmaEmpresa(const std::string& path, int entries, int seed) {
  TDemoOptions o;
  o.Companies = 1;
  o.Entries = entries;
  o.Seed = seed;
  CopyDemoDatabase(path, o);
  auto conn = OpenConnection(path);
  nDMConexao::SetConnection(conn.get());
  Nctbsfuncoes_u::LimparFiltroLctoCtb();
  return conn;
}

}  // namespace

TEST(RazaoLidoInteiro, PassaDeUmBlocoDaTabelaComOsSaldosDosLancamentos) {
  TempDir dir;
  auto conn = AbrirDemoDeUmaEmpresa(dir / "razao.sqlite", 9000, 7);

  // Each account's entries of the period, by plain SQL over the entries.
  std::map<int64_t, TConta> esperado;
  auto q = conn->Query(
      "select CONTA, count(*), sum(V) from (select CONTACTBDEB as CONTA, cast(round(VALORLCTOCTB * 100) as integer) as V "
      "from LCTOCTB where CODIGOEMPRESA = 1 and CONTACTBDEB is not null and DATALCTOCTB between '2023-01-01' and "
      "'2024-12-31' union all select CONTACTBCRED, -cast(round(VALORLCTOCTB * 100) as integer) from LCTOCTB where "
      "CODIGOEMPRESA = 1 and CONTACTBCRED is not null and DATALCTOCTB between '2023-01-01' and '2024-12-31') "
      "group by CONTA",
      Variant());
  int64_t lados = 0;
  for (q->First(); !q->Eof(); q->Next()) {
    esperado[q->Fields(0)->AsLargeInt()] = {q->Fields(1)->AsLargeInt(), q->Fields(2)->AsLargeInt()};
    lados += q->Fields(1)->AsLargeInt();
  }
  ASSERT_GT(lados, int64_t(TnClientDataSet::kBulkBlockRows));

  std::vector<std::string> linhas[2];
  for (int k = 0; k < 2; ++k) {
    std::unique_ptr<TnDMPowerParam> p(Nutilform::CriarDMNovo("TnCtbDPConsultaContaCtb"));
    auto& dm = dynamic_cast<TnCtbDPConsultaContaCtb&>(*p);
    dm.Param("pCodigoEmpresa")->SetValue("1");
    dm.Param("pDataInicial")->SetValue("01/01/2023");
    dm.Param("pDataFinal")->SetValue("31/12/2024");
    dm.Param("pLinhasBloco")->SetValue(k == 0 ? "" : "1000");
    dm.Executar();
    if (k == 0) {
      // Read whole: one table of every row, each account's rows together.
      TnClientDataSet* ds = dm.ClientDataSet();
      ASSERT_GT(ds->RecordCount(), TnClientDataSet::kBulkBlockRows);
      std::map<int64_t, TConta> lido;
      std::map<int64_t, int64_t> inicio, fim;
      for (ds->First(); !ds->Eof(); ds->Next()) {
        const int64_t conta = ds->FieldByName("CONTACTB")->AsLargeInt();
        const int64_t saldo =
            Centavos(ds->FieldByName("VALORSALDODEB")->AsString() + ds->FieldByName("VALORSALDOCRED")->AsString());
        if (ds->FieldByName("DATALCTOCTB")->IsNull()) {
          EXPECT_EQ(inicio.count(conta), 0u) << conta;
          inicio[conta] = saldo;
        } else {
          ASSERT_EQ(inicio.count(conta), 1u) << "entry before its account's balance row: " << conta;
          ++lido[conta].Lancamentos;
        }
        fim[conta] = saldo;
      }
      for (auto& [conta, c] : lido) c.Movimento = fim[conta] - inicio[conta];
      for (const auto& [conta, c] : esperado) {
        EXPECT_EQ(lido[conta].Lancamentos, c.Lancamentos) << conta;
        EXPECT_EQ(lido[conta].Movimento, c.Movimento) << conta;
      }
      EXPECT_EQ(lido.size(), esperado.size());
    }
    linhas[k] = Linhas(dm);
  }
  EXPECT_EQ(linhas[0], linhas[1]);
  nDMConexao::SetConnection(nullptr);
}

// Each branch's ledger, for each order of the accounts, over the whole chart
// and over a part of it: the entries of that branch alone, each account's
// together in the asked order, each in date, key and side order, as plain
// SQL over the chart and the entries gives them.
TEST(RazaoLidoInteiro, EntradasDeCadaFilialNaOrdemDasContas) {
  TempDir dir;
  auto conn = AbrirDemoDeUmaEmpresa(dir / "razao.sqlite", 4000, 11);

  struct TContaPlano {
    int64_t Codigo;
    std::string Classif, Descr;
  };
  std::vector<TContaPlano> plano;
  auto p = conn->Query(
      "select CONTACTB, trim(CLASSIFCONTA), DESCRCONTA from PLANOESPEC where CODIGOEMPRESA = 1 and TIPOCONTA <> 1",
      Variant());
  for (p->First(); !p->Eof(); p->Next())
    plano.push_back({p->Fields(0)->AsLargeInt(), p->Fields(1)->AsString(), p->Fields(2)->AsString()});
  ASSERT_GT(plano.size(), 40u);

  struct TCaso {
    std::string Ordem, Contas, Estab;
  };
  const std::vector<TCaso> casos = {{"1", "", "1"}, {"2", "", "2"}, {"3", "", "3"}, {"1", "1102-1129;4302", "2"},
                                    {"3", "", ""}};
  for (const TCaso& c : casos) {
    SCOPED_TRACE("pOrdem " + c.Ordem + " pContaCtb " + c.Contas + " pCodigoEstab " + c.Estab);
    // The accounts in the asked order (a part: the codes of the interval;
    // the synthetic ones in it have their analytic accounts in it too).
    std::vector<TContaPlano> contas;
    for (const TContaPlano& k : plano)
      if (c.Contas.empty() || (k.Codigo >= 1102 && k.Codigo <= 1129) || k.Codigo == 4302) contas.push_back(k);
    std::sort(contas.begin(), contas.end(), [&](const TContaPlano& a, const TContaPlano& b) {
      if (c.Ordem == "2") return a.Codigo < b.Codigo;
      if (c.Ordem == "3") return std::tie(a.Descr, a.Classif, a.Codigo) < std::tie(b.Descr, b.Classif, b.Codigo);
      return std::tie(a.Classif, a.Codigo) < std::tie(b.Classif, b.Codigo);
    });
    // Each account's entries of the branch: key and side, in date, key and side order.
    std::vector<std::string> esperado;
    const std::string filial = c.Estab.empty() ? "" : " and CODIGOESTAB = " + c.Estab;
    for (const TContaPlano& k : contas) {
      const std::string conta = std::to_string(k.Codigo);
      auto q = conn->Query(
          "select CHAVELCTOCTB, LADO from (select DATALCTOCTB, CHAVELCTOCTB, 1 as LADO from LCTOCTB where CODIGOEMPRESA "
          "= 1 and CONTACTBDEB = " + conta + filial + " and DATALCTOCTB between '2024-01-01' and '2024-06-30' union all "
          "select DATALCTOCTB, CHAVELCTOCTB, 2 from LCTOCTB where CODIGOEMPRESA = 1 and CONTACTBCRED = " + conta +
          filial + " and DATALCTOCTB between '2024-01-01' and '2024-06-30') order by DATALCTOCTB, CHAVELCTOCTB, LADO",
          Variant());
      for (q->First(); !q->Eof(); q->Next())
        esperado.push_back(conta + " " + q->Fields(0)->AsString() + (q->Fields(1)->AsInteger() == 1 ? " D" : " C"));
    }
    ASSERT_GT(esperado.size(), 100u);

    std::unique_ptr<TnDMPowerParam> dp(Nutilform::CriarDMNovo("TnCtbDPConsultaContaCtb"));
    auto& dm = dynamic_cast<TnCtbDPConsultaContaCtb&>(*dp);
    dm.Param("pCodigoEmpresa")->SetValue("1");
    dm.Param("pDataInicial")->SetValue("01/01/2024");
    dm.Param("pDataFinal")->SetValue("30/06/2024");
    dm.Param("pOrdem")->SetValue(c.Ordem);
    dm.Param("pContaCtb")->SetValue(c.Contas);
    dm.Param("pCodigoEstab")->SetValue(c.Estab);
    dm.Param("pLinhasBloco")->SetValue("500");
    dm.Executar();
    std::vector<std::string> lido;
    TnClientDataSet* ds = dm.ClientDataSet();
    do {
      for (ds->First(); !ds->Eof(); ds->Next())
        if (!ds->FieldByName("DATALCTOCTB")->IsNull())
          lido.push_back(ds->FieldByName("CONTACTB")->AsString() + " " + ds->FieldByName("CHAVELCTOCTB")->AsString() +
                         (ds->FieldByName("VALORLCTODEB")->AsFloat() != 0 ? " D" : " C"));
    } while (dm.ProximoBloco());
    EXPECT_EQ(lido, esperado);
  }
  nDMConexao::SetConnection(nullptr);
}
