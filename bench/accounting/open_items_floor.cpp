/*
 * Reads two lists of open amounts through prepared SQLite statements; each fill() replaces the
 * kept rows, and last() turns them into an answer for comparison. For open items one joined query
 * delivers the lines, and supplier names are looked up while it is being stepped. Open credits and
 * guest names sit in two databases, so the guest numbers are collected in a first transaction,
 * resolved in a second and then matched to the rows in memory.
 */
#include "open_items_floor.h"

#include <algorithm>
#include <map>

namespace bench::accounting {

namespace {

// Both the placeholder count of the name query and the step of the loop that binds them.
constexpr int block = 200;

}  // namespace

// The left join keeps a line that has no head; its due days and supplier are then NULL.
open_items_floor::open_items_floor(const QString& hqvar)
    : db_(hqvar),
      open_(db_.prepare("SELECT j._recno, j.journal, j.jposno, j.jinvno, j.jrefno, j.jbtext, j.eamount, j.ecurrency, j.eopen, j.org, j.firm, "
                        "j.ident, j.jnumber, j.jben_date, h.duedays, h.suppli FROM s_journal j LEFT JOIN s_jhead h ON h._del = 0 AND h.org = j.org "
                        "AND h.firm = j.firm AND h.ident = j.ident AND h.jnumber = j.jnumber WHERE j._del = 0 AND j._f_eopen = 1 AND j.journal = '07' "
                        "AND j.account_j = '1600           ' AND j.journalno = 3 ORDER BY j._del, j._f_eopen, j.journal, j.account_j, j.journalno, "
                        "j.journalpno")),
      supplier_(db_.prepare("SELECT name1 FROM s_suppli WHERE _del = 0 AND org = ?1 AND firm = ?2 AND suppli = ?3"))
{
}

const std::vector<open_line>& open_items_floor::fill()
{
    rows_.clear();
    std::map<QByteArray, QByteArray> names;
    db_.in_read_transaction([&] {
        each_row(open_, [&](sqlite3_stmt* r) {
            if (integer(r, 8) == 0)
                return;
            open_line l;
            l.line = integer(r, 0);
            l.open = integer(r, 8);
            l.suppli = bytes(r, 15).trimmed();
            if (!l.suppli.isEmpty()) {
                // Built from the same three untrimmed values the supplier query binds.
                const QByteArray k = bytes(r, 9) + bytes(r, 10) + bytes(r, 15);
                auto it = names.find(k);
                if (it == names.end()) {
                    QByteArray name;
                    each_row(bind_all(supplier_, bytes(r, 9), bytes(r, 10), bytes(r, 15)), [&](sqlite3_stmt* n) {
                        name = bytes(n, 0).trimmed();
                        return false;
                    });
                    // A supplier without a row is kept with an empty name, so it is not sought
                    // again either.
                    it = names.emplace(k, name).first;
                }
                l.name = it->second;
            }
            const long long benefit = integer(r, 13);
            // Benefit day 1000 with 14 due days gives 1014; a line without a benefit day gets 0
            // and sorts ahead of positive days.
            l.due = benefit > 0 ? benefit + integer(r, 14) : 0;
            rows_.push_back(std::move(l));
        });
    });
    // Stability matters: lines due on the same day keep the query's journalpno order.
    std::stable_sort(rows_.begin(), rows_.end(), [](const open_line& a, const open_line& b) { return a.due < b.due; });
    return rows_;
}

answer open_items_floor::last() const
{
    answer a;
    for (const open_line& l : rows_)
        a.row(l.line, l.due, l.open, l.suppli, l.name);
    return a;
}

receivables_floor::receivables_floor(const QString& hqvar, const QString& hqshared)
    : var_(hqvar),
      shared_(hqshared),
      credit_(var_.prepare("SELECT creditopen, reg, guest_i, creditdue, departure, match1, match2 FROM s_reser WHERE _del = 0 "
                           "AND _f_creditopen = 1 AND org = '001' AND firm = '001' ORDER BY _del, _f_creditopen, org, firm, reg"))
{
    // One placeholder stands here and the loop adds the other 199.
    QByteArray sql = "SELECT guest, name1, name2 FROM s_guest WHERE _del = 0 AND org = '001' AND firm = '001' AND guest IN (?";
    for (int k = 1; k < block; ++k)
        sql += ", ?";
    names_ = shared_.prepare(sql + ")");
}

const std::vector<credit_line>& receivables_floor::fill()
{
    rows_.clear();
    std::vector<QByteArray> guests;
    var_.in_read_transaction([&] {
        each_row(credit_, [&](sqlite3_stmt* r) {
            if (integer(r, 0) == 0)
                return;
            credit_line l{integer(r, 0), integer(r, 3), bytes(r, 1), bytes(r, 2), bytes(r, 5).trimmed(), bytes(r, 6).trimmed(), {}};
            // A blank guest number is not looked up; its line stays in the list with an empty
            // name.
            if (!l.guest.trimmed().isEmpty())
                guests.push_back(l.guest);
            rows_.push_back(std::move(l));
        });
    });
    // unique drops only neighbouring duplicates, hence the sort before it.
    std::sort(guests.begin(), guests.end());
    guests.erase(std::unique(guests.begin(), guests.end()), guests.end());
    std::map<QByteArray, QByteArray> names;
    shared_.in_read_transaction([&] {
        for (size_t from = 0; from < guests.size(); from += block) {
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            sqlite3_reset(names_);
            // With 450 guests the third round binds 50 numbers and overwrites the other 150 places
            // with empty arrays, so none from the round before stays bound.
            for (int k = 0; k < block; ++k)
                bind(names_, k + 1, from + size_t(k) < guests.size() ? guests[from + size_t(k)] : QByteArray());
            each_row(names_, [&](sqlite3_stmt* g) {
                const QByteArray name1 = bytes(g, 1).trimmed();
                // name2 stands in when name1 is blank.
                names[bytes(g, 0)] = name1.isEmpty() ? bytes(g, 2).trimmed() : name1;
            });
        }
    });
    for (credit_line& l : rows_)
        if (const auto it = names.find(l.guest); it != names.end())
            l.name = it->second;
    return rows_;
}

answer receivables_floor::last() const
{
    answer a;
    for (const credit_line& l : rows_)
        a.row(l.reg, l.guest, l.open, l.due, l.match1, l.match2, l.name);
    return a.sorted();
}

}  // namespace bench::accounting
