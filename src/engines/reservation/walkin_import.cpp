/*
 * Polls the cash register library for walk-in documents and turns each into reservation rows: a
 * new walk-in, a check-in or a cancellation. The run lists the link records and houses, then reads
 * one cash point after another; its link row stays locked while documents are taken in rising
 * number order. The handlers write into buffered cursors, and a single save commits these rows
 * together with the new document number, so a document is either stored with its number or asked
 * for again. Per-house state (configuration, engine, guest-file house) is reset for each cash
 * point and built with its first document, before a handler runs.
 */
#include "engines/reservation/walkin_import.h"

#include <map>
#include <optional>

#include "engines/common/code_slots.h"
#include "engines/common/reservation_context.h"
#include "engines/guests/blacklist_search.h"
#include "engines/prices/board_slots.h"
#include "engines/prices/cash_program.h"
#include "engines/prices/cash_record.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/reser_type_flags.h"
#include "framework/globals.h"
#include "framework/held_counter.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::reservation {

namespace {

const QString log_source = QStringLiteral("walk-in import");
using xbase::value;

// The bytes are read as Latin-1, so this suits plain ASCII literals; texts with umlauts below go
// through QStringLiteral instead.
QString q(const char* t) { return QString::fromLatin1(t); }
QString rtrim(const QString& s) { return xbase::rtrim(s); }

// The tables of one document's rows, in the order they are stored.
const char* const stored_tables[] = {"s_guest", "s_reser", "s_reser_d", "s_reser_hq", "s_reser_bo",
                                     "s_reser_p", "s_dates", "s_auto", "w_pos"};

xbase::datetime midnight(const xbase::date& d) { return xbase::datetime::from_parts(d); }

// Colour of three digit triples at `from` (1-based) of a control text.
long long rgb(const QString& control, int from)
{
    const auto c = [&](int at) { return control.mid(from - 1 + at, 3).trimmed().toLongLong(); };
    // The first triple lands in the lowest byte: "255128000" gives 255 + 128 * 256 + 0 = 33023. A
    // blank triple counts as 0.
    return c(0) + c(3) * 256 + c(6) * 65536;
}

}  // namespace

// Holds the state of the whole run next to the state of the cash point being read. The handlers
// take house, guest-file house and link settings from these members and not from parameters, so
// read_link must have set them before document() is called.
struct walkin_import::impl {
    db::session& s;
    prices::cash_program& program;
    walkin_import& owner;
    QString last_key;      // the blacklist key searched last

    // per link record
    QString org, firm, orgc, firmc;
    QString posno, matchpre, defguest, regcode;
    // One character per person group: the first for b1, the second for b2. book_room compares them
    // with '1' and '2'; a '3' matches neither, so such a group makes the room's sex "3" as long as
    // beds are booked.
    QString genders = q("33");
    std::unique_ptr<nelv> reser_config, guest_config;
    std::unique_ptr<common::reservation_context> ctx;
    std::unique_ptr<f_hq> hq;
    // the guest number drawn for the document being stored
    framework::held_counters counters;

    const framework::globals& state;

    impl(db::session& s_, prices::cash_program& p, const framework::globals& st, walkin_import& o)
        : s(s_), program(p), owner(o), state(st)
    {
    }

    db::cursor& c(const char* alias) { return s.at(QString::fromLatin1(alias)); }

    // A table already open is left as it is, so a second run reuses the cursors. All are opened
    // with table buffering: changes wait in the buffer until document() saves or discards them.
    void open()
    {
        const auto want = [&](const char* table, const char* alias, const char* order) {
            const QString a = QString::fromLatin1(alias);
            if (!s.is_open(a))
                s.open(QString::fromLatin1(table), a, db::buffering::table).set_order(QString::fromLatin1(order));
        };
        want("s_pos", "w_pos", "lkey");
        want("s_firm", "s_firm", "lkey");
        for (const char* t : {"s_reser", "s_reser_p", "s_reser_d", "s_reser_hq", "s_reser_bo", "s_dates", "s_guest"})
            want(t, t, "lkey");
        want("s_auto", "s_auto", "ident2");
        want("s_room", "s_room", "lkey");
        // Second cursors on s_reser and s_guest: searching by registration number or testing a
        // guest number through them leaves the position of the cursor that is being written alone.
        want("s_reser", "w_pos_reg", "reg");
        want("s_guest", "s_guest1", "lkey");
        // the counters, as the guest file's configuration reads them: the guest number's raise
        // is held in its buffer and stored with the walk-in's rows
        want("c_number", "c_number", "lkey");
    }

    // Drops every buffered change of the stored tables; one that is not open yet is skipped. The
    // counter table is not in that list, so a held raise of the guest number survives this call.
    void discard()
    {
        for (const char* t : stored_tables)
            if (db::cursor* x = s.find(QString::fromLatin1(t)))
                x->revert_all();
    }

    // The log gets the text in either case; the user sees it just when the owner has set a tell
    // handler.
    void say(const QString& caption, const QString& text)
    {
        framework::run_log::write(log_source, text);
        if (owner.tell)
            owner.tell(caption, text);
    }

    // --- one link record -----------------------------------------------------------------

    struct link_row {
        QString posno, org, firm;
        long long invno = 0;
    };
    struct house_row {
        QString mode, drive, orgc, firmc;
    };
    // The key is the text of org followed by firm, as run() builds it, and has to equal what
    // house_key::key() returns in read_link.
    std::map<QString, house_row> houses;  // by house key, read once per run

    // Reads the documents of one cash point until the library ends, a document fails or the call
    // limit is reached. The outcome keeps read == false when the house is not switched on, no
    // document is waiting, or the link row cannot be found or locked.
    walkin_outcome read_link(const link_row& l)
    {
        walkin_outcome out;
        posno = l.posno;
        out.posno = posno;
        org = l.org;
        firm = l.firm;
        // Both numbers start at the stored one, so an early return reports an empty range.
        out.first_docno = out.last_docno = l.invno;
        const auto h = houses.find(framework::house_key(org, firm).key());
        if (h == houses.end() || h->second.mode != u"1")
            return out;
        const QString lib = q("vx74");
        // without the folder setting nothing is read; a missing or refused library answers no call
        if (state.inst.g_nelvpos_pa.trimmed().isEmpty())
            return out;
        orgc = h->second.orgc;
        firmc = h->second.firmc;
        // A house without a guest-file house of its own setting keeps its guests under its own
        // key.
        if (orgc.trimmed().isEmpty()) {
            orgc = org;
            firmc = firm;
        }
        ready = false;  // the configuration of the house, made with the first document

        const auto& u = state.user;
        const QString params = prices::cash_params(u.g_user, posno, u.g_seclevel, h->second.drive);
        std::vector<QString> buffers;
        // the start call; true when it delivered a document
        const auto start = [&](long long after) {
            // All four buffers are filled anew because the library answers in them: 0 holds the
            // parameters, 1 the command and then the answer, 2 the document type, 3 the start
            // position and then the record.
            buffers = {params, q("S"), q(" "), prices::walkin_start(posno, after)};
            const std::optional<int> rc = program.call(lib, buffers);
            return rc && *rc == 0 && buffers[1].left(1) == u"N";
        };
        // Asking is free of effects: the link record is locked only once there is a document.
        if (!start(out.last_docno))
            return out;
        // the link record and the house row current, as the engine and the save want them
        db::cursor& link = c("w_pos");
        // Both cursors must stand on their rows from here on: the link row receives the document
        // number, and the colour settings are read from the current s_firm row.
        if (!link.seek_fields({posno}, db::seek_mode::exact) || !c("s_firm").seek(framework::house_key(org, firm).key(), db::seek_mode::exact))
            return out;
        if (!link.lock())
            return out;  // another workstation reads this cash point
        // Releases the link row on every way out below, including an exception.
        struct unlock_at_end {
            db::cursor& l;
            ~unlock_at_end() { l.unlock(); }
        } unlock{link};
        // what another desk stored meanwhile counts
        link.refresh_row();
        out.read = true;
        matchpre = xbase::alltrim(link.text(q("matchpre")));
        defguest = link.text(q("guest"));
        regcode = link.text(q("regcode"));
        const long long stored = link.number(q("invno")).truncate(0).to_int();
        // The number was read before the lock. If the list said 120 and the locked row says 123,
        // another desk has stored 121 to 123 meanwhile, so the delivered document is dropped and
        // the library is started again after 123.
        if (stored != out.last_docno) {
            out.first_docno = out.last_docno = stored;
            if (!start(stored))
                return out;
        }
        // a library that never says "E" ends the read after this many documents
        for (int calls = 0; calls < 1000000; ++calls) {
            // The first pass works on the document the start call delivered; later passes ask for
            // the next one.
            if (calls > 0) {
                buffers[0] = params;
                const std::optional<int> rc = program.call(lib, buffers);
                if (!rc || *rc != 0 || buffers[1].left(1) == u"E")
                    break;
                // An answer that is neither "E" nor "N" brings no document, so the library is
                // asked again; such passes count towards the limit as well.
                if (buffers[1].left(1) != u"N")
                    continue;
            }
            const QString record = buffers[3];
            bool ok = false;
            // the record begins with the cash point and the document number
            constexpr int posno_width = 2, docno_width = 8;
            const long long docno = record.mid(posno_width, docno_width).toLongLong(&ok);
            // Numbers must rise, though gaps are accepted: after 120, cash point "1" may send "1 "
            // followed by 00000121 or 00000125, but not 00000120. The cash point is padded to two
            // characters because the record holds it at that width.
            if (!ok || docno <= out.last_docno || record.left(posno_width) != xbase::padr(posno, posno_width)) {
                out.failure = QStringLiteral("cash point %1: document \"%2\" does not follow document %3")
                                  .arg(posno, record.left(10))
                                  .arg(out.last_docno);
                framework::run_log::write(log_source, out.failure);
                break;
            }
            // An empty type buffer counts as a blank, which document() passes over like other
            // types it does not handle.
            const QChar type = buffers[2].isEmpty() ? QChar(u' ') : buffers[2][0];
            const QString why = document(link, type, record, docno, out);
            // A reason ends the read of this cash point. The link row still holds the number
            // before this document, so the next run starts with it again instead of skipping it.
            if (!why.isEmpty()) {
                out.failure = QStringLiteral("cash point %1, document %2 not taken over: %3").arg(posno, record.mid(2, 8), why);
                framework::run_log::write(log_source, out.failure);
                break;
            }
            out.last_docno = docno;
        }
        return out;
    }

    // The configuration access of the house (as the reservation form and, for guests, the
    // guest form of its guest-file house), the engine over the import's cursors and the
    // genders of the person groups.
    bool ready = false;
    void prepare()
    {
        // Runs once per cash point, since read_link clears the flag. Done with the first document,
        // it costs nothing for cash points that have none.
        if (ready)
            return;
        ready = true;
        // The reservation configuration belongs to the house itself, the guest configuration to
        // its guest-file house. The context is given the first of them and the engine is built on
        // the context, hence the order of construction.
        reser_config = std::make_unique<nelv>(s, nelv::owner_info{q("s_reser"), true, org, firm});
        reser_config->init();
        guest_config = std::make_unique<nelv>(s, nelv::owner_info{q("s_guest"), true, orgc, firmc});
        guest_config->init();
        ctx = std::make_unique<common::reservation_context>(s, reser_config.get(), q("s_reser"), state);
        ctx->open_tables();
        hq = std::make_unique<f_hq>(*ctx);
        genders = q("33");
        // A control text "12" makes the first group '1' and the second '2'; a shorter text is
        // filled up with '3'.
        if (reser_config->code(q("sex"), value(QString())))
            genders = reser_config->control().left(2).leftJustified(2, u'3');
    }

    // One document in one transaction; the reason when it was not taken.
    QString document(db::cursor& link, QChar type, const QString& text, long long docno, walkin_outcome& out)
    {
        prepare();
        // Starts from empty buffers, so nothing left by an earlier document can reach this save.
        // It also reverts the link row, which is why the document number is written further down.
        discard();
        // Stays false when a handler finds nothing to do. Such a document counts as passed, but
        // its number is stored all the same, so it does not come again.
        bool taken = false;
        // The guest counter's raise is held for the save, which stores it with the walk-in's
        // rows in its one commit; a walk-in not taken stores it alone when the hold ends (the
        // number stays used, never handed out twice).
        struct end_hold {
            framework::held_counters& h;
            ~end_hold()
            {
                try {
                    h.end();
                } catch (...) {
                    // what could not be stored is logged
                }
            }
        } hold{counters};
        // Documents of other types skip the handlers and just move the document number on.
        if (type == u'N' || type == u'R' || type == u'S') {
            const prices::walkin_read r = prices::read_walkin(type, text);
            // An unreadable record leaves before the document number is written, so it remains the
            // next one to be read.
            if (!r.record)
                return r.error;
            QString why;
            try {
                why = type == u'N' ? walkin(*r.record, taken) : type == u'R' ? checkin(*r.record, taken) : cancellation(*r.record, taken);
            } catch (const db::error& e) {
                why = QString::fromUtf8(e.what());
            }
            // A handler may have filled some rows before it gave up, so all of them are dropped
            // together.
            if (!why.isEmpty()) {
                discard();
                return why;
            }
        }
        // The link row is among the stored tables, so the number commits with the rows it stands
        // for. Saved apart, a failure between the two could repeat a document or lose it.
        link.replace(q("invno"), value(xbase::decimal(docno)));
        std::vector<db::cursor*> cursors;
        for (const char* t : stored_tables)
            cursors.push_back(&c(t));
        // The counter joins the save here and not through stored_tables, because discard() must
        // not touch it.
        cursors.push_back(&c("c_number"));
        try {
            // a rollback of the save stores the held raise alone at once
            counters.arm();
            s.save(cursors);
        } catch (const db::error& e) {
            counters.end();  // before the user is told
            discard();
            // The first ten characters are the cash point and the document number, which identify
            // the document for the user.
            const QString reg = text.left(10);
            say(q("Nelv - Bitte melden / Please notify"),
                QStringLiteral("Error:%1 %2\r\nTable: %3\r\nKassenschnittstelle/POS: Walk In\r\nBeleg nicht verarbeitet: %4")
                    .arg(e.engine_code(), 5)
                    .arg(e.cause().isEmpty() ? QString::fromUtf8(e.what()) : e.cause(), e.table(), reg));
            return QString::fromUtf8(e.what());
        }
        // The handlers lock reservation and guest rows; these locks are held until the changes are
        // stored.
        c("s_reser").unlock_all();
        c("s_guest").unlock_all();
        if (taken)
            ++out.taken;
        else
            ++out.passed;
        return {};
    }

    // Reports a match but does not stop the walk-in. The key joins name, second name and city:
    // "Meier", "" and "Bonn" give "MEIERBONN".
    void search_blacklist(const prices::walkin_record& w)
    {
        const QString key = (rtrim(w.name) + rtrim(w.name2) + rtrim(w.city)).toUpper();
        // The last key outlives the cash point and the run, so a check-in right after the same
        // guest's walk-in does not raise the alert twice.
        if (key.isEmpty() || key == last_key)
            return;
        last_key = key;
        const std::optional<QString> text = engines::guests::blacklist_texts(s, key);
        if (!text)
            return;
        if (owner.blacklist_alert)
            owner.blacklist_alert(*text);
        else
            framework::run_log::write(log_source, q("Blacklist ") + key + q(": ") + *text);
    }

    // Every field of the new row but the house gets its configured default.
    // The fields of a table that have a rule, for the rules' state they were found in: every
    // walk-in asks every field of its new rows for its default, and most have no rule.
    struct ruled_fields {
        unsigned long long state = 0;
        std::vector<int> fields;
    };
    // Kept per configuration and table, because the reservation configuration serves both the head
    // and the path, and each has its own fields.
    std::map<std::pair<const nelv*, const db::table_def*>, ruled_fields> ruled;

    void fill_defaults(nelv& n, db::cursor& row, const QStringList& keep)
    {
        const nelv::call lookups(n);
        const unsigned long long state = n.config_state();  // 0: rules with changes in a buffer, kept nowhere
        ruled_fields& r = ruled[{&n, &row.def()}];
        // The list is built again when the rules have changed since, and on every call while the
        // state is 0.
        if (state == 0 || r.state != state) {
            r.fields.clear();
            for (int i = 0; i < row.field_count(); ++i)
                if (n.readcheck(row.def().field(i).name.toLower()))
                    r.fields.push_back(i);
            r.state = state;
        }
        for (const int i : r.fields) {
            const QString name = row.def().field(i).name.toLower();
            // The house is set by the caller, and so are the fields in keep; their rules are not
            // even evaluated.
            if (name == u"org" || name == u"firm" || keep.contains(name))
                continue;
            const value v = n.default_value(name, row.get(i));
            // The flag belongs to the default_value call just made and tells whether there is a
            // default to store; without it the field keeps its value.
            if (n.default_st)
                row.replace(i, v);
        }
    }

    // --- C: a new walk-in ----------------------------------------------------------------

    QString walkin(const prices::walkin_record& w, bool& taken)
    {
        db::cursor& head = c("s_reser");
        // Padded to the width of the field, since the exact search compares the whole key.
        const QString ident = head.padded(q("ident"), w.ident);
        if (head.seek_fields({org, firm, ident}, db::seek_mode::exact))
            return {};  // taken over before (the document number was set back)
        search_blacklist(w);
        const QString now_user = state.user.g_user;
        const xbase::datetime now = xbase::datetime::from_qdatetime(os::clock::now());
        const QString code = match_code(w.name);

        // 3. the guest
        QString guest;
        // A configured default guest is used just when the guest file really holds it; otherwise
        // the walk-in gets a guest of its own.
        if (!defguest.trimmed().isEmpty() && c("s_guest1").seek_fields({orgc, firmc, defguest}, db::seek_mode::exact)) {
            guest = defguest;
        } else {
            QString why = new_guest(w, code, now, guest);
            if (!why.isEmpty())
                return why;
        }

        // 4-5. head and path
        head.append();
        // Defaults come before the fixed values, so whatever the document supplies below replaces
        // them.
        fill_defaults(*reser_config, head, {});
        head.replace(q("org"), value(org));
        head.replace(q("firm"), value(firm));
        head.replace(q("ident"), value(ident));
        head.replace(q("reg"), value(w.ident));
        head.replace(q("inquiry"), value(xbase::date()));
        head.replace(q("user"), value(now_user));
        head.replace(q("wdate"), value(now));
        // A new row has an empty cdate; checkin() fills it when it changes the row.
        head.replace(q("cdate"), value(xbase::datetime()));
        db::cursor& path = c("s_reser_p");
        path.append();
        fill_defaults(*reser_config, path, {q("ident"), q("position")});
        path.replace(q("org"), value(org));
        path.replace(q("firm"), value(firm));
        path.replace(q("ident"), value(ident));
        // A walk-in has a single path at position 1, which is also the shape checkin() insists on.
        path.replace(q("position"), value(xbase::decimal(1)));
        path.replace(q("count"), value(xbase::decimal(1)));
        path.replace(q("checkio"), value(q("1")));
        path.replace(q("user"), value(now_user));
        path.replace(q("wdate"), value(now));
        path.replace(q("cdate"), value(xbase::datetime()));
        head.replace(q("count"), value(xbase::decimal(1)));

        // 6. the head's guest, match code, type and stay
        for (const char* f : {"guest_r", "guest_g", "guest_i"})
            head.replace(q(f), value(guest));
        head.replace(q("match1"), value(matchpre + code));
        head.replace(q("regcode"), value(regcode));
        head.replace(q("arrival"), value(midnight(w.arrival)));
        head.replace(q("departure"), value(midnight(w.departure)));
        // The difference of the dates in days: arrival on the 3rd and departure on the 5th give 2
        // nights.
        head.replace(q("nights"), value(xbase::decimal(w.departure - w.arrival)));

        // 7. colour of the guest code
        db::cursor& house = c("s_firm");
        if (reser_config->code(q("guestcode"), value(w.guestcode))) {
            const auto colours = common::guestcode_control(reser_config->control()).colour_pair(common::guestcode_control::color);
            const QString color = head.text(q("color"));
            // A colour other than blank or 98 is kept. As type_flags() runs afterwards and accepts
            // just blank or 99, a guest code colour set here takes precedence over the colour of
            // the reservation type.
            if (house.text(q("colg")) == u"Y" && (color.trimmed().isEmpty() || color == u"98") && colours) {
                head.replace(q("color"), value(q("98")));
                head.replace(q("bgcolor"), value(xbase::decimal(colours->back)));
                head.replace(q("fgcolor"), value(xbase::decimal(colours->fore)));
            }
        }
        // 8.
        type_flags();

        // 9. the path's stay and persons
        path.replace(q("arrival"), head.get(q("arrival")));
        path.replace(q("departure"), head.get(q("departure")));
        path.replace(q("nights"), head.get(q("nights")));
        // Without a bed count of its own, a group gets one bed per person: n1 = 2 with b1 = 0
        // books 2 beds.
        const long long b1 = w.b1 > 0 ? w.b1 : w.n1, b2 = w.b2 > 0 ? w.b2 : w.n2;
        path.replace(q("n1"), value(xbase::decimal(w.n1)));
        path.replace(q("n2"), value(xbase::decimal(w.n2)));
        path.replace(q("b1"), value(xbase::decimal(b1)));
        path.replace(q("b2"), value(xbase::decimal(b2)));
        path.replace(q("number"), value(xbase::decimal(w.n1 + w.n2)));
        path.replace(q("beds"), value(xbase::decimal(b1 + b2)));

        // 10. the address in the memo when the walk-in is booked on the default guest
        if (!defguest.trimmed().isEmpty()) {
            // The last line of the address reads like "D-53111 Bonn"; without a nation the prefix
            // and its hyphen are left out.
            QString last = rtrim(w.nation1).isEmpty() ? QString() : rtrim(w.nation1) + u'-';
            last += xbase::alltrim(w.zip) + u' ' + rtrim(w.city);
            head.replace(q("memo"), value::memo(rtrim(w.name) + q("\r\n") + rtrim(w.name2) + q("\r\n") + rtrim(w.street) + q("\r\n") + last));
        }
        // 11.
        head.replace(q("split"), value(true));
        // Marks persons and beds as kept per group; checkin() reads this flag before it rewrites
        // n1, n2, b1 and b2.
        path.replace(q("split"), value(true));

        // 12. board
        if (reser_config->code(q("boardpos"), value(w.board))) {
            // control() belongs to the code() lookup in the condition. A blank board type leaves
            // the default from fill_defaults in place.
            const QString b = engines::prices::boardpos_control(reser_config->control()).board_type();
            if (!b.trimmed().isEmpty())
                path.replace(q("boardtype"), value(b));
        }
        // The engine works over the same session, so stay, persons and board type have to stand in
        // the rows before these calls.
        hq->boardrecords();
        hq->boardcreate();

        // 13. room
        if (b1 > 0 || b2 > 0)
            if (book_room(w, b1 + b2))
                hq->roomstatus();
        // 14.
        derived();
        taken = true;
        return {};
    }

    // H: the flags of the reservation type.
    void type_flags()
    {
        db::cursor& head = c("s_reser");
        // the flags as every road that sets a type derives them
        const reser_type_flags type = reser_type_flags::of(*reser_config, head.text(q("regcode")));
        type.put(head);
        const bool found = type.found;
        // Padded so that the colour positions exist even when the control text is short.
        const QString t = type.control.leftJustified(40, u' ');
        const QString color = head.text(q("color"));
        // Positions 16 to 24 hold the background triples and 25 to 33 the foreground ones. When
        // all 18 characters are blank the type has no colour; without this test the triples would
        // read as 0 and give black.
        if (found && c("s_firm").text(q("colr")) == u"Y" && (color.trimmed().isEmpty() || color == u"99") &&
            !t.mid(15, 18).trimmed().isEmpty()) {
            head.replace(q("color"), value(q("99")));
            head.replace(q("bgcolor"), value(xbase::decimal(rgb(t, 16))));
            head.replace(q("fgcolor"), value(xbase::decimal(rgb(t, 25))));
        }
    }

    // I: the room of positions 207-212 booked with `beds` beds; false when it is no room of
    // the house.
    bool book_room(const prices::walkin_record& w, long long beds)
    {
        // Returning before the first write matters: the callers go on with the path as it was when
        // no room is booked.
        if (w.room.trimmed().isEmpty())
            return false;
        db::cursor& rooms = c("s_room");
        const QString room = rooms.padded(q("room"), w.room);
        if (!rooms.seek_fields({org, firm, room}, db::seek_mode::exact))
            return false;
        db::cursor& path = c("s_reser_p");
        QString list = w.beds;
        // A bed number from 1 to 9 is appended as a digit: list "12" and bed 3 give "123". Other
        // values leave the list alone.
        if (w.bedno >= 1 && w.bedno <= 9)
            list = rtrim(list) + QString::number(w.bedno);
        const QString rtype = rooms.text(q("rtype"));
        const xbase::decimal roombeds = rooms.number(q("bed"));
        // The room type's digit picks the path field, rtb1 to rtb8. A room without beds is left
        // out because its count is the divisor below.
        if (rtype.size() == 1 && rtype[0] >= u'1' && rtype[0] <= u'8' && !roombeds.is_zero()) {
            xbase::decimal share = xbase::decimal(beds) / roombeds;
            // One bed of a two-bed room adds 0.5 rooms; three beds in it would be 1.5 and are
            // capped at one room.
            if (share > xbase::decimal(1))
                share = 1;
            const QString f = q("rtb") + rtype;
            path.replace(f, value(path.number(f) + share));
        }
        // Taken from the path and not from the document, since a check-in may have kept a larger
        // number of beds there.
        const xbase::decimal b1 = path.number(q("b1")), b2 = path.number(q("b2"));
        path.replace(q("bedsbooked"), value(path.number(q("bedsbooked")) + xbase::decimal(beds)));
        path.replace(q("r1"), value(path.number(q("r1")) + b1));
        path.replace(q("r2"), value(path.number(q("r2")) + b2));
        db::cursor& hqrow = c("s_reser_hq");
        hqrow.append();
        hqrow.replace(q("org"), value(org));
        hqrow.replace(q("firm"), value(firm));
        hqrow.replace(q("ident"), path.get(q("ident")));
        hqrow.replace(q("position"), path.get(q("position")));
        hqrow.replace(q("room"), value(room));
        hqrow.replace(q("beds"), value(xbase::decimal(beds)));
        hqrow.replace(q("b1"), value(b1));
        hqrow.replace(q("b2"), value(b2));
        hqrow.replace(q("rtypeused"), value(q("*")));
        hqrow.replace(q("info"), value(list));
        hqrow.replace(q("user"), value(state.user.g_user));
        hqrow.replace(q("wdate"), value(xbase::datetime::from_qdatetime(os::clock::now())));
        hqrow.replace(q("cdate"), value(xbase::datetime()));
        // Adds up the beds of the groups with this gender. With genders "12", b1 = 2, b2 = 0 and 2
        // beds, '1' covers all of them and sex becomes "1"; with one bed in each group neither
        // does, which gives "3".
        const auto of_gender = [&](QChar g) {
            xbase::decimal sum;
            if (genders[0] == g)
                sum = sum + b1;
            if (genders[1] == g)
                sum = sum + b2;
            return sum;
        };
        const xbase::decimal all(beds);
        hqrow.replace(q("sex"), value(of_gender(u'1') == all ? q("1") : of_gender(u'2') == all ? q("2") : q("3")));
        return true;
    }

    // J: day rows and prepayments per path, then the term dates and reminder rows.
    void derived()
    {
        // Comes after the room and board steps, so that the rows derived per path start from the
        // final stay and beds.
        hq->allpath({&f_hq::resdcreate, &f_hq::pinad});
        db::cursor& head = c("s_reser");
        // The flag needs both an amount and a date; one without the other leaves it false.
        head.replace(q("pinad1l"), value(!head.number(q("pinad1")).is_zero() && !head.day(q("pinad1d")).empty()));
        head.replace(q("pinad2l"), value(!head.number(q("pinad2")).is_zero() && !head.day(q("pinad2d")).empty()));
        hq->creditdue();
        hq->expire();
        hq->cancel();
    }

    // G: a guest of its own; the reason when it gets no number.
    QString new_guest(const prices::walkin_record& w, const QString& code, const xbase::datetime& now, QString& number)
    {
        nelv& n = *guest_config;
        // the number first: a walk-in without one is not taken
        nelv::draw_request req;
        req.step_chars = 7;
        std::optional<QString> drawn;
        // Becomes false when there is no guest counter. The walk-in is then still taken, with
        // whatever the configured defaults put into the guest field.
        bool counter = true;
        QString why;
        // At least one attempt is made. Failed draws use up the attempts; a number that turns out
        // to be in use does not, because the decrement offsets the loop's increment.
        for (int tries = 0; tries < std::max(1, owner.counter_tries) && !drawn; ++tries) {
            // held for the walk-in's save (document)
            const nelv::draw_result d = counters.draw(n, q("guest"), req);
            if (d) {
                db::cursor& check = c("s_guest1");
                // Aligned as the field stores it, since the search compares text and an unpadded
                // number would miss an existing guest.
                const QString candidate = check.right_aligned(QStringLiteral("guest"), QString::number(d->truncate(0).to_int()));
                check.refresh();
                if (!check.seek_fields({orgc, firmc, candidate}, db::seek_mode::exact))
                    drawn = candidate;
                else
                    --tries;  // a number another writer stored past the counter
                continue;
            }
            if (d.why == nelv::draw_result::failure::missing) {
                counter = false;
                break;
            }
            why = d.message.isEmpty() ? QStringLiteral("the guest counter stays locked") : d.message;
        }
        // This is reached before the guest row is appended, so giving up here leaves no
        // half-filled guest.
        if (counter && !drawn)
            return QStringLiteral("no guest number: %1").arg(why);

        db::cursor& g = c("s_guest");
        g.append();
        fill_defaults(n, g, {});
        const QString nation = w.nation1;
        // The entries are three characters wide because the nation is compared untrimmed: "GB "
        // matches, "GB" would not.
        static const QStringList english = {q("AUS"), q("CDN"), q("GB "), q("IRL"), q("NZ "), q("USA"), q("ZA "), q("CAN")};
        const bool en = english.contains(nation);
        g.replace(q("org"), value(orgc));
        g.replace(q("firm"), value(firmc));
        g.replace(q("name2"), value(w.name));
        const QString name = rtrim(w.name);
        // Without a second name, the last blank divides the name: "Hans Peter Meier" becomes first
        // name "Hans Peter" and last name "Meier". A single word, or a name with a second line,
        // goes into the last name undivided.
        if (rtrim(w.name2).isEmpty()) {
            const int blank = name.lastIndexOf(u' ');
            g.replace(q("firstname"), value(blank < 0 ? QString() : name.left(blank)));
            g.replace(q("lastname"), value(blank < 0 ? name : name.mid(blank + 1)));
        } else {
            g.replace(q("firstname"), value(QString()));
            g.replace(q("lastname"), value(w.name));
        }
        g.replace(q("name3"), value(w.name2));
        g.replace(q("match1"), value(matchpre + code));
        g.replace(q("street"), value(w.street));
        g.replace(q("nation1"), value(w.nation1));
        g.replace(q("nation2"), value(w.nation2));
        QString country;
        // Domestic guests get no country line, and neither does a nation code the configuration
        // does not know.
        if (nation != u"D  " && n.code(q("nation1"), value(nation)))
            country = rtrim(n.code_descript(q("nation1"), value(nation))).trimmed().toUpper();
        g.replace(q("country"), value(country));
        g.replace(q("zip"), value(w.zip));
        g.replace(q("city"), value(w.city));
        g.replace(q("salutation"), value(en ? q("Dear Sir or Madam") : QStringLiteral("Sehr geehrte Damen und Herren,")));
        g.replace(q("guestcode"), value(w.guestcode));
        g.replace(q("language"), value(en ? q("E ") : q("D ")));
        const QString zipcity = xbase::alltrim(w.zip) + u' ' + rtrim(w.city);
        // Foreign addresses carry the nation in front, as in "A-1010 Wien"; for "D" or a blank
        // nation it is just "53111 Bonn".
        g.replace(q("zip_city"), value(nation.trimmed().isEmpty() || nation.trimmed() == u"D" ? zipcity : rtrim(nation) + u'-' + zipcity));
        g.replace(q("user"), value(state.user.g_user));
        g.replace(q("wdate"), value(now));
        g.replace(q("cdate"), value(xbase::datetime()));
        if (drawn)
            g.replace(q("guest"), value(*drawn));
        // Read back from the row, so the reservation refers to the guest by the stored text,
        // whether it was drawn or came from a default.
        number = g.text(q("guest"));
        return {};
    }

    // --- E: a check-in -------------------------------------------------------------------

    QString checkin(const prices::walkin_record& w, bool& taken)
    {
        // Searched before the reservation is looked up, so a hit is reported even if the check-in
        // finds nothing to change.
        search_blacklist(w);
        db::cursor& byreg = c("w_pos_reg");
        byreg.refresh();
        // The document names the reservation by its registration number; this cursor finds it in
        // that order and supplies the ident for the head. No match passes the document.
        if (!byreg.seek_fields({org, firm, byreg.right_aligned(q("reg"), w.resno)}, db::seek_mode::exact))
            return {};
        db::cursor& head = c("s_reser");
        if (!head.seek_fields({org, firm, byreg.text(q("ident"))}, db::seek_mode::exact))
            return {};
        const QString ident = head.text(q("ident"));
        db::cursor& path = c("s_reser_p");
        path.refresh();
        const long long paths = path.scan_key({org, firm, ident}, [](db::cursor&) { return true; });
        // Just a reservation with exactly one path, at position 1, is changed here; the document
        // carries one stay and could not be divided among several paths.
        if (paths != 1 || !path.seek_fields({org, firm, ident, xbase::decimal(1)}, db::seek_mode::exact))
            return {};
        // A locked reservation passes the document without a change, and its number moves on; a
        // cancellation in the same situation stops the read instead.
        if (!head.lock())
            return {};
        // Read again under the lock, so the comparisons below see what another desk stored before
        // it.
        head.refresh_row();
        path.refresh_row();
        const long long b1 = w.b1 > 0 ? w.b1 : w.n1, b2 = w.b2 > 0 ? w.b2 : w.n2;
        const xbase::decimal number(w.n1 + w.n2), beds(b1 + b2);
        const QString user = q("*POS");
        const xbase::datetime now = xbase::datetime::from_qdatetime(os::clock::now());
        head.replace(q("user"), value(user));
        head.replace(q("cdate"), value(now));
        path.replace(q("checkio"), value(q("1")));
        path.replace(q("user"), value(user));
        path.replace(q("cdate"), value(now));
        bool changed = false;
        const bool split = path.logical(q("split"));
        if (number != head.number(q("number"))) {
            changed = true;
            const auto zero_rest = [&] {
                // The document knows two person groups. Left as they were, groups 3 to 6 would no
                // longer add up with the new total.
                for (int g = 3; g <= 6; ++g) {
                    path.replace(QStringLiteral("n%1").arg(g), value(xbase::decimal(0)));
                    path.replace(QStringLiteral("b%1").arg(g), value(xbase::decimal(0)));
                }
            };
            // Has to be taken before the number is overwritten. It is true when the path had no
            // spare beds, and the beds then follow the arriving persons; otherwise the larger bed
            // count is kept.
            const bool full = path.number(q("number")) >= path.number(q("beds"));
            path.replace(q("number"), value(number));
            if (full) {
                path.replace(q("beds"), value(beds));
                if (split) {
                    path.replace(q("n1"), value(xbase::decimal(w.n1)));
                    path.replace(q("b1"), value(xbase::decimal(b1)));
                    path.replace(q("n2"), value(xbase::decimal(w.n2)));
                    path.replace(q("b2"), value(xbase::decimal(b2)));
                    zero_rest();
                }
            } else {
                path.replace(q("beds"), value(std::max(beds, path.number(q("beds")))));
                if (split) {
                    path.replace(q("n1"), value(xbase::decimal(w.n1)));
                    path.replace(q("b1"), value(std::max(xbase::decimal(b1), path.number(q("b1")))));
                    path.replace(q("n2"), value(xbase::decimal(w.n2)));
                    path.replace(q("b2"), value(std::max(xbase::decimal(b2), path.number(q("b2")))));
                    zero_rest();
                    // The groups are raised one by one, so their sum can exceed the total set
                    // above. With b1 = 2, b2 = 0 stored and one person arriving in each group, the
                    // total stays 2 at first, but b1 = 2 and b2 = 1 make it 3.
                    path.replace(q("beds"), value(path.number(q("b1")) + path.number(q("b2"))));
                }
            }
        }
        // A stay is extended but not shortened. With arrival on the 3rd, moving the departure from
        // the 5th to the 7th gives 4 nights.
        if (w.departure > path.day(q("departure"))) {
            changed = true;
            path.replace(q("departure"), value(midnight(w.departure)));
            path.replace(q("nights"), value(xbase::decimal(w.departure - path.day(q("arrival")))));
        }
        // A room is booked just when both status fields of the head are blank, and with the path's
        // beds as adjusted above. book_room stands first in the expression so that it runs even if
        // something has changed already.
        if (head.text(q("st_hqrtype")).trimmed().isEmpty() && head.text(q("st_hqbed")).trimmed().isEmpty() &&
            (b1 > 0 || b2 > 0 || !path.number(q("beds")).is_zero()))
            changed = book_room(w, path.number(q("beds")).truncate(0).to_int()) || changed;
        // The engine's rows are derived again just for a real change; the user, the time and the
        // check-in mark are stored in either case.
        if (changed) {
            hq->boardrecords();
            hq->boardcreate(q("G"));
            hq->roomstatus();
            derived();
        }
        taken = true;
        return {};
    }

    // --- D: a cancellation ---------------------------------------------------------------

    QString cancellation(const prices::walkin_record& w, bool& taken)
    {
        db::cursor& head = c("s_reser");
        head.refresh();
        const QString ident = head.padded(q("ident"), w.cancels);
        if (!head.seek_fields({org, firm, ident}, db::seek_mode::exact))
            return {};
        if (!head.lock()) {
            say(q("Reservierung gesperrt"),
                QStringLiteral("Löschen Reservierung über Kassenschnittstelle nicht möglich. \r\nWird von anderem Benutzer bearbeitet: %1\r\n"
                               "Bitte manuell löschen!")
                    .arg(head.text(q("reg"))));
            // The reason keeps the document number back, so the cancellation comes again. Once the
            // reservation has been deleted by hand, the search above finds nothing and the
            // document passes.
            return QStringLiteral("the walk-in %1 is being edited on another workstation").arg(rtrim(w.cancels));
        }
        // Read while the row is still intact, because remove_guest needs it after the head is
        // marked deleted.
        const QString customer = head.text(q("guest_g"));
        // the head and every row of the reservation go together, as a deletion on the form
        for (const char* child : {"s_reser_p", "s_reser_hq", "s_reser_bo", "s_dates", "s_reser_d"}) {
            db::cursor& t = c(child);
            t.refresh();
            for (long long rec : t.records_under({org, firm, ident}))
                if (t.go_record(rec))
                    t.mark_deleted();
        }
        head.seek_fields({org, firm, ident}, db::seek_mode::exact);
        head.mark_deleted();
        // With a default guest configured, the guest may be shared by many walk-ins and is left in
        // the file.
        if (defguest.trimmed().isEmpty())
            remove_guest(customer, ident);
        taken = true;
        return {};
    }

    // K: the walk-in's own guest goes unless another reservation of a house on its guest
    // file still names it.
    void remove_guest(const QString& guest, const QString& cancelled)
    {
        if (guest.trimmed().isEmpty())
            return;
        db::cursor& g = c("s_guest");
        g.refresh();
        if (!g.seek_fields({orgc, firmc, guest}, db::seek_mode::exact))
            return;
        bool named = false;
        // Looks through the reservations of all houses that use this guest file. The query reads
        // stored rows, where the reservation being cancelled still exists, so its ident is passed
        // over; the first other one ends the reading.
        s.read_rows(QStringLiteral("SELECT r.ident FROM s_reser r, s_firm f WHERE r.org = f.org AND r.firm = f.firm "
                                   "AND f.orgc = ? AND f.firmc = ? AND (r.guest_g = ? OR r.guest_r = ? OR r.guest_i = ?)"),
                    {value(orgc), value(firmc), value(guest), value(guest), value(guest)}, [&](const std::vector<value>& r) {
                        if (r[0].text() != cancelled)
                            named = true;
                        return !named;
                    });
        // A guest row locked elsewhere stays in the file, while the cancellation itself goes on.
        if (named || !g.lock())
            return;
        db::cursor& docs = c("s_auto");
        docs.refresh();
        // Record numbers are collected first and the rows deleted afterwards, so the scan does not
        // run over rows that change under it.
        std::vector<long long> rows;
        docs.scan([&](const db::cursor& a) {
            return framework::house_key(orgc, firmc).holds(a) && a.text(q("identtype")) == u"RG" &&
                   a.text(q("ident2")).trimmed() == guest.trimmed();
        }, [&](db::cursor& a) {
            rows.push_back(a.recno());
            return true;
        });
        for (long long rec : rows)
            if (docs.go_record(rec))
                docs.mark_deleted();
        g.seek_fields({orgc, firmc, guest}, db::seek_mode::exact);
        g.mark_deleted();
    }
};

// Session, library and globals are kept by reference and must outlive this object.
walkin_import::walkin_import(db::session& s, prices::cash_program& program, const framework::globals& state)
    : d_(std::make_unique<impl>(s, program, state, *this))
{
}

walkin_import::~walkin_import() = default;

// Returns one outcome per link record in order of the cash points, including those that were not
// read.
std::vector<walkin_outcome> walkin_import::run()
{
    std::vector<walkin_outcome> out;
    d_->open();
    // the link records and the houses as stored now; a cash point with a document is read
    // again under its lock
    std::vector<impl::link_row> links;
    d_->s.read_rows(QStringLiteral("SELECT posno, org, firm, invno FROM s_pos ORDER BY posno"), {}, [&](const std::vector<value>& r) {
        // The list is complete before the first cash point is read, so no save happens during this
        // query. A document number that is not numeric counts as 0.
        links.push_back({r[0].text(), r[1].text(), r[2].text(), r[3].is_numeric() ? r[3].number().truncate(0).to_int() : 0LL});
        return true;
    });
    // Filled anew in each run, so a house switched on or off in between is noticed.
    d_->houses.clear();
    d_->s.read_rows(QStringLiteral("SELECT org, firm, nelvpos_st, nelvpos_dr, orgc, firmc FROM s_firm"), {},
                    [&](const std::vector<value>& r) {
                        d_->houses[r[0].text() + r[1].text()] = {r[2].text(), r[3].text(), r[4].text(), r[5].text()};
                        return true;
                    });
    for (const impl::link_row& l : links)
        out.push_back(d_->read_link(l));
    // Clears what the last document may have left in the buffers, such as a reservation that was
    // begun but not saved.
    d_->discard();
    return out;
}

// Picks the part of the name to search by, in capitals. Up to ten characters, or a single word,
// stay whole: "Hans Meier" gives "HANS MEIER", while "Hans Mustermann" gives "MUSTERMANN".
QString walkin_import::match_code(const QString& name)
{
    const QString n = xbase::alltrim(name);
    const int last = n.lastIndexOf(u' ');
    if (n.size() <= 10 || last < 0)
        return n.toUpper();
    const int second = n.lastIndexOf(u' ', last - 1);
    // A last word of up to four characters says little alone, so the word before it is kept too:
    // "Hotel Adler GmbH" gives "ADLER GMBH", whereas "Johann Peter Schmidt" gives "SCHMIDT".
    if (n.count(u' ') >= 2 && n.size() - last - 1 <= 4 && second >= 0)
        return n.mid(second + 1).toUpper();
    return n.mid(last + 1).toUpper();
}

}  // namespace engines::reservation
