// The triggers that keep SALDOCTB 'LN' and SALDOCTBMENSAL in step with
// LCTOCTB, and the set-based rebuild a bulk load ends with. The rules are in
// stored_sums.h; the SQL differs per engine only where the dialects do
// (SQLite trigger bodies and ISO-text dates, PostgreSQL trigger functions
// and DATE values), the arithmetic is the same.
#include "db/stored_sums.h"

#include <string>

#include "db/mgmt_sums.h"

#include "host/core/centavos.h"
#include "host/core/variant.h"
#include "host/data/connection.h"

namespace nrw {

namespace {

const char* const kSaldoKey = "CODIGOEMPRESA, CONTACTB, CODIGOESTAB, DATASALDO, TIPOLANCAMENTO";
const char* const kMensalKey = "CODIGOEMPRESA, MESSALDO, CONTACTB, CODIGOESTAB";

bool IsPostgres(TnConnection& conn) { return conn.Engine() == "postgresql"; }

// ---- SQLite ---------------------------------------------------------------

// The statements that add (sign "") or take away (sign "-") the row image
// `r` ("NEW" or "OLD") of an entry: both sides on the daily and the monthly
// sums, then the rows they leave at zero. SQLite keeps amounts as doubles:
// every sum is rounded back to cents so that adding and taking away the same
// amounts leaves exactly what was there.
std::string SQLiteApply(const std::string& r, const std::string& sign) {
  const std::string estab = "coalesce(" + r + ".CODIGOESTAB, 0)";
  const std::string dia = "date(" + r + ".DATALCTOCTB)";
  const std::string mes = "cast(strftime('%Y%m', " + r + ".DATALCTOCTB) as integer)";
  const std::string valor = sign + r + ".VALORLCTOCTB";
  // One row per side with an account; the monthly key in place of the day.
  auto lados = [&](const std::string& periodo) {
    return "select " + r + ".CODIGOEMPRESA as E, " + r + ".CONTACTBDEB as C, " + estab + " as B, " + periodo +
           " as P, " + valor + " as VD, 0 as VC union all select " + r + ".CODIGOEMPRESA, " + r + ".CONTACTBCRED, " + estab +
           ", " + periodo + ", 0, " + valor;
  };
  const std::string somar =
      " on conflict do update set VALORDEB = round(coalesce(VALORDEB, 0) + excluded.VALORDEB, 2), "
      "VALORCRED = round(coalesce(VALORCRED, 0) + excluded.VALORCRED, 2);\n";
  const std::string quando = " where C is not null and P is not null and coalesce(VD, 0) + coalesce(VC, 0) <> 0";
  const std::string contas = " in (" + r + ".CONTACTBDEB, " + r + ".CONTACTBCRED)";
  std::string s;
  s += "insert into SALDOCTB (" + std::string(kSaldoKey) + ", VALORDEB, VALORCRED) select E, C, B, P, 'LN', VD, VC from (" +
       lados(dia) + ")" + quando + somar;
  s += "insert into SALDOCTBMENSAL (" + std::string(kMensalKey) + ", VALORDEB, VALORCRED) select E, P, C, B, VD, VC from (" +
       lados(mes) + ")" + quando + somar;
  s += "delete from SALDOCTB where CODIGOEMPRESA = " + r + ".CODIGOEMPRESA and CONTACTB" + contas +
       " and CODIGOESTAB = " + estab + " and DATASALDO = " + dia +
       " and TIPOLANCAMENTO = 'LN' and coalesce(VALORDEB, 0) = 0 and coalesce(VALORCRED, 0) = 0;\n";
  s += "delete from SALDOCTBMENSAL where CODIGOEMPRESA = " + r + ".CODIGOEMPRESA and MESSALDO = " + mes +
       " and CONTACTB" + contas + " and CODIGOESTAB = " + estab +
       " and coalesce(VALORDEB, 0) = 0 and coalesce(VALORCRED, 0) = 0;\n";
  return s;
}

// The statement that counts (sign "") or uncounts (sign "-") the row image
// `r` in its company's totals (SALDOCTBTOTAL): one entry, and each side's
// amount where that side reaches the stored rows (by the rules above).
std::string SQLiteTotal(const std::string& r, const std::string& sign) {
  auto lado = [&](const char* coluna) {
    return "case when " + r + "." + coluna + " is not null and date(" + r + ".DATALCTOCTB) is not null then " + sign +
           "coalesce(" + r + ".VALORLCTOCTB, 0) else 0 end";
  };
  return "insert into SALDOCTBTOTAL (CODIGOEMPRESA, QTDELCTOCTB, VALORDEB, VALORCRED) select " + r + ".CODIGOEMPRESA, " +
         sign + "1, " + lado("CONTACTBDEB") + ", " + lado("CONTACTBCRED") +
         " where true on conflict do update set QTDELCTOCTB = coalesce(QTDELCTOCTB, 0) + excluded.QTDELCTOCTB, "
         "VALORDEB = round(coalesce(VALORDEB, 0) + excluded.VALORDEB, 2), "
         "VALORCRED = round(coalesce(VALORCRED, 0) + excluded.VALORCRED, 2);\n";
}

// The columns whose change moves an entry's amounts between stored rows.
const char* const kColunasSomadas =
    "CODIGOEMPRESA, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB";

// The statement that moves the totals the stored rows hold (SALDOCTBTOTAL
// columns `deb` and `cred`) by a row image `r` of SALDOCTB or SALDOCTBMENSAL
// taken away (sign "-") or added (sign ""); `quando` limits the images
// counted (the daily table holds other kinds than 'LN').
std::string SQLiteHeld(const std::string& r, const std::string& sign, const std::string& deb, const std::string& cred,
                       const std::string& quando) {
  return "insert into SALDOCTBTOTAL (CODIGOEMPRESA, " + deb + ", " + cred + ") select " + r + ".CODIGOEMPRESA, " + sign +
         "coalesce(" + r + ".VALORDEB, 0), " + sign + "coalesce(" + r + ".VALORCRED, 0) where " + quando +
         " on conflict do update set " + deb + " = round(coalesce(" + deb + ", 0) + excluded." + deb + ", 2), " + cred +
         " = round(coalesce(" + cred + ", 0) + excluded." + cred + ", 2);\n";
}

// Triggers on a table of stored sums that keep in SALDOCTBTOTAL the totals
// its rows hold: every row written by the triggers on the entries, by a
// rebuild's successor or by hand moves them, so that a reader compares one
// row instead of summing the table.
std::string SQLiteHeldTriggers(const std::string& tabela, const std::string& sufixo, const std::string& quandoNew,
                               const std::string& quandoOld) {
  const std::string deb = "VALORDEB" + sufixo, cred = "VALORCRED" + sufixo;
  const std::string nome = "TR_" + tabela + "_TOTAL";
  return "create trigger " + nome + "_I after insert on " + tabela + " begin\n" +
         SQLiteHeld("NEW", "", deb, cred, quandoNew) + "end;\ncreate trigger " + nome + "_D after delete on " + tabela +
         " begin\n" + SQLiteHeld("OLD", "-", deb, cred, quandoOld) + "end;\ncreate trigger " + nome + "_U after update on " +
         tabela + " begin\n" + SQLiteHeld("OLD", "-", deb, cred, quandoOld) + SQLiteHeld("NEW", "", deb, cred, quandoNew) +
         "end;\n";
}

void CreateSQLite(TnConnection& conn) {
  conn.ExecuteScript(SQLiteHeldTriggers("SALDOCTB", "DIA", "NEW.TIPOLANCAMENTO = 'LN'", "OLD.TIPOLANCAMENTO = 'LN'") +
                     SQLiteHeldTriggers("SALDOCTBMENSAL", "MES", "true", "true"));
  conn.ExecuteScript("create trigger TR_LCTOCTB_SOMAS_I after insert on LCTOCTB begin\n" + SQLiteTotal("NEW", "") +
                     SQLiteApply("NEW", "") +
                     "end;\n"
                     "create trigger TR_LCTOCTB_SOMAS_D after delete on LCTOCTB begin\n" +
                     SQLiteTotal("OLD", "-") + SQLiteApply("OLD", "-") +
                     "end;\n"
                     "create trigger TR_LCTOCTB_SOMAS_U after update of " +
                     kColunasSomadas + " on LCTOCTB begin\n" + SQLiteTotal("OLD", "-") + SQLiteTotal("NEW", "") +
                     SQLiteApply("OLD", "-") + SQLiteApply("NEW", "") + "end;\n");
}

// ---- PostgreSQL -----------------------------------------------------------

// NRW_SOMAR_LCTO adds one side of an entry to its daily and monthly rows;
// the trigger function calls it for each side of the old and the new image,
// the lower account first so that concurrent writers lock rows in one order.
const char* const kPostgresFunctions = R"SQL(
create or replace function NRW_SOMAR_LCTO(pEmpresa integer, pConta integer, pEstab integer, pData date,
                                          pDeb numeric, pCred numeric) returns void as $f$
declare
  vEstab integer := coalesce(pEstab, 0);
  vMes integer;
begin
  if pConta is null or pData is null or coalesce(pDeb, 0) + coalesce(pCred, 0) = 0 then
    return;
  end if;
  vMes := extract(year from pData)::integer * 100 + extract(month from pData)::integer;
  insert into SALDOCTB as S (CODIGOEMPRESA, CONTACTB, CODIGOESTAB, DATASALDO, TIPOLANCAMENTO, VALORDEB, VALORCRED)
    values (pEmpresa, pConta, vEstab, pData, 'LN', coalesce(pDeb, 0), coalesce(pCred, 0))
    on conflict (CODIGOEMPRESA, CONTACTB, CODIGOESTAB, DATASALDO, TIPOLANCAMENTO) do update
      set VALORDEB = coalesce(S.VALORDEB, 0) + excluded.VALORDEB, VALORCRED = coalesce(S.VALORCRED, 0) + excluded.VALORCRED;
  delete from SALDOCTB where CODIGOEMPRESA = pEmpresa and CONTACTB = pConta and CODIGOESTAB = vEstab
    and DATASALDO = pData and TIPOLANCAMENTO = 'LN' and coalesce(VALORDEB, 0) = 0 and coalesce(VALORCRED, 0) = 0;
  insert into SALDOCTBMENSAL as M (CODIGOEMPRESA, MESSALDO, CONTACTB, CODIGOESTAB, VALORDEB, VALORCRED)
    values (pEmpresa, vMes, pConta, vEstab, coalesce(pDeb, 0), coalesce(pCred, 0))
    on conflict (CODIGOEMPRESA, MESSALDO, CONTACTB, CODIGOESTAB) do update
      set VALORDEB = coalesce(M.VALORDEB, 0) + excluded.VALORDEB, VALORCRED = coalesce(M.VALORCRED, 0) + excluded.VALORCRED;
  delete from SALDOCTBMENSAL where CODIGOEMPRESA = pEmpresa and MESSALDO = vMes and CONTACTB = pConta
    and CODIGOESTAB = vEstab and coalesce(VALORDEB, 0) = 0 and coalesce(VALORCRED, 0) = 0;
end
$f$ language plpgsql;

create or replace function NRW_CONTAR_LCTO(pEmpresa integer, pSinal integer, pContaDeb integer, pContaCred integer,
                                           pData date, pValor numeric) returns void as $f$
begin
  insert into SALDOCTBTOTAL as T (CODIGOEMPRESA, QTDELCTOCTB, VALORDEB, VALORCRED)
    values (pEmpresa, pSinal,
            case when pContaDeb is not null and pData is not null then pSinal * coalesce(pValor, 0) else 0 end,
            case when pContaCred is not null and pData is not null then pSinal * coalesce(pValor, 0) else 0 end)
    on conflict (CODIGOEMPRESA) do update
      set QTDELCTOCTB = coalesce(T.QTDELCTOCTB, 0) + excluded.QTDELCTOCTB,
          VALORDEB = coalesce(T.VALORDEB, 0) + excluded.VALORDEB, VALORCRED = coalesce(T.VALORCRED, 0) + excluded.VALORCRED;
end
$f$ language plpgsql;

-- The totals a table of stored sums holds (the daily 'LN' rows in the ..DIA
-- columns, the monthly rows in the ..MES ones), moved by every row written,
-- by the functions above or by hand.
create or replace function NRW_MOVER_TOTAL(pEmpresa integer, pDebDia numeric, pCredDia numeric, pDebMes numeric,
                                           pCredMes numeric) returns void as $f$
begin
  insert into SALDOCTBTOTAL as T (CODIGOEMPRESA, VALORDEBDIA, VALORCREDDIA, VALORDEBMES, VALORCREDMES)
    values (pEmpresa, pDebDia, pCredDia, pDebMes, pCredMes)
    on conflict (CODIGOEMPRESA) do update
      set VALORDEBDIA = coalesce(T.VALORDEBDIA, 0) + excluded.VALORDEBDIA,
          VALORCREDDIA = coalesce(T.VALORCREDDIA, 0) + excluded.VALORCREDDIA,
          VALORDEBMES = coalesce(T.VALORDEBMES, 0) + excluded.VALORDEBMES,
          VALORCREDMES = coalesce(T.VALORCREDMES, 0) + excluded.VALORCREDMES;
end
$f$ language plpgsql;

create or replace function NRW_SALDOCTB_TOTAL() returns trigger as $f$
begin
  if TG_OP <> 'INSERT' and OLD.TIPOLANCAMENTO = 'LN' then
    perform NRW_MOVER_TOTAL(OLD.CODIGOEMPRESA, -coalesce(OLD.VALORDEB, 0), -coalesce(OLD.VALORCRED, 0), 0, 0);
  end if;
  if TG_OP <> 'DELETE' and NEW.TIPOLANCAMENTO = 'LN' then
    perform NRW_MOVER_TOTAL(NEW.CODIGOEMPRESA, coalesce(NEW.VALORDEB, 0), coalesce(NEW.VALORCRED, 0), 0, 0);
  end if;
  return null;
end
$f$ language plpgsql;

create or replace function NRW_SALDOCTBMENSAL_TOTAL() returns trigger as $f$
begin
  if TG_OP <> 'INSERT' then
    perform NRW_MOVER_TOTAL(OLD.CODIGOEMPRESA, 0, 0, -coalesce(OLD.VALORDEB, 0), -coalesce(OLD.VALORCRED, 0));
  end if;
  if TG_OP <> 'DELETE' then
    perform NRW_MOVER_TOTAL(NEW.CODIGOEMPRESA, 0, 0, coalesce(NEW.VALORDEB, 0), coalesce(NEW.VALORCRED, 0));
  end if;
  return null;
end
$f$ language plpgsql;

create or replace function NRW_LCTOCTB_SOMAS() returns trigger as $f$
begin
  -- The company's totals first (the lower company first when an update
  -- moves the entry): writers of one company take that row before any
  -- stored row, so they never wait for each other in a cycle.
  if TG_OP = 'DELETE' then
    perform NRW_CONTAR_LCTO(OLD.CODIGOEMPRESA, -1, OLD.CONTACTBDEB, OLD.CONTACTBCRED, OLD.DATALCTOCTB, OLD.VALORLCTOCTB);
  elsif TG_OP = 'INSERT' then
    perform NRW_CONTAR_LCTO(NEW.CODIGOEMPRESA, 1, NEW.CONTACTBDEB, NEW.CONTACTBCRED, NEW.DATALCTOCTB, NEW.VALORLCTOCTB);
  elsif OLD.CODIGOEMPRESA <= NEW.CODIGOEMPRESA then
    perform NRW_CONTAR_LCTO(OLD.CODIGOEMPRESA, -1, OLD.CONTACTBDEB, OLD.CONTACTBCRED, OLD.DATALCTOCTB, OLD.VALORLCTOCTB);
    perform NRW_CONTAR_LCTO(NEW.CODIGOEMPRESA, 1, NEW.CONTACTBDEB, NEW.CONTACTBCRED, NEW.DATALCTOCTB, NEW.VALORLCTOCTB);
  else
    perform NRW_CONTAR_LCTO(NEW.CODIGOEMPRESA, 1, NEW.CONTACTBDEB, NEW.CONTACTBCRED, NEW.DATALCTOCTB, NEW.VALORLCTOCTB);
    perform NRW_CONTAR_LCTO(OLD.CODIGOEMPRESA, -1, OLD.CONTACTBDEB, OLD.CONTACTBCRED, OLD.DATALCTOCTB, OLD.VALORLCTOCTB);
  end if;
  if TG_OP <> 'INSERT' then
    if coalesce(OLD.CONTACTBDEB, 0) <= coalesce(OLD.CONTACTBCRED, 0) then
      perform NRW_SOMAR_LCTO(OLD.CODIGOEMPRESA, OLD.CONTACTBDEB, OLD.CODIGOESTAB, OLD.DATALCTOCTB, -OLD.VALORLCTOCTB, 0);
      perform NRW_SOMAR_LCTO(OLD.CODIGOEMPRESA, OLD.CONTACTBCRED, OLD.CODIGOESTAB, OLD.DATALCTOCTB, 0, -OLD.VALORLCTOCTB);
    else
      perform NRW_SOMAR_LCTO(OLD.CODIGOEMPRESA, OLD.CONTACTBCRED, OLD.CODIGOESTAB, OLD.DATALCTOCTB, 0, -OLD.VALORLCTOCTB);
      perform NRW_SOMAR_LCTO(OLD.CODIGOEMPRESA, OLD.CONTACTBDEB, OLD.CODIGOESTAB, OLD.DATALCTOCTB, -OLD.VALORLCTOCTB, 0);
    end if;
  end if;
  if TG_OP <> 'DELETE' then
    if coalesce(NEW.CONTACTBDEB, 0) <= coalesce(NEW.CONTACTBCRED, 0) then
      perform NRW_SOMAR_LCTO(NEW.CODIGOEMPRESA, NEW.CONTACTBDEB, NEW.CODIGOESTAB, NEW.DATALCTOCTB, NEW.VALORLCTOCTB, 0);
      perform NRW_SOMAR_LCTO(NEW.CODIGOEMPRESA, NEW.CONTACTBCRED, NEW.CODIGOESTAB, NEW.DATALCTOCTB, 0, NEW.VALORLCTOCTB);
    else
      perform NRW_SOMAR_LCTO(NEW.CODIGOEMPRESA, NEW.CONTACTBCRED, NEW.CODIGOESTAB, NEW.DATALCTOCTB, 0, NEW.VALORLCTOCTB);
      perform NRW_SOMAR_LCTO(NEW.CODIGOEMPRESA, NEW.CONTACTBDEB, NEW.CODIGOESTAB, NEW.DATALCTOCTB, NEW.VALORLCTOCTB, 0);
    end if;
  end if;
  return null;
end
$f$ language plpgsql
)SQL";

void CreatePostgres(TnConnection& conn) {
  conn.ExecuteScript(kPostgresFunctions);
  conn.ExecuteScript(
      std::string("drop trigger if exists TR_LCTOCTB_SOMAS on LCTOCTB;\n"
                  "create trigger TR_LCTOCTB_SOMAS after insert or delete or update of ") +
      kColunasSomadas +
      " on LCTOCTB for each row execute function NRW_LCTOCTB_SOMAS();\n"
      "drop trigger if exists TR_SALDOCTB_TOTAL on SALDOCTB;\n"
      "create trigger TR_SALDOCTB_TOTAL after insert or delete or update on SALDOCTB "
      "for each row execute function NRW_SALDOCTB_TOTAL();\n"
      "drop trigger if exists TR_SALDOCTBMENSAL_TOTAL on SALDOCTBMENSAL;\n"
      "create trigger TR_SALDOCTBMENSAL_TOTAL after insert or delete or update on SALDOCTBMENSAL "
      "for each row execute function NRW_SALDOCTBMENSAL_TOTAL()");
}

// Creates every trigger: the entries', the stored tables' totals and the
// management parts'.
void CreateTriggers(TnConnection& conn) {
  if (IsPostgres(conn)) {
    CreatePostgres(conn);
  } else {
    DropStoredSumTriggers(conn);
    CreateSQLite(conn);
  }
  // The management parts' monthly sums go with the entries' sums.
  CreateMgmtSumTriggers(conn);
}

// Adds the columns of the held totals to a SALDOCTBTOTAL made before them.
void AddHeldTotalColumns(TnConnection& conn) {
  const std::string sql =
      IsPostgres(conn) ? "select 1 from information_schema.columns where table_schema = current_schema() and "
                         "table_name = 'saldoctbtotal' and column_name = 'valordebdia'"
                       : "select 1 from pragma_table_info('SALDOCTBTOTAL') where upper(name) = 'VALORDEBDIA'";
  if (!conn.Query(sql, Variant())->IsEmpty()) return;
  for (const char* c : {"VALORDEBDIA", "VALORCREDDIA", "VALORDEBMES", "VALORCREDMES"})
    conn.ExecuteScript(std::string("alter table SALDOCTBTOTAL add column ") + c + " numeric(18,2)");
}

}  // namespace

void CreateStoredSumTriggers(TnConnection& conn) {
  // Entries written while there were no triggers are in no sum: the sums
  // start again from the entries as they stand.
  RebuildStoredSums(conn);
}

void DropStoredSumTriggers(TnConnection& conn) {
  DropMgmtSumTriggers(conn);
  if (IsPostgres(conn)) {
    // The trigger goes with its table; the functions may outlive it.
    if (conn.TableExists("LCTOCTB")) conn.ExecuteScript("drop trigger if exists TR_LCTOCTB_SOMAS on LCTOCTB");
    if (conn.TableExists("SALDOCTB")) conn.ExecuteScript("drop trigger if exists TR_SALDOCTB_TOTAL on SALDOCTB");
    if (conn.TableExists("SALDOCTBMENSAL"))
      conn.ExecuteScript("drop trigger if exists TR_SALDOCTBMENSAL_TOTAL on SALDOCTBMENSAL");
    conn.ExecuteScript(
        "drop function if exists NRW_LCTOCTB_SOMAS();"
        "drop function if exists NRW_SALDOCTB_TOTAL(); drop function if exists NRW_SALDOCTBMENSAL_TOTAL();"
        "drop function if exists NRW_MOVER_TOTAL(integer, numeric, numeric, numeric, numeric);"
        "drop function if exists NRW_CONTAR_LCTO(integer, integer, integer, integer, date, numeric);"
        "drop function if exists NRW_SOMAR_LCTO(integer, integer, integer, date, numeric, numeric)");
  } else {
    conn.ExecuteScript(
        "drop trigger if exists TR_LCTOCTB_SOMAS_I; drop trigger if exists TR_LCTOCTB_SOMAS_D;"
        "drop trigger if exists TR_LCTOCTB_SOMAS_U; drop trigger if exists TR_SALDOCTB_TOTAL_I;"
        "drop trigger if exists TR_SALDOCTB_TOTAL_D; drop trigger if exists TR_SALDOCTB_TOTAL_U;"
        "drop trigger if exists TR_SALDOCTBMENSAL_TOTAL_I; drop trigger if exists TR_SALDOCTBMENSAL_TOTAL_D;"
        "drop trigger if exists TR_SALDOCTBMENSAL_TOTAL_U;");
  }
}

bool HasStoredSumTriggers(TnConnection& conn) {
  const std::string sql = IsPostgres(conn)
                              ? "select 1 from pg_trigger T join pg_class C on C.oid = T.tgrelid "
                                "where lower(T.tgname) = 'tr_lctoctb_somas' and C.relname = 'lctoctb' "
                                "and pg_table_is_visible(C.oid)"
                              : "select 1 from sqlite_master where type = 'trigger' and name = 'TR_LCTOCTB_SOMAS_I'";
  return !conn.Query(sql, Variant())->IsEmpty();
}

void RebuildStoredSums(TnConnection& conn) {
  // Without triggers while the rows are made (no trigger per row), with
  // every trigger after.
  DropStoredSumTriggers(conn);
  AddHeldTotalColumns(conn);
  RebuildMgmtSums(conn);
  const bool pg = IsPostgres(conn);
  // SQLite keeps dates as ISO text: date() cuts a time of day off; the month
  // is read from the text. PostgreSQL has DATE values.
  const std::string dia = pg ? "L.DATALCTOCTB" : "date(L.DATALCTOCTB)";
  const std::string mes = pg ? "extract(year from S.DATASALDO)::integer * 100 + extract(month from S.DATASALDO)::integer"
                             : "cast(strftime('%Y%m', S.DATASALDO) as integer)";
  const std::string lado = "from LCTOCTB L where L.DATALCTOCTB is not null and L.VALORLCTOCTB <> 0 and L.";
  // Each entry's amount as PostgreSQL would have stored it.
  const std::string valor = SqlValorNaEscala(conn.Engine(), "L.VALORLCTOCTB");
  conn.Execute("delete from SALDOCTB where TIPOLANCAMENTO = 'LN'", Variant());
  conn.Execute("delete from SALDOCTBMENSAL", Variant());
  conn.Execute("delete from SALDOCTBTOTAL", Variant());
  const std::string comData = pg ? "L.DATALCTOCTB is not null" : "date(L.DATALCTOCTB) is not null";
  auto totalLado = [&](const char* conta) {
    return "round(sum(case when L." + std::string(conta) + " is not null and " + comData +
           " then coalesce(" + valor + ", 0) else 0 end), 2)";
  };
  conn.Execute("insert into SALDOCTBTOTAL (CODIGOEMPRESA, QTDELCTOCTB, VALORDEB, VALORCRED) select L.CODIGOEMPRESA, "
               "count(*), " + totalLado("CONTACTBDEB") + ", " + totalLado("CONTACTBCRED") +
                   " from LCTOCTB L group by L.CODIGOEMPRESA",
               Variant());
  conn.Execute("insert into SALDOCTB (" + std::string(kSaldoKey) +
                   ", VALORDEB, VALORCRED) "
                   "select E, C, B, D, 'LN', round(sum(VD), 2), round(sum(VC), 2) from ("
                   "select L.CODIGOEMPRESA as E, L.CONTACTBDEB as C, coalesce(L.CODIGOESTAB, 0) as B, " +
                   dia + " as D, " + valor + " as VD, 0 as VC " + lado +
                   "CONTACTBDEB is not null "
                   "union all select L.CODIGOEMPRESA, L.CONTACTBCRED, coalesce(L.CODIGOESTAB, 0), " +
                   dia + ", 0, " + valor + " " + lado +
                   "CONTACTBCRED is not null) X "
                   "group by E, C, B, D having round(sum(VD), 2) <> 0 or round(sum(VC), 2) <> 0",
               Variant());
  conn.Execute("insert into SALDOCTBMENSAL (" + std::string(kMensalKey) +
                   ", VALORDEB, VALORCRED) "
                   "select S.CODIGOEMPRESA, " + mes + ", S.CONTACTB, S.CODIGOESTAB, round(sum(S.VALORDEB), 2), "
                   "round(sum(S.VALORCRED), 2) from SALDOCTB S where S.TIPOLANCAMENTO = 'LN' "
                   "group by S.CODIGOEMPRESA, " + mes + ", S.CONTACTB, S.CODIGOESTAB "
                   "having round(sum(S.VALORDEB), 2) <> 0 or round(sum(S.VALORCRED), 2) <> 0",
               Variant());
  // What the rows just made hold, per company: the totals their triggers
  // go on moving.
  auto soma = [](const char* col, const char* tabela, const char* cond) {
    return "coalesce((select round(sum(S." + std::string(col) + "), 2) from " + tabela +
           " S where S.CODIGOEMPRESA = SALDOCTBTOTAL.CODIGOEMPRESA" + cond + "), 0)";
  };
  conn.Execute("update SALDOCTBTOTAL set VALORDEBDIA = " + soma("VALORDEB", "SALDOCTB", " and S.TIPOLANCAMENTO = 'LN'") +
                   ", VALORCREDDIA = " + soma("VALORCRED", "SALDOCTB", " and S.TIPOLANCAMENTO = 'LN'") +
                   ", VALORDEBMES = " + soma("VALORDEB", "SALDOCTBMENSAL", "") +
                   ", VALORCREDMES = " + soma("VALORCRED", "SALDOCTBMENSAL", ""),
               Variant());
  CreateTriggers(conn);
}

void BulkLoad(TnConnection& conn, const std::function<void()>& load) {
  conn.BeginTransaction();
  try {
    DropStoredSumTriggers(conn);
    load();
    RebuildStoredSums(conn);
    conn.Commit();
  } catch (...) {
    try {
      conn.Rollback();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace nrw
