// The stored sums of the entries, kept by the database itself.
//
// SALDOCTB rows of kind 'LN' hold the debit and credit sums of LCTOCTB per
// company, account, branch and day; SALDOCTBMENSAL the same per month
// (MESSALDO = year * 100 + month). Triggers on LCTOCTB keep both in step
// with every insert, update and delete, whoever writes the entry, on SQLite
// and on PostgreSQL:
//   - each side of an entry (debit account, credit account) adds its amount
//     to the row of its account; a side without an account, an entry
//     without a date, and a zero or missing amount add nothing;
//   - an entry without a branch counts under branch 0 (the stored rows need
//     one; a branch filter leaves it out, as it leaves the entry out);
//   - a row whose debit and credit sums both come to zero is removed, so a
//     stored row exists exactly where the entries leave a non-zero sum.
// A bulk load drops the triggers, loads, rebuilds both tables from the
// entries in one statement each and restores the triggers, all in one
// transaction (BulkLoad), so a million entries do not pay a trigger each.
#pragma once
#include <functional>

namespace nrw {

class TnConnection;

// Creates the triggers (and on PostgreSQL their functions), replacing them
// when they exist, and rebuilds the sums: entries written while there were
// no triggers are in no sum.
void CreateStoredSumTriggers(TnConnection& conn);
// Drops the triggers (and functions); nothing happens when they are absent.
void DropStoredSumTriggers(TnConnection& conn);
// Replaces the daily 'LN' rows of SALDOCTB and every row of SALDOCTBMENSAL
// by the sums of the entries as they stand (the rows of other kinds stay),
// and the totals of SALDOCTBTOTAL, with the triggers dropped while it works
// and created after (an older SALDOCTBTOTAL gets the columns it lacks).
void RebuildStoredSums(TnConnection& conn);
// Whether the database keeps its stored sums by triggers.
bool HasStoredSumTriggers(TnConnection& conn);

// Runs `load` in one transaction with the triggers dropped, then rebuilds
// the sums and restores the triggers before committing; on failure the
// transaction is rolled back and the database is as it was.
void BulkLoad(TnConnection& conn, const std::function<void()>& load);

}  // namespace nrw
