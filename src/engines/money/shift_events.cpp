/*
 * Turns a shift event into one call of the desk booking step. It prepares the signing texts and a
 * write callback, and that callback fills the head, the optional empty line and the shift record,
 * then runs the caller's own writes. The steps share the current rows of s_jhead, s_journal and
 * s_eod, so their order matters: the head has to stand before a line can copy from it.
 */
#include "engines/money/shift_events.h"

#include <memory>

#include "engines/money/desk_shift.h"
#include "engines/money/fiscal_de.h"
#include "engines/money/fiscal_de_signer.h"
#include "engines/money/journal_codes.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money {

using xbase::decimal;
namespace tc = journal::transact;

namespace {
using xbase::s;
}  // namespace

QString shift_events::process_type(const QString& transact)
{
    // Goes together with process_data: the two difference codes get its amounts text, the start of
    // shift and the drawer opening its fixed words.
    return transact == tc::opening_difference || transact == tc::closing_difference ? s("Kassenbeleg-V1")
                                                                                      : s("SonstigerVorgang");
}

QString shift_events::process_data(const QString& transact, const decimal& difference)
{
    if (transact == tc::shift_start)
        return s("Kasseneroeffnung");
    if (transact == tc::drawer_opened)
        return s("OeffnenSchublade");
    // Five gross amounts by VAT class, the difference in the last (not taxable) one, then
    // its payment in cash when there is one.
    const QString a = fiscal_de::amount(difference);
    QString data = s("Beleg^0.00_0.00_0.00_0.00_") + a;
    // The test is on the rounded value, so a difference of 0.004 gets no payment part. Where the
    // amount text is 5.00, the whole reads Beleg^0.00_0.00_0.00_0.00_5.00^5.00:Bar.
    if (!difference.round(2).is_zero())
        data += u'^' + a + s(":Bar");
    return data;
}

// Expects eod to stand on this shift's record already; book checks that before calling. A list
// entry that is not found leaves its field as it was.
void shift_events::opening_data(db::cursor& eod, const desk_numbers& nb)
{
    // The client id of the desk's signature device: its germany1 entry up to the first comma.
    if (n_.code(s("germany1"), xbase::value(nb.desk)))
        eod.replace(s("pos_serial"), n_.control().section(u',', 0, 0).trimmed());
    // Company and location master data: a control text beginning "s_firm" names a field of
    // the house ("s_firm.name1"), any other is stored as it stands.
    static const char* const fields[][2] = {{"name", "c_name"},     {"street", "c_street"}, {"zip", "c_zip"},
                                            {"city", "c_city"},     {"cou", "c_cou"},       {"stnr", "c_stnr"},
                                            {"ustid", "c_ustid"},   {"l_name", "l_name"},   {"l_street", "l_street"},
                                            {"l_zip", "l_zip"},     {"l_city", "l_city"},   {"l_cou", "l_cou"},
                                            {"l_ustid", "l_ustid"}};
    for (const auto& [field, entry] : fields) {
        if (!n_.code(s("germany3"), xbase::value(s(entry))))
            continue;
        const QString control = n_.control().trimmed();
        QString value = control;
        if (control.startsWith(QLatin1String("s_firm"), Qt::CaseInsensitive)) {
            db::cursor* house = s_.find(s("s_firm"));
            const QString name = control.section(u'.', 1).trimmed();
            // A reference that can't be resolved, for want of a house row or of a field by that
            // name, stores an empty text and not the reference itself.
            value = house && house->on_row() && house->field_index(name) >= 0 ? house->text(name).trimmed() : QString();
        }
        eod.replace(s(field), value);
    }
    // The receipt of the start itself is the shift's first. Once it is set, the closing finds a
    // number here and does not search for one.
    eod.replace(s("jinvnos"), decimal(nb.receipt));
    eod.replace(s("pos_version"), booking_.state().inst.g_version);
}

long long shift_events::first_receipt(const desk_numbers& nb)
{
    long long first = 0;
    // Keys are padded to their column widths to match the stored values. Heads without a receipt
    // number are left out, as a 0 would otherwise be the minimum. MIN over no rows still yields
    // one row, holding null, hence the null test below.
    s_.read_rows(s("SELECT MIN(jinvno) FROM s_jhead WHERE journal = ? AND jposno = ? AND jdayno = ? AND jinvno > 0"),
                 {xbase::value(s_.padded(s("s_jhead"), s("journal"), nb.journal)), xbase::value(s_.padded(s("s_jhead"), s("jposno"), nb.desk)),
                  xbase::value(s_.padded(s("s_jhead"), s("jdayno"), nb.jdayno))},
                 [&](const std::vector<xbase::value>& r) {
                     if (!r[0].is_null())
                         first = r[0].number().to_int();
                     return false;
                 });
    return first > 0 ? first : nb.receipt;
}

desk_outcome shift_events::book(const request& r)
{
    db::cursor& h = s_.at(s("s_jhead"));
    db::cursor& j = s_.at(s("s_journal"));
    const bool start = r.transact == tc::shift_start, end = r.transact == tc::closing_difference;

    desk_event e = house_event(s_, r.desk, r.transact, r.on_closed);
    e.draw_z = end;
    // Only the start and the closing ask for the shift record; "24" and "40" do not.
    e.shift_record = start || end;
    const bool signs = house_field(s_, "sigcreate").trimmed() == u"6";
    if (signs) {
        e.process_type = process_type(r.transact);
        e.process_data = process_data(r.transact, r.difference);
    }
    device_signing signing(booking_, n_, signs);
    e.tables = {&h, &j};
    e.tables.insert(e.tables.end(), r.tables.begin(), r.tables.end());
    // Captures the request and the locals by reference, so it may run only during the
    // booking_.book call below and must not be kept beyond it.
    e.write = [&](const desk_numbers& nb) {
        // Takes the time that came with the numbers, not a new clock reading, for the closing time
        // in the shift record.
        const xbase::datetime now = xbase::datetime::from_qdatetime(nb.at);
        append_desk_head(h, nb, n_.owner().house(), r.transact, booking_.state().inst.g_currency,
                         booking_.state().user.g_user);
        h.replace(s("jblockno"), decimal(end ? nb.z_row : 0));
        if (r.empty_line)
            empty_line();
        // The shift record takes its opening or closing data when it is this shift's.
        if (nb.shift_record) {
            db::cursor& eod = s_.at(s("s_eod"));
            eod.go_record(nb.shift_record);
            // The record may belong to another desk or shift; then nothing is written to it. The
            // desk is compared without trailing blanks, the shift number exactly as stored.
            if (xbase::rtrim(eod.text(s("jposno"))) == nb.desk && eod.text(s("jdayno")) == nb.jdayno) {
                if (start)
                    opening_data(eod, nb);
                if (end) {
                    // a shift opened without the shift form (the advance of another
                    // booking) has no first receipt yet: its first head's
                    if (eod.number(s("jinvnos")).is_zero())
                        eod.replace(s("jinvnos"), decimal(first_receipt(nb)));
                    // The closing's own receipt is also the shift's last: with a first receipt
                    // 1201 and a closing 1250, jinvnos holds 1201 and both jinvno and jinvnoe hold
                    // 1250.
                    eod.replace(s("jinvno"), decimal(nb.receipt));
                    eod.replace(s("jinvnoe"), decimal(nb.receipt));
                    eod.replace(s("journalpno"), decimal(nb.posting));
                    eod.replace(s("journal"), nb.journal);
                    eod.replace(s("journalno"), decimal(nb.journalno));
                    eod.replace(s("jinv_date"), now);
                    eod.replace(s("payall"), r.payall);
                    eod.replace(s("paycash"), r.paycash);
                }
            }
        }
        // Comes last, so the caller's lines follow the empty line and find the head current.
        // Without a callback the empty text refuses nothing.
        return r.more ? r.more(nb) : QString();
    };
    return booking_.book(e);
}

void shift_events::empty_line()
{
    db::cursor& h = s_.at(s("s_jhead"));
    db::cursor& j = s_.at(s("s_journal"));
    const long long head = h.recno();
    j.append();
    j.replace(s("org"), n_.owner().corg);
    j.replace(s("firm"), n_.owner().cfirm);
    // These values tie the line to its head, so the head must be filled and current before this
    // runs.
    for (const char* f : {"ident", "jnumber", "jinvno", "jposno", "jdayno", "journal", "journalno", "journalpno", "currency",
                          "ecurrency", "jinv_date", "amount", "eamount", "jstate"})
        j.replace(s(f), h.get(s(f)));
    j.replace(s("jtype"), journal::line_type::article.toString());
    j.replace(s("jben_date"), h.day(s("jinv_date")));
    j.replace(s("jbuilder"), journal::origin::generated.toString());
    j.replace(s("user"), booking_.state().user.g_user);
    j.replace(s("wdate"), os::clock::now_value());
    // Returns to the head remembered above, since the caller's further writes rely on it being
    // current.
    h.go_record(head);
}

}  // namespace engines::money
