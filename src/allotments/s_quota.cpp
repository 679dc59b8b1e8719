#include "allotments/s_quota.h"

#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>

#include "allotments/m_float.h"
#include "allotments/quota_days.h"
#include "allotments/s_quota_mover.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace allotments {

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const QString k_head = s("s_quota");

bool on_row(const db::cursor& c) { return !c.eof() && !c.bof(); }

constexpr int most_nights = 1500;

}  // namespace

s_quota::s_quota(QWidget* parent)
    : nelvform(s("s_quota"), parent), build(*this, *(pages = new nelvpageframe(this)), k_head), store(session())
{
    open_table(s("s_firm"), s("s_firm"), s("lkey"));
    open_table(k_head, k_head, s("reg"));
    open_table(s("s_guest"), s("s_guest"), s("lkey"));
    open_table(s("s_room"), s("s_room"), s("lkey"));
    store.open();
    session().select(k_head);

    using namespace forms;
    build.page(s("Page1"), stack({widget([this](QWidget* list) -> QWidget* {
                   return grid = new nelvgrid(s("NelvGrid1"), k_head, list);
               })}));
    build.set_grid(grid);
    bar = new nelvbtns(*this);
    bar->alias = k_head;
    bar->childalias[0] = s("s_reser_d1");
    bar->childalias[9] = s("s_quota_d");
    build.add_column(s("reg"), s("reg"));
    build.add_column(s("match1"), s("match1"));
    build.add_column(s("guest_r"), s("guest_r"));
    build.add_column(s("arrival"), s("arrival")).ctod = true;
    build.add_column(s("departure"), s("depart")).ctod = true;
    build.add_column(s("descript"));
    build.add_stamp_columns();

    build.page(s("Page2"), stack({check(s("freebeds")),
                                  widget([this](QWidget* p) -> QWidget* { return days = new quota_days(*this, store, p); })}));

    build.page(s("Page3"),
               column({keys({s("org"), s("firm")}), text(s("reg")).width(120), text(s("descript")), text(s("match1")),
                       text(s("guest_r")).width(120).valid([this] { align_holder(); }), picker(s("regcode")).valid([this] { type_chosen(); }),
                       text(s("arrival")).width(120).valid([this] { period_changed(s("arrival")); }),
                       text(s("departure")).width(120).valid([this] { period_changed(s("departure")); }),
                       count(s("nights")).top(most_nights).width(90).valid([this] { period_changed(s("nights")); }),
                       count(s("qdays")).top(999).width(90), count(s("qhours")).top(23).width(90), stamps()}));

    // the sub-quotas: name, bed link (operator, factor), room-type link (type, operator, factor)
    std::vector<std::vector<page_item>> lines;
    lines.push_back({label(s("slot")), label(s("qnam")), label(s("qnbo")), label(s("qnb")), label(s("qrtype")),
                     label(s("qrto")), label(s("qrt")), stretch()});
    // slots 12-17 only with the extended sub-quotas; the grid carries them all the same
    const int shown_slots = framework::g().inst.g_rtexweb ? engines::allotment_store::slot_count : 12;
    for (int k = 0; k < shown_slots; ++k) {
        const QString n = QString::number(k);
        lines.push_back({label(s("slot") + n), text(s("qnam_") + n).width(160), text(s("qnbo") + n).width(30),
                         text(s("qnb") + n).width(60), text(s("qrtype") + n).width(30), text(s("qrto") + n).width(30),
                         text(s("qrt") + n).width(60), stretch()});
    }
    build.page(s("Page4"), stack({forms::grid(std::move(lines)).column_stretch({0, 0, 0, 0, 0, 0, 0, 1}),
                                  column({text(s("lastupdate")).width(160)})}));
    build.page(s("Page5"), stack({forms::row(s("roomsleft"), {label(s("roomsright"))}),
                                  widget([this](QWidget* p) -> QWidget* { return rooms = new s_quota_mover(*this, p); })}));
    build.place(*this, stack({fill(pages), widget(bar)}));

    bar->hooks.uniquekeybefore = [this] {
        db::cursor& h = *cursor(k_head);
        h.replace(s("ident"), engines::allotment_store::draw_ident(os::clock::now(), QRandomGenerator::global()->generateDouble()));
    };
    bar->hooks.addchildbefore = [this](const QString&) {
        show_days();
        show_rooms();
    };
    bar->hooks.checkall = [this] { check_number(); };
    bar->hooks.children = [this] {
        // the chosen rooms, in the order chosen
        if (rooms)
            cursor(k_head)->replace(s("qrooms0"), xbase::value::memo(rooms->chosen()));
        store.derive(framework::g().user.g_user);
    };
    bar->hooks.afterupdaterows = [this](const QString& what) {
        if (what == u"U")
            store.saved();
    };
    bar->hooks.delete_rows = [this] { store.prepare_remove(framework::g().user.g_user); };
    bar->hooks.navrefreshadd = [this] {
        if (!bar->editmode()) {
            show_days();
            show_rooms();
        }
    };
    bar->hooks.buttonrefresh = [this] {
        if (QPushButton* b1 = bar->button(s("cmd1")))
            b1->setEnabled(forms::form_registry::has(s("m_float")));
        if (days)
            days->set_editable(bar->editmode());
    };
    connect(bar->button(s("cmd1")), &QPushButton::clicked, this, &s_quota::run_floats);
    set_designed_size(820, 560);
}

void s_quota::init()
{
    nelvform::init();
    show_days();
    show_rooms();
}

void s_quota::refresh_form()
{
    nelvform::refresh_form();
    if (days && bar)
        days->set_editable(bar->editmode());
}

void s_quota::show_rooms()
{
    if (!rooms)
        return;
    db::cursor& h = *cursor(k_head);
    rooms->fill(on_row(h) ? h.get(s("qrooms0")).text() : QString());
}

void s_quota::show_days()
{
    if (!days)
        return;
    db::cursor& h = *cursor(k_head);
    if (on_row(h))
        store.load_grid();
    else
        store.grid().revert_all();
    days->refill();
}

// The period's three fields agree: a changed arrival or number of nights moves the
// departure, a changed departure the number of nights; the grid then shows the new nights.
void s_quota::period_changed(const QString& field)
{
    db::cursor& h = *cursor(k_head);
    const xbase::date arrival = h.day(s("arrival"));
    if (arrival.empty())
        return;
    long long nights = h.number(s("nights")).to_int();
    if (field == u"departure") {
        const xbase::date departure = h.day(s("departure"));
        nights = departure.empty() ? 0 : std::clamp<long long>(departure - arrival, 0, most_nights);
        h.replace(s("nights"), xbase::decimal(nights));
    }
    nights = std::clamp<long long>(nights, 0, most_nights);
    h.replace(s("departure"), arrival.add_days(nights));
    store.fit_grid();
    days->refill();
    refresh_form();
}

// Guest numbers are held right-aligned, as the day rows and the counts compare them.
void s_quota::align_holder()
{
    db::cursor& h = *cursor(k_head);
    const QString typed = xbase::alltrim(h.get(s("guest_r")).text());
    h.replace(s("guest_r"), xbase::padl(typed, 10));
    refresh_form();
}

// A reservation type sets whether the allotment counts as allotment or booking and whether
// it is held as placeholder rows.
void s_quota::type_chosen()
{
    db::cursor& h = *cursor(k_head);
    const xbase::value code = h.get(s("regcode"));
    const bool found = !xbase::alltrim(code.text()).isEmpty() && nelv1.code(s("regcode"), code);
    const auto f = engines::allotment_store::flags_of(found ? nelv1.control() : QString(), found);
    h.replace(s("quota"), f.quota);
    h.replace(s("store"), f.store);
    h.replace(s("regcode_o"), f.regcode_o);
}

// A number another allotment of the house carries is refused, by the rule "reg2" when the
// check table has one, else by the form's own message.
void s_quota::check_number()
{
    if (!store.duplicate_number())
        return;
    const QString before = nelv1.errorm;
    if (nelv1.readcheck(s("reg2")))
        nelv1.check(s("reg2"), xbase::value(s("Y")));
    if (nelv1.errorm == before)
        nelv1.add_finding(s("reg"), nelv1.readlabel(s("FC"), s("msgreg2")) ? xbase::rtrim(nelv1.c_label().text(s("errorm")))
                                                                         : s("*** msgreg2"));
}

void s_quota::run_floats()
{
    if (!forms::form_registry::has(s("m_float")))
        return;
    const xbase::value args[] = {xbase::value(corg), xbase::value(cfirm)};
    // a modal window that shows its progress; the form goes on once the run is over
    QPointer<nelvform> run = forms::form_registry::make(s("m_float"), args);
    if (run)
        run->show_form();
    if (auto* window = qobject_cast<m_float*>(run.data())) {
        window->run();
        window->close();
    }
    if (run)
        run->deleteLater();
    if (!bar->editmode()) {
        store.days().refresh();
        store.holds().refresh();
        show_days();
    }
}

}  // namespace allotments
