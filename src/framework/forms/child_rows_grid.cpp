/*
 * Shows the child cursor's rows for the host's current record in a table widget and writes edited
 * cells back to that cursor. refill and append_line build the lines and note each line's record
 * number in recnos_, through which editing, deleting and counting find the record again. filling_
 * marks changes made by the code itself, so that they are not taken for typing. A new record's key
 * has to be settled by enter before a row can be added, as the row copies that key. Changes stop
 * at the cursor here; nothing in this code saves them.
 */
#include "framework/forms/child_rows_grid.h"

#include <algorithm>
#include <stdexcept>

#include <QComboBox>
#include <QEvent>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QTableWidget>

#include "framework/forms/form_builder.h"
#include "framework/forms/label_row.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace forms {

namespace {

// A cell as the grid shows it: texts trimmed, dates in the session's format, numbers with
// their decimals.
QString shown(const db::cursor& c, const QString& field, const xbase::settings& set)
{
    const xbase::value v = c.get(c.field_index(field));
    if (v.is_date())
        return xbase::dtoc(v.as_date(), set);
    if (v.is_numeric())
        return QString::fromStdString(v.number().to_string());
    // A value that is neither date, number nor text leaves the cell empty.
    return v.is_text() ? xbase::rtrim(v.text()) : QString();
}

// A record's key fields that name no record: none, or every text blank.
bool blank_key(const std::vector<xbase::value>& key)
{
    // A value that is not text counts as filled, even a zero: two blank texts are a blank key, a
    // blank text with the number 0 is not.
    for (const xbase::value& v : key)
        if (!v.is_text() || !v.text().trimmed().isEmpty())
            return false;
    return true;
}

// The value of a drop-down entry: its first word (an entry is the code and its description).
QString choice_value(const QString& entry) { return entry.section(u' ', 0, 0, QString::SectionSkipEmpty); }

// The cell editor of a column with a list: a drop-down that takes nothing but its entries.
class choice_delegate : public QStyledItemDelegate {
public:
    choice_delegate(std::function<QStringList()> choices, QObject* parent)
        : QStyledItemDelegate(parent), choices_(std::move(choices)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setEditable(false);
        box->addItems(choices_());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        const QString now = index.data().toString().trimmed();
        // Entries are compared by their first word, since the cell holds the code alone: a cell
        // with EN selects the entry "EN English".
        for (int i = 0; i < box->count(); ++i)
            if (choice_value(box->itemText(i)) == now)
                box->setCurrentIndex(i);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // An empty list has no current entry (index -1), and the cell is left as it was. Otherwise
        // setData raises itemChanged, so a chosen value passes through cell_changed just as a
        // typed one does.
        if (box->currentIndex() >= 0)
            model->setData(index, choice_value(box->currentText()));
    }

private:
    std::function<QStringList()> choices_;
};

}  // namespace

child_rows_grid::child_rows_grid(shape s, nelvform& host, nelvbtns& bar, QWidget* parent)
    : QWidget(parent), shape_(std::move(s)), host_(host), bar_(bar)
{
    setObjectName(shape_.name);
    grid = new QTableWidget(0, int(shape_.columns.size()), this);
    grid->setObjectName(QStringLiteral("i_Grid1"));
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter lets the grid's FocusIn reach enter without a table subclass.
    grid->installEventFilter(this);
    cmd_add = new nelvcmdbutton(QStringLiteral("i_cmdAdd"), this);
    cmd_del = new nelvcmdbutton(QStringLiteral("i_cmdDel"), this);
    using namespace forms;
    std::vector<page_item> items;
    if (!shape_.prompt.isEmpty())
        items.push_back(label(shape_.prompt));
    items.push_back(forms::row(QString(), {widget(grid).stretch(1), stack({widget(cmd_add), widget(cmd_del), stretch()})}).stretch(1));
    form_builder().place(*this, stack(std::move(items)).margins(0, 0, 0, 0));
    connect(cmd_add, &QPushButton::clicked, this, &child_rows_grid::add_row);
    connect(cmd_del, &QPushButton::clicked, this, &child_rows_grid::delete_row);
    connect(grid, &QTableWidget::itemChanged, this, &child_rows_grid::cell_changed);
    // The delegate gets the grid as its parent because the view does not take ownership of
    // delegates set on it.
    for (int i = 0; i < int(shape_.columns.size()); ++i)
        if (shape_.columns[size_t(i)].choices)
            grid->setItemDelegateForColumn(i, new choice_delegate(shape_.columns[size_t(i)].choices, grid));
    // Captions, widths and the first fill wait for the host's start. A column without a label row
    // keeps its field name and the width from the shape.
    host_.on_start([this] {
        for (int i = 0; i < int(shape_.columns.size()); ++i) {
            const column& c = shape_.columns[size_t(i)];
            QString caption = c.field;
            int width = c.width;
            if (host_.nelv1.readlabel(QStringLiteral("LA"), c.header.isEmpty() ? c.field : c.header)) {
                caption = xbase::alltrim(forms::label_column(host_.nelv1, "header"));
                const int w = int(xbase::val(forms::label_column(host_.nelv1, "width")).to_int());
                // A label width of 0 or 1 counts as not set: with a shape width of 90, a label
                // width of 1 keeps 90 and 120 replaces it.
                if (w > 1)
                    width = w;
            }
            grid->setHorizontalHeaderItem(i, new QTableWidgetItem(caption));
            grid->setColumnWidth(i, width);
        }
        refill();
    });
}

db::cursor& child_rows_grid::rows_cursor() const { return host_.session().at(shape_.alias); }

int child_rows_grid::rows() const { return grid->rowCount(); }

int child_rows_grid::rows_without(const QString& field) const
{
    db::cursor& d = rows_cursor();
    // A field the cursor does not have gives 0, the same answer as no empty rows.
    const int i = d.field_index(field);
    if (i < 0)
        return 0;
    // The loop moves the cursor that the host shares, so its record is noted first and restored
    // afterwards; 0 stands for no current row.
    const long long here = d.on_row() ? d.recno() : 0;
    int n = 0;
    // A record that can no longer be reached is skipped, not counted as empty.
    for (long long rec : recnos_)
        if (d.go_record(rec) && d.get(i).empty())
            ++n;
    if (here != 0)
        d.go_record(here);
    return n;
}

child_rows_grid* child_rows_grid::price_grid(nelvform& host, nelvbtns& bar, const QString& alias, QWidget* parent)
{
    auto* g = new child_rows_grid({QStringLiteral("s_price_grid"), alias, {QStringLiteral("org"), QStringLiteral("firm"), QStringLiteral("article")},
                                   {{QStringLiteral("pricedate"), 90}, {QStringLiteral("pricea"), 90, QStringLiteral("price")},
                                    {QStringLiteral("pricec"), 50}},
                                   QStringLiteral("price"), QStringLiteral("i_article")},
                                  host, bar, parent);
    // Runs at the end of stamp_row, once the key fields and stamps are in the row.
    g->fill_new = [](db::cursor& row) { row.replace(QStringLiteral("pricec"), xbase::value(framework::g().inst.g_currency)); };
    // every row needs its day: the day is part of the rows' unique key. Chained behind the
    // host's own checks once the host has set them.
    host.on_start([g, &host, &bar] {
        // The earlier hook is copied when this start handler runs. Checks the host sets before
        // then still run first, while an assignment made later would replace this check as well.
        bar.hooks.checkall = [g, &host, before = bar.hooks.checkall] {
            if (before)
                before();
            if (g->rows_without(QStringLiteral("pricedate")) == 0)
                return;
            // Without the label row the finding shows the label's name behind asterisks, so it is
            // still reported.
            const QString message = host.nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msgpricedate"))
                                        ? xbase::rtrim(host.nelv1.c_label().text(QStringLiteral("errorm")))
                                        : QStringLiteral("*** msgpricedate");
            // One finding is added however many rows lack their day.
            host.nelv1.add_finding(QStringLiteral("pricedate"), message);
        };
    });
    return g;
}

// Line r of the grid and recnos_[r] have to describe the same record, so the two grow together
// here. Callers set filling_ first, because filling the cells raises itemChanged.
int child_rows_grid::append_line(const db::cursor& d)
{
    const int r = grid->rowCount();
    grid->insertRow(r);
    for (int i = 0; i < int(shape_.columns.size()); ++i)
        grid->setItem(r, i, new QTableWidgetItem(shown(d, shape_.columns[size_t(i)].field, host_.session().settings())));
    recnos_.push_back(d.recno());
    return r;
}

void child_rows_grid::refill()
{
    filling_ = true;
    recnos_.clear();
    grid->setRowCount(0);
    // Without current_fields the key is empty, which counts as blank, and the grid simply stays
    // empty.
    const std::vector<xbase::value> key = current_fields ? current_fields() : std::vector<xbase::value>{};
    db::cursor& d = rows_cursor();
    if (!blank_key(key)) {
        // The scan moves the shared cursor; the host's position is put back below.
        const long long here = d.on_row() ? d.recno() : 0;
        d.scan_key(key, [&](db::cursor& row) {
            append_line(row);
            return true;
        });
        if (here != 0)
            d.go_record(here);
    }
    // Set again at each fill, so a change of the bar's edit mode reaches the cells with the next
    // refill.
    grid->setEditTriggers(bar_.editmode() ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    filling_ = false;
}

void child_rows_grid::cell_changed(QTableWidgetItem* item)
{
    // Leaves out changes made by the code, changes outside edit mode and a line that has no record
    // number yet.
    if (filling_ || !bar_.editmode() || item->row() >= int(recnos_.size()))
        return;
    db::cursor& d = rows_cursor();
    d.go_record(recnos_[size_t(item->row())]);
    const QString& field = shape_.columns[size_t(item->column())].field;
    // The type of the stored value decides how the typed text is converted below.
    const xbase::value before = d.get(d.field_index(field));
    QString typed = item->text().trimmed();
    const column& col = shape_.columns[size_t(item->column())];
    // Cut to the field's width after the upper-casing: in a field of width 2, "eng" becomes "EN".
    if (col.code)
        typed = typed.toUpper().left(d.def().field(d.field_index(field)).width);
    // A column without a list takes any text; with one, the text must equal the first word of an
    // entry.
    bool listed = !col.choices;
    if (col.choices)
        for (const QString& entry : col.choices())
            listed = listed || choice_value(entry) == typed;
    try {
        // Thrown so that an unlisted value ends like one the field refuses: nothing is stored and
        // the cell goes back to the stored value.
        if (!listed)
            throw std::invalid_argument("not in the list");
        if (before.is_date()) {
            const xbase::date day = xbase::ctod(typed, host_.session().settings());
            // a day that is not on the calendar is not taken: said, and the stored one shown
            if (day.empty() && std::any_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isLetterOrNumber(); })) {
                // setText raises itemChanged again; without the flag this method would call
                // itself. The cell is restored before the notice opens.
                filling_ = true;
                item->setText(shown(d, field, host_.session().settings()));
                filling_ = false;
                messages::tell(host_.nelv1, QStringLiteral("msgdate"), notice_icon::warning, &host_);
                return;
            }
            d.replace(field, xbase::value(day));
        }
        else if (before.is_numeric())
            d.replace(field, xbase::value(xbase::val(typed)));
        else
            d.replace(field, xbase::value(typed));
    } catch (const std::exception&) {
        // a value the field does not take: the cell shows the stored one again
    }
    filling_ = true;
    // Also done after a successful change, so the cell shows the value as stored and formatted,
    // not as typed.
    item->setText(shown(d, field, host_.session().settings()));
    filling_ = false;
}

// Settles the open key of a new record in a fixed order: the host's refusal, the used-key test,
// then closing. True means the grid may be used, which includes the case where no key is open;
// false means the key was refused and stays open.
bool child_rows_grid::enter()
{
    if (!bar_.editmode() || !bar_.addmode() || !bar_.keymode())
        return true;
    bar_.setallprop();
    // a key refused or used already is told at once, and the key stays open for another
    const auto refuse = [this](const QString& caption, const QString& message) {
        // The notice comes first and the focus after it, so the user lands in the key input once
        // it is dismissed. A key_input that names no widget leaves the focus alone.
        messages::tell(caption, message, notice_icon::warning, &host_);
        if (QWidget* input = host_.findChild<QWidget*>(shape_.key_input))
            input->setFocus();
        return false;
    };
    if (key_refusal)
        if (const QString why = key_refusal(); !why.isEmpty())
            return refuse(messages::notice_texts(host_.nelv1, QStringLiteral("msgblankkey")).caption, why);
    db::cursor* check = host_.cursor(host_.KeyCheck);
    // Without a KeyCheck cursor, or with an empty primary key, the test is skipped and the key is
    // closed.
    if (check && !bar_.primarykey().isEmpty() && check->seek(bar_.primarykey(), db::seek_mode::exact)) {
        const question q = messages::notice_texts(host_.nelv1, QStringLiteral("msgdupkey"));
        return refuse(q.caption, q.message);
    }
    // The order matters: key_closing runs while the key is still open, the refill comes after it
    // so that rows it added are shown, and key_closed sees the finished grid.
    key_closing();
    bar_.close_key();
    bar_.setallprop();
    refill();
    key_closed();
    return true;
}

void child_rows_grid::stamp_row(db::cursor& d, const std::vector<xbase::value>& key)
{
    // Stops at the shorter of the two lists, so a key with fewer values leaves the remaining key
    // fields as they are.
    for (size_t i = 0; i < size_t(shape_.key.size()) && i < key.size(); ++i)
        d.replace(shape_.key[qsizetype(i)], key[i]);
    d.replace(QStringLiteral("user"), xbase::value(framework::g().user.g_user));
    d.replace(QStringLiteral("wdate"), xbase::value(os::clock::now_value()));
    // The new row starts with an empty cdate, while wdate takes the current time.
    d.replace(QStringLiteral("cdate"), xbase::value(xbase::datetime()));
    // Last, so that fill_new can overwrite a stamp or a key field.
    if (fill_new)
        fill_new(d);
}

void child_rows_grid::add_row()
{
    // a new record's key still open is settled first, as entering the grid settles it
    if (!bar_.editmode() || !enter())
        return;
    // Read after enter, which may just have closed the key; a row stamped earlier could carry a
    // key that is then refused.
    const std::vector<xbase::value> key = current_fields ? current_fields() : std::vector<xbase::value>{};
    if (blank_key(key))
        return;
    // the grid alone shows the new row: the host's inputs show what they showed
    db::cursor* before = host_.session().selected();
    db::cursor& d = rows_cursor();
    d.append();
    // Stamped before the line is built, so the line already shows the key fields and the values
    // from fill_new.
    stamp_row(d, key);
    // the new row goes under the grid's rows, the others left as they stand (the next fill
    // shows the rows in their order)
    filling_ = true;
    const int r = append_line(d);
    // Needed here as well, since enter refills only when it closes a key.
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    filling_ = false;
    grid->setCurrentCell(r, 0);
    // The focus change runs enter again through the event filter; with the key closed it returns
    // at once.
    grid->setFocus();
    // Makes the cursor that was selected before the append the selected one again, if there was
    // one.
    if (before)
        host_.session().select(*before);
}

void child_rows_grid::delete_row()
{
    if (!bar_.editmode() || bar_.keymode())
        return;
    const int r = grid->currentRow();
    // Without a selected line currentRow is -1, and there is nothing to delete.
    if (r < 0 || r >= int(recnos_.size()))
        return;
    db::cursor& d = rows_cursor();
    d.go_record(recnos_[size_t(r)]);
    if (d.is_added())
        d.revert_row();    // never saved: gone without trace
    else
        d.mark_deleted();  // removed at the record's save
    // Lines below the deleted one move up, so the lines and recnos_ are rebuilt together.
    refill();
}

bool child_rows_grid::eventFilter(QObject* watched, QEvent* e)
{
    // The result of enter is not used: after a refusal enter has already moved the focus to the
    // key input, and the event itself is passed on either way.
    if (watched == grid && e->type() == QEvent::FocusIn)
        enter();
    return QWidget::eventFilter(watched, e);
}

}  // namespace forms
