// The reading steps of the cash-program takeover: each export file's records written as
// counter rows, code rows, suppliers and journal postings of the house.
#include "engines/common/first_row.h"
#include "data/schema_loader.h"
#include "engines/money/desk_shift.h"
#include "engines/takeover/cash_files.h"
#include "engines/takeover/cash_takeover.h"
#include "engines/takeover/error_file.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

namespace engines::takeover::cash {

namespace ds = engines::money::desk_shift;

namespace {

// Decodes the literal as UTF-8, which the umlauts in texts such as "Geldzählung" need.
QString l1(const char* t) { return QString::fromUtf8(t); }
// Takes the cents as the raw digits of a two-place decimal, so nothing is rounded: 12345 becomes
// 123.45 and -5 becomes -0.05.
xbase::decimal money(long long cents) { return xbase::decimal::from_raw(cents, 2); }
const QString conv_text() { return l1("Datenübernahme alte Kasse"); }
QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// The blank pool and form are taken from the schema of c_number, as wide as its columns, and serve
// as keys in the SQL on c_code and c_code_d too.
const QString blank_pool() { return data::schema_loader::blank_of(l1("c_number"), l1("pool")); }
const QString blank_form() { return data::schema_loader::blank_of(l1("c_number"), l1("form")); }

// Removes a cash-desk definition with its descriptions.
void drop_desk(db::session& s, const QString& code)
{
    // The field is padded to 10 characters and the code to 15, so "002" is sought with twelve
    // blanks behind it. Both deletes share this key, so that a definition and its descriptions go
    // together.
    const std::vector<xbase::value> key = {blank_pool(), blank_form(), l1("posd      "), code.leftJustified(15, u' ')};
    s.execute(l1("DELETE FROM c_code WHERE pool = ? AND form = ? AND field = ? AND code = ?"), key);
    s.execute(l1("DELETE FROM c_code_d WHERE pool = ? AND form = ? AND field = ? AND code = ?"), key);
}

posting_reference transfer_reference(const QString& text)
{
    // The three spellings differ just in what stands between the word and the text: one blank, two
    // blanks, or a colon and a blank.
    return {l1("Transfer ") + text, l1("Transfer  ") + text, l1("Transfer: ") + text, {}};
}

}  // namespace

// Replaces the house's supplier master by the records of the file and then moves the number range
// for suppliers on. If the file cannot be read, the method returns before the delete and the
// present suppliers stay.
void cash_takeover::readsuppli()
{
    QByteArray bytes;
    if (!read_file(l1("exhq.txt"), l1("Lieferantenstamm"), &bytes, true))
        return;
    const auto file = read_suppliers(bytes);
    s_.execute(l1("DELETE FROM s_suppli WHERE org = ? AND firm = ?"), {house_.org(), house_.firm()});
    db::cursor& sup = s_.is_open(l1("cash_suppli")) ? s_.at(l1("cash_suppli"))
                                                    : s_.open(l1("s_suppli"), l1("cash_suppli"), db::buffering::table);
    // The delete above went past the cursor, which may have been open already. Without the refresh
    // the duplicate check below could meet suppliers that are gone.
    sup.refresh();
    sup.set_order(l1("lkey"));
    for (const QString& e : file.errors)
        errors_->line(e);
    for (const supplier_line& l : file.rows) {
        // A number met twice keeps its first supplier: the key holds one.
        if (sup.seek_fields({house_.org(), house_.firm(), l.suppli}, db::seek_mode::exact)) {
            errors_->line(l1("Info: Lieferant doppelt, nicht übernommen: ") + l.suppli);
            continue;
        }
        append_row(sup, {{l1("org"), house_.org()},           {l1("firm"), house_.firm()},         {l1("suppli"), l.suppli},
                         {l1("name1"), l.name1},      {l1("name2"), l.name2},      {l1("street"), l.street},
                         {l1("nation1"), l.nation1},  {l1("zip"), l.zip},          {l1("city"), l.city},
                         {l1("zip_city_c"), l1("01")}, {l1("zip_city"), l.zip_city}, {l1("accountn"), l.accountn},
                         {l1("bankcode"), l.bankcode}, {l1("account"), l.account}, {l1("jbtext1"), l.name1},
                         {l1("match1"), l.match1},    {l1("autopay"), l.autopay}});
    }
    // The cursor buffers the whole table, so the appended rows are stored together here. The
    // duplicate check in the loop therefore depends on the seek finding rows that are appended but
    // not yet stored.
    sup.save(true);
    // With no supplier taken there is no last number to go on from, and back() below needs at
    // least one row.
    if (file.rows.empty())
        return;
    // The number range is looked up under the form "s_suppli". The form name is put back before
    // the result is tested, because the other steps use the same n_ and must find their own form
    // again on both paths.
    const QString own = n_.owner().form_name;
    n_.set_form_name(l1("s_suppli"));
    const bool found = n_.number(l1("suppli"));
    n_.set_form_name(own);
    if (!found)
        return;
    db::cursor& num = n_.c_number();
    // The first seven characters of anumber hold the step; blank ones read as 0. The last record
    // of the file decides: old number 123 was stored as supplier 1230, and with a step of 10 the
    // range is set to 1240. This expects the highest number at the end of the file.
    const long long step = num.text(l1("anumber")).left(7).trimmed().toLongLong();
    num.replace(l1("nnumber"), file.rows.back().old_number * 10 + step);
    num.replace(l1("user"), sys_user());
    num.replace(l1("wdate"), os::clock::now_value());
    num.replace(l1("cdate"), xbase::datetime());
    num.save(true);
}

// Takes the counted money desk by desk: adds it to a_cash, sets up the desk's definition and
// counter row, and writes a count posting. readarticles needs these counters, and closepos the
// list of desks.
void cash_takeover::readcash()
{
    // Declared first, so that it is destroyed last on each way out of the method, the early
    // returns included.
    posting_writer::flush_at_end stored(writer_.get());
    QByteArray bytes;
    if (!read_file(l1("exgeld.txt"), l1("Geldzählung"), &bytes))
        return;
    const auto file = read_money_counts(bytes);
    // Desks 002 and 003 lose their definitions even if the file does not name them; if it does,
    // they are built anew from the template.
    drop_desk(s_, l1("002"));
    drop_desk(s_, l1("003"));
    db::cursor& codes = s_.is_open(l1("cash_posd")) ? s_.at(l1("cash_posd")) : s_.open(l1("c_code"), l1("cash_posd"), db::buffering::none);
    codes.set_order(l1("lkey"));
    codes.refresh();
    db::cursor& texts = s_.is_open(l1("cash_posd_d")) ? s_.at(l1("cash_posd_d"))
                                                      : s_.open(l1("c_code_d"), l1("cash_posd_d"), db::buffering::none);
    fields tmpl;
    bool have_template = false;
    QString cash_points;
    apos.clear();
    db::cursor& num = n_.c_number();
    for (const money_count& m : file.rows) {
        a_cash += m.cents;
        if (m.desk != l1("015")) {
            cash_points += m.desk;
            // Desk 001 serves as the template for the others, so it has to come before them in the
            // file. A desk read earlier gets no definition here, but still its counter and its
            // posting.
            if (m.desk == l1("001")) {
                if (codes.seek_fields({QString(), QString(), l1("posd"), l1("001")}, db::seek_mode::exact)) {
                    tmpl.clear();
                    for (int i = 0; i < codes.field_count(); ++i) {
                        const QString name = codes.def().fields()[i].name;
                        // The key of the row is left out, since a copy must not carry the key of
                        // desk 001.
                        if (name != l1("pkey"))
                            tmpl.emplace_back(name, codes.get(i));
                    }
                    have_template = true;
                }
            } else if (have_template) {
                // A desk's definition replaces the one it had.
                drop_desk(s_, m.desk);
                fields row = tmpl;
                for (auto& [name, v] : row)
                    if (name == l1("code"))
                        v = m.desk;
                append_row(codes, row);
                // Each copied desk gets a German and an English description: desk "004" becomes
                // "Kasse 004" and "POS 004".
                for (const auto& [lang, word] : {std::pair{l1("D "), l1("Kasse ")}, std::pair{l1("E "), l1("POS ")}})
                    append_row(texts, {{l1("pool"), QString()}, {l1("form"), QString()}, {l1("field"), l1("posd")},
                                       {l1("code"), m.desk}, {l1("language"), lang}, {l1("descript"), word + m.desk}});
            }
        } else if (codes.seek_fields({QString(), QString(), l1("posd"), l1("015")}, db::seek_mode::exact)) {
            // Puts the desks read so far into characters 4-36 of the control text of desk 015 and
            // keeps what stands before and after. Desks 001, 002 and 004 give "001002004" and 24
            // blanks. The 33 characters hold eleven desks, further ones are cut off, and a desk
            // that follows 015 in the file is not in the list.
            const QString control = codes.text(l1("control"));
            codes.replace(l1("control"), control.left(3) + cash_points.leftJustified(33, u' ').left(33) + control.mid(36));
        }
        // Either way c_number must stand on the desk's row afterwards, found or just appended,
        // because the replaces below go to the current row.
        if (!n_.number(ds::desk_row(m.desk)))
            append_row(num, {{l1("pool"), QString()}, {l1("form"), QString()}, {l1("field"), ds::desk_row(m.desk)}});
        // The counter is dated yesterday: a run on 10 March 2005 writes "2005030901". closepos
        // later rewrites the characters after the date.
        num.replace(l1("anumber"), ymd(os::clock::now().date().addDays(-1)) + l1("01"));
        num.replace(l1("nnumber"), 0);
        num.replace(l1("user"), sys_user());
        num.replace(l1("wdate"), os::clock::now_value());
        num.replace(l1("cdate"), xbase::datetime());
        num.save(true);
        posting p;
        p.kind = posting::family::count;
        p.desk = m.desk;
        p.reference = posting_reference::same(l1("Geldzählung Kasse ") + m.desk);
        // The head carries the same amount as the single line below, which has quantity 1 and the
        // whole count as its price.
        p.head = {{l1("transact"), l1("20")}, {l1("amount"), money(m.cents)}, {l1("eamount"), money(m.cents)}};
        p.lines = {{{l1("jtype"), l1("C")},
                    {l1("article"), conv_user()},
                    {l1("artd1"), conv_text()},
                    {l1("jquantity"), 1},
                    {l1("amount"), money(m.cents)},
                    {l1("pricea"), money(m.cents)}}};
        // A failed posting ends the step, and its desk does not enter the list for closepos.
        if (!writer_->write(p)) {
            fileerror = true;
            return;
        }
        apos << m.desk;
    }
}

// Writes one count posting per run of records of the same desk, with a line for each article. It
// has to follow readcash, which creates missing counter rows for the desks it reads.
void cash_takeover::readarticles()
{
    posting_writer::flush_at_end stored(writer_.get());
    QByteArray bytes;
    if (!read_file(l1("exart.txt"), l1("Artikelzählung"), &bytes))
        return;
    const auto file = read_article_counts(bytes);
    const bool renamed = v_ == variant::one;
    // `end` runs to the first record of another desk. For desks 001, 001, 002 the first posting
    // takes records 0 and 1, and the next begins at 2. A desk that turns up again further down
    // gets a second posting.
    for (size_t i = 0; i < file.rows.size();) {
        const QString desk = file.rows[i].desk;
        size_t end = i;
        while (end < file.rows.size() && file.rows[end].desk == desk)
            ++end;
        // A desk without a counter is reported and left out, and the reading goes on with the next
        // desk.
        if (!n_.number(ds::desk_row(desk))) {
            errors_->line(l1("Info: Kasse ") + desk + l1(" ohne Zähler ") + ds::desk_row(desk) +
                          l1(", Artikelzählung nicht übernommen"));
        } else {
            posting p;
            p.kind = posting::family::count;
            p.desk = desk;
            p.reference = posting_reference::same(l1("Artikelzählung Kasse ") + desk);
            // Just quantities are taken over here, so that all amounts are zero and the money from
            // readcash is not counted twice.
            p.head = {{l1("transact"), l1("21")}, {l1("amount"), money(0)}, {l1("eamount"), money(0)}};
            for (size_t k = i; k < end; ++k)
                p.lines.push_back({{l1("jtype"), l1("C")},
                                   {l1("article"), mapped_article(file.rows[k].article, renamed)},
                                   {l1("jquantity"), file.rows[k].quantity},
                                   {l1("amount"), money(0)},
                                   {l1("pricea"), money(0)},
                                   {l1("artd1"), conv_text()}});
            if (!writer_->write(p)) {
                fileerror = true;
                return;
            }
        }
        i = end;
    }
}

// Reads the accounts that prepare_house stored. If the row is missing or a value is no text, its
// field is still there but empty, so that the callers can look up all four names.
fields cash_takeover::house_fields()
{
    const auto r = engines::common::first_row(s_, l1("SELECT account_p, account_c, account_ca, org FROM s_firm WHERE org = ? AND firm = ?"),
                                      {house_.org(), house_.firm()});
    fields f;
    // The order must match the columns of the SELECT, because the values are assigned by position.
    const char* names[] = {"account_p", "account_c", "account_ca", "org"};
    for (int i = 0; i < 4; ++i)
        f.emplace_back(l1(names[i]), r && (*r)[i].is_text() ? (*r)[i].text() : QString());
    return f;
}

// Mode "V" reads prepayments against account_p; another mode reads receivables against account_c.
// Each record becomes a posting between that account and the bank, and is then noted in its
// reservation. False means that the file could not be read or a posting not written.
bool cash_takeover::readdeposit(QChar mode, const inputs& in)
{
    posting_writer::flush_at_end stored(writer_.get());
    const bool prepay = mode == u'V';
    QByteArray bytes;
    if (!read_file(prepay ? l1("exvzlg.txt") : l1("exford.txt"), l1("VZLG/Ford."), &bytes))
        return false;
    const auto file = read_deposits(bytes);
    for (const QString& e : file.errors)
        errors_->line(e);
    const fields house = house_fields();
    const QString account = field_of(house, prepay ? l1("account_p") : l1("account_c")).text();
    const QString currency = writer_->currency();
    db::cursor& res = s_.is_open(l1("cash_reser")) ? s_.at(l1("cash_reser")) : s_.open(l1("s_reser"), l1("cash_reser"), db::buffering::none);
    // prepare_reservations may have left this shared cursor on "lkey"; the seeks below go by org,
    // firm and reservation number and need "reg".
    res.set_order(l1("reg"));
    for (const deposit_line& d : file.rows) {
        const xbase::decimal amount = money(d.cents);
        posting p;
        p.desk = accounting_desk();
        p.reference = posting_reference::same(l1("Reservierungsnr.: ") + d.reg);
        // A deposit of 100.00 appears as -100.00 in jpamount1 and 100.00 in jpamount2, matching
        // the two lines below, which add up to zero.
        p.head = {{l1("transact"), l1("35")},
                  {l1("atransact"), prepay ? l1("20") : l1("15")},
                  {l1("jmatch"), prepay ? l1("VZLG") : l1("FORD")},
                  {l1("jptype2"), prepay ? l1("VORAUS") : l1("KREDIT")},
                  {l1("jpamount1"), -amount},
                  {l1("jpamount2"), amount},
                  {l1("reg"), d.reg}};
        for (const char* t : {"jtax1", "jtax2", "jtax3", "jtax4"})
            p.head.emplace_back(l1(t), xbase::decimal::from_raw(9999, 2));
        const bool found = res.seek_fields({house_.org(), house_.firm(), d.reg}, db::seek_mode::exact);
        long long jnumber = 0;
        // A deposit without a reservation is reported but still posted, just without ident, guest,
        // bill number and address, so that the bank total stays complete.
        if (!found) {
            errors_->line(l1("Info: Reservierung für VZLG/Ford. nicht gefunden: ") + d.reg + u' ' + mode);
        } else {
            // prepare_reservations set the number to 0, so the first deposit is bill 1. A
            // reservation that occurs in both files gets bill 2 from the second one.
            jnumber = res.number(l1("jnumber")).to_int() + 1;
            const QString guest = res.text(l1("guest_i"));
            p.head.emplace_back(l1("ident"), res.text(l1("ident")));
            p.head.emplace_back(l1("jnumber"), jnumber);
            p.head.emplace_back(l1("guest"), guest);
            const auto g = engines::common::first_row(
                s_, l1("SELECT name1, name2, name3, street, zip_city, country FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"),
                {house_.org(), house_.firm(), guest});
            // Empty parts of the address are left out, so the block has no blank lines; a guest
            // that is not found gives an empty block.
            QStringList block;
            if (g)
                for (const xbase::value& v : *g)
                    if (v.is_text() && !v.text().trimmed().isEmpty())
                        block << v.text().trimmed();
            p.head.emplace_back(l1("jaddress2"), xbase::value::memo(block.join(l1("\r\n"))));
        }
        const fields common = {{l1("jtype"), l1("P")}, {l1("article"), QString()}, {l1("jbuilder"), l1("1")}};
        // The two lines mirror each other: the account of one is the contra account of the other,
        // and the amounts have opposite signs. The later steps build their pairs the same way.
        p.lines = {common, common};
        p.lines[0].insert(p.lines[0].end(), {{l1("artd1"), l1("Bank")}, {l1("account_j"), in.bank}, {l1("account_c"), account},
                                             {l1("amount"), -amount}, {l1("eamount"), -amount}});
        p.lines[1].insert(p.lines[1].end(), {{l1("artd1"), prepay ? l1("Vorauszahlung") : l1("Forderung")},
                                             {l1("account_j"), account}, {l1("account_c"), in.bank},
                                             {l1("amount"), amount}, {l1("eamount"), amount}});
        if (!writer_->write(p))
            return false;
        // Keeps pace with the bank line just written, which carries the negative amount. readsaldo
        // subtracts this total from the old bank balance, so that carry-forward and postings
        // together give that balance.
        a_bank -= d.cents;
        // The reservation is sought again because the writing of the posting came in between and
        // the replaces go to the cursor's current row.
        if (found) {
            // The posting is filed as the reservation's next bill; its amount replaces what
            // the reservation held.
            res.seek_fields({house_.org(), house_.firm(), d.reg}, db::seek_mode::exact);
            res.replace(l1("jnumber"), jnumber);
            // A prepayment is stored with a negative sign and a receivable with a positive one,
            // each with the writer's currency beside it. If a reservation occurs twice in one
            // file, the later amount stands.
            if (prepay) {
                res.replace(l1("pinad"), -amount);
                res.replace(l1("pinadc"), currency);
            } else {
                res.replace(l1("creditopen"), amount);
                res.replace(l1("creditc"), currency);
            }
        }
    }
    return true;
}

// Posts each transfer between the cash account and the transfer account and corrects a_cash for
// it, so that readsaldo carries forward the cash as it was before the transfers.
bool cash_takeover::readtrans(const inputs& in)
{
    posting_writer::flush_at_end stored(writer_.get());
    QByteArray bytes;
    if (!read_file(l1("extrans.txt"), l1("Transfers"), &bytes))
        return false;
    const auto file = read_transfers(bytes);
    for (const QString& e : file.errors)
        errors_->line(e);
    const QString cash = field_of(house_fields(), l1("account_ca")).text();
    for (const text_amount& t : file.rows) {
        const xbase::decimal amount = money(t.cents);
        // The sign chooses just the texts and the atransact code; the amounts below carry it
        // themselves. For -50.00 the posting is an "Abgang" with -50.00 on cash and 50.00 on the
        // transfer account. A zero amount counts as "Zugang".
        const bool out = t.cents < 0;
        posting p;
        p.desk = accounting_desk();
        p.reference = transfer_reference(t.text);
        // This is the one step in these readings that sets the mark.
        p.open_transfer = true;
        p.head = {{l1("transact"), l1("35")},
                  {l1("atransact"), out ? l1("25") : l1("35")},
                  {l1("jmatch"), out ? l1("Abgang Tr") : l1("Zugang Tr")},
                  {l1("jaddress2"), xbase::value::memo(out ? l1("Abgang") : l1("Zugang"))},
                  {l1("jpamount1"), amount},
                  {l1("jpamount2"), -amount}};
        const fields common = {{l1("jtype"), l1("P")}, {l1("article"), QString()}, {l1("jbuilder"), l1("1")}, {l1("jbtext"), t.text}};
        p.lines = {common, common};
        p.lines[0].insert(p.lines[0].end(), {{l1("artd1"), l1("Kasse")}, {l1("account_j"), cash}, {l1("account_c"), in.transfer},
                                             {l1("amount"), amount}, {l1("eamount"), amount}});
        p.lines[1].insert(p.lines[1].end(), {{l1("artd1"), l1("Transfer Kasse/Bank")}, {l1("account_j"), in.transfer},
                                             {l1("account_c"), cash}, {l1("amount"), -amount}, {l1("eamount"), -amount}});
        if (!writer_->write(p))
            return false;
        // With 300.00 counted and a transfer of 50.00, a_cash falls to 250.00. The carry-forward
        // of 250.00 and the cash line of 50.00 then give the counted 300.00 again.
        a_cash -= t.cents;
    }
    return true;
}

// Posts the supplier records between the bank and the liabilities account in.account_l, each with
// its new supplier number, and adds them to a_bank for readsaldo.
bool cash_takeover::readlief(const inputs& in)
{
    posting_writer::flush_at_end stored(writer_.get());
    QByteArray bytes;
    if (!read_file(l1("exlief.txt"), l1("Lieferantenbuchungen"), &bytes))
        return false;
    const auto file = read_supplier_postings(bytes);
    for (const QString& e : file.errors)
        errors_->line(e);
    // Taken once before the loop, so that the postings of one run bear the same date even when it
    // passes midnight.
    const xbase::date today = os::clock::today();
    for (const text_amount& t : file.rows) {
        const xbase::decimal amount = money(t.cents);
        posting p;
        p.desk = accounting_desk();
        p.reference = transfer_reference(t.text);
        p.head = {{l1("transact"), l1("35")},
                  {l1("atransact"), l1("05")},
                  {l1("jaddress2"), xbase::value::memo(l1("Lieferanten"))},
                  {l1("jmatch"), l1("Lieferant")},
                  {l1("suppli"), t.suppli},
                  {l1("jpamount1"), -amount},
                  {l1("jpamount2"), amount}};
        const fields common = {{l1("jtype"), l1("P")}, {l1("article"), QString()}, {l1("jbuilder"), l1("1")},
                               {l1("jbtext"), t.text}, {l1("jben_date"), today}};
        p.lines = {common, common};
        // The bank line has nothing open, while the liabilities line below stays open in full: for
        // 80.00 its eopen is -80.00, the same as its amount.
        p.lines[0].insert(p.lines[0].end(), {{l1("artd1"), l1("Bank")}, {l1("account_j"), in.bank}, {l1("account_c"), in.account_l},
                                             {l1("amount"), amount}, {l1("eamount"), amount}, {l1("eopen"), money(0)}});
        p.lines[1].insert(p.lines[1].end(), {{l1("artd1"), l1("Verbindlichkeiten")}, {l1("account_j"), in.account_l},
                                             {l1("account_c"), in.bank}, {l1("amount"), -amount}, {l1("eamount"), -amount},
                                             {l1("eopen"), -amount}});
        if (!writer_->write(p))
            return false;
        // The bank line is positive here, so the total goes up, whereas readdeposit lowers it.
        a_bank += t.cents;
    }
    return true;
}

// Finds the account that an account code forwards to. A code equal to the account wins; otherwise
// the first code in sorted order that begins with it is taken. `found` tells whether a code was
// met, not whether its forward account is filled.
QString cash_takeover::forward_account(const QString& account, bool* found)
{
    *found = false;
    // A blank account would be a prefix of every code, so it ends here as not found.
    if (account.trimmed().isEmpty())
        return {};
    QString exact, prefixed;
    bool have_prefixed = false;
    s_.read_rows(l1("SELECT code, control FROM c_code WHERE pool = ? AND form = ? AND field = ? ORDER BY code"),
                 {blank_pool(), blank_form(), l1("account   ")}, [&](const std::vector<xbase::value>& v) {
                     const QString code = v[0].is_text() ? v[0].text() : QString();
                     const QString control = v[1].is_text() ? v[1].text() : QString();
                     // The forward account stands in characters 36-43 of the control text; a
                     // shorter text is padded to eight blanks.
                     const QString fwd = control.mid(35, 8).leftJustified(8, u' ');
                     // An equal code ends the reading at once. For "120" with the codes "1201" and
                     // "1205" the forward of "1201" is returned; if "120" itself exists, its own
                     // is.
                     if (code.trimmed() == account.trimmed()) {
                         exact = fwd;
                         *found = true;
                         return false;
                     }
                     if (!have_prefixed && code.startsWith(account)) {
                         prefixed = fwd;
                         have_prefixed = true;
                     }
                     return true;
                 });
    // An exact match takes precedence even if a longer code was remembered before it.
    if (*found)
        return exact;
    *found = have_prefixed;
    return prefixed;
}

// Posts a balance as carry-forward: the amount on the account and its opposite on 99999, so that
// the posting adds up to zero.
bool cash_takeover::post_saldo(long long cents, const QString& account)
{
    // Nothing to post counts as success, so that readsaldo goes on to the next account. This also
    // covers a code whose forward account is blank.
    if (account.trimmed().isEmpty() || cents == 0)
        return true;
    const xbase::decimal amount = money(cents);
    posting p;
    p.desk = accounting_desk();
    p.reference = {l1("Transfer "), l1("Transfer  "), l1("Transfer: "), {}};
    p.head = {{l1("transact"), l1("35")},
              {l1("atransact"), l1("80")},
              {l1("jaddress2"), xbase::value::memo(l1("Vortrag"))},
              {l1("jmatch"), l1("Vortrag")},
              {l1("jpamount1"), amount},
              {l1("jpamount2"), -amount}};
    const fields common = {{l1("jtype"), l1("P")}, {l1("article"), QString()}, {l1("jbuilder"), l1("1")}, {l1("jbtext"), l1("Vortrag")}};
    p.lines = {common, common};
    p.lines[0].insert(p.lines[0].end(), {{l1("artd1"), l1("Vortrag")}, {l1("account_j"), account}, {l1("account_c"), l1("99999")},
                                         {l1("amount"), amount}, {l1("eamount"), amount}});
    p.lines[1].insert(p.lines[1].end(), {{l1("artd1"), l1("Ausbuchung Vortrag")}, {l1("account_j"), l1("99999")},
                                         {l1("account_c"), account}, {l1("amount"), -amount}, {l1("eamount"), -amount}});
    return writer_->write(p);
}

// Posts the opening balances of cash, bank, cards and, in one org, account 22300. It must come
// after the other reading steps, since a_cash and a_bank are complete only then.
bool cash_takeover::readsaldo(const inputs& in)
{
    posting_writer::flush_at_end stored(writer_.get());
    const fields house = house_fields();
    bool found = false;
    const QString cash = forward_account(field_of(house, l1("account_ca")).text(), &found);
    if (!found) {
        errors_->line(l1("Kassenkonto fehlt im Kontenstamm!"));
        return false;
    }
    // The cash balance comes from the count and the transfers, not from exsaldo.txt, and is
    // therefore posted before that file is read.
    if (!post_saldo(a_cash, cash))
        return false;
    QByteArray bytes;
    if (!read_file(l1("exsaldo.txt"), l1("Saldo"), &bytes))
        return false;
    const auto file = read_balances(bytes);
    for (const QString& e : file.errors)
        errors_->line(e);
    // The accounts read from the file have lost their trailing blanks, so the entered ones must
    // lose theirs before they are compared. Leading blanks count on both sides.
    auto rtrim = [](QString t) {
        while (t.endsWith(u' '))
            t.chop(1);
        return t;
    };
    // bank, cards 1-5, 22300
    std::array<long long, 7> sums{};
    for (const balance_line& b : file.rows) {
        int at = -1;
        // A balance goes into the first group that fits: bank, then the cards in order, then
        // 22300. Both old numbers of the bank feed the same sum, and an account that fits nowhere
        // is left out.
        if (b.account == rtrim(in.bankalt) || b.account == rtrim(in.bankalt2))
            at = 0;
        // The loop stops at the first card that fits, since `at` is then no longer negative. An
        // account equal to the third card's second old number (k = 2) goes to sums[3].
        for (int k = 0; at < 0 && k < 5; ++k)
            if (b.account == rtrim(in.kartealt[k]) || b.account == rtrim(in.kartealt2[k]))
                at = 1 + k;
        if (at < 0 && (b.account.startsWith(l1("22300")) || b.account.startsWith(l1("22301"))))
            at = 6;
        if (at >= 0)
            sums[at] += b.cents;
    }
    const QString bank = forward_account(in.bank, &found);
    if (!found) {
        errors_->line(l1("Bankkonto fehlt im Kontenstamm!"));
        return false;
    }
    // With an old balance of 500.00 and deposits of 100.00, a_bank is -100.00 and 600.00 is
    // carried forward. The deposit lines of -100.00 bring the bank back to 500.00.
    if (!post_saldo(sums[0] - a_bank, bank))
        return false;
    for (int k = 0; k < 5; ++k) {
        // An unused card is skipped before its account is looked up, since a blank account would
        // count as missing and end the step.
        if (in.karte[k].trimmed().isEmpty())
            continue;
        const QString card = forward_account(in.karte[k], &found);
        if (!found) {
            errors_->line(l1("Kartenkonto fehlt im Kontenstamm!"));
            return false;
        }
        if (!post_saldo(sums[1 + k], card))
            return false;
    }
    // The 22300 sum is gathered in every house but posted just for org 281, so that the account
    // need not exist elsewhere.
    if (field_of(house, l1("org")).text() == l1("281")) {
        const QString acc = forward_account(l1("22300   "), &found);
        if (!found) {
            errors_->line(l1("Konto 22300 Ford. aus Abr. fehlt im Kontenstamm!"));
            return false;
        }
        if (!post_saldo(sums[6], acc))
            return false;
    }
    return true;
}

}  // namespace engines::takeover::cash
