/*
 * Runs the window that moves one room's bookings to another, with the inputs kept in the one-row
 * work table c_set. Choosing a house fills both room pickers, and a change of room or date goes
 * through buttonrefresh, which decides whether a list can be printed and turns Move off. Printing
 * builds c_rmove from c_set and turns Move on when the list holds rows. move_all then copies that
 * list and passes its paths one by one to move_room, which works through a pooled reservation form
 * and adds a line to summary for the closing message.
 */
#include "reservation/rooms/w_rmove.h"

#include <algorithm>

#include <QComboBox>
#include <QDir>
#include <QLabel>

#include "desk_api/reser_pool.h"
#include "engines/reservation/room_move_list.h"
#include "framework/error_handler.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/label_row.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/os/install_path.h"
#include "platform/report/converter.h"
#include "platform/report/exposed_object.h"
#include "platform/report/layout_finder.h"
#include "platform/report/render_request.h"
#include "platform/xbase/convert.h"
#include "reservation/form/s_reser.h"

using namespace engines::reservation;

namespace reservation {

namespace {

// c_set holds the inputs, while the printed list and the preview have separate cursors so that a
// preview cannot replace the rows Move works through.
const QString k_set = QStringLiteral("c_set");
const QString k_list = QStringLiteral("c_rmove");
const QString k_preview = QStringLiteral("c_rmovev");

// Layouts are looked up from this folder; when the global application directory is not set, the
// current directory stands in for it.
QString program_folder()
{
    const QString f = framework::g().run.g_appdirectory;
    return f.isEmpty() ? QDir::currentPath() : f;
}

QString code_of(const QComboBox* box) { return forms::house_pickers::code_of(*box); }

// A room picker on c_set: the rooms of the house with their descriptions; a typed room
// that is not listed is taken as typed.
class room_box : public QComboBox, public forms::form_control {
public:
    room_box(const QString& name, QWidget* parent) : QComboBox(parent)
    {
        setObjectName(name);
        setEditable(true);
        // Typed text must not become an entry of the list, because the entries carry room numbers
        // as their data and a typed one would have none.
        setInsertPolicy(QComboBox::NoInsert);
        connect(this, &QComboBox::activated, this, [this] { forms::confirm(*this); });
        // editingFinished also fires when the focus merely leaves the box. The value is therefore
        // compared with the stored one first: confirming an unchanged room would run room_chosen
        // again, and its buttonrefresh would switch Move off after a print.
        connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
            if (forms::control_of(this)->value().text() != source_value().text())
                forms::confirm(*this);
        });
    }
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::combo_box; }
    // The code of the chosen entry, or the text as typed.
    xbase::value value() const override
    {
        // A full entry text is resolved through its data; anything else counts as typed, and its
        // first word is the code. With a room width of 4, typing "12 sea" gives "12", padded to
        // "12  " so that it compares equal to a stored number.
        const int i = findText(currentText());
        const QString code = i >= 0 ? itemData(i).toString() : currentText().section(u' ', 0, 0);
        return xbase::value(xbase::padr(code.trimmed(), room_width_));
    }
    void set_value(const xbase::value& v) override
    {
        // A value that is not text counts as an empty code. The code is padded to the stored width
        // before the lookup, since findData compares whole strings and "12" would not match "12
        // ". A room missing from the list stays visible as plain text.
        const QString code = v.is_text() ? v.text().trimmed() : QString();
        const int i = findData(xbase::padr(code, room_width_));
        if (i >= 0)
            setCurrentIndex(i);
        else
            setCurrentText(code);
    }
    // the width of a stored room number, as the entries' data hold it
    void set_room_width(int width) { room_width_ = width; }

private:
    // Stays 0 until the form's constructor sets it from the s_room table; value and set_value both
    // pad to it.
    int room_width_ = 0;
};

}  // namespace

w_rmove* w_rmove::make(std::span<const xbase::value>)
{
    auto* f = new w_rmove();
    f->start();
    return f;
}

w_rmove::w_rmove(QWidget* parent) : nelvform(QStringLiteral("w_rmove"), parent)
{
    lorgfirm = false;
    for (const char* t : {"s_firm", "s_room", "s_reser", "s_reser_p", "s_reser_hq"})
        open_table(QString::fromLatin1(t), {}, QStringLiteral("lkey"));
    // The two room fields of c_set take their width from s_room, so a chosen number has the same
    // length there as in the room table.
    const int room_width = session().width_of(QStringLiteral("s_room"), QStringLiteral("room"));
    db::cursor& set = session().create_work(
        k_set, db::table_def::parse(QStringLiteral("table c_set\nfield room_s C %1\nfield room_t C %1\nfield dfrom D\n"
                                                   "field dto D\nfield omit_fix L\n")
                                        .arg(room_width),
                                    QStringLiteral("temp")));
    // The controls work on fields of this single row, so it has to exist before the form builder
    // places them. It starts blank, which keeps Print and Preview disabled until the user has
    // filled it.
    set.append();
    set.save();

    // House, source and target room, each with its description; the range; the buttons.
    const auto description = [](const char* name, QLabel*& out) {
        return forms::widget([name](QWidget* parent) -> QWidget* {
                   auto* l = new QLabel(parent);
                   l->setObjectName(QString::fromLatin1(name));
                   l->setTextFormat(Qt::PlainText);
                   return l;
               })
            .min_width(160)
            .into(out);
    };
    const auto room = [this](const char* field, bool source) {
        // The hook captures the window and reads the picker's pointer when it runs. At this point
        // the pointer is still null, because the control is created later, so a copy of it taken
        // here would be useless.
        return forms::text(QString::fromLatin1(field)).as<forms::hooked<room_box>>().valid([this, source] {
            room_chosen(source, forms::control_of(source ? i_room_s : i_room_t)->value().text());
        });
    };
    const auto range = [this](const char* field, nelvtextbox*& out) {
        // Either date can complete or break the range, and any change makes a printed list out of
        // date, so both run the same button check.
        return forms::text(QString::fromLatin1(field)).into(out).valid([this] { buttonrefresh(); });
    };
    using forms::button;
    using forms::label;
    std::vector<std::vector<forms::page_item>> cells = forms::house_pickers::rows(i_org, i_firm, d_org, d_firm);
    cells.push_back({label(QStringLiteral("room_s")), room("room_s", true).into(i_room_s), description("d_room_s", d_room_s)});
    cells.push_back({label(QStringLiteral("room_t")), room("room_t", false).into(i_room_t), description("d_room_t", d_room_t)});
    cells.push_back({label(QStringLiteral("dfrom")), range("dfrom", i_dfrom)});
    cells.push_back({label(QStringLiteral("dto")), range("dto", i_dto)});
    cells.push_back({label(QStringLiteral("omit_fix")), forms::check(QStringLiteral("omit_fix")).into(i_omit_fix)});
    cells.push_back({forms::row(QString(), {button("cmdPrint", cmdPrint), button("cmdPreview", cmdPreview), button("cmdMove", cmdMove),
                                            button("cmdClose", cmdClose)})
                         .span(3)});
    forms::form_builder(*this, nullptr, k_set).place(*this, forms::grid(std::move(cells)).column_stretch({0, 0, 1}));
    // The pickers exist only after place, and their width must be known before on_start fills them
    // with rooms. The cast to a reference throws if a box is not a room_box, so a changed control
    // type shows up at once.
    for (QComboBox* box : {i_room_s, i_room_t})
        dynamic_cast<room_box&>(*box).set_room_width(room_width);
    // its houses change with the organisation: the box follows the longest "code - name"
    i_firm->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmdPrint->setDefault(true);
    // Called without a file name, print_list goes to the printer and not into a PDF.
    connect(cmdPrint, &QPushButton::clicked, this, [this] { print_list(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { preview_list(); });
    connect(cmdMove, &QPushButton::clicked, this, [this] { move_all(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    connect(i_org, &QComboBox::activated, this, [this] { organisation_changed(code_of(i_org)); });
    connect(i_firm, &QComboBox::activated, this, [this] { house_chosen(code_of(i_firm)); });
    set_designed_size(520, 260);
    // creating_ stays true while the first house is selected, so house_chosen does not set off a
    // form refresh from inside the start. Once it is cleared, later house changes refresh the
    // whole form. The final buttonrefresh sets the buttons for the finished state.
    on_start([this] {
        fill_houses(true);
        creating_ = false;
        buttonrefresh();
    });
    // Enter presses the focused button, else Print
    set_dialog_keys({.default_button = cmdPrint});
}

w_rmove::~w_rmove() = default;

void w_rmove::init()
{
    nelvform::init();
    // The tooltip is the header text of the label row "omit_fix"; without such a row it is set to
    // an empty string, which shows none.
    i_omit_fix->setToolTip(nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("omit_fix"))
                               ? xbase::rtrim(forms::label_column(nelv1, "header"))
                               : QString());
}

void w_rmove::refresh_form()
{
    nelvform::refresh_form();
    // During creation the house boxes have not been set up by start_boxes yet, so they are left
    // alone; the rooms are refilled in either case.
    if (!creating_)
        fill_houses(false);
    fill_rooms();
}

// --- house ------------------------------------------------------------------------------

void w_rmove::fill_houses(bool first)
{
    // The first call sets up both boxes and selects the starting house through house_chosen. Later
    // calls refill the houses of the current organisation and pass on the code selected now, so
    // that a refresh does not lose the choice.
    if (first) {
        corg = forms::house_pickers::start_boxes(nelv1, *i_org, *i_firm, *d_org);
        house_chosen(code_of(i_firm));
        return;
    }
    forms::house_pickers::fill_houses(*i_firm, corg, code_of(i_firm));
}

void w_rmove::organisation_changed(const QString& org)
{
    // The house box is changed over to the new organisation first. The empty code then leaves no
    // house chosen, and house_chosen also clears the rooms and their descriptions, which belonged
    // to the former house.
    forms::house_pickers::change_organisation(nelv1, *i_firm, *d_org, corg, org);
    house_chosen(QString());
}

void w_rmove::swap_database(const QString& orgfirm)
{
    // The house table of the program's own installation decides, through the one check of
    // installation folders: an existing folder holding an installation other than this one.
    work_in_house_folder(orgfirm);
}

void w_rmove::house_chosen(const QString& firm)
{
    // The house is switched before anything reads rooms, since fill_rooms works with the form's
    // current house.
    forms::house_pickers::choose(*this, firm, *d_firm);
    if (!creating_)
        show_house_change([this] { refresh_form(); });
    // Room numbers belong to one house, so both are blanked in c_set and saved before the pickers
    // are filled again. After a refresh this is the second fill_rooms: the first ran while c_set
    // still held the old rooms.
    db::cursor& set = session().at(k_set);
    set.replace(QStringLiteral("room_s"), QString());
    set.replace(QStringLiteral("room_t"), QString());
    set.save();
    fill_rooms();
    d_room_s->clear();
    d_room_t->clear();
    buttonrefresh();
}

// --- rooms ------------------------------------------------------------------------------

void w_rmove::fill_rooms()
{
    struct entry {
        QString room, type, beds, valid;
    };
    std::vector<entry> rooms;
    // Without the room table or with a blank house code the vector stays empty, and the loops
    // below simply leave both pickers without entries.
    if (db::cursor* r = cursor(QStringLiteral("s_room")); r && !cfirm.trimmed().isEmpty()) {
        db::order_guard keep(r);
        r->set_order(QStringLiteral("lkey"));
        const framework::house_key house = form_house();
        // The scan is limited to rooms of the current organisation and house, which relies on the
        // lkey order set just before.
        r->scan_key({house.org(), house.firm()}, [&](db::cursor&) {
            entry e;
            e.room = r->text(QStringLiteral("room"));
            e.type = xbase::rtrim(nelv1.code_descript(QStringLiteral("rtype"), xbase::value(r->text(QStringLiteral("rtype")))));
            const long long spare = r->number(QStringLiteral("sparebed")).to_int();
            // Spare beds are added only when there are some: 2 beds and 1 spare give "[2+1]", 2
            // beds and no spare give "[2]".
            e.beds = u'[' + QString::number(r->number(QStringLiteral("bed")).to_int()) + (spare ? u'+' + QString::number(spare) : QString()) + u']';
            const xbase::date from = r->day(QStringLiteral("dfrom")), to = r->day(QStringLiteral("dto"));
            // One date is enough to show the validity range; a room with neither date gets no
            // range in its entry.
            if (!from.empty() || !to.empty())
                e.valid = xbase::dtoc(from) + QStringLiteral(" - ") + xbase::dtoc(to);
            rooms.push_back(e);
            return true;
        });
    }
    // The longest type and bed texts set the column widths. With the types "Suite" and "Double",
    // wt is 6 and "Suite" gets one trailing blank, so the bed column starts at the same character
    // in each entry.
    qsizetype wt = 0, wb = 0;
    for (const entry& e : rooms) {
        wt = std::max(wt, e.type.size());
        wb = std::max(wb, e.beds.size());
    }
    for (QComboBox* box : {i_room_s, i_room_t}) {
        auto* picker = dynamic_cast<forms::form_control*>(box);
        // Clearing and refilling changes the current index, and the blocker keeps those signals
        // from reaching listeners as if the user had chosen something.
        const QSignalBlocker quiet(box);
        box->clear();
        for (const entry& e : rooms)
            box->addItem(session().padded(QStringLiteral("s_room"), QStringLiteral("room"), e.room) + u' ' + xbase::padr(e.type, int(wt)) + u' ' + xbase::padr(e.beds, int(wb))
                             + (e.valid.isEmpty() ? QString() : u' ' + e.valid),
                         e.room);
        // Comes after the entries are in, because set_value has to find the stored room among them
        // to select its full text.
        picker->refresh();
    }
}

void w_rmove::room_chosen(bool source, const QString& room)
{
    QComboBox* box = source ? i_room_s : i_room_t;
    // The room is trimmed and padded again to match the width of the entries' data. A typed room
    // that is not in the list gets an empty description but is not rejected here.
    const int i = box->findData(session().padded(QStringLiteral("s_room"), QStringLiteral("room"), room.trimmed()));
    (source ? d_room_s : d_room_t)->setText(i >= 0 ? box->itemText(i).mid(10).trimmed() : QString());
    buttonrefresh();
}

void w_rmove::buttonrefresh()
{
    const db::cursor& set = session().at(k_set);
    const QString s = xbase::rtrim(set.text(QStringLiteral("room_s"))), t = xbase::rtrim(set.text(QStringLiteral("room_t")));
    const xbase::date from = set.day(QStringLiteral("dfrom")), to = set.day(QStringLiteral("dto"));
    // Source and target must differ, and both dates must be set. The range may be a single day: 10
    // May to 10 May passes, while 10 May to 9 May does not, because only an end before the start
    // is refused.
    const bool complete = localdb() && !s.isEmpty() && !t.isEmpty() && s != t && !from.empty() && !to.empty() && !(to < from);
    cmdPrint->setEnabled(complete);
    cmdPreview->setEnabled(complete);
    // Move goes off even when the inputs are complete: they may have changed since the last print,
    // and only print_list may turn it on again for a list that matches them.
    cmdMove->setEnabled(false);
}

bool w_rmove::msgbox(const QString& key, const QString& s1, const QString& s2)
{
    return forms::messages::ask_filled(nelv1, key, s1, s2, this, form_name());
}

// --- the list ---------------------------------------------------------------------------

int w_rmove::build_list(const QString& alias)
{
    // Reads the inputs from c_set and not from the controls, so it works on what has been
    // confirmed there. The candidates come ready filtered from move_candidates; this method only
    // copies them into a cursor the report can read.
    db::session& s = session();
    const db::cursor& set = s.at(k_set);
    const xbase::date from = set.day(QStringLiteral("dfrom")), to = set.day(QStringLiteral("dto"));
    const bool omit_fix = set.logical(QStringLiteral("omit_fix"));
    // The paths holding the source room, with their stay and reservation.
    const std::vector<move_candidate> rows =
        move_candidates(s, framework::house_key(corg, cfirm), set.text(QStringLiteral("room_s")), from, to, omit_fix);
    // The work table is created on first use and refilled afterwards, so repeated prints share one
    // cursor under the same name.
    if (!s.find(alias))
        s.create_work(alias, db::table_def::parse(QStringLiteral("table c_rmove\nfield org C 3\nfield firm C 3\nfield ident C 17\n"
                                                                  "field position N 3\nfield reg C 10\nfield match1 C 40\n"
                                                                  "field arrival T\nfield departure T\nfield beds N 5 1\n"
                                                                  "field bfill N 5 1\nfield fix L\nfield checkio C 1\n"),
                                                   QStringLiteral("temp")));
    std::vector<std::vector<xbase::value>> out;
    // The values are matched to the fields by position, so their order must follow the table
    // definition above; a new field has to be added in both places. Organisation and house are the
    // same in each row and come from the form.
    for (const move_candidate& r : rows)
        out.push_back({xbase::value(corg), xbase::value(cfirm), xbase::value(r.ident), xbase::value(xbase::decimal(r.position)),
                       xbase::value(r.reg), xbase::value(r.match1), xbase::value(r.arrival), xbase::value(r.departure),
                       xbase::value(r.beds), xbase::value(r.bfill), xbase::value(r.fix), xbase::value(r.checkio)});
    // Also runs with no rows, so an empty result replaces the former list and print_list then
    // finds a count of 0.
    s.at(alias).refill(out);
    return int(out.size());
}

QString w_rmove::layout_file() const
{
    const report::layout_finder finder(program_folder());
    return finder.first_existing(
        report::layout_finder::candidates(QStringLiteral("reports\\"), QStringLiteral("w_rmove"), framework::g().inst.g_language));
}

report::render_request w_rmove::request(const QString& alias)
{
    report::render_request req;
    req.session = &session();
    req.cursor = alias;
    req.folder = program_folder();
    req.clock = [] { return os::clock::now(); };
    // The report reaches the window's texts through p_this. The properties are functions that read
    // c_set or the labels when called, so they give the values of that moment. They hold a pointer
    // to this window, which therefore has to outlive the request.
    auto self = std::make_shared<report::exposed_object>(form_name());
    self->property(QStringLiteral("caption"), [this] { return xbase::value(caption()); });
    self->property(QStringLiteral("house"), [this] { return xbase::value(d_firm->text()); });
    self->property(QStringLiteral("room_s"), [this] { return xbase::value(xbase::rtrim(session().at(k_set).text(QStringLiteral("room_s")))); });
    self->property(QStringLiteral("room_t"), [this] { return xbase::value(xbase::rtrim(session().at(k_set).text(QStringLiteral("room_t")))); });
    self->property(QStringLiteral("dfrom"), [this] { return xbase::value(session().at(k_set).day(QStringLiteral("dfrom"))); });
    self->property(QStringLiteral("dto"), [this] { return xbase::value(session().at(k_set).day(QStringLiteral("dto"))); });
    req.expose(QStringLiteral("p_this"), self);
    return req;
}

bool w_rmove::print_list(const QString& file)
{
    const QString layout = layout_file();
    // Both checks come before build_list, so a refused print leaves the former list and the state
    // of Move as they were.
    if (layout.isEmpty() || !cmdPrint->isEnabled())
        return false;
    build_list(k_list);
    report::report_job job(request(k_list), {layout});
    if (!file.isEmpty()) {
        report::conversion c;
        c.target = QStringLiteral("PDF");
        c.file = file;
        report::converter::convert(job, c);
    } else {
        // The setting "N" prints straight to the default printer; any other value opens the
        // printer dialog first.
        report::converter::print(job, framework::g().inst.g_printer == u"N" ? report::printer_output::mode::default_printer
                                                                          : report::printer_output::mode::dialog,
                                 caption());
        framework::fpreset();  // printer drivers may change the numeric state and the folder
    }
    // Applies after a PDF as well as after a paper print. With 0 rows there is nothing to move, so
    // the button is switched off.
    cmdMove->setEnabled(session().at(k_list).reccount() > 0);
    return true;
}

void w_rmove::preview_list()
{
    // Uses the same layout and conditions as a print, but returns silently when they are not met.
    const QString layout = layout_file();
    if (layout.isEmpty() || !cmdPreview->isEnabled())
        return;
    // The preview shows the list as it would be printed from a cursor of its own: what Move
    // works through stays the list printed last, and a preview never enables Move.
    build_list(k_preview);
    report::converter::preview(std::make_unique<report::report_job>(request(k_preview), QStringList{layout}), caption(), this);
    framework::fpreset();
}

// --- moves ------------------------------------------------------------------------------

QString w_rmove::outcome_text(const desk_api::move_outcome& o, nelvform* reser)
{
    using r = desk_api::move_outcome::result;
    // Picks the text row of the main message. A kind other than saved, refused or reverted falls
    // through to rm_failed.
    const char* row = o.kind == r::saved ? "rm_saved" : o.kind == r::refused ? "rm_refused"
                                                   : o.kind == r::reverted ? "rm_back" : "rm_failed";
    QString text = forms::messages::notice_texts(nelv1, QString::fromLatin1(row)).message;
    QString why;
    // A reason beginning with "msgbox" names a text of the reservation form and is read from that
    // form's texts, which needs the form. Other reasons are rows of this window: "rm_nohead" is
    // used as it is, while a bare "x" becomes "rm_x".
    if (o.reason.startsWith(QLatin1String("msgbox")) && reser)
        why = forms::messages::notice_texts(reser->nelv1, o.reason).message;
    else if (!o.reason.isEmpty())
        why = forms::messages::notice_texts(nelv1, o.reason.startsWith(QLatin1String("rm_")) ? o.reason : QStringLiteral("rm_") + o.reason).message;
    // In these cases the reason is already readable text and not a key, so it replaces whatever
    // the lookup above returned.
    if (o.bed_taken || (o.kind == r::save_failed && !o.reason.isEmpty()))
        why = o.reason;
    // An empty reason or one reading "***" adds nothing; otherwise the line becomes "message:
    // reason".
    return why.isEmpty() || why == u"***" ? text : text + QStringLiteral(": ") + why;
}

desk_api::move_outcome w_rmove::move_room(const QString& org, const QString& firm, const QString& ident, int position,
                                       const QString& oldroom, const QString& newroom)
{
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    const int slot = pool.use_reser_hide(org, firm);
    desk_api::reser_operations* ops = pool.ops(slot);
    // Either a missing operations object or a form of another type ends up as null here, and the
    // path is reported as rm_noform without trying a move.
    auto* form = dynamic_cast<s_reser*>(ops ? ops->reser_form() : nullptr);
    desk_api::move_outcome o;
    if (!form) {
        o.reason = QStringLiteral("rm_noform");
        summary << ident.trimmed() + QStringLiteral(" / ") + QString::number(position) + QStringLiteral(" ") + outcome_text(o, nullptr);
        return o;
    }
    // Loads the reservation into the hidden form. A result of 0 means it was not found, and no
    // move is requested.
    const int record = ops->ident(ident);
    QString reg = ident.trimmed();
    if (record == 0) {
        o.reason = QStringLiteral("rm_nohead");
    } else {
        // The summary shows the reservation's own number from the form's session; if no current
        // record is available there, the trimmed ident stays in its place.
        if (db::cursor* h = form->session().find(QStringLiteral("s_reser")); h && !h->eof())
            reg = xbase::alltrim(h->text(QStringLiteral("reg")));
        desk_api::move_request r;
        r.record = record;
        r.position = position;
        r.oldroom = oldroom;
        r.newroom = newroom;
        r.bedkey = QStringLiteral("999");
        r.move_locked = true;
        r.move_checked_in = true;
        o = ops->move_room(r);
    }
    // Written for a missing reservation as well as for a tried move, so the path is not lost from
    // the summary. Reservation 1234 with path 2 begins "1234 / 2 ".
    summary << reg + QStringLiteral(" / ") + QString::number(position) + QStringLiteral(" ") + outcome_text(o, form);
    // A refused save leaves the form shown with its error list for the user; every other
    // form goes back to the pool.
    if (!ops->reser_editmode())
        form->btns->cmdexit_click();
    return o;
}

void w_rmove::move_all()
{
    // Move needs both the cursor and the enabled button: the cursor outlives a change of the
    // inputs, so its existence alone does not show that it still fits them.
    db::cursor* list = session().find(k_list);
    if (!list || !cmdMove->isEnabled())
        return;
    if (!msgbox(QStringLiteral("msgbox01"), QString::number(list->reccount())))
        return;
    // Cleared only after the user has agreed, so a declined question keeps the summary of the last
    // run.
    summary.clear();
    // The right to change reservations once, before the first path.
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    const int slot = pool.use_reser_hide(corg, cfirm);
    auto* first = dynamic_cast<s_reser*>(pool.at(slot));
    // A disabled Edit button on the reservation form means the user may not change reservations.
    // The run then stops before any path is touched, and Move goes off, so another attempt needs a
    // new print.
    if (!first || first->btns->button_disabled(QStringLiteral("cmdEdit"))) {
        forms::messages::tell(nelv1, QStringLiteral("msgbox26"), forms::notice_icon::warning, this);
        cmdMove->setEnabled(false);
        return;
    }
    struct path_key {
        QString org, firm, ident;
        int position;
    };
    // The keys are copied out first, so the moves below do not depend on the position or contents
    // of the list cursor.
    std::vector<path_key> paths;
    for (bool ok = list->go_top(); ok && !list->eof(); ok = list->skip(1))
        paths.push_back({list->text(QStringLiteral("org")), list->text(QStringLiteral("firm")), list->text(QStringLiteral("ident")),
                         int(list->number(QStringLiteral("position")).to_int())});
    const db::cursor& set = session().at(k_set);
    const QString from = set.text(QStringLiteral("room_s")), to = set.text(QStringLiteral("room_t"));
    int moved = 0;
    // A path that is not saved does not stop the run: it is left out of the count, and its reason
    // stands in the summary.
    for (const path_key& p : paths)
        moved += move_room(p.org, p.firm, p.ident, p.position, from, to).saved() ? 1 : 0;
    // The list has now been worked through, and running it again would ask for moves already made;
    // a fresh print is needed first.
    cmdMove->setEnabled(false);
    forms::question q = forms::messages::notice_texts(nelv1, QStringLiteral("msgbox02"));
    // Fills in the moved paths and then the total, for example 3 and 5 when two of five paths were
    // not saved.
    q.message.replace(QStringLiteral("%s1%"), QString::number(moved)).replace(QStringLiteral("%s2%"), QString::number(paths.size()));
    forms::messages::tell(q.caption, q.message + QStringLiteral("\n\n") + summary.join(u'\n'), forms::notice_icon::information, this,
                          form_name());
}

}  // namespace reservation
