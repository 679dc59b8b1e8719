// s_attrevent_edit: the event editor beside the attraction calendar. It edits the current
// row of the host's s_attrevent (the event selected on the calendar); with no current row
// the next attraction chosen makes a new event. After every change it checks the group size
// and the attraction's load (one count for drop, editor and calendar) and shows their
// warnings, and a changed event's voucher and order numbers move to the old ones. The
// attraction is picked from the house's offered attractions (not disabled, no meal slot) or
// in the attraction form opened as the picker of that box (i_attradd); on the reservation's
// page the day is picked from the stay's dates (i_daybox), elsewhere typed as an offset.
#pragma once

#include <functional>

#include <QWidget>

#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace forms {
template <class Base>
class hooked;
}  // namespace forms
class QLabel;
class QPushButton;

namespace attractions {

class s_attrevent_edit : public QWidget {
    Q_OBJECT

public:
    // `hasarrival`: the day is chosen from the list of the stay's dates.
    s_attrevent_edit(nelvform& form, const QString& name, bool packdef, QWidget* parent = nullptr, bool hasarrival = false);

    // The host's context, set before each refresh.
    QString aorg, afirm, atype = QStringLiteral("R"), aident, apack;
    int aposition = 0, anumberat = 0, anights = 0;
    xbase::date aarrival;
    bool packdef = false;
    bool hasarrival = false;
    std::function<bool()> host_editing;
    std::function<void()> before_valid;  // the host rebuilds its calendar first

    void refresh();
    bool valid();
    // Entries as the boxes take them (a test or another form drives them so).
    bool choose_attraction(const QString& code);
    void enter_begin(const QString& hhmm);
    void enter_end(const QString& hhmm);
    bool enter_trip(int minutes);
    bool enter_participants(int n);
    void enter_day(int day);
    void toggle_lock();
    void delete_event();
    void copy_event();
    void new_event();
    // The attraction form as the picker of i_attract (kept: a second press brings it back);
    // nullptr when it cannot open or the host is not editing.
    nelvform* open_picker();
    // The codes the picker lists: the house's attractions that are not disabled and have no
    // meal slot, in code order.
    QStringList offered_codes() const;
    // The day list's entries: offset (3 characters, right-aligned) and date.
    QStringList day_entries() const;

    using list_box = forms::hooked<forms::bound_combo>;
    list_box *i_attract = nullptr, *i_daybox = nullptr;
    nelvtextbox *i_btime = nullptr, *i_etime = nullptr, *i_triptime = nullptr, *i_numberat = nullptr, *i_day = nullptr;
    nelvcheckbox* i_lock = nullptr;
    QLabel *d_attract = nullptr, *d_groupsize = nullptr, *d_pack = nullptr, *d_regdate = nullptr, *imglock = nullptr, *imgunlock = nullptr;
    QPushButton *i_attradd = nullptr, *i_attrdel = nullptr, *i_attrcpy = nullptr, *i_attrnew = nullptr;
    bool eventnew = false, eventchange = false;

private:
    db::cursor& events() const;
    db::cursor* attraction() const;  // s_attract on the current event's attraction, else nullptr
    void stamp();
    bool editable() const;  // the host edits, and no new host key is being typed
    void fill_attractions();
    void fill_days();
    nelvform& form_;
    QString listed_house_;  // the house whose attractions i_attract lists
};

}  // namespace attractions
