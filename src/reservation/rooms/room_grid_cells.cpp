/*
 * Turns mouse actions on the room grid's cells into changes of the work row w_roomres and hands
 * them on to the grid's engine. A click handler and an event filter first move the model to the
 * row pointed at, because the commands and editors work on the current row. Count cells choose a
 * group, then run the grid's cmdin or cmdout. Text and code cells get a small box over the cell,
 * whose cell_editor writes back at most once when it closes; writetable then stores the row.
 * Helpers without state map columns to groups and build the tooltip texts.
 */
#include "reservation/rooms/room_grid_cells.h"

#include <memory>

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QHelpEvent>
#include <QIntValidator>
#include <QMouseEvent>
#include <QToolTip>

#include "engines/availability/room_availability.h"
#include "engines/common/code_control.h"
#include "engines/common/code_slots.h"
#include "framework/forms/edit_menu.h"
#include "framework/forms/nelvform.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/rooms/s_reser_room.h"

namespace reservation {

namespace {

// Design columns: 4 room, 7 lock, 8 room type used, 10 fill-up beds, 11 beds, 12-17 groups
// 1..6, 22 mix, 23 name, 24 bed numbers, 25 VIP code.
constexpr int room_column = 4, fix_column = 7, type_column = 8, mix_column = 22, name_column = 23, info_column = 24,
              vip_column = 25;

// The codes of a list with their descriptions, as the configuration gives them.
class code_items : public nelv::list_target {
public:
    std::vector<std::pair<QString, QString>> items;  // code, description
    void clear() override { items.clear(); }
    int count() const override { return int(items.size()); }
    void add_item(int item, int column, const QString& text) override
    {
        // Items and columns count from 1. An item beyond the end grows the list first, so a code
        // and its description may arrive in separate calls and in either order.
        if (item > int(items.size()))
            items.resize(size_t(item));
        (column == 1 ? items[size_t(item - 1)].first : items[size_t(item - 1)].second) = text;
    }
};

// The grid's current row, or null without a form, without the cursor or when it stands on no row.
// Editors call it again when they close rather than keep the pointer, as the cursor may have gone
// or moved meanwhile.
db::cursor* work_row(s_reser_room& grid)
{
    nelvform* f = grid.form();
    db::cursor* w = f ? f->session().find(QStringLiteral("w_roomres")) : nullptr;
    return w && w->on_row() ? w : nullptr;
}

// An editor over one cell: Enter or leaving it takes the value (once), Escape drops it.
class cell_editor : public QObject {
public:
    // The box is the parent, so the editor and its event filter go when the box is deleted and no
    // caller has to keep the pointer.
    cell_editor(QWidget* box, std::function<void()> take) : QObject(box), box_(box), take_(std::move(take))
    {
        box->installEventFilter(this);
    }
    void done(bool take)
    {
        if (finished_)
            return;
        // Set before take_ runs: taking the value can move the focus, and hiding the box does too.
        // The FocusOut that follows calls done again, and without the flag the value would be
        // written twice.
        finished_ = true;
        if (take && take_)
            take_();
        box_->hide();
        // Deleted later and not at once, because done is usually reached from the event filter
        // while an event of this very box is still being delivered.
        box_->deleteLater();
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter) {
                done(k != Qt::Key_Escape);
                return true;
            }
        }
        // (a shortcut menu over the box keeps it open)
        if (e->type() == QEvent::FocusOut && !qobject_cast<QComboBox*>(box_)
            && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
            // A line edit is taken when the focus leaves it for another reason than a popup. A
            // combo box is left out of this: it closes on Enter, on Escape or through the
            // activated signal that edit_code connects.
            done(true);
        }
        return false;
    }

private:
    QWidget* box_;
    std::function<void()> take_;
    bool finished_ = false;
};

// The name or the bed numbers of the row, typed over the cell.
QLineEdit* edit_text(s_reser_room& grid, const QModelIndex& at, const QString& field, int width)
{
    // `at` gives nothing but the place of the box; the text is read from the current work row and
    // goes back to the row current when it closes. Callers therefore have to go to the row of `at`
    // first, as both do with go_row. `width` limits the characters typed.
    db::cursor* w = work_row(grid);
    if (!w)
        return nullptr;
    auto* box = new QLineEdit(grid.viewport());
    box->setObjectName(QStringLiteral("i_") + field);
    box->setMaxLength(width);
    box->setText(xbase::rtrim(w->text(field)));
    box->setGeometry(grid.visualRect(at));
    auto* ed = new cell_editor(box, [&grid, box, field] {
        // Row and edit mode are tested again here, since the form may have left edit mode while
        // the box was open; the text is then dropped.
        if (db::cursor* row = work_row(grid); row && grid.editing()) {
            row->replace(field, xbase::value(box->text()));
            grid.engine().writetable();
            grid.viewport()->update();
        }
    });
    Q_UNUSED(ed);
    box->show();
    box->setFocus();
    return box;
}

}  // namespace

QLineEdit* edit_count(s_reser_room& grid, const QModelIndex& at, const QString& typed)
{
    db::cursor* w = work_row(grid);
    if (!w || !grid.editing())
        return nullptr;
    auto* box = new QLineEdit(grid.viewport());
    box->setObjectName(QStringLiteral("i_count"));
    box->setValidator(new QIntValidator(0, 200, box));
    box->setAlignment(Qt::AlignRight);
    // setText does not ask the validator, so a `typed` outside 0 to 200 can stand in the box until
    // it closes.
    box->setText(typed.isEmpty() ? grid.cell_text(at) : typed);
    box->setGeometry(grid.visualRect(at));
    new cell_editor(box, [&grid, box] {
        // The editor's filter takes Enter before the line edit can check it, hence the test here.
        // An empty box or 201 is not acceptable and leaves the count as it was; 0 is acceptable
        // and is passed on as a count.
        if (work_row(grid) && box->hasAcceptableInput())
            grid.set_count(xbase::decimal(box->text().toInt()));
        grid.setFocus();
        grid.viewport()->update();
    });
    box->show();
    box->setFocus();
    // Without a typed start the shown count is selected, so that the first digit replaces it.
    // After a typed "3" nothing is selected and a following "5" makes 35.
    if (typed.isEmpty())
        box->selectAll();
    return box;
}

namespace {

// A code of the VIP list (typed in upper case, or chosen) or of the room types (chosen only).
QComboBox* edit_code(s_reser_room& grid, const QModelIndex& at, bool room_type)
{
    db::cursor* w = work_row(grid);
    nelvform* f = grid.form();
    if (!w || !f)
        return nullptr;
    const QString field = room_type ? QStringLiteral("rtype") : QStringLiteral("vip");
    code_items codes;
    // The list is filled by the configuration under the field's name, "rtype" or "vip", although
    // the type booked is stored in rtypeused and not in rtype.
    f->nelv1.combobox(field, codes);
    auto* box = new QComboBox(grid.viewport());
    box->setObjectName(room_type ? QStringLiteral("i_rtype") : QStringLiteral("i_vip"));
    box->setEditable(!room_type);
    for (const auto& [code, descript] : codes.items)
        box->addItem(room_type ? descript.trimmed() + QStringLiteral("  ") + code.trimmed() : code.trimmed() + QStringLiteral("  ") + descript.trimmed(),
                     code);
    const QString now = room_type ? w->text(QStringLiteral("rtypeused")) : w->text(QStringLiteral("vip"));
    // The untrimmed code is the item's data and findData compares it exactly, so padding counts.
    // Where the row's code is not in the list nothing is selected; for the VIP code the edit text
    // set next still shows it.
    box->setCurrentIndex(box->findData(now));
    if (!room_type)
        box->setEditText(now.trimmed());
    box->setGeometry(grid.visualRect(at).adjusted(0, 0, 160, 0));
    auto* ed = new cell_editor(box, [&grid, box, room_type] {
        db::cursor* row = work_row(grid);
        if (!row || !grid.editing())
            return;
        const int i = box->currentIndex();
        // The item's code is taken only while the text is still that of the item. The VIP box
        // starts with the bare code, say "V1", which differs from an item text such as "V1
        // Regular guest", so Enter without a change gives "V1" again, and a typed "v2" is stored
        // as "V2".
        QString code = i >= 0 && box->itemText(i) == box->currentText() ? box->itemData(i).toString() : box->currentText();
        if (!room_type) {
            row->replace(QStringLiteral("vip"), xbase::value(code.toUpper().left(3)));
            grid.engine().writetable();
        } else {
            choose_room_type(grid, code);
        }
        grid.viewport()->update();
    });
    // A choice from the list closes the editor like Enter. `ed` is the context object, so the
    // connection ends with the box.
    QObject::connect(box, &QComboBox::activated, ed, [ed] { ed->done(true); });
    box->show();
    box->setFocus();
    if (room_type)
        box->showPopup();
    return box;
}

// The right clicks and the tooltips of the grid's cells.
class cell_events : public QObject {
public:
    explicit cell_events(s_reser_room& grid) : QObject(&grid), grid_(grid) {}

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            auto* m = static_cast<QMouseEvent*>(e);
            const QModelIndex at = grid_.indexAt(m->position().toPoint());
            const int group = count_column_group(at.column());
            // Outside the count cells the press is consumed only where edit_menu opened something;
            // otherwise false lets the grid handle it as usual.
            if (group < 0)
                return at.isValid() && grid_.model_().go_row(at.row()) && edit_menu(at, m->globalPosition().toPoint());
            if (!grid_.model_().go_row(at.row()))
                return false;
            grid_.setCurrentIndex(at);
            // The group has to be chosen before cmdout, which releases beds of the group in force.
            // The press is then consumed, so the view does not act on it as well.
            grid_.groupchange(group);
            grid_.cmdout();
            return true;
        }
        if (e->type() == QEvent::ToolTip) {
            auto* h = static_cast<QHelpEvent*>(e);
            const QModelIndex at = grid_.indexAt(h->pos());
            if (at.column() == info_column)
                return bed_numbers_tip(at, h->globalPos());
            if (at.column() != room_column)
                return false;
            const xbase::value room = grid_.model_().value_at(at.row(), room_column);
            const QString tip = room.is_text() ? room_tooltip(room.text(), note(room.text())) : QString();
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(h->globalPos(), tip, grid_.viewport());
            // True also for an empty tip: the tooltip event counts as handled, and the view's own
            // tooltip does not appear in place of the hidden one.
            return true;
        }
        return false;
    }

private:
    // The text-editing menu over a text cell: the cell's own editor where the cell takes
    // typing (the name, the bed numbers, the VIP code), else its text to copy. The locks,
    // the buttons and the list of the type booked have none.
    bool edit_menu(const QModelIndex& at, const QPoint& where)
    {
        const int c = at.column();
        db::cursor* w = work_row(grid_);
        const bool edit = grid_.editing() && w;
        const bool holds = w && w->number(QStringLiteral("beds")).sign() > 0;
        // The type cell is left out only while its list can be opened, that is in edit mode with
        // beds held. Otherwise it falls through to the read-only box, and its text can be copied.
        if (c == fix_column || c == mix_column || (c >= 18 && c <= 21) || c >= 30 || (c == type_column && edit && holds))
            return false;
        grid_.setCurrentIndex(at);
        QWidget* field = nullptr;
        std::unique_ptr<QLineEdit> shown;
        if (edit && (c == name_column || c == info_column)) {
            field = edit_text(grid_, at, c == name_column ? QStringLiteral("match1r") : QStringLiteral("info"),
                              c == name_column ? 57 : 60);
        } else if (edit && holds && c == vip_column) {
            field = edit_code(grid_, at, false);
        } else {
            // This box belongs to the unique_ptr and is gone when the method returns, so it lasts
            // just for the popup015 call. The boxes of edit_text and edit_code stay open after the
            // menu and close through their cell_editor.
            shown = std::make_unique<QLineEdit>(grid_.cell_text(at), grid_.viewport());
            shown->setObjectName(QStringLiteral("cell_text"));
            shown->setReadOnly(true);
            shown->setGeometry(grid_.visualRect(at));
            shown->selectAll();
            shown->show();
            field = shown.get();
        }
        if (field)
            forms::edit_menu::popup015(QStringLiteral(" "), field, where);
        return true;
    }

    // Where the house keeps bed numbers: the free ones of the room under the pointer.
    bool bed_numbers_tip(const QModelIndex& at, const QPoint& where)
    {
        nelvform* f = grid_.form();
        db::cursor* house = f ? f->cursor(QStringLiteral("s_firm")) : nullptr;
        const auto number = [&](const char* field) {
            // The column is found by its field name, so the lookup does not depend on the design
            // order. A value that is not numeric counts as 0.
            const xbase::value v = grid_.model_().value_at(at.row(), grid_.model_().fields().indexOf(QString::fromLatin1(field)));
            return v.is_numeric() ? int(v.number().to_int()) : 0;
        };
        const int beds = number("bed");
        if (!house || house->eof() || !house->text(QStringLiteral("hqinfo")).startsWith(u'Y') || beds <= 0) {
            QToolTip::hideText();
            return true;
        }
        db::cursor* w = f->session().find(QStringLiteral("w_roomres"));
        QString others;
        // infoothers is read from the work cursor and not from the model, so the cursor has to go
        // to the row under the pointer first.
        if (w && grid_.model_().go_row(at.row()))
            others = w->text(QStringLiteral("infoothers"));
        QToolTip::showText(where, free_bed_numbers(others, beds, number("free") > 0 || number("beds") > 0), grid_.viewport());
        return true;
    }

    // The room's note as the room master holds it.
    QString note(const QString& room) const
    {
        nelvform* f = grid_.form();
        if (!f)
            return {};
        return engines::availability::room_availability::note(f->session(), framework::house_key(f->corg, f->cfirm), room);
    }

    s_reser_room& grid_;
};

}  // namespace

void choose_room_type(s_reser_room& grid, const QString& code)
{
    db::cursor* w = work_row(grid);
    nelvform* f = grid.form();
    if (!w || !f || !grid.editing())
        return;
    const QString chosen = xbase::padr(code, 1).left(1);
    // Compared before the row is changed. Choosing the same type again still stores the row, but
    // must not fill the room up or give beds back a second time.
    const bool differs = w->text(QStringLiteral("rtypeused")) != chosen;
    w->replace(QStringLiteral("rtypeused"), xbase::value(chosen));
    w->replace(QStringLiteral("des_rtypeu"), xbase::value(grid.engine().gridchild_descript(QStringLiteral("rtype"), chosen)));
    grid.engine().writetable();
    if (!differs)
        return;
    // the type booked may fill the room up or give its fill-up beds back (its position 85)
    const QString type = chosen == u"*" ? w->text(QStringLiteral("rtype")) : chosen;
    // "*" has no control row of its own, so the rule is that of the room's type: with rtype "3"
    // the control of type 3 decides. A blank or unknown type ends here with the row already
    // stored.
    if (type.trimmed().isEmpty() || !f->nelv1.code(QStringLiteral("rtype"), xbase::value(type)))
        return;
    const QString rule(engines::common::rtype_control(f->nelv1.c_code().text(QStringLiteral("control"))).fill_rule());
    if (rule != u"Y" && rule != u"N")
        return;
    // cmdin and cmdout work for the grid's chosen group, so the fill-up group 10 has to be set
    // before either is called. It is not put back here.
    grid.set_group(10);
    if (rule == u"Y")
        grid.cmdin();
    else
        grid.cmdout();
}

int count_column_group(int column)
{
    if (column == 10)
        return 10;
    // Column 11 gives group 0, the whole path, and columns 12 to 17 give groups 1 to 6. Fill-up is
    // 10 and stands apart from that row of numbers.
    if (column >= 11 && column <= 17)
        return column - 11;
    return -1;
}

QString free_bed_numbers(const QString& others, int beds, bool room_open)
{
    // two-digit numbers blanked for the test of the one-digit ones
    QString single = others;
    for (int i = 0; i + 2 < single.size(); ++i)
        if (single[i] == u'/' && single[i + 1].isDigit() && single[i + 2].isDigit())
            single.replace(i, 3, QStringLiteral("   "));
    QString out;
    for (int n = 1; n <= beds; ++n) {
        if (n < 10) {
            // With others "3#/12" and 12 beds, `single` is "3#   ": 3 is left out here and 12
            // below, which gives "12456789/10/11".
            if (!single.contains(QChar(u'0' + n)))
                out += QChar(u'0' + n);
        } else {
            const QString code = QStringLiteral("/%1").arg(n, 2, 10, QChar(u'0'));
            if (!others.contains(code))
                out += code;
        }
    }
    return out.isEmpty() || !room_open ? QStringLiteral("X") : out;
}

QString room_tooltip(const QString& room, const QString& note)
{
    const QString code = xbase::rtrim(room.left(6));
    QString text = note;
    // Blanks at the end go before the test, so a note of nothing but blanks counts as none and the
    // code stands without a colon.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text.isEmpty() ? code : code + QStringLiteral(": ") + text.left(247);
}

void attach_cell_commands(s_reser_room& grid)
{
    // The filter sits on the viewport because mouse and tooltip events of an item view arrive
    // there, in viewport coordinates, as indexAt expects them. The grid is its parent and deletes
    // it.
    grid.viewport()->installEventFilter(new cell_events(grid));
    QObject::connect(&grid, &QAbstractItemView::clicked, &grid, [&grid](const QModelIndex& at) {
        if (grid.second_click() || !grid.model_().go_row(at.row()))
            return;
        // Count cells come before the test for edit mode, so groupchange is called while the form
        // browses too; whether a bed is booked is then up to cmdin.
        if (const int group = count_column_group(at.column()); group >= 0) {
            grid.groupchange(group);
            grid.cmdin();
            return;
        }
        db::cursor* w = work_row(grid);
        if (!grid.editing() || !w)
            return;
        // the name, bed numbers, VIP code and type booked of a room the path holds beds in
        const bool holds = w->number(QStringLiteral("beds")).sign() > 0;
        if (at.column() == name_column || at.column() == info_column) {
            edit_text(grid, at, at.column() == name_column ? QStringLiteral("match1r") : QStringLiteral("info"),
                      at.column() == name_column ? 57 : 60);
            return;
        }
        // Without beds held, a click on these two cells falls through to the last column test and
        // does nothing.
        if ((at.column() == vip_column || at.column() == type_column) && holds) {
            edit_code(grid, at, at.column() == type_column);
            return;
        }
        if (at.column() != fix_column && at.column() != mix_column)
            return;
        // the tick is the row's; writetable stores it on the booking
        const QString field = at.column() == fix_column ? QStringLiteral("fix") : QStringLiteral("mix");
        w->replace(field, xbase::value(!w->logical(field)));
        grid.engine().writetable();
        grid.viewport()->update();
    });
}

}  // namespace reservation
