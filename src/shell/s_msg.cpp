/*
 * Shows the user's mailbox row of s_msg and writes messages with the help of the patterns in
 * s_msgpa. recipients_ is the state that counts for sending: clicks fill it from the list, a
 * loaded pattern sets it, and refill rebuilds the list from it, so the selection survives the
 * timer. init has to run before the form is used, since it makes a missing mailbox row and starts
 * the timer. Rows are looked up again by key before they are used, and changes to an existing
 * mailbox row go through lock, refresh, save and unlock.
 */
#include "shell/s_msg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include "data/schema_loader.h"
#include "engines/common/user_messages.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/drawing_held.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvprompt.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/os/install_path.h"
#include "platform/xbase/convert.h"

using namespace engines::common;

namespace shell {

namespace {

const QString k_crlf = QStringLiteral("\r\n");

// The toolbar's message button is off while the form is open.
void message_button(bool on)
{
    // Every top-level window is searched, since the form holds no pointer to the toolbar; windows
    // without a menu138 are passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = w->findChild<QWidget*>(QStringLiteral("menu138")))
            b->setEnabled(on);
}

// The signed-on user as the users' rows key them; everyone's patterns have a blank owner.
QString me()
{
    // The code is padded to the declared width because the seeks are exact: with a width of 10,
    // ANNA becomes ANNA and six blanks. The width is looked up once and kept.
    static const int width = data::schema_loader::declared_width(QStringLiteral("c_user"), QStringLiteral("usercode"));
    return xbase::padr(framework::g().user.g_user, width);
}
QString everyone() { return QString(me().size(), u' '); }

bool numeric_default_on(nelv& n, const char* field)
{
    // default_st belongs to the default_value call just made, so it is read after it. A default of
    // 1 ticks the box; 0, a text or no default leaves it clear.
    const xbase::value v = n.default_value(QString::fromLatin1(field), xbase::value(xbase::decimal(0)));
    return n.default_st && v.is_numeric() && !v.number().is_zero();
}

}  // namespace

s_msg::s_msg(std::shared_ptr<const db::installation> inst, QWidget* parent)
    : nelvform(QStringLiteral("s_msg"), inst ? std::move(inst) : nelvform::installation(), parent)
{
    lorgfirm = false;
    open_table(QStringLiteral("s_msg"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_msgpa"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("c_user"), {}, QStringLiteral("lkey"));
    // The mailbox is handled one row at a time with save_row and revert_row, so s_msg gets row
    // buffering before init appends to it; the pattern table is left as opened and written with
    // save and revert_all.
    session().at(QStringLiteral("s_msg")).set_buffering(db::buffering::row);

    using namespace forms;
    pages = new nelvpageframe(this);
    form_builder build(*this, pages, QString());
    QWidget* read = build.new_page(QString());
    QWidget* write = build.new_page(QString());
    build.place(*this, stack({widget(pages)}));

    // reading: the message, its delete and close
    msgtext = new nelveditbox(QStringLiteral("msgtext"), read);
    msgtext->setReadOnly(true);
    auto* del = new nelvcmdbutton(QStringLiteral("cmddelete"), read);
    auto* close1 = new nelvcmdbutton(QStringLiteral("cmdclose"), read);
    build.place(*read, stack({widget(msgtext).stretch(1), buttons({del, close1})}));

    // writing: the text and its marks beside the recipients, the patterns below
    i_msg = new nelveditbox(QStringLiteral("i_msg"), write);
    i_msgurgent = new nelvcheckbox(QStringLiteral("i_msgurgent"), write);
    i_msgactive = new nelvcheckbox(QStringLiteral("i_msgactive"), write);
    i_private = new nelvcheckbox(QStringLiteral("i_private"), write);
    // each box with its prompt beside it
    const auto boxed = [](QCheckBox* box, const char* prompt) {
        return row(QString(), {widget(box), make<nelvprompt>(QString::fromLatin1(prompt)).stretch(1)});
    };
    i_recip = new QListWidget(write);
    i_recip->setObjectName(QStringLiteral("i_recip"));
    i_recip->setSelectionMode(QAbstractItemView::MultiSelection);
    i_pattern = new QComboBox(write);
    i_pattern->setObjectName(QStringLiteral("i_pattern"));
    i_pattern->setEditable(true);
    i_pattern->lineEdit()->setMaxLength(session().at(QStringLiteral("s_msgpa")).def().field(
                                             session().at(QStringLiteral("s_msgpa")).index_of(QStringLiteral("descript"))).width + 1);
    auto* send = new nelvcmdbutton(QStringLiteral("cmdsend"), write);
    auto* savep = new nelvcmdbutton(QStringLiteral("cmdsavepat"), write);
    auto* delp = new nelvcmdbutton(QStringLiteral("cmddelpat"), write);
    auto* close2 = new nelvcmdbutton(QStringLiteral("cmdclose2"), write);
    build.place(*write, forms::grid({{label(QStringLiteral("msg")), space(0), label(QStringLiteral("msgrecip"))},
                                     {widget(i_msg).span(2), widget(i_recip).tall(3)},
                                     {boxed(i_msgurgent, "msgurgent").span(2)},
                                     {boxed(i_msgactive, "msgactive").span(2)},
                                     {label(QStringLiteral("pattern")), widget(i_pattern), boxed(i_private, "private")},
                                     {buttons({widget(send), widget(savep), widget(delp), stretch(), widget(close2)}).span(3)}})
                            .column_stretch({0, 1, 1}));

    connect(del, &QPushButton::clicked, this, &s_msg::cmddelete_click);
    connect(send, &QPushButton::clicked, this, &s_msg::cmdsend_click);
    connect(savep, &QPushButton::clicked, this, &s_msg::save_pattern);
    connect(delp, &QPushButton::clicked, this, &s_msg::delete_pattern);
    for (QPushButton* c : {static_cast<QPushButton*>(close1), static_cast<QPushButton*>(close2)})
        connect(c, &QPushButton::clicked, this, &QWidget::close);
    // Only changes by the user reach keep_selection; refill blocks the list's signals while it
    // rebuilds it.
    connect(i_recip, &QListWidget::itemSelectionChanged, this, &s_msg::keep_selection);
    connect(i_recip, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
        i_recip->setToolTip(it ? it->data(Qt::UserRole + 1).toString() : QString());
    });
    connect(i_pattern, &QComboBox::activated, this, [this] { load_pattern(); });
    // editingFinished also comes when the field merely loses the focus, and Enter can raise both
    // signals; load_pattern therefore remembers what it loaded and does nothing the second time.
    connect(i_pattern->lineEdit(), &QLineEdit::editingFinished, this, [this] { load_pattern(); });
    connect(i_pattern, &QComboBox::currentTextChanged, this, [delp](const QString& t) { delp->setEnabled(!t.trimmed().isEmpty()); });
    // This signal comes for a click on the tab already shown too, so such a click refreshes at
    // once instead of waiting for the timer.
    connect(pages, &QTabWidget::tabBarClicked, this, [this](int) { refill(); });
    refresh_timer.setInterval(8000);
    connect(&refresh_timer, &QTimer::timeout, this, &s_msg::refill);
    set_designed_size(640, 420);
    set_dialog_keys({.buttons = false});
}

db::cursor& s_msg::box() { return session().at(QStringLiteral("s_msg")); }
db::cursor& s_msg::patterns() { return session().at(QStringLiteral("s_msgpa")); }

void s_msg::init()
{
    nelvform::init();
    message_button(false);
    db::cursor& b = box();
    if (!b.seek(me(), db::seek_mode::exact)) {
        b.append();
        b.replace(QStringLiteral("usercode"), me());
        try {
            b.save_row();
        } catch (const db::error&) {
            b.revert_row();  // another workstation made it: take that one
        }
    }
    // The row is sought again in there, so it makes no difference which workstation created it. It
    // comes before refill, so that the recipients are read after the mail was marked.
    mark_read();
    i_msgurgent->setChecked(numeric_default_on(nelv1, "msgurgent"));
    i_msgactive->setChecked(numeric_default_on(nelv1, "msgactive"));
    // With no name in the box the default pattern is entered and loaded. A name left from an
    // earlier init only gets its list refreshed, so a message being written is not overwritten.
    if (i_pattern->currentText().trimmed().isEmpty()) {
        const xbase::value v = nelv1.default_value(QStringLiteral("pattern"), xbase::value(QString()));
        fill_patterns(nelv1.default_st ? xbase::rtrim(v.text()) : QString());
        load_pattern();
    } else {
        fill_patterns(i_pattern->currentText());
    }
    pages->setCurrentIndex(0);
    refill();
    // Under g_autostart the timer stays off, and the form is refreshed only by direct calls of
    // refill.
    if (!framework::g().run.g_autostart)
        refresh_timer.start();
}

void s_msg::closeEvent(QCloseEvent* e)
{
    // The base class decides first whether the form closes. Only an accepted close stops the timer
    // and gives the button back; a form that stays open goes on refreshing.
    nelvform::closeEvent(e);
    if (e->isAccepted()) {
        refresh_timer.stop();
        message_button(true);
    }
}

void s_msg::mark_read()
{
    db::cursor& b = box();
    if (!b.seek(me(), db::seek_mode::exact) || !b.lock())
        return;  // the mail stays unread
    try {
        // Read again under the lock, so that the forced save does not start from values another
        // workstation has changed meanwhile.
        b.refresh_row();
        b.replace(QStringLiteral("lastread"), os::clock::now_value());
        b.replace(QStringLiteral("lastmsg"), xbase::datetime());
        b.save_row(true);
    } catch (const db::error&) {
        b.revert_row();
    }
    b.unlock();
}

void s_msg::show_mailbox()
{
    db::cursor& b = box();
    if (!b.seek(me(), db::seek_mode::exact))
        return;
    b.refresh_row();
    const QString text = user_messages::mailbox_text(b);
    // The text is set only when it differs, because setPlainText loses the cursor and scroll
    // position and the timer comes here every 8 seconds. The box itself is compared as well, so a
    // box whose content was changed elsewhere is filled again.
    if (text == shown_text_ && msgtext->toPlainText() == text)
        return;
    shown_text_ = text;
    msgtext->setPlainText(text);
}

void s_msg::refill()
{
    // read first: a read that fails (a database another desk holds) leaves the list shown
    const std::vector<user_messages::recipient> found = user_messages::recipients(session(), framework::g(), os::clock::now_value());
    const QString keep = recipients_;
    const int scrolled = i_recip->verticalScrollBar()->value();
    {
        const forms::drawing_held frozen(*this);
        // Without the blocker clear() and setSelected() would run keep_selection on a half-filled
        // list, and recipients_ would lose the entries not yet added back.
        const QSignalBlocker quiet(i_recip);
        i_recip->clear();
        const QStringList chosen = user_messages::entries(keep);
        for (const user_messages::recipient& r : found) {
            auto* it = new QListWidgetItem(r.entry, i_recip);
            it->setData(Qt::UserRole, r.picture);
            it->setData(Qt::UserRole + 1, r.tooltip());
            const QString file = os::install_path::resolve(framework::g().run.g_appdirectory,
                                                           QStringLiteral("iconsnew/") + r.picture + QStringLiteral(".bmp"));
            if (!file.isEmpty() && QFile::exists(file))
                it->setIcon(QIcon(file));
            // Case does not count: ANNA in a pattern selects the row Anna. An entry without a row
            // selects nothing, but stays in recipients_ until the user next changes the selection.
            it->setSelected(chosen.contains(r.entry, Qt::CaseInsensitive));
        }
        // Set only after the rows are back, as an empty list has no range to scroll in.
        i_recip->verticalScrollBar()->setValue(scrolled);
    }
    show_mailbox();
}

void s_msg::keep_selection()
{
    QStringList chosen;
    for (int k = 0; k < i_recip->count(); ++k)
        if (i_recip->item(k)->isSelected())
            chosen << i_recip->item(k)->text();
    recipients_ = chosen.join(k_crlf);
}

void s_msg::set_recipients(const QString& text)
{
    // Split and joined again, so that a pattern's text ends up in the same form as a selection
    // made by clicks.
    recipients_ = user_messages::entries(text).join(k_crlf);
    refill();
}

void s_msg::cmddelete_click()
{
    if (!forms::messages::ask(nelv1, QStringLiteral("msgbox01"), this))
        return;
    db::cursor& b = box();
    if (!b.seek(me(), db::seek_mode::exact) || !b.lock())
        return;
    try {
        b.refresh_row();
        user_messages::set_mailbox_text(b, QString());
        b.save_row(true);
    } catch (const db::error&) {
        b.revert_row();
    }
    b.unlock();
    // Runs after a failed save too and then shows the text that is still in the row.
    show_mailbox();
}

void s_msg::cmdsend_click()
{
    const QString body = i_msg->toPlainText();
    // Blanks alone count as missing, and then nothing is asked or sent. recipients_ is tested
    // rather than the list, as it is what sendmessage gets.
    if (recipients_.trimmed().isEmpty() || body.trimmed().isEmpty()) {
        forms::messages::tell(nelv1, QStringLiteral("msgbox66"), forms::notice_icon::information, this);
        return;
    }
    if (!forms::messages::ask(nelv1, QStringLiteral("msgbox65"), this))
        return;
    if (!user_messages::sendmessage(nelv1, framework::g(), session(), recipients_, i_msgurgent->isChecked(), i_msgactive->isChecked(), body))
        forms::messages::tell(nelv1, QStringLiteral("msgbox67"), forms::notice_icon::warning, this);
    // The body and recipients_ stay as they are, so after a failure the user can send again
    // without typing anything anew.
    refill();
}

QString s_msg::pattern_key(bool own) const
{
    const db::cursor& p = const_cast<s_msg*>(this)->patterns();
    // Owner first, then name: the padded user code for a private pattern, blanks for a public one.
    // The same name can therefore stand in both groups.
    return p.key_of({own ? me() : everyone(), i_pattern->currentText().trimmed()});
}

void s_msg::fill_patterns(const QString& shown)
{
    const QSignalBlocker quiet(i_pattern);
    i_pattern->clear();
    db::cursor& p = patterns();
    p.refresh();
    // Own patterns come before the public ones, and each name carries its owner as item data: *
    // for public, the trimmed code for private. When both groups hold the name Late, findText
    // returns the first hit, the private one.
    for (const QString& owner : {me(), everyone()})
        p.scan_key({owner}, [&](db::cursor& pattern) {
            i_pattern->addItem(xbase::rtrim(pattern.text(QStringLiteral("descript"))),
                               owner.trimmed().isEmpty() ? QStringLiteral("*") : owner.trimmed());
            return true;
        });
    i_pattern->setEditText(shown);
    // The button is set directly here, because the blocked combo box sends no currentTextChanged.
    if (auto* delp = findChild<QPushButton*>(QStringLiteral("cmddelpat")))
        delp->setEnabled(!shown.trimmed().isEmpty());
}

void s_msg::load_pattern()
{
    const QString name = i_pattern->currentText().trimmed();
    const int at = i_pattern->findText(name);
    const QString owner = at >= 0 ? i_pattern->itemData(at).toString() : QString();
    // Name and owner together identify what was loaded: Late|* and Late|ANNA differ. The same
    // pattern is not loaded twice in a row, so edits to its text survive leaving the field.
    const QString shown = name + u'|' + owner;
    if (name.isEmpty() || shown == entered_pattern_)
        return;
    entered_pattern_ = shown;
    db::cursor& p = patterns();
    // A name that is not in the list gives at = -1 and is sought as a public one. With no such row
    // the boxes keep what the user typed, so a new pattern can be named after its text is written.
    const bool own = !owner.startsWith(u'*') && at >= 0;
    if (!p.seek(pattern_key(own), db::seek_mode::exact))
        return;
    i_msg->setPlainText(p.text(QStringLiteral("msg")));
    i_msgurgent->setChecked(p.logical(QStringLiteral("msgurgent")));
    i_msgactive->setChecked(p.logical(QStringLiteral("msgactive")));
    i_private->setChecked(own);
    set_recipients(p.text(QStringLiteral("msgrecip")));
}

void s_msg::save_pattern()
{
    const QString name = i_pattern->currentText().trimmed();
    if (name.isEmpty()) {
        forms::messages::tell(nelv1, QStringLiteral("msgbox53"), forms::notice_icon::information, this);
        return;
    }
    // The box decides, not where the pattern came from: a public pattern loaded and then saved
    // with i_private ticked becomes a private one, and the public row stays.
    const bool own = i_private->isChecked();
    db::cursor& p = patterns();
    const QString key = pattern_key(own);
    try {
        if (p.seek(key, db::seek_mode::exact)) {
            if (!forms::messages::ask(nelv1, QStringLiteral("msgbox54"), this))
                return;
            // An existing pattern is replaced by deleting its row and appending a new one; a
            // refused question has returned before anything was changed.
            p.mark_deleted();
        }
        p.append();
        p.replace(QStringLiteral("usercode"), own ? me() : everyone());
        p.replace(QStringLiteral("descript"), i_pattern->currentText().trimmed());
        p.replace(QStringLiteral("msg"), xbase::value::memo(i_msg->toPlainText()));
        p.replace(QStringLiteral("msgurgent"), i_msgurgent->isChecked());
        p.replace(QStringLiteral("msgrecip"), xbase::value::memo(recipients_));
        p.replace(QStringLiteral("msgactive"), i_msgactive->isChecked());
        p.save();
    } catch (const db::error& e) {
        // Reverts all rows rather than one, since the deletion and the new row are two changes.
        p.revert_all();
        forms::messages::tell(QStringLiteral("s_msg"), QString::fromUtf8(e.what()), forms::notice_icon::warning, this);
        return;
    }
    // Forgotten, so that the pattern just saved can be loaded again under the same name and owner.
    entered_pattern_.clear();
    fill_patterns(name);
}

void s_msg::delete_pattern()
{
    if (i_pattern->currentText().trimmed().isEmpty() || !forms::messages::ask(nelv1, QStringLiteral("msgbox011"), this))
        return;
    const int at = i_pattern->findText(i_pattern->currentText().trimmed());
    // The same owner test as in load_pattern: only a listed name whose data does not start with *
    // is private.
    const bool own = at >= 0 && !i_pattern->itemData(at).toString().startsWith(u'*');
    db::cursor& p = patterns();
    if (!p.seek(pattern_key(own), db::seek_mode::exact) || !p.lock())
        return;
    try {
        p.mark_deleted();
        p.save();
    } catch (const db::error&) {
        p.revert_all();
    }
    p.unlock_all();
    // Clearing the remembered name lets a later pattern of the same name load. Only the name box
    // is emptied; the message being written stays.
    entered_pattern_.clear();
    fill_patterns(QString());
}

}  // namespace shell
