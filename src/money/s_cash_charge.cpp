// The sale form's charge to a room: the reservations of guests in the house, searched by a
// text, and the charge of the open bill to the chosen one (engines::money::room_charge), followed
// by the reservation's hidden re-save that turns the new agreements into its bill lines.
#include <QComboBox>

#include "desk_api/reser_operations.h"
#include "desk_api/reser_pool.h"
#include "engines/money/desk_shift.h"
#include "engines/money/room_charge.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "money/s_cash.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace money {

namespace {

using xbase::s;

const char* const amount_fields[] = {"amount", "jpamount1", "jpamount2", "jpamount3", "jpamount4"};

}  // namespace

void s_cash::refresh_charge()
{
    if (!i_resers || !i_reserf || !i_reser)
        return;
    const bool shown = editing() && framework::g().user.g_resercash;
    for (QWidget* w : std::initializer_list<QWidget*>{i_resers, i_reserf, i_reser})
        w->setVisible(shown);
    if (QWidget* p = findChild<QWidget*>(s("resers")))
        p->setVisible(shown);
    if (QWidget* p = findChild<QWidget*>(s("reserf")))
        p->setVisible(shown);
    if (!editing() && !pendingassign) {
        i_reserf->clear();
        i_resers->set_value(xbase::value(QString()));
        resers_typed_.clear();
    }
    if (i_reser->property("charge_wired").isNull()) {
        i_reser->setProperty("charge_wired", true);
        i_reser->setAutoDefault(false);
        connect(i_reser, &QPushButton::clicked, this, [this] { charge_to_room(false); });
        i_reser->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(i_reser, &QWidget::customContextMenuRequested, this, [this] { charge_to_room(true); });
        i_resers->setMaxLength(9);
        connect(i_resers, &QLineEdit::textEdited, this, [this](const QString& t) {
            if (t != t.toUpper()) {
                const int at = i_resers->cursorPosition();
                i_resers->setText(t.toUpper());
                i_resers->setCursorPosition(at);
            }
        });
        connect(i_resers, &QLineEdit::editingFinished, this, [this] {
            if (i_resers->text() != resers_typed_)
                fillreser();
        });
    }
}

void s_cash::fillreser()
{
    if (!i_reserf)
        return;
    resers_typed_ = i_resers ? i_resers->text() : QString();
    i_reserf->clear();
    // a session of its own: the form's "s_reser" is the bill holder
    db::session lookup(session().inst_ptr());
    const auto rows = engines::money::room_charge::list(lookup, form_house(), xbase::datetime::from_qdatetime(os::clock::now()), resers_typed_.trimmed().toUpper());
    for (const engines::money::room_charge::listed& r : rows) {
        const QString shown = r.match.leftJustified(16, u' ', true) + u' ' + r.reg.leftJustified(10, u' ', true) + u' '
                              + r.room.leftJustified(6, u' ') + u' ' + r.name;
        i_reserf->addItem(shown, r.ident);
        const int at = i_reserf->count() - 1;
        i_reserf->setItemData(at, r.match, Qt::UserRole + 1);
        i_reserf->setItemData(at, r.room, Qt::UserRole + 2);
    }
    if (rows.empty())
        i_reserf->addItem(QString(), QString());
    i_reserf->setCurrentIndex(0);
}

bool s_cash::charge_to_room(bool dialog)
{
    if (!editing() || !bill_of_holder() || holder_ident().trimmed().isEmpty() || !i_reserf)
        return false;
    db::cursor& head = session().at(s("s_jhead"));
    bool any = false;
    for (const char* f : amount_fields)
        any = any || !head.number(s(f)).is_zero();
    if (!any)
        return false;
    if (i_reserf->count() == 0)
        fillreser();
    const QString ident = i_reserf->currentData().toString();
    if (ident.trimmed().isEmpty()) {
        forms::messages::tell(nelv1, s("msgbox61"), forms::notice_icon::warning, this);
        return false;
    }
    // the desk's shift: a closed desk is charged only where desks open by themselves, and
    // then with the closed shift's identifier (the charge opens no shift)
    const QString anumber = engines::money::desk_shift::stored_shift(session(), pos);
    if (engines::money::desk_shift::is_closed(anumber) && framework::g().inst.g_aopenpos != u"Y") {
        forms::messages::tell(nelv1, s("msgbox29"), forms::notice_icon::warning, this);
        return false;
    }
    // the bill saved first; a save that changed its amounts charges nothing
    std::vector<xbase::decimal> before;
    for (const char* f : amount_fields)
        before.push_back(head.number(s(f)));
    const int jnumber = int(head.number(s("jnumber")).to_int());
    const QString holder = holder_ident();
    pendingassign = true;
    save_sale();
    if (editing()) {
        pendingassign = false;
        return false;
    }
    // the bill as stored now (a new bill's record number is given by its save)
    head.set_order(s("ident"));
    bool changed = !head.seek_fields({corg, cfirm, holder, xbase::decimal(jnumber)}, db::seek_mode::exact);
    for (size_t k = 0; !changed && k < before.size(); ++k)
        changed = head.number(s(amount_fields[k])) != before[k];
    if (changed) {
        pendingassign = false;
        start_sale();
        forms::messages::tell(nelv1, s("msgbox14"), forms::notice_icon::warning, this);
        return false;
    }

    // the bill's lines as saved, tested by the form's check rules (a rule not configured
    // lets its finding pass; "#1" of a message is the line's article)
    // the bill's request: the same for the check and for the charge, which adds the rest
    engines::money::room_charge::request req;
    req.house = form_house();
    req.holder = holder;
    req.jnumber = jnumber;
    QString account_p;
    if (db::cursor* house = cursor(s("s_firm")); house && house->on_row())
        account_p = house->text(s("account_p"));
    nelv1.clear_errors();
    nelv1.check(s("currency"), head.get(s("currency")));
    for (const engines::money::room_charge::finding& f :
         engines::money::room_charge::findings(session(), req, account_p, framework::g().user.g_access == u"Y")) {
        const qsizetype from = nelv1.errorm.size();
        nelv1.check(f.rule, xbase::value(f.value));
        nelv1.errorm = nelv1.errorm.left(from) + nelv1.errorm.mid(from).replace(s("#1"), f.article);
    }
    if (!nelv1.errorm.isEmpty()) {
        pendingassign = false;
        start_sale();
        refresh_form();
        // the bell rings with the window
        m_errormsg::show_messages(nelv1.findings(), true, form_name(), this);
        return false;
    }

    // the reservation, held from its look-up to the end of the charge's transaction
    db::cursor& r = session().is_open(s("rc_reser")) ? session().at(s("rc_reser")) : session().open(s("s_reser"), s("rc_reser"));
    r.set_order(s("lkey"));
    const auto back_to_sale = [&] {
        pendingassign = false;
        start_sale();
    };
    if (!r.seek_fields({corg, cfirm, ident}, db::seek_mode::exact) || r.text(s("jauto")) == u"M") {
        back_to_sale();
        forms::messages::tell(nelv1, s("msgbox63"), forms::notice_icon::warning, this);
        return false;
    }
    if (!r.lock()) {
        back_to_sale();
        forms::messages::tell(nelv1, s("msgbox62"), forms::notice_icon::warning, this);
        return false;
    }
    const long long reser_rec = r.recno();
    const int at = i_reserf->currentIndex();
    const QString room = xbase::rtrim(i_reserf->itemData(at, Qt::UserRole + 2).toString());
    const QString description = (room.isEmpty() ? QString() : room + u'/') + i_reserf->itemData(at, Qt::UserRole + 1).toString();
    // The charge note for the guest: the bill as it will be charged, addressed with the
    // description and without payment type 1; two copies, or one by the print menu's choice.
    if (bill) {
        const QString address = head.text(s("jaddress"));
        const QString ptype = head.text(s("jptype1"));
        head.replace(s("jaddress"), xbase::rtrim(address).isEmpty() ? description : xbase::rtrim(address) + s("\r\n") + description);
        head.replace(s("jptype1"), QString());
        for (int copy = 0; copy < (dialog ? 1 : 2); ++copy)
            bill->print_bill(dialog);
        head.replace(s("jaddress"), address);
        head.replace(s("jptype1"), ptype);
    }
    forms::question q = forms::messages::msgbox_texts(nelv1, s("msgbox64"));
    q.message = q.message + u' ' + description;
    if (!forms::messages::ask(q, this)) {
        r.unlock(reser_rec);
        back_to_sale();
        return false;
    }
    req.reservation = ident;
    req.shift = engines::money::desk_shift::jdayno(anumber).trimmed();
    req.user = framework::g().user.g_user;
    req.moment = xbase::datetime::from_qdatetime(os::clock::now());
    const engines::money::room_charge::result done = engines::money::room_charge::charge(session(), req);
    r.unlock(reser_rec);
    for (const char* a : {"s_jhead", "s_journal", "s_reser"})
        if (db::cursor* c = cursor(s(a)))
            c->refresh();
    back_to_sale();
    if (bill)
        bill->reread(false);
    if (!done.ok()) {
        if (done.kind == engines::money::room_charge::outcome::failed)
            forms::messages::tell(s("NELV - Bitte melden / Please notify"), engines::money::room_charge::failure_text(0, done),
                                  forms::notice_icon::critical, this, s("s_cash"));
        return false;
    }
    rebill_reservation(ident);
    return true;
}

void s_cash::rebill_reservation(const QString& ident)
{
    // The reservation's own invoicing turns the agreements into lines of its open bill at
    // its save; a reservation edited elsewhere gets them at its next save.
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    desk_api::reser_operations* ops = pool.ops(pool.use_reser_hide(corg, cfirm));
    if (!ops)
        return;
    const int record = ops->ident(session().padded(s("s_reser"), s("ident"), ident));
    if (record == 0)
        return;
    ops->show_page<desk_api::reser_pages::billing>();
    ops->reser_form()->refresh_form();
    ops->recno(record);
    auto* bar = qobject_cast<nelvbtns*>(ops->reser_form()->bar_widget());
    if (!bar)
        return;
    if (!ops->reser_editmode())
        bar->cmdedit_click();
    if (!ops->reser_editmode())
        return;
    ops->set_noroomcheck(true);
    bar->cmdadd_click();

    ops->set_noroomcheck(false);
    if (ops->reser_editmode())
        bar->cmdedit_click(true);   // undone: the agreements stay for its next save
}

}  // namespace money
