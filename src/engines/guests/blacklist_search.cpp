#include "engines/guests/blacklist_search.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/db/session.h"

namespace engines::guests {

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
        // the key is a few dozen characters: a scan for the piece's first character and a
        // compare of the rest beats the general string search's set-up at every call
        const std::u16string_view k(key.utf16(), size_t(key.size()));
        const size_t at = k.find(std::u16string_view(piece.utf16(), size_t(piece.size())), size_t(from));
        return at == std::u16string_view::npos ? -1 : qsizetype(at) + piece.size();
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

std::vector<blacklist_hit> blacklist_hits(db::session& s, const QString& key)
{
    // the terms of every active entry in pkey order; the texts of the hits only
    std::vector<long long> hit_keys;
    s.read_rows(QStringLiteral("SELECT search1, search2, search3, pkey FROM s_blacklist WHERE delete <> 'Y' "
                               "ORDER BY pkey"),
                {}, [&](const std::vector<xbase::value>& r) {
                    if (blacklist_term_matches(key, r[0].text()) && blacklist_term_matches(key, r[1].text()) &&
                        blacklist_term_matches(key, r[2].text()))
                        hit_keys.push_back(r[3].number().to_int());
                    return true;
                });
    std::vector<blacklist_hit> hits;
    hits.reserve(hit_keys.size());
    const auto hit_of = [](const std::vector<xbase::value>& r, size_t first) {
        return blacklist_hit{r[first].text(), r[first + 1].text(), r[first + 2].text()};
    };
    if (hit_keys.size() <= 16) {
        // a few hits (the usual case): each by its key
        for (long long k : hit_keys)
            s.read_rows(QStringLiteral("SELECT blackident, descript, blackinfo FROM s_blacklist WHERE pkey = ?"),
                        {xbase::value::integer(k)}, [&](const std::vector<xbase::value>& r) {
                            hits.push_back(hit_of(r, 0));
                            return false;
                        });
    } else {
        // many: one more pass, the hits met in pkey order as the rows come
        size_t next = 0;
        s.read_rows(QStringLiteral("SELECT pkey, blackident, descript, blackinfo FROM s_blacklist WHERE delete <> 'Y' ORDER BY pkey"),
                    {}, [&](const std::vector<xbase::value>& r) {
                        if (r[0].number().to_int() == hit_keys[next]) {
                            hits.push_back(hit_of(r, 1));
                            ++next;
                        }
                        return next < hit_keys.size();
                    });
    }
    return hits;
}

std::optional<QString> hits_alert_text(const std::vector<blacklist_hit>& hits)
{
    std::vector<QString> texts;
    texts.reserve(hits.size());
    for (const blacklist_hit& h : hits)
        texts.push_back(h.warning);
    return blacklist_alert_text(texts);
}

std::optional<QString> blacklist_texts(db::session& s, const QString& key)
{
    return hits_alert_text(blacklist_hits(s, key));
}

QString blacklist_visible_part(const QString& text)
{
    const qsizetype cut = text.indexOf(QStringLiteral("##"));
    return cut < 0 ? text : text.left(cut);
}

QString blacklist_shown_text(const std::vector<blacklist_hit>& hits, const QString& ident_label, const QString& descript_label)
{
    const auto labelled = [](const QString& label, const QString& value) {
        return label.isEmpty() ? value : label + QStringLiteral(": ") + value;
    };
    QStringList blocks;
    for (const blacklist_hit& h : hits) {
        QStringList lines;
        const QString descript = h.descript.trimmed(), warning = blacklist_visible_part(h.warning);
        if (!descript.isEmpty())
            lines << labelled(descript_label, descript);
        if (!h.ident.trimmed().isEmpty())
            lines << labelled(ident_label, h.ident.trimmed());
        // the warning under them, unless it says no more than the description
        if (!warning.trimmed().isEmpty() && warning.trimmed() != descript)
            lines << warning;
        blocks << lines.join(QStringLiteral("\r\n"));
    }
    return blocks.join(QStringLiteral("\r\n\r\n"));
}

}  // namespace engines::guests
