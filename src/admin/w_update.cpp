/*
 * Re-saves a house's reservations one after another by driving the button bar of a hidden
 * reservation form. The choices sit in a one-row work cursor, from which updatereser() takes the
 * house, the period and the room option. It selects the reservations first, then finds, edits and
 * saves each in turn, reporting through line(). The first edit or save that fails ends the batch
 * through fail(), and what was saved before stays saved.
 */
#include "admin/w_update.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLabel>
#include <QPlainTextEdit>

#include "admin/admin_level.h"
#include "engines/admin/resave.h"
#include "desk_api/reser_operations.h"
#include "desk_api/reser_pool.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/house_code_picker.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"

using namespace engines::admin;

namespace admin {

namespace {

// Names the work cursor that the constructor creates and refresh_form() and updatereser() look up.
const QString alias = QStringLiteral("w_update");

}  // namespace

w_update::w_update(QWidget* parent) : nelvform(QStringLiteral("w_update"), parent), build(*this, nullptr, alias, QString())
{
    lorgfirm = false;
    desk_api::reser_pool::as_reser().release_reser_hide();
    db::cursor& w = session().create_work(alias, db::table_def::parse(QStringLiteral("table w_update\n"
                                                                                     "field org C 3\n"
                                                                                     "field firm C 3\n"
                                                                                     "field pastfuture L\n"
                                                                                     "field roomcalc L\n"),
                                                                      QStringLiteral("hqfix")));
    // One row holds all four choices. pastfuture starts true, while roomcalc is not set here and
    // so starts unticked.
    w.append();
    w.replace(QStringLiteral("org"), xbase::value(framework::g().inst.g_org));
    w.replace(QStringLiteral("firm"), xbase::value(framework::g().inst.g_firm));
    w.replace(QStringLiteral("pastfuture"), xbase::value(true));
    session().select(alias);
    cmdRefresh = new nelvcmdbutton(QStringLiteral("cmdRefresh"), this);
    cmdClose = new nelvcmdbutton(QStringLiteral("cmdClose"), this);
    using namespace forms;
    // The description box belongs to i_firm, which is null until the picker has been made, so the
    // picker must stand before it in the row.
    build.place(*this, stack({column({picker(QStringLiteral("org")).into(i_org),
                                      row(QStringLiteral("firm"),
                                          {picker(QStringLiteral("firm"))
                                               .as([](const QString& name, QWidget* page) {
                                                   // The firm picker is given the name of the
                                                   // organisation box, "i_org", so that box must keep
                                                   // this name.
                                                   return new house_code_picker(name, QStringLiteral("i_org"), page);
                                               })
                                               .no_description()
                                               .into(i_firm),
                                           widget([this](QWidget*) -> QWidget* { return i_firm->description_box; }).stretch(1)}),
                                      check(QStringLiteral("pastfuture")).into(Nelvcheckbox1),
                                      check(QStringLiteral("roomcalc")).into(Nelvcheckbox2)}),
                              widget([](QWidget* p) -> QWidget* {
                                  auto* l = new QLabel(QStringLiteral("(ONLY sytems that set number of guests from rooms!!)"), p);
                                  l->setObjectName(QStringLiteral("Nelvprompt3"));
                                  l->setTextFormat(Qt::PlainText);
                                  return l;
                              }),
                              fill(d_progress = new QPlainTextEdit()), buttons({cmdRefresh, cmdClose})}));
    d_progress->setObjectName(QStringLiteral("d_progress"));
    d_progress->setReadOnly(true);
    // Keeps the keyboard on the inputs and buttons; the progress text is only for reading.
    d_progress->setFocusPolicy(Qt::NoFocus);
    // The firm picker depends on the organisation, so it is told of every change. With i_firm as
    // the context object the connection ends when the picker is destroyed.
    connect(i_org, &QComboBox::currentTextChanged, i_firm, [this] { i_firm->org_changed(); });
    cmdRefresh->setDefault(true);
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { updatereser(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    set_designed_size(520, 380);
    set_dialog_keys({.default_button = cmdRefresh, .buttons = true, .plain_escape = true});
}

void w_update::init()
{
    nelvform::init();
    setWindowTitle(QStringLiteral("Update Reservations"));
    refresh_form();
    i_org->setFocus();  // the house first; Enter there updates
}

// Each refresh puts the current house from the globals back into the row, replacing a house picked
// in the form; the two check boxes keep their values. The cursor is written before the base class
// refreshes the controls, so they show the new values.
void w_update::refresh_form()
{
    if (db::cursor* w = cursor(alias)) {
        const auto& g = framework::g();
        w->replace(QStringLiteral("org"), xbase::value(g.inst.g_org));
        w->replace(QStringLiteral("firm"), xbase::value(g.inst.g_firm));
    }
    nelvform::refresh_form();
}

void w_update::line(const QString& text)
{
    progress_ << text;
    d_progress->appendPlainText(text);
    // The batch runs in the user interface thread, so without this the text would not be painted
    // until the end. User input is held back meanwhile: a click on a button must not start a
    // second batch or close the form in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Always returns false, so a caller can tell the error and end the batch in one statement.
bool w_update::fail(const QString& text)
{
    forms::messages::tell(QStringLiteral("Error"), text, forms::notice_icon::warning, this, form_name());
    return false;
}

bool w_update::updatereser()
{
    if (!admin_level(this, "w_update"))
        return false;
    db::cursor& w = *cursor(alias);
    const QString org = w.text(QStringLiteral("org")), firm = w.text(QStringLiteral("firm"));
    // The whole list is drawn up before the first save, so the saves do not alter which
    // reservations are visited.
    const std::vector<resave_entry> todo = resave_selection(session(), framework::house_key(org, firm), w.logical(QStringLiteral("pastfuture")), os::clock::today());
    // Nothing to do counts as success, and no reservation form is taken from the pool for it.
    if (todo.empty())
        return true;
    const bool roomcalc = w.logical(QStringLiteral("roomcalc"));
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    desk_api::reser_operations* ops = pool.ops(pool.use_reser_hide(org, firm));
    if (!ops)
        return fail(QStringLiteral("No reservation form can be opened."));
    // Null if the form's bar is of another type. Nothing can be edited then, and the first
    // reservation found ends the batch as "Edit not possible".
    auto* bar = qobject_cast<nelvbtns*>(ops->reser_form()->bar_widget());
    ops->show_page<desk_api::reser_pages::billing>();
    ops->reser_form()->refresh_form();
    for (const resave_entry& e : todo) {
        const int rec = ops->ident(e.ident);
        // A selected reservation that the form cannot find is skipped without a progress line, and
        // the batch goes on.
        if (rec <= 0)
            continue;
        ops->recno(rec);
        if (bar) {
            bar->leave_ends(true);
            bar->navrefresh(false, true);
        }
        line(QStringLiteral("Found: ") + e.reg);
        // Pressed only when the form is not editing yet. Whether it worked shows in the edit mode,
        // which is tested next.
        if (bar && !ops->reser_editmode())
            bar->cmdedit_click();
        // With five reservations selected and the third not editable, the first two are saved, the
        // last two are not tried and the result is false.
        if (!bar || !ops->reser_editmode())
            return fail(QStringLiteral("Edit not possible: ") + e.reg.trimmed());
        // Applies to this one reservation. Both the failed recalculation and the save below switch
        // it off again, and a new exit in between must do the same, or the setting would stay on
        // in the pooled form.
        ops->set_noroomcheck(true);
        // Runs inside the edit, so that the save below stores the new room figures. Its messages
        // join the progress text.
        if (roomcalc && !ops->recalculate_rooms([this](const QString& text) { line(text); })) {
            ops->set_noroomcheck(false);
            // The edit is undone before the message is told, so the reservation is not left in
            // edit mode behind it.
            bar->cmdedit_click(true);
            return fail(QStringLiteral("Save not possible: ") + e.reg.trimmed());
        }
        // Saves the edit. The call's result is not used: a form still in edit mode afterwards
        // means that the save did not go through.
        bar->cmdadd_click();
        ops->set_noroomcheck(false);
        if (ops->reser_editmode()) {
            // The hidden form's changes are undone and its lock let go: nobody would see them.
            bar->cmdedit_click(true);
            return fail(QStringLiteral("Save not possible: ") + e.reg.trimmed());
        }
    }
    // Reached when no edit or save failed; skipped reservations do not change the result.
    return true;
}

}  // namespace admin
