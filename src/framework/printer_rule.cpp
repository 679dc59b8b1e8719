/*
 * Chooses the printers for a session from the rules in c_printer. A rule names up to four things
 * (machine, terminal, Windows user, user code), and a blank one fits any session. The fitting
 * rules are sorted by their stored porder and the first one wins. rank() turns the filled keys of
 * a rule into a two-character rank, the more specific combinations first.
 */
#include "framework/printer_rule.h"

#include <algorithm>
#include <vector>

#include "data/schema_loader.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace framework {

// A rule with only machine and user code filled makes the pattern "M--U", the tenth in the table,
// and gets "10". The pattern has the Windows user before the terminal, unlike the parameters.
QString printer_rule::rank(const QString& pmachine, const QString& pterminal, const QString& pwinuser,
                           const QString& usercode)
{
    // Filled keys as "MWTU", "-" for a blank one, in rank order.
    static const char* const patterns[16] = {
        "MWTU", "MWT-", "MW-U", "-WTU", "M-TU", "MW--", "M-T-", "-WT-",
        "--TU", "M--U", "-W-U", "--T-", "-W--", "---U", "M---", "----",
    };
    auto filled = [](const QString& s, char c) { return xbase::alltrim(s).isEmpty() ? '-' : c; };
    const char pattern[5] = {filled(pmachine, 'M'), filled(pwinuser, 'W'), filled(pterminal, 'T'),
                             filled(usercode, 'U'), 0};
    for (int i = 0; i < 16; ++i) {
        // Padded to two characters, so that " 9" sorts before "10" when ranks are compared as
        // text.
        if (qstrcmp(patterns[i], pattern) == 0)
            return xbase::padl(QString::number(i + 1), 2);
    }
    return QStringLiteral("16");  // not reached: the table holds every pattern
}

// The user code keeps its case while the other three are raised to upper case.
printer_rule::session_values printer_rule::session_values::normalised() const
{
    session_values n = *this;
    n.machine = xbase::rtrim(machine).toUpper();
    n.winuser = xbase::alltrim(winuser).toUpper();
    n.client = xbase::rtrim(client).toUpper();
    n.usercode = xbase::rtrim(usercode);
    return n;
}

std::optional<printer_rule::printers> printer_rule::for_session(db::session& s, const session_values& given)
{
    const session_values v = given.normalised();
    const QString alias = QStringLiteral("printer_rule_c_printer");
    db::cursor& c = s.open(QStringLiteral("c_printer"), alias);
    struct rule {
        QString order;
        printers p;
    };
    std::vector<rule> matching;
    const auto text = [&c](const char* f) { return c.text(QString::fromLatin1(f)); };
    // The rule's key is compared as stored, apart from trailing blanks. The session's machine,
    // Windows user and client are in upper case by now, so a rule's key must be too if it is to
    // fit.
    const auto fits = [](const QString& key, const QString& value) {
        const QString k = xbase::rtrim(key);
        return k.isEmpty() || k == value;
    };
    try {
        for (bool more = c.go_top(); more && !c.eof(); more = c.skip(1)) {
            if (fits(text("pmachine"), v.machine) && fits(text("pwinuser"), v.winuser) && fits(text("usercode"), v.usercode)
                && fits(text("pterminal"), v.client))
                matching.push_back({text("porder"), {text("printer"), text("printerpos"),
                                                     key(text("pmachine"), text("pterminal"), text("pwinuser"),
                                                         text("usercode"))}});
        }
    } catch (...) {
        // The cursor was opened under an alias of its own and is closed on the failing way out as
        // well.
        s.close(alias);
        throw;
    }
    s.close(alias);
    if (matching.empty())
        return std::nullopt;
    // Rules of equal order stay in the order they were read, so the first of them in the table
    // wins.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const rule& a, const rule& b) { return xbase::text_compare(a.order, b.order) < 0; });
    const QString number = QString::number(v.session_id);
    printers out;
    // For session 7 a printer "LP#SESS#" becomes "LP7".
    out.printer = xbase::rtrim(matching.front().p.printer).replace(QStringLiteral("#SESS#"), number);
    out.printerpos = xbase::rtrim(matching.front().p.printerpos).replace(QStringLiteral("#SESS#"), number);
    out.key = matching.front().p.key;
    return out;
}

// Each part is padded to its field's width, so its position is fixed and "AB" with "C" cannot give
// the same key as "A" with "BC".
QString printer_rule::key(const QString& pmachine, const QString& pterminal, const QString& pwinuser,
                          const QString& usercode)
{
    // the rules' key (c_printer's lkey) at its fields' declared widths
    static const auto width = [](const char* field) { return data::schema_loader::declared_width(QStringLiteral("c_printer"), QLatin1String(field)); };
    // Looked up on the first call only and kept for the life of the program.
    static const int machine_w = width("pmachine"), terminal_w = width("pterminal"), winuser_w = width("pwinuser"), user_w = width("usercode");
    return xbase::padr(pmachine, machine_w) + xbase::padr(pterminal, terminal_w) + xbase::padr(pwinuser, winuser_w) + xbase::padr(usercode, user_w);
}

}  // namespace framework
