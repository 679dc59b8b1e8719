/*
 * Reads the selected reservations through six prepared statements and streams them as one XML
 * document. The constructor opens the database, attaches the shared one and prepares the
 * statements; run() steps them inside one read transaction. Rows travel as string lists whose
 * indexes are the positions in the SELECT lists, so a column added, dropped or moved there has to
 * be followed in the index numbers of run() and the write functions. Child rows are grouped in
 * memory by reservation, rooms by reservation and position, and then looked up while the heads are
 * written in order. Text, amounts, dates and times get their document form from the small helpers
 * at the top.
 */
#include "webcheckin_floor.h"

#include <unordered_map>
#include <vector>

#include <QDate>
#include <QStringList>
#include <QTime>
#include <QXmlStreamWriter>

namespace bench::uploads {

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// The document's texts of stored values.
QString rtrim(const QString& v)
{
    // Cuts at the end only: leading blanks stay, and a text of nothing but blanks becomes empty,
    // which the isEmpty() tests in write_guest rely on.
    qsizetype n = v.size();
    while (n > 0 && v[n - 1].isSpace())
        --n;
    return v.left(n);
}
// A number stored as its digits at `scale` decimals ("30000", 2: "300.00").
QString fixed(const QString& stored, int scale)
{
    // A text that is no whole number converts to 0, so it shows as "0" or, at two decimals,
    // "0.00".
    const long long m = stored.toLongLong();
    if (scale == 0)
        return QString::number(m);
    long long unit = 1;
    for (int i = 0; i < scale; ++i)
        unit *= 10;
    const long long a = m < 0 ? -m : m;
    // The sign is written by itself because the whole part alone would lose it: "-5" at scale 2
    // gives a = 5, whole part 0 and remainder 5, padded to "05", hence "-0.05". Without the
    // padding it would read as "-0.5".
    return (m < 0 ? s("-") : QString()) + QString::number(a / unit) + u'.' + QString::number(a % unit).rightJustified(scale, u'0');
}
// A date stored as its julian day, a moment as its julian day's seconds; none stored as 0.
QString day_text(long long jdn) { return QDate::fromJulianDay(jdn).toString(s("yyyy-MM-dd")); }
QString moment(const QString& stored)
{
    const long long v = stored.toLongLong();
    // Dividing by 86400 gives the julian day, the remainder the seconds since midnight:
    // 211813536600 is day 2451545 and 48600 seconds, "2000-01-01T13:30:00". The total needs 64
    // bits; only the remainder is small enough for the int that addSecs takes. Zero and negative
    // values give an empty text.
    return v > 0 ? day_text(v / 86400) + u'T' + QTime(0, 0).addSecs(int(v % 86400)).toString(s("hh:mm:ss")) : QString();
}
QString day_only(const QString& stored)
{
    const long long v = stored.toLongLong();
    return v > 0 ? day_text(v) : QString();
}

void element(QXmlStreamWriter& w, const char* name, const QString& text) { w.writeTextElement(QString::fromLatin1(name), text); }

// A list element: its count, then an element per item.
template <class F>
void list(QXmlStreamWriter& w, const char* name, const std::vector<QStringList>& items, F item)
{
    w.writeStartElement(QString::fromLatin1(name));
    // The count has to come before the items, as the writer accepts attributes only directly after
    // the start of an element. Each item callback must close whatever it opens, or the end element
    // below would close the wrong one.
    w.writeAttribute(s("count"), QString::number(items.size()));
    for (const QStringList& i : items)
        item(i);
    w.writeEndElement();
}

// Reads the rows left in the statement as text, in the statement's order. `columns` must match its
// SELECT list, since later code indexes the rows without checking their length.
std::vector<QStringList> rows_of(sqlite3_stmt* st, int columns)
{
    std::vector<QStringList> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << text(st, c);
        out.push_back(std::move(row));
    }
    return out;
}

// Splits a statement's rows by the key that `key` makes of each. Rows are appended as they come,
// so every group keeps the statement's ORDER BY, although the map itself has no order.
template <class F>
std::unordered_map<QString, std::vector<QStringList>> grouped(sqlite3_stmt* st, int columns, F key)
{
    std::unordered_map<QString, std::vector<QStringList>> out;
    for (QStringList& row : rows_of(st, columns))
        out[key(row)].push_back(std::move(row));
    return out;
}

// The customer, as the document writes a reservation's (no keys, not generic).
void write_guest(QXmlStreamWriter& w, const QStringList& h)
{
    w.writeStartElement(s("s_guest"));
    // A customer counts as a person only with both a last and a first name and a blank name3.
    // Persons fill lastname and firstname, the others name1 to name3; the unused elements are
    // still written, but empty. A last name alone therefore gives class "G" and an empty lastname.
    const bool person = !rtrim(h[14]).isEmpty() && !rtrim(h[15]).isEmpty() && rtrim(h[18]).isEmpty();
    element(w, "guest", h[11]);
    element(w, "salutation", rtrim(h[12]));
    element(w, "email", rtrim(h[13]));
    element(w, "guestclass", person ? s("I") : s("G"));
    element(w, "lastname", person ? rtrim(h[14]) : QString());
    element(w, "firstname", person ? rtrim(h[15]) : QString());
    element(w, "name1", person ? QString() : rtrim(h[16]));
    element(w, "name2", person ? QString() : rtrim(h[17]));
    element(w, "name3", person ? QString() : rtrim(h[18]));
    static const char* const names[] = {"street", "zip", "city", "state", "nation1", "nation2", "country", "phone", "phone2", "language"};
    // The ten names follow the order of columns 19 to 28 of the heads statement, street to
    // language.
    for (int i = 0; i < 10; ++i)
        element(w, names[i], rtrim(h[19 + i]));
    element(w, "birth", day_only(h[29]));
    w.writeEndElement();
}

void write_path(QXmlStreamWriter& w, const QStringList& p, const std::vector<QStringList>& rooms)
{
    w.writeStartElement(s("s_reser_p"));
    element(w, "position", fixed(p[1], 0));
    // Exactly one character comes out: the first of a longer text, or a blank when nothing is
    // stored.
    element(w, "checkio", p[2].left(1).leftJustified(1, u' '));
    element(w, "arrival", moment(p[3]));
    element(w, "departure", moment(p[4]));
    static const char* const children[] = {"children1", "children2", "children3", "children4", "children8", "children9"};
    for (int i = 0; i < 6; ++i)
        element(w, children[i], fixed(p[5 + i], 0));
    element(w, "boardtype", rtrim(p[11]));
    list(w, "rooms", rooms, [&](const QStringList& r) {
        w.writeStartElement(s("room"));
        // A stored type beginning with "*" is replaced by "*" and the room's own type from s_room:
        // "*" with room type "DZ" gives "*DZ". Other values are written as stored, less trailing
        // blanks.
        w.writeAttribute(s("rtypeused"), rtrim(r[3].startsWith(u'*') ? u'*' + r[9] : r[3]));
        w.writeAttribute(s("bed"), fixed(r[4], 0));
        // Booked beds and fill are stored in tenths: "15" is written as "1.5".
        w.writeAttribute(s("booked"), fixed(r[5], 1));
        w.writeAttribute(s("bfill"), fixed(r[6], 1));
        w.writeAttribute(s("gender"), r[7]);
        w.writeAttribute(s("info"), rtrim(r[8]));
        w.writeAttribute(s("rtype"), rtrim(r[9]));
        w.writeCharacters(r[2]);
        w.writeEndElement();
    });
    w.writeEndElement();
}

void write_bill(QXmlStreamWriter& w, const QStringList& b, const std::vector<QStringList>& lines)
{
    w.writeStartElement(s("s_jhead"));
    element(w, "jnumber", fixed(b[1], 0));
    element(w, "jposno", b[2]);
    element(w, "jinvno", fixed(b[3], 0));
    // The time is added only when there is a date, so a bill without one gets an empty element and
    // not a bare "T00:00:00".
    element(w, "jinv_date", b[4].toLongLong() > 0 ? day_only(b[4]) + s("T00:00:00") : QString());
    element(w, "currency", b[5]);
    element(w, "amount", fixed(b[6], 2));
    static const char* const types[] = {"jptype1", "jptype2", "jptype3", "jptype4"};
    static const char* const amounts[] = {"jpamount1", "jpamount2", "jpamount3", "jpamount4"};
    static const char* const taxes[] = {"jtax1", "jtax2", "jtax3", "jtax4"};
    static const char* const gross[] = {"jgross1", "jgross2", "jgross3", "jgross4"};
    // Four separate loops keep the element order: all types first, then all amounts, taxes and
    // gross sums, not the four values of one rate together.
    for (int i = 0; i < 4; ++i)
        element(w, types[i], rtrim(b[7 + i]));
    for (int i = 0; i < 4; ++i)
        element(w, amounts[i], fixed(b[11 + i], 2));
    for (int i = 0; i < 4; ++i)
        element(w, taxes[i], fixed(b[15 + i], 2));
    for (int i = 0; i < 4; ++i)
        element(w, gross[i], fixed(b[19 + i], 2));
    element(w, "jtext", b[23]);
    list(w, "invoicelines", lines, [&](const QStringList& l) {
        w.writeStartElement(s("s_journal"));
        element(w, "jtype", l[2]);
        element(w, "jben_date", day_only(l[3]));
        element(w, "article", rtrim(l[4]));
        element(w, "artd1", rtrim(l[5]));
        element(w, "jquantity", fixed(l[6], 0));
        element(w, "pricea", fixed(l[7], 2));
        element(w, "currency", rtrim(l[8]));
        element(w, "jdiscount", fixed(l[9], 2));
        element(w, "amount", fixed(l[10], 2));
        element(w, "jtax", fixed(l[11], 2));
        element(w, "vat", rtrim(l[12]));
        w.writeEndElement();
    });
    w.writeEndElement();
}

}  // namespace

webcheckin_floor::webcheckin_floor(const QString& hqvar, const QString& hqshared, const QString& currency)
    : db_(hqvar), currency_(currency)
{
    // Must come before the statements are prepared, because the heads statement names
    // shared.s_guest.
    db_.attach("shared", hqshared);
    // The condition shared by the five statements below, each of which ends in its ident column
    // just before it. EXISTS keeps a reservation with several day rows to a single hit. Changing
    // the selection here changes it for heads and children alike.
    const char* selected = " IN (SELECT r.ident FROM s_reser r WHERE r._del = 0 AND r.org = '001' AND r.firm = '001' AND "
                           "RTRIM(r.ruser01) = 'WEB' AND EXISTS (SELECT 1 FROM s_reser_d d WHERE d._del = 0 AND d.org = r.org AND "
                           "d.firm = r.firm AND d.ident = r.ident))";
    accounts_ = db_.prepare("SELECT account_p, account_c FROM s_firm WHERE _del = 0 AND org = '001' AND firm = '001'");
    // The inner join drops a reservation whose customer has no live row in shared.s_guest. Its
    // paths, rooms, bills and lines are still read, but nothing looks them up.
    heads_ = db_.prepare((QByteArray("SELECT r.org, r.firm, r.ident, r.reg, r.match1, r.match2, r.arrival, r.departure, r.number, "
                                   "r.pinadi, r.guest_r, g.guest, g.salutation, g.email, g.lastname, g.firstname, g.name1, "
                                   "g.name2, g.name3, g.street, g.zip, g.city, g.state, g.nation1, g.nation2, g.country, "
                                   "g.phone, g.phone2, g.language, g.birth FROM s_reser r JOIN shared.s_guest g ON g._del = 0 "
                                   "AND g.org = '001' AND g.firm = '001' AND g.guest = r.guest_g WHERE r._del = 0 AND "
                                   "r.org = '001' AND r.firm = '001' AND r.ident") +
                        selected + " ORDER BY r.reg, r.ident")
                           .constData());
    paths_ = db_.prepare((QByteArray("SELECT ident, position, checkio, arrival, departure, children1, children2, children3, "
                                   "children4, children8, children9, boardtype FROM s_reser_p WHERE _del = 0 AND org = '001' "
                                   "AND firm = '001' AND ident") +
                        selected + " ORDER BY ident, position")
                           .constData());
    // The left join keeps a booked room in the list even when s_room has no live row for it.
    rooms_ = db_.prepare((QByteArray("SELECT b.ident, b.position, b.room, b.rtypeused, m.bed, b.beds, b.bfill, b.sex, b.info, "
                                   "m.rtype FROM s_reser_hq b LEFT JOIN s_room m ON m._del = 0 AND m.org = b.org AND "
                                   "m.firm = b.firm AND m.room = b.room WHERE b._del = 0 AND b.org = '001' AND b.firm = '001' "
                                   "AND b.ident") +
                        selected + " ORDER BY b.ident, b.position, b.room")
                           .constData());
    bills_ = db_.prepare((QByteArray("SELECT ident, jnumber, jposno, jinvno, jinv_date, currency, amount, jptype1, jptype2, "
                                   "jptype3, jptype4, jpamount1, jpamount2, jpamount3, jpamount4, jtax1, jtax2, jtax3, jtax4, "
                                   "jgross1, jgross2, jgross3, jgross4, jtext FROM s_jhead WHERE _del = 0 AND org = '001' AND "
                                   "firm = '001' AND ident") +
                        selected + " ORDER BY ident, jnumber")
                           .constData());
    // The last two columns, the sum eamount + eround and account_j, serve the balance in run() and
    // are not written to the document.
    lines_ = db_.prepare((QByteArray("SELECT ident, jnumber, jtype, jben_date, article, artd1, jquantity, pricea, currency, "
                                   "jdiscount, amount, jtax, vat, eamount + eround, account_j FROM s_journal WHERE _del = 0 AND "
                                   "org = '001' AND firm = '001' AND ident") +
                        selected + " ORDER BY ident, jnumber, jtype, jben_date, jbuilder, article")
                           .constData());
}

QByteArray webcheckin_floor::run()
{
    QByteArray out;
    db_.in_read_transaction([&] {
        QString prepaid, credit;
        each_row(accounts_, [&](sqlite3_stmt* st) { prepaid = rtrim(text(st, 0)), credit = rtrim(text(st, 1)); });
        const auto by_ident = [](const QStringList& r) { return r[0]; };
        const std::vector<QStringList> heads = rows_of(heads_, 30);
        auto path_rows = grouped(paths_, 12, by_ident);
        // Rooms belong to one path, so their key joins ident and position, as in "123/1". The
        // lookup below must build it from the same unformatted position text.
        auto room_rows = grouped(rooms_, 10, [](const QStringList& r) { return r[0] + u'/' + r[1]; });
        auto bill_rows = grouped(bills_, 24, by_ident);
        auto line_rows = grouped(lines_, 15, by_ident);
        QXmlStreamWriter w(&out);
        w.writeStartDocument();
        list(w, "bookings", heads, [&](const QStringList& h) {
            const QString& ident = h[2];
            // operator[] adds an empty group for a reservation without lines, and likewise for
            // paths, rooms and bills below, so their lists appear with count 0. The reference
            // stays valid because only line_rows could move it, and map growth does not move
            // elements.
            const std::vector<QStringList>& lines = line_rows[ident];
            long long balance = 0;   // cents
            // Lines on the prepaid or credit account are left out, and type "P" counts negative: a
            // line of 12000 and a "P" line of 5000 leave 7000, written as "70.00". Both sides of
            // the comparison are trimmed, so padding cannot make equal accounts differ.
            for (const QStringList& l : lines)
                if (const QString account = rtrim(l[14]); account != prepaid && account != credit)
                    balance += (l[2] == u"P" ? -1 : 1) * l[13].toLongLong();
            w.writeStartElement(s("s_reser"));
            static const char* const keys[] = {"org", "firm", "ident", "reg"};
            for (int i = 0; i < 4; ++i)
                element(w, keys[i], h[i]);
            element(w, "match1", rtrim(h[4]));
            element(w, "match2", rtrim(h[5]));
            element(w, "arrival", moment(h[6]));
            element(w, "departure", moment(h[7]));
            element(w, "number", fixed(h[8], 0));
            element(w, "balance", fixed(QString::number(balance), 2));
            element(w, "balancec", currency_);
            element(w, "agentcollect", s("N"));
            element(w, "roomsdisable", s("N"));
            element(w, "pinadi", rtrim(h[9]));
            element(w, "guest_r", h[10].trimmed());
            write_guest(w, h);
            list(w, "paths", path_rows[ident], [&](const QStringList& p) { write_path(w, p, room_rows[ident + u'/' + p[1]]); });
            list(w, "invoices", bill_rows[ident], [&](const QStringList& b) {
                std::vector<QStringList> of_bill;   // split rows count in the balance only
                // `lines` holds the whole reservation, so each bill picks its own by jnumber; the
                // sort order of the statement carries over.
                for (const QStringList& l : lines)
                    if (l[1] == b[1] && l[2] != u"S")
                        of_bill.push_back(l);
                write_bill(w, b, of_bill);
            });
            w.writeEndElement();
        });
        w.writeEndDocument();
    });
    return out;
}

}  // namespace bench::uploads
