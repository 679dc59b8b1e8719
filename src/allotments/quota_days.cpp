/*
 * Fills a table with one row per night from the store's grid cursor, showing six fields of one
 * sub-quota slot at a time, and writes typed values straight back to that cursor. refill() reads
 * the slot names from the head row, settles which button is checked and calls show_rows(), which
 * rebuilds the table and ends in show_free() for the rows in view. The methods that write to cells
 * share the flag filling_, because the table reports their writes through cellChanged just as it
 * reports typing.
 */
#include "allotments/quota_days.h"

#include <algorithm>
#include <array>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QScrollBar>
#include <QTimer>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engines/allotments/allotment_store.h"
#include "engines/common/dated_values.h"
#include "framework/forms/label_row.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace allotments {

namespace {

using xbase::s;

// The slot's fields per column, after the night and the weekday.
const char* const stems[] = {"quota_", "float", "floatmin", "floatmax", "floatrest", "lead"};
constexpr int first_value = 2;
constexpr int bar_role = Qt::UserRole + 1;

// The bar column: the cell g0 .. g20 of each row drawn as a bar of as many twentieths of
// the cell's width.
class bar_delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override
    {
        // The base paint is not called, so the shading set by paint_row() has to be drawn here.
        p->fillRect(o.rect, index.data(Qt::BackgroundRole).value<QBrush>());
        // The text g13 without its first letter gives 13; missing data gives 0 and leaves just the
        // background.
        const int m = index.data(bar_role).toString().mid(1).toInt();
        if (m <= 0)
            return;
        const QRect r = o.rect.adjusted(1, 3, -1, -3);
        // Multiplied before the integer division: 80 pixels with m = 5 give 20, while m / 20 first
        // would give 0.
        p->fillRect(QRect(r.left(), r.top(), r.width() * m / 20, r.height()), QColor(0, 128, 0));
    }
};

}  // namespace

quota_days::quota_days(nelvform& form, engines::allotments::allotment_store& store, QWidget* parent)
    : QWidget(parent), form_(form), store_(store), free_(form.session(), &form.nelv1, framework::g())
{
    setObjectName(s("quota_days"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    S_quota_option1 = new QWidget(this);
    S_quota_option1->setObjectName(s("S_quota_option1"));
    auto* buttons = new QHBoxLayout(S_quota_option1);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(1);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    for (int k = 1; k <= options; ++k) {
        auto* b = new QToolButton(S_quota_option1);
        b->setObjectName(s("Option") + QString::number(k));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
        group_->addButton(b, k);
        buttons->addWidget(b);
        options_.push_back(b);
    }
    buttons->addStretch(1);
    lay->addWidget(S_quota_option1);
    i_grid1 = new QTableWidget(0, c_bar + 1, this);
    i_grid1->setObjectName(s("i_grid1"));
    i_grid1->verticalHeader()->hide();
    // each column's header text (the text row's column header, else its label), shown whole
    QStringList heads;
    for (const char* h : {"regdate", "freebeds", "quota", "float", "floatmin", "floatmax", "floatrest", "lead", "quota_b"}) {
        const QString name = QString::fromLatin1(h);
        QString head = name;
        if (form_.nelv1.readlabel(s("LA"), name)) {
            head = xbase::rtrim(forms::label_column(form_.nelv1, "header"));
            if (head.isEmpty())
                head = xbase::rtrim(form_.nelv1.label());
        }
        heads << head;
    }
    i_grid1->setHorizontalHeaderLabels(heads);
    for (int c = 0; c < c_bar && c < heads.size(); ++c)
        i_grid1->setColumnWidth(c, std::max(i_grid1->columnWidth(c),
                                            i_grid1->horizontalHeader()->fontMetrics().horizontalAdvance(heads[c]) + 14));
    i_grid1->setItemDelegateForColumn(c_bar, new bar_delegate(i_grid1));
    i_grid1->setColumnWidth(c_bar, 84);  // 20 counts of 4 pixels
    lay->addWidget(i_grid1, 1);
    // idClicked follows clicks, not setChecked(), so refill() can check a button without setting
    // off choose().
    connect(group_, &QButtonGroup::idClicked, this, [this](int k) { choose(k); });
    connect(i_grid1, &QTableWidget::cellChanged, this, &quota_days::cell_changed);
    // the free figures of the nights that come into view
    connect(i_grid1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { show_free(); });
}

// checkedId() is -1 with no button checked, which becomes 0 here.
int quota_days::chosen() const { return std::max(group_->checkedId(), 0); }

// Without a choice this is slot 0, the same as for button 1, so a caller that must tell them apart
// needs chosen().
int quota_days::slot() const { return std::max(chosen() - 1, 0); }

QString quota_days::bar_cell(long long count) { return s("g") + QString::number(std::clamp<long long>(count, 0, 20)); }

long long quota_days::clamp(int column, long long v) { return engines::allotments::allotment_store::held(column, v); }

void quota_days::choose(int k)
{
    if (k < 1 || k > options || options_[size_t(k - 1)]->isHidden())
        return;
    options_[size_t(k - 1)]->setChecked(true);
    bold_option();
    if (!filling_)
        show_rows();
}

// The chosen button, the sub-quota the grid shows, is the one in bold.
void quota_days::bold_option()
{
    for (QToolButton* b : options_) {
        QFont f = b->font();
        f.setBold(b->isChecked());
        b->setFont(f);
    }
}

void quota_days::refill()
{
    filling_ = true;
    const db::cursor& h = store_.head();
    // Tells one head row from another: 0 for no row, -2 for an added one, else the record number.
    // recno_ starts at -1, so the first call counts as another allotment.
    const long long recno = h.eof() || h.bof() ? 0 : (h.is_added() ? -2 : h.recno());
    int k = chosen();
    // another allotment: its lowest named sub-quota
    if (recno != recno_) {
        k = 0;
        recno_ = recno;
    }
    for (int i = 1; i <= options; ++i) {
        QToolButton* b = options_[size_t(i - 1)];
        const QString name = h.eof() || h.bof() ? QString() : xbase::rtrim(h.get(QStringLiteral("qnam_%1").arg(i - 1)).text()).trimmed();
        b->setText(name);
        b->setVisible(!name.isEmpty());
        // Only while nothing is chosen, so the first named slot wins: names in slots 2 and 5 alone
        // give k = 3.
        if (!name.isEmpty() && k == 0)
            k = i;
    }
    // the choice stays, also when its button lost its name meanwhile
    if (k > 0) {
        options_[size_t(k - 1)]->setChecked(true);
    } else if (QAbstractButton* on = group_->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for the one call.
        group_->setExclusive(false);
        on->setChecked(false);
        group_->setExclusive(true);
    }
    bold_option();
    filling_ = false;
    show_rows();
}

void quota_days::show_rows()
{
    filling_ = true;
    free_.clear();
    db::cursor& g = store_.grid();
    const int k = slot();
    std::vector<int> fields;
    // Looked up once for all rows; slot 3 gives quota_3, float3, floatmin3 and so on, in column
    // order.
    for (const char* stem : stems)
        fields.push_back(g.field_index(QString::fromLatin1(stem) + QString::number(k)));
    std::array<QString, 8> days;
    for (int w = 1; w <= 7; ++w)
        days[size_t(w)] = form_.nelv1.code_descript(s("weekday"), xbase::value(QString::number(w))).trimmed();
    // The loop moves the shared cursor, so its record is kept and restored afterwards; 0 means it
    // stood past the end, where the loop leaves it anyway.
    const long long at = g.eof() ? 0 : g.recno();
    i_grid1->setRowCount(0);
    int row = 0;
    for (g.go_top(); !g.eof(); g.skip(), ++row) {
        i_grid1->insertRow(row);
        const xbase::date night = g.day(s("regdate"));
        const int dow = engines::common::dated_values::weekday(night);
        const QString shown = (xbase::dtoc(night, form_.session().settings()) + u' ' + days[size_t(dow)] + u' ' +
                               g.get(s("daytype")).text().trimmed()).trimmed();
        auto* d = new QTableWidgetItem(shown);
        d->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The row's link to its record: show_free() and cell_changed() go to the record by this
        // number, not by the row's position.
        d->setData(Qt::UserRole, QVariant::fromValue(g.recno()));
        i_grid1->setItem(row, c_night, d);
        auto* f = new QTableWidgetItem;
        f->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        f->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        i_grid1->setItem(row, c_free, f);
        for (size_t c = 0; c < fields.size(); ++c) {
            auto* v = new QTableWidgetItem(QString::number(g.get_number(fields[c]).to_int()));
            // The flags are set when the item is made, which is why set_editable() rebuilds the
            // rows.
            v->setFlags(editable_ ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable)
                                  : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            i_grid1->setItem(row, first_value + int(c), v);
        }
        auto* bar = new QTableWidgetItem;
        bar->setFlags(Qt::ItemIsEnabled);
        i_grid1->setItem(row, c_bar, bar);
        set_bar(row, g.get_number(fields[0]).to_int());
        paint_row(row, dow);
    }
    if (at != 0)
        g.go_record(at);
    filling_ = false;
    show_free();
}

void quota_days::set_bar(int row, long long count)
{
    if (QTableWidgetItem* bar = i_grid1->item(row, c_bar)) {
        // Saved rather than simply cleared afterwards: show_rows() calls this with the flag
        // already on and needs it to stay on.
        const bool was = filling_;
        filling_ = true;
        bar->setData(bar_role, bar_cell(count));
        filling_ = was;
    }
}

// Weekends shaded: lighter while editing, the other days white then, grey outside.
void quota_days::paint_row(int row, int weekday)
{
    const bool weekend = weekday >= 6;
    const QColor back = editable_ ? (weekend ? QColor(208, 208, 255) : QColor(Qt::white))
                                  : (weekend ? QColor(128, 128, 255) : QColor(192, 192, 192));
    for (int c = 0; c < i_grid1->columnCount(); ++c)
        if (QTableWidgetItem* it = i_grid1->item(row, c))
            it->setBackground(back);
}

void quota_days::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Deferred to the event loop so the layout can give the table its size first, since
    // show_free() works from the viewport height.
    QTimer::singleShot(0, this, [this] { show_free(); });
}

void quota_days::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    show_free();
}

void quota_days::show_free()
{
    if (i_grid1->rowCount() == 0)
        return;
    const int top = std::max(0, i_grid1->rowAt(0));
    int bottom = i_grid1->rowAt(i_grid1->viewport()->height() - 1);
    // No row lies at the lower edge, as when the table is shorter than the viewport: the last row
    // is taken, but at most 40 below the top. Ten rows with top 0 give 9.
    if (bottom < 0)
        bottom = std::min(i_grid1->rowCount() - 1, top + 40);
    for (int r = top; r <= bottom; ++r)
        show_free(r);
}

bool quota_days::show_free(int row)
{
    QTableWidgetItem* key = i_grid1->item(row, c_night);
    QTableWidgetItem* cell = i_grid1->item(row, c_free);
    if (!key || !cell)
        return false;
    db::cursor& g = store_.grid();
    const long long at = g.eof() ? 0 : g.recno();
    if (!g.go_record(key->data(Qt::UserRole).toLongLong()))
        return false;
    const int k = slot();
    const auto figure = free_.figure(store_.head(), g, k);
    const xbase::decimal count = g.get_number(g.field_index(s("quota_") + QString::number(k)));
    if (at != 0)
        g.go_record(at);
    const bool was = filling_;
    filling_ = true;
    if (!figure) {
        cell->setText(QString());
    } else {
        const auto link = engines::allotments::allotment_free::link_of(store_.head(), k, framework::g().inst.g_rtex);
        // A linked slot shows what is left after its own count, an unlinked one the figure itself,
        // but the colour test is the same for both: figure 10 and count 12 show -2 or 10, red
        // either way.
        const xbase::decimal shown = link.linked() ? *figure - count : *figure;
        cell->setText(shown.round(1).normalized().to_qstring());
        cell->setForeground((*figure - count).sign() < 0 ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }
    filling_ = was;
    return figure.has_value();
}

void quota_days::set_editable(bool on)
{
    if (editable_ == on)
        return;
    editable_ = on;
    show_rows();
}

void quota_days::cell_changed(int row, int column)
{
    if (filling_ || column < first_value)
        return;
    QTableWidgetItem* key = i_grid1->item(row, 0);
    QTableWidgetItem* cell = i_grid1->item(row, column);
    if (!key || !cell)
        return;
    db::cursor& g = store_.grid();
    if (!g.go_record(key->data(Qt::UserRole).toLongLong()))
        return;
    // Column 4 gives 2, so with slot 3 the field is floatmin3.
    const int c = column - first_value;
    const QString field = QString::fromLatin1(stems[c]) + QString::number(slot());
    bool ok = false;
    const long long typed = cell->text().trimmed().toLongLong(&ok);
    // Text that is not a whole number brings back the stored value; a number is held to its
    // column's range, so -3 as a count becomes 0.
    const long long v = ok ? clamp(c, typed) : g.get_number(g.field_index(field)).to_int();
    g.replace(field, xbase::decimal(v));
    filling_ = true;
    // The held value may differ from the typed one, so the cell is rewritten; without the flag
    // that would call this method again.
    cell->setText(QString::number(v));
    filling_ = false;
    // Column 0 is the count, which the bar draws and show_free() subtracts from the figure.
    if (c == 0) {
        set_bar(row, v);
        show_free(row);
    }
}

}  // namespace allotments
