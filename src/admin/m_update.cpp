/*
 * Lists the update entries of a chosen group and runs them over FTP. The choice lives in a one-row
 * work table bound to the picker; getentries reads it to fill the list, and internet_do_all reads
 * it again for the run, gathers the connection settings and passwords, and shows the outcome. The
 * running_ flag spans a run and blocks both a second start and closing. With the autorun flag, the
 * first showing of the form starts one run and then closes it.
 */
#include "admin/m_update.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>

#include "engines/admin/auto_update.h"
#include "engines/admin/curl_ftp.h"
#include "admin/admin_level.h"
#include "framework/run_log.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/key_file.h"
#include "framework/sealed_text.h"
#include "platform/os/dial_line.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"

using namespace engines::admin;

namespace admin {

namespace {

const QString alias = QStringLiteral("m_update");

QListWidget* list(const char* name)
{
    auto* l = new QListWidget();
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

m_update::m_update(bool autorun, QWidget* parent)
    : nelvform(QStringLiteral("m_update"), parent), build(*this, nullptr, alias, QString()), autorun_(autorun)
{
    lorgfirm = false;
    // The single row is appended at once because the picker, replace() and text() all work on a
    // current row. The table is made before the layout, so it exists when the picker is built.
    session().create_work(alias, db::table_def::parse(QStringLiteral("table m_update\nfield aupd2 C 1\n"), QStringLiteral("hqfix"))).append();
    session().select(alias);
    in_cmdok = new nelvcmdbutton(QStringLiteral("in_cmdok"), this);
    cmdclose = new nelvcmdbutton(QStringLiteral("cmdclose"), this);
    action = list("action");
    StatusDisplay = list("StatusDisplay");
    ErrorDisplay = new QPlainTextEdit();
    ErrorDisplay->setObjectName(QStringLiteral("ErrorDisplay"));
    ErrorDisplay->setReadOnly(true);
    using namespace forms;
    nelvcombobox* group = nullptr;
    build.place(*this, stack({column({picker(QStringLiteral("aupd2")).into(group)}), widget(QStringLiteral("aupd"), action),
                              widget(QStringLiteral("in_status"), StatusDisplay), widget(QStringLiteral("in_error"), ErrorDisplay),
                              buttons({in_cmdok, cmdclose})}));
    ErrorDisplay->hide();
    // The list follows the picker whenever its text changes.
    connect(group, &QComboBox::currentTextChanged, this, [this] { getentries(); });
    connect(in_cmdok, &QPushButton::clicked, this, [this] { internet_do_all(); });
    connect(cmdclose, &QPushButton::clicked, this, [this] { close(); });
    in_cmdok->setDefault(true);
    set_designed_size(520, 460);
    set_dialog_keys({.default_button = in_cmdok});
}

void m_update::init()
{
    nelvform::init();
    db::cursor& w = *cursor(alias);
    // The user *UPDAUTO starts in group A whatever default is stored; other users get the stored
    // default, or an empty group if there is none.
    const QString start = framework::g().user.g_user.trimmed() == u"*UPDAUTO" ? QStringLiteral("A") : nelv1.default_value(QStringLiteral("aupd2"), xbase::value(QString())).text();
    w.replace(QStringLiteral("aupd2"), start);
    // The same test is made again at the end of a run, which disables the button meanwhile.
    in_cmdok->setEnabled(!framework::g().user.g_r01);
    refresh_form();
    // Called directly because the picker signals only when its text changes, and a refresh may
    // leave it as it was.
    getentries();
    // the group first: Enter there starts the group's update
    if (auto* g = findChild<QWidget*>(QStringLiteral("i_aupd2")))
        g->setFocus();
}

void m_update::getentries()
{
    action->clear();
    // auto_update needs an FTP session even to list entries. This one has no transport behind it,
    // so filling the list can never open a connection.
    struct no_ftp : ftp_session {
        int connect(const aupd_entry&) override { return 1; }
        bool connected_as(const QString&, const QString&) const override { return false; }
        void disconnect() override {}
        int list(const QString&, QStringList&) override { return 1; }
        int get(const QString&, const QString&, const QString&) override { return 1; }
        int put(const QString&, const QString&, const QString&) override { return 1; }
    } none;
    // The hooks, the key and the password are left empty, since entries() is the only call made on
    // this object.
    auto_update u(session(), nelv1, framework::g(), none, {}, framework::program_folder(), {}, {});
    // Besides returning the entries, the call receives marker_ to fill in.
    for (const aupd_entry& e : u.entries(cursor(alias)->text(QStringLiteral("aupd2")).trimmed(), &marker_))
        action->addItem(e.descript);
}

bool m_update::internet_do_all()
{
    // The running_ test comes first, so a repeated call during a run returns before the level
    // check. Either refusal leaves the display untouched.
    if (running_ || !admin_level(this, "m_update"))
        return false;
    running_ = true;
    in_cmdok->setEnabled(false), cmdclose->setEnabled(false);
    StatusDisplay->clear();
    ErrorDisplay->clear();
    ErrorDisplay->hide();
    db::session& s = session();
    const QString root = s.inst().root();
    curl_ftp_options o;
    // A missing setting counts as 60; a text that is not a number becomes 0 through toInt.
    o.timeout_s = framework::general_settings::text(s, QStringLiteral("RasTimeout"), QStringLiteral("60")).toInt();
    // Only an exact capital Y turns this on; any other text, or none, leaves it off.
    o.allow_plain = framework::general_settings::text(s, QStringLiteral("UpdPlain")) == u"Y";
    o.ca_file = framework::general_settings::text(s, QStringLiteral("UpdCA"));
    if (const QString proxy = framework::general_settings::text(s, QStringLiteral("FProxyHost")); !proxy.isEmpty()) {
        // A host "proxy" with port 8080 gives "proxy:8080"; without a port setting it gives
        // "proxy:0".
        o.proxy = proxy + u':' + framework::general_settings::text(s, QStringLiteral("FProxyPort"), QStringLiteral("0"));
        bool number = false;
        const QString type = framework::general_settings::text(s, QStringLiteral("FProxyType")).trimmed();
        // An empty type means 1, and "4" means 4. A text such as "abc" leaves `number` false, so
        // the next test replaces the 0 from toInt.
        o.proxy_type = type.isEmpty() ? 1 : type.toInt(&number);
        if (!type.isEmpty() && !number)
            o.proxy_type = -1;  // no method the client knows: the connection is refused
        o.proxy_user = framework::general_settings::text(s, QStringLiteral("FProxyUser"));
        o.proxy_password = framework::general_settings::text(s, QStringLiteral("FProxyPass"));
    }
    o.log = [](const QString& line) { framework::run_log::write(QStringLiteral("m_update"), line); };
    // The export password is stored sealed; it opens here for the run only.
    QString password, problem;
    // Each step needs the one before it: the setting, the pass phrase from the key file, then the
    // opened text. If one fails, the password stays empty and the run goes on. The opened bytes
    // are wiped once they have been converted.
    if (const QString sealed = framework::general_settings::text(s, QStringLiteral("UpdExpPass")); !sealed.isEmpty())
        if (auto phrase = framework::key_file::pass_phrase(QDir(root).filePath(QStringLiteral("hqupdatekey.txt")), false, problem))
            if (auto plain = framework::sealed_text::open(QByteArray::fromBase64(sealed.toLatin1()), *phrase, "aupd;updexppass"))
                password = QString::fromUtf8(*plain), framework::sealed_text::wipe(*plain);
    // Declared before the updater that works over it, so it is destroyed after it.
    curl_ftp ftp(o);
    auto_update u(s, nelv1, framework::g(), ftp, auto_update::installed_hooks(), framework::program_folder(),
                  framework::general_settings::text(s, QStringLiteral("UpdKey")).toLatin1(), password);
    // Read afresh, because the list on screen holds only descriptions and the run needs the full
    // entries.
    auto entries = u.entries(cursor(alias)->text(QStringLiteral("aupd2")).trimmed(), &marker_);
    // An entry whose password column holds "*" takes its password from the sealed setting
    // "UpdFtp" + its code, so that no FTP password need stand in the clear in the code list.
    for (aupd_entry& e : entries)
        if (e.password == u"*") {
            // Cleared before the sealed text is tried, so a failed opening leaves an empty
            // password and not the star itself.
            e.password.clear();
            // The setting name takes the code as it stands, while the label for opening takes it
            // in lower case: code AB1 reads "UpdFtpAB1" and opens with "aupd;updftpab1".
            const QString sealed = framework::general_settings::text(s, QStringLiteral("UpdFtp") + e.code);
            if (auto phrase = framework::key_file::pass_phrase(QDir(root).filePath(QStringLiteral("hqupdatekey.txt")), false, problem))
                if (auto plain = framework::sealed_text::open(QByteArray::fromBase64(sealed.toLatin1()), *phrase,
                                                              ("aupd;updftp" + e.code.toLower()).toUtf8()))
                    e.password = QString::fromUtf8(*plain), framework::sealed_text::wipe(*plain);
        }
    // Works on a copy, so marker_ keeps its own form. With forward slashes "a\b.txt" becomes
    // "a/b.txt", which QDir resolves below the root on any platform.
    QString marker = marker_;
    marker.replace(u'\\', u'/');
    // the update's own phone-book entry, else the synchronisation's
    QString entry = framework::general_settings::text(s, QStringLiteral("RasFTP")).trimmed();
    // Tested after trimming, so a setting of blanks also falls back.
    if (entry.isEmpty())
        entry = framework::general_settings::text(s, QStringLiteral("RasPhone")).trimmed();
    // Held in a local until the method ends, because run() gets only the raw pointer.
    const auto line = os::dial_line::for_entry(entry, o.timeout_s);
    const auto outcome = u.run(entries, QDir(root).absoluteFilePath(marker), line.get());
    for (const auto& l : u.status)
        StatusDisplay->addItem(l.text);
    // Selecting the last line scrolls it into view; an empty list has no row to select.
    if (StatusDisplay->count())
        StatusDisplay->setCurrentRow(StatusDisplay->count() - 1);
    for (const auto& l : u.errors)
        ErrorDisplay->appendPlainText(l.text);
    ErrorDisplay->setVisible(!u.errors.empty());
    // Must be reset before this returns: the autorun path calls close() right afterwards, and
    // closeEvent refuses while the flag is set.
    running_ = false;
    in_cmdok->setEnabled(!framework::g().user.g_r01), cmdclose->setEnabled(true);
    return outcome == auto_update::outcome::done;
}

void m_update::showEvent(QShowEvent* e)
{
    nelvform::showEvent(e);
    if (autorun_ && !ran_) {
        // Set before the timer is armed, so a later show event, such as after the form was hidden,
        // does not start a second run.
        ran_ = true;
        // The zero timer lets the show event finish before the run begins in the event loop. With
        // the form as its context, the call is dropped if the form is destroyed first.
        QTimer::singleShot(0, this, [this] {
            internet_do_all();
            close();
        });
    }
}

void m_update::closeEvent(QCloseEvent* e)
{
    // Disabling the close button does not stop the window from being closed in other ways.
    // Ignoring the event keeps the form alive while internet_do_all is still using it, even where
    // closing would delete it.
    if (running_)
        return e->ignore();
    nelvform::closeEvent(e);
}

}  // namespace admin
