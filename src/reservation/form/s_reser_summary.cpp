/*
 * Builds a read-only popup that shows one reservation together with its guests, guest counts and
 * inclusive article. The constructor opens the tables, ties the firm and article rows to the
 * reservation row and lays out disabled controls. The static factory then places the reservation
 * cursor before it starts and refreshes the form, because a refresh reads whatever row that cursor
 * is on. Boxes bound to a reservation field are kept apart from computed ones, which are filled by
 * control name after the base refresh. Escape, Return, Enter or a mouse click closes the window.
 */
#include "reservation/form/s_reser_summary.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/form/page_header.h"

namespace reservation {

namespace {

bool on_row(const db::cursor& c) { return !c.eof() && !c.bof(); }


// Joins both fields untrimmed and without a separator, so any padding stays part of the key. The
// order, org before firm, matches the prefix make() builds.
QString key_of(const db::cursor& c) { return c.text(QStringLiteral("org")) + c.text(QStringLiteral("firm")); }

}  // namespace

m_reser::m_reser(QWidget* parent) : nelvform(QStringLiteral("m_reser"), parent)
{
    lorgfirm = false;
    modal = true;
    db::cursor& head = open_table(QStringLiteral("s_reser"), {}, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_guest"), {}, QStringLiteral("lkey"));
    db::cursor& firm = open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
    // The article table is opened under the alias s_incl, and show_guests() has to look it up by
    // that alias.
    db::cursor& incl = open_table(QStringLiteral("s_article"), QStringLiteral("s_incl"), QStringLiteral("st_incl"));
    // The relations make the firm and article rows follow the reservation row, which is why
    // show_guests() reads both without a seek of its own.
    head.set_relation(firm, [](const db::cursor& r) { return xbase::value(key_of(r)); });
    head.set_relation(incl, [](const db::cursor& r) { return xbase::value(key_of(r) + r.text(QStringLiteral("inclusive"))); });
    session().select(head);
    build();
    set_designed_size(560, 420);
}

void m_reser::build()
{
    auto* outer = new QVBoxLayout(this);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("M_reser1"));
    box->installEventFilter(this);
    outer->addWidget(box);
    auto* g = new QGridLayout(box);
    g->setHorizontalSpacing(6);
    const QString H = QStringLiteral("s_reser.");
    auto prompt = [&](const char* name, int row, int col) { g->addWidget(new nelvprompt(QString::fromLatin1(name), box), row, col); };
    // Names the box "i_" plus the field and binds it to that field of s_reser: "nights" gives
    // i_nights on s_reser.nights.
    auto text = [&](const char* name, int row, int col, int span = 1) {
        auto* t = new nelvtextbox(QStringLiteral("i_") + QString::fromLatin1(name), box, H + QString::fromLatin1(name));
        g->addWidget(t, row, col, 1, span);
        return t;
    };
    auto date = [&](const char* name, int row, int col) {
        nelvtextbox* t = text(name, row, col);
        t->date_only = true;
        t->calendar_enabled = false;
    };
    // Takes the control name as it stands and binds no field. The value arrives from
    // show_guests(), which finds the control by this name, so a rename must be made in both
    // places.
    auto computed = [&](const char* name, int row, int col, int span = 1) {
        g->addWidget(new shown(QString::fromLatin1(name), box), row, col, 1, span);
    };
    auto described = [&](const char* name, int row) {
        prompt(name, row, 0);
        text(name, row, 1);
        g->addWidget(new nelvdescript(QStringLiteral("d_") + QString::fromLatin1(name), box), row, 2, 1, 3);
    };
    int r = 0;
    prompt("reg", r, 0);
    text("reg", r, 1);
    computed("d_count", r, 2);
    ++r;
    described("regcode", r++);
    prompt("arrival", r, 0);
    date("arrival", r, 1);
    prompt("departure", r, 2);
    date("departure", r, 3);
    text("nights", r, 4);
    ++r;
    prompt("guest_r", r, 0);
    text("guest_r", r, 1);
    computed("d_name2", r, 2, 3);
    ++r;
    computed("d_name3", r, 2, 3);
    ++r;
    computed("d_street", r, 2, 3);
    ++r;
    computed("d_zip_city", r, 2, 3);
    ++r;
    computed("d_guestcode", r, 2, 3);
    ++r;
    prompt("number", r, 0);
    computed("i_number", r, 1);
    prompt("inquiry", r, 2);
    date("inquiry", r, 3);
    g->addWidget(new nelvcheckbox(QStringLiteral("i_checkbox"), box, H + QStringLiteral("split")), r, 4);
    ++r;
    {
        auto* groups = new QHBoxLayout;
        // The prompt is named n1 to n6 and its value i_n1 to i_n6; show_guests() uses both names
        // to fill and hide each pair.
        for (int k = 1; k <= 6; ++k) {
            const QString n = QStringLiteral("n%1").arg(k);
            groups->addWidget(new nelvprompt(n, box));
            groups->addWidget(new shown(QStringLiteral("i_") + n, box));
        }
        g->addLayout(groups, r++, 0, 1, 5);
    }
    prompt("match1", r, 0);
    text("match1", r, 1, 2);
    text("match2", r, 3, 2);
    ++r;
    prompt("inclusive", r, 0);
    text("inclusive", r, 1);
    computed("d_inclusive", r, 2, 3);
    ++r;
    for (const char* who : {"guest_g", "guest_i"}) {
        prompt(who, r, 0);
        text(who, r, 1);
        const QString s = QString::fromLatin1(who).right(2);   // "_g", "_i"
        g->addWidget(new shown(QStringLiteral("d_name2") + s, box), r, 2, 1, 2);
        g->addWidget(new shown(QStringLiteral("d_name3") + s, box), r, 4);
        ++r;
    }
    described("st_conf", r++);
    described("st_hqbed", r++);
    described("st_hqrtype", r++);
    prompt("st_confd", r, 0);
    date("st_confd", r, 1);
    prompt("expire", r, 2);
    date("expire", r, 3);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 1);
    // Nothing here takes input; the texts stay as legible as on the form.
    QPalette pal = box->palette();
    // Copies the active text colours into the disabled group, since the controls are disabled just
    // below and would otherwise be drawn greyed.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
    box->setPalette(pal);
    // Has to come after the layout is complete, so that the walk reaches every control placed in
    // the box.
    forms::walk_controls(box, [](forms::form_control& c) {
        c.widget()->setEnabled(false);
        return true;
    });
}

// Returns nullptr when three texts are given but no such reservation is found. With fewer
// arguments, or a non-text among the first three, the form opens empty. It is created without a
// parent, so no parent widget will delete it.
nelvform* m_reser::make(std::span<const xbase::value> args)
{
    auto* f = new m_reser;
    if (args.size() >= 3 && args[0].is_text() && args[1].is_text() && args[2].is_text()) {
        // Each part is forced to exactly three characters: "A" and "12" become "A  12 ", while
        // "ABCD" is cut to "ABC". With the ident padded to 17 the seek key has fixed positions.
        const QString orgfirm = xbase::padr(args[0].text(), 3).left(3) + xbase::padr(args[1].text(), 3).left(3);
        if (!f->show_reservation(orgfirm, xbase::padr(args[2].text(), 17))) {
            delete f;
            return nullptr;
        }
    } else {
        // Skipping past the last record leaves the cursor at end of file, so on_row() is false and
        // show_guests() blanks the computed fields.
        f->session().at(QStringLiteral("s_reser")).go_bottom();
        f->session().at(QStringLiteral("s_reser")).skip();   // on no reservation
    }
    f->start();
    f->refresh_form();
    f->setWindowFlag(Qt::Dialog);
    return f;
}

void m_reser::swap_database(const QString& orgfirm) { work_in_house_folder(orgfirm); }

bool m_reser::show_reservation(const QString& orgfirm, const QString& ident)
{
    // Comes before the seek, so the search runs after the switch for this org and firm.
    swap_database(orgfirm);
    db::cursor& head = session().at(QStringLiteral("s_reser"));
    try {
        // An exception thrown by the seek is reported as not found, just like a missing key.
        return head.seek(orgfirm + ident, db::seek_mode::exact) && on_row(head);
    } catch (const std::exception&) {
        return false;
    }
}

void m_reser::refresh_form()
{
    // The base refresh goes first, so the texts and visibility set by show_guests() have the last
    // word.
    nelvform::refresh_form();
    show_guests();
}

// The guest lookups share one s_guest cursor, and each seek moves it. A guest's texts must
// therefore be read before the next seek_guest() call.
void m_reser::show_guests()
{
    db::session& s = session();
    db::cursor& head = s.at(QStringLiteral("s_reser"));
    db::cursor& firm = s.at(QStringLiteral("s_firm"));
    db::cursor& guests = s.at(QStringLiteral("s_guest"));
    const bool has_head = on_row(head);
    const auto set = [this](const char* name, const QString& v) {
        if (forms::form_control* c = forms::find_control(this, QString::fromLatin1(name)))
            c->set_value(xbase::value(v));
    };
    // Found false when the number is blank or not in the house's guest file.
    const auto seek_guest = [&](const char* field) {
        // Trimming serves only the blank test; the seek below uses the number with its padding.
        // The key prefix is the firm row's orgc and firmc, not the reservation's own org and firm,
        // so a firm row is required.
        if (!has_head || !on_row(firm) || head.text(QString::fromLatin1(field)).trimmed().isEmpty())
            return false;
        return guests.seek(firm.text(QStringLiteral("orgc")) + firm.text(QStringLiteral("firmc")) + head.text(QString::fromLatin1(field)),
                           db::seek_mode::exact)
               && on_row(guests);
    };
    const auto t = [&](const char* f) { return guests.text(QString::fromLatin1(f)).trimmed(); };
    // For this guest name2 stands in when name1 is blank. The joined zip and city are trimmed
    // again, so a missing zip leaves no leading space.
    if (seek_guest("guest_r")) {
        set("d_name2", t("name1").isEmpty() ? t("name2") : t("name1"));
        set("d_name3", t("name3"));
        set("d_street", t("street"));
        set("d_zip_city", (t("zip") + u' ' + t("city")).trimmed());
        set("d_guestcode", nelv1.code_descript(QStringLiteral("guestcode"), xbase::value(guests.text(QStringLiteral("guestcode")))).trimmed());
    } else {
        // Clears the texts explicitly, otherwise a refresh on another reservation would keep
        // showing the previous guest.
        for (const char* n : {"d_name2", "d_name3", "d_street", "d_zip_city", "d_guestcode"})
            set(n, QString());
    }
    for (const char* who : {"guest_g", "guest_i"}) {
        const QString s2 = QString::fromLatin1(who).right(2);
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
        // A value box marked invisible stays hidden even when the persons are split. A control
        // without input_props counts as not hidden.
        const auto* props = dynamic_cast<forms::input_props*>(c);
        const bool hidden_by_texts = props && props->invisible;
        c->widget()->setVisible(split && !hidden_by_texts);
        // The exact name finds n1 but not i_n1; what it finds follows the split flag alone.
        for (QWidget* w : findChildren<QWidget*>(n))
            w->setVisible(split);
    }
    db::cursor& incl = s.at(QStringLiteral("s_incl"));
    set("d_inclusive", has_head && !head.text(QStringLiteral("inclusive")).trimmed().isEmpty() && on_row(incl)
                           ? incl.text(QStringLiteral("artd1")).trimmed()
                           : QString());
}

void m_reser::showEvent(QShowEvent* e)
{
    nelvform::showEvent(e);
    // Show events recur whenever the window is shown again; the flag limits placement to the
    // first, so a later position is kept.
    if (!placed_) {   // over the window it was opened from
        placed_ = true;
        // Without an owner the form is centred on the primary screen: with 1920 x 1040 available
        // at the origin and a 560 x 420 form, (959,519) minus (279,209) gives (680,310).
        if (forms::messages::default_owner())
            forms::messages::place_over(*this, nullptr);
        else if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

void m_reser::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        close();
        return;
    }
    nelvform::keyPressEvent(e);
}

// Acts on the release of any mouse button and consumes it. The object name is compared because the
// base class may also have this filter watching other objects; their events go on to the base.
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
