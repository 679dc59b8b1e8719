// The house pickers of a window that chooses its house in its own boxes: once its boxes are
// filled, what the window reads for the house chosen comes from that house's configuration
// pool, and a house without pool reads the installation's rows. On the files and on the server.
#include <QtTest>

#include <QComboBox>
#include <QLabel>

#include "forms_fixture.h"
#include "framework/forms/house_pickers.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"

namespace {

// A window of the report kind: no house row of the framework.
class picker_window : public nelvform {
public:
    picker_window() : nelvform(QStringLiteral("w_pick")) { lorgfirm = false; }
};

}  // namespace

class test_house_pickers : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().user.g_user = QStringLiteral("ANNA      ");
        framework::g().user.g_userorg = QStringLiteral("001");
        framework::g().user.g_userfirm = QStringLiteral("001");
    }

    // The journal row of each house as the window reads it after choosing the house: the
    // pooled house its pool's row, the others the installation's, back and forth.
    void the_chosen_house_reads_its_pool()
    {
        fixture::forms_installation fx;
        for (const char* firm : {"001", "002", "003"})
            fx.row(QStringLiteral("s_firm"), {{"org", QStringLiteral("001")}, {"firm", QString::fromLatin1(firm)},
                                              {"descript", QStringLiteral("House ") + QString::fromLatin1(firm)}});
        fx.row(QStringLiteral("c_pool"), {{"org", QStringLiteral("001")}, {"firm", QStringLiteral("002")},
                                          {"field", QString()}, {"pool", QStringLiteral("P1")}});
        fx.row(QStringLiteral("c_number"), {{"field", QStringLiteral("journalno")}, {"anumber", QStringLiteral("01")}});
        fx.row(QStringLiteral("c_number"), {{"pool", QStringLiteral("P1")}, {"field", QStringLiteral("journalno")},
                                            {"anumber", QStringLiteral("02")}});
        picker_window w;
        QComboBox org, firm;
        QLabel d_org, d_firm;
        w.corg = forms::house_pickers::start_boxes(w.nelv1, org, firm, d_org);
        QCOMPARE(firm.count(), 3);
        const auto journal_of = [&](const char* house) {
            forms::house_pickers::choose(w, QString::fromLatin1(house), d_firm);
            if (!w.nelv1.number(QStringLiteral("journalno")))
                return QStringLiteral("none");
            return w.nelv1.c_number().text(QStringLiteral("anumber")).trimmed();
        };
        const std::vector<std::pair<const char*, const char*>> cases{{"001", "01"}, {"002", "02"}, {"003", "01"}, {"002", "02"},
                                                                     {"001", "01"}};
        for (const auto& [house, journal] : cases)
            QCOMPARE(journal_of(house), QString::fromLatin1(journal));
    }

    // A user bound to one house switches neither box; another user both. Another organisation
    // lists its houses with none chosen.
    void the_pair_follows_the_user_and_the_organisation()
    {
        fixture::forms_installation fx;
        for (const auto& [o, f] : std::vector<std::pair<const char*, const char*>>{{"001", "001"}, {"001", "002"}, {"002", "001"}})
            fx.row(QStringLiteral("s_firm"), {{"org", QString::fromLatin1(o)}, {"firm", QString::fromLatin1(f)},
                                              {"descript", QStringLiteral("House ") + QString::fromLatin1(f)}});
        for (const bool bound : {true, false}) {
            framework::g().user.g_r_firm = bound;
            picker_window w;
            QComboBox org, firm;
            QLabel d_org;
            w.corg = forms::house_pickers::start_boxes(w.nelv1, org, firm, d_org);
            QCOMPARE(forms::house_pickers::code_of(firm), QStringLiteral("001"));
            QCOMPARE(org.isEnabled(), !bound);
            QCOMPARE(firm.isEnabled(), !bound);
            forms::house_pickers::change_organisation(w.nelv1, firm, d_org, w.corg, QStringLiteral("2"));
            QCOMPARE(w.corg, QStringLiteral("2  "));
            forms::house_pickers::change_organisation(w.nelv1, firm, d_org, w.corg, QStringLiteral("001"));
            QCOMPARE(w.corg, QStringLiteral("001"));
            QCOMPARE(firm.count(), 2);
            QCOMPARE(firm.currentIndex(), -1);
        }
    }
};

QTEST_MAIN(test_house_pickers)
#include "test_house_pickers.moc"
