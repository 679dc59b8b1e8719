/*
 * Builds the page and keeps the calendar, the event editor and the output buttons in step on the
 * shared s_attrevent cursor, with the path row of s_reser_p deciding whose events they show.
 * Control runs through callbacks: the calendar's valid hands the path to the editor and refreshes
 * it, the editor's before_valid refreshes the calendar, and the header's refreshed leads to
 * refresh_page. The editor's context has to be set before the editor is refreshed, and the buttons
 * come last because they read whichever event is then current. Package choice and voucher codes go
 * through attract_events on the same cursors, and printing leaves the event cursor on the record
 * it started from.
 */
#include "reservation/form/attraction_page.h"

#include <QApplication>
#include <QLabel>

#include "desk_api/widgets/a_attrcal.h"
#include "desk_api/widgets/attrcal_parts.h"
#include "desk_api/widgets/calendar_report.h"
#include "desk_api/widgets/m_attrpack.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/shortcut_menu.h"
#include <QCursor>
#include "desk_api/widgets/s_attrevent_edit.h"
#include "engines/attractions/attract_events.h"
#include "engines/reservation/f_hq.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/output_menu.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/record_fields.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "reservation/form/page_header.h"
#include "reservation/form/s_reser.h"

namespace reservation {

namespace {

// The key fields the path's events (type R) begin with in the calendar's order. Without a
// path (a house without reservations yet) those of no house's events: the calendar stays
// empty.
std::vector<xbase::value> path_fields(db::session& s)
{
    const db::cursor& p = s.at(QStringLiteral("s_reser_p"));
    if (!p.on_row())
        return {QString(), QString(), QStringLiteral("R")};
    // Ident and position together pick one path of one reservation; without the position, the
    // events of its other paths would fall into the same range.
    return {p.get(QStringLiteral("org")), p.get(QStringLiteral("firm")), QStringLiteral("R"), p.get(QStringLiteral("ident")),
            p.get(QStringLiteral("position"))};
}

}  // namespace

attraction_page::attraction_page(nelvform& form, QWidget* host) : forms::form_page(form, host, QString::fromLatin1(page_class))
{
    db::session& s = form.session();
    // The package table is opened and ordered only when the session does not have it yet, so a
    // cursor that is already open keeps its order and row.
    if (!s.find(QStringLiteral("s_attrpack")))
        s.open(QStringLiteral("s_attrpack"), QStringLiteral("s_attrpack")).set_order(QStringLiteral("lkey"));
    A_attrcal1 = new attractions::a_attrcal(form, QStringLiteral("A_attrcal1"), this);
    A_attrcal1->eventorder = QStringLiteral("reser");
    A_attrcal1->infosource = QStringLiteral("s_attrpack");
    // The calendar gets a function instead of values, so a later move of s_reser_p is followed
    // without wiring the calendar again.
    A_attrcal1->parentfields = [this] { return path_fields(form_.session()); };
    A_attrcal1->host_editing = [this] { return editing(); };
    S_attrevent_edit1 = new attractions::s_attrevent_edit(form, QStringLiteral("S_attrevent_edit1"), false, this, true);
    S_attrevent_edit1->host_editing = [this] { return editing(); };
    // The context goes in before the editor's refresh, which would otherwise run with the fields
    // of the path set before.
    A_attrcal1->valid = [this] {
        set_editor_context();
        S_attrevent_edit1->refresh();
        refresh_buttons();
    };
    A_attrcal1->released = [this] { refresh_buttons(); };
    // the package picker's paste: the path's events of the package first removed, then one
    // event per chosen template
    A_attrcal1->insertevent = [this](std::vector<xbase::value>& row) {
        // The store is a temporary built for each call over the session's cursors, so it keeps
        // nothing between two inserts and takes the path as it stands at that moment.
        db::session& s = form_.session();
        engines::attractions::attract_events(s, s.at(QStringLiteral("s_attrevent")), s.at(QStringLiteral("s_attract"))).insertevent(row, path());
    };
    A_attrcal1->removepackage = [this](const QString& pack) {
        db::session& s = form_.session();
        engines::attractions::attract_events(s, s.at(QStringLiteral("s_attrevent")), s.at(QStringLiteral("s_attract"))).removepackage(path(), pack);
    };
    // This is the way back: a change made in the editor shows in the calendar. It refreshes the
    // calendar directly and does not call refresh_page, which would refresh the editor in the
    // middle of its own validation.
    S_attrevent_edit1->before_valid = [this] {
        set_editor_context();
        A_attrcal1->refresh();
    };
    using namespace forms;
    // The header has to exist before the layout below, which places its line on top.
    header = std::make_unique<page_header>(form, true);
    // the page follows every refresh of the form: another reservation or path, the edit mode
    header->refreshed = [this] { refresh_page(); };
    // A prompt's caption comes from the label table; when the row is missing there, the row's own
    // name is shown, so the prompt is not left blank.
    const auto prompt = [this, &form](QLabel*& out, const char* row) {
        out = new QLabel(form.nelv1.readlabel(QStringLiteral("LA"), QString::fromLatin1(row)) ? form.nelv1.label().trimmed() : QString::fromLatin1(row), this);
        out->setObjectName(QString::fromLatin1(row));
        return widget(out);
    };
    // the state icons only show: clicks and drops on them do nothing
    const auto icon = [this](QLabel*& out, const char* name) {
        out = new QLabel(this);
        out->setObjectName(QString::fromLatin1(name));
        out->setPixmap(attractions::state_icon(QString::fromLatin1(name)));
        out->setAttribute(Qt::WA_TransparentForMouseEvents);
        return widget(out);
    };
    // These three prompts stay local because nothing changes them later; the order and voucher
    // prompts are members, since refresh_buttons shows and hides them.
    QLabel *schedule = nullptr, *directions = nullptr, *itinerary = nullptr;
    page_builder(form).place(
        *this, stack({header->line(), columns(fill(A_attrcal1).stretch(3), widget(S_attrevent_edit1)),
                      row(QString(), {make<nelvcmdbutton>(QStringLiteral("i_cmdPack")).into(i_cmdPack), prompt(schedule, "schedule"),
                                      make<nelvcmdbutton>(QStringLiteral("cmdpvsch")).into(cmdpv), make<nelvcmdbutton>(QStringLiteral("cmdprsch")).into(cmdpr),
                                      prompt(directions, "directions"), make<nelvcmdbutton>(QStringLiteral("cmdpvdir")).into(cmdpvdir),
                                      make<nelvcmdbutton>(QStringLiteral("cmdprdir")).into(cmdprdir), prompt(itinerary, "itinerary"),
                                      make<nelvcmdbutton>(QStringLiteral("cmdpvit")).into(cmdpvit),
                                      make<nelvcmdbutton>(QStringLiteral("cmdprit")).into(cmdprit), stretch()}),
                      row(QString(), {prompt(order, "order"), make<nelvcmdbutton>(QStringLiteral("cmdpvord")).into(cmdpvord),
                                      make<nelvcmdbutton>(QStringLiteral("cmdprord")).into(cmdprord), icon(imgord, "imgord"),
                                      icon(imgordnew, "imgordnew"), icon(imgordupd, "imgordupd"), space(16), prompt(voucher, "voucher"),
                                      make<nelvcmdbutton>(QStringLiteral("cmdpvvou")).into(cmdpvvou),
                                      make<nelvcmdbutton>(QStringLiteral("cmdprvou")).into(cmdprvou), icon(imgvou, "imgvou"),
                                      icon(imgvounew, "imgvounew"), icon(imgvouupd, "imgvouupd"), stretch()})}));
    // a picker still open goes when the package button loses the focus to another control of
    // the reservation form
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A null now means that the focus left the application, and the picker then stays.
        // isAncestorOf looks within one window only, so moving the focus into a picker window of
        // its own does not close it either. attrpackselectform is a QPointer and reads as null
        // once the picker is gone.
        if (old == i_cmdPack && now && now != i_cmdPack && form_.isAncestorOf(now) && attrpackselectform)
            attrpackselectform->close();
    });
    // a page made after the form's start reads its buttons' texts itself
    for (nelvcmdbutton* b : {i_cmdPack, cmdpv, cmdpr, cmdpvdir, cmdprdir, cmdpvit, cmdprit, cmdpvord, cmdprord, cmdpvvou, cmdprvou})
        b->init_texts(form.nelv1);
    // The output mode is asked for at the click and not when the page is built, so a setting
    // changed in between takes effect.
    const auto mode = [] { return attractions::output_mode(); };
    // the schedule: the calendar as it shows; "E" and "A" go to the export dialog
    connect(cmdpv, &QPushButton::clicked, this, [this] { attractions::print_calendar(form_, *A_attrcal1, QStringLiteral("V"), form_.windowTitle()); });
    connect(cmdpr, &QPushButton::clicked, this, [this, mode] { attractions::print_calendar(form_, *A_attrcal1, mode(), form_.windowTitle()); });
    // directions ("v03", the events current) and itinerary ("v02", the house current); without
    // their layout nothing happens; their print button prints, by the printer setting
    auto letter = [this](const char* name, const QString& mode) {
        // The layout is looked up at each click. The lambda is copied into the four connections
        // below and captures only the page, so it outlives the constructor.
        const QString file = attractions::program_layout(QStringLiteral("letters"), QString::fromLatin1(name));
        if (!file.isEmpty())
            attractions::run_layout(form_, file, mode, form_.windowTitle(), QStringLiteral("s_reser"));
    };
    // Only the exact setting "N" gives "N"; any other value, an empty one included, gives "Y".
    const auto printer = [] { return framework::g().inst.g_printer == u"N" ? QStringLiteral("N") : QStringLiteral("Y"); };
    connect(cmdpvdir, &QPushButton::clicked, this, [letter] { letter("v03", QStringLiteral("V")); });
    connect(cmdprdir, &QPushButton::clicked, this, [letter, printer] { letter("v03", printer()); });
    connect(cmdpvit, &QPushButton::clicked, this, [letter] { letter("v02", QStringLiteral("V")); });
    connect(cmdprit, &QPushButton::clicked, this, [letter, printer] { letter("v02", printer()); });
    connect(cmdpvord, &QPushButton::clicked, this, [this] { attractions::print_order_letter(form_, QStringLiteral("V")); });
    connect(cmdprord, &QPushButton::clicked, this, [this, mode] { attractions::print_order_letter(form_, mode()); });
    // the schedule and the order: the output menu on a right click
    output_menu::on_right_click(*cmdpr, form_.nelv1, [this](const QString& m) {
        attractions::print_calendar(form_, *A_attrcal1, m, form_.windowTitle());
    });
    output_menu::on_right_click(*cmdprord, form_.nelv1, [this](const QString& m) { attractions::print_order_letter(form_, m); });
    connect(i_cmdPack, &QPushButton::clicked, this, [this] { choose_package(); });
    connect(cmdpvvou, &QPushButton::clicked, this, [this] { print_voucher(QStringLiteral("V")); });
    connect(cmdprvou, &QPushButton::clicked, this, [this, mode] { print_voucher(mode()); });
}

attraction_page::~attraction_page() = default;

bool attraction_page::editing() const
{
    // A form whose bar is missing or of another class counts as not editing, which leaves the page
    // read-only.
    auto* bar = qobject_cast<nelvbtns*>(form_.bar_widget());
    return bar && bar->editmode();
}

engines::attractions::attract_events::path_info attraction_page::path() const
{
    const db::cursor& p = form_.session().at(QStringLiteral("s_reser_p"));
    // The house, ident, position, arrival and nights are read in one go from the path row;
    // choose_package takes them once and works on with that result while its menu and picker open.
    return {p.text(QStringLiteral("org")), p.text(QStringLiteral("firm")), p.text(QStringLiteral("ident")),
            int(p.number(QStringLiteral("position")).to_int()), p.day(QStringLiteral("arrival")), int(p.number(QStringLiteral("nights")).to_int())};
}

// Finds the packages on offer for the path, settles on one, warns when it already has events, and
// opens the picker that fills the calendar through insertevent and removepackage. Null comes back
// outside an edit, when nothing is on offer, and when the menu is left without a choice.
attractions::m_attrpack* attraction_page::choose_package()
{
    if (!editing())
        return nullptr;
    db::session& s = form_.session();
    const auto info = path();
    const auto offer = engines::attractions::attract_events(s, s.at(QStringLiteral("s_attrevent")), s.at(QStringLiteral("s_attract"))).offered(info);
    if (offer.empty()) {
        m_errormsg::show_messages((form_.nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("errnopack")) ? form_.nelv1.label()
                                                                                                          : QStringLiteral("Missing Package Error")) +
                                      QStringLiteral("\r\n"),
                                  true, form_.objectName());
        return nullptr;
    }
    // A single package is taken without asking. With three on offer chosen starts at -1 and the
    // menu decides: its second entry has id 2 and sets chosen to 1, the index into offer.
    int chosen = offer.size() == 1 ? 0 : -1;
    if (chosen < 0) {
        forms::shortcut_menu menu(form_.nelv1);
        for (size_t i = 0; i < offer.size(); ++i) {
            menu.add(int(i) + 1, offer[i].descript);
            // The mark shows which packages already have events on this path.
            menu.mark(int(i) + 1, offer[i].events > 0);
            // The entry's index is captured by value, as the loop goes on, while chosen is
            // captured by reference. That holds because the menu is a local and chosen is read
            // straight after show.
            menu.on_choose(int(i) + 1, [&chosen, i] { chosen = int(i); });
        }
        menu.show(QCursor::pos());
        if (chosen < 0)
            return nullptr;
    }
    const auto& pack = offer[size_t(chosen)];
    // This is a notice and not a question: the picker opens afterwards in either case, and it is
    // told through its third argument that events exist.
    if (pack.events > 0)
        forms::messages::tell(form_.nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("attrover")) ? form_.nelv1.label() : QString(),
                              form_.nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("attrover")) ? form_.nelv1.c_label().get(QStringLiteral("errorm")).text().trimmed()
                                                                                                      : QStringLiteral("Events will be overwritten!"),
                              forms::notice_icon::information, this);
    // One picker at most is kept. A picker that was closed has deleted itself, which sets the
    // QPointer to null, and deleting null does nothing.
    delete attrpackselectform.data();
    // The picker is addressed by the house key followed by the package code, and it works on this
    // page's calendar.
    auto* picker = new attractions::m_attrpack(framework::house_key(info.org, info.firm).key() + pack.pack, *A_attrcal1, pack.events > 0, info.nights);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->start();
    picker->show();
    attrpackselectform = picker;
    return picker;
}

void attraction_page::set_editor_context()
{
    const db::cursor& p = form_.session().at(QStringLiteral("s_reser_p"));
    attractions::s_attrevent_edit& e = *S_attrevent_edit1;
    // The type and the blank package, padded to its field width, hold with and without a path, so
    // they are set ahead of the row test.
    e.atype = QStringLiteral("R");
    e.apack = form_.session().padded(QStringLiteral("s_attrevent"), QStringLiteral("pack"), {});
    if (!p.on_row()) {  // no path yet: the editor belongs to none
        // Each path field is reset, since the editor would otherwise keep the values of the path
        // shown before.
        e.aorg = e.afirm = e.aident = QString();
        e.aposition = e.anumberat = e.anights = 0;
        e.aarrival = os::clock::today();
        return;
    }
    using ed = attractions::s_attrevent_edit;
    // The table is static because it holds only field names and member pointers, nothing of a
    // particular page, so it is built once and shared.
    static const db::record_fields<ed> path_fields{{"org", &ed::aorg}, {"firm", &ed::afirm}, {"ident", &ed::aident},
                                                   {"position", &ed::aposition}, {"arrival", &ed::aarrival},
                                                   {"number", &ed::anumberat}, {"nights", &ed::anights}};
    path_fields.read(p, e);
}

void attraction_page::refresh_page()
{
    // The meal events are brought up to date before the calendar reads them further down. With
    // another form class, or outside an edit, this step is left out.
    if (auto* r = dynamic_cast<s_reser*>(&form_); r && editing())
        r->hq().attrboard();
    const db::cursor& p = form_.session().at(QStringLiteral("s_reser_p"));
    A_attrcal1->arrival = p.on_row() ? p.day(QStringLiteral("arrival")) : os::clock::today();
    // Nights plus one gives the days including the departure day: 7 nights make 8 days, and 45
    // nights make 46, which is cut to 31. The limit is applied before the value is narrowed to
    // int.
    A_attrcal1->nights = p.on_row() ? int(std::min<long long>(p.number(QStringLiteral("nights")).to_int() + 1, 31)) : 0;
    const db::cursor& head = form_.session().at(QStringLiteral("s_reser"));
    A_attrcal1->reportheader = head.on_row() ? head.text(QStringLiteral("reg")).trimmed() : QString();
    A_attrcal1->refresh();
    set_editor_context();
    S_attrevent_edit1->refresh();
    header->refresh();
    // The buttons come last because the refreshes above may have changed which event is current.
    refresh_buttons();
}

// Two flags of the event's attraction, voucher and order, decide which buttons show; the codes on
// the event then decide which one of three icons stands beside each pair.
void attraction_page::refresh_buttons()
{
    db::cursor& e = form_.session().at(QStringLiteral("s_attrevent"));
    bool voucher = false, order = false;
    // find is used because the attraction table may not be open; then, or without a current event,
    // both flags stay false and the buttons and icons are hidden.
    if (db::cursor* a = form_.session().find(QStringLiteral("s_attract")); a && e.on_row()) {
        db::order_guard keep(*a);
        a->set_order(QStringLiteral("lkey"));
        // The seek needs lkey order and the whole key of house and attraction. An event whose
        // attraction is not found is treated as giving neither voucher nor order.
        if (a->seek_fields({e.get(QStringLiteral("org")), e.get(QStringLiteral("firm")), e.get(QStringLiteral("attract"))}, db::seek_mode::exact)) {
            voucher = a->logical(QStringLiteral("voucher"));
            order = a->logical(QStringLiteral("order"));
        }
    }
    cmdpvvou->setVisible(voucher);
    cmdprvou->setVisible(voucher);
    // this-> is needed here and for order below, since the local flags hide the prompt labels of
    // the same name.
    this->voucher->setVisible(voucher);
    cmdpvord->setVisible(order);
    cmdprord->setVisible(order);
    this->order->setVisible(order);
    const auto code = [&e](const char* f) { return e.on_row() && !e.text(QString::fromLatin1(f)).trimmed().isEmpty(); };
    // At most one of the three shows. With voucherid filled it is imgvou, whatever oldvid holds;
    // with voucherid blank and oldvid filled it is imgvouupd; with both blank it is imgvounew.
    imgvou->setVisible(voucher && code("voucherid"));
    imgvounew->setVisible(voucher && !code("voucherid") && !code("oldvid"));
    imgvouupd->setVisible(voucher && !code("voucherid") && code("oldvid"));
    imgord->setVisible(order && code("orderid"));
    imgordnew->setVisible(order && !code("orderid") && !code("oldoid"));
    imgordupd->setVisible(order && !code("orderid") && code("oldoid"));
}

bool attraction_page::give_voucher()
{
    db::session& s = form_.session();
    db::cursor& e = s.at(QStringLiteral("s_attrevent"));
    // True means that nothing stands in the way of printing, not that a code was drawn: without a
    // current event, or with a code already given, nothing is changed. The edit mode is tested by
    // the caller.
    if (!e.on_row() || !e.text(QStringLiteral("voucherid")).trimmed().isEmpty())
        return true;
    engines::attractions::attract_events store(s, e, s.at(QStringLiteral("s_attract")));
    const QString code = store.genlocator();
    if (code.isEmpty()) {
        // every draw met a code in use: none is given rather than a second one
        forms::messages::tell(form_.nelv1, QStringLiteral("msgvoucher"), forms::notice_icon::warning, this);
        return false;
    }
    // The code and the lock are written to the current event together, and the calendar is
    // refreshed afterwards so that it shows both.
    e.replace(QStringLiteral("voucherid"), code);
    e.replace(QStringLiteral("lock"), true);
    A_attrcal1->refresh();
    return true;
}

void attraction_page::print_voucher(const QString& mode)
{
    db::cursor& e = form_.session().at(QStringLiteral("s_attrevent"));
    if (!e.on_row())
        return;
    // without the sheet's layout nothing happens, and no code is given
    const QString file = attractions::program_layout(QStringLiteral("letters"), QStringLiteral("v01"));
    if (file.isEmpty())
        return;
    // The record is remembered before give_voucher, which refreshes the calendar and may thereby
    // move the event cursor.
    const long long at = e.recno();
    // Outside an edit no code is drawn and the sheet is printed with what the event holds.
    if (editing() && !give_voucher())
        return;
    e.go_record(at);
    // the sheet of the current event alone: the events narrowed to its key while it runs
    db::session& s = form_.session();
    // The selected cursor may be null; it is put back at the end only when there was one.
    db::cursor* selected = s.selected();
    {
        db::order_guard keep(e);
        e.set_order(QStringLiteral("lkey"));
        // The key belongs to the order in force, so it is read after the switch to lkey. Using it
        // as lower and upper bound leaves just this event's key in the scope.
        const QString key = e.key_value().text();
        e.set_scope(key, key);
        s.select(e);
        attractions::run_layout(form_, file, mode, form_.windowTitle(), QStringLiteral("s_reser"));
        // The scope is cleared while lkey is still the order it was set in, before the guard goes
        // at the end of the block.
        e.set_scope(QString(), QString());
    }
    // The run of the layout may have moved the cursor, and by now the scope no longer hides other
    // records, so the event is made current again.
    e.go_record(at);
    if (selected)
        s.select(*selected);
}

}  // namespace reservation
