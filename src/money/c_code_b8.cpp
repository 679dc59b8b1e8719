/*
 * Edits the desk definitions of code list "posd" and changes the password of a desk's card
 * terminal. A new password can take two ways: change_password sets it at the terminal and then
 * saves the entry through the bar, while a plain save with the bar only writes it to the device
 * file, by way of the bar's hooks. On both ways the entry's password slot receives "*" marks. Both
 * read the same newpassword input, so change_password empties it before it saves, and the hooks
 * then find nothing to do.
 */
#include "money/c_code_b8.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include "engines/common/code_control.h"
#include "engines/common/code_slots.h"
#include "framework/card_log.h"
#include "framework/device_secrets.h"
#include "framework/forms/form_control.h"
#include "framework/forms/hooked.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/output_menu.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal.h"
#include "platform/xbase/convert.h"

namespace money {

using engines::common::posd_control;

namespace {

const QString k_driver = QStringLiteral("card");

// What the terminal tells while it works goes to the button's tip; nobody watches a hidden
// editor.
class editor_host : public devices::card_host {
public:
    explicit editor_host(QWidget& form) : form_(form) {}
    // The text is dropped; the call only lets the window repaint while the terminal works. User
    // input stays shut out, so that no second click or changed field can interfere with the
    // running request.
    void status(const QString&) override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    bool unattended() const override { return !form_.isVisible(); }

private:
    // Held by reference: the form must outlive the host, which change_password therefore keeps as
    // a local variable.
    QWidget& form_;
};

}  // namespace

c_code_b8::c_code_b8(QWidget* parent)
    : code_list_editor(QStringLiteral("c_code_b8"), QStringLiteral("posd"), posd_control::all_slots(), 3, parent)
{
    using namespace forms;
    using p = posd_control;
    house_scoped(false);
    // The pickers are made first and then moved into their rows. Slots count from 1, the vector
    // from 0.
    std::vector<page_item> further;
    for (int k = 1; k <= p::further_count; ++k)
        further.push_back(slot_picker(p::further_slot(k)).no_description());
    std::vector<page_item> rows{slot_picker(p::possafe)};
    // the eleven further desks under one prompt, four a line
    for (int from = 0; from < p::further_count; from += 4) {
        // Eleven desks give rows starting at 0, 4 and 8, the last with three pickers; std::min
        // stops it at the end of the vector.
        std::vector<page_item> part;
        for (int k = from; k < std::min(from + 4, p::further_count); ++k)
            part.push_back(std::move(further[size_t(k)]));
        // Only the first row carries the prompt; the others get an empty label in its place.
        if (from == 0)
            rows.push_back(row(QStringLiteral("posw"), std::move(part)));
        else
            rows.push_back(row(static_cast<QWidget*>(new QLabel(this)), std::move(part)));
    }
    build.page(QStringLiteral("Page2"), key_page(std::move(rows)));

    // the bar's edit state never opens the button on its own: only in edit mode with a port
    auto* button = new forms::hooked<nelvcmdbutton>(QStringLiteral("i_cmdpw"), this);
    // The port is part of the condition, so a change of port must be followed by
    // update_password_button, or the button keeps its old state.
    button->gate = [this] { return bar->editmode() && !edited_port().isEmpty(); };
    cmdpassword = button;
    cmdpassword->setEnabled(false);
    connect(cmdpassword, &QPushButton::clicked, this, [this] { change_password(); });
    auto* draw = new forms::hooked<nelvcmdbutton>(QStringLiteral("i_cmddraw"), this);
    draw->gate = [this] { return bar->editmode(); };
    draw->setFocusPolicy(Qt::NoFocus);
    connect(draw, &QPushButton::clicked, this, [this] { choose_drawer_printer(); });
    const auto masked = [](QWidget* w) {
        if (auto* e = dynamic_cast<QLineEdit*>(w)) {
            e->setEchoMode(QLineEdit::Password);
            e->setMaxLength(6);
        }
    };
    build.page(QStringLiteral("Page3"),
               column({slot_text(p::drawer).beside(draw), slot_text(p::drawercmd),
                       slot_text(p::cardpay).refused([this] {
                           // Judged from the input field itself, since the slot receives the value
                           // only in the valid step below. Blank means no terminal and is
                           // accepted; "0", "12" and letters are refused.
                           const auto* box = forms::find_control(this, QStringLiteral("i_cardpay"));
                           const QString typed = box ? box->value().text().trimmed() : QString();
                           if (typed.isEmpty() || (typed.size() == 1 && typed[0] >= u'1' && typed[0] <= u'9'))
                               return QString();
                           return text_of(QStringLiteral("msgport"), QStringLiteral("The terminal's port is one digit from 1 to 9."));
                       }).valid([this] {
                           // The slot comes first: the button's gate reads the port from it
                           // through edited_port.
                           write_slot(posd_control::cardpay);
                           update_password_button();
                       }),
                       text(QStringLiteral("oldpassword")).unbound().width(120).then(masked),
                       text(QStringLiteral("newpassword")).unbound().width(120).beside(cmdpassword).then(masked),
                       slot_upper(p::stockwa), slot_upper(p::nokovauto), stamps()}));
    // a new password typed and saved with the bar is the terminal's from now on: the entry
    // keeps its marks, the device file the password (the terminal is not asked)
    bar->hooks.checkall = [this, before = bar->hooks.checkall] {
        // The earlier handler was copied into the capture before this one replaced it, so it still
        // runs, and runs first. Leaving out the call would drop whatever the bar had hooked in
        // there.
        if (before)
            before();
        // The slot gets marks over its full width, never the typed password, so the list does not
        // hold it in clear.
        if (!typed_password().isEmpty())
            set_slot(posd_control::password, QString(posd_control::password.width, u'*'));
    };
    bar->hooks.afterupdaterows = [this, before = bar->hooks.afterupdaterows](const QString& how) {
        if (before)
            before(how);
        keep_typed_password();
    };
    set_designed_size(760, 560);
}

QString c_code_b8::text_of(const QString& entry, const QString& otherwise) const
{
    auto& n = const_cast<nelv&>(nelv1);
    if (n.readlabel(QStringLiteral("FC"), entry))
        if (const QString row = xbase::rtrim(n.c_label().text(QStringLiteral("errorm"))); !row.isEmpty())
            return row;
    return otherwise;
}

QString c_code_b8::edited_port() const
{
    // The value is set behind 112 blanks, at its place in an otherwise blank control text, so that
    // terminal_port decides here too what counts as a port.
    return posd_control(QString(112, u' ') + slot_value(posd_control::cardpay)).terminal_port();
}

// Reads the entry as it was last saved, not the slots being edited. Without a current row there is
// no key to look up, hence nullopt.
std::optional<QString> c_code_b8::stored_control() const
{
    const db::cursor& c = codes();
    if (c.eof() || c.bof())
        return std::nullopt;
    return engines::common::code_control::stored(const_cast<c_code_b8*>(this)->session(), c.text(QStringLiteral("pool")),
                                         c.text(QStringLiteral("form")), c.text(QStringLiteral("field")), c.text(QStringLiteral("code")));
}

void c_code_b8::update_password_button()
{
    // Applying the state again makes the gate decide anew, which is needed after the port or the
    // displayed entry has changed.
    if (cmdpassword)
        cmdpassword->apply_edit_state(true, false);
}

void c_code_b8::refresh_form()
{
    code_list_editor::refresh_form();
    update_password_button();
}

QString c_code_b8::typed_password() const
{
    const auto* box = forms::find_control(const_cast<c_code_b8*>(this), QStringLiteral("i_newpassword"));
    // A missing field and one holding only blanks both count as nothing typed.
    return box ? box->value().text().trimmed() : QString();
}

void c_code_b8::keep_typed_password()
{
    const QString wanted = typed_password();
    if (wanted.isEmpty())
        return;
    // The key is made from the current row, so the cursor must still stand on the entry just
    // saved: desk "012" is kept as "card.012".
    const QString desk = codes().text(QStringLiteral("code")).trimmed();
    QString problem;
    if (!framework::device_secrets::write(session().inst().root(), QStringLiteral("card.") + desk, wanted, problem)) {
        m_errormsg::show_messages(text_of(QStringLiteral("msgpwkeep"), QStringLiteral("The desk is saved, but its new password was not kept:")) +
                                      u' ' + problem,
                                  true, QStringLiteral("c_code_b8"), this);
        // The input is left filled, so that another save with the bar tries the same password
        // again.
        return;
    }
    // Emptied after success, otherwise the next entry saved would be given this password too.
    if (auto* box = forms::find_control(this, QStringLiteral("i_newpassword")))
        box->set_value(xbase::value(QString()));
}

std::function<QString()> c_code_b8::choose_printer = [] { return output_menu::system_printer(); };

void c_code_b8::choose_drawer_printer()
{
    if (!bar->editmode() || !choose_printer)
        return;
    const QString chosen = choose_printer();
    if (chosen.isEmpty())
        return;  // cancelled: the drawer's printer stays
    if (auto* box = forms::find_control(this, QStringLiteral("i_drawer")))
        forms::input(*box, xbase::value(chosen.left(posd_control::drawer.width)));
}

// Everything that can be tested without the terminal is tested first, then the terminal is
// changed, and the entry is saved last. A false result is not always "nothing happened": when only
// the final save fails, the terminal already has the new password.
bool c_code_b8::change_password()
{
    auto fail = [this](const QString& why) {
        m_errormsg::show_messages(why, true, QStringLiteral("c_code_b8"), this);
        return false;
    };
    // No message here or for a missing port: the button's gate is closed in both cases, so only a
    // direct call gets this far.
    if (!bar->editmode())
        return false;
    const QString port = edited_port();
    if (port.isEmpty())
        return false;
    auto* box = forms::find_control(this, QStringLiteral("i_newpassword"));
    const QString wanted = box ? box->value().text().trimmed() : QString();
    if (wanted.isEmpty())
        return fail(text_of(QStringLiteral("msgnewpw"), QStringLiteral("Type the terminal's new password first.")));
    if (!devices::card_driver_present(k_driver))
        return fail(text_of(QStringLiteral("msgnodriver"), QStringLiteral("The card terminal driver card was not found.")));

    const QString root = session().inst().root();
    const QString desk = codes().text(QStringLiteral("code")).trimmed();
    // the password the terminal has: the stored entry's, else the initial one
    const std::optional<QString> stored = bar->addmode() ? std::nullopt : stored_control();
    framework::card_desk terminal;
    if (stored) {
        const posd_control before(*stored);
        // The port comes from the edit and the password from the stored entry, so a port changed
        // in the same edit is the one addressed.
        terminal = framework::card_desk::of(port, before.stored_password(), desk, root);
    }
    // Reached for a new desk, one without a stored entry, or one whose stored data gave no usable
    // terminal. The port is padded with zeros: "3" becomes "00003".
    if (!terminal.present) {
        QString problem;
        terminal.present = true;
        terminal.port = QStringLiteral("0000") + port;
        terminal.password = framework::device_secrets::value(root, initial_password_entry(), &problem);
        // A reported problem ends the change, whereas an initial password that is simply not there
        // leaves the password empty and leads on to the typed one.
        if (!problem.isEmpty())
            return fail(problem);
    }
    // There is no built-in password: a terminal whose password nothing here knows is asked
    // with the one the user types as its current password.
    auto* current = forms::find_control(this, QStringLiteral("i_oldpassword"));
    if (terminal.password.isEmpty())
        terminal.password = current ? current->value().text().trimmed() : QString();
    if (terminal.password.isEmpty())
        return fail(text_of(QStringLiteral("msgoldpw"),
                            QStringLiteral("The terminal's current password is not known here: type it first.")));

    std::unique_ptr<devices::card_terminal> driver = devices::make_card_driver(k_driver);
    editor_host host(*this);
    framework::card_request r;
    r.pause = framework::card_pause;
    const framework::card_outcome o = framework::card_change_password(driver.get(), host, terminal, desk, root, wanted, r);
    if (!o.ok)
        return fail(o.message);
    // Must come before the save below: its hooks would otherwise find the new password still typed
    // and write it to the device file a second time.
    for (auto* typed : {box, current})
        if (typed)
            typed->set_value(xbase::value(QString()));
    // the password lies in the device file now; the entry keeps its marks
    set_slot(posd_control::password, QString(posd_control::password.width, u'*'));
    // In edit mode this click saves the entry. If the bar is still in edit mode afterwards, the
    // save did not go through, and that is the only sign of it tested here.
    bar->cmdadd_click();
    if (bar->editmode())
        return fail(text_of(QStringLiteral("msgpwsave"),
                            QStringLiteral("The terminal has the new password, but the desk's entry was not saved.")));
    return true;
}

}  // namespace money
