/*
 * Runs the dialog for one letter: it picks the letter and language, then previews, prints, mails
 * or queues it. The constructor opens the tables and lays out the window, start() fills the
 * pickers, and open_letter() then loads the addressee and narrows the letter list, so it must
 * follow start(). Previews and output build the letter's rows in the work cursor, render them,
 * empty the cursor and take the letter out of the queue. Queueing builds the rows in s_spool
 * itself and saves them.
 */
#include "correspondence/m_letter.h"

#include "correspondence/letter_copy.h"

#include <QLineEdit>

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
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace correspondence {

namespace {

using xbase::s;
bool blank(const QString& t) { return t.trimmed().isEmpty(); }
const QString work = QStringLiteral("w_spool");

}  // namespace

// The house, reservation and letter codes are padded to the widths of s_spool's fields, the form
// in which they are later sought and compared.
m_letter::m_letter(arguments a, QWidget* parent) : letter_dialog(s("m_letter"), parent)
{
    corg = org_ = session().padded(s("s_spool"), s("org"), a.org);
    cfirm = firm_ = session().padded(s("s_spool"), s("firm"), a.firm);
    w_ident = session().padded(s("s_spool"), s("ident"), a.ident);
    w_reg = a.reg;
    w_guest = a.guest;
    w_guest_co = a.guest_co;
    w_letter = session().padded(s("s_spool"), s("letter"), a.letter);
    open_table(s("s_spool"));
    // With table buffering, changes to the queue wait for the save(true) calls in queue() and
    // remove_queued().
    session().at(s("s_spool")).set_buffering(db::buffering::table);
    for (const char* t : {"s_reser", "s_reser_p", "s_reser_pr", "s_firm", "s_article", "s_pricelist"})
        open_table(s(t), {}, s("lkey"));
    open_table(s("s_auto"), {}, s("ident1"));
    open_table(s("s_jhead"), {}, s("ident"));
    open_table(s("s_journal"), {}, s("ident"));
    open_table(s("s_guest"), {}, s("lkey"));
    // The guest file is opened a second time under its own alias, so that seeking the contact
    // person does not move the addressee's row.
    open_table(s("s_guest"), s("s_guest1"), s("lkey"));
    session().create_work(work, s("s_spool"));

    using namespace forms;
    const auto pick = [](const char* name, nelvcombobox*& out) {
        return make<nelvcombobox>(s(name)).into(out).min_width(90).then<nelvcombobox>([](nelvcombobox* b) { b->alias = s("-"); });
    };
    std::vector<page_item> rows{letter_row(), row(s("language"), {pick("i_language", i_language), letter_box(s("d_language"), d_language)})};
    for (page_item& r : addressee_rows())
        rows.push_back(std::move(r));
    form_builder(*this, nullptr, QString())
        .place(*this, stack({column(std::move(rows)),
                             buttons({button("cmdPreview", cmdPreview), button("cmdPrint", cmdPrint), button("cmdNew", cmdNew),
                                      button("cmdMail", cmdMail), stretch(), button("cmdClose", cmdClose)})}));
    // The buttons and boxes exist only from here on, after place() has created them.
    wire_addressee();
    connect(cmdPreview, &QPushButton::clicked, this, [this] { preview(); });
    wire_print_button(*cmdPrint, [this](const QString& printer, const QString& exported) { output(printer, exported); });
    connect(cmdNew, &QPushButton::clicked, this, [this] { queue(); });
    connect(cmdMail, &QPushButton::clicked, this, [this] {
        // Has to be set before output(), which clears it again at its end. Both answers are "Y",
        // so the letter is rendered in mode "A".
        framework::g().user.g_mail = true;
        output(s("Y"), s("Y"));
    });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(i_letter, &QComboBox::currentIndexChanged, this, [this] { letter_changed(); });
    connect(i_language, &QComboBox::currentIndexChanged, this,
            [this] { d_language->setText(xbase::rtrim(nelv1.code_descript(s("language"), language()))); });
    // Deferred to start(); open_letter() relies on the filled pickers, as it searches them and
    // removes entries.
    on_start([this] {
        for (nelvcmdbutton* b : {cmdclipf, cmdclipe, cmdclips, cmdPreview, cmdPrint, cmdNew, cmdMail, cmdClose})
            b->init_texts(nelv1);
        i_letter->fill();
        i_language->fill();
    });
    set_designed_size(520, 220);
    set_dialog_keys({.default_button = cmdPrint});
}

m_letter::~m_letter() = default;

// One function shared by all dialogs of this class and empty until someone sets it. Once set,
// render() and file_copy() call it in place of the report layer.
m_letter::render_fn& m_letter::renderer()
{
    static render_fn f;
    return f;
}

QString m_letter::language() const { return session().padded(s("s_spool"), s("language"), i_language->currentText()); }

void m_letter::open_letter()
{
    // Goes back to the house given to the constructor before anything is looked up, since the
    // seeks below and the queue's engine work on the dialog's house.
    corg = org_;
    cfirm = firm_;
    nelv1.set_house(corg, cfirm);
    db::session& ss = session();
    db::cursor& house = ss.at(s("s_firm"));
    house.seek_fields({corg, cfirm}, db::seek_mode::exact);
    db::cursor& reser = ss.at(s("s_reser"));
    // True only if an identifier was given and its row was found; the fields of s_reser are read
    // below only under this flag.
    const bool reservation = !blank(w_ident) && reser.seek_fields({corg, cfirm, w_ident}, db::seek_mode::exact);
    make_spool();
    // the addressee, then a contact person's own language, fax and e-mail over them
    const bool own_file = house.on_row() && house.found();
    // The guest file may belong to another house, named by orgc and firmc; without a house row the
    // letter's own house is used.
    const QString guest_org = own_file ? house.text(s("orgc")) : corg, guest_firm = own_file ? house.text(s("firmc")) : cfirm;
    db::cursor& guest = ss.at(s("s_guest"));
    QString lang = framework::g().inst.g_language, fax, email;
    if (guest.seek_fields({guest_org, guest_firm, w_guest}, db::seek_mode::exact)) {
        // a guest without a language gets the user's, never the first of the list
        if (!blank(guest.text(s("language"))))
            lang = guest.text(s("language"));
        fax = guest.text(s("fax"));
        email = guest.text(s("email"));
    }
    // A contact person counts only if given and different from the addressee.
    db::cursor& contact = ss.at(s("s_guest1"));
    if (!blank(w_guest_co) && xbase::rtrim(w_guest_co) != xbase::rtrim(w_guest) &&
        contact.seek_fields({guest_org, guest_firm, w_guest_co}, db::seek_mode::exact)) {
        // Only filled fields override: a contact with an e-mail but no fax gets their own e-mail
        // and keeps the addressee's fax number.
        for (auto [field, target] : {std::pair{"language", &lang}, std::pair{"fax", &fax}, std::pair{"email", &email}})
            if (!blank(contact.text(s(field))))
                *target = contact.text(s(field));
    } else {
        // Without a separate contact, or if none is found, s_guest1 is sent to the addressee's row
        // so that it does not stay on some earlier guest.
        contact.seek_fields({guest_org, guest_firm, w_guest}, db::seek_mode::exact);
    }
    // The reservation's address is the last resort, after the contact's and the addressee's.
    if (blank(email) && reservation)
        email = reser.text(s("email"));
    w_language = ss.padded(s("s_spool"), s("language"), lang);
    i_fax->setText(xbase::rtrim(fax));
    i_email->setText(xbase::rtrim(email));
    // The entries are searched by how they begin, so the trimmed code is enough. If it is blank or
    // not found, the picker keeps its current entry.
    const int at = blank(w_language) ? -1 : i_language->findText(w_language.trimmed(), Qt::MatchStartsWith);
    if (at >= 0)
        i_language->setCurrentIndex(at);
    // Set here as well because Qt sends no change signal when the chosen index was already
    // current.
    d_language->setText(xbase::rtrim(nelv1.code_descript(s("language"), w_language)));

    // the letter list rules over the picker's entries
    std::vector<QString> codes;
    for (const QString& c : i_letter->codes())
        codes.push_back(c);
    const engines::correspondence::letter_offer offer =
        engines::correspondence::offered_letters(nelv1, codes, w_letter, !blank(w_ident), reservation && reser.text(s("st_conf")) == u"Y");
    // Runs from the end because removing an entry shifts those after it: taking out entry 2 moves
    // entry 3 to its place, and that one has been checked already.
    for (int i = i_letter->count() - 1; i >= 0; --i)
        if (std::find(offer.codes.begin(), offer.codes.end(), i_letter->codes().value(i)) == offer.codes.end())
            i_letter->removeItem(i);
    w_letterconf = offer.confirmation;
    // The preselected letter, weakest first: the one asked for, then the offer's confirmation
    // letter, then the letter named by the reservation's regcode.
    QString first = w_letter;
    if (!blank(w_letterconf)) {
        first = w_letterconf;
        if (reservation && nelv1.code(s("regcode"), reser.text(s("regcode")))) {
            // mid counts from 0, so this reads the 47th to 49th characters of the control text. A
            // shorter text yields an empty string, and the confirmation letter stays.
            const QString type_letter = nelv1.control().mid(46, 3);
            if (!blank(type_letter))
                first = type_letter;
        }
    }
    const int pos = blank(first) ? -1 : i_letter->findText(xbase::rtrim(first), Qt::MatchStartsWith);
    // A letter that is not in the narrowed list falls back to the first entry.
    i_letter->setCurrentIndex(pos >= 0 ? pos : 0);
    // Called directly, since the line before changes nothing, and so signals nothing, if that
    // entry was already current.
    letter_changed();
}

void m_letter::letter_changed()
{
    const QString description = xbase::rtrim(nelv1.code_descript(s("letter"), letter()));
    d_letter->setText(description);
    // Replaces the subject at each change of letter, including one the user has typed, so the
    // letter is to be chosen first.
    i_subject->setText(engines::correspondence::letter_subject(description, w_reg));
}

QString m_letter::layout_file() const
{
    // Empty if no layout exists for this letter and language; output() and preview() then skip the
    // rendering but still clean up.
    return report::layout_finder(framework::program_folder()).find(s("letters"), xbase::rtrim(letter()), language(),
                                                                   report::layout_kind::report);
}

void m_letter::rebuild(const QString& target)
{
    // The engine writes to whatever `target` names. It is pointed at the requested cursor for this
    // call and then back to s_spool, the setting the other calls expect.
    spool_->target = target;
    spool_->newspool(letter(), language(), w_ident, w_reg, w_guest);
    spool_->target = s("s_spool");
}

void m_letter::remove_queued()
{
    spool_->delspool(letter(), language(), w_ident);
    session().at(s("s_spool")).save(true);
}

bool m_letter::render(const QString& layout, const QString& mode, const QString& w_printer, const QString& w_export)
{
    // The substitute receives only the layout and mode; the printer and export answers do not
    // reach it.
    if (renderer())
        return renderer()(*this, layout, mode);
    // The last two fields, guest_r and title, stay empty because run_letter does not read them;
    // file_copy() fills them for the filed document.
    return run_letter(*this, {corg, cfirm, letter(), language(), w_ident, w_reg, QString(), QString()}, *spool_, layout, work, mode,
                      w_printer, w_export,
                      {{s("w_ident"), w_ident}, {s("w_reg"), w_reg}, {s("w_guest"), w_guest}, {s("w_letter"), letter()},
                       {s("w_language"), language()}});
}

void m_letter::file_copy(const QString& layout)
{
    db::session& ss = session();
    db::cursor& reser = ss.at(s("s_reser"));
    // The title is described in the user's language, not the letter's. guest_r stays empty when
    // s_reser stands on no row.
    const letter_copy c{corg, cfirm, letter(), language(), w_ident, w_reg, reser.on_row() ? reser.text(s("guest_r")) : QString(),
                        xbase::rtrim(nelv1.code_descript(s("letter"), letter(), framework::g().inst.g_language))};
    framework::outcome failed;
    if (renderer())
        filed_file = file_letter_copy(
            ss, c, [this, &layout](const QString& path) { return renderer()(*this, layout, s("F:") + path); }, &failed);
    else
        filed_file = file_letter_copy(ss, c, pdf_writer(ss, c, layout, work), &failed);
    forms::messages::tell(nelv1, failed, this, form_name());   // the copy is written, its row refused by the store
}

void m_letter::output(const QString& printer, const QString& exported)
{
    rebuild(work);
    const QString layout = layout_file();
    if (!layout.isEmpty()) {
        // From (printer, exported): N/N gives "N", Y/N gives "Y", N/Y gives "E" and Y/Y gives "A".
        const QString mode = exported == u"Y" ? (printer == u"N" ? s("E") : s("A")) : (printer == u"N" ? s("N") : s("Y"));
        render(layout, mode, exported == u"Y" ? (printer == u"N" ? s("N") : s("Y")) : printer, exported);
        // Done before the work cursor is emptied, because the copy is rendered from the same rows.
        if (spool_->rule_of(letter()).filed)
            file_copy(layout);
    }
    // Cleared even when no layout was found, so that a later print is not taken for a mail.
    framework::g().user.g_mail = false;
    session().at(work).refill({});
    remove_queued();
}

void m_letter::preview()
{
    rebuild(work);
    const QString layout = layout_file();
    // Mode "V" also goes out as w_printer, and the empty export answer leaves w_export unset for
    // the layout.
    if (!layout.isEmpty())
        render(layout, s("V"), s("V"), QString());
    session().at(work).refill({});
    remove_queued();
}

void m_letter::queue()
{
    // the rebuild replaces a letter queued before: a second click leaves one letter
    rebuild(s("s_spool"));
    // Writes the buffered rows to the table; the notice follows only after that.
    session().at(s("s_spool")).save(true);
    forms::messages::tell(nelv1, s("msgbox01"), forms::notice_icon::information, this);
}

}  // namespace correspondence
