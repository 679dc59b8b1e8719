/*
 * Shows the computed days of the current unit as a table and writes edits of a lock or note
 * straight to the form's s_unit_quota cursor. refresh_days has the availability engine fill
 * w_unit_quota and rebuilds the rows from it, while cell_changed carries a changed row the other
 * way. The filling_ flag separates the two, because building a row raises the same signal as a
 * user's edit.
 */
#include "allotments/s_unit_quota.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engines/availability/f_freebeds.h"
#include "engines/availability/unit_days.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace allotments {

namespace {

using xbase::s;

// The order must match the heads and the column count of 5 in the constructor, as these values are
// used directly as column indexes.
enum col { c_date, c_lock, c_avail, c_info1, c_info2 };

}  // namespace

s_unit_quota::s_unit_quota(nelvform& form, QWidget* parent) : QWidget(parent), form_(form)
{
    setObjectName(s("s_unit_quota"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    i_grid = new QTableWidget(0, 5, this);
    i_grid->setObjectName(s("i_grid"));
    i_grid->verticalHeader()->hide();
    QStringList heads;
    for (const char* h : {"date", "lock", "avail", "info1", "info2"}) {
        const QString name = QString::fromLatin1(h);
        // A head without a label in the "LA" group shows the bare field name instead.
        heads << (form_.nelv1.readlabel(s("LA"), name) ? xbase::rtrim(form_.nelv1.label()) : name);
    }
    i_grid->setHorizontalHeaderLabels(heads);
    i_grid->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(i_grid, 1);
    connect(i_grid, &QTableWidget::cellChanged, this, &s_unit_quota::cell_changed);
}

void s_unit_quota::set_editable(bool on)
{
    // Each item carries its own edit flags, so a change of mode rebuilds the grid. An unchanged
    // mode returns early and spares the computation.
    if (editable_ == on)
        return;
    editable_ = on;
    refresh_days();
}

void s_unit_quota::refresh_days()
{
    db::cursor& unit = *form_.cursor(s("s_unit"));
    const int was = i_grid->currentRow();
    // The day is remembered by its text and not by its row, since the row may hold another day
    // after the computation. If the day is gone, no row is made current.
    const QString was_day = was >= 0 && i_grid->item(was, c_date) ? i_grid->item(was, c_date)->text() : QString();
    // Stays set until the last row is in place, otherwise setting the items would send every
    // computed day to cell_changed as an edit.
    filling_ = true;
    i_grid->setRowCount(0);
    if (unit.on_row()) {
        f_freebeds fb(form_.session(), &form_.nelv1);
        fb.calcunit(framework::house_key(form_.corg, form_.cfirm), unit.get(s("unitid")).text());
        db::cursor& w = form_.session().at(s("w_unit_quota"));
        int row = 0;
        // An empty result makes go_top false, and the grid is left without rows.
        for (bool on = w.go_top(); on && !w.eof(); on = w.skip(), ++row) {
            i_grid->insertRow(row);
            const xbase::date day = w.day(s("date"));
            auto* d = new QTableWidgetItem(xbase::dtoc(day, form_.session().settings()));
            d->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The day number is kept beside the shown text, so cell_changed gets the date back
            // without reading a text whose format depends on the session's settings.
            d->setData(Qt::UserRole, QVariant::fromValue<qint64>(day.jdn()));
            i_grid->setItem(row, c_date, d);
            auto* lock = new QTableWidgetItem();
            lock->setFlags(editable_ ? (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable) : Qt::ItemIsEnabled);
            lock->setCheckState(w.logical(s("lock")) ? Qt::Checked : Qt::Unchecked);
            i_grid->setItem(row, c_lock, lock);
            // Only an "X" counts as taken and gives a red cell marked X. Any other value gives an
            // empty green one.
            const bool taken = w.text(s("avail")) == u"X";
            auto* avail = new QTableWidgetItem(taken ? s("X") : QString());
            avail->setFlags(Qt::ItemIsEnabled);
            avail->setBackground(taken ? QColor(255, 0, 0) : QColor(0, 255, 0));
            i_grid->setItem(row, c_avail, avail);
            for (int c : {c_info1, c_info2}) {
                auto* info = new QTableWidgetItem(xbase::rtrim(w.text(c == c_info1 ? s("info1") : s("info2"))));
                info->setFlags(editable_ ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable)
                                         : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
                i_grid->setItem(row, c, info);
            }
            if (!was_day.isEmpty() && d->text() == was_day)
                i_grid->setCurrentCell(row, c_date);
        }
    }
    filling_ = false;
    if (QTableWidgetItem* current = i_grid->currentItem())
        i_grid->scrollToItem(current);
}

void s_unit_quota::cell_changed(int row, int column)
{
    // Leaves only real edits of the lock and the two notes; the date and availability columns are
    // computed and never written back.
    if (filling_ || !editable_ || column == c_date || column == c_avail)
        return;
    db::cursor& unit = *form_.cursor(s("s_unit"));
    const xbase::date day = xbase::date::from_jdn(i_grid->item(row, c_date)->data(Qt::UserRole).toLongLong());
    // The write takes the whole day, so the lock and both notes are read from the row even when
    // just one of them changed.
    const bool lock = i_grid->item(row, c_lock)->checkState() == Qt::Checked;
    // Notes are cut to 50 characters: of 60 typed, the first 50 are written.
    const QString info1 = i_grid->item(row, c_info1)->text().left(50);
    const QString info2 = i_grid->item(row, c_info2)->text().left(50);
    engines::availability::unit_days::write(*form_.cursor(s("s_unit_quota")), framework::house_key(form_.corg, form_.cfirm), unit.get(s("unitid")).text(), day,
                              lock, info1, info2, framework::g().user.g_user, os::clock::now_value());
}

}  // namespace allotments
