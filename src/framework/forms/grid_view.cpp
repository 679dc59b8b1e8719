#include "framework/forms/grid_view.h"

#include <QHeaderView>
#include <QScrollBar>

#include "framework/forms/grid_column.h"
#include "framework/forms/grid_delegate.h"
#include "framework/forms/m_errormsg.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "framework/forms/nelvform.h"

namespace forms {

namespace {
const char* const worked_hidden_property = "hq_worked_hidden";
}

grid_view::grid_view(const QString& name, const QString& source, QWidget* parent)
    : QTableView(parent), record_source(source)
{
    setObjectName(name);
    setModel(&model_data_);
    setItemDelegate(new grid_delegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    // Rows of one height: the view never asks every row for its size.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    // Rows shown at an estimated place moved to their true one: the same rows stay in sight.
    connect(&model_data_, &cursor_model::rows_moved, this, [this](int by) {
        const int step = verticalScrollMode() == QAbstractItemView::ScrollPerPixel ? verticalHeader()->defaultSectionSize() : 1;
        verticalScrollBar()->setValue(verticalScrollBar()->value() + by * step);
    });
}

grid_view::~grid_view()
{
    if (nelvform* f = form())
        f->detach_grid(this);
}

db::cursor* grid_view::source() const
{
    nelvform* f = form();
    return f && !record_source.isEmpty() ? f->cursor(record_source) : nullptr;
}

grid_column* grid_view::column_named(const QString& name) const
{
    for (grid_column* c : columns_)
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void grid_view::rebuild_fields()
{
    QStringList fields;
    for (grid_column* c : columns_) {
        const int dot = c->control_source.indexOf(u'.');
        fields << (dot < 0 ? c->control_source : c->control_source.mid(dot + 1)).trimmed().toLower();
    }
    model_data_.set_fields(fields);
    for (grid_column* c : columns_)
        column_changed(*c);
}

void grid_view::column_changed(const grid_column& c)
{
    const int i = c.column();
    if (i < 0)
        return;
    const Qt::Alignment align = (c.alignright > 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    model_data_.set_header(i, c.caption, align);
    horizontalHeader()->resizeSection(i, shown_width(c));
}

int grid_view::shown_width(const grid_column& c) const
{
    int width = std::max(0, c.width);
    if (width <= 1 || c.header.startsWith(QLatin1String("*no")))
        return width;
    // The header's caption shows whole.
    const QString caption = c.caption.trimmed();
    if (!caption.isEmpty())
        width = std::max(width, horizontalHeader()->fontMetrics().horizontalAdvance(caption) + 14);
    // A code (a text field of up to ten characters: a user, a house, a field name) and a
    // date show whole, whatever width its text row gives; longer texts keep the row's width.
    const int dot = c.control_source.indexOf(u'.');
    nelvform* f = form();
    const db::cursor* table = dot < 0 ? source() : f ? f->cursor(c.control_source.left(dot).trimmed()) : nullptr;
    const int i = table ? table->def().field_index(c.control_source.mid(dot + 1).trimmed().toLower()) : -1;
    if (i < 0)
        return width;
    const db::field_def& field = table->def().field(i);
    // the widest digit per digit of a date, and the cell's margins
    if (field.type == xbase::kind::date)
        return std::max(width, fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 12);
    if (field.type == xbase::kind::datetime)
        return std::max(width, fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00")) + 12);
    if (field.type != xbase::kind::text || field.width > 10)
        return width;
    // an average capital per character, and the cell's margins
    return std::max(width, fontMetrics().horizontalAdvance(QString(field.width, u'E')) + 12);
}

std::vector<int> grid_view::display_order(const std::vector<int>& widths)
{
    std::vector<int> order(widths.size());
    int front = 1, back = int(widths.size());
    for (size_t i = 0; i < widths.size(); ++i)
        order[i] = widths[i] <= 1 ? back-- : front++;
    return order;
}

std::vector<int> grid_view::columnorder()
{
    std::vector<int> widths;
    for (grid_column* c : columns_)
        widths.push_back(c->width);
    const std::vector<int> order = display_order(widths);
    QHeaderView* h = horizontalHeader();
    // Place the columns left to right by their display order.
    for (int visual = 0; visual < int(order.size()); ++visual) {
        const int logical = int(std::find(order.begin(), order.end(), visual + 1) - order.begin());
        h->moveSection(h->visualIndex(logical), visual);
    }
    return order;
}

void grid_view::start()
{
    if (nelvform* f = form()) {
        f->attach_grid(this);
        if (worked_hidden(*f))
            rest_while_hidden();
    }
    for (grid_column* c : columns_)
        c->init_labels();
    columnorder();
    restore_source();
}

void grid_view::apply_edit_state(bool /*enabled*/, bool read_only)
{
    model_data_.set_editable(!read_only);
    setEditTriggers(read_only ? QAbstractItemView::NoEditTriggers
                              : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed);
    show_deletion_mark();
}

void grid_view::set_deletion_mark(std::function<bool()> shown, std::function<bool(int row)> deleting)
{
    const bool first = !deletion_shown_;
    deletion_shown_ = std::move(shown);
    deleting_ = std::move(deleting);
    if (first) {
        // the row header is the mark: narrow, no numbers, one click deletes
        verticalHeader()->setFixedWidth(fontMetrics().height() + 2);
        verticalHeader()->setSectionsClickable(true);
        connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) { mark_deleted(row); });
        model_data_.set_row_marks(true);
    }
    show_deletion_mark();
}

bool grid_view::deletion_mark_shown() const { return deletion_shown_ && deletion_shown_(); }

void grid_view::show_deletion_mark()
{
    if (deletion_shown_)
        verticalHeader()->setVisible(deletion_mark_shown());
}

bool grid_view::mark_deleted(int row)
{
    db::cursor* c = model_data_.source();
    if (!deletion_mark_shown() || !c || row < 0 || row >= model_data_.rowCount() || (deleting_ && !deleting_(row)) ||
        !model_data_.go_row(row))
        return false;
    if (c->is_added())
        c->revert_row();  // never stored: gone without trace
    else
        c->mark_deleted();
    refresh_grid();
    return true;
}

void grid_view::release_source()
{
    model_data_.set_cursor(nullptr);
}

void grid_view::restore_source()
{
    model_data_.set_cursor(source());
    show_current();
}

// The model follows its cursor's changes itself; a refresh re-points it when the form's
// cursor of that alias is another one, and brings the current record into view.
void grid_view::refresh_grid()
{
    if (model_data_.source() != source()) {
        restore_source();
        return;
    }
    model_data_.follow_current();
    show_current();
    show_deletion_mark();
}

void grid_view::rest_while_hidden()
{
    if (!isVisible())
        model_data_.set_suspended(true);
}

void grid_view::show_current()
{
    if (model_data_.suspended()) {
        show_pending_ = true;
        return;
    }
    const int row = model_data_.row_of_current();
    if (row < 0)
        return;
    following_ = true;
    const QModelIndex at = model_data_.index(row, std::max(0, current_column_));
    setCurrentIndex(at);
    scrollTo(at);
    following_ = false;
}

void grid_view::showEvent(QShowEvent* e)
{
    QTableView::showEvent(e);
    model_data_.set_suspended(false);
    if (std::exchange(show_pending_, false))
        show_current();
    // The refreshes its form left while it was worked on hidden.
    if (nelvform* f = form(); f && f->property(worked_hidden_property).toBool())
        f->refresh_waiting_grids();
}

void grid_view::hideEvent(QHideEvent* e)
{
    QTableView::hideEvent(e);
    model_data_.set_suspended(true);
}

void grid_view::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (following_ || model_data_.changing_rows() || !current.isValid())
        return;
    current_column_ = current.column();
    // The row first: a column whose cell sets the list's order keeps the record it finds
    // current, which must be the one clicked, not the one left.
    const bool moved = current.row() != previous.row() && model_data_.go_row(current.row());
    if (current.column() != previous.column())
        column_entered(current.column(), previous.isValid() ? previous.column() : -1);
    if (moved)
        row_changed();
}

void set_worked_hidden(nelvform& form, bool on)
{
    form.setProperty(worked_hidden_property, on);
    if (worked_hidden(form))
        for (form_grid* g : form.grids())
            if (auto* v = dynamic_cast<grid_view*>(g))
                v->rest_while_hidden();
}

bool worked_hidden(const nelvform& form)
{
    return !form.isVisible() && form.property(worked_hidden_property).toBool();
}

void grid_view::commitData(QWidget* editor)
{
    QTableView::commitData(editor);
    const QString refused = model_data_.take_refusal();
    if (refused.isEmpty())
        return;
    nelvform* f = form();
    m_errormsg::show_messages(refused + QStringLiteral("\r\n"), false, f ? f->form_name() : name(), f ? static_cast<QWidget*>(f) : this);
}

}  // namespace forms
