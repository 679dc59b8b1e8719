#include "reservation/form/reser_copy.h"

#include <QPushButton>

#include "engines/reservation/f_hq.h"
#include "engines/reservation/reser_save.h"
#include "framework/forms/house_copy.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"
#include "reservation/form/s_reser.h"

namespace reservation {

namespace {

// The child tables each copy takes, in the order they are appended.
const std::vector<const char*> all_children = {"s_reser_p", "s_reser_hq", "s_reser_bo", "s_reser_a",
                                               "s_reser_cr", "s_reser_pr", "s_dates"};
const std::vector<const char*> pasted_children = {"s_reser_p", "s_reser_bo", "s_reser_pr"};

// Head fields a copy starts empty: the card pre-authorisation and the note only in the
// expert copy, the bills' and the history's fields in both (the web payments the original is
// owed among them: a copy owes none).
const char* const expert_cleared[] = {"authtoken", "authid", "authamount", "memo"};
const char* const both_cleared[] = {"ident", "reg", "bvalue", "jnumber", "creditopen", "pinad",
                                    "bdate", "cancelled", "history", "in_mail", "billed", "webpay", "webpayst"};

// The key fields the reservation's rows begin with in order lkey: house and identity.
std::vector<xbase::value> reservation_fields(const db::cursor& c)
{
    return {c.get(QStringLiteral("org")), c.get(QStringLiteral("firm")), c.get(QStringLiteral("ident"))};
}

}  // namespace

reser_copy::reser_copy(s_reser& form) : QObject(&form), form_(form) {}

void reser_copy::install()
{
    house_copy* h = form_.btns->copyh;
    if (!h)
        return;
    for (nelvcmdbutton* b : {h->cmdexpert, h->cmdcopyh, h->cmdpasteh})
        QObject::disconnect(b, &QPushButton::clicked, h, nullptr);
    connect(h->cmdexpert, &QPushButton::clicked, this, [this] { cmdexpert_click(); });
    connect(h->cmdcopyh, &QPushButton::clicked, this, [this] { cmdcopyh_click(); });
    connect(h->cmdpasteh, &QPushButton::clicked, this, [this] { cmdpasteh_click(); });
    h->cmdexpert->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(h->cmdexpert, &QWidget::customContextMenuRequested, this, [this] { cmdexpert_rightclick(); });
    // This form's expert button follows the copy right, not the expert level; the copy
    // buttons start hidden and there is no key pattern.
    h->cmdexpert->setVisible(!h->cmdexpert->invisible);
    h->copylike->hide();
    h->cmdcopyh->hide();
    h->cmdpasteh->hide();
    refresh();
}

void reser_copy::refresh()
{
    house_copy* h = form_.btns->copyh;
    if (!h)
        return;
    nelvbtns& bar = *form_.btns;
    const QPushButton* exit = bar.button(QStringLiteral("cmdExit"));
    const bool browse = exit ? exit->isEnabled() : !bar.editmode();
    h->cmdexpert->setEnabled(!bar.editmode() && !bar.read_only() && !h->cmdexpert->disabled && !framework::g().user.g_r03);
    h->copylike->setEnabled(false);
    h->cmdcopyh->setEnabled(browse && !h->cmdcopyh->disabled);
    const QString house = form_.form_house().key();
    h->cmdpasteh->setEnabled(browse && !h->cmdpasteh->disabled && !tag_.isEmpty() && !tag_.startsWith(house));
    h->cmdpasteh->setToolTip(tag_.isEmpty() ? h->cmdpasteh->tooltiptext2 : h->cmdpasteh->tooltiptext2 + QStringLiteral(" - ") + tag_);
}

bool reser_copy::usable() const
{
    db::cursor& head = form_.session().at(QStringLiteral("s_reser"));
    return !form_.btns->editmode() && head.on_row() &&
           form_.form_house().holds(head);
}

reser_copy::reservation_copy reser_copy::take(const std::vector<const char*>& tables) const
{
    db::session& s = form_.session();
    // The source's tables read in one read transaction: the files locked and checked once,
    // not at each window the walks read.
    const db::read_transaction reading(s);
    db::cursor& head = s.at(QStringLiteral("s_reser"));
    const auto names_of = [](const db::cursor& c, rows_of& into) {
        for (int i = 0; i < c.field_count(); ++i)
            if (!c.def().field(i).autoinc)
                into.names.push_back(c.def().field(i).name.toLower());
    };
    const auto values_of = [](const db::cursor& c) {
        std::vector<xbase::value> v;
        v.reserve(size_t(c.field_count()));
        for (int i = 0; i < c.field_count(); ++i)
            if (!c.def().field(i).autoinc)
                v.push_back(c.get(i));
        return v;
    };
    reservation_copy out;
    out.head.table = head.table();
    names_of(head, out.head);
    out.head.rows.push_back(values_of(head));
    const std::vector<xbase::value> key = reservation_fields(head);
    for (const char* table : tables) {
        db::cursor* t = s.find(QString::fromLatin1(table));
        if (!t)
            continue;
        rows_of rows{QString::fromLatin1(table), {}, {}};
        names_of(*t, rows);
        {
            db::order_guard keep(t);
            t->set_order(QStringLiteral("lkey"));
            const bool prices = rows.table == u"s_reser_pr";
            t->scan_key(key, [&](db::cursor& row) {
                if (!(prices && row.text(QStringLiteral("locked")) == u"Y"))   // a locked agreement stays with its reservation
                    rows.rows.push_back(values_of(row));
                return true;
            });
        }
        out.children.push_back(std::move(rows));
    }
    s.select(head);
    return out;
}

void reser_copy::cmdexpert_click()
{
    house_copy* h = form_.btns->copyh;
    if (!h || !h->cmdexpert->isEnabled() || !usable())
        return;
    reservation_copy source = take(all_children);
    // Travellers only when the question is there and says so.
    db::cursor* travellers = form_.session().find(QStringLiteral("s_reser_pa"));
    if (travellers) {
        reservation_copy t = take({"s_reser_pa"});
        if (!t.children.empty() && !t.children.front().rows.empty() &&
            form_.nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msgbox86")) &&
            forms::messages::ask(form_.nelv1, QStringLiteral("msgbox86"), &form_))
            source.children.push_back(std::move(t.children.front()));
    }
    start(std::move(source), true);
}

void reser_copy::cmdexpert_rightclick()
{
    house_copy* h = form_.btns->copyh;
    if (!h)
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{h->cmdcopyh, h->cmdpasteh, form_.btns->button(QStringLiteral("cmd2"))})
        if (w)
            w->setVisible(w->isHidden());
}

void reser_copy::cmdcopyh_click()
{
    house_copy* h = form_.btns->copyh;
    if (!h || !h->cmdcopyh->isEnabled() || !usable())
        return;
    db::cursor& head = form_.session().at(QStringLiteral("s_reser"));
    tag_ = form_.form_house().key() + QStringLiteral(": ") + xbase::alltrim(head.text(QStringLiteral("reg"))) +
           u' ' + xbase::alltrim(head.text(QStringLiteral("match1")));
    held_ = take(all_children);
    refresh();
}

void reser_copy::cmdpasteh_click()
{
    house_copy* h = form_.btns->copyh;
    if (!h || !h->cmdpasteh->isEnabled() || !held_ || form_.btns->editmode())
        return;
    reservation_copy source;
    source.head = held_->head;
    for (const rows_of& r : held_->children)
        for (const char* t : pasted_children)
            if (r.table == QLatin1String(t))
                source.children.push_back(r);
    start(std::move(source), false);
    // one copy, one paste
    if (form_.btns->addmode())
        held_.reset();
    refresh();
}

void reser_copy::cmdcopy_click()
{
    if (!usable())
        return;
    start(take(all_children), true);
}

void reser_copy::start(reservation_copy source, bool expert)
{
    if (framework::g().user.g_r03)
        return;
    source_ = std::move(source);
    expert_ = expert;
    form_.btns->cmdadd_click();
    source_.reset();
}

namespace {

// Where each copied field goes in `to` (-1: the table there has no such field, or it is the
// record number).
std::vector<int> targets(const db::cursor& to, const std::vector<QString>& names)
{
    std::vector<int> out;
    out.reserve(names.size());
    for (const QString& n : names) {
        const int i = to.field_index(n);
        out.push_back(i >= 0 && !to.def().field(i).autoinc ? i : -1);
    }
    return out;
}

}  // namespace

bool reser_copy::fill_head()
{
    if (!source_)
        return false;
    db::cursor& head = form_.session().at(QStringLiteral("s_reser"));
    const QString org = head.text(QStringLiteral("org")), firm = head.text(QStringLiteral("firm"));
    const std::vector<int> to = targets(head, source_->head.names);
    const std::vector<xbase::value>& values = source_->head.rows.front();
    for (size_t k = 0; k < to.size(); ++k)
        if (to[k] >= 0)
            head.replace(to[k], values[k]);
    // the form's house (the source's for the expert copy, which works in its own house)
    head.replace(QStringLiteral("org"), org);
    head.replace(QStringLiteral("firm"), firm);
    const auto clear = [&](const char* f) {
        const int i = head.field_index(QString::fromLatin1(f));
        if (i >= 0)
            head.replace(i, head.def().field(i).blank());
    };
    for (const char* f : both_cleared)
        clear(f);
    if (expert_)
        for (const char* f : expert_cleared)
            clear(f);
    return true;
}

bool reser_copy::add_children()
{
    if (!source_)
        return false;
    db::session& s = form_.session();
    // The reads of the copy's derivation (the paths' day rows, the invoice's snapshot) in one
    // read transaction; the buffers take every change, nothing is written here.
    const db::read_transaction reading(s);
    db::cursor& head = s.at(QStringLiteral("s_reser"));
    const xbase::value org(head.text(QStringLiteral("org"))), firm(head.text(QStringLiteral("firm"))),
        ident(head.text(QStringLiteral("ident")));
    for (const rows_of& r : source_->children) {
        db::cursor* t = s.find(r.table);
        if (!t)
            continue;
        std::vector<int> to = targets(*t, r.names);
        // the new head's key in place of the source's
        std::vector<const xbase::value*> key(r.names.size(), nullptr);
        for (size_t k = 0; k < r.names.size(); ++k)
            key[k] = r.names[k] == u"org" ? &org : r.names[k] == u"firm" ? &firm : r.names[k] == u"ident" ? &ident : nullptr;
        const int checkio = r.table == u"s_reser_p" && expert_ ? t->field_index(QStringLiteral("checkio")) : -1;
        std::vector<std::pair<int, xbase::value>> row;
        for (const std::vector<xbase::value>& values : r.rows) {
            row.clear();
            for (size_t k = 0; k < to.size(); ++k)
                if (to[k] >= 0)
                    row.emplace_back(to[k], key[k] ? *key[k] : values[k]);
            if (checkio >= 0)
                row.emplace_back(checkio, xbase::value(QStringLiteral(" ")));  // the copy is not checked in
            t->append(row);
        }
    }
    s.select(head);
    // day rows and head totals from the copied paths, then the invoice snapshot (none yet)
    form_.hq().allpath({&f_hq::resdcreate});
    s.select(head);
    form_.save().snapshot();
    return true;
}

}  // namespace reservation
