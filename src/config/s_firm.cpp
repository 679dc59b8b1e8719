/*
 * Edits the master record of a house: a list and eight detail pages over the s_firm cursor. Inputs
 * whose value affects others have a hook that runs when they are left; it writes the dependent
 * fields into the row and refreshes the form. Those refreshes end in refresh_names, which takes
 * the form's house from the row shown and renews the page headings, the article names and the
 * guest-file house. Other houses are looked up through the cursor s_firm1, so the row being edited
 * keeps its place. The bar's hooks add the checks before saving, the test of the user's houses and
 * the locks on the administrator's inputs.
 */
#include "config/s_firm.h"

#include <functional>

#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "desk_api/popup_values.h"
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
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/messages.h"
#include "framework/globals.h"
#include "framework/house_access.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace config {

namespace {

// Serves as table name and as alias of the edited cursor; row() finds the cursor by it.
const QString house = QStringLiteral("s_firm");

bool administrator()
{
    // The levels are compared as text, character by character: "30" and "45" pass, "20" does not.
    return framework::g().user.g_seclevel >= QLatin1String("30");
}

}  // namespace

namespace {

using namespace forms;

void texts(std::vector<page_item>& rows, const QStringList& fields)
{
    for (const QString& f : fields)
        rows.push_back(forms::text(f));
}

void pickers(std::vector<page_item>& rows, const QStringList& fields)
{
    for (const QString& f : fields)
        rows.push_back(picker(f));
}

QStringList numbered(const QString& pattern, int from, int to)
{
    QStringList out;
    // Numbers take two digits with a leading zero: "fuser%1" from 1 to 6 gives fuser01 to fuser06.
    for (int i = from; i <= to; ++i)
        out << pattern.arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

// A day or week count; those that read empty while they are 0.
page_item count_box(const char* f, bool empty_zero)
{
    page_item b = forms::text(QString::fromLatin1(f)).width(80);
    if (empty_zero)
        b.then([](QWidget* w) {
            // The cast holds only while forms::text builds its box as hooked<nelvtextbox>. The
            // hook runs after each refresh and empties a box that reads exactly "0"; "10" stays.
            auto* box = static_cast<hooked<nelvtextbox>*>(w);
            box->on_refreshed = [box] {
                if (box->text().trimmed() == QLatin1String("0"))
                    box->clear();
            };
        });
    return b;
}

// a time reads 15:00, not 15:0
page_item time_part(const char* f)
{
    return forms::text(QString::fromLatin1(f)).width(40).then([](QWidget* w) {
        auto* box = static_cast<hooked<nelvtextbox>*>(w);
        box->on_refreshed = [box] {
            bool number = false;
            const int v = box->text().trimmed().toInt(&number);
            // 5 becomes "05" and 0 becomes "00"; an empty or non-numeric text is left as it
            // stands.
            if (number)
                box->setText(QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')));
        };
    });
}

}  // namespace

s_firm::s_firm(QWidget* parent) : forms::config_editor(QStringLiteral("s_firm"), {house, house, QStringLiteral("s_firm1")}, parent)
{
    // article_name seeks by house and article, so the table is opened in its lkey order.
    open_table(QStringLiteral("s_article"), QStringLiteral("s_article"), QStringLiteral("lkey"));
    session().select(house);

    build.add_column(QStringLiteral("org"), QStringLiteral("lkey"));
    build.add_column(QStringLiteral("firm"), QStringLiteral("firm"));
    build.add_column(QStringLiteral("descript"));

    // The pages are built in their numbered order, since page_heading derives its label's name
    // from the number of pages present. The articles page also fills orgc_, firmc_ and articles_,
    // which the refresh methods use.
    build_key_page();
    build_address_page();
    build_articles_page();
    build_free_fields_page();
    build_texts_page();
    build_terms_page();
    build_neighbours_page();
    build_accounts_page();
    install_bar_hooks();
    set_designed_size(860, 560);
}

// the house's name above the inputs of a page
nelvdescript* s_firm::page_heading()
{
    // The heading is made before its own page is added, so with two pages present it is named
    // d_house3. That keeps the names distinct, and headers_ lets refresh_names write the same text
    // into all of them.
    auto* h = new nelvdescript(QStringLiteral("d_house%1").arg(pages->count() + 1));
    QFont f = h->font();
    f.setBold(true);
    h->setFont(f);
    headers_.push_back(h);
    return h;
}

// key and house mode
void s_firm::build_key_page()
{
    std::vector<page_item> left{picker(QStringLiteral("org")).valid([this] { org_left(); }),
                                forms::text(QStringLiteral("firm")).valid([this] { firm_left(); }), forms::text(QStringLiteral("descript")),
                                forms::text(QStringLiteral("quota_no")),
                                picker(QStringLiteral("housetype")).valid([this] { housetype_left(); }),
                                check(QStringLiteral("st_allroom"))};
    std::vector<page_item> right;
    pickers(right, {QStringLiteral("term_st"), QStringLiteral("bookroom"), QStringLiteral("autorefr"), QStringLiteral("quota_st"),
                    QStringLiteral("st_spare"), QStringLiteral("hostelbedc"), QStringLiteral("searchg"), QStringLiteral("match2st"),
                    QStringLiteral("matchdef"), QStringLiteral("showgender")});
    build.page(QStringLiteral("Page2"), columns(column(std::move(left)), column(std::move(right))));
    // the type's name is what the user reads: room for it beside the ten-character code
    if (auto* d = findChild<QWidget*>(QStringLiteral("d_housetype")))
        d->setMinimumWidth(160);
}

// address and contact
void s_firm::build_address_page()
{
    std::vector<page_item> left, right;
    texts(left, {QStringLiteral("addr1"), QStringLiteral("addr2"), QStringLiteral("addr3"), QStringLiteral("addr4"),
                 QStringLiteral("person1"), QStringLiteral("person2"), QStringLiteral("phone")});
    texts(right, {QStringLiteral("fax"), QStringLiteral("email"), QStringLiteral("bank"), QStringLiteral("bankcode"),
                  QStringLiteral("account"), QStringLiteral("enveloppe")});
    build.page(QStringLiteral("Page3"), columns(column(std::move(left)), column(std::move(right))), page_heading());
}

// limits, guest file, articles, child categories
void s_firm::build_articles_page()
{
    std::vector<page_item> left, right;
    for (const char* f : {"showf_rt", "showf_r", "showf_b"})
        left.push_back(count(QString::fromLatin1(f)).blank_zero(false).width(90));
    left.push_back(picker(QStringLiteral("orgc")).valid([this] { orgc_left(); }).into(orgc_));
    // The list of houses is filled again at each refresh of this picker, because it depends on the
    // organisation shown in orgc_.
    left.push_back(picker(QStringLiteral("firmc"))
                       .refreshed([this] { fill_guest_file_houses(); })
                       .valid([this] { refresh_names(); })
                       .into(firmc_));
    for (int i = 1; i <= 7; ++i)
        left.push_back(forms::text(QStringLiteral("childc%1").arg(i)));
    // the list order of the article pickers: by number or by match code
    nelvcmdbutton* cmdorderar = nullptr;
    right.push_back(make<nelvcmdbutton>(QStringLiteral("cmdorderar")).indented().into(cmdorderar).then([](QWidget* b) {
        // Without a focus policy a click leaves the cursor in the input being edited, so that
        // input is not left just because the order is switched.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }));
    QStringList article_fields{QStringLiteral("article"), QStringLiteral("ltax")};
    for (int i = 1; i <= 7; ++i)
        article_fields << QStringLiteral("ltax%1").arg(i);
    struct made_article {
        nelvtextbox* box = nullptr;
        i_article* pick = nullptr;
        nelvdescript* name = nullptr;
    };
    // Sized once and never grown: the into() calls below refer to the elements, and a reallocation
    // would leave them pointing at freed memory.
    std::vector<made_article> made(size_t(article_fields.size()));
    for (qsizetype n = 0; n < article_fields.size(); ++n) {
        const QString& f = article_fields[n];
        made_article& m = made[size_t(n)];
        // One row per field: number box, picker and name. The picker of article is named
        // i_article1; the others follow the field, so ltax3 gets i_ltax3_2.
        right.push_back(forms::row(f, {forms::text(f).width(80).into(m.box),
                                make<i_article>(f == QLatin1String("article") ? QStringLiteral("i_article1") : QStringLiteral("i_") + f + QStringLiteral("_2"))
                                    .fixed_width(110)
                                    .into(m.pick),
                                make<nelvdescript>(QStringLiteral("d_") + f).stretch(1).into(m.name)}));
    }
    build.page(QStringLiteral("Page4"), columns(column(std::move(left)), column(std::move(right))), page_heading());
    // The widgets exist only once build.page has run, so the button and the article hooks are
    // wired after it.
    desk_api::popup_values::order_button(*cmdorderar, nelv1, [this] { reorder_articles(); });
    for (qsizetype n = 0; n < article_fields.size(); ++n) {
        const QString f = article_fields[n];
        // Copied, as are the field name and the pointers in the lambdas, because made and
        // article_fields end with this method while the hooks live on.
        const made_article m = made[size_t(n)];
        auto* b = static_cast<hooked<nelvtextbox>*>(m.box);
        b->on_valid = [this, f, b] { article_left(f, b->text()); };
        // activated comes only from a choice by the user. The set_article calls in refresh_names
        // therefore do not come back here and start another refresh.
        connect(m.pick, &QComboBox::activated, this, [this, f, pick = m.pick] { article_left(f, pick->article()); });
        articles_.push_back({f, m.box, m.pick, m.name});
    }
}

// free fields
void s_firm::build_free_fields_page()
{
    std::vector<page_item> left, right;
    // fuser01 to fuser06 stand on the left, fuser07 to fuser12 on the right.
    texts(left, numbered(QStringLiteral("fuser%1"), 1, 6));
    texts(right, numbered(QStringLiteral("fuser%1"), 7, 12));
    right.push_back(stamps());
    build.page(QStringLiteral("Page5"), columns(column(std::move(left)), column(std::move(right))), page_heading());
}

// texts
void s_firm::build_texts_page()
{
    std::vector<page_item> memos;
    for (int i = 1; i <= 5; ++i)
        memos.push_back(memo(QStringLiteral("text%1").arg(i)).height(56));
    build.page(QStringLiteral("Page6"), column(std::move(memos)), page_heading());
}

// terms
void s_firm::build_terms_page()
{
    std::vector<page_item> left, right;
    left.push_back(forms::text(QStringLiteral("termd")));
    for (const char* f : {"termpinad1", "termpinad2", "termpinad3"})
        left.push_back(count_box(f, false));
    // These boxes read empty at 0, while the termpinad boxes above keep showing the 0.
    for (const char* f : {"tpinad1d", "tpinad2d", "tpinad3d", "confd"})
        left.push_back(count_box(f, true));
    left.push_back(count_box("reminddays", false));
    for (const char* f : {"cancelw", "canceld", "canceld1", "canceld2", "canceld3"})
        right.push_back(count_box(f, true));
    for (const char* f : {"cancelp1", "cancelp2", "cancelp3"})
        right.push_back(count_box(f, false));
    for (const char* f : {"expired", "expired2", "original"})
        right.push_back(count_box(f, true));
    build.page(QStringLiteral("Page7"), columns(column(std::move(left)), column(std::move(right))), page_heading());
}

// neighbouring houses, times, entry mode
void s_firm::build_neighbours_page()
{
    std::vector<page_item> left, right;
    for (int i = 1; i <= 4; ++i)
        for (const char* f : {"nbname", "nbzip", "nbcity", "nbtel"})
            (i <= 2 ? left : right).push_back(forms::text(QString::fromLatin1(f) + QString::number(i)));
    for (int i = 1; i <= 5; ++i)
        left.push_back(picker(QStringLiteral("fuser2%1").arg(i)));
    for (const auto& [hour, minute] : {std::pair{"checkinh", "checkinm"}, std::pair{"checkouth", "checkoutm"}}) {
        // the hour's prompt governs the minute input too
        auto* prompt = new nelvprompt(QLatin1String(hour));
        prompt->secondprops = QStringLiteral("i_") + QLatin1String(minute);
        right.push_back(forms::row(prompt, {time_part(hour), widget(new QLabel(QStringLiteral(":"))), time_part(minute), stretch()}));
    }
    right.push_back(check(QStringLiteral("st_expert")));
    build.page(QStringLiteral("Page8"), columns(column(std::move(left)), column(std::move(right))), page_heading());
}

// colours, cash link, accounts, billing
void s_firm::build_accounts_page()
{
    std::vector<page_item> left, right;
    pickers(left, {QStringLiteral("colr"), QStringLiteral("colg"), QStringLiteral("colplan"), QStringLiteral("nelvpos_st"),
                   QStringLiteral("hqinfo"), QStringLiteral("invno_st"), QStringLiteral("splitper")});
    pickers(right, {QStringLiteral("account_p"), QStringLiteral("account_c"), QStringLiteral("account_ca"), QStringLiteral("account_s"),
                    QStringLiteral("account_d"), QStringLiteral("splitdisc")});
    right.push_back(forms::text(QStringLiteral("billmark")));
    build.page(QStringLiteral("Page9"), columns(column(std::move(left)), column(std::move(right))), page_heading());
}

void s_firm::install_bar_hooks()
{
    bar->hooks.addchildbefore = [this](const QString& mode) {
        // a copy takes its guest-file house from the key typed for it
        if (mode == QLatin1String("C")) {
            // org_left and firm_left fill this pair only while one of the two is blank, which is
            // why both are blanked for a copy.
            set_text(QStringLiteral("orgc"), QStringLiteral("   "));
            set_text(QStringLiteral("firmc"), QStringLiteral("   "));
        }
    };
    bar->hooks.checkall = [this] {
        // A house that signs on the German device numbers every receipt from the desks'
        // running counters: own numbering would leave gaps the device's journal shows.
        if (text(QStringLiteral("sigcreate")).trimmed() == u"6" && text(QStringLiteral("invno_st")).trimmed() == u"Y")
            nelv1.add_finding(QStringLiteral("invno_st"),
                              nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msgbox61"))
                                  ? xbase::rtrim(nelv1.c_label().text(QStringLiteral("errorm")))
                                  : QStringLiteral("A house that signs on the German signature device cannot use own numbering."));
        const QString bedc = text(QStringLiteral("hostelbedc"));
        if (bedc.trimmed().isEmpty())
            return;
        const QString type2 = xbase::padr(text(QStringLiteral("housetype2")), 15);
        // The code checked is the fifth character of housetype2 followed by hostelbedc: "ABCDE"
        // with "1" asks for "E1". The padding guarantees that a fifth character exists even when
        // the field is short or empty.
        nelv1.check(QStringLiteral("hostelbedl"), xbase::value(type2.mid(4, 1) + bedc));
    };
    // A user with a house list changes only those houses (the list itself shows them all:
    // the table layer has no filter on a cursor).
    bar->hooks.userown = [this] {
        const QString key = framework::house_key(text(QStringLiteral("org")), text(QStringLiteral("firm"))).key();
        if (framework::house_access::allowed_for_user(key))
            return true;
        forms::messages::tell(nelv1, QStringLiteral("msgbox60"), forms::notice_icon::warning, this);
        return false;
    };
    bar->hooks.navrefreshadd = [this] { refresh_names(); };
    bar->hooks.buttonrefresh = [this] {
        // The article pickers are not bound to a field, so they have to follow the edit mode here.
        // refresh_locks comes last so that entering edit mode does not leave the administrator's
        // inputs open to others.
        for (const article_input& a : articles_)
            a.picker->setEnabled(bar->editmode());
        refresh_locks();
    };
}

db::cursor& s_firm::row() const
{
    // The cast is needed because cursor() is not const, while text and article_name are. The
    // result is dereferenced unchecked, so the s_firm cursor must be open.
    return *const_cast<s_firm*>(this)->cursor(house);
}

QString s_firm::text(const QString& field) const
{
    db::cursor& c = row();
    // Off a row every field reads as empty, so callers can treat "no record" like a blank field.
    if (c.eof() || c.bof())
        return {};
    return c.text(field);
}

void s_firm::set_text(const QString& field, const QString& value)
{
    db::cursor& c = row();
    // Off a row the value is dropped without a message.
    if (c.on_row())
        c.replace(field, xbase::value(value));
}

QStringList s_firm::admin_inputs() const
{
    // These are control names, the field name with i_ in front; refresh_locks looks them up on the
    // form. An input that is to be the administrator's alone must be added here.
    return {QStringLiteral("i_orgc"),      QStringLiteral("i_firmc"),     QStringLiteral("i_nelvpos_st"), QStringLiteral("i_account_p"),
            QStringLiteral("i_account_c"), QStringLiteral("i_account_ca"), QStringLiteral("i_account_s"), QStringLiteral("i_account_d"),
            QStringLiteral("i_invno_st"),  QStringLiteral("i_billmark"),  QStringLiteral("i_splitper"),  QStringLiteral("i_splitdisc")};
}

void s_firm::refresh_form()
{
    forms::config_editor::refresh_form();
    // the house header, the article names and the guest-file house are the form's own
    // texts: shown after every control showed its field
    refresh_names();
}

void s_firm::init()
{
    forms::config_editor::init();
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
            // The flag is set both ways, but only for other users is the control closed at once,
            // as it may already be open for editing. Names with no control on the form are passed
            // over.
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
        // The pair is written together, even if only one half was blank. For a new house, leaving
        // org with "001" stores orgc "001" and a blank firmc; leaving firm with "002" still finds
        // firmc blank and completes the pair to 001 and 002. Once both are filled, a later change
        // of the key leaves them alone.
        set_text(QStringLiteral("orgc"), org);
        set_text(QStringLiteral("firmc"), text(QStringLiteral("firm")));
    }
    corg = org;
    refresh_form();
}

void s_firm::firm_left()
{
    const QString firm = text(QStringLiteral("firm"));
    // Mirrors org_left, so the order in which the two key inputs are filled does not matter.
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
    // Padded to the field's width like shown_orgc_, so "1" and "1" with trailing blanks count as
    // the same organisation and leaving the input unchanged keeps the chosen house.
    const QString shown = session().padded(QStringLiteral("s_firm"), QStringLiteral("orgc"), orgc_->currentText());
    if (shown == shown_orgc_)
        return;
    // Another organisation: its houses are offered, none is chosen yet; the stored house
    // code changes only when one is chosen.
    shown_orgc_ = shown;
    // Filling puts the previous house code back into the edit text, so the picker is cleared after
    // it, not before.
    fill_guest_file_houses();
    firmc_->set_value(xbase::value(QString()));
    if (auto* d = dynamic_cast<nelvdescript*>(forms::find_control(this, QStringLiteral("d_firmc"))))
        d->set_value(xbase::value(QString()));
}

void s_firm::fill_guest_file_houses()
{
    // The picker is null until the articles page is built; a call before that does nothing.
    if (!firmc_)
        return;
    auto* m = qobject_cast<QStandardItemModel*>(firmc_->model());
    if (!m)
        return;
    const QString shown = firmc_->currentText();
    const QString org = session().padded(QStringLiteral("s_firm"), QStringLiteral("orgc"), orgc_->currentText());
    // Emptying and refilling the model changes the picker's current text; with its signals
    // blocked, nothing connected to the picker takes that for a choice.
    firmc_->blockSignals(true);
    m->removeRows(0, m->rowCount());
    db::cursor& all = *cursor(QStringLiteral("s_firm1"));
    // scan_key finds the houses by the organisation at the front of the key, which needs the lkey
    // order on this cursor.
    if (all.order().compare(QLatin1String("lkey"), Qt::CaseInsensitive) != 0)
        all.set_order(QStringLiteral("lkey"));
    all.scan_key({org}, [&](db::cursor&) {
        m->appendRow({new QStandardItem(all.text(QStringLiteral("firm"))),
                      new QStandardItem(xbase::rtrim(all.text(QStringLiteral("descript"))))});
        return true;
    });
    // a new house may name itself before it is stored
    if (bar->addmode())
        m->appendRow({new QStandardItem(text(QStringLiteral("firm"))), new QStandardItem(xbase::rtrim(text(QStringLiteral("descript"))))});
    // No list row is selected and the former text is put back, so a code the list does not contain
    // stays visible.
    firmc_->setCurrentIndex(-1);
    firmc_->setEditText(shown);
    firmc_->blockSignals(false);
}

QStringList s_firm::guest_file_houses() const
{
    QStringList out;
    // Column 0 holds the house code, as fill_guest_file_houses appends it; while a house is being
    // added, its own code is in the list too.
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
        // The control text holds two parts of 15 characters: positions 0 to 14 go to housetype1,
        // position 15 is skipped, and 16 to 30 go to housetype2. Padding to 31 gives both parts
        // their full width.
        const QString control = xbase::padr(c.text(QStringLiteral("control")), 31);
        type1 = control.left(15);
        type2 = control.mid(16, 15);
    }
    // Written in every case: a blank or unknown house type overwrites both fields with blanks, so
    // nothing of the former type remains.
    set_text(QStringLiteral("housetype1"), type1);
    set_text(QStringLiteral("housetype2"), type2);
}

QString s_firm::article_name(const QString& article) const
{
    if (article.trimmed().isEmpty())
        return {};
    db::cursor& a = *const_cast<s_firm*>(this)->cursor(QStringLiteral("s_article"));
    // The article is sought under the house of the row shown; a blank number or one that house
    // does not have gives an empty name.
    if (!a.seek_fields({text(QStringLiteral("org")), text(QStringLiteral("firm")), article}, db::seek_mode::exact))
        return {};
    return xbase::rtrim(a.text(QStringLiteral("artd1")));
}

void s_firm::reorder_articles()
{
    const QString& order = framework::g().inst.g_ar_order;
    for (const article_input& a : articles_) {
        a.picker->order(order);
        // After the new order is applied, each picker is set again to the article stored in the
        // row, so switching the order changes no field.
        a.picker->set_article(session().padded(QStringLiteral("s_article"), QStringLiteral("article"), text(a.field)));
    }
}

void s_firm::article_left(const QString& field, const QString& value)
{
    // The number box and the picker both end here and write the same field, padded to the width of
    // the article key. The refresh then brings box, picker and name into line.
    set_text(field, session().padded(QStringLiteral("s_article"), QStringLiteral("article"), value));
    refresh_form();
}

void s_firm::refresh_names()
{
    db::cursor& c = row();
    const bool on_row = c.on_row();
    // The form's house is the row shown, so the article lists and names are the house's.
    if (on_row) {
        // Must come before the article loop at the end, whose pickers are filled for the form's
        // house.
        corg = text(QStringLiteral("org"));
        cfirm = text(QStringLiteral("firm"));
    }
    shown_orgc_ = session().padded(QStringLiteral("s_firm"), QStringLiteral("orgc"), text(QStringLiteral("orgc")));
    QString head;
    if (on_row) {
        const QString org = text(QStringLiteral("org"));
        const QString org_name = nelv1.code_descript(QStringLiteral("org"), xbase::value(org)).trimmed();
        // Org "001" named "North" with firm "002" named "Lakeside" reads "001 North  /  002
        // Lakeside"; off a row the heading is empty.
        head = org.trimmed() + (org_name.isEmpty() ? QString() : QStringLiteral(" ") + org_name) + QStringLiteral("  /  ") +
               text(QStringLiteral("firm")).trimmed() + QStringLiteral("  ") + xbase::rtrim(text(QStringLiteral("descript")));
    }
    for (nelvdescript* h : headers_)
        h->set_value(xbase::value(head));
    // the guest-file house as the inputs show it
    if (auto* d = dynamic_cast<nelvdescript*>(forms::find_control(this, QStringLiteral("d_firmc")))) {
        QString descript;
        db::cursor& all = *cursor(QStringLiteral("s_firm1"));
        // Built from the texts in the two pickers, not from the stored fields, so the name fits a
        // choice not yet stored. With no house chosen or none found, the name is empty.
        const QString key = framework::house_key(orgc_->currentText(), firmc_->currentText()).key();
        if (!firmc_->currentText().trimmed().isEmpty() && all.seek(key, db::seek_mode::exact))
            descript = xbase::rtrim(all.text(QStringLiteral("descript")));
        d->set_value(xbase::value(descript));
    }
    for (const article_input& a : articles_) {
        const QString value = on_row ? text(a.field) : QString();
        a.name->set_value(xbase::value(article_name(value)));
        // The picker is initialised before its article is set, so the article is applied to the
        // current house's list. Off a row the value is empty, which clears the name as well.
        a.picker->init_picker();
        a.picker->set_article(session().padded(QStringLiteral("s_article"), QStringLiteral("article"), value));
    }
}

}  // namespace config
