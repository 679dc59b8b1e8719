// f_hq: the automatic invoice. The generators put the wanted positions of the reservation
// into the run's rows (w_invoice), the engine's earlier lines are subtracted, and only the
// differences are written into the open head, which is opened when needed.
#include <algorithm>

#include "data/schema_loader.h"
#include "engines/availability/fb_config.h"
#include "engines/common/code_control.h"
#include "engines/common/dated_values.h"
#include "engines/common/house_rules.h"
#include "engines/common/row_fields.h"
#include "engines/prices/reser_article_price.h"
#include "engines/reservation/derivation_error.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_run.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::availability::fb_config;
using engines::reservation::derivation_error;
using engines::reservation::blank;
using engines::common::row_fields;
using xbase::date;
using xbase::decimal;

namespace {

// Stands for "no occupancy given" in the persons arguments and in paxinroom. It has to differ from
// 0, because 0 is a count that may be passed on: invoiceposition takes the article's overnights
// only for this marker, and append_line stores 0 overnights for it.
const decimal no_persons(-99);

// Works on any row that carries the house fields and ident, so a bill head and a reservation give
// equal texts when they belong together. The comparisons in invoicecall, invoice and open_head
// rest on that.
QString reservation_key(const db::cursor& c)
{
    return framework::house_key::of_row(c).key() + c.text(QStringLiteral("ident"));
}

// The number a discount text gives: "," and "." both count as the decimal sign.
decimal discount_value(const QString& text) { return xbase::val(QString(text).replace(u',', u'.').trimmed()); }

// The discount text of a position applied to a line.
bool put_discount_text(db::cursor& line, const QString& text)
{
    // An empty text means the position says nothing about a discount, so the line keeps the one it
    // has.
    if (text.trimmed().isEmpty())
        return false;
    // A leading f or F marks a discount that only fills a gap. "10,5" overwrites whatever the line
    // holds with 10.5, while "F10,5" writes 10.5 on a line whose jdiscount is 0 and leaves a line
    // with 5 at 5.
    const QChar first = text.trimmed().at(0);
    if (first != u'f' && first != u'F')
        return row_fields::put(line, QStringLiteral("jdiscount"), discount_value(text));
    if (line.number(QStringLiteral("jdiscount")).is_zero())
        return row_fields::put(line, QStringLiteral("jdiscount"), discount_value(text.trimmed().mid(1)));
    return false;
}

// The number that starts at character 4 of a "pax" room mark (up to 3 digits).
decimal pax_of(const QString& room)
{
    QString digits;
    // Stops at the first character that is no digit: "pax12" gives 12, "pax1234" gives 123, and
    // "pax" alone gives 0.
    for (int i = 3; i < room.size() && i < 6 && room.at(i).isDigit(); ++i)
        digits += room.at(i);
    return decimal(digits.isEmpty() ? 0 : digits.toLongLong());
}

}  // namespace

const f_hq::invoice_run::key_widths& f_hq::invoice_run::widths()
{
    // Worked out on the first call and kept for the life of the program. If the check below
    // throws, the static stays uninitialised and the next call tries again.
    static const key_widths w = [] {
        const key_widths d{data::schema_loader::declared_width(QStringLiteral("s_journal"), QStringLiteral("article")),
                           data::schema_loader::declared_width(QStringLiteral("s_journal"), QStringLiteral("room"))};
        // key_of() writes into the fixed array without checking bounds, so the widths are checked
        // here once for all its calls. The 3 is the room for the position number.
        if (d.article + d.room + 3 > int(std::size(position_key{}.text)))
            throw db::error(db::errc::usage, QStringLiteral("s_journal"), {},
                            QStringLiteral("a run's position key holds no article of %1 and room of %2").arg(d.article).arg(d.room));
        return d;
    }();
    return w;
}

// The text form of a position's key, used where order matters or where stored lines are matched:
// read_head_lines builds it from journal lines and key_order from wanted positions. Both sides
// must go through this function, since padding and cutting decide whether two keys are equal.
QString f_hq::invoice_run::key(const date& d, const QString& article, const QString& room, int position)
{
    // Made for every position of a run and every line it compares with: written into one
    // text of its final length (the day, the article and the room in their widths, the number
    // in 3). The day is its day number in 8 digits (8 blanks when empty), which orders as the
    // date does and is written without working out year, month and day.
    const key_widths& w = widths();
    QString k;
    k.reserve(8 + w.article + w.room + 3);
    if (d.empty()) {
        // Blanks sort before digits, so positions without a day come first in key order.
        k.append(QString(8, u' '));
    } else {
        long long n = d.jdn();
        char16_t digits[8];
        // Filled from the right, so short numbers get leading zeros: day number 2460311 becomes
        // "02460311". Without them the text order would not follow the day order.
        for (int i = 7; i >= 0; --i, n /= 10)
            digits[i] = char16_t(u'0' + n % 10);
        k.append(reinterpret_cast<const QChar*>(digits), 8);
    }
    // Longer texts are cut to the field width, as a stored line would hold them, and shorter ones
    // are padded. Two articles that differ only past the width therefore share a key.
    auto part = [&k](const QString& s, int width) {
        const int n = int(std::min<qsizetype>(s.size(), width));
        k.append(s.constData(), n);
        for (int i = n; i < width; ++i)
            k += u' ';
    };
    part(article, w.article);
    part(room, w.room);
    // Right-aligned with blanks, 7 becomes "  7" and 42 becomes " 42", so within 0 to 999 the text
    // order is the number order.
    if (position >= 0 && position <= 999) {
        const QString digits = QString::number(position);
        for (int i = int(digits.size()); i < 3; ++i)
            k += u' ';
        k += digits;
    } else {
        k += row_fields::str(decimal(position), 3);
    }
    return k;
}

// The form of the key for the run's lookup table: a plain struct filled in place, with no text
// allocated per position. at() also takes the padded article and room back out of it, so the
// layout here (article, room, number) and the offsets used there must change together.
f_hq::invoice_run::position_key f_hq::invoice_run::key_of(const date& d, const QString& article, const QString& room, int position)
{
    // The same parts as key(): texts cut or padded with blanks, the number right-aligned.
    const key_widths& w = widths();
    position_key k;
    // -1 keeps "no day" apart from the day numbers of real dates. Collective reservations use it
    // for all their positions.
    k.day = d.empty() ? -1 : d.jdn();
    auto part = [&k](int at, const QString& s, int width) {
        const int n = int(std::min<qsizetype>(s.size(), width));
        std::copy_n(reinterpret_cast<const char16_t*>(s.constData()), n, k.text + at);
        std::fill(k.text + at + n, k.text + at + width, u' ');
    };
    part(0, article, w.article);
    part(w.article, room, w.room);
    const int number_at = w.article + w.room;
    if (position >= 0 && position <= 999) {
        int n = position;
        // Writes the digits from the right and blanks once the number is used up; the last place
        // gets a digit in any case, so 0 gives "  0". For 105 the steps write 5, then 0 because n
        // is still 10, then 1.
        for (int i = number_at + 2; i >= number_at; --i, n /= 10)
            k.text[i] = i == number_at + 2 || n > 0 ? char16_t(u'0' + n % 10) : u' ';
    } else {
        part(number_at, row_fields::str(decimal(position), 3), 3);
    }
    return k;
}

const f_hq::invoice_run::stay_facts* f_hq::invoice_run::stay_of(const db::cursor& reser, const db::cursor& path)
{
    // Null tells the caller to read the fields from the cursors itself, as invoiceposition and
    // invoiceposition2 do.
    if (!reser.on_row() || !path.on_row())
        return nullptr;
    // The record numbers of both rows are the cache key. A change to arrival, jauto or position
    // while both cursors stay on the same rows is not noticed, so these fields must hold still
    // during a run. The returned pointer leads to the one shared record, which the next path
    // overwrites.
    if (!stay.known || stay.reservation != reser.recno() || stay.path != path.recno()) {
        stay.known = true;
        stay.reservation = reser.recno();
        stay.path = path.recno();
        stay.collective = reser.text(QStringLiteral("jauto")) == u"C";
        stay.reservation_arrival = reser.day(QStringLiteral("arrival"));
        stay.path_arrival = path.day(QStringLiteral("arrival"));
        stay.path_position = int(path.number(QStringLiteral("position")).to_int());
    }
    return &stay;
}

// Answers whether a cursor's rows for the reservation include one with this path position. The
// first question about a cursor scans the reservation's rows and keeps their positions; later
// questions search that list. The list is stored by cursor alone, so one run must ask about one
// reservation, and rows added after the first question are not in it.
bool f_hq::invoice_run::path_holds_rows(db::cursor& c, const std::vector<xbase::value>& reservation, long long position)
{
    auto it = path_rows.find(&c);
    if (it == path_rows.end()) {
        std::vector<long long> positions;
        const int f = c.index_of(QStringLiteral("position"));
        c.scan_key(reservation, [&](db::cursor& row) {
            positions.push_back(row.number(f).to_int());
            return true;
        });
        it = path_rows.emplace(&c, std::move(positions)).first;
    }
    return std::find(it->second.begin(), it->second.end(), position) != it->second.end();
}

// The width initialiser reads the member article, and C++ initialises members in the order they
// are declared in the class, not in the order of this list. So article has to stay declared before
// width.
f_hq::invoice_run::article_fields::article_fields(const db::cursor& a)
    : article(a.index_of(QStringLiteral("article"))),
      org(a.index_of(QStringLiteral("org"))),
      firm(a.index_of(QStringLiteral("firm"))),
      article_sp(a.index_of(QStringLiteral("article_sp"))),
      overnights(a.index_of(QStringLiteral("overnights"))),
      st_incl(a.index_of(QStringLiteral("st_incl"))),
      length(a.index_of(QStringLiteral("length"))),
      inp_pr(a.index_of(QStringLiteral("inp_pr"))),
      inp_prt(a.index_of(QStringLiteral("inp_prt"))),
      inp_de(a.index_of(QStringLiteral("inp_de"))),
      newcode(a.index_of(QStringLiteral("newcode"))),
      incl_add(a.index_of(QStringLiteral("incl_add"))),
      width(a.def().field(article).width)
{
}

const QString& f_hq::invoice_run::shared_text(const char16_t* text, qsizetype size)
{
    // A plain search is enough because the list holds at most 64 texts. Copies of a QString share
    // one buffer, so the wanted rows that name the same article or room share its memory too.
    for (const QString& t : texts)
        if (t.size() == size && std::equal(text, text + size, reinterpret_cast<const char16_t*>(t.constData())))
            return t;
    // a run's positions name a few articles and rooms; past these, each its own text
    static constexpr size_t texts_most = 64;
    if (texts.size() == texts_most) {
        // Past the limit one spare text is reused, so the returned reference is good only until
        // the next such call. at() copies it into the row at once.
        spare = QString(reinterpret_cast<const QChar*>(text), size);
        return spare;
    }
    if (texts.empty())
        texts.reserve(texts_most);
    texts.emplace_back(reinterpret_cast<const QChar*>(text), size);
    return texts.back();
}

// Finds or creates the one wanted row for a day, article, room and position. The generators add to
// it, and take_billed_line subtracts earlier lines from the same row, which is how only
// differences remain. The reference is valid until the next call, because a new row may make the
// vector grow.
f_hq_wanted& f_hq::invoice_run::at(const date& d, const QString& article, const QString& room, int position, bool& added)
{
    const position_key k = key_of(d, article, room, position);
    // The table stores the index the new row is about to get. The row must therefore be appended
    // right below, and rows may be neither removed nor reordered while the table is in use.
    const size_t row = by_key.find_or_add(k, rows.size(), added);
    if (added) {
        f_hq_wanted w;
        w.jben_date = d;
        // the key holds them padded already
        const key_widths& kw = widths();
        w.article = shared_text(k.text, kw.article);
        w.room = shared_text(k.text + kw.article, kw.room);
        w.position = position;
        rows.push_back(std::move(w));
    }
    return rows[row];
}

// --- stay positions ------------------------------------------------------------------------

void f_hq::invoiceposition2(const date& day, const QString& article, const decimal& quantity, const decimal& arrivals,
                            const QString& room, const decimal& persons)
{
    // Without a run there is nowhere to collect positions, so the call does nothing.
    if (!run_)
        return;
    // Position 0 merges the paths. When the path's own number is used, two paths with the same
    // day, article and room keep separate rows, with keys ending in "  1" and "  2"; with 0 their
    // quantities add up in one row.
    int position = 0;
    if (!state().inst.g_invposoff.startsWith(u'Y') && in_pass_ && !in_firmtax_ && ctx_->form_is("s_reser")) {
        db::cursor& p = ctx_->s_reser_p();
        const invoice_run::stay_facts* stay = run_->stay_of(ctx_->s_reser(), p);
        position = stay ? stay->path_position : int(p.number(QStringLiteral("position")).to_int());
    }
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    // The flags below come from the row the article cursor stands on, not from the article named
    // in the call. For a child's replacement or discount row that is the article invoiceposition
    // was given.
    const invoice_run::article_fields& af = run_->fields_of(articles);
    bool added = false;
    f_hq_wanted& w = run_->at(day, article, room, position, added);
    if (added) {
        // Occupancy, record price and info are taken from the call that creates the row. Later
        // calls for the same key add quantity and arrivals and leave these as they are.
        w.paxinroom = persons;
        // A room text starting with # marks a row made from a price record. The record is the one
        // the s_reser_pr cursor stands on now, so its price has to be copied before the generator
        // moves on.
        if (w.room.startsWith(u'#')) {
            if (db::cursor* pr = ctx_->find(QStringLiteral("s_reser_pr")); pr && pr->on_row()) {
                // the one price rule of article rows: the row's own price, else the list price
                const engines::prices::article_entry_flags flags{articles.text(af.inp_pr), articles.text(af.inp_prt),
                                                                 articles.text(af.inp_de)};
                if (engines::prices::reser_article_price::row_price_counts(flags, pr->text(QStringLiteral("billit")),
                                                                   pr->number(QStringLiteral("pricea")))) {
                    w.pricea2 = pr->number(QStringLiteral("pricea"));
                    w.pricec = pr->text(QStringLiteral("pricec"));
                }
                if (articles.text(af.inp_de) == u"Y")
                    w.info = pr->text(QStringLiteral("info"));
            }
        }
    }
    // Quantities may be negative, such as the reductions for children, so a row can end at 0.
    w.jquantity += quantity;
    w.arrivals += arrivals;
    // The discount member is set by the caller and applies only to articles with a newcode. With
    // several calls for one key, the last non-blank discount stays.
    if (!blank(discount) && !blank(articles.text(af.newcode)))
        w.discount = discount;
}

// Splits a quantity into rows for child groups and a remainder for the article itself, each handed
// to invoiceposition2. The children array is shared state: a call uses up the counts it places, so
// the next call sees only the children still left. The article cursor must stand on the article's
// row, because persons per unit and the inclusive flag are read from it.
void f_hq::invoiceposition(const QString& article_in, const date& day_in, const decimal& quantity, const QString& room,
                           const decimal& persons)
{
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    db::cursor& reser = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& house = ctx_->s_firm();
    // the fields every position reads, by the indexes the run found (without a run, found here)
    std::optional<invoice_run::article_fields> own;
    const invoice_run::article_fields& af = run_ ? run_->fields_of(articles) : own.emplace(articles);
    // the generators pass the article as the cursor holds it, in its width already
    const QString article = article_in.size() == af.width ? article_in : xbase::padr(article_in, af.width);
    // The child rules may move the cursor to another article, so its place is kept and restored
    // before the last row is written.
    const long long entry = articles.on_row() ? articles.recno() : 0;
    decimal remaining = quantity;
    decimal discounted;

    // Persons per unit, by precedence: the number in a "pax" room mark, then the persons passed
    // in, then the article's overnights.
    decimal per_unit;
    if (room.startsWith(QLatin1String("pax")))
        per_unit = pax_of(room);
    else if (persons != no_persons)
        per_unit = persons;
    else
        per_unit = articles.number(af.overnights);
    if (articles.text_equals(af.st_incl, u"Y")) {
        // An inclusive article counts whole lengths: 4 persons at length 2 give 2 per unit. A
        // length of 0 would divide by zero and counts as 1 instead.
        const decimal length = articles.number(af.length);
        per_unit = length.is_zero() ? decimal(1) : (per_unit / length).round(0);
    }

    // the reservation's and the path's fields every position reads, once per path and run
    const invoice_run::stay_facts* stay = run_ ? run_->stay_of(reser, p) : nullptr;
    // Arrivals are counted on the day of arrival alone and stay 0 on other days. With
    // pathonlysplit set, the day is the reservation's arrival; otherwise it is the path's.
    decimal arrivals;
    if (!per_unit.is_zero()) {
        const decimal all = quantity * per_unit;
        if (pathonlysplit) {
            if (day_in == (stay ? stay->reservation_arrival : reser.day(QStringLiteral("arrival"))))
                arrivals = all;
        } else if (day_in == (stay ? stay->path_arrival : p.day(QStringLiteral("arrival")))) {
            if (!pathonlysplit2) {
                arrivals = all;
            } else {
                // maxnumberunused is a budget shared by the calls. A quantity of 3 with 2 persons
                // each makes 6; with 4 left in the budget this call gets 4 arrivals and the next
                // one gets 0.
                arrivals = std::min(all, maxnumberunused);
                maxnumberunused = std::max(decimal(), maxnumberunused - arrivals);
            }
        }
    }
    // A collective reservation (jauto C) gets an empty day, which joins all days of an article
    // into one row. The arrival tests above need the real day and so use day_in.
    const date day = (stay ? stay->collective : reser.text(QStringLiteral("jauto")) == u"C") ? date() : day_in;
    const decimal units = quantity * per_unit;
    // The part of the units that counts as arriving, used to give each child group its portion. It
    // is 1 on a normal arrival day, 0 on other days, and between them when the budget cut the
    // arrivals. The zero test avoids a division by zero for an empty quantity.
    const decimal share = units.is_zero() ? decimal() : arrivals / units;
    decimal remaining_arrivals = arrivals;

    // With no children left, the whole quantity goes straight to the article's own row at the end.
    bool rules = std::any_of(std::begin(children), std::end(children), [](const decimal& c) { return c > decimal(); });
    if (rules && !articles.text_equals(af.article, article)) {
        // the given article's own child rules, when it exists
        if (!articles.seek_fields({house.get(QStringLiteral("org")), house.get(QStringLiteral("firm")), article}, db::seek_mode::exact))
            rules = false;
    }
    if (rules) {
        // How the house counts child discounts: G by group, C by child, anything else as a
        // reduction. The three cases are told apart below.
        const QChar counting = engines::common::house_rules::of(house).child_discount;
        for (int g = 0; g < 9; ++g) {
            if (!(children[g] > decimal()))
                continue;
            // A group cannot take more than what earlier groups with a replacement article left
            // over.
            const decimal group_qty = std::min(children[g], remaining);
            const decimal group_count = children[g];
            const QString repl = articles.text(QStringLiteral("artch%1r").arg(g + 1));
            const QString disc = articles.text(QStringLiteral("artch%1d").arg(g + 1));
            const bool has_repl = !blank(repl);
            // A replacement uses up the children here, before the discount is handled. The
            // discount branch below lowers the count only when there is no replacement, so no
            // child is used up twice.
            if (group_qty > decimal() && has_repl)
                children[g] = std::max(decimal(), children[g] - group_qty);
            if (!blank(disc) && (group_qty > decimal() || (counting == u'G' && group_count > decimal()))) {
                // Limits the discounts of this call to the quantity given, over all groups
                // together.
                const decimal capped = std::max(decimal(), std::min(group_qty, quantity - discounted));
                decimal row_qty, lower;
                // With 3 children in the group and a quantity of 2, G writes a row of 3, C a row
                // of 2, and any other setting a row of -2. The children used up are 3 for G and 2
                // for the others.
                if (counting == u'G')
                    row_qty = group_count, lower = group_count;
                else if (counting == u'C')
                    row_qty = capped, lower = capped;
                else
                    row_qty = -capped, lower = capped;
                if (!has_repl)
                    children[g] = std::max(decimal(), children[g] - lower);
                invoiceposition2(day, disc, row_qty, decimal(), room, no_persons);
                discounted += capped;
            }
            if (has_repl && group_qty > decimal()) {
                // The group's arrivals are rounded and then taken off the rest, so the rows
                // together still add up to the arrivals of the call. With 2 arrivals over 4 units
                // the share is 0.5: a group of 2 gets 1, and 1 stays for the others.
                const decimal row_arrivals = (group_qty * share).round(0);
                const int k = int(repl.indexOf(u'%'));
                if (k >= 0) {
                    // In "KID%50" the text before the sign is the article and up to five
                    // characters after it are a discount; "%50" keeps the given article.
                    // invoiceposition2 reads the discount from the member, so it is swapped for
                    // this one call and put back. The room text "%1" for the first group keeps
                    // such rows apart from the adults' row of the same article.
                    const QString saved = discount;
                    discount = repl.mid(k + 1, 5);
                    const QString art = k == 0 ? article : repl.left(k);
                    invoiceposition2(day, art, group_qty, row_arrivals, xbase::padr(QStringLiteral("%") + QString::number(g + 1), 9),
                                     no_persons);
                    discount = saved;
                } else {
                    invoiceposition2(day, repl, group_qty, row_arrivals, room, no_persons);
                }
                remaining -= group_qty;
                remaining_arrivals -= row_arrivals;
            }
        }
    }
    // Back to the given article: the call below reads its flags from the cursor, and the generator
    // goes on from the same row.
    if (entry != 0 && articles.recno() != entry)
        articles.go_record(entry);
    // Written even when the children took everything. The row may then hold 0, but an earlier line
    // with the same key can still be subtracted from it.
    invoiceposition2(day, article, remaining, remaining_arrivals, room, persons);
}

// --- the run ---------------------------------------------------------------------------------

bool f_hq::invoicecall()
{
    // Runs invoice() and puts the head cursor back on the bill it stood on. If that bill can no
    // longer be found, the cursor goes to a bill of the same reservation by its key. The return
    // value is that of the run; a failed seek does not change it.
    db::cursor& head = ctx_->at(QStringLiteral("s_jhead"));
    db::cursor& reser = ctx_->s_reser();
    QString remembered;
    if (head.on_row() && reservation_key(head) == reservation_key(reser))
        remembered = engines::reservation::bill_key(head);
    const bool ok = invoice();
    if (!remembered.isEmpty() && !head.seek(remembered, db::seek_mode::exact))
        head.seek(reservation_key(reser));
    return ok;
}

namespace {
// The fields of a journal line that the run's walk over the reservation's lines reads, each
// resolved once per walk and read by its number (texts without a copy where only compared).
struct line_fields {
    explicit line_fields(const db::cursor& j)
        : jtype(j.index_of(QStringLiteral("jtype"))),
          jbuilder(j.index_of(QStringLiteral("jbuilder"))),
          jstate(j.index_of(QStringLiteral("jstate"))),
          room(j.index_of(QStringLiteral("room"))),
          article(j.index_of(QStringLiteral("article"))),
          jreal_date(j.index_of(QStringLiteral("jreal_date"))),
          jben_date(j.index_of(QStringLiteral("jben_date"))),
          position(j.index_of(QStringLiteral("position"))),
          jquantity(j.index_of(QStringLiteral("jquantity"))),
          arrivals(j.index_of(QStringLiteral("arrivals"))),
          paxinroom(j.index_of(QStringLiteral("paxinroom"))),
          currency(j.index_of(QStringLiteral("currency"))),
          pricea(j.index_of(QStringLiteral("pricea"))),
          amount(j.index_of(QStringLiteral("amount"))),
          jnumber(j.index_of(QStringLiteral("jnumber")))
    {
    }
    int jtype, jbuilder, jstate, room, article, jreal_date, jben_date, position, jquantity, arrivals, paxinroom, currency,
        pricea, amount, jnumber;
};
}  // namespace

struct f_hq::balance_sums {
    struct sums {
        // All but pricea are collected with the opposite sign of the lines, so they are already
        // the values of the row that brings the article back to 0. booked is the part of amount
        // that comes from lines with a non-blank jstate.
        decimal jquantity, pricea, amount, booked;
        QString flag;
    };
    // One entry per article, whatever the day, room or bill, so a reservation gets at most one
    // balancing position for each.
    std::map<QString, sums> by_article;
    // the walk's cursors and fields, taken at its first line
    db::cursor* journal = nullptr;
    db::cursor* articles = nullptr;
    std::optional<line_fields> fields;
};

// The state of the automatic billing's walk over a reservation's lines.
struct f_hq::billed_lines {
    billed_lines(db::cursor& j, balance_sums& sums, const framework::house_key& h, const QString& tax, bool gen)
        : journal(j), balance(sums), house(h), tax_article(tax), generate(gen), f(j)
    {
    }
    db::cursor& journal;
    balance_sums& balance;
    // The house and the tax article are held as copies, while the journal and the sums are
    // references that must outlive the walk.
    const framework::house_key house;
    const QString tax_article;
    const bool generate;
    const line_fields f;
    const std::vector<f_hq_price_record>* records = nullptr;  // read at the first price-record line
    std::vector<long long> open_heads;                        // the open bills whose lines were emptied
};

// The journal stands on a line of the reservation. A generating run takes the engine's own
// lines ("1", not yet booked) off what it wants and sums the balancing positions on the way;
// a run that does not generate empties the open ones, but for a locked price record's.
void f_hq::take_billed_line(billed_lines& walk)
{
    db::cursor& journal = walk.journal;
    const line_fields& f = walk.f;
    // Comes before the filter below, because balancing also counts lines the engine did not write
    // and lines of type P.
    if (walk.generate)
        add_balance_line(walk.balance, walk.house);
    if (!journal.text_equals(f.jtype, u" ") || !journal.text_equals(f.jbuilder, u"1"))
        return;
    const bool open = blank(journal.get_text(f.jstate));
    const QString room = journal.get_text(f.room);
    const QString art = journal.get_text(f.article);
    if (walk.generate) {
        // A line counts for its jreal_date when it has one, else for its jben_date, and is
        // subtracted from the wanted row of that day.
        date d = journal.get_date(f.jreal_date);
        if (d.empty())
            d = journal.get_date(f.jben_date);
        bool added = false;
        // If nothing is wanted for the line's key, a row is created and goes negative. Wanted 3
        // and billed 2 leaves 1 to add; billed 2 with nothing wanted leaves -2, which takes the
        // old line back.
        f_hq_wanted& w = run_->at(d, art, room, int(journal.get_number(f.position).to_int()), added);
        w.jquantity -= journal.get_number(f.jquantity);
        w.arrivals -= journal.get_number(f.arrivals);
        if (added)
            w.paxinroom = journal.get_number(f.paxinroom);
        else if (open)
            put_discount_text(journal, w.discount);
        // a price record's price that the open line already carries
        // (the totals gave every line its head's currency)
        if (!added && open && !w.pricea2.is_zero() && room.startsWith(u'#')) {
            // The price has to be compared in the line's currency, so the record's price is
            // converted first. A settled price keeps an unchanged reservation from being written
            // only because it has a record price. A line without a currency leaves the mark as it
            // was.
            const QString currency = journal.get_text(f.currency);
            if (!blank(currency))
                w.price_settled = journal.get_number(f.pricea) == record_price(w, currency);
        }
        return;
    }
    // Booked lines keep their quantities when a run does not generate.
    if (!open)
        return;
    bool kept = false;
    if (room.startsWith(u'#') && art != walk.tax_article) {
        if (!walk.records)
            walk.records = &price_records();
        // The digits after the # are the itemid of the price record, so room "#12" belongs to item
        // 12. One record with locked Y is enough to keep the line.
        const long long item = room.mid(1).trimmed().toLongLong();
        for (const f_hq_price_record& r : *walk.records)
            kept = kept || (r.itemid == item && r.locked == u"Y");
    }
    if (!kept)
        row_fields::put(journal, QStringLiteral("jquantity"), decimal());
    // The bill is noted even when this line was kept. Each number goes in once, so invoice()
    // computes the totals of a bill a single time.
    const long long h = journal.get_number(f.jnumber).to_int();
    if (std::find(walk.open_heads.begin(), walk.open_heads.end(), h) == walk.open_heads.end())
        walk.open_heads.push_back(h);
}

// The journal cursor stands on a line of the reservation.
void f_hq::add_balance_line(balance_sums& sums, const framework::house_key& house)
{
    if (!sums.journal) {
        sums.journal = &ctx_->at(QStringLiteral("s_journal"));
        sums.articles = &ctx_->at(QStringLiteral("s_article"));
        sums.fields.emplace(*sums.journal);
    }
    db::cursor& journal = *sums.journal;
    db::cursor& articles = *sums.articles;
    const line_fields& f = *sums.fields;
    // Only lines with a blank type and those of type P take part in balancing.
    if (!journal.text_equals(f.jtype, u" ") && !journal.text_equals(f.jtype, u"P"))
        return;
    const QString art = journal.get_text(f.article);
    // the article's flag as the run keeps it (a text of its own without a run)
    QString own;
    const QString* flag = &own;
    // The flag of an article is looked up once per run. The iterator is compared only when a run
    // exists, since a default one belongs to no map.
    auto known = run_ ? run_->balance.find(art) : decltype(run_->balance)::iterator{};
    if (run_ && known != run_->balance.end()) {
        flag = &known->second;
    } else {
        // This seek moves the article cursor, so both walks that lead here remember its row and go
        // back afterwards. An article that is not found gets an empty flag, is remembered as such,
        // and is not balanced.
        own = articles.seek_fields({house.org(), house.firm(), art}, db::seek_mode::exact) ? articles.text(QStringLiteral("balance")) : QString();
        if (run_)
            flag = &run_->balance.emplace(art, own).first->second;
    }
    if (flag->size() != 1 || (flag->at(0) != u'Y' && flag->at(0) != u'Z'))
        return;
    // For a booked line of 100 and an open one of -40, amount ends at -60 and booked at -100. The
    // price is that of the last line read.
    balance_sums::sums& b = sums.by_article[art];
    b.flag = *flag;
    b.jquantity -= journal.get_number(f.jquantity);
    b.amount -= journal.get_number(f.amount);
    b.pricea = journal.get_number(f.pricea);
    if (!blank(journal.get_text(f.jstate)))
        b.booked -= journal.get_number(f.amount);
}

std::vector<f_hq::balance_position> f_hq::balance_positions(balance_sums* walked)
{
    balance_sums own;
    // A null argument means no walk has collected the sums yet, so the reservation's lines are
    // scanned here. Otherwise the sums of the caller's walk are used and the journal is not read
    // again.
    if (!walked) {
        db::cursor& reser = ctx_->s_reser();
        db::cursor& journal = ctx_->at(QStringLiteral("s_journal"));
        db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
        const framework::house_key house = framework::house_key::of_row(reser);
        const long long article_at = articles.on_row() ? articles.recno() : 0;
        journal.scan_key(engines::reservation::reservation_fields(reser), [&](db::cursor&) {
            add_balance_line(own, house);
            return true;
        });
        if (article_at != 0)
            articles.go_record(article_at);
    }
    std::vector<balance_position> out;
    // Flag Y balances an article only once something of it is booked, while Z also balances open
    // lines. An open line of 100 alone gives nothing under Y and a position of -100 under Z.
    for (const auto& [art, b] : (walked ? walked : &own)->by_article)
        if (!b.amount.is_zero() && (!b.booked.is_zero() || b.flag == u"Z"))
            out.push_back({art, b.jquantity, b.pricea, b.amount});
    return out;
}

bool f_hq::invoice()
{
    // The notice belongs to a single run, so the text of an earlier one is dropped first.
    last_notice_.clear();
    // Ends the run on each way out, including the early returns and an exception. The methods that
    // test run_ rely on it being null outside a run.
    struct end_run {
        std::unique_ptr<invoice_run>& r;
        ~end_run() { r.reset(); }
    } ending{run_};
    return guarded(QStringLiteral("invoice"), [&] {
        if (!ctx_->may_derive())
            return;
        db::cursor& reser = ctx_->s_reser();
        db::cursor& house = ctx_->s_firm();
        db::cursor& head = ctx_->at(QStringLiteral("s_jhead"));
        db::cursor& journal = ctx_->at(QStringLiteral("s_journal"));
        if (!reser.on_row() || house.text(QStringLiteral("nelvpos_st")) != u"0")
            return;
        // The run reads many small things: one read transaction locks and checks the files
        // once for all of them (the form's save that follows opens its own).
        const db::read_transaction reading(s_);
        const QString hk = reservation_key(reser);
        const date today = os::clock::today();

        // A departed, fully billed reservation whose stay is as stored stays as it is.
        if (!reser.is_added()) {
            db::cursor& p = ctx_->s_reser_p();
            // Compares the value in the edit buffer with the one stored in the table, so a field
            // that was changed and then set back counts as unchanged.
            auto same = [](db::cursor& c, const char* f) {
                const int i = c.field_index(QString::fromLatin1(f));
                return c.get(i) == c.stored_value(i);
            };
            bool unchanged = reser.day(QStringLiteral("departure")) < today
                             && reser.text(QStringLiteral("billed")) == u"X" && same(reser, "arrival")
                             && same(reser, "departure") && same(reser, "number");
            if (unchanged && p.on_row() && !p.is_added()) {
                for (const char* f : {"boardtype", "arrival", "departure", "number", "children1", "children2", "children3",
                                      "children4", "children5", "children6", "children7", "children8", "children9"})
                    unchanged = unchanged && same(p, f);
            }
            // A bill of this reservation in state 3 and dated today makes the run go on although
            // the stay itself has not changed.
            const bool storno_today = head.on_row() && reservation_key(head) == hk
                                      && head.text(QStringLiteral("jstate")) == u"3"
                                      && head.day(QStringLiteral("jinv_date")) == today;
            if (unchanged && !storno_today)
                return;
        }

        run_ = std::make_unique<invoice_run>();
        // a stay's positions, so that the table is not grown again and again
        run_->by_key.reserve(1024);
        run_->rows.reserve(1024);
        run_->dated = std::make_unique<engines::common::dated_values::memo>(s_);
        // The invoice language from the recipient, then the customer for the variant rules.
        db::cursor& guests = ctx_->at(QStringLiteral("s_guest1"));
        // Guests are kept under the house's orgc and firmc, which need not be the org and firm of
        // the reservation.
        const framework::house_key guest_file = framework::house_key::of_row(house, "orgc", "firmc");
        const auto guest_seek = [&](const char* field) {
            return guests.seek_fields({guest_file.org(), guest_file.firm(), reser.get(QString::fromLatin1(field))}, db::seek_mode::exact);
        };
        if (guest_seek("guest_i"))
            language = guests.text(QStringLiteral("language"));
        else
            language = state().inst.g_languageorg;
        // This must stay the second seek: it leaves the guest cursor on the customer, while the
        // language was already taken from the recipient's row.
        run_->customer_found = guest_seek("guest_g");

        const QString mode = reser.text(QStringLiteral("st_invoice"));
        const QString jauto = reser.text(QStringLiteral("jauto"));
        const bool automatic = jauto == u"A" || jauto == u"C";
        // Three cases follow. With jauto A or C and mode Y, B or S the positions are generated;
        // with A or C and another mode the open engine lines are emptied; with any other jauto
        // neither happens, and only balancing positions can arise.
        const bool generate = automatic && (mode == u"Y" || mode == u"B" || mode == u"S");
        // A failed pass ends the run with an exception. Going on would subtract the earlier lines
        // from an incomplete set of wanted rows and take back positions that are still due.
        auto pass = [&](std::initializer_list<path_step> steps) {
            if (!allpath(steps))
                throw derivation_error(QStringLiteral("invoice"), last_error_);
        };
        if (generate) {
            pricelist();
            run_->records.reset();
            pass({&f_hq::arrdep, &f_hq::freeleadersp});
            freeleaders();
            if (!pathonlysplit) {
                pass({path_step::invoiceincl(), &f_hq::invoicertype, &f_hq::invoiceboard});
            } else {
                invoiceincl(true);
                pass({&f_hq::invoiceinclpath, &f_hq::invoicertype, &f_hq::invoiceboard});
            }
            pass({&f_hq::invoiceroom, &f_hq::invoicefirm, &f_hq::invoicebillit});
            pass({&f_hq::invoiceattract});
            // The passes above share the children counts. They are cleared so that children left
            // over from the stay do not turn into child rows for the conference rooms and
            // activities, and cleared again after those.
            for (decimal& c : children)
                c = 0;
            invoicecroom();
            invoiceactiv();
            for (decimal& c : children)
                c = 0;
        }

        // What the engine wrote before is subtracted.
        const auto tax_code = control_of(QStringLiteral("tax"), QStringLiteral("1"));
        // Padded to the width of the journal's field, because take_billed_line compares it with
        // the stored article character by character.
        const QString tax_article =
            journal.padded(QStringLiteral("article"), tax_code ? engines::common::code_control::mid(*tax_code, 1, 8) : QString());
        // A generating run leaves the lines' quantities, amounts and states as they are while
        // it subtracts, so its walk over them also sums the balancing positions.
        balance_sums balance;
        bool balance_walked = false;
        db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
        const long long article_at = articles.on_row() ? articles.recno() : 0;
        if (automatic) {
            billed_lines walk(journal, balance, framework::house_key::of_row(reser), tax_article, generate);
            balance_walked = generate;
            journal.scan_key(engines::reservation::reservation_fields(reser), [&](db::cursor&) {
                take_billed_line(walk);
                return true;
            });
            // Totals are computed after the walk, not within it, so the journal cursor is not
            // moved while the scan is running. Bills that cannot be found or are booked by now are
            // passed over.
            for (long long h : walk.open_heads) {
                if (!head.seek_fields({reser.get(QStringLiteral("org")), reser.get(QStringLiteral("firm")), reser.get(QStringLiteral("ident")), decimal(h)},
                                       db::seek_mode::exact)
                    || !blank(head.text(QStringLiteral("jstate"))))
                    continue;
                invoicetotal(QStringLiteral("s_journal"));
                // invoicetotal reports a failure through last_error_, so it has to be checked
                // after each call.
                if (!last_error_.isEmpty())
                    throw derivation_error(QStringLiteral("invoicetotal"), last_error_);
            }
        }

        if (balance_walked && article_at != 0)
            articles.go_record(article_at);
        // Balancing positions, on every run.
        for (const balance_position& b : balance_positions(balance_walked ? &balance : nullptr)) {
            // Added to the rows directly and not through at(), so it stays a row of its own. Its
            // non-zero amount later sends it to the fixed-amount lines with builder 6, and it has
            // no day and a blank room.
            f_hq_wanted w;
            w.article = articles.padded(QStringLiteral("article"), b.article);
            w.room = data::schema_loader::blank_of(QStringLiteral("s_journal"), QStringLiteral("room"));
            w.jquantity = b.jquantity;
            w.pricea = b.pricea;
            w.amount = b.amount;
            w.paxinroom = decimal();
            run_->rows.push_back(std::move(w));
        }

        // Whether anything is to be written.
        bool differs = false;
        // Wanted 2 and billed 2 leaves 0, and such a run ends here without touching a bill. A
        // price that is not settled or a known occupancy still goes on, since an open line may
        // need the new value although its quantity is right.
        for (const f_hq_wanted& w : run_->rows)
            differs = differs || !w.jquantity.is_zero() || !w.amount.is_zero() || (!w.pricea2.is_zero() && !w.price_settled)
                      || (w.paxinroom != no_persons && !w.paxinroom.is_zero());
        if (!differs)
            return;
        write_invoice();
    });
}

// Converts from the record's own currency to the one asked for. Without a converter the price is
// returned as it is.
decimal f_hq::record_price(const f_hq_wanted& w, const QString& currency)
{
    return nelv1_ ? nelv1_->exchangedouble(w.pricea2, w.pricec, state().inst.g_currency, currency) : w.pricea2;
}

// The wanted positions of a run written into the reservation's open head: the head found
// or added, its lines read, each position added to its line or written as a new one, then
// the line's prices, texts and booking fields.
class f_hq::invoice_writer {
public:
    explicit invoice_writer(f_hq& hq);
    bool open_head();
    void read_head_lines();
    // Must run before write_position, as it also fills the keys that method reads.
    std::vector<size_t> key_order();
    void write_position(size_t idx);
    const QString& head_prefix() const { return head_prefix_; }

private:
    bool find_article(const f_hq_wanted& w);
    // Yields an empty text, and art_num a 0, when the position's article was not found. The line
    // is then still written, without article data.
    QString art(const char* f) const { return have_article_ ? articles_.text(QString::fromLatin1(f)) : QString(); }
    decimal art_num(const char* f) const { return have_article_ ? articles_.number(QString::fromLatin1(f)) : decimal(); }
    // Must agree with the jbuilder that append_line writes: 1 for rows without an amount, 6 for
    // rows with one. Otherwise a later run would not find its own lines again.
    std::map<QString, long long>& index_of(const f_hq_wanted& w) { return w.amount.is_zero() ? own_ : fixed_; }
    bool add_to_line(const f_hq_wanted& w, long long line);
    long long cancel_typed_line(const f_hq_wanted& w);
    long long append_line(const f_hq_wanted& w, const QString& k);
    bool put_prices(const f_hq_wanted& w, bool open);
    bool describe_line(const f_hq_wanted& w, bool open);
    decimal rate_on(const date& day, const QString& vat);

    static inline const QString f_jquantity = QStringLiteral("jquantity"), f_amount = QStringLiteral("amount"),
                                f_arrivals = QStringLiteral("arrivals"), f_paxinroom = QStringLiteral("paxinroom"),
                                f_overnights = QStringLiteral("overnights"), f_pricea = QStringLiteral("pricea");

    f_hq& hq_;
    db::cursor& reser_;
    db::cursor& head_;
    db::cursor& journal_;
    db::cursor& articles_;
    db::cursor& guests_;
    const QString hk_;
    const framework::house_key house_;
    const QString user_;
    const xbase::datetime now_;
    decimal jnumber_;
    QString head_prefix_;
    QString head_currency_;
    // The open head's lines: the engine's own ("1") and the fixed-amount ones ("6").
    std::map<QString, long long> own_, fixed_;
    // The key here leaves out room and position, since a fixed amount may cancel a line of any
    // room.
    std::vector<std::pair<QString, long long>> fixed_by_day_;  // date + article, in key order
    std::vector<QString> keys_;                                // of the wanted positions
    std::map<std::pair<QString, QString>, decimal> rates_;
    bool have_article_ = false;
};

// The members are initialised in declaration order, so the cursors have to stay declared before
// hk_ and house_, which read the reservation row. The time is taken once, which gives all rows of
// a run the same stamp.
f_hq::invoice_writer::invoice_writer(f_hq& hq)
    : hq_(hq),
      reser_(hq.ctx_->s_reser()),
      head_(hq.ctx_->at(QStringLiteral("s_jhead"))),
      journal_(hq.ctx_->at(QStringLiteral("s_journal"))),
      articles_(hq.ctx_->at(QStringLiteral("s_article"))),
      guests_(hq.ctx_->at(QStringLiteral("s_guest1"))),
      hk_(reservation_key(reser_)),
      house_(framework::house_key::of_row(reser_)),
      user_(hq.state().user.g_user),
      now_(os::clock::now_value())
{
}

// The open head: the reservation's head with the lowest number that is not booked; a new
// one when there is none and something is to be billed. False: nothing is written.
bool f_hq::invoice_writer::open_head()
{
    // Taken from the bill the cursor stands on now, because the scan below moves it. A new bill
    // inherits these codes.
    QString guestcode = QStringLiteral("   "), nation2 = QStringLiteral("   ");
    if (head_.on_row() && reservation_key(head_) == hk_) {
        guestcode = head_.text(QStringLiteral("guestcode"));
        nation2 = head_.text(QStringLiteral("nation2"));
    }
    // an open bill of the reservation: the walk stops on it
    bool open = false;
    head_.scan_key(engines::reservation::reservation_fields(reser_), [&](db::cursor& h) {
        // Returning false stops the scan, which leaves the head cursor on the open bill for
        // read_head_lines.
        open = blank(h.text(QStringLiteral("jstate")));
        return !open;
    });
    if (open)
        return true;
    const decimal counter = reser_.number(QStringLiteral("jnumber"));
    // At this limit the run ends without an error: the notice is kept and logged, and no position
    // is written.
    if (counter > decimal(9980)) {
        hq_.last_notice_ = QStringLiteral("Reservation %1 has %2 invoices, the most it can have: its new positions are not billed.")
                               .arg(xbase::alltrim(reser_.text(QStringLiteral("reg"))))
                               .arg(counter.to_int());
        engines::reservation::derivation_error::log(*hq_.ctx_, QStringLiteral("invoice"), hq_.last_notice_);
        return false;
    }
    // A changed price or occupancy alone does not open a new bill; it can only be entered on a
    // line that is already open.
    if (std::all_of(hq_.run_->rows.begin(), hq_.run_->rows.end(),
                    [](const f_hq_wanted& w) { return w.jquantity.is_zero() && w.amount.is_zero(); }))
        return false;
    // The reservation counts its bills, and the new one takes the next number: a counter of 4
    // gives bill 5 with jmatch "*5". The counter is raised on the reservation row, so both rows
    // have to be saved together.
    const decimal number = counter + decimal(1);
    row_fields::put(reser_, QStringLiteral("jnumber"), number);
    // If either code is missing, both are taken from the customer, so that they come from one
    // source.
    if ((blank(guestcode) || blank(nation2)) && hq_.run_->customer_found) {
        const framework::house_key file = framework::house_key::of_row(hq_.ctx_->s_firm(), "orgc", "firmc");
        guests_.seek_fields({file.org(), file.firm(), reser_.get(QStringLiteral("guest_g"))}, db::seek_mode::exact);
        guestcode = guests_.text(QStringLiteral("guestcode")).left(3);
        nation2 = guests_.text(QStringLiteral("nation2"));
    }
    head_.append();
    head_.replace(QStringLiteral("org"), reser_.text(QStringLiteral("org")));
    head_.replace(QStringLiteral("firm"), reser_.text(QStringLiteral("firm")));
    head_.replace(QStringLiteral("ident"), reser_.text(QStringLiteral("ident")));
    head_.replace(QStringLiteral("jnumber"), number);
    head_.replace(QStringLiteral("currency"), hq_.state().inst.g_currency);
    head_.replace(QStringLiteral("jmatch"), QStringLiteral("*") + QString::number(number.to_int()));
    head_.replace(QStringLiteral("guestcode"), guestcode);
    head_.replace(QStringLiteral("nation2"), nation2);
    head_.replace(QStringLiteral("user"), user_);
    head_.replace(QStringLiteral("wdate"), now_);
    hq_.invoiceptype();
    return true;
}

void f_hq::invoice_writer::read_head_lines()
{
    jnumber_ = head_.number(QStringLiteral("jnumber"));
    // Kept for total_invoice, which seeks the bill's lines again after the writing has moved the
    // journal cursor.
    head_prefix_ = journal_.key_of({reser_.get(QStringLiteral("org")), reser_.get(QStringLiteral("firm")),
                                    reser_.get(QStringLiteral("ident")), xbase::value(jnumber_)},
                                   QStringLiteral("ident"));
    head_currency_ = head_.text(QStringLiteral("currency"));
    // the bill's lines not yet booked (a blank type)
    journal_.scan_key({reser_.get(QStringLiteral("org")), reser_.get(QStringLiteral("firm")), reser_.get(QStringLiteral("ident")),
                       xbase::value(jnumber_), QStringLiteral(" ")},
                      [&](db::cursor&) {
        const QString b = journal_.text(QStringLiteral("jbuilder"));
        // Built by the same function as the keys of the wanted positions, so equal parts give
        // equal texts. If two lines share a key, emplace keeps the first. Lines of other builders
        // are not indexed and so are left alone.
        const QString k = invoice_run::key(journal_.day(QStringLiteral("jben_date")), journal_.text(QStringLiteral("article")),
                                           journal_.text(QStringLiteral("room")),
                                           int(journal_.number(QStringLiteral("position")).to_int()));
        if (b == u"1")
            own_.emplace(k, journal_.recno());
        else if (b == u"6") {
            fixed_.emplace(k, journal_.recno());
            fixed_by_day_.emplace_back(row_fields::dtos(journal_.day(QStringLiteral("jben_date")))
                                           + journal_.text(QStringLiteral("article")),
                                       journal_.recno());
        }
        return true;
    });
}

// The wanted positions in the order of their line keys.
std::vector<size_t> f_hq::invoice_writer::key_order()
{
    const std::vector<f_hq_wanted>& rows = hq_.run_->rows;
    std::vector<size_t> order(rows.size());
    // Indexes are sorted instead of the rows, because write_position uses the same index for the
    // row and its key.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    keys_.resize(rows.size());
    // Keys are built once in advance, not anew for each comparison of the sort.
    for (size_t i = 0; i < keys_.size(); ++i) {
        const f_hq_wanted& w = rows[i];
        keys_[i] = invoice_run::key(w.jben_date, w.article, w.room, w.position);
    }
    // The sort is stable, so rows with equal keys keep the order in which they were collected.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys_[a] < keys_[b]; });
    return order;
}

bool f_hq::invoice_writer::find_article(const f_hq_wanted& w)
{
    // the row the cursor stands on only when this run sought it (see invoice_run::article_sought)
    bool& sought = hq_.run_->article_sought;
    if (sought && articles_.on_row() && articles_.text(QStringLiteral("article")) == w.article
        && framework::house_key::of_row(articles_) == house_)
        return true;
    // The first call of a run always seeks. After that the cursor's row is reused while article
    // and house match, which saves a seek when neighbouring positions share an article.
    sought = true;
    return articles_.seek_fields({house_.org(), house_.firm(), w.article}, db::seek_mode::exact);
}

// Brings one wanted row into the bill: find its line or make one, then set prices, then texts and
// accounts. The journal cursor has to stand on that line from the middle of the method on, since
// the later steps all write to the current row.
void f_hq::invoice_writer::write_position(size_t idx)
{
    const f_hq_wanted& w = hq_.run_->rows[idx];
    const QString& k = keys_[idx];
    have_article_ = find_article(w);
    bool changed = false;
    long long line = 0;
    auto& index = index_of(w);
    if (auto it = index.find(k); it != index.end())
        line = it->second;
    if (line != 0) {
        changed |= add_to_line(w, line);
    } else {
        // A fixed amount first looks for an opposite line to cancel, and only without one gets a
        // line of its own.
        if (!w.amount.is_zero()) {
            line = cancel_typed_line(w);
            changed |= line != 0;
        }
        if (line == 0) {
            if (w.jquantity.is_zero() && w.amount.is_zero())
                return;  // a line that would be removed again at once
            line = append_line(w, k);
            changed = true;
        }
    }
    const bool open = blank(journal_.text(QStringLiteral("jstate")));
    // Prices come before the description, because describe_line looks at the price to decide
    // whether one still has to be fetched.
    changed |= put_prices(w, open);
    changed |= describe_line(w, open);
    // An earlier quantity of 2 and a difference of -2 leave 0, and the line goes. Its key is taken
    // out of the index too, so that a later row with the same key does not write to a removed
    // line.
    if (journal_.number(f_jquantity).is_zero()) {
        index_of(w).erase(k);
        row_fields::remove(journal_);
        return;
    }
    // Stamps move only with a real change, so that a run without one leaves nothing.
    if (changed && !journal_.is_added()) {
        row_fields::put(journal_, QStringLiteral("cdate"), now_);
        row_fields::put(journal_, QStringLiteral("user"), user_);
    }
}

// The position added to the line it shares a key with.
bool f_hq::invoice_writer::add_to_line(const f_hq_wanted& w, long long line)
{
    bool changed = false;
    journal_.go_record(line);
    // The |= operator evaluates its right side in any case, so each field is written even when an
    // earlier one already changed.
    changed |= row_fields::put(journal_, f_arrivals, journal_.number(f_arrivals) + w.arrivals);
    changed |= row_fields::put(journal_, f_jquantity, journal_.number(f_jquantity) + w.jquantity);
    changed |= row_fields::put(journal_, f_amount, journal_.number(f_amount) + w.amount);
    // Occupancy is a state and not a sum, so it is replaced while the quantities above are added.
    if (w.paxinroom != no_persons) {
        changed |= row_fields::put(journal_, f_paxinroom, w.paxinroom);
        changed |= row_fields::put(journal_, f_overnights, w.paxinroom);
    } else {
        changed |= row_fields::put(journal_, f_paxinroom, no_persons);
    }
    return changed;
}

// A fixed amount that cancels a typed line of the same day and article: the line is
// emptied. Its record, or 0.
long long f_hq::invoice_writer::cancel_typed_line(const f_hq_wanted& w)
{
    const QString day_article = row_fields::dtos(w.jben_date) + w.article;
    for (const auto& [da, recno] : fixed_by_day_) {
        if (da != day_article)
            continue;
        journal_.go_record(recno);
        // Both amount and quantity must be the exact opposite: a line of 1 and 100 is cancelled by
        // a wanted -1 and -100. Setting them to 0 makes write_position remove the line afterwards.
        // Only the first line of the same day and article is tried.
        if (journal_.number(f_amount) == -w.amount && journal_.number(f_jquantity) == -w.jquantity) {
            row_fields::put(journal_, f_jquantity, decimal());
            row_fields::put(journal_, f_amount, decimal());
            return recno;
        }
        break;
    }
    return 0;
}

long long f_hq::invoice_writer::append_line(const f_hq_wanted& w, const QString& k)
{
    journal_.append();
    journal_.replace(QStringLiteral("org"), reser_.text(QStringLiteral("org")));
    journal_.replace(QStringLiteral("firm"), reser_.text(QStringLiteral("firm")));
    journal_.replace(QStringLiteral("ident"), reser_.text(QStringLiteral("ident")));
    journal_.replace(QStringLiteral("reg"), reser_.text(QStringLiteral("reg")));
    journal_.replace(QStringLiteral("jnumber"), jnumber_);
    journal_.replace(QStringLiteral("jtype"), QStringLiteral(" "));
    journal_.replace(QStringLiteral("jben_date"), w.jben_date);
    journal_.replace(QStringLiteral("article"), w.article);
    journal_.replace(QStringLiteral("room"), w.room);
    journal_.replace(QStringLiteral("position"), decimal(w.position));
    // Names the path the line belongs to, such as "#2" for position 2. A line that is not tied to
    // a path gets an empty text.
    journal_.replace(QStringLiteral("jselect"), w.position != 0 ? QStringLiteral("#") + QString::number(w.position) : QString());
    journal_.replace(f_jquantity, w.jquantity);
    journal_.replace(f_pricea, w.pricea);
    journal_.replace(f_amount, w.amount);
    journal_.replace(f_arrivals, w.arrivals);
    journal_.replace(f_paxinroom, w.paxinroom);
    journal_.replace(f_overnights, w.paxinroom != no_persons ? w.paxinroom : decimal());
    journal_.replace(QStringLiteral("jbuilder"), w.amount.is_zero() ? QStringLiteral("1") : QStringLiteral("6"));
    journal_.replace(QStringLiteral("user"), user_);
    journal_.replace(QStringLiteral("wdate"), now_);
    const long long line = journal_.recno();
    // Entered in the index at once, so that another row with the same key is added to this line
    // and does not become a second one.
    index_of(w).emplace(k, line);
    return line;
}

// The discount text, a price record's price, and a fixed amount's price and sign.
bool f_hq::invoice_writer::put_prices(const f_hq_wanted& w, bool open)
{
    bool changed = put_discount_text(journal_, w.discount);
    // The record's price replaces the one on the line only while the line is open.
    if (!w.pricea2.is_zero() && open && w.room.startsWith(u'#'))
        changed |= row_fields::put(journal_, f_pricea, hq_.record_price(w, head_currency_));
    if (!w.pricea.is_zero()) {
        const decimal amount = journal_.number(f_amount);
        // When quantity times price misses the amount, the line is restated as one unit. A
        // quantity of -3 at 33.33 makes -99.99 and not -100, so the price becomes 100 and the
        // quantity -1; amount divided by its absolute value gives just the sign.
        if (!amount.is_zero() && journal_.number(f_jquantity) * w.pricea != amount) {
            changed |= row_fields::put(journal_, f_pricea, amount.abs());
            changed |= row_fields::put(journal_, f_jquantity, (amount / amount.abs()).round(2));
        }
    }
    return changed;
}

// The VAT rate of a code on a day, looked up once per run.
decimal f_hq::invoice_writer::rate_on(const date& day, const QString& vat)
{
    // Many lines share a code and a day, so the rate is kept under both.
    auto rate = rates_.find({vat, row_fields::dtos(day)});
    if (rate == rates_.end())
        rate = rates_.emplace(std::make_pair(vat, row_fields::dtos(day)), hq_.getjtax(day, vat)).first;
    return rate->second;
}

// Text and booking fields: the article's text, overnights, VAT, accounts and subtype, the
// price where the article does not keep a typed one.
bool f_hq::invoice_writer::describe_line(const f_hq_wanted& w, bool open)
{
    bool changed = false;
    // For articles with inp_de Y, a text already on the line is kept. In the other cases it is
    // written again from the article in the invoice language.
    const QString own_text = journal_.text(QStringLiteral("artd1"));
    if (!(art("inp_de") == u"Y" && !blank(own_text)))
        changed |= row_fields::put(journal_, QStringLiteral("artd1"),
                                   have_article_ ? hq_.getartd(hq_.language, QStringLiteral("s_article")) : QString());
    const bool generated = journal_.text(QStringLiteral("jbuilder")) == u"1";
    // The article's overnights apply unless the engine wrote the line and knows better: a "pax3"
    // room gives 3, and otherwise the room's occupancy counts if the house setting asks for it.
    decimal nights = art_num("overnights");
    if (generated && w.room.startsWith(QLatin1String("pax")))
        nights = pax_of(w.room);
    else if (generated && hq_.state().inst.g_roomjourna.startsWith(u'Y') && w.paxinroom != no_persons)
        nights = w.paxinroom;
    changed |= row_fields::put(journal_, f_overnights, nights);
    // The day that decides the tax rate: jreal_date, else jben_date, else today. Rows without any
    // day, such as balancing positions, end at today.
    date tax_day = journal_.day(QStringLiteral("jreal_date"));
    if (tax_day.empty())
        tax_day = journal_.day(QStringLiteral("jben_date"));
    if (tax_day.empty())
        tax_day = os::clock::today();
    const QString vat = art("vat");
    changed |= row_fields::put(journal_, QStringLiteral("jtax"), rate_on(tax_day, vat));
    changed |= row_fields::put(journal_, QStringLiteral("account_j"), art("account_j"));
    changed |= row_fields::put(journal_, QStringLiteral("jrefno"), art("argr2"));
    changed |= row_fields::put(journal_, QStringLiteral("vat"), vat);
    // Subtype 3 needs both st_incl and ar01 and goes before the other two. Of the rest, an article
    // with 0 overnights gets 2 and one with overnights gets 1.
    const QString sub = !blank(art("st_incl")) && !blank(art("ar01")) ? QStringLiteral("3")
                        : art_num("overnights").is_zero()               ? QStringLiteral("2")
                                                                        : QStringLiteral("1");
    changed |= row_fields::put(journal_, QStringLiteral("jsubtype"), sub);
    // Has to follow the writing of the article text above, because that text carries the #info
    // mark that is replaced here.
    if (!w.info.trimmed().isEmpty() && open && w.room.startsWith(u'#'))
        changed |= row_fields::put(journal_, QStringLiteral("artd1"),
                                   journal_.text(QStringLiteral("artd1")).replace(QStringLiteral("#info"), w.info.trimmed()));
    // A price typed for an inp_pr article stays. Otherwise the price is fetched anew, and the
    // values before and after are compared, since the call itself does not say whether it changed
    // anything.
    if (!(art("inp_pr") == u"Y" && !journal_.number(f_pricea).is_zero())) {
        const decimal before = journal_.number(f_pricea);
        const decimal disc = journal_.number(QStringLiteral("jdiscount"));
        hq_.invoicegetprice(QStringLiteral("s_journal"));
        changed |= journal_.number(f_pricea) != before || journal_.number(QStringLiteral("jdiscount")) != disc;
    }
    return changed;
}

void f_hq::write_invoice()
{
    // The steps build on each other: the head has to be open before its lines can be read, and the
    // lines have to be indexed before positions are matched with them. The totals come last, when
    // all lines are in place.
    invoice_writer writer(*this);
    if (!writer.open_head())
        return;
    writer.read_head_lines();
    for (size_t idx : writer.key_order())
        writer.write_position(idx);
    total_invoice(writer.head_prefix());
}

// The head's totals, once; then the component rows when the house has a tourist tax.
void f_hq::total_invoice(const QString& head_prefix)
{
    // Writing has left the journal cursor on some line or on a removed one, so it is put back to
    // the bill's lines first.
    ctx_->at(QStringLiteral("s_journal")).seek(head_prefix);
    invoicetotal(QStringLiteral("s_journal"));
    if (!last_error_.isEmpty())
        throw derivation_error(QStringLiteral("invoicetotal"), last_error_);
    if (touristtax == u'I')
        touristtax = control_of(QStringLiteral("tax"), QStringLiteral("1")) ? u'Y' : u' ';
    if (touristtax == u'Y') {
        // Runs after the totals, and its failures also arrive through last_error_, which is why
        // the check is repeated.
        splitrecords();
        if (!last_error_.isEmpty())
            throw derivation_error(QStringLiteral("invoicetotal"), last_error_);
    }
}
