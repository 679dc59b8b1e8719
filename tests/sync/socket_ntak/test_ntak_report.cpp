// The NTAK report of a small house against the service's fake over TLS: the six documents
// byte for byte (element order, CDATA, the guest digest, beds, payments shared over room
// parts and beds, revenue tied to the last room booking, the cash desk's summed payments),
// the bearer token opened from its sealed entry and never shown; a refused document keeps
// the time stamp while the others are still sent; the next report sends only what changed
// (a reservation by cdate, one never edited by wdate) and the cash desk from the day of the
// last report; a service that cannot be reached. On the files and on the server.
#include <QtTest>

#include "engines/prices/channel_connections.h"
#include "fake_ntak.h"
#include "platform/os/clock.h"
#include "fixtures/recording_run.h"
#include "engines/sync/ntak_report.h"
#include "throwaway_ca.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

// s(), v() and at() turn literals into the texts, field values and time stamps the fixture takes;
// el(), cd() and doc() put the expected XML together from them by hand, so the comparison does not
// lean on the code under test.
QString s(const char* t) { return QString::fromUtf8(t); }
xbase::value v(const char* t) { return xbase::value(s(t)); }
xbase::datetime at(int y, int m, int d, int h = 0, int mi = 0) { return xbase::datetime::from_parts(ymd(y, m, d), h, mi); }

// Both texts go into one arg() call, which replaces in a single pass, so a percent sign in the
// text is not taken for a placeholder. Nothing is escaped: the text must already be valid XML
// content.
QString el(const char* name, const QString& text) { return s("<%1>%2</%1>").arg(s(name), text); }
QString cd(const char* name, const QString& text) { return s("<%1><![CDATA[%2]]></%1>").arg(s(name), text); }
QString doc(const char* root, const QString& inner)
{
    // The newline after the closing root tag is part of the compared bytes.
    return s("<?xml version=\"1.0\" encoding=\"UTF-8\"?><%1>%2</%1>\n").arg(s(root), inner);
}

// A house with three reported rooms, two reservations (one with two beds and two
// travellers, one whole room), a booked bill over two room parts and an open one, and a
// cash-desk sale with two payments of the same article.
struct ntak_house {
    house_fixture fx;
    int port;

    explicit ntak_house(int service_port) : port(service_port)
    {
        fx.house({{s("descript"), v("Duna Hostel")}});
        // One January stamp for the rooms and reservations: the first report has no earlier one to
        // compare with and sends them, while for the report after 20 May they count as unchanged.
        const xbase::datetime made = at(2027, 1, 2, 9);
        const auto room = [&](const char* no, int beds, int spare, const char* building, const char* rtype, xbase::date dto) {
            fx.insert(s("s_room"), {{s("room"), v(no)}, {s("bed"), xbase::decimal(beds)}, {s("sparebed"), xbase::decimal(spare)},
                                    {s("building"), v(building)}, {s("rtype"), v(rtype)}, {s("dto"), dto}, {s("wdate"), made}});
        };
        room("101", 2, 1, "A", "1", {});
        room("2 A", 1, 0, "", "2", {});
        // The report runs on 20 May, so this room ended too long ago to be reported, while R20
        // below is still in the expected document. ZERO has no beds and is missing there as well.
        room("OLD", 1, 0, "", "1", ymd(2027, 4, 10));   // ended 40 days ago
        room("R20", 1, 0, "", "1", ymd(2027, 4, 30));   // ended 20 days ago
        room("ZERO", 0, 0, "", "1", {});
        fx.code(s("building"), s("A"), {}, s("Main house"));
        fx.code(s("rtype"), s("1"), {}, s("Twin"));
        QString problem;
        // The token is stored only in sealed form, under the name made of the code table and the
        // code it is inserted with below; the report has to open it to send "Bearer tok-123".
        const auto sealed = engines::prices::channel_credentials::seal_entry(fx.root(), s("hungary;auth"), "tok-123", problem);
        QVERIFY(sealed);
        // The configuration the report reads. "U77,HX01 main" yields the unit id U77 and the unit
        // code HX01; rt1 maps room type 1, and type 2, which has no entry, comes out as EGYEB;
        // n1HUN maps the guest's HUN to HU. The expressions pay1, income1 and incomeha1 give the
        // categories of payments, of revenue and of the cash desk's revenue.
        for (const auto& [code, control] : std::vector<std::pair<const char*, QString>>{
                 {"unit", s("U77,HX01 main")},
                 {"auth", *sealed},
                 {"rt1", s("SZALLODA")},
                 {"n1HUN", s("HU Hungary")},
                 {"status1", s("IIF(regcode = '01', 'CONF', ")},
                 {"status2", s("'OTHER')")},
                 {"pay1", s("'KP'")},
                 {"income1", s("ALLTRIM(article)")},
                 {"incomeha1", s("'SHOP'")}})
            fx.code(s("hungary"), s(code), control);
        const QString g7 = house_fixture::guest_no(7);
        fx.guest(g7, s("IND"), {{s("lastname"), v("Kovacs")}, {s("firstname"), v("Anna")}, {s("zip"), v("1011")},
                                {s("nation1"), v("HUN")}, {s("nation2"), v("HU")}});
        // Never edited, so it has a wdate but no cdate; R2 gets both. With regcode 01 it is sent
        // as CONF, R2 with 02 as OTHER.
        fx.reservation(s("R1"), s("15"), g7, {{s("regcode"), v("01")}, {s("count"), xbase::decimal(1)}, {s("wdate"), made}});
        fx.reservation(s("R2"), s("16"), g7, {{s("regcode"), v("02")}, {s("count"), xbase::decimal(1)}, {s("wdate"), made},
                                              {s("cdate"), at(2027, 1, 3, 9)}});
        fx.path(s("R1"), 1, ymd(2027, 5, 10), 2, 2);
        fx.path(s("R2"), 1, ymd(2027, 5, 11), 1, 1);
        // The info "12" comes out as the beds 101-1 and 101-2, one reservation element each; R2,
        // booked without it, goes as the whole room 2_A.
        fx.booking(s("R1"), 1, s("101"), {{s("info"), v("12")}});
        fx.booking(s("R2"), 1, s("2 A"));
        // The last name carries a trailing blank on purpose: the expected digest is taken over
        // "KovacsAnna1990-05-10", so the report must trim before hashing.
        fx.insert(s("s_reser_pa"), {{s("ident"), house_fixture::ident(s("R1"))}, {s("no"), xbase::decimal(1)},
                                    {s("lastname"), v("Kovacs ")}, {s("firstname"), v("Anna")}, {s("birth"), ymd(1990, 5, 10)},
                                    {s("gender"), v("2")}, {s("nation1"), v("HU")}, {s("nation2"), v("HU")},
                                    {s("zip"), v("1011")}, {s("room"), v("101")}});
        // The sparse traveller: without a birth date both dob and guestId are sent empty, DEU has
        // no mapping entry and stays as it is, and puser01 replaces the default KOTELES.
        fx.insert(s("s_reser_pa"), {{s("ident"), house_fixture::ident(s("R1"))}, {s("no"), xbase::decimal(2)},
                                    {s("lastname"), v("Nagy")}, {s("firstname"), v("Bela")}, {s("gender"), v("1")},
                                    {s("nation1"), v("DEU")}, {s("nation2"), v("DE")}, {s("puser01"), v("EXEMPT")}});
        // Writes one journal line. An empty jtype marks revenue and "P" a payment; amounts and
        // numbers come as text so that they reach the decimal fields exactly. The invoice number
        // ends up in the ids of the documents, as in 001/5001.
        const auto line = [&](const char* ident, int jnumber, const char* jtype, const char* article, const char* artd1,
                              const char* room_no, const char* eamount, const char* jtax, xbase::date day, const char* jinvno,
                              const char* journalpno) {
            fx.journal_line(s(ident), jnumber, s(article), day, 1, dec(eamount), s("1"), dec(jtax),
                            {{s("jtype"), v(jtype)}, {s("artd1"), v(artd1)}, {s("room"), v(room_no)},
                             {s("position"), xbase::decimal(1)}, {s("eamount"), dec(eamount)}, {s("amount"), dec(eamount)},
                             {s("ecurrency"), v("HUF")}, {s("jposno"), v("001")}, {s("jinvno"), dec(jinvno)},
                             {s("jinv_date"), day}, {s("journal"), v("01")}, {s("journalpno"), dec(journalpno)}});
        };
        fx.journal_head(s("R1"), 1, {{s("jstate"), v("B")}, {s("transact"), v("01")}});
        // Revenue of 60 and 40 against one payment of 100. The city tax names room 999, which R1
        // does not hold, so it must fall back to a room booking of R1.
        line("R1", 1, " ", "ROOM", "Room", "101", "60", "27", ymd(2027, 5, 12), "5001", "10");
        line("R1", 1, " ", "CITY", "City tax", "999", "40", "0", ymd(2027, 5, 12), "5001", "10");
        line("R1", 1, "P", "CASH", "Cash", "", "100", "0", ymd(2027, 5, 12), "5001", "10");
        fx.journal_head(s("R1"), 2);   // open: left out
        line("R1", 2, " ", "BAR", "Bar", "101", "9", "27", ymd(2027, 5, 12), "0", "0");
        // A bill without a reservation is a sale at the cash desk; its elements are sent with
        // resId 0.
        fx.journal_head(QString(), 1, {{s("jstate"), v("B")}, {s("transact"), v("10")}, {s("jinv_date"), ymd(2027, 5, 20)}});
        line("", 1, " ", "COLA", "Cola", "", "3", "27", ymd(2027, 5, 20), "9001", "77");
        // Two payments of the same article, 2 and 1, which the report sends as one credit of 3.00.
        line("", 1, "P", "CASH", "Cash", "", "2", "0", ymd(2027, 5, 20), "9001", "77");
        line("", 1, "P", "CASH", "Cash", "", "1", "0", ymd(2027, 5, 20), "9001", "77");
        // The connection the runs stand on as NT1: in_path is the prefix of each resource, so the
        // rooms go to /ntak/v1/rooms.
        fx.insert(s("s_internet"), {{s("id"), v("NT1")}, {s("is_enabled"), true}, {s("in_stype"), v("N")},
                                    {s("in_server"), s("127.0.0.1:%1").arg(port)}, {s("in_path"), v("/ntak/v1")}});
    }

    // pkey of the line of `article` (the largest when it has several)
    QString pkey(const char* ident, const char* article)
    {
        long long k = 0;
        fx.session().read_rows(s("SELECT pkey FROM s_journal WHERE ident = ? AND article = ?"),
                               {xbase::value(house_fixture::ident(s(ident))), xbase::value(xbase::padr(s(article), 8))},
                               [&](const std::vector<xbase::value>& r) {
                                   k = std::max(k, r[0].number().to_int());
                                   return true;
                               });
        return QString::number(k);
    }
};

// The elements expected for one room: first the room itself, then one per bed, spare beds
// included. Room 101 with 2 beds and 1 spare gives four elements, the beds being 101-1 to 101-3.
// The bed counts and category are repeated on each of them.
QString room_elements(const char* room, const char* name, int beds, int spare, const char* building, const char* building_name,
                      const char* cat, const char* cat_name, const char* ntak)
{
    QString out;
    for (int i = 0; i <= beds + spare; ++i) {
        out += s("<room>") + cd("unitId", s("U77")) + el("type", i ? s("bed") : s("room"));
        if (i)
            out += el("bedId", s(room) + u'-' + QString::number(i)) + el("bedName", QString::number(i));
        out += el("roomId", s(room)) + el("roomName", s(name)) + cd("unitCode", s("HX01")) + cd("unitName", s("Duna Hostel")) +
               el("buildingId", s(building)) + el("buildingName", s(building_name)) + el("catId", s(cat)) +
               el("catName", s(cat_name)) + el("catNtak", s(ntak)) + el("catSbeds", QString::number(beds)) + el("catDbeds", s("0")) +
               el("roomEbeds", QString::number(spare)) + s("</room>");
    }
    return out;
}

// The guest who booked both reservations, number 7; the country is the mapped HU, not the stored
// HUN. It differs from the travellers, who are listed under guests.
QString customer()
{
    return s("<customer>") + el("countryOfRes", s("HU")) + el("custId", s("7")) + el("firstName", s("Anna")) +
           el("lastName", s("Kovacs")) + el("zip", s("1011")) + s("</customer>");
}

// One reservation element for a bed, or for the whole room when bed is empty. The fixed "-1-" is
// the position, as the fixture books position 1 only: R1 with room 101 and bed 2 gives the resId
// R1-1-101-2 and the resNr 15-1-101-2. Without travellers guests is empty and no guests element is
// expected at all.
QString stay(const char* ident, const char* reg, const char* room, const char* bed, const char* status, const char* in,
             const char* out, const QString& guests)
{
    const QString tail = s("-1-") + s(room) + (*bed ? s("-") + s(bed) : QString());
    QString x = s("<reservation>");
    for (const char* c : {"channelId", "channelNTAK", "channelName"})
        x += el(c, s("OTA"));
    x += el("checkin", s(in)) + el("checkout", s(out)) + el("resId", s(ident) + tail) + el("resNr", s(reg) + tail);
    x += *bed ? el("bedId", s(room) + u'-' + s(bed)) : el("roomId", s(room));
    x += el("status", s(status)) + customer() + guests + s("</reservation>");
    return x;
}

// One credit (a payment) or debit (revenue). The two name article, category and id differently,
// and only a debit carries the VAT rate, so vat is ignored for credits. res is the resId of a
// stay() element, which ties the money to the reservation, or "0" for the cash desk.
QString money(bool credit, const char* amount, const char* day, const char* article, const char* name, const char* category,
              const char* vat, const QString& id, const QString& res)
{
    QString x = s(credit ? "<credit>" : "<debit>") + el("amount", s(amount)) + el("consTime", s(day) + s(" 00:00:00")) +
                el("currency", s("HUF"));
    if (credit)
        x += el("ptId", s(article)) + el("ptName", s(name)) + el("ptNtak", s(category)) + el("paymentId", id);
    else
        x += el("productId", s(article)) + el("productName", s(name)) + el("productNtak", s(category)) + el("productVat", s(vat)) +
             el("debitId", id);
    return x + el("resId", res) + s(credit ? "</credit>" : "</debit>");
}

// Reduces the requests to their paths, so that one comparison checks both which documents were
// sent and in what order.
QStringList paths(const std::vector<fake_ntak::request>& rs)
{
    QStringList out;
    for (const auto& r : rs)
        out << QString::fromLatin1(r.path());
    return out;
}

}  // namespace

class test_ntak_report : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void report_byte_for_byte();
    void unreachable();
    void money_and_texts();
    void expressions_name_the_grouped_line();

private:
    // Shared by the slots, so the certificates are made once; each slot builds a house of its own
    // and depends on no other.
    throwaway_ca ca_;
};

void test_ntak_report::initTestCase()
{
    // A failure here makes Qt Test skip the remaining slots.
    QVERIFY(ca_.made);
    ca_.trust();
}

void test_ntak_report::report_byte_for_byte()
{
    fake_ntak service(ca_.server, ca_.server_key);
    // The fake has to exist first, because the house stores its port in the connection.
    ntak_house h(service.port());
    os::fixed_clock now(QDateTime(QDate(2027, 5, 20), QTime(12, 0)));
    fixtures::recording_run run(h.fx, s("ntak"));
    run.stand_on(s("NT1"));

    // the revenue is refused: everything else is still sent, the time stamp stays
    service.answer("/ntak/v1/debits", 500);
    // The result is 0 even with refused documents; failures show only in the errors, the status
    // lines and the time stamp.
    QCOMPARE(engines::sync::internet_one_download_ntak(run), 0);
    // Two errors, because the revenue of the bills and that of the cash desk both go to the
    // refused path. Each refusal also adds two status lines, the service's answer and the HTTP
    // status.
    QCOMPARE(run.error_lines(), (QStringList{s("0/602: 500"), s("0/602: 500")}));
    QCOMPARE(run.status_lines, (QStringList{s("NTAK rooms uploaded: ok"), s("NTAK reservations uploaded: ok"),
                                     s("NTAK credits uploaded: ok"), s("Debits: refused: bad document"),
                                     s("NTAK debits uploaded: error http status: 500"), s("NTAK house account credits uploaded: ok"),
                                     s("Debits House Account resId=0: refused: bad document"),
                                     s("NTAK house account debits uploaded: error http status: 500")}));
    QVERIFY(run.stored_connection().stamp(s("lastpdate")).empty());

    service.answer("/ntak/v1/debits", 200);
    // Clears the first run's requests, so that the indexes into sent below count the second run
    // alone. As no time stamp was stored, that run sends all six documents again.
    service.forget();
    run.errors.clear();
    QCOMPARE(engines::sync::internet_one_download_ntak(run), 0);
    QCOMPARE(run.error_lines(), QStringList());
    QCOMPARE(run.stored_connection().stamp(s("lastpdate")), at(2027, 5, 20, 12));
    const auto sent = service.requests();
    // Also guards the indexing below: a failed comparison leaves the slot before sent[5] is
    // touched.
    QCOMPARE(paths(sent), (QStringList{s("/ntak/v1/rooms"), s("/ntak/v1/reservations"), s("/ntak/v1/credits"),
                                       s("/ntak/v1/debits"), s("/ntak/v1/credits"), s("/ntak/v1/debits")}));
    for (const auto& r : sent) {
        QCOMPARE(r.header("authorization"), QByteArray("Bearer tok-123"));
        QCOMPARE(r.header("content-type"), QByteArray("application/xml; charset=utf-8"));
    }
    // The token reached the service in the header, yet must not turn up in anything the run
    // displayed or noted.
    QVERIFY(!run.everything_shown().contains(s("tok-123")));

    // The building and category names come from the code table; room type 2 has no name there, so
    // catName is empty. The blank in "2 A" becomes an underscore in the id but stays in the name.
    QCOMPARE(QString::fromUtf8(sent[0].body),
             doc("rooms", room_elements("101", "101", 2, 1, "A", "Main house", "1", "Twin", "SZALLODA") +
                              room_elements("2_A", "2 A", 1, 0, "", "", "2", "", "EGYEB") +
                              room_elements("R20", "R20", 1, 0, "", "", "1", "Twin", "SZALLODA")));
    const QString kovacs = s("<guest>") + el("countryOfNat", s("HU")) + el("countryOfRes", s("HU")) + el("dob", s("1990-05-10")) +
                           el("firstName", s("Anna")) + el("lastName", s("Kovacs")) + el("gender", s("F")) +
                           el("guestId", engines::sync::ntak::md5_upper(s("KovacsAnna1990-05-10"))) +
                           el("ntakttax", s("KOTELES")) + el("zip", s("1011")) + s("</guest>");
    const QString nagy = s("<guest>") + el("countryOfNat", s("DE")) + el("countryOfRes", s("DEU")) + el("dob", {}) +
                         el("firstName", s("Bela")) + el("lastName", s("Nagy")) + el("gender", s("M")) + el("guestId", {}) +
                         el("ntakttax", s("EXEMPT")) + el("zip", {}) + s("</guest>");
    QCOMPARE(QString::fromUtf8(sent[1].body),
             doc("reservations", stay("R1", "15", "101", "1", "CONF", "2027-05-10", "2027-05-12", s("<guests>") + kovacs + s("</guests>")) +
                                     stay("R1", "15", "101", "2", "CONF", "2027-05-10", "2027-05-12", s("<guests>") + nagy + s("</guests>")) +
                                     stay("R2", "16", "2_A", "", "OTHER", "2027-05-11", "2027-05-12", {})));
    QCOMPARE(engines::sync::ntak::md5_upper(s("KovacsAnna1990-05-10")).size(), 32);
    // one payment of 100.00 over room parts of 60.00 and 40.00, each over the booking's two beds
    const QString pay = s("001/5001-") + h.pkey("R1", "CASH");
    // 100.00 is first divided by the bill's revenue into 60.00 and 40.00, then each part by the
    // two beds: 30.00 twice and 20.00 twice. Each share names the reservation element of its bed.
    QCOMPARE(QString::fromUtf8(sent[2].body),
             doc("credits", money(true, "30.00", "2027-05-12", "CASH", "Cash", "KP", "", pay + s("-1-101-1"), s("R1-1-101-1")) +
                                money(true, "30.00", "2027-05-12", "CASH", "Cash", "KP", "", pay + s("-1-101-2"), s("R1-1-101-2")) +
                                money(true, "20.00", "2027-05-12", "CASH", "Cash", "KP", "", pay + s("-1-101-1"), s("R1-1-101-1")) +
                                money(true, "20.00", "2027-05-12", "CASH", "Cash", "KP", "", pay + s("-1-101-2"), s("R1-1-101-2"))));
    // the city tax of a room the reservation does not hold goes to its last room booking
    const QString room_id = s("001/5001-") + h.pkey("R1", "ROOM"), city_id = s("001/5001-") + h.pkey("R1", "CITY");
    // The tax field's 27 is sent as the rate 0.27, and the category is the article itself, as
    // income1 evaluates to it.
    QCOMPARE(QString::fromUtf8(sent[3].body),
             doc("debits", money(false, "30.00", "2027-05-12", "ROOM", "Room", "ROOM", "0.27", room_id + s("-1-101-1"), s("R1-1-101-1")) +
                               money(false, "30.00", "2027-05-12", "ROOM", "Room", "ROOM", "0.27", room_id + s("-1-101-2"), s("R1-1-101-2")) +
                               money(false, "20.00", "2027-05-12", "CITY", "City tax", "CITY", "0.00", city_id + s("-1-101-1"), s("R1-1-101-1")) +
                               money(false, "20.00", "2027-05-12", "CITY", "City tax", "CITY", "0.00", city_id + s("-1-101-2"), s("R1-1-101-2"))));
    // The cash desk's share: no room or bed in the id, and 2 + 1 summed to 3.00.
    QCOMPARE(QString::fromUtf8(sent[4].body),
             doc("credits", money(true, "3.00", "2027-05-20", "CASH", "Cash", "KP", "", s("001/9001-") + h.pkey("", "CASH"), s("0"))));
    QCOMPARE(QString::fromUtf8(sent[5].body),
             doc("debits", money(false, "3.00", "2027-05-20", "COLA", "Cola", "SHOP", "0.27", s("001/9001-") + h.pkey("", "COLA"), s("0"))));

    // the next report: what changed since, and the cash desk from the day of the last one
    os::fixed_clock later(QDateTime(QDate(2027, 5, 21), QTime(9, 0)));
    // One hour after the stored stamp of 20 May 12:00, so R2 counts as changed; R1 still has only
    // its January wdate and must stay out.
    h.fx.session().execute(s("UPDATE s_reser SET cdate = ? WHERE ident = ?"),
                           {xbase::value(at(2027, 5, 20, 13)), xbase::value(house_fixture::ident(s("R2")))});
    // Dated the day before the last report, so the cash desk's new sale lies outside the range and
    // TEA may not be sent.
    h.fx.journal_head(QString(), 2, {{s("jstate"), v("B")}, {s("transact"), v("10")}, {s("jinv_date"), ymd(2027, 5, 19)}});
    h.fx.journal_line(QString(), 2, s("TEA"), ymd(2027, 5, 19), 1, dec("2"), s("1"), dec("27"),
                      {{s("eamount"), dec("2")}, {s("jinv_date"), ymd(2027, 5, 19)}, {s("journal"), v("01")}});
    service.forget();
    QCOMPARE(engines::sync::internet_one_download_ntak(run), 0);
    const auto next = service.requests();
    // Nothing is posted for a document without elements: the rooms are unchanged and the bills of
    // R1 are older. The credits and debits here are the cash desk's, sent again because its range
    // starts with the whole day of 20 May, not at 12:00.
    QCOMPARE(paths(next), (QStringList{s("/ntak/v1/reservations"), s("/ntak/v1/credits"), s("/ntak/v1/debits")}));
    QVERIFY(next[0].body.contains("<resId>R2-1-2_A</resId>"));
    QVERIFY(!next[0].body.contains("R1-"));
    QVERIFY(next[2].body.contains("COLA") && !next[2].body.contains("TEA"));
    QCOMPARE(run.stored_connection().stamp(s("lastpdate")), at(2027, 5, 21, 9));
}

void test_ntak_report::unreachable()
{
    int closed_port = 0;
    {
        // Lets the system choose a port and gives it up at the end of the block, so that nothing
        // listens there when the report connects.
        QTcpServer gone;
        gone.listen(QHostAddress::LocalHost, 0);
        closed_port = gone.serverPort();
    }
    ntak_house h(closed_port);
    os::fixed_clock now(QDateTime(QDate(2027, 5, 20), QTime(12, 0)));
    fixtures::recording_run run(h.fx, s("ntak"));
    run.stand_on(s("NT1"));
    QCOMPARE(engines::sync::internet_one_download_ntak(run), 0);
    // A single error for the whole run, not one for each document: the report gives up after the
    // first failed connection and no status line is written.
    QCOMPARE(run.error_lines(), QStringList{s("0/601: 127.0.0.1:%1").arg(closed_port)});
    QCOMPARE(run.status_lines, QStringList());
    QVERIFY(run.stored_connection().stamp(s("lastpdate")).empty());
    QVERIFY(!run.everything_shown().contains(s("tok-123")));
}

// A storno bill sends negative amounts beside its voided bill, a bill of payments alone sends
// no credit, the "exclres" condition leaves a reservation out, a "]]>" in a CDATA text
// survives the round trip.
void test_ntak_report::money_and_texts()
{
    house_fixture fx;
    fx.house({{s("descript"), v("A]]>B & Co")}});
    fx.insert(s("s_room"), {{s("room"), v("101")}, {s("bed"), xbase::decimal(1)}, {s("rtype"), v("1")}});
    // In spite of its name, the condition holds for what is sent: it is true for R1 with reg 1 and
    // false for R9 with reg 99.
    fx.code(s("hungary"), s("exclres"), s("ALLTRIM(reg) <> '99'"));
    const QString g = house_fixture::guest_no(1);
    fx.guest(g, s("IND"), {{s("lastname"), v("Szabo")}});
    for (const char* id : {"R1", "R9"}) {
        fx.reservation(s(id), s(id).mid(1) == u"1" ? s("1") : s("99"), g, {{s("count"), xbase::decimal(1)}});
        fx.path(s(id), 1, ymd(2027, 5, 10), 1, 1);
        fx.booking(s(id), 1, s("101"));
    }
    // Adds a bill to R1 from pairs of line type and amount; "P" books CASH, anything else ROOM.
    // With one room and no beds named, the amounts are not divided.
    const auto bill = [&](int jnumber, const char* state, std::vector<std::pair<const char*, const char*>> lines) {
        fx.journal_head(s("R1"), jnumber, {{s("jstate"), v(state)}});
        for (const auto& [jtype, amount] : lines)
            fx.journal_line(s("R1"), jnumber, s(*jtype == 'P' ? "CASH" : "ROOM"), ymd(2027, 5, 10), 1, dec(amount), s("1"), dec("27"),
                            {{s("jtype"), v(jtype)}, {s("room"), v("101")}, {s("position"), xbase::decimal(1)},
                             {s("eamount"), dec(amount)}, {s("jinv_date"), ymd(2027, 5, 10)}});
    };
    // Bills 1 to 3 give the three debits, 50, 50 and -50: the voided bill stays in and the storno
    // offsets it. Only bill 1 gives a credit, since bill 4 has no revenue over which its 20 could
    // be shared.
    bill(1, "B", {{" ", "50"}, {"P", "50"}});
    bill(2, "V", {{" ", "50"}});
    bill(3, "S", {{" ", "-50"}});
    bill(4, "B", {{"P", "20"}});
    // build() makes the documents without sending them. The empty argument stands for no earlier
    // report, so nothing is left out as unchanged. The order is rooms, reservations, credits,
    // debits, then the cash desk's credits and debits, and empty ones keep their place.
    const auto docs = engines::sync::ntak::build(fx.session(), fx.config(s("m_internet")), framework::house_key(fx.org(), fx.firm()), {}, ymd(2027, 5, 20));
    QCOMPARE(docs.size(), size_t(6));
    QCOMPARE(docs[1].elements, 1);   // R9 left out
    QVERIFY(!docs[1].xml.contains("R9-"));
    QCOMPARE(docs[2].elements, 1);
    QVERIFY(docs[2].xml.contains("<amount>50.00</amount>"));
    QCOMPARE(docs[3].elements, 3);
    QCOMPARE(docs[3].xml.count("<amount>50.00</amount>"), 2);
    QCOMPARE(docs[3].xml.count("<amount>-50.00</amount>"), 1);
    QCOMPARE(docs[4].elements + docs[5].elements, 0);
    // A CDATA section ends at the first "]]>", so the name has to be written in pieces. Parsing
    // checks that they join to the original text, without prescribing where the cut is. atEnd()
    // also turns true on an error, which is why hasError() is asked afterwards.
    QXmlStreamReader r(docs[0].xml);
    QString unit_name;
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"unitName")
            unit_name = r.readElementText();
    QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    QCOMPARE(unit_name, s("A]]>B & Co"));
}

// The configured expressions see the grouped line as the documents send it, whatever they
// name and however they write it: a summed amount in capitals, a column behind its table's
// name, a condition (the revenue it holds for is sent) over a column the documents
// do not send.
void test_ntak_report::expressions_name_the_grouped_line()
{
    house_fixture fx;
    fx.house({{s("descript"), v("Duna")}});
    fx.insert(s("s_room"), {{s("room"), v("101")}, {s("bed"), xbase::decimal(1)}, {s("rtype"), v("1")}});
    for (const auto& [code, control] : std::vector<std::pair<const char*, QString>>{
             {"income1", s("ALLTRIM(STR(EAMOUNT, 8, 2)) + '/' + ALLTRIM(Jposno)")},
             {"pay1", s("LOWER(ALLTRIM(s_journal.Article))")},
             {"exclinc", s("jtax > 20")}})
        fx.code(s("hungary"), s(code), control);
    const QString g = house_fixture::guest_no(1);
    fx.guest(g, s("IND"), {{s("lastname"), v("Szabo")}});
    fx.reservation(s("R1"), s("1"), g, {{s("count"), xbase::decimal(1)}});
    fx.path(s("R1"), 1, ymd(2027, 5, 10), 1, 1);
    fx.booking(s("R1"), 1, s("101"));
    fx.journal_head(s("R1"), 1, {{s("jstate"), v("B")}});
    const auto line = [&](const char* jtype, const char* article, const char* amount, const char* jtax) {
        fx.journal_line(s("R1"), 1, s(article), ymd(2027, 5, 10), 1, dec(amount), s("1"), dec(jtax),
                        {{s("jtype"), v(jtype)}, {s("room"), v("101")}, {s("position"), xbase::decimal(1)},
                         {s("eamount"), dec(amount)}, {s("jposno"), v("007")}, {s("jinv_date"), ymd(2027, 5, 10)}});
    };
    // These two lines are alike except for the amount, so they are grouped into one debit of
    // 50.00.
    line(" ", "ROOM", "30", "27");
    line(" ", "ROOM", "20", "27");
    line(" ", "TAX", "5", "0");   // left out by the condition
    line("P", "CASH", "55", "0");
    const auto docs = engines::sync::ntak::build(fx.session(), fx.config(s("m_internet")), framework::house_key(fx.org(), fx.firm()), {}, ymd(2027, 5, 20));
    QCOMPARE(docs.size(), size_t(6));
    QCOMPARE(docs[3].elements, 1);
    QVERIFY2(docs[3].xml.contains("<amount>50.00</amount>"), docs[3].xml.constData());
    // The expression must see the sum and not a single line: STR(50, 8, 2) trimmed is "50.00", and
    // with the position number it becomes "50.00/007". Seeing the first line alone would give
    // 30.00.
    QVERIFY2(docs[3].xml.contains("<productNtak>50.00/007</productNtak>"), docs[3].xml.constData());
    QVERIFY2(docs[2].xml.contains("<ptNtak>cash</ptNtak>"), docs[2].xml.constData());
}

QTEST_MAIN(test_ntak_report)
#include "test_ntak_report.moc"
