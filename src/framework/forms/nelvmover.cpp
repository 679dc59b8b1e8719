/*
 * Moves rows between two lists and keeps an array beside each. aChoices follows lstLeft row for
 * row, so a left index is valid in both. The right list can be dragged into another order, so its
 * items are tied to aSelections by a number kept in the item's user data and at the end of the
 * array's row. A move asks can_move(), changes array and list, notes the place it emptied and ends
 * in refresh_mover(), which picks the next current row.
 */
#include "framework/forms/nelvmover.h"

#include <QGridLayout>
#include <QPushButton>
#include <QStyle>

#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvlistbox.h"

nelvmover::nelvmover(const QString& name, int columns, QWidget* parent) : QWidget(parent), idx(std::max(1, columns))
{
    setObjectName(name);
    lstLeft = new nelvlistbox(QStringLiteral("lstLeft"), idx, this);
    lstRight = new nelvlistbox(QStringLiteral("lstRight"), idx, this);
    lstRight->setDragDropMode(QAbstractItemView::InternalMove);
    monea = new QPushButton(this);
    monea->setObjectName(QStringLiteral("monea"));
    monea->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    moner = new QPushButton(this);
    moner->setObjectName(QStringLiteral("moner"));
    moner->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    moner->setEnabled(false);
    connect(monea, &QPushButton::clicked, this, [this] { move_right(); });
    connect(moner, &QPushButton::clicked, this, [this] { move_left(); });
    connect(lstLeft, &QTreeWidget::itemDoubleClicked, this, [this] { move_right(); });
    connect(lstRight, &QTreeWidget::itemDoubleClicked, this, [this] { move_left(); });

    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(lstLeft, 0, 0, 6, 1);
    g->addWidget(monea, 1, 1);
    g->addWidget(moner, 2, 1);
    g->addWidget(lstRight, 0, 2, 6, 1);
    g->setRowStretch(0, 1);
    g->setRowStretch(5, 1);
    // One empty row stands for no selection. move_right() overwrites it, and move_left() puts it
    // back when the last item leaves.
    aSelections.push_back(QStringList());
}

bool nelvmover::can_move() const
{
    nelvform* f = form();
    if (!f)
        return true;
    // A bar that is missing or of another class gives null here, and moves are then allowed.
    auto* bar = qobject_cast<nelvbtns*>(f->bar_widget());
    return !bar || bar->editmode();
}

void nelvmover::show_choices()
{
    lstLeft->clear();
    for (const QStringList& r : aChoices)
        lstLeft->add_row(r);
}

void nelvmover::initchoices(const std::vector<QStringList>& choices)
{
    aChoices.clear();
    // Rows without an identity are dropped and the others cut to idx columns: with idx 2, "A",
    // "x", "y" becomes "A", "x".
    for (const QStringList& r : choices)
        if (!r.isEmpty() && !r.first().isEmpty())
            aChoices.push_back(r.mid(0, idx));
    // Sorting comes before show_choices(), which copies the array's order to the list. The
    // comparison goes by character code, so "B" stands before "a"; rows with equal first columns
    // keep their order.
    if (sortleft)
        std::stable_sort(aChoices.begin(), aChoices.end(),
                         [](const QStringList& a, const QStringList& b) { return a.first() < b.first(); });
    show_choices();
    lstLeft->set_current(0);
    refresh_mover();
}

void nelvmover::initselections(const std::vector<QStringList>& selections)
{
    lstRight->clear();
    aSelections.clear();
    next_id_ = 0;
    for (const QStringList& r : selections) {
        QStringList row = r.mid(0, idx);
        lstRight->add_row(row);
        // The number is added after the row went into the list, so it is not displayed. With idx
        // 2, "A", "x" is stored as "A", "x", "1", which puts the number at index idx, where
        // move_left() looks for it.
        row << QString::number(++next_id_);
        lstRight->topLevelItem(lstRight->count() - 1)->setData(0, Qt::UserRole, next_id_);
        aSelections.push_back(row);
    }
    if (aSelections.empty())
        aSelections.push_back(QStringList());
    lstRight->set_current(0);
    refresh_mover();
}

int nelvmover::getselections(QStringList& result) const
{
    if (lstRight->count() == 0)
        return 0;
    result.clear();
    // Read from the list and not from aSelections, because dragging reorders only the list.
    for (int i = 0; i < lstRight->count(); ++i)
        result << lstRight->row(i).value(0);
    return int(result.size());
}

bool nelvmover::move_right()
{
    const int i = lstLeft->current();
    if (!can_move() || i < 0 || i >= int(aChoices.size()) || aChoices[size_t(i)].value(0).isEmpty())
        return false;
    updated = true;
    // A copy, since the row is erased from aChoices below.
    const QStringList item = aChoices[size_t(i)];
    lstRight->add_row(item);
    lstRight->topLevelItem(lstRight->count() - 1)->setData(0, Qt::UserRole, ++next_id_);
    QStringList row = item;
    row << QString::number(next_id_);
    // The placeholder for no selection is replaced, or it would stay in front of the real items.
    if (aSelections.size() == 1 && aSelections.front().value(0).isEmpty())
        aSelections.front() = row;
    else
        aSelections.push_back(row);
    lstRight->set_current(lstRight->count() - 1);
    // Kept 1-based, because 0 means that nothing was moved.
    oldLSelectedItem = i + 1;
    aChoices.erase(aChoices.begin() + i);
    show_choices();
    refresh_mover();
    return true;
}

bool nelvmover::move_left(int position)
{
    const int i = lstRight->current();
    if (!can_move() || i < 0)
        return false;
    updated = true;
    QTreeWidgetItem* item = lstRight->topLevelItem(i);
    // The texts and the number are read while the item exists; it is deleted further down.
    const QStringList row = lstRight->row(i);
    const int id = item->data(0, Qt::UserRole).toInt();
    // When validitem() refuses, the item still leaves the right list but does not return to the
    // choices.
    if (validitem()) {
        // In a sorted chooser the position asked for is ignored; otherwise one outside the array
        // appends.
        if (sortleft) {
            aChoices.push_back(row);
            std::stable_sort(aChoices.begin(), aChoices.end(),
                             [](const QStringList& a, const QStringList& b) { return a.first() < b.first(); });
        } else if (position >= 0 && position < int(aChoices.size())) {
            aChoices.insert(aChoices.begin() + position, row);
        } else {
            aChoices.push_back(row);
        }
        show_choices();
        // Rebuilding the left list lost its current row, so the returned item is made current.
        // Among rows with the same first column the last one wins.
        for (int k = 0; k < int(aChoices.size()); ++k)
            if (aChoices[size_t(k)].value(0) == row.value(0))
                lstLeft->set_current(k);
    }
    if (aSelections.size() == 1) {
        aSelections.front() = QStringList();
    } else {
        // Found by number, as the list index i may differ from the array's index after dragging.
        const auto it = std::find_if(aSelections.begin(), aSelections.end(),
                                     [&](const QStringList& r) { return r.value(idx).toInt() == id; });
        if (it != aSelections.end())
            aSelections.erase(it);
    }
    oldRSelectedItem = i + 1;
    // takeTopLevelItem() hands the item over to the caller, so it has to be deleted here.
    delete lstRight->takeTopLevelItem(i);
    refresh_mover();
    return true;
}

void nelvmover::move_all_right()
{
    if (!can_move())
        return;
    setUpdatesEnabled(false);
    if (lstLeft->current() < 0)
        lstLeft->set_current(0);
    // Taking row 0 each time keeps the items' order. A refused move must end the loop, as the list
    // would not shrink and the loop would never finish.
    while (lstLeft->count() > 0) {
        lstLeft->set_current(0);
        if (!move_right())
            break;
    }
    setUpdatesEnabled(true);
}

void nelvmover::move_all_left()
{
    if (!can_move())
        return;
    setUpdatesEnabled(false);
    // move_left() takes the row away even when validitem() refuses it, so each successful pass
    // shortens the list.
    while (lstRight->count() > 0) {
        lstRight->set_current(0);
        if (!move_left())
            break;
    }
    setUpdatesEnabled(true);
}

void nelvmover::refresh_mover()
{
    editmode = can_move();
    const bool any = lstLeft->count() > 0 || lstRight->count() > 0;
    lstLeft->setEnabled(any);
    lstRight->setEnabled(any);
    const QColor back = editmode ? QColor(255, 255, 255) : QColor(192, 192, 192);
    for (nelvlistbox* l : {lstLeft, lstRight}) {
        QPalette p = l->palette();
        p.setColor(QPalette::Base, back);
        l->setPalette(p);
    }
    lstRight->setDragEnabled(editmode);
    monea->setEnabled(editmode && lstLeft->count() > 0);
    moner->setEnabled(editmode && lstRight->count() > 0);
    const auto reselect = [](nelvlistbox* l, int& old) {
        // Selects the row that took the moved one's place, or the last row. With three rows and
        // the second moved, old is 2 and index 1 of the remaining two becomes current; with the
        // third moved, old is 3 and the result is again index 1.
        if (old > 0 && l->count() > 0)
            l->set_current(std::min(old - 1, l->count() - 1));
        else if (l->current() < 0 && l->count() > 0)
            l->set_current(0);
        // Cleared so that a later plain refresh keeps the user's current row.
        old = 0;
    };
    reselect(lstLeft, oldLSelectedItem);
    reselect(lstRight, oldRSelectedItem);
}
