/*
 * Lists the documents filed in s_auto for a reservation, a guest or a supplier, and adds, removes,
 * opens or prints them. The form has two pages: the list, and an entry page whose fields live in
 * the one-row work table w_doc until cmdsave_click() hands them to a document_store. opening() has
 * to run first, since it sets the house, the key values and the scope on s_auto that the grid and
 * the commands share. The store writes through a cursor of its own, so show_list() refreshes the
 * form's cursor after an add or a removal.
 */
#include "travellers/m_auto.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QStackedWidget>

#include "engines/travellers/document_store.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/ole.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace travellers {

namespace {

using xbase::s;

const QString w_doc = QStringLiteral("w_doc");

// Base folder given to each document_store; when no program directory is set, the process's
// current directory stands in.
QString program_folder()
{
    const QString dir = framework::g().run.g_appdirectory;
    return QDir::cleanPath(dir.isEmpty() ? QDir::currentPath() : dir);
}

// The text after the last dot: "a.tar.gz" gives "gz". A name without a dot comes back whole, so
// "pdf" stays "pdf".
QString extension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.mid(dot + 1);
}

}  // namespace

// Returns a reference to a static function shared by all windows of this class, so assigning to it
// replaces the dialog for each of them. An empty function counts as a cancelled choice in
// cmdget_click().
std::function<QString(QWidget*, const QString&)>& m_auto::choose_file()
{
    static std::function<QString(QWidget*, const QString&)> f = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, QString(), folder, s("*"));
    };
    return f;
}

std::function<QString(QWidget*, const QString&, const QString&)>& m_auto::choose_target()
{
    static std::function<QString(QWidget*, const QString&, const QString&)> f = [](QWidget* parent, const QString& folder,
                                                                                  const QString& ext) {
        // The source's extension becomes the filter, "pdf" giving "*.pdf"; a source without one
        // shows all files.
        return QFileDialog::getSaveFileName(parent, QString(), folder, ext.isEmpty() ? s("*") : s("*.") + ext);
    };
    return f;
}

m_auto::m_auto(const QString& org, const QString& firm, const QString& kind, const QString& ident, const QString& rorg,
               const QString& rfirm, QWidget* parent)
    : nelvform(s("m_auto"), parent), house_org_(org), house_firm_(firm), kind_(kind), ident_(ident), rorg_(rorg), rfirm_(rfirm)
{
    corg = org;
    cfirm = firm;
    // The order picked here must agree with the scope keys that opening() builds: ident1 for a
    // reservation, ident2 for a guest's or supplier's number.
    open_table(s("s_auto"), {}, kind == u"RG" ? s("ident1") : s("ident2"));
    open_table(s("s_reser"), {}, s("lkey"));
    open_table(s("s_guest"), {}, s("lkey"));
    open_table(s("s_suppli"), {}, s("lkey"));
    session().create_work(w_doc, db::table_def::parse(s("table w_doc\nfield olename C 254\nfield oletype C 10\nfield oledate D\n"
                                                        "field oletitle C 100\nfield olepath C 254\n"),
                                                      s("hqvar")));
    // The entry page works on this single row, appended once and overwritten for each new
    // document, so cmdadd_click() only has to blank its fields.
    session().at(w_doc).append();
    session().select(s("s_auto"));
    ole1_ = std::make_unique<forms::ole>(*this);

    using namespace forms;
    // Builds an address label and stores its pointer in the member passed in. Plain text format
    // keeps markup characters in a guest's or supplier's name from being read as rich text.
    const auto who = [](QLabel*& out, const char* name) {
        return widget([&out, name](QWidget* p) -> QWidget* {
            out = new QLabel(p);
            out->setObjectName(s(name));
            out->setTextFormat(Qt::PlainText);
            return out;
        });
    };
    page_item list = stack(
        {row(s(kind == u"SU" ? "suppli" : "guest"), {widget([this](QWidget* p) -> QWidget* {
             i_guest = new QComboBox(p);
             i_guest->setObjectName(s("i_guest"));
             return i_guest;
         })}),
         who(d_who, "d_who"),
         widget([this](QWidget* p) -> QWidget* {
             grid = new nelvgridbase(s("grdauto"), s("s_auto"), p, s("m_auto_grid1"));
             const auto at = [this](int row, const char* f) {
                 const db::cursor& a = session().at(s("s_auto"));
                 const xbase::value v = grid->model_().field_at(row, a.field_index(s(f)));
                 return v.is_text() ? v.text() : QString();
             };
             // This column is computed, not bound: it shows the type's description, or the file's
             // extension when the type has none.
             grid->add_shown(s("oletype"), [this, at](int row) { return type_description(at(row, "oletype"), at(row, "olename")); }, 80)
                 .header = s("oletype");
             grid->model_().also_read({s("oletype"), s("olename")});
             // Fields beginning with "ole" get 140 as width, the rest 80.
             for (const char* f : {"oledate", "oletitle", "olename", "olepath", "reg", "ident2", "user", "wdate"})
                 grid->add(s(f), s("s_auto.") + s(f), QString(s(f)).startsWith(s("ole")) ? 140 : 80);
             return grid;
         }).stretch(1),
         buttons({make<nelvcmdbutton>(s("cmdAdd")).into(cmdAdd), make<nelvcmdbutton>(s("cmdremove")).into(cmdremove),
                  make<nelvcmdbutton>(s("cmdEdit")).into(cmdEdit), make<nelvcmdbutton>(s("cmdDisplay")).into(cmdDisplay),
                  make<nelvcmdbutton>(s("cmdPrint")).into(cmdPrint), stretch(), make<nelvcmdbutton>(s("cmdClose")).into(cmdClose)})});
    // The source path is unbound: it exists only in i_source and is not part of the w_doc row, so
    // the save reads it from the box.
    page_item add = stack({who(d_who2, "d_who2"), column({text(s("olename")).in(w_doc), text(s("oletype")).in(w_doc), text(s("oledate")).in(w_doc),
                                   text(s("oletitle")).in(w_doc), text(s("olepath")).in(w_doc),
                                   text(s("source")).unbound().into(i_source)}),
                           stretch(),
                           buttons({make<nelvcmdbutton>(s("cmdget")).into(cmdget), make<nelvcmdbutton>(s("cmdput")).into(cmdput), stretch(), make<nelvcmdbutton>(s("cmdsave")).into(cmdsave),
                                    make<nelvcmdbutton>(s("cmdrev")).into(cmdrev)})});
    form_builder(*this, nullptr, s("s_auto"), kind == u"RG" ? s("ident1") : s("ident2"))
        .place(*this, stack({deck({std::move(list), std::move(add)}).named(s("Nelvpageframe1")).into(pages).stretch(1)}));
    i_source->setReadOnly(true);
    // the record bar stays hidden; its house button is the form's house switch
    cmdFirm = new nelvcmdfirm(*this, this);
    cmdFirm->setObjectName(s("cmdFirm"));
    cmdFirm->hide();
    // The signal also fires while opening() clears and fills the box, so show_who() has to cope
    // with no selection, which it treats as an empty number.
    connect(i_guest, &QComboBox::currentIndexChanged, this, [this] { show_who(); });
    connect(cmdput, &QPushButton::clicked, this, [this] { cmdput_click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdadd_click(); });
    connect(cmdremove, &QPushButton::clicked, this, [this] { cmdremove_click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { command(s("2")); });
    connect(cmdDisplay, &QPushButton::clicked, this, [this] { command(s("5")); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { command(s("6")); });
    connect(cmdget, &QPushButton::clicked, this, [this] { cmdget_click(); });
    connect(cmdsave, &QPushButton::clicked, this, [this] { cmdsave_click(); });
    connect(cmdrev, &QPushButton::clicked, this, [this] { cmdrev_click(); });
    on_start([this] {
        for (nelvcmdbutton* b : {cmdClose, cmdPrint, cmdEdit, cmdDisplay, cmdAdd, cmdremove, cmdget, cmdput, cmdsave, cmdrev})
            b->init_texts(nelv1);
        grid->start();
    });
    set_designed_size(900, 460);
    // Both keys depend on the page: Escape drops the new document on the entry page and closes the
    // form on the list, while Enter saves on the entry page and does nothing on the list.
    set_dialog_keys({.escape = [this] { adding() ? cmdrev_click() : (void)close(); },
                     .enter = [this] { if (adding()) cmdsave_click(); }, .plain_escape = true});
}

// Defaulted here, where forms::ole is a complete type, as destroying the unique_ptr ole1_
// requires.
m_auto::~m_auto() = default;

// Page 1 of the deck is the entry page; before the deck is built the answer is false.
bool m_auto::adding() const { return pages && pages->currentIndex() == 1; }

// Loads the numbers and the scope for the kind the form was opened with. The house comes first,
// because the keys below are built from corg and cfirm.
bool m_auto::opening()
{
    corg = house_org_;
    cfirm = house_firm_;
    nelv1.set_house(corg, cfirm);
    db::cursor& a = session().at(s("s_auto"));
    i_guest->clear();
    // The label's text without its colon, so "Gast:" becomes "Gast"; when the label is missing,
    // the row name itself is shown.
    const auto prompt = [this](const char* row) {
        return nelv1.readlabel(s("LA"), s(row)) ? nelv1.label().replace(u':', u' ').trimmed() : s(row);
    };
    if (kind_ == u"RG") {
        w_ident1 = a.padded(s("ident1"), ident_);
        db::cursor& r = session().at(s("s_reser"));
        // The reservation is looked up in rorg_ and rfirm_, which may differ from the house the
        // documents are filed under. If it is not found, the guest numbers stay as they were and
        // the scope is still set from the number.
        if (r.seek_fields({rorg_, rfirm_, w_ident1}, db::seek_mode::exact)) {
            w_ident2 = w_guest_r = r.text(s("guest_r"));
            w_guest_g = r.text(s("guest_g"));
            w_guest_i = r.text(s("guest_i"));
            reg = r.text(s("reg"));
        }
        // The entry's text is for reading, its data carries the unchanged guest number that
        // show_who() and cmdsave_click() use. A guest holding two of the roles appears twice.
        for (const auto& [g, row] : {std::pair{w_guest_r, "guest_r"}, std::pair{w_guest_g, "guest_g"}, std::pair{w_guest_i, "guest_i"}})
            i_guest->addItem(g.trimmed() + s("  ") + prompt(row), g);
        w_identtype = s("RG");
        // The scope covers the whole reservation, so choosing another guest changes the address
        // and the number saved with a new document, but not the list.
        a.set_scope(a.key_of({corg, cfirm, w_identtype, w_ident1}));
    } else {
        w_ident2 = w_guest_r = w_guest_g = w_guest_i = a.right_aligned(s("ident2"), ident_);
        w_ident1 = a.padded(s("ident1"), {});
        // Guest documents share the type "RG" with reservation documents. One added from a
        // reservation is saved with the chosen guest in ident2, and so turns up here under that
        // guest's number in the same house.
        w_identtype = kind_ == u"SU" ? s("SU") : s("RG");
        i_guest->addItem(w_ident2.trimmed() + s("  ") + prompt(kind_ == u"SU" ? "suppli" : "guest_r"), w_ident2);
        i_guest->setEnabled(false);
        // the documents under the number, of every date
        a.set_scope(a.key_of({corg, cfirm, w_identtype, w_ident2}));
    }
    a.go_top();
    const auto& u = framework::g().user;
    // A g_docsec beginning with "Y" switches off editing and displaying but leaves printing to the
    // user's own right. The g_r flags are denials: true disables the button.
    const bool docsec = framework::g().inst.g_docsec.left(1) == u"Y";
    cmdPrint->setEnabled(!u.g_r02);
    cmdEdit->setEnabled(!docsec && !u.g_r02);
    cmdDisplay->setEnabled(!docsec && !u.g_r02);
    cmdAdd->setEnabled(!u.g_r01);
    cmdremove->setEnabled(!u.g_r04);
    show_who();
    show_list();
    return true;
}

// Fills the address on both pages from the number of the chosen entry. An empty or unknown number
// clears the address but still shows the number on the entry page.
void m_auto::show_who()
{
    if (!d_who || !i_guest)
        return;
    const QString number = i_guest->currentData().toString();
    const bool supplier = kind_ == u"SU";
    db::cursor& c = session().at(supplier ? s("s_suppli") : s("s_guest"));
    QStringList lines;
    const QString n = number.trimmed();
    const QString field = supplier ? s("suppli") : s("guest");
    // Numbers are sought right-aligned first; for suppliers a second search takes the trimmed
    // number as it is, which finds keys stored left-aligned.
    const bool found = !n.isEmpty() && (c.seek_fields({corg, cfirm, c.right_aligned(field, n)}, db::seek_mode::exact) ||
                                        (supplier && c.seek_fields({corg, cfirm, n}, db::seek_mode::exact)));
    if (found) {
        const auto f = [&c](const char* name) { return c.text(s(name)).trimmed(); };
        if (supplier)
            lines = {f("name1"), f("name2"), f("street"), f("zip_city")};
        else
            lines = {f("name1").isEmpty() ? f("name2") : f("name1"), f("name3"), f("street"), f("zip_city")};
    }
    const QString text = lines.join(u'\n');
    d_who->setText(text);
    // With reg "12", guest 4711 and no label text, the first line reads "Reservation 12   4711";
    // without a registration it is the number alone.
    QString head;
    if (!reg.trimmed().isEmpty())
        head = (nelv1.readlabel(s("LA"), s("reg")) ? nelv1.label().trimmed() : s("Reservation")) + u' ' + reg.trimmed() + s("   ");
    d_who2->setText(head + number.trimmed() + u'\n' + text);
}

// Runs for each grid row shown, so descriptions are cached by type. A type without one is cached
// as empty, which spares a second lookup, and falls through to the extension: "brief.pdf" gives
// "PDF", a name without a dot gives nothing.
QString m_auto::type_description(const QString& oletype, const QString& olename)
{
    const QString type = oletype.trimmed();
    if (!type.isEmpty()) {
        auto it = type_texts_.find(type);
        if (it == type_texts_.end()) {
            const QString d = nelv1.code(s("oletype"), xbase::value(type))
                                  ? xbase::rtrim(nelv1.code_descript(s("oletype"), xbase::value(type), framework::g().inst.g_language))
                                  : QString();
            it = type_texts_.insert(type, d);
        }
        if (!it->isEmpty())
            return *it;
    }
    const QString name = olename.trimmed();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

bool m_auto::switch_house(const QString& orgfirm)
{
    if (!cmdFirm->user(orgfirm))
        return false;
    // The cached descriptions were read under the previous house and must go before the grid draws
    // again. A refused switch has returned earlier and leaves them in place.
    type_texts_.clear();
    show_who();
    grid->refresh_grid();
    return true;
}

void m_auto::waitseconds(int seconds)
{
    // by the clock, without a busy loop; the user's input waits meanwhile
    if (seconds > 0) {
        QEventLoop wait;
        // Waits are capped at an hour, so 5000 becomes 3600; zero or less skips the wait and goes
        // straight to the message. Timers and repaints still run inside this nested loop, so other
        // code of the form may run before it ends.
        QTimer::singleShot(std::chrono::seconds(std::min(seconds, 3600)), &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    forms::messages::tell(nelv1, s("msgbox07"), forms::notice_icon::information, this);
}

void m_auto::expose(expr::exposed_object& o)
{
    // Lets expressions call waitseconds() on the form. A missing or non-numeric argument counts as
    // 0 seconds. The method holds this, so the exposed object must not be used after the form is
    // gone.
    o.add_method(s("waitseconds"), [this](std::span<const xbase::value> a) {
        waitseconds(a.empty() || !a[0].is_numeric() ? 0 : int(a[0].number().to_int()));
        return xbase::value(true);
    });
}

// Counts by walking the current scope and leaves the cursor on its first row, so the row that was
// current before is lost.
int m_auto::documents() const
{
    db::cursor& a = session().at(s("s_auto"));
    int n = 0;
    for (a.go_top(); !a.eof(); a.skip())
        ++n;
    a.go_top();
    return n;
}

// Common way back to the list after an add, a removal or a revert. The cursor ends on the first
// row of the scope, so whoever needs another row must look for it afterwards, as cmdsave_click()
// does.
void m_auto::show_list()
{
    pages->setCurrentIndex(0);
    // the rows the store wrote through its own cursor
    session().at(s("s_auto")).refresh();
    session().at(s("s_auto")).go_top();
    grid->refresh_grid();
    grid->setFocus();
}

QStringList m_auto::folders()
{
    // the document folder, the export folders and the scanner's output folder
    QStringList out{framework::g().inst.g_docput};
    for (const char* key : {"ex", "exletter"})
        if (const std::optional<QString> f = framework::general_settings::read(session(), s(key)))
            out << *f;
    out << s("own");
    if (nelv1.code(s("scandoc"), xbase::value(QString())))
        out << nelv1.control().section(u';', 5, 5).trimmed();
    for (QString& f : out)
        f = f.trimmed().replace(u'\\', u'/');
    // Settings left blank are dropped, so the store is not handed an empty folder name.
    out.removeAll(QString());
    return out;
}

QString m_auto::type_of(const QString& file)
{
    // The code is three characters, lower case, cut or padded: "Brief.DOCX" looks up "doc",
    // "plan.ps" looks up "ps" with a blank behind it.
    const QString code = xbase::padr(extension(file).toLower().left(3), 3);
    // The row with the blank code is the default for extensions not listed. control() then belongs
    // to whichever row was found, and its first two characters are the document type.
    if (nelv1.code(s("oleext"), xbase::value(code)) || nelv1.code(s("oleext"), xbase::value(QString())))
        return nelv1.control().left(2).trimmed();
    return {};
}

// Starts a new document with the entry page already showing, then asks for the file. Cancelling
// the dialog leaves the user on that page with an empty source, which the save refuses.
void m_auto::cmdadd_click()
{
    if (!cmdAdd->isEnabled())
        return;
    db::cursor& w = session().at(w_doc);
    // The old title has to be blanked, because set_source() proposes one only where the title is
    // empty.
    for (const char* f : {"olename", "oletype", "oletitle", "olepath"})
        w.replace(s(f), xbase::value(QString()));
    w.replace(s("oledate"), xbase::value(os::clock::today()));
    w.replace(s("olepath"), xbase::value(framework::g().inst.g_docput.trimmed()));
    i_source->setText(QString());
    pages->setCurrentIndex(1);
    refresh_form();
    cmdget_click();
}

void m_auto::set_source(const QString& file)
{
    i_source->setText(file);
    db::cursor& w = session().at(w_doc);
    w.replace(s("olename"), xbase::value(QFileInfo(file).fileName()));
    w.replace(s("oletype"), xbase::value(type_of(QFileInfo(file).fileName())));
    // A title the user has typed survives the choice of another file. Otherwise the name without
    // its last extension is proposed, "offer.v2.pdf" giving "offer.v2".
    if (w.text(s("oletitle")).trimmed().isEmpty())
        w.replace(s("oletitle"), xbase::value(QFileInfo(file).completeBaseName()));
    refresh_form();
}

void m_auto::cmdput_click()
{
    // a target in the document folder: the save copies the source there under that name
    const QString ext = QFileInfo(i_source->text().trimmed()).suffix();
    const QString file = choose_target() ? choose_target()(this, framework::g().inst.g_docput.trimmed(), ext) : QString();
    if (file.isEmpty())
        return;
    // Only name and folder change here; nothing is copied until the save, and the type stays the
    // one found for the source.
    const QFileInfo target(file);
    engines::travellers::document_store store(session(), program_folder(), folders());
    db::cursor& w = session().at(w_doc);
    w.replace(s("olename"), xbase::value(target.fileName()));
    w.replace(s("olepath"), xbase::value(store.stored_folder(target.absolutePath())));
    refresh_form();
}

void m_auto::cmdget_click()
{
    const QString file = choose_file() ? choose_file()(this, framework::g().inst.g_docget.trimmed()) : QString();
    if (!file.isEmpty())
        set_source(file);
}

bool m_auto::cmdsave_click()
{
    db::cursor& w = session().at(w_doc);
    // Findings collect in errorm, so earlier ones are cleared first. All checks then run before
    // the result is looked at, and the user sees every finding at once.
    nelv1.clear_errors();
    const QString source = i_source->text().trimmed();
    nelv1.check(s("fileopen"), xbase::value(source));
    nelv1.check(s("olename"), w.get(s("olename")));
    nelv1.check(s("oletitle"), w.get(s("oletitle")));
    nelv1.check(s("oledate"), w.get(s("oledate")));
    if (source.isEmpty() || !QFileInfo::exists(source))
        nelv1.add_finding(s("source"), s("The source file does not exist.\r\n"));
    if (!nelv1.errorm.isEmpty()) {
        QString text = nelv1.errorm;
        if (text.endsWith(s("\r\n")))
            text.chop(2);
        m_errormsg::show_messages(text, false, form_name(), this);
        return false;
    }
    m_errormsg::release_window();
    // A backslash would make the name a path, so "a\b.pdf" is saved as "a_b.pdf".
    QString name = w.text(s("olename")).trimmed().replace(u'\\', u'_');
    engines::travellers::document_store store(session(), program_folder(), folders());
    engines::travellers::document_store::document d;
    d.house = form_house();
    d.kind = w_identtype;
    d.ident1 = w_ident1;
    // The guest chosen in the box counts, not the w_ident2 set on opening.
    d.ident2 = i_guest->currentData().toString();
    // Without a reservation number the registration is stored as blanks of the field's width.
    d.reg = w_ident1.trimmed().isEmpty() ? session().at(s("s_auto")).padded(s("reg"), {}) : reg;
    d.oledate = w.day(s("oledate"));
    d.title = w.text(s("oletitle")).trimmed();
    d.type = w.text(s("oletype")).trimmed();
    d.user = framework::g().user.g_user;
    const QString folder = w.text(s("olepath")).trimmed();
    engines::travellers::document_store::result r = store.add(d, source, folder, name);
    // The first attempt does not replace an existing target. Only after the user agrees is the add
    // repeated with true; a refusal keeps the entry page and its values for another name.
    if (r.what == engines::travellers::document_store::outcome::target_exists) {
        if (!forms::messages::ask_filled(nelv1, s("msgbox09"), name, {}, this, form_name()))
            return false;
        r = store.add(d, source, folder, name, true);
    }
    if (r.what != engines::travellers::document_store::outcome::added) {
        const char* row = r.what == engines::travellers::document_store::outcome::refused_path ? "msgbox10" : "msgbox11";
        // a store that failed is told by the same row, its error logged
        const framework::outcome told = r.failure ? framework::outcome::refusal(s(row)) : r.failure.told_as(s(row));
        forms::messages::tell(nelv1, told, this, form_name());
        return false;
    }
    show_list();
    // the new document, then what its type does after a save: "3" a copied file, "1" one
    // that stays where it lies
    const bool copied = QFileInfo(source).canonicalFilePath() != QFileInfo(r.file).canonicalFilePath();
    db::cursor& a = session().at(s("s_auto"));
    // show_list() has moved the cursor to the top, so the new row is found again by the position
    // the store returned. If it is not in the scope, no command runs, yet the save still counts as
    // done.
    if (a.locate([&r](const db::cursor& c) { return c.get_integer(c.field_index(s("position"))) == r.position; }))
        command(copied ? s("3") : s("1"));
    return true;
}

void m_auto::cmdrev_click() { show_list(); }

// With ask set, the second question decides about the file and overrides delete_file; without it
// the caller's value holds and nothing is asked.
bool m_auto::cmdremove_click(bool ask, bool delete_file)
{
    db::cursor& a = session().at(s("s_auto"));
    if (!cmdremove->isEnabled() || !a.on_row())
        return false;
    if (ask) {
        if (!forms::messages::ask(nelv1, s("msgbox01"), this))
            return false;
        delete_file = forms::messages::ask(nelv1, s("msgbox012"), this);
    }
    engines::travellers::document_store store(session(), program_folder(), folders());
    // The record number is taken from the current row, so the removal has to come before
    // show_list() moves the cursor.
    const engines::travellers::document_store::result r = store.remove(a.recno(), delete_file);
    show_list();
    // held at another workstation, or not stored: said, not left silent
    forms::messages::tell(nelv1, r.failure, this, form_name());
    return r.what == engines::travellers::document_store::outcome::removed;
}

// Runs one action on the current s_auto row: "2", "5" and "6" come from the edit, display and
// print buttons, "3" and "1" from a save. Without a current row nothing happens.
void m_auto::command(const QString& code)
{
    db::cursor& a = session().at(s("s_auto"));
    if (!a.on_row())
        return;
    engines::travellers::document_store store(session(), program_folder(), folders());
    const QStringList ext = store.openable_extensions();
    // only a plain file of a listed kind inside the store's folders goes to the desktop
    if (store.openable(a.text(s("olepath")), a.text(s("olename")), ext).isEmpty()) {
        forms::messages::tell(nelv1, s("msgbox08"), forms::notice_icon::warning, this);
        return;
    }
    ole1_->oleexe(code);
}

// Ignoring the event makes close() fail too, so neither the title bar nor code can shut the form
// while the entry page is showing.
void m_auto::closeEvent(QCloseEvent* e)
{
    if (adding()) {   // a document being added is saved or reverted first
        e->ignore();
        return;
    }
    nelvform::closeEvent(e);
}

}  // namespace travellers
