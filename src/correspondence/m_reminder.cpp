/*
 * Records a reminder for one due date, queues its letter and then lets the user preview, print or
 * export it. The constructor unpacks the due date into row_, open_reminder() fills the fields and
 * the letter list from it, and create() writes the reminder and puts the letter's rows into
 * s_spool. A successful create() is what enables the output buttons. Each output builds its rows
 * afresh in the work table and afterwards removes the queued ones. The spool object is shared by
 * both paths, so the values create() stores in it also reach the later outputs.
 */
#include "correspondence/m_reminder.h"

#include <QLineEdit>

#include "correspondence/letter_copy.h"
#include "engines/correspondence/f_spool.h"
#include "engines/correspondence/letter_output.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/exposed_object.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace correspondence {

namespace {

using xbase::s;
bool blank(const QString& t) { return t.trimmed().isEmpty(); }
const QString work = QStringLiteral("w_spool");

// Gives an empty string for a missing position or a value that is not text, so short or mixed
// argument lists can be read without checks at the call.
QString text_at(std::span<const xbase::value> v, size_t i) { return i < v.size() && v[i].is_text() ? v[i].text() : QString(); }

}  // namespace

// Reorders a row of the house list into the positions the constructor expects. For example,
// position 6, the level, comes from column 10, and position 7, the date of the last reminder, from
// column 9.
std::vector<xbase::value> m_reminder::from_house_list(std::span<const xbase::value> row)
{
    std::vector<xbase::value> out;
    for (size_t i : {0, 1, 2, 4, 5, 6, 10, 9, 12, 13})
        out.push_back(i < row.size() ? row[i] : xbase::value());
    // Column 18 becomes position 10, the handle of the calling list. Shorter rows give a vector of
    // ten, and the constructor then leaves handle_ unset.
    if (row.size() > 18)
        out.push_back(row[18]);
    return out;
}

m_reminder::m_reminder(std::span<const xbase::value> v, QWidget* parent, const QString& name) : letter_dialog(name, parent)
{
    const QString dates = s("s_dates");
    // The key parts are padded to the widths of s_dates, as the exact seeks on the due date and
    // the reservation compare full-width values.
    row_.org = session().padded(dates, s("org"), text_at(v, 0));
    row_.firm = session().padded(dates, s("firm"), text_at(v, 1));
    row_.ident = session().padded(dates, s("ident"), text_at(v, 2));
    row_.datetype = session().padded(dates, s("datetype"), text_at(v, 3));
    row_.datetyped = text_at(v, 4);
    row_.termdate = v.size() > 5 && v[5].is_datetime() ? v[5].as_datetime() : xbase::datetime();
    row_.remindl = text_at(v, 6);
    row_.remindd = v.size() > 7 && v[7].is_date() ? v[7].as_date() : xbase::date();
    row_.openamount = v.size() > 8 && v[8].is_numeric() ? v[8].number() : xbase::decimal();
    row_.openac = text_at(v, 9);
    if (v.size() > 10)
        handle_ = v[10];
    corg = row_.org;
    cfirm = row_.firm;
    open_table(s("s_spool"));
    // With table buffering, changes to the queue stay pending until save(), which is why create()
    // and output() both end their queue work with one.
    session().at(s("s_spool")).set_buffering(db::buffering::table);
    for (const char* t : {"s_reser", "s_reser_p", "s_reser_pr", "s_firm", "s_article", "s_pricelist", "s_guest", "s_dates"})
        open_table(s(t), {}, s("lkey"));
    // the multi-house dialog also makes sure the stay is whole before it names its recipient
    house_list_ = name == u"m_remind_m";
    if (house_list_)
        for (const char* t : {"s_reser_hq", "s_reser_d"})
            open_table(s(t), {}, s("lkey"));
    open_table(s("s_auto"), {}, s("ident1"));
    open_table(s("s_jhead"), {}, s("ident"));
    open_table(s("s_journal"), {}, s("ident"));
    // The work table is modelled on s_spool, which therefore has to be open by now.
    session().create_work(work, s("s_spool"));

    using namespace forms;
    const auto box = [](const char* name, QLineEdit*& out, bool editable = false) { return letter_box(s(name), out, editable); };
    std::vector<page_item> rows{row(s("reg"), {box("d_reg", d_reg), box("d_match1", d_match1)}),
                                row(s("datetype"), {box("d_datetype", d_datetype)}),
                                row(s("arrival"), {box("i_arrival", i_arrival), box("i_departure", i_departure)}),
                                row(s("number"), {box("i_nights", i_nights), box("i_number", i_number)}),
                                row(s("termdate"), {box("d_termdate", d_termdate)}),
                                row(s("newdate"), {box("i_newdate", i_newdate, true)}),
                                letter_row()};
    for (page_item& r : addressee_rows())
        rows.push_back(std::move(r));
    form_builder(*this, nullptr, QString())
        .place(*this, stack({column(std::move(rows)),
                             buttons({button("cmdnew", cmdnew), button("cmdprint", cmdprint), button("cmdpreview", cmdpreview), stretch(),
                                      button("cmdclose", cmdclose)})}));
    wire_addressee();
    connect(cmdnew, &QPushButton::clicked, this, [this] { create(); });
    connect(cmdpreview, &QPushButton::clicked, this, [this] { preview(); });
    wire_print_button(*cmdprint, [this](const QString& printer, const QString& exported) { print(printer, exported); });
    connect(cmdclose, &QPushButton::clicked, this, &QWidget::close);
    connect(i_letter, &QComboBox::currentIndexChanged, this, [this] { letter_changed(); });
    on_start([this] {
        for (nelvcmdbutton* b : {cmdnew, cmdprint, cmdpreview, cmdclipf, cmdclipe, cmdclips, cmdclose})
            b->init_texts(nelv1);
        // The list must be filled before open_reminder(), which removes the letters that do not
        // belong to this type of due date.
        i_letter->fill();
        open_reminder();
    });
    set_designed_size(520, 360);
    set_dialog_keys({.default_button = cmdnew});
}

m_reminder::~m_reminder() = default;


void m_reminder::open_reminder()
{
    // the due date's house, whatever house the start took
    corg = row_.org;
    cfirm = row_.firm;
    nelv1.set_house(corg, cfirm);
    db::session& ss = session();
    db::cursor& house = ss.at(s("s_firm"));
    // The result is not tested here. Later steps ask on_row() and found() and do without the
    // house's values if the seek failed.
    house.seek_fields({corg, cfirm}, db::seek_mode::exact);
    db::cursor& reser = ss.at(s("s_reser"));
    const bool found = reser.seek_fields({corg, cfirm, row_.ident}, db::seek_mode::exact);
    make_spool();
    dates_ = std::make_unique<engines::reminders::due_dates>(ss, nelv1);
    const xbase::settings& set = ss.settings();
    d_reg->setText(found ? reser.text(s("reg")).trimmed() : QString());
    d_match1->setText(found ? xbase::rtrim(reser.text(s("match1"))) : QString());
    d_datetype->setText(xbase::rtrim(row_.datetyped));
    i_arrival->setText(found ? xbase::dtoc(reser.day(s("arrival")), set) : QString());
    i_departure->setText(found ? xbase::dtoc(reser.day(s("departure")), set) : QString());
    i_nights->setText(found ? xbase::str(reser.number(s("nights")), 3, 0).trimmed() : QString());
    const xbase::decimal persons = found ? reser.number(s("number")) : xbase::decimal();
    i_number->setText(persons.is_zero() ? QString() : xbase::str(persons, 3, 0).trimmed());
    d_termdate->setText(xbase::dtoc(row_.termdate.to_date(), set));
    // Without a house row the number of days is 0, and reminder_day() still proposes a date from
    // today and the arrival.
    const int days = house.on_row() && house.found() ? int(house.number(s("reminddays")).to_int()) : 0;
    cnewdate_ = engines::correspondence::reminder_day(os::clock::today(), found ? reser.day(s("arrival")) : xbase::date(), days);
    i_newdate->setText(xbase::dtoc(cnewdate_, set));

    // the letters of the type; the default follows the stored level of the due date
    const QString control = nelv1.code(s("datetype"), row_.datetype) ? nelv1.control() : QString();
    const std::vector<QString> allowed = engines::correspondence::reminder_letters(control);
    const QStringList listed = i_letter->codes();
    // Runs from the last entry to the first, because removing an entry moves the later ones down.
    // Going upwards, removing entry 1 would put the old entry 2 in its place and the loop would
    // skip it.
    for (int i = int(listed.size()) - 1; i >= 0; --i)
        if (std::find(allowed.begin(), allowed.end(), ss.padded(s("s_spool"), s("letter"), listed[i])) == allowed.end())
            i_letter->removeItem(i);
    QString stored = row_.remindl;
    db::cursor& dates = ss.at(s("s_dates"));
    // The level in the table takes precedence over the one the list passed in, which may be older.
    // The cursor must also stay on this row, since stay_found() checks it below.
    if (dates.seek(dates.key_of(engines::reminders::due_dates::lkey_of(row_), s("lkey")), db::seek_mode::exact))
        stored = dates.text(s("remindl"));
    const QString first = engines::correspondence::reminder_letter(control, stored);
    // An index of -1 leaves no letter selected; create() then checks a blank code.
    const int at = blank(first) ? -1 : int(i_letter->codes().indexOf(xbase::rtrim(first)));
    i_letter->setCurrentIndex(at);
    // Called directly as well, because the combo box sends no signal when the index stays the
    // same, and the description and subject would not be filled.
    letter_changed();

    // contact data of the letter's recipient, its contact person where one is set; the
    // multi-house dialog gives them, and its caption, only for a stay found whole
    const bool whole = !house_list_ || (found && house.on_row() && house.found() && stay_found(dates));
    untitled_ = !whole;
    const bool customer = found && whole && reser.text(s("st_lett_cu")) == u"2";
    QString contact = found ? reser.text(customer ? s("guest_gco") : s("guest_rco")) : QString();
    if (blank(contact))
        contact = found ? reser.text(customer ? s("guest_g") : s("guest_r")) : QString();
    db::cursor& guest = ss.at(s("s_guest"));
    const bool own_file = house.on_row() && house.found();
    const QString guest_org = own_file ? house.text(s("orgc")) : corg, guest_firm = own_file ? house.text(s("firmc")) : cfirm;
    // The guest is sought under the house's orgc and firmc, or under the dialog's own house when
    // no house row was found. If the seek fails, fax and e-mail are cleared.
    const bool known = whole && !blank(contact) && guest.seek_fields({guest_org, guest_firm, contact}, db::seek_mode::exact);
    i_fax->setText(known ? xbase::rtrim(guest.text(s("fax"))) : QString());
    i_email->setText(known ? xbase::rtrim(guest.text(s("email"))) : QString());
    // There is nothing to print until create() has written the reminder.
    cmdprint->setEnabled(false);
    cmdpreview->setEnabled(false);
}

// The due date itself (so a due row of the reservation) and its first room booking, path
// and day row.
bool m_reminder::stay_found(const db::cursor& due) const
{
    // The caller must have sought the due date on this cursor already; the function reads the
    // state of that seek and does not search again.
    if (!due.on_row() || !due.found())
        return false;
    const QString key = form_house().key() + row_.ident;
    for (const char* t : {"s_reser_hq", "s_reser_p", "s_reser_d"}) {
        db::cursor& c = session().at(s(t));
        // The guard puts the cursor's previous order back at the end of each round, also on the
        // early return.
        db::order_guard keep(c);
        c.set_order(s("lkey"));
        if (!c.seek(key))
            return false;
    }
    return true;
}

void m_reminder::init()
{
    // The base class goes first, so the caption is cleared after it has done its own setup.
    nelvform::init();
    if (untitled_)
        setWindowTitle(QString());
}

void m_reminder::refresh_form()
{
    nelvform::refresh_form();
    // an emptied new date comes back as the one proposed
    if (i_newdate && i_newdate->text().trimmed().isEmpty() && !cnewdate_.empty())
        i_newdate->setText(xbase::dtoc(cnewdate_, session().settings()));
}

void m_reminder::letter_changed()
{
    const QString description = blank(letter()) ? QString() : xbase::rtrim(nelv1.code_descript(s("letter"), letter()));
    d_letter->setText(description);
    i_subject->setText(engines::correspondence::letter_subject(description, d_reg->text()));
}

QString m_reminder::recipient(bool invoice) const
{
    const db::cursor& reser = session().at(s("s_reser"));
    if (!reser.on_row())
        return QString();
    // an open credit is asked of whom the bill goes to, in the queue and in print alike
    if (invoice && row_.datetype == u"20" && !blank(reser.text(s("guest_i"))))
        return reser.text(s("guest_i"));
    return reser.text(reser.text(s("st_lett_cu")) == u"2" ? s("guest_g") : s("guest_r"));
}

QString m_reminder::language_of(const QString& guest) const
{
    db::session& ss = session();
    db::cursor& house = ss.at(s("s_firm"));
    const QString guest_org = house.on_row() ? house.text(s("orgc")) : corg, guest_firm = house.on_row() ? house.text(s("firmc")) : cfirm;
    db::cursor& g = ss.at(s("s_guest"));
    // This seek moves the shared s_guest cursor, so code that reads a guest row must not expect it
    // to stay in place across a call.
    if (!blank(guest) && g.seek_fields({guest_org, guest_firm, guest}, db::seek_mode::exact) && !blank(g.text(s("language"))))
        return g.text(s("language"));
    return framework::g().inst.g_language;
}

QString m_reminder::layout_file(const QString& language) const
{
    return report::layout_finder(framework::program_folder()).find(s("letters"), xbase::rtrim(letter()), language);
}

void m_reminder::rebuild(const QString& target, const QString& guest)
{
    db::cursor& reser = session().at(s("s_reser"));
    // The target is switched for this one build and set back to s_spool afterwards. output()
    // relies on that: its delspool() has to work on the real queue, not on the work table.
    spool_->target = target;
    spool_->newspool(letter(), language_of(guest), row_.ident, reser.on_row() ? reser.text(s("reg")) : QString(), guest);
    spool_->target = s("s_spool");
}

engines::reminders::due_dates::write_result m_reminder::create()
{
    nelv1.clear_errors();
    // The letter and the date are checked before anything is written, so a refusal here leaves the
    // due date and the queue as they were.
    if (!nelv1.check(s("letter"), letter())) {
        forms::messages::tell(windowTitle(), nelv1.errorm.trimmed(), forms::notice_icon::warning, this);
        return {engines::reminders::due_dates::outcome::not_allowed, {}};
    }
    const xbase::date day = xbase::ctod(i_newdate->text(), session().settings());
    if (day.empty()) {
        forms::messages::tell(nelv1, s("msgbox01"), forms::notice_icon::warning, this);
        return {engines::reminders::due_dates::outcome::not_allowed, {}};
    }
    const xbase::datetime newdate = xbase::datetime::from_parts(day);
    // the letter's values are the due date's as listed, before this reminder
    spool_->reminder = true;
    spool_->termdate = row_.termdate;
    spool_->newdate = newdate;
    spool_->openamount = row_.openamount;
    spool_->openac = row_.openac;
    spool_->remindl = session().padded(s("s_spool"), s("remindl"), row_.remindl);
    spool_->remindd = row_.remindd;
    // The level function is handed over and not called here; remind() receives it together with
    // the row, the new date and the user.
    const auto outcome = dates_->remind(row_, os::clock::today(), newdate, engines::correspondence::next_reminder_level, framework::g().user.g_user,
                                        os::clock::now_value());
    if (outcome != engines::reminders::due_dates::outcome::written) {
        // nothing written: the list keeps its row unmarked and there is no letter to print; a
        // row held or gone is this dialog's "msgbox02", a store's refusal its error
        const bool store = outcome.what == engines::reminders::due_dates::outcome::store_failed;
        forms::messages::tell(nelv1, store ? outcome.failure : outcome.failure.told_as(s("msgbox02")), this, form_name());
        return outcome;
    }
    d_termdate->setText(xbase::dtoc(day, session().settings()));
    // The calling list is told only if its handle still leads to an object and that object has a
    // "reminded" method; otherwise the step is skipped.
    if (const auto list = expr::exposed_object::of(handle_))
        if (list->find_method(s("reminded")))
            list->call({s("reminded")}, std::vector<xbase::value>{xbase::value(newdate)});
    // The reservation is read again before its values go into the letter's rows.
    session().at(s("s_reser")).refresh_row();
    rebuild(s("s_spool"), recipient(true));
    // Writes out the buffered queue rows; until then they are pending.
    session().at(s("s_spool")).save(true);
    cmdprint->setEnabled(true);
    cmdpreview->setEnabled(true);
    return outcome;
}

void m_reminder::print(const QString& printer, const QString& exported)
{
    // The two flags become one mode. With export, printer "N" gives "E" and any other printer
    // value "A"; without export, "N" gives "N" and anything else "Y". So printer "Y" with export
    // "Y" runs as "A".
    const QString mode = exported == u"Y" ? (printer == u"N" ? s("E") : s("A")) : (printer == u"N" ? s("N") : s("Y"));
    output(mode, exported == u"Y" ? (printer == u"N" ? s("N") : s("Y")) : printer, exported, true);
}

void m_reminder::preview() { output(s("V"), s("V"), QString(), false); }

void m_reminder::output(const QString& mode, const QString& w_printer, const QString& w_export, bool file)
{
    // The print button's state doubles as the sign that create() has succeeded, and it guards the
    // preview too.
    if (!cmdprint->isEnabled())
        return;
    const QString guest = recipient(true);
    const QString language = language_of(guest);
    // The rows are built in the work table, so the layout sees this letter alone and not what else
    // is queued in s_spool.
    rebuild(work, guest);
    const QString layout = layout_file(language);
    db::cursor& reser = session().at(s("s_reser"));
    const letter_copy c{corg, cfirm, letter(), session().padded(s("s_spool"), s("language"), language), row_.ident, reser.text(s("reg")), reser.text(s("guest_r")),
                        xbase::rtrim(nelv1.code_descript(s("letter"), letter(), framework::g().inst.g_language))};
    // An empty path means that no layout was found. Nothing is run or filed then, but the clearing
    // up below still takes place.
    if (!layout.isEmpty()) {
        // the multi-house preview names the user who looks at it
        std::vector<std::pair<QString, QString>> variables;
        if (house_list_ && mode == u"V")
            variables.emplace_back(s("p_user"), framework::g().user.g_user);
        run_letter(*this, c, *spool_, layout, work, mode, w_printer, w_export, {{s("w_ident"), row_.ident}, {s("w_letter"), letter()}},
                   variables);
        // Print and export ask for a filed copy, the preview does not, and the letter's rule must
        // call for it as well. The copy reads the work table, so it has to be made before the
        // refill below empties it.
        if (file && spool_->rule_of(letter()).filed) {
            framework::outcome failed;
            filed_file = file_letter_copy(session(), c, pdf_writer(session(), c, layout, work), &failed);
            forms::messages::tell(nelv1, failed, this, form_name());
        }
    }
    framework::g().user.g_mail = false;
    session().at(work).refill({});
    // The rows queued by create() go after any output, a preview included. A later print still
    // works, because output() builds its own rows again. The removal is buffered and takes effect
    // with the save that follows.
    spool_->delspool(letter(), language, row_.ident);
    session().at(s("s_spool")).save(true);
}


}  // namespace correspondence
