// The price update window: shown, it recalculates its house's formula prices with its
// progress bar, tells once at the end which formulas failed (article, date, message) and
// closes by itself; for a house without formula prices it has nothing to do.
#include <QtTest>

#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvprogressbar.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "prices/m_price.h"
#include "prices/prices_forms.h"

using fixtures::dec;
using fixtures::form_desk;

namespace {

// Fixed day that init() also sets the clock to, so the day offsets given to price() count from the
// same today the form sees.
const xbase::date today = fixtures::ymd(2030, 6, 10);

QString s(const char* t) { return QString::fromUtf8(t); }

// Every row starts at a price of 10, which none of the formulas yields, so a stored 10 afterwards
// means the row was not recalculated.
void price(form_desk& d, const char* article, int day, const char* formula)
{
    d.h.insert(s("s_pricelist"), {{s("article"), xbase::padr(s(article), 8)},
                                  {s("pricedate"), today.add_days(day)},
                                  {s("pricea"), dec("10")},
                                  {s("pfunction"), xbase::value::memo(s(formula))}});
}

// Gives the first matching price as text, or an empty string when the article has no row.
// Normalizing drops trailing zeros, so 21.00 compares equal to "21".
QString stored(form_desk& d, const char* article)
{
    QString out;
    // The key is padded to 8 characters, the same width price() stores.
    d.h.session().read_rows(s("SELECT pricea FROM s_pricelist WHERE article = ?"), {xbase::value(xbase::padr(s(article), 8))},
                            [&](const std::vector<xbase::value>& r) {
                                out = r[0].number().normalized().to_qstring();
                                return false;
                            });
    return out;
}

}  // namespace

class test_m_price : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        framework::set_session_rules(engines::reservation::session_rules());
        prices::register_forms();
    }
    void cleanupTestCase() { framework::set_session_rules({}); }
    void init()
    {
        fixtures::sign_on();
        framework::g().inst.g_org = s("001");
        framework::g().inst.g_firm = s("001");
        os::clock::set(QDateTime(today.to_qdate(), QTime(11, 0)));
        // The empty sink drops the run log's entries until cleanup() resets it.
        framework::run_log::set_sink([](const QString&, const QString&) {});
    }
    void cleanup()
    {
        os::clock::reset();
        framework::run_log::set_sink({});
    }

    void runs_when_shown_and_closes()
    {
        form_desk d;
        // Joins caption and message with a colon; the check on the told text below relies on this
        // form.
        d.note = [](const forms::question& q) { return q.caption + u':' + q.message; };
        d.h.house();
        price(d, "GOOD", 0, "PRICE= 20 + n");
        price(d, "BAD", 1, "PRICE= nosuchname");
        price(d, "LATER", 2, "PRICE= 40");
        d.ready();
        // Making the form by name works only after register_forms() in initTestCase().
        nelvform* made = forms::form_registry::make(s("m_price"), std::vector<xbase::value>{xbase::value(s("001")), xbase::value(s("001"))});
        QVERIFY(made);
        auto* f = qobject_cast<prices::m_price*>(made);
        QVERIFY(f);
        QVERIFY(f->wanted());
        QCOMPARE(f->i_org->value().text(), s("001"));
        QVERIFY(!(f->windowFlags() & Qt::WindowCloseButtonHint));
        f->show_form();
        // The run goes on in the event loop after show_form(), so the checks poll instead of
        // testing once.
        QTRY_VERIFY(f->done());
        QTRY_VERIFY(!f->isVisible());
        QCOMPARE(stored(d, "GOOD"), s("21"));
        // The failed formula leaves its old price, and the row dated a day later is still
        // recalculated: one failure does not end the run.
        QCOMPARE(stored(d, "BAD"), s("10"));
        QCOMPARE(stored(d, "LATER"), s("40"));
        QCOMPARE(f->bar->npercent, 100.0);
        // one notice for the run, naming the failing formula
        QCOMPARE(d.told.size(), 1);
        QVERIFY2(d.told[0].startsWith(s("Change Expression:")) && d.told[0].contains(s("Article: BAD"))
                     && d.told[0].contains(s("nosuchname"), Qt::CaseInsensitive),
                 qPrintable(d.told[0]));
        // Closing only hides the form, which is why its bar could still be read above; it is
        // deleted here while the desk still exists.
        delete f;
    }

    void nothing_to_do()
    {
        form_desk d;
        d.h.house();
        // Offset -1 gives 9 June 2030, a day before the clock's date; its formula would yield 20,
        // but the price must stay 10.
        price(d, "OLD", -1, "PRICE= 20");
        d.ready();
        prices::m_price f(s("001"), s("001"));
        f.start();
        QVERIFY(!f.wanted());
        f.show_form();
        QTRY_VERIFY(f.done());
        QTRY_VERIFY(!f.isVisible());
        QVERIFY(d.told.isEmpty());
        QCOMPARE(stored(d, "OLD"), s("10"));
    }
};

QTEST_MAIN(test_m_price)
#include "test_m_price.moc"
