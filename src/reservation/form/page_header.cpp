#include "reservation/form/page_header.h"

#include <QBoxLayout>

#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/path.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace reservation {

namespace {

bool on_row(const db::cursor& c) { return !c.eof() && !c.bof(); }

}  // namespace

reser_guest_names guest_names(nelvform& form)
{
    reser_guest_names out;
    db::session& s = form.session();
    db::cursor* head = s.find(QStringLiteral("s_reser"));
    if (!head || !on_row(*head))
        return out;
    out.name3 = head->text(QStringLiteral("match1")).trimmed();
    read_house_guest(s, head->text(QStringLiteral("guest_r")), [&](const db::cursor& g) {
        out.guestcode = g.text(QStringLiteral("guestcode"));
        const QString name1 = g.text(QStringLiteral("name1")).trimmed();
        out.name = name1.isEmpty() ? g.text(QStringLiteral("name2")).trimmed() : name1;
        const QString name3 = g.text(QStringLiteral("name3")).trimmed();
        if (!name3.isEmpty() && head->text(QStringLiteral("guest_rco")).trimmed().isEmpty())
            out.name3 = name3;
    });
    return out;
}

bool read_house_guest(db::session& s, const QString& number, const std::function<void(const db::cursor&)>& read)
{
    db::cursor* firm = s.find(QStringLiteral("s_firm"));
    db::cursor* guests = s.find(QStringLiteral("s_guest1"));
    if (number.trimmed().isEmpty() || !firm || !guests || !on_row(*firm))
        return false;
    db::order_guard keep(guests);
    guests->set_order(QStringLiteral("lkey"));
    const QString key = firm->text(QStringLiteral("orgc")) + firm->text(QStringLiteral("firmc")) +
                        number.trimmed().rightJustified(10, u' ');
    if (!guests->seek(key, db::seek_mode::exact))
        return false;
    read(*guests);
    return true;
}

void place_page(QWidget* content, QWidget* page)
{
    auto* lay = page->layout() ? qobject_cast<QBoxLayout*>(page->layout()) : new QVBoxLayout(page);
    if (lay) {
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(content);
    }
}

page_header::page_header(nelvform& form, QWidget* parent, QBoxLayout* into, bool navigator) : form_(form)
{
    into->addWidget(new nelvprompt(QStringLiteral("reg"), parent));
    i_reg = new nelvtextbox(QStringLiteral("i_reg"), parent, QStringLiteral("s_reser.reg"));
    i_reg->keyfield = true;   // opened only while a key may be typed: never on these pages
    i_reg->keylength = 10;
    i_reg->setFocusPolicy(Qt::NoFocus);
    i_reg->setMaximumWidth(110);
    into->addWidget(i_reg);
    auto* name2 = new shown(QStringLiteral("d_name2"), parent);
    auto* name3 = new shown(QStringLiteral("d_name3"), parent);
    d_name2 = name2;
    d_name3 = name3;
    into->addWidget(name2, 2);
    into->addWidget(name3, 2);
    if (navigator) {
        into->addWidget(new nelvprompt(QStringLiteral("path"), parent));
        d_count = new path(QStringLiteral("d_count"), parent);
        into->addWidget(d_count);
    }
}

void page_header::refresh()
{
    const reser_guest_names n = guest_names(form_);
    d_name2->set_value(xbase::value(n.name));
    d_name3->set_value(xbase::value(n.name3));
}

}  // namespace reservation
