#include "config/s_firm.h"

#include <functional>

#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "config/with_rules.h"
#include "framework/forms/i_article.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvrecordinfo.h"
#include "framework/forms/nelvspinner.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/messages.h"
#include "framework/globals.h"
#include "framework/house_access.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace config {

namespace {

const QString house = QStringLiteral("s_firm");

using rule_picker = with_rules<nelvcombobox>;
using rule_box = with_rules<nelvtextbox>;

bool administrator()
{
    return framework::g().user.g_seclevel >= QLatin1String("30");
}

}  // namespace

s_firm::s_firm(QWidget* parent) : config_editor(QStringLiteral("s_firm"), {house, house, QStringLiteral("s_firm1")}, parent)
{
    open_table(QStringLiteral("s_article"), QStringLiteral("s_article"), QStringLiteral("lkey"));
    session().select(house);

    build.add_column(QStringLiteral("org"), QStringLiteral("lkey"));
    build.add_column(QStringLiteral("firm"), QStringLiteral("firm"));
    build.add_column(QStringLiteral("descript"));

    // the house's name above the inputs of a page
    const auto heading = [this] {
        auto* h = new nelvdescript(QStringLiteral("d_house%1").arg(pages->count() + 1));
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
        headers_.push_back(h);
        return h;
    };
    const auto columns = [this, heading](const QString& caption, bool header) {
        return build.add_two_column_page(caption, header ? heading() : nullptr);
    };
    const auto picker = [this](QFormLayout* p, const QString& field) {
        auto* b = new rule_picker(QStringLiteral("i_") + field, p->parentWidget());
        build.add_picker(p, field, b);
        return b;
    };
    const auto box = [this](QFormLayout* p, const QString& field) {
        auto* b = new rule_box(QStringLiteral("i_") + field, p->parentWidget());
        build.add_text(p, field, true, b);
        return b;
    };
    const auto check = [this](QFormLayout* p, const QString& field) { build.add_check(p, field); };
    const auto spinner = [this](QFormLayout* p, const QString& field) {
        QWidget* w = p->parentWidget();
        auto* s = new nelvspinner(QStringLiteral("i_") + field, w, house + u'.' + field);
        s->setDecimals(0);
        s->setRange(0, 999);
        s->setMaximumWidth(90);
        build.add_row(p, field, s);
    };

    // 2: key and house mode
    forms::form_builder::two_columns p = columns(QStringLiteral("Page2"), false);
    rule_picker* i_org = picker(p.left, QStringLiteral("org"));
    i_org->after_valid = [this] { org_left(); };
    rule_box* i_firm = box(p.left, QStringLiteral("firm"));
    i_firm->after_valid = [this] { firm_left(); };
    box(p.left, QStringLiteral("descript"));
    box(p.left, QStringLiteral("quota_no"));
    rule_picker* i_housetype = picker(p.left, QStringLiteral("housetype"));
    i_housetype->after_valid = [this] { housetype_left(); };
    // the type's name is what the user reads: room for it beside the ten-character code
    if (auto* d = findChild<QWidget*>(QStringLiteral("d_housetype")))
        d->setMinimumWidth(160);
    check(p.left, QStringLiteral("st_allroom"));
    for (const char* f : {"term_st", "bookroom", "autorefr", "quota_st", "st_spare"})
        picker(p.right, QString::fromLatin1(f));
    for (const char* f : {"hostelbedc", "searchg", "match2st", "matchdef", "showgender"})
        picker(p.right, QString::fromLatin1(f));

    // 3: address and contact
    p = columns(QStringLiteral("Page3"), true);
    for (const char* f : {"addr1", "addr2", "addr3", "addr4", "person1", "person2", "phone"})
        box(p.left, QString::fromLatin1(f));
    for (const char* f : {"fax", "email", "bank", "bankcode", "account", "enveloppe"})
        box(p.right, QString::fromLatin1(f));

    // 4: limits, guest file, articles, child categories
    p = columns(QStringLiteral("Page4"), true);
    for (const char* f : {"showf_rt", "showf_r", "showf_b"})
        spinner(p.left, QString::fromLatin1(f));
    orgc_ = picker(p.left, QStringLiteral("orgc"));
    static_cast<rule_picker*>(orgc_)->after_valid = [this] { orgc_left(); };
    auto* firmc = new rule_picker(QStringLiteral("i_firmc"), p.left->parentWidget());
    firmc_ = firmc;
    firmc->after_refresh = [this] { fill_guest_file_houses(); };
    firmc->after_valid = [this] { refresh_names(); };
    build.add_picker(p.left, QStringLiteral("firmc"), firmc);
    for (int i = 1; i <= 7; ++i)
        box(p.left, QStringLiteral("childc%1").arg(i));
    // the list order of the article pickers: by number or by match code
    auto* cmdorderar = new nelvcmdbutton(QStringLiteral("cmdorderar"), p.right->parentWidget());
    cmdorderar->setFocusPolicy(Qt::NoFocus);
    cmdorderar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    p.right->addRow(QString(), cmdorderar);
    connect(cmdorderar, &QPushButton::clicked, this, [this] { toggle_article_order(); });
    QStringList article_fields{QStringLiteral("article"), QStringLiteral("ltax")};
    for (int i = 1; i <= 7; ++i)
        article_fields << QStringLiteral("ltax%1").arg(i);
    for (const QString& f : article_fields) {
        QWidget* w = p.right->parentWidget();
        auto* b = new rule_box(QStringLiteral("i_") + f, w, house + u'.' + f);
        b->setMaximumWidth(80);
        auto* pick = new i_article(f == QLatin1String("article") ? QStringLiteral("i_article1") : QStringLiteral("i_") + f + QStringLiteral("_2"), w);
        pick->setFixedWidth(110);
        auto* name = new nelvdescript(QStringLiteral("d_") + f, w);
        auto* row = new QHBoxLayout;
        row->addWidget(b);
        row->addWidget(pick);
        row->addWidget(name, 1);
        build.add_row(p.right, f, row);
        b->after_valid = [this, f, b] { article_left(f, b->text()); };
        connect(pick, &QComboBox::activated, this, [this, f, pick] { article_left(f, pick->article()); });
        articles_.push_back({f, b, pick, name});
    }

    // 5: free fields
    p = columns(QStringLiteral("Page5"), true);
    for (int i = 1; i <= 6; ++i)
        box(p.left, QStringLiteral("fuser%1").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 7; i <= 12; ++i)
        box(p.right, QStringLiteral("fuser%1").arg(i, 2, 10, QLatin1Char('0')));
    p.right->addRow(new nelvrecordinfo(p.right->parentWidget(), house));

    // 6: texts
    QFormLayout* texts = build.add_page(QStringLiteral("Page6"), heading());
    for (int i = 1; i <= 5; ++i)
        build.add_memo(texts, QStringLiteral("text%1").arg(i))->setMinimumHeight(56);

    // 7: terms
    p = columns(QStringLiteral("Page7"), true);
    box(p.left, QStringLiteral("termd"));
    const auto count = [&](QFormLayout* column, const char* f, bool empty_zero) {
        rule_box* b = box(column, QString::fromLatin1(f));
        b->setMaximumWidth(80);
        // day and week counts read empty while they are 0
        if (empty_zero)
            b->after_refresh = [b] {
                if (b->text().trimmed() == QLatin1String("0"))
                    b->clear();
            };
    };
    for (const char* f : {"termpinad1", "termpinad2", "termpinad3"})
        count(p.left, f, false);
    for (const char* f : {"tpinad1d", "tpinad2d", "tpinad3d", "confd"})
        count(p.left, f, true);
    count(p.left, "reminddays", false);
    for (const char* f : {"cancelw", "canceld", "canceld1", "canceld2", "canceld3"})
        count(p.right, f, true);
    for (const char* f : {"cancelp1", "cancelp2", "cancelp3"})
        count(p.right, f, false);
    for (const char* f : {"expired", "expired2", "original"})
        count(p.right, f, true);

    // 8: neighbouring houses, times, entry mode
    p = columns(QStringLiteral("Page8"), true);
    for (int i = 1; i <= 4; ++i)
        for (const char* f : {"nbname", "nbzip", "nbcity", "nbtel"})
            box(i <= 2 ? p.left : p.right, QString::fromLatin1(f) + QString::number(i));
    for (int i = 1; i <= 5; ++i)
        picker(p.left, QStringLiteral("fuser2%1").arg(i));
    for (const auto& [hour, minute] : {std::pair{"checkinh", "checkinm"}, std::pair{"checkouth", "checkoutm"}}) {
        QWidget* w = p.right->parentWidget();
        auto* h = new rule_box(QStringLiteral("i_") + QLatin1String(hour), w, house + u'.' + QLatin1String(hour));
        auto* m = new rule_box(QStringLiteral("i_") + QLatin1String(minute), w, house + u'.' + QLatin1String(minute));
        for (rule_box* b : {h, m}) {
            b->setMaximumWidth(40);
            // a time reads 15:00, not 15:0
            b->after_refresh = [b] {
                bool number = false;
                const int v = b->text().trimmed().toInt(&number);
                if (number)
                    b->setText(QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')));
            };
        }
        auto* row = new QHBoxLayout;
        row->addWidget(h);
        row->addWidget(new QLabel(QStringLiteral(":"), w));
        row->addWidget(m);
        row->addStretch(1);
        // the hour's prompt governs the minute input too
        auto* prompt = new nelvprompt(QLatin1String(hour), w);
        prompt->secondprops = QStringLiteral("i_") + QLatin1String(minute);
        p.right->addRow(prompt, row);
    }
    check(p.right, QStringLiteral("st_expert"));

    // 9: colours, cash link, accounts, billing
    p = columns(QStringLiteral("Page9"), true);
    for (const char* f : {"colr", "colg", "colplan", "nelvpos_st", "hqinfo", "invno_st", "splitper"})
        picker(p.left, QString::fromLatin1(f));
    for (const char* f : {"account_p", "account_c", "account_ca", "account_s", "account_d", "splitdisc"})
        picker(p.right, QString::fromLatin1(f));
    box(p.right, QStringLiteral("billmark"));

    bar->hooks.addchildbefore = [this](const QString& mode) {
        // a copy takes its guest-file house from the key typed for it
        if (mode == QLatin1String("C")) {
            set_text(QStringLiteral("orgc"), QStringLiteral("   "));
            set_text(QStringLiteral("firmc"), QStringLiteral("   "));
        }
    };
    bar->hooks.checkall = [this] {
        const QString bedc = text(QStringLiteral("hostelbedc"));
        if (bedc.trimmed().isEmpty())
            return;
        const QString type2 = xbase::padr(text(QStringLiteral("housetype2")), 15);
        nelv1.check(QStringLiteral("hostelbedl"), xbase::value(type2.mid(4, 1) + bedc));
    };
    // A user with a house list changes only those houses (the list itself shows them all:
    // the table layer has no filter on a cursor).
    bar->hooks.userown = [this] {
        const QString key = xbase::padr(text(QStringLiteral("org")), 3) + xbase::padr(text(QStringLiteral("firm")), 3);
        if (framework::house_access::allowed_for_user(key))
            return true;
        forms::messages::tell(nelv1, QStringLiteral("msgbox60"), forms::notice_icon::warning, this);
        return false;
    };
    bar->hooks.navrefreshadd = [this] { refresh_names(); };
    bar->hooks.buttonrefresh = [this] {
        for (const article_input& a : articles_)
            a.picker->setEnabled(bar->editmode());
        refresh_locks();
    };
    set_designed_size(860, 560);
}

db::cursor& s_firm::row() const
{
    return *const_cast<s_firm*>(this)->cursor(house);
}

QString s_firm::text(const QString& field) const
{
    db::cursor& c = row();
    if (c.eof() || c.bof())
        return {};
    return c.text(field);
}

void s_firm::set_text(const QString& field, const QString& value)
{
    db::cursor& c = row();
    if (!c.eof() && !c.bof())
        c.replace(field, xbase::value(value));
}

QStringList s_firm::admin_inputs() const
{
    return {QStringLiteral("i_orgc"),      QStringLiteral("i_firmc"),     QStringLiteral("i_nelvpos_st"), QStringLiteral("i_account_p"),
            QStringLiteral("i_account_c"), QStringLiteral("i_account_ca"), QStringLiteral("i_account_s"), QStringLiteral("i_account_d"),
            QStringLiteral("i_invno_st"),  QStringLiteral("i_billmark"),  QStringLiteral("i_splitper"),  QStringLiteral("i_splitdisc")};
}

void s_firm::refresh_form()
{
    config_editor::refresh_form();
    // the house header, the article names and the guest-file house are the form's own
    // texts: shown after every control showed its field
    refresh_names();
}

void s_firm::init()
{
    config_editor::init();
    refresh_locks();
    refresh_names();
}

void s_firm::refresh_locks()
{
    // The guest-file house and the accounts are an administrator's: other users see them
    // but cannot change them, also in edit mode.
    const bool admin = administrator();
    for (const QString& n : admin_inputs())
        if (forms::form_control* c = forms::find_control(this, n)) {
            c->disabled = !admin;
            if (!admin)
                c->apply_edit_state(false, false);
        }
}

void s_firm::org_left()
{
    const QString org = text(QStringLiteral("org"));
    if (!org.trimmed().isEmpty() &&
        (text(QStringLiteral("orgc")).trimmed().isEmpty() || text(QStringLiteral("firmc")).trimmed().isEmpty())) {
        set_text(QStringLiteral("orgc"), org);
        set_text(QStringLiteral("firmc"), text(QStringLiteral("firm")));
    }
    corg = org;
    refresh_form();
}

void s_firm::firm_left()
{
    const QString firm = text(QStringLiteral("firm"));
    if (!firm.trimmed().isEmpty() &&
        (text(QStringLiteral("orgc")).trimmed().isEmpty() || text(QStringLiteral("firmc")).trimmed().isEmpty())) {
        set_text(QStringLiteral("orgc"), text(QStringLiteral("org")));
        set_text(QStringLiteral("firmc"), firm);
    }
    cfirm = firm;
    refresh_form();
}

void s_firm::orgc_left()
{
    const QString shown = xbase::padr(orgc_->currentText(), 3).left(3);
    if (shown == shown_orgc_)
        return;
    // Another organisation: its houses are offered, none is chosen yet; the stored house
    // code changes only when one is chosen.
    shown_orgc_ = shown;
    fill_guest_file_houses();
    firmc_->set_value(xbase::value(QString()));
    if (auto* d = dynamic_cast<nelvdescript*>(forms::find_control(this, QStringLiteral("d_firmc"))))
        d->set_value(xbase::value(QString()));
}

void s_firm::fill_guest_file_houses()
{
    if (!firmc_)
        return;
    auto* m = qobject_cast<QStandardItemModel*>(firmc_->model());
    if (!m)
        return;
    const QString shown = firmc_->currentText();
    const QString org = xbase::padr(orgc_->currentText(), 3).left(3);
    firmc_->blockSignals(true);
    m->removeRows(0, m->rowCount());
    db::cursor& all = *cursor(QStringLiteral("s_firm1"));
    if (all.order().compare(QLatin1String("lkey"), Qt::CaseInsensitive) != 0)
        all.set_order(QStringLiteral("lkey"));
    for (bool on = all.seek(org); on && !all.eof(); on = all.skip(1)) {
        if (all.text(QStringLiteral("org")) != org)
            break;
        m->appendRow({new QStandardItem(all.text(QStringLiteral("firm"))),
                      new QStandardItem(xbase::rtrim(all.text(QStringLiteral("descript"))))});
    }
    // a new house may name itself before it is stored
    if (bar->addmode())
        m->appendRow({new QStandardItem(text(QStringLiteral("firm"))), new QStandardItem(xbase::rtrim(text(QStringLiteral("descript"))))});
    firmc_->setCurrentIndex(-1);
    firmc_->setEditText(shown);
    firmc_->blockSignals(false);
}

QStringList s_firm::guest_file_houses() const
{
    QStringList out;
    if (auto* m = qobject_cast<QStandardItemModel*>(firmc_->model()))
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->item(r, 0)->text();
    return out;
}

void s_firm::housetype_left()
{
    QString type1(15, u' '), type2(15, u' ');
    const QString code = text(QStringLiteral("housetype"));
    if (!code.trimmed().isEmpty() && nelv1.code(QStringLiteral("housetype"), xbase::value(code))) {
        db::cursor& c = nelv1.c_code();
        const QString control = xbase::padr(c.text(QStringLiteral("control")), 31);
        type1 = control.left(15);
        type2 = control.mid(16, 15);
    }
    set_text(QStringLiteral("housetype1"), type1);
    set_text(QStringLiteral("housetype2"), type2);
}

QString s_firm::article_name(const QString& article) const
{
    if (article.trimmed().isEmpty())
        return {};
    db::cursor& a = *const_cast<s_firm*>(this)->cursor(QStringLiteral("s_article"));
    const QString key = xbase::padr(text(QStringLiteral("org")), 3) + xbase::padr(text(QStringLiteral("firm")), 3) + xbase::padr(article, 8).left(8);
    if (!a.seek(key, db::seek_mode::exact))
        return {};
    return xbase::rtrim(a.text(QStringLiteral("artd1")));
}

void s_firm::toggle_article_order()
{
    QString& order = framework::g().inst.g_ar_order;
    order = order.startsWith(u'2') ? QStringLiteral("1") : QStringLiteral("2");
    for (const article_input& a : articles_) {
        a.picker->order(order);
        a.picker->set_article(xbase::padr(text(a.field), 8).left(8));
    }
}

void s_firm::article_left(const QString& field, const QString& value)
{
    set_text(field, xbase::padr(value, 8).left(8));
    refresh_form();
}

void s_firm::refresh_names()
{
    db::cursor& c = row();
    const bool on_row = !c.eof() && !c.bof();
    // The form's house is the row shown, so the article lists and names are the house's.
    if (on_row) {
        corg = text(QStringLiteral("org"));
        cfirm = text(QStringLiteral("firm"));
    }
    shown_orgc_ = xbase::padr(text(QStringLiteral("orgc")), 3);
    QString head;
    if (on_row) {
        const QString org = text(QStringLiteral("org"));
        const QString org_name = nelv1.code_descript(QStringLiteral("org"), xbase::value(org)).trimmed();
        head = org.trimmed() + (org_name.isEmpty() ? QString() : QStringLiteral(" ") + org_name) + QStringLiteral("  /  ") +
               text(QStringLiteral("firm")).trimmed() + QStringLiteral("  ") + xbase::rtrim(text(QStringLiteral("descript")));
    }
    for (nelvdescript* h : headers_)
        h->set_value(xbase::value(head));
    // the guest-file house as the inputs show it
    if (auto* d = dynamic_cast<nelvdescript*>(forms::find_control(this, QStringLiteral("d_firmc")))) {
        QString descript;
        db::cursor& all = *cursor(QStringLiteral("s_firm1"));
        const QString key = xbase::padr(orgc_->currentText(), 3).left(3) + xbase::padr(firmc_->currentText(), 3).left(3);
        if (!firmc_->currentText().trimmed().isEmpty() && all.seek(key, db::seek_mode::exact))
            descript = xbase::rtrim(all.text(QStringLiteral("descript")));
        d->set_value(xbase::value(descript));
    }
    for (const article_input& a : articles_) {
        const QString value = on_row ? text(a.field) : QString();
        a.name->set_value(xbase::value(article_name(value)));
        a.picker->init_picker();
        a.picker->set_article(xbase::padr(value, 8).left(8));
    }
}

}  // namespace config
