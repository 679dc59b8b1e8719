/*
 * Moves a caller's cursor over the heads of one journal code and desk, and finds heads there by a
 * typed value. set_scope has to run first: it keeps the padded journal and desk that the SQL reads
 * bind, and sets the cursor's order and scope. find turns the value into a condition, first_of
 * reads one record number for it from the table, and go moves the cursor there or puts it back.
 * The last search and its hit are remembered so that a repeated amount or reservation search can
 * continue.
 */
#include "engines/money/journal_browse.h"

#include <algorithm>
#include <vector>

#include "engines/common/row_fields.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

namespace engines::money {

using xbase::decimal;

namespace {

using xbase::s;

// Text that does not parse gives a default decimal, so a search on it runs with that value instead
// of being refused.
decimal number_of(const QString& text)
{
    return decimal::parse(text.trimmed()).value_or(decimal());
}

}  // namespace

journal_browse::journal_browse(db::session& ss, db::cursor& heads) : s_(ss), h_(heads) {}

void journal_browse::set_scope(const QString& journal, const QString& desk)
{
    h_.set_order(s("lkey"));
    // The comparison uses the values as passed, because journal_ and desk_ hold the padded forms.
    // An empty key means that none has been made yet.
    if (scope_.def != &h_.def() || scope_.journal != journal || scope_.desk != desk || scope_.key.isEmpty()) {
        journal_ = h_.padded(s("journal"), journal);
        desk_ = h_.padded(s("jposno"), desk);
        scope_ = {journal, desk, h_.key_of({journal, desk}), &h_.def()};
    }
    h_.set_scope(scope_.key);
    // With 0 here the next find starts a new search even when `again` is set, also after the same
    // scope is set a second time.
    last_hit_ = 0;
}

bool journal_browse::first()
{
    h_.go_top();
    return h_.on_row() && h_.in_scope();
}

bool journal_browse::last()
{
    h_.go_bottom();
    return h_.on_row() && h_.in_scope();
}

// Asks the table and not the cursor, so the cursor's position is left alone.
bool journal_browse::empty() const
{
    long long n = 0;
    s_.read_rows(s("SELECT pkey FROM s_jhead WHERE journal = ? AND jposno = ? LIMIT 1"),
                 {xbase::value(journal_), xbase::value(desk_)}, [&](const std::vector<xbase::value>&) {
                     ++n;
                     return false;
                 });
    return n == 0;
}

// A cursor without a row counts as standing at the edge. Otherwise the edge is reached when no
// head of the scope has a smaller journalpno.
bool journal_browse::at_first() const
{
    if (!h_.on_row())
        return true;
    long long n = 0;
    s_.read_rows(s("SELECT pkey FROM s_jhead WHERE journal = ? AND jposno = ? AND journalpno < ? LIMIT 1"),
                 {xbase::value(journal_), xbase::value(desk_), xbase::value(h_.number(s("journalpno")))},
                 [&](const std::vector<xbase::value>&) {
                     ++n;
                     return false;
                 });
    return n == 0;
}

bool journal_browse::at_last() const
{
    if (!h_.on_row())
        return true;
    long long n = 0;
    s_.read_rows(s("SELECT pkey FROM s_jhead WHERE journal = ? AND jposno = ? AND journalpno > ? LIMIT 1"),
                 {xbase::value(journal_), xbase::value(desk_), xbase::value(h_.number(s("journalpno")))},
                 [&](const std::vector<xbase::value>&) {
                     ++n;
                     return false;
                 });
    return n == 0;
}

// `cond` and `order` become part of the SQL text, so typed values must come in through `params`,
// in the order of their question marks. Journal and desk are bound ahead of them.
long long journal_browse::first_of(const QString& cond, std::vector<xbase::value> params, const QString& order)
{
    std::vector<xbase::value> all{xbase::value(journal_), xbase::value(desk_)};
    for (xbase::value& v : params)
        all.push_back(std::move(v));
    long long found = 0;
    s_.read_rows(s("SELECT pkey FROM s_jhead WHERE journal = ? AND jposno = ? AND ") + cond + s(" ORDER BY ") + order +
                     s(" LIMIT 1"),
                 all, [&](const std::vector<xbase::value>& r) {
                     found = r.empty() ? 0 : r.front().number().to_int();
                     return false;
                 });
    return found;
}

bool journal_browse::go(long long recno)
{
    if (recno <= 0)
        return false;
    const long long was = h_.on_row() ? h_.recno() : 0;
    // The record must lie in the scope and, when a house is set, belong to it; reaching the record
    // alone is not enough.
    if (h_.go_record(recno) && h_.in_scope() &&
        (house_.trimmed().isEmpty() || framework::house_key::of_row(h_).key() == house_))
        return true;
    if (was)
        h_.go_record(was);
    return false;
}

bool journal_browse::find(const search& q, bool again, std::optional<bool> on_last)
{
    const bool here = h_.on_row() && h_.in_scope();
    const decimal posting = here ? h_.number(s("journalpno")) : decimal(0);
    const QString by_posting = s("journalpno");
    // The search includes the current head, so a head that already matches is found again. The
    // parentheses keep an OR inside `cond` from escaping the posting limit.
    const auto from_here = [&](const QString& cond, std::vector<xbase::value> p, bool from_first) {
        if (!from_first && here) {
            p.push_back(xbase::value(posting));
            return first_of(s("(") + cond + s(") AND journalpno >= ?"), std::move(p), by_posting);
        }
        return first_of(cond, std::move(p), by_posting);
    };
    long long hit = 0;
    switch (q.type) {
    case search_type::receipt: {
        const decimal v = number_of(q.value);
        const decimal cur = here ? h_.number(s("jinvno")) : decimal(0);
        const decimal own(50000000);
        // With receipt 120 current, a search for 130 starts here, while 100 (smaller) and 50000007
        // (across the 50000000 boundary) start at the first head.
        const bool from_first = cur > v || (v >= own && cur < own);
        hit = from_here(s("jinvno = ?"), {xbase::value(v)}, from_first);
        // Receipt numbers do not rise with the postings everywhere (an accounting type's own
        // counter, houses sharing the desk): one not found from here is sought from the first.
        if (!hit && !from_first && here)
            hit = first_of(s("jinvno = ?"), {xbase::value(v)}, by_posting);
        break;
    }
    case search_type::amount:
    case search_type::reservation: {
        QString cond;
        std::vector<xbase::value> p;
        if (q.type == search_type::amount) {
            const decimal v = number_of(q.value);
            // The bounds are made absolute and then put in order: -50 with tolerance 2 gives 52
            // and 48, swapped to 48 and 52. As the SQL compares absolute values too, 50 and -50
            // find the same heads.
            decimal lo = (v - q.tolerance).abs(), hi = (v + q.tolerance).abs();
            if (hi < lo)
                std::swap(lo, hi);
            cond = s("(ABS(amount) BETWEEN ? AND ? OR ABS(jpamount1) BETWEEN ? AND ?)");
            p = {xbase::value(lo), xbase::value(hi), xbase::value(lo), xbase::value(hi)};
        } else {
            cond = s("reg = ?");
            p = {xbase::value(h_.right_aligned(s("reg"), q.value))};  // typed without its blanks
        }
        // A changed type, value or tolerance makes it a new search, even when the caller asks to
        // continue.
        const bool continues = again && last_hit_ && last_.type == q.type && last_.value == q.value &&
                               last_.tolerance == q.tolerance;
        if (continues) {
            // Continues strictly after the head that is current now; last_hit_ merely tells that
            // there was a hit. From posting 812 the search goes on at 813.
            p.push_back(xbase::value(posting));
            hit = first_of(cond + s(" AND journalpno > ?"), p, by_posting);
        } else if (here && (on_last ? *on_last : at_last())) {
            // From the last head the search starts at the first head of its shift.
            p.push_back(xbase::value(h_.text(s("jdayno"))));
            hit = first_of(cond + s(" AND jdayno >= ?"), p, s("jdayno, journalpno"));
        } else {
            hit = from_here(cond, p, false);
        }
        break;
    }
    case search_type::posting:
        // Takes the nearest posting at or above the number, so 500 lands on 503 when 500 to 502 do
        // not exist.
        hit = first_of(s("journalpno >= ?"), {xbase::value(number_of(q.value))}, by_posting);
        break;
    case search_type::shift: {
        const QString v = h_.right_aligned(s("jdayno"), q.value);
        // Shifts are compared as text, which is why the value is right-aligned first. From the
        // same or a later shift the search restarts, so that it reaches the first head of the
        // shift.
        const bool from_first = !here || h_.text(s("jdayno")) >= v;
        hit = from_here(s("jdayno >= ?"), {xbase::value(v)}, from_first);
        break;
    }
    case search_type::date: {
        const xbase::date d = xbase::ctod(q.value.trimmed());
        if (d.empty())
            return false;
        hit = first_of(s("jinv_date >= ?"), {xbase::value(d)}, by_posting);
        break;
    }
    case search_type::journal_number: {
        const decimal v = number_of(q.value);
        // When the current head already has this number or a higher one, starting here would miss
        // the number's first head.
        const bool from_first = !here || h_.number(s("journalno")) >= v;
        hit = from_here(s("journalno = ?"), {xbase::value(v)}, from_first);
        break;
    }
    }
    // A hit of 0 and a head that go rejects both end here, with the remembered search unchanged.
    if (!go(hit))
        return false;
    last_ = q;
    last_hit_ = hit;
    return true;
}

// Passing each result back as `after` walks through the desks one read at a time.
QString journal_browse::next_desk(db::session& s, const QString& journal, const QString& after)
{
    QString next;
    s.read_rows(QStringLiteral("SELECT jposno FROM s_jhead WHERE journal = ? AND jposno > ? ORDER BY jposno LIMIT 1"),
                {xbase::value(journal), xbase::value(after)}, [&](const std::vector<xbase::value>& r) {
                    next = r.front().text();
                    return false;
                });
    return next;
}

}  // namespace engines::money
