// The article picker: its two orders, the host's flags, the cash desk's list and the name
// filter of the drop-down.
#include <QtTest>

#include <QApplication>
#include <QStyle>

#include "fixtures/house_fixture.h"
#include "forms_fixture.h"
#include "framework/forms/i_article.h"
#include "framework/globals.h"

using fixtures::dec;
using fixtures::house_fixture;

namespace {

QStringList numbers(const i_article& p)
{
    QStringList out;
    for (int i = 0; i < p.count(); ++i)
        out << p.itemData(i).toString().trimmed();
    return out;
}

// A house with goods, a package, a stock article, a disabled article, payment types and
// the articles the cash desk may not sell.
struct articles {
    house_fixture h;
    articles()
    {
        h.house({{QStringLiteral("account_p"), QStringLiteral("1800")}, {QStringLiteral("account_ca"), QStringLiteral("1000")}});
        const auto a = [&](const char* number, const char* match, const char* name, fixtures::row more = {}) {
            more.push_back({QStringLiteral("match"), QString::fromLatin1(match)});
            more.push_back({QStringLiteral("artd1"), QString::fromUtf8(name)});
            h.article(QString::fromLatin1(number), more);
        };
        a("100", "ZBEER", "Beer 0.5 l");
        a("200", "ABREAK", "Breakfast buffet", {{QStringLiteral("st_incl"), QStringLiteral("Y")}});
        a("300", "MSOAP", "Soap (50% off)", {{QStringLiteral("stock"), QStringLiteral("1")}});
        a("400", "BOLD", "Old beer", {{QStringLiteral("disable"), QStringLiteral("Y")}});
        a("500", "NIGHT", "Night in a bed", {{QStringLiteral("overnights"), dec("1")}});
        a("600", "PREPAY", "Prepayment", {{QStringLiteral("account_j"), QStringLiteral("1800")}});
        a("700", "TOUR", "City tour", {{QStringLiteral("activity"), QStringLiteral("Y")}});
        a("C1", "CASH", "Cash", {{QStringLiteral("st_payment"), QStringLiteral("Y")}, {QStringLiteral("account_j"), QStringLiteral("1000")}});
        a("C2", "CARD", "Card", {{QStringLiteral("st_payment"), QStringLiteral("Y")}, {QStringLiteral("account_j"), QStringLiteral("1200")}});
        a("C3", "VOUCH", "Voucher", {{QStringLiteral("st_payment"), QStringLiteral("Y")}, {QStringLiteral("account_j"), QStringLiteral("1000")},
                                     {QStringLiteral("ptype"), QStringLiteral("4")}});
    }
    void place(i_article& p, const QString& form = QStringLiteral("s_room"))
    {
        p.session = &h.session();
        p.house_org = h.org();
        p.house_firm = h.firm();
        p.host_form = form;
    }
};

}  // namespace

class test_article_picker : public QObject {
    Q_OBJECT

private slots:
    void init() { framework::g() = {}; }

    void orders_and_flags()
    {
        articles a;
        i_article p;
        a.place(p);
        p.init_picker();
        QCOMPARE(numbers(p), (QStringList{"100", "200", "300", "500", "600", "700"}));
        QCOMPARE(p.row_texts(0), (QStringList{"100", "ZBEER", "Beer 0.5 l"}));
        // By match code; the value stays the article number.
        p.set_article(QStringLiteral("100"));
        p.order(QStringLiteral("2"));
        QCOMPARE(numbers(p), (QStringList{"200", "300", "500", "600", "700", "100"}));
        QCOMPARE(p.row_texts(0), (QStringList{"ABREAK", "200", "Breakfast buffet"}));
        QCOMPARE(p.article().trimmed(), QStringLiteral("100"));
        QCOMPARE(p.currentorder, 2);
        // Unchanged order and house: nothing is rebuilt, a filter has no effect.
        p.order(QVariant(), QStringLiteral("beer"));
        QCOMPARE(p.count(), 6);

        const auto flagged = [&](bool i_article::*flag) {
            i_article q;
            a.place(q);
            q.*flag = true;
            q.order(QStringLiteral("1"));
            return numbers(q);
        };
        QCOMPARE(flagged(&i_article::usedisabled), (QStringList{"100", "200", "300", "400", "500", "600", "700"}));
        QCOMPARE(flagged(&i_article::usestock), QStringList{"300"});
        QCOMPARE(flagged(&i_article::usepackage), QStringList{"200"});
        // Cash payment types of the house's cash account, not vouchers (type "4").
        QCOMPARE(flagged(&i_article::usepayment), QStringList{"C1"});

        // The cash desk sells no overnights, activities or prepayments, whatever the flags.
        i_article desk;
        a.place(desk, QStringLiteral("s_cash"));
        desk.usepackage = true;
        desk.order(QStringLiteral("1"));
        QCOMPARE(numbers(desk), (QStringList{"100", "200", "300"}));
    }

    void drop_down_filters_by_name()
    {
        articles a;
        QWidget host;
        fixture::plain_box box(QStringLiteral("i_article"), &host);
        i_article p(QStringLiteral("i_article1"), &host);
        p.setFixedWidth(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
        a.place(p);
        p.init_picker();

        box.setText(QStringLiteral("BEER"));   // no article number: names containing it
        p.drop_down();
        QVERIFY(p.filtered);
        QCOMPARE(numbers(p), QStringList{"100"});
        // A "%" of the name filter is a character, not a pattern.
        box.setText(QStringLiteral("50%"));
        p.drop_down();
        QCOMPARE(numbers(p), QStringList{"100"});   // unchanged: starts with a digit
        box.setText(QStringLiteral("p (50%"));
        p.drop_down();
        QCOMPARE(numbers(p), QStringList{"300"});
        // Two letters are too few: the list opens as it is.
        box.setText(QStringLiteral("ea"));
        p.drop_down();
        QCOMPARE(numbers(p), QStringList{"300"});
        // An existing article number restores the whole list.
        box.setText(QStringLiteral("100"));
        p.drop_down();
        QVERIFY(!p.filtered);
        QCOMPARE(p.count(), 6);
        // A payment type's number is no article: a name filter for "C1 " is too short.
        box.setText(QStringLiteral("Cas"));
        p.drop_down();
        QCOMPARE(p.count(), 0);   // payment types are never listed
        box.clear();
        p.drop_down();
        QCOMPARE(p.count(), 6);
    }
};

QTEST_MAIN(test_article_picker)
#include "test_article_picker.moc"
