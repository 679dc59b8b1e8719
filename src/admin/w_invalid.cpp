/*
 * Three pairs of buttons each look for one kind of orphaned record, one button listing what is
 * found and the other deleting it. Every handler checks the level first, then works through a
 * repair object made for that click on the form's session. Findings go to a separate text window,
 * while short results go to a message box. The handlers return the text they showed, or an empty
 * string when the level check refuses.
 */
#include "admin/w_invalid.h"

#include <QLabel>

#include "admin/admin_level.h"
#include "engines/admin/invalid_repair.h"
#include "desk_api/reser_pool.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/text_window.h"

using namespace engines::admin;

namespace admin {

namespace {

// Serves both the path and the day checks, in listing and in deleting.
const QString no_paths = QStringLiteral("No errors found. All resevations are valid!");
const QString no_splits = QStringLiteral("No errors found. All split records are valid!");

QLabel* note(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    // Plain text keeps the label from reading anything in the wording as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

w_invalid::w_invalid(QWidget* parent) : nelvform(QStringLiteral("w_invalid"), parent)
{
    lorgfirm = false;
    desk_api::reser_pool::as_reser().release_reser_hide();
    // The caption is stored as a property and not yet shown; init() puts it on the button.
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new nelvcmdbutton(QString::fromLatin1(name), this);
        b->setProperty("fixed_caption", QString::fromLatin1(caption));
        return b;
    };
    Nelvcmdbutton1 = button("Nelvcmdbutton1", "Show Errors");
    reorg = button("reorg", "Delete Invalid");
    Nelvcmdbutton3 = button("Nelvcmdbutton3", "Show Errors 2");
    Nelvcmdbutton2 = button("Nelvcmdbutton2", "Delete 2");
    Nelvcmdbutton4 = button("Nelvcmdbutton4", "Show Errors");
    Nelvcmdbutton5 = button("Nelvcmdbutton5", "Delete Invalid");
    cmdClose = new nelvcmdbutton(QStringLiteral("cmdClose"), this);
    using namespace forms;
    build.place(*this, stack({widget([](QWidget* p) -> QWidget* {
                                  return note(p, "info",
                                              "Show missing reservation headers first, paste result to an editor or word processor, "
                                              "then delete them!");
                              }),
                              buttons({Nelvcmdbutton1, reorg}), buttons({Nelvcmdbutton3, Nelvcmdbutton2}), space(12),
                              widget([](QWidget* p) -> QWidget* {
                                  return note(p, "Nelvprompt1", "Check for orphaned 2.10.29 split rournal records and then delete them.");
                              }),
                              buttons({Nelvcmdbutton4, Nelvcmdbutton5}), stretch(), buttons({cmdClose})}));
    // The numbers in the button names do not follow the pairs: Nelvcmdbutton1 and reorg work on
    // paths, 3 and 2 on days, 4 and 5 on splits. Check the pair here before moving a button.
    connect(Nelvcmdbutton1, &QPushButton::clicked, this, [this] { show_paths(); });
    connect(reorg, &QPushButton::clicked, this, [this] { delete_paths(); });
    connect(Nelvcmdbutton3, &QPushButton::clicked, this, [this] { show_days(); });
    connect(Nelvcmdbutton2, &QPushButton::clicked, this, [this] { delete_days(); });
    connect(Nelvcmdbutton4, &QPushButton::clicked, this, [this] { show_splits(); });
    connect(Nelvcmdbutton5, &QPushButton::clicked, this, [this] { delete_splits(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    set_designed_size(460, 260);
    // The default button is one that lists, so Enter does not start a deletion by default.
    set_dialog_keys({.default_button = Nelvcmdbutton1});
}

void w_invalid::init()
{
    nelvform::init();
    // The tool's texts are its own, fixed; only the close button's comes from its text row.
    setWindowTitle(QStringLiteral("Find Invalid Reservations"));
    // Has to come after the base init(), so that these captions stand whatever that call has put
    // on the buttons.
    for (nelvcmdbutton* b : {Nelvcmdbutton1, reorg, Nelvcmdbutton3, Nelvcmdbutton2, Nelvcmdbutton4, Nelvcmdbutton5})
        b->setText(b->property("fixed_caption").toString());
}

// Gives the text back so that a handler can show it and return it in one step.
QString w_invalid::tell(const QString& text)
{
    forms::messages::tell(QStringLiteral("Information"), text, forms::notice_icon::information, this, form_name());
    return text;
}

// An empty listing means no errors and brings the "none" message instead of a window. Otherwise
// the text window is started before it gets its text, is not tied to this form as a parent, and
// deletes itself when closed.
QString w_invalid::listing(const QString& text, const QString& none)
{
    if (text.isEmpty())
        return tell(none);
    auto* w = new text_window(QStringLiteral("w_invalid_list"));
    w->start();
    w->set_text(text);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show_form();
    w->bring_to_front();
    return text;
}

// Searches afresh at each click, so after a deletion it shows what is left.
QString w_invalid::show_paths()
{
    if (!admin_level(this, "w_invalid"))
        return {};
    return listing(invalid_repair(session()).list_paths(), no_paths);
}

QString w_invalid::show_days()
{
    if (!admin_level(this, "w_invalid"))
        return {};
    return listing(invalid_repair(session()).list_days(), no_paths);
}

QString w_invalid::show_splits()
{
    if (!admin_level(this, "w_invalid"))
        return {};
    return listing(invalid_repair(session()).list_splits(), no_splits);
}

// Looks for orphans itself and does not depend on an earlier listing. With none found it says so
// and never calls the delete, so the closing message appears only after a delete call has
// returned. An exception from the repair is not caught here.
QString w_invalid::delete_paths()
{
    if (!admin_level(this, "w_invalid"))
        return {};
    invalid_repair repair(session());
    if (repair.orphan_paths().empty())
        return tell(no_paths);
    repair.delete_paths();
    return tell(QStringLiteral("All invalid reservation data has been deleted!"));
}

// Follows the steps of delete_paths() for the day records; the two are separate, so running one
// does not run the other from here.
QString w_invalid::delete_days()
{
    if (!admin_level(this, "w_invalid"))
        return {};
    invalid_repair repair(session());
    if (repair.orphan_days().empty())
        return tell(no_paths);
    repair.delete_days();
    return tell(QStringLiteral("All invalid reservation data has been deleted!"));
}

// Works on the split records alone and has its own pair of messages, since the reservation wording
// would not fit.
QString w_invalid::delete_splits()
{
    if (!admin_level(this, "w_invalid"))
        return {};
    invalid_repair repair(session());
    if (repair.orphan_splits().empty())
        return tell(no_splits);
    repair.delete_splits();
    return tell(QStringLiteral("All invalid split records have been deleted!"));
}

}  // namespace admin
