// The page builder: key inputs and key lengths read from the key tag, picker widths from the
// schema, an input's own rule run around the framework's steps, the page's focus chain in the
// order the tree declares its controls (a grid's too, whose cells say their places, and
// blocks side by side one after the other), inputs bound to another table of the form, a
// grid cell's alignment of its input, hidden keys of another tag, pages of a deck, the count
// box the builder makes, and a list's columns declared as one table.
#include <QtTest>

#include <QGridLayout>
#include <QStackedWidget>

#include "forms_fixture.h"
#include "framework/forms/count_spinner.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"

namespace {

const QString work = QStringLiteral("w_page");

// A form over one row of a table whose key has whole fields, a date written as yyyymmdd and
// a converted number.
struct page_form {
    fixture::forms_installation fx;
    nelvform f{QStringLiteral("s_room")};
    QTabWidget* pages = new QTabWidget(&f);
    forms::form_builder build{f, pages, work};

    page_form()
    {
        f.session()
            .create_work(work, db::table_def::parse(QStringLiteral("table w_page\n"
                                                                   "field org C 3\nfield firm C 3\nfield code C 4\nfield day D\n"
                                                                   "field bed N 2 0\nfield name C 40\nfield note C 40\n"
                                                                   "tag lkey unique = org+firm+code+DTOC(day,1)+STR(bed,2,0)\n"
                                                                   "tag byname = org+firm+name\n"),
                                                    QStringLiteral("hqvar")))
            .append();
        f.session().select(work);
    }
    db::cursor& row() { return *f.cursor(work); }
    template <class T = forms::form_control>
    T* control(const QString& name)
    {
        return dynamic_cast<T*>(forms::find_control(&f, name));
    }
};

}  // namespace

class test_form_builder : public QObject {
    Q_OBJECT

private slots:
    void init() { framework::g() = {}; }

    // Which inputs are key inputs, with which length: all from the tag, none written at the page.
    void key_inputs_come_from_the_key_tag_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("key");
        QTest::addColumn<int>("length");
        QTest::newRow("hidden house key") << "i_org" << true << 3;
        QTest::newRow("whole field") << "i_code" << true << 4;
        QTest::newRow("date as yyyymmdd") << "i_day" << true << 999;
        QTest::newRow("converted number is no input's") << "i_bed" << false << 0;
        QTest::newRow("field outside the key") << "i_name" << false << 0;
        QTest::newRow("second input of a key field") << "x_code" << false << 0;
    }
    void key_inputs_come_from_the_key_tag()
    {
        QFETCH(QString, input);
        QFETCH(bool, key);
        QFETCH(int, length);
        page_form p;
        using namespace forms;
        p.build.page(QStringLiteral("Page1"),
                     column({keys({QStringLiteral("org"), QStringLiteral("firm")}), picker(QStringLiteral("code")), text(QStringLiteral("day")),
                             text(QStringLiteral("bed")), text(QStringLiteral("name"))}));
        p.build.page(QStringLiteral("Page2"), column({text(QStringLiteral("code")).named(QStringLiteral("x_code"))}));
        forms::form_control* c = p.control(input);
        QVERIFY(c);
        QCOMPARE(c->keyfield, key);
        QCOMPARE(c->keylength, length);
        // a picker is bound by its name to the table it writes in its own Valid
        if (auto* picker = dynamic_cast<nelvcombobox*>(c)) {
            QCOMPARE(picker->alias, work);
            QVERIFY(c->control_source.isEmpty());
        } else {
            QCOMPARE(c->control_source, work + u'.' + input.mid(2));
        }
    }

    // A code field's picker is as wide as its codes; a text field's fits its list.
    void picker_width_follows_the_field()
    {
        page_form p;
        p.build.page(QStringLiteral("Page1"), forms::column({forms::picker(QStringLiteral("code")), forms::picker(QStringLiteral("name"))}));
        auto* code = p.control<nelvcombobox>(QStringLiteral("i_code"));
        auto* name = p.control<nelvcombobox>(QStringLiteral("i_name"));
        QCOMPARE(code->minimumContentsLength(), 4);
        QCOMPARE(code->sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
        QCOMPARE(name->sizeAdjustPolicy(), QComboBox().sizeAdjustPolicy());
        QVERIFY(p.f.findChild<QWidget*>(QStringLiteral("d_code")));
        QVERIFY(p.f.findChild<QWidget*>(QStringLiteral("d_name")));
    }

    // The input's own rule: its step before When, its refusal before the value is taken, its
    // step after Valid with the value in the record, its gate over the bar's edit state.
    void the_inputs_rule_runs_around_the_framework_steps()
    {
        page_form p;
        QStringList steps;
        bool open = true;
        p.build.page(QStringLiteral("Page1"),
                     forms::column({forms::text(QStringLiteral("name"))
                                        .when([&] { steps << QStringLiteral("when"); })
                                        .refused([&]() -> QString {
                                            return p.control<nelvtextbox>(QStringLiteral("i_name"))->text().trimmed() == u"Nobody"
                                                       ? QStringLiteral("not a guest")
                                                       : QString();
                                        })
                                        .valid([&] { steps << QStringLiteral("valid:") + p.row().text(QStringLiteral("name")).trimmed(); })
                                        .gate([&] { return open; })}));
        forms::form_control* name = p.control(QStringLiteral("i_name"));
        name->apply_edit_state(true, false);
        QVERIFY(forms::enter(*name));
        forms::set(*name, xbase::value(QStringLiteral("Nobody")));
        QVERIFY(!forms::confirm(*name));
        QCOMPARE(p.row().text(QStringLiteral("name")).trimmed(), QString());
        forms::set(*name, xbase::value(QStringLiteral("Ada")));
        QVERIFY(forms::confirm(*name));
        QCOMPARE(steps, (QStringList{QStringLiteral("when"), QStringLiteral("valid:Ada")}));
        open = false;
        name->apply_edit_state(true, false);
        QVERIFY(!name->widget()->isEnabled());
    }

    // The page's children, and so its focus chain, follow the tree: the controls the builder
    // makes, those made in the tree and one the page made before without a parent.
    void focus_chain_follows_the_tree()
    {
        page_form p;
        auto* pick = new nelvcmdbutton(QStringLiteral("i_pick"));
        QWidget* page = p.build.page(QStringLiteral("Page1"),
                                     forms::column({forms::text(QStringLiteral("code")), forms::text(QStringLiteral("name")).beside(pick),
                                                    forms::make<nelvcmdbutton>(QStringLiteral("cmdmore")), forms::text(QStringLiteral("note")),
                                                    forms::buttons({forms::make<nelvcmdbutton>(QStringLiteral("cmdok"))})}));
        QStringList chain;
        for (QWidget* w = page->nextInFocusChain(); w && w != page && chain.size() < 40; w = w->nextInFocusChain())
            if (w->parentWidget() == page && w->focusPolicy() != Qt::NoFocus)
                chain << w->objectName();
        QCOMPARE(chain, (QStringList{QStringLiteral("i_code"), QStringLiteral("i_name"), QStringLiteral("i_pick"),
                                     QStringLiteral("cmdmore"), QStringLiteral("i_note"), QStringLiteral("cmdok")}));
    }

    // A deck: its pages on one stacked widget of the given name, each laid out as its tree and
    // its inputs bound, the first page shown.
    void deck_holds_its_pages_one_shown()
    {
        page_form p;
        auto* host = new QWidget(&p.f);
        QStackedWidget* deck = nullptr;
        p.build.place(*host, forms::stack({forms::deck({forms::column({forms::text(QStringLiteral("code"))}),
                                                        forms::grid({{forms::text(QStringLiteral("name")), forms::text(QStringLiteral("note"))}})})
                                               .named(QStringLiteral("steps"))
                                               .into(deck)}));
        QVERIFY(deck);
        QCOMPARE(deck->objectName(), QStringLiteral("steps"));
        QCOMPARE(deck->count(), 2);
        QCOMPARE(deck->currentIndex(), 0);
        QWidget* code = p.control<nelvtextbox>(QStringLiteral("i_code"));
        QWidget* name = p.control<nelvtextbox>(QStringLiteral("i_name"));
        QVERIFY(code && name);
        QCOMPARE(code->parentWidget(), deck->widget(0));
        QCOMPARE(name->parentWidget(), deck->widget(1));
        QVERIFY(qobject_cast<QGridLayout*>(deck->widget(1)->layout()));
        p.row().replace(QStringLiteral("name"), QStringLiteral("Anna"));
        p.f.refresh_form();
        QCOMPARE(static_cast<nelvtextbox*>(name)->text().trimmed(), QStringLiteral("Anna"));
    }

    // A grid given column by column: each column's cells one below the other (a tall cell
    // over its rows), the focus down a column before the next, its spacing across and down;
    // an input of another table of the form is bound there and is never a key input; a
    // second then() runs after the first.
    void grid_by_columns()
    {
        QStringList steps;
        page_form p;
        p.f.session().create_work(QStringLiteral("w_other"),
                                  db::table_def::parse(QStringLiteral("table w_other\nfield code C 4\n"), QStringLiteral("hqvar")));
        using namespace forms;
        QWidget* page = p.build.page(QStringLiteral("Page1"),
                                     grid({{forms::text(QStringLiteral("code")), forms::text(QStringLiteral("name"))},
                                           {make<nelvcmdbutton>(QStringLiteral("cmdtall"))
                                                .tall(2)
                                                .then([&](QWidget*) { steps << QStringLiteral("texts"); })
                                                .then([&](QWidget*) { steps << QStringLiteral("click"); })},
                                           {forms::text(QStringLiteral("note")), forms::text(QStringLiteral("code")).in(QStringLiteral("w_other")).named(QStringLiteral("o_code"))}})
                                         .by_columns()
                                         .spacing(4, 2));
        auto* g = qobject_cast<QGridLayout*>(page->layout());
        QVERIFY(g);
        QCOMPARE(g->horizontalSpacing(), 4);
        QCOMPARE(g->verticalSpacing(), 2);
        const auto at = [&](const char* name) {
            int r = -1, c = -1, rows = 0, cols = 0;
            g->getItemPosition(g->indexOf(page->findChild<QWidget*>(QString::fromLatin1(name))), &r, &c, &rows, &cols);
            return QStringLiteral("%1,%2 %3x%4").arg(r).arg(c).arg(rows).arg(cols);
        };
        QCOMPARE(at("i_code"), QStringLiteral("0,0 1x1"));
        QCOMPARE(at("i_name"), QStringLiteral("1,0 1x1"));
        QCOMPARE(at("cmdtall"), QStringLiteral("0,1 2x1"));
        QCOMPARE(at("i_note"), QStringLiteral("0,2 1x1"));
        QCOMPARE(at("o_code"), QStringLiteral("1,2 1x1"));
        QStringList chain;
        for (QWidget* w = page->nextInFocusChain(); w && w != page && chain.size() < 40; w = w->nextInFocusChain())
            if (w->parentWidget() == page && w->focusPolicy() != Qt::NoFocus)
                chain << w->objectName();
        QCOMPARE(chain, (QStringList{QStringLiteral("i_code"), QStringLiteral("i_name"), QStringLiteral("cmdtall"), QStringLiteral("i_note"),
                                     QStringLiteral("o_code")}));
        forms::form_control* other = p.control(QStringLiteral("o_code"));
        QCOMPARE(other->control_source, QStringLiteral("w_other.code"));
        QVERIFY(!other->keyfield);
        QVERIFY(p.control(QStringLiteral("i_code"))->keyfield);
        QCOMPARE(steps, (QStringList{QStringLiteral("texts"), QStringLiteral("click")}));
    }

    // A grid's cells at their own places: laid out where they say and made, so focused, in the
    // order declared. An input of another table of the form is bound there, takes its width
    // from that table and is no key input of the builder's table.
    void grid_cells_at_their_places()
    {
        page_form p;
        p.f.session()
            .create_work(QStringLiteral("w_other"),
                         db::table_def::parse(QStringLiteral("table w_other\nfield code C 6\nfield note C 40\n"), QStringLiteral("hqvar")))
            .append();
        using namespace forms;
        QWidget* page = p.build.page(
            QStringLiteral("Page1"),
            grid({{label(QStringLiteral("code")).at(0, 0), text(QStringLiteral("code")), text(QStringLiteral("note")).at(0, 3),
                   picker(QStringLiteral("code")).in(QStringLiteral("w_other")).no_description().named(QStringLiteral("o_code")).at(1, 1),
                   text(QStringLiteral("note")).in(QStringLiteral("w_other")).named(QStringLiteral("o_note"))}})
                .spacing(7, 3));
        auto* g = qobject_cast<QGridLayout*>(page->layout());
        QVERIFY(g);
        QCOMPARE(g->horizontalSpacing(), 7);
        QCOMPARE(g->verticalSpacing(), 3);
        auto place = [&](const char* name) {
            int r = -1, c = -1, rows = 0, columns = 0;
            g->getItemPosition(g->indexOf(page->findChild<QWidget*>(QString::fromLatin1(name))), &r, &c, &rows, &columns);
            return QPoint(c, r);
        };
        QCOMPARE(place("i_code"), QPoint(1, 0));
        QCOMPARE(place("i_note"), QPoint(3, 0));
        QCOMPARE(place("o_code"), QPoint(1, 1));
        QCOMPARE(place("o_note"), QPoint(2, 1));
        QStringList chain;
        for (QWidget* w = page->nextInFocusChain(); w && w != page && chain.size() < 40; w = w->nextInFocusChain())
            if (w->parentWidget() == page && w->focusPolicy() != Qt::NoFocus)
                chain << w->objectName();
        QCOMPARE(chain, (QStringList{QStringLiteral("i_code"), QStringLiteral("i_note"), QStringLiteral("o_code"), QStringLiteral("o_note")}));

        QVERIFY(p.control(QStringLiteral("i_code"))->keyfield);
        auto* other_code = p.control<nelvcombobox>(QStringLiteral("o_code"));
        QCOMPARE(other_code->alias, QStringLiteral("w_other"));
        QVERIFY(!other_code->keyfield);
        QCOMPARE(other_code->minimumContentsLength(), 6);
        QCOMPARE(p.control(QStringLiteral("o_note"))->control_source, QStringLiteral("w_other.note"));
    }

    // Blocks side by side share the grid's rows, each in the columns after the one before (a
    // cell's own place counted in its block), and the focus goes down the first block before
    // it goes to the next; the stretches and spacing given on the blocks are the grid's.
    void blocks_share_rows_and_keep_their_order()
    {
        page_form p;
        using namespace forms;
        QWidget* page = p.build.page(QStringLiteral("Page1"),
                                     blocks({grid({{label(QStringLiteral("code")), forms::text(QStringLiteral("code"))},
                                                   {label(QStringLiteral("name")), forms::text(QStringLiteral("name"))}}),
                                             grid({{label(QStringLiteral("note")), forms::text(QStringLiteral("note"))},
                                                   {forms::count(QStringLiteral("bed")).at(1, 1)}})})
                                         .column_stretch({0, 1, 0, 1})
                                         .spacing(6, 3));
        QStringList chain;
        for (QWidget* w = page->nextInFocusChain(); w && w != page && chain.size() < 40; w = w->nextInFocusChain())
            if (w->parentWidget() == page && w->focusPolicy() != Qt::NoFocus)
                chain << w->objectName();
        QCOMPARE(chain, (QStringList{QStringLiteral("i_code"), QStringLiteral("i_name"), QStringLiteral("i_note"), QStringLiteral("i_bed")}));
        auto* g = qobject_cast<QGridLayout*>(page->layout());
        QVERIFY(g);
        auto place = [&](const char* name) {
            int r = -1, c = -1, rows = 0, columns = 0;
            g->getItemPosition(g->indexOf(page->findChild<QWidget*>(QString::fromLatin1(name))), &r, &c, &rows, &columns);
            return QPoint(c, r);
        };
        QCOMPARE(place("i_name"), QPoint(1, 1));
        QCOMPARE(place("i_note"), QPoint(3, 0));
        QCOMPARE(place("i_bed"), QPoint(3, 1));
        QCOMPARE(g->columnStretch(3), 1);
        QCOMPARE(g->horizontalSpacing(), 6);
        QCOMPARE(g->verticalSpacing(), 3);
    }

    // An input of another table writes that table's field, never the builder's row, although
    // that row has a key field of its name; a grid cell's alignment places an input as it
    // places a made control.
    void another_tables_input_writes_there_and_a_cell_aligns_it()
    {
        page_form p;
        const QString other = QStringLiteral("w_other");
        p.f.session().create_work(other, db::table_def::parse(QStringLiteral("table w_other\nfield code C 4\n"), QStringLiteral("hqvar"))).append();
        p.f.session().select(work);
        QWidget* page = p.build.page(QStringLiteral("Page1"),
                                     forms::grid({{forms::label(QStringLiteral("code")),
                                                   forms::text(QStringLiteral("code")).in(other).named(QStringLiteral("o_code")),
                                                   forms::check(QStringLiteral("note")).unbound().align(Qt::AlignHCenter)}}));
        forms::form_control* code = p.control(QStringLiteral("o_code"));
        QVERIFY(code);
        code->apply_edit_state(true, false);
        QVERIFY(forms::enter(*code));
        forms::set(*code, xbase::value(QStringLiteral("A1")));
        QVERIFY(forms::confirm(*code));
        QCOMPARE(p.f.cursor(other)->text(QStringLiteral("code")).trimmed(), QStringLiteral("A1"));
        QCOMPARE(p.row().text(QStringLiteral("code")).trimmed(), QString());

        auto* g = qobject_cast<QGridLayout*>(page->layout());
        QVERIFY(g);
        QCOMPARE(g->itemAtPosition(0, 2)->alignment(), Qt::Alignment(Qt::AlignHCenter));
    }

    // A page over a head and the current row of a child table, laid out as two blocks of one
    // grid: the second block goes back to the first row, so the blocks share the grid's rows
    // while the left one's inputs come first in the focus chain; a count of the child is
    // bound there; hidden keys take the lengths of another tag than the builder's.
    void two_blocks_of_one_grid()
    {
        page_form p;
        const QString child = QStringLiteral("w_child");
        p.f.session()
            .create_work(child, db::table_def::parse(QStringLiteral("table w_child\nfield code C 4\nfield bed N 2 0\n"), QStringLiteral("hqvar")))
            .append();
        p.f.session().select(work);
        using namespace forms;
        QWidget* page = p.build.page(
            QStringLiteral("Page1"),
            stack({keys({QStringLiteral("org"), QStringLiteral("firm"), QStringLiteral("name")}).key_tag(QStringLiteral("byname")),
                   grid({{text(QStringLiteral("code")), text(QStringLiteral("day"))},
                         {text(QStringLiteral("note"))},
                         {text(QStringLiteral("code")).in(child).named(QStringLiteral("i_child")).at(0, 2)},
                         {count(QStringLiteral("bed")).in(child).at(1, 2)}})}));
        auto* g = page->findChild<QGridLayout*>();
        QVERIFY(g);
        auto at = [&](const char* name) {
            int r = -1, c = -1, rows = 0, columns = 0;
            g->getItemPosition(g->indexOf(p.f.findChild<QWidget*>(QString::fromLatin1(name))), &r, &c, &rows, &columns);
            return QPoint(c, r);
        };
        QCOMPARE(at("i_day"), QPoint(1, 0));
        QCOMPARE(at("i_note"), QPoint(0, 1));
        QCOMPARE(at("i_child"), QPoint(2, 0));
        QCOMPARE(at("i_bed"), QPoint(2, 1));
        QStringList chain;
        for (QWidget* w = page->nextInFocusChain(); w && w != page && chain.size() < 40; w = w->nextInFocusChain())
            if (w->parentWidget() == page && w->isVisibleTo(page))
                chain << w->objectName();
        QCOMPARE(chain, (QStringList{QStringLiteral("i_code"), QStringLiteral("i_day"), QStringLiteral("i_note"), QStringLiteral("i_child"),
                                     QStringLiteral("i_bed")}));
        // the hidden keys are the parts of tag byname: name is one, as long as its field
        forms::form_control* name = p.control(QStringLiteral("i_name"));
        QVERIFY(name && name->keyfield);
        QCOMPARE(name->keylength, 40);
        QVERIFY(!name->widget()->isVisibleTo(page));
        auto* beds = p.control<forms::count_spinner>(QStringLiteral("i_bed"));
        QVERIFY(beds);
        p.f.refresh_form();
        beds->stepBy(2);
        QCOMPARE(p.f.cursor(child)->number(QStringLiteral("bed")), xbase::decimal(2));
        QVERIFY(p.row().number(QStringLiteral("bed")).is_zero());
    }

    // The count box: zero shown empty or as 0, a spin step taken at once, a step the page
    // refuses set back; while a step is confirmed the page sees its steps, for a typed value 0.
    void count_box_takes_steps_at_once()
    {
        page_form p;
        bool take = true;
        p.build.page(QStringLiteral("Page1"),
                     forms::column({forms::count(QStringLiteral("bed")).top(5), forms::count(QStringLiteral("code")).blank_zero(false).unbound()}));
        auto* beds = p.control<forms::count_spinner>(QStringLiteral("i_bed"));
        auto* shown = p.control<forms::count_spinner>(QStringLiteral("i_code"));
        QVERIFY(beds && shown);
        p.f.refresh_form();
        QCOMPARE(beds->text().trimmed(), QString());
        QCOMPARE(shown->text(), QStringLiteral("0"));
        QCOMPARE(beds->maximum(), 5.0);
        beds->stepBy(2);
        QCOMPARE(p.row().number(QStringLiteral("bed")), xbase::decimal(2));
        std::vector<int> steps;
        forms::count_spinner* spun = nullptr;
        forms::count_spinner refusing(QStringLiteral("i_beds"), &p.f, work + QStringLiteral(".bed"), [&] {
            steps.push_back(spun->stepping());
            return take;
        });
        spun = &refusing;
        refusing.refresh();
        take = false;
        refusing.stepBy(1);
        QCOMPARE(p.row().number(QStringLiteral("bed")), xbase::decimal(2));
        QCOMPARE(refusing.value().number(), xbase::decimal(2));
        take = true;
        refusing.stepBy(-1);
        forms::set(refusing, xbase::value(xbase::decimal(4)));
        QVERIFY(forms::confirm(refusing));
        QCOMPARE(p.row().number(QStringLiteral("bed")), xbase::decimal(4));
        QCOMPARE(steps, (std::vector<int>{1, -1, 0}));
        QCOMPARE(refusing.stepping(), 0);
    }

    // A table of columns makes each as add_column would, in its order: bound to the field, the
    // tagged ones ordering the list from their header, the typed search's capitals and dates
    // where the table says so; the stamps follow.
    void list_columns_from_one_table()
    {
        page_form p;
        auto* grid = new nelvgrid(QStringLiteral("NelvGrid1"), work, &p.f);
        p.build.set_grid(grid);
        p.build.add_columns({{"code", "lkey"}, {.field = "name", .tag = "byname", .upper = true}, {.field = "day", .ctod = true}, {"note"}});
        p.build.add_stamp_columns();
        struct expected {
            const char* field;
            const char* tag;
            bool upper, ctod;
        };
        const expected want[] = {{"code", "lkey", false, false}, {"name", "byname", true, false}, {"day", "", false, true},
                                 {"note", "", false, false},    {"user", "", false, false},     {"cdate", "", false, false},
                                 {"wdate", "", false, false}};
        for (int i = 0; i < int(std::size(want)); ++i) {
            const nelvingrid* c = grid->cell(i);
            QVERIFY(c);
            const expected& e = want[i];
            QCOMPARE(c->control_source, work + u'.' + QString::fromLatin1(e.field));
            QCOMPARE(c->cOrderTag, QString::fromLatin1(e.tag));
            QCOMPARE(c->lInGridActive, *e.tag != 0);
            QCOMPARE(c->upper, e.upper);
            QCOMPARE(c->ctod, e.ctod);
        }
        QVERIFY(!grid->cell(int(std::size(want))));
    }
};

QTEST_MAIN(test_form_builder)
#include "test_form_builder.moc"
