/*
 * Looks at regular intervals into the current user's row of s_msg and reports waiting mail. begin
 * makes one check at once and then starts the timer; each tick stamps lastcheck, reads the mail
 * fields and opens the messages, changes the button's icon or restores it. logout finds the same
 * row and empties the stamp. Store errors end a check quietly, and the next tick tries again.
 */
#include "framework/forms/msgtimer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

msgtimer::msgtimer(QObject* parent) : QTimer(parent)
{
    setObjectName(QStringLiteral("msgtimer1"));
    connect(this, &QTimer::timeout, this, &msgtimer::Timer);
}

msgtimer::~msgtimer() = default;

db::session& msgtimer::session()
{
    // Created at the first use and then kept; Timer and logout make sure beforehand that an
    // installation exists.
    if (!session_)
        session_ = std::make_unique<db::session>(nelvform::installation(), framework::session_options());
    return *session_;
}

db::cursor* msgtimer::own_row()
{
    db::session& s = session();
    db::cursor& c = s.is_open(QStringLiteral("s_msg")) ? s.at(QStringLiteral("s_msg"))
                                                        : s.open(QStringLiteral("s_msg"), QStringLiteral("s_msg"));
    c.set_order(QStringLiteral("lkey"));
    // The key is the current user's, looked up anew on each call. Null means that he has no row;
    // otherwise the cursor still belongs to the session.
    return c.seek_fields({framework::g().user.g_user}, db::seek_mode::exact) ? &c : nullptr;
}

bool msgtimer::applies()
{
    const framework::globals& g = framework::g();
    // The level is compared as text, character by character: "15" and "29" pass, "30" does not. An
    // interval of 0 turns the check off.
    return g.inst.g_msgtimer > 0 && g.user.g_seclevel <= QLatin1String("29");
}

void msgtimer::begin()
{
    if (!applies())
        return;
    Timer();
    // QTimer takes an int of milliseconds, so a larger interval is cut to the greatest int.
    start(int(std::min<long long>(framework::g().inst.g_msgtimer, 0x7fffffff)));
}

bool msgtimer::reorganising() const
{
    const auto named = [](const QWidget* w) {
        return w->objectName().compare(QLatin1String("W_REORG"), Qt::CaseInsensitive) == 0 ||
               w->objectName().compare(QLatin1String("W_REBUILD"), Qt::CaseInsensitive) == 0;
    };
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && named(w))
            return true;
    // A sub-window counts as long as it is in the area, a top-level window only while it is
    // visible.
    if (QMdiArea* a = nelvform::mdi_area())
        for (QMdiSubWindow* s : a->subWindowList())
            if (s->widget() && named(s->widget()))
                return true;
    return false;
}

void msgtimer::Timer()
{
    if (!nelvform::installation() || reorganising())
        return;
    bool has_mail = false, urgent = false;
    try {
        db::cursor* found = own_row();
        if (!found)
            return;
        db::cursor& c = *found;
        // Other workstations write the mailbox: read the row as it stands on disk.
        c.refresh_row();
        // The stamp has its own try, so a failed write is reverted and the mail fields are still
        // read.
        try {
            c.replace(QStringLiteral("lastcheck"), xbase::value(os::clock::now_value()));
            c.save();
        } catch (const db::error&) {
            c.revert_row();   // a presence stamp that could not be written waits for the next tick
        }
        has_mail = !c.get(c.field_index(QStringLiteral("lastmsg"))).as_datetime().empty();
        urgent = c.get(c.field_index(QStringLiteral("msgurgent"))).logical();
    } catch (const db::error&) {
        return;
    }
    if (has_mail) {
        if (urgent) {
            if (open_messages)
                open_messages();
        } else if (message_button) {
            // The normal icon is kept once only; a second tick with mail would otherwise store the
            // alert icon as the normal one.
            if (!normal_kept_) {
                normal_icon_ = message_button->icon();
                normal_kept_ = true;
            }
            message_button->setIcon(alert_icon);
            alert_shown_ = true;
        }
        // The interval's parity switches the bell: 60000 rings at each tick with mail, 60001 does
        // not. The installation's own bell setting is passed over.
        if (framework::g().inst.g_msgtimer % 2 == 0)
            forms::messages::bell(true);
    } else if (message_button && normal_kept_) {
        message_button->setIcon(normal_icon_);
        alert_shown_ = false;
    }
}

void msgtimer::logout()
{
    if (!nelvform::installation())
        return;
    try {
        db::cursor* found = own_row();
        if (!found)
            return;
        db::cursor& c = *found;
        // An empty datetime replaces the last stamp.
        c.replace(QStringLiteral("lastcheck"), xbase::value(xbase::datetime()));
        c.save();
    } catch (const db::error&) {
        // Signing off goes on without the stamp.
    }
}
