// Every form the programs register, opened and started on a new installation as the menu
// opens it: each needs a maker, each control's source names a field of an open table, each
// bound input and each list column has its text row, and no text the form shows is the
// "***" of a missing row.
#include <algorithm>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>
#include <QtTest>

#include "app/every_form.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/grid_column.h"
#include "framework/forms/grid_view.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvprompt.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/store_settings.h"
#include "platform/db/table_def.h"
#include "shell/desk_dialogs.h"
#include "shell/desk_program.h"
#include "shell/main_window.h"
#include "shell/signon.h"
#include "new_desk.h"

namespace {

// Whether the field `source` ("alias.field" or "field" of the selected table) names a field of
// a table open on `f`.
bool names_open_field(const nelvform& f, const QString& source)
{
    const int dot = source.indexOf(u'.');
    const db::cursor* c = dot < 0 ? f.selected() : f.cursor(source.left(dot));
    return c && c->def().field_index(source.mid(dot + 1).trimmed().toLower()) >= 0;
}

// What is wrong with the form as shown, one line per finding.
QStringList findings(nelvform& f)
{
    QStringList out;
    const auto shown = [&](const QString& where, const QString& text) {
        if (text.contains(QLatin1String("***")))
            out << where + QStringLiteral(" shows \"") + text + u'"';
    };
    shown(QStringLiteral("caption"), f.windowTitle());
    // an input whose prompt is another's (the minutes beside an hour) reads that prompt's row
    const auto governed = [&f](const QString& name) {
        for (const nelvprompt* p : f.findChildren<nelvprompt*>())
            if (p->secondprops.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    forms::walk_controls(&f, [&](forms::form_control& c) {
        const QString source = c.control_source.trimmed();
        if (!source.isEmpty() && !names_open_field(f, source))
            out << c.name() + QStringLiteral(": its source ") + source + QStringLiteral(" names no open field");
        else if (!source.isEmpty() && forms::is_input_control(c) && !f.nelv1.readlabel(QStringLiteral("LA"), c.source_field()) &&
                 !f.nelv1.readlabel(QStringLiteral("LA"), c.name().mid(c.name().indexOf(QLatin1String("i_")) + 2)) &&
                 !governed(c.name()))
            out << c.name() + QStringLiteral(": no text row for ") + source;
        if (auto* g = dynamic_cast<forms::grid_view*>(&c))
            for (const forms::grid_column* col : g->columns()) {
                if (g->isColumnHidden(col->column()) || g->columnWidth(col->column()) == 0)
                    continue;  // a column of values the grid keeps, never shown
                if (!col->control_source.trimmed().isEmpty() && !names_open_field(f, col->control_source))
                    out << c.name() + u'.' + col->objectName() + QStringLiteral(": its source ") + col->control_source +
                               QStringLiteral(" names no open field");
                shown(c.name() + u'.' + col->objectName(), col->caption);
            }
        return true;
    });
    for (const QLabel* l : f.findChildren<QLabel*>())
        if (!l->isHidden())
            shown(l->objectName(), l->text());
    for (const QAbstractButton* b : f.findChildren<QAbstractButton*>())
        if (!b->isHidden())
            shown(b->objectName(), b->text());
    for (const QGroupBox* b : f.findChildren<QGroupBox*>())
        shown(b->objectName(), b->title());
    for (const QTabWidget* t : f.findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            shown(t->objectName() + QStringLiteral(" page %1").arg(i + 1), t->tabText(i));
    return out;
}

// A new installation's desk signed on as the supervisor, without the tour and the what's-new
// window it shows after sign-on; null when it did not start.
std::unique_ptr<shell::desk_program> signed_on_desk(const QString& folder)
{
    std::unique_ptr<shell::desk_program> desk = fixture::new_desk(folder);
    if (!desk->start())
        return {};
    shell::signon s(desk->session(), desk->root(), desk->throttle());
    if (!s.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1"), {}).signed_on)
        return {};
    desk->after_sign_on();
    for (nelvform* open : desk->window().findChildren<nelvform*>())
        delete open;
    return desk;
}

}  // namespace

class test_every_form : public QObject {
    Q_OBJECT

private slots:
    void every_registered_form_starts_with_its_texts();
    void escape_closes_every_dialog();
    void enter_presses_the_default_button_data();
    void enter_presses_the_default_button();
};

void test_every_form::every_registered_form_starts_with_its_texts()
{
    app::register_every_form();
    // what a form tells at its start (a server without its port) is answered, and must be worded
    QStringList told;
    const forms::messages::responder before = forms::messages::set_responder([&told](const forms::question& q) {
        told << q.caption + u'|' + q.message;
        return 1;
    });
    QTemporaryDir dir;
    const std::unique_ptr<shell::desk_program> desk = signed_on_desk(dir.path());
    QVERIFY(desk);
    shell::desk_program& p = *desk;

    // --- guest-ledger cut-off
    // the cut-off opens only on the house's counter row "gledger" holding its date, as an
    // installation that closes its guest ledger has it
    {
        db::cursor& ledger = p.session().open(QStringLiteral("c_number"), QStringLiteral("every_gledger"));
        ledger.append();
        ledger.replace(QStringLiteral("field"), QStringLiteral("gledger"));
        ledger.replace(QStringLiteral("anumber"), QStringLiteral("20261231"));
        ledger.save();
    }
    // --- end guest-ledger cut-off
    const std::vector<QString> names = forms::form_registry::names();
    QVERIFY(names.size() > 10);
    // one form of each library, so that a library whose forms went missing is noticed
    for (const char* expected : {"c_user", "m_export", "a_server", "s_reser", "a_calendar", "s_guest"})
        QVERIFY2(std::ranges::find(names, QString::fromLatin1(expected)) != names.end(), expected);
    QStringList wrong;
    for (const QString& name : names) {
        if (!forms::form_registry::can_make(name)) {
            wrong << name + QStringLiteral(": registered without a maker");
            continue;
        }
        nelvform* f = forms::form_registry::make(name, {});
        // the traveller forms open on a reservation of a house that scans documents, and say
        // why they do not open without one
        const bool needs_a_reservation = name == u"m_part" || name == u"m_scandoc";
        if (!f && needs_a_reservation)
            continue;
        if (!f) {
            wrong << name + QStringLiteral(": did not start");
            continue;
        }
        f->show_form(&p.window().area());
        QCoreApplication::processEvents();
        // every page entered once, as a clerk clicks through them on a house without rows
        // (pages are made on their first entry)
        for (QTabWidget* t : f->findChildren<QTabWidget*>())
            for (int i = 1; i < t->count(); ++i) {
                t->setCurrentIndex(i);
                QCoreApplication::processEvents();
            }
        for (const QString& line : findings(*f))
            wrong << name + QStringLiteral(": ") + line;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget()))
            delete sub;
        else
            delete f;
    }
    forms::messages::set_responder(before);
    for (const QString& t : told)
        if (t.contains(QLatin1String("***")))
            wrong << QStringLiteral("a message without its text row: ") + t;
    for (const QString& w : wrong)  // the whole list: a failure's message is cut short
        qWarning("%s", qPrintable(w));
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 findings, listed above").arg(wrong.size())));
}

// The dialogs and windows of buttons of every library, opened as the menu opens them: Escape
// where the focus stands closes each (the one road of dialog keys).
void test_every_form::escape_closes_every_dialog()
{
    app::register_every_form();
    const forms::messages::responder before = forms::messages::set_responder([](const forms::question&) { return 1; });
    QTemporaryDir dir;
    const std::unique_ptr<shell::desk_program> desk = signed_on_desk(dir.path());
    QVERIFY(desk);
    shell::desk_program& p = *desk;
    p.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.window()));
    QStringList wrong;
    for (const char* name : {"w_items", "w_black", "x_callerid", "w_merge", "a_accstock", "s_count", "a_journal", "s_move",
                             "m_export", "w_rmove"}) {
        QPointer<nelvform> f = forms::form_registry::make(QString::fromLatin1(name), {});
        if (!f) {
            wrong << QString::fromLatin1(name) + QStringLiteral(": did not start");
            continue;
        }
        f->show_form(&p.window().area());
        QCoreApplication::processEvents();
        if (f->isHidden()) {
            wrong << QString::fromLatin1(name) + QStringLiteral(": not shown");
            delete f;
            continue;
        }
        QWidget* at = f->focusWidget() ? f->focusWidget() : f.data();
        QTest::keyClick(at, Qt::Key_Escape);
        QCoreApplication::processEvents();
        if (f && !f->isHidden()) {
            wrong << QString::fromLatin1(name) + QStringLiteral(": Escape left it open");
            if (auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget()))
                delete sub;
            else
                delete f;
        }
    }
    forms::messages::set_responder(before);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

// Enter where no button has the focus presses the dialog's default button (here its Close,
// so that the press shows as the dialog gone).
void test_every_form::enter_presses_the_default_button_data()
{
    QTest::addColumn<QString>("form");
    for (const char* name : {"a_accstock", "a_dates", "s_acc"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void test_every_form::enter_presses_the_default_button()
{
    QFETCH(QString, form);
    app::register_every_form();
    const forms::messages::responder before = forms::messages::set_responder([](const forms::question&) { return 1; });
    QTemporaryDir dir;
    const std::unique_ptr<shell::desk_program> desk = signed_on_desk(dir.path());
    QVERIFY(desk);
    shell::desk_program& p = *desk;
    p.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.window()));
    QPointer<nelvform> f = forms::form_registry::make(form, {});
    QVERIFY(f);
    f->show_form(&p.window().area());
    QCoreApplication::processEvents();
    QVERIFY(!f->isHidden());
    f->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(f.data(), Qt::Key_Return);
    QCoreApplication::processEvents();
    const bool closed = !f || f->isHidden();
    if (f && !closed) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget()))
            delete sub;
        else
            delete f;
    }
    forms::messages::set_responder(before);
    QVERIFY2(closed, qPrintable(form + QStringLiteral(": Enter left it open")));
}

QTEST_MAIN(test_every_form)
#include "test_every_form.moc"
