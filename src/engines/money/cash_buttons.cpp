/*
 * Turns rows of a code list into buttons and a click on a button into an ordered list of steps; it
 * runs none of them itself. configure() builds the row key, reads the control text through a
 * code_reader and unpacks it into a button. click_steps() later takes that button, classifies its
 * function texts with kind_of() and returns what the form has to run. Nothing is remembered
 * between calls: set, desk and time come in as arguments.
 */
#include "engines/money/cash_buttons.h"

#include "engines/availability/fb_config.h"
#include "engines/common/code_slots.h"
#include "framework/nelv.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::money::cash_buttons {

range range_of(int number)
{
    if (number >= 1 && number <= 20)
        return range::large;
    if ((number >= 21 && number <= 50) || number == 60 || (number >= 71 && number <= 99))
        return range::small;
    if ((number >= 51 && number <= 57) || (number >= 61 && number <= 70))
        return range::billing;
    // 58 and 59 end here, as do 0, negative numbers and everything from 100 up.
    return range::none;
}

bool follows_sets(int number)
{
    const range r = range_of(number);
    return r == range::large || r == range::small;
}

// Number 7 with set "A" on the cash desk gives "07A", without a set "07 ". Either way the key has
// three characters for numbers up to 99, so a desk appended to it starts at a fixed place.
QString button_key(int number, bool cash_desk, QChar set)
{
    const QString n = QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
    const bool with_set = cash_desk && !set.isNull() && set != u' ' && follows_sets(number);
    return n + (with_set ? QString(set) : QStringLiteral(" "));
}

kind kind_of(const QString& function)
{
    const QString f = function.trimmed();
    if (f.isEmpty())
        return kind::none;
    // Must come before the switch, which would take the leading "*" for a set switch. The test is
    // case-sensitive: "*Drawer" is a switch to set "D".
    if (f.startsWith(u"*drawer"))
        return kind::drawer;
    switch (f.at(0).unicode()) {
    case u'#':
        return kind::table;
    case u'*':
        return kind::set_switch;
    case u'$':
        return kind::payment;
    default:
        return kind::article;
    }
}

// The functions hold `config` by reference, so it must outlive the returned reader.
code_reader reader_of(nelv& config)
{
    const QString list = QStringLiteral("cmdcash");
    return {[&config, list](const QString& code) { return availability::fb_config(&config).control(list, code); },
            [&config, list](const QString& code) { return config.code_descript(list, xbase::value(code)); },
            [&config](const QString& article) {
                QString name;
                config.session().read_rows(QStringLiteral("SELECT artd1 FROM s_article WHERE org = ? AND firm = ? AND article = ?"),
                                           {xbase::value(config.owner().corg), xbase::value(config.owner().cfirm),
                                            xbase::value(config.session().padded(QStringLiteral("s_article"), QStringLiteral("article"), article))},
                                           [&](const std::vector<xbase::value>& r) {
                                               name = r[0].text().trimmed();
                                               return false;
                                           });
                // Still empty when no row was found; configure() then falls back on the function
                // text.
                return name;
            }};
}

// Negative quantities pass unchanged: -5 stays -5, while 1000 becomes 1.
xbase::decimal quantity_of(long long written)
{
    if (written == 0 || written > 999 || written < -999)
        return xbase::decimal(1);
    return xbase::decimal(written);
}

// `read.control` is called unchecked and must be set; `descript` and `article_name` may be left
// unset.
button configure(int number, bool cash_desk, QChar set, const QString& desk, const code_reader& read)
{
    button b;
    b.number = number;
    const QString key = button_key(number, cash_desk, set);
    // Key "07A" on desk "K1" gives "07AK1 ".
    const QString own_desk = key + desk.left(3).leftJustified(3, u' ');
    std::optional<QString> control;
    // With a blank desk own_desk would only be the key plus three blanks, so that read is skipped.
    if (!desk.trimmed().isEmpty())
        control = read.control(own_desk);
    if (control)
        b.buttoncode = own_desk;
    else {
        control = read.control(key);
        // Set even when this read finds nothing, so a button without a row still names a code.
        b.buttoncode = key;
    }
    b.caption = read.descript ? read.descript(b.buttoncode).trimmed() : QString();
    if (!control) {
        // Without a row: nothing to do, nothing shown.
        b.tooltip = (read.descript ? read.descript(QStringLiteral("00")).trimmed() : QString()) + u' ' + key;
        b.visible = false;
        return b;
    }
    const common::cmdcash_control c(*control);
    using cc = common::cmdcash_control;
    b.has_row = true;
    b.tooltip = b.caption;
    b.picture = c.trimmed(cc::fileimg);
    b.article = c.text(cc::article).trimmed();
    // a button without caption of its own shows what it sells or takes
    if (b.caption.isEmpty() && read.article_name) {
        // Only articles and payments have a name to look up; for a payment the "$" is cut off
        // first, "$CASH" asks for "CASH". Tables, set switches and the drawer go on to the
        // function text below.
        const kind k = kind_of(b.article);
        if (k == kind::article || k == kind::payment)
            b.caption = read.article_name(k == kind::payment ? b.article.mid(1) : b.article);
        b.tooltip = b.caption;
    }
    // A picture alone is enough: the caption then stays empty.
    if (b.caption.isEmpty() && b.picture.isEmpty()) {
        b.caption = b.article;  // the function itself, as the row writes it
        b.tooltip = b.caption;
    }
    b.tabprice = c.trimmed(cc::tabprice);
    b.quantity = quantity_of(c.number(cc::quantity));
    if (range_of(number) != range::billing) {
        b.width = int(c.number(cc::size1));
        b.height = int(c.number(cc::size2));
        b.left = int(c.number(cc::location1));
        b.top = int(c.number(cc::location2));
    }
    b.article2 = c.text(cc::article2).trimmed();
    b.happyhour = c.text(cc::happyhour).trimmed();
    // Not trimmed, because happy_hour_holds() reads the window by position and a cut leading blank
    // would shift both times.
    b.happyhourt = c.text(cc::happyhourt);
    b.visible = c.text(cc::invisible) != u"Y";
    return b;
}

// Width and height fall back separately: a large button whose row gives only width 100 becomes 100
// x 63.
size shown_size(const button& b)
{
    switch (range_of(b.number)) {
    case range::large:
        return {b.width > 0 ? b.width : 68, b.height > 0 ? b.height : 63};
    case range::small:
        return {b.width > 0 ? b.width : 34, b.height > 0 ? b.height : 32};
    default:
        return {};
    }
}

bool happy_hour_holds(const QString& window, const QTime& now)
{
    if (window.trimmed().isEmpty())
        return true;
    // Padding gives a missing end four blanks, which sort before every time, so "1700" alone never
    // holds. With "17001859" 18:59:30 still holds, as it is compared as "1859", and 19:00 does
    // not.
    const QString w = window.leftJustified(8, u' ');
    const QString at = now.toString(QStringLiteral("HHmm"));
    // text comparison, as the window is written: "1700" .. "1859"
    return at >= w.left(4) && at <= w.mid(4, 4);
}

// The two tables are paired by index: "B" is found in groups[1] and gives colours[1]. A new group
// needs its colour at the same place and a higher loop bound. Sets in no group, such as "U", keep
// the page's own colour.
std::optional<rgb> set_colour(QChar set)
{
    static const QString groups[] = {QStringLiteral("0AKak"), QStringLiteral("1BLbl"), QStringLiteral("2CMcm"),
                                     QStringLiteral("3DNdn"), QStringLiteral("4EOeo"), QStringLiteral("5FPfp"),
                                     QStringLiteral("6GQgq"), QStringLiteral("7HRhr"), QStringLiteral("8ISis"),
                                     QStringLiteral("9JTjt")};
    static const rgb colours[] = {{255, 128, 0}, {0, 255, 0},   {0, 0, 255},   {0, 255, 255}, {255, 0, 255},
                                  {255, 0, 0},   {128, 0, 255}, {0, 128, 255}, {128, 0, 128}, {255, 255, 0}};
    if (set.isNull() || set == u' ')
        return std::nullopt;
    for (int k = 0; k < 10; ++k)
        if (groups[k].contains(set))
            return colours[k];
    return std::nullopt;
}

bool rebuilds_split(const QString& code)
{
    const QString t = code.trimmed();
    return !t.isEmpty() && (t.back() == u'%' || t.back() == u'#');
}

namespace {

// A bare "*" gives a blank, which button_key() treats as the base set.
QChar set_of(const QString& function) { return function.size() > 1 ? function.at(1) : QChar(u' '); }

}  // namespace

// Order: first function, happy-hour article, second function, split refresh. Article "BEER" with
// happy hour "DISC%" in its window and second function "$CASH" gives line BEER, line DISC%, pay
// CASH, split_refresh.
std::vector<step> click_steps(const button& b, bool cash_desk, const QTime& now)
{
    std::vector<step> out;
    const kind k = kind_of(b.article);
    // Tested before the page is, so the drawer works on both; it is the click's only step.
    if (k == kind::drawer)
        return {{step::drawer, {}, b.quantity}};
    if (!cash_desk) {
        // Goes in ahead of the function, so that the bill is there when the next step books on it.
        out.push_back({step::first_bill, {}, b.quantity});
        if (k == kind::none)
            return out;
        // The price-agreement flag is asked first and so outranks a payment function.
        if (!b.tabprice.isEmpty())
            out.push_back({step::agreement, b.article, b.quantity});
        else if (k == kind::payment)
            out.push_back({step::pay, b.article.mid(1, 7).trimmed(), b.quantity});
        else
            out.push_back({step::line, b.article, b.quantity});
        return out;
    }
    switch (k) {
    // Without a first function the click does nothing, even if a happy-hour article or second
    // function is configured.
    case kind::none:
        return out;
    case kind::set_switch:
        return {{step::switch_set, QString(set_of(b.article)), b.quantity}};
    case kind::table:
        out.push_back({step::table, b.article.left(8), b.quantity});
        break;
    case kind::payment:
        out.push_back({step::pay, b.article.mid(1, 7).trimmed(), b.quantity});
        break;
    default:
        out.push_back({step::line, b.article, b.quantity});
        break;
    }
    // The happy-hour article comes in addition to the first function, not in its place.
    if (!b.happyhour.isEmpty() && happy_hour_holds(b.happyhourt, now))
        out.push_back({step::line, b.happyhour, b.quantity});
    switch (kind_of(b.article2)) {
    case kind::none:
        break;
    case kind::set_switch:
    case kind::drawer:   // "*d...": a set switch to set "d", as any "*" + character
        out.push_back({step::switch_set, QString(set_of(b.article2)), b.quantity});
        return out;
    case kind::payment:
        out.push_back({step::pay, b.article2.mid(1, 7).trimmed(), b.quantity});
        break;
    default:
        out.push_back({step::line, b.article2, b.quantity});
        break;
    }
    // The first character of the first function is skipped, so a lone "#" does not count as a
    // surcharge or discount, while "10%" still does.
    if (rebuilds_split(b.article.mid(1)) || rebuilds_split(b.article2) || rebuilds_split(b.happyhour))
        out.push_back({step::split_refresh, {}, b.quantity});
    return out;
}

}  // namespace engines::money::cash_buttons
