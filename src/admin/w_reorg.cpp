/*
 * Collects four cut-off dates and runs the reorganisation batch with them. The dates live in a
 * one-row work cursor that the constructor creates, init() fills with defaults and reorg() reads
 * back. open_from_menu() checks the level, starts the form, makes sure no other window is open,
 * and only then writes the pause markers and shows it. markers_ records whether this form has
 * markers to remove, which closing and destruction both attend to.
 */
#include "admin/w_reorg.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "admin/admin_level.h"
#include "engines/admin/reorganisation.h"
#include "desk_api/reser_pool.h"
#include "engines/availability/fb_config.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/pause_markers.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"

using namespace engines::admin;

namespace admin {

namespace {

// The work cursor's name; the constructor, init() and reorg() must all use the same one to reach
// the same row.
const QString alias = QStringLiteral("w_reorg");

// Turns the zero-based index into the field name: field(0) is "date1", field(3) is "date4".
QString field(int i) { return QStringLiteral("date%1").arg(i + 1); }

}  // namespace

w_reorg::w_reorg(QWidget* parent) : nelvform(QStringLiteral("w_reorg"), parent), build(*this, nullptr, alias, QString())
{
    lorgfirm = false;
    modal = true;
    setObjectName(QStringLiteral("W_REORG"));  // the message timer keeps still while it is open
    // The appended row is the only one. The date boxes edit it, and init() and reorg() address it
    // without positioning, so the cursor must keep exactly this row.
    session().create_work(alias, db::table_def::parse(QStringLiteral("table w_reorg\n"
                                                                      "field date1 D\n"
                                                                      "field date2 D\n"
                                                                      "field date3 D\n"
                                                                      "field date4 D\n"),
                                                       QStringLiteral("hqfix")))
        .append();
    session().select(alias);
    reorg_button = new nelvcmdbutton(QStringLiteral("reorg"), this);
    cmdClose = new nelvcmdbutton(QStringLiteral("cmdClose"), this);
    using namespace forms;
    std::vector<page_item> dates;
    for (int i = 0; i < 4; ++i)
        dates.push_back(text(field(i)).prompt(QStringLiteral("reorg%1").arg(i + 1)).into(i_date[i]));
    build.place(*this, stack({widget([this](QWidget* p) -> QWidget* {
                                  closeall = new QLabel(p);
                                  closeall->setObjectName(QStringLiteral("closeall"));
                                  closeall->setWordWrap(true);
                                  // Shows the label text as it stands, without reading markup into
                                  // it.
                                  closeall->setTextFormat(Qt::PlainText);
                                  return closeall;
                              }),
                              column(std::move(dates)), stretch(), buttons({reorg_button, cmdClose})}));
    reorg_button->setDefault(true);
    connect(reorg_button, &QPushButton::clicked, this, [this] { reorg(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    set_designed_size(460, 300);
    set_dialog_keys({.default_button = reorg_button});
}

// The unattended programs stay away while the form is open.
void w_reorg::write_markers()
{
    for (const QString& name : framework::pause_markers::names())
        framework::pause_markers::write(session().inst().root(), name);
    // Set after writing, so that remove_markers() has work to do from now on.
    markers_ = true;
}

// Gives up a form that was started but refused. With markers_ false the destructor leaves the
// marker files alone. No close takes place and WA_DeleteOnClose is not yet set, so the form has to
// be deleted explicitly.
void w_reorg::abandon()
{
    markers_ = false;
    deleteLater();
}

w_reorg::~w_reorg() { remove_markers(); }

// Before the first batch this refers to a shared empty result. Afterwards the reference holds
// until the next batch replaces the result or the form is destroyed, so copy what must last
// longer.
const reorg_result& w_reorg::last() const
{
    static const reorg_result none;
    return last_ ? *last_ : none;
}

bool w_reorg::alone()
{
    // Released before counting, so that idle hidden reservation forms do not stand in the way. A
    // subwindow counts only if both it and the widget inside it are visible.
    desk_api::reser_pool::as_reser().release_reser_hide();
    if (QMdiArea* a = nelvform::mdi_area())
        for (QMdiSubWindow* w : a->subWindowList())
            if (w->isVisible() && w->widget() && w->widget()->isVisible())
                return false;
    // the reservation search bar, docked outside the window area, counts as a window
    return !forms::form_registry::is_open(QStringLiteral("m_search"));
}

void w_reorg::open_from_menu(QWidget* parent)
{
    if (!admin_level(parent, "w_reorg"))
        return;
    // Created before the window check because a refusal takes its text from the form's nelv1.
    auto* f = new w_reorg();
    f->start();
    if (!alone()) {
        forms::messages::tell(f->nelv1, QStringLiteral("msgbox09"), forms::notice_icon::warning, parent);
        f->abandon();
        return;
    }
    // Comes after the last refusal, so a form that does not open leaves no marker to clean up.
    f->write_markers();
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show_form();
}

void w_reorg::init()
{
    nelvform::init();
    setWindowTitle(windowTitle() + u' ' + framework::date_text(os::clock::today()));
    if (nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("closeall")))
        if (auto t = nelv1.found_label("errorm"))
            closeall->setText(t->text().trimmed());
    db::cursor& w = *cursor(alias);
    engines::availability::fb_config cfg(&nelv1);
    for (int i = 0; i < 4; ++i) {
        // Every date gets its default, even one whose box is then disabled or hidden. The rules
        // restrict only the editing: reorg() reads all four fields regardless, so a hidden date
        // still takes part in the batch.
        w.replace(field(i), cfg.default_date(field(i)));
        if (nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("reorg%1").arg(i + 1))) {
            if (nelv1.label_rule_applies(QStringLiteral("disabled")))
                i_date[i]->setEnabled(false);
            if (nelv1.label_rule_applies(QStringLiteral("invisible")))
                i_date[i]->setVisible(false);
        }
    }
    // Brings the defaults just written to the cursor into the boxes.
    refresh_form();
    // the first cut-off date the rules let the administrator change takes the keys
    for (nelvtextbox* d : i_date)
        if (d->isEnabled() && !d->isHidden()) {
            // isHidden() reports an explicit hide, whereas isVisible() is false for every box
            // until the form itself is shown. With date1 disabled and date2 invisible, the focus
            // goes to date3.
            d->setFocus();
            break;
        }
}

bool w_reorg::reorg()
{
    // Asked again because reorg() is public; a refusal leaves last() as it was.
    if (!admin_level(this, "w_reorg"))
        return false;
    db::cursor& w = *cursor(alias);
    const reorg_dates d{w.day(field(0)), w.day(field(1)), w.day(field(2)), w.day(field(3))};
    {
        // The inner block ends the batch object before its result is judged and the form closed.
        reorganisation batch(session(), framework::g(), reorganisation::installed_hooks());
        last_ = std::make_unique<reorg_result>(batch.run(d));
    }
    // A stopped batch leaves the form open and the markers in place; last() holds the details.
    if (last_->stopped) {
        // a reindex the store failed is told in its words; one that could not start keeps
        // the form open as it stands
        if (last_->failure.store_failed())
            forms::messages::tell(nelv1, last_->failure, this, form_name());
        return false;
    }
    close();
    return true;
}

void w_reorg::closeEvent(QCloseEvent* e)
{
    remove_markers();
    nelvform::closeEvent(e);
}

void w_reorg::remove_markers()
{
    // Makes a second call harmless: closing removes the markers, and the destructor then finds
    // nothing to do. It also keeps a form that wrote none from removing them.
    if (!markers_)
        return;
    markers_ = false;
    for (const QString& name : framework::pause_markers::names())
        framework::pause_markers::remove(session().inst().root(), name);
}

}  // namespace admin
