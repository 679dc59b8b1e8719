/*
 * Builds the editors for rate codes, guest categories and guarantee codes on top of the common
 * code list editor. The first two share a base that keeps a code's prices as rows of s_guest_p
 * under an owner made from the code, and that makes the price page only when its tab is first
 * opened. Most other settings of a code are slots packed into the text field control: a method
 * parses that text into a control object, changes the object and writes the whole text back. Work
 * is hung on the button bar's hooks, so copying, deleting and checking run when the bar calls
 * them. Methods that move to other tables select the edited list again before they return.
 */
#include "prices/code_editors.h"

#include <QColorDialog>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/forms/c_code_grid.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/label_row.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/key_range.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace prices {

using engines::common::guarantee_control;
using engines::common::guestcode_control;
using engines::common::ratecode_control;

// --- rate codes and guest categories: the price rows of the pseudo guest ---------------

priced_code_editor::priced_code_editor(const QString& name, const QString& list, const QString& owner_prefix,
                                       std::span<const engines::common::control_slot> slot_list, int code_length, list_columns columns,
                                       QWidget* parent)
    : code_list_editor(name, list, slot_list, code_length, parent, columns), prefix_(owner_prefix)
{
    // the price rows, saved with the code; the stored ones a copy reads; what the price page
    // shows beside them
    open_child(QStringLiteral("s_guest_p"), QStringLiteral("s_guest_p"), QStringLiteral("lkey"));
    // The same table is opened a second time under its own alias and order, so that copy_prices
    // can scan the stored rows without disturbing the child cursor it appends to.
    open_table(QStringLiteral("s_guest_p"), QStringLiteral("s_guest_p2"), QStringLiteral("guest"));
    open_table(QStringLiteral("s_article"), QStringLiteral("s_article"), QStringLiteral("lkey"));
    open_table(QStringLiteral("s_pricelist"), QStringLiteral("s_pricelist"), QStringLiteral("lkey"));
    open_table(QStringLiteral("c_genera"), QStringLiteral("c_genera"), QStringLiteral("lkey"));
    // The edited list is selected again after the opens, so that work on the selected table goes
    // to the codes and not to a price or article table.
    session().select(edited_alias());
    bar->childalias[1] = QStringLiteral("s_guest_p");
    // Tabs count from 0, so index 2 is the third page, the one that holds price_host.
    connect(pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 2)
            install_price_page();
    });
}


QString priced_code_editor::owner_of(const QString& code) const
{
    // Trimming first lets a stored code with trailing blanks and a typed one give the same owner.
    // With prefix X$ the code BAR becomes X$BAR followed by five blanks, ten characters in all. An
    // eight-character rate code just fills that width.
    return session().padded(QStringLiteral("s_guest_p"), QStringLiteral("guest"), prefix_ + code.trimmed());
}

forms::page_item priced_code_editor::price_page_item()
{
    using namespace forms;
    // Only the empty box is made here, between the day slot and the stamps; install_price_page
    // fills it later and does nothing as long as price_host is null.
    return stack({column({slot_text(ratecode_control::sdays)}), fill(price_host = new QWidget(this)), column({stamps()})});
}

void priced_code_editor::install_price_page()
{
    // Runs at every activation of the tab. A page already made is kept; where none could be made,
    // price_page stays null and the next activation tries again.
    if (price_page || !price_host)
        return;
    price_page = forms::form_registry::make_page(QStringLiteral("s_guest7"), *this, price_host);
    if (price_page) {
        if (!price_host->layout())
            (new QVBoxLayout(price_host))->setContentsMargins(0, 0, 0, 0);
        // The page is added only if it is a direct child of the box and not in its layout yet, so
        // a page that placed itself is not placed twice.
        if (price_page->parentWidget() == price_host && price_host->layout()->indexOf(price_page) < 0)
            price_host->layout()->addWidget(price_page);
        // Qt leaves a child hidden when it is created under a parent already on screen, so the
        // page has to be shown explicitly.
        price_page->show();
    }
}

void priced_code_editor::copy_prices(const QString& from_code)
{
    // Both owners are compared in padded form. Copying a code to itself would append a second set
    // of its own prices, so it ends here.
    const QString from = owner_of(from_code), to = owner_of(codes().text(QStringLiteral("code")));
    if (from == to)
        return;
    db::cursor& stored = *cursor(QStringLiteral("s_guest_p2"));
    std::vector<std::vector<std::pair<QString, xbase::value>>> rows;
    // The key is the owner alone, without org and firm, which is why the rows of all houses are
    // found. They are gathered in memory first and appended only after the scan has ended, so the
    // scan cannot run into its own new rows.
    stored.scan_key({from}, [&](db::cursor& price) {
        std::vector<std::pair<QString, xbase::value>> row;
        // The field pkey is left out, so the new rows do not carry over the source rows' values in
        // it.
        for (int i = 0; i < price.field_count(); ++i)
            if (price.def().field(i).name != QLatin1String("pkey"))
                row.emplace_back(price.def().field(i).name, price.get(i));
        rows.push_back(std::move(row));
        return true;
    });
    db::cursor& prices = *cursor(QStringLiteral("s_guest_p"));
    for (const auto& row : rows) {
        prices.append();
        for (const auto& [name, v] : row)
            prices.replace(name, v);
        // These four must follow the loop above: the copied fields include the source's own guest,
        // user and dates, which would otherwise overwrite the new ones.
        prices.replace(QStringLiteral("guest"), xbase::value(to));
        prices.replace(QStringLiteral("user"), xbase::value(framework::g().user.g_user));
        prices.replace(QStringLiteral("wdate"), xbase::value(os::clock::now_value()));
        prices.replace(QStringLiteral("cdate"), xbase::value(xbase::datetime()));
    }
    session().select(edited_alias());
}

void priced_code_editor::delete_prices()
{
    const QString owner = owner_of(codes().text(QStringLiteral("code")));
    db::cursor& prices = *cursor(QStringLiteral("s_guest_p"));
    db::mark_deleted_under(prices, QStringLiteral("guest"), {owner});
    // The rows were marked by way of the order guest; lkey, the order the table was opened with,
    // is set again for whoever uses the cursor next.
    prices.set_order(QStringLiteral("lkey"));
    session().select(edited_alias());
}

// --- rate codes -----------------------------------------------------------------------

c_code_b94::c_code_b94(QWidget* parent)
    : priced_code_editor(QStringLiteral("c_code_b94"), QStringLiteral("ratecode"), QStringLiteral("X$"), ratecode_control::all_slots(), 8,
                         {.description = true, .public_flag = true}, parent)
{
    build.page(QStringLiteral("Page2"), key_page({}));
    build.page(QStringLiteral("Page3"), price_page_item());
    // A copy takes over the source's descriptions and prices once its key is settled: when
    // the descriptions grid is entered, else at the save.
    auto copied_from = std::make_shared<std::vector<xbase::value>>();
    // The shared vector outlives the constructor and links the two handlers: a copy stores the
    // source's key fields here, and any other mode empties it, so that a copy given up earlier
    // cannot bring its prices into a new record.
    bar->hooks.addchildbefore = [this, copied_from](const QString& mode) {
        *copied_from = mode == QLatin1String("C") ? descriptions->code_fields() : std::vector<xbase::value>{};
        descriptions->s_key = *copied_from;
    };
    // the key's last field is the code
    connect(descriptions, &forms::c_code_grid::key_settled, this, [this, copied_from](const std::vector<xbase::value>& from) {
        // The prices are taken over only when the settled key is the one remembered at the start
        // of the copy. Clearing it afterwards keeps a second signal from appending the same prices
        // again.
        if (!from.empty() && from == *copied_from) {
            copy_prices(from.back().text());
            copied_from->clear();
        }
    });
    // A new record still in key mode has not had its descriptions entered; entering them now
    // settles the key, and the handler above then copies the prices before the save goes on.
    bar->hooks.children = [this] {
        if (bar->addmode() && bar->keymode())
            descriptions->enter();
    };
    bar->hooks.delete_rows = [this] { delete_prices(); };
    set_designed_size(760, 640);
}

// --- guest categories -----------------------------------------------------------------

namespace {

// Red is the lowest byte, then green, then blue. 33023 gives red 255 (33023 % 256), green 128
// (33023 / 256) and blue 0. colour_clicked packs the number the same way round.
QColor colour_of(long long rgb) { return QColor(int(rgb % 256), int(rgb / 256 % 256), int(rgb / 65536 % 256)); }

}  // namespace

std::function<QColor(const QColor&)> c_code_b92::choose_colour = [](const QColor& start) { return QColorDialog::getColor(start); };

c_code_b92::c_code_b92(QWidget* parent)
    : priced_code_editor(QStringLiteral("c_code_b92"), QStringLiteral("guestcode"), QStringLiteral("X#X"), guestcode_control::all_slots(), 4,
                         {.description = true, .public_flag = false}, parent)
{
    open_table(QStringLiteral("s_roompa"), QStringLiteral("s_roompa"), QStringLiteral("lkey"));
    session().select(edited_alias());
    using g = guestcode_control;
    build.page(QStringLiteral("Page2"),
               key_page({slot_text(g::summaryorder), colour_row(g::color, "i_button_b", "i_button_f", "x_sample"),
                         colour_row(g::color_plan, "i_button_bp", "i_button_fp", "x_sample_plan"), slot_text(g::sum),
                         slot_picker(g::regcode), slot_picker(g::boardtype), slot_picker(g::guarantee),
                         slot_list(g::template1, [this] { return room_templates(); }),
                         slot_list(g::template2, [this] { return room_templates(); })},
                        false));
    build.page(QStringLiteral("Page3"), price_page_item());
    set_designed_size(760, 680);
}

// The buttons keep a reference to the slot and the builders keep the bare name pointers, so
// callers must pass slots and strings that live as long as the form, such as the static slots and
// literals used above.
forms::page_item c_code_b92::colour_row(const engines::common::control_slot& s, const char* back, const char* fore, const char* sample)
{
    using namespace forms;
    return row(QString::fromLatin1(s.name),
               {slot_text(s), widget([this, &s, back](QWidget* page) -> QWidget* {
                    auto* b = new nelvcmdbutton(QString::fromLatin1(back), page);
                    connect(b, &QPushButton::clicked, this, [this, &s] { colour_clicked(s, true); });
                    return b;
                }),
                widget([this, &s, fore](QWidget* page) -> QWidget* {
                    auto* b = new nelvcmdbutton(QString::fromLatin1(fore), page);
                    connect(b, &QPushButton::clicked, this, [this, &s] { colour_clicked(s, false); });
                    return b;
                }),
                widget([sample](QWidget* page) -> QWidget* {
                    auto* l = new QLabel(QStringLiteral("AB"), page);
                    // show_samples finds the label by this name, so it must match the name listed
                    // there.
                    l->setObjectName(QString::fromLatin1(sample));
                    // A label does not paint its own background by default; without this the
                    // sample would show the text colour but not the background chosen.
                    l->setAutoFillBackground(true);
                    l->setAlignment(Qt::AlignCenter);
                    l->setMinimumWidth(40);
                    return l;
                })});
}

void c_code_b92::colour_clicked(const engines::common::control_slot& s, bool background)
{
    db::cursor& c = codes();
    // Nothing happens without a current code, outside edit mode, or when choose_colour holds no
    // function, since calling an empty std::function throws.
    if (c.eof() || c.bof() || !bar->editmode() || !choose_colour)
        return;
    guestcode_control control(c.text(QStringLiteral("control")));
    const auto pair = control.colour_pair(s);
    // The dialog starts from the stored half of the pair that the button stands for, or from white
    // when the slot holds no colours yet.
    const QColor start = pair ? colour_of(background ? pair->back : pair->fore) : QColor(Qt::white);
    const QColor chosen = choose_colour(start);
    if (!chosen.isValid())
        return;
    // Only the half that was clicked is set. Red 255, green 128 and blue 0 give 255 + 256 * 128 =
    // 33023.
    control.set_colour(s, background, chosen.red() + 256LL * chosen.green() + 65536LL * chosen.blue());
    c.replace(QStringLiteral("control"), xbase::value(control.str()));
    refresh_form();
}

// The width of template1 decides which names fit, and both template boxes use this list, so
// template2 must not be narrower.
QStringList c_code_b92::room_templates() { return house_room_templates(guestcode_control::template1.width); }

void c_code_b92::show_samples()
{
    db::cursor& c = codes();
    const guestcode_control control(c.eof() || c.bof() ? QString() : c.text(QStringLiteral("control")));
    for (const auto& [slot, name] : {std::pair{&guestcode_control::color, "x_sample"}, {&guestcode_control::color_plan, "x_sample_plan"}}) {
        auto* l = findChild<QLabel*>(QString::fromLatin1(name));
        // The label is missing until its page has been built; a refresh before that passes over
        // it.
        if (!l)
            continue;
        QPalette p = l->palette();
        const auto pair = control.colour_pair(*slot);
        // Without a stored pair the form's own colours are set explicitly, so that those of the
        // code shown before do not stay on the label.
        p.setColor(QPalette::Window, pair ? colour_of(pair->back) : palette().color(QPalette::Window));
        p.setColor(QPalette::WindowText, pair ? colour_of(pair->fore) : palette().color(QPalette::WindowText));
        l->setPalette(p);
    }
}

void c_code_b92::init()
{
    priced_code_editor::init();
    // the summary order shows only where the text row of its prompt applies its display
    // properties (which may hide it again)
    const bool applies = nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("summaryorder")) &&
                         xbase::alltrim(forms::label_column(nelv1, "applyprops")) == u"Y";
    if (applies)
        return;
    if (QWidget* input = findChild<QWidget*>(QStringLiteral("i_summaryorder"))) {
        input->hide();
        // The layout that holds the input is not known here, so each form layout is asked;
        // labelForField returns null where the input is not one of its fields.
        for (QFormLayout* rows : findChildren<QFormLayout*>())
            if (QWidget* prompt = rows->labelForField(input))
                prompt->hide();
    }
}

void c_code_b92::refresh_form()
{
    priced_code_editor::refresh_form();
    show_samples();
}

// --- guarantee codes ------------------------------------------------------------------

c_code_b93::c_code_b93(QWidget* parent)
    : code_list_editor(QStringLiteral("c_code_b93"), QStringLiteral("guarantee"), guarantee_control::all_slots(), 0, parent,
                       {.description = true, .public_flag = true})
{
    using namespace forms;
    using g = guarantee_control;
    // The article table is opened twice: s_ptype stays in the order that payment_types scans,
    // while s_article serves payment_name's lookup by key.
    open_table(QStringLiteral("s_article"), QStringLiteral("s_ptype"), QStringLiteral("ptype"));
    open_table(QStringLiteral("s_article"), QStringLiteral("s_article"), QStringLiteral("lkey"));
    session().select(edited_alias());
    // Puts a days slot and its percent slot on one row, which takes its name from the days slot.
    auto pair = [this](const engines::common::control_slot& days, const engines::common::control_slot& pct) {
        return row(QString::fromLatin1(days.name), {slot_text(days), slot_text(pct)});
    };
    build.page(QStringLiteral("Page2"),
               key_page({pair(g::tpinad1d, g::termpinad1), pair(g::tpinad2d, g::termpinad2), pair(g::tpinad3d, g::termpinad3),
                         row(QString::fromLatin1(g::jptype.name),
                             {slot_list(g::jptype, [this] { return payment_types(); }), shown_name(QStringLiteral("d_jptype"), [this] {
                                  return payment_name();
                              })}),
                         slot_picker(g::ccinput), slot_picker(g::ruser04), slot_picker(g::ruser02)}));
    std::vector<page_item> restrictions{key_shown(3), slot_picker(g::ratecode), row(QStringLiteral("minlead"), {slot_text(g::minlead), slot_text(g::maxlead)})};
    for (const engines::common::control_slot& s : g::restrictions())
        restrictions.push_back(slot_text(s));
    // The cancellation slots are counted from 1, not 0, and each number gives one row of days and
    // percent.
    for (int k = 1; k <= 4; ++k)
        restrictions.push_back(pair(g::cancel_days_slot(k), g::cancel_percent_slot(k)));
    build.page(QStringLiteral("Page3"), column(std::move(restrictions)));
    bar->hooks.checkall = [this] { check_slots(); };
    set_designed_size(760, 700);
}


QString c_code_b93::payment_name()
{
    const QString article = slot_value(guarantee_control::jptype).trimmed();
    db::cursor* a = cursor(QStringLiteral("s_article"));
    if (article.isEmpty() || !a)
        return {};
    db::order_guard keep(*a);
    a->set_order(QStringLiteral("lkey"));
    // The lookup needs org, firm and article together, so an article of the same number in another
    // house is not taken; no match gives a blank name.
    return a->seek_fields({corg, cfirm, article}, db::seek_mode::exact) ? xbase::rtrim(a->text(QStringLiteral("artd1"))) : QString();
}

QStringList c_code_b93::payment_types()
{
    // The empty entry comes first, so the box can offer no payment type even when the house has no
    // payment articles.
    QStringList out{QString()};
    db::cursor& a = *cursor(QStringLiteral("s_ptype"));
    const framework::house_key house = form_house();
    // the order holds the articles with a payment type only
    a.scan_key({house.org(), house.firm()}, [&](db::cursor&) {
        const QString type = a.text(QStringLiteral("ptype"));
        // Returning true goes on with the scan, so an article of these types is only left out and
        // does not end the list.
        if (type == u"4" || type == u"5")
            return true;
        out << a.text(QStringLiteral("article")).trimmed();
        return true;
    });
    session().select(edited_alias());
    return out;
}

QString c_code_b93::slot_refusal(const engines::common::control_slot& s, const QString& typed) const
{
    // A blank answer means the typed text is accepted.
    if (guarantee_control::takes(s, typed))
        return {};
    // the save's rule "slotrange" gives the message
    auto& n = const_cast<nelv&>(nelv1);
    // The check is run only to obtain its message. The three error fields are saved, cleared for
    // the run and put back afterwards, so that typing a wrong number neither leaves a finding
    // behind nor loses one already there. The const_cast is needed because the check writes to
    // nelv1 from a const method.
    const QString m = n.errorm, f = n.errorf, p = n.errorp;
    n.clear_errors();
    n.check(QStringLiteral("slotrange"), xbase::value(QStringLiteral("N")));
    QString message = n.errorm.trimmed();
    n.errorm = m;
    n.errorf = f;
    n.errorp = p;
    // If the rule yields no text, the base editor's message is used, so a refusal is not mistaken
    // for an acceptance.
    return message.isEmpty() ? code_list_editor::slot_refusal(s, typed) : message;
}

void c_code_b93::check_slots()
{
    db::cursor& c = codes();
    if (c.eof() || c.bof())
        return;
    guarantee_control control(c.text(QStringLiteral("control")));
    const auto refused = control.refused();
    if (!refused.empty()) {
        QString fields;
        // Each name is closed with a semicolon, so two refused slots a and b are passed on as a;b;
        // in one finding.
        for (const engines::common::control_slot* s : refused)
            fields += QString::fromLatin1(s->name) + u';';
        // the rule's message once, the refused slots marked
        nelv1.check(QStringLiteral("slotrange"), xbase::value(QStringLiteral("N")));
        nelv1.add_finding(fields, QString(), QStringLiteral("2"));
        // Leaving here keeps the control text as it was entered while any slot is refused; only a
        // text with no refused slots is normalised.
        return;
    }
    control.normalise();
    // The field is written only when normalising has changed the text, so a code already in its
    // stored form is not touched by the check.
    if (control.str() != c.text(QStringLiteral("control")))
        c.replace(QStringLiteral("control"), xbase::value(control.str()));
}

}  // namespace prices
