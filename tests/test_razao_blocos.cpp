// The ledger provider read whole (every row at once) past one block of the
// result table: each account's entries and running balance as the plain
// entries give them, and the same rows as read in blocks.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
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

}  // namespace

TEST(RazaoLidoInteiro, PassaDeUmBlocoDaTabelaComOsSaldosDosLancamentos) {
  TempDir dir;
  TDemoOptions o;
  o.Companies = 1;
  o.Entries = 9000;
  o.Seed = 7;
  CopyDemoDatabase(dir / "razao.sqlite", o);
  auto conn = OpenConnection(dir / "razao.sqlite");
  nDMConexao::SetConnection(conn.get());
  Nctbsfuncoes_u::LimparFiltroLctoCtb();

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
