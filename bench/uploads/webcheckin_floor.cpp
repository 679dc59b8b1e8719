#include "webcheckin_floor.h"

#include <unordered_map>
#include <vector>

#include <QStringList>
#include <QXmlStreamWriter>

namespace bench::uploads {

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

void texts(QXmlStreamWriter& w, sqlite3_stmt* st, int from, const std::vector<const char*>& names)
{
    for (size_t i = 0; i < names.size(); ++i)
        w.writeTextElement(QString::fromLatin1(names[i]), text(st, from + int(i)));
}

template <class F>
std::unordered_map<QString, std::vector<QStringList>> grouped(sqlite3_stmt* st, int columns, F key)
{
    std::unordered_map<QString, std::vector<QStringList>> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << text(st, c);
        out[key(row)].push_back(row);
    }
    return out;
}

}  // namespace

webcheckin_floor::webcheckin_floor(const QString& hqvar, const QString& hqshared) : db_(hqvar)
{
    db_.exec(("ATTACH DATABASE '" + hqshared.toUtf8() + "' AS shared").constData());
    const char* selected = " IN (SELECT r.ident FROM s_reser r WHERE r._del = 0 AND r.org = '001' AND r.firm = '001' AND "
                           "RTRIM(r.ruser01) = 'WEB' AND EXISTS (SELECT 1 FROM s_reser_d d WHERE d._del = 0 AND d.org = r.org AND "
                           "d.firm = r.firm AND d.ident = r.ident))";
    heads_ = db_.prepare((QByteArray("SELECT r.org, r.firm, r.ident, r.reg, r.match1, r.match2, r.arrival, r.departure, r.number, "
                                   "r.pinadi, r.guest_r, g.guest, g.salutation, g.email, g.lastname, g.firstname, g.name1, "
                                   "g.name2, g.name3, g.street, g.zip, g.city, g.state, g.nation1, g.nation2, g.country, "
                                   "g.phone, g.phone2, g.language, g.birth FROM s_reser r JOIN shared.s_guest g ON g._del = 0 "
                                   "AND g.org = '001' AND g.firm = '001' AND g.guest = r.guest_g WHERE r._del = 0 AND "
                                   "r.org = '001' AND r.firm = '001' AND r.ident") +
                        selected + " ORDER BY r.reg")
                           .constData());
    paths_ = db_.prepare((QByteArray("SELECT ident, position, checkio, arrival, departure, children1, children2, children3, "
                                   "children4, children8, children9, boardtype FROM s_reser_p WHERE _del = 0 AND org = '001' "
                                   "AND firm = '001' AND ident") +
                        selected + " ORDER BY ident, position")
                           .constData());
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
    lines_ = db_.prepare((QByteArray("SELECT ident, jnumber, jtype, jben_date, article, artd1, jquantity, pricea, currency, "
                                   "jdiscount, amount, jtax, vat, eamount + eround FROM s_journal WHERE _del = 0 AND "
                                   "org = '001' AND firm = '001' AND ident") +
                        selected + " ORDER BY ident, jnumber, jtype, jben_date, jbuilder, article")
                           .constData());
}

QByteArray webcheckin_floor::run()
{
    QByteArray out;
    db_.in_read_transaction([&] {
        const auto by_ident = [](const QStringList& r) { return r[0]; };
        const auto by_bill = [](const QStringList& r) { return r[0] + u'/' + r[1]; };
        auto path_rows = grouped(paths_, 12, by_ident);
        auto room_rows = grouped(rooms_, 10, [](const QStringList& r) { return r[0] + u'/' + r[1]; });
        auto bill_rows = grouped(bills_, 24, by_ident);
        auto line_rows = grouped(lines_, 14, by_bill);
        QXmlStreamWriter w(&out);
        w.writeStartDocument();
        w.writeStartElement(s("bookings"));
        while (sqlite3_step(heads_) == SQLITE_ROW) {
            const QString ident = text(heads_, 2);
            double balance = 0;
            w.writeStartElement(s("s_reser"));
            texts(w, heads_, 0, {"org", "firm", "ident", "reg", "match1", "match2", "arrival", "departure", "number"});
            const auto bl = bill_rows.find(ident);
            if (bl != bill_rows.end())
                for (const QStringList& b : bl->second)
                    for (const QStringList& l : line_rows[b[0] + u'/' + b[1]])
                        balance += (l[2] == u"P" ? -1 : 1) * l[13].toDouble();
            w.writeTextElement(s("balance"), QString::number(balance, 'f', 2));
            for (const char* n : {"balancec", "agentcollect", "roomsdisable"})
                w.writeTextElement(s(n), s("N"));
            texts(w, heads_, 9, {"pinadi", "guest_r"});
            w.writeStartElement(s("s_guest"));
            texts(w, heads_, 11, {"guest", "salutation", "email"});
            w.writeTextElement(s("guestclass"), s("I"));
            texts(w, heads_, 14, {"lastname", "firstname", "name1", "name2", "name3", "street", "zip", "city", "state", "nation1",
                                 "nation2", "country", "phone", "phone2", "language", "birth"});
            w.writeEndElement();
            w.writeStartElement(s("paths"));
            for (const QStringList& p : path_rows[ident]) {
                w.writeStartElement(s("s_reser_p"));
                static const char* const names[] = {"position", "checkio", "arrival", "departure", "children1", "children2",
                                                    "children3", "children4", "children8", "children9", "boardtype"};
                for (int i = 0; i < 11; ++i)
                    w.writeTextElement(QString::fromLatin1(names[i]), p[i + 1]);
                w.writeStartElement(s("rooms"));
                for (const QStringList& r : room_rows[ident + u'/' + p[1]]) {
                    w.writeStartElement(s("room"));
                    static const char* const attrs[] = {"rtypeused", "bed", "booked", "bfill", "gender", "info", "rtype"};
                    for (int i = 0; i < 7; ++i)
                        w.writeAttribute(QString::fromLatin1(attrs[i]), r[i + 3]);
                    w.writeCharacters(r[2]);
                    w.writeEndElement();
                }
                w.writeEndElement();
                w.writeEndElement();
            }
            w.writeEndElement();
            w.writeStartElement(s("invoices"));
            if (bl != bill_rows.end())
                for (const QStringList& b : bl->second) {
                    w.writeStartElement(s("s_jhead"));
                    for (int i = 1; i < 24; ++i)
                        w.writeTextElement(s("f%1").arg(i), b[i]);
                    w.writeStartElement(s("invoicelines"));
                    for (const QStringList& l : line_rows[b[0] + u'/' + b[1]]) {
                        w.writeStartElement(s("s_journal"));
                        for (int i = 2; i < 13; ++i)
                            w.writeTextElement(s("f%1").arg(i), l[i]);
                        w.writeEndElement();
                    }
                    w.writeEndElement();
                    w.writeEndElement();
                }
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndDocument();
    });
    return out;
}

}  // namespace bench::uploads
