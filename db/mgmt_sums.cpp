// The triggers that keep SALDOGERMENSAL in step with LCTOGER and LCTOCTB,
// and the set-based rebuild a bulk load ends with. The rules are in
// mgmt_sums.h; the SQL differs per engine only where the dialects do.
#include "db/mgmt_sums.h"

#include <string>

#include "host/core/centavos.h"
#include "host/core/variant.h"
#include "host/data/connection.h"

namespace nrw {

namespace {

// The PostgreSQL function bodies spell this name out as a literal, so a rename has to be made
// there as well as here.
const char* const kTabela = "SALDOGERMENSAL";
// The inserts in the builders below give their values by position in this order: the five key
// columns first, then debit, credit and number of parts.
const char* const kColunas =
    "CODIGOEMPRESA, MESSALDO, CONTACTB, CODIGOCENTROCUSTO, CODIGOESTAB, VALORDEB, VALORCRED, QTDELCTOGER";
// Serves as the conflict target of the PostgreSQL upserts, which needs a unique index or
// constraint over exactly these five columns. The SQLite upsert names no target and reacts to
// whichever uniqueness rule is hit.
const char* const kChave = "CODIGOEMPRESA, MESSALDO, CONTACTB, CODIGOCENTROCUSTO, CODIGOESTAB";
// The columns of a part whose change moves its amounts between rows.
const char* const kColunasParte =
    "CODIGOEMPRESA, CHAVELCTOCTB, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB, VALORLCTOGER";
// The columns of an entry that give its parts their branch.
const char* const kColunasLcto = "CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB";

// Every engine name other than this one takes the SQLite path when triggers are created or dropped
// and when the sums are rebuilt.
bool IsPostgres(TnConnection& conn) { return conn.Engine() == "postgresql"; }

// The debit and credit amounts of a part (alias or row image `g`); `valor`
// the amount's SQL when not the column as stored.
std::string Debito(const std::string& g, const std::string& valor = "") {
  // With NATURLCTOCTB 1 and an amount of 150.00, this yields 150.00 and Credito yields 0. A null
  // amount counts as 0, yet the part still adds 1 to QTDELCTOGER.
  return "(case when " + g + ".NATURLCTOCTB = 1 then coalesce(" + (valor.empty() ? g + ".VALORLCTOGER" : valor) +
         ", 0) else 0 end)";
}
// The exact complement of Debito: the test is again for 1, so any other value, null included,
// falls to the credit side and each amount lands on one side only.
std::string Credito(const std::string& g, const std::string& valor = "") {
  return "(case when " + g + ".NATURLCTOCTB = 1 then 0 else coalesce(" + (valor.empty() ? g + ".VALORLCTOGER" : valor) +
         ", 0) end)";
}
// The month (year * 100 + month) of a date column; null for a date SQLite
// cannot read.
std::string Mes(bool pg, const std::string& data) {
  // Both forms give the same integer, so 2024-03-15 becomes 202403 on either engine.
  return pg ? "(extract(year from " + data + ")::integer * 100 + extract(month from " + data + ")::integer)"
            : "cast(strftime('%Y%m', " + data + ") as integer)";
}

// ---- SQLite ---------------------------------------------------------------

// Sums rounded back to cents, so that adding and taking away the same
// amounts leaves exactly what was there.
const char* const kSomarSQLite =
    " on conflict do update set VALORDEB = round(coalesce(VALORDEB, 0) + excluded.VALORDEB, 2), "
    "VALORCRED = round(coalesce(VALORCRED, 0) + excluded.VALORCRED, 2), "
    "QTDELCTOGER = coalesce(QTDELCTOGER, 0) + excluded.QTDELCTOGER;\n";

// Adds (sign "") or takes away (sign "-") the row image `r` of a part.
std::string SQLiteParte(const std::string& r, const std::string& sign) {
  // Used both in the upsert and in the delete that follows, so both address the same month row.
  const std::string mes = Mes(false, r + ".DATALCTOCTB");
  // The two coalesces tell two cases apart: the inner one gives 0 for an entry without a branch,
  // the outer one -1 when no entry with that key exists. Parts written before their entry
  // therefore gather at -1 until the entry's insert trigger moves them.
  const std::string estab = "coalesce((select coalesce(L.CODIGOESTAB, 0) from LCTOCTB L where L.CODIGOEMPRESA = " + r +
                            ".CODIGOEMPRESA and L.CHAVELCTOCTB = " + r + ".CHAVELCTOCTB), -1)";
  // The inner select names the computed values so that the outer where can skip parts lacking an
  // account, a cost centre or a readable date. That where must also stay for the syntax: in
  // SQLite, an upsert fed by a select without one can have its "on" read as a join condition.
  // Example: a debit part of 150.00 dated 2024-03-15, whose entry has no branch, adds 150.00, 0
  // and 1 to month 202403, branch 0; with sign "-" the same image adds -150.00, 0 and -1.
  std::string s = "insert into " + std::string(kTabela) + " (" + kColunas + ") select E, P, C, CC, B, VD, VC, N from (select " +
                  r + ".CODIGOEMPRESA as E, " + mes + " as P, " + r + ".CONTACTB as C, " + r +
                  ".CODIGOCENTROCUSTO as CC, " + estab + " as B, " + sign + Debito(r) + " as VD, " + sign + Credito(r) +
                  " as VC, " + sign + "1 as N) where C is not null and CC is not null and P is not null" + kSomarSQLite;
  // Runs after the subtraction, because it looks at the count just reduced. The count decides, not
  // the amounts: a row whose parts are all worth zero still stands for existing parts and stays.
  if (sign == "-")
    s += "delete from " + std::string(kTabela) + " where CODIGOEMPRESA = " + r + ".CODIGOEMPRESA and MESSALDO = " + mes +
         " and CONTACTB = " + r + ".CONTACTB and CODIGOCENTROCUSTO = " + r + ".CODIGOCENTROCUSTO and CODIGOESTAB = " +
         estab + " and coalesce(QTDELCTOGER, 0) <= 0;\n";
  return s;
}

// Moves the sums of the parts of entry (`empresa`, `chave`) from branch
// `de` to branch `para`, then removes the rows left without parts at `de`.
std::string SQLiteMover(const std::string& empresa, const std::string& chave, const std::string& de,
                        const std::string& para) {
  // The entry's parts as they stand now; the final delete uses them to limit itself to months,
  // accounts and centres this entry touches.
  const std::string partes = " from LCTOGER G where G.CODIGOEMPRESA = " + empresa + " and G.CHAVELCTOCTB = " + chave;
  // Each part is paired with the two rows of D, (de, -1) and (para, 1), so one grouped insert does
  // both the subtraction and the addition. Two debit parts of 100.00 and 50.00 on the same month,
  // account and centre, moved from -1 to 3, give -150.00 with count -2 at branch -1 and 150.00
  // with count 2 at branch 3. The where on P also keeps the upsert's "on" from being read as a
  // join condition.
  return "insert into " + std::string(kTabela) + " (" + kColunas +
         ") select E, P, C, CC, B, round(sum(VD), 2), round(sum(VC), 2), sum(N) from (select G.CODIGOEMPRESA as E, " +
         Mes(false, "G.DATALCTOCTB") + " as P, G.CONTACTB as C, G.CODIGOCENTROCUSTO as CC, D.B as B, D.S * " + Debito("G") +
         " as VD, D.S * " + Credito("G") + " as VC, D.S as N from LCTOGER G, (select " + de +
         " as B, -1 as S union all select " + para + ", 1) D where G.CODIGOEMPRESA = " + empresa +
         " and G.CHAVELCTOCTB = " + chave +
         " and G.CONTACTB is not null and G.CODIGOCENTROCUSTO is not null) X where P is not null "
         "group by E, P, C, CC, B" + kSomarSQLite + "delete from " + kTabela + " where CODIGOEMPRESA = " + empresa +
         " and CODIGOESTAB = " + de +
         " and coalesce(QTDELCTOGER, 0) <= 0 and (MESSALDO, CONTACTB, CODIGOCENTROCUSTO) in (select " +
         Mes(false, "G.DATALCTOCTB") + ", G.CONTACTB, G.CODIGOCENTROCUSTO" + partes + ");\n";
}

// Three triggers follow the parts and three follow the entries. Either side may be written or
// deleted first: when an entry goes before its parts, their sums return to -1, which is where the
// part's own delete trigger then looks for them.
void CreateSQLite(TnConnection& conn) {
  // Since null becomes 0 here, neither side can be null, and the plain <> in the update trigger's
  // condition is enough; the key columns there need the null-aware "is not".
  const std::string velho = "coalesce(OLD.CODIGOESTAB, 0)", novo = "coalesce(NEW.CODIGOESTAB, 0)";
  // In the entry's update trigger the order of the two moves matters. A change from branch 1 to 2
  // goes 1 to -1, then -1 to 2. The other way round, the first move would drive the -1 row to a
  // negative count and delete it, and the second would then leave the amounts stranded at -1.
  conn.ExecuteScript(
      "create trigger TR_LCTOGER_SOMAS_I after insert on LCTOGER begin\n" + SQLiteParte("NEW", "") +
      "end;\n"
      "create trigger TR_LCTOGER_SOMAS_D after delete on LCTOGER begin\n" + SQLiteParte("OLD", "-") +
      "end;\n"
      "create trigger TR_LCTOGER_SOMAS_U after update of " + kColunasParte + " on LCTOGER begin\n" +
      SQLiteParte("OLD", "-") + SQLiteParte("NEW", "") +
      "end;\n"
      "create trigger TR_LCTOCTB_SOMASGER_I after insert on LCTOCTB begin\n" +
      SQLiteMover("NEW.CODIGOEMPRESA", "NEW.CHAVELCTOCTB", "-1", novo) +
      "end;\n"
      "create trigger TR_LCTOCTB_SOMASGER_D after delete on LCTOCTB begin\n" +
      SQLiteMover("OLD.CODIGOEMPRESA", "OLD.CHAVELCTOCTB", velho, "-1") +
      "end;\n"
      "create trigger TR_LCTOCTB_SOMASGER_U after update of " + kColunasLcto +
      " on LCTOCTB when OLD.CODIGOEMPRESA is not NEW.CODIGOEMPRESA or OLD.CHAVELCTOCTB is not NEW.CHAVELCTOCTB or " +
      velho + " <> " + novo + " begin\n" + SQLiteMover("OLD.CODIGOEMPRESA", "OLD.CHAVELCTOCTB", velho, "-1") +
      SQLiteMover("NEW.CODIGOEMPRESA", "NEW.CHAVELCTOCTB", "-1", novo) + "end;\n");
}

// DropMgmtSumTriggers works from this list. A trigger added to CreateSQLite must be named here
// too, or the next creation fails because the trigger already exists.
const char* const kTriggersSQLite[] = {"TR_LCTOGER_SOMAS_I",    "TR_LCTOGER_SOMAS_D",    "TR_LCTOGER_SOMAS_U",
                                       "TR_LCTOCTB_SOMASGER_I", "TR_LCTOCTB_SOMASGER_D", "TR_LCTOCTB_SOMASGER_U"};

// ---- PostgreSQL -----------------------------------------------------------

// NRW_SOMAR_LCTOGER adds (pSinal 1) or takes away (-1) one part;
// NRW_MOVER_LCTOGER moves the sums of an entry's parts between branches.
// Both first lock the entry's (company, key) for the transaction: a part
// and its entry written at once by two transactions are then applied one
// after the other, the second seeing the first (each statement of a
// function reads the latest commits).
std::string PostgresFunctions() {
  // M is the alias the inserts give the target table; without it, a column name could mean either
  // the stored row or the excluded one. There is no rounding as in SQLite, since numeric amounts
  // add and subtract exactly.
  const std::string somar =
      " on conflict (" + std::string(kChave) +
      ") do update set VALORDEB = coalesce(M.VALORDEB, 0) + excluded.VALORDEB, "
      "VALORCRED = coalesce(M.VALORCRED, 0) + excluded.VALORCRED, "
      "QTDELCTOGER = coalesce(M.QTDELCTOGER, 0) + excluded.QTDELCTOGER;\n";
  // Shared by the mover's insert and its delete, so both compute the month alike.
  const std::string mesG = Mes(true, "G.DATALCTOCTB");
  // Without the lock, a part could look for its entry before that entry is committed and be booked
  // at -1, while the entry's trigger could not yet see the part to move it. The lock lasts to the
  // end of the transaction and may be taken again within it, so an update that calls a helper
  // twice does not block itself. The trigger functions return null because PostgreSQL ignores the
  // result of an after-row trigger.
  return R"SQL(
create or replace function NRW_SOMAR_LCTOGER(pEmpresa integer, pChave integer, pConta integer, pCentro integer,
                                             pData date, pNatur integer, pValor numeric, pSinal integer)
  returns void as $f$
declare
  vEstab integer;
  vMes integer;
begin
  if pConta is null or pCentro is null or pData is null then
    return;
  end if;
  perform pg_advisory_xact_lock(pEmpresa, pChave);
  vEstab := coalesce((select coalesce(L.CODIGOESTAB, 0) from LCTOCTB L
                      where L.CODIGOEMPRESA = pEmpresa and L.CHAVELCTOCTB = pChave), -1);
  vMes := extract(year from pData)::integer * 100 + extract(month from pData)::integer;
  insert into SALDOGERMENSAL as M ()SQL" +
         std::string(kColunas) + R"SQL()
    values (pEmpresa, vMes, pConta, pCentro, vEstab,
            pSinal * (case when pNatur = 1 then coalesce(pValor, 0) else 0 end),
            pSinal * (case when pNatur = 1 then 0 else coalesce(pValor, 0) end), pSinal))SQL" +
         somar + R"SQL(
  if pSinal < 0 then
    delete from SALDOGERMENSAL where CODIGOEMPRESA = pEmpresa and MESSALDO = vMes and CONTACTB = pConta
      and CODIGOCENTROCUSTO = pCentro and CODIGOESTAB = vEstab and coalesce(QTDELCTOGER, 0) <= 0;
  end if;
end
$f$ language plpgsql;

create or replace function NRW_LCTOGER_SOMAS() returns trigger as $f$
begin
  if TG_OP <> 'INSERT' then
    perform NRW_SOMAR_LCTOGER(OLD.CODIGOEMPRESA, OLD.CHAVELCTOCTB, OLD.CONTACTB, OLD.CODIGOCENTROCUSTO, OLD.DATALCTOCTB,
                              OLD.NATURLCTOCTB, OLD.VALORLCTOGER, -1);
  end if;
  if TG_OP <> 'DELETE' then
    perform NRW_SOMAR_LCTOGER(NEW.CODIGOEMPRESA, NEW.CHAVELCTOCTB, NEW.CONTACTB, NEW.CODIGOCENTROCUSTO, NEW.DATALCTOCTB,
                              NEW.NATURLCTOCTB, NEW.VALORLCTOGER, 1);
  end if;
  return null;
end
$f$ language plpgsql;

create or replace function NRW_MOVER_LCTOGER(pEmpresa integer, pChave integer, pDe integer, pPara integer)
  returns void as $f$
begin
  if pDe = pPara then
    return;
  end if;
  perform pg_advisory_xact_lock(pEmpresa, pChave);
  insert into SALDOGERMENSAL as M ()SQL" +
         kColunas + ")\n    select pEmpresa, P, C, CC, B, sum(VD), sum(VC), sum(N) from (select " + mesG +
         " as P, G.CONTACTB as C, G.CODIGOCENTROCUSTO as CC, D.B, D.S * " + Debito("G") + " as VD, D.S * " +
         Credito("G") + R"SQL( as VC, D.S as N
      from LCTOGER G cross join (values (pDe, -1), (pPara, 1)) as D(B, S)
      where G.CODIGOEMPRESA = pEmpresa and G.CHAVELCTOCTB = pChave and G.CONTACTB is not null
        and G.CODIGOCENTROCUSTO is not null and G.DATALCTOCTB is not null) X
    group by P, C, CC, B)SQL" +
         somar + R"SQL(
  delete from SALDOGERMENSAL where CODIGOEMPRESA = pEmpresa and CODIGOESTAB = pDe and coalesce(QTDELCTOGER, 0) <= 0
    and (MESSALDO, CONTACTB, CODIGOCENTROCUSTO) in (select )SQL" +
         mesG + R"SQL(, G.CONTACTB, G.CODIGOCENTROCUSTO from LCTOGER G
                                                   where G.CODIGOEMPRESA = pEmpresa and G.CHAVELCTOCTB = pChave);
end
$f$ language plpgsql;

create or replace function NRW_LCTOCTB_SOMASGER() returns trigger as $f$
begin
  if TG_OP = 'UPDATE' and OLD.CODIGOEMPRESA = NEW.CODIGOEMPRESA and OLD.CHAVELCTOCTB = NEW.CHAVELCTOCTB
     and coalesce(OLD.CODIGOESTAB, 0) = coalesce(NEW.CODIGOESTAB, 0) then
    return null;
  end if;
  if TG_OP <> 'INSERT' then
    perform NRW_MOVER_LCTOGER(OLD.CODIGOEMPRESA, OLD.CHAVELCTOCTB, coalesce(OLD.CODIGOESTAB, 0), -1);
  end if;
  if TG_OP <> 'DELETE' then
    perform NRW_MOVER_LCTOGER(NEW.CODIGOEMPRESA, NEW.CHAVELCTOCTB, -1, coalesce(NEW.CODIGOESTAB, 0));
  end if;
  return null;
end
$f$ language plpgsql
)SQL";
}

void CreatePostgres(TnConnection& conn) {
  // Goes first, since a trigger can be created only once the function it executes exists.
  conn.ExecuteScript(PostgresFunctions());
  // One trigger per table covers all three operations; the functions tell them apart by TG_OP. The
  // entry trigger has no condition of its own, as its function returns early when key and branch
  // are unchanged.
  conn.ExecuteScript(std::string("drop trigger if exists TR_LCTOGER_SOMAS on LCTOGER;\n"
                                 "create trigger TR_LCTOGER_SOMAS after insert or delete or update of ") +
                     kColunasParte +
                     " on LCTOGER for each row execute function NRW_LCTOGER_SOMAS();\n"
                     "drop trigger if exists TR_LCTOCTB_SOMASGER on LCTOCTB;\n"
                     "create trigger TR_LCTOCTB_SOMASGER after insert or delete or update of " +
                     kColunasLcto + " on LCTOCTB for each row execute function NRW_LCTOCTB_SOMASGER()");
}

}  // namespace

// Installs the triggers but sums nothing already stored: parts present beforehand enter the table
// through RebuildMgmtSums.
void CreateMgmtSumTriggers(TnConnection& conn) {
  // Comes before the table check, so a database lacking one of the tables ends up with no triggers
  // rather than with old ones.
  DropMgmtSumTriggers(conn);
  // The triggers on LCTOGER and LCTOCTB write to the sums table and read each other's table, so
  // with one of the three absent, ordinary writes would fail.
  if (!conn.TableExists(kTabela) || !conn.TableExists("LCTOGER") || !conn.TableExists("LCTOCTB")) return;
  if (IsPostgres(conn)) CreatePostgres(conn);
  else CreateSQLite(conn);
}

void DropMgmtSumTriggers(TnConnection& conn) {
  if (IsPostgres(conn)) {
    // A trigger goes with its table; the functions may outlive it.
    if (conn.TableExists("LCTOGER")) conn.ExecuteScript("drop trigger if exists TR_LCTOGER_SOMAS on LCTOGER");
    if (conn.TableExists("LCTOCTB")) conn.ExecuteScript("drop trigger if exists TR_LCTOCTB_SOMASGER on LCTOCTB");
    // Comes after the triggers are dropped, because PostgreSQL refuses to drop a function a
    // trigger still depends on. The argument types identify each helper and must match its
    // definition; with "if exists", a mismatch would pass silently and leave the function behind.
    conn.ExecuteScript(
        "drop function if exists NRW_LCTOGER_SOMAS();"
        "drop function if exists NRW_LCTOCTB_SOMASGER();"
        "drop function if exists NRW_SOMAR_LCTOGER(integer, integer, integer, integer, date, integer, numeric, integer);"
        "drop function if exists NRW_MOVER_LCTOGER(integer, integer, integer, integer)");
  } else {
    // SQLite drops a trigger by name alone, so no table has to be checked first.
    std::string s;
    for (const char* t : kTriggersSQLite) s += std::string("drop trigger if exists ") + t + ";";
    conn.ExecuteScript(s);
  }
}

// Recomputes the sums for all companies from the stored parts, following the same rules as the
// triggers: the same skipped parts, the same 0 and -1 branches.
void RebuildMgmtSums(TnConnection& conn) {
  if (!conn.TableExists(kTabela)) return;
  const bool pg = IsPostgres(conn);
  const std::string mes = Mes(pg, "G.DATALCTOCTB");
  // Each part's amount as PostgreSQL would have stored it.
  const std::string valor = SqlValorNaEscala(conn.Engine(), "G.VALORLCTOGER");
  // Emptying the table lets the insert below do without an upsert, as its grouping yields each key
  // once. The triggers hang on the other two tables, so this delete does not fire them.
  conn.Execute("delete from " + std::string(kTabela), Variant());
  // The join requires equal keys, so a null L.CHAVELCTOCTB can only mean that no entry matched,
  // hence -1. Debit parts of 70.00 and 30.00 with the same key become one row of 100.00, 0 and 2.
  // The final group by refers to the first five selected columns by position, so reordering the
  // select changes the grouping.
  conn.Execute("insert into " + std::string(kTabela) + " (" + kColunas + ") select G.CODIGOEMPRESA, " + mes +
                   ", G.CONTACTB, G.CODIGOCENTROCUSTO, case when L.CHAVELCTOCTB is null then -1 else "
                   "coalesce(L.CODIGOESTAB, 0) end, round(sum(" + Debito("G", valor) + "), 2), round(sum(" + Credito("G", valor) +
                   "), 2), count(*) from LCTOGER G left join LCTOCTB L on L.CODIGOEMPRESA = G.CODIGOEMPRESA "
                   "and L.CHAVELCTOCTB = G.CHAVELCTOCTB where G.CONTACTB is not null and G.CODIGOCENTROCUSTO is not null "
                   "and " + mes + " is not null group by 1, 2, 3, 4, 5",
               Variant());
}

}  // namespace nrw
