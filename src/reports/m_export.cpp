/*
 * Runs the export of a report, from choosing type, action and file name to writing the file and
 * handing it on. run() builds the dialog, and open_request() fills it from the request, the code
 * table and the current guest and reservation rows. cmdexport_click() converts the report and then
 * uploads, files, opens, prints or mails it by the action code. Each way out passes through
 * finish(), which sets done and restores the selected cursor. An automatic request takes the same
 * path without the dialog being shown.
 */
#include "reports/m_export.h"

#include "engines/correspondence/letter_output.h"

#include "framework/forms/dialog_keys.h"
#include "framework/general_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTextStream>

#include "engines/correspondence/export_rules.h"
#include "framework/error_handler.h"
#include "framework/forms/combo_list_target.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/ole.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/converter.h"
#include "platform/report/layout.h"
#include "platform/report/nelv_pdf_progress.h"
#include "platform/report/render_error.h"
#include "platform/xbase/convert.h"

// While this is true, letters open with the mail action "04". open_request() reads it without
// resetting it, unlike g_mail.
bool m_export::letter_mail_command = false;

namespace {

// Gives the code behind the box: the data of the chosen entry, or the first word of what was
// typed. An empty result means no choice, and the export treats an empty type as nothing to do.
QString combo_code(const QComboBox* box)
{
    if (!box)
        return {};
    const int i = box->currentIndex();
    // Typed text can differ from the entry still marked as current, so the text wins: "PDF my
    // file" gives "PDF" even if another entry is current.
    if (box->isEditable() && (i < 0 || box->currentText() != box->itemText(i)))
        return box->currentText().section(u' ', 0, 0).trimmed();
    return i < 0 ? QString() : box->itemData(i).toString().trimmed();
}

// Selects the entry whose data equals the trimmed code. This does not emit activated, so callers
// refresh the description label themselves.
void set_combo_code(QComboBox* box, const QString& code)
{
    const QString c = code.trimmed();
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toString().trimmed() == c) {
            box->setCurrentIndex(i);
            return;
        }
    // An unknown code stays as text in an editable box, where combo_code() can still read it. In a
    // fixed list, or with an empty code, the box ends without a choice and combo_code() returns
    // empty.
    if (box->isEditable() && !c.isEmpty())
        box->setEditText(c);
    else
        box->setCurrentIndex(-1);
}

// Reads a text field of the cursor's current row. A missing cursor, a cursor off its rows, an
// unknown field and a value that is not text all give an empty string, so callers need no checks
// of their own.
QString text_of(db::cursor* c, const char* field)
{
    if (!c || c->eof() || c->bof())
        return {};
    const int i = c->field_index(QString::fromLatin1(field));
    if (i < 0)
        return {};
    const xbase::value v = c->get(i);
    return v.is_text() ? v.text() : QString();
}

// Being on a row is not enough: the cursor's last search must have succeeded too, else the row may
// belong to another guest or reservation.
bool found_row(db::cursor* c)
{
    return c && c->on_row() && c->found();
}

}  // namespace

// The base class is constructed before request_, so it still reads the session from the parameter
// before std::move empties it. Keep that in mind when adding initialisers: after request_ is set,
// use request_ and not request.
m_export::m_export(report::export_request request, export_services& services, QWidget* parent)
    : nelvform(QStringLiteral("m_export"), request.session ? request.session->inst_ptr() : nelvform::installation(), parent),
      request_(std::move(request)), services_(services)
{
    modal = true;
    lorgfirm = false;
    // The code lookups run on data(), which needs request_ to be set already.
    cfg_ = std::make_unique<nelv>(data(), nelv::owner_info{QStringLiteral("m_export"), false, {}, {}});

    auto line = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(255);
        return e;
    };
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    auto tick = [this](const char* name) {
        auto* c = new QCheckBox(this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    i_ftype = combo("i_ftype");
    d_ftype = label("d_ftype");
    i_action = combo("i_action");
    d_action = label("d_action");
    i_fnamep = line("i_fnamep");
    i_fnamep->setMaxLength(254);
    cmdget = new QPushButton(QStringLiteral("..."), this);
    cmdget->setObjectName(QStringLiteral("cmdget"));
    i_prange = line("i_prange");
    i_fappend = tick("i_fappend");
    i_fmodify = tick("i_fmodify");
    i_email = line("i_email");
    i_salutation = line("i_salutation");
    i_subject = line("i_subject");
    i_language = combo("i_language");
    d_language = label("d_language");
    i_doc_add = tick("i_doc_add");
    i_doc_desc = line("i_doc_desc");
    // Prompts are named after their fields; their texts come from the text table at start.
    auto prompt = [this](const char* field) {
        auto* p = new QLabel(QString::fromLatin1(field), this);
        p->setObjectName(QStringLiteral("l_") + QString::fromLatin1(field));
        prompts_.push_back(p);
        return p;
    };
    using forms::widget;
    const auto code = [&prompt](const char* field, QWidget* box, QWidget* descript) {
        return forms::row(prompt(field), {widget(box), widget(descript).stretch(1)});
    };
    const auto one = [&prompt](const char* field, QWidget* input) { return forms::row(prompt(field), {widget(input)}); };
    i_fnamep->setMinimumWidth(320);
    std::vector<forms::page_item> rows{code("ftype", i_ftype, d_ftype), code("action", i_action, d_action),
                                       forms::row(prompt("fnamep"), {widget(i_fnamep).stretch(1), widget(cmdget)}),
                                       one("prange", i_prange), one("fappend", i_fappend), one("fmodify", i_fmodify),
                                       one("email", i_email), one("salutation", i_salutation), one("subject", i_subject),
                                       code("language", i_language, d_language), one("doc_add", i_doc_add), one("doc_desc", i_doc_desc)};
    // The rows above are built in a braced list, which is evaluated from left to right, so the
    // last two prompts are those of doc_add and doc_desc. A row added after them would make
    // open_request() hide the wrong labels.
    doc_prompts_ = {prompts_[prompts_.size() - 2], prompts_.back()};
    cmdExport = new QPushButton(tr("Export"), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdClose = new QPushButton(tr("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    forms::form_builder().place(*this, forms::stack({forms::column(std::move(rows)), forms::buttons({cmdExport, cmdClose})}));

    // activated is emitted for the user's choices and not for changes made by code. Where code
    // sets a box, it has to call type_change() or set the description itself.
    connect(i_ftype, &QComboBox::activated, this, [this] { type_change(type()); });
    connect(i_action, &QComboBox::activated, this, [this] { d_action->setText(code_text(QStringLiteral("action"), action()).trimmed()); });
    connect(i_language, &QComboBox::activated, this, [this] {
        d_language->setText(code_text(QStringLiteral("language"), combo_code(i_language)).trimmed());
    });
    connect(i_doc_add, &QCheckBox::toggled, i_doc_desc, &QWidget::setEnabled);
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdexport_click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdclose_click(); });
    // The file filter follows the type chosen at the moment of the click. A cancelled file dialog
    // returns an empty name and leaves the field as it was.
    connect(cmdget, &QPushButton::clicked, this, [this] {
        const QString ext = export_rules::extension_of(type(), code_control(QStringLiteral("ftype"), type()));
        const QString f = QFileDialog::getSaveFileName(this, windowTitle() + u':', i_fnamep->text(),
                                                       QStringLiteral("*.%1").arg(ext));
        if (!f.isEmpty())
            i_fnamep->setText(f);
    });
    set_dialog_keys({.escape = [this] { cmdclose_click(); }, .enter = [this] { cmdexport_click(); }, .plain_escape = true});
}

m_export::~m_export() = default;

// The caller's session comes first, so that lookups see the rows the caller stands on; the form's
// own session serves requests without one.
db::session& m_export::data()
{
    return request_.session ? *request_.session : session();
}

// No value means that the code has no entry; an entry with an empty control gives an empty string.
// Callers such as qdsupload() rely on the difference.
std::optional<QString> m_export::code_control(const QString& field, const QString& code)
{
    if (!cfg_->code(field, xbase::value(code)))
        return std::nullopt;
    // The row the lookup found, which need not be the code cursor's current row (the lookup
    // may answer from the row it kept).
    return cfg_->control();
}

QString m_export::code_text(const QString& field, const QString& code, const QString& language)
{
    return cfg_->code_descript(field, xbase::value(code), language);
}

// A database error counts as a missing setting, so an unreadable settings table does not keep the
// dialog from opening.
std::optional<QString> m_export::general_setting(const QString& key)
{
    try {
        return framework::general_settings::read(data(), key);
    } catch (const db::error&) {
        return std::nullopt;
    }
}

// Finds a request parameter without regard to case; the first match wins. The pointer leads into
// request_.params, so it holds as long as that list is not changed.
const xbase::value* m_export::param(const QString& name) const
{
    for (const auto& [n, v] : request_.params)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

QString m_export::type() const { return combo_code(i_ftype); }
QString m_export::action() const { return combo_code(i_action); }

// Fills the dialog from the request and, for an automatic request, exports at once. The order
// matters: boxes are filled before defaults are set, the allowed types are applied before the type
// is read, and callid and letter are set before derive_mail_fields() uses them.
void m_export::open_request()
{
    framework::globals& g = framework::g();
    // Remembered before the lookups below, so that finish() can select the caller's cursor again.
    selected_ = data().selected();
    {
        combo_list_target t(*i_ftype), a(*i_action), l(*i_language);
        cfg_->combobox(QStringLiteral("ftype"), t);
        cfg_->combobox(QStringLiteral("action"), a);
        cfg_->combobox(QStringLiteral("language"), l);
    }
    // A type outside the list may be typed here; where the caller has a list of allowed types,
    // editing is switched off again below.
    i_ftype->setEditable(true);
    set_combo_code(i_ftype, cfg_->default_value(QStringLiteral("ftype"), xbase::value(QString())).is_text()
                                ? cfg_->default_value(QStringLiteral("ftype"), xbase::value(QString())).text()
                                : QString());
    set_combo_code(i_action, xbase::to_text(cfg_->default_value(QStringLiteral("action"), xbase::value(QString()))));
    d_action->setText(code_text(QStringLiteral("action"), action()).trimmed());

    const std::optional<QString> allowed = code_control(QStringLiteral("ftype2"), request_.callid.toLower());
    if (allowed && !allowed->trimmed().isEmpty()) {
        allowed_ = *allowed;
        const QString start = type();
        i_ftype->setEditable(false);
        // Runs from the end because removing an entry moves the later ones down: going forward,
        // removing entry 1 would put entry 2 in its place and skip it.
        for (int i = i_ftype->count() - 1; i >= 0; --i)
            if (!export_rules::type_allowed(i_ftype->itemData(i).toString(), allowed_))
                i_ftype->removeItem(i);
        // Removing entries can change the current one, so the type kept in start is set again. If
        // it is not allowed, the box stays without a choice and an export ends without a file.
        set_combo_code(i_ftype, export_rules::type_allowed(start, allowed_) ? start : QString());
    }
    d_ftype->setText(type().isEmpty() ? QString() : code_text(QStringLiteral("ftype"), type()).trimmed());

    callid = request_.callid;
    deffname = request_.file_name;
    // the letter comes with the request; a proposed name is read only where it is missing
    const xbase::value* p_letter = callid == QLatin1String("m_letter") ? param(QStringLiteral("p_letter")) : nullptr;
    letter = p_letter && p_letter->is_text() ? export_rules::letter_of(p_letter->text()) : export_rules::letter_code(callid, deffname);
    const bool letters = callid == QLatin1String("m_letter");
    i_doc_add->setVisible(letters);
    i_doc_desc->setVisible(letters);
    for (QLabel* p : doc_prompts_)
        p->setVisible(letters);
    // The prompt's object name without its first two characters is the key: "l_fnamep" looks up
    // "fnamep". Without a text the field name stays visible.
    for (QLabel* p : prompts_)
        if (nelv1.readlabel(QStringLiteral("LA"), p->objectName().mid(2)))
            p->setText(nelv1.label());
    for (QPushButton* b : {cmdExport, cmdClose})
        if (nelv1.readlabel(QStringLiteral("BC"), b->objectName().toLower()))
            b->setText(nelv1.label());
    i_doc_desc->setEnabled(i_doc_add->isChecked());
    i_fnamep->setText(export_rules::output_path(general_setting(export_rules::folder_setting(callid)), deffname));

    // Mailing is preselected for letters under the mail command and for automatic requests of a
    // user with g_mail set.
    if ((letter_mail_command && letters) || (request_.automatic && g.user.g_mail)) {
        set_combo_code(i_action, QStringLiteral("04"));
        d_action->setText(code_text(QStringLiteral("action"), QStringLiteral("04")).trimmed());
        // g_mail holds for one export; left set, it would turn the next automatic export into a
        // mail as well.
        g.user.g_mail = false;
    }
    derive_mail_fields();

    if (request_.automatic) {
        QWidget* main_window = nelvform::mdi_area() ? nelvform::mdi_area()->window() : nullptr;
        // With the main window minimized the action becomes "01", for which cmdexport_click() has
        // no follow-up step, so nothing is opened or printed. A mail, "04", is kept.
        if (main_window && main_window->isMinimized() && action() != QLatin1String("04"))
            set_combo_code(i_action, QStringLiteral("01"));
        if (const xbase::value* forced = param(QStringLiteral("g_ftype")); forced && forced->is_text()) {
            // A forced type must pass the caller's list when there is one; otherwise the type
            // becomes empty and the export below finishes without writing. type_change() follows
            // because setting the box by code does not trigger it.
            set_combo_code(i_ftype, allowed_.isEmpty() || export_rules::type_allowed(forced->text(), allowed_) ? forced->text() : QString());
            type_change(type());
        }
        cmdexport_click();
    }
}

// Brings the description, the file's extension and sheet_per_page in line with a new type. A file
// name that is empty or has no dot is left alone, and sheet_per_page then keeps its value too.
void m_export::type_change(const QString& t)
{
    d_ftype->setText(t.isEmpty() ? QString() : code_text(QStringLiteral("ftype"), t).trimmed());
    const QString file = i_fnamep->text();
    if (file.isEmpty() || !file.contains(u'.'))
        return;
    const std::optional<QString> entry = code_control(QStringLiteral("ftype"), t);
    i_fnamep->setText(export_rules::renamed(file, export_rules::extension_of(t, entry)));
    sheet_per_page = export_rules::sheet_per_page(entry);
}

// Fills address, salutation, language and subject from the rows the session's cursors stand on.
// The language has to be settled before the subject, since the subject texts are looked up in it.
void m_export::derive_mail_fields()
{
    db::session& s = data();
    QString address, language = combo_code(i_language), salutation = i_salutation->text();
    if (callid == QLatin1String("s_reser11") || callid == QLatin1String("m_letter"))
        if (db::cursor* c = s.find(QStringLiteral("s_guest1")); found_row(c)) {
            address = text_of(c, "email").trimmed();
            language = text_of(c, "language");
            salutation = text_of(c, "salutation").trimmed();
        }
    // The guest's row is asked when the first source gave no address, and it then replaces
    // language and salutation as well. If s_guest1 has language "E" but no address and s_guest has
    // "D", the mail is in "D"; without a found s_guest row "E" stays.
    if (address.isEmpty())
        if (db::cursor* c = s.find(QStringLiteral("s_guest")); found_row(c)) {
            address = text_of(c, "email").trimmed();
            language = text_of(c, "language");
            salutation = text_of(c, "salutation").trimmed();
        }
    // The reservation supplies an address and nothing else; language and salutation stay as found
    // so far.
    if (address.isEmpty())
        if (db::cursor* c = s.find(QStringLiteral("s_reser")); found_row(c))
            address = text_of(c, "email").trimmed();
    if (language.trimmed().isEmpty())
        language = framework::g().inst.g_language;
    i_email->setText(address);
    i_salutation->setText(salutation);
    set_combo_code(i_language, language);
    d_language->setText(code_text(QStringLiteral("language"), language).trimmed());

    // The subject is sought from the particular to the general: for a letter "12" the key
    // "m_letter12", then the callid alone, then the blank entry. For other callers a text already
    // in the field is kept ahead of these lookups.
    QString subject = i_subject->text();
    if (callid == QLatin1String("m_letter"))
        subject = code_text(QStringLiteral("subject"), QStringLiteral("m_letter") + letter, language).trimmed();
    if (subject.isEmpty())
        subject = code_text(QStringLiteral("subject"), callid, language).trimmed();
    if (subject.isEmpty())
        subject = code_text(QStringLiteral("subject"), QStringLiteral(" "), language).trimmed();
    i_subject->setText(export_rules::subject_with_reg(callid, subject, text_of(s.find(QStringLiteral("s_reser")), "reg")));
}

// Writes the file and then carries out the chosen action: "02" opens, "03" prints, "04" mails.
// Errors of layout or rendering are reported and leave written false; the dialog finishes in that
// case as well.
void m_export::cmdexport_click()
{
    const QString t = type();
    if (t.isEmpty()) {
        finish();
        return;
    }
    const framework::globals& g = framework::g();
    const QString program = g.run.g_appdirectory.isEmpty() ? QDir::currentPath() : g.run.g_appdirectory;
    QString output = export_rules::local_path(program, i_fnamep->text());
    const QString act = action();
    const QString target = export_rules::target_of(t);
    const bool cloud = t.toUpper() == QLatin1String("QDS");
    // The cloud type is written locally as a PDF first, uploaded from there and then removed.
    if (cloud && !output.isEmpty())
        output = export_rules::renamed(output, QStringLiteral("pdf"));
    // nobody saw the name of an export made at once: a file of the same name stays
    if (request_.automatic)
        output = export_rules::free_path(output);

    report::render_request req;
    req.session = &data();
    req.variables = request_.params;
    req.objects = request_.objects;
    req.folder = program;
    req.clock = [] { return os::clock::now(); };
    bool written = false;
    try {
        // The job is built inside the try block so that errors raised while it is set up are
        // reported like those of the conversion.
        report::report_job job(req, request_.layouts);
        report::nelv_pdf_progress progress(windowTitle(), [this](const QString& text) {
            if (isVisible())
                setWindowTitle(text);
        });
        // The progress writes into the window title of a visible dialog, so the title is kept to
        // be put back after the conversion.
        const QString caption = windowTitle();
        job.set_progress([&progress](int p, int l, int n) { progress.update(p, l, n); });
        // An empty output path skips the conversion, and written stays false.
        if (!output.isEmpty()) {
            if (!QFileInfo(output).absoluteDir().exists())
                QDir().mkpath(QFileInfo(output).absolutePath());
            const report::conversion_result r = report::converter::convert(
                job, {target, output, i_prange->text().trimmed(), i_fappend->isChecked(), i_fmodify->isChecked(), sheet_per_page});
            // The file counts as written when the converter accepted the target and reports the
            // file as written; an error text is reported independently of that.
            written = r.accepted && r.file.written;
            if (!r.file.error.isEmpty())
                framework::error_handler::report(caption, r.file.error);
        }
        setWindowTitle(caption);
    } catch (const report::layout_error& e) {
        framework::error_handler::report(windowTitle(), e.message());
    } catch (const report::render_error& e) {
        framework::error_handler::report(windowTitle(), e.message());
    }
    // mail_file() and the mail script read the path from here, so it has to be set before the
    // action runs. It is empty when there is no file to attach.
    exported_file = written ? output : QString();

    if (written && cloud) {
        qdsupload(output, act);
        QFile::remove(output);
        exported_file.clear();
    }
    if ((callid == QLatin1String("m_letter") || callid == QLatin1String("s_spool")) && i_doc_add->isChecked()) {
        const QString name = i_fnamep->text().trimmed();
        // Splits at the last separator of either kind: "C:\out\a.pdf" has it at 6 and gives the
        // name "a.pdf" and the folder "C:\out\". Without a separator cut is -1, so the whole text
        // is the name and the folder is empty.
        const qsizetype cut = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
        add_s_auto(name.mid(cut + 1), name.left(cut + 1));
    }
    if (written && !cloud && act == QLatin1String("02"))
        services_.open_file(output);
    if (written && act == QLatin1String("03"))
        services_.print_file(output);
    // Mailing does not depend on written: without a file the message is prepared with an empty
    // exported_file.
    if (act == QLatin1String("04"))
        mail_file(letter);
    finish();
}

// If looking up the script fails, the error is reported and script stays empty, so the message
// goes through services_ instead.
void m_export::mail_file(const QString& letter)
{
    // The installation's mail script "902" takes the message with this dialog as its one
    // argument; without one the desktop's mail program gets a new message with the file.
    QString script;
    try {
        script = forms::ole::find_script(session(), {QStringLiteral("90"), QStringLiteral("2"), QString()});
    } catch (const db::error& e) {
        framework::error_handler::report(QStringLiteral("Error"), e.message());
    }
    if (!script.trimmed().isEmpty()) {
        framework::run_log::write(QStringLiteral("ole"), QStringLiteral("mail script 902 for %1").arg(exported_file));
        forms::ole runner(*this);
        runner.run_form_script(script, QStringLiteral("m_export"));
        return;
    }
    services_.mail({i_email->text(), i_salutation->text(), i_subject->text(), combo_code(i_language), exported_file, callid, letter});
}

// Publishes the values a mail script can read from this dialog. They are read from the fields at
// each access, so a script sees their state after the export and not a copy from the start.
void m_export::expose(expr::exposed_object& o)
{
    const auto text = [](const QString& v) { return xbase::value(v); };
    o.property(QStringLiteral("email"), [this, text] { return text(i_email->text().trimmed()); });
    o.property(QStringLiteral("salutation"), [this, text] { return text(i_salutation->text()); });
    o.property(QStringLiteral("subject"), [this, text] { return text(i_subject->text()); });
    o.property(QStringLiteral("language"), [this, text] { return text(combo_code(i_language)); });
    o.property(QStringLiteral("file"), [this, text] { return text(exported_file); });
    o.property(QStringLiteral("callid"), [this, text] { return text(callid); });
}

// Uploads the written file under a folder named after the day, with the organisation and secret
// from the code table's entry for "qds".
void m_export::qdsupload(const QString& file, const QString& act)
{
    const std::optional<QString> entry = code_control(QStringLiteral("qds"), QStringLiteral(" "));
    if (!entry)
        return;
    // The first part is the organisation and the second the secret, both trimmed; "ab, cd, ef"
    // gives "ab" and "cd", and further parts are ignored.
    const QStringList parts = entry->split(u',');
    if (parts.size() < 2)
        return;
    const framework::globals& g = framework::g();
    // The service takes no uploads into its root folder: a folder of the day.
    const QString remote = export_rules::cloud_name(os::clock::now().date().toString(Qt::ISODate), file);
    const QString error = services_.upload(file, remote, parts[0].trimmed(), parts[1].trimmed());
    if (error.isEmpty())
        return;
    // Each failed upload adds one line to a log in the current directory. It is written before the
    // user is looked at, so a macro run leaves a trace here too although it gets no error report.
    QFile log(QDir::current().filePath(QStringLiteral("QDSUpload.log")));
    if (log.open(QIODevice::Append)) {
        QTextStream out(&log);
        out << os::clock::now().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")) << ", " << g.user.g_user.trimmed()
            << ": " << error << "\r\n";
    }
    if (g.user.g_user.trimmed() != QLatin1String("*MACRO"))
        framework::error_handler::report(QStringLiteral("Error"), error);
    else if (act == QLatin1String("02"))
        return;  // a macro run opens no browser
}

// Files the exported letter as a document of the guest. Without the parameters p_letter and
// p_ident nothing is filed and the result is false; true says that filing was tried, even when the
// store refused the row.
bool m_export::add_s_auto(const QString& file_name, const QString& folder)
{
    const xbase::value* p_letter = param(QStringLiteral("p_letter"));
    const xbase::value* p_ident = param(QStringLiteral("p_ident"));
    if (!p_letter || !p_ident)
        return false;
    db::session& s = data();
    db::cursor* house = s.find(QStringLiteral("s_firm"));
    // The key is made from orgc and firmc of the house row, not from org and firm.
    const framework::house_key guest_file(text_of(house, "orgc"), text_of(house, "firmc"));
    const QString &org = guest_file.org(), &firm = guest_file.firm();
    const QString ident = p_ident->is_text() ? p_ident->text() : QString();
    db::cursor* reser = s.find(QStringLiteral("s_reser"));
    // The user's description is the title; left empty, the description of the letter's code takes
    // its place.
    QString title = i_doc_desc->text().trimmed();
    if (title.isEmpty())
        title = code_text(QStringLiteral("letter"), p_letter->is_text() ? p_letter->text() : QString()).trimmed();
    const engines::correspondence::filed_letter filed =
        engines::correspondence::file_letter_document(s, {framework::house_key(org, firm), ident, text_of(reser, "guest_r"), text_of(reser, "reg"), file_name, folder,
                                          title, framework::g().user.g_user, os::clock::today(), os::clock::now_value()});
    forms::messages::tell(nelv1, filed.failure, this, form_name());   // the file is written, its row refused by the store
    return true;
}

void m_export::cmdclose_click()
{
    finish();
}

// Ends the dialog once, whichever button, key or automatic export leads here. done is set before
// close(), so a further call during closing returns at once.
void m_export::finish()
{
    if (done)
        return;
    done = true;
    db::session& s = data();
    // The remembered cursor may have been closed in the meantime, so its pointer is only compared
    // with the open cursors and used after a match.
    if (selected_)
        for (db::cursor* c : s.cursors())
            if (c == selected_) {
                s.select(*c);
                break;
            }
    close();
}

// Shows the dialog and returns when it is closed. The dialog lives on this stack frame, so the
// services object must outlast the call.
void m_export::run(report::export_request request, export_services& services)
{
    // No dialog waits in the unattended program: it exports at once with the defaults.
    if (forms::messages::unattended() || report::printer_output::unattended())
        request.automatic = true;
    m_export dlg(std::move(request), services);
    dlg.start();
    dlg.open_request();
    // An automatic request has already exported and finished inside open_request(), so the window
    // is never shown.
    if (dlg.done)
        return;
    dlg.show_form();
    QEventLoop loop;
    dlg.on_close([] { return true; }, [&loop] { loop.quit(); });
    // Quitting a loop that is not yet running has no effect, so done is checked first; a dialog
    // finished by now would otherwise leave exec() waiting.
    if (!dlg.done)
        loop.exec();
}
