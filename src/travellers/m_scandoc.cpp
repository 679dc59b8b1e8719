/*
 * Runs one modal identity-document scan, from the workstation's settings to the filed documents
 * and the changed guest and reservation rows. opening() reads the settings, builds the scan
 * dialogue, connects its signals and its two callbacks, takes the record locks and only then
 * starts it. An answer comes back through process(), which checks it, files the results and lets
 * saveupdates() write into the rows that locktables() locked. Two flags steer the end: can_close_
 * decides whether the window may close, done_ ends the waiting loop in run(). start() has to come
 * before opening().
 */
#include "travellers/m_scandoc.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QRegularExpression>

#include "engines/travellers/document_store.h"
#include "engines/travellers/scan_answer.h"
#include "engines/travellers/scan_dialogue.h"
#include "engines/travellers/scan_fill.h"
#include "framework/config_names.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/devices/document_scanner.h"
#include "platform/expr/context.h"
#include "platform/expr/expr.h"
#include "platform/os/install_path.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace travellers {

namespace {

using xbase::s;

// Falls back to the current directory when no application directory is set, so paths built from it
// are never left without a base.
QString program_folder()
{
    const QString dir = framework::g().run.g_appdirectory;
    return QDir::cleanPath(dir.isEmpty() ? QDir::currentPath() : dir);
}

}  // namespace

m_scandoc::m_scandoc(const guest_of_reservation& g, QWidget* parent) : guest_form(s("m_scandoc"), g, parent)
{
    modal = true;
    using namespace forms;
    form_builder().place(*this, stack({widget([this](QWidget* p) -> QWidget* {
                                           msg = new QLabel(p);
                                           msg->setObjectName(s("msg"));
                                           msg->setTextFormat(Qt::PlainText);
                                           msg->setWordWrap(true);
                                           msg->setMinimumHeight(48);
                                           return msg;
                                       }).stretch(1),
                                       buttons({stretch(), make<nelvcmdbutton>(s("cmdcancel")).into(cmdcancel),
                                                make<nelvcmdbutton>(s("cmd_ok")).into(cmd_ok)})}));
    connect(cmd_ok, &QPushButton::clicked, this, [this] { cmd_ok_click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { cmdcancel_click(); });
    // OK begins disabled here; opening() may enable it again, which is why this step has to run
    // first.
    on_start([this] {
        cmd_ok->init_texts(nelv1);
        cmdcancel->init_texts(nelv1);
        cmd_ok->setEnabled(false);
    });
    set_designed_size(460, 140);
    // Escape acts as OK once closing is allowed and as Cancel before that. Enter goes to
    // cmd_ok_click(), which ignores it until then.
    set_dialog_keys({.escape = [this] { can_close_ ? cmd_ok_click() : cmdcancel_click(); }, .enter = [this] { cmd_ok_click(); },
                     .plain_escape = true});
}

m_scandoc::~m_scandoc()
{
    // Done in the destructor's body, while the members and the base class still exist, because the
    // dialogue's callbacks capture this form and reach its session.
    dialogue_.reset();   // the connection closed, the locks released
}

QString m_scandoc::readxml() const { return dialogue_ ? dialogue_->readxml() : QString(); }

// The text comes from the "scanmsg" codes in the user's language, else from the given default. A
// null value leaves its placeholder standing, while an empty but non-null one removes it: "%s1%
// filed" with v1 "3" shows "3 filed".
void m_scandoc::outmsg(const QString& code, const QString& text, const QString& v1, const QString& v2)
{
    QString t = nelv1.code_descript(s("scanmsg"), xbase::value(code), framework::g().inst.g_language).trimmed();
    if (t.isEmpty())
        t = text;
    if (!v1.isNull())
        t.replace(s("%s1%"), v1);
    if (!v2.isNull())
        t.replace(s("%s2%"), v2);
    msg->setText(t.trimmed());
}

// False means that no window is to appear. When there is a reason to show, such as no settings row
// or a refused lock, it returns true although no scan runs, so that the message can be read.
bool m_scandoc::opening()
{
    db::cursor* found = take_caller_house();
    if (!found)
        return false;
    db::cursor& house = *found;
    // A folder named in the house's fuser12 that exists on this machine keeps the dialogue from
    // opening; a blank or unreachable one has no effect.
    const QString elsewhere = house.text(s("fuser12")).trimmed();
    if (!elsewhere.isEmpty() && QDir(elsewhere).exists())
        return false;
    const QString pos = framework::g().run.g_pos;
    // The workstation's own row comes first, then the general one whose code is as many blanks as
    // the position has characters: "012" falls back to three spaces. The lookup that succeeds also
    // decides which row control() reads below.
    const bool row = nelv1.code(s("scandoc"), xbase::value(pos)) || nelv1.code(s("scandoc"), xbase::value(QString(pos.size(), u' ')));
    if (!row) {
        outmsg(s("01"), engines::travellers::scan_dialogue::default_text(s("01")), {}, {});
        // No dialogue_ exists on this path, so OK is the only way out and readxml() gives an empty
        // answer.
        can_close_ = true;
        cmd_ok->setEnabled(true);
        cmdcancel->setEnabled(false);
        return true;
    }
    // Has to be parsed before switched() below looks up other codes, since control() follows the
    // last lookup.
    const engines::travellers::scan_settings set = engines::travellers::scan_settings::parse(nelv1.control());
    if (set.off())
        return false;
    // the output folder below the program folder, else "own"
    const QString base = program_folder();
    QString out = set.out_folder.isEmpty() ? QString() : os::install_path::resolve(base, set.out_folder);
    if (out.isEmpty() || !QDir(out).exists())
        out = base + s("/own");
    QDir().mkpath(out);
    out_path_ = out;
    // The last part is the millisecond clock cut to eight digits, so repeated scans of one guest
    // get different names: 1700000012345 gives "00012345". The number comes round again after
    // about 28 hours.
    prefix_ = out + u'/' + form_house().key() + creg.trimmed() + u'_' + cguest.trimmed() + u'_' +
              QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000).rightJustified(8, u'0');
    // The control text reads "switch;title expression". "Y;name" turns the kind on with the title
    // name; "N;name" leaves it off but still stores the title. The expression ends at the next
    // semicolon, so it cannot contain one.
    const auto switched = [this](const char* code, QString& title) {
        const bool there = nelv1.code(s("scandoc"), xbase::value(s(code)));
        title = there ? nelv1.control().section(u';', 1, 1).trimmed() : QString();
        return there && nelv1.control().section(u';', 0, 0).trimmed() == u"Y";
    };
    photo_ = switched("photo", titles_.photo_title);
    fields_ = switched("scanflds", titles_.fields_title);
    fullimg_ = switched("fullimg", titles_.fullimg_title);
    dialogue_ = std::make_unique<engines::travellers::scan_dialogue>(devices::make_scanner_link(), set, creg);
    dialogue_->log_line(s("Document path ") + prefix_);
    connect(dialogue_.get(), &engines::travellers::scan_dialogue::message, this, &m_scandoc::outmsg);
    connect(dialogue_.get(), &engines::travellers::scan_dialogue::quit_enabled, this, [this](bool on) {
        can_close_ = on;
        cmd_ok->setEnabled(on);
        cmdcancel->setEnabled(!on);
    });
    connect(dialogue_.get(), &engines::travellers::scan_dialogue::finished, this, [this] { finish(); });
    dialogue_->process = [this](const QString& answer) { return process(answer); };
    // Gives back what locktables() took. find() is used instead of at() because an alias may not
    // be open.
    dialogue_->release = [this] {
        for (const char* alias : {"s_guest", "s_reser"})
            if (db::cursor* c = session().find(s(alias)))
                c->unlock_all();
    };
    if (!locktables()) {
        outmsg(s("02"), engines::travellers::scan_dialogue::default_text(s("02")), {}, {});
        dialogue_->cancel();
        return true;
    }
    dialogue_->start();
    return true;
}

// The guest is locked before the reservation. False means that the clerk gave up on one of them,
// and then neither lock is kept.
bool m_scandoc::locktables()
{
    // only the records that mapped fields of the scan would change
    const auto mapped = [this](const QString& prefix) { return engines::travellers::scan_fill::maps(session(), prefix); };
    const auto lock = [this](const QString& alias, const std::vector<xbase::value>& key, const QString& text) {
        db::cursor& c = session().at(alias);
        // A record that is not found counts as success: there is nothing to lock, and
        // saveupdates() passes over a row that is not locked.
        if (!c.seek_fields(key, db::seek_mode::exact))
            return true;
        // Tries again for as long as the clerk answers Yes; there is no limit on the attempts.
        while (!c.lock()) {
            forms::question q;
            q.caption = s("Record locked");
            q.message = text;
            q.buttons = {s("Yes"), s("No")};
            q.code = s("2");
            if (!forms::messages::ask(q, this))
                return false;
        }
        return true;
    };
    db::cursor& house = session().at(s("s_firm"));
    if (mapped(s("G ")) &&
        !lock(s("s_guest"), {house.get(s("orgc")), house.get(s("firmc")), cguest},
              s("Guest ") + cguest.trimmed() + s(" is being updated by another program. Try again?")))
        return false;
    if (mapped(s("R ")) &&
        !lock(s("s_reser"), {corg, cfirm, cident},
              s("Reservation ") + creg.trimmed() + s(" is being updated by another program. Try again?"))) {
        // The guest may already be locked at this point and would otherwise stay blocked for other
        // desks.
        session().at(s("s_guest")).unlock_all();
        return false;
    }
    return true;
}

// The checks run from readable through successful to the right reservation, and each failure shows
// its message and returns false before anything is filed or written. True means that filing and
// updating were both carried out.
bool m_scandoc::process(const QString& answer)
{
    const engines::travellers::scan_result r = engines::travellers::scan_result::parse(answer, creg);
    if (!r.readable) {
        dialogue_->log_line(s("LoadXML failure"));
        outmsg(s("07"), engines::travellers::scan_dialogue::default_text(s("07")), {}, {});
        return false;
    }
    dialogue_->log_line(s("LoadXML success"));
    if (r.controls_dropped > 0)
        dialogue_->log_line(s("Scanned fields: %1 control characters dropped").arg(r.controls_dropped));
    if (r.result != u"Success" || !r.errors.isEmpty()) {
        dialogue_->log_line(s("Scan result: ") + r.result + s(", errors: ") + r.errors);
        outmsg(s("06"), engines::travellers::scan_dialogue::default_text(s("06")), r.result.trimmed(), r.errors.trimmed());
        return false;
    }
    if (!r.accepted(creg)) {
        dialogue_->log_line(s("Scanned data is for another reservation: requested ") + creg.trimmed() + s(", returned ") + r.resno);
        outmsg(s("08"), engines::travellers::scan_dialogue::default_text(s("08")), creg.trimmed(), r.resno.trimmed());
        return false;
    }
    db::cursor& house = session().at(s("s_firm"));
    engines::travellers::document_store store(session(), program_folder(), {out_path_});
    engines::travellers::document_store::document d;
    d.house = framework::house_key::of_row(house, "orgc", "firmc");
    d.kind = s("RG");
    d.ident1 = cident;
    d.ident2 = cguest;
    d.reg = creg;
    d.user = framework::g().user.g_user;
    // the titles' expressions see the scanned values as the cursor "scanner"
    scanner_row(r);
    engines::travellers::scan_fill::file_switches on = titles_;
    on.photo = photo_;
    on.fields = fields_;
    on.fullimg = fullimg_;
    expr::context ctx(session().settings());
    ctx.add_resolver(framework::fields_resolver(session()));
    // An expression that fails is logged and gives nullopt, so a mistake in the settings does not
    // throw out of the scan. Results that are not text are converted to it.
    const auto title = [this, &ctx](const QString& expression, const QString& code) -> std::optional<QString> {
        try {
            const xbase::value v = expr::evaluate(expression, ctx);
            return v.is_text() ? v.text() : xbase::to_text(v, ctx.settings());
        } catch (const std::exception&) {
            dialogue_->log_line(s("Error in C_CODE.control of parameter: Field='scandoc', Code='") + code + u'\'');
            return std::nullopt;
        }
    };
    const engines::travellers::scan_fill::filed f = engines::travellers::scan_fill::file_results(r, prefix_, on, store, d, title);
    dialogue_->log_line(QString::number(f.attached) + s(" document(s) attached to reservation ") + creg.trimmed());
    outmsg(s("09"), engines::travellers::scan_dialogue::default_text(s("09")), QString::number(f.attached), creg.trimmed());
    const int updated = saveupdates(r);
    dialogue_->log_line(QString::number(updated) + s(" field(s) updated"));
    // Message 10 takes the text now on screen, message 09, as its first value, so both counts stay
    // visible. The two calls must keep this order.
    outmsg(s("10"), engines::travellers::scan_dialogue::default_text(s("10")), msg->text(), QString::number(updated));
    return true;
}

// Does nothing when the alias already exists, so the call in saveupdates() reuses the row that
// process() has filled.
void m_scandoc::scanner_row(const engines::travellers::scan_result& r)
{
    if (!session().find(s("scanner"))) {
        // one column per scanned element whose name can be a field's (first ten characters)
        static const QRegularExpression name(s("^[a-z][a-z0-9_]*$"));
        QStringList columns;
        QString layout = s("table scanner\n");
        for (auto it = r.info.begin(); it != r.info.end(); ++it) {
            // Names are cut to ten characters, and the first element to claim a name keeps it:
            // "documentnumber" and "documentnumbertype" both become "documentnu", and only the
            // first is stored. Names with capitals or a leading digit get no column.
            const QString f = it.key().left(10);
            if (!name.match(f).hasMatch() || columns.contains(f))
                continue;
            columns << f;
            layout += s("field ") + f + s(" C 254\n");
        }
        // Keeps the table at one column when no element has a usable name.
        if (columns.isEmpty())
            layout += s("field none C 1\n");
        db::cursor& c = session().create_work(s("scanner"), db::table_def::parse(layout, s("hqvar")));
        c.append();
        for (const QString& f : columns)
            for (auto it = r.info.begin(); it != r.info.end(); ++it)
                if (it.key().left(10) == f) {
                    // Cut to the declared column width of 254. The break takes the same first
                    // element that gave the column its name.
                    c.replace(f, xbase::value(it.value().left(254)));
                    break;
                }
    }
}

int m_scandoc::saveupdates(const engines::travellers::scan_result& r)
{
    // the mapping rows "G field" / "R field" of "scanmap", their expressions over the
    // scanner's row; scanned values fill only empty fields, never keys, stamps or marks
    const std::vector<std::pair<QString, QString>> rows = engines::travellers::scan_fill::map_rows(session());
    if (rows.empty())
        return 0;
    scanner_row(r);
    // Compared with the lower-cased field name, so new entries must be in lower case.
    static const QStringList never = {s("org"), s("firm"), s("guest"), s("ident"), s("user"), s("wdate"), s("cdate"),
                                      s("delete"), s("editlock"), s("pkey")};
    db::cursor& guest = session().at(s("s_guest"));
    db::cursor& reser = session().at(s("s_reser"));
    // Writing depends on the lock from locktables(); a guest marked editlock is left alone even
    // when locked.
    const bool guest_on = guest.on_row() && guest.is_locked() && !guest.logical(s("editlock"));
    const bool reser_on = reser.on_row() && reser.is_locked();
    expr::context ctx(session().settings());
    ctx.add_resolver(framework::fields_resolver(session()));
    int updated = 0;
    for (const auto& [code, control] : rows) {
        const bool g = code.startsWith(s("G ")), res = code.startsWith(s("R "));
        // A row whose record is not available gets no target and is passed over without a log
        // line, as are protected and unknown fields.
        db::cursor* target = g && guest_on ? &guest : res && reser_on ? &reser : nullptr;
        const QString field = code.mid(2).trimmed().toLower();
        if (!target || field.isEmpty() || never.contains(field) || target->field_index(field) < 0)
            continue;
        xbase::value v;
        try {
            v = expr::evaluate(control, ctx);
        } catch (const std::exception&) {
            dialogue_->log_line(s("Mapping of ") + code + s(" cannot be evaluated, the rest skipped"));
            // One failing expression ends the whole mapping, but fields saved before it stay saved
            // and counted.
            break;
        }
        // Numbers are rounded to whole ones, so 12.6 becomes "13". A result that is neither text
        // nor number, such as a date or a logical, becomes empty and is skipped below.
        const QString text = v.is_text() ? v.text().trimmed() : v.is_numeric() ? v.number().round(0).to_qstring() : QString();
        if (text.isEmpty() || !target->get(field).empty()) {
            dialogue_->log_line(s("Field ") + field + s(": skipped"));
            continue;
        }
        const db::field_def& def = target->def().field(target->field_index(field));
        xbase::value typed;
        switch (def.type) {
        case xbase::kind::date: typed = xbase::value(engines::travellers::traveller_rules::iso2date(text)); break;
        case xbase::kind::number:
        case xbase::kind::integer: typed = xbase::value(xbase::val(text)); break;
        // Only text beginning with ".T." counts as true; "Y" or "1" would store false.
        case xbase::kind::logical: typed = xbase::value(text.startsWith(s(".T."))); break;
        default: typed = xbase::value(text); break;
        }
        try {
            target->replace(field, typed);
            // Saved field by field, so that a value the table refuses is reverted alone and the
            // earlier ones stay.
            target->save_row(true);
            ++updated;
            dialogue_->log_line(s("Field ") + field + s(": updated"));
        } catch (const std::exception&) {
            target->revert_row();
        }
    }
    return updated;
}

void m_scandoc::cmd_ok_click()
{
    // Needed although the button is disabled during a scan, because the Enter key calls this
    // directly.
    if (!can_close_)
        return;
    finish();
}

void m_scandoc::cmdcancel_click()
{
    if (dialogue_)
        dialogue_->cancel();
    // Must be set before finish(), whose close() would otherwise be refused by closeEvent().
    can_close_ = true;
    finish();
}

void m_scandoc::finish()
{
    // Can be reached both from the dialogue's finished signal and from a button; only the first
    // call takes effect.
    if (done_)
        return;
    done_ = true;
    answer_ = readxml();
    close();
}

void m_scandoc::closeEvent(QCloseEvent* e)
{
    // Keeps the window's own close button from ending a running scan; Cancel is the way to do
    // that.
    if (!can_close_) {
        e->ignore();
        return;
    }
    // Set here too, for a close that did not pass through finish(), so that run() sees the end.
    done_ = true;
    nelvform::closeEvent(e);
}

QString m_scandoc::run(const guest_of_reservation& g)
{
    m_scandoc dialog(g);
    dialog.start();
    if (!dialog.opening())
        return {};
    dialog.show_form();
    QEventLoop loop;
    // Sleeps between events and also stops when the window is merely hidden. The answer is read
    // before the local dialog is destroyed, because the text belongs to its dialogue_.
    while (!dialog.done() && dialog.isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return dialog.readxml();
}

}  // namespace travellers
