// The due-date list of every house: three installations (the own one, one in another folder,
// one reached through a folder name longer than the list's column), a house whose folder
// names no installation, the groups of one recipient of one guest file, the five orders, the
// waiting-list test on the house's own installation and the writes into the row's installation.
#include <QtTest>

#include <QDir>
#include <QFile>

#include "engines/reminders/all_house_dates.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::reminders::all_house_dates;
using engines::reminders::due_dates;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
QString ident(const char* t) { return house_fixture::ident(s(t)); }

const QDateTime now(QDate(2030, 6, 15), QTime(12, 0));
xbase::datetime before(int days) { return xbase::datetime::from_qdatetime(now.addDays(-days)); }

void due(house_fixture& h, const char* tag, const char* type, int days)
{
    h.insert(s("s_dates"), {{s("ident"), value(tag ? ident(tag) : QString(17, u' '))}, {s("datetype"), value(s(type))},
                            {s("termdate"), value(before(days))}, {s("autoctrl"), value(true)}});
}

void credit(house_fixture& h, const char* tag, const char* amount)
{
    h.reservation(ident(tag), s("77"), house_fixture::guest_no(1),
                  {{s("guest_i"), value(house_fixture::guest_no(1))}, {s("creditopen"), value(dec(amount))},
                   {s("creditc"), value(s("EURO"))}, {s("match1"), value(s(tag))}, {s("departure"), value(before(-3))}});
    due(h, tag, "20", 5);
}

QString shown(const all_house_dates::row& r)
{
    if (r.subtotal == u"1")
        return s("sum ") + r.datetype + u' ' + r.guest_house + u' ' + r.guest_i.trimmed() + u'=' + r.openamount.normalized().to_qstring();
    return (r.org + r.firm + u' ' + r.datetype + u' ' + r.ident.trimmed()).trimmed();
}

QStringList shown(const std::vector<const all_house_dates::row*>& rows)
{
    QStringList out;
    for (const auto* r : rows)
        out << shown(*r);
    return out;
}

QString stored(house_fixture& h, const QString& sql)
{
    QString out;
    h.session().read_rows(sql, {}, [&](const std::vector<value>& v) {
        out = v[0].is_logical() ? (v[0].logical() ? s("T") : s("F")) : v[0].text().trimmed();
        return false;
    });
    return out;
}

}  // namespace

class test_all_house_dates : public QObject {
    Q_OBJECT

private slots:
    void every_house_of_every_installation();
};

void test_all_house_dates::every_house_of_every_installation()
{
    os::clock::set(now);
    house_fixture own;
    house_fixture far(s("002"), s("001"));
    house_fixture third(s("004"), s("001"));
    // a folder name of more than 50 characters that leads to the third installation
    const QString long_name = own.root() + s("/a-folder-whose-name-is-longer-than-the-list-column-holds");
    QVERIFY(QFile::link(third.root(), long_name));

    own.house({{s("term_st"), value(s("Y"))}, {s("descript"), value(s("Own house"))}});
    own.room(s("101"), 10);
    own.house_of(s("002"), s("001"), {{s("fuser12"), value(far.root())}});
    own.house_of(s("003"), s("001"), {{s("fuser12"), value(own.root() + s("/no-installation-here"))}});
    own.house_of(s("004"), s("001"), {{s("fuser12"), value(long_name)}});
    own.guest(house_fixture::guest_no(1), s("A"), {{s("match1"), value(s("ACME"))}});
    credit(own, "R1", "50");
    due(own, nullptr, "95", 4);

    far.house({{s("term_st"), value(s("Y"))}, {s("showf_b"), value(dec("14"))}});
    far.room(s("201"), 2);
    far.guest(house_fixture::guest_no(1), s("B"), {{s("match1"), value(s("BETA"))}, {s("name1"), value(s("Beta Travel"))}});
    credit(far, "R2", "30");
    credit(far, "R3", "20");
    // 3 beds on the waiting list: the far house has 2 (the own one would have room)
    far.reservation(ident("W1"), s("78"), house_fixture::guest_no(1), {{s("departure"), value(before(-20))}});
    far.path(ident("W1"), 1, ymd(2030, 6, 25), 2, 3);
    due(far, "W1", "30", 6);

    third.house({{s("term_st"), value(s("Y"))}});
    due(third, nullptr, "95", 3);

    due_dates::context c;
    c.user = s("clerk     ");
    c.house = framework::house_key(s("001"), s("001"));
    c.now = xbase::datetime::from_qdatetime(now);
    c.today = xbase::date::from_qdate(now.date());
    all_house_dates list(own.session(), own.config(s("a_dates_m")), framework::g());
    all_house_dates::fill_result r = list.fill(c);
    QCOMPARE(r.houses, 3);
    QCOMPARE(r.left_out, QStringList{s("003001")});

    // order termdate: no subtotal rows
    QCOMPARE(shown(all_house_dates::ordered(r.rows, all_house_dates::order::termdate)),
             (QStringList{s("001001 20 R1"), s("002001 20 R2"), s("002001 20 R3"), s("001001 95"), s("004001 95")}));
    // the same guest number in two guest files: two groups; rows without reservation: one per type
    QCOMPARE(shown(all_house_dates::ordered(r.rows, all_house_dates::order::guest_i)),
             (QStringList{s("001001 20 R1"), s("sum 20 001001 1=50"), s("002001 20 R2"), s("002001 20 R3"), s("sum 20 002001 1=50"),
                          s("001001 95"), s("004001 95"), s("sum 95  =0")}));
    QCOMPARE(shown(all_house_dates::ordered(r.rows, all_house_dates::order::match1g)).mid(0, 2),
             (QStringList{s("001001 20 R1"), s("sum 20 001001 1=50")}));
    const auto by_total = all_house_dates::ordered(r.rows, all_house_dates::order::totalcust);
    QCOMPARE(by_total.back()->subtotal, s("1"));
    QCOMPARE(by_total.back()->openamount.normalized().to_qstring(), s("0"));   // the largest totals first
    const auto by_first = all_house_dates::ordered(r.rows, all_house_dates::order::termdateo);
    QCOMPARE(shown(*by_first.front()), s("001001 20 R1"));
    QCOMPARE(shown(all_house_dates::ordered(r.rows, all_house_dates::order::guest_i, s("9"))).size(), 3);

    // what a row carries: the recipient of its guest file, the folder shown, the switch flag
    const all_house_dates::row* r2 = nullptr;
    const all_house_dates::row* r4 = nullptr;
    for (const auto& x : r.rows) {
        if (x.ident == ident("R2"))
            r2 = &x;
        if (x.org == u"004" && x.subtotal == u"0")
            r4 = &x;
    }
    QVERIFY(r2 && r4);
    QCOMPARE(r2->match1g.trimmed(), s("BETA"));
    QCOMPARE(r2->name1.trimmed(), s("Beta Travel"));
    QVERIFY(r2->chngtb);
    QVERIFY(!r2->autoctrl);   // the batch mark, not the stored flag
    QCOMPARE(r4->rempath.size(), 50);
    QVERIFY(long_name.startsWith(r4->rempath));

    // writes go to the row's installation, found from its house key, not from the cut folder
    all_house_dates::row w4 = *r4;
    QCOMPARE(list.set_terminfo(w4, s("called")), due_dates::outcome::written);
    QCOMPARE(stored(third, s("SELECT terminfo FROM s_dates")), s("called"));
    QCOMPARE(list.set_closed(w4, true), due_dates::outcome::written);
    QCOMPARE(stored(third, s("SELECT closed FROM s_dates")), s("T"));
    all_house_dates::row w2 = *r2;
    QCOMPARE(list.set_closed(w2, true), due_dates::outcome::not_allowed);
    QCOMPARE(stored(far, s("SELECT closed FROM s_dates WHERE datetype = '20' AND ident = '") + ident("R2") + s("'")), s("F"));
    all_house_dates::row lost = *r4;
    lost.org = s("003");
    QCOMPARE(list.set_terminfo(lost, s("x")), due_dates::outcome::missing);
    // the subtotal row writes nowhere
    all_house_dates::row sum = *by_total.back();
    QCOMPARE(list.set_terminfo(sum, s("x")), due_dates::outcome::not_allowed);

    // the next fill: the closed row is gone
    r = list.fill(c);
    QCOMPARE(shown(all_house_dates::ordered(r.rows, all_house_dates::order::termdate)).size(), 4);

    // the batch reminder: each marked row in its installation, the level after the stored one;
    // a reservation held at another desk is listed as not written
    for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{{"", "1"}, {"5", "6"}, {"9", "A"}, {"Z", "a"}, {"y", "z"}, {"z", "z"}})
        QCOMPARE(all_house_dates::next_level(s(from)), s(to));
    own.raw_sql(s("hqvar"), s("UPDATE s_dates SET remindl = '9' WHERE datetype = '20'"));
    far.raw_sql(s("hqvar"), s("UPDATE s_dates SET remindl = 'z' WHERE datetype = '20'"));
    std::vector<all_house_dates::row*> marked;
    for (auto& x : r.rows)
        if (x.datetype == u"20")   // R1, R2, R3 and their groups' subtotal rows (never written)
            marked.push_back(&x);
    db::session other(far.installation());
    db::cursor& head = other.open(s("s_reser"), s("x_reser"));
    head.set_order(s("lkey"));
    QVERIFY(head.seek(far.org() + far.firm() + ident("R3"), db::seek_mode::exact));
    QVERIFY(head.lock());
    own.session().set_lock_timeout(200);
    const QStringList missed = list.remind_batch(marked, ymd(2030, 6, 15), s("clerk"), c.now);
    QCOMPARE(missed, QStringList{s("002001 R3 20")});
    QCOMPARE(stored(own, s("SELECT remindl FROM s_dates WHERE datetype = '20'")), s("A"));
    QCOMPARE(stored(far, s("SELECT remindl FROM s_dates WHERE datetype = '20' AND ident = '") + ident("R2") + s("'")), s("z"));
    QCOMPARE(stored(far, s("SELECT remindl FROM s_dates WHERE datetype = '20' AND ident = '") + ident("R3") + s("'")), s("z"));
    QCOMPARE(stored(far, s("SELECT user FROM s_dates WHERE datetype = '20' AND ident = '") + ident("R2") + s("'")), s("clerk"));
    os::clock::reset();
}

QTEST_GUILESS_MAIN(test_all_house_dates)
#include "test_all_house_dates.moc"
