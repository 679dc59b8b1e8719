/*
 * Keeps the cards of one key of a house in a list with a detail page and a zones page, and
 * generates, marks, deletes, writes and reads them. The constructor opens the tables and builds
 * the pages, load() sets the house, and init() narrows the card cursor to the key and, in issue
 * mode, lets open_for_issuing() take the locks and start the lock system. A card is open while its
 * issued field is empty; that test and allow_edit decide which buttons and bar actions are
 * offered. Writing runs in issue_, which calls back here for the insert window, error messages and
 * Escape. closing() ends it all, from the close hook and from the destructor.
 */
#include "keycards/s_card.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardItemModel>

#include "engines/common/id_counter.h"
#include "framework/f_card.h"
#include "framework/forms/cursor_model.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/s_card_zonebox.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "keycards/m_card.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace keycards {

namespace {

using xbase::s;

const QString k_card = s("s_card");


}  // namespace

// org_ and firm_ are read back out of a house_key instead of being stored as passed, so the seeks
// on {org_, firm_, ident} use the same form of both parts as the scope built from
// house_key::key().
s_card::s_card(const QString& org, const QString& firm, const QString& key, QWidget* parent)
    : list_form(s("s_card"), k_card, parent), org_(framework::house_key(org, firm).org()), firm_(framework::house_key(org, firm).firm())
{
    // A blank key becomes "ID" padded with 15 spaces. The fixed width matters because ident is
    // appended to the house key as a scope and is used in seeks; code that compares its text trims
    // it first.
    ident = xbase::padr(key.trimmed().isEmpty() ? s("ID") : key, 17);
    open_table(s("s_firm"), s("s_firm"), s("lkey"));
    open_table(k_card, k_card, s("issued2"));
    // A second, unbuffered cursor on the card table, ordered by lkey. lock_key_cards() walks it,
    // so the form's own cursor keeps its order and position meanwhile.
    session().open(k_card, s("s_card1"), db::buffering::none).set_order(s("lkey"));
    for (const char* t : {"s_room", "s_reser"})
        open_table(s(t), s(t), s("lkey"));
    session().select(k_card);

    using namespace forms;
    make_list_page({widget([this](QWidget* p) -> QWidget* {
                        cmd4 = new nelvcmdbutton(s("cmd4"), p);
                        cmd5 = new nelvcmdbutton(s("cmd5"), p);
                        cmd6 = new nelvcmdbutton(s("cmd6"), p);
                        cmd7 = new nelvcmdbutton(s("cmd7"), p);
                        cmd8 = new nelvcmdbutton(s("cmd8"), p);
                        cmd9 = new nelvcmdbutton(s("cmd9"), p);
                        auto* w = new QWidget(p);
                        form_builder().place(*w, buttons({cmd4, cmd5, cmd6, cmd7, cmd8, cmd9}));
                        return w;
                    }),
                    widget([this](QWidget* p) -> QWidget* {
                        auto* w = new QWidget(p);
                        cards_i = new QLabel(w);
                        cards_i->setObjectName(s("cards_i"));
                        cards_o = new QLabel(w);
                        cards_o->setObjectName(s("cards_o"));
                        d_mode = new QLabel(w);
                        d_mode->setObjectName(s("d_mode"));
                        // QLabel guesses the format of its text by default. These labels can show
                        // text read from the label table, and plain format keeps any tags in it
                        // literal.
                        for (QLabel* l : {cards_i, cards_o, d_mode})
                            l->setTextFormat(Qt::PlainText);
                        form_builder().place(*w, column({forms::row(s("cards_i"), {widget(cards_i)}),
                                                         forms::row(s("cards_o"), {widget(cards_o)}),
                                                         widget(d_mode)}));
                        return w;
                    })});
    make_bar();
    // the mark and the zones as tick boxes, ticked in the list itself
    tickbox_ = new s_card_zonebox(s("i_tick"), this);
    // Never shown in the list: tick() binds this one box to the field that was clicked, runs its
    // validation and unbinds it, so the 41 tick columns (selected and 40 zones) share one rule.
    tickbox_->hide();
    // Adds a column whose clicks end in tick() and returns its index, which the zone columns need
    // for their font. The inner lambda copies the field name, since it is called long after the
    // argument is gone.
    const auto tick_column = [this](const QString& field, int width) {
        nelvingrid& c = build.add_column(field, {}, width);
        grid->model_().set_tick_column(c.column(), [this, field](int row, bool on) { return tick(row, field, on); });
        return c.column();
    };
    tick_column(s("selected"), 80);
    // a click on the room's header lists the cards in the order they were made; typing
    // there finds the key's first card of the room typed
    nelvingrid& room = build.add_column(s("room"), s("lkey"));
    room.lTopOnOrder = true;
    room.cLocateExpression = s("room");
    build.add_column(s("bed"));
    const int issued_column = build.add_column(s("issued")).column();
    build.add_column(s("departure"));
    build.add_column(s("user"));
    // the zones' boxes and headers in bold 10-point
    QFont zone_font = grid->font();
    zone_font.setPointSize(10);
    zone_font.setBold(true);
    for (int i = 1; i <= 40; ++i)
        grid->model_().set_column_font(tick_column(QStringLiteral("zone%1").arg(i), 40), zone_font);
    // an open card shows no issue time, not an empty date's slashes
    grid->model_().cell_text = [this, issued_column](int row, int column, const QString& text) {
        if (column != issued_column)
            return text;
        const db::cursor& c = session().at(k_card);
        return grid->model_().field_at(row, c.field_index(s("issued"))).empty() ? QString() : text;
    };
    // written cards light green, open ones white (the current row in the grid's highlight)
    grid->model_().row_colors = [this](int row) -> forms::cursor_model::row_look {
        const db::cursor& c = session().at(k_card);
        // The same test as current_open(), but made on the row being painted instead of the
        // current one.
        const bool written = !grid->model_().field_at(row, c.field_index(s("issued"))).empty();
        return {QColor(), written ? QColor(236, 255, 232) : QColor(255, 255, 255)};
    };

    // Both the refresh and the validation of the room call bed_of_room(), which returns at once
    // outside edit mode, so moving through the cards while browsing does not change a bed.
    build.page(s("Page2"), column({picker(s("room")).no_description().width(120).into(i_room).when([this] { offer_rooms(); })
                                       .refreshed([this] { bed_of_room(); }).valid([this] { bed_of_room(); }),
                                   count(s("bed")).top(999).width(80).into(i_bed), text(s("arrival")).width(160),
                                   text(s("departure")).width(160), check(s("selected")), text(s("issued")).width(160), stamps()}));
    // the zones under their names, zone 1 to 20 left, 21 to 40 right
    std::vector<page_item> left, right;
    for (int i = 1; i <= 40; ++i)
        (i <= 20 ? left : right).push_back(check(QStringLiteral("zone%1").arg(i)));
    build.page(s("Page3"), columns(column(std::move(left)), column(std::move(right))));
    cmd51 = new nelvcmdbutton(s("cmd51"), this);
    place_pages({buttons({cmd51})});

    connect(cmd4, &QPushButton::clicked, this, [this] { issue_cards(false); });
    connect(cmd5, &QPushButton::clicked, this, [this] { issue_cards(true); });
    connect(cmd6, &QPushButton::clicked, this, [this] { mark_all(true); });
    connect(cmd7, &QPushButton::clicked, this, [this] { mark_all(false); });
    connect(cmd8, &QPushButton::clicked, this, [this] { generate_cards(false); });
    connect(cmd9, &QPushButton::clicked, this, [this] { delete_open_cards(); });
    connect(cmd51, &QPushButton::clicked, this, [this] {
        // issue_cards() returns 0 while the bar is in edit mode, so the pending card has to be
        // saved first. Edit mode is asked again afterwards because a save that was refused leaves
        // it on.
        if (bar->editmode()) {
            bar->cmdadd_click();   // the save first; nothing is written when it stopped
            if (bar->editmode())
                return;
        }
        issue_cards(true);
    });

    bar->hooks.buttonrefresh = [this] { buttonrefresh(); };
    bar->hooks.uniquekeybefore = [this] { uniquekeybefore(); };
    // Action "C" needs allow_edit alone; every other action also needs the current card to be
    // open, which keeps a written card from being changed through them.
    bar->hooks.allowed = [this](const QString& action) { return action == u"C" ? allow_edit : allow_edit && current_open(); };
    // A blank counter means uniquekeybefore() drew no number. The finding prefers the store's own
    // error, then the translated label, then the fixed English text.
    bar->hooks.checkall = [this] {
        db::cursor& c = cards();
        if (c.on_row() && c.text(s("counter")).trimmed().isEmpty())
            nelv1.add_finding(s("counter"), !counter_failure_.isEmpty()                  ? counter_failure_
                                            : nelv1.readlabel(s("FC"), s("msgcounter")) ? nelv1.label()
                                                                                        : s("No card number could be drawn."));
    };
    bar->hooks.navrefreshadd = [this] { refresh_counts(); };
    on_close([] { return true; }, [this] { closing(); });
    set_designed_size(860, 560);
}

// Covers a form that is destroyed without having been closed. The members still exist while this
// body runs, so issue_ can be stopped here.
s_card::~s_card()
{
    closing();
}

// Dereferences the cursor without a check, so the card table must be open. closing() asks cursor()
// itself because it may run when the table is not.
db::cursor& s_card::cards() const
{
    return *cursor(k_card);
}

// The base class runs first and the opener's house is set over its result; position_house_row()
// comes last, once the new house is in place.
void s_card::load()
{
    nelvform::load();
    // the house the opener names, whatever the user's house
    corg = org_;
    cfirm = firm_;
    nelv1.set_house(corg, cfirm);
    position_house_row();
}

void s_card::init()
{
    // A house kept in another installation: the framework's start switches the tables there
    // and runs Init again for the new house; the opening itself runs once, after the switch.
    if (opening_) {
        nelvform::init();
        return;
    }
    // Set before nelvform::init() because the repeated init comes from inside that call. Set after
    // it, the nested call would do the whole opening and the outer one would do it a second time.
    opening_ = true;
    nelvform::init();
    // Made after the base init, so that both objects work on the session as it stands once a
    // switch of installation is done.
    counter_ = std::make_unique<engines::common::id_counter>(session());
    issue_ = std::make_unique<engines::keycards::card_issue>(nelv1, static_cast<engines::keycards::card_issue_host&>(*this), framework::g());
    if (bar->cmdFirm)
        bar->cmdFirm->setEnabled(false);
    // The bar's own handler is disconnected first; otherwise one click would run that handler as
    // well as read_card(). cmd3 below is treated the same way.
    if (QPushButton* b = bar->button(s("cmd2"))) {
        QObject::disconnect(b, &QPushButton::clicked, bar, nullptr);
        connect(b, &QPushButton::clicked, this, [this] { read_card(); });
    }
    if (QPushButton* b = bar->button(s("cmd3"))) {
        QObject::disconnect(b, &QPushButton::clicked, bar, nullptr);
        connect(b, &QPushButton::clicked, this, [this] {
            db::cursor& r = *cursor(s("s_reser"));
            if (bar->editmode() || !reservation_found || !r.on_row())
                return;
            // A scanner value beginning with ZEB leads to m_part, any other to m_scandoc.
            // buttonrefresh() makes the same choice when it asks whether the form is registered,
            // so the two places must stay alike.
            const QString form = scannerpresent.startsWith(u"ZEB") ? s("m_part") : s("m_scandoc");
            const std::vector<xbase::value> args{xbase::value(corg), xbase::value(cfirm), xbase::value(ident),
                                                 xbase::value(r.text(s("reg"))), xbase::value(r.text(s("guest_g")))};
            forms::form_registry::open(form, mdi_area(), args);
        });
    }
    // the scanner of the workstation
    const QString pos = framework::g().run.g_pos;
    // Looks up the workstation's own entry and then, as a fallback, one whose key is blanks of the
    // same length: for a three-character g_pos that is three spaces. The first part of the entry
    // before a semicolon counts, so "zeb2;x" gives "ZEB2".
    if (nelv1.code(s("scandoc"), xbase::value(pos)) || nelv1.code(s("scandoc"), xbase::value(QString(pos.size(), u' '))))
        scannerpresent = nelv1.control().section(u';', 0, 0).trimmed().toUpper();
    db::cursor& r = *cursor(s("s_reser"));
    // The key "ID" stands for cards without a reservation and is not looked up. A hit leaves the
    // s_reser cursor on the reservation, where open_for_issuing(), offer_rooms() and the cmd3
    // handler read it later.
    reservation_found = ident.trimmed() != u"ID" && r.seek_fields({org_, firm_, ident});
    if (!reservation_found)
        scannerpresent.clear();
    db::cursor& c = cards();
    // The padding in ident makes the scope exact: key "12" is followed by 15 spaces and so does
    // not take in the cards of key "123".
    c.set_scope(framework::house_key(org_, firm_).key() + ident);
    allow_edit = f_card(nelv1).cards_enabled() == u"I";
    if (allow_edit)
        open_for_issuing();
    // open_for_issuing() clears opened_ when the lock system failed to start. The list is then
    // neither positioned nor refreshed, and the opener can ask opened().
    if (!opened_)
        return;
    // A reason already set by open_for_issuing() is more precise and is kept; this general one is
    // for a workstation that is not in mode "I".
    if (!allow_edit && read_only_reason.isEmpty())
        read_only_reason = nelv1.readlabel(s("LA"), s("showonly")) ? nelv1.label() : s("Cards are shown only at this workstation.");
    d_mode->setText(read_only_reason);
    c.set_order(s("issued2"));
    c.go_top();
    bar->navrefresh();
    bar->buttonrefresh();   // the framework's rules, then the form's
}

// Ends in one of three ways: issue mode with all cards of the key locked and the lock system
// started; allow_edit false with a reason, so the cards are shown only; or opened_ false, so the
// form does not open.
void s_card::open_for_issuing()
{
    issue_->set_key(framework::house_key(org_, firm_), ident, zone_names());
    // One desk at a time makes the key's cards: the second waits here, then finds them locked.
    const QString generation = s("s_card.") + framework::house_key(org_, firm_).key() + ident.trimmed();
    const bool serialised = session().lock_name(s("hqvar"), generation);
    // Gives the named lock back on every way out, early returns and exceptions included, and only
    // if it was obtained. It has to last to the end of the function: the cards made by
    // generate_cards() are not locked until that call, and a second desk must not walk the key's
    // cards before then.
    struct release {
        db::session& s;
        QString name;
        bool held;
        ~release()
        {
            if (held)
                s.unlock_name(QStringLiteral("hqvar"), name);
        }
    } held{session(), generation, serialised};
    // The named lock is tested first, so without it no card is locked. When lock_key_cards() fails
    // it has already released what it took, and nothing is left to undo here.
    if (!serialised || !lock_key_cards()) {
        allow_edit = false;
        read_only_reason = nelv1.readlabel(s("LA"), s("inuse")) ? nelv1.label()
                                                                : s("The cards are open at another workstation: shown only.");
        return;
    }
    devices::locks::settings st = engines::keycards::card_issue::read_settings(nelv1);
    card_sys = st.system.isEmpty() ? s("none") : st.system;
    use_bed = st.use_bed();
    Encoder_Address = st.encoder_address;
    User_TimeOut = st.user_timeout_s;
    Additional_Data = st.additional;
    if (!issue_->start(st)) {
        cards().unlock_all();
        // make_lock_system() serves only as a test here, and its result is dropped. If it does
        // return a system, one of that name exists but did not start, and the code below gives up
        // the opening.
        if (card_sys == u"timelox" || !devices::make_lock_system(st)) {
            // no encoder object (or no system of that name): the cards are shown only
            allow_edit = false;
            read_only_reason = nelv1.readlabel(s("LA"), s("noencoder")) ? nelv1.label() : s("No encoder: cards are shown only.");
            return;
        }
        opened_ = false;
        setProperty("autoclose", true);
        return;
    }
    // the open cards again from the room bookings while the stay lasts
    db::cursor& r = *cursor(s("s_reser"));
    if (reservation_found &&
        engines::keycards::card_generation::still_valid(r.stamp(s("departure")), os::clock::hotel_day(framework::g().inst.g_hotelday))) {
        // The deletions are saved before new cards are made. If the save fails, revert_all()
        // brings the open cards back and the return skips generate_cards(), so old and new open
        // cards do not end up side by side.
        engines::keycards::card_generation::delete_open(cards(), framework::house_key(org_, firm_), ident);
        try {
            cards().save();
        } catch (const db::error& e) {
            cards().revert_all();
            show_error(s("ERROR"), e.message());
            return;
        }
        generate_cards(true);
    }
}

// Works in two passes: the first collects the record numbers through s_card1 and notes room and
// departure of each written card in w_card_, the second locks the records through the form's
// cursor, where unlock_all() can release them. A key without cards gives true.
bool s_card::lock_key_cards()
{
    w_card_.clear();
    db::cursor& walk = *cursor(s("s_card1"));
    std::vector<long long> recnos;
    walk.scan_key({org_, firm_, ident}, [&](db::cursor& card) {
        recnos.push_back(card.recno());
        if (!card.get(s("issued")).empty())
            w_card_.push_back({xbase::rtrim(card.text(s("room"))), card.stamp(s("departure"))});
        return true;
    });
    db::cursor& c = cards();
    for (long long n : recnos) {
        // All or nothing: with records 5, 8 and 9, and 8 locked elsewhere, the lock on 5 is
        // released and 9 is not tried.
        if (!c.lock(n)) {
            c.unlock_all();
            return false;
        }
    }
    return true;
}

// Extends the locks taken at the opening to cards made later, so that the form goes on holding all
// cards of the key.
void s_card::lock_records(const std::vector<long long>& recnos)
{
    for (long long n : recnos)
        cards().lock(n);
}

// Called with true by the opening and with false by cmd8. The written cards gathered in w_card_ go
// along in the request, so the generator knows which rooms and departures already have one.
void s_card::generate_cards(bool only_new_ones)
{
    if (!allow_edit)
        return;
    engines::keycards::card_generation gen(session(), *counter_);
    engines::keycards::card_generation::request r;
    r.house = framework::house_key(org_, firm_);
    r.ident = ident;
    r.user = framework::g().user.g_user;
    r.hotelday_seconds = framework::g().inst.g_hotelday;
    r.only_new_ones = only_new_ones;
    r.issued = w_card_;
    try {
        const auto made = gen.generate(cards(), r);
        // Locks are taken before the outcome is looked at, because a run that ended in a failure
        // can still have made some cards. A store error is reported ahead of the count of refused
        // numbers, and only one of the two is shown.
        lock_records(made.made_recnos);
        if (const db::error* e = made.failure.store_error())
            show_error(s("ERROR"), e->message());
        else if (made.refused > 0)
            show_error(s("ERROR"), nelv1.readlabel(s("FC"), s("msgcounter")) ? nelv1.label()
                                                                              : s("No card number could be drawn."));
    } catch (const db::error& e) {
        cards().revert_all();
        show_error(s("ERROR"), e.message());
    }
    // The generator worked on the form's own cursor, so order and position are set again before
    // the bar and the grid are refreshed.
    cards().set_order(s("issued2"));
    cards().go_top();
    bar->navrefresh();
    refresh_form();
}

void s_card::mark_all(bool selected)
{
    if (!allow_edit)
        return;
    try {
        engines::keycards::card_generation::mark_all(cards(), framework::house_key(org_, firm_), ident, selected);
    } catch (const db::error& e) {
        cards().revert_all();
        show_error(s("ERROR"), e.message());
    }
    refresh_form();
}

void s_card::delete_open_cards()
{
    if (!allow_edit || !forms::messages::ask(nelv1, s("msgbox011"), this))
        return;
    engines::keycards::card_generation::delete_open(cards(), framework::house_key(org_, firm_), ident);
    bar->updaterows();
    cards().go_top();
    bar->navrefresh();
    refresh_form();
}

// Returns 0 when nothing may be issued. With current_card the current row is handed over as a
// copy; without it `current` stays empty and the engine chooses the cards itself.
int s_card::issue_cards(bool current_card)
{
    if (!allow_edit || bar->editmode())
        return 0;
    std::optional<engines::keycards::card_row> current;
    if (current_card) {
        if (!current_open())
            return 0;
        current = engines::keycards::card_issue::row_of(cards());
    }
    // An Escape pressed after the last check of the previous run would still be noted and would
    // stop this one at its first check.
    escape_ = false;
    issuing_ = true;
    const int n = issue_->issue_cards(current);
    issuing_ = false;
    cards().refresh();
    if (n > 0)
        bar->cmdtop_click();
    refresh_form();
    return n;
}

// Returns -1 when there is no lock system to ask, and cardcontent then keeps its old value.
// Otherwise cardcontent is taken over whatever the result was, so the return value must be looked
// at too.
int s_card::read_card()
{
    if (!issue_ || !issue_->system())
        return -1;
    const int r = issue_->read_card();
    cardcontent = issue_->system()->cardcontent;
    return r;
}

bool s_card::eventFilter(QObject* watched, QEvent* e)
{
    // While a batch is written (and only then), Escape stops it after the card being written;
    // the form is an event filter of the whole program for its life, so any other Escape goes on.
    if (issuing_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // Only notes the key; the engine learns of it when it next calls escape_pressed().
        // Returning true ends the event here, so it does not reach the window it was meant for.
        escape_ = true;
        return true;
    }
    return nelvform::eventFilter(watched, e);
}

// Reading clears the flag, so one key press is reported once and a second call returns false.
bool s_card::escape_pressed()
{
    const bool e = escape_;
    escape_ = false;
    return e;
}

void s_card::show_insert(const QString& caption, const QString& line1, const QString& line2)
{
    // Has to be asked before open(), which returns the existing window if there is one. Connecting
    // on each call would add up: after three calls on the same window, one press of stop would
    // call stop_waiting() three times.
    const bool fresh = !m_card::find();
    m_card* w = m_card::open(caption);
    // its stop ends the wait for the encoder at once (an encoder that never finishes)
    if (fresh)
        connect(w, &m_card::stop_requested, this, [this] {
            if (issue_)
                issue_->stop_waiting();
        });
    w->set_lines(line1, line2);
}

void s_card::close_insert()
{
    // The window is hidden at once but deleted through deleteLater(), so this may also run while
    // that window's own stop signal is being handled. With no window open it does nothing.
    m_card::release_window();
}

void s_card::show_error(const QString& caption, const QString& text)
{
    m_errormsg::release_window();
    m_errormsg* w = m_errormsg::open(this);
    w->setWindowTitle(caption);
    w->set_text(text);
    w->bring_to_front();
}

// False on an empty list as well, since on_row() is tested before the field is read.
bool s_card::current_open() const
{
    const db::cursor& c = cards();
    return c.on_row() && c.get(s("issued")).empty();
}

// Runs after the framework's own rules, so the parts for the bar's edit and navigation buttons
// only switch off and never bring back what the framework disabled. cmd51 is the one issue button
// that does not need browse mode, because its handler saves the card first.
void s_card::buttonrefresh()
{
    const bool browse = !bar->editmode();
    const auto set = [this](QPushButton* b, bool on) {
        // button_disabled() has the last word: a button it names stays off even if the form's rule
        // would allow it. The null test is for bar buttons that do not exist.
        if (b)
            b->setEnabled(on && !bar->button_disabled(b->objectName()));
    };
    for (nelvcmdbutton* b : {cmd4, cmd6, cmd7, cmd8, cmd9})
        set(b, allow_edit && browse);
    set(cmd5, allow_edit && browse && current_open());
    set(cmd51, allow_edit && current_open());
    // reading: the systems that read cards (EVVA, Assa Abloy, and the simulator)
    set(bar->button(s("cmd2")), allow_edit && browse && issue_ && issue_->system() && issue_->system()->reads_cards());
    if (QPushButton* b = bar->button(s("cmd1")))
        b->setEnabled(false);
    if (bar->cmdFirm)
        bar->cmdFirm->setEnabled(false);
    for (const char* name : {"cmdEdit", "cmdDelete"})
        if (QPushButton* b = bar->button(s(name)); b && !current_open())
            b->setEnabled(false);
    // Comes after the rules for single buttons so that read-only wins. It also covers cmdAdd,
    // which no rule above touches.
    if (!allow_edit)
        for (const char* name : {"cmdAdd", "cmdEdit", "cmdCopy", "cmdDelete", "cmdTop", "cmdPrev", "cmdNext", "cmdEnd",
                                 "cmdpr2", "cmdpv2", "cmd1", "cmd2"})
            if (QPushButton* b = bar->button(s(name)))
                b->setEnabled(false);
    // the scanner keeps its own rule
    if (QPushButton* b = bar->button(s("cmd3")))
        b->setEnabled(browse && !scannerpresent.isEmpty() && !scannerpresent.startsWith(u"NO") &&
                      forms::form_registry::has(scannerpresent.startsWith(u"ZEB") ? s("m_part") : s("m_scandoc")));
}

// Completes a new card before it is saved: key, number, empty issue time, a departure if none was
// entered, and a lock.
void s_card::uniquekeybefore()
{
    db::cursor& c = cards();
    c.replace(s("ident"), xbase::value(ident));
    const auto n = counter_->get(s("s_card"));
    // without a number the card is refused at the save (checkall), with the store's error
    // where the store refused the counter; "-1" is never stored
    const db::error* e = n.failure.store_error();
    counter_failure_ = e ? e->message() : QString();
    c.replace(s("counter"), xbase::value(n ? engines::common::id_counter::as_text(*n) : QString()));
    // Makes the new card an open one, whatever issue time the row held before.
    c.replace(s("issued"), xbase::value(xbase::datetime()));
    if (c.stamp(s("departure")).empty()) {
        db::cursor& f = *cursor(s("s_firm"));
        // Counts from the calendar day, not from the hotel day used at the opening. With checkouth
        // 11 and checkoutm 30, a card added on 4 May gets 5 May 11:30; a departure already entered
        // is kept.
        const xbase::date tomorrow = os::clock::today().add_days(1);
        c.replace(s("departure"), xbase::value(xbase::datetime::from_parts(tomorrow, int(f.number(s("checkouth")).to_int()),
                                                                          int(f.number(s("checkoutm")).to_int()))));
    }
    c.lock();
}

void s_card::refresh_counts()
{
    f_card f(nelv1);
    cards_i->setText(QString::number(f.issued_cards(org_, firm_, ident)));
    cards_o->setText(QString::number(f.open_cards(org_, firm_, ident)));
}

// cards_i is null until the list page has been built, so a refresh that comes earlier skips the
// counts.
void s_card::refresh_form()
{
    nelvform::refresh_form();
    if (cards_i)
        refresh_counts();
    if (bar)
        bar->buttonrefresh();
}

bool s_card::tick(int row, const QString& field, bool ticked)
{
    // go_row() makes the clicked row the current one, which the steps below rely on, since they
    // read and write through the card cursor.
    if (bar->editmode() || !grid->model_().go_row(row))
        return false;
    db::cursor& c = cards();
    // For a click in the zone3 column this is "s_card.zone3". The old value goes into comment
    // before setChecked(), because the box can write to the field. The binding is cleared after
    // valid(), so the hidden box is tied to no field between clicks.
    tickbox_->control_source = k_card + u'.' + field;
    tickbox_->comment = c.logical(field) ? s("X") : QString();
    tickbox_->setChecked(ticked);
    const bool taken = tickbox_->valid();
    tickbox_->control_source.clear();
    // a refused tick leaves nothing pending in the row (the box wrote back what it held)
    if (!taken && c.state() == db::row_state::changed)
        c.revert_row();
    refresh_form();
    return taken;
}

void s_card::offer_rooms()
{
    // the installation's list of rooms where it keeps one, else the house's rooms of the stay
    if (rooms_offered_ || !i_room || i_room->list_count() > 0)
        return;
    // Set before the list is filled, so the rooms are fetched at most once in the life of the
    // form, even if the result is empty.
    rooms_offered_ = true;
    auto* m = qobject_cast<QStandardItemModel*>(i_room->model());
    if (!m)
        return;
    // Both dates stay empty for cards without a reservation, and rooms_for_stay() is then called
    // with empty dates.
    xbase::date arrival, departure;
    if (db::cursor& r = *cursor(s("s_reser")); reservation_found && r.on_row()) {
        arrival = r.stamp(s("arrival")).to_date();
        departure = r.stamp(s("departure")).to_date();
    }
    // Filling an empty combo box makes Qt select its first row, which would replace the room
    // shown. The text is therefore kept and put back, with signals blocked so that no handler
    // takes this for a change by the user.
    const QString shown = i_room->currentText();
    i_room->blockSignals(true);
    for (const auto& [room, descript] : engines::keycards::card_generation::rooms_for_stay(session(), framework::house_key(corg, cfirm), arrival, departure))
        m->appendRow({new QStandardItem(room), new QStandardItem(descript)});
    i_room->setCurrentIndex(-1);
    i_room->setEditText(shown);
    i_room->blockSignals(false);
}

void s_card::bed_of_room()
{
    // a room whose entry in the code list of rooms names a bed (positions 11-12) gives it
    if (!bar->editmode() || !i_room)
        return;
    const QString room = xbase::rtrim(i_room->currentText());
    if (room.isEmpty() || !nelv1.code(s("room"), xbase::value(room)))
        return;
    // mid() counts from 0, so mid(10, 2) is positions 11 and 12: ten characters followed by "02"
    // give bed 2. Blank or non-numeric text gives 0, which counts as no bed named.
    const int bed = nelv1.control().mid(10, 2).trimmed().toInt();
    db::cursor& c = cards();
    if (bed == 0 || !c.on_row())
        return;
    // The field is written only when the bed differs, so an equal value causes no needless change
    // to the row; the control is set in either case.
    if (c.number(s("bed")).to_int() != bed)
        c.replace(s("bed"), xbase::value(xbase::decimal(bed)));
    if (i_bed)
        i_bed->set_value(xbase::value(xbase::decimal(bed)));
}

// Always returns 40 names, zone i at index i - 1, so the position identifies the zone. A zone
// without a label still takes its place, as "*** zone7" for example.
QStringList s_card::zone_names()
{
    QStringList names;
    for (int i = 1; i <= 40; ++i) {
        const QString field = QStringLiteral("zone%1").arg(i);
        names << (nelv1.readlabel(s("LA"), field) ? nelv1.label() : s("*** ") + field);
    }
    return names;
}

// Can run twice, from the close hook and from the destructor, and also when init() never got as
// far as making issue_, hence the null tests. The lock system is stopped first, so the cards stay
// locked until it has ended.
void s_card::closing()
{
    if (issue_)
        issue_->stop();
    if (db::cursor* c = cursor(k_card))
        c->unlock_all();
    m_card::release_window();
    w_card_.clear();
}

}  // namespace keycards
