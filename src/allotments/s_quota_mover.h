// s_quota_mover: the room chooser of a record's ordered room list (an allotment's qrooms0).
// The left list offers the house's rooms not chosen, in room order; the right list holds
// the chosen ones in their stored order, a stored room the house no longer has shown as
// "not valid". It reads the list of the current record and hands the chosen rooms back;
// its host writes them at its save. Rooms move only while the host's bar is in edit mode.
#pragma once

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvmoversuper.h"

namespace allotments {

class s_quota_mover : public nelvmoversuper {
    Q_OBJECT

public:
    s_quota_mover(nelvform& form, QWidget* parent);

    // Both lists again from the stored list text of the current record.
    void fill(const QString& memo);
    // The stored list text of the right list.
    QString chosen() const;

private:
    QStringList row_of(const QString& room, bool& found) const;
    nelvform& form_;
};

}  // namespace allotments
