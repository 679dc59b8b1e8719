/*
 * Converts text between Unicode and a storage form whose code points are single-byte page codes.
 * The constructor fills the tables and later calls only read them, so threads can share the one
 * map that get() keeps per page name. Both directions pass over leading ASCII, return text that is
 * wholly ASCII as it came, and otherwise rewrite a copy from the first other character on.
 */
#include "platform/db/internal/code_page_map.h"

#include <map>
#include <mutex>

#include "platform/xbase/convert.h"

namespace db {

namespace {
// windows-1252 0x80-0x9f; the five unassigned codes keep their C1 code points.
constexpr char16_t cp1252_high[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
    0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,
    0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
};
}  // namespace

// The order matters: to_store(), called in the last loop, already needs identity_high_ and
// to_code_, and to_code_ is the inverse of to_char_.
code_page_map::code_page_map(const QString& code_page) : code_page_(code_page)
{
    const bool w1252 = code_page.isEmpty() || code_page.compare(u"windows-1252", Qt::CaseInsensitive) == 0
                       || code_page.compare(u"cp1252", Qt::CaseInsensitive) == 0;
    if (w1252) {
        for (int i = 0; i < 256; ++i)
            to_char_[size_t(i)] = (i >= 0x80 && i < 0xa0) ? QChar(cp1252_high[i - 0x80]) : QChar(char16_t(i));
        identity_high_ = true;
    } else {
        xbase::settings set = xbase::settings::defaults();
        set.code_page = code_page;
        for (int i = 0; i < 256; ++i)
            to_char_[size_t(i)] = i < 0x80 ? QChar(char16_t(i)) : xbase::chr(i, set);
    }
    // Where two codes give the same character, the higher code wins, since insert() replaces the
    // earlier value.
    for (int i = 0x80; i < 256; ++i)
        to_code_.insert(to_char_[size_t(i)].unicode(), static_cast<unsigned char>(i));
    xbase::settings set = xbase::settings::defaults();
    set.code_page = code_page;
    for (int i = 1; i < 256; ++i) {
        const QString stored = QString(QChar(char16_t(i)));
        for (const bool upper : {true, false}) {
            const QString cased = to_store(upper ? xbase::upper(QString(to_char_[size_t(i)]), set)
                                                 : xbase::lower(QString(to_char_[size_t(i)]), set));
            // translate() pairs its two lists by position, so only changes of one character into
            // one other are listed; a longer result would shift every later pair.
            if (cased.size() == 1 && cased != stored && cased[0].unicode() < 0x100) {
                (upper ? upper_from_ : lower_from_) += stored.toStdString();
                (upper ? upper_to_ : lower_to_) += cased.toStdString();
            }
        }
    }
}

std::string code_page_map::case_translation(const std::string& sql, bool upper) const
{
    // No quote or backslash has a case, so the literals need no escapes.
    return "translate(" + sql + ", '" + (upper ? upper_from_ : lower_from_) + "', '" + (upper ? upper_to_ : lower_to_) + "')";
}

const code_page_map& code_page_map::get(const QString& code_page)
{
    // Asked at every bound text: the thread's last answer first (the maps stay for the run).
    thread_local QString last_name;
    thread_local const code_page_map* last = nullptr;
    // last_name starts out empty and would equal an empty code_page, so the pointer is tested too.
    if (last && code_page == last_name)
        return *last;
    static std::mutex m;
    static std::map<QString, std::unique_ptr<code_page_map>> maps;
    // Held while a map is built, so that two threads asking for a new page at once get the same
    // one.
    std::lock_guard<std::mutex> g(m);
    auto& slot = maps[code_page.toLower()];
    if (!slot)
        slot.reset(new code_page_map(code_page));
    last_name = code_page;
    last = slot.get();
    return *slot;
}

QString code_page_map::to_store(const QString& s) const
{
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && p[i] < 0x80 && p[i] != 0)
        ++i;
    if (i == n)
        return s;
    if (s.contains(QChar(u'\0')))
        return to_store(QString(s).remove(QChar(u'\0')));
    QString out = s;
    char16_t* q = reinterpret_cast<char16_t*>(out.data());
    for (; i < n; ++i) {
        char16_t c = q[i];
        if (c < 0x80)
            continue;
        if (QChar::isSurrogate(c))
            return to_store(xbase::fold_supplementary(s));  // one "?" for the pair
        if (identity_high_ && c >= 0xa0 && c <= 0xff)
            continue;
        // In windows-1252 the euro sign U+20AC finds 0x80 and is stored as U+0080. A second pass
        // would make that "?", as U+0080 is no key of to_code_: text already in stored form must
        // not come through here again.
        auto it = to_code_.constFind(c);
        q[i] = it == to_code_.constEnd() ? u'?' : char16_t(*it);
    }
    return out;
}

QByteArray code_page_map::to_store_utf8(const QString& s) const
{
    // Characters below 0x80 are their own stored form and their own UTF-8 byte: narrowed
    // in one pass (a save encodes every text of every row it writes).
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    if (n == 0)
        return s.toUtf8();
    char16_t high = 0;
    bool nul = false;
    for (qsizetype i = 0; i < n; ++i) {
        // The OR of all units reaches 0x80 exactly when one of them does; a NUL adds no bit, hence
        // its own flag.
        high |= p[i];
        nul |= p[i] == 0;
    }
    if (high >= 0x80 || nul)
        return to_store(s).toUtf8();
    QByteArray out(n, Qt::Uninitialized);
    char* q = out.data();
    for (qsizetype i = 0; i < n; ++i)
        q[i] = char(p[i]);
    return out;
}

QString code_page_map::from_store(const QString& stored) const
{
    const char16_t* p = reinterpret_cast<const char16_t*>(stored.constData());
    const qsizetype n = stored.size();
    qsizetype i = 0;
    while (i < n && p[i] < 0x80)
        ++i;
    if (i == n)
        return stored;
    QString out = stored;
    char16_t* q = reinterpret_cast<char16_t*>(out.data());
    for (; i < n; ++i) {
        char16_t c = q[i];
        // Units above 0xff are no stored form and stay as they are; the bound also keeps the index
        // inside to_char_.
        if (c >= 0x80 && c <= 0xff && !(identity_high_ && c >= 0xa0))
            q[i] = to_char_[c].unicode();
    }
    return out;
}

QString code_page_map::from_store(const char* utf8, int len) const
{
    int i = 0;
    while (i < len && static_cast<unsigned char>(utf8[i]) < 0x80)
        ++i;
    if (i == len)
        return QString::fromLatin1(utf8, len);
    // A stored U+0080 arrives as the two bytes C2 80, so the UTF-8 is decoded before any code is
    // looked up.
    return from_store(QString::fromUtf8(utf8, len));
}

}  // namespace db
