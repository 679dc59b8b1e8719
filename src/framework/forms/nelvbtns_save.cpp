// The save cycle of the bar (checks, key, duplicate key, findings, children, commit), the
// commit of the main and child tables, the error trap of actions and hooks, the bar's
// questions, and closing.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "framework/error_handler.h"
#include "framework/forms/event_errors.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/globals.h"
#include "framework/outcome.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace {

bool unattended()
{
    return framework::g().run.g_autostart;
}

}  // namespace

void nelvbtns::checkall()
{
    db::cursor& c = *nworkarea_;
    for_each_record_field([&](int i, const QString& name) { form_.nelv1.check(name, c.get(i)); });
    // The house fields are the form's house, not checked; where they are typed as the key
    // of a new record (the house and pool editors) their rules apply like any field's.
    if (addmode_)
        forms::walk_kept_controls(&form_, [&](forms::form_control& k) {
            const QString field = k.rule_field();
            if (k.keyfield && forms::is_input_control(k) &&
                (field == QLatin1String("org") || field == QLatin1String("firm")) && c.field_index(field) >= 0)
                form_.nelv1.check(field, c.get(c.field_index(field)));
            return true;
        });
    if (hooks.checkall)
        hooks.checkall();
}

void nelvbtns::duplicate_key()
{
    nelv& n = form_.nelv1;
    // the "dupkey" rule's message, else the text row's; the key's controls marked either way
    const QString before = n.errorm;
    if (n.readcheck(QStringLiteral("dupkey")))
        n.check(QStringLiteral("dupkey"), QStringLiteral("N"));
    if (n.errorm == before)
        n.add_finding({}, n.readlabel(QStringLiteral("FC"), QStringLiteral("msgdupkey"))
                              ? xbase::rtrim(n.c_label().text(QStringLiteral("errorm")))
                              : QStringLiteral("*** msgdupkey"),
                      n.errorp);
    forms::walk_controls(&form_, [&](forms::form_control& k) {
        if (k.keyfield && forms::is_input_control(k) && !n.field_in_error(k.name()))
            n.add_finding(k.name().mid(2).toLower(), {}, n.errorp);
        return true;
    });
}

bool nelvbtns::refuse_duplicate_key()
{
    form_.nelv1.clear_errors();
    duplicate_key();
    show_findings();
    return false;
}

bool nelvbtns::guarded(const QString& method, const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const db::error& e) {
        report_database_error(e, e.table());
    } catch (const std::exception& e) {
        framework::error_handler::raise(framework::error_from(e, QStringLiteral("nelvbtns.") + method));
    }
    if (nworkarea_)
        form_.session().select(*nworkarea_);
    return false;
}

void nelvbtns::report_database_error(const db::error& e, const QString& table)
{
    last_error_ = e;
    if (unattended())
        qCWarning(lc_forms) << form_.form_name() << framework::store_failure_text(e, table);
    else
        forms::tell_store_error(form_, e, table, &form_, form_.form_name());
}

bool nelvbtns::changed_meanwhile(db::cursor& failed, const std::vector<db::cursor*>& list)
{
    // Another user or program stored the row after this desk read it: the user decides.
    // 1 writes the fields this desk changed over the stored row (the others keep what was
    // stored), 2 reads the stored row again (this desk's changes of it go), 3 edits on.
    const int answer = forms::messages::ask3(form_.nelv1, QStringLiteral("msgboxchgd"), &form_, QStringLiteral("2"));
    qCInfo(lc_forms) << form_.form_name() << "changed meanwhile:" << failed.alias() << "answer" << answer;
    if (answer == 1) {
        try {
            form_.session().save(list, true);
            return true;
        } catch (const db::error& e) {
            report_database_error(e, e.table());
            return false;
        }
    }
    if (answer == 2) {
        failed.revert_all();
        if (failed.on_row())
            failed.refresh_row();
        form_.refresh_form();
    }
    return false;
}

bool nelvbtns::updaterows()
{
    db::session& s = form_.session();
    db::cursor* before = s.selected();
    const std::vector<db::cursor*> list = tables();
    bool ok = true;
    try {
        // The one save every writer passes: one transaction, the session's rules before
        // its commit (a database another writer holds refuses already the begin).
        s.save(list);
    } catch (const db::error& e) {
        ok = false;
        // The table the layer names, by the alias the form knows it under.
        db::cursor* failed = nullptr;
        for (db::cursor* c : list)
            if (c->table().compare(e.table(), Qt::CaseInsensitive) == 0 || c->alias().compare(e.table(), Qt::CaseInsensitive) == 0) {
                failed = c;
                break;
            }
        if (failed && editmode_ && e.changed_meanwhile() && !unattended()) {
            ok = changed_meanwhile(*failed, list);
            if (before)
                s.select(*before);
            return ok;
        }
        if (!editmode_ && failed)
            failed->revert_all();
        nelv& n = form_.nelv1;
        if (!e.field().isEmpty())
            n.add_finding(e.field().toLower(), {}, n.errorp);  // the control that shows it
        if (e.code() == db::errc::unique && editmode_) {
            // another workstation stored the same key meanwhile: reported as any duplicate
            duplicate_key();
            show_findings();
        } else {
            if (!e.field().isEmpty())
                form_.refresh_form();
            report_database_error(e, failed ? failed->alias() : e.table());
        }
    }
    if (before)
        s.select(*before);
    return ok;
}

void nelvbtns::save()
{
    db::cursor& c = *nworkarea_;
    nelv& n = form_.nelv1;
    form_.session().select(c);
    if (hooks.ask_save && !hooks.ask_save())
        return;
    form_.session().select(c);
    n.clear_errors();
    last_error_.reset();
    const auto findings = [&n] { return !n.errorm.isEmpty() || !n.errorf.isEmpty(); };
    if (!guarded(QStringLiteral("checkall"), [&] { checkall(); }))
        return;
    if (!findings() && addmode_ && hooks.uniquekey && !guarded(QStringLiteral("uniquekey"), hooks.uniquekey))
        return;
    if (!findings() && addmode_ && !form_.KeyCheck.trimmed().isEmpty()) {
        db::cursor* k = form_.session().find(form_.KeyCheck.trimmed());
        if (k) {
            setallprop();
            const bool exists = !primarykey_.isEmpty() && k->seek(primarykey_) && k->found();
            form_.session().select(c);
            if (exists)
                duplicate_key();
        }
    }
    if (findings()) {
        show_findings();
        return;
    }
    close_findings();
    if (hooks.children && !guarded(QStringLiteral("children"), hooks.children))
        return;
    form_.session().select(c);
    if (!updaterows())
        return;
    c.unlock_all();
    if (hooks.afterupdaterows)
        guarded(QStringLiteral("afterupdaterows"), [&] { hooks.afterupdaterows(QStringLiteral("U")); });
    leave_edit_mode();
}

void nelvbtns::show_findings()
{
    nelv& n = form_.nelv1;
    bool ok = false;
    const int page = int(n.errorp.trimmed().toDouble(&ok));
    if (ok && page >= 2 && page <= form_.page_count())
        form_.set_active_page(page);
    form_.refresh_form();
    form_.setUpdatesEnabled(true);
    if (form_.isHidden() && !unattended())
        form_.show_form();
    const QString text = n.findings();
    last_findings_ = text;
    qCInfo(lc_forms) << form_.form_name() << "save stopped:" << text;
    show_error_list(text);
}

void nelvbtns::close_findings()
{
    last_findings_.clear();
    close_error_list();
}

// --- closing -----------------------------------------------------------------------

bool nelvbtns::may_close()
{
    if (!editmode_)
        return true;
    // A fatal error, the unattended program, or a shut-down whose one question already
    // listed this form: the changes go without a further question.
    if (framework::g().run.g_error || unattended() || form_.property("discard_on_close").toBool()) {
        qCWarning(lc_forms) << form_.form_name() << "closed in edit mode: its pending changes were discarded";
        return true;
    }
    return ask(QStringLiteral("msgclose"));
}

void nelvbtns::destroy()
{
    // Closing never commits: every buffered table of the form drops its changes.
    for (db::cursor* c : form_.session().cursors())
        if (c->has_pending())
            c->revert_all();
    form_.session().unlock_all();
    editmode_ = addmode_ = keymode_ = false;
    if (nworkarea_)
        form_.session().select(*nworkarea_);
}
