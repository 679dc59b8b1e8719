// The Orka reservation import on an export the test writes: the house's old reservation,
// bill and history rows replaced (another house's kept), the heads with their guests,
// contacts, types, prepayment data, notes, meeting rooms and due dates, the stay segments
// with their room bookings and counters, the Orka bill head with its service list, the
// price agreements, package and extra meals, the unmapped services, the prepayments and
// receivables posted; the checks that change nothing (a table another workstation holds, a
// missing file or counter) and two desks importing at once. On the files and on the server.
#include <QtTest>

#include <QScopeGuard>

#include "engines/reservation/session_rules.h"
#include "engines/takeover/orka_import.h"
#include "engines/takeover/orka_run.h"
#include "fixtures/workstations.h"
#include "framework/general_procedures.h"
#include "orka_export.h"
#include "orka_house.h"
#include "platform/db/cursor.h"
#include "platform/db/table_hold.h"
#include "platform/os/clock.h"

using orka_fixture::cols;
using namespace orka_test;

namespace {

const xbase::date today = xbase::date::from_ymd(2030, 6, 10);

// A stored value as a text: logicals as T or F, date-times by their date and time.
QString text_of(const value& v)
{
    // The tests compare whole rows as joined text, so each kind of value needs one fixed spelling.
    // Date-times are tested before dates, and an empty date or date-time becomes an empty field,
    // not a pattern of blanks and slashes.
    if (v.is_logical())
        return v.logical() ? s("T") : s("F");
    if (v.is_datetime())
        return v.as_datetime().empty() ? QString() : xbase::ttoc(v.as_datetime());
    if (v.is_date() && v.as_date().empty())
        return QString();
    return shown(v);
}

// The key of a reservation: the number right-aligned in 8 places, then 9 blanks, 17 characters in
// all. ident(4711) is four blanks, 4711 and nine blanks. Queries by ident must use this form,
// while the expected rows show it trimmed.
QString ident(int n) { return QString::number(n).rightJustified(8, u' ') + QString(9, u' '); }

// The reservation files of the export: heads (0100), segments (0112), rooms and meeting rooms
// (0107), notes (0111), services (0104), the catalogue (0003) and the open items (0050).
void write_export(const QString& root)
{
    using orka_fixture::write_tra;
    // Builds a head row from the reservation number (B), the type letter (H) and the guest's Orka
    // number (O). The remaining columns are the same for all heads, and the entries in more are
    // laid over them afterwards, so they win over a default. The loop lengthens the row when such
    // a column lies beyond its end.
    const auto head = [](const char* b, const char* h, const char* o, std::initializer_list<std::pair<const char*, QString>> more = {}) {
        QStringList r = cols({{"A", s("1")}, {"B", s(b)}, {"C", s("  meier")}, {"D", s("01.02.2030")}, {"G", s("anna")}, {"H", s(h)},
                              {"O", s(o)}, {"AL", s(" zwei")}});
        for (const auto& [col, text] : more) {
            const int i = orka_fixture::column(col);
            while (r.size() <= i)
                r << QString();
            r[i] = text;
        }
        return r;
    };
    // Of these heads four reach the house: 4711 to 4714. The second 4711 is a duplicate, 123456789
    // has nine digits where the key holds eight, 4715 has a segment from 2016 alone, 4716 has
    // none, and 4720 carries 0 in column A. 4712 names a guest the house does not have and is
    // still imported.
    write_tra(root, s("0100.tra"),
              {head("4711", "b", "0000000001", {{"M", s("500,00")}, {"N", s("480,00")}, {"L", s("01.07.2030")}}),
               head("4711", "O", "0000000001"),  // the number twice: the first one counts
               head("4712", "S", "0000000099"), head("4713", "a", "0000000002", {{"E", s("20.06.2030")}}),
               head("4714", "O", "0000000001"), head("4715", "B", "0000000001"), head("4716", "B", "0000000001"),
               head("123456789", "B", "0000000001"), cols({{"A", s("0")}, {"B", s("4720")}})},
              false);
    // The parameters are in the order of use, not of the columns: reservation, segment number,
    // arrival, departure, the two person counts AN and AW, and the contact in W. The expected
    // number of persons is AN plus AW, so 1 and 1 give 2 for the second segment of 4711.
    const auto segment = [](const char* f, const char* g, const char* a, const char* b, const char* an, const char* aw = "0",
                            const char* w = "") {
        return cols({{"A", s(a)}, {"B", s(b)}, {"F", s(f)}, {"G", s(g)}, {"W", s(w)}, {"AN", s(an)}, {"AW", s(aw)}});
    };
    // Segment 2 of 4711 is written before segment 1, so the import has to sort by arrival. 4713
    // carries K1, which leads to the contact person stored with match2 ANK1. The rows for 9999 and
    // 0 have no head and must leave nothing behind.
    write_tra(root, s("0112.tra"),
              {segment("4711", "2", "15.06.2030", "17.06.2030", "1", "1"), segment("4711", "1", "12.06.2030", "15.06.2030", "2"),
               segment("4712", "1", "18.06.2030", "20.06.2030", "2"), segment("4713", "1", "12.06.2030", "14.06.2030", "12", "0", "K1"),
               segment("4714", "1", "20.05.2030", "31.05.2030", "1"), segment("4715", "1", "01.01.2016", "05.01.2016", "1"),
               segment("9999", "1", "12.06.2030", "14.06.2030", "1"), segment("0", "1", "12.06.2030", "14.06.2030", "1")},
              false);
    // One room row: reservation with leading zeros (D), segment (G), room (A), from and to (E, F),
    // the two person counts (I, J), the whole-room mark (C) and the times (R, S). The defaults
    // describe an overnight booking without times.
    const auto room = [](const char* d, const char* g, const char* a, const char* e, const char* f, const char* i, const char* j = "0",
                         const char* c = "0", const char* r = "00:00:00", const char* end = "") {
        return cols({{"A", s(a)}, {"C", s(c)}, {"D", s(d)}, {"E", s(e)}, {"F", s(f)}, {"G", s(g)}, {"I", s(i)}, {"J", s(j)},
                     {"R", s(r)}, {"S", s(end)}});
    };
    // Room 7 comes twice for 4713. The row over two nights without times is taken as a bedroom,
    // the one of a single day from 09:00 to 12:00 as a meeting room. Neither master exists in this
    // house, so each gives its own error line. The last row names no reservation.
    write_tra(root, s("0107.tra"),
              {room("00004711", "1", "101", "12.06.2030", "15.06.2030", "2"),
               room("00004711", "2", "102", "15.06.2030", "18.06.2030", "1", "1", "1"),  // a whole room, dated otherwise
               room("00004713", "1", "  7", "12.06.2030", "14.06.2030", "6"),             // a room the house does not have
               room("00004713", "1", "101", "12.06.2030", "14.06.2030", "6"),
               room("00004713", "1", "101", "12.06.2030", "14.06.2030", "1"),             // the same room again
               room("00004713", "1", "7", "12.06.2030", "12.06.2030", "0", "0", "0", "09:00:00", "12:00:00"),
               room("", "1", "103", "12.06.2030", "14.06.2030", "1")},
              false);
    // The rows of 4711 stand in the wrong order: column D gives the sequence, so Erste comes
    // before Anreise spät. Text from C goes to the memo field and text from K to the text field,
    // each line closed by CR LF. The row of 4713 has no text at all.
    write_tra(root, s("0111.tra"),
              {cols({{"A", s("4711")}, {"C", s("Anreise spät  ")}, {"D", s("2")}, {"K", s("Zweite")}}),
               cols({{"A", s("4711")}, {"C", s("Erste")}, {"D", s("1")}}), cols({{"A", s("4713")}, {"D", s("1")}})},
              false);
    // Mind the order of the arguments: the second factor k comes before the price d. The total in
    // q is the product of c, k and d, for example 2 x 3 x 12,50 = 75,00.
    const auto service = [](const char* a, const char* b, const char* c, const char* k, const char* d, const char* h, const char* q,
                            const char* seg = "1") {
        return cols({{"A", s(a)}, {"B", s(b)}, {"C", s(c)}, {"D", s(d)}, {"H", s(h)}, {"K", s(k)}, {"Q", s(q)}, {"S", s(seg)}});
    };
    // The four services of 4711 add up to 75,00 + 1.000,00 + 5,00 + 12,50 = 1.092,50, the total
    // the tests look for on the bill head. They also differ in their mapping: 1.518 has an
    // article, 9999 has no mapping, and 7000 is mapped to N and so gives neither an article nor a
    // line in the extras file.
    write_tra(root, s("0104.tra"),
              {service("4711", "1.518", "2", "3", "12,50", "13.06.2030", "75,00"), service("4711", "9999", "1", "1", "1.000,00", "12.06.2030", "1.000,00"),
               service("4711", "7000", "1", "1", "5,00", "13.06.2030", "5,00"), service("4711", "1.518", "1", "1", "12,50", "16.06.2030", "12,50", "2"),
               service("4713", "8000", "1", "1", "300,00", "12.06.2030", "300,00")},
              false);
    // The catalogue leaves out 7000 and 8000, so a service without a name occurs too. The leading
    // blanks of Minibar are kept in the service list of the bill and trimmed in the extras file.
    write_tra(root, s("0003.tra"), {cols({{"A", s("1.518")}, {"C", s("Halbpension")}}), cols({{"A", s("9999")}, {"C", s("  Minibar")}})},
              false);
    const auto item = [](const char* a, const char* b, const char* c, const char* g) {
        return cols({{"A", s(a)}, {"B", s(b)}, {"C", s(c)}, {"G", s(g)}});
    };
    // Column A is the document or debtor key, B the row's sequence, C the reference and G the
    // amount. For D100 row 2 replaces row 1, so 150,00 counts and not 250,00. D300 has two
    // references of 10,00 and -10,00 that cancel out. D200 refers to no reservation and becomes a
    // receivable.
    write_tra(root, s("0050.tra"),
              {item("D100", "1", "00004711", "100,00"), item("D100", "2", "00004711", "150,00"), item("D200", "1", "RE-7", "1.500,00"),
               item("D300", "1", "RE-8", "10,00"), item("D300", "1", "RE-9", "-10,00")});
}

// A house prepared for the reservation import: rooms, counters, guests and code tables that match
// the export, rows of an earlier run, and the export files themselves. Each test builds its own,
// so a test may rewrite files or settings without touching the others.
struct import_house : house {
    import_house()
    {
        framework::g().inst.g_currency = s("EUR ");
        h.session().execute(s("UPDATE s_firm SET term_st = ?, account_p = ?, account_c = ? WHERE org = ? AND firm = ?"),
                            {value(s("Y")), value(s("1700")), value(s("1400")), value(h.org()), value(h.firm())});
        // Room 102 has four beds, and the next statement gives room 101 the type 2. The two rooms
        // therefore count in different type columns of a segment, rtb2 for 101 and rtb4 for 102.
        h.room(s("102"), 4, 4);
        h.session().execute(s("UPDATE s_room SET rtype = ? WHERE org = ? AND firm = ? AND room = ?"),
                            {value(s("2")), value(h.org()), value(h.firm()), value(s("101"))});
        // The import needs both the guest counter and the journal counter. Without either it stops
        // before it changes a row, which checks_that_change_nothing relies on.
        guest_counter(5000);
        h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")}});
        // Guests are found by match2, which holds the number from column O of the head. 3000 is
        // the individual guest and 3100 the group. 3101 hangs on 3100 through guestma and is found
        // by ANK1, the contact K1 of the segment.
        h.guest(gno(3000), s("10"), {{s("match2"), s("0000000001")}});
        h.guest(gno(3100), s("05"), {{s("match2"), s("0000000002")}});
        h.guest(gno(3101), s("05"), {{s("match2"), s("ANK1")}, {s("guestma"), gno(3100)}});
        // These codes steer how reservation types 24, 22 and 23 are completed. The constructor
        // sets none for type 21; heads_by_their_dates_and_bookings adds one and then sees an
        // expiry date.
        h.code(s("regcode"), s("24"), s("NY        Y"));
        h.code(s("regcode"), s("22"), s("NY"));
        h.code(s("regcode"), s("23"), s("NN        Y"));
        // The mapping is keyed by the service number without its dot, so 1.518 is looked up as
        // 1518. That entry gives the article HP and the extra meal FR, while the entry for 8000
        // names the package PAKET.
        h.code(s("orka"), s("1518"), s("HP        3FR "));
        h.code(s("orka"), s("7000"), s("N "));
        h.code(s("orka"), s("8000"), s("PAKET     P"));
        // what an earlier run left, and another house's rows
        h.reservation(ident(1), s("0000000001"), gno(3000));
        h.journal_head(ident(1), 1);
        h.insert(s("s_guest_st"), {{s("orgc"), h.org()}, {s("firmc"), h.firm()}, {s("ident"), ident(1)}});
        // The other house uses the same ident as the old reservation above. A delete that went by
        // ident alone, without the house, would take these rows too and the tests would notice.
        h.insert(s("s_reser"), {{s("org"), s("002")}, {s("ident"), ident(1)}});
        h.insert(s("s_jhead"), {{s("org"), s("002")}, {s("ident"), ident(1)}});
        h.insert(s("s_guest_st"), {{s("orgc"), s("002")}, {s("firmc"), h.firm()}, {s("ident"), ident(1)}});
        write_export(root());
    }
    // The cut-off of 1 June 2030 lies between the departure of 4714 on 31 May and those of 4711 to
    // 4713 in June. That makes 4714 the one without an Orka bill head because of its date.
    engines::takeover::orka_options options() const
    {
        engines::takeover::orka_options o;
        o.cutoff = xbase::date::from_ymd(2030, 6, 1);
        return o;
    }
    // Returns each row as its first columns values joined by a bar. A CR LF inside a value becomes
    // a slash, so a memo cannot break a row in two. The number of columns must match the select
    // list, as it is not read from the query.
    QStringList rows(const QString& sql, int columns, const std::vector<value>& params = {})
    {
        QStringList out;
        h.session().read_cells(sql, params, [&](const db::session::cells& r) {
            QStringList f;
            for (int i = 0; i < columns; ++i)
                f << text_of(r.value(i)).replace(s("\r\n"), s("/"));
            out << f.join(u'|');
            return true;
        });
        return out;
    }
    // The lines of the extras file of this run. Splitting at CR LF leaves an empty piece after the
    // last line; removeAll drops it, as a null QString equals an empty one.
    QStringList extras()
    {
        QFile f(QDir(root()).filePath(s("extras-orka.txt")));
        f.open(QIODevice::ReadOnly);
        QStringList l = QString::fromUtf8(f.readAll()).split(s("\r\n"));
        l.removeAll(QString());
        return l;
    }
};

// A second desk importing the reservations of house 001/001 once the start file is there.
int importing_desk(const QString& root, const QString& start)
{
    // This runs in a process of its own, started through main. The process-wide state is set back
    // to its defaults, and the desk opens its own installation and session on the shared folder,
    // so the two imports meet only through the tables.
    framework::g() = {};
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    QTextStream out(stdout);
    // Messages go to standard output with the prefix told, where the parent test counts the
    // refusals. The second callback stays empty.
    engines::takeover::orka_asker asker{[&](const QString&, const QString& text, bool) { out << "told " << text << Qt::endl; }, {}};
    engines::takeover::orka_options o;
    o.prepayments = o.receivables = false;
    engines::takeover::orka_context c(ss, root, o, asker);
    c.org = c.orgc = s("001");
    c.firm = c.firmc = s("001");
    c.errors.open(nullptr);
    c.extras.open(nullptr);
    // The line must be out before the wait begins, because the parent gives the start only when
    // its desks have reported. Qt::endl flushes it; a buffered line would leave both sides
    // waiting.
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(start);
    // A refusal is no error of this process: it still prints done and returns 0. The parent tells
    // a refused desk from a successful one by the told lines.
    engines::takeover::orka_import::reser(c);
    out << "done" << Qt::endl;
    return 0;
}

}  // namespace

class test_orka_import : public QObject {
    Q_OBJECT
private slots:
    // the program's rules of every session, as the desk runs them
    void initTestCase() { framework::set_session_rules(engines::reservation::session_rules()); }
    // The session rules are global to the process and outlive a test, so they are taken back once
    // after the last one.
    void cleanupTestCase() { framework::set_session_rules({}); }
    // The clock stands at 10 June 2030, 9:00 for each test. Whether an option has already arrived
    // depends on this day, so with the real clock the expected rows would change. QtTest calls
    // cleanup after a failed test as well, so the clock is reset either way.
    void init() { os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0))); }
    void cleanup() { os::clock::reset(); }

    void reservations_replace_the_houses_own()
    {
        import_house x;
        // Taken after the house is built and before the import, for the comparison at the end of
        // the test.
        const QStringList counters = x.rows(s("SELECT field, nnumber FROM c_number ORDER BY field"), 2);
        auto c = x.context(x.options());
        engines::takeover::orka_import::reser(*c);
        // The messages told to the user are printed if the import fails, which is the quickest way
        // to see which check stopped it.
        QVERIFY2(!c->failed(), qPrintable(x.user.lines.join(u'\n')));
        const QString org = x.h.org(), firm = x.h.firm();
        // The reservation number is the Orka number filled with zeros to ten places, and the old
        // reservation 1 is gone. 4714 departed before the cut-off and is kept all the same; the
        // cut-off decides about billing, not about the reservation.
        QCOMPARE(x.rows(s("SELECT ident, reg FROM s_reser WHERE org = ? AND firm = ? ORDER BY ident"), 2, {value(org), value(firm)}),
                 (QStringList{s("4711|0000004711"), s("4712|0000004712"), s("4713|0000004713"), s("4714|0000004714")}));
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_jhead WHERE org = ? AND firm = ? AND ident = ?"), {value(org), value(firm), value(ident(1))}), 0LL);
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_guest_st WHERE orgc = ? AND firmc = ?"), {value(org), value(firm)}), 0LL);
        // the other house keeps its reservation, bill and history
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_reser WHERE org = ?"), {value(s("002"))}), 1LL);
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_jhead WHERE org = ?"), {value(s("002"))}), 1LL);
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_guest_st WHERE orgc = ?"), {value(s("002"))}), 1LL);
        // Faults in single rows go to the error file and do not disturb the user. A message on the
        // screen would mean that the whole import was refused.
        QCOMPARE(x.user.lines, QStringList{});
        // The check asks that each expected line is present, not that the list is complete or in
        // this order. The line with the two periods belongs to the one before it: room 102 is
        // booked to 18 June while its segment ends on 17 June.
        const QStringList errors = x.error_lines();
        for (const QString& line :
             {s("Reservierungsnummer ungültig: 123456789"), s("Reservierungsnummer mehrfach: 4711"),
              s("Guest Entry Doesn't Exist: 0000000099 Res.: 00004712"),
              s("Zimmerbelegung Zeitraum passt nicht zu Anreisedaten: 102 Reg.: 0000004711"),
              s("  Zimmer: 06/15/2030-06/18/2030 Anreisedaten: 06/15/2030-06/17/2030"), s("Zimmer nicht im Zimmerstamm: 007 Reg.: 0000004713"),
              s("Zimmer mehrfach im Pfad: 101 Reg.: 0000004713"), s("Raum nicht im Raumstamm: 007 Reg.: 0000004713")})
            QVERIFY2(errors.contains(line), qPrintable(line + s(" not in:\n") + errors.join(u'\n')));
        // no reservation number is drawn: only the journal and the desk counter moved
        QStringList after = x.rows(s("SELECT field, nnumber FROM c_number ORDER BY field"), 2);
        // The counter pos-015 is filtered from the later list alone, since it does not exist
        // before the import. The rest must be equal, so the guest counter has to stand at 5000
        // still.
        after.removeIf([](const QString& r) { return r.startsWith(s("journalno|")) || r.startsWith(s("pos-015|")); });
        QStringList before = counters;
        before.removeIf([](const QString& r) { return r.startsWith(s("journalno|")); });
        QCOMPARE(after, before);
    }

    void heads_from_their_first_segment()
    {
        import_house x;
        auto c = x.context(x.options());
        engines::takeover::orka_import::reser(*c);
        const QString fields = s("regcode, st_conf, guest_r, guest_g, guest_rco, match1, match2, user, inquiry, bvalue, pinad, pinad1, "
                                 "pinad1d, pinad1l, expirel, count, store, boardstore");
        const auto head = [&](int n) {
            // The number of columns is the number of commas plus one, so the field list can grow
            // without a second change. value(0) gives an empty text when the reservation is
            // missing, and the comparison then fails instead of the test crashing.
            const QStringList r = x.rows(s("SELECT %1 FROM s_reser WHERE ident = ?").arg(fields), int(fields.count(u',')) + 1, {value(ident(n))});
            return r.value(0);
        };
        // a firm booking of an individual guest; 480 of 500 paid leaves 20 open: the due date
        QCOMPARE(head(4711), s("24||3000|3000||MEIER|zwei|ANNA|02/01/2030|1093|480|500|07/01/2030|T|T|2|Y|N"));
        // a cancellation without guest
        QCOMPARE(head(4712).section(u'|', 0, 4), s("19||||"));
        // an inquiry of a group: a contract to confirm, with its contact person and package
        QCOMPARE(head(4713).section(u'|', 0, 4), s("23|N|3100|3100|3101"));
        QCOMPARE(x.fields(s("s_reser"), s("inclusive"), s("ident = ?"), {value(ident(4713))}), s("PAKET"));
        // an option that arrived before today keeps no expiry of its own
        QCOMPARE(head(4714).section(u'|', 0, 1) + u'|' + head(4714).section(u'|', 14, 14), s("21||T"));
        QString notes;
        x.h.session().read_cells(s("SELECT memo, text FROM s_reser WHERE ident = ?"), {value(ident(4711))}, [&](const db::session::cells& r) {
            notes = r.text(0) + u'|' + r.text(1);
            return false;
        });
        // The sequence column, not the file order, decides the order of the memo lines, and the
        // blanks after Anreise spät are cut off.
        QCOMPARE(notes, s("Erste\r\nAnreise spät\r\n|Zweite\r\n"));
        // 4711 has its prepayment due date under type 10. 4713 is the one head with a date in
        // column E, and has a date of type 05.
        QCOMPARE(x.rows(s("SELECT ident, datetype FROM s_dates ORDER BY ident, datetype"), 2),
                 (QStringList{s("4711|10"), s("4713|05")}));
        QCOMPARE(x.rows(s("SELECT ident, croom, period1, period2, own02, own03 FROM s_reser_cr"), 6),
                 QStringList{s("4713|007|06/12/2030|06/12/2030|B|B")});
    }

    void segments_and_room_bookings()
    {
        import_house x;
        auto c = x.context(x.options());
        engines::takeover::orka_import::reser(*c);
        // in arrival order, the later row of the file first
        QCOMPARE(x.rows(s("SELECT position, arrival, nights, number, beds, bedsbooked, bfill, boardtype, private, rtb2, rtb4, nbrt4 "
                          "FROM s_reser_p WHERE ident = ? ORDER BY position"),
                        12, {value(ident(4711))}),
                 (QStringList{s("1|06/12/2030 00:00:00|3|2|2|2|0|30|F|2|0|0"), s("2|06/15/2030 00:00:00|2|2|4|4|2|30|F|0|4|2")}));
        // Both rooms are booked although 102 has other dates than its segment; the difference is
        // only reported. As a whole room it takes all 4 beds for 2 persons and keeps 2 as bfill,
        // while 101 is full with 2 persons in 2 beds.
        QCOMPARE(x.rows(s("SELECT position, room, beds, bfill, sex, rtypeused, user FROM s_reser_hq WHERE ident = ? ORDER BY position"), 7,
                        {value(ident(4711))}),
                 (QStringList{s("1|101|2|0|1|*|*SYS"), s("2|102|2|2|3|*|*SYS")}));
        // 6 of the 12 persons in a room of 2: the beds above the room's are spare beds; the room the house
        // lacks counts in no type
        QCOMPARE(x.fields(s("s_reser_p"), s("number, bedsbooked, rtb2, sprt2, sparebeds"), s("ident = ?"), {value(ident(4713))}),
                 s("12|12|6|4|4"));
        // the head's stay from its segments
        QCOMPARE(x.rows(s("SELECT arrival, departure, nights, count FROM s_reser WHERE ident = ?"), 4, {value(ident(4711))}),
                 QStringList{s("06/12/2030 00:00:00|06/17/2030 00:00:00|5|2")});
    }

    void completion_bill_head_and_services()
    {
        import_house x;
        auto c = x.context(x.options());
        engines::takeover::orka_import::reser(*c);
        // 4714 departed on 31 May, before the cut-off, so it is marked M for billing by hand and
        // gets no bill head with jmatch *1. 4712 has none either, being a cancellation.
        QCOMPARE(x.fields(s("s_reser"), s("jnumber, jauto"), s("ident = ?"), {value(ident(4714))}).section(u'|', 1), s("M"));
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_jhead WHERE ident = ? AND jmatch = ?"), {value(ident(4714)), value(s("*1"))}), 0LL);
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_jhead WHERE ident = ? AND jmatch = ?"), {value(ident(4712)), value(s("*1"))}), 0LL);
        QCOMPARE(x.fields(s("s_jhead"), s("jnumber, jstate, currency, guestcode, jaddress, jptype1, jptype2"), s("ident = ? AND jmatch = ?"),
                          {value(ident(4711)), value(s("*1"))}),
                 s("1||EUR|10|Orka Total:   1.092,50 EUR|BAR|VORAUS"));
        QString list;
        x.h.session().read_cells(s("SELECT jtext FROM s_jhead WHERE ident = ? AND jmatch = ?"), {value(ident(4711)), value(s("*1"))},
                                 [&](const db::session::cells& r) {
                                     list = r.text(0);
                                     return false;
                                 });
        // The services are sorted by date, though the file has them otherwise. The second row of
        // 13 June has blanks in place of the date, and service 7000, which the catalogue lacks,
        // has blanks for its name. The closing CR LF leaves the empty last entry.
        QCOMPARE(list.split(s("\r\n")),
                 (QStringList{s("06/12/2030   Minibar                     1   1 1.000,00 1.000,00"),
                              s("06/13/2030 Halbpension                   3   2    12,50    75,00"),
                              QString(8, u' ') + QString(29, u' ') + s("  1   1     5,00     5,00"),
                              s("06/16/2030 Halbpension                   1   1    12,50    12,50"), QString()}));
        // Only the two rows of 1.518 become price agreements. billtimes is the product of both
        // quantities, 2 x 3 = 6 and 1 x 1 = 1, and the price of 12,50 shows as 13. Services 9999
        // and 7000 leave no row here.
        QCOMPARE(x.rows(s("SELECT itemid, prorder, article, artd1, pricea, billit, billtimes, billdate, info, user FROM s_reser_pr "
                          "WHERE ident = ? ORDER BY itemid"),
                        10, {value(ident(4711))}),
                 (QStringList{s("1|1|HP|Halbpension|13|42|6|06/13/2030|Orka|ANNA"), s("2|2|HP|Halbpension|13|42|1|06/16/2030|Orka|ANNA")}));
        QCOMPARE(x.fields(s("s_reser_pr"), s("pricea"), s("ident = ? AND itemid = 1"), {value(ident(4711))}), s("13"));
        // the extra meals all on the last segment
        QCOMPARE(x.rows(s("SELECT pos, regdate, position, type3, quantity3 FROM s_reser_bo WHERE ident = ? AND position = ? ORDER BY regdate"),
                        5, {value(ident(4711)), value(s("0006"))}),
                 (QStringList{s("2|06/13/2030|0006|FR|6"), s("2|06/16/2030|0006|FR|1")}));
        // 7000 must not appear here: it has a mapping entry, even though that entry leads to no
        // article.
        QCOMPARE(x.extras(), QStringList{s("EXTRA not mapped: 9999 Minibar Res.:     4711")});
    }

    void prepayments_and_receivables_of_the_import()
    {
        import_house x;
        auto c = x.context(x.options());
        engines::takeover::orka_import::reser(*c);
        // the latest row of the reservation's reference, on its bill after the Orka bill head
        QCOMPARE(x.rows(s("SELECT ident, jnumber, jmatch, jpamount2, user FROM s_jhead WHERE org = ? AND jmatch <> ? ORDER BY journalpno"), 5,
                        {value(x.h.org()), value(s("*1"))}),
                 (QStringList{s("4711|2|Voraus|150|*CONV"), s("01507           2|1|Ford.|1500|*CONV")}));
        // The reservation must carry the number of its latest bill. If it stayed at 1, the next
        // bill would be numbered like the prepayment's.
        QCOMPARE(x.fields(s("s_reser"), s("jnumber"), s("ident = ?"), {value(ident(4711))}), s("2"));
        // The posted rows carry *CONV as their user, yet the user of the running program must not
        // be left at that name after the import.
        QCOMPARE(framework::g().user.g_user, s("ANNA      "));
        // a debtor whose latest rows total 0 has none
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_jhead WHERE jaddress2 LIKE ?"), {value(s("%D300%"))}), 0LL);
    }

    void checks_that_change_nothing()
    {
        import_house x;
        // The reservation of the earlier run serves as the witness: a count of 1 shows that the
        // import stopped before its deletes.
        const auto untouched = [&] {
            return x.count(s("SELECT COUNT(*) FROM s_reser WHERE org = ? AND firm = ? AND ident = ?"), {value(x.h.org()), value(x.h.firm()), value(ident(1))});
        };
        {
            // The house's own cursor on this table is closed first, so that the other desk can
            // take the table. The hold lasts to the end of the block, past the checks.
            x.h.session().close(s("fx_s_reser_bo"));
            other_desk desk(x.root(), s("s_reser_bo"));
            auto c = x.context(x.options());
            engines::takeover::orka_import::reser(*c);
            QVERIFY(c->failed());
            QCOMPARE(x.user.lines, QStringList{s("Fehler: Res.-Verpfl. werden von anderem Programmen/Benutzern verwendet!")});
            QCOMPARE(untouched(), 1LL);
        }
        // the tables it held before are free again
        QVERIFY(db::table_hold::try_take(x.h.session(), s("s_reser"), db::table_hold::kind::exclusive) != nullptr);
        // The cases build on each other, so their order matters. The second writes the export anew
        // because the first removed a file. In the third the journal counter is still missing, and
        // the guest counter is named: it is checked before the journal counter.
        const struct {
            const char* what;
            std::function<void()> make;
            const char* told;
        } cases[] = {
            {"no services", [&] { QFile::remove(QDir(x.root()).filePath(s("orka/0104.tra"))); },
             "Fehler: Die Exportdatei orka\\0104.tra fehlt oder ist nicht lesbar!"},
            {"no journal counter",
             [&] {
                 write_export(x.root());
                 x.h.session().execute(s("DELETE FROM c_number WHERE field = ?"), {value(s("journalno"))});
             },
             "Fehler: Journal Nummernkreis (journalno) nicht lesbar!"},
            {"no guest counter", [&] { x.h.session().execute(s("DELETE FROM c_number WHERE field = ?"), {value(s("guest"))}); },
             "Fehler: Gästestamm Nummernkreis nicht lesbar!"},
        };
        for (const auto& k : cases) {
            k.make();
            // The messages pile up in the house over several runs, so they are cleared before each
            // case to leave exactly one.
            x.user.lines.clear();
            auto c = x.context(x.options());
            engines::takeover::orka_import::reser(*c);
            QVERIFY2(c->failed(), k.what);
            QCOMPARE(x.user.lines, QStringList{s(k.told)});
            QCOMPARE(untouched(), 1LL);
        }
    }

    // An option arriving later gets the expiry its type asks of the engine (five days before
    // arrival in this house), an option that has arrived none; 481 of 500 paid leaves
    // no prepayment due date; a reservation without room booking becomes "meeting rooms
    // only", an option does not; a type-22 contract departing before the cut-off is billed by
    // hand and gets no package.
    void heads_by_their_dates_and_bookings()
    {
        import_house x;
        using orka_fixture::write_tra;
        // With this code type 21 asks for an expiry, and the firm's setting below makes it five
        // days. Reservation 1 arrives on 20 June, so its expiry is 15 June 2030.
        x.h.code(s("regcode"), s("21"), s("NY           Y"));
        x.h.session().execute(s("UPDATE s_firm SET expired = ? WHERE org = ? AND firm = ?"), {value(dec("5")), value(x.h.org()), value(x.h.firm())});
        const auto head = [](const char* b, const char* h, const char* m = "", const char* n = "") {
            return cols({{"A", s("1")}, {"B", s(b)}, {"H", s(h)}, {"L", s("01.07.2030")}, {"M", s(m)}, {"N", s(n)}, {"O", s("0000000002")}});
        };
        // Five heads of the group guest, differing in type, payment and dates. Each has the due
        // date of 1 July in column L, so a due date missing from the result is the import's
        // decision and not a gap in the data.
        write_tra(x.root(), s("0100.tra"), {head("1", "O"), head("2", "B", "500,00", "481,00"), head("3", "A"), head("4", "A"), head("5", "O")}, false);
        const auto segment = [](const char* f, const char* a, const char* b) {
            return cols({{"A", s(a)}, {"B", s(b)}, {"F", s(f)}, {"G", s("1")}, {"AN", s("12")}});
        };
        write_tra(x.root(), s("0112.tra"),
                  {segment("1", "20.06.2030", "22.06.2030"), segment("2", "20.06.2030", "22.06.2030"), segment("3", "20.05.2030", "22.05.2030"),
                   segment("4", "20.06.2030", "22.06.2030"), segment("5", "01.06.2030", "22.06.2030")},
                  false);
        // Reservations 2 and 3 have a room; 1, 4 and 5 have none. That is what separates 3 from 4,
        // both of type A: 3 stays at 22 and 4 becomes 26.
        write_tra(x.root(), s("0107.tra"),
                  {cols({{"A", s("101")}, {"D", s("00000002")}, {"E", s("20.06.2030")}, {"F", s("22.06.2030")}, {"G", s("1")}, {"I", s("2")},
                         {"R", s("00:00:00")}}),
                   cols({{"A", s("101")}, {"D", s("00000003")}, {"E", s("20.05.2030")}, {"F", s("22.05.2030")}, {"G", s("1")}, {"I", s("2")},
                         {"R", s("00:00:00")}})},
                  false);
        // Service 8000 stands for the package PAKET, which 4713 receives in the default export.
        // Here it belongs to reservation 3, which departed before the cut-off, so its inclusive
        // field must stay empty.
        write_tra(x.root(), s("0104.tra"), {cols({{"A", s("3")}, {"B", s("8000")}, {"C", s("1")}, {"K", s("1")}, {"Q", s("1,00")}})}, false);
        engines::takeover::orka_options o = x.options();
        o.prepayments = o.receivables = false;
        auto c = x.context(o);
        engines::takeover::orka_import::reser(*c);
        QVERIFY(!c->failed());
        // Reservations 1 and 5 are both options. 1 arrives after the set day and has a date with
        // expirel F; 5 arrived on 1 June and has no date and T.
        QCOMPARE(x.rows(s("SELECT ident, regcode, expire, expirel, jauto, inclusive FROM s_reser WHERE org = ? AND firm = ? ORDER BY ident"), 6,
                        {value(x.h.org()), value(x.h.firm())}),
                 (QStringList{s("1|21|06/15/2030|F||"), s("2|22||T||"), s("3|22||T|M|"), s("4|26||T||"), s("5|21||T||")}));
        // Reservation 1 has the entry for its expiry. Reservation 2 has 500 - 481 = 19 open and no
        // entry, whereas 4711 with 20 open in the default export has one.
        QCOMPARE(x.rows(s("SELECT ident, datetype FROM s_dates ORDER BY ident"), 2), QStringList{s("1|25")});
        // every type "2." departing after the cut-off has its Orka bill head
        QCOMPARE(x.rows(s("SELECT ident, jmatch FROM s_jhead WHERE org = ? AND firm = ? ORDER BY ident"), 2, {value(x.h.org()), value(x.h.firm())}),
                 (QStringList{s("1|*1"), s("2|*1"), s("4|*1"), s("5|*1")}));
    }

    void no_segment_after_the_date_leaves_no_reservation()
    {
        import_house x;
        engines::takeover::orka_options o = x.options();
        // Each segment of the export departs before 2031, so none is taken and the heads lose
        // their stay. The old reservation of the house is still removed, which is why the count
        // below is 0 and not 1.
        o.departure = xbase::date::from_ymd(2031, 1, 1);
        o.prepayments = o.receivables = false;
        auto c = x.context(o);
        engines::takeover::orka_import::reser(*c);
        QVERIFY(!c->failed());
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_reser WHERE org = ? AND firm = ?"), {value(x.h.org()), value(x.h.firm())}), 0LL);
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_reser WHERE org = ?"), {value(s("002"))}), 1LL);
    }

    // Two desks start the import at the same moment: the one that holds the tables first
    // replaces the reservations, the other is refused or runs after it; the house ends with
    // the export's reservations once.
    void two_desks_at_once()
    {
        import_house x;
        // The test's own session lets go of its tables, as an open table here would keep the desks
        // from taking them exclusively.
        x.h.session().close_all();
        const QString go = x.root() + s("/go");
        fixtures::workstations desks(go);
        // Both processes get the same folder and the same start file. They report ready first and
        // then begin together when go gives the signal.
        QVERIFY(desks.start({s("import"), x.root(), go}));
        QVERIFY(desks.start({s("import"), x.root(), go}));
        QVERIFY(desks.ready());
        desks.go();
        int refused = 0;
        for (const auto& r : desks.finish()) {
            QCOMPARE(r.exit_code, 0);
            QVERIFY2(r.lines.contains(s("done")), qPrintable(r.lines.join(u'\n')));
            for (const QString& l : r.lines)
                refused += l.startsWith(s("told ")) && l.contains(s("verwendet!"));
        }
        // None or one desk may be refused, depending on whether the second asks while the first
        // still holds the tables. Two refusals would mean that no import ran.
        QVERIFY(refused <= 1);
        // Twice the import and still single rows: 4 reservations, and 5 segments, two of them for
        // 4711 and one each for 4712, 4713 and 4714.
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_reser WHERE org = ? AND firm = ?"), {value(x.h.org()), value(x.h.firm())}), 4LL);
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_reser_p WHERE org = ? AND firm = ?"), {value(x.h.org()), value(x.h.firm())}), 5LL);
        QCOMPARE(x.count(s("SELECT COUNT(*) FROM s_reser WHERE org = ?"), {value(s("002"))}), 1LL);
    }

    // A booked room is never deleted. A second whole run replaces the rooms and meeting rooms
    // its first run's reservations book, as the reservation import removes those bookings
    // before the room steps; the room steps alone keep a booked master as it was and say why.
    void a_rerun_replaces_the_rooms_its_bookings_name()
    {
        import_house x;
        const QString org = x.h.org(), firm = x.h.firm();
        using orka_fixture::room_row;
        // The room file for the room steps: 101 with 2 beds, 102 with 4, and 7 marked as a meeting
        // room. After this step room 007 has a master, unlike in the other tests.
        orka_fixture::write_tra(x.root(), s("0101.tra"), {room_row(s("101"), 2), room_row(s("102"), 4), room_row(s("7"), 0, 0, 1)});
        engines::takeover::orka_options o = x.options();
        // The guests come from the house and not from the export, so the guest and contact steps
        // are switched off and the matching by match2 still works.
        o.guests = o.contacts = false;
        const auto bookings = [&] {
            return x.rows(s("SELECT ident, room FROM s_reser_hq WHERE org = ? AND firm = ? ORDER BY ident, room"), 2, {value(org), value(firm)}) +
                   x.rows(s("SELECT ident, croom FROM s_reser_cr WHERE org = ? AND firm = ? ORDER BY ident, croom"), 2,
                          {value(org), value(firm)});
        };
        QCOMPARE(engines::takeover::orka_run::run(x.h.session(), x.root(), framework::house_key(org, firm), o, x.user.asker()), engines::takeover::orka_run::end::converted);
        const QStringList first = bookings();
        // Without bookings on the rooms a second run would meet no obstacle and the test would
        // prove nothing, so their presence is checked first.
        QVERIFY2(first.contains(s("4711|101")) && first.contains(s("4713|007")), qPrintable(first.join(u'\n')));
        x.user.lines.clear();
        QCOMPARE(engines::takeover::orka_run::run(x.h.session(), x.root(), framework::house_key(org, firm), o, x.user.asker()), engines::takeover::orka_run::end::converted);
        QCOMPARE(bookings(), first);
        // The user *CON shows that both masters were written by the import.
        QCOMPARE(x.rows(s("SELECT room, bed, user FROM s_room WHERE org = ? AND firm = ? ORDER BY room"), 3, {value(org), value(firm)}),
                 (QStringList{s("101|2|*CON"), s("102|4|*CON")}));

        // the room steps alone: the bookings stay, and so do the masters they name
        x.h.session().execute(s("UPDATE s_room SET bed = ? WHERE org = ? AND firm = ?"), {value(dec("9")), value(org), value(firm)});
        // 101 is booked by 4711 and by 4713, so the expected text stops after the digits both
        // share. Meeting room 007 has one booking and its message is compared further.
        const struct {
            bool rooms;
            const char* told;
        } alone[] = {{true, "Fehler: Zimmer 101 ist gebucht (Reservierung 00000047"},
                     {false, "Fehler: Tagungsraum 007 ist gebucht (Reservierung 0000004713): der Tagungsraumstamm bleibt, wie er war!"}};
        for (const auto& step : alone) {
            // Exactly one of the two room steps runs. With the reservation import off, the
            // bookings are not removed beforehand and the step has to refuse.
            engines::takeover::orka_options only{.rooms = step.rooms, .crooms = !step.rooms, .guests = false, .contacts = false, .reser = false};
            x.user.lines.clear();
            QCOMPARE(engines::takeover::orka_run::run(x.h.session(), x.root(), framework::house_key(org, firm), only, x.user.asker()), engines::takeover::orka_run::end::failed);
            // The reason is the second of three messages, so both the number of lines and the
            // position are checked.
            QVERIFY2(x.user.lines.size() == 3 && x.user.lines[1].startsWith(s(step.told)), qPrintable(x.user.lines.join(u'\n')));
        }
        QCOMPARE(x.rows(s("SELECT room, bed FROM s_room WHERE org = ? AND firm = ? ORDER BY room"), 2, {value(org), value(firm)}),
                 (QStringList{s("101|9"), s("102|9")}));
        QCOMPARE(x.rows(s("SELECT croom FROM s_croom WHERE org = ? AND firm = ?"), 1, {value(org), value(firm)}), QStringList{s("007")});
        QCOMPARE(bookings(), first);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Started again as a helper, the program plays a desk instead of running the tests. The import
    // desk must be asked for first: the condition below is true for it as well and would hand it
    // to the general workstation with import as its first argument.
    if (argc == 5 && QByteArray(argv[1]) == "helper" && QByteArray(argv[2]) == "import")
        return importing_desk(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc == 5 && QByteArray(argv[1]) == "helper")
        return workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    test_orka_import t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_orka_import.moc"
