// The exchange window, on the files and on the server: New writes the period's entries and
// guests into a package made in an empty directory, and asks before it empties one that holds
// rows; Add and Import without a package and the view buttons say so; Import asks with what it will read and writes nothing when declined;
// the blacklist and the guest form open on the package's rows, not the installation's; a
// directory that can hold no package is refused in words.
#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>

#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "guests/guests_forms.h"
#include "guests/w_black.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

using fixtures::house_fixture;
using fixtures::ymd;
using guests::w_black;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
xbase::value at(int y, int m, int d) { return xbase::value(xbase::datetime::from_parts(ymd(y, m, d), 10)); }

struct exchange_desk : fixtures::form_desk {
    QTemporaryDir dir;
    exchange_desk()
    {
        fixtures::sign_on();
        framework::g().user.g_seclevel = s("90");
        framework::g().run.g_appdirectory = h.root() + u'/';
        h.house();
        h.insert(s("s_blacklist"), {{s("blackident"), s("E1")}, {s("search1"), s("MILLER")}, {s("wdate"), at(2030, 6, 5)}});
        h.insert(s("s_blacklist"), {{s("blackident"), s("E2")}, {s("search1"), s("MAY")}, {s("wdate"), at(2030, 5, 5)}});
        h.guest(house_fixture::guest_no(1), {}, {{s("name1"), s("Sent")}, {s("wdate"), at(2030, 6, 2)}});
        guests::register_forms();
        note = [](const forms::question& q) { return q.row + u':' + q.message; };
        ready();
    }
    std::unique_ptr<w_black> open(const QString& folder)
    {
        auto w = std::make_unique<w_black>();
        w->start();
        w->i_dir->setEditText(folder);
        w->i_cdate->set_value(xbase::value(ymd(2030, 6, 1)));
        w->i_cdate_t->set_value(xbase::value(ymd(2030, 6, 30)));
        w->i_cub->setChecked(true);
        w->i_cug->setChecked(true);
        return w;
    }
    QString count(const char* table)
    {
        QString v;
        h.session().read_rows(s("SELECT COUNT(*) FROM %1").arg(s(table)), {}, [&](const std::vector<xbase::value>& r) {
            v = QString::number(r[0].number().to_int());
            return false;
        });
        return v;
    }
};

}  // namespace

class test_exchange_form : public QObject {
    Q_OBJECT

private slots:
    void export_view_and_import()
    {
        exchange_desk d;
        auto w = d.open(d.dir.path());
        // nothing there yet: Add, Import and the views need a package
        QVERIFY(!w->export_click(false));
        QVERIFY(!w->import_click());
        QVERIFY(!w->view_blacklist());
        QCOMPARE(d.told.size(), 3);
        QVERIFY2(d.told[0].endsWith(s("holds no package: make one with New first.")), qPrintable(d.told[0]));
        d.told.clear();
        QVERIFY(w->export_click(true));
        QVERIFY2(w->d_result->text().endsWith(s(": blacklist entries 1, guests 1.")), qPrintable(w->d_result->text()));
        QVERIFY(d.told.isEmpty());
        // New on a package that holds rows asks first; declined, the package keeps them
        d.h.insert(s("s_blacklist"), {{s("blackident"), s("E3")}, {s("search1"), s("LATE")}, {s("wdate"), at(2030, 7, 5)}});
        w->i_cdate_t->set_value(xbase::value(ymd(2030, 7, 31)));
        QVERIFY(w->export_click(false));
        w->i_cdate->set_value(xbase::value(ymd(2030, 7, 1)));
        d.answers = {2};
        QVERIFY(!w->export_click(true));
        QCOMPARE(d.told, QStringList{s("msgbox08:Make the package afresh? Its 2 blacklist entries and 1 guests of the ticked "
                                       "kinds are removed.")});
        QCOMPARE(w->d_result->text(), QString());
        d.told.clear();
        QVERIFY(w->export_click(true));  // taken: the package holds July's entry alone
        QVERIFY2(w->d_result->text().endsWith(s(": blacklist entries 1, guests 0.")), qPrintable(w->d_result->text()));
        QCOMPARE(d.told.size(), 1);
        d.told.clear();
        w->i_cdate->set_value(xbase::value(ymd(2030, 6, 1)));
        w->i_cdate_t->set_value(xbase::value(ymd(2030, 6, 30)));
        QVERIFY(w->export_click(true));
        d.told.clear();
        d.h.raw_sql(s("hqvar"), s("DELETE FROM s_blacklist WHERE blackident LIKE 'E3%'"));

        // the blacklist form on the package lists only what was sent
        std::unique_ptr<nelvform> list(w->view_blacklist());
        QVERIFY2(list, qPrintable(d.told.join(u'|')));
        QCOMPARE(list->form_name(), s("s_black_c"));
        db::cursor& rows = list->session().at(s("s_blacklist"));
        QStringList idents;
        for (bool ok = rows.go_top(); ok && !rows.eof(); ok = rows.skip(1))
            idents << rows.text(s("blackident")).trimmed();
        QCOMPARE(idents, QStringList{s("E1")});
        list.reset();
        std::unique_ptr<nelvform> guests_form(w->view_guests());
        QVERIFY(guests_form);
        QCOMPARE(guests_form->form_name(), s("s_guest_c"));
        guests_form.reset();
        QVERIFY(framework::g().run.g_custom.isEmpty());

        // Import asks with the counts; declined, nothing is read
        d.h.raw_sql(s("hqvar"), s("DELETE FROM s_blacklist WHERE blackident LIKE 'E1%'"));
        d.answers = {2};
        QVERIFY(!w->import_click());
        QCOMPARE(d.told.value(0), s("msgbox07:Read 1 blacklist entries and 1 guests of the exchange directory into this "
                                    "installation? Entries and guests of the same identity are overwritten."));
        QCOMPARE(d.count("s_blacklist"), s("1"));
        QVERIFY(w->import_click());
        QCOMPARE(d.count("s_blacklist"), s("2"));
    }

    void directory_refused_in_words()
    {
        exchange_desk d;
        auto w = d.open(d.h.root());  // the installation's own folder
        QVERIFY(!w->export_click(true));
        QCOMPARE(d.told.size(), 1);
        QVERIFY2(d.told[0].contains(s("never an exchange directory")), qPrintable(d.told[0]));
    }
};

QTEST_MAIN(test_exchange_form)
#include "test_exchange_form.moc"
