/*
 * Copies tables to a MySQL server with the connection and options typed into the form. The form
 * only gathers a request and three hooks; mysql_copy does the work and calls the hooks for log
 * lines, progress text and the index sheet. The copy is called directly from the button's handler,
 * so the window repaints during it only because the hooks let events through. The start handler
 * presets the fields and lists, and both it and each run ask for an administrator.
 */
#include "guests/w_mysql.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QThread>

#include "engines/guests/mysql_copy.h"
#include "framework/forms/administrator.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/session.h"
#include "platform/mirror/mirror_settings.h"
#include "platform/report/sheet_writer.h"
#include "platform/xbase/text_literal.h"

using namespace engines::guests;

namespace guests {

namespace {

using xbase::s;

// The code's control string of a list, or empty when the code is not found.
QString control_of(nelv& n, const QString& field, const QString& code)
{
    // control() is read only after code() has found the row, so the lookup has to come first.
    return n.code(field, xbase::value(code)) ? n.control().trimmed() : QString();
}

}  // namespace

w_mysql::w_mysql(QWidget* parent) : nelvform(QStringLiteral("w_mysql"), parent)
{
    lorgfirm = false;
    using namespace forms;
    const auto box = [](const char* name, nelvtextbox*& out) { return make<nelvtextbox>(s(name)).into(out); };
    const auto list = [](const char* name, nelvcombobox*& out) {
        return make<nelvcombobox>(s(name)).into(out).then<nelvcombobox>([](nelvcombobox* b) { b->alias = s("-"); });
    };
    form_builder().place(
        *this,
        stack({forms::grid({{label(s("driver")), box("i_driver", i_driver).span(3)},
                            {label(s("server")), box("i_server", i_server), box("i_port", i_port).fixed_width(70)},
                            {label(s("uid")), box("i_uid", i_uid), box("i_pwd", i_pwd).fixed_width(160)},
                            {label(s("database")), box("i_database", i_database).span(3)},
                            {label(s("mysqltbls")), list("i_mysqltbls", i_mysqltbls), make<nelvdescript>(s("d_mysqltbls")).span(2)},
                            {label(s("mysqlvrfy")), list("i_mysqlvrfy", i_mysqlvrfy), make<nelvdescript>(s("d_mysqlvrfy")).span(2)}})
                   .column_stretch({0, 1, 0, 0}),
               widget([this](QWidget* host) -> QWidget* {
                   i_log = new QPlainTextEdit(host);
                   i_log->setObjectName(s("i_log"));
                   i_log->setReadOnly(true);
                   i_log->setLineWrapMode(QPlainTextEdit::NoWrap);
                   i_log->setContextMenuPolicy(Qt::NoContextMenu);
                   i_log->setFont(QFont(s("Monospace")));
                   return i_log;
               }).stretch(1),
               widget([this](QWidget* host) -> QWidget* {
                   d_progress = new QLabel(host);
                   // The object names of this form are also used for lookups: show_description
                   // finds its label by name.
                   d_progress->setObjectName(s("d_progress"));
                   return d_progress;
               }),
               buttons({make<nelvcmdbutton>(s("cmdExport")).into(cmdExport), stretch(), make<nelvcmdbutton>(s("cmdClose")).into(cmdClose)})}));
    i_driver->setText(s("MySQL ODBC 3.51 Driver"));
    i_server->setText(s("127.0.0.1"));
    i_port->setText(s("3306"));
    i_uid->setText(s("root"));
    i_pwd->setEchoMode(QLineEdit::Password);
    i_database->setText(s("data_shared"));
    for (nelvtextbox* b : {i_driver, i_server, i_port, i_uid, i_pwd, i_database})
        b->setContextMenuPolicy(Qt::NoContextMenu);
    // the tab key goes round the inputs only
    for (QWidget* w : std::initializer_list<QWidget*>{i_log, cmdExport, cmdClose})
        w->setFocusPolicy(Qt::ClickFocus);
    connect(cmdExport, &QPushButton::clicked, this, [this] { run(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    on_start([this] {
        // the default server: the guest mirror's, when the installation has one
        if (const mirror::data_source m = mirror::data_source::parse(framework::g().inst.g_mysql); m.valid)
            i_server->setText(m.host);
        // Each list is filled before its code is set, since the code has to be in the list. The
        // signal is connected last, so the preset doesn't fire it and the first description is
        // shown by hand.
        for (auto [box, code] : {std::pair{i_mysqltbls, "3"}, std::pair{i_mysqlvrfy, "2"}}) {
            box->fill();
            box->set_value(xbase::value(s(code)));
            show_description(*box);
            // The pointer is copied into the lambda, because the loop's own variable is gone when
            // the signal comes.
            connect(box, &QComboBox::currentIndexChanged, this, [this, box = box] { show_description(*box); });
        }
        // The close is queued, not called, so that this handler can finish before the window goes.
        if (!forms::administrator(this, "w_mysql"))
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        i_driver->setFocus();
    });
    set_designed_size(700, 560);
    // Escape closes (not while a run holds the buttons); Enter runs the copy
    set_dialog_keys({.default_button = cmdExport, .active = [this] { return cmdClose->isEnabled(); }});
}

void w_mysql::show_description(nelvcombobox& box)
{
    // The label is found by name: the field mysqltbls leads to d_mysqltbls. Renaming one without
    // the other leaves the description blank without an error.
    if (auto* d = findChild<nelvdescript*>(QStringLiteral("d_") + box.field()))
        d->set_value(xbase::value(box.description()));
}

void w_mysql::run()
{
    // Asked at each run, not just when the window opens.
    if (!forms::administrator(this, "w_mysql"))
        return;
    i_log->clear();
    // The dialog keys ask whether cmdClose is enabled, so turning it off also holds back the keys
    // until the run is over.
    cmdExport->setEnabled(false);
    cmdClose->setEnabled(false);
    QApplication::processEvents();
    QThread::msleep(200);  // the change on the screen before the run takes the program
    mysql_copy::request r;
    r.driver = i_driver->text();
    r.server = i_server->text();
    r.port = i_port->text();
    r.user = i_uid->text();
    r.password = i_pwd->text();
    r.database = i_database->text().trimmed();
    const QString tables = i_mysqltbls->value().text().trimmed();
    // The chosen code is turned into its control string, and that into the table names. A code
    // that isn't found gives an empty string here.
    r.tables = mysql_copy::table_names(control_of(nelv1, s("mysqltbls"), tables));
    // Code 3, the preset of the list, also asks for exact names; any other code leaves that off.
    r.exact_names = tables == u"3";
    // Only code 1 verifies. The list starts at 2, so a run with the presets doesn't.
    r.verify = i_mysqlvrfy->value().text().trimmed() == u"1";
    r.folder = framework::program_folder();
    // over TLS when the guest mirror's server is reached so (its CA)
    if (const mirror::data_source m = mirror::data_source::parse(framework::g().inst.g_mysql); m.valid && m.host == r.server.trimmed())
        r.tls_ca = m.tls_ca;
    mysql_copy::hooks h;
    // Called from inside copy.run, so the window must repaint here by itself. Clicks and keys are
    // kept out, so nobody can change the form or start something else in the middle of the copy.
    h.log = [this](const QString& line) {
        i_log->appendPlainText(line);
        i_log->verticalScrollBar()->setValue(i_log->verticalScrollBar()->maximum());
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    h.progress = [this](const QString& text) {
        d_progress->setText(text);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The sheet writer asks for one row at a time. The counter moves on with each row, and false
    // tells it that none are left; with no rows the first call already says so.
    h.save_index = [](const QString& path, const std::vector<mysql_copy::index_row>& rows, QString* why) {
        size_t at = 0;
        return report::sheet_writer::write(
            path, mysql_copy::index_columns(),
            [&](std::vector<xbase::value>& v) {
                if (at >= rows.size())
                    return false;
                const mysql_copy::index_row& x = rows[at++];
                // The order of these twelve fields must match index_columns(), since the values
                // are placed by position alone.
                for (const QString* t : {&x.db, &x.table, &x.name, &x.type, &x.expr, &x.filter, &x.order, &x.collate, &x.sql_name, &x.sql_expr,
                                         &x.created, &x.problem})
                    v.emplace_back(*t);
                return true;
            },
            why);
    };
    // The hooks are moved into the copy and h isn't used again. They point to this window, which
    // outlives the copy because the copy is local to this method.
    mysql_copy copy(session(), std::move(h));
    copy.run(r);
    i_pwd->clear();  // typed again for the next run
    d_progress->clear();
    // Turned on only after the run has returned, which also brings the dialog keys back.
    cmdExport->setEnabled(true);
    cmdClose->setEnabled(true);
}

}  // namespace guests
