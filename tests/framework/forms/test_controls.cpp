// The labelled controls and pickers: texts from the text table and their fallbacks when a row
// is missing, the prompt's display rules by security level, text cutting, the chained code
// pickers, and the page frame's pages.
#include <functional>

#include <QLabel>
#include <QTabBar>
#include <QRadioButton>
#include <QtTest>

#include "forms_fixture.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvcomboboxgridh.h"
#include "framework/forms/nelvgrid.h"
#include "sample_form.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvoptiongroup.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvspinner.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/label_row.h"
#include "platform/db/cursor.h"

namespace {

// Codes A and D of the list "kind" with their descriptions.
void two_kinds(fixture::forms_installation& fx, const QString& a, const QString& d)
{
    fx.code(QStringLiteral("kind"), QStringLiteral("A"));
    fx.descript(QStringLiteral("kind"), QStringLiteral("A"), a);
    fx.code(QStringLiteral("kind"), QStringLiteral("D"));
    fx.descript(QStringLiteral("kind"), QStringLiteral("D"), d);
}

}  // namespace

class test_controls : public QObject {
    Q_OBJECT

private slots:
    void init() { framework::g() = {}; }

    // Every control whose row is missing still shows something a user can report.
    void missing_rows_fall_back()
    {
        fixture::forms_installation fx;
        nelvform f(QStringLiteral("s_room"));
        f.open_table(QStringLiteral("t_room")).append();
        auto* prompt = new nelvprompt(QStringLiteral("room"), &f);
        auto* button = new nelvcmdbutton(QStringLiteral("cmdPlan"), &f, QStringLiteral("cmdPlan2"));
        auto* options = new nelvoptiongroup(QStringLiteral("opgkind"), 2, &f);
        auto* pages = new nelvpageframe(&f);
        pages->add_page();
        pages->add_page();
        auto* descript = new nelvdescript(QStringLiteral("d_kind"), &f);
        auto* kind = new nelvcombobox(QStringLiteral("i_kind"), &f);
        f.start();
        f.refresh_form();
        button->init_texts();
        QCOMPARE(prompt->text(), QStringLiteral("*** room"));
        QCOMPARE(button->text(), QStringLiteral("* cmdPlan"));
        button->show_face(2);
        QCOMPARE(button->text(), QStringLiteral("* cmdPlan2"));
        QCOMPARE(options->button(1)->text(), QStringLiteral("*** opgkind"));
        QCOMPARE(options->button(2)->text(), QStringLiteral("*** opgkind"));
        QCOMPARE(pages->tabText(0), QStringLiteral("*** Nelvpageframe1"));
        QCOMPARE(pages->tabText(1), QStringLiteral("*** Nelvpageframe1"));
        QCOMPARE(descript->value().text(), QStringLiteral(" "));
        QCOMPARE(kind->list_count(), 0);
    }

    // The kept list a refresh walks visits the controls the walk of the widgets visits, in
    // its order, after every change of the tree: a control added on a page or in a box, one
    // destroyed, one moved to another parent, a box raised above its siblings (a page turn's
    // raise of its page and a root's own are no change), the pages moved, a page inserted
    // in front and one removed; find_control finds through it what the walk finds first.
    void kept_walk_follows_the_tree()
    {
        fixture::forms_installation fx;
        nelvform f(QStringLiteral("s_room"));
        auto* pages = new nelvpageframe(&f);
        QWidget* one = pages->add_page();
        QWidget* two = pages->add_page();
        new nelvtextbox(QStringLiteral("i_a"), one);
        auto* box = new QWidget(one);
        auto* b = new nelvtextbox(QStringLiteral("i_b"), box);
        new nelvcheckbox(QStringLiteral("i_c"), two);
        auto* d = new nelvtextbox(QStringLiteral("i_d"), &f);
        const auto names = [](const std::function<void(QWidget*, const std::function<bool(forms::form_control&)>&)>& walk,
                              QWidget* root) {
            QStringList seen;
            walk(root, [&](forms::form_control& c) {
                seen << c.name();
                return true;
            });
            return seen;
        };
        int wrong_forms = 0;
        const auto same = [&](const char* step) {
            for (QWidget* root : {static_cast<QWidget*>(&f), one}) {
                const QStringList kept = names(forms::walk_kept_controls, root);
                QVERIFY2(kept == names(forms::walk_controls, root), qPrintable(QString::fromLatin1(step) + QStringLiteral(": ") + kept.join(u',')));
                QVERIFY(kept == names(forms::walk_kept_controls, root));  // and the list kept since
                // find_control, which seeks through the kept list, finds the first of each name
                QHash<QString, forms::form_control*> first;
                forms::walk_controls(root, [&](forms::form_control& c) {
                    first.insert(c.name().toLower(), first.value(c.name().toLower(), &c));
                    return true;
                });
                for (auto it = first.cbegin(); it != first.cend(); ++it)
                    QVERIFY2(forms::find_control(root, it.key().toUpper()) == it.value(), qPrintable(QString::fromLatin1(step) + QStringLiteral(": ") + it.key()));
                // the form a visited control is handed is the one its climb finds
                forms::walk_kept_controls(root, [&](forms::form_control& c) {
                    nelvform* climbed = nullptr;
                    for (QWidget* w = c.widget()->parentWidget(); w && !climbed; w = w->parentWidget())
                        climbed = qobject_cast<nelvform*>(w);
                    if (c.form() != climbed)
                        qWarning("%s: %s on another form", step, qPrintable(c.name()));
                    wrong_forms += c.form() != climbed;
                    return true;
                });
            }
        };
        same("first");
        new nelvtextbox(QStringLiteral("i_e"), box);
        same("added in a box");
        new nelvtextbox(QStringLiteral("i_a"), box);  // a second of one name, later in the walk
        same("a name twice");
        d->setObjectName(QStringLiteral("i_renamed"));
        same("renamed");
        delete b;
        same("destroyed");
        d->setParent(two);
        same("moved to a page");
        box->raise();
        same("raised");
        pages->set_active_page(2);  // its page raised among the pages
        one->raise();
        same("a page turned, a root raised");
        pages->tabBar()->moveTab(0, 1);
        same("pages moved");
        auto* front = new QWidget;
        new nelvtextbox(QStringLiteral("i_f"), front);
        pages->insertTab(0, front, QStringLiteral("front"));
        same("page inserted");
        pages->removeTab(1);
        same("page removed");
        // a form on a page: its controls live on it, the page's others on the outer form
        auto* inner = new nelvform(QStringLiteral("s_room"), one);
        new nelvtextbox(QStringLiteral("i_h"), inner);
        same("form on a page");
        QCOMPARE(wrong_forms, 0);
        // a refresh through the list shows a control added since the last one
        auto* g = new nelvtextbox(QStringLiteral("i_g"), one);
        int refreshed = 0;
        forms::walk_kept_controls(&f, [&](forms::form_control& c) {
            refreshed += &c == g;
            return true;
        });
        QCOMPARE(refreshed, 1);
    }

    // A walk set off while widgets are being destroyed (an application's event filter that
    // seeks a control at every event, as a form's may, runs during a widget's destruction)
    // passes over a control whose control part is gone and over the nulls a widget deleting
    // its children holds in their place, through the kept list and the walk of the widgets.
    void walks_during_destruction()
    {
        fixture::forms_installation fx;
        nelvform f(QStringLiteral("s_room"));
        new nelvtextbox(QStringLiteral("i_a"), &f);
        // runs `walk` as it is destroyed: in its parent's destruction, after the parent's
        // control part (or, for a box, its earlier children)
        struct at_destruction : QObject {
            std::function<void()> walk;
            using QObject::QObject;
            ~at_destruction() override { walk(); }
        };
        QStringList seen;
        const auto walk_both = [&] {
            seen.clear();
            QVERIFY(forms::find_control(&f, QStringLiteral("i_none")) == nullptr);
            forms::walk_kept_controls(&f, [&](forms::form_control& c) {
                seen << c.name();
                return true;
            });
            QStringList walked;
            forms::walk_controls(&f, [&](forms::form_control& c) {
                walked << c.name();
                return true;
            });
            QCOMPARE(seen, walked);
        };
        auto* dying = new nelvtextbox(QStringLiteral("i_b"), &f);
        (new at_destruction(dying))->walk = walk_both;
        QCOMPARE(forms::find_control(&f, QStringLiteral("i_b")), dying);  // the list kept
        delete dying;
        QCOMPARE(seen, QStringList{QStringLiteral("i_a")});
        // a box whose earlier child is gone: the walk, taken anew (a widget was added),
        // enters the box while it deletes its children
        auto* box = new QWidget(&f);
        new nelvtextbox(QStringLiteral("i_c"), box);
        (new at_destruction(box))->walk = [&] {
            new QWidget(&f);
            walk_both();
        };
        QCOMPARE(forms::find_control(&f, QStringLiteral("i_c")) != nullptr, true);
        delete box;
        QCOMPARE(seen, QStringList{QStringLiteral("i_a")});
    }

    // Whether a control is an input control follows its name, also a name changed after
    // the control was asked; a control of another kind is none whatever its name.
    void input_controls_by_their_names()
    {
        fixture::forms_installation fx;
        nelvform f(QStringLiteral("s_room"));
        auto* box = new nelvtextbox(QStringLiteral("txtnote"), &f);
        auto* prompt = new nelvprompt(QStringLiteral("note"), &f);
        prompt->setObjectName(QStringLiteral("i_note2"));
        QVERIFY(!forms::is_input_control(*box));
        box->setObjectName(QStringLiteral("I_note"));
        QVERIFY(forms::is_input_control(*box));
        QVERIFY(forms::is_input_control(*box));
        box->setObjectName(QStringLiteral("txtnote"));
        QVERIFY(!forms::is_input_control(*box));
        QVERIFY(!forms::is_input_control(*prompt));
    }

    void prompt_display_rules_data()
    {
        QTest::addColumn<QString>("invisible");
        QTest::addColumn<QString>("disabled");
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("is_disabled");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("level hides field and prompt") << "3" << "" << "25" << false << false << "";
        QTest::newRow("higher level sees both") << "3" << "" << "45" << true << false << "Arrival:";
        QTest::newRow("Y hides only the field") << "Y" << "" << "45" << false << false << "Arrival:";
        QTest::newRow("disabled for the level") << "" << "2" << "29" << true << true << "Arrival:";
        QTest::newRow("not disabled above it") << "" << "2" << "30" << true << false << "Arrival:";
    }
    void prompt_display_rules()
    {
        QFETCH(QString, invisible);
        QFETCH(QString, disabled);
        QFETCH(QString, level);
        QFETCH(bool, shown);
        QFETCH(bool, is_disabled);
        QFETCH(QString, prompt);
        fixture::forms_installation fx;
        fx.label("LA", "", "s_room", "arrival", "Arrival:",
                 {{"applyprops", "Y"}, {"invisible", invisible}, {"disabled", disabled}, {"mask", " 99.99 "},
                  {"alignright", xbase::decimal(5)}});
        framework::g().user.g_seclevel = level;
        nelvform f(QStringLiteral("s_room"));
        f.open_table(QStringLiteral("t_room")).append();
        auto* p = new nelvprompt(QStringLiteral("arrival"), &f);
        p->secondprops = QStringLiteral("i_depart");
        auto* longer = new nelvtextbox(QStringLiteral("i_arrival2"), &f);   // names match whole
        auto* arrival = new nelvtextbox(QStringLiteral("i_arrival"), &f, QStringLiteral("arrival"));
        auto* depart = new nelvtextbox(QStringLiteral("i_depart"), &f);
        f.start();
        f.show();
        f.refresh_form();
        QCOMPARE(p->text(), prompt);
        for (nelvtextbox* b : {arrival, depart}) {
            QCOMPARE(b->isVisible(), shown);
            QCOMPARE(b->disabled, is_disabled);
            QCOMPARE(b->inputmask, QStringLiteral("99.99"));
            QCOMPARE(b->alignright, 5);
        }
        QVERIFY(longer->isVisible());
        QCOMPARE(longer->alignright, 0);
        QCOMPARE(arrival->prompt_text(), prompt.isEmpty() ? QString() : QStringLiteral("Arrival"));
    }

    void text_cutting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("room");      // what the width holds
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << "Room" << "Room" << true << "Room";
        QTest::newRow("cut prompt") << "Number of beds" << "Number o" << true << "Number o.";
        QTest::newRow("cut at a blank") << "Number of beds" << "Number " << true << "Number";
        QTest::newRow("cut prompt at colon") << "Beds:xxxxxxxx" << "Beds:" << true << "Beds:";
        QTest::newRow("cut description at colon") << "Beds:xxxxxxxx" << "Beds:" << false << "Beds:.";
    }
    void text_cutting()
    {
        QFETCH(QString, text);
        QFETCH(QString, room);
        QFETCH(bool, prompt);
        QFETCH(QString, shown);
        QLabel l;
        const QFontMetrics fm = l.fontMetrics();
        // A description keeps 4 pixels free.
        const int available = fm.horizontalAdvance(room) + (prompt ? 0 : 4);
        QCOMPARE(forms::fit_text(text, available, fm, prompt), shown);
    }

    // Organisation and house pickers: another organisation empties the house picker and its
    // description and lists only that organisation's houses, without the prefix.
    void chained_code_pickers()
    {
        fixture::forms_installation fx;
        fx.code("org", "001");
        fx.code("org", "002");
        fx.code("firm", "001 A01");
        fx.code("firm", "001 A02");
        fx.code("firm", "002 B01");
        fx.descript("org", "001", "North");
        fx.descript("org", "002", "South");
        fx.descript("firm", "002 B01", "Harbour");
        nelvform f(QStringLiteral("s_room"));
        f.lorgfirm = false;
        db::cursor& rooms = f.open_table(QStringLiteral("t_room"));
        rooms.append();
        rooms.replace("org", xbase::value("001"));
        rooms.replace("firm", xbase::value("A02"));
        auto* org = new nelvcombobox(QStringLiteral("i_org"), &f);
        org->selectrefreshfield = QStringLiteral("i_firm");
        auto* org_d = new nelvdescript(QStringLiteral("d_org"), &f);
        org_d->noautowidth = true;
        auto* firm = new nelvcombobox(QStringLiteral("i_firm"), &f);
        firm->selectfield = QStringLiteral("i_org");
        firm->selectfieldlength = 3;
        auto* firm_d = new nelvdescript(QStringLiteral("d_firm"), &f);
        firm_d->noautowidth = true;
        f.start();
        f.refresh_form();
        QCOMPARE(firm->codes(), (QStringList{"A01", "A02"}));
        QCOMPARE(firm->display_text(), QStringLiteral("A02"));
        QCOMPARE(org_d->text(), QStringLiteral("North"));

        QVERIFY(forms::input(*org, xbase::value("002")));
        QVERIFY(org->newvalue);
        QCOMPARE(rooms.text("org"), QStringLiteral("002"));
        QCOMPARE(org_d->text(), QStringLiteral("South"));
        QCOMPARE(firm->codes(), QStringList{"B01"});
        QVERIFY(firm->display_text().trimmed().isEmpty());
        QVERIFY(firm_d->text().isEmpty());

        QVERIFY(forms::input(*firm, xbase::value("B01")));
        QCOMPARE(firm_d->text(), QStringLiteral("Harbour"));
        QVERIFY(forms::input(*firm, xbase::value("B01")));     // the same code again
        QVERIFY(!firm->newvalue);
        QVERIFY(forms::input(*firm, xbase::value("ZZ9")));     // typed, not listed
        QCOMPARE(rooms.text("firm"), QStringLiteral("ZZ9"));
        QVERIFY(firm_d->text().isEmpty());

        f.nelv1.errorf = QStringLiteral("firm;");
        f.refresh_form();
        QVERIFY(firm->in_error());
        QVERIFY(!org->in_error());
    }

    // A chained picker whose sibling the form lacks lists the codes under a blank prefix of
    // its prefix length, however long that is within the code's width.
    void chained_picker_without_its_sibling()
    {
        fixture::forms_installation fx;
        const QString blanks(11, u' ');
        fx.code("firm", blanks + QStringLiteral(" A1"));
        fx.code("firm", blanks.left(10) + QStringLiteral("X B1"));  // under ten blanks only
        fx.code("firm", QStringLiteral("001 C1"));
        nelvform f(QStringLiteral("s_room"));
        f.lorgfirm = false;
        f.open_table(QStringLiteral("t_room")).append();
        auto* firm = new nelvcombobox(QStringLiteral("i_firm"), &f);
        firm->selectfield = QStringLiteral("i_org");
        firm->selectfieldlength = 11;
        f.start();
        f.refresh_form();
        QCOMPARE(firm->codes(), QStringList{"A1"});
    }

    void page_frame_pages_data()
    {
        QTest::addColumn<QString>("disabled");
        QTest::addColumn<QString>("applyprops");
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("level 10 under 2") << "2" << "Y" << "10" << false;
        QTest::newRow("level 29 under 2") << "2" << "Y" << "29" << false;
        QTest::newRow("level 30") << "2" << "Y" << "30" << true;
        QTest::newRow("Y for everybody") << "Y" << "Y" << "90" << false;
        QTest::newRow("without applyprops") << "Y" << "N" << "10" << true;
    }
    void page_frame_pages()
    {
        QFETCH(QString, disabled);
        QFETCH(QString, applyprops);
        QFETCH(QString, level);
        QFETCH(bool, enabled);
        fixture::forms_installation fx;
        fx.label("FC", "", "s_room", "page2", "Details", {{"header", "a_calendar02"}, {"applyprops", applyprops},
                                                          {"disabled", disabled}});
        fx.label("FC", "", "s_room", "page1", "List", {{"header", "All rooms"}});
        fx.label("FC", "", "s_room", "", "Rooms", {{"width", xbase::decimal(3)}});
        framework::g().user.g_seclevel = level;
        nelvform f(QStringLiteral("s_room"));
        f.open_table(QStringLiteral("t_room"));
        auto* pages = new nelvpageframe(&f);
        for (int i = 0; i < 5; ++i)
            pages->add_page();
        f.start();
        f.refresh_form();
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(0), QStringLiteral("List"));
        QCOMPARE(pages->tabToolTip(0), QStringLiteral("All rooms"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Details"));
        QCOMPARE(pages->comments.value(1), QStringLiteral("a_calendar02"));
        QVERIFY(pages->tabToolTip(1).isEmpty());
        QCOMPARE(pages->isTabEnabled(1), enabled);
    }

    // Page makers: a page's content is made once, on its first activation, by a click or by
    // code on a form that is never shown; pages not entered are never made.
    void page_makers_make_on_first_activation()
    {
        fixture::forms_installation fx;
        nelvform f(QStringLiteral("s_room"));
        f.open_table(QStringLiteral("t_room"));
        auto* pages = new nelvpageframe(&f);
        for (int i = 0; i < 4; ++i)
            pages->add_page();
        std::map<int, int> made;
        for (int page : {2, 3, 4})
            pages->set_page_maker(page, [&made, page](QWidget* w) {
                ++made[page];
                new nelvtextbox(QStringLiteral("i_page%1").arg(page), w);
            });
        f.start();
        f.refresh_form();
        QVERIFY(made.empty());
        QVERIFY(pages->set_active_page(3));
        QCOMPARE(pages->active_page(), 3);
        QVERIFY(pages->findChild<QWidget*>(QStringLiteral("i_page3")));
        QVERIFY(pages->set_active_page(1));
        QVERIFY(pages->set_active_page(3));
        QCOMPARE(made[3], 1);
        QVERIFY(!pages->page_made(2));
        pages->setCurrentIndex(3);      // as the user's click on the tab
        QCOMPARE(made[4], 1);
        QVERIFY(pages->page_made(4));
        QVERIFY(!pages->set_active_page(9));
        QCOMPARE(pages->active_page(), 4);
        QVERIFY(!pages->page_made(2));
    }

    // The header picker of the room column puts the list on the chosen room and writes
    // nothing.
    void header_picker_seeks_the_list()
    {
        fixture::forms_installation& fx = *new fixture::forms_installation;   // outlives the form
        fx.row("s_firm", {{"org", "001"}, {"firm", "001"}, {"descript", "Seaside Hostel"}});
        for (const char* room : {"101", "102", "103"}) {
            fx.row("t_room", {{"org", "001"}, {"firm", "001"}, {"room", room}, {"descript", "Room"}});
            fx.code("room", room);
        }
        {
            fixture::sample_form f;
            auto* header = new nelvcomboboxgridh(QStringLiteral("x_room"), f.grid);
            header->xcolumn = QStringLiteral("1");
            f.start();
            header->fillbox();   // as the column's search cell does when it places the picker
            QCOMPARE(header->codes(), (QStringList{"101", "102", "103"}));
            QVERIFY(!header->isEditable());
            db::cursor& rooms = *f.bar->nworkarea();
            QCOMPARE(rooms.text("room").trimmed(), QStringLiteral("101"));
            header->choose(QStringLiteral("103"));
            QCOMPARE(rooms.text("room").trimmed(), QStringLiteral("103"));
            QVERIFY(!rooms.has_pending());
        }
        delete &fx;
    }

    // A refresh leaves a control alone while its field holds what it shows, and shows the
    // field again after anything changed the widget: code, typing, the cursor moved, the
    // record, or the box's own look.
    void refresh_shows_the_field_again_only_when_needed()
    {
        fixture::forms_installation fx;
        nelvform f(QStringLiteral("s_room"));
        db::cursor& rooms = f.open_table(QStringLiteral("t_room"));
        rooms.append();
        rooms.replace("room", xbase::value(QStringLiteral("101")));
        rooms.replace("descript", xbase::value(QStringLiteral("Sea view")));
        rooms.replace("beds", xbase::value(xbase::decimal(4)));
        rooms.replace("active", xbase::value(true));
        rooms.replace("notes", xbase::value::memo(QStringLiteral("Quiet")));
        auto* descript = new nelvtextbox(QStringLiteral("i_descript"), &f, QStringLiteral("descript"));
        auto* beds = new nelvtextbox(QStringLiteral("i_beds"), &f, QStringLiteral("beds"));
        auto* count = new nelvspinner(QStringLiteral("i_floor"), &f, QStringLiteral("beds"));
        auto* active = new nelvcheckbox(QStringLiteral("i_active"), &f, QStringLiteral("active"));
        auto* notes = new nelveditbox(QStringLiteral("i_notes"), &f, QStringLiteral("notes"));
        f.start();
        f.refresh_form();
        const auto shown = [&](const char* text, const char* number, double spun, bool ticked, const char* memo) {
            return descript->text() == QLatin1String(text) && beds->text() == QLatin1String(number) && count->value().number() == xbase::decimal(int(spun))
                   && active->isChecked() == ticked && notes->toPlainText() == QLatin1String(memo);
        };
        QVERIFY(shown("Sea view", "4", 4, true, "Quiet"));

        // nothing changed: no widget is set again
        QSignalSpy texts(descript, &QLineEdit::textChanged), numbers(beds, &QLineEdit::textChanged),
            spins(count, &QDoubleSpinBox::textChanged), ticks(active, &QCheckBox::stateChanged), memos(notes, &QPlainTextEdit::textChanged);
        descript->setCursorPosition(3);
        f.refresh_form();
        QCOMPARE(descript->cursorPosition(), 0);   // a moved cursor goes back as before
        QCOMPARE(texts.count() + numbers.count() + spins.count() + ticks.count() + memos.count(), 0);
        f.refresh_form();
        QCOMPARE(texts.count() + numbers.count() + spins.count() + ticks.count() + memos.count(), 0);

        // changed by code and by typing, not confirmed: the field's value comes back
        descript->setText(QStringLiteral("Garden"));
        count->setValue(7);
        active->setChecked(false);
        notes->setPlainText(QStringLiteral("Loud"));
        beds->end(false);
        QTest::keyClicks(beds, QStringLiteral("2"));
        QVERIFY(shown("Garden", "42", 7, false, "Loud"));
        f.refresh_form();
        QVERIFY(shown("Sea view", "4", 4, true, "Quiet"));

        // the record changed under them
        rooms.replace("descript", xbase::value(QStringLiteral("Attic")));
        rooms.replace("beds", xbase::value(xbase::decimal(2)));
        rooms.replace("active", xbase::value(false));
        rooms.replace("notes", xbase::value::memo(QString()));
        f.refresh_form();
        QVERIFY(shown("Attic", "2", 2, false, ""));
        const long long first = rooms.recno();
        rooms.append();
        rooms.replace("room", xbase::value(QStringLiteral("102")));
        f.refresh_form();
        QVERIFY(shown("", "0", 0, false, ""));
        rooms.go_record(first);
        f.refresh_form();
        QVERIFY(shown("Attic", "2", 2, false, ""));

        // the same value in another look: decimals, an empty zero
        beds->decimals = 1;
        f.refresh_form();
        QCOMPARE(beds->text(), QStringLiteral("2.0"));
        rooms.replace("beds", xbase::value(xbase::decimal(0)));
        f.refresh_form();
        QCOMPARE(beds->text(), QStringLiteral("0.0"));
        beds->blank_zero = true;
        f.refresh_form();
        QCOMPARE(beds->text(), QString());
    }

    // A value a page shows in an unbound box at each refresh (show_value) is set once while the
    // box shows it, and again after the user typed over it or the value changed.
    void value_shown_again_only_when_needed()
    {
        nelvtextbox box(QStringLiteral("i_part"));
        QSignalSpy texts(&box, &QLineEdit::textChanged);
        box.show_value(xbase::value(QStringLiteral("12")));
        QCOMPARE(box.text(), QStringLiteral("12"));
        box.setCursorPosition(1);
        box.show_value(xbase::value(QStringLiteral("12")));
        QCOMPARE(box.cursorPosition(), 0);   // a moved cursor goes back as a set would
        QCOMPARE(texts.count(), 1);
        box.show_value(xbase::value(QStringLiteral("12")));
        QCOMPARE(texts.count(), 1);
        box.end(false);
        QTest::keyClicks(&box, QStringLiteral("3"));
        QCOMPARE(box.text(), QStringLiteral("123"));
        box.show_value(xbase::value(QStringLiteral("12")));
        QCOMPARE(box.text(), QStringLiteral("12"));
        box.show_value(xbase::value(QStringLiteral("4")));
        QCOMPARE(box.text(), QStringLiteral("4"));
    }

    // A control taken, with the widget it stands on, to another form shows that form's record.
    void control_follows_its_form()
    {
        fixture::forms_installation fx;
        nelvform a(QStringLiteral("s_room")), b(QStringLiteral("s_room"));
        for (auto [f, text] : {std::pair{&a, "North"}, std::pair{&b, "South"}}) {
            db::cursor& rooms = f->open_table(QStringLiteral("t_room"));
            rooms.append();
            rooms.replace("descript", xbase::value(QString::fromLatin1(text)));
        }
        auto* box = new QWidget(&a);
        auto* descript = new nelvtextbox(QStringLiteral("i_descript"), box, QStringLiteral("descript"));
        descript->refresh();
        QCOMPARE(descript->text(), QStringLiteral("North"));
        box->setParent(&b);
        descript->refresh();
        QCOMPARE(descript->text(), QStringLiteral("South"));
        QCOMPARE(descript->form(), &b);
        descript->setParent(nullptr);
        QCOMPARE(descript->form(), nullptr);
        delete descript;
    }

    // A description box follows its input, also when the input is made again.
    void description_follows_its_input()
    {
        fixture::forms_installation fx;
        two_kinds(fx, QStringLiteral("Apartment"), QStringLiteral("Dormitory"));
        nelvform f(QStringLiteral("s_room"));
        db::cursor& rooms = f.open_table(QStringLiteral("t_room"));
        rooms.append();
        rooms.replace("kind", xbase::value(QStringLiteral("A")));
        auto* kind = new nelvtextbox(QStringLiteral("i_kind"), &f, QStringLiteral("kind"));
        auto* descript = new nelvdescript(QStringLiteral("d_kind"), &f);
        f.start();
        f.refresh_form();
        QCOMPARE(descript->value().text().trimmed(), QStringLiteral("Apartment"));
        rooms.replace("kind", xbase::value(QStringLiteral("D")));
        f.refresh_form();
        QCOMPARE(descript->value().text().trimmed(), QStringLiteral("Dormitory"));
        delete kind;
        kind = new nelvtextbox(QStringLiteral("i_kind"), &f);
        kind->setText(QStringLiteral("A"));
        f.refresh_form();
        QCOMPARE(descript->value().text().trimmed(), QStringLiteral("Apartment"));
        kind->setObjectName(QStringLiteral("i_other"));
        f.refresh_form();
        QCOMPARE(descript->value().text().trimmed(), QString());
    }

    // A description box that goes to and fro between codes shows each code's text cut as a
    // box of its width that never showed another text would, and cuts again for a new width.
    void description_cut_to_and_fro()
    {
        fixture::forms_installation fx;
        two_kinds(fx, QStringLiteral("Apartment with a sea view"), QStringLiteral("Dormitory of twelve beds"));
        nelvform f(QStringLiteral("s_room"));
        db::cursor& rooms = f.open_table(QStringLiteral("t_room"));
        rooms.append();
        new nelvtextbox(QStringLiteral("i_kind"), &f, QStringLiteral("kind"));
        auto* descript = new nelvdescript(QStringLiteral("d_kind"), &f);
        f.start();
        // what a fresh box of the same width shows for the text
        const auto fresh = [&](const QString& full) {
            nelvdescript other(QStringLiteral("d_other"), &f);
            other.resize(descript->size());
            other.set_value(xbase::value(full));
            return other.text();
        };
        for (const int width : {70, 400, 70}) {
            descript->resize(width, descript->height());
            for (const char* code : {"A", "D", "A", "D"}) {
                rooms.replace("kind", xbase::value(QString::fromLatin1(code)));
                f.refresh_form();
                const QString full = descript->value().text();
                QCOMPARE(full.trimmed().left(3), QString::fromLatin1(code == QLatin1String("A") ? "Apa" : "Dor"));
                QCOMPARE(descript->text(), fresh(full));
                QCOMPARE(descript->text() == full.trimmed(), width == 400);
            }
        }
    }

    // A text box given the text it shows is left as a fresh set leaves it: no edit, undo step
    // or selection of the user's stays behind, the cursor at the start.
    void text_box_set_to_its_own_text()
    {
        fixture::forms_installation fx;
        nelvform f(QStringLiteral("s_room"));
        auto* box = new nelvtextbox(QStringLiteral("i_name"), &f);
        f.start();
        const xbase::value sea(QStringLiteral("Sea"));
        box->set_value(sea);
        QVERIFY(!box->isModified() && !box->isUndoAvailable());
        const std::function<void()> edits[] = {
            [&] {
                box->end(false);
                box->insert(QStringLiteral("x"));
                box->backspace();
            },
            [&] { box->selectAll(); },
            [&] { box->setCursorPosition(2); },
        };
        for (const auto& edit : edits) {
            edit();
            QCOMPARE(box->text(), QStringLiteral("Sea"));
            box->set_value(sea);
            QCOMPARE(box->text(), QStringLiteral("Sea"));
            QVERIFY(!box->isModified());
            QVERIFY(!box->isUndoAvailable());
            QVERIFY(!box->hasSelectedText());
            QCOMPARE(box->cursorPosition(), 0);
        }
    }

    void check_box_and_edit_box()
    {
        fixture::forms_installation fx;
        fx.label("LA", "", "s_room", "active", "Active", {{"header", "Room can be sold  "}});
        nelvform f(QStringLiteral("s_room"));
        db::cursor& rooms = f.open_table(QStringLiteral("t_room"));
        rooms.append();
        rooms.replace("active", xbase::value(true));
        rooms.replace("notes", xbase::value::memo(QStringLiteral("Sea view")));
        auto* active = new nelvcheckbox(QStringLiteral("i_active"), &f, QStringLiteral("active"));
        auto* notes = new nelveditbox(QStringLiteral("i_notes"), &f, QStringLiteral("notes"));
        f.start();
        f.refresh_form();
        QVERIFY(active->isChecked());
        QCOMPARE(active->toolTip(), QStringLiteral("Room can be sold"));
        QVERIFY(active->text().isEmpty());
        QVERIFY(forms::input(*active, xbase::value(false)));
        QCOMPARE(rooms.get(rooms.field_index("active")).logical(), false);
        QCOMPARE(notes->toPlainText(), QStringLiteral("Sea view"));
        notes->moveCursor(QTextCursor::Start);
        QTest::keyClick(notes, Qt::Key_Backspace);
        QCOMPARE(notes->toPlainText(), QStringLiteral("Sea view"));
    }
};

QTEST_MAIN(test_controls)
#include "test_controls.moc"
