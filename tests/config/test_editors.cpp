// The configuration editors driven as an administrator drives them: the common shape (bound
// to no house, browse on the list page, the key checked against the stored table) and the
// counter editor's own rules.
#include <QtTest>

#include "../framework/config_fixture.h"
#include "config/c_check.h"
#include "config/c_code.h"
#include "config/c_label.h"
#include "config/c_number.h"
#include "config/c_pool.h"
#include "config/c_printer.h"
#include "config/c_user.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/form_control.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace {

// Stock for the tests: three counters whose keys are pool, form and field. "reg" occurs twice,
// once without a pool and once in P2, and the P2 row is marked deleted. The tests rely on these
// three rows for their counts and duplicate keys. Create it before a form, since its constructor
// hands the installation to nelvform; declared first, it also outlives a form on the same stack.
struct counters : fixture::installation {
    counters()
    {
        nelvform::set_installation(inst);
        row("c_number", {{"field", "reg"}, {"nnumber", xbase::decimal(1000)}});
        row("c_number", {{"field", "guest"}, {"anumber", "1"}, {"nnumber", xbase::decimal(500)}});
        row("c_number", {{"pool", "P2"}, {"field", "reg"}, {"nnumber", xbase::decimal(7)}, {"delete", "Y"}});
        // The message stored for dupkey is the text counter_duplicate_key expects word for word,
        // so both have to change together.
        rule("", "", "dupkey", {{"range", "Y"}, {"afrom", "Y"}, {"ato", "Y"}});
        message("", "", "dupkey", "This key exists already.");
    }
    // The query has no condition, so the row marked deleted counts too: a fresh fixture gives 3.
    long long count()
    {
        long long n = 0;
        s->read_rows(QStringLiteral("SELECT COUNT(*) FROM c_number"), {}, [&](const std::vector<xbase::value>& r) {
            n = r[0].number().to_int();
            return false;
        });
        return n;
    }
};

// Finds a child by both object name and widget type, so a combo box asked for as a text box counts
// as missing. qFatal ends the program in that case, which is why callers can use the reference
// without a check. Entering a value is the job of the separate forms::input.
template <class W>
W& input(QWidget& f, const char* name)
{
    W* w = f.findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no input %s", name);
    return *w;
}

}  // namespace

class test_editors : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again for each data row, so a house or level
    // set by one test does not reach the next.
    void init()
    {
        framework::g() = {};
        framework::g().run.g_autostart = true;
        framework::g().user.g_user = QStringLiteral("ADMIN     ");
    }

    void common_shape()
    {
        counters h;
        h.row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}});
        h.label("FC", "", "c_number", "", "Counters");
        // A current house is set on purpose: only then does the bare caption "Counters" show that
        // the editor leaves the house name out.
        framework::g().inst.g_org = QStringLiteral("001");
        framework::g().inst.g_firm = QStringLiteral("001");
        config::c_number f;
        f.start();
        QVERIFY(!f.lorgfirm);
        QCOMPARE(f.active_page(), 1);
        QVERIFY(!f.bar->editmode());
        QCOMPARE(f.KeyCheck, QStringLiteral("c_number1"));
        QVERIFY(f.page_count() >= 2);
        QCOMPARE(f.caption(), QStringLiteral("Counters"));  // no house name: bound to no house
        // the key inputs are the three key parts, in key order
        QVERIFY(input<nelvcombobox>(f, "i_pool").keyfield);
        QCOMPARE(input<nelvcombobox>(f, "i_form").keylength, 10);
        QVERIFY(!input<nelvtextbox>(f, "i_nnumber").keyfield);
    }

    // The key inputs of every editor are the fields of its table's key, each as long as its
    // field, and no other input is one.
    void key_inputs_follow_the_key_tag()
    {
        counters h;
        // Each case pairs a function that makes the editor with its expected key inputs and their
        // lengths. When a table's key gains a part or a field changes its length, the entry here
        // has to follow.
        const std::pair<std::function<nelvform*()>, std::map<QString, int>> cases[] = {
            {[] { return new config::c_number; }, {{"i_pool", 6}, {"i_form", 10}, {"i_field", 10}}},
            {[] { return new config::c_code; }, {{"i_pool", 6}, {"i_form", 10}, {"i_field", 10}, {"i_code", 15}}},
            {[] { return new config::c_check; }, {{"i_pool", 6}, {"i_form", 10}, {"i_field", 10}}},
            {[] { return new config::c_label; },
             {{"i_section", 2}, {"i_pool", 6}, {"i_form", 10}, {"i_field", 10}, {"i_language", 2}}},
            {[] { return new config::c_pool; }, {{"i_org", 3}, {"i_firm", 3}, {"i_field", 10}}},
            {[] { return new config::c_printer; }, {{"i_pmachine", 20}, {"i_pterminal", 20}, {"i_pwinuser", 20}, {"i_usercode", 10}}},
            {[] { return new config::c_user; }, {{"i_usercode", 10}}},
        };
        for (const auto& [make, expected] : cases) {
            std::unique_ptr<nelvform> f(make());
            std::map<QString, int> keys;
            // Returning true keeps the walk going, so key inputs on all pages are collected. The
            // editors are not started for this; the marks have to be there after construction.
            forms::walk_controls(f.get(), [&](forms::form_control& c) {
                if (c.keyfield)
                    keys[c.name()] = c.keylength;
                return true;
            });
            // Comparing whole maps catches a missing key input, an extra one and a wrong length
            // alike. The form name in the message tells which editor failed.
            QVERIFY2(keys == expected, qPrintable(f->form_name()));
        }
    }

    // A new row is refused when its key is stored already, also when the stored row is
    // marked deleted; another key is saved with its stamps.
    void counter_duplicate_key_data()
    {
        QTest::addColumn<QString>("pool");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("saved");
        // The first two rows repeat keys of the fixture; the other two differ from them in one
        // part, the pool or the field.
        QTest::newRow("stored key") << "" << "reg" << false;
        QTest::newRow("key of a marked row") << "P2" << "reg" << false;
        QTest::newRow("same name, other pool") << "P3" << "reg" << true;
        QTest::newRow("new name") << "" << "statno" << true;
    }
    void counter_duplicate_key()
    {
        QFETCH(QString, pool);
        QFETCH(QString, field);
        QFETCH(bool, saved);
        counters h;
        config::c_number f;
        f.start();
        nelvbtns& b = *f.bar;
        // The same button does two things: the first click starts a new row in edit mode, the
        // second one below tries to save it.
        b.cmdadd_click();
        QVERIFY(b.editmode());
        QVERIFY(forms::input(input<nelvcombobox>(f, "i_pool"), xbase::value(pool)));
        QVERIFY(forms::input(input<nelvcombobox>(f, "i_field"), xbase::value(field)));
        QVERIFY(forms::input(input<nelvtextbox>(f, "i_nnumber"), xbase::value(QStringLiteral("42"))));
        b.cmdadd_click();
        // Leaving edit mode is the sign of a save; a refused row keeps the form in edit mode. The
        // count confirms it in the table: 4 rows after a save, still 3 after a refusal.
        QCOMPARE(!b.editmode(), saved);
        QCOMPARE(h.count(), saved ? 4LL : 3LL);
        if (!saved) {
            QCOMPARE(b.last_findings(), QStringLiteral("This key exists already."));
            return;
        }
        db::cursor& c = h.s->open(QStringLiteral("c_number"), QStringLiteral("check"));
        c.set_order(QStringLiteral("lkey"));
        // The key is built as the index has it: pool padded to six, ten blanks for the form, which
        // the test never fills in, then the field. For P3 that is "P3", four blanks, ten blanks
        // and "reg".
        QVERIFY(c.seek(xbase::padr(pool, 6) + QString(10, u' ') + field, db::seek_mode::exact));
        // The number was typed as the text "42" and has to come back as an integer; the user stamp
        // has to be the name set in init.
        QCOMPARE(c.get_integer(c.index_of(QStringLiteral("nnumber"))), 42LL);
        QCOMPARE(c.text(QStringLiteral("user")).trimmed(), QStringLiteral("ADMIN"));
    }

    // The key-card settings ("card_conf", "card_enabl") are saved from level 30 on; other
    // lists as before.
    void key_card_settings_need_level_30()
    {
        // Levels 29 and 30 mark the limit from both sides, and regcode at level 10 shows that it
        // does not hold for other lists.
        const struct {
            const char* field;
            const char* level;
            bool saved;
        } cases[] = {{"card_conf", "20", false}, {"card_enabl", "29", false}, {"card_conf", "30", true},
                     {"regcode", "10", true}};
        for (const auto& c : cases) {
            // A new fixture for each case keeps a row saved by one from being met by the next.
            counters h;
            framework::g().user.g_seclevel = QString::fromLatin1(c.level);
            config::c_code f;
            f.start();
            nelvbtns& b = *f.bar;
            b.cmdadd_click();
            QVERIFY(b.editmode());
            QVERIFY(forms::input(input<nelvcombobox>(f, "i_field"), xbase::value(QString::fromLatin1(c.field))));
            QVERIFY(forms::input(input<nelvtextbox>(f, "i_code"), xbase::value(QStringLiteral("X"))));
            b.cmdadd_click();
            // The field name is printed on failure, since all cases run inside one test function.
            QVERIFY2(!b.editmode() == c.saved, c.field);
            if (!c.saved)
                QVERIFY(b.last_findings().contains(QStringLiteral("level 30")));
        }
    }
};

QTEST_MAIN(test_editors)
#include "test_editors.moc"
