// The field-rule editor driven as an administrator drives it: a used key is refused, a
// rule's messages are saved with it (added, dropped, copied with a copied rule), and a rule
// changed in the editor is what a form's check reads next.
#include <QtTest>

#include <QTableWidget>

#include "../framework/config_fixture.h"
#include "config/c_check.h"
#include "config/c_check_grid.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_procedures.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace {

struct rules : fixture::installation {
    rules()
    {
        nelvform::set_installation(inst);
        rule("", "", "dupkey", {{"range", "Y"}, {"afrom", "Y"}, {"ato", "Y"}});
        message("", "", "dupkey", "This key exists already.");
    }
    long long count(const QString& sql, std::vector<xbase::value> args = {})
    {
        long long n = 0;
        s->read_rows(sql, args, [&](const std::vector<xbase::value>& r) {
            n = r[0].number().to_int();
            return false;
        });
        return n;
    }
    long long messages_of(const QString& field)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM c_check_d WHERE TRIM(field) = ?"), {xbase::value(field)});
    }
};

bool type(QWidget& f, const char* name, const QString& v)
{
    forms::form_control* c = forms::find_control(&f, QString::fromLatin1(name));
    return c && forms::input(*c, xbase::value(v));
}

// Positions the editor on the rule of the blank pool for form and field.
void go_to(config::c_check& f, const QString& form, const QString& field)
{
    db::cursor& c = *f.cursor(f.edited_alias());
    QVERIFY(c.seek(QString(6, u' ') + xbase::padr(form, 10) + xbase::padr(field, 10)));
    f.bar->navrefresh();
    f.refresh_form();
}

}  // namespace

class test_field_rules : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().run.g_autostart = true;
        framework::g().user.g_user = QStringLiteral("ADMIN     ");
        framework::g().user.g_seclevel = QStringLiteral("30");
    }

    // A rule whose key is stored is refused when the messages are entered and at the save;
    // the key of another form is a rule of its own.
    void rule_key()
    {
        rules h;
        h.rule("", "s_guest", "name", {{"nulla", "N"}});
        config::c_check f;
        f.start();
        nelvbtns& b = *f.bar;
        b.cmdadd_click();
        QVERIFY(b.editmode() && b.keymode());
        QVERIFY(type(f, "i_form", QStringLiteral("s_guest")));
        QVERIFY(type(f, "i_field", QStringLiteral("name")));
        QVERIFY(!f.messages->enter());  // "Key already used"
        QVERIFY(b.keymode());
        b.cmdadd_click();
        QVERIFY(b.editmode());  // the save refused too
        b.cmdedit_click(true);
        QCOMPARE(h.count(QStringLiteral("SELECT COUNT(*) FROM c_check")), 2LL);
        b.cmdadd_click();
        QVERIFY(type(f, "i_form", QStringLiteral("s_reser")));
        QVERIFY(type(f, "i_field", QStringLiteral("name")));
        QVERIFY(type(f, "i_nulla", QStringLiteral("N")));
        QVERIFY(f.messages->enter());
        QVERIFY(!b.keymode());
        b.cmdadd_click();
        QVERIFY(!b.editmode());
        QCOMPARE(h.count(QStringLiteral("SELECT COUNT(*) FROM c_check WHERE TRIM(form) = 's_reser' AND nulla = 'N'")), 1LL);
    }

    // Messages go and come with their rule: a copied rule takes the stored messages under
    // its own key when the grid is entered; a message added in the grid gets the rule's key;
    // one dropped from a stored rule is gone at the save; the original keeps its own.
    void messages_saved_with_rule()
    {
        rules h;
        h.rule("", "s_guest", "name", {{"nulla", "N"}});
        h.row(QStringLiteral("c_check_d"), {{"form", QStringLiteral("s_guest")}, {"field", QStringLiteral("name")},
                                            {"language", QStringLiteral("E ")}, {"errorm", QStringLiteral("Please enter the name.")}});
        h.row(QStringLiteral("c_check_d"), {{"form", QStringLiteral("s_guest")}, {"field", QStringLiteral("name")},
                                            {"language", QStringLiteral("D ")}, {"errorm", QStringLiteral("Bitte den Namen eingeben.")}});
        config::c_check f;
        f.start();
        go_to(f, QStringLiteral("s_guest"), QStringLiteral("name"));
        config::c_check_grid& g = *f.messages;
        QCOMPARE(g.rows(), 2);
        nelvbtns& b = *f.bar;
        b.cmdcopy_click();
        QVERIFY(b.editmode() && b.keymode());
        QVERIFY(!g.enter());  // still the copied key
        QVERIFY(type(f, "i_field", QStringLiteral("city")));
        QVERIFY(g.enter());
        QCOMPARE(g.rows(), 2);
        g.add_row();
        QCOMPARE(g.rows(), 3);
        const int added = g.grid->currentRow();
        g.grid->item(added, 0)->setText(QStringLiteral("f"));
        g.grid->item(added, 1)->setText(QStringLiteral("Le lieu, s'il vous plaît."));
        for (int r = 0; r < g.rows(); ++r)
            if (g.grid->item(r, 0)->text() == QLatin1String("D")) {
                g.grid->setCurrentCell(r, 0);
                g.delete_row();
                break;
            }
        QCOMPARE(g.rows(), 2);
        b.cmdadd_click();
        QVERIFY(!b.editmode());
        QCOMPARE(h.count(QStringLiteral("SELECT COUNT(*) FROM c_check")), 3LL);
        QCOMPARE(h.messages_of(QStringLiteral("name")), 2LL);
        QCOMPARE(h.messages_of(QStringLiteral("city")), 2LL);
        QCOMPARE(h.count(QStringLiteral("SELECT COUNT(*) FROM c_check_d WHERE TRIM(form) = 's_guest' AND TRIM(field) = 'city' "
                                        "AND TRIM(language) = 'F' AND TRIM(user) = 'ADMIN'")),
                 1LL);
        QCOMPARE(h.count(QStringLiteral("SELECT COUNT(*) FROM c_check_d WHERE TRIM(field) = 'city' AND errorm LIKE 'Please%'")), 1LL);
        // a stored message dropped in an edit of the original rule
        go_to(f, QStringLiteral("s_guest"), QStringLiteral("name"));
        QCOMPARE(g.rows(), 2);
        b.cmdedit_click();
        g.grid->setCurrentCell(0, 0);
        g.delete_row();
        b.cmdadd_click();
        QVERIFY(!b.editmode());
        QCOMPARE(h.messages_of(QStringLiteral("name")), 1LL);
        QCOMPARE(h.messages_of(QStringLiteral("city")), 2LL);
    }

    // The configuration access reads the rule as the editor left it: bounds typed in the
    // editor decide the next check, the message typed in the grid is what it reports, and a
    // date bound typed as a day is kept as that day's midnight.
    void rule_read_after_edit()
    {
        rules h;
        h.rule("", "s_demo", "nights", {{"nulla", "N"}});
        config::c_check f;
        f.start();
        go_to(f, QStringLiteral("s_demo"), QStringLiteral("nights"));
        nelvbtns& b = *f.bar;
        b.cmdedit_click();
        QVERIFY(b.editmode());
        QVERIFY(type(f, "i_nulla", QStringLiteral("Y")));
        QVERIFY(type(f, "i_range", QStringLiteral("Y")));
        QVERIFY(type(f, "i_nfrom", QStringLiteral("1")));
        QVERIFY(type(f, "i_nto", QStringLiteral("9")));
        const xbase::date day = xbase::date::from_ymd(2027, 3, 14);
        QVERIFY(type(f, "i_ddefault", framework::date_text(day)));
        f.messages->enter();
        f.messages->add_row();
        config::c_check_grid& g = *f.messages;
        g.grid->item(g.grid->currentRow(), 0)->setText(QStringLiteral("E"));
        g.grid->item(g.grid->currentRow(), 1)->setText(QStringLiteral("From 1 to 9 nights."));
        b.cmdadd_click();
        QVERIFY(!b.editmode());

        nelvform form(QStringLiteral("s_demo"));
        form.start();
        nelv& n = form.nelv1;
        struct {
            int nights;
            bool passes;
        } const cases[] = {{0, true}, {1, true}, {9, true}, {10, false}};
        for (const auto& c : cases) {
            n.clear_errors();
            QCOMPARE(n.check(QStringLiteral("nights"), xbase::value(xbase::decimal(c.nights))), c.passes);
            QCOMPARE(n.error_st, !c.passes);
        }
        QCOMPARE(n.errorm, QStringLiteral("From 1 to 9 nights.\r\n"));
        const xbase::value d = n.default_value(QStringLiteral("arrival"), xbase::value(xbase::date()));
        QVERIFY(!n.default_st);  // no rule for that field
        QVERIFY(d.as_date().empty());
        xbase::value stored;
        h.s->read_rows(QStringLiteral("SELECT ddefault FROM c_check WHERE TRIM(field) = 'nights'"), {},
                       [&](const std::vector<xbase::value>& r) {
                           stored = r[0];
                           return false;
                       });
        QVERIFY(stored.is_datetime());
        QCOMPARE(stored.as_datetime(), xbase::datetime::from_parts(day));
    }
};

QTEST_MAIN(test_field_rules)
#include "test_field_rules.moc"
