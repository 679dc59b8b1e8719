// The reservation form's record life (its hooks in the button bar: defaults, identity, the
// first path, the group limit, what a delete removes, the form buttons) and the operations
// through which other windows and the unattended program drive an instance.
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>

#include "desk_api/reser_changes.h"
#include "engines/correspondence/f_spool.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_run.h"
#include "engines/reservation/reser_rows.h"
#include "engines/reservation/reser_save.h"
#include "engines/reservation/reser_type_flags.h"
#include "framework/f_card.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_page.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/grid_view.h"
#include "framework/forms/messages.h"
#include "framework/forms/modal_run.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvoptiongroup.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/rbuttons.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/identity.h"
#include "platform/db/cursor.h"
#include "platform/db/key_range.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/form/reser_copy.h"
#include "reservation/form/reser_propagate.h"
#include "reservation/form/reser_save_bar.h"
#include "reservation/form/s_reser.h"
#include <QTimer>

#include "engines/reservation/reser_validation.h"
#include "reservation/form/s_reser_list.h"
#include "reservation/form/stay_page.h"
#include "reservation/form/text_page.h"

using namespace engines::reservation;

namespace reservation {

// --- hooks -------------------------------------------------------------------------------

void s_reser::install_hooks()
{
    nelvbtns::hook_table& h = btns->hooks;
    h.filldefault = [this] {
        db::cursor& r = c(QStringLiteral("s_reser"));
        // The identity and the number are the save's, never a default.
        r.replace(QStringLiteral("ident"), QString());
        r.replace(QStringLiteral("reg"), QString());
        // A default type brings its flags (store, quota and the rest) as a typed one does,
        // on the head itself, whether or not the stay page is there. The bar is not in edit
        // mode yet and the type is already in the buffer, so the input's confirmation would
        // see no change and write nothing: the page's type hook runs with edit mode forced
        // for what it shows and the colour.
        const QString type = r.text(QStringLiteral("regcode"));
        if (!type.trimmed().isEmpty()) {
            engines::reservation::reser_type_flags::of(nelv1, type).put(r);
            if (stay_page* stay = forms::find_page<stay_page>(*this)) {
                if (forms::form_control* t = forms::find_control(stay, QStringLiteral("i_regcode")))
                    forms::set(*t, xbase::value(type));
                stay->regcode_user(QStringLiteral("V"), true);
            } else {
                hq().color(QString());
            }
        }
        const QString user = framework::g().user.g_user;
        if (corg == QLatin1String("OXB") && xbase::text_compare(user, QStringLiteral("CC")) >= 0 &&
            xbase::text_compare(user, QStringLiteral("CCzzzz")) <= 0)
            r.replace(QStringLiteral("ruser05"), user);
    };
    // A new reservation asks for its guest: found in the guest file, made new or left for
    // later; an expert house or caller is not asked, nor a copy, which has its guest.
    h.added = [this] {
        db::cursor* house = session().find(QStringLiteral("s_firm"));
        if (is_expert || (copy_ && copy_->copying()) || !isVisible() || forms::messages::unattended() || (house && house->on_row() && house->logical(QStringLiteral("st_expert"))))
            return;
        std::unique_ptr<nelvform> question(forms::form_registry::make(QStringLiteral("m_guest"), {}));
        stay_page* stay = forms::find_page<stay_page>(*this);
        if (!question || !stay)
            return;
        forms::run_modal(*question, this);
        const int answer = question->property("status").toInt();
        if (answer == 1)
            stay->guest_button_click();
        else if (answer == 2)
            stay->guest_button_right_click();
    };
    h.uniquekeybefore = [this] {
        db::cursor& r = c(QStringLiteral("s_reser"));
        if (r.text(QStringLiteral("ident")).trimmed().isEmpty())
            r.replace(QStringLiteral("ident"), new_ident());
    };
    h.userown = [this] {
        const xbase::decimal limit = framework::g().user.g_number;
        if (limit.sign() > 0 && c(QStringLiteral("s_reser")).number(QStringLiteral("number")) > limit) {
            forms::messages::tell(nelv1, QStringLiteral("msgbox27"), forms::notice_icon::warning, this);
            return false;
        }
        return true;
    };
    h.childrensavepos = [this] { save_->remember_positions(); };
    h.delete_rows = [this] { delete_children(); };
    h.navrefreshadd = [this] {
        if (looks_wait())
            return;
        refresh_looks();
    };
    h.buttonrefresh = [this] {
        if (propagate_)
            propagate_->settle();
        if (copy_)
            copy_->refresh();
        if (!looks_wait())
            refresh_form_buttons();
    };
    // The save: the checks, the derivation and the one write of the sixteen tables, with the
    // form's drive state handed over each time.
    reser_save::host save_host;
    save_host.adding = [this] { return btns->addmode(); };
    // Letters queue into the form's s_spool, written with the reservation in the save.
    save_host.newspool = [this](const QString& letter, const QString& language, const QString& ident, const QString& reg,
                                const QString& guest) {
        if (nelv* n = ctx_->config())
            engines::correspondence::f_spool::queue(ctx_->session(), *n, ctx_->state(), letter, language, ident, reg, guest);
    };
    // The text page's entry box for a locked memo, once the page is made.
    save_host.note = [this] {
        text_page* text = forms::find_page<text_page>(*this);
        return text ? text->note() : QString();
    };
    save_host.clear_note = [this] {
        if (text_page* text = forms::find_page<text_page>(*this))
            text->clear_note();
    };
    save_ = std::make_unique<reser_save>(*ctx_, *hq_, save_host);
    check_ = std::make_unique<reser_validation>(
        *save_, reser_validation::host{[this] { return btns->addmode(); }, [this] { return room_findings(); },
                                       [this](const xbase::date&, int) { return !activity_overbooked().empty(); }, {}});
    attach_save(*btns, *save_, check_.get());
    const auto hand_over = [this] {
        save_->st.noroomcheck = noroomcheck_;
        save_->st.voidactive = voidactive;
        save_->st.transact = transact.isEmpty() ? QStringLiteral("05") : transact;
    };
    h.checkall = [hand_over, checks = h.checkall] {
        hand_over();
        if (checks)
            checks();
    };
    h.children = [this, hand_over, derive = h.children] {
        hand_over();
        derive();
        regnew = save_->st.regnew;
        regcodeold = save_->st.regcodeold;
    };
    // What a stored change tells others; a deletion's part goes out once it is stored.
    propagate_ = std::make_unique<reser_propagate>(
        *save_, reser_propagate::host{[this] { return btns->addmode(); },
                                      [this] { return isHidden() || forms::messages::unattended(); }, this});
    h.afterupdaterows = [this](const QString& mode) {
        // the counters drawn for the save went with its commit: their locks go
        save_->end_counters();
        propagate_->afterupdaterows(mode);
        // the plans and pages that show it refresh themselves
        if (mode == u"U")
            desk_api::reser_changes::instance().tell_saved(corg, cfirm, c(QStringLiteral("s_reser")).text(QStringLiteral("ident")));
        // other desks may have booked the same activities meanwhile: checked again once stored
        if (mode == u"U" && !noroomcheck_ && !activity_overbooked().empty()) {
            nelv1.clear_errors();
            nelv1.check(QStringLiteral("overbook5"), QStringLiteral("Y"), QStringLiteral("s_reser"));
            if (!nelv1.errorm.isEmpty()) {
                const QString message = nelv1.errorm;
                QTimer::singleShot(0, this, [this, message] {
                    show_page(QStringLiteral("s_reser12"));
                    forms::messages::tell(QString(), message, forms::notice_icon::warning, this, form_name());
                    if (!btns->editmode())
                        btns->cmdedit_click();
                });
            }
        }
    };
    // The copies add through the bar: the head and the child rows come from the copy.
    copy_ = std::make_unique<reser_copy>(*this);
    h.uniquekeybefore = [this, draw = h.uniquekeybefore] {
        copy_->fill_head();
        draw();
    };
    h.addchildbefore = [this, first_path = h.addchildbefore](const QString& mode) {
        if (!copy_->add_children() && first_path)
            first_path(mode);
        if (mode == u"E")
            imported_blacklist_check();
    };
    wire_record_buttons();
}

// The bar's own buttons: the copy of the reservation, the key cards and the traveller scan,
// the letter, the documents and the mail of the current reservation.
void s_reser::wire_record_buttons()
{
    const auto open = [](const QString& form, std::vector<xbase::value> args) {
        if (nelvform* f = forms::form_registry::make(form, args))
            f->show_form();
    };
    // Copy makes a new reservation from the current one (reser_copy), not the bar's copy
    // of the head alone.
    if (QPushButton* b = btns->button(QStringLiteral("cmdCopy"))) {
        QObject::disconnect(b, &QPushButton::clicked, btns, nullptr);
        connect(b, &QPushButton::clicked, this, [this] {
            if (copy_)
                copy_->cmdcopy_click();
        });
    }
    // The key cards and the traveller scan sit in the bar after the record buttons.
    auto* row = qobject_cast<QHBoxLayout*>(btns->layout());
    const auto add = [this, row, open](const QString& name, bool cards) {
        auto* b = new nelvcmdbutton(name, btns);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        if (row)
            row->insertWidget(row->count() - 1, b);
        b->hide();
        connect(b, &QPushButton::clicked, this, [this, open, cards] {
            const QString mode = f_card(nelv1).cards_enabled();
            const QString target = cards ? card_target(mode) : scan_target(mode);
            db::cursor& r = c(QStringLiteral("s_reser"));
            if (target.isEmpty() || btns->editmode() || r.eof() || r.bof())
                return;
            std::vector<xbase::value> args = {xbase::value(corg), xbase::value(cfirm), xbase::value(r.text(QStringLiteral("ident")))};
            if (!cards)
                args.insert(args.end(), {xbase::value(r.text(QStringLiteral("reg"))), xbase::value(r.text(QStringLiteral("guest_g")))});
            open(target, std::move(args));
        });
        return b;
    };
    cmdcards = add(QStringLiteral("cmdcards"), true);
    cmdscan = add(QStringLiteral("cmdscan"), false);
    if (QPushButton* b = btns->button(QStringLiteral("cmd1")))
        connect(b, &QPushButton::clicked, this, [this, open] {
            db::cursor& r = c(QStringLiteral("s_reser"));
            const QString letter = nelv1.code(QStringLiteral("regcode"), xbase::value(r.text(QStringLiteral("regcode"))))
                                       ? xbase::padr(nelv1.control(), 9).mid(6, 3)
                                       : QStringLiteral("   ");
            const bool customer = r.text(QStringLiteral("st_lett_cu")) == QLatin1String("2");
            open(QStringLiteral("m_letter"),
                 {xbase::value(corg), xbase::value(cfirm), xbase::value(r.text(QStringLiteral("ident"))),
                  xbase::value(r.text(QStringLiteral("reg"))), xbase::value(r.text(customer ? QStringLiteral("guest_g") : QStringLiteral("guest_r"))),
                  xbase::value(letter), xbase::value(r.text(customer ? QStringLiteral("guest_gco") : QStringLiteral("guest_rco")))});
        });
    if (QPushButton* b = btns->button(QStringLiteral("cmd2")))
        connect(b, &QPushButton::clicked, this, [this, open] {
            db::cursor& r = c(QStringLiteral("s_reser"));
            open(QStringLiteral("m_auto"), {xbase::value(corgc()), xbase::value(cfirmc()), xbase::value(QStringLiteral("RG")),
                                            xbase::value(r.text(QStringLiteral("ident"))), xbase::value(corg), xbase::value(cfirm)});
        });
    if (QPushButton* b = btns->button(QStringLiteral("cmd3")))
        connect(b, &QPushButton::clicked, this, [this, open] {
            open(QStringLiteral("m_mail"), {xbase::value(corg), xbase::value(cfirm), xbase::value(c(QStringLiteral("s_reser")).text(QStringLiteral("ident")))});
        });
}

bool s_reser::looks_wait()
{
    if (!(controls_held_ || looks_held_) || !forms::worked_hidden(*this))
        return false;
    looks_behind_ = true;
    return true;
}

void s_reser::refresh_looks()
{
    looks_behind_ = false;
    // The text page's tab in bold while the reservation carries a note.
    db::cursor& r = c(QStringLiteral("s_reser"));
    QString memo = r.eof() || r.field_index(QStringLiteral("memo")) < 0 ? QString() : r.text(QStringLiteral("memo"));
    memo.replace(u'\r', u' ').replace(u'\n', u' ');
    const bool bold = !memo.trimmed().isEmpty();
    if (pages_->count() >= 6) {
        pages_->tabBar()->setTabTextColor(5, bold ? QColor(0, 0, 0) : QColor());
        pages_->setProperty("page6_bold", bold);
    }
    if (f_pos_sort)
        pos_sort_enabled();
    // the bar's navigation enables its copy button by its own rule: this form's applies
    refresh_form_buttons();
}

void s_reser::refresh_form_buttons()
{
    // The form buttons open forms of other libraries: off until those are registered, and
    // for a user denied them; the bar's own rule (the text table's rights) comes first.
    const auto enable = [this](const char* button, bool on) {
        const QString name = QString::fromLatin1(button);
        if (QPushButton* b = btns->button(name))
            b->setEnabled(on && !btns->button_disabled(name));
    };
    using forms::form_registry;
    const auto& u = framework::g().user;
    const bool browse = !btns->editmode();
    enable("cmd1", browse && !u.g_r05 && form_registry::has(QStringLiteral("m_letter")));
    enable("cmd2", browse && !u.g_r06 && form_registry::has(QStringLiteral("m_auto")));
    enable("cmd3", !btns->addmode() && !u.g_r08 && form_registry::has(QStringLiteral("m_mail")));
    db::cursor& r = c(QStringLiteral("s_reser"));
    const bool on_row = !r.eof() && !r.bof();
    enable("cmdCopy", browse && on_row && !btns->read_only() && !u.g_r03 && copy_ && copy_->copyable());
    // key cards while the workstation uses them, else the scan of a configured scanner
    // the workstation's key-card mode decides both, asked once (two lookups of the
    // configuration each time)
    const QString mode = f_card(nelv1).cards_enabled();
    const QString cards = card_target(mode), scan = scan_target(mode);
    for (auto [b, target] : {std::pair{cmdcards, cards}, std::pair{cmdscan, scan}}) {
        if (!b)
            continue;
        b->setVisible(!target.isEmpty() && !b->invisible);
        b->setEnabled(browse && on_row && !target.isEmpty() && !b->disabled);
    }
}

QString s_reser::card_target(const QString& cards)
{
    // key cards in use at the workstation open the card form
    if (cards == u"N")
        return {};
    return forms::form_registry::has(QStringLiteral("s_card")) ? QStringLiteral("s_card") : QString();
}

QString s_reser::scan_target(const QString& cards)
{
    // without key cards a configured scanner opens the participants form ("ZEB") or the
    // scanner client, for a reservation that has an identity
    if (cards != u"N")
        return {};
    db::cursor& r = c(QStringLiteral("s_reser"));
    const QString scanner = scannerpresent.trimmed().toUpper();
    if (scanner.isEmpty() || scanner.startsWith(QLatin1String("NO")) || r.eof() || r.bof() ||
        r.text(QStringLiteral("ident")).trimmed().isEmpty())
        return {};
    const QString form = scanner.startsWith(QLatin1String("ZEB")) ? QStringLiteral("m_part") : QStringLiteral("m_scandoc");
    return forms::form_registry::has(form) ? form : QString();
}

QString s_reser::new_ident()
{
    // Drawn through the installation's counter, so that two desks never meet; a head stored
    // by a writer that went without it (the counter locked past the wait) is drawn past.
    db::cursor* stored = session().find(QStringLiteral("s_reser1"));
    const framework::house_key house = form_house();
    QString ident;
    for (int attempt = 0; attempt < 100; ++attempt) {
        ident = save_->hold_identity ? framework::identity::draw(nelv1, save_->counters()) : framework::identity::draw(nelv1);
        if (!stored || !(stored->seek_fields({house.org(), house.firm(), ident}, db::seek_mode::exact) && stored->found()))
            break;
    }
    return ident;
}

// A deleted reservation leaves no row behind that still counts: its queued letters, open
// bills and stay history go as the form removes them, and every other child row is marked
// deleted in the same transaction (day rows would go on counting in the availability).
void s_reser::delete_children()
{
    db::session& s = session();
    db::cursor& r = c(QStringLiteral("s_reser"));
    const xbase::value org = r.get(QStringLiteral("org")), firm = r.get(QStringLiteral("firm"));
    const QString ident = r.text(QStringLiteral("ident"));
    const auto mark = [&](const char* alias, const char* order, const std::function<bool(const db::cursor&)>& also = {}) {
        if (db::cursor* t = s.find(QString::fromLatin1(alias)))
            db::mark_deleted_under(*t, QString::fromLatin1(order), {org, firm, ident}, also);
    };
    for (const char* child : {"s_reser_p", "s_reser_hq", "s_reser_bo", "s_dates", "s_reser_d", "s_reser_cr", "s_reser_pr",
                              "s_reser_a", "s_reser_pa"})
        mark(child, "lkey");
    mark("s_spool", "lkey");
    // Open bills only: booked, storno and void receipts stay.
    const auto open_row = [](const db::cursor& t) { return t.text(QStringLiteral("jstate")).trimmed().isEmpty(); };
    mark("s_jhead", "ident", open_row);
    mark("s_journal", "ident", open_row);
    mark("s_guest_st", "ident");
    // the house's attraction events, those of the reservation (its key names the type first)
    if (db::cursor* a = s.find(QStringLiteral("s_attrevent")))
        db::mark_deleted_under(*a, QStringLiteral("lkey"), {org, firm},
                               [&ident](const db::cursor& e) { return e.text(QStringLiteral("ident")) == ident; });
    s.select(r);
}

// --- operations --------------------------------------------------------------------------

void s_reser::recno(int record)
{
    db::cursor& r = c(QStringLiteral("s_reser"));
    try {
        if (record >= 1 && record <= r.reccount())
            r.go_record(record);
    } catch (const std::exception&) {
        // an invalid number leaves the form where it was
    }
    session().select(r);
}

int s_reser::ident(const QString& id)
{
    db::cursor* h = session().find(QStringLiteral("s_firm"));
    db::cursor* stored = session().find(QStringLiteral("s_reser1"));
    if (!h || h->eof() || !stored)
        return 0;
    if (!(stored->seek_fields({h->get(QStringLiteral("org")), h->get(QStringLiteral("firm")), id}, db::seek_mode::exact) && stored->found()))
        return 0;
    const long long rec = stored->recno();
    recno(int(rec));
    return int(rec);
}

void s_reser::path(int position)
{
    db::cursor& r = c(QStringLiteral("s_reser"));
    db::cursor* p = session().find(QStringLiteral("s_reser_p"));
    if (!p || r.eof())
        return;
    const QString key = reservation_key(r);
    if (!p->eof() && reservation_key(*p) == key && p->number(QStringLiteral("position")).to_int() == position)
        return;
    const std::vector<xbase::value> head = reservation_fields(r);
    std::vector<xbase::value> at = head;
    at.push_back(xbase::decimal(position));
    if (!p->seek_fields(at) || !p->found() || reservation_key(*p) != key)
        p->seek_fields(head);
    session().select(r);
}

void s_reser::setmode(int m)
{
    if (m == mode_ || (m != 0 && m != 1))
        return;
    const QStringList form_buttons = {QStringLiteral("cmd1"), QStringLiteral("cmd2"), QStringLiteral("cmd3"),
                                      QStringLiteral("cmdAdd"), QStringLiteral("cmdEdit"), QStringLiteral("cmdCopy"),
                                      QStringLiteral("cmdDelete")};
    QWidget* search[] = {pos_sort, f_pos_sort, d_pos_sort, f_pos_input, f_button_g};
    if (m == 1) {
        pages_->tabBar()->hide();
        const QString active = pages_->tabText(pages_->currentIndex());
        const QString match = c(QStringLiteral("s_reser")).eof() ? QString() : c(QStringLiteral("s_reser")).text(QStringLiteral("match1")).trimmed();
        hcaption = active + QStringLiteral(" - ") + match + QStringLiteral(" - ") + house_description();
        setWindowTitle(hcaption);
        if (pages_->active_page() != forms::list_page) {
            for (QWidget* w : search)
                w->hide();
            btns->hide();
            reduced->show();
            reduced->copy_bar();
        } else {
            for (const QString& b : form_buttons)
                if (QPushButton* p = btns->button(b))
                    p->hide();
        }
    } else {
        pages_->tabBar()->show();
        setWindowTitle(ccaption);
        hcaption = ccaption;
        reduced->hide();
        pos_sort->show();
        for (QWidget* w : search)
            if (auto* ctl = forms::control_of(w); !(ctl && dynamic_cast<forms::input_props*>(ctl) &&
                                                  dynamic_cast<forms::input_props*>(ctl)->invisible))
                w->show();
        btns->show();
        for (const QString& b : form_buttons)
            if (QPushButton* p = btns->button(b))
                p->show();
    }
    mode_ = m;
}

void s_reser::switch_house(const QString& orgfirm)
{
    if (!btns || !btns->cmdFirm)
        return;
    const framework::house_key house = framework::house_key::of_key(orgfirm);
    if (house == form_house())
        return;
    // A switch that is refused leaves the list as it is.
    if (!btns->cmdFirm->may_switch_to(house.key()))
        return;
    // The list's cells back to their plain tags, the list to all reservations.
    for (int i = 0; i < int(grid->columns().size()); ++i)
        if (nelvingrid* cell = grid->cell(i); cell && cell->lInGridActive)
            cell->cOrderTag = reser_list::order_for(cell->cOrderTag, false);
    if (options) {
        options->set_value(xbase::value(1));
        forms::confirm(*options);
    }
    btns->cmdFirm->user(house.key());
    if (db::cursor* h = session().find(QStringLiteral("s_firm")); h && !h->eof())
        h->replace(QStringLiteral("select"), QStringLiteral(" "));
    scope_list();
    db::cursor& r = c(QStringLiteral("s_reser"));
    r.set_order(reser_list::order_for(r.order().compare(QLatin1String("no"), Qt::CaseInsensitive) == 0 ? btns->orgoldorder() : r.order(), false));
    if (r.order().isEmpty())
        r.set_order(QStringLiteral("reg"));
}

// Steps 1-3 of split, merge and check-in: positioned, allowed, in edit mode.
bool s_reser::change_guard(int record, int position, bool drives)
{
    db::cursor& r = c(QStringLiteral("s_reser"));
    db::cursor* p = session().find(QStringLiteral("s_reser_p"));
    const auto positioned = [&] {
        return !r.eof() && r.recno() == record && p && !p->eof() && p->number(QStringLiteral("position")).to_int() == position;
    };
    if (!positioned())
        return false;
    QPushButton* edit = btns->button(QStringLiteral("cmdEdit"));
    if (!btns->editmode() && edit && !edit->isEnabled()) {
        forms::messages::tell(nelv1, QStringLiteral("msgbox26"), forms::notice_icon::warning, this);
        return false;
    }
    if (!btns->userown())
        return false;
    if (drives)
        noroomcheck_ = true;
    reposition(record, position);
    if (!positioned()) {
        noroomcheck_ = false;
        return false;
    }
    if (!btns->editmode())
        btns->cmdedit_click();
    if (!btns->editmode()) {
        if (!drives)
            forms::messages::tell(nelv1, QStringLiteral("msgbox271"), forms::notice_icon::warning, this);
        noroomcheck_ = false;
        return false;
    }
    return true;
}

void s_reser::reposition(int record, int position)
{
    btns->leave_ends(true);
    btns->navrefresh_after([&] { recno(record); }, false, position <= 1);
    if (position != 0)
        path(position);
}

void s_reser::checkin(int record, int position, const QString& room, const QString& state)
{
    // On a form worked on hidden (its grids wait until it shows) the edit's refresh of every
    // control would be followed by the save's before anything reads a control: the checks
    // and the derivation read the buffers, the rooms and activities pages refill their grids
    // from them. The save's refresh alone shows the row; a save that does not get through,
    // or an edit that does not begin, shows it here.
    bool editing = false;
    {
        const waiting_refresh wait(*this, forms::worked_hidden(*this));
        editing = change_guard(record, position, false);
    }
    if (!editing) {
        catch_up_controls();
        return;
    }
    db::cursor& p = c(QStringLiteral("s_reser_p"));
    if (room.trimmed().isEmpty()) {
        p.replace(QStringLiteral("checkio"), state);
    } else if (db::cursor* hq = session().find(QStringLiteral("s_reser_hq"))) {
        db::order_guard keep(hq);
        hq->set_order(QStringLiteral("lkey"));
        std::vector<xbase::value> booking = path_fields(p);
        booking.push_back(room);
        if (hq->seek_fields(booking, db::seek_mode::exact) && hq->found())
            hq->replace(QStringLiteral("checkio"), state);
    }
    session().select(QStringLiteral("s_reser"));
    btns->cmdadd_click();
    noroomcheck_ = false;
    // in a run of check-ins a saved one leaves its refresh to the run's end
    if (!controls_held_ || btns->editmode())
        catch_up_controls();
}

// The path's nights on the stay page, prepared, changed and confirmed as a user types them.
bool s_reser::nights_by(int change)
{
    show_page<stay_page>();
    stay_page* stay = forms::find_page<stay_page>(*this);
    if (!stay)
        return false;
    stay->refresh_page();
    forms::form_control* nights = forms::find_control(stay, QStringLiteral("i_nights"));
    if (!nights || !forms::enter(*nights))
        return false;
    forms::set(*nights, xbase::value(nights->value().number() + xbase::decimal(change)));
    return forms::confirm(*nights);
}

// Split: the path loses its last nights to a copy of it (its room bookings with it) that
// starts at its new departure; saved from the rooms page without the form's checks.
void s_reser::split(int record, int position, int nights)
{
    if (!change_guard(record, position, true))
        return;
    bool done = nights_by(-nights);
    if (done) {
        engines::reservation::reser_rows rows(session());
        done = rows.popup005_3() == 3 && nights_by(nights);
    }
    session().select(QStringLiteral("s_reser"));
    if (done) {
        show_page<desk_api::reser_pages::rooms>();
        btns->cmdadd_click();
    } else {
        btns->cmdedit_click(true);  // half a split is none
    }
    noroomcheck_ = false;
}

// Merge: the path goes (with its rows) and the path `other`, which ends on its arrival, gains
// its nights.
void s_reser::merge(int record, int position, int other, int nights)
{
    if (!change_guard(record, position, true))
        return;
    engines::reservation::reser_rows rows(session());
    bool done = rows.popup005_1() == 1;
    if (done) {
        path(other);
        done = nights_by(nights);
    }
    session().select(QStringLiteral("s_reser"));
    if (done) {
        show_page<desk_api::reser_pages::rooms>();
        btns->cmdadd_click();
    } else {
        btns->cmdedit_click(true);
    }
    noroomcheck_ = false;
}

bool s_reser::show_page(const QString& page_class)
{
    const int page = page_number(page_class);
    if (page == 0 || pages_->count() < page)
        return false;
    pages_->set_active_page(page);
    return true;
}

// The nights typed into the stay page's box, as the plan's extension has the clerk do.
bool s_reser::extend_stay(int nights)
{
    if (!btns->editmode())
        return false;
    stay_page* stay = forms::find_page<stay_page>(*this);
    forms::form_control* box = stay ? forms::find_control(stay, QStringLiteral("i_nights")) : nullptr;
    if (!box || !forms::enter(*box))
        return false;
    box->set_value(xbase::value(box->value().number() + xbase::decimal(nights)));
    return forms::confirm(*box);
}

bool s_reser::enter_stay(const desk_api::stay_entry& entry)
{
    stay_page* stay = btns->editmode() ? forms::find_page<stay_page>(*this) : nullptr;
    if (!stay)
        return false;
    const auto put = [stay](const char* name, const xbase::value& v) {
        if (forms::form_control* c = forms::find_control(stay, QString::fromLatin1(name)))
            forms::input(*c, v);
    };
    if (entry.holder)
        put("i_guest_r", xbase::value(*entry.holder));
    put("i_arrival", xbase::value(xbase::datetime::from_parts(entry.arrival)));
    put("i_departure", xbase::value(xbase::datetime::from_parts(entry.departure)));
    return true;
}

bool s_reser::reapply_package()
{
    constexpr int page = forms::page_number<desk_api::reser_pages::stay>();
    if (!btns->editmode() || pages_->count() < page)
        return false;
    pages_->set_active_page(page);
    pages_->page_activated(false);
    refresh_form();
    stay_page* stay = forms::find_page<stay_page>(*this);
    forms::form_control* box = stay ? forms::find_control(stay, QStringLiteral("i_inclusive")) : nullptr;
    if (box && !box->value().text().trimmed().isEmpty() && forms::enter(*box))
        forms::confirm(*box);
    show_page<desk_api::reser_pages::billing>();
    pages_->page_activated(false);
    refresh_form();
    return stay != nullptr;
}

void s_reser::billing_page()
{
    constexpr int page = forms::page_number<desk_api::reser_pages::billing>();
    if (pages_->count() >= page && !pages_->page_made(page)) {
        pages_->set_active_page(page);
        pages_->page_activated(false);
        refresh_form();
    }
}

bool s_reser::on_reservation_bills(const std::function<void(db::cursor& heads, const std::vector<xbase::value>& key)>& step)
{
    billing_page();
    db::cursor& r = c(QStringLiteral("s_reser"));
    db::cursor* j = session().find(QStringLiteral("s_jhead"));
    if (!j || r.eof())
        return false;
    step(*j, {r.get(QStringLiteral("org")), r.get(QStringLiteral("firm")), r.get(QStringLiteral("ident"))});
    session().select(r);
    return true;
}

void s_reser::jumpopenbill()
{
    on_reservation_bills([](db::cursor& j, const std::vector<xbase::value>& key) {
        j.set_order(QStringLiteral("isopen"));
        const bool open = j.seek_fields(key) && j.found();
        const long long rec = open ? j.recno() : 0;
        j.set_order(QStringLiteral("ident"));
        if (open)
            j.go_record(rec);
        else
            j.seek_fields(key, db::seek_mode::exact);
    });
}

bool s_reser::getopenbills()
{
    std::vector<int> found;
    on_reservation_bills([&found](db::cursor& j, const std::vector<xbase::value>& key) {
        j.set_order(QStringLiteral("ident"));
        j.scan_key(key, [&](db::cursor& head) {
            if (head.text(QStringLiteral("jstate")).trimmed().isEmpty())
                found.push_back(int(head.number(QStringLiteral("jnumber")).to_int()));
            return true;
        });
        j.seek_fields(key, db::seek_mode::exact);
    });
    if (found.empty())
        return false;
    openbills = found;
    return true;
}

bool s_reser::jumpbill(int jnumber)
{
    bool ok = false;
    on_reservation_bills([&ok, jnumber](db::cursor& j, const std::vector<xbase::value>& key) {
        j.set_order(QStringLiteral("ident"));
        std::vector<xbase::value> bill = key;
        bill.emplace_back(xbase::decimal(jnumber));
        ok = j.seek_fields(bill, db::seek_mode::exact) && j.found();
        if (!ok)
            j.seek_fields(key, db::seek_mode::exact);
    });
    return ok;
}

void s_reser::quickfill(const QString& boardtype, const xbase::value& boardstart, const QString& pathinfo, const QString& memo)
{
    db::cursor* p = session().find(QStringLiteral("s_reser_p"));
    if (!p || p->eof())
        return;
    p->replace(QStringLiteral("boardtype"), boardtype);
    p->replace(QStringLiteral("boardstart"), boardstart);
    if (p->field_index(QStringLiteral("pathinfo")) >= 0)
        p->replace(QStringLiteral("pathinfo"), pathinfo);
    if (c(QStringLiteral("s_reser")).field_index(QStringLiteral("memo")) >= 0)
        c(QStringLiteral("s_reser")).replace(QStringLiteral("memo"), memo);
}

void s_reser::set_guest_rtype(const QString& rtype, int number)
{
    db::cursor* p = session().find(QStringLiteral("s_reser_p"));
    if (!p || p->eof() || rtype.size() != 1)
        return;
    bool ok = false;
    const int n = rtype.toUpper().toInt(&ok, 16);
    const int last = framework::g().inst.g_rtex ? 15 : 8;
    if (!ok || n < 1 || n > last)
        return;
    p->replace(QStringLiteral("nbrt%1").arg(n), xbase::decimal(number));
    p->replace(QStringLiteral("number"), xbase::decimal(number));
}

void s_reser::recoverrecordinfo()
{
    db::cursor& r = c(QStringLiteral("s_reser"));
    for (const char* f : {"user", "cdate"}) {
        const int i = r.field_index(QString::fromLatin1(f));
        r.replace(i, r.stored_value(i));
    }
    // and the save of this edit leaves them so
    save_->st.keep_stamps = true;
}

std::vector<int> s_reser::open_bills()
{
    openbills.clear();
    getopenbills();
    return openbills;
}

void s_reser::barprocess()
{
    constexpr int page = forms::page_number<desk_api::reser_pages::billing>();
    if (!btns->editmode() || pages_->active_page() != page)
        return;
    const QString code = barstring.mid(1).left(13);
    QWidget* billing = pages_->QTabWidget::widget(page - 1)->findChild<QWidget*>(QStringLiteral("page"));
    const auto button = [billing](const char* name) {
        return billing ? billing->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
    };
    if (barbill.trimmed() == code)
        if (QPushButton* bill = button("cmdbill"); bill && bill->isEnabled())
            bill->click();
    db::cursor* a = session().find(QStringLiteral("s_article"));
    db::cursor* h = session().find(QStringLiteral("s_firm"));
    if (!a || !h || h->eof())
        return;
    db::order_guard keep(a);
    a->set_order(QStringLiteral("ean"));
    if (!(a->seek_fields({h->get(QStringLiteral("org")), h->get(QStringLiteral("firm")), code}, db::seek_mode::exact) && a->found()))
        return;
    // with "bartabp" 1 the scanned article becomes a row of the article page
    if (bartabp == 1) {
        add_article_row(a->text(QStringLiteral("article")), xbase::decimal(1));
        return;
    }
    // The bill lines themselves are the billing page's: it takes the article from here.
    if (QPushButton* add = button("i_jcmdadd"); add && add->isEnabled())
        add->click();
}

}  // namespace reservation
