/*
 * Shows one reservation as a modal summary that takes no input. The constructor opens the tables,
 * ties the house and the inclusive article to the head s_reser by relations and builds the
 * controls; make then puts the head on the wanted record before it starts and refreshes the form.
 * Stored fields come through controls bound to the head, and refresh_form has show_guests fill the
 * computed boxes from the head, its related rows and s_guest. All of it depends on where the head
 * stands, so a move of the head needs a refresh after it.
 */
#include "reservation/form/m_reser.h"

#include <QGuiApplication>
#include <QScreen>
#include <QMouseEvent>

#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/form/page_header.h"

namespace reservation {

namespace {



QString key_of(const db::cursor& c) { return framework::house_key::of_row(c).key(); }

}  // namespace

m_reser::m_reser(QWidget* parent) : nelvform(QStringLiteral("m_reser"), parent)
{
    lorgfirm = false;
    modal = true;
    db::cursor& head = open_table(QStringLiteral("s_reser"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_guest"), {}, QStringLiteral("lkey"));
    db::cursor& firm = open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
    db::cursor& incl = open_table(QStringLiteral("s_article"), QStringLiteral("s_incl"), QStringLiteral("st_incl"));
    // Each move of the head takes s_firm and s_incl along. show_guests relies on this: it never
    // seeks in either, it only asks whether they stand on a row.
    head.set_relation(firm, [](const db::cursor& r) { return xbase::value(key_of(r)); });
    head.set_relation(incl, [](const db::cursor& r) { return xbase::value(key_of(r) + r.text(QStringLiteral("inclusive"))); });
    session().select(head);
    build();
    set_designed_size(560, 420);
    set_dialog_keys({.enter = [this] { close(); }, .buttons = false, .plain_enter = false});
}

// Lays out five columns. Bound inputs are named by their field, while show_guests finds the
// computed boxes by name and passes over a name it can't find, so a box renamed only here would
// stay blank without any error.
void m_reser::build()
{
    using forms::page_item;
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("M_reser1"));
    box->installEventFilter(this);
    const auto name = [](const char* n) { return QString::fromLatin1(n); };
    // every input by its field of the head (none is a part of its key lkey)
    const auto input = [&](const char* field) { return forms::text(name(field)); };
    const auto date = [&](const char* field) {
        return input(field).then<nelvtextbox>([](nelvtextbox* t) {
            t->date_only = true;
            t->calendar_enabled = false;
        });
    };
    const auto computed = [&](const QString& n, int span = 1) { return forms::make<shown>(n).span(span); };
    // Fills one row of five columns: label, input and a description over three. For regcode the
    // description is named d_regcode.
    const auto described = [&](const char* field) -> std::vector<page_item> {
        return {forms::label(name(field)), input(field), forms::make<nelvdescript>(QStringLiteral("d_") + name(field)).span(3)};
    };
    std::vector<page_item> groups;
    // Six pairs, such as label n1 with box i_n1, share one row. show_guests shows and hides them
    // by exactly these names.
    for (int k = 1; k <= 6; ++k) {
        const QString n = QStringLiteral("n%1").arg(k);
        groups.push_back(forms::label(n));
        groups.push_back(computed(QStringLiteral("i_") + n));
    }
    std::vector<std::vector<page_item>> rows{
        {forms::label(name("reg")), input("reg"), computed(name("d_count"))},
        described("regcode"),
        {forms::label(name("arrival")), date("arrival"), forms::label(name("departure")), date("departure"), input("nights")},
        {forms::label(name("guest_r")), input("guest_r"), computed(name("d_name2"), 3)},
    };
    for (const char* line : {"d_name3", "d_street", "d_zip_city", "d_guestcode"})
        rows.push_back({forms::space(0), forms::space(0), computed(name(line), 3)});
    rows.push_back({forms::label(name("number")), computed(name("i_number")), forms::label(name("inquiry")), date("inquiry"),
                    forms::check(name("split")).named(QStringLiteral("i_checkbox"))});
    rows.push_back({forms::row(QString(), std::move(groups)).span(5)});
    rows.push_back({forms::label(name("match1")), input("match1").span(2), input("match2").span(2)});
    rows.push_back({forms::label(name("inclusive")), input("inclusive"), computed(name("d_inclusive"), 3)});
    // The suffix keeps these boxes apart from those of guest_r: guest_g gives d_name2_g and
    // d_name3_g. show_guests cuts the same two characters to find them.
    for (const char* who : {"guest_g", "guest_i"}) {
        const QString s = name(who).right(2);   // "_g", "_i"
        rows.push_back({forms::label(name(who)), input(who), computed(QStringLiteral("d_name2") + s, 2), computed(QStringLiteral("d_name3") + s)});
    }
    for (const char* code : {"st_conf", "st_hqbed", "st_hqrtype"})
        rows.push_back(described(code));
    rows.push_back({forms::label(name("st_confd")), date("st_confd"), forms::label(name("expire")), date("expire")});
    forms::form_builder build(*this, nullptr, QStringLiteral("s_reser"));
    build.place(*box, forms::grid(std::move(rows)).column_stretch({0, 0, 1, 0, 1}).spacing(6, -1));
    build.place(*this, forms::stack({forms::widget(box)}));
    // Nothing here takes input; the texts stay as legible as on the form.
    QPalette pal = box->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
    box->setPalette(pal);
    // Runs after the rows are placed, as the walk can only reach controls that exist. The box
    // itself stays enabled, because its event filter waits for the click that closes the form.
    forms::walk_controls(box, [](forms::form_control& c) {
        c.widget()->setEnabled(false);
        return true;
    });
}

// Expects organisation, firm and reservation number as texts. Three texts that lead to no
// reservation give a null pointer; fewer arguments, or one of the three not a text, give an empty
// summary instead.
nelvform* m_reser::make(std::span<const xbase::value> args)
{
    auto* f = new m_reser;
    if (args.size() >= 3 && args[0].is_text() && args[1].is_text() && args[2].is_text()) {
        const QString orgfirm = framework::house_key(args[0].text(), args[1].text()).key();
        if (!f->show_reservation(orgfirm, args[2].text())) {
            delete f;
            return nullptr;
        }
    } else {
        // One step past the last record leaves the head off any row, which show_guests takes as no
        // reservation and answers with blank boxes.
        f->session().at(QStringLiteral("s_reser")).go_bottom();
        f->session().at(QStringLiteral("s_reser")).skip();   // on no reservation
    }
    f->start();
    f->refresh_form();
    // Qt hides a visible window when its flags change, so the form has to be shown after this
    // point.
    f->setWindowFlag(Qt::Dialog);
    return f;
}

void m_reser::swap_database(const QString& orgfirm) { work_in_house_folder(orgfirm); }

// The house's folder is set before the seek. An exception from splitting the key or from seeking
// counts as not found, but one from swap_database passes on to the caller.
bool m_reser::show_reservation(const QString& orgfirm, const QString& ident)
{
    swap_database(orgfirm);
    db::cursor& head = session().at(QStringLiteral("s_reser"));
    try {
        const framework::house_key house = framework::house_key::of_key(orgfirm);
        return head.seek_fields({house.org(), house.firm(), ident}, db::seek_mode::exact) && head.on_row();
    } catch (const std::exception&) {
        return false;
    }
}

void m_reser::refresh_form()
{
    nelvform::refresh_form();
    show_guests();
}

// One cursor, s_guest, serves all three guests in turn and is left where the last seek put it.
// Each guest's texts must therefore be taken before the next seek.
void m_reser::show_guests()
{
    db::session& s = session();
    db::cursor& head = s.at(QStringLiteral("s_reser"));
    db::cursor& firm = s.at(QStringLiteral("s_firm"));
    db::cursor& guests = s.at(QStringLiteral("s_guest"));
    const bool has_head = head.on_row();
    const auto set = [this](const char* name, const QString& v) {
        if (forms::form_control* c = forms::find_control(this, QString::fromLatin1(name)))
            c->set_value(xbase::value(v));
    };
    // Found false when the number is blank or not in the house's guest file.
    const auto seek_guest = [&](const char* field) {
        if (!has_head || !firm.on_row() || head.text(QString::fromLatin1(field)).trimmed().isEmpty())
            return false;
        // The guest file may belong to another house than the reservation, so its key comes from
        // orgc and firmc of the house's row.
        const framework::house_key guest_file = framework::house_key::of_row(firm, "orgc", "firmc");
        return guests.seek_fields({guest_file.org(), guest_file.firm(), head.get(QString::fromLatin1(field))}, db::seek_mode::exact)
               && guests.on_row();
    };
    const auto t = [&](const char* f) { return guests.text(QString::fromLatin1(f)).trimmed(); };
    // Here name1 goes first and name2 stands in when it is blank; guest_g and guest_i below show
    // name2 only. The outer trim covers a missing zip or city, which would leave a stray space.
    if (seek_guest("guest_r")) {
        set("d_name2", t("name1").isEmpty() ? t("name2") : t("name1"));
        set("d_name3", t("name3"));
        set("d_street", t("street"));
        set("d_zip_city", (t("zip") + u' ' + t("city")).trimmed());
        set("d_guestcode", nelv1.code_descript(QStringLiteral("guestcode"), xbase::value(guests.text(QStringLiteral("guestcode")))).trimmed());
    } else {
        for (const char* n : {"d_name2", "d_name3", "d_street", "d_zip_city", "d_guestcode"})
            set(n, QString());
    }
    for (const char* who : {"guest_g", "guest_i"}) {
        const QString s2 = QString::fromLatin1(who).right(2);
        // An unknown guest blanks both boxes, so no name from an earlier refresh remains.
        const bool found = seek_guest(who);
        set(qPrintable(QStringLiteral("d_name2") + s2), found ? t("name2") : QString());
        set(qPrintable(QStringLiteral("d_name3") + s2), found ? t("name3") : QString());
    }
    // counts blank when zero; the groups only while the persons are split
    const auto count = [&](const QString& field) {
        const long long n = has_head ? head.number(field).to_int() : 0;
        return n == 0 ? QString() : QString::number(n);
    };
    set("d_count", count(QStringLiteral("count")));
    set("i_number", count(QStringLiteral("number")));
    const bool split = has_head && head.logical(QStringLiteral("split"));
    for (int k = 1; k <= 6; ++k) {
        const QString n = QStringLiteral("n%1").arg(k);
        forms::form_control* c = forms::find_control(this, QStringLiteral("i_") + n);
        if (!c)
            continue;
        c->set_value(xbase::value(count(n)));
        // A box marked invisible stays hidden even when the persons are split.
        const auto* props = dynamic_cast<forms::input_props*>(c);
        const bool hidden_by_texts = props && props->invisible;
        c->widget()->setVisible(split && !hidden_by_texts);
        // The search takes the exact name, so n1 finds the label and not the box i_n1.
        for (QWidget* w : findChildren<QWidget*>(n))
            w->setVisible(split);
    }
    db::cursor& incl = s.at(QStringLiteral("s_incl"));
    set("d_inclusive", has_head && !head.text(QStringLiteral("inclusive")).trimmed().isEmpty() && incl.on_row()
                           ? incl.text(QStringLiteral("artd1")).trimmed()
                           : QString());
}

void m_reser::showEvent(QShowEvent* e)
{
    nelvform::showEvent(e);
    // A form hidden and shown again keeps its place. Without an owner it is centred: at 560 by 420
    // on a free area of 1920 by 1040 starting at 0,0 it moves to 959 - 279 = 680 and 519 - 209 =
    // 310.
    if (!placed_) {   // over the window it was opened from
        placed_ = true;
        if (forms::messages::default_owner())
            forms::messages::place_over(*this, nullptr);
        else if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
}


// Reacts to the release of the button, not the press, and knows the box by the object name given
// in build. Everything else goes on to the base form.
bool m_reser::eventFilter(QObject* watched, QEvent* e)
{
    // a click on the summary closes it
    if (e->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("M_reser1")) {
        close();
        return true;
    }
    return nelvform::eventFilter(watched, e);
}

}  // namespace reservation
