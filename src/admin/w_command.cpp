/*
 * A text box and a history list share one splitter, and an event filter on both decides which keys
 * run a statement, move to the history or come back. A run goes through run_command(), which
 * records the statement, checks the level and hands it to the command line object. That object
 * reaches the window again only through two hooks, one that opens forms and one that takes printed
 * text.
 */
#include "admin/w_command.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>

#include "engines/admin/command_line.h"
#include "admin/admin_level.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "platform/expr/runtime_error.h"
#include "platform/expr/syntax_error.h"

using namespace engines::admin;

namespace admin {

w_command::w_command(QWidget* parent) : nelvform(QStringLiteral("w_command"), parent), build(*this, nullptr, QString(), QString())
{
    lorgfirm = false;
    oSplitter = new QSplitter(Qt::Vertical);
    oSplitter->setObjectName(QStringLiteral("oSplitter"));
    txtCommand = new QPlainTextEdit(oSplitter);
    txtCommand->setObjectName(QStringLiteral("txtCommand"));
    txtCommand->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtCommand->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstHistory = new QTreeWidget(oSplitter);
    lstHistory->setObjectName(QStringLiteral("lstHistory"));
    lstHistory->setColumnCount(2);
    lstHistory->setHeaderHidden(true);
    lstHistory->setRootIsDecorated(false);
    // The first column holds the sort key that add_history() makes; the user sees only the
    // statement in the second.
    lstHistory->setColumnHidden(0, true);
    lstHistory->setSortingEnabled(true);
    lstHistory->sortByColumn(0, Qt::AscendingOrder);
    oSplitter->setStretchFactor(0, 1);
    oSplitter->setStretchFactor(1, 3);
    using namespace forms;
    build.place(*this, stack({fill(oSplitter)}));
    txtCommand->installEventFilter(this);
    lstHistory->installEventFilter(this);
    connect(lstHistory, &QTreeWidget::currentItemChanged, this, [this] { copy_current(); });
    connect(lstHistory, &QTreeWidget::itemClicked, this, [this] { back_to_box(); });
    set_designed_size(520, 320);

    command_line::hooks h;
    h.open_form = [this](const QString& form, const std::vector<xbase::value>& args) {
        // False tells the command line that no form was opened, whether the name is unknown or the
        // making failed.
        if (!forms::form_registry::can_make(form))
            return false;
        nelvform* f = forms::form_registry::make(form, args);
        if (!f)
            return false;
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show_form();
        // run_command() reads this after the statement has run, to leave the new form in front.
        opened_ = true;
        return true;
    };
    h.print = [this](const QString& text) {
        // Recorded before the status bar is looked for, so the text is kept even when there is no
        // main window to show it.
        printed_ << text;
        // What a statement prints is shown on the main window.
        if (QMdiArea* a = nelvform::mdi_area())
            if (auto* main = qobject_cast<QMainWindow*>(a->window()))
                main->statusBar()->showMessage(text);
    };
    h.session = &session();
    // The hooks point to this form, which owns the object and so outlives it.
    line_ = std::make_unique<command_line>(std::move(h));
}

// Defined here because the header only declares command_line, and unique_ptr needs the full type
// to delete it.
w_command::~w_command() = default;

void w_command::init()
{
    nelvform::init();
    setWindowTitle(QStringLiteral("Command"));
    txtCommand->setFocus();
}

QStringList w_command::history() const
{
    QStringList out;
    for (int i = 0; i < lstHistory->topLevelItemCount(); ++i)
        out << lstHistory->topLevelItem(i)->text(1);
    return out;
}

void w_command::add_history(const QString& statement)
{
    ++runs_;
    // The key counts down, so an ascending sort puts the newest first: run 1 gets 899999, run 2
    // gets 899998. Keys are compared as text, and padding to ten places keeps their order right
    // when the number of digits drops.
    auto* item = new QTreeWidgetItem({QStringLiteral("%1").arg(900000 - runs_, 10), statement});
    // Without the blocker, a change of the current item during the insert would call
    // copy_current() and overwrite the box.
    const QSignalBlocker quiet(lstHistory);
    lstHistory->addTopLevelItem(item);
    lstHistory->sortByColumn(0, Qt::AscendingOrder);
}

bool w_command::run_command()
{
    const QString statement = txtCommand->toPlainText().trimmed();
    if (statement.isEmpty())
        return false;
    // Recorded before the check and the run, so a refused or failed statement can be fetched back
    // and corrected, although the box is cleared in every case.
    add_history(statement);
    opened_ = false;
    bool ok = true;
    if (!admin_level(this, "w_command")) {
        ok = false;
    } else {
        try {
            line_->run(statement);
        } catch (const expr::syntax_error& e) {
            ok = false;
            forms::messages::tell(QStringLiteral("Command Error"), e.message(), forms::notice_icon::warning, this, form_name());
        } catch (const expr::runtime_error& e) {
            ok = false;
            forms::messages::tell(QStringLiteral("Command Error"), e.message(), forms::notice_icon::warning, this, form_name());
        } catch (const std::exception& e) {
            ok = false;
            forms::messages::tell(QStringLiteral("Command Error"), QString::fromLocal8Bit(e.what()), forms::notice_icon::warning, this,
                                  form_name());
        }
    }
    txtCommand->clear();
    // Taking the focus back after a form was opened would put this window in front of it.
    if (!opened_) {
        bring_to_front();
        txtCommand->setFocus();
    }
    return ok;
}

void w_command::copy_current()
{
    if (QTreeWidgetItem* item = lstHistory->currentItem())
        txtCommand->setPlainText(item->text(1));
}

void w_command::back_to_box()
{
    txtCommand->setFocus();
    txtCommand->moveCursor(QTextCursor::End);
    lstHistory->clearSelection();
}

bool w_command::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtCommand && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            run_command();
            // The key stops here; passed on, it would put a line break into the box.
            return true;
        }
        // The digits lead to the history only while the box is empty and there is something to go
        // to. In "= 8" they are typed as usual.
        const bool to_list = k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->text() == u"8" || k->text() == u"2";
        if (to_list && txtCommand->toPlainText().isEmpty() && lstHistory->topLevelItemCount() > 0) {
            lstHistory->setFocus();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    if (watched == lstHistory) {
        if (e->type() == QEvent::FocusIn) {
            if (lstHistory->topLevelItemCount() == 0) {
                txtCommand->setFocus();
            } else {
                lstHistory->setCurrentItem(lstHistory->topLevelItem(0));
                // Called directly because the first item may already be current, in which case no
                // change signal comes to fill the box.
                copy_current();
            }
        } else if (e->type() == QEvent::FocusOut) {
            lstHistory->clearSelection();
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape) {
                back_to_box();
                return true;
            }
        }
    }
    return nelvform::eventFilter(watched, e);
}

}  // namespace admin
