// The guest report's result list: the eight columns of a path, reservation, journal or
// activity selection (name, number, dates, nights, persons, type, reference) in i_grid1.
#pragma once

#include "framework/forms/nelvform.h"
#include "platform/db/db_fwd.h"

class QTreeWidget;

namespace statistics {

class r_guestres : public nelvform {
    Q_OBJECT
public:
    explicit r_guestres(QWidget* parent = nullptr);
    QTreeWidget* i_grid1 = nullptr;
    // The columns of join type `join` ("1x", "2x", "50", "60"); false for another join.
    static bool columns_of(const QString& join, QStringList& out);
    // Fills the list from `result` with the columns of `join`.
    void bind(db::cursor& result, const QString& join);
};

}  // namespace statistics
