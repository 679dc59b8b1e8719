// Text as it is stored: every character is replaced by the code point equal to its code
// in the installation's single-byte code page (windows-1252 by default), so that
// SQLite's binary order of the UTF-8 text is the dialect's order by character code and
// CHR(255) is above every stored character. For windows-1252 only the 27 characters of
// 0x80-0x9F differ from their Unicode form; characters outside the page become "?" as
// the page cannot hold them. A NUL is no character of a stored text and is dropped: the
// database server's texts cannot hold one, and both stores keep the same text.
#pragma once

#include <array>
#include <string>

#include <QByteArray>
#include <QHash>
#include <QString>

namespace db {

class code_page_map {
public:
    static const code_page_map& get(const QString& code_page);

    // Storage form (all code points below 0x100).
    QString to_store(const QString& s) const;
    QByteArray to_store_utf8(const QString& s) const;
    // Back from the storage form read as UTF-8.
    QString from_store(const char* utf8, int len) const;
    QString from_store(const QString& stored) const;

    QChar char_of(int code) const { return to_char_[size_t(code & 0xff)]; }
    // SQL that gives the stored text `sql` in upper (or lower) case as the dialect's
    // UPPER and LOWER give it: translate() over the page's cased characters, for a store
    // without the layer's own case functions (the database server).
    std::string case_translation(const std::string& sql, bool upper) const;
    const QString& code_page() const { return code_page_; }

private:
    explicit code_page_map(const QString& code_page);
    QString code_page_;
    std::array<QChar, 256> to_char_{};     // page code -> Unicode character
    QHash<char16_t, unsigned char> to_code_;  // Unicode character above 0x7f -> page code
    bool identity_high_ = false;           // 0xa0-0xff map to themselves (Latin pages)
    // Stored characters that UPPER / LOWER change, and what they become (UTF-8).
    std::string upper_from_, upper_to_, lower_from_, lower_to_;
};

}  // namespace db
