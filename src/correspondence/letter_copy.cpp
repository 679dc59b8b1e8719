/*
 * Renders a letter through the report layer and files a PDF copy of it as a document of the
 * reservation. run_letter serves a dialog's output and pdf_writer makes the function that writes a
 * file; both fill a request with the letter's variables and hold a letter_relations for the length
 * of the run. file_letter_copy reserves a file name, has the writer it is given fill that file,
 * and only then registers the document, so a failed write leaves neither a file name in use nor a
 * row.
 */
#include "correspondence/letter_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "engines/correspondence/export_rules.h"
#include "engines/correspondence/f_spool.h"
#include "engines/correspondence/letter_output.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/report_output.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/exposed_object.h"
#include "platform/report/pdf_output.h"
#include "platform/report/report_job.h"

namespace correspondence {

// Without a cursor named `work` nothing is linked and children_ stays empty, so the destructor has
// nothing to clear. The order matters: the guest relation reads the s_firm row that the first
// relation has positioned.
letter_relations::letter_relations(db::session& s, const QString& work) : work_(s.find(work))
{
    if (!work_)
        return;
    db::cursor* house = s.find(QStringLiteral("s_firm"));
    const auto house_of = [](const db::cursor& r) { return framework::house_key::of_row(r).key(); };
    if (house) {
        work_->set_relation(*house, [house_of](const db::cursor& r) { return xbase::value(house_of(r)); });
        children_.push_back(house);
    }
    if (db::cursor* reser = s.find(QStringLiteral("s_reser"))) {
        work_->set_relation(*reser, [house_of](const db::cursor& r) { return xbase::value(house_of(r) + r.text(QStringLiteral("ident"))); });
        children_.push_back(reser);
    }
    if (db::cursor* guest = s.find(QStringLiteral("s_guest"))) {
        // s_firm has followed the row already: its relation was set first
        work_->set_relation(*guest, [house, house_of](const db::cursor& r) {
            // The house row counts only when it really is the letter row's house; otherwise the
            // guest is looked up under the letter row's own house.
            const bool known = house && house->on_row() && house->found() && house_of(*house) == house_of(r);
            // A house may keep its guests in another house's file: if a row of house A finds an
            // s_firm row whose orgc and firmc name house B, the key is B's house key followed by
            // the guest.
            const QString guests = known ? framework::house_key::of_row(*house, "orgc", "firmc").key() : house_of(r);
            return xbase::value(guests + r.text(QStringLiteral("guest")));
        });
        children_.push_back(guest);
    }
}

letter_relations::~letter_relations()
{
    // children_ is filled only after work_ was found, so work_ is not null whenever this loop has
    // a turn.
    for (db::cursor* c : children_)
        work_->clear_relation(*c);
}

bool run_letter(nelvform& form, const letter_copy& c, engines::correspondence::f_spool& spool, const QString& layout, const QString& work,
                const QString& mode, const QString& w_printer, const QString& w_export,
                const std::vector<std::pair<QString, QString>>& values, const std::vector<std::pair<QString, QString>>& variables)
{
    db::session& ss = form.session();
    forms::report_output out;
    out.form = &form;
    out.request.session = &ss;
    out.request.folder = framework::program_folder();
    out.request.clock = [] { return os::clock::now(); };
    out.request.cursor = work;
    out.request.set(QStringLiteral("p_org"), c.org).set(QStringLiteral("p_firm"), c.firm).set(QStringLiteral("p_letter"), c.letter);
    out.request.set(QStringLiteral("p_ident"), c.ident).set(QStringLiteral("p_language"), c.language).set(QStringLiteral("w_printer"), w_printer);
    // A preview passes an empty w_export, and the variable is then not set at all instead of being
    // set to an empty text.
    if (!w_export.isEmpty())
        out.request.set(QStringLiteral("w_export"), w_export);
    for (const auto& [name, value] : variables)
        out.request.set(name, value);
    // the layout reads the dialog's values and asks prices, and changes nothing
    auto self = std::make_shared<report::exposed_object>(form.form_name());
    for (const auto& [name, value] : values)
        self->property_value(name, value);
    // The method keeps a bare pointer to the caller's engine, which must therefore outlive the
    // run. A missing or non-text article is asked as an empty text, a missing second argument as
    // an empty value.
    engines::correspondence::f_spool* prices = &spool;
    const framework::house_key house(c.org, c.firm);
    self->add_method(QStringLiteral("getprice"), [prices, house](std::span<const xbase::value> args) {
        const QString article = !args.empty() && args[0].is_text() ? args[0].text() : QString();
        return xbase::value(prices->getprice(house, article, args.size() > 1 ? args[1] : xbase::value()));
    });
    out.request.expose(QStringLiteral("p_this"), self);
    out.layouts = {layout};
    out.caption = form.windowTitle();
    out.callid = QStringLiteral("m_letter");
    // The upper bound of bounded is exclusive, so the digit is 1 to 9, the same range
    // file_letter_copy tries.
    out.file_name = engines::correspondence::letter_file_name(c.reg, c.letter, os::clock::now(), QRandomGenerator::global()->bounded(1, 10));
    ss.select(work);
    // Must stay a named local: it is destroyed after run has returned, so the relations hold for
    // every row printed.
    const letter_relations related(ss, work);
    return out.run(mode);
}

QString file_letter_copy(db::session& s, const letter_copy& c, const std::function<bool(const QString& path)>& write,
                         framework::outcome* failed)
{
    const std::optional<QString> folder = framework::general_settings::read(s, QStringLiteral("pdf"));
    // Read once, so that all nine candidate names carry the same second and differ only in their
    // digit.
    const QDateTime now = os::clock::now();
    QString relative, path, last;
    // The one way out for a copy that was not filed: it reports the place, if the caller wants to
    // know, and yields the empty path that callers take as "no copy".
    const auto not_filed = [&](const QString& where) {
        if (failed)
            *failed = framework::outcome::refusal(QStringLiteral("msgbox70"), {QDir::toNativeSeparators(where)});
        return QString();
    };
    // the first free name of the second: a copy filed a moment before keeps its file, and
    // the new file is taken at once, so another desk filing in that second takes the next
    for (int digit = 1; digit <= 9 && path.isEmpty(); ++digit) {
        relative = export_rules::output_path(folder, engines::correspondence::letter_file_name(c.reg, c.letter, now, digit));
        const QString candidate = export_rules::local_path(framework::program_folder(), relative);
        // With no local path to show, the message names the relative one.
        if (candidate.isEmpty())
            return not_filed(relative);
        last = candidate;
        // The candidates share one folder, so it is made for the first digit only.
        if (digit == 1 && !QDir().mkpath(QFileInfo(candidate).absolutePath()))
            return not_filed(candidate);
        // NewOnly makes the open fail on an existing file, so testing and taking the name are one
        // step. The temporary QFile closes at the end of the condition, leaving an empty file for
        // the writer to fill.
        if (QFile(candidate).open(QIODevice::WriteOnly | QIODevice::NewOnly))
            path = candidate;
        else if (!QFileInfo::exists(candidate))
            return not_filed(candidate);  // a free name that cannot be written: the folder refuses
    }
    if (path.isEmpty())
        return not_filed(last);  // every name of the second taken
    if (!write(path)) {
        // The file taken above is only an empty or partial one now; removing it frees the name.
        QFile::remove(path);
        return not_filed(path);
    }
    // Either kind of slash may separate the folder. For "a\b.pdf" cut is 1, giving the name
    // "b.pdf" and the folder "a\"; without a slash cut is -1, giving the whole text as the name
    // and an empty folder.
    const qsizetype cut = std::max(relative.lastIndexOf(u'\\'), relative.lastIndexOf(u'/'));
    const engines::correspondence::filed_letter filed =
        engines::correspondence::file_letter_document(s, {framework::house_key(c.org, c.firm), c.ident, c.guest_r, c.reg, relative.mid(cut + 1), relative.left(cut + 1),
                                          c.title, framework::g().user.g_user, os::clock::today(), os::clock::now_value()});
    // The path is returned even if the registration failed, since the file exists by then; a
    // caller learns of that failure only through `failed`.
    if (failed)
        *failed = filed.failure;
    return path;
}

std::function<bool(const QString&)> pdf_writer(db::session& s, const letter_copy& c, const QString& layout, const QString& work)
{
    // The letter, layout and cursor name are copied into the function, but the session is held by
    // reference and must outlive it.
    return [&s, c, layout, work](const QString& path) {
        report::render_request request;
        request.session = &s;
        request.folder = framework::program_folder();
        request.cursor = work;
        request.set(QStringLiteral("p_org"), c.org).set(QStringLiteral("p_firm"), c.firm).set(QStringLiteral("p_letter"), c.letter);
        request.set(QStringLiteral("p_ident"), c.ident).set(QStringLiteral("p_language"), c.language);
        request.set(QStringLiteral("w_printer"), QStringLiteral("N")).set(QStringLiteral("w_export"), QStringLiteral("Y"));
        // An exception from the report layer becomes false, which makes file_letter_copy remove
        // the file it had taken. The relations are local to the try block, so they are cleared in
        // that case too.
        try {
            const letter_relations related(s, work);
            report::report_job job(request, {layout});
            return report::pdf_output::write(job, report::pdf_output::options{.file = path, .range = {}}).written;
        } catch (const std::exception&) {
            return false;
        }
    };
}

}  // namespace correspondence
