/*
 * Runs a desk's money count on a work table with one row per counted article. build fills the
 * sheet; after that enter, clear and read_last change its cells, recompute the row amounts where
 * needed and end in totalsum, which notes when the total moved. book hands all rows to desk_count
 * and, on success, records the booked total, against which booked_as_is later compares. The sheet
 * is found by its alias in the session, so prepare or build must have made it before the other
 * methods use it.
 */
#include "engines/money/money_count.h"

#include <limits>
#include <map>
#include <memory>

#include "engines/money/count_sheet.h"
#include "engines/money/desk_count.h"
#include "engines/money/fiscal_de.h"
#include "engines/money/fiscal_de_signer.h"
#include "engines/money/journal_codes.h"
#include "engines/money/shift_events.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/field_def.h"
#include "platform/db/record_fields.h"
#include "platform/db/session.h"
#include "platform/db/tag_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money {

using xbase::decimal;
namespace tc = journal::transact;

namespace {

using xbase::s;
// One-character fields added to the sheet's journal fields; "Y" opens the matching cell of that
// row for input.
const char* const flags[] = {"inp_qu", "inp_de", "inp_pr", "inp_cu", "inp_am"};
// The money-count head reads back at most this many heads of its desk.
constexpr int read_back_heads = 1000;

// Where a walk of the sheet found the cursor, to go back there (its end included).
struct place {
    db::cursor& c;
    long long recno;
    bool at_end;
    explicit place(db::cursor& w) : c(w), recno(w.recno()), at_end(w.eof() || w.bof()) {}
    void back()
    {
        // A walk that began at an end, or whose record can no longer be reached, goes to the first
        // row instead.
        if (at_end || !c.go_record(recno))
            c.go_top();
    }
};

bool flag(const db::cursor& w, const char* f) { return w.text(s(f)) == u"Y"; }

// Reuses a cursor already open under the alias. A separate alias gives a second cursor on the same
// table, with its own order and position.
db::cursor& opened(db::session& ss, const char* table, const char* alias = nullptr)
{
    const QString name = s(alias ? alias : table);
    if (db::cursor* c = ss.find(name))
        return *c;
    return ss.open(s(table), name);
}

}  // namespace

money_count::money_count(db::session& session, nelv& n, const framework::globals& state, QString alias)
    : s_(session), n_(n), state_(state), alias_(std::move(alias))
{
}

// The flag alone is not enough, as the work table may have gone from the session since.
bool money_count::built() const { return built_ && s_.find(alias_) != nullptr; }

db::cursor& money_count::make_sheet()
{
    std::vector<db::field_def> extra;
    for (const char* f : flags)
        extra.push_back(db::field_def{s(f), xbase::kind::text, 1});
    db::cursor& w = s_.remake_work(alias_, s("s_journal"), extra, {db::tag_def{s("article"), s("article"), {}, false, {}}});
    w.set_order(s("article"));
    return w;
}

void money_count::prepare()
{
    // the grid's columns name the sheet's fields from the start: an empty sheet until built
    if (!s_.find(alias_))
        make_sheet();
}

db::cursor& money_count::sheet() { return s_.at(alias_); }

long long money_count::seconds_now() { return os::clock::now().time().msecsSinceStartOfDay() / 1000; }

// Besides emptying the sheet this forgets the last booking, so booked_as_is is false until the
// next one.
void money_count::discard()
{
    if (s_.find(alias_))
        make_sheet();  // empty again
    built_ = false;
    total_ = decimal();
    timelastchanged = timelaststored = 0;
    amountlaststored = decimal();
    stored_ = changed_since_stored_ = false;
}

void money_count::build(const QString& desk, const xbase::date& day)
{
    db::cursor& w = make_sheet();
    built_ = true;
    for (const count_sheet_row& r : count_sheet::rows(s_, s_.padded(s("s_journal"), s("jposno"), desk), day)) {
        w.append();
        count_sheet::fields().write(w, r);
    }
    w.go_top();
    // Set directly and not through totalsum, so that filling the sheet does not count as a change
    // by the user.
    total_ = compute_total();
}

// A field outside the map is closed whatever the row's flags say, and so is every field when the
// cursor stands on no row.
bool money_count::editable(const db::cursor& row, const QString& field)
{
    static const std::map<QString, const char*> open_by = {{s("jquantity"), "inp_qu"}, {s("artd1"), "inp_de"},
                                                           {s("pricea"), "inp_pr"},    {s("currency"), "inp_cu"},
                                                           {s("amount"), "inp_am"}};
    const auto it = open_by.find(field);
    return it != open_by.end() && row.on_row() && flag(row, it->second);
}

bool money_count::enter(const QString& field, const xbase::value& v)
{
    db::cursor& w = sheet();
    if (!editable(w, field))
        return false;
    if (field == u"artd1") {
        w.replace(field, v);
        return true;
    }
    if (field == u"currency") {
        w.replace(field, v);
        totalsum();
        return true;
    }
    // Typed text is converted and a negative value becomes zero: -5 is stored as 0.
    decimal d = v.is_numeric() ? v.number() : xbase::val(v.text());
    if (d < decimal())
        d = decimal();
    w.replace(field, d);
    // A typed amount goes straight to the total. rowsum would replace it with quantity times price
    // wherever one of those two is open.
    if (field == u"amount")
        totalsum();
    else
        rowsum();
    return true;
}

// With quantity or price open the amount is derived, 3 times 50.00 giving 150.00. With both closed
// it stays as entered.
void money_count::fill_row(db::cursor& w)
{
    if (flag(w, "inp_qu") || flag(w, "inp_pr"))
        w.replace(s("amount"), w.number(s("jquantity")) * w.number(s("pricea")));
}

void money_count::rowsum()
{
    db::cursor& w = sheet();
    if (w.on_row())
        fill_row(w);
    totalsum();
}

decimal money_count::compute_total()
{
    if (!built())
        return decimal();
    // Read without moving the sheet's cursor: a grid over it may have a cell open.
    db::cursor& w = sheet();
    const int currency = w.field_index(s("currency")), amount = w.field_index(s("amount"));
    // Amounts are added up per currency first, then each sum is exchanged once and only the final
    // total is rounded, so rounding errors do not add up row by row. The padded key puts texts
    // that differ only in trailing blanks into one sum.
    std::map<QString, decimal> per_currency;
    for (const db::row_view& r : w.read_page(db::bookmark{}, std::numeric_limits<int>::max() / 2))
        per_currency[w.padded(s("currency"), r.values[size_t(currency)].text())] += r.values[size_t(amount)].number();
    const QString house = w.padded(s("currency"), state_.inst.g_currency);
    decimal sum;
    for (const auto& [currency, amount] : per_currency)
        sum += n_.exchange(amount, currency, house);
    return sum.round(2);
}

// Edits that leave the total equal do not touch the change marks; true means that the total
// differs from before.
bool money_count::totalsum()
{
    const decimal before = total_;
    total_ = compute_total();
    if (total_ == before)
        return false;
    timelastchanged = seconds_now();
    changed_since_stored_ = true;
    return true;
}

void money_count::clear()
{
    db::cursor& w = sheet();
    place at(w);
    w.scan({}, [&](db::cursor& r) {
        if (flag(r, "inp_qu"))
            r.replace(s("jquantity"), decimal());
        if (flag(r, "inp_pr"))
            r.replace(s("pricea"), decimal());
        // Runs after quantity and price are zeroed, so a derived amount falls to zero too. An
        // amount open for input is cleared separately below.
        fill_row(r);
        if (flag(r, "inp_am"))
            r.replace(s("amount"), decimal());
        return true;
    });
    at.back();
    totalsum();
}

bool money_count::read_last(const QString& journal, const QString& desk)
{
    db::cursor& w = sheet();
    // Cursors of their own, so the host's heads and lines stay where they are.
    db::cursor& heads = opened(s_, "s_jhead", "s_jhead_count");
    heads.set_order(s("lkey"));
    // The scope limits the walk to this journal and desk. It runs backwards from the last key, so
    // the first head of the count's type met is the latest in tag order.
    heads.set_scope(heads.key_of({journal, desk}));
    bool found = false;
    int seen = 0;
    std::vector<xbase::value> head;  // the count's head, in the order of the lines' tag ident
    for (bool more = heads.go_bottom(); more && heads.on_row() && seen < read_back_heads; more = heads.skip(-1), ++seen) {
        if (heads.text(s("transact")) == tc::money_count) {
            // The key values are copied out here because the lines are read after the scope has
            // been lifted.
            head = {heads.get(s("org")), heads.get(s("firm")), heads.get(s("ident")), heads.get(s("jnumber"))};
            found = true;
            break;
        }
    }
    heads.clear_scopes();
    if (!found)
        return false;

    db::cursor& lines = opened(s_, "s_journal", "s_journal_count");
    lines.set_order(s("ident"));
    struct counted {
        decimal jquantity, pricea, amount;
        QString currency, artd1;
    };
    std::map<QString, counted> by_article;
    lines.scan_key(head, [&](db::cursor& l) {
        if (l.text(s("jtype")) == journal::line_type::counted)
            by_article.emplace(l.text(s("article")), counted{l.number(s("jquantity")), l.number(s("pricea")), l.number(s("amount")),
                                                              l.text(s("currency")), l.text(s("artd1"))});
        return true;
    });
    w.scan({}, [&](db::cursor& r) {
        const auto it = by_article.find(r.text(s("article")));
        if (it == by_article.end())
            return true;
        const counted& c = it->second;
        // The quantity is taken over in any case, while price and amount only fill a zero. A sheet
        // price of 50 thus stays although the old count had 20, and with a quantity of 3 fill_row
        // makes the amount 150.
        r.replace(s("jquantity"), c.jquantity);
        if (r.number(s("pricea")).is_zero())
            r.replace(s("pricea"), c.pricea);
        if (r.number(s("amount")).is_zero())
            r.replace(s("amount"), c.amount);
        if (flag(r, "inp_cu"))
            r.replace(s("currency"), c.currency);
        if (flag(r, "inp_de"))
            r.replace(s("artd1"), c.artd1);
        fill_row(r);
        return true;
    });
    w.go_top();
    totalsum();
    return true;
}

// An equal total does not suffice: going from 100 to 90 and back to 100 leaves the change mark
// set, and the count no longer passes as booked.
bool money_count::booked_as_is() const
{
    // The times are kept to the second; a change within the second of the booking still
    // counts as a change.
    return stored_ && !changed_since_stored_ && total_ == amountlaststored;
}

QString money_count::process_data(const decimal& total) { return s("Geldzaehlung^") + fiscal_de::amount(total); }

desk_outcome money_count::book(desk_booking& booking, const QString& desk, desk_event::closed_desk on_closed)
{
    // Makes sure that heads and lines are open under their own names before the booking; cursors
    // already open are reused.
    opened(s_, "s_jhead");
    opened(s_, "s_journal");
    // Computed afresh from the sheet, so the booked total matches the rows collected below.
    const decimal total = total_ = compute_total();
    // the count's booking is every count's: a head "20" with a line per counted row
    desk_count::request r;
    r.desk = desk;
    r.transact = tc::money_count.toString();
    r.process_data = s("Geldzaehlung^");
    r.total = total;
    r.on_closed = on_closed;
    db::cursor& w = sheet();
    place at(w);
    w.scan({}, [&](db::cursor& row) {
        r.lines.push_back({row.text(s("article")), row.text(s("artd1")), row.text(s("currency")), row.number(s("jquantity")),
                           row.number(s("pricea")), row.number(s("amount"))});
        return true;
    });
    at.back();
    desk_outcome out = desk_count(s_, n_, booking).book(r);
    // Only a successful booking moves the marks. After a failure the count still stands as not
    // booked and can be booked again with its rows unchanged.
    if (out) {
        amountlaststored = total;
        timelaststored = timelastchanged = seconds_now();
        stored_ = true;
        changed_since_stored_ = false;
    }
    return out;
}

}  // namespace engines::money
