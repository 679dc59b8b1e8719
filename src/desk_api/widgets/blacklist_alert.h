// The blacklist alert m_black: the one window where the hits of a blacklist search are
// shown, whichever form or import searched. It opens through the form registry (the guest
// file registers it) unless a window of that name is already open; tests put their own
// alert in its place.
#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "platform/db/db_fwd.h"

class QWidget;

namespace desk_api {

using blacklist_alert_fn = std::function<bool(const QString& text)>;
// Replaces the alert (empty: the window m_black again).
void set_blacklist_alert(blacklist_alert_fn f);
// Shows `text` over `owner`, the form that searched, and closes with it (no owner: over the
// active window, left open); answers whether it was shown.
bool show_blacklist_alert(const QString& text, QWidget* owner = nullptr);
// Whether the window m_black is open.
bool blacklist_alert_open();
// The blacklist check of every form that takes a guest (guests::f_blacklist, the reservation
// form, the quick reservation): the hits of `key` over the session's s_blacklist go to the
// alert, each with its description and identity on labelled lines over its warning
// (engines::guests::blacklist_shown_text, the labels the blacklist form's). Answers the hits'
// alert text (engines::guests::blacklist_texts), or nullopt when none was due.
std::optional<QString> check_blacklist(db::session& s, const QString& key, QWidget* owner = nullptr);

}  // namespace desk_api
