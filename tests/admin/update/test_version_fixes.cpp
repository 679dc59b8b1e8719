// The data fixes, each as a table of rows before and after.
#include <QtTest>

#include "engines/admin/version_fixes.h"
#include "fixtures/house_fixture.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

using admin::version_fixes;
using fixtures::house_fixture;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
value t(const char* x) { return value(s(x)); }

QString one(db::session& ss, const QString& sql, const std::vector<value>& p = {})
{
    db::cursor& c = ss.query(s("one"), sql, p);
    const value v = c.eof() ? value() : c.get(0);
    const QString r = c.eof() ? s("none") : (v.is_text() ? v.text().trimmed() : v.number().to_qstring());
    ss.close(s("one"));
    return r;
}

}  // namespace

class test_version_fixes : public QObject {
    Q_OBJECT
private slots:
    void updatef2100_and_updatef2120()
    {
        house_fixture h;
        db::session& ss = h.session();
        h.insert(s("s_rstatus"), {{s("rstype"), t("R")}, {s("room"), t("101")}});
        h.insert(s("s_rstatus"), {{s("rstype"), t("G")}, {s("room"), t("102")}});
        version_fixes::updatef2100(ss);
        QCOMPARE(one(ss, s("SELECT probtype FROM s_rstatus WHERE room = ?"), {t("101")}), s("99"));
        QCOMPARE(one(ss, s("SELECT probtype FROM s_rstatus WHERE room = ?"), {t("102")}), s(""));
        ss.execute(s("UPDATE c_label SET widthform = 950 WHERE section = ? AND form = ?"), {t("FC"), t("a_dayview")});
        ss.execute(s("UPDATE c_label SET widthform = 700, height = 500 WHERE section = ? AND form = ?"), {t("FC"), t("a_calendar")});
        version_fixes::updatef2120(ss);
        QCOMPARE(one(ss, s("SELECT widthform FROM c_label WHERE section = ? AND form = ?"), {t("FC"), t("a_dayview")}), s("950"));
        QCOMPARE(one(ss, s("SELECT widthform FROM c_label WHERE section = ? AND form = ?"), {t("FC"), t("a_calendar")}), s("792"));
        QCOMPARE(one(ss, s("SELECT height FROM c_label WHERE section = ? AND form = ?"), {t("FC"), t("a_calendar")}), s("500"));
    }

    void updatef2110_fills_identities_and_consolidates_only_at_2_10_0()
    {
        struct step {
            const char* org;
            const char* version;
            const char* guests_left;  // guests of another house after the fix
        };
        for (const step& c : {step{"K&Y", "2.10.1", "1"}, step{"ABC", "2.10.0", "1"}, step{"K&Y", "2.10.0", "0"}}) {
            house_fixture h(s("K&Y"), s("000"));
            db::session& ss = h.session();
            h.insert(s("s_guest_st"), {{s("guest"), t("0000123456")}, {s("wdate"), value(xbase::datetime::from_qdatetime(QDateTime(QDate(2019, 5, 6), QTime(7, 8, 9))))}});
            h.insert(s("s_guest"), {{s("org"), t("K&Y")}, {s("firm"), t("001")}, {s("guest"), t("G2")}});
            version_fixes::updatef2110(ss, {s(c.org), s("000"), s(c.version)});
            QCOMPARE(one(ss, s("SELECT ident FROM s_guest_st WHERE guest = ?"), {t("0000123456")}), s("90506070809123456"));
            QVERIFY2(one(ss, s("SELECT COUNT(*) FROM s_guest WHERE firm = ?"), {t("001")}) == s(c.guests_left), c.version);
        }
    }

    void updatef280_and_updatef260()
    {
        house_fixture h;
        db::session& ss = h.session();
        h.insert(s("s_internet"), {{s("id"), t("A")}, {s("in_path"), t("/x/get-reser.php3")}});
        h.insert(s("s_internet"), {{s("id"), t("B")}, {s("in_path"), t("/x/GET-RESER.PHP3")}});
        h.insert(s("s_internet"), {{s("org"), t("QM ")}, {s("id"), t("C")}, {s("in_path"), t("/x/get-reser.php3")}});
        h.insert(s("s_firm"), {{s("firm"), t("009")}, {s("termd"), t("  thirty days")}});
        version_fixes::updatef280(ss);
        QCOMPARE(one(ss, s("SELECT in_path_pr FROM s_internet WHERE id = ?"), {t("A")}), s("/x/set-price.php3"));
        QCOMPARE(one(ss, s("SELECT in_path_pr FROM s_internet WHERE id = ?"), {t("B")}), s(""));
        QCOMPARE(one(ss, s("SELECT in_path_pr FROM s_internet WHERE id = ?"), {t("C")}), s(""));
        QCOMPARE(one(ss, s("SELECT termd FROM s_firm WHERE firm = ?"), {t("009")}), s("thirty days"));
        framework::general_settings::write(ss, s("toolsize"), s("3"));
        version_fixes::updatef260(ss);
        QCOMPARE(framework::general_settings::text(ss, s("toolsize")).trimmed(), s("1"));
    }
};

QTEST_GUILESS_MAIN(test_version_fixes)
#include "test_version_fixes.moc"
