/*
 * Looks up whom a record should be answered to, shows the result in read-only fields and hands a
 * message over for sending. open_answer() does the lookup and leaves the address, language and
 * text in members; reply() builds the message from those members, so it has to run after
 * open_answer() has succeeded. The kind of record, p_type, steers both steps: it picks the table
 * to search, and later the subject and its language. Guests are looked up under the orgc and firmc
 * of the house row, not under the dialog's own house.
 */
#include "correspondence/m_mail.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "engines/correspondence/mail_answer.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/ole.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/document_opener.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace correspondence {

namespace {

using xbase::s;
bool blank(const QString& t) { return t.trimmed().isEmpty(); }

}  // namespace

m_mail::m_mail(const QString& org, const QString& firm, const QString& ident, const QString& type, QWidget* parent)
    : nelvform(s("m_mail"), parent), ident_(ident)
{
    modal = true;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // A blank type counts as "R". Otherwise the first character after trimming decides, so "
    // Guest" becomes "G"; a letter outside R, I, G and S is kept here and leaves the dialog empty
    // in open_answer().
    p_type = blank(type) ? s("R") : type.trimmed().left(1);
    // Both parts are padded to the column widths of s_firm, because the keys made from them are
    // sought in exact mode. The second copy in org_ and firm_ lets open_answer() put this house
    // back.
    corg = org_ = session().padded(s("s_firm"), s("org"), org);
    cfirm = firm_ = session().padded(s("s_firm"), s("firm"), firm);
    for (const char* t : {"s_firm", "s_reser", "s_inquiry", "s_guest", "s_suppli"})
        open_table(s(t), {}, s("lkey"));
    using namespace forms;
    const auto shown = [](const char* name, QLineEdit*& out) {
        return widget([name, &out](QWidget* p) -> QWidget* {
                   out = new QLineEdit(p);
                   out->setObjectName(s(name));
                   out->setReadOnly(true);
                   return out;
               }).stretch(1);
    };
    form_builder(*this, nullptr, QString())
        .place(*this, stack({shown("d_name", d_name), shown("d_email", d_email),
                             widget([this](QWidget* p) -> QWidget* {
                                 d_text = new QPlainTextEdit(p);
                                 d_text->setObjectName(s("d_text"));
                                 d_text->setReadOnly(true);
                                 return d_text;
                             }).stretch(1),
                             buttons({button("replybtn", replybtn), button("replybtnq", replybtnq), stretch(), button("cmdclose", cmdclose)})}));
    connect(replybtn, &QPushButton::clicked, this, [this] { reply(false); });
    connect(replybtnq, &QPushButton::clicked, this, [this] { reply(true); });
    connect(cmdclose, &QPushButton::clicked, this, &QWidget::close);
    on_start([this] {
        for (nelvcmdbutton* b : {replybtn, replybtnq, cmdclose})
            b->init_texts(nelv1);
    });
    set_designed_size(460, 280);
    set_dialog_keys({.default_button = replybtn});
}

bool m_mail::open_answer()
{
    corg = org_;
    cfirm = firm_;
    nelv1.set_house(corg, cfirm);
    db::session& ss = session();
    // Disabled ahead of the early returns, so a dialog without a record cannot reply. They are
    // enabled again at the end, once an address is known.
    replybtn->setEnabled(false);
    replybtnq->setEnabled(false);
    // without a house, or for a kind of record it does not know, the dialog stays empty
    if (blank(corg) || !QStringLiteral("RIGS").contains(p_type))
        return true;
    db::cursor& house = ss.at(s("s_firm"));
    // The house row must be found first: its orgc and firmc are part of the guest key further
    // down.
    if (!house.seek(form_house().key(), db::seek_mode::exact))
        return false;
    db::cursor& guest = ss.at(s("s_guest"));
    QString name, own_email, recipient;
    if (p_type == u"R") {
        db::cursor& r = ss.at(s("s_reser"));
        if (!r.seek_fields({corg, cfirm, ident_}, db::seek_mode::exact))
            return false;
        // "2" addresses the customer: guest_gco, or guest_g where that is blank. Any other value
        // takes guest_rco and then guest_r.
        const bool customer = r.text(s("st_lett_cu")) == u"2";
        recipient = r.text(customer ? s("guest_gco") : s("guest_rco"));
        if (blank(recipient))
            recipient = r.text(customer ? s("guest_g") : s("guest_r"));
        name = r.text(s("match1"));
        own_email = r.text(s("email"));
        // The column is looked for before it is read. Where the table lacks it, text stays empty
        // and the quote button stays off.
        if (r.field_index(s("in_mail")) >= 0)
            text = r.text(s("in_mail"));
    } else if (p_type == u"I") {
        db::cursor& i = ss.at(s("s_inquiry"));
        if (!i.seek_fields({corg, cfirm, ident_}, db::seek_mode::exact))
            return false;
        recipient = i.text(s("guest"));
        if (i.field_index(s("email")) >= 0)
            own_email = i.text(s("email"));
        if (i.field_index(s("in_mail")) >= 0)
            text = i.text(s("in_mail"));
    } else if (p_type == u"G") {
        // For a guest the identifier is itself the recipient, so the shared guest lookup below
        // does all the work.
        recipient = ident_;
    } else if (p_type == u"S") {
        db::cursor& sup = ss.at(s("s_suppli"));
        if (!sup.seek_fields({corg, cfirm, ident_}, db::seek_mode::exact))
            return false;
        name = sup.text(s("match1"));
        // A supplier row carries its own address. The guest lookup is skipped, and language stays
        // blank.
        email = sup.text(s("email")).trimmed();
    }
    if (p_type == u"R" || p_type == u"I" || p_type == u"G") {
        const bool found = !blank(recipient) && guest.seek_fields({house.text(s("orgc")), house.text(s("firmc")), recipient}, db::seek_mode::exact);
        // A missing guest ends the dialog for "G" alone; a reservation or an inquiry can still go
        // on with the address stored in its own row.
        if (p_type == u"G" && !found)
            return false;
        if (found) {
            email = guest.text(s("email")).trimmed();
            language = guest.text(s("language"));
            // A reservation keeps the name from its own match1, even when the guest row is found.
            if (p_type != u"R")
                name = guest.text(s("match1"));
        }
        // The guest's address wins; the record's own one is used when the guest has none or was
        // not found.
        if (email.isEmpty())
            email = own_email.trimmed();
    }
    d_name->setText(name.trimmed());
    d_email->setText(email);
    d_text->setPlainText(text);
    replybtn->setEnabled(!email.isEmpty());
    replybtnq->setEnabled(!email.isEmpty() && !text.isEmpty());
    setWindowTitle(windowTitle() + s(": ") + name.trimmed() + s(", ") + email);
    return true;
}

QString m_mail::reply(bool with_quote)
{
    if (email.isEmpty())
        return QString();
    // Suppliers and recipients without a language get the installation's language.
    const QString lang = p_type == u"S" || blank(language) ? framework::g().inst.g_language : language;
    QString subject;
    // Without an entry for p_type in mail_sub the subject stays empty and the message is still
    // built.
    if (nelv1.code(s("mail_sub"), p_type))
        subject = xbase::rtrim(nelv1.code_descript(s("mail_sub"), p_type, lang));
    // The quote goes to the clipboard for both buttons, and before the address is checked, so it
    // replaces the clipboard's content even when the message is then refused.
    const QString quote = engines::correspondence::mail_answer::quoted(text);
    QApplication::clipboard()->setText(quote);
    const auto address = engines::correspondence::mail_answer::mailto(email, subject, with_quote ? std::optional<QString>(quote) : std::nullopt,
                                                      engines::correspondence::mail_answer::longest(framework::general_settings::read(session(), s("MaxMailLen"))));
    if (!address) {
        forms::messages::tell(nelv1, s("msgbox01"), forms::notice_icon::warning, this);
        return QString();
    }
    // the installation's mail script, where the rule asks for it, takes the values as data
    const xbase::value cloud = nelv1.default_value(s("cloud"), xbase::value(QString()));
    // Both conditions must hold for the script to be used. Any other setting, or a blank script,
    // falls through to the desktop's mail program.
    if (nelv1.default_st && cloud.is_text() && cloud.text().trimmed() == u"Y") {
        const QString script = mail_script();
        if (!script.trimmed().isEmpty()) {
            forms::ole runner(*this);
            runner.run_with(script, {xbase::value(email), xbase::value(subject), xbase::value(with_quote ? quote : QString())}, s("m_mail"));
            // The address is returned although the script took the values, so a non-empty result
            // means the message was handed over by one way or the other.
            return *address;
        }
    }
    // a URL for the desktop's mail program, handed over as one argument, never through a shell
    os::document_opener::current().open(*address, s("open"));
    return *address;
}

QString m_mail::mail_script()
{
    // the first script of type "91", command "2"
    return forms::ole::find_script(session(), {s("91"), s("2")});
}

}  // namespace correspondence
