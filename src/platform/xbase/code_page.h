// The single-byte code pages that stored data uses. Texts are Unicode inside; these
// tables give the byte of a character (CHR/ASC, the binary order of texts) and convert
// whole texts for files of the original single-byte form.
#pragma once

#include <array>
#include <cstdint>

#include <QByteArray>
#include <QString>

namespace xbase {

class code_page {
public:
    // "windows-1252" (also the fallback for an unknown name), "windows-1250" or "IBM437";
    // "cp1252"/"1252", "cp1250"/"1250" and "cp437"/"437" are read as well.
    static const code_page& by_name(const QString& name);
    static const code_page& windows_1252();
    static const code_page& windows_1250();
    // "IBM437" (also "cp437", "437"): the DOS page of other programs' export files.
    static const code_page& cp437();

    const QString& name() const { return name_; }
    QChar to_unicode(uint8_t byte) const
    {
        return byte < 0x80 ? QChar(char16_t(byte)) : QChar(char16_t(upper_[byte - 0x80]));
    }
    // The byte of a character, or -1 when the page does not hold it.
    int from_unicode(QChar c) const
    {
        const char16_t u = c.unicode();
        return u < 0x80 ? int(u) : lookup(u);
    }
    // Characters that the page lacks become "?" (one for a character outside the Basic
    // Multilingual Plane).
    QByteArray encode(const QString& s) const;
    QString decode(const QByteArray& bytes) const;

    code_page(const char* name, const std::array<char16_t, 128>& upper);

private:
    int lookup(char16_t u) const;

    QString name_;
    std::array<char16_t, 128> upper_;
    // (code point, byte) sorted by code point for the reverse lookup.
    std::array<std::pair<char16_t, uint8_t>, 128> reverse_;
};

}  // namespace xbase
