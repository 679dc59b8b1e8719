/*
 * Runs one address lookup from start to finish: lookup builds the dialog, lets open_find search
 * before anything is shown, then waits in its own event loop until done_ is set. The addresses
 * found sit in the work table w_allres, which the grid shows and select reads by row position.
 * Selecting retrieves the full address into oresultdetails, which is the whole result and stays
 * empty when the retrieval fails. select and close_dialog both end in close(), so closeEvent also
 * runs for them and stops a request still waiting.
 */
#include "guests/m_pca.h"

#include <QEventLoop>

#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvingridchild.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"

namespace guests {

m_pca::m_pca(const QString& term, QWidget* parent)
    : nelvform(QStringLiteral("s_pca"), parent), client(nelv1, this), term_(term)
{
    lorgfirm = false;
    modal = true;
    // The field widths match the cuts in parse_response_find (11, 60 and 80 characters), so a
    // candidate fits its row whole; change them together.
    session().create_work(QStringLiteral("w_allres"),
                          db::table_def::parse(QStringLiteral("table w_allres\nfield postid C 11\nfield street C 60\nfield place C 80\n"),
                                               QStringLiteral("hqvar")));
    // the addresses found, the buttons below them
    using namespace forms;
    form_builder().place(*this, stack({label(QStringLiteral("find")), widget([this](QWidget* parent) -> QWidget* {
                                           grid = new nelvgridbase(QStringLiteral("grid1"), QStringLiteral("w_allres"), parent);
                                           grid->add(QStringLiteral("street"), QStringLiteral("w_allres.street"), 260);
                                           grid->add(QStringLiteral("place"), QStringLiteral("w_allres.place"), 260);
                                           grid->add(QStringLiteral("postid"), QStringLiteral("w_allres.postid"), 0);
                                           return grid;
                                       }).stretch(1),
                                       buttons({make<nelvcmdbutton>(QStringLiteral("cmdsel")).into(cmdsel),
                                                make<nelvcmdbutton>(QStringLiteral("cmdclose")).into(cmdclose)})}));
    connect(cmdsel, &QPushButton::clicked, this, [this] { select_current(); });
    connect(cmdclose, &QPushButton::clicked, this, [this] { close_dialog(); });
    connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { select(i.row()); });
    set_designed_size(640, 360);
    set_dialog_keys({.escape = [this] { close_dialog(); }, .enter = [this] { select_current(); }, .buttons = false,
                     .plain_enter = false});
}

m_pca::~m_pca() = default;

// Returned by reference so that a caller can set it; it is static and stays in force for later
// lookups until it is replaced.
std::function<void(m_pca&)>& m_pca::driver()
{
    static std::function<void(m_pca&)> d;
    return d;
}

bool m_pca::open_find()
{
    const auto [key, lang] = client.postserv();
    ckey = key;
    clang = lang;
    // One of the two is enough to go on: a setting without a comma gives only a language, and the
    // search still runs with an empty key.
    if (ckey.isEmpty() && clang.isEmpty()) {
        forms::messages::tell(QStringLiteral("ATTENTION!"),
                              QStringLiteral("07 You need an additional parameter 'postserv' for PostService working!"),
                              forms::notice_icon::critical, parentWidget());
        return false;
    }
    const std::vector<pca_candidate> found = client.find(term_, ckey, clang);
    if (found.empty())
        return false;
    std::vector<std::vector<xbase::value>> rows;
    for (const pca_candidate& c : found)
        rows.push_back({xbase::value(c.id), xbase::value(c.street), xbase::value(c.place)});
    session().at(QStringLiteral("w_allres")).refill(rows);
    grid->refresh_grid();
    return true;
}

int m_pca::candidates() const { return int(session().at(QStringLiteral("w_allres")).reccount()); }

void m_pca::setcontrolsenabled(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(grid), static_cast<QWidget*>(cmdsel), static_cast<QWidget*>(cmdclose)})
        w->setEnabled(on);
}

// Row 0 is the first record and row 2 is reached by two skips from the top. A row that can't be
// reached leaves the dialog open. Otherwise the dialog closes even when the retrieval fails, and
// the caller then gets no address.
void m_pca::select(int row)
{
    db::cursor& w = session().at(QStringLiteral("w_allres"));
    if (row < 0 || !w.go_top() || (row > 0 && !w.skip(row)) || w.eof())
        return;
    const QString id = w.text(QStringLiteral("postid")).trimmed();
    if (!oresultdetails) {
        // The retrieval waits in a nested event loop, so the grid and buttons are disabled to keep
        // them from starting a second one.
        setcontrolsenabled(false);
        oresultdetails = client.postidresults(id, ckey, clang);
        setcontrolsenabled(true);
    }
    done_ = true;
    close();
}

void m_pca::select_current()
{
    const QModelIndex i = grid->currentIndex();
    // Without a current row the first address is taken.
    select(i.isValid() ? i.row() : 0);
}

void m_pca::close_dialog()
{
    // Dropping the address here is what makes closing differ from selecting.
    oresultdetails.reset();
    done_ = true;
    close();
}

void m_pca::closeEvent(QCloseEvent* e)
{
    done_ = true;
    // Aborting the request ends the wait inside http_request; with no request running this does
    // nothing.
    client.cancel();
    nelvform::closeEvent(e);
}

std::optional<pca_address> m_pca::lookup(nelvform& over, const QString& term)
{
    m_pca dialog(term.trimmed());
    dialog.start();
    if (!dialog.open_find())
        return std::nullopt;
    dialog.move(over.mapToGlobal(QPoint(0, 0)));
    dialog.show_form();
    dialog.grid->setFocus();
    // The driver runs before the loop, so if it selects or closes, the loop below is never
    // entered.
    if (driver())
        driver()(dialog);
    QEventLoop loop;
    while (!dialog.done() && dialog.isVisible() && !framework::g().run.g_autostart)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    // Reached when the dialog was hidden or g_autostart came on without an answer; it counts as
    // closing, without an address.
    if (!dialog.done())
        dialog.close_dialog();
    return dialog.oresultdetails;
}

}  // namespace guests
