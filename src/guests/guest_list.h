// guest_list: the list page of the guest form. Beside the ordered, searchable columns of
// the record list it has a select button in every row (it presses the paste button while
// that is enabled), shows master guests (no guestma) in bold, and lets a guest number be
// dragged to a guest box of another form: the drag carries the row's guest file and
// number under the system's private guest type, so that boxes take drops only from our
// own lists and only of their own guest file.
#pragma once

#include <QPoint>

#include "framework/forms/nelvgrid.h"
#include "platform/db/db_fwd.h"

class QMimeData;

namespace guests {

class guest_list : public nelvgrid {
    Q_OBJECT
public:
    guest_list(const QString& name, const QString& alias, QWidget* parent);

    // The grid column of the guest number (the drag source).
    static constexpr int guest_column = 1;

    // What a drag from `row` carries; nullptr when the row holds no guest.
    QMimeData* drag_data(int row) const;
    // The column's text in red on every row but the current one (the note).
    void show_in_red(int column);
    // Whether `row` shows a master guest (empty guestma).
    bool master_row(int row) const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int field(const char* name) const;
    // The fields of the bold rows, found again when the list shows another cursor.
    struct master_fields {
        const db::cursor* of = nullptr;
        int guest = -1;
        int guestma = -1;
    };
    const master_fields& masters() const;
    mutable master_fields masters_;
    QPoint press_at_;
    int press_row_ = -1;
};

}  // namespace guests
