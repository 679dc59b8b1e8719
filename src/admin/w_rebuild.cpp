/*
 * Offers three maintenance actions on three databases as a grid of nine buttons, each of which
 * calls run() with its action number and database name. open_alone() builds the form, checks for
 * other windows and for the security level, and only then starts it. init() writes the pause
 * markers and sets markers_; an accepted close, or failing that the destructor, removes them
 * again. run() checks the level a second time, because it is public and can be reached without
 * open_alone().
 */
#include "admin/w_rebuild.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <QApplication>

#include "engines/admin/rebuild.h"
#include "desk_api/reser_pool.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvprompt.h"
#include "framework/globals.h"
#include "framework/pause_markers.h"
#include "platform/db/error.h"

using namespace engines::admin;

namespace admin {

namespace {

// databases and keys share the column index, so their order must match: "var" buttons work on
// "hqvar". The position in kinds is the number that run() casts to rebuild::action, so reordering
// it would change what a button does.
const char* const databases[3] = {"hqvar", "hqfix", "hqshared"};
const char* const keys[3] = {"var", "fix", "shared"};
const char* const kinds[3] = {"idx", "rep", "upd"};

// Markers are written and removed through this one folder; a different folder on either side would
// leave them behind.
QString program_folder() { return framework::g().run.g_appdirectory; }

}  // namespace

w_rebuild::w_rebuild(QWidget* parent) : nelvform(QStringLiteral("w_rebuild"), parent)
{
    lorgfirm = false;
    modal = true;
    // a dialog of its own, with a title and a close box
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    using namespace forms;
    std::vector<std::vector<page_item>> rows;
    const char* const prompts[3] = {"reindex", "repair", "update"};
    for (int k = 0; k < 3; ++k) {
        std::vector<page_item> row{forms::label(QString::fromLatin1(prompts[k]))};
        // Slot k * 3 + d holds action k on database d. For k = 1 and d = 2 that is actions[5],
        // named "sharedrep", whose click calls run(1, "hqshared").
        for (int d = 0; d < 3; ++d)
            row.push_back(make<nelvcmdbutton>(QString::fromLatin1(keys[d]) + QString::fromLatin1(kinds[k]))
                              .into(actions[size_t(k * 3 + d)]));
        rows.push_back(std::move(row));
    }
    form_builder().place(*this, stack({make<nelvprompt>(QStringLiteral("closeall")).into(closeall), forms::grid(std::move(rows)).column_stretch({1, 0, 0, 0}),
                                       stretch(), buttons({stretch(), make<nelvcmdbutton>(QStringLiteral("cmdClose")).into(cmdClose)})}));
    for (int k = 0; k < 3; ++k)
        for (int d = 0; d < 3; ++d)
            connect(actions[size_t(k * 3 + d)], &QPushButton::clicked, this,
                    [this, k, d] { run(k, QString::fromLatin1(databases[d])); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    set_designed_size(460, 220);
}

// Covers a form destroyed without an accepted close. After a normal close markers_ is already
// false, and a form that open_alone() refused never set it, so neither touches the marker files
// here.
w_rebuild::~w_rebuild()
{
    if (markers_)
        for (const QString& m : framework::pause_markers::names())
            framework::pause_markers::remove(program_folder(), m);
}

void w_rebuild::init()
{
    nelvform::init();
    // the unattended program stays away while the form is open
    for (const QString& m : framework::pause_markers::names())
        framework::pause_markers::write(program_folder(), m, form_name());
    // From here on the form owns the markers and has to remove them.
    markers_ = true;
    actions[0]->setFocus();
    cmdClose->setDefault(true);  // Enter on no button closes
}

void w_rebuild::closeEvent(QCloseEvent* e)
{
    // The base class decides first whether the close goes ahead. If it ignores the event the form
    // stays open and the markers stay with it.
    nelvform::closeEvent(e);
    if (e->isAccepted() && markers_) {
        for (const QString& m : framework::pause_markers::names())
            framework::pause_markers::remove(program_folder(), m);
        markers_ = false;
    }
}

void w_rebuild::showEvent(QShowEvent* e)
{
    nelvform::showEvent(e);
    // centred over the main window (or the screen)
    QRect over = screen() ? screen()->availableGeometry() : QRect();
    // A visible main window replaces the screen area as the rectangle to centre on. inherits()
    // compares by class name, so the window's own class need not be known here.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != this && top->isVisible() && top->inherits("QMainWindow"))
            over = top->frameGeometry();
    QRect r = frameGeometry();
    r.moveCenter(over.center());
    move(r.topLeft());
}

void w_rebuild::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Goes through close() and not hide(), so closeEvent() gets to remove the markers.
        close();
        return;
    }
    nelvform::keyPressEvent(e);
}

QString w_rebuild::run(int a, const QString& database)
{
    // A refusal here returns the fixed word "level", not the text shown; the other refusals return
    // the text that was told.
    if (!rebuild::allowed(framework::g().user.g_seclevel)) {
        forms::messages::tell(nelv1, QStringLiteral("msgbox10"), forms::notice_icon::critical, this);
        return QStringLiteral("level");
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString why = rebuild::run(rebuild::action(a), database, std::const_pointer_cast<db::installation>(installation()), session());
    // Override cursors stack, so each set needs its restore. It comes before the message, which
    // would otherwise stand under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!why.isEmpty())
        forms::messages::tell(windowTitle(), why, forms::notice_icon::critical, this, form_name());
    return why;
}

w_rebuild* w_rebuild::open_alone()
{
    // Hidden reservation forms go first, since the test below counts every subwindow, visible or
    // not.
    desk_api::reser_pool::as_reser().release_reser_hide();
    auto* f = new w_rebuild();
    f->setAttribute(Qt::WA_DeleteOnClose);
    QMdiArea* area = nelvform::mdi_area();
    // the reservation search bar docked at the main window counts as a window
    const bool others = (area && !area->subWindowList().isEmpty()) || forms::form_registry::is_open(QStringLiteral("m_search"));
    // The form already exists at this point because its nelv1 supplies the message text. With both
    // obstacles present the user is told about the other windows.
    if (others || !rebuild::allowed(framework::g().user.g_seclevel)) {
        forms::messages::tell(f->nelv1, others ? QStringLiteral("msgbox09") : QStringLiteral("msgbox10"), forms::notice_icon::critical,
                              nelvform::mdi_area());
        // The form has not been started, so it is deleted directly and not closed.
        delete f;
        return nullptr;
    }
    f->start();
    // The form deletes itself on closing, so the caller must not keep this pointer beyond that.
    return f;
}

}  // namespace admin
