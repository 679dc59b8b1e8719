// msgtimer: the user-message check of the main window (one object, `msgtimer1`, ticking every
// g_msgtimer milliseconds). Each tick keeps the signed-on user's presence stamp (`lastcheck`
// of the user's `s_msg` row) current and signals unread mail: urgent mail opens the messages
// form (or brings it forward), other mail gives the toolbar's message button its alert
// picture; the bell rings when g_msgtimer is even. No tick runs while a reorganisation
// window ("W_REORG", "W_REBUILD") is open. logout() empties the stamp at sign-off.
//
// The shell connects the messages form and the toolbar button; without them the timer only
// keeps the stamp. A missing mailbox table or row is no error: the tick does nothing.
#pragma once

#include <functional>
#include <memory>

#include <QIcon>
#include <QPointer>
#include <QTimer>

#include "platform/db/db_fwd.h"

class QAbstractButton;

class msgtimer : public QTimer {
    Q_OBJECT
public:
    explicit msgtimer(QObject* parent = nullptr);
    ~msgtimer() override;

    std::function<void()> open_messages;        // opens s_msg or brings it forward
    QPointer<QAbstractButton> message_button;   // menu138 of the main toolbar
    QIcon alert_icon;                           // the picture named in the button's Tag

    // Whether the signed-on user gets a heartbeat: g_msgtimer above 0 and a security level
    // of "29" or lower (compared as text).
    static bool applies();
    // When it applies: one tick at once, then one every g_msgtimer milliseconds.
    // Otherwise nothing runs, so the user never shows as present.
    void begin();
    void Timer();
    void logout();

    bool alert_shown() const { return alert_shown_; }

private:
    db::session& session();
    db::cursor* own_row();   // s_msg on the signed-on user's row; nullptr when none
    bool reorganising() const;
    std::unique_ptr<db::session> session_;
    QIcon normal_icon_;
    bool normal_kept_ = false;
    bool alert_shown_ = false;
};
