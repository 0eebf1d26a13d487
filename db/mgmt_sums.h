// The stored monthly sums of the management parts, kept by the database.
//
// SALDOGERMENSAL holds, per company, month (MESSALDO = year * 100 + month),
// account, cost centre and branch, the debit and credit sums of the parts
// of LCTOGER and the number of parts summed. A part takes its branch from
// its entry (LCTOCTB, same company and key): the entry's branch, 0 for an
// entry without one, -1 while no entry has the part's key. Triggers keep
// the rows in step with every write, whoever makes it, on SQLite and on
// PostgreSQL:
//   - on LCTOGER: a part inserted adds to its row, a part deleted takes its
//     amounts away, an update of the company, key, date, centre, account,
//     nature or amount does both; NATURLCTOCTB 1 is a debit, any other value
//     a credit (as the management balance engine reads it); a part without
//     an account, a centre or a date adds nothing;
//   - on LCTOCTB: inserting, deleting or moving an entry (company, key,
//     branch) moves the sums of its parts between branch -1 and its branch;
//   - a row whose last part goes is removed, so a row exists exactly where
//     parts exist (a row may hold parts that come to zero: an account's
//     centre with parts is listed by the management reports even when they
//     cancel out).
// On PostgreSQL both triggers take a transaction lock on the entry's
// (company, key) first, so that a part and its entry written by concurrent
// transactions still meet in the right branch.
// Created, dropped and rebuilt with the accounting sums (stored_sums.h):
// a bulk load rebuilds them from the parts in one statement.
#pragma once

namespace nrw {

class TnConnection;

// Creates the triggers (and on PostgreSQL their functions) when the
// database has SALDOGERMENSAL; replaces them when they exist.
void CreateMgmtSumTriggers(TnConnection& conn);
// Drops the triggers (and functions); nothing happens when they are absent.
void DropMgmtSumTriggers(TnConnection& conn);
// Replaces every row of SALDOGERMENSAL by the sums of the parts as they
// stand; nothing happens when the database lacks the table.
void RebuildMgmtSums(TnConnection& conn);

}  // namespace nrw
