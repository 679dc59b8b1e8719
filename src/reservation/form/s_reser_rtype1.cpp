/*
 * Shows and edits the room types of one stay path, a row per type, with figures drawn partly from
 * the path record and partly from the availability engine. The work table holds just the type
 * codes in order; the figures live in rows_, and the view reads them from there by way of type_at.
 * fillgrid rebuilds rows_ and touches the work table only when the set of shown types changes. An
 * entry runs from the delegate to confirm_cell, which puts it in rows_, lets writetable carry it
 * to the path and the stay page's boxes, and refills the grid after a change of number_r. Work
 * rows, rows_ and the per-type vectors must agree on the type number, which is the row's code read
 * as hexadecimal.
 */
#include "reservation/form/s_reser_rtype1.h"

#include <algorithm>

#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include "engines/availability/f_freebeds.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_run.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/data_stamp.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/form/stay_page.h"

using xbase::decimal;

namespace reservation {

namespace {

const QString k_work = QStringLiteral("w_rtyperes");

// Column fields in their order.
const char* const k_fields[] = {"des_rtype", "number_r", "booked_r", "free_r", "quota_r", "nbrt", "info"};


// Gives one character for each type from 1 to 15, so 9 is "9" and 10 is "A". The walk in
// write_rows compares these codes as text and relies on their order being that of the numbers.
QString hex_code(int n) { return QString::number(n, 16).toUpper(); }

// A work table that saves every change at once keeps the changes while this lives and
// saves them together at done(): one write transaction for the fill in place of one a
// cell. The table saves at once again afterwards; changes a failed walk left are dropped.
class row_writes {
public:
    explicit row_writes(db::cursor& w) : w_(w)
    {
        // A table that is already buffered, or has changes waiting, is left as it is: switched_
        // stays false, and neither done() nor the destructor then saves or drops anything of the
        // caller's.
        if (w.buffer_mode() == db::buffering::none && !w.has_pending()) {
            w.set_buffering(db::buffering::table);
            switched_ = true;
        }
    }
    ~row_writes()
    {
        if (!switched_)
            return;
        // Changes still pending here mean done() was not reached or did not store them. They are
        // dropped before buffering goes back to none.
        if (w_.has_pending())
            w_.revert_all();
        w_.set_buffering(db::buffering::none);
    }
    row_writes(const row_writes&) = delete;
    row_writes& operator=(const row_writes&) = delete;
    void done() const
    {
        if (switched_ && w_.has_pending())
            w_.save();
    }

private:
    db::cursor& w_;
    bool switched_ = false;
};

// Null and non-numeric values count as zero, so the sums over the path's fields need no checks of
// their own.
xbase::decimal number_of(const xbase::value& v) { return v.is_numeric() ? v.number() : xbase::decimal(); }

xbase::decimal number_at(const db::cursor& c, int field) { return number_of(c.get(field)); }

// Cells of the grid: blank zeros, the digits of each column, its colours, and an editor for
// the cells that take input, whose entry goes through the grid's confirmation.
class rtype_delegate : public QStyledItemDelegate {
public:
    explicit rtype_delegate(s_reser_rtype1& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    QString field(const QModelIndex& i) const
    {
        return i.column() >= 0 && i.column() < 7 ? QString::fromLatin1(k_fields[i.column()]) : QString();
    }

    QString displayText(const QVariant& v, const QLocale& locale) const override
    {
        return QStyledItemDelegate::displayText(v, locale);
    }

    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        const QString f = field(i);
        if (f != u"des_rtype") {
            const double v = o->text.trimmed().toDouble();
            // number_r shows one decimal for every value when the page works in decimals, so 3
            // appears as "3.0". The other columns show a decimal only where there is a fraction:
            // 2.5 stays "2.5" and 3 is "3". Zero becomes an empty text in all of them.
            const bool decimals = f == u"number_r" ? grid_.page_decimal() : v != double(qint64(v));
            o->text = v == 0 ? QString() : QString::number(v, 'f', decimals ? 1 : 0);
            o->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        // The editable state of number_r sets the ground of free_r as well, though free_r itself
        // takes no input; a negative free_r turns red whatever the state.
        const bool edit = grid_.cell_editable(QStringLiteral("number_r"));
        if (f == u"number_r") {
            o->backgroundBrush = edit ? QColor(255, 255, 255) : QColor(192, 192, 192);
            o->palette.setColor(QPalette::Text, edit ? QColor(0, 0, 255) : QColor(0, 0, 128));
        } else if (f == u"free_r") {
            const bool negative = o->text.toDouble() < 0;
            o->backgroundBrush = negative ? QColor(255, 128, 128) : edit ? QColor(255, 255, 255) : QColor(192, 192, 192);
            o->palette.setColor(QPalette::Text, Qt::black);
        } else {
            // no row highlight
            o->backgroundBrush = QColor(255, 255, 255);
            o->palette.setColor(QPalette::Text, Qt::black);
        }
        // A row the view regards as selected is painted with the same text colour and without the
        // selection's ground, so the colours chosen above always show.
        o->palette.setColor(QPalette::HighlightedText, o->palette.color(QPalette::Text));
        o->state &= ~QStyle::State_Selected;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        const QString f = field(i);
        // With a null editor the view opens none, which is how read-only cells stay closed.
        if (!grid_.cell_editable(f))
            return nullptr;
        if (f == u"number_r" || f == u"nbrt" || f == u"info") {
            auto* spin = new QDoubleSpinBox(parent);
            spin->setRange(0, f == u"number_r" ? 800 : 99999);
            spin->setDecimals(f == u"number_r" && grid_.page_decimal() ? 1 : 0);
            spin->setStyleSheet(QStringLiteral("background: white; color: rgb(0,0,255);"));
            return spin;
        }
        return QStyledItemDelegate::createEditor(parent, o, i);
    }

    void setEditorData(QWidget* e, const QModelIndex& i) const override
    {
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(e)) {
            // The entry starts from the model's text; a blank cell gives 0.
            spin->setValue(i.data(Qt::EditRole).toString().trimmed().toDouble());
            spin->selectAll();
            return;
        }
        QStyledItemDelegate::setEditorData(e, i);
    }

    void setModelData(QWidget* e, QAbstractItemModel* m, const QModelIndex& i) const override
    {
        const QString f = field(i);
        (void)m;
        // The model is not written to. The entry becomes an xbase value and goes to confirm_cell
        // by type code. The spin box's number passes through text with the box's own decimals, so
        // 2.5 arrives as "2.5" and not as a binary fraction.
        xbase::value v;
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(e))
            v = xbase::value(xbase::val(QString::number(spin->value(), 'f', spin->decimals())));
        else if (auto* line = qobject_cast<QLineEdit*>(e))
            v = xbase::value(line->text());
        // The row's type: the work row the model shows in that line.
        db::cursor* w = grid_.source();
        // go_row puts the work cursor on the edited line before the code is read from it; if that
        // fails, the entry is dropped.
        if (w && grid_.model_().go_row(i.row()))
            grid_.confirm_cell(w->text(QStringLiteral("rtype")), f, v);
    }

private:
    s_reser_rtype1& grid_;
};

}  // namespace

s_reser_rtype1::s_reser_rtype1(stay_page& page, QWidget* parent)
    : nelvgridbase(QStringLiteral("i_rtypegrid"), k_work, parent, QStringLiteral("s_reser_rtype1")), page_(page)
{
    // Sized before fillgrid runs, because the code cache and the field indexes are checked against
    // the size of beds.
    beds.assign(framework::g().inst.g_rtex ? 15 : 8, decimal(0));
    setItemDelegate(new rtype_delegate(*this));
    setSelectionMode(QAbstractItemView::NoSelection);
    fillgrid();
}

bool s_reser_rtype1::page_decimal() const { return page_.housetype(6) == u'D'; }

void s_reser_rtype1::start()
{
    nelvgridbase::start();
}

void s_reser_rtype1::release_source()
{
    watch_.release();
    nelvgridbase::release_source();
}

// Asked when a cell is painted, when an editor is to open and again in confirm_cell, so an entry
// is refused if the page has left its edit state in the meantime.
bool s_reser_rtype1::cell_editable(const QString& field) const
{
    if (!page_.editing())
        return false;
    if (field == u"number_r")
        return !page_.hostelbedc();
    if (field == u"nbrt")
        return !page_.hostelbedc();
    return field == u"info";
}

bool s_reser_rtype1::when()
{
    // Keeps the path's beds as they were on entering the grid. writetable uses this as the lower
    // bound when it derives beds from the rooms entered.
    db::cursor* p = page_.form().session().find(QStringLiteral("s_reser_p"));
    bedsfocus = p && p->on_row() ? p->number(QStringLiteral("beds")) : decimal(0);
    return true;
}

void s_reser_rtype1::focusInEvent(QFocusEvent* e)
{
    // Coming back from a popup or from another window is not a new entry into the grid. Taking the
    // beds again there would replace the lower bound with a figure that entries may already have
    // changed.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        when();
    nelvgridbase::focusInEvent(e);
}

void s_reser_rtype1::refresh_grid()
{
    // Opens the full route through fillgrid; while firstcall holds, it stops after the work table
    // and the columns are set up.
    firstcall = false;
    fillgrid();
    nelvgridbase::refresh_grid();
}

// Works in three stages: it sets up table and columns once, collects the path's figures and the
// engine's results into a fresh set of rows, and then compares that set with rows_ to decide what
// to write and repaint. It may run at any time; without a header, path or firm row it leaves the
// rows as they are.
void s_reser_rtype1::fillgrid()
{
    db::session& s = page_.form().session();
    const db::read_transaction reading(s);  // the count and the code lookups of every type
    // The work area selected by the caller is put back on both ways out.
    db::cursor* before = s.selected();
    if (!s.find(k_work)) {
        db::cursor& made = s.create_work(k_work, QStringLiteral("w_rtype"));
        made.set_order(QStringLiteral("lkey"));
        // Captions and widths come from the rows of these keys.
        const char* const keys[] = {"rtype", "number_r", "booked_r", "available", "quota_a", "nbrt", "infort"};
        for (int i = 0; i < shown_cells; ++i) {
            const QString f = QString::fromLatin1(k_fields[i]);
            add(f, k_work + u'.' + f, i == 0 ? 160 : 50).header = QString::fromLatin1(keys[i]);
        }
        // Field positions are looked up once, when the table is made, and used by index
        // afterwards. Until then code_field_ is expected to be negative in type_at, which then
        // finds no type.
        code_field_ = made.index_of(QStringLiteral("rtype"));
        work_fields_.clear();
        for (const char* f : k_fields)
            work_fields_.push_back(made.index_of(QString::fromLatin1(f)));
        // The view shows the cells kept here, in the row of the type's work row.
        for (int i = 0; i < shown_cells; ++i)
            model_().set_column_text(i, [this, i](int row) {
                const int t = type_at(row);
                return t > 0 ? forms::cursor_model::shown(rows_[size_t(t - 1)].cells[size_t(i)]) : QString();
            });
        // type_at needs the code for every line, though no column shows it, so the model must read
        // that field too.
        model_().also_read({QStringLiteral("rtype")});
        model_().set_cursor(&made);
    }
    // Column 2 hidden with hostel bed categories, column 6 only in houses of mode K.
    setColumnHidden(1, page_.hostelbedc());
    setColumnHidden(5, !page_.mode_k());
    db::cursor& w = s.at(k_work);
    db::cursor* h = s.find(QStringLiteral("s_reser"));
    db::cursor* p = s.find(QStringLiteral("s_reser_p"));
    db::cursor* firm = s.find(QStringLiteral("s_firm"));
    const int n = types();
    if (firstcall || !h || !p || !firm || !h->on_row() || !p->on_row() || !firm->on_row()) {
        if (before)
            s.select(*before);
        return;
    }
    const size_t count = size_t(n);
    std::vector<decimal> rtr(count), rtex(count), rtb(count), nbrt(count), sprt(count);
    std::vector<decimal> rti(count);
    const path_fields& pf = fields_of(*p);
    for (size_t i = 0; i < count; ++i) {
        rtr[i] = number_at(*p, pf.rtr[i]);
        rtex[i] = number_at(*p, pf.rtex[i]);
        rtb[i] = number_at(*p, pf.rtb[i]);
        nbrt[i] = number_at(*p, pf.nbrt[i]);
        sprt[i] = number_at(*p, pf.sprt[i]);
        rti[i] = number_at(*p, pf.rti[i]);
    }
    // Rooms of a type still to be counted for the path: rtr less rtex, not below zero, but at
    // least rtb. With rtr 5, rtex 2 and rtb 1 it is 3; with rtr 1, rtex 2 and rtb 0 it is 0.
    auto units = [&](int t) {
        const size_t i = size_t(t - 1);
        return std::max(std::max(rtr[i] - rtex[i], decimal(0)), rtb[i]);
    };
    // A house that books beds counts the booked beds, as the rooms page shows them: the beds
    // of the path's room bookings in rooms of each type (a share of a room says nothing).
    const bool in_beds = !page_.whole_rooms();
    const std::vector<decimal> booked = in_beds ? booked_beds(*p, n) : std::vector<decimal>(count);
    f_freebeds& fb = page_.freebeds();
    // The nights box on the page goes before the path's own field, which serves only where the
    // page has no such box.
    forms::form_control* nights = nights_.find(&page_, QStringLiteral("i_nights"));
    page_.stay_request(fb, nights ? int(nights->value().number().to_int()) : int(p->number(QStringLiteral("nights")).to_int()));
    fb.i_showf_rt = int(firm->number(QStringLiteral("showf_rt")).to_int());
    // For a header with store "Y" the engine is given the path's units of each type less sprt: 3
    // units and sprt 1 give 2. For other headers it is given zeros. These inputs must be in place
    // before the calculation below.
    const bool store = h->text(QStringLiteral("store")) == u"Y";
    fb.i_rt.assign(size_t(n), decimal(0));
    for (int t = 1; t <= n; ++t)
        fb.i_rt[size_t(t - 1)] = store ? units(t) - sprt[size_t(t - 1)] : decimal(0);
    if (n == 15)
        fb.calcrtypeex();
    else
        fb.calcrtype();
    // Emptied on each fill and set again by cells_of, so a type without a row, or without a
    // described code, counts 0 beds per room in writetable.
    std::fill(beds.begin(), beds.end(), decimal(0));
    const bool own_quota = fb.o_quota && h->text(QStringLiteral("quota")) != u"0";
    // The lowest figure over all nights, since a room is needed for the whole stay: 4, 2 and 5
    // free give 2. The callers check first that the grid has nights and a column for the type.
    auto least = [&](const f_freebeds::grid& g, int t) {
        decimal m;
        for (int night = 0; night < g.rows(); ++night)
            m = night == 0 ? g.at(night, t - 1) : std::min(m, g.at(night, t - 1));
        return m;
    };
    // The cells of a type's row in the columns' order, each as its work field would store
    // it, and the type's beds per room.
    const auto cells_of = [&](int t, type_row& r) {
        const size_t i = size_t(t - 1);
        const type_code& tc = code_of(t);
        if (tc.described)
            beds[i] = tc.beds;
        const bool figures = fb.o_rtypefree.rows() > 0 && fb.o_rtypefree.columns() >= t;
        const bool quotas = own_quota && fb.o_rtypequota.rows() > 0 && fb.o_rtypequota.columns() >= t;
        r.cells = {tc.des,
                   xbase::value(rtr[i]),
                   xbase::value(in_beds ? booked[i] : rtb[i] + rtex[i]),
                   xbase::value(figures ? least(fb.o_rtypefree, t) : decimal(0)),
                   xbase::value(quotas ? least(fb.o_rtypequota, t) : decimal(0)),
                   xbase::value(nbrt[i]),
                   xbase::value(rti[i])};
        // Every cell is brought to the form of its work field, as set_cell does too. Otherwise the
        // comparison with the last fill could find differences that are only a matter of form.
        for (int k = 0; k < shown_cells; ++k)
            r.cells[size_t(k)] = w.def().field(work_fields_[size_t(k)]).conform(r.cells[size_t(k)], k_work);
    };
    // What each type's row shall hold: present or not, and its cells.
    check_codes();  // once for every type's code
    // While the work table lists the types of the last fill (nothing came to it since), a
    // fill that shows the same types keeps their new cells and leaves the table alone.
    const bool kept = watch_.unchanged(w) && rows_.size() == count;
    std::vector<type_row> want(count);
    bool same_types = kept;
    for (int t = 1; t <= n; ++t) {
        const size_t i = size_t(t - 1);
        const bool has_rooms = i < fb.o_rtype.size() && fb.o_rtype[i];
        type_row& r = want[i];
        // A type has a row if the engine marks it or the path has units of it. During the refill
        // after an entry, a row already shown stays as well: typing 0 into number_r would
        // otherwise take away the very row being edited.
        r.present = has_rooms || (kept && rows_[i].present && insiderefresh) || units(t) > decimal(0);
        // rows_ is indexed only while same_types still holds. It starts as kept, which includes
        // the check that rows_ has an entry for every type.
        same_types = same_types && r.present == rows_[i].present;
        if (r.present)
            cells_of(t, r);
    }
    bool moved = false;  // a row of the grid added or gone
    if (!same_types) {
        setUpdatesEnabled(false);  // painted again whole once the rows are written
        // want may come back with more rows than it went in with, so the comparison and the move
        // into rows_ must follow this call. The table's state is noted after the writing, so that
        // the next fill can recognise it as unchanged.
        moved = write_rows(w, want, kept, cells_of);
        watch_.note(w);
    }
    // The view's rows (the types shown, in their order) whose cells differ from the last fill's.
    int first = -1, last = -1;
    // row counts shown types only, as the view does. With types 1, 3 and 4 shown and 3 and 4
    // changed, first is 1 and last is 2; both stay -1 when nothing differs.
    for (size_t i = 0, row = 0; i < count; ++i) {
        if (!want[i].present)
            continue;
        if (i >= rows_.size() || !(rows_[i] == want[i])) {
            first = first < 0 ? int(row) : first;
            last = int(row);
        }
        ++row;
    }
    // Must come before the model is told of changes, because the view's texts and type_at read
    // rows_.
    rows_ = std::move(want);
    // Rows as they were: the grid keeps what it shows, paints the rows whose cells changed
    // and follows the cursor's row.
    if (moved) {
        model_().reload();
    } else {
        model_().cells_changed(first, last);
        model_().follow_current();
    }
    // The cells' colours and digits follow the edit state and the house's switches as well.
    const cell_look look{page_.editing(), page_.hostelbedc(), page_decimal()};
    if (!same_types)
        setUpdatesEnabled(true);
    else if (!(look == look_))
        viewport()->update();
    look_ = look;
    if (before)
        s.select(*before);
}

bool s_reser_rtype1::write_rows(db::cursor& w, std::vector<type_row>& want, bool kept, const std::function<void(int, type_row&)>& cells_of)
{
    // Brings the work table in line with want and returns whether a row was added or removed. Only
    // the code and its number are stored; the figures are not. If the table holds 2 and 5 and
    // types 2 and 3 are wanted, 2 is passed over, 3 is appended and 5 is deleted.
    const int rt_field = w.index_of(QStringLiteral("rt"));
    bool moved = false;
    // The rows are stored together once the walk is done.
    const row_writes whole_rows(w);
    // The table's rows are walked once in their order beside the types (codes 1 to F sort as
    // the types do), in place of a seek per type.
    w.go_top();
    for (int t = 1; t <= int(want.size()); ++t) {
        const QString code = hex_code(t);
        while (!w.eof() && w.get_text(code_field_) < code)
            w.skip();
        const bool exists = !w.eof() && w.get_text(code_field_) == code;
        type_row& r = want[size_t(t - 1)];
        // Without a usable last fill, the table itself tells which rows were there. The cells are
        // made here because fillgrid made them only for types it had already found present.
        if (!kept && !r.present && exists && insiderefresh) {
            r.present = true;  // the row there stays while the grid refreshes itself
            cells_of(t, r);
        }
        if (r.present) {
            if (!exists) {
                moved = true;
                w.append();
                w.replace(code_field_, xbase::value(code));
                w.replace(rt_field, xbase::value(decimal(t)));
            }
            w.skip();  // from an added row too: on to the row of the next code
        } else if (exists) {
            moved = true;
            w.mark_deleted();
            w.skip();
        }
    }
    whole_rows.done();
    w.go_top();
    return moved;
}

// Turns a line of the view into a type number by the code in its work row, "A" giving 10. The
// result is 0 if the code cannot be read, is out of range or belongs to a type not present in
// rows_; the column texts then stay blank.
int s_reser_rtype1::type_at(int row) const
{
    const xbase::value code = code_field_ < 0 ? xbase::value::null() : model_().field_at(row, code_field_);
    bool ok = false;
    const int t = code.is_text() ? code.text().trimmed().toInt(&ok, 16) : 0;
    return ok && t >= 1 && size_t(t) <= rows_.size() && rows_[size_t(t - 1)].present ? t : 0;
}

int s_reser_rtype1::column_of(const QString& field)
{
    for (int i = 0; i < shown_cells; ++i)
        if (field == QLatin1String(k_fields[i]))
            return i;
    return -1;
}

// Takes the type's code, not its line, and gives null for an unknown field or a type that has no
// row.
xbase::value s_reser_rtype1::cell(const QString& rtype, const QString& field) const
{
    bool ok = false;
    const int t = rtype.trimmed().toInt(&ok, 16), column = column_of(field);
    if (!ok || t < 1 || size_t(t) > rows_.size() || !rows_[size_t(t - 1)].present || column < 0)
        return xbase::value::null();
    return rows_[size_t(t - 1)].cells[size_t(column)];
}

// The caller must have checked t and column and placed the work cursor on the type's row: the line
// to repaint is taken from the cursor, not from t.
void s_reser_rtype1::set_cell(int t, int column, const xbase::value& v)
{
    const db::cursor& w = page_.form().session().at(k_work);
    rows_[size_t(t - 1)].cells[size_t(column)] = w.def().field(work_fields_[size_t(column)]).conform(v, k_work);
    const int row = model_().row_of_current();  // the work cursor stands on the type's row
    model_().cells_changed(row, row);
}

// Sums the beds of the path's bookings by the type of the booked room. Two bookings of 2 and 1
// beds in rooms of type 2 give 3 at index 1. If either table is not open, all figures are zero.
std::vector<decimal> s_reser_rtype1::booked_beds(const db::cursor& p, int n)
{
    std::vector<decimal> out(static_cast<size_t>(n));
    db::session& s = page_.form().session();
    db::cursor *hq = s.find(QStringLiteral("s_reser_hq")), *rooms = s.find(QStringLiteral("s_room"));
    if (!hq || !rooms)
        return out;
    db::order_guard keep_hq(hq), keep_rooms(rooms);
    hq->set_order(QStringLiteral("lkey"));
    rooms->set_order(QStringLiteral("lkey"));
    const std::vector<xbase::value> path = engines::reservation::path_fields(p);
    // Unsaved bookings or rooms of this session are read by the walk, never kept.
    const bool keep = !hq->has_pending() && !rooms->has_pending() && !hq->has_scope() && !rooms->has_scope()
                      && !hq->has_condition() && !rooms->has_condition();
    const QString key = keep ? hq->key_of(path, QStringLiteral("lkey")) : QString();
    const unsigned long long bookings = keep ? db::table_stamp(s, *hq) : 0, room_stamp = keep ? db::table_stamp(s, *rooms) : 0;
    if (keep) {
        // A kept result counts only if both table stamps and the number of types are the same as
        // when it was made; an outdated one for this path is removed and worked out again.
        const auto at = std::find_if(booked_kept_.begin(), booked_kept_.end(), [&](const booked_of& b) { return b.key == key; });
        if (at != booked_kept_.end() && at->bookings == bookings && at->rooms == room_stamp && at->beds.size() == out.size())
            return at->beds;
        if (at != booked_kept_.end())
            booked_kept_.erase(at);
    }
    const framework::house_key house = framework::house_key::of_row(p);
    hq->scan_key(path, [&](db::cursor& booking) {
        // A booking whose room is not found adds nothing and the scan goes on; so does one whose
        // room type is no hexadecimal number from 1 to n.
        if (!rooms->seek_fields({house.org(), house.firm(), booking.get(QStringLiteral("room"))}, db::seek_mode::exact))
            return true;
        bool ok = false;
        const int t = rooms->text(QStringLiteral("rtype")).trimmed().toInt(&ok, 16);
        if (ok && t >= 1 && t <= n)
            out[size_t(t - 1)] += booking.number(QStringLiteral("beds"));
        return true;
    });
    if (keep) {
        // New results go to the front and the last is dropped at the limit, so the one worked out
        // longest ago leaves first. Using a result does not move it.
        if (booked_kept_.size() >= booked_kept_most)
            booked_kept_.pop_back();
        booked_kept_.insert(booked_kept_.begin(), {key, bookings, room_stamp, out});
    }
    return out;
}

// One lookup of the code gives its beds per room and its description.
void s_reser_rtype1::check_codes()
{
    // Clears the kept codes when the configuration's state, the language or the number of types
    // changes. State 0 turns keeping off: the list is cleared on each call and code_of looks up
    // every time. It must run before code_of, which indexes codes_ without a check.
    const unsigned long long state = page_.form().nelv1.config_state();
    const QString& language = framework::g().inst.g_language;
    if (state == 0 || state != codes_state_ || language != codes_language_ || codes_.size() != beds.size()) {
        codes_.assign(beds.size(), {});
        codes_state_ = state;
        codes_language_ = language;
    }
}

const s_reser_rtype1::type_code& s_reser_rtype1::code_of(int t)
{
    nelv& cfg = page_.form().nelv1;
    type_code& tc = codes_[size_t(t - 1)];
    if (!tc.known || codes_state_ == 0) {
        tc.known = true;
        tc.described = cfg.code(QStringLiteral("rtype"), xbase::value(hex_code(t)));
        // Beds per room are the two characters at positions 10 and 11 of the control text, counted
        // from 0; " 2" gives 2, and blanks or other text give 0.
        tc.beds = tc.described ? decimal(cfg.control().mid(10, 2).trimmed().toInt()) : decimal(0);
        const QString des = tc.described && cfg.readcode_d() ? cfg.descript() : QStringLiteral(" ");
        tc.des = page_.form().session().at(k_work).def().field(work_fields_[size_t(column_of(QStringLiteral("des_rtype")))]).conform(xbase::value(des), k_work);
    }
    return tc;
}

const s_reser_rtype1::path_fields& s_reser_rtype1::fields_of(const db::cursor& p)
{
    // The indexes hold for one table definition and one number of types, and are looked up again
    // when either differs. Position 0 of each list belongs to type 1, so rtr3 is at index 2.
    if (path_fields_.def != &p.def() || path_fields_.rtr.size() != beds.size()) {
        path_fields_ = {};
        for (int t = 1; t <= types(); ++t) {
            const QString k = QString::number(t);
            path_fields_.rtr.push_back(p.index_of(QStringLiteral("rtr") + k));
            path_fields_.rtex.push_back(p.index_of(QStringLiteral("rtex") + k));
            path_fields_.rtb.push_back(p.index_of(QStringLiteral("rtb") + k));
            path_fields_.nbrt.push_back(p.index_of(QStringLiteral("nbrt") + k));
            path_fields_.sprt.push_back(p.index_of(QStringLiteral("sprt") + k));
            path_fields_.rti.push_back(p.index_of(QStringLiteral("rti") + k));
        }
        path_fields_.def = &p.def();
    }
    return path_fields_;
}

bool s_reser_rtype1::confirm_cell(const QString& rtype, const QString& field, const xbase::value& v)
{
    // Checks everything before changing anything: false means neither the row nor the path was
    // touched. The seek also places the work cursor on the type's row, which set_cell needs.
    if (!cell_editable(field))
        return false;
    db::cursor* w = page_.form().session().find(k_work);
    const int column = column_of(field);
    if (!w || column < 0 || !w->seek(rtype.trimmed(), db::seek_mode::exact))
        return false;
    const int t = w->get_text(code_field_).trimmed().toInt(nullptr, 16);
    if (t < 1 || size_t(t) > rows_.size() || !rows_[size_t(t - 1)].present)
        return false;
    set_cell(t, column, v);
    writetable(t);
    if (field == u"number_r") {
        // Only number_r changes the figures of the rows enough to need a refill. The flag keeps
        // emptied rows in place meanwhile, and the second seek returns the cursor to the edited
        // type, since writing rows leaves it at the top.
        insiderefresh = true;
        fillgrid();
        insiderefresh = false;
        w->seek(rtype.trimmed(), db::seek_mode::exact);
    }
    return true;
}

void s_reser_rtype1::writetable(int t)
{
    if (!page_.editing())
        return;
    db::session& s = page_.form().session();
    db::cursor& h = s.at(QStringLiteral("s_reser"));
    db::cursor& p = s.at(QStringLiteral("s_reser_p"));
    if (!p.on_row())
        return;
    const auto number = [&](const char* field) { return number_of(rows_[size_t(t - 1)].cells[size_t(column_of(QString::fromLatin1(field)))]); };
    const QString k = QString::number(t);
    // In mode K the guests of the type move with its rooms: nbrt 4, with number_r going from 2 to
    // 3, gives 5, never below 0. The old count is still in the path's rtr field, so this must come
    // before the replace below. When nbrt itself was entered, the room difference is 0 and the
    // entry stands.
    if (page_.mode_k())
        set_cell(t, column_of(QStringLiteral("nbrt")),
                 xbase::value(std::max(decimal(0), number("nbrt") + number("number_r") - p.number(QStringLiteral("rtr") + k))));
    p.replace(QStringLiteral("rtr") + k, xbase::value(number("number_r")));
    p.replace(QStringLiteral("user"), xbase::value(framework::g().user.g_user));
    p.replace(QStringLiteral("cdate"), xbase::value(os::clock::now_value()));
    p.replace(QStringLiteral("rti") + k, xbase::value(number("info")));
    p.replace(QStringLiteral("nbrt") + k, xbase::value(number("nbrt")));

    auto set_beds = [&](const decimal& total) {
        if (forms::form_control* b = forms::find_control(&page_, QStringLiteral("i_beds"))) {
            b->set_value(xbase::value(total));
            b->write_source();
        }
        page_.refresh_free();
    };
    auto set_control = [&](const QString& name, const decimal& v) {
        if (forms::form_control* c = forms::find_control(&page_, name)) {
            c->set_value(xbase::value(v));
            c->write_source();
        }
    };
    f_hq& e = page_.hq();
    const bool head_split = h.logical(QStringLiteral("split"));
    // Beds follow from rooms times beds per room: 2 rooms of 2 beds and 1 of 4 give 8. The total
    // does not go below the beds found on entering the grid, so with 10 at that time the path
    // keeps 10.
    if (!page_.whole_rooms() && !page_.mode_k() && !head_split) {
        decimal total;
        for (int i = 1; i <= types(); ++i)
            total += p.number(QStringLiteral("rtr%1").arg(i)) * beds[size_t(i - 1)];
        set_beds(total >= bedsfocus ? total : bedsfocus);
    }
    if (page_.whole_rooms() && !head_split) {
        const decimal total = e.bedsarerooms();
        if (total != p.number(QStringLiteral("beds")))
            set_beds(total);
    }
    if (page_.mode_k()) {
        const decimal total = e.bedsarerooms();
        const bool split = p.logical(QStringLiteral("split"));
        if (total != p.number(QStringLiteral("beds"))) {
            set_beds(total);
            if (split) {
                // In a split path the first group takes what the others leave: 10 beds with bfill
                // 1, b2 3 and the rest 0 give b1 6.
                decimal b1 = p.number(QStringLiteral("beds")) - p.number(QStringLiteral("bfill"));
                for (int g = 2; g <= 6; ++g)
                    b1 -= p.number(QStringLiteral("b%1").arg(g));
                set_control(QStringLiteral("i_b1"), b1);
            }
        }
        decimal guests;
        for (int i = 1; i <= types(); ++i)
            guests += p.number(QStringLiteral("nbrt%1").arg(i));
        // Read before any box is changed, because the difference goes to the first group. With
        // number 6, n1 4 and 8 guests over all types, n1 becomes 6 and number 8.
        const decimal number = p.number(QStringLiteral("number"));
        if (guests != number) {
            if (split)
                set_control(QStringLiteral("i_n1"), p.number(QStringLiteral("n1")) + guests - number);
            set_control(QStringLiteral("i_number"), guests);
            e.boardcreate(QStringLiteral("G"));
        }
    }
    e.roomstatus();
}

}  // namespace reservation
