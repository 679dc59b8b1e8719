// The stay lists over a stored house: the fill cycle (first row, a new period, the current
// row kept on its grid line after a refresh in the orders that keep it), the rows of the
// per-room view with and without check-in per room, the selections of the three lists,
// and the batch check-out through real reservation forms while another desk holds one of
// the reservations.
#include <QtTest>

#include <QToolTip>

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QPointer>
#include <QScrollBar>
#include <QProcess>
#include <QTextStream>

#include "data/schema_loader.h"
#include "desk_api/reser_menu.h"
#include "desk_api/reser_operations.h"
#include "desk_api/reser_pool.h"
#include "desklists/desklists_forms.h"
#include "desklists/stay_actions.h"
#include "desklists/stay_list_page.h"
#include "engines/desklists/stay_list.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "fixtures/workstations.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/grid_view.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/text_window.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "plan/a_calendar.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "reservation/form/s_reser.h"
#include "reservation/reser_desk.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const xbase::date june10 = ymd(2030, 6, 10);

// A reservation of the listed class ("21") with one path; `head` and `path` add fields.
void stay(house_fixture& h, const QString& tag, const QString& name, xbase::date arrival, int nights,
          const fixtures::row& head = {}, const fixtures::row& path = {})
{
    h.reservation(tag, tag.mid(1), house_fixture::guest_no(1),
                  fixtures::joined({{s("match1"), name}, {s("regcode"), s("21")}, {s("count"), xbase::decimal(1)},
                                    {s("bgcolor"), xbase::decimal(255)}},
                                   head));
    h.path(tag, 1, arrival, nights, 1, path);
}

engines::desklists::fill_input period(xbase::date first, int nights, int now_hhmm = 900)
{
    engines::desklists::fill_input in;
    in.house = framework::house_key(s("001"), s("001"));
    in.first = first;
    in.end = first.add_days(nights);
    in.today = june10;
    in.now_hhmm = now_hhmm;
    return in;
}

QString idents(const engines::desklists::stay_list& l)
{
    QStringList out;
    for (int i : l.order_rows())
        out << l.rows()[std::size_t(i)].ident.trimmed();
    return out.join(u' ');
}

// The rows as "room|state|background|keys|rooms" lines.
QString view(const engines::desklists::stay_list& l)
{
    QStringList out;
    for (int i : l.order_rows()) {
        const engines::desklists::stay_row& r = l.rows()[std::size_t(i)];
        out << QStringList{r.room.trimmed(), r.checkio, QString::number(r.bgcolor), QString::number(r.keys),
                           QString(r.rooms).replace(s("\r\n"), s(";"))}
                   .join(u'|');
    }
    return out.join(u'\n');
}

void refresh(engines::desklists::stay_list& l, db::session& ses, const engines::desklists::fill_input& in)
{
    l.record_line();
    l.cfrom = l.cto = true;
    l.crefresh = true;
    l.fillgrid(ses, in);
}

// A hostel house of four rooms for the real reservation forms.
void checkout_house(fixtures::form_desk& d)
{
    d.h.house({{s("checkouth"), xbase::decimal(11)}});
    d.h.room(s("101"), 2, 1);
    d.h.room(s("102"), 2, 1);
    d.h.room(s("103"), 2, 1);
    d.h.room(s("104"), 2, 1);
    QString control(60, u' ');
    control[1] = u'Y';
    d.h.code(s("regcode"), s("21"), control);
    d.h.code(s("rtype"), s("1"), {}, s("Dorm"));
    d.h.guest(house_fixture::guest_no(1), s("ST"), {{s("name1"), s("Guest 1")}});
}

// The reservation form of house 001/001 a check-in menu is called from.
std::unique_ptr<nelvform> menu_host()
{
    const xbase::value args[] = {xbase::value(s("001")), xbase::value(s("001"))};
    return std::unique_ptr<nelvform>(forms::form_registry::make(s("s_reser"), args));
}

// A reservation of one path of two nights ending today in `room`, billed `billed`, in state
// `state` (path and booking).
void stored_stay(fixtures::form_desk& d, const char* tag, const char* room, const char* billed, const char* state)
{
    const QString id = s(tag);
    const xbase::date arrival = june10.add_days(-2);
    d.h.reservation(id, id.mid(1), house_fixture::guest_no(1),
                    {{s("match1"), id}, {s("number"), xbase::decimal(1)}, {s("regcode"), s("21")},
                     {s("billed"), s(billed)}, {s("store"), s("Y")}, {s("quota"), s("1")},
                     {s("reduce_q"), s("Y")}, {s("arrival"), xbase::datetime::from_parts(arrival, 14)},
                     {s("departure"), xbase::datetime::from_parts(june10, 10)},
                     {s("nights"), xbase::decimal(2)}, {s("count"), xbase::decimal(1)}});
    d.h.path(id, 1, arrival, 2, 1,
             {{s("b1"), xbase::decimal(0)}, {s("n1"), xbase::decimal(0)}, {s("bedsbooked"), xbase::decimal(1)},
              {s("st_hqbed"), s("2")}, {s("checkio"), s(state)}});
    house_fixture::stay st;
    st.ident = id;
    st.beds = xbase::decimal(1);
    st.number = 1;
    st.regcode = s("21");
    for (int k = 0; k < 2; ++k) {
        fixtures::row dr = d.h.day_row(st, arrival.add_days(k));
        dr.emplace_back(s("match1"), id);
        dr.emplace_back(s("reg"), id.mid(1));
        d.h.insert(s("s_reser_d"), dr);
    }
    d.h.booking(id, 1, s(room),
                {{s("beds"), xbase::decimal(1)}, {s("match1r"), xbase::padr(id, 57)}, {s("rtypeused"), s("*")},
                 {s("checkio"), s(state)}});
}

// What the input controls of a form show: name, text and whether it is enabled.
QStringList controls_of(nelvform& f)
{
    QStringList out;
    forms::walk_controls(&f, [&](forms::form_control& c) {
        if (forms::is_input_control(c))
            out << c.name() + u'=' + c.display_text() + (c.widget()->isEnabled() ? u'+' : u'-');
        return true;
    });
    return out;
}

// R1 of ABEL, its path information "before", on the day view's arrivals page of June 10 for
// one night; every question answered with its first button, its message noted.
struct abel_on_the_list {
    house_fixture h;
    QStringList told;
    forms::messages::responder keep;
    std::unique_ptr<plan::a_calendar> host;
    desklists::stay_list_page* page = nullptr;
    abel_on_the_list()
    {
        h.house();
        stay(h, s("R1"), s("ABEL"), june10, 2, {}, {{s("pathinfo"), s("before")}});
        nelvform::set_installation(h.session().inst_ptr());
        keep = forms::messages::set_responder([this](const forms::question& q) {
            told << q.message;
            return 1;
        });
        host = std::make_unique<plan::a_calendar>(s("a_dayview"));
        host->start();
        host->set_first_day(june10);
        host->set_nights(1);
        host->activate_page(3);
        page = dynamic_cast<desklists::stay_list_page*>(host->active_grid());
    }
    ~abel_on_the_list()
    {
        host.reset();
        forms::messages::set_responder(keep);
        nelvform::set_installation({});
    }
    QString stored() { return xbase::rtrim(h.session().kept_rows(s("SELECT pathinfo FROM s_reser_p"), {}).front()[0].text()); }
};

}  // namespace

class test_stay_lists : public QObject {
    Q_OBJECT

private slots:
    void init() { os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0))); }
    void cleanup() { os::clock::reset(); }

    // First fill on the first row ("N"); a refresh keeps the current row on its grid line in
    // every order, a header's too and where many rows share the order's key (the nights, a
    // date), also when a new row comes before it; after a new period ("X#X") the first row
    // is current.
    void fill_cycle_data()
    {
        QTest::addColumn<QString>("how");     // "order:<name>" or "header:<column>"
        QTest::newRow("match1") << s("order:match1");
        QTest::newRow("reg") << s("order:reg");
        QTest::newRow("arrival") << s("order:arrival");
        QTest::newRow("room") << s("order:room");
        QTest::newRow("nights") << s("order:nights");
        QTest::newRow("number") << s("order:number");
        QTest::newRow("name header") << s("header:arrivelist");
        QTest::newRow("departure header") << s("header:departure");
        QTest::newRow("billed header") << s("header:billed");
        QTest::newRow("pathinfo header") << s("header:pathinfo");
    }
    void fill_cycle()
    {
        QFETCH(QString, how);
        house_fixture h;
        h.house({{s("checkinh"), xbase::decimal(14)}});
        const char* names[] = {"BERG", "CARO", "DANE", "EGLI", "FROM", "GAUS", "HOLT", "IMHOF"};
        for (int i = 0; i < 8; ++i) {
            const QString tag = QStringLiteral("R%1").arg(i + 1);
            stay(h, tag, s(names[i]), june10, 1 + i % 3, {{s("reg"), QString::number(90 - i)}},
                 {{s("pathinfo"), QString::number(i % 2)}});
            h.booking(tag, 1, QStringLiteral("1%1").arg(i + 1, 2, 10, QChar(u'0')), {{s("beds"), dec("1")}});
        }
        engines::desklists::arrivals_list l;
        const auto in = period(june10, 1);
        QVERIFY(l.fillgrid(h.session(), in));
        QCOMPARE(l.current(), 0);
        QCOMPARE(l.rows().size(), std::size_t(8));
        QVERIFY(!l.fillgrid(h.session(), in));   // no change flagged: nothing to do

        const QString what = how.section(u':', 1);
        QVERIFY(how.startsWith(u"order") ? l.set_order(what) : l.header_sort(what));
        l.go(5);
        l.set_top_line(3);
        const QString ident = l.current_row()->ident;
        stay(h, s("R9"), s("AAL"), june10, 2, {{s("reg"), s("10")}});   // sorts before it
        h.booking(s("R9"), 1, s("100"), {{s("beds"), dec("1")}});

        refresh(l, h.session(), in);
        QCOMPARE(l.rows().size(), std::size_t(9));
        QCOMPARE(l.current_row()->ident, ident);
        QCOMPARE(l.current() - l.top_line(), 2);
        // a new period (no refresh asked): the first row
        l.go(4);
        l.cfrom = true;
        l.fillgrid(h.session(), in);
        QCOMPARE(l.current(), 0);
        QCOMPARE(l.top_line(), 0);
    }

    // The note columns: each list's condition over the path (its fields named bare), the
    // reservation and the room booking gives its description where true; a condition that
    // fails or names no field gives no note; the notes cost a statement per table named.
    void note_columns()
    {
        house_fixture h;
        h.house();
        h.code(s("note1"), s(" "), s("nights > 1 .AND. s_reser_hq.room = '101'"), s("Long stay in 101"));
        h.code(s("note2"), s(" "), s("ALLTRIM(s_reser.match2) == 'VIP'"), s("VIP"));
        stay(h, s("R1"), s("LONG"), june10, 3, {{s("match2"), s("VIP")}});
        h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("1")}});
        stay(h, s("R2"), s("SHORT"), june10, 1);
        h.booking(s("R2"), 1, s("101"), {{s("beds"), dec("1")}});
        stay(h, s("R3"), s("OTHER"), june10, 3);
        h.booking(s("R3"), 1, s("102"), {{s("beds"), dec("1")}});
        nelv config(h.session(), nelv::owner_info{s("a_dayview"), true, h.org(), h.firm()});
        engines::desklists::arrivals_list l;
        QVERIFY(l.fillgrid(h.session(), period(june10, 1), &config));
        std::map<QString, QString> shown;
        for (const engines::desklists::stay_row& r : l.rows())
            shown[r.ident.trimmed()] = r.note1 + u'|' + r.note2;
        QCOMPARE(shown[s("R1")], s("Long stay in 101|VIP"));
        QCOMPARE(shown[s("R2")], s("|"));
        QCOMPARE(shown[s("R3")], s("|"));
        const int with_notes = l.statements();

        // a condition that names no field or fails: no note, and nothing more read
        h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = 'NOSUCHFUNC(nights)' WHERE field LIKE 'note1%'"));
        h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = 'unknownname = 1' WHERE field LIKE 'note2%'"));
        nelv fresh(h.session(), nelv::owner_info{s("a_dayview"), true, h.org(), h.firm()});
        engines::desklists::arrivals_list l2;
        QVERIFY(l2.fillgrid(h.session(), period(june10, 1), &fresh));
        for (const engines::desklists::stay_row& r : l2.rows())
            QCOMPARE(r.note1 + r.note2, QString());
        QVERIFY(l2.statements() < with_notes);
    }

    // The room window: the whole room list of a row, titled with its name; from the room cell
    // only when there is a second room, from the allocation cells whenever there are rooms.
    void room_window_lists_every_room()
    {
        house_fixture h;
        h.house();
        stay(h, s("R1"), s("TWO ROOMS"), june10, 2);
        h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("1")}});
        h.booking(s("R1"), 1, s("102"), {{s("beds"), dec("2")}});
        stay(h, s("R2"), s("ONE ROOM"), june10, 1);
        h.booking(s("R2"), 1, s("103"), {{s("beds"), dec("1")}});
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host(s("a_dayview"));
        host.start();
        host.set_first_day(june10);
        host.set_nights(1);
        host.activate_page(3);
        auto* page = dynamic_cast<desklists::stay_list_page*>(host.active_grid());
        QVERIFY(page);
        int two = -1, one = -1;
        for (int line = 0; line < 2; ++line)
            (page->row_at(line)->text.startsWith(s("TWO ROOMS")) ? two : one) = line;
        QVERIFY(two >= 0 && one >= 0);
        QPointer<text_window> w = page->room_window(two, true);
        QVERIFY(w);
        QVERIFY2(w->windowTitle().startsWith(s("TWO ROOMS")), qPrintable(w->windowTitle()));
        QCOMPARE(w->text(), s("101(1)\n102(2)"));
        w->release();
        QVERIFY(!page->room_window(one, true));
        QPointer<text_window> bed = page->room_window(one, false);
        QVERIFY(bed);
        QCOMPARE(bed->text(), s("103(1)"));
        bed->release();
        nelvform::set_installation({});
    }

    // The arrivals page refreshed by the host: in every order the current row stays current
    // on the grid line it stood on, whether the order was chosen or set by a header click,
    // also where many rows share the order's key (the nights, the billing state).
    void refresh_keeps_the_grid_line_data()
    {
        QTest::addColumn<QString>("how");     // "order:<name>" or "header:<column>"
        QTest::newRow("name") << s("order:match1");
        QTest::newRow("number") << s("order:reg");
        QTest::newRow("name header") << s("header:arrivelist");
        QTest::newRow("room header") << s("header:room");
        QTest::newRow("nights") << s("order:nights");
        QTest::newRow("billed header") << s("header:billed");
    }
    void refresh_keeps_the_grid_line()
    {
        QFETCH(QString, how);
        house_fixture h;
        h.house();
        for (int i = 0; i < 40; ++i) {
            const QString tag = QStringLiteral("R%1").arg(i + 1);
            stay(h, tag, QStringLiteral("GUEST%1").arg(i + 10), june10, 1 + i % 3, {{s("reg"), QString::number(100 + i)}});
            h.booking(tag, 1, QStringLiteral("%1").arg(101 + i), {{s("beds"), dec("1")}});
        }
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host(s("a_dayview"));
        host.resize(1000, 500);
        host.start();
        host.set_first_day(june10);
        host.set_nights(1);
        host.show();
        host.activate_page(3);
        auto* page = dynamic_cast<desklists::stay_list_page*>(host.active_grid());
        QVERIFY(page);
        QCOMPARE(page->list().rows().size(), std::size_t(40));
        const QString what = how.section(u':', 1);
        const int column = int(std::find(page->columns().begin(), page->columns().end(), what) - page->columns().begin());
        if (how.startsWith(u"order"))
            page->choose_list_order(what);
        else
            page->horizontalHeader()->sectionClicked(column);
        QCoreApplication::processEvents();
        // the current row on the fifth line of the grid
        page->verticalScrollBar()->setValue(8);
        page->setCurrentIndex(page->model()->index(12, 0));
        QCoreApplication::processEvents();
        QCOMPARE(page->verticalScrollBar()->value(), 8);
        const QString ident = page->row_at(12)->ident;
        host.refreshdata();
        QCoreApplication::processEvents();
        QCOMPARE(page->row_at(page->currentIndex().row())->ident, ident);
        QCOMPARE(page->currentIndex().row(), 12);
        QCOMPARE(page->verticalScrollBar()->value(), 8);
        nelvform::set_installation({});
    }

    // The path information typed into a list is stored whole while it fits the field (60
    // characters); a longer text is refused with the field's length named, never stored
    // cut; the cell's editor takes no more than the field holds.
    void pathinfo_within_the_field_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("stored");
        QTest::newRow("short") << 10 << true;
        QTest::newRow("the field's length") << 60 << true;
        QTest::newRow("one more") << 61 << false;
        QTest::newRow("eighty") << 80 << false;
    }
    void pathinfo_within_the_field()
    {
        QFETCH(int, length);
        QFETCH(bool, stored);
        abel_on_the_list a;
        desklists::stay_list_page* page = a.page;
        QVERIFY(page);
        const int column = int(std::find(page->columns().begin(), page->columns().end(), s("pathinfo")) - page->columns().begin());
        QStyleOptionViewItem option;
        std::unique_ptr<QWidget> editor(
            page->itemDelegateForColumn(column)->createEditor(page->viewport(), option, page->model()->index(0, column)));
        auto* line = qobject_cast<QLineEdit*>(editor.get());
        QVERIFY(line);
        QCOMPARE(line->maxLength(), 60);
        QString text;
        for (int i = 0; i < length; ++i)
            text += QChar(u'a' + i % 26);
        // typing on past the field's end is told where it happens; before it nothing is told
        line->setText(QString(59, u'a'));
        line->show();
        QTest::keyClick(line, Qt::Key_Z);
        QVERIFY(!QToolTip::isVisible());
        QTest::keyClick(line, Qt::Key_Z);
        QCOMPARE(line->text().size(), 60);
        QVERIFY2(QToolTip::text().contains(s("60 characters")), qPrintable(QToolTip::text()));
        QToolTip::hideText();
        page->write_pathinfo(0, text);
        QCOMPARE(a.stored(), stored ? text : s("before"));
        QCOMPARE(a.told.size(), qsizetype(stored ? 0 : 1));
        if (!stored)
            QVERIFY2(a.told.front().contains(s("60")), qPrintable(a.told.front()));
    }

    // The path information while another desk holds the path: nothing stored and the clerk
    // told; once that desk lets go, the same text is stored.
    void pathinfo_under_another_desks_lock()
    {
        abel_on_the_list a;
        QVERIFY(a.page);
        a.host->session().set_lock_timeout(200);
        db::session other(a.h.session().inst_ptr());
        db::cursor& path = other.open(s("s_reser_p"));
        path.set_order(s("lkey"));
        QVERIFY(path.seek(s("001001") + house_fixture::ident(s("R1")) + s("  1")));
        QVERIFY(path.lock());
        a.page->write_pathinfo(0, s("late arrival"));
        QCOMPARE(a.stored(), s("before"));
        QCOMPARE(a.told.size(), qsizetype(1));
        QVERIFY2(a.told.front().contains(s("another workstation")), qPrintable(a.told.join(u'|')));
        path.unlock();
        a.told.clear();
        a.page->write_pathinfo(0, s("late arrival"));
        QCOMPARE(a.stored(), s("late arrival"));
        QVERIFY(a.told.isEmpty());
    }

    // A shown day view closed for good while a list page (or the board) is active: the
    // page goes while its window is still whole, so that nothing it asks on the way out
    // (the header's captions, the texts, the session) reads a part already gone.
    void closing_with_a_list_page_active_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("board") << 2;
        QTest::newRow("arrivals") << 3;
        QTest::newRow("departures") << 4;
        QTest::newRow("in house") << 5;
    }
    void closing_with_a_list_page_active()
    {
        QFETCH(int, page);
        house_fixture h;
        h.house();
        stay(h, s("R1"), s("ABEL"), june10, 2);
        h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("1")}});
        nelvform::set_installation(h.session().inst_ptr());
        QPointer<plan::a_calendar> host = new plan::a_calendar(s("a_dayview"));
        host->setAttribute(Qt::WA_DeleteOnClose);
        host->start();
        host->set_first_day(june10);
        host->set_nights(2);
        host->show();
        host->activate_page(page);
        auto* grid = dynamic_cast<QWidget*>(host->active_grid());
        QVERIFY(grid);
        grid->setFocus();
        QCoreApplication::processEvents();
        bool whole = false, gone = false;
        QObject* window = host.data();
        connect(grid, &QObject::destroyed, this, [&] {
            gone = true;
            whole = qobject_cast<plan::a_calendar*>(window) != nullptr;
        });
        host->close();
        QTRY_VERIFY(host.isNull());
        QVERIFY(gone);
        QVERIFY(whole);
        nelvform::set_installation({});
    }

    // The arrivals page of the day view prints its rows in the order shown with the shipped
    // layout; without a layout nothing is made.
    void arrivals_print_in_the_order_shown()
    {
        house_fixture h;
        h.house();
        h.code(s("boardtype"), s("BB"), {}, s("Bed and breakfast"));
        stay(h, s("R1"), s("ZANDER"), june10, 2, {{s("guarantee"), s("G1")}}, {{s("boardtype"), s("BB")}});
        stay(h, s("R2"), s("ABEL"), june10, 1);
        nelvform::set_installation(h.session().inst_ptr());
        framework::g().run.g_appdirectory = h.root() + u'/';
        plan::a_calendar host(s("a_dayview"));
        host.start();
        host.set_first_day(june10);
        host.set_nights(1);
        host.activate_page(3);
        auto* page = dynamic_cast<desklists::stay_list_page*>(host.active_grid());
        QVERIFY(page);
        QCOMPARE(page->list().rows().size(), std::size_t(2));
        const QString pdf = h.root() + s("/arrivals.pdf");
        QVERIFY(!page->print_to(pdf));
        report::layout_finder::install_missing(data::schema_loader::data_dir() + s("/layouts"), h.root());
        QVERIFY(page->print_to(pdf));
        QCOMPARE(page->host().session().at(s("w_arrive")).count(), 2LL);
        QProcess text;
        text.start(s("pdftotext"), {s("-layout"), pdf, s("-")});
        if (text.waitForFinished(20000) && text.exitCode() == 0) {
            const QString out = QString::fromUtf8(text.readAllStandardOutput());
            QVERIFY2(out.contains(s("Arrivals")) && out.indexOf(s("ABEL")) >= 0 && out.indexOf(s("ABEL")) < out.indexOf(s("ZANDER")),
                     qPrintable(out));
            // the board's text and the guarantee print whole, on the guest's line
            const QString zander = out.section(u'\n', out.left(out.indexOf(s("ZANDER"))).count(u'\n'), out.left(out.indexOf(s("ZANDER"))).count(u'\n'));
            QVERIFY2(zander.contains(s("Bed and breakfast")) && zander.contains(s("G1")), qPrintable(out));
        }
        nelvform::set_installation({});
    }

    // The in-house list prints a room type's name whole, however long the code list's
    // description (a name cut to its first characters reads as another type).
    void in_house_prints_the_whole_room_type()
    {
        fixtures::form_desk d;
        checkout_house(d);
        d.h.code(s("rtype"), s("7"), {}, s("Private double room with a sea view"));
        const QString id = s("R7");
        const xbase::date arrival = june10.add_days(-1);
        d.h.reservation(id, id.mid(1), house_fixture::guest_no(1),
                        {{s("match1"), s("SEAVIEW")}, {s("number"), xbase::decimal(1)}, {s("regcode"), s("21")},
                         {s("arrival"), xbase::datetime::from_parts(arrival, 14)},
                         {s("departure"), xbase::datetime::from_parts(june10.add_days(2), 10)},
                         {s("nights"), xbase::decimal(3)}, {s("count"), xbase::decimal(1)}});
        d.h.path(id, 1, arrival, 3, 1, {{s("bedsbooked"), xbase::decimal(1)}, {s("checkio"), s("1")}});
        house_fixture::stay st;
        st.ident = id;
        st.beds = xbase::decimal(1);
        st.number = 1;
        st.regcode = s("21");
        d.h.days(st, arrival, 3);
        d.h.booking(id, 1, s("101"), {{s("beds"), xbase::decimal(1)}, {s("match1r"), xbase::padr(s("SEAVIEW"), 57)},
                                      {s("rtypeused"), s("7")}, {s("checkio"), s("1")}});
        nelvform::set_installation(d.h.session().inst_ptr());
        framework::g().run.g_appdirectory = d.h.root() + u'/';
        report::layout_finder::install_missing(data::schema_loader::data_dir() + s("/layouts"), d.h.root());
        plan::a_calendar host(s("a_dayview"));
        host.start();
        host.set_first_day(june10);
        host.set_nights(1);
        desklists::stay_list_page* page = nullptr;
        for (int i = 0; i < 10 && !page; ++i) {
            host.activate_page(i);
            auto* p = dynamic_cast<desklists::stay_list_page*>(host.active_grid());
            if (p && p->print_alias() == u"w_inhouse")
                page = p;
        }
        QVERIFY(page);
        QCOMPARE(page->list().rows().size(), std::size_t(1));
        const QString pdf = d.h.root() + s("/inhouse.pdf");
        QVERIFY(page->print_to(pdf));
        QProcess text;
        text.start(s("pdftotext"), {pdf, s("-")});
        if (!text.waitForFinished(20000) || text.exitCode() != 0)
            QSKIP("pdftotext is not installed");
        // the name may wrap in its column; every word of it is printed
        const QString out = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        for (const char* word : {"Private double room", "with a sea view"})
            QVERIFY2(out.contains(s(word)), qPrintable(out));
        nelvform::set_installation({});
    }

    // The per-room view: with check-in per room a path of two rooms gives a summary row in
    // the reservation's colours and a white row per room with that booking's own state and
    // key cards; without it the first room stays on the path row. A path without room
    // bookings has one row and no key count.
    void per_room_copies_data()
    {
        QTest::addColumn<bool>("per_room_checkin");
        QTest::addColumn<QString>("rows");
        QTest::newRow("check-in per room") << true
                                           << s("|1|255|3|\n"
                                                "101|8|16777215|2|101(2)/12\n"
                                                "102| |16777215|1|102(1) VIP\n"
                                                "| |255|0|");
        QTest::newRow("check-in per path") << false
                                           << s("101|1|255|2|101(2)/12\n"
                                                "102|1|16777215|1|102(1) VIP\n"
                                                "| |255|0|");
    }
    void per_room_copies()
    {
        QFETCH(bool, per_room_checkin);
        QFETCH(QString, rows);
        house_fixture h;
        h.house();
        stay(h, s("R1"), s("ALPHA"), june10, 2, {}, {{s("checkio"), s("1")}});
        h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("2")}, {s("info"), s("12")}, {s("checkio"), s("8")}});
        h.booking(s("R1"), 1, s("102"), {{s("beds"), dec("1")}, {s("match1r"), QString(57, u' ') + s("VIP")}});
        stay(h, s("R2"), s("BETA"), june10, 2);
        const auto issued = xbase::datetime::from_parts(june10, 8);
        for (const auto& [room, bed] : std::vector<std::pair<const char*, int>>{{"101", 1}, {"101", 2}, {"101", 2}, {"102", 1}})
            h.insert(s("s_card"), {{s("ident"), house_fixture::ident(s("R1"))}, {s("room"), s(room)},
                                   {s("bed"), xbase::decimal(bed)}, {s("issued"), issued}});
        h.insert(s("s_card"), {{s("ident"), house_fixture::ident(s("R1"))}, {s("room"), s("102")},
                               {s("bed"), xbase::decimal(2)}});   // not issued
        h.insert(s("s_card"), {{s("ident"), house_fixture::ident(s("R2"))}, {s("room"), s("103")},
                               {s("bed"), xbase::decimal(1)}, {s("issued"), issued}});

        engines::desklists::arrivals_list l;
        l.style = s("Y");
        auto in = period(june10, 1);
        in.checkin_per_room = per_room_checkin;
        l.fillgrid(h.session(), in);
        QCOMPARE(view(l), rows);
        // a fixed number of statements, whatever the rows
        const int statements = l.statements();
        QVERIFY(statements <= 6);

        // the summary view: one row per path, both rooms listed, the key cards of all rooms
        l.style.clear();
        l.cfrom = true;
        l.fillgrid(h.session(), in);
        QCOMPARE(view(l), s("|1|255|3|101(2)/12;102(1) VIP;\n| |255|1|"));
        QCOMPARE(l.rows()[std::size_t(l.order_rows()[0])].room_cell(), s("101(2)/12+"));
        QCOMPARE(l.statements(), statements);
    }

    // Room colours: the board's colour per room; a path whose rooms differ is white, one
    // whose rooms agree takes their colour; 0 gives white. Without "housekeep" no colour.
    void housekeeping_colours()
    {
        house_fixture h;
        h.house();
        stay(h, s("R1"), s("ALPHA"), june10, 2);
        h.booking(s("R1"), 1, s("101"), {{s("beds"), dec("1")}});
        h.booking(s("R1"), 1, s("102"), {{s("beds"), dec("1")}});
        std::map<QString, long long> board = {{s("101"), 65280}, {s("102"), 65280}};
        int prepared = 0;
        engines::desklists::arrivals_list l;
        l.housekeeping_colour = [&](const QString& room) { return board[room]; };
        l.housekeeping_prepare = [&] { ++prepared; };
        const auto colour = [&] {
            l.cfrom = true;
            l.fillgrid(h.session(), period(june10, 1));
            return l.rows().front().housekeep;
        };
        QCOMPARE(colour(), engines::desklists::white);
        QCOMPARE(prepared, 0);
        l.housekeep = s("Page9");
        QCOMPARE(colour(), 65280LL);
        board[s("102")] = 255;
        QCOMPARE(colour(), engines::desklists::white);
        l.style = s("Y");
        l.cfrom = true;
        l.fillgrid(h.session(), period(june10, 1));
        QCOMPARE(l.rows()[0].housekeep, 65280LL);
        QCOMPARE(l.rows()[1].housekeep, 255LL);
        board[s("101")] = 0;
        l.cfrom = true;
        l.fillgrid(h.session(), period(june10, 1));
        QCOMPARE(l.rows()[0].housekeep, engines::desklists::white);
        QCOMPARE(prepared, 4);
    }

    // What each list selects and the states it shows: the arrivals of the period (the
    // look-back of B and D only for guests still expected, overdue "2" after the check-in
    // time), the departures (overdue "2" and "3", the look-back of F), the paths in house
    // by their stored nights; never a reservation of another class.
    void selections()
    {
        house_fixture h;
        h.house({{s("checkinh"), xbase::decimal(14)}, {s("checkouth"), xbase::decimal(11)}});
        stay(h, s("A1"), s("TODAY"), june10, 2);
        stay(h, s("A2"), s("WAITING"), june10.add_days(-3), 5);
        stay(h, s("A3"), s("ARRIVED"), june10.add_days(-3), 5, {}, {{s("checkio"), s("1")}});
        stay(h, s("A4"), s("OPTION"), june10, 2, {{s("regcode"), s("01")}});
        stay(h, s("A5"), s("TOMORROW"), june10.add_days(1), 2);
        stay(h, s("D1"), s("LEAVING"), june10.add_days(-2), 2, {}, {{s("checkio"), s("1")}});
        stay(h, s("D2"), s("OVERDUE"), june10.add_days(-5), 3, {}, {{s("checkio"), s("0")}});
        stay(h, s("D3"), s("LONGGONE"), june10.add_days(-12), 4, {}, {{s("checkio"), s("1")}});
        for (const char* tag : {"A3", "D1"}) {
            house_fixture::stay st;
            st.ident = s(tag);
            st.regcode = s("21");
            h.days(st, june10.add_days(-1), 1);
        }

        engines::desklists::arrivals_list a;
        a.fillgrid(h.session(), period(june10, 0));
        QCOMPARE(idents(a), QString());
        a.cfrom = true;
        a.fillgrid(h.session(), period(june10, 1));
        QCOMPARE(idents(a), s("A1"));
        QCOMPARE(a.rows()[0].checkio, s(" "));
        a.cfrom = true;
        a.fillgrid(h.session(), period(june10, 1, 1401));   // after the check-in time
        QCOMPARE(a.rows()[0].checkio, s("2"));
        a.type_st = s("B");
        a.cfrom = true;
        a.fillgrid(h.session(), period(june10, 1));
        QCOMPARE(idents(a), s("A1 A2"));
        QCOMPARE(a.rows()[std::size_t(a.order_rows()[1])].checkio, s("2"));

        engines::desklists::departures_list d;
        d.fillgrid(h.session(), period(june10, 1, 1101));
        QCOMPARE(idents(d), s("D1"));
        QCOMPARE(d.rows()[0].checkio, s("2"));
        d.type_st = s("F");
        d.cfrom = true;
        d.fillgrid(h.session(), period(june10, 1, 1059));
        QCOMPARE(idents(d), s("D1"));
        QCOMPARE(d.rows()[0].checkio, s("1"));
        d.type_st = s("B");
        d.cfrom = true;
        d.fillgrid(h.session(), period(june10, 1, 1059));
        QCOMPARE(idents(d), s("D1 D2"));
        QCOMPARE(d.rows()[std::size_t(d.order_rows()[1])].checkio, s("3"));

        engines::desklists::in_house_list ih;
        ih.fillgrid(h.session(), period(june10, 1));
        QCOMPARE(idents(ih), s("A3 D1"));
    }

    // The status filters beyond A and B on the arrivals of one day: by the path's stored
    // state (C and D blank or "0", E "1", G "8") and the reservation's billing (U: not
    // completely billed); D behaves as C on a first day that is not after today.
    void arrivals_filters_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("listed");
        QTest::newRow("A every path") << s("A") << s("R1 R2 R3 R4 R5");
        QTest::newRow("C not yet arrived") << s("C") << s("R1 R2 R5");
        QTest::newRow("D as C on today") << s("D") << s("R1 R2 R5");
        QTest::newRow("E checked in") << s("E") << s("R3");
        QTest::newRow("G checked out") << s("G") << s("R4");
        QTest::newRow("U not completely billed") << s("U") << s("R1 R2 R3 R4");
    }
    void arrivals_filters()
    {
        QFETCH(QString, code);
        QFETCH(QString, listed);
        house_fixture h;
        h.house();
        stay(h, s("R1"), s("A BLANK"), june10, 2, {}, {{s("checkio"), s(" ")}});
        stay(h, s("R2"), s("B WEB"), june10, 2, {}, {{s("checkio"), s("0")}});
        stay(h, s("R3"), s("C IN"), june10, 2, {}, {{s("checkio"), s("1")}});
        stay(h, s("R4"), s("D OUT"), june10, 2, {}, {{s("checkio"), s("8")}});
        stay(h, s("R5"), s("E BILLED"), june10, 2, {{s("billed"), s("X")}});
        engines::desklists::arrivals_list a;
        a.type_st = code;
        a.fillgrid(h.session(), period(june10, 1));
        QCOMPARE(idents(a), listed);
    }

    // The balance column by the mode "bvaluea": 0 the reservation's value, 2 the value less
    // its received prepayments, 1 the journal lines (payments negated, the prepayment and
    // open-credit accounts left out; none gives 0). A path arriving on the day another path
    // of its reservation departs is marked connecting.
    void balances_and_connecting_paths_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("balances");   // R1 R2 R3
        QTest::newRow("value") << 0 << s("300 80 0");
        QTest::newRow("journal lines") << 1 << s("120 0 0");
        QTest::newRow("value less prepayments") << 2 << s("250 80 0");
    }
    void balances_and_connecting_paths()
    {
        QFETCH(int, mode);
        QFETCH(QString, balances);
        house_fixture h;
        h.house({{s("account_p"), s("PREPAY")}, {s("account_c"), s("CREDIT")}});
        stay(h, s("R1"), s("A JOURNAL"), june10, 2, {{s("bvalue"), dec("300")}, {s("pinad"), dec("50")}});
        stay(h, s("R2"), s("B NOLINES"), june10, 2, {{s("bvalue"), dec("80")}});
        // R3: two paths, the second arriving today, on the first's departure day; R4 two
        // paths with a night between them
        stay(h, s("R3"), s("C CONNECTING"), june10.add_days(-2), 2, {{s("count"), xbase::decimal(2)}});
        h.path(s("R3"), 2, june10, 2, 1);
        stay(h, s("R4"), s("D APART"), june10.add_days(-3), 2, {{s("count"), xbase::decimal(2)}});
        h.path(s("R4"), 2, june10, 2, 1);
        h.journal_head(s("R1"), 1);
        h.journal_line(s("R1"), 1, s("ROOM"), june10, 2, dec("100"), s("1"), dec("0"), {{s("eamount"), dec("200")}});
        h.journal_line(s("R1"), 1, s("CASH"), june10, 1, dec("80"), s("1"), dec("0"),
                       {{s("eamount"), dec("80")}, {s("jtype"), s("P")}});
        h.journal_line(s("R1"), 1, s("DEPOSIT"), june10, 1, dec("60"), s("1"), dec("0"),
                       {{s("eamount"), dec("60")}, {s("account_j"), s("PREPAY")}});
        h.journal_line(s("R1"), 1, s("OPEN"), june10, 1, dec("40"), s("1"), dec("0"),
                       {{s("eamount"), dec("40")}, {s("account_j"), s("CREDIT")}});
        engines::desklists::arrivals_list a;
        a.bvaluea = mode;
        a.fillgrid(h.session(), period(june10, 1));
        QCOMPARE(idents(a), s("R1 R2 R3 R4"));
        QStringList bal, connecting;
        for (int i : a.order_rows()) {
            const engines::desklists::stay_row& r = a.rows()[std::size_t(i)];
            if (r.ident.trimmed() != u"R4")
                bal << QString::number(r.bal);
            connecting << (r.connecting.isEmpty() ? s("-") : r.connecting);
        }
        QCOMPARE(bal.join(u' '), balances);
        QCOMPARE(connecting.join(u' '), s("- - X -"));
    }

    // The batch check-out is offered on the departures list of today's one night after the
    // house's check-out time (11:00), and nowhere else.
    void batch_checkout_offered_data()
    {
        QTest::addColumn<bool>("departures");
        QTest::addColumn<int>("shift");     // the first day from today
        QTest::addColumn<int>("now");
        QTest::addColumn<int>("nights");
        QTest::addColumn<bool>("offered");
        QTest::newRow("today, one night, after the time") << true << 0 << 1101 << 1 << true;
        QTest::newRow("at the check-out time") << true << 0 << 1100 << 1 << false;
        QTest::newRow("before the time") << true << 0 << 900 << 1 << false;
        QTest::newRow("tomorrow") << true << 1 << 1200 << 1 << false;
        QTest::newRow("yesterday") << true << -1 << 1200 << 1 << false;
        QTest::newRow("two nights") << true << 0 << 1200 << 2 << false;
        QTest::newRow("the arrivals list") << false << 0 << 1200 << 1 << false;
    }
    void batch_checkout_offered()
    {
        QFETCH(bool, departures);
        QFETCH(int, shift);
        QFETCH(int, now);
        QFETCH(int, nights);
        QFETCH(bool, offered);
        house_fixture h;
        h.house({{s("checkouth"), xbase::decimal(11)}});
        std::unique_ptr<engines::desklists::stay_list> l;
        if (departures)
            l = std::make_unique<engines::desklists::departures_list>();
        else
            l = std::make_unique<engines::desklists::arrivals_list>();
        l->fillgrid(h.session(), period(june10.add_days(shift), nights, now));
        QCOMPARE(desklists::batch_offered(*l, june10.add_days(shift), june10, now, nights), offered);
    }

    // The in-house list takes the paths by their stored nights from the night before the
    // first day to the night before the end; a night an allotment stores under its own
    // identity (no path, no head) adds no row and stops nothing.
    void in_house_nights_and_placeholders_data()
    {
        QTest::addColumn<int>("nights");
        QTest::addColumn<QString>("listed");
        QTest::newRow("0 nights: the night before only") << 0 << s("R1 R2");
        QTest::newRow("1 night: the night before and the first") << 1 << s("R1 R2 R3");
        QTest::newRow("2 nights") << 2 << s("R1 R2 R3 R4");
    }
    void in_house_nights_and_placeholders()
    {
        QFETCH(int, nights);
        QFETCH(QString, listed);
        house_fixture h;
        h.house();
        const auto night = [&](const char* tag, xbase::date day) {
            house_fixture::stay st;
            st.ident = s(tag);
            st.regcode = s("21");
            h.days(st, day, 1);
        };
        // all checked in (the list's own filter): R1 leaves this morning (its last night the
        // night before), R2 stays on, R3 arrives today, R4 tomorrow, R5 left two days ago
        const fixtures::row in{{s("checkio"), s("1")}};
        stay(h, s("R1"), s("A LEFT"), june10.add_days(-2), 2, {}, in);
        night("R1", june10.add_days(-2));
        night("R1", june10.add_days(-1));
        stay(h, s("R2"), s("B STAYING"), june10.add_days(-1), 3, {}, in);
        for (int k = -1; k < 2; ++k)
            night("R2", june10.add_days(k));
        stay(h, s("R3"), s("C TODAY"), june10, 1, {}, in);
        night("R3", june10);
        stay(h, s("R4"), s("D TOMORROW"), june10.add_days(1), 1, {}, in);
        night("R4", june10.add_days(1));
        stay(h, s("R5"), s("E GONE"), june10.add_days(-3), 1, {}, in);
        night("R5", june10.add_days(-3));
        // the allotment's placeholder nights: day rows without path or head
        for (int k = -1; k < 2; ++k)
            night("Q9", june10.add_days(k));
        engines::desklists::in_house_list ih;
        ih.fillgrid(h.session(), period(june10, nights));
        QCOMPARE(idents(ih), listed);
    }

    // Type-ahead in the current order: each key seeks the text typed so far, Backspace
    // takes the last one back, Delete clears; a key below 32 is not the search's.
    void type_ahead()
    {
        house_fixture h;
        h.house();
        for (const char* name : {"ADLER", "BAUER", "BECK", "BRANDT"})
            stay(h, QStringLiteral("R") + s(name).left(3), s(name), june10, 1);
        engines::desklists::arrivals_list l;
        l.fillgrid(h.session(), period(june10, 1));
        QVERIFY(l.type_ahead('b'));
        QCOMPARE(l.current_row()->text.left(5), s("BAUER"));
        QVERIFY(l.type_ahead('r'));
        QCOMPARE(l.current_row()->text.left(6), s("BRANDT"));
        QCOMPARE(l.top_line(), l.current());
        QVERIFY(l.type_ahead(127));
        QVERIFY(l.type_ahead('e'));
        QCOMPARE(l.current_row()->text.left(4), s("BECK"));
        QCOMPARE(l.search_text(), s("BE"));
        QVERIFY(!l.type_ahead(13));
        QVERIFY(l.type_ahead(7));
        QCOMPARE(l.search_text(), QString());
    }

    // One check-out from the list while another desk holds the path's record: nothing is
    // written (the head is not stamped either) and the desk is told; once the record is free
    // head and path are written together.
    void checkout_with_the_path_locked()
    {
        fixtures::form_desk d;
        checkout_house(d);
        stored_stay(d, "R1", "101", "X", "1");
        d.ready();
        const std::unique_ptr<nelvform> host = menu_host();
        QVERIFY(host);
        host->session().set_lock_timeout(200);
        desk_api::reser_menu::caller c;
        c.form = host.get();
        const auto stored = [&] {
            return d.h.session().kept_rows(s("SELECT p.checkio, h.user FROM s_reser_p p JOIN s_reser h ON h.org = p.org "
                                             "AND h.firm = p.firm AND h.ident = p.ident"), {});
        };
        db::session other(d.h.installation());
        db::cursor& path = other.open(s("s_reser_p"));
        path.set_order(s("lkey"));
        QVERIFY(path.seek(s("001001") + house_fixture::ident(s("R1")) + s("  1")));
        QVERIFY(path.lock());
        QVERIFY(!desk_api::reser_menu::set_checkin(c, house_fixture::ident(s("R1")), 1, {}, s("8")));
        QCOMPARE(d.told.size(), qsizetype(1));
        QCOMPARE(stored().front()[0].text(), s("1"));
        QVERIFY(stored().front()[1].text().trimmed().isEmpty());
        path.unlock();
        QVERIFY(desk_api::reser_menu::set_checkin(c, house_fixture::ident(s("R1")), 1, {}, s("8")));
        QCOMPARE(stored().front()[0].text(), s("8"));
        QCOMPARE(stored().front()[1].text().trimmed(), s("ANNA"));
    }

    // Check-outs through the pool's hidden reservation form, one after another: the form is
    // never shown, and after each its controls show the reservation it stands on (the stay
    // page's number), also after a save the files refused (busy past the wait), where the
    // form stays in edit mode and nothing is stored.
    void checkout_through_the_hidden_form()
    {
        fixtures::form_desk d;
        checkout_house(d);
        stored_stay(d, "R1", "101", "X", "1");
        stored_stay(d, "R2", "102", "X", "1");
        stored_stay(d, "R3", "103", "X", "1");
        d.ready();
        const std::unique_ptr<nelvform> host = menu_host();
        QVERIFY(host);
        desk_api::reser_menu::caller c;
        c.form = host.get();
        c.checkin_by_form = true;
        const auto state = [&](const char* tag) {
            return d.h.session()
                .kept_rows(s("SELECT checkio FROM s_reser_p WHERE ident = ?"), {house_fixture::ident(s(tag))})
                .front()[0]
                .text();
        };
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        // the number the hidden form's stay page shows, and the one of the row it stands on
        const auto shown = [&](int slot) {
            nelvform* f = pool.at(slot);
            forms::form_control* reg = f ? forms::find_control(f, s("i_reg")) : nullptr;
            return reg ? xbase::to_text(reg->value()).trimmed() + u'/' + f->session().at(s("s_reser")).text(s("reg")).trimmed()
                       : QString();
        };
        QVERIFY(desk_api::reser_menu::set_checkin(c, house_fixture::ident(s("R1")), 1, {}, s("8")));
        QCOMPARE(pool.size(), 1);
        QVERIFY(!desk_api::reser_pool::is_shown(pool.at(1)));
        QCOMPARE(shown(1), s("1/1"));
        QCOMPARE(state("R1"), s("8"));

        auto* bar = pool.at(1)->findChild<nelvbtns*>();
        QVERIFY(bar);
        const auto derive = bar->hooks.children;
        bar->hooks.children = [] {
            throw db::error(db::errc::busy, s("s_reser"), {}, s("the database stayed locked by another program"));
        };
        QVERIFY(!desk_api::reser_menu::set_checkin(c, house_fixture::ident(s("R2")), 1, {}, s("8")));
        bar->hooks.children = derive;
        QCOMPARE(state("R2"), s("1"));
        QVERIFY(bar->editmode());
        QVERIFY(!desk_api::reser_pool::is_shown(pool.at(1)));
        QCOMPARE(shown(1), s("2/2"));

        // the form left editing is not taken: another one of the pool checks R3 out
        QVERIFY(desk_api::reser_menu::set_checkin(c, house_fixture::ident(s("R3")), 1, {}, s("8")));
        QCOMPARE(state("R3"), s("8"));
        QCOMPARE(pool.size(), 2);
        QCOMPARE(shown(2), s("3/3"));
        bar->cmdedit_click(true);
        QCOMPARE(shown(1), s("2/2"));
        pool.clear();
    }

    // A check-in of a stay that arrives after today, and a check-out of one that departs
    // after today, are asked about first, with the day and how far off it is; "Cancel"
    // writes nothing. Today's arrival or departure and every other state go through
    // without a question.
    void checkin_before_the_arrival_data()
    {
        QTest::addColumn<int>("days");      // arrival after today
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("answer");    // 1 check in, 2 cancel
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("stored");
        QTest::newRow("today") << 0 << s("1") << 2 << 0 << s("1");
        QTest::newRow("yesterday") << -1 << s("1") << 2 << 0 << s("1");
        QTest::newRow("in six days, cancelled") << 6 << s("1") << 2 << 1 << s(" ");
        QTest::newRow("in six days, confirmed") << 6 << s("1") << 1 << 1 << s("1");
        QTest::newRow("web check-in in six days") << 6 << s("0") << 2 << 0 << s("0");
        // the stay has two nights: a check-out before its departure day is asked about too
        QTest::newRow("check-out on the departure day") << -2 << s("8") << 2 << 0 << s("8");
        QTest::newRow("check-out a night early, cancelled") << -1 << s("8") << 2 << 1 << s(" ");
        QTest::newRow("check-out a night early, confirmed") << -1 << s("8") << 1 << 1 << s("8");
    }
    void checkin_before_the_arrival()
    {
        QFETCH(int, days);
        QFETCH(QString, state);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(QString, stored);
        fixtures::form_desk d;
        checkout_house(d);
        const xbase::date arrival = june10.add_days(days);
        d.h.reservation(s("R1"), s("1"), house_fixture::guest_no(1),
                        {{s("match1"), s("EARLY")}, {s("regcode"), s("21")}, {s("store"), s("Y")}});
        d.h.path(s("R1"), 1, arrival, 2, 1, {{s("checkio"), s(" ")}});
        d.answer = answer;
        d.ready();
        const std::unique_ptr<nelvform> host = menu_host();
        QVERIFY(host);
        desk_api::reser_menu::caller c;
        c.form = host.get();
        QCOMPARE(desk_api::reser_menu::set_checkin(c, house_fixture::ident(s("R1")), 1, {}, state), stored == state);
        QCOMPARE(d.told.size(), qsizetype(questions));
        if (questions) {
            const int off = state == u"8" ? days + 2 : days;
            QVERIFY2(d.told.front().contains(QStringLiteral(", %1 day(s) after today").arg(off)), qPrintable(d.told.front()));
        }
        const auto rows = d.h.session().kept_rows(s("SELECT checkio FROM s_reser_p"), {});
        QCOMPARE(rows.front()[0].text(), stored);
    }

    // The batch check-out while another desk holds one reservation in edit mode: the others
    // of fully billed, checked-in reservations are checked out, the held one is listed as
    // refused and keeps its state, rows not billed or not checked in are left alone, and no
    // hidden form stays in edit mode.
    void batch_checkout_with_a_held_reservation()
    {
        fixtures::form_desk d;
        checkout_house(d);
        const auto stored = [&](const char* tag, const char* room, const char* billed, const char* state) {
            stored_stay(d, tag, room, billed, state);
        };
        stored("R1", "101", "X", "1");
        stored("R2", "102", "X", "1");   // held by the other desk
        stored("R3", "103", "X", "0");
        stored("R4", "104", "O", "1");   // open bill: left alone
        d.ready();

        const QString go = d.h.root() + s("/go");
        fixtures::workstations ws(go);
        QVERIFY(ws.start({d.h.root(), go}));
        QVERIFY(ws.ready());

        engines::desklists::departures_list l;
        l.fillgrid(d.h.session(), period(june10, 1, 1200));
        QCOMPARE(idents(l), s("R1 R2 R3 R4"));
        const desklists::batch_outcome out = desklists::batch_checkout(l, s("001"), s("001"));
        ws.go();
        const auto done = ws.finish();
        QVERIFY2(done.size() == 1 && done[0].lines.contains(s("released")), qPrintable(done[0].lines.join(u'|')));

        QCOMPARE(out.checked_out, 2);
        QCOMPARE(out.refused.size(), std::size_t(1));
        QCOMPARE(out.refused[0].ident.trimmed(), s("R2"));
        // the clerk reads which stay was left and why, in words
        nelv config(d.h.session(), nelv::owner_info{s("a_dayview"), true, d.h.org(), d.h.firm()});
        const desklists::refusal_notice notice = desklists::refused_notice(config, out.refused);
        QCOMPARE(notice.caption, s("Batch Check Out"));
        const QStringList lines = notice.text.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], s("These guests were not checked out:"));
        QVERIFY2(lines[1].startsWith(out.refused[0].room.trimmed() + s("  ") + out.refused[0].text.trimmed() + s(": "))
                     && lines[1].size() > out.refused[0].text.trimmed().size() + 12,
                 qPrintable(lines[1]));
        QStringList states;
        d.h.session().read_rows(s("SELECT ident, checkio FROM s_reser_p ORDER BY ident"), {},
                                [&](const std::vector<xbase::value>& r) {
                                    states << r[0].text().trimmed() + u'=' + r[1].text().trimmed();
                                    return true;
                                });
        QCOMPARE(states.join(u' '), s("R1=8 R2=1 R3=8 R4=1"));
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        for (int i = 1; i <= pool.size(); ++i)
            if (desk_api::reser_operations* o = pool.ops(i))
                QVERIFY(!o->reser_editmode());
        // The hidden form's grids read nothing through the batch; shown, they read again
        // and stand on the form's current record.
        int grids = 0;
        for (int i = 1; i <= pool.size(); ++i) {
            nelvform* f = pool.at(i);
            if (!f)
                continue;
            std::vector<forms::grid_view*> views;
            for (form_grid* g : f->grids())
                if (auto* v = dynamic_cast<forms::grid_view*>(g))
                    views.push_back(v);
            for (forms::grid_view* v : views)
                QVERIFY2(v->model_().suspended(), qPrintable(v->objectName()));
            desk_api::reser_pool::show(f);
            for (forms::grid_view* v : views) {
                if (!v->isVisible())
                    continue;
                ++grids;
                QVERIFY(!v->model_().suspended());
                const db::cursor* c = v->source();
                if (c && !c->eof() && !c->bof()) {
                    QVERIFY(v->model_().row_of_current() >= 0);
                    QCOMPARE(v->currentIndex().row(), v->model_().row_of_current());
                }
            }
        }
        QVERIFY(grids > 0);
        pool.clear();
    }

    // Through the batch the hidden form's controls wait; at its end they show the form's
    // current row (the last stay checked out) and browsing, as a refresh of every control
    // leaves them, and so does the form as it shows.
    void batch_checkout_leaves_the_hidden_form_on_its_row()
    {
        fixtures::form_desk d;
        checkout_house(d);
        stored_stay(d, "R1", "101", "X", "1");
        stored_stay(d, "R2", "102", "X", "1");
        d.ready();
        engines::desklists::departures_list l;
        l.fillgrid(d.h.session(), period(june10, 1, 1200));
        QCOMPARE(desklists::batch_checkout(l, s("001"), s("001")).checked_out, 2);
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        int seen = 0;
        for (int i = 1; i <= pool.size(); ++i) {
            nelvform* f = pool.at(i);
            auto* bar = f ? qobject_cast<nelvbtns*>(f->bar_widget()) : nullptr;
            if (!bar)
                continue;
            ++seen;
            const QStringList left = controls_of(*f);
            QVERIFY(left.contains(s("i_ident=R2-")));
            bar->setallprop();
            f->refresh_form();
            QCOMPARE(left, controls_of(*f));
            desk_api::reser_pool::show(f);
            QCOMPARE(controls_of(*f), left);
        }
        QCOMPARE(seen, 1);
        pool.clear();
    }
};

// "helper <root> <go>": a second desk holding R2 in edit mode until `go` appears.
int second_desk(const QString& root, const QString& go)
{
    reser_test::workstation_forms station(root);
    QTextStream out(stdout);
    const xbase::value args[] = {xbase::value(s("001")), xbase::value(s("001"))};
    std::unique_ptr<reservation::s_reser> f(
        dynamic_cast<reservation::s_reser*>(forms::form_registry::make(s("s_reser"), args)));
    desk_api::reser_operations* ops = f.get();
    f->recno(ops->ident(house_fixture::ident(s("R2"))));
    f->btns->navrefresh();
    reser_test::hold_in_edit(*f, out, go);
    return 0;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "helper")
        return second_desk(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    framework::set_session_rules(engines::reservation::session_rules());
    reservation::register_forms();
    desklists::register_forms();
    fixtures::desk_globals();
    test_stay_lists t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_stay_lists.moc"
