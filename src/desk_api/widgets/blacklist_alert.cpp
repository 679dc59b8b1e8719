/*
 * Searches the blacklist for a guest's key and shows the hits, either in the window m_black or
 * through a function put in its place. check_blacklist runs the search, composes the shown text
 * and passes it to show_blacklist_alert. It returns the alert text whether or not a window came
 * up, so callers must not take the answer as proof that one was shown.
 */
#include "desk_api/widgets/blacklist_alert.h"

#include <algorithm>
#include <span>

#include <QApplication>
#include <QWidget>

#include "engines/guests/blacklist_search.h"
#include "framework/forms/close_with.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "framework/nelv.h"

namespace desk_api {

namespace {

blacklist_alert_fn& alert_slot()
{
    // Made on first use, so it can be set during static initialisation; the whole program shares
    // this one slot.
    static blacklist_alert_fn f;
    return f;
}

}  // namespace

void set_blacklist_alert(blacklist_alert_fn f) { alert_slot() = std::move(f); }

bool blacklist_alert_open()
{
    const auto tops = QApplication::topLevelWidgets();
    // A hidden m_black does not count as open, so it does not hold back a new alert.
    return std::any_of(tops.begin(), tops.end(), [](const QWidget* w) {
        return w->objectName() == QLatin1String("m_black") && w->isVisible();
    });
}

bool show_blacklist_alert(const QString& text, QWidget* owner)
{
    if (const blacklist_alert_fn& f = alert_slot(); f)
        return f(text);
    if (blacklist_alert_open() || !forms::form_registry::can_make(QStringLiteral("m_black")))
        return false;
    const xbase::value arg(text);
    nelvform* w = forms::form_registry::make(QStringLiteral("m_black"), std::span<const xbase::value>(&arg, 1));
    if (!w)
        return false;
    // Closing deletes the window, so the pointer must not be kept beyond this function.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    // over the form that searched, and gone with it
    forms::messages::place_over(*w, owner);
    forms::close_with(*w, owner);
    return true;
}

std::optional<QString> check_blacklist(db::session& s, const QString& key, QWidget* owner)
{
    const std::vector<engines::guests::blacklist_hit> hits = engines::guests::blacklist_hits(s, key);
    std::optional<QString> text = engines::guests::hits_alert_text(hits);
    if (!text)
        return text;
    // each hit with its description and identity on labelled lines of their own, as the
    // blacklist form names them
    QString ident_label, descript_label;
    // With no owner, or one that is not a nelvform, both labels stay empty.
    if (auto* form = qobject_cast<nelvform*>(owner)) {
        ident_label = form->nelv1.form_text(QStringLiteral("s_black"), QStringLiteral("LA"), QStringLiteral("blackident"));
        descript_label = form->nelv1.form_text(QStringLiteral("s_black"), QStringLiteral("LA"), QStringLiteral("descript"));
    }
    show_blacklist_alert(engines::guests::blacklist_shown_text(hits, ident_label, descript_label), owner);
    return text;
}

}  // namespace desk_api
