// The ready-made controls of stay grids and forms on a small reservation fixture: the
// check-in state cells chosen per row (web check-in included), their clicks, the coloured
// bar, the meeting-room slot cell, the quantity and board cells, the second button row, the
// cash-desk display and the key card's zone tick box.
#include <QtTest>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/forms/cell_column.h"
#include "framework/forms/checkio_cells.h"
#include "framework/forms/croomchild.h"
#include "framework/forms/d_pos.h"
#include "framework/forms/gridbar.h"
#include "framework/forms/i_checkweb.h"
#include "framework/forms/i_quantity.h"
#include "framework/forms/i_type.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/rbuttons.h"
#include "framework/forms/s_card_zonebox.h"
#include "framework/forms/state_cell.h"
#include "platform/db/cursor.h"
#include "sample_form.h"

namespace {

// Extends the shared forms schema with the three tables these tests read: the stay segments
// t_path, the slot table w_croomres, and the key card table, which is parsed from its real
// definition file.
std::shared_ptr<db::schema> stay_schema()
{
    auto s = fixture::forms_schema();
    // STR pads the position to three characters, so lkey sorts the segments of one reservation by
    // number. With positions 1 to 4, grid row n therefore shows position n + 1, which the tests
    // below rely on.
    s->add(db::table_def::parse(QStringLiteral("table t_path\n"
                                               "field org C 3\nfield firm C 3\nfield ident C 17\nfield position N 3 0\n"
                                               "field checkio C 1\nfield quantity N 3 0\nfield type C 2\n"
                                               "tag lkey = org+firm+ident+STR(position,3,0)\n"),
                                QStringLiteral("hqvar")));
    QString slot_table = QStringLiteral("table w_croomres\nfield croom C 9\n");
    // The section number is padded to two digits and the ident number is not: i = 7 gives
    // section07 and ident7. The slot cell test uses both spellings.
    for (int i = 1; i <= 24; ++i)
        slot_table += QStringLiteral("field section%1 C 20\nfield ident%2 C 17\n").arg(i, 2, 10, QLatin1Char('0')).arg(i);
    s->add(db::table_def::parse(slot_table, QStringLiteral("hqvar")));
    QFile card(QStringLiteral(HQ_SCHEMA_DIR "/hqvar/s_card.tbl"));
    // QVERIFY returns without a value on failure, so it cannot be used in a function that returns
    // a schema. qFatal ends the whole run instead, before a test could go on without the key card
    // table.
    if (!card.open(QIODevice::ReadOnly))
        qFatal("s_card.tbl missing");
    s->add(db::table_def::parse(QString::fromUtf8(card.readAll()), QStringLiteral("hqvar")));
    return s;
}

// One reservation of four stay segments: expected, web check-in, checked in, checked out.
struct reservation : fixture::installation {
    reservation() : fixture::installation({}, stay_schema())
    {
        // The installation is handed to the form class here, before any form exists; tests that
        // build a form declare the reservation first for that reason.
        nelvform::set_installation(inst);
        // The index gives the position: " " is on position 1, "0" on 2, "1" on 3 and "8" on 4.
        const char* states[] = {" ", "0", "1", "8"};
        for (int i = 0; i < 4; ++i)
            row(QStringLiteral("t_path"), {{"org", QStringLiteral("001")}, {"firm", QStringLiteral("001")},
                                           {"ident", QStringLiteral("R1")}, {"position", xbase::value(xbase::decimal(i + 1))},
                                           {"checkio", QString::fromLatin1(states[i])}});
    }
};

// A shown form with the path grid over the four segments. Member order matters: fx comes before f,
// so the installation exists before the form is built and outlives it. The grid is a child of the
// form and is deleted with it, so the raw pointers are valid only as long as this struct.
struct path_form {
    reservation fx;
    nelvform f{QStringLiteral("s_reser")};
    nelvgridbase* grid;
    forms::cell_column* states;
    path_form(forms::checkio_grid kind)
    {
        f.lorgfirm = false;
        f.open_table(QStringLiteral("t_path"), {}, QStringLiteral("lkey"));
        auto* layout = new QVBoxLayout(&f);
        grid = new nelvgridbase(QStringLiteral("grdpath"), QStringLiteral("t_path"), &f);
        grid->add(QStringLiteral("Column1"), QStringLiteral("t_path.position"), 40).header = QStringLiteral("*no");
        states = &grid->add_column<forms::cell_column>(QStringLiteral("Column2"), QStringLiteral("t_path.checkio"), 28);
        states->header = QStringLiteral("*no");
        forms::add_checkio_cells(*states, kind);
        layout->addWidget(grid);
        f.resize(300, 200);
        f.start();
        f.show();
    }
    // Asks the column afresh on each call, so a changed checkio value shows up in the name without
    // any refresh by the test.
    QString cell_of(int row) const { return states->current_control(row)->name(); }
    db::cursor& path() { return *f.cursor(QStringLiteral("t_path")); }
    // An item view takes its mouse events on the viewport, and visualRect gives viewport
    // coordinates, so the click goes there and not to the grid itself. The row must be laid out
    // and visible, which is why the constructor sizes and shows the form.
    void click_row(int row)
    {
        const QRect r = grid->visualRect(grid->model()->index(row, states->column()));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
};

}  // namespace

// Each test builds its own fixture, so no rows pass from one to the next. What does outlive a
// fixture is the global framework state, reset in init(), and the static hooks of croomchild,
// which the test that sets them empties itself.
class test_stay_cells : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row, so desks,
    // language or autostart flags set by one case do not reach the next.
    void init() { framework::g() = {}; }

    void checkio_cell_per_grid_data()
    {
        // The enum travels as an int, which needs no metatype registration, and is cast back in
        // the test. The expected cells are one string in the order of the states listed beside the
        // next column.
        QTest::addColumn<int>("grid");
        QTest::addColumn<QString>("cells");   // for " ", "0", "1", "8", "2", "3"
        using g = forms::checkio_grid;
        // The grids differ in the last two states. For "2" and "3" arrivals gives i_checkno and
        // i_check, departures gives i_checkno twice, and the path grids give i_check twice. Only
        // the read-only path grid swaps the other cells for their _d forms, and its blank state
        // still uses plain i_check.
        QTest::newRow("arrivals") << int(g::arrivals) << "i_check i_checkweb i_checkin i_checkout i_checkno i_check";
        QTest::newRow("departures") << int(g::departures) << "i_check i_checkweb i_checkin i_checkout i_checkno i_checkno";
        QTest::newRow("in house") << int(g::in_house) << "i_check i_checkweb i_checkin i_checkout i_checkno i_check";
        QTest::newRow("path") << int(g::path) << "i_check i_checkweb i_checkin i_checkout i_check i_check";
        QTest::newRow("path, read-only")
            << int(g::path_read_only) << "i_check i_checkweb_d i_checkin_d i_checkout_d i_check i_check";
    }
    void checkio_cell_per_grid()
    {
        QFETCH(int, grid);
        QFETCH(QString, cells);
        QStringList got;
        // The order of the states must match the order of the names in the data rows, because only
        // the joined string is compared.
        for (const char* s : {" ", "0", "1", "8", "2", "3"})
            got << forms::checkio_cell(forms::checkio_grid(grid), QString::fromLatin1(s));
        QCOMPARE(got.join(u' '), cells);
    }

    void the_pictures_tell_the_states_apart()
    {
        // No picture files beside the test program: the drawn ones stand in, all different.
        QSet<QByteArray> seen;
        for (const char* n : {"checkin", "checkout", "checkno", "checkin_d", "checkout_d", "checkweb", "checkweb_d"}) {
            const QImage img = forms::state_cell::picture_for(QStringLiteral("icons\\%1.png").arg(QLatin1String(n))).toImage();
            QVERIFY(!img.isNull());
            // The byte array copies the pixels, as the image is gone after each pass. Two equal
            // pictures would collapse into one set entry and leave fewer than seven.
            seen.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()), int(img.sizeInBytes())));
        }
        QCOMPARE(seen.size(), 7);
        i_checkweb web;
        QVERIFY(web.picture());
        QCOMPARE(web.picture()->objectName(), QStringLiteral("checkweb"));
    }

    // The column chooses per row and again at every redraw; a click reaches the editable cell's
    // click on the row's record, and a read-only cell takes none.
    void path_grid_cells_follow_the_rows()
    {
        path_form p(forms::checkio_grid::path);
        QCOMPARE((QStringList{p.cell_of(0), p.cell_of(1), p.cell_of(2), p.cell_of(3)}),
                 (QStringList{"i_check", "i_checkweb", "i_checkin", "i_checkout"}));
        QString clicked_on;
        // The lookup returns the general control type. The cast is unchecked and holds because the
        // check-in cells are state cells.
        auto* web = static_cast<forms::state_cell*>(p.states->cell(QStringLiteral("i_checkweb")));
        // The handler reads the position through the form's cursor, not from the click. Getting
        // "2" for a click on row index 1 thus proves that the grid moved the record before the
        // cell reported the click.
        QObject::connect(web, &forms::state_cell::clicked, &p.f, [&] {
            clicked_on = QString::number(p.path().get(QStringLiteral("position")).number().to_int());
            // what the path grid's menu does: the chosen state into the row
            p.path().replace(QStringLiteral("checkio"), xbase::value(QStringLiteral("1")));
        });
        p.click_row(1);
        QCOMPARE(clicked_on, QStringLiteral("2"));
        QCOMPARE(p.cell_of(1), QStringLiteral("i_checkin"));   // nothing kept in the cell
        QCOMPARE(p.grid->grab().isNull(), false);               // the cells draw
    }

    void read_only_path_grid_takes_no_clicks()
    {
        path_form p(forms::checkio_grid::path_read_only);
        QCOMPARE(p.cell_of(1), QStringLiteral("i_checkweb_d"));
        int clicks = 0;
        for (forms::form_control* c : p.states->cells())
            QObject::connect(static_cast<forms::state_cell*>(c), &forms::state_cell::clicked, &p.f, [&] { ++clicks; });
        // Clicks rows 1 to 3, the web check-in, checked-in and checked-out segments, whose cells
        // are all the read-only kind.
        for (int row = 1; row < 4; ++row)   // the first row is the blank state
            p.click_row(row);
        QCOMPARE(clicks, 0);
        // The clicks still move the record: after the last one the cursor stands on position 4,
        // whose state is "8". Only the cells' own signal stays silent.
        QCOMPARE(p.path().text(QStringLiteral("checkio")), QStringLiteral("8"));
    }

    void coloured_bars_in_one_column()
    {
        path_form p(forms::checkio_grid::path);
        auto& bars = p.grid->add_column<forms::cell_column>(QStringLiteral("Column3"), QStringLiteral("t_path.position"), 30);
        // Bars g0 to g20 get hues in steps of 12, so g20 has hue 240, the colour checked below.
        for (int i = 0; i <= 20; ++i)
            bars.add_cell<gridbar>(QStringLiteral("g%1").arg(i), nullptr, QColor::fromHsv(i * 12, 200, 220));
        // Maps the position to a bar name: position 1 gives g5 and position 4 gives g20. The
        // result must name a cell that was added, so positions above 4 would fall outside the
        // range built here.
        bars.dynamic_current_control = [](const xbase::value& v) {
            return QStringLiteral("g%1").arg(v.number().to_int() * 5);
        };
        QCOMPARE(bars.current_control(0)->name(), QStringLiteral("g5"));
        QCOMPARE(bars.current_control(3)->name(), QStringLiteral("g20"));
        auto* bar = static_cast<gridbar*>(bars.current_control(3));
        QCOMPARE(bar->color(), QColor::fromHsv(240, 200, 220));
        // grab() renders the bar and delivers a resize that is still pending, so the shape's
        // geometry is up to date when it is compared.
        bar->resize(30, 12);
        (void)bar->grab();   // as drawn into a row
        QCOMPARE(bar->Shape1->geometry(), QRect(0, 0, 30, 12));
    }

    void slot_cell_opens_only_reservations()
    {
        reservation fx;
        nelvform f(QStringLiteral("s_croom"));
        f.lorgfirm = false;
        db::cursor& w = f.open_table(QStringLiteral("w_croomres"));
        // One record covers all three cases: slot 7 holds a reservation, slot 8 the mark "S", and
        // slot 9 stays blank because nothing is written to ident9.
        w.append();
        w.replace(QStringLiteral("ident7"), xbase::value(QStringLiteral("R1")));
        w.replace(QStringLiteral("ident8"), xbase::value(QStringLiteral("S")));
        auto* grid = new nelvgridbase(QStringLiteral("grdcroom"), QStringLiteral("w_croomres"), &f);
        auto& seven = grid->add_column<croomchild>(QStringLiteral("Column7"), QStringLiteral("\"\"+w_croomres.section07"));
        auto& eight = grid->add_column<croomchild>(QStringLiteral("Column8"), QStringLiteral("\"\"+w_croomres.section08"));
        auto& nine = grid->add_column<croomchild>(QStringLiteral("Column9"), QStringLiteral("\"\"+w_croomres.section09"));
        f.start();
        QCOMPARE((QList<int>{seven.slot(), eight.slot(), nine.slot()}), (QList<int>{7, 8, 9}));
        QStringList opened;
        // This setting arrives as the first argument of open_reservation, hence the expected entry
        // "B:R1".
        framework::g().inst.g_reseredit = QStringLiteral("B");
        croomchild::open_reservation = [&](const QString& how, nelvform&, const QString& id) { opened << how + u':' + id; };
        croomchild::reservation_menu = [&](nelvform&, const QString& id) { opened << QStringLiteral("menu:") + id; };
        QVERIFY(seven.click());
        QVERIFY(seven.right_click());
        QVERIFY(!eight.click());        // taken through a linked room
        QVERIFY(!eight.right_click());
        QVERIFY(!nine.click());         // free
        QCOMPARE(opened, (QStringList{"B:R1", "menu:R1"}));
        // The hooks are static and capture the local list by reference, so they must not stay set
        // once this function has ended.
        croomchild::open_reservation = {};
        croomchild::reservation_menu = {};
    }

    void quantity_widens_its_column_while_in_it()
    {
        path_form p(forms::checkio_grid::path);
        auto& column = p.grid->add(QStringLiteral("Column4"), QStringLiteral("t_path.quantity"), 50);
        column.header = QStringLiteral("*no");
        // The control lives on the stack but has the form as parent. Declared after p, it is
        // destroyed first and leaves the parent's child list; in the reverse order the form would
        // try to delete a stack object. The other stack controls below follow the same order.
        i_quantity q(&p.f, &column);
        q.show();
        QCOMPARE(q.minimum(), 0.0);
        QCOMPARE(q.maximum(), 999.0);
        // Without a control source the box is not bound to the quantity field, even though it sits
        // in that field's column.
        QVERIFY(q.control_source.isEmpty());
        QVERIFY(forms::enter(q));
        QCOMPARE(column.width, 90);
        QCOMPARE(p.grid->columnWidth(column.column()), 90);
        // Guards the remembered width as well as the shown one. Had the second call stored 90 as
        // the width to return to, leaving the box would not bring the column back to 50.
        q.got_focus();                  // a second focus does not widen twice
        QCOMPARE(column.width, 90);
        QVERIFY(forms::confirm(q));
        QCOMPARE(column.width, 50);
        QCOMPARE(p.grid->columnWidth(column.column()), 50);
    }

    void board_type_writes_nothing_itself()
    {
        reservation fx;
        fx.code(QStringLiteral("type"), QStringLiteral("HB"));
        fx.code(QStringLiteral("type"), QStringLiteral("FB"));
        nelvform f(QStringLiteral("s_reser"));
        f.lorgfirm = false;
        // The table is opened under another alias, and the control must take that alias from its
        // column, not assume the table name.
        db::cursor& path = f.open_table(QStringLiteral("t_path"), QStringLiteral("s_reser_bo"), QStringLiteral("lkey"));
        path.go_top();
        auto* grid = new nelvgridbase(QStringLiteral("grdboard"), QStringLiteral("s_reser_bo"), &f);
        auto& column = grid->add(QStringLiteral("Column1"), QStringLiteral("s_reser_bo.type"), 60);
        // The web check-in rows stand out in yellow, in a narrow font.
        column.dynamic_back_color = [&] {
            // An invalid QColor means that the column has no colour for this row, and the box then
            // keeps its own palette.
            return path.text(QStringLiteral("checkio")) == QLatin1String("0") ? QColor(Qt::yellow) : QColor();
        };
        column.dynamic_font_name = [] { return QStringLiteral("DejaVu Sans Condensed"); };
        i_type t(&f, &column);
        QCOMPARE(t.alias, QStringLiteral("s_reser_bo"));
        f.start();
        f.show();
        const QColor before = t.palette().color(QPalette::Base);
        QVERIFY(forms::enter(t));             // an expected row: the column gives no colour
        QCOMPARE(t.palette().color(QPalette::Base), before);
        QCOMPARE(t.font().family(), QStringLiteral("DejaVu Sans Condensed"));
        // Moves to position 2, whose state is "0". Entering again makes the box ask the column
        // anew, so the colour follows the current record.
        path.skip(1);                          // the web check-in row
        QVERIFY(forms::enter(t));
        QCOMPARE(t.palette().color(QPalette::Base), QColor(Qt::yellow));
        path.go_top();
        t.refresh();
        QVERIFY(t.codes().contains(QStringLiteral("HB")));
        forms::set(t, xbase::value(QStringLiteral("HB")));
        QVERIFY(t.valid());
        QVERIFY(t.newvalue);
        // The choice is accepted and flagged in newvalue, yet the field is still blank: storing it
        // is left to whoever reads the flag.
        QCOMPARE(path.text(QStringLiteral("type")).trimmed(), QString());
    }

    // The second button row copies the bar whenever the bar refreshes, and its clicks are the
    // bar's.
    void second_button_row_follows_the_bar()
    {
        fixture::forms_installation fx;
        fx.row(QStringLiteral("s_firm"), {{"org", QStringLiteral("001")}, {"firm", QStringLiteral("001")}});
        fx.row(QStringLiteral("t_room"), {{"org", QStringLiteral("001")}, {"firm", QStringLiteral("001")},
                                          {"room", QStringLiteral("101")}});
        // The button captions come from these label rows, so the texts compared below depend on
        // them.
        for (const auto& [name, text] : std::initializer_list<std::pair<QString, QString>>{
                 {"cmdadd", "Add"}, {"cmdsave", "Save"}, {"cmdedit", "Edit"}, {"cmdrev", "Undo"}, {"cmdexit", "Exit"}})
            fx.label(QStringLiteral("BC"), {}, {}, name, text);
        framework::g().inst.g_org = QStringLiteral("001");
        framework::g().inst.g_firm = QStringLiteral("001");
        framework::g().run.g_autostart = true;
        fixture::sample_form f;
        auto* row = new rbuttons(f.record);
        f.record->layout()->addWidget(row);
        f.start();
        f.refresh_form();
        QCOMPARE(row->b2->text(), QStringLiteral("Edit"));
        QCOMPARE(row->b3->text(), QStringLiteral("Exit"));
        QVERIFY(!row->b1->isEnabled());            // save only in edit mode
        QCOMPARE(row->b1->text(), QStringLiteral("Save"));
        QVERIFY(row->b3->isEnabled());

        QTest::mouseClick(row->b2, Qt::LeftButton);
        QVERIFY(f.bar->editmode());
        QVERIFY(row->b1->isEnabled());
        QCOMPARE(row->b2->text(), QStringLiteral("Undo"));
        QVERIFY(!row->b3->isEnabled());            // no exit while editing

        // No focus change happens here to move the text into the field, so the test calls
        // write_source() itself before Save is clicked.
        f.i_descript->set_value(xbase::value(QStringLiteral("Garden room")));
        f.i_descript->write_source();
        QTest::mouseClick(row->b1, Qt::LeftButton);
        QVERIFY(!f.bar->editmode());
        QCOMPARE(row->b2->text(), QStringLiteral("Edit"));
        QVERIFY(!row->b1->isEnabled());
        // A second cursor under its own alias reads the table, so the check does not go through
        // the form's cursor.
        db::cursor& room = fx.s->open(QStringLiteral("t_room"), QStringLiteral("check"));
        room.go_top();
        QCOMPARE(room.text(QStringLiteral("descript")).trimmed(), QStringLiteral("Garden room"));
    }

    void cash_desk_display_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tip");
        // The code is the workstation in 1-3, a blank, and the user's desk in 5-7; a code for the
        // user alone starts with four blanks. The rows drop one candidate at a time and so fix the
        // order: both, workstation, user, then "***". In the last row desk 004 exists but matches
        // neither number.
        QTest::newRow("workstation and user desk") << QStringList{"003 007", "003", "    007"} << "A01" << "Desk 003 007";
        QTest::newRow("workstation") << QStringList{"003", "    007"} << "A02" << "Desk 003";
        QTest::newRow("user desk") << QStringList{"    007"} << "A03" << "Desk     007";
        QTest::newRow("none") << QStringList{"004"} << "***" << "";
    }
    void cash_desk_display()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, shown);
        QFETCH(QString, tip);
        fixture::forms_installation fx;
        // The control: the desk number in 1-3, its name from 9 on.
        const QMap<QString, QString> number{{"003 007", "A01"}, {"003", "A02"}, {"    007", "A03"}, {"004", "A04"}};
        // Three characters of number, five blanks and then "Desk " put the name at position 9, as
        // the control expects. For "    007" the tip therefore has five blanks in a row.
        for (const QString& c : codes)
            fx.code(QStringLiteral("pos"), c, number[c] + QStringLiteral("     Desk ") + c);
        framework::g().run.g_pos = QStringLiteral("003");
        framework::g().user.g_userpos = QStringLiteral("007");
        nelvform f(QStringLiteral("s_pos"));
        f.lorgfirm = false;
        d_pos box(&f);
        QVERIFY(box.noautowidth);
        f.start();
        box.refresh();
        QCOMPARE(box.text(), shown);
        QCOMPARE(box.toolTip(), tip);
        // The control also publishes the shown desk as a property of its form.
        QCOMPARE(f.property("formpos").toString(), shown);
    }

    void zone_box_changes_only_open_cards()
    {
        reservation fx;
        const auto card = [&](const QString& counter, const xbase::value& issued) {
            fx.row(QStringLiteral("s_card"), {{"org", QStringLiteral("001")}, {"firm", QStringLiteral("001")},
                                              {"ident", QStringLiteral("R1")}, {"counter", counter}, {"issued", issued}});
        };
        // An empty issue time makes card 1 an open card, while card 2 has been issued. The
        // counters are right-aligned to one width so that they sort as numbers.
        card(QStringLiteral("         1"), xbase::value(xbase::datetime()));
        card(QStringLiteral("         2"), xbase::value(xbase::datetime::from_parts(xbase::date::from_ymd(2026, 3, 10), 15, 0)));
        nelvform f(QStringLiteral("s_card"));
        f.lorgfirm = false;
        db::cursor& c = f.open_table(QStringLiteral("s_card"), {}, QStringLiteral("lkey"));
        s_card_zonebox zone(QStringLiteral("i_zone3"), &f, QStringLiteral("s_card.zone3"));
        f.start();
        // Reads zone3 of the nth card, counted from 1, through a cursor of its own. The cursor is
        // opened on the first call and reused afterwards, so the row is read again each time to
        // pick up what the form has saved meanwhile.
        const auto stored_zone = [&](int n) {
            db::cursor& check = fx.s->is_open(QStringLiteral("chk")) ? fx.s->at(QStringLiteral("chk"))
                                                                    : fx.s->open(QStringLiteral("s_card"), QStringLiteral("chk"));
            check.set_order(QStringLiteral("lkey"));
            check.go_top();
            check.skip(n - 1);
            check.refresh_row();
            return check.get(QStringLiteral("zone3")).logical();
        };
        // Runs the steps of a user's tick and returns false if the box refuses entry or refuses
        // the new value. The refresh comes first, so the toggle starts from the current record's
        // value.
        const auto tick = [&] {
            zone.refresh();
            if (!forms::enter(zone))
                return false;
            forms::set(zone, xbase::value(!zone.isChecked()));
            return forms::confirm(zone);
        };

        c.go_top();
        QVERIFY(!tick());                          // the form does not allow editing
        QVERIFY(!zone.isChecked());
        f.setProperty("allow_edit", true);
        QVERIFY(tick());                           // open card: saved at once
        QVERIFY(stored_zone(1));
        // No pending row is left, so the tick did not wait for a later save of the form.
        QVERIFY(c.pending_rows().empty());
        c.skip(1);                                 // an issued card cannot be changed
        QVERIFY(!tick());
        QVERIFY(!zone.isChecked());
        QVERIFY(!stored_zone(2));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(test_stay_cells)
#include "test_stay_cells.moc"
