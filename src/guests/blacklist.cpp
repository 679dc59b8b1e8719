#include "guests/blacklist.h"

#include <array>
#include <cstdint>

#include <QApplication>
#include <QWidget>

#include "framework/forms/form_registry.h"
#include "framework/forms/nelvform.h"
#include "guests/guest_services.h"
#include "platform/db/session.h"

namespace guests {

namespace {

QStringView rtrimmed(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

// The first place at or after `from` where `piece` (with "?" for any one character)
// stands in `key`; the end of that occurrence, or -1. Pieces without "?" are found by the
// string search; the others by shift-and over the piece's bit masks, one pass over the key.
qsizetype find_piece(QStringView key, qsizetype from, QStringView piece)
{
    if (!piece.contains(u'?')) {
        const qsizetype at = key.indexOf(piece, from);
        return at < 0 ? -1 : at + piece.size();
    }
    const qsizetype m = piece.size();
    const qsizetype words = (m + 63) / 64;
    // masks per character: bit j set when the piece's character j is that one or "?"
    std::vector<uint64_t> any(words, 0);
    for (qsizetype j = 0; j < m; ++j)
        if (piece[j] == u'?')
            any[j / 64] |= uint64_t{1} << (j % 64);
    std::vector<std::pair<char16_t, std::vector<uint64_t>>> masks;  // characters of the piece
    std::vector<uint64_t> low(256 * words, 0);                       // for code points below 256
    for (qsizetype c = 0; c < 256; ++c)
        for (qsizetype w = 0; w < words; ++w)
            low[c * words + w] = any[w];
    for (qsizetype j = 0; j < m; ++j) {
        const char16_t ch = piece[j].unicode();
        if (ch == u'?')
            continue;
        const uint64_t bit = uint64_t{1} << (j % 64);
        if (ch < 256) {
            low[ch * words + j / 64] |= bit;
            continue;
        }
        auto it = std::find_if(masks.begin(), masks.end(), [&](const auto& p) { return p.first == ch; });
        if (it == masks.end()) {
            masks.emplace_back(ch, any);
            it = masks.end() - 1;
        }
        it->second[j / 64] |= bit;
    }
    std::vector<uint64_t> state(words, 0);
    const uint64_t last = uint64_t{1} << ((m - 1) % 64);
    for (qsizetype i = from; i < key.size(); ++i) {
        const char16_t ch = key[i].unicode();
        const uint64_t* mask = nullptr;
        if (ch < 256)
            mask = &low[ch * words];
        else {
            const auto it = std::find_if(masks.begin(), masks.end(), [&](const auto& p) { return p.first == ch; });
            mask = it == masks.end() ? any.data() : it->second.data();
        }
        uint64_t carry = 1;  // a match may start at every character
        for (qsizetype w = 0; w < words; ++w) {
            const uint64_t next_carry = state[w] >> 63;
            state[w] = ((state[w] << 1) | carry) & mask[w];
            carry = next_carry;
        }
        if (state[words - 1] & last)
            return i + 1;
    }
    return -1;
}

f_blacklist::alert_fn& alert_slot()
{
    static f_blacklist::alert_fn f;
    return f;
}

}  // namespace

bool blacklist_term_matches(QStringView key, QStringView term)
{
    term = rtrimmed(term);
    // "*" + term + "*": the pieces between the stars, each found after the one before
    // (the leftmost place of each leaves the most room for the rest).
    qsizetype pos = 0;
    qsizetype start = 0;
    while (start <= term.size()) {
        qsizetype star = term.indexOf(u'*', start);
        if (star < 0)
            star = term.size();
        const QStringView piece = term.mid(start, star - start);
        if (!piece.isEmpty()) {
            pos = find_piece(key, pos, piece);
            if (pos < 0)
                return false;
        }
        start = star + 1;
    }
    return true;
}

bool blacklist_hits(const blacklist_entry& e, QStringView key)
{
    return !e.switched_off && blacklist_term_matches(key, e.search1) && blacklist_term_matches(key, e.search2) &&
           blacklist_term_matches(key, e.search3);
}

std::optional<QString> blacklist_alert_text(const std::vector<QString>& hit_texts)
{
    if (hit_texts.empty() || (hit_texts.size() == 1 && hit_texts.front().isEmpty()))
        return std::nullopt;
    QString text;
    for (const QString& t : hit_texts)
        text += t + QStringLiteral("\r\n\r\n");
    text.chop(4);
    return text;
}

QString blacklist_visible_part(const QString& text)
{
    const qsizetype cut = text.indexOf(QStringLiteral("##"));
    return cut < 0 ? text : text.left(cut);
}

QString blacklist_identity(const xbase::date& day, int ms_since_midnight, const QString& org, const QString& firm)
{
    return QString::number(day.jdn()).rightJustified(7, u'0', true) +
           QString::number(ms_since_midnight).rightJustified(8, u' ', true) + org.leftJustified(3, u' ', true) +
           firm.leftJustified(3, u' ', true);
}

void blacklist_fill_texts(QString& descript, QString& blackinfo)
{
    if (descript.trimmed().isEmpty())
        // a line break as the box keeps it (LF alone) counts like CR LF
        descript = QString(blackinfo)
                       .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                       .replace(u'\n', u' ')
                       .replace(u'\r', u' ')
                       .left(40);
    if (blackinfo.trimmed().isEmpty() && !descript.trimmed().isEmpty())
        blackinfo = descript;
}

void f_blacklist::set_alert(alert_fn f) { alert_slot() = std::move(f); }

bool f_blacklist::alert_open()
{
    const auto tops = QApplication::topLevelWidgets();
    return std::any_of(tops.begin(), tops.end(), [](const QWidget* w) {
        return w->objectName() == QLatin1String("m_black") && w->isVisible();
    });
}

bool f_blacklist::open_alert(const QString& text)
{
    if (const alert_fn& f = alert_slot(); f)
        return f(text);
    if (alert_open() || !forms::form_registry::can_make(QStringLiteral("m_black")))
        return false;
    const xbase::value arg(text);
    nelvform* w = forms::form_registry::make(QStringLiteral("m_black"), std::span<const xbase::value>(&arg, 1));
    if (!w)
        return false;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return true;
}

std::optional<QString> f_blacklist::search(db::session& s, const QString& key)
{
    // the terms of every active entry in pkey order; the warning texts of the hits only
    std::vector<long long> hit_keys;
    s.read_rows(QStringLiteral("SELECT search1, search2, search3, pkey FROM s_blacklist WHERE delete <> 'Y' "
                               "ORDER BY pkey"),
                {}, [&](const std::vector<xbase::value>& r) {
                    if (blacklist_term_matches(key, r[0].text()) && blacklist_term_matches(key, r[1].text()) &&
                        blacklist_term_matches(key, r[2].text()))
                        hit_keys.push_back(r[3].number().to_int());
                    return true;
                });
    std::vector<QString> hits;
    hits.reserve(hit_keys.size());
    if (hit_keys.size() <= 16) {
        // a few hits (the usual case): each text by its key
        for (long long k : hit_keys)
            s.read_rows(QStringLiteral("SELECT blackinfo FROM s_blacklist WHERE pkey = ?"), {xbase::value::integer(k)},
                        [&](const std::vector<xbase::value>& r) {
                            hits.push_back(r[0].text());
                            return false;
                        });
    } else {
        // many: one more pass, the hits met in pkey order as the rows come
        size_t next = 0;
        s.read_rows(QStringLiteral("SELECT pkey, blackinfo FROM s_blacklist WHERE delete <> 'Y' ORDER BY pkey"), {},
                    [&](const std::vector<xbase::value>& r) {
                        if (r[0].number().to_int() == hit_keys[next]) {
                            hits.push_back(r[1].text());
                            ++next;
                        }
                        return next < hit_keys.size();
                    });
    }
    std::optional<QString> text = blacklist_alert_text(hits);
    if (text)
        open_alert(*text);
    return text;
}

void f_blacklist::check(db::session& s, const QString& key)
{
    if (key.isEmpty() || key == lastkey)
        return;
    search(s, key);
    lastkey = key;
}

void install_blacklist_check()
{
    set_blacklist_check([](nelvform& form, const QString& key) {
        f_blacklist check;  // the form keeps its own last key
        check.search(form.session(), key);
    });
}

}  // namespace guests
